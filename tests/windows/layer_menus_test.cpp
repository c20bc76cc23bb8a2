// The docked window's options, grid and tree menus and map tools beside the simulated MapInfo:
// what each item changes in the window, in the program's state and in MapInfo.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/codes.h"
#include "core/log.h"
#include "core/prefs_file.h"
#include "core/state.h"
#include "grid/services.h"
#include "platform/controls/check_box.h"
#include "platform/controls/command_button.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/headless_loop.h"
#include "platform/controls/label.h"
#include "platform/controls/menu.h"
#include "platform/controls/option_button.h"
#include "platform/controls/treeview.h"
#include "platform/os/dialogs.h"
#include "platform/os/window_manager.h"
#include "standins/mapinfo/application.h"
#include "standins/mapinfo/transcript.h"
#include "support/layer_window.h"
#include "windows/layer_handlers.h"
#include "windows/services.h"
#include "windows_test.h"

namespace tessaly::testing {
namespace {

using namespace platform::controls;
using standins::mapinfo::Channel;
using standins::mapinfo::OriginKind;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class LayerMenusTest : public DockedWindowTest {
 protected:
  Form& window() { return ztLayerDocked(); }
  // Runs `action` while the docked window waits for the user beside the sample map, then
  // closes the window.
  void whileShown(std::function<void()> action) {
    platform::headlessLoop().enqueueAction("the user works in the window", [this, action] {
      action();
      window().hide();
    });
    companion().startProgram();
  }
  void choose(const char* item) { window().findItem(item)->click(); }
  std::vector<std::string> sentSince(size_t from, Channel channel = Channel::Do) const {
    const auto all = session().transcript().texts(channel, OriginKind::Program);
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
  }
  size_t sentCount(Channel channel = Channel::Do) const {
    return session().transcript().texts(channel, OriginKind::Program).size();
  }
  const platform::os::WindowRecord& windowRecord() {
    return *platform::os::windowManager().find(window().hWnd());
  }
};

// Each option chosen twice comes back to where it started, in the window, the program's flags
// and MapInfo; between the two the state is the other one.
TEST_F(LayerMenusTest, EachOptionChosenTwiceReturnsToItsFirstState) {
  struct Option {
    const char* item;
    std::function<std::string()> observed;
  };
  startMapInfo();
  whileShown([&] {
    const std::vector<Option> options = {
        {"show_MI_statusbar",
         [&] {
           return std::to_string(state.gShowStatusBar) + "/" +
                  std::to_string(session().statusBarShown()) + "/top " +
                  std::to_string(window().top());
         }},
        {"VQ_on_top",
         [&] {
           return std::to_string(state.gOnTop) + "/" + std::to_string(windowRecord().topMost) +
                  "/" + state.gMBGlobals->Item("gVQ_on_top")->Value().toString();
         }},
        {"Save_user_position", [] { return std::to_string(state.gSaveUserPos); }},
        {"Expand_Row", [] { return std::string(); }},
    };
    for (const Option& option : options) {
      SCOPED_TRACE(option.item);
      MenuItem* item = window().findItem(option.item);
      const bool checked = item->checked();
      const std::string first = option.observed();
      choose(option.item);
      EXPECT_NE(item->checked(), checked);
      if (!first.empty()) {
        EXPECT_NE(option.observed(), first);
      }
      choose(option.item);
      EXPECT_EQ(item->checked(), checked);
      EXPECT_EQ(option.observed(), first);
    }
  });
  EXPECT_THAT(logLines(), ::testing::Each(::testing::Not(::testing::HasSubstr("Error"))));
}

// The status bar shown: MapInfo's client area loses the bar's height at its bottom, and the
// docked window rises by 300 twips to stay above it.
TEST_F(LayerMenusTest, StatusBarShownRaisesTheWindowAndTellsMapInfo) {
  startMapInfo();
  whileShown([&] {
    ASSERT_FALSE(window().findItem("show_MI_statusbar")->checked());
    const int32_t top = window().top();
    const size_t mark = sentCount();
    choose("show_MI_statusbar");
    EXPECT_THAT(sentSince(mark), ElementsAre("Statusbar show"));
    EXPECT_TRUE(session().statusBarShown());
    EXPECT_EQ(window().top(), top - 300);
  });
}

struct UnitCase {
  const char* unit;
  const char* checkedItem;
  const char* sent;
};

class UnitclickTest : public LayerMenusTest, public ::testing::WithParamInterface<UnitCase> {};

// Exactly one unit item is checked, and MapInfo hears the layout and paper units; a unit that is
// none of the five (a damaged record) is centimetres.
TEST_P(UnitclickTest, ChecksOneItemAndSendsBothUnits) {
  const UnitCase& c = GetParam();
  startMapInfo();
  whileShown([&] {
    const size_t mark = sentCount();
    Unitclick(c.unit);
    EXPECT_EQ(state.gPaperUnits, c.sent);
    for (const char* name : {"Unit_cm", "Unit_in", "Unit_mm", "Unit_pica", "Unit_pt"})
      EXPECT_EQ(window().findItem(name)->checked(), std::string(name) == c.checkedItem) << name;
    const std::string quoted = "\"" + std::string(c.sent) + "\"";
    EXPECT_THAT(sentSince(mark), ElementsAre("Set coordsys layout units " + quoted,
                                             "set paper units " + quoted));
    EXPECT_EQ(session().paperUnits(), c.sent);
  });
}

INSTANTIATE_TEST_SUITE_P(Units, UnitclickTest,
                         ::testing::Values(UnitCase{"in", "Unit_in", "in"},
                                           UnitCase{"pica", "Unit_pica", "pica"},
                                           UnitCase{"mm", "Unit_mm", "mm"},
                                           UnitCase{"PT", "Unit_cm", "cm"},
                                           UnitCase{"", "Unit_cm", "cm"}));

// Yes forgets the stored maps (the count written at OK); No changes nothing.
TEST_F(LayerMenusTest, RemoveSavedMapGroupDetailsAsksFirst) {
  startMapInfo();
  whileShown([&] {
    for (const char* answer : {"no", "yes"}) {
      SCOPED_TRACE(answer);
      state.gMapSlotCount = 3;
      state.gMapSlot = 2;
      platform::os::scriptedDialogs().answer(answer);
      choose("remove_group_prefs");
      const bool yes = std::string(answer) == "yes";
      EXPECT_EQ(state.gMapSlotCount, yes ? 0 : 3);
      EXPECT_EQ(state.gMapSlot, yes ? 0 : 2);
      EXPECT_EQ(platform::os::scriptedDialogs().requests().back().prompt,
                "Your current stored map preferences count is  3\r\n"
                "Do you wish to remove these references?");
    }
  });
}

// Custom shows the tools in their frame; Scale hides them again and leaves the frame; each
// Scale sends the centre and zoom the user's map was attached with.
TEST_F(LayerMenusTest, CustomThenScaleTwice) {
  startMapInfo();
  whileShown([&] {
    Form& form = window();
    state.gOrigCenterX = -100.5f;
    state.gOrigCenterY = 40;
    state.gOrigScaleZoom = 2500;
    form.control<OptionButton>("Map_custom").setValue(true);
    for (const char* name : {"MapButtonFrame", "ZoomIn", "ZoomOut", "Pan", "SelectTool"})
      EXPECT_TRUE(form.control<Control>(name).visible()) << name;

    const size_t mark = sentCount();
    form.control<OptionButton>("Map_SameScale").setValue(true);
    form.call("Map_SameScale_Click");
    const std::string statement = "Set Map Window  " + std::to_string(state.gMapWin) +
                                  " center (-100.5, 40) zoom  2500";
    EXPECT_THAT(sentSince(mark), ElementsAre(statement, statement));
    EXPECT_TRUE(form.control<Control>("MapButtonFrame").visible());
    for (const char* name : {"ZoomIn", "ZoomOut", "Pan", "SelectTool"})
      EXPECT_FALSE(form.control<Control>(name).visible()) << name;
    EXPECT_EQ(form.control<Label>("ZoomWidth").caption(), " 2500 mi");
  });
}

// The tools beside MapInfo are MapInfo's own: select, pan, zoom in, zoom out.
TEST_F(LayerMenusTest, ToolButtonsRunMapInfosToolCommands) {
  startMapInfo();
  whileShown([&] {
    const size_t mark = sentCount(Channel::RunMenuCommand);
    for (const char* tool : {"SelectTool", "Pan", "ZoomIn", "ZoomOut"})
      window().call(std::string(tool) + "_Click");
    EXPECT_THAT(sentSince(mark, Channel::RunMenuCommand),
                ElementsAre("1701", "1702", "1705", "1706"));
  });
  EXPECT_THAT(logLines(), ::testing::Each(::testing::Not(::testing::HasSubstr("_click"))));
}

// A tool MapInfo refuses is logged, and the window goes on.
TEST_F(LayerMenusTest, ARefusedToolIsLogged) {
  startMapInfo();
  whileShown([&] {
    session().failProgramCall(1, 1702, "Pan tool unavailable");
    window().call("Pan_Click");
    EXPECT_TRUE(state.gGridReady);
  });
  EXPECT_THAT(logLines(), ::testing::Contains("\"Error from pan_click Pan tool unavailable\""));
}

// The redraw box greyed counts as on.
TEST_F(LayerMenusTest, RedrawSwitchGreyedCountsAsOn) {
  startMapInfo();
  whileShown([&] {
    auto& box = window().control<CheckBox>("RedrawMAP");
    const std::string win = "Set Map Window  " + std::to_string(state.gMapWin);
    for (const int16_t value : {CheckBox::kChecked, CheckBox::kUnchecked, CheckBox::kGrayed}) {
      SCOPED_TRACE(value);
      box.setValue(value);
      const size_t mark = sentCount();
      window().call("RedrawMAP_Click");
      EXPECT_THAT(sentSince(mark),
                  ElementsAre(win + (value == CheckBox::kUnchecked ? " redraw off" : " redraw on")));
    }
  });
}

// The captions beside MapInfo: the zoom in the map's unit and the scale MapInfo reports.
TEST_F(LayerMenusTest, ScaleCaptionsShowTheMapsZoomUnitAndScale) {
  startMapInfo();
  whileShown([&] {
    setmapcaptions(25);
    Form& form = window();
    const std::string unit = session().application()->Eval(
        "MapperInfo(" + std::to_string(state.gMapWin) + ", 12)");
    EXPECT_EQ(form.control<Label>("ScaleUnits").caption(), "paperunit:" + unit);
    EXPECT_EQ(form.control<Label>("ZoomWidth").caption(), " 25 " + unit);
    const std::string scale = session().application()->Eval(
        "mapperinfo( " + std::to_string(state.gMapWin) + ", 2)");
    EXPECT_EQ(form.control<Label>("ZoomScale").caption(), "1: " + scale);
    for (const char* label : {"ScaleUnits", "ZoomScale"})
      EXPECT_EQ(form.control<Label>(label).toolTipText(),
                "Scale is shown in form paperunits:mapunits");
  });
}

// "Optimal Layer Order": the companion orders the map the grid shows and the grid reloads; on a
// table grid only a map picked in the tree is ordered, and the grid stays.
TEST_F(LayerMenusTest, OptimalOrderRemapsTheMapInTheGridOrInTheTree) {
  startMapInfo();
  whileShown([&] {
    struct Case {
      int16_t kind;
      bool treeMap;
      bool remapped;
    };
    const int32_t mapWin = state.gMapWin;
    for (const Case c : {Case{kLayerGrid, false, true}, Case{kTableGrid, true, true},
                         Case{kTableGrid, false, false}, Case{kLayoutGrid, false, false}}) {
      SCOPED_TRACE(c.kind);
      state.gGridKind = c.kind;
      state.gTreeWin = c.treeMap ? mapWin : 0;
      const size_t mark = sentCount(Channel::AppDo);
      window().call("Optimal_order_Click");
      const auto told = sentSince(mark, Channel::AppDo);
      EXPECT_EQ(std::count(told.begin(), told.end(), "remap"), c.remapped ? 1 : 0);
      if (c.kind != kLayerGrid) continue;
      // The grid shows the layers in the map's new order.
      auto& grid = window().control<FlexGrid>("LyrGrid");
      for (int32_t layer = 1; layer <= state.gLayerCount; ++layer)
        EXPECT_EQ(grid.textMatrix(layer + 1, 0),
                  session().application()->Eval("LayerInfo(" + std::to_string(mapWin) + "," +
                                                std::to_string(layer) + ",1)"));
      EXPECT_NE(grid.textMatrix(2, 0), "States");
    }
  });
}

// A show-path item chosen twice: its check mark as it was and the catalog's root back after its
// neighbour, empty and sorted; a tree without the root changes nothing but the check mark.
TEST_F(LayerMenusTest, ShowPathTogglesPutTheCatalogRootBackEmptyAndSorted) {
  startMapInfo();
  whileShown([&] {
    TreeView& tree = window().control<TreeView>("TV1");
    struct Root {
      const char* item;
      const char* key;
      const char* after;
    };
    for (const Root r : {Root{"tabcat_show_path", "Catalog", "Sep"},
                         Root{"worcat_show_path", "Workspace", "Catalog"},
                         Root{"appcat_show_path", "Appcat", "Workspace"}}) {
      SCOPED_TRACE(r.item);
      MenuItem* item = window().findItem(r.item);
      const bool checked = item->checked();
      tree.nodes().add(platform::Variant(std::string(r.key)), kTvwChild, "", "entry", "");
      choose(r.item);
      choose(r.item);
      EXPECT_EQ(item->checked(), checked);
      Node& root = tree.nodes().item(platform::Variant(std::string(r.key)));
      EXPECT_EQ(root.children(), 0);
      EXPECT_TRUE(root.sorted());
      EXPECT_EQ(tree.nodes().item(platform::Variant(std::string(r.after))).next(), &root);
    }
    tree.nodes().remove(platform::Variant(std::string("Catalog")));
    const int32_t count = tree.nodes().count();
    choose("tabcat_show_path");
    EXPECT_EQ(tree.nodes().count(), count);
  });
  EXPECT_THAT(logLines(), ::testing::Each(::testing::Not(::testing::HasSubstr("Error"))));
}

// The table items reach their procedures: on a table with unsaved edits the pack and the
// shrink refuse with their message and send nothing.
TEST_F(LayerMenusTest, TablePackItemsReachTheirProcedures) {
  startMapInfo();
  whileShown([&] {
    session().doStatements("Update Cities Set Name = \"Port\" where rowid = 1");
    state.gTableId = std::stoi(session().eval("TableInfo(Cities, 2)"));
    state.gGridKind = 1099;
    state.gFrameTable = state.gBrowseTable = "Cities";
    const size_t mark = sentCount();
    for (const char* item : {"Tables_Pack_Selected", "Tables_pack_Definition"}) {
      platform::os::scriptedDialogs().answer("ok", "Please save table edits first");
      choose(item);
    }
    EXPECT_THAT(sentSince(mark), IsEmpty());
    EXPECT_EQ(platform::os::scriptedDialogs().pendingAnswers(), 0u);
  });
  EXPECT_THAT(logLines(), ::testing::Each(::testing::Not(::testing::HasSubstr("not yet"))));
}

// setgridmenus by grid kind: which items show and what the items serving several kinds read.
struct GridMenuCase {
  int16_t kind;
  bool sorted;
  std::vector<const char*> shown;
  std::vector<const char*> hidden;
  const char* addCaption;
  const char* removeCaption;
  const char* unselectCaption;
};

class SetgridmenusTest : public LayerMenusTest,
                         public ::testing::WithParamInterface<GridMenuCase> {};

TEST_P(SetgridmenusTest, ShowsTheItemsOfTheGridKind) {
  const GridMenuCase& c = GetParam();
  startMapInfo();
  whileShown([&] {
    state.gGridKind = c.kind;
    state.gSorted = c.sorted;
    setgridmenus();
    for (const char* name : c.shown) EXPECT_TRUE(window().findItem(name)->visible()) << name;
    for (const char* name : c.hidden) EXPECT_FALSE(window().findItem(name)->visible()) << name;
    EXPECT_EQ(window().findItem("Add_Layer")->caption(), c.addCaption);
    EXPECT_EQ(window().findItem("Remove_layer")->caption(), c.removeCaption);
    EXPECT_EQ(window().findItem("Unselect_Layer")->caption(), c.unselectCaption);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SetgridmenusTest,
    ::testing::Values(
        GridMenuCase{kLayerGrid,
                     false,
                     {"Find_Selection_inMI", "View_Entire", "Select_Layer", "Add_Layer",
                      "Remove_layer", "switch_layer", "Group_selected", "Group_Expand"},
                     {"Step_execute", "save_workspace", "Insert_row", "Sort_on_Column_Asc",
                      "Sort_restore"},
                     "Insert Layer",
                     "Remove Layer",
                     "Unselect Layer"},
        GridMenuCase{kLayoutGrid,
                     true,
                     {"Find_Selection_inVQ", "Sort_on_Column_Asc", "Sort_restore", "Remove_layer"},
                     {"View_Entire", "Select_Layer", "Unselect_Layer", "Add_Layer", "switch_layer",
                      "Group_selected", "Insert_row"},
                     "Insert Layer",
                     "Delete selected frame/object",
                     "Unselect Layer"},
        GridMenuCase{kTableGrid,
                     false,
                     {"Insert_row", "View_Entire", "Sort_on_Column_Desc", "Add_Layer",
                      "Remove_layer"},
                     {"Step_execute", "switch_layer", "Group_Expand"},
                     "Append table row",
                     "Delete selected row",
                     "Unselect Layer"},
        GridMenuCase{kMetadataGrid,
                     true,
                     {"Insert_row", "Sort_restore"},
                     {"Add_Layer", "Remove_layer", "Group_selected", "Select_Layer"},
                     "Insert Layer",
                     "Remove Layer",
                     "Unselect Layer"},
        GridMenuCase{1101,
                     false,
                     {"Add_Layer", "Remove_layer"},
                     {"Find_Selection_inMI", "View_Entire", "Unselect_Layer", "Insert_row",
                      "Sort_restore"},
                     "Append table row",
                     "Delete selected row",
                     "Unselect Layer"}));

// The workspace view: its row items read for workspace lines, and "Unselect All".
TEST_F(LayerMenusTest, SetgridmenusOnAWorkspaceView) {
  startMapInfo();
  whileShown([&] {
    state.gGridKind = kWorkspaceGrid;
    state.gSorted = false;
    state.gTableId = 1;
    setgridmenus();
    for (const char* name : {"Step_execute", "validate_open_table", "save_workspace", "Insert_row",
                             "Unselect_Layer", "Add_Layer", "Remove_layer"})
      EXPECT_TRUE(window().findItem(name)->visible()) << name;
    for (const char* name : {"Find_Selection_inMI", "View_Entire", "Select_Layer", "Sort_restore"})
      EXPECT_FALSE(window().findItem(name)->visible()) << name;
    EXPECT_EQ(window().findItem("Add_Layer")->caption(), "Append workspace row");
    EXPECT_EQ(window().findItem("Unselect_Layer")->caption(), "Unselect All");
    // Back on a map's layers the item reads as a layer item again.
    state.gGridKind = kLayerGrid;
    setgridmenus();
    EXPECT_EQ(window().findItem("Unselect_Layer")->caption(), "Unselect Layer");
    EXPECT_FALSE(window().findItem("save_workspace")->visible());
  });
}

// Immediate mode chosen in the box waits for the next start: the session keeps its mode,
// Cancel and the bounds box, and the preferences get the choice.
struct ImmediateCase {
  bool startsImmediate;
  bool gridReady;
  int16_t box;
  const char* message;
};

class ImmediateBoxTest : public LayerWindowTest,
                         public ::testing::WithParamInterface<ImmediateCase> {};

TEST_P(ImmediateBoxTest, TheChoiceIsKeptForTheNextStartOnly) {
  const ImmediateCase& c = GetParam();
  openLog();
  Form& form = loadLayerForm(3, 38);
  auto& box = form.control<CheckBox>("MapImmediate");
  auto& cancel = form.control<CommandButton>("Cancel");
  box.setValue(c.box == CheckBox::kChecked ? CheckBox::kUnchecked : CheckBox::kChecked);
  form.on("MapImmediate_Click", [] { mapimmediateclick(); });
  platform::os::scriptedDialogs().setDefaultAnswer(platform::os::DialogKind::MessageBox, "ok");
  state.gImmediate = c.startsImmediate;
  state.gGridReady = c.gridReady;
  cancel.setEnabled(!c.startsImmediate);

  box.setValue(c.box);
  EXPECT_EQ(state.gImmediate, c.startsImmediate);
  EXPECT_EQ(cancel.enabled(), !c.startsImmediate);
  const auto& asked = platform::os::scriptedDialogs().requests();
  if (c.message) {
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].prompt, c.message);
  } else {
    EXPECT_THAT(asked, IsEmpty());
  }
  writeprefs();
  getotherprefs();
  EXPECT_EQ(state.gImmediate, c.box == CheckBox::kChecked);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, ImmediateBoxTest,
    ::testing::Values(
        ImmediateCase{false, true, CheckBox::kChecked,
                      "Warning: Map changes are made immediately with no undo.\rYou will need to "
                      "exit Tessaly and restart for this setting to take effect."},
        ImmediateCase{true, true, CheckBox::kUnchecked,
                      "You will need to exit Tessaly and restart for this setting to take "
                      "effect."},
        ImmediateCase{true, false, CheckBox::kUnchecked, nullptr}));

// The floating window's keep-on-top: each choice shows the window (flags 67: no size, no move,
// show), top-most or just above MapInfo's frame; the companion is not told.
TEST_F(ImmediateBoxTest, FloatingKeepOnTopShowsTheWindowEachTime) {
  openLog();
  Form& form = loadLayerForm(3, 38);
  auto& windows = platform::os::windowManager();
  MenuItem* item = form.findItem("VQ_on_Top");
  for (const bool on : {true, false, true}) {
    SCOPED_TRACE(on);
    windows.setVisible(form.hWnd(), false);
    floatingKeepOnTop();
    const auto* record = windows.find(form.hWnd());
    EXPECT_TRUE(record->visible);
    EXPECT_EQ(record->topMost, on);
    EXPECT_EQ(item->checked(), on);
    EXPECT_EQ(state.gOnTop, on);
  }
  EXPECT_THAT(logLines(), IsEmpty());
}

// For a MapX host the dock switch does nothing: there is nothing to dock to.
TEST_F(ImmediateBoxTest, FloatingDockSwitchForAMapXHostDoesNothing) {
  openLog();
  loadLayerForm(3, 38);
  state.gMapInfoMode = false;
  state.gGridReady = true;
  floatingDockedClick();
  EXPECT_FALSE(state.gDocked);
  EXPECT_FALSE(state.gDockSwitch);
  EXPECT_FALSE(state.gOkResult);
}

}  // namespace
}  // namespace tessaly::testing
