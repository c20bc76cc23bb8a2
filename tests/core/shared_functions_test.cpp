// The small shared functions: comparisons, unit names, the on/off cell pictures, the map
// redraw switch on both hosts and the layer the property objects' Gets address.
#include "core/shared_functions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/query_functions.h"
#include "core/state.h"
#include "platform/app.h"
#include "platform/controls/image.h"
#include "platform/controls/map_control.h"
#include "platform/mapinfo.h"
#include "platform/mapx.h"
#include "platform/mbtext.h"
#include "support/layer_window.h"

namespace tessaly::testing {
namespace {

using platform::Variant;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// MapInfo with a few document windows: answers NumWindows() and WindowInfo(i, 13), records
// every call.
class FakeMapInfo : public platform::mapinfo::Application {
 public:
  // The ids are given in window order: the id at index i answers "windowinfo(i+1, 13)", so {7, 12}
  // makes window 2 answer "12".
  explicit FakeMapInfo(std::vector<int32_t> windowIds) : windowIds_(std::move(windowIds)) {}
  std::string className() const override { return "MapInfoApplication"; }
  void Do(std::string_view statements) override {
    transcript.push_back("Do " + std::string(statements));
  }
  // Only NumWindows() and the exact windowinfo queries for positions 1 to the window count are
  // answered; any other text throws platform::Error 1. A caller that asks anything else ends in
  // that error rather than in a made-up answer.
  std::string Eval(std::string_view expression) override {
    transcript.push_back("Eval " + std::string(expression));
    if (expression == "NumWindows()") return std::to_string(windowIds_.size());
    for (size_t i = 0; i < windowIds_.size(); ++i) {
      // The query is built with the same mbSigned formatting as the expected transcripts
      // ("windowinfo( 1, 13)"), so a request is matched only when it is spelled exactly that way.
      const std::string query = "windowinfo(" + platform::mbSigned(int64_t(i + 1)) + ", 13)";
      if (expression == query) return std::to_string(windowIds_[i]);
    }
    throw platform::Error(1, "unknown expression");
  }
  void RunMenuCommand(int32_t) override {}
  void SetCallback(std::shared_ptr<platform::mapinfo::Callback>) override {}
  std::shared_ptr<platform::mapinfo::MBApplicationList> MBApplications() override {
    return nullptr;
  }
  int32_t LastErrorCode() override { return 0; }
  std::string LastErrorMessage() override { return ""; }

  // Each Do and Eval goes in as "Do " or "Eval " plus its text, in call order, so tests can
  // compare the whole exchange or look for any Do at all.
  std::vector<std::string> transcript;

 private:
  std::vector<int32_t> windowIds_;
};

// A view map that only keeps its AutoRedraw switch.
class FakeViewMap : public platform::mapx::Map {
 public:
  std::string className() const override { return "Map"; }
  double zoom() const override { return 1; }
  void setZoom(double) override {}
  double centerX() const override { return 0; }
  void setCenterX(double) override {}
  double centerY() const override { return 0; }
  void setCenterY(double) override {}
  int32_t mapUnit() const override { return 0; }
  void setMapUnit(int32_t) override {}
  std::shared_ptr<platform::mapx::Layers> layers() const override { return nullptr; }
  std::shared_ptr<platform::mapx::Datasets> datasets() const override { return nullptr; }
  bool autoRedraw() const override { return autoRedraw_; }
  void setAutoRedraw(bool autoRedraw) override { autoRedraw_ = autoRedraw; }
  void refresh() override {}
  int32_t currentTool() const override { return 0; }
  void setCurrentTool(int32_t) override {}
  std::string geoset() const override { return ""; }
  void setGeoset(std::string_view) override {}
  std::shared_ptr<platform::mapx::Title> title() const override { return nullptr; }
  std::shared_ptr<platform::mapx::Rectangle> bounds() const override { return nullptr; }

