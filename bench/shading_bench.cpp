// The shading of a region table end to end: the program's fourcolour sends every statement
// through the automation object of a simulated MapInfo, as in a session, on generated tables
// of 1,000, 5,000 and 20,000 regions (100,000 with --size 100000), on one of 250 regions
// with detailed outlines (2,000 to 20,000 points each, some rings crossing or touching
// themselves), and on one that looks like the world's countries (about 250 regions of very
// unequal detail: one of tens of thousands of points cut in two at 180 degrees bordering dozens
// of small ones, one of 300 islands, many of a few parts, some rings crossing or touching
// themselves, one island crossing its own coast). For each: the time, the calls made (in all, and
// per uncoloured region beside the most worked out from its members, ring and painted members:
// fewer where a pair of rows' shared nodes were asked for an earlier region),
// the simulated MapInfo's share of the time, the regions left for the fifth shade beside what a
// DSATUR colouring of the same graph leaves with four colours, neighbouring regions sharing a
// shade, the fifth among them (expected none), the peak memory, and the Intersects tests GEOS answered by its
// full relate of the geometries as they stand (tests/pairs/objects). Each table's neighbour graph
// is also built with GEOS directly, as a program that only wants the graph would (an STRtree over
// the bounds, each region prepared, a candidate pair adjacent when the intersection of their
// outlines holds more than one point) and coloured by DSATUR: its time is the yardstick of the
// goals of the detailed and world tables, each shaded three times (--runs) and judged on the
// median of the ratios.
//
//   shading_bench [--size N]... [--detailed N]... [--world N]... [--runs N] [--split]
//                 (default: 1000 5000 20000, detailed 250, world 250, 3 runs; --split lists
//                 the time and count of each kind of call the shading made, costliest first)
//   shading_bench --write FILE.tab N [--detailed | --world]
// The second form only writes a generated table of N regions, for a scripted session to shade
// the same table (bench/shading.tvs): `/usr/bin/time -v tessaly mapinfo FILE.tab --script
// bench/shading.tvs` beside `/usr/bin/time -v shading_bench --size N` compares the peaks.
#include <geos_c.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench_folder.h"
#include "catalogs/services.h"
#include "catalogs/shading.h"
#include "core/state.h"
#include "forwarding_mapinfo.h"
#include "platform/app.h"
#include "platform/controls/headless_loop.h"
#include "platform/os/dialogs.h"
#include "region_tables.h"
#include "standins/mapinfo/application.h"
#include "standins/mapinfo/objects.h"
#include "standins/mapinfo/objects_cache.h"
#include "standins/mapinfo/session.h"
#include "standins/mapinfo/tables.h"

namespace {

namespace fs = std::filesystem;
namespace mi = standins::mapinfo;
using Clock = std::chrono::steady_clock;

constexpr size_t kTranscriptWindow = 1000;
constexpr double kGoalSeconds = 30;
constexpr int32_t kGoalRegions = 20000;
constexpr double kGoalRatio = 3;         // detailed outlines: the shading against GEOS + DSATUR
constexpr double kWorldGoalRatio = 1.5;  // the world's countries: the same

enum class Kind { Plain, Detailed, World };

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}
bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Counts and times the calls, and works out each uncoloured region's calls: from the call after
// the row before it moved on in tpolys to its own move, with its members m (interset's rows),
// ring rows r and painted members w.
class CountingMapInfo : public ForwardingMapInfo {
 public:
  CountingMapInfo(std::shared_ptr<platform::mapinfo::Application> inner, int64_t tables)
      : ForwardingMapInfo(std::move(inner)), tables_(tables) {}

  void Do(std::string_view statement) override {
    ++calls;
    ++window_;
    const auto t0 = Clock::now();
    inner().Do(statement);
    inside += Clock::now() - t0;
    if (split) note(statement, Clock::now() - t0);
    if (startsWith(statement, "Select * from vqpolys where Val")) uncoloured_ = true;
    if (startsWith(statement, "update vqpolys set colour=")) ++painted_;
    if (startsWith(statement, "Fetch rec") && endsWith(statement, " from tpolys")) closeWindow();
  }
  std::string Eval(std::string_view expression) override {
    ++calls;
    ++window_;
    const auto t0 = Clock::now();
    std::string answer = inner().Eval(expression);
    inside += Clock::now() - t0;
    if (split) note(expression, Clock::now() - t0);
    if (startsWith(expression, "TableInfo(interset,")) members_ = std::atoll(answer.c_str());
    if (expression == "intersetx.colour") ++ring_;
    return answer;
  }

