// The catalog builds by folder scan against `find` on one tree: 20,000 files in 2,110 folders
// nested three deep (10 x 10 x 20 leaves of ten files each), among them 300 workspaces
// (".wor" and ".WOR"), 200 MapBasic programs and 40 real tables (four files each), made in a
// temporary folder at the start. The workspace and application builds run headless through the
// simulated MapInfo, MapInfo's statements included: a first build into a fresh catalog, then a
// rebuild that adds nothing. The table build's scan opens every table below the folder; its
// share spent inside "open table" (GDAL reading the table) is reported beside its rate.
// Each run's rate is the tree's files a second of wall time, from the fastest of its five
// iterations (the machine is shared: a slower one measured other work); the goals are judged
// after the runs on the median of the runs' rates (with or without --benchmark_repetitions).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "catalogs/services.h"
#include "core/state.h"
#include "platform/app.h"
#include "platform/controls/form.h"
#include "platform/controls/headless_loop.h"
#include "platform/os/dialogs.h"
#include "standins/companion/companion.h"
#include "standins/mapinfo/application.h"
#include "standins/mapinfo/session.h"

#include "forwarding_mapinfo.h"
#include "run_figures.h"

namespace {

namespace fs = std::filesystem;
namespace mi = platform::mapinfo;
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr int kTop = 10, kMiddle = 10, kLeaves = 20, kFilesPerLeaf = 10;
constexpr int kFiles = kTop * kMiddle * kLeaves * kFilesPerLeaf;
constexpr int kWorkspaces = 300, kPrograms = 200, kTables = 40;

// MapInfo's object with the time inside its "open table" statements added up.
class TimedOpens final : public ForwardingMapInfo {
 public:
  using ForwardingMapInfo::ForwardingMapInfo;
  void Do(std::string_view statements) override {
    if (!statements.starts_with("open table ")) return inner().Do(statements);
    const auto start = Clock::now();
    struct Stop {
      Clock::duration& total;
      Clock::time_point start;
      ~Stop() { total += Clock::now() - start; }
    } stop{opening, start};
    inner().Do(statements);
  }

