// Cost of loading the layer grid beside MapInfo as the map grows: 50, 200 and 1000 layers of
// generated one-point tables. Every shown value is a call into the simulated MapInfo (an Eval,
// a Do, or a message or global of the companion), so each load reports its time a layer, its
// calls a layer, MapInfo's time a call and the program's own share (the time outside those
// calls), in processor time, and how much of that share the timing itself takes. The goals
// (the time a layer as the map grows, MapInfo's time a call) are judged after the runs on the
// median of three repetitions or more and printed beside them.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/state.h"
#include "grid/cells.h"
#include "grid/services.h"
#include "model/mapper.h"
#include "model/mi_props.h"
#include "model/mi_props_label.h"
#include "platform/app.h"
#include "platform/controls/form.h"
#include "platform/controls/headless_loop.h"
#include "resources/pictures.h"
#include "standins/companion/companion.h"
#include "standins/mapinfo/application.h"
#include "standins/mapinfo/session.h"

#include "bench_folder.h"
#include "forwarding_mapinfo.h"
#include "run_figures.h"

namespace {

namespace mi = platform::mapinfo;
using Clock = std::chrono::steady_clock;

// The time spent inside MapInfo's calls and their number, shared by the wrappers below.
struct CallClock {
  Clock::duration inside{};
  int64_t calls = 0;

  template <class Fn>
  auto time(Fn&& fn) {
    struct Stop {
      CallClock& clock;
      Clock::time_point start = Clock::now();
      ~Stop() {
        clock.inside += Clock::now() - start;
        ++clock.calls;
      }
    } stop{*this};
    return fn();
  }
};

class TimedGlobal final : public mi::MBGlobal {
 public:
  TimedGlobal(std::shared_ptr<mi::MBGlobal> inner, CallClock& clock)
      : inner_(std::move(inner)), clock_(clock) {}
  std::string className() const override { return inner_->className(); }
  std::string Name() override { return clock_.time([&] { return inner_->Name(); }); }
  platform::Variant Value() override { return clock_.time([&] { return inner_->Value(); }); }
  void SetValue(const platform::Variant& value) override {
    clock_.time([&] { inner_->SetValue(value); });
  }

 private:
  std::shared_ptr<mi::MBGlobal> inner_;
  CallClock& clock_;
};

class TimedGlobals final : public mi::MBGlobalList {
 public:
  TimedGlobals(std::shared_ptr<mi::MBGlobalList> inner, CallClock& clock)
      : inner_(std::move(inner)), clock_(clock) {}
  std::string className() const override { return inner_->className(); }
  int32_t Count() override { return clock_.time([&] { return inner_->Count(); }); }
  // The wrapper made for the answer is the bench's, not the program's: it is timed with the call.
  std::shared_ptr<mi::MBGlobal> Item(std::string_view name) override {
    return clock_.time(
        [&] { return std::make_shared<TimedGlobal>(inner_->Item(name), clock_); });
  }

 private:
  std::shared_ptr<mi::MBGlobalList> inner_;
  CallClock& clock_;
};

// The companion as the program holds it: its messages and globals timed.
class TimedCompanion final : public mi::MBApplication {
 public:
  TimedCompanion(std::shared_ptr<mi::MBApplication> inner, CallClock& clock)
      : inner_(std::move(inner)), clock_(clock) {}
  std::string className() const override { return inner_->className(); }
  std::string Name() override { return clock_.time([&] { return inner_->Name(); }); }
  void Do(std::string_view message) override { clock_.time([&] { inner_->Do(message); }); }
  // The companion's globals list is a call of its own (it was counted as the program's time).
  std::shared_ptr<mi::MBGlobalList> MBGlobals() override {
    return clock_.time(
        [&] { return std::make_shared<TimedGlobals>(inner_->MBGlobals(), clock_); });
  }

 private:
  std::shared_ptr<mi::MBApplication> inner_;
  CallClock& clock_;
};

// MapInfo's object with its calls timed.
class TimedMapInfo final : public ForwardingMapInfo {
 public:
  TimedMapInfo(std::shared_ptr<mi::Application> inner, CallClock& clock)
      : ForwardingMapInfo(std::move(inner)), clock_(clock) {}
  void Do(std::string_view statements) override {
    clock_.time([&] { inner().Do(statements); });
  }
  std::string Eval(std::string_view expression) override {
    return clock_.time([&] { return inner().Eval(expression); });
  }
  void RunMenuCommand(int32_t command) override {
    clock_.time([&] { inner().RunMenuCommand(command); });
  }

