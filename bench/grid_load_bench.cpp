// Cost of loading the layer grid of a 200-layer map beside MapInfo: every shown value is one
// Eval of the simulated MapInfo, so the program's own share (outside Eval and Do) is reported
// beside the time per layer.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <filesystem>
#include <memory>
#include <string>

#include "grid/cells.h"
#include "grid/services.h"
#include "core/state.h"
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

namespace {

using Clock = std::chrono::steady_clock;
// Sets both the number of generated tables and gLayerCount; the per-layer counters divide by
// kLayers + 1, so one load is spread over 201 shares.
constexpr int32_t kLayers = 200;

// MapInfo's object with the time spent inside its calls added up.
class TimedMapInfo final : public platform::mapinfo::Application {
 public:
  // Only Do and Eval add to inside; the other calls pass straight through, so their time lands in
  // the program's share.
  explicit TimedMapInfo(std::shared_ptr<platform::mapinfo::Application> inner)
      : inner_(std::move(inner)) {}
  std::string className() const override { return inner_->className(); }
  void Do(std::string_view statements) override {
    const auto start = Clock::now();
    inner_->Do(statements);
    inside += Clock::now() - start;
  }
  std::string Eval(std::string_view expression) override {
    const auto start = Clock::now();
    std::string answer = inner_->Eval(expression);
    inside += Clock::now() - start;
    // Only Eval is counted, so evals_per_layer leaves out the Do calls even though their time is
    // in inside.
    ++evals;
    return answer;
  }
  void RunMenuCommand(int32_t command) override { inner_->RunMenuCommand(command); }
  void SetCallback(std::shared_ptr<platform::mapinfo::Callback> callback) override {
    inner_->SetCallback(std::move(callback));
  }
  std::shared_ptr<platform::mapinfo::MBApplicationList> MBApplications() override {
    return inner_->MBApplications();
  }
  int32_t LastErrorCode() override { return inner_->LastErrorCode(); }
  std::string LastErrorMessage() override { return inner_->LastErrorMessage(); }

  // Public and cumulative: the benchmark zeroes both after setup and reads them once after all
  // iterations.
  Clock::duration inside{};
  int64_t evals = 0;

 private:
  std::shared_ptr<platform::mapinfo::Application> inner_;
};

void BM_LoadMapGrid200Layers(benchmark::State& bench) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "tessaly-gridbench-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in the string's own buffer and returns null on failure,
  // in which case the run is skipped before any state is touched.
  if (!mkdtemp(pattern.data())) {
    bench.SkipWithError("no temporary folder");
    return;
  }
  const fs::path folder = pattern;
  // The program's path, event loop and global state are reset to this fresh folder, so the
  // Orvane.log checked at the end is looked for in a folder that starts empty.
  platform::App::setPath(folder);
  platform::headlessLoop().reset();
  tessaly::resetState();

  standins::mapinfo::SessionConfig config = standins::companion::defaultConfig();
  config.programFolder = folder;
  config.startFolder = folder;
  config.tempRoot = folder;
  standins::mapinfo::Session session(config);
  // 200 small tables of one point each, every one a layer of one map.
  std::string mapFrom = "Map From ";
  for (int32_t i = 1; i <= kLayers; ++i) {
    const std::string name = "T" + std::to_string(i);
    session.doStatements("Create Table " + name + " (Name Char(10)) File \"" +
                         (folder / name).string() + "\"");
    session.doStatements("Create Map For " + name + " CoordSys Earth");
    // i % 90 keeps the x coordinate within 0..89: T1 is at (1, 10), T90 at (0, 10) and T91 again
    // at (1, 10).
    session.doStatements("Insert Into " + name + " (Name, Obj) Values (\"p\", CreatePoint(" +
                         std::to_string(i % 90) + ", 10))");
    // The comma goes before every name after the first, giving "Map From T1, T2, ..., T200".
    mapFrom += (i > 1 ? ", " : "") + name;
  }
  session.doStatements(mapFrom);