  int64_t calls = 0;
  Clock::duration inside{};
  // With --split: the time and count of each kind of call, its numbers and quoted texts left out.
  bool split = false;
  std::map<std::string, std::pair<Clock::duration, int64_t>> kinds;
  int64_t regions = 0;   // uncoloured regions
  int64_t measured = 0;  // their calls
  int64_t counted = 0;   // the most worked out for them (each pair of members asked)

 private:
  void note(std::string_view call, Clock::duration spent) {
    std::string kind;
    bool quoted = false;
    for (const char c : call) {
      if (c == '"') {
        quoted = !quoted;
        if (quoted) kind += "\"..\"";
      } else if (quoted) {
      } else if (c >= '0' && c <= '9') {
        if (kind.empty() || kind.back() != '#') kind += '#';
      } else {
        kind += c;
      }
    }
    auto& [time, count] = kinds[kind];
    time += spent;
    ++count;
  }

  void closeWindow() {
    if (uncoloured_) {
      const int64_t m = members_, r = ring_, w = painted_;
      ++regions;
      measured += window_;
      counted += m * m + 6 * m + r * (m + 4) + 4 * w + tables_ + 18;
    }
    window_ = 0;
    uncoloured_ = false;
    members_ = ring_ = painted_ = 0;
  }

  int64_t tables_;
  int64_t window_ = 0;
  bool uncoloured_ = false;
  int64_t members_ = 0, ring_ = 0, painted_ = 0;
};

long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The shade 1 to 5 of a brush clause, 0 for another brush.
int shadeOf(const std::string& style) {
  static const char* const kShades[] = {"Brush (2,14745520,255)", "Brush (2,11796288,255)",
                                        "Brush (2,13500288,255)", "Brush (2,9498624,255)",
                                        "Brush (2,13696976,255)"};
  for (int s = 0; s < 5; ++s)
    if (style.find(kShades[s]) != std::string::npos) return s + 1;
  return 0;
}

struct Figures {
  int32_t regions = 0;
  double seconds = 0;
  double standInShare = 0;
  int64_t calls = 0;
  int64_t uncoloured = 0;
  double perRegion = 0, perRegionCounted = 0;
  int64_t leftovers = -1;
  int32_t dsatur = 0;
  int64_t clashes = 0;
  int32_t unshaded = 0;
  long peakMb = 0;
  Kind kind = Kind::Plain;
  mi::FullRelateUse relates;  // during the shading
  double geosSeconds = 0;  // the neighbour graph built with GEOS directly, DSATUR over it
  int64_t geosPairs = 0, graphPairs = 0;  // its adjacent pairs, and the generator's
};

// The neighbour graph of the table's regions as GEOS alone builds it: the candidates of each
// region from an STRtree over the regions' bounds, an exact test on the region prepared, and
// for the pairs that meet the intersection of their outlines: adjacent when it holds more than
// one point (a shared stretch of outline, or outlines crossing twice), not when they touch at
// one point, and then coloured by DSATUR. The time includes making GEOS's geometries from the
// table's.
struct GeosGraph {
  double seconds = 0;
  std::vector<std::vector<int32_t>> adjacent;  // rows from 0
};

void quietGeos(const char*, void*) {}