 private:
  // Starts true so that turning redraw off shows as a change.
  bool autoRedraw_ = true;
};

// Each pair has a value past 16 bits (40000, -40000, 70000, 65536), so a result that wrapped or
// was clipped at 32767 or 65535 would fail.
TEST(CompareTest, MaxAndMinKeepTwipsAbove32767) {
  EXPECT_EQ(Max(40000, 32767), 40000);
  EXPECT_EQ(Max(32767, 40000), 40000);
  EXPECT_EQ(Min(-40000, 5), -40000);
  EXPECT_EQ(Min(70000, 65536), 65536);
  EXPECT_EQ(Max(3, 3), 3);
  EXPECT_EQ(Max(-2, 5), 5);
  EXPECT_EQ(Min(-2, 5), -2);
}

// -0.0 and 0.0 compare equal, so only the sign bit shows which argument came back: dMax(-0.0, 0.0)
// must keep the negative first argument and dMin(0.0, -0.0) the positive first one.
TEST(CompareTest, DoubleComparisonsAnswerTheFirstOnATie) {
  EXPECT_EQ(dMin(1.5, 1.5), 1.5);
  EXPECT_EQ(dMax(0.5, 2.25), 2.25);
  EXPECT_EQ(dMin(0.5, 2.25), 0.5);
  EXPECT_TRUE(std::signbit(dMax(-0.0, 0.0)));
  EXPECT_FALSE(std::signbit(dMin(0.0, -0.0)));
}

class SharedFunctionsTest : public LayerWindowTest {};

// A string comes back unchanged; a whole number names a unit whatever its Variant type (int16 13,
// int32 1 and double 7.0 all work). An unnamed code (14) or a fraction (7.5) gives "" in the
// default build, while the TessalyX build answers "Unknown" for 14.
TEST_F(SharedFunctionsTest, UnitnameNamesMapXCodesAndPassesMapInfoNamesThrough) {
  EXPECT_EQ(unitname(Variant("km")), "km");
  EXPECT_EQ(unitname(Variant(int16_t{13})), "Degree");
  EXPECT_EQ(unitname(Variant(int32_t{1})), "Kilometer");
  EXPECT_EQ(unitname(Variant(7.0)), "Meter");
  EXPECT_EQ(unitname(Variant(int16_t{32})), "Rod");
  EXPECT_EQ(unitname(Variant(int16_t{14})), "");
  EXPECT_EQ(unitname(Variant(7.5)), "");
  platform::App::setBuild(platform::Build::TessalyX);
  EXPECT_EQ(unitname(Variant(int16_t{14})), "Unknown");
}

// The current cell (row 1, column 2) gets the tick for true and the blank for false. Alignment
// becomes 3 both times, while the picture type stays whatever the grid held: 0 first, then the 1
// set here.
TEST_F(SharedFunctionsTest, ImageonDrawsTheTickOrTheBlankCentredAtTheTop) {
  loadLayerForm(3, 4);
  grid().setRow(1);
  grid().setCol(2);
  imageon(true);
  EXPECT_EQ(grid().cellPicture()->source, "tick");
  EXPECT_EQ(grid().pictureType(), 0);
  EXPECT_EQ(grid().cellPictureAlignment(), 3);

  grid().setPictureType(1);
  imageon(false);
  EXPECT_EQ(grid().cellPicture()->source, "blank");
  EXPECT_EQ(grid().pictureType(), 1);
  EXPECT_EQ(grid().cellPictureAlignment(), 3);
}

TEST_F(SharedFunctionsTest, ImageonTakesThePicturesOfTheFormAsLoadedNow) {
  auto& form = loadLayerForm(3, 4);
  grid().setRow(1);
  grid().setCol(2);
  imageon(true);
  imageon(false);
  // A load makes the pictures' controls anew.
  form.unload();
  form.load();
  form.control<platform::controls::Image>("Image1").setPicture(
      platform::makePicture(1, 1, {0xFF000000u}, "reloaded tick"));
  grid().setRow(1);
  grid().setCol(1);
  imageon(true);
  EXPECT_EQ(grid().cellPicture()->source, "reloaded tick");
}

TEST_F(SharedFunctionsTest, ImageonpicsTakesTheCallersPictures) {
  auto& form = loadLayerForm(3, 4);
  grid().setRow(2);
  grid().setCol(1);
  // The pictures are passed in swapped order and the result is "tick". This shows the cell takes
  // the picture the caller passed in the off position rather than the form's own blank.
  imageonpics(false, form.control<platform::controls::Image>("Image2"),
              form.control<platform::controls::Image>("Image1"));
  EXPECT_EQ(grid().cellPicture()->source, "tick");
}

// In the TessalyX build the picture is still set, but the alignment of 7 set beforehand must
// survive.
TEST_F(SharedFunctionsTest, TessalyXLeavesThePictureAlignment) {
  platform::App::setBuild(platform::Build::TessalyX);
  loadLayerForm(3, 4);
  grid().setRow(1);
  grid().setCol(1);
  grid().setCellPictureAlignment(7);
  imageon(true);
  EXPECT_EQ(grid().cellPicture()->source, "tick");
  EXPECT_EQ(grid().cellPictureAlignment(), 7);
}

// Errors are written to the log and do not stop the test. The first call runs before any layer
// form is loaded. The second passes the grid, which is not an Image, as both pictures. Each log
// line is the function's name and the error text, in quotes.
TEST_F(SharedFunctionsTest, ImageonLogsAWindowWithoutItsPictures) {
  openLog();
  imageon(true);
  loadLayerForm(3, 4);
  imageonpics(true, grid(), grid());
  EXPECT_THAT(logLines(),
              ElementsAre("\"Error from imageon Object variable or With block variable not set\"",
                          "\"Error from imageonpics Object doesn't support this property or "
                          "method\""));
}

// Window 12 is second in {7, 12}, so each search asks NumWindows and both positions before sending
// the Do. "On" adds nothing to the transcript, not even a query, so only the exact words "off" and
// "on" take effect.
TEST_F(SharedFunctionsTest, SetredrawSendsTheWordForTheEditedMapWindow) {
  auto mapInfo = std::make_shared<FakeMapInfo>(std::vector<int32_t>{7, 12});
  state.gMapInfo = mapInfo;
  state.gMapInfoMode = true;
  state.gGridKind = 1;
  state.gMapWin = 12;
  setredraw("off");
  setredraw("on");
  setredraw("On");
  EXPECT_THAT(mapInfo->transcript,
              ElementsAre("Eval NumWindows()", "Eval windowinfo( 1, 13)", "Eval windowinfo( 2, 13)",
                          "Do Set Map Window  12 redraw off", "Eval NumWindows()",
                          "Eval windowinfo( 1, 13)", "Eval windowinfo( 2, 13)",
                          "Do Set Map Window  12 redraw on"));
}

// The first call looks for window 12 among {7} and finds nothing. The second names a window that
// exists (7) but has gGridKind 3. Neither may send any statement.
TEST_F(SharedFunctionsTest, SetredrawSendsNothingForAWindowThatIsGoneOrAnotherGrid) {
  auto mapInfo = std::make_shared<FakeMapInfo>(std::vector<int32_t>{7});
  state.gMapInfo = mapInfo;
  state.gMapInfoMode = true;
  state.gGridKind = 1;
  state.gMapWin = 12;
  setredraw("off");
  state.gMapWin = 7;
  state.gGridKind = 3;
  setredraw("off");
  // Evals are allowed here; only a line starting "Do " would mean a redraw statement was sent.
  for (const std::string& call : mapInfo->transcript) EXPECT_NE(call.substr(0, 3), "Do ");
}

// With gMapInfoMode false the switch goes to the AutoRedraw of the map held by the MapDisplay
// control. "ON" in capitals leaves it off, just as "On" did on the MapInfo side.
TEST_F(SharedFunctionsTest, SetredrawSwitchesTheViewMapForAMapXHost) {
  auto& form = loadLayerForm(2, 2);
  auto map = std::make_shared<FakeViewMap>();
  form.control<platform::controls::MapControl>("MapDisplay").setMap(map);
  state.gMapInfoMode = false;
  setredraw("off");
  EXPECT_FALSE(map->autoRedraw());
  setredraw("ON");
  EXPECT_FALSE(map->autoRedraw());
  setredraw("on");
  EXPECT_TRUE(map->autoRedraw());
}

// Window 0 is answered false before any question goes to MapInfo, even though the fake has a
// window with id 0.
TEST_F(SharedFunctionsTest, WindowexistsAsksNothingForWindowZero) {
  auto mapInfo = std::make_shared<FakeMapInfo>(std::vector<int32_t>{0});
  state.gMapInfo = mapInfo;
  EXPECT_FALSE(windowexists(0));
  EXPECT_THAT(mapInfo->transcript, IsEmpty());
}

// Each case sets the build, gInGridClick, gToggleLayer, gClickedLayer, gCurLayer and gLayerCount,
// and gives the layer currentlayer() must return.
struct CurrentLayerCase {
  const char* name;
  bool earlierBuild;
  bool inGridClick;
  int16_t toggleLayer;
  int32_t clickedLayer;
  int32_t curLayer;
  int32_t layerCount;
  int32_t expected;
};

class CurrentLayerTest : public LayerWindowTest,
                         public ::testing::WithParamInterface<CurrentLayerCase> {};

// Traced through the cases for the default build: with no click loop and toggle 0, a clicked layer
// of 3 wins over current layer 4. A toggle of 3 or a grid click falls back to gCurLayer (4). A
// clicked layer of 7 with 5 layers is capped to 5, and -1 falls back to current layer 2. The
// earlier build returns 7 uncapped, and still falls back to 2 inside a loop or toggle.
TEST_P(CurrentLayerTest, AnswersTheLayerTheGetsAddress) {
  const CurrentLayerCase& c = GetParam();
  // "earlierBuild" stands for the TessalyX build; false selects Tessaly.
  platform::App::setBuild(c.earlierBuild ? platform::Build::TessalyX : platform::Build::Tessaly);
  state.gInGridClick = c.inGridClick;
  state.gToggleLayer = c.toggleLayer;
  state.gClickedLayer = c.clickedLayer;
  state.gCurLayer = c.curLayer;
  state.gLayerCount = c.layerCount;
  EXPECT_EQ(currentlayer(), c.expected);
}

// The lambda turns each case's name into its test name, so a failing case is reported by that
// name.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurrentLayerTest,
    ::testing::Values(CurrentLayerCase{"LoadReadsTheLayerBeingLoaded", false, false, 0, 0, 4, 9, 4},
                      CurrentLayerCase{"ClickedLayerOutsideLoops", false, false, 0, 3, 4, 9, 3},
                      CurrentLayerCase{"ToggleCycleReadsTheRowInHand", false, false, 3, 3, 4, 9, 4},
                      CurrentLayerCase{"ClickRowLoopReadsTheRowInHand", false, true, 0, 3, 4, 9, 4},
                      CurrentLayerCase{"CappedAtTheLayerCount", false, false, 0, 7, 2, 5, 5},
                      CurrentLayerCase{"NegativeClickedLayerIgnored", false, false, 0, -1, 2, 5, 2},
                      CurrentLayerCase{"EarlierBuildNotCapped", true, false, 0, 7, 2, 5, 7},
                      CurrentLayerCase{"EarlierBuildRowLoop", true, true, 0, 7, 2, 5, 2},
                      CurrentLayerCase{"EarlierBuildToggle", true, false, 1, 7, 2, 5, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessaly::testing
