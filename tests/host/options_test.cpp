// Pushing the options into the layer window (updatecontrolsfromprefs, docked_change) and the
// preferences key of a window title (trimmapname).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "core/log.h"
#include "core/prefs_file.h"
#include "core/state.h"
#include "host/services.h"
#include "platform/app.h"
#include "platform/controls/check_box.h"
#include "platform/controls/command_button.h"
#include "platform/controls/menu.h"
#include "support/layer_window.h"

namespace tessaly::testing {
namespace {

using platform::controls::CheckBox;
using platform::controls::CommandButton;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Fixture for pushing options into the window: it loads a layer window of 3 rows and 38 columns,
// MapInfo's column count, and hooks Docked_Click to docked_change, so any change of the box's
// value re-enters docked_change as the real windows do.
class OptionsTest : public LayerWindowTest {
 protected:
  // The base SetUp runs first so the folder and fresh state exist, and the log is opened before
  // the window loads so every later failure line reaches logLines.
  void SetUp() override {
    LayerWindowTest::SetUp();
    openLog();
    loadLayerForm(3, 38);
    // The box's own click handler, as both windows have it.
    layerForm().on("Docked_Click", [] { docked_change(); });
  }
  // Looks a check box up by its control name on the loaded window.
  CheckBox& box(const char* name) { return layerForm().control<CheckBox>(name); }
};

// Changing the box raises its click handler, which calls docked_change again while the first
// call runs; the nested call must end in the same state.
TEST_F(OptionsTest, DockedChangeTurnsTheFlagOverThroughTheBoxsOwnClick) {
  // The first call ends docked, and the box, flag and tool tip must agree even though setting the
  // box re-entered docked_change; a second call must leave all three floating again.
  docked_change();
  EXPECT_TRUE(state.gDocked);
  EXPECT_EQ(box("Docked").value(), CheckBox::kChecked);
  EXPECT_EQ(box("Docked").toolTipText(), "Orvane is docked");

  docked_change();
  EXPECT_FALSE(state.gDocked);
  EXPECT_EQ(box("Docked").value(), CheckBox::kUnchecked);
  EXPECT_EQ(box("Docked").toolTipText(), "Orvane is floating");
}

// Setting the box's value runs only its click handler, and the flag follows the box: each change
// turns it over once.
TEST_F(OptionsTest, AClickOnTheDockedBoxTurnsTheFlagOverOnce) {
  box("Docked").setValue(CheckBox::kChecked);
  EXPECT_TRUE(state.gDocked);
  EXPECT_EQ(box("Docked").toolTipText(), "Orvane is docked");
  box("Docked").setValue(CheckBox::kUnchecked);
  EXPECT_FALSE(state.gDocked);
  EXPECT_EQ(box("Docked").toolTipText(), "Orvane is floating");
}

// The loop runs twice, once docked and once floating, to show updatecontrolsfromprefs copies the
// flags into the controls without changing any of them; in immediate mode map_bounds and Cancel
// end disabled.
TEST_F(OptionsTest, UpdatecontrolsfromprefsShowsTheOptionsAndKeepsThem) {
  for (const bool docked : {true, false}) {
    state.gMapInfoMode = true;
    state.gImmediate = true;
    state.gDocked = docked;
    state.gSaveUserPos = true;
    updatecontrolsfromprefs();
    EXPECT_EQ(box("MapImmediate").value(), CheckBox::kChecked);
    EXPECT_FALSE(box("map_bounds").enabled());
    EXPECT_FALSE(layerForm().control<CommandButton>("Cancel").enabled());
    EXPECT_EQ(state.gDocked, docked);
    EXPECT_EQ(box("Docked").value(), docked ? CheckBox::kChecked : CheckBox::kUnchecked);
    EXPECT_EQ(box("Docked").toolTipText(), docked ? "Orvane is docked" : "Orvane is floating");
    EXPECT_TRUE(state.gSaveUserPos);
  }
  // The menu item is checked from gSaveUserPos.
  EXPECT_TRUE(layerForm().findItem("Save_user_position")->checked());
  // No MapInfo is attached here, so only the units, which go to MapInfo, fail; once each.
  EXPECT_THAT(logLines(),
              ElementsAre("\"Error from Unitclick Object variable or With block variable not set\"",
                          "\"Error from Unitclick Object variable or With block variable not set\""));
}

// Beside a MapX host the MapInfo immediate box stays unchecked, while map_bounds is still
// disabled.
TEST_F(OptionsTest, ImmediateModeForAMapXHostLeavesTheMapInfoBoxAlone) {
  state.gMapInfoMode = false;
  state.gImmediate = true;
  updatecontrolsfromprefs();
  EXPECT_EQ(box("MapImmediate").value(), CheckBox::kUnchecked);
  EXPECT_FALSE(box("map_bounds").enabled());
}

// With no layer window the whole call fails with exactly one logged line.
TEST_F(OptionsTest, AWindowWithoutTheControlsIsLogged) {
  state.gLayerForm = nullptr;
  updatecontrolsfromprefs();
  EXPECT_THAT(logLines(),
              ElementsAre("\"Error from updatecontrolsfromprefs Object variable or With block "
                          "variable not set\""));
}

// One title, the key expected from it, and whether trimmapname logs an error line.
struct TitleCase {
  const char* title;
  const char* key;
  bool logged;
};

class TrimmapnameTest : public LayerWindowTest, public ::testing::WithParamInterface<TitleCase> {};

// This suite has no SetUp of its own, so each test opens the log itself before checking.
TEST_P(TrimmapnameTest, DropsTheWindowNumber) {
  openLog();
  const TitleCase& c = GetParam();
  EXPECT_EQ(trimmapname(c.title), c.key);
  if (c.logged)
    EXPECT_THAT(logLines(),
                ElementsAre("\"Error from trimmapname Invalid procedure call or argument\""));
  else
    EXPECT_THAT(logLines(), IsEmpty());
}

// The colon and whatever follows it are dropped whether or not digits follow, e.g. "Map1:12" gives
// "Map1" and ":12" gives an empty key; "A:" and "A" come back unchanged but each logs one error
// line, while "Map1" and the empty title log nothing.
INSTANTIATE_TEST_SUITE_P(
    Titles, TrimmapnameTest,
    ::testing::Values(TitleCase{"Map1:2", "Map1", false}, TitleCase{"Map1:12", "Map1", false},
                      TitleCase{"Map1", "Map1", false},
                      TitleCase{"States,Cities Map:3", "States,Cities Map", false},
                      TitleCase{"B\u00fccher:7", "B\u00fccher", false},
                      TitleCase{"Karte \u00e4:\u00e9", "Karte \u00e4", false},
                      TitleCase{":12", "", false}, TitleCase{"", "", false},
                      TitleCase{"A:", "A:", true}, TitleCase{"A", "A", true}));

}  // namespace
}  // namespace tessaly::testing