[[gnu::noinline]] GeosGraph geosGraph(const mi::Table& t) {
  const auto t0 = Clock::now();
  GEOSContextHandle_t ctx = GEOS_init_r();
  GEOSContext_setNoticeMessageHandler_r(ctx, quietGeos, nullptr);
  GEOSContext_setErrorMessageHandler_r(ctx, quietGeos, nullptr);
  const auto n = static_cast<size_t>(t.rowCount());
  std::vector<GEOSGeometry*> geoms(n, nullptr), outlines(n, nullptr);
  std::vector<const GEOSPreparedGeometry*> prepared(n, nullptr);
  GEOSSTRtree* tree = GEOSSTRtree_create_r(ctx, 10);
  for (size_t k = 0; k < n; ++k) {
    const mi::ObjectPtr object = t.object(static_cast<int32_t>(k + 1));
    const auto* g = dynamic_cast<const mi::GeometryObject*>(object.get());
    if (!g || g->kind() != mi::ObjectKind::Region) continue;
    geoms[k] = g->geometry().exportToGEOS(ctx);
    if (!geoms[k]) continue;
    prepared[k] = GEOSPrepare_r(ctx, geoms[k]);
    GEOSSTRtree_insert_r(ctx, tree, geoms[k], reinterpret_cast<void*>(k));
  }
  GeosGraph out;
  out.adjacent.resize(n);
  std::vector<size_t> candidates;
  for (size_t a = 0; a < n; ++a) {
    if (!geoms[a]) continue;
    candidates.clear();
    GEOSSTRtree_query_r(
        ctx, tree, geoms[a],
        [](void* item, void* list) {
          static_cast<std::vector<size_t>*>(list)->push_back(reinterpret_cast<size_t>(item));
        },
        &candidates);
    for (size_t b : candidates) {
      if (b <= a) continue;
      // 0: apart; 2: GEOS failed on an invalid ring, and the outlines decide.
      if (GEOSPreparedIntersects_r(ctx, prepared[a], geoms[b]) == 0) continue;
      for (size_t k : {a, b})
        if (!outlines[k]) outlines[k] = GEOSBoundary_r(ctx, geoms[k]);
      if (!outlines[a] || !outlines[b]) continue;
      GEOSGeometry* common = GEOSIntersection_r(ctx, outlines[a], outlines[b]);
      if (!common) continue;
      if (GEOSGetNumCoordinates_r(ctx, common) > 1) {
        out.adjacent[a].push_back(static_cast<int32_t>(b));
        out.adjacent[b].push_back(static_cast<int32_t>(a));
      }
      GEOSGeom_destroy_r(ctx, common);
    }
  }
  GEOSSTRtree_destroy_r(ctx, tree);
  for (size_t k = 0; k < n; ++k) {
    if (prepared[k]) GEOSPreparedGeom_destroy_r(ctx, prepared[k]);
    if (outlines[k]) GEOSGeom_destroy_r(ctx, outlines[k]);
    if (geoms[k]) GEOSGeom_destroy_r(ctx, geoms[k]);
  }
  GEOS_finish_r(ctx);
  // A program that only wants the colours colours that graph.
  region_tables::dsaturLeftovers(region_tables::Graph{out.adjacent});
  out.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  return out;
}

int64_t pairCount(const std::vector<std::vector<int32_t>>& adjacent) {
  int64_t twice = 0;
  for (const auto& list : adjacent) twice += static_cast<int64_t>(list.size());
  return twice / 2;
}

region_tables::Graph writeTable(mi::Session& session, const std::string& name,
                                const std::string& file, int32_t n, Kind kind) {
  switch (kind) {
    case Kind::Detailed:
      return region_tables::writeDetailedTable(session, name, file, n);
    case Kind::World:
      return region_tables::writeWorldTable(session, name, file, n);
    case Kind::Plain:
      break;
  }
  return region_tables::writeRegionTable(session, name, file, n);
}

bool gSplit = false;  // --split

// The calls of the shading by kind, the costliest first.
void printSplit(const CountingMapInfo& counting) {
  std::vector<std::pair<std::string, std::pair<Clock::duration, int64_t>>> kinds(
      counting.kinds.begin(), counting.kinds.end());
  std::sort(kinds.begin(), kinds.end(),
            [](const auto& l, const auto& r) { return l.second.first > r.second.first; });
  for (const auto& [kind, figures] : kinds)
    std::printf("    %9.4f s %8lld  %s\n", std::chrono::duration<double>(figures.first).count(),
                static_cast<long long>(figures.second), kind.c_str());
}