 private:
  CallClock& clock_;
};

// A map window 4101 of `layers` one-point tables T1..Tn, and the layer window's form bound to
// it as the attach leaves the program.
class GridScaleLoad {
 public:
  GridScaleLoad(const std::filesystem::path& folder, int32_t layers) : layers_(layers) {
    platform::App::setPath(folder);
    platform::headlessLoop().reset();
    tessaly::resetState();

    standins::mapinfo::SessionConfig config = standins::companion::defaultConfig();
    config.programFolder = folder;
    config.startFolder = folder;
    config.tempRoot = folder;
    session_ = std::make_unique<standins::mapinfo::Session>(config);
    // A long run: the calls are counted, only the last ones kept.
    session_->transcript().keepLast(kTranscriptWindow);
    std::string mapFrom = "Map From ";
    for (int32_t i = 1; i <= layers; ++i) {
      const std::string name = "T" + std::to_string(i);
      session_->doStatements("Create Table " + name + " (Name Char(10)) File \"" +
                             (folder / name).string() + "\"");
      session_->doStatements("Create Map For " + name + " CoordSys Earth");
      session_->doStatements("Insert Into " + name + " (Name, Obj) Values (\"p\", CreatePoint(" +
                             std::to_string(i % 90) + ", 10))");
      mapFrom += (i > 1 ? ", " : "") + name;
    }
    session_->doStatements(mapFrom);

    using namespace platform::controls;
    FormDesign d;
    d.name = "ztLayerBench";
    d.controls.push_back(
        ControlDesign{Kind::FlexGrid, "LyrGrid", -1, "", 600, 900, 12000, 3000});
    for (ControlDesign& holder : tessaly::pictureHolderDesigns()) d.controls.push_back(holder);
    // The picture boxes MapInfo's sample window and its dialogs hang from.
    d.controls.push_back(ControlDesign{Kind::PictureBox, "MapInfoFrame", -1, "", 0, 0, 1000, 1000});
    d.controls.push_back(
        ControlDesign{Kind::PictureBox, "MapInfoframe2", -1, "", 0, 0, 1000, 1000});
    // The layer menu's "Expand row height to fit", which sample cells read.
    d.menus.push_back(MenuDesign{"mnu_layers_popup", "Layers", false, true, false,
                                 {MenuDesign{"Expand_Row", "Expand row height to fit", true}}});
    form_ = std::make_unique<Form>(d);
    form_->on("Form_Load", [this] { tessaly::loadResourcePictures(*form_); });
    form_->load();

    auto& s = tessaly::state;
    s.gLayerForm = form_.get();
    s.gMapInfo = std::make_shared<TimedMapInfo>(session_->application(), clock);
    s.gMapInfoMode = true;
    // The companion, as the attach finds it: style samples go through its messages.
    s.gMBApp = std::make_shared<TimedCompanion>(
        session_->application()->MBApplications()->Item(1), clock);
    s.gMBGlobals = s.gMBApp->MBGlobals();
    auto props = std::make_shared<tessaly::MIProps>();
    s.gProps = props;
    s.gLayer = props;
    s.gLabelProps = std::make_shared<tessaly::MIPropsLabelProps>();
    s.gMapper = std::make_shared<tessaly::Mapper>();
    s.gGridKind = 1;
    s.gMapWin = 4101;
    s.gOrigWin = 4101;
    s.gLayerCount = layers;
    tessaly::setMapcolatts();
    tessaly::labelgrid();
    clock = {};
  }

  ~GridScaleLoad() {
    tessaly::state.gLayerForm = nullptr;
    form_->unload();
    form_.reset();
    tessaly::resetState();
    session_.reset();
  }

  // The first line of the program's log, or "" when the loads logged nothing and the grid is
  // ready.
  std::string failure(const std::filesystem::path& folder) const {
    if (!std::filesystem::exists(folder / "Orvane.log"))
      return tessaly::state.gGridReady ? "" : "the grid is not ready";
    std::ifstream log(folder / "Orvane.log");
    std::string first;
    std::getline(log, first);
    return first;
  }

  CallClock clock;

 private:
  static constexpr size_t kTranscriptWindow = 1000;