  Clock::duration opening{};
};

// The temporary folder of one run: the program's folder and the scanned tree, removed at the
// end.
class ScanFolder {
 public:
  ScanFolder() {
    std::string pattern = (fs::temp_directory_path() / "tessaly-catalogscan-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScanFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  ScanFolder(const ScanFolder&) = delete;
  ScanFolder& operator=(const ScanFolder&) = delete;
  const fs::path& path() const { return path_; }
  fs::path program() const { return path_ / "program"; }
  fs::path tree() const { return path_ / "share"; }

 private:
  fs::path path_;
};

// The program beside a simulated MapInfo in its own folder, with the one control the builds
// use (the common dialog) on a form of its own; every box answers as the user would.
class ScanSession {
 public:
  explicit ScanSession(const ScanFolder& folder) {
    fs::create_directories(folder.program());
    platform::App::setPath(folder.program());
    platform::headlessLoop().reset();
    tessaly::resetState();
    standins::mapinfo::SessionConfig config = standins::companion::defaultConfig();
    config.programFolder = folder.program();
    config.startFolder = folder.path();
    config.tempRoot = folder.path();
    session_ = std::make_unique<standins::mapinfo::Session>(config);
    session_->transcript().keepLast(kTranscriptWindow);

    using namespace platform::controls;
    FormDesign d;
    d.name = "ztLayerBench";
    d.controls.push_back({Kind::CommonDialog, "CommonDialog1", -1, "", 480, 0, 480, 480});
    form_ = std::make_unique<Form>(d);
    form_->load();
    auto& s = tessaly::state;
    s.gLayerForm = form_.get();
    mapInfo_ = std::make_shared<TimedOpens>(session_->application());
    s.gMapInfo = mapInfo_;
    s.gMapInfoMode = true;
    s.gMBApp = session_->application()->MBApplications()->Item(1);
    s.gMBGlobals = s.gMBApp->MBGlobals();
    tessaly::setfileexts();
    auto& dialogs = platform::os::scriptedDialogs();
    dialogs.reset();
    dialogs.setDefaultAnswer(platform::os::DialogKind::OpenFile,
                             (folder.tree() / "any.file").string());
    dialogs.setDefaultAnswer(platform::os::DialogKind::MessageBox, "ok");
  }
  ~ScanSession() {
    tessaly::state.gLayerForm = nullptr;
    form_->unload();
    form_.reset();
    tessaly::resetState();
    platform::os::scriptedDialogs().reset();
    session_.reset();
  }
  ScanSession(const ScanSession&) = delete;
  ScanSession& operator=(const ScanSession&) = delete;

  standins::mapinfo::Session& mapInfo() { return *session_; }
  TimedOpens& timed() { return *mapInfo_; }
  // The last message box's text: a build's "Added ..." line.
  static std::string lastMessage() {
    const auto& requests = platform::os::scriptedDialogs().requests();
    for (auto r = requests.rbegin(); r != requests.rend(); ++r)
      if (r->kind == platform::os::DialogKind::MessageBox) return r->prompt;
    return {};
  }

 private:
  static constexpr size_t kTranscriptWindow = 1000;
  std::unique_ptr<standins::mapinfo::Session> session_;
  std::unique_ptr<platform::controls::Form> form_;
  std::shared_ptr<TimedOpens> mapInfo_;
};

// The tree: the files of each leaf, numbered across the tree, are workspaces, programs, tables
// or plain files by their number. A table is four files written by the simulated MapInfo once
// and copied.
void makeTree(const ScanFolder& folder) {
  const fs::path sample = folder.path() / "sample";
  {
    ScanSession maker(folder);
    maker.mapInfo().doStatements("Create Table Sample (Name Char(10)) File \"" +
                                 (sample).string() + "\"");
    maker.mapInfo().doStatements("Create Map For Sample CoordSys Earth");
    maker.mapInfo().doStatements(
        "Insert Into Sample (Name, Obj) Values (\"p\", CreatePoint(10, 10))");
    maker.mapInfo().doStatements("Commit Table Sample");
    maker.mapInfo().doStatements("Close Table Sample");
  }
  int n = 0, workspaces = 0, programs = 0, tables = 0;
  for (int t = 0; t < kTop; ++t) {
    for (int m = 0; m < kMiddle; ++m) {
      for (int l = 0; l < kLeaves; ++l) {
        const fs::path leaf = folder.tree() / ("region" + std::to_string(t)) /
                              ("district" + std::to_string(m)) / ("sheet" + std::to_string(l));
        fs::create_directories(leaf);
        for (int f = 0; f < kFilesPerLeaf;) {
          const std::string base = "f" + std::to_string(n);
          if (tables < kTables && n % 50 == 2 && f + 4 <= kFilesPerLeaf) {
            for (const char* ext : {".tab", ".dat", ".map", ".id"})
              fs::copy_file(fs::path(sample).replace_extension(ext), leaf / (base + ext));
            ++tables, f += 4, n += 4;
            continue;
          }
          std::string name = base + ".txt";
          if (workspaces < kWorkspaces && n % 13 == 3)
            name = base + (workspaces++ % 2 ? ".WOR" : ".wor");
          else if (programs < kPrograms && n % 17 == 5)
            name = base + ".mbx", ++programs;
          std::ofstream(leaf / name) << "!Workspace\n";
          ++f, ++n;
        }
      }
    }
  }
}

// One scan's figures.
struct Figures {
  double seconds = 0;
  double openShare = 0;
  std::string message;
};

ScanFolder& sharedFolder() {
  static ScanFolder folder;
  static const bool made = (makeTree(folder), true);
  (void)made;
  return folder;
}

constexpr int kRuns = 5;

double fastest(double best, double seconds) {
  return best == 0 || seconds < best ? seconds : best;
}

// The rate of a scan as a counter of the run: files a second.
void report(benchmark::State& bench, const std::string& counter, const Figures& f) {
  bench.counters[counter] = f.seconds > 0 ? kFiles / f.seconds : 0;
}

// `find` over the tree as a child process, its output thrown away.
void BM_Find(benchmark::State& bench) {
  const ScanFolder& folder = sharedFolder();
  const std::string command = "find '" + folder.tree().string() + "' > /dev/null";
  Figures f;
  for (auto _ : bench) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) bench.SkipWithError("find failed");
    f.seconds = fastest(f.seconds, Seconds(Clock::now() - start).count());
  }
  report(bench, "files_per_s", f);
}
BENCHMARK(BM_Find)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

// A first build into a fresh catalog and a rebuild of the same tree.
void fileBuild(benchmark::State& bench, void (*procedure)(), const char* catalog) {
  const ScanFolder& folder = sharedFolder();
  Figures first, again;
  for (auto _ : bench) {
    std::error_code ec;
    for (const char* ext : {".tab", ".dat", ".id", ".ind", ".map"})
      fs::remove(folder.program() / (std::string(catalog) + ext), ec);
    ScanSession session(folder);
    auto start = Clock::now();
    procedure();
    first.seconds = fastest(first.seconds, Seconds(Clock::now() - start).count());
    first.message = ScanSession::lastMessage();
    start = Clock::now();
    procedure();
    again.seconds = fastest(again.seconds, Seconds(Clock::now() - start).count());
    again.message = ScanSession::lastMessage();
  }
  report(bench, "first_files_per_s", first);
  report(bench, "rebuild_files_per_s", again);
  if (first.message.find("Added ") != 0 || again.message != "Added  0 entries")
    bench.SkipWithError(("the builds answered \"" + first.message + "\" and \"" + again.message +
                         "\"")
                            .c_str());
}

void BM_WorkspaceBuild(benchmark::State& bench) {
  fileBuild(bench, tessaly::workspacebuild, "vqWorClass");
}
BENCHMARK(BM_WorkspaceBuild)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

void BM_ApplicationBuild(benchmark::State& bench) {
  fileBuild(bench, tessaly::AppCatbuild, "vqAppClass");
}
BENCHMARK(BM_ApplicationBuild)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

// The table build's scan: every table below the folder opened.
void BM_TableScan(benchmark::State& bench) {
  const ScanFolder& folder = sharedFolder();
  Figures f;
  for (auto _ : bench) {
    ScanSession session(folder);
    const auto start = Clock::now();
    tessaly::build("tab", folder.tree().string());
    const double seconds = Seconds(Clock::now() - start).count();
    if (f.seconds == 0 || seconds < f.seconds)
      f.openShare = Seconds(session.timed().opening).count() / seconds;
    f.seconds = fastest(f.seconds, seconds);
    const std::string opened = session.mapInfo().eval("NumTables()");
    if (opened != std::to_string(kTables))
      bench.SkipWithError(("the scan opened " + opened + " tables").c_str());
  }
  report(bench, "files_per_s", f);
  bench.counters["open_share"] = f.openShare;
}
BENCHMARK(BM_TableScan)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  FiguresReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // Each scan's rate: the median of its runs' figures (each the fastest of its iterations).
  const RunFigures& runs = reporter.figures;
  struct Scan {
    const char* name;
    const char* function;
    const char* counter;
  };
  const Scan scans[] = {{"find", "BM_Find", "files_per_s"},
                        {"workspace build first", "BM_WorkspaceBuild", "first_files_per_s"},
                        {"workspace build rebuild", "BM_WorkspaceBuild", "rebuild_files_per_s"},
                        {"application build first", "BM_ApplicationBuild", "first_files_per_s"},
                        {"application build rebuild", "BM_ApplicationBuild", "rebuild_files_per_s"},
                        {"table scan", "BM_TableScan", "files_per_s"}};
  const auto find = runs.median("BM_Find", "files_per_s");
  std::printf("\n%-28s %14s %12s\n", "scan of 20,000 files", "files/s", "of find's");
  for (const Scan& scan : scans) {
    const auto rate = runs.median(scan.function, scan.counter);
    if (!rate) continue;
    const auto share = ratio(rate, find);
    std::printf("%-28s %14.0f %11.0f%%", scan.name, *rate, share ? 100 * *share : 0);
    if (const auto open = runs.median(scan.function, "open_share"))
      std::printf("   %.0f%% inside open table", 100 * *open);
    std::printf("\n");
  }
  for (const Scan& scan : scans) {
    if (std::string(scan.function) == "BM_Find" || std::string(scan.function) == "BM_TableScan")
      continue;
    std::printf("goal %-40s at least half of find's rate: %s\n", scan.name,
                verdict(ratio(runs.median(scan.function, scan.counter), find), Bound::AtLeast,
                        0.5));
  }
  return 0;
}