Figures shade(int32_t n, Kind kind) {
  BenchFolder folder("shading");
  const fs::path program = folder.path() / "program";
  fs::create_directories(program);
  platform::App::setPath(program);
  platform::headlessLoop().reset();
  tessaly::resetState();
  mi::SessionConfig config;
  config.programFolder = program;
  config.startFolder = folder.path();
  config.tempRoot = folder.path();
  auto session = std::make_unique<mi::Session>(config);
  session->transcript().keepLast(kTranscriptWindow);
  platform::os::scriptedDialogs().reset();
  platform::os::scriptedDialogs().setDefaultAnswer(platform::os::DialogKind::MessageBox, "ok");

  const std::string file = (folder.path() / "Boundaries.tab").string();
  const region_tables::Graph graph = writeTable(*session, "Boundaries", file, n, kind);
  const GeosGraph reference = geosGraph(*session->tables().find("Boundaries"));
  std::shared_ptr<platform::mapinfo::Application> app = session->application();
  auto counting = std::make_shared<CountingMapInfo>(
      app, static_cast<int64_t>(session->tables().count()));
  counting->split = gSplit;
  tessaly::state.gMapInfo = counting;
  tessaly::state.gMapInfoMode = true;
  tessaly::setfileexts();

  const mi::FullRelateUse relatesBefore = mi::fullRelateUse();
  const auto t0 = Clock::now();
  tessaly::fourcolour("Boundaries");
  const auto elapsed = Clock::now() - t0;
  const mi::FullRelateUse relatesAfter = mi::fullRelateUse();

  Figures f;
  f.regions = static_cast<int32_t>(graph.adjacent.size());
  f.kind = kind;
  f.relates = {relatesAfter.tests - relatesBefore.tests, relatesAfter.pairs - relatesBefore.pairs,
               relatesAfter.objects - relatesBefore.objects};
  f.geosSeconds = reference.seconds;
  f.geosPairs = pairCount(reference.adjacent);
  f.graphPairs = pairCount(graph.adjacent);
  f.seconds = std::chrono::duration<double>(elapsed).count();
  f.standInShare = std::chrono::duration<double>(counting->inside).count() / f.seconds;
  f.calls = counting->calls;
  f.uncoloured = counting->regions;
  if (f.uncoloured > 0) {
    f.perRegion = static_cast<double>(counting->measured) / static_cast<double>(f.uncoloured);
    f.perRegionCounted =
        static_cast<double>(counting->counted) / static_cast<double>(f.uncoloured);
  }
  for (const std::string& line : session->messageLines()) {
    const auto at = line.find("Completed 5th colour fill-in for");
    if (at != std::string::npos)
      f.leftovers = std::atoll(line.c_str() + at + std::strlen("Completed 5th colour fill-in for"));
  }
  f.dsatur = region_tables::dsaturLeftovers(graph);
  const mi::Table* copy = session->tables().find("Shaded_Boundaries");
  if (copy) {
    std::vector<int> shades(graph.adjacent.size(), 0);
    for (int32_t id = 1; id <= copy->rowCount() && static_cast<size_t>(id) <= shades.size(); ++id) {
      const auto* g = dynamic_cast<const mi::GeometryObject*>(copy->object(id).get());
      shades[static_cast<size_t>(id - 1)] = g ? shadeOf(g->style()) : 0;
    }
    for (size_t a = 0; a < shades.size(); ++a) {
      if (shades[a] == 0) ++f.unshaded;
      for (int32_t b : graph.adjacent[a])
        if (static_cast<size_t>(b) > a && shades[a] >= 1 &&
            shades[a] == shades[static_cast<size_t>(b)])
          ++f.clashes;
    }
  } else {
    f.unshaded = f.regions;
  }
  f.peakMb = peakKilobytes() / 1024;
  if (gSplit) printSplit(*counting);
  tessaly::resetState();
  session.reset();
  return f;
}

}  // namespace