  using namespace platform::controls;
  FormDesign d;
  d.name = "ztLayerBench";
  d.controls.push_back(ControlDesign{Kind::FlexGrid, "LyrGrid", -1, "", 600, 900, 12000, 3000});
  for (ControlDesign& holder : tessaly::pictureHolderDesigns()) d.controls.push_back(holder);
  // The picture boxes MapInfo's sample window and its dialogs hang from.
  d.controls.push_back(ControlDesign{Kind::PictureBox, "MapInfoFrame", -1, "", 0, 0, 1000, 1000});
  d.controls.push_back(ControlDesign{Kind::PictureBox, "MapInfoframe2", -1, "", 0, 0, 1000, 1000});
  // The layer menu's "Expand row height to fit", which sample cells read.
  d.menus.push_back(MenuDesign{"mnu_layers_popup", "Layers", false, true, false,
                               {MenuDesign{"Expand_Row", "Expand row height to fit", true}}});
  auto form = std::make_unique<Form>(d);
  // The handler captures form by reference and runs inside load(), when form already holds the new
  // Form.
  form->on("Form_Load", [&] { tessaly::loadResourcePictures(*form); });
  form->load();

  // Only MapInfo's object is wrapped; gMBApp and gMBGlobals come straight from the session, so
  // companion messages and globals count as program time.
  auto timed = std::make_shared<TimedMapInfo>(session.application());
  auto& s = tessaly::state;
  s.gLayerForm = form.get();
  s.gMapInfo = timed;
  s.gMapInfoMode = true;
  // The companion, as the attach finds it: style samples go through its messages.
  s.gMBApp = session.application()->MBApplications()->Item(1);
  s.gMBGlobals = s.gMBApp->MBGlobals();
  auto props = std::make_shared<tessaly::MIProps>();
  s.gProps = props;
  s.gLayer = props;
  s.gLabelProps = std::make_shared<tessaly::MIPropsLabelProps>();
  s.gMapper = std::make_shared<tessaly::Mapper>();
  s.gGridKind = 1;
  s.gMapWin = 4101;
  s.gOrigWin = 4101;
  s.gLayerCount = kLayers;
  // Called before the timed loop, so their work is outside total.
  tessaly::setMapcolatts();
  tessaly::labelgrid();

  Clock::duration total{};
  // Zeroed here so the Eval and Do calls made during setup stay out of the counters.
  timed->inside = {};
  timed->evals = 0;
  for (auto _ : bench) {
    const auto start = Clock::now();
    tessaly::LoadMapGrid(false);
    total += Clock::now() - start;
  }
  const double loads = static_cast<double>(bench.iterations());
  const double totalUs = std::chrono::duration<double, std::micro>(total).count();
  const double insideUs = std::chrono::duration<double, std::micro>(timed->inside).count();
  // Example: 5 loads totalling 1,005,000 us give 1,005,000 / 5 / 201 = 1000 us per layer.
  bench.counters["us_per_layer"] = totalUs / loads / (kLayers + 1);
  bench.counters["evals_per_layer"] = static_cast<double>(timed->evals) / loads / (kLayers + 1);
  // The time outside Eval and Do over all the time, e.g. 1000 us total with 600 us inside gives
  // 0.4; a zero total gives 0 instead of dividing by zero.
  bench.counters["program_share"] = totalUs > 0 ? (totalUs - insideUs) / totalUs : 0;

  // A load that logged an error measured less than the whole grid.
  if (fs::exists(folder / "Orvane.log") || !s.gGridReady) {
    std::ifstream log(folder / "Orvane.log");
    std::string first;
    // With no log file the stream fails to open and getline leaves first empty, so a grid that is
    // merely not ready gives a message with nothing after the colon.
    std::getline(log, first);
    bench.SkipWithError(("the grid did not load cleanly: " + first).c_str());
  }
  // Cleared before the form is destroyed so the shared state holds no pointer to it.
  s.gLayerForm = nullptr;
  form->unload();
  form.reset();
  tessaly::resetState();
  // The error_code overload keeps a failed removal from throwing.
  std::error_code ec;
  fs::remove_all(folder, ec);
}
BENCHMARK(BM_LoadMapGrid200Layers)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