  int32_t layers_;
  std::unique_ptr<standins::mapinfo::Session> session_;
  std::unique_ptr<platform::controls::Form> form_;
};

// The cost of one reading of the clock the wrappers read twice a call: one reading a call falls
// outside the timed stretch, and so into the program's share though the program does not do it.
double clockReadUs() {
  constexpr int kReads = 10000;
  const auto start = Clock::now();
  for (int i = 0; i < kReads - 1; ++i) benchmark::DoNotOptimize(Clock::now());
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kReads;
}

// The thread's processor time: on a busy machine the wall clock also counts the waits for a
// processor, which say nothing of the code.
Clock::duration threadTime() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

void BM_LoadMapGrid(benchmark::State& bench) {
  const auto layers = static_cast<int32_t>(bench.range(0));
  BenchFolder folder("gridscale");
  if (folder.path().empty()) {
    bench.SkipWithError("no temporary folder");
    return;
  }
  GridScaleLoad load(folder.path(), layers);
  // A first load outside the figures: what is done once a run (Qt's image formats, the
  // program's pictures) is no cost of a load.
  tessaly::LoadMapGrid(false);
  load.clock = {};
  Clock::duration wall{}, processor{};
  for (auto _ : bench) {
    const auto start = Clock::now();
    const auto startProcessor = threadTime();
    tessaly::LoadMapGrid(false);
    processor += threadTime() - startProcessor;
    wall += Clock::now() - start;
  }
  using Us = std::chrono::duration<double, std::micro>;
  const double wallUs = Us(wall).count();
  const double processorUs = Us(processor).count();
  // The calls are timed by the wall clock (reading the thread's processor time is a system
  // call, dearer than many calls): their share of the wall time, applied to the processor time.
  const double insideShare = wallUs > 0 ? Us(load.clock.inside).count() / wallUs : 0;
  const double calls = static_cast<double>(load.clock.calls);
  // Per layer of the map, the cosmetic layer's row included.
  const double rows = static_cast<double>(bench.iterations()) * (layers + 1);
  bench.counters["ms_per_layer"] = processorUs / 1000 / rows;
  bench.counters["calls_per_layer"] = calls / rows;
  bench.counters["mapinfo_us_per_call"] = calls > 0 ? processorUs * insideShare / calls : 0;
  bench.counters["program_share"] = 1 - insideShare;
  // How much of that share is the timing wrappers' own clock readings.
  bench.counters["timing_share"] = wallUs > 0 ? calls * clockReadUs() / wallUs : 0;

  // A load that logged an error measured less than the whole grid.
  if (const std::string failed = load.failure(folder.path()); !failed.empty())
    bench.SkipWithError(("the grid did not load cleanly: " + failed).c_str());
}
BENCHMARK(BM_LoadMapGrid)
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The runs a time goal is judged on: the median of three repetitions or more (a plain run
// repeats three times; --benchmark_repetitions sets another count).
constexpr size_t kRunsForAVerdict = 3;

// One line a goal: the median of the runs' figure, the limit, and the verdict ("not measured"
// for a size that did not run, none from fewer runs than a verdict needs). The program's share
// of the time is a figure of the table above, with no goal: a call into a real MapInfo crosses
// a process, and the simulated MapInfo's answers in a microsecond give the share no meaning.
void printGoals(const RunFigures& runs) {
  auto goal = [](const std::string& what, std::optional<double> value, size_t measured,
                 double limit) {
    const std::string judged =
        verdictOfRuns(value, measured, kRunsForAVerdict, Bound::AtMost, limit);
    if (value)
      std::printf("goal %-52s %8.3f <= %-6.3g %s\n", what.c_str(), *value, limit, judged.c_str());
    else
      std::printf("goal %-52s %8s <= %-6.3g %s\n", what.c_str(), "-", limit, judged.c_str());
  };
  auto figure = [&](int32_t layers, const char* name) {
    return runs.median("BM_LoadMapGrid", name, std::to_string(layers));
  };
  auto measured = [&](int32_t layers, const char* name) {
    return runs.runs("BM_LoadMapGrid", name, std::to_string(layers));
  };
  goal("time a layer at 1000 layers / at 50",
       ratio(figure(1000, "ms_per_layer"), figure(50, "ms_per_layer")),
       std::min(measured(1000, "ms_per_layer"), measured(50, "ms_per_layer")), 1.2);
  for (int32_t layers : {200, 1000})
    goal("MapInfo us a call at " + std::to_string(layers) + " layers",
         figure(layers, "mapinfo_us_per_call"), measured(layers, "mapinfo_us_per_call"), 2.0);
}

}  // namespace

int main(int argc, char** argv) {
  // Three repetitions unless the command line asks for another count.
  std::vector<char*> args(argv, argv + argc);
  bool repetitionsGiven = false;
  for (int i = 1; i < argc; ++i)
    repetitionsGiven = repetitionsGiven ||
                       std::string_view(argv[i]).starts_with("--benchmark_repetitions");
  std::string repetitions = "--benchmark_repetitions=" + std::to_string(kRunsForAVerdict);
  if (!repetitionsGiven) args.push_back(repetitions.data());
  argc = static_cast<int>(args.size());
  args.push_back(nullptr);
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  FiguresReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printGoals(reporter.figures);
  benchmark::Shutdown();
  return 0;
}