// Writes the generated table of n regions to `file` and closes it.
int writeTableFile(const fs::path& file, int32_t n, Kind kind) {
  const fs::path folder = fs::absolute(file).parent_path();
  mi::SessionConfig config;
  config.startFolder = folder;
  config.tempRoot = folder;
  mi::Session session(config);
  const std::string name = file.stem().string();
  writeTable(session, name, fs::absolute(file).string(), n, kind);
  session.doStatements("Close Table " + name);
  std::printf("%d regions written to %s\n", n, file.string().c_str());
  return 0;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int main(int argc, char** argv) {
  if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--write") == 0) {
    Kind kind = Kind::Plain;
    if (argc == 5 && std::strcmp(argv[4], "--detailed") == 0) kind = Kind::Detailed;
    if (argc == 5 && std::strcmp(argv[4], "--world") == 0) kind = Kind::World;
    return writeTableFile(argv[2], std::atoi(argv[3]), kind);
  }
  std::vector<std::pair<int32_t, Kind>> cases;
  int runs = 3;  // of the detailed and world tables
  for (int k = 1; k < argc; ++k) {
    if (std::strcmp(argv[k], "--size") == 0 && k + 1 < argc) {
      cases.emplace_back(std::atoi(argv[++k]), Kind::Plain);
    } else if (std::strcmp(argv[k], "--detailed") == 0 && k + 1 < argc) {
      cases.emplace_back(std::atoi(argv[++k]), Kind::Detailed);
    } else if (std::strcmp(argv[k], "--world") == 0 && k + 1 < argc) {
      cases.emplace_back(std::atoi(argv[++k]), Kind::World);
    } else if (std::strcmp(argv[k], "--split") == 0) {
      gSplit = true;
    } else if (std::strcmp(argv[k], "--runs") == 0 && k + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++k]));
    } else {
      std::fprintf(stderr,
                   "usage: shading_bench [--size N]... [--detailed N]... [--world N]... [--runs N] [--split] "
                   "| --write FILE.tab N [--detailed | --world]\n");
      return 2;
    }
  }
  if (cases.empty())
    cases = {{1000, Kind::Plain},
             {5000, Kind::Plain},
             {20000, Kind::Plain},
             {250, Kind::Detailed},
             {250, Kind::World}};

  std::printf("%8s %9s %8s %11s %11s %9s %9s %6s %7s %8s %9s %8s %8s %7s %11s %16s\n", "regions",
              "time s", "stand-in", "calls", "uncoloured", "calls/reg", "counted", "L", "DSATUR",
              "clashes", "unshaded", "peak MB", "GEOS s", "ratio", "pairs", "full relates");
  bool met = true;
  bool timed = false;  // the goal's size ran
  // Every detailed (and every world) case within its ratio, on the median of its runs.
  std::optional<bool> detailedMet, worldMet;
  for (const auto& [n, kind] : cases) {
    const int times = kind == Kind::Plain ? 1 : runs;
    std::vector<double> ratios;
    bool sound = true;  // no clashes, every region shaded, the graphs alike
    for (int run = 0; run < times; ++run) {
      const Figures f = shade(n, kind);
      const double ratio = f.geosSeconds > 0 ? f.seconds / f.geosSeconds : 0;
      const char mark = kind == Kind::Detailed ? 'd' : kind == Kind::World ? 'w' : ' ';
      const std::string relates = std::to_string(f.relates.tests) + "/" +
                                  std::to_string(f.relates.pairs) + "/" +
                                  std::to_string(f.relates.objects);
      std::printf(
          "%7d%c %9.2f %7.0f%% %11lld %11lld %9.1f %9.1f %6lld %7d %8lld %9d %8ld %8.2f %6.1fx "
          "%5lld/%-5lld %16s\n",
          f.regions, mark, f.seconds, 100 * f.standInShare, static_cast<long long>(f.calls),
          static_cast<long long>(f.uncoloured), f.perRegion, f.perRegionCounted,
          static_cast<long long>(f.leftovers), f.dsatur, static_cast<long long>(f.clashes),
          f.unshaded, f.peakMb, f.geosSeconds, ratio, static_cast<long long>(f.geosPairs),
          static_cast<long long>(f.graphPairs), relates.c_str());
      std::fflush(stdout);
      ratios.push_back(ratio);
      if (kind == Kind::Plain) {
        if (f.clashes != 0 || f.unshaded != 0) met = false;
        if (n == kGoalRegions) timed = true;
        if (n == kGoalRegions && f.seconds >= kGoalSeconds) met = false;
      } else {
        sound = sound && f.clashes == 0 && f.unshaded == 0 && f.geosPairs == f.graphPairs &&
                f.geosSeconds > 0;
      }
    }
    if (kind == Kind::Plain) continue;
    const double middle = median(ratios);
    std::printf("%7d%c median ratio of %d runs: %.1fx\n", n, kind == Kind::Detailed ? 'd' : 'w',
                times, middle);
    std::optional<bool>& verdict = kind == Kind::Detailed ? detailedMet : worldMet;
    const double goal = kind == Kind::Detailed ? kGoalRatio : kWorldGoalRatio;
    verdict = verdict.value_or(true) && sound && middle <= goal;
  }
  // Without the goal's size the time was not measured: no verdict but a miss.
  std::printf("goal: 20,000 regions under %.0f s, no neighbours alike, every region shaded: %s\n",
              kGoalSeconds, !met ? "MISSED" : timed ? "met" : "not measured");
  std::printf(
      "goal: detailed outlines (d) shaded in at most %.1fx the time of their GEOS neighbour "
      "graph and its DSATUR colouring (median of the runs), the same pairs adjacent, no "
      "neighbours alike: %s\n",
      kGoalRatio, !detailedMet ? "not measured" : *detailedMet ? "met" : "MISSED");
  std::printf(
      "goal: the world's countries (w) shaded in at most %.1fx the time of their GEOS neighbour "
      "graph and its DSATUR colouring (median of the runs), the same pairs adjacent, no "
      "neighbours alike: %s\n",
      kWorldGoalRatio, !worldMet ? "not measured" : *worldMet ? "met" : "MISSED");
  return 0;
}
