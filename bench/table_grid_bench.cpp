// Reading a table of 100,000 records (a point and four typed columns), written once as a
// MapInfo .TAB: (a) GDAL/OGR reads every feature with its fields and geometry; (b) beside the
// simulated MapInfo, with the table open, the table grid loads its first 200 rows and is
// scrolled to the end in steps of 200 rows through the docked window's scroll handler. Both
// report records a second (processor time); the grid also reports, from a second scroll with
// MapInfo's calls timed, the share of its time spent in MapInfo's calls and in each block's
// "Select col1", and the processor time of a block at the start and at the end of the scroll.
// The goals (the grid reads at least half as many records a second as GDAL; a block at the end
// costs what one at the start does) are judged after the runs on the median of the runs' own
// figures.
#include <benchmark/benchmark.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/state.h"
#include "grid/services.h"
#include "model/mapper.h"
#include "model/mi_props.h"
#include "platform/app.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/headless_loop.h"
#include "platform/mapinfo.h"
#include "standins/companion/companion.h"
#include "standins/mapinfo/application.h"
#include "standins/mapinfo/session.h"

#include "bench_folder.h"
#include "forwarding_mapinfo.h"
#include "run_figures.h"

namespace {

namespace mi = platform::mapinfo;
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr int32_t kRecords = 100000;
constexpr int32_t kBlock = 200;
constexpr const char* kTable = "Sites";
// Scroll blocks timed at each end of the scroll.
constexpr size_t kBlocksCompared = 20;

Clock::duration threadTime() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

BenchFolder& folder() {
  static BenchFolder f("tablegrid");
  return f;
}

// The table, written once through OGR's MapInfo driver: Name, Kind, Size, Value and a point.
std::filesystem::path tablePath() {
  static std::filesystem::path path;
  if (!path.empty()) return path;
  GDALAllRegister();
  const std::filesystem::path file = folder().path() / (std::string(kTable) + ".tab");
  GDALDriverH driver = GDALGetDriverByName("MapInfo File");
  GDALDatasetH ds = GDALCreate(driver, file.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
  OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
  OSRSetWellKnownGeogCS(srs, "WGS84");
  OGRLayerH layer = GDALDatasetCreateLayer(ds, kTable, srs, wkbPoint, nullptr);
  OSRDestroySpatialReference(srs);
  const struct {
    const char* name;
    OGRFieldType type;
    int width;
  } fields[] = {{"Name", OFTString, 20}, {"Kind", OFTString, 10}, {"Size", OFTInteger, 0},
                {"Value", OFTReal, 0}};
  for (const auto& f : fields) {
    OGRFieldDefnH defn = OGR_Fld_Create(f.name, f.type);
    if (f.width) OGR_Fld_SetWidth(defn, f.width);
    if (OGR_L_CreateField(layer, defn, TRUE) != OGRERR_NONE) std::fprintf(stderr, "%s\n", f.name);
    OGR_Fld_Destroy(defn);
  }
  static const char* kinds[] = {"Well", "Cairn", "Shrine", "Ford", "Mill"};
  OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
  for (int32_t i = 1; i <= kRecords; ++i) {
    OGRFeatureH feature = OGR_F_Create(defn);
    OGR_F_SetFieldString(feature, 0, ("Site " + std::to_string(i)).c_str());
    OGR_F_SetFieldString(feature, 1, kinds[i % 5]);
    OGR_F_SetFieldInteger(feature, 2, (i * 37) % 500);
    OGR_F_SetFieldDouble(feature, 3, i * 0.25);
    OGRGeometryH point = OGR_G_CreateGeometry(wkbPoint);
    OGR_G_SetPoint_2D(point, 0, 140 + (i % 300) * 0.01, -38 + (i / 300) * 0.01);
    OGR_F_SetGeometryDirectly(feature, point);
    const OGRErr written = OGR_L_CreateFeature(layer, feature);
    OGR_F_Destroy(feature);
    if (written != OGRERR_NONE) break;
  }
  GDALClose(ds);
  path = file;
  return path;
}

// (a) Every feature with its fields (as text, as a browser shows them) and its geometry.
void BM_GdalReadsEveryFeature(benchmark::State& bench) {
  const std::filesystem::path file = tablePath();
  int64_t read = 0;
  Clock::duration processor{};
  for (auto _ : bench) {
    const auto start = threadTime();
    GDALDatasetH ds = GDALOpenEx(file.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    OGRLayerH layer = GDALDatasetGetLayer(ds, 0);
    OGR_L_ResetReading(layer);
    size_t checksum = 0;
    while (OGRFeatureH f = OGR_L_GetNextFeature(layer)) {
      for (int k = 0; k < OGR_F_GetFieldCount(f); ++k)
        checksum += std::string(OGR_F_GetFieldAsString(f, k)).size();
      if (OGRGeometryH g = OGR_F_GetGeometryRef(f)) checksum += OGR_G_GetX(g, 0) > 0 ? 1 : 0;
      OGR_F_Destroy(f);
      ++read;
    }
    GDALClose(ds);
    benchmark::DoNotOptimize(checksum);
    processor += threadTime() - start;
  }
  bench.counters["rows_per_second"] = static_cast<double>(read) / Seconds(processor).count();
}
BENCHMARK(BM_GdalReadsEveryFeature)->Unit(benchmark::kMillisecond)->Iterations(3);

// MapInfo's object with the time of its calls summed, and that of each block's Select apart.
class TimedMapInfo final : public ForwardingMapInfo {
 public:
  using ForwardingMapInfo::ForwardingMapInfo;
  void Do(std::string_view statements) override {
    const auto start = Clock::now();
    inner().Do(statements);
    const auto spent = Clock::now() - start;
    inside += spent;
    if (statements.starts_with("Select col1 from")) selects += spent;
  }
  std::string Eval(std::string_view expression) override {
    const auto start = Clock::now();
    std::string answer = inner().Eval(expression);
    inside += Clock::now() - start;
    return answer;
  }

  Clock::duration inside{}, selects{};
};

// The session with the table open and a docked window's grid and progress bar bound to it as
// the tree's double-click leaves the program.
class TableGridScroll {
 public:
  // timed: MapInfo's calls are timed (two clock readings a call, which the program's rate must
  // not pay); otherwise the program holds MapInfo's object itself.
  explicit TableGridScroll(bool timed) {
    const std::filesystem::path dir = folder().path();
    platform::App::setPath(dir);
    platform::headlessLoop().reset();
    tessaly::resetState();
    standins::mapinfo::SessionConfig config = standins::companion::defaultConfig();
    config.programFolder = dir;
    config.startFolder = dir;
    config.tempRoot = dir;
    session_ = std::make_unique<standins::mapinfo::Session>(config);
    session_->transcript().keepLast(1000);
    session_->doStatements("Open Table \"" + tablePath().string() + "\" As " + kTable);

    using namespace platform::controls;
    FormDesign d;
    d.name = "ztLayerBench";
    d.controls.push_back(ControlDesign{Kind::FlexGrid, "LyrGrid", -1, "", 600, 900, 12000, 3000});
    d.controls.push_back(ControlDesign{Kind::ProgressBar, "ProgressBar1", -1, "", 0, 0, 8400, 255});
    form_ = std::make_unique<Form>(d);
    form_->load();

    auto& s = tessaly::state;
    s.gLayerForm = form_.get();
    mapInfo = std::make_shared<TimedMapInfo>(session_->application());
    if (timed)
      s.gMapInfo = mapInfo;
    else
      s.gMapInfo = session_->application();
    s.gMapInfoMode = true;
    auto props = std::make_shared<tessaly::MIProps>();
    s.gProps = props;
    s.gLayer = props;
    s.gMapper = std::make_shared<tessaly::Mapper>();
    s.gGridKind = 1099;
    s.gBrowseTable = s.gFrameTable = kTable;
    s.gBrowseMappable = true;
    s.gTableId = 1;
    s.gMapWin = 1;
    s.gLayerCount = kRecords;
    tessaly::setTablecolatts();
    tessaly::labelTablegrid();
  }
  ~TableGridScroll() {
    tessaly::state.gLayerForm = nullptr;
    form_->unload();
    form_.reset();
    tessaly::resetState();
    session_.reset();
  }

  // The load and the scroll to the end; false when a row is missing. Each block's processor
  // time is kept in blocks.
  bool run() {
    tessaly::LoadTableGrid(false);
    auto& s = tessaly::state;
    for (int32_t top = 1; s.gRowsLoaded < s.gLayerCount;) {
      top += kBlock;
      // The docked window's scroll handler at that top row.
      const auto start = threadTime();
      tessaly::LoadTableRows(s.gRowsLoaded + 1, top + kBlock);
      blocks.push_back(threadTime() - start);
      s.gRowsLoaded = top + kBlock;
    }
    auto& grid = tessaly::lyrGrid();
    return grid.textMatrix(kRecords, 0) == std::to_string(kRecords) &&
           grid.textMatrix(kRecords / 2, 1) == "Site " + std::to_string(kRecords / 2);
  }

  std::shared_ptr<TimedMapInfo> mapInfo;
  std::vector<Clock::duration> blocks;

 private:
  std::unique_ptr<standins::mapinfo::Session> session_;
  std::unique_ptr<platform::controls::Form> form_;
};

// (b) The table grid's first block and the scroll to the end.
void BM_TableGridScrollsToTheEnd(benchmark::State& bench) {
  Clock::duration processor{}, wall{};
  Clock::duration inside{}, selects{};
  Clock::duration firstBlocks{}, lastBlocks{};
  size_t compared = 0;
  int64_t rows = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    bool whole = false;
    {
      TableGridScroll scroll(false);
      bench.ResumeTiming();
      const auto start = threadTime();
      whole = scroll.run();
      processor += threadTime() - start;
      bench.PauseTiming();
      // The scroll's first and last blocks, a few of each (one block is a fraction of a
      // millisecond).
      const size_t n = std::min(kBlocksCompared, scroll.blocks.size() / 2);
      for (size_t k = 0; k < n; ++k) {
        firstBlocks += scroll.blocks[k];
        lastBlocks += scroll.blocks[scroll.blocks.size() - 1 - k];
      }
      compared += n;
    }
    // The same scroll again with MapInfo's calls timed, for their shares of the time.
    {
      TableGridScroll timed(true);
      const auto startWall = Clock::now();
      timed.run();
      wall += Clock::now() - startWall;
      inside += timed.mapInfo->inside;
      selects += timed.mapInfo->selects;
    }
    bench.ResumeTiming();
    rows += kRecords;
    if (!whole) {
      bench.SkipWithError("the grid does not hold every record");
      return;
    }
  }
  const auto blockMs = [&](Clock::duration total) {
    return compared ? std::chrono::duration<double, std::milli>(total).count() /
                          static_cast<double>(compared)
                    : 0.0;
  };
  bench.counters["rows_per_second"] = static_cast<double>(rows) / Seconds(processor).count();
  bench.counters["first_block_ms"] = blockMs(firstBlocks);
  bench.counters["last_block_ms"] = blockMs(lastBlocks);
  bench.counters["mapinfo_share"] = Seconds(inside).count() / Seconds(wall).count();
  bench.counters["select_share"] = Seconds(selects).count() / Seconds(wall).count();
}
BENCHMARK(BM_TableGridScrollsToTheEnd)->Unit(benchmark::kMillisecond)->Iterations(1);

// The goals, on the median of each benchmark's runs (with or without --benchmark_repetitions).
void printGoal(const RunFigures& runs) {
  const auto gdal = runs.median("BM_GdalReadsEveryFeature", "rows_per_second");
  const auto grid = runs.median("BM_TableGridScrollsToTheEnd", "rows_per_second");
  const auto share = ratio(grid, gdal);
  if (share)
    std::printf("rows a second: GDAL %.0f, table grid %.0f (%.1f%% of GDAL's)\n", *gdal, *grid,
                100 * *share);
  std::printf("goal table grid at least half of GDAL's rate: %s\n",
              verdict(share, Bound::AtLeast, 0.5));
  const auto first = runs.median("BM_TableGridScrollsToTheEnd", "first_block_ms");
  const auto last = runs.median("BM_TableGridScrollsToTheEnd", "last_block_ms");
  if (first && last)
    std::printf("a block: first %.2f ms, last %.2f ms (%.2f times the first)\n", *first, *last,
                *last / *first);
  std::printf("goal last block at most 1.5 times the first: %s\n",
              verdict(ratio(last, first), Bound::AtMost, 1.5));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  FiguresReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printGoal(reporter.figures);
  benchmark::Shutdown();
  return 0;
}
