// The layer grid's mouse and keyboard input in the docked window on the sample map: the click
// path with its idle probe, the key path, presses (popup, row selection, layer drags), the
// tooltips, the release, scrolling and the menu enabling by the selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/state.h"
#include "grid/services.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/input.h"
#include "platform/controls/menu.h"
#include "platform/controls/text_box.h"
#include "platform/mbtext.h"
#include "platform/os/dialogs.h"
#include "shown_window_test.h"
#include "windows/services.h"

namespace tessaly::testing {
namespace {

using namespace platform::controls;

constexpr char kBusy[] = "MapInfo currently busy or dialog active. Please wait.";
// The sample map's rows beside MapInfo: 1 the cosmetic layer, then States, Roads, Cities.
constexpr int32_t kStatesRow = 2, kRoadsRow = 3, kCitiesRow = 4;
constexpr const char* kClickProcedures[] = {"Layergridclick", "Framegridclick", "Tablegridclick"};
constexpr int32_t kNameCol = 0, kOrderCol = 1, kGroupCol = 2, kVisibleCol = 3;

class GridInputTest : public ShownWindowTest {
 protected:
  // Runs of a click procedure, by what each leaves behind: the layout click first tells MapInfo
  // the layout's paper units; the table click, finding no browsed table open, greys the grid
  // (taken back here, so that the next click finds it usable). The layer click is left out: it
  // opens the cell editor.
  size_t logCount(const std::string& procedure) {
    if (procedure == "Framegridclick") {
      const auto dos = programDos();
      return static_cast<size_t>(std::count_if(dos.begin(), dos.end(), [](const std::string& d) {
        return d.starts_with("Set coordsys layout units ");
      }));
    }
    if (procedure == "Tablegridclick") {
      if (!grid().enabled()) {
        ++tableClicks_;
        grid().setEnabled(true);
      }
      return tableClicks_;
    }
    return 0;
  }
  size_t tableClicks_ = 0;
  // Idle probes sent to the companion.
  size_t probeCount() const {
    const auto messages = companionMessages();
    return static_cast<size_t>(std::count(messages.begin(), messages.end(), "active"));
  }
  bool messageShown(const std::string& prompt) const {
    for (const auto& r : platform::os::scriptedDialogs().requests())
      if (r.kind == platform::os::DialogKind::MessageBox && r.prompt == prompt) return true;
    return false;
  }
  // The statements that show or hide States sent since `from` statements had been sent.
  size_t statesDisplayStatements(size_t from) const {
    const std::string head =
        "set map window " + platform::mbSigned(int64_t{state.gMapWin}) + " Layer  1 Display ";
    const auto dos = dosSince(from);
    return static_cast<size_t>(std::count_if(
        dos.begin(), dos.end(), [&](const std::string& s) { return s.starts_with(head); }));
  }
};

// --- Click path ---

TEST_F(GridInputTest, ClickOnTheVisibleCellProbesMapInfoThenRunsTheLayerClick) {
  whileShown([&] {
    const size_t before = programDos().size();
    const size_t probes = probeCount();
    input::click(grid(), xOf(kVisibleCol), yOf(kStatesRow));
    EXPECT_EQ(grid().row(), kStatesRow);
    EXPECT_EQ(grid().col(), kVisibleCol);
    EXPECT_EQ(probeCount(), probes + 1);
    EXPECT_EQ(statesDisplayStatements(before), 1u);
    // MapInfo's display mode of States: off.
    EXPECT_EQ(state.gMapInfo->Eval("LayerInfo(" + std::to_string(state.gMapWin) + ", 1, 9)"), "0");
    EXPECT_FALSE(messageShown(kBusy));
  });
}

TEST_F(GridInputTest, ClickWhileMapInfoIsBusyIsDroppedAfterTheProbesMessage) {
  whileShown([&] {
    companion().setBusy(true);
    const size_t before = programDos().size();
    input::click(grid(), xOf(kVisibleCol), yOf(kStatesRow));
    EXPECT_TRUE(messageShown(kBusy));
    EXPECT_EQ(statesDisplayStatements(before), 0u);
    EXPECT_TRUE(dosSince(before).empty());
  });
}

TEST_F(GridInputTest, ClickGoesToTheClickProcedureOfTheGridKind) {
  struct Case {
    int16_t kind;
    const char* procedure;  // nullptr: none runs
  } cases[] = {{3, "Framegridclick"},
               {1099, "Tablegridclick"},
               {1103, "Tablegridclick"},
               {2, nullptr},
               {0, nullptr}};
  whileShown([&] {
    // The clicked column takes no edit: each click procedure stops before any editor.
    state.gColFlags[kGroupCol] = 16;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.kind);
      state.gGridKind = c.kind;
      std::vector<size_t> before;
      for (const char* p : kClickProcedures) before.push_back(logCount(p));
      input::reset();
      input::click(grid(), xOf(kGroupCol), yOf(kRoadsRow));
      for (size_t i = 0; i < std::size(kClickProcedures); ++i) {
        const bool want = c.procedure && std::string(kClickProcedures[i]) == c.procedure;
        EXPECT_EQ(logCount(kClickProcedures[i]) - before[i], want ? 1u : 0u) << kClickProcedures[i];
      }
    }
  });
}

// --- Key path ---

TEST_F(GridInputTest, TypedKeysSetTheEditValueOnlyForPrintableCharacters) {
  struct Case {
    int16_t key;
    const char* editValue;
  } cases[] = {{'A', "a"}, {' ', " "}, {13, "old"}, {27, "old"}, {8, "old"}};
  whileShown([&] {
    // A grid kind without a click procedure shows the key's effect on its own.
    state.gGridKind = 2;
    grid().setRow(kStatesRow);
    grid().setCol(kGroupCol);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.key);
      state.gEditValue = "old";
      input::key(grid(), c.key);
      EXPECT_EQ(state.gEditValue, c.editValue);
    }
  });
}

TEST_F(GridInputTest, KeysThatStartTheClickOnAnEditableCell) {
  struct Case {
    int16_t key;
    bool runs;
  } cases[] = {{'A', true}, {' ', true}, {13, true}, {27, false}, {8, false}};
  whileShown([&] {
    state.gGridKind = 3;  // the layout grid's click procedure shows that the click ran
    grid().setRow(kStatesRow);
    grid().setCol(kGroupCol);
    const size_t probes = probeCount();
    for (const auto& c : cases) {
      SCOPED_TRACE(c.key);
      const size_t before = logCount("Framegridclick");
      input::key(grid(), c.key);
      EXPECT_EQ(logCount("Framegridclick") - before, c.runs ? 1u : 0u);
    }
    EXPECT_EQ(probeCount(), probes);  // the key path runs no idle probe
  });
}

TEST_F(GridInputTest, TypedKeyOpensTheEditorWithTheKeyBeforeTheOldText) {
  struct Case {
    int16_t leaveKey;
    const char* cell;
  } cases[] = {{13, "xyabc"}, {27, "abc"}};
  whileShown([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.leaveKey);
      grid().setTextMatrix(kStatesRow, kGroupCol, "abc");
      grid().setRow(kStatesRow);
      grid().setCol(kGroupCol);
      // Where the press that made the cell current left the click position.
      state.gClickX = static_cast<float>(xOf(kGroupCol));
      state.gClickY = static_cast<float>(yOf(kStatesRow));
      std::string shown;
      int32_t caret = -1;
      thenUser("the user goes on typing in the editor", [&] {
        auto& box = EditCell().control<TextBox>("ecell");
        shown = box.text();
        caret = box.selStart();
        input::type(box, "y");
        input::key(box, c.leaveKey);
      });
      input::key(grid(), 'X');
      EXPECT_EQ(shown, "xabc");
      EXPECT_EQ(caret, 1);
      EXPECT_EQ(grid().textMatrix(kStatesRow, kGroupCol), c.cell);
      EXPECT_FALSE(EditCell().loaded());
    }
  });
}

// The press that opened the editor gave the grid the focus: once Esc has closed the editor, a
// key the user types goes to the grid and opens the editor again.
TEST_F(GridInputTest, AfterEscClosesTheEditorTheNextKeyOpensItAgain) {
  whileShown([&] {
    thenUser("Esc leaves the editor", [] { input::key(EditCell().control<TextBox>("ecell"), 27); });
    input::click(grid(), xOf(kGroupCol), yOf(kStatesRow));
    ASSERT_FALSE(EditCell().loaded());
    ASSERT_EQ(window().focusedControl(), &grid());
    bool reopened = false;
    thenUser("Enter takes the typed key", [&] {
      reopened = true;
      input::key(EditCell().control<TextBox>("ecell"), 13);
    });
    input::key(*window().focusedControl(), 'Q');
    EXPECT_TRUE(reopened);
    EXPECT_EQ(grid().textMatrix(kStatesRow, kGroupCol), "q");
  });
}

TEST_F(GridInputTest, KeyOnAColumnThatTakesNoEditDoesNothing) {
  whileShown([&] {
    state.gGridKind = 3;
    grid().setRow(kStatesRow);
    grid().setCol(kGroupCol);
    state.gColFlags[kGroupCol] = 0;
    state.gEditValue = "old";
    const size_t before = logCount("Framegridclick");
    input::key(grid(), 'X', kShiftMask);
    EXPECT_EQ(state.gEditValue, "old");
    EXPECT_EQ(logCount("Framegridclick"), before);
  });
}

// --- Presses and drags ---

TEST_F(GridInputTest, LeftPressInTheOrderColumnStartsALayerDrag) {
  enum class At { OrderCell, LeftEdgeOfColumn2, NameCell };
  struct Case {
    const char* where;
    At at;
    int32_t row;
    int32_t dragLayer;
  } cases[] = {{"order cell of States", At::OrderCell, kStatesRow, 1},
               {"order cell of Cities", At::OrderCell, kCitiesRow, 3},
               {"left edge of column 2", At::LeftEdgeOfColumn2, kRoadsRow, 2},
               {"layer name", At::NameCell, kRoadsRow, 0},
               {"order cell of the cosmetic layer", At::OrderCell, 1, 0}};
  whileShown([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.where);
      const int32_t x = c.at == At::NameCell            ? grid().colWidth(kNameCol) / 2
                        : c.at == At::LeftEdgeOfColumn2 ? grid().colPos(2)
                                                        : xOf(kOrderCol);
      const int32_t y = yOf(c.row);
      input::reset();
      input::press(grid(), kLeftButton, 0, x, y);
      EXPECT_EQ(state.gDragLayer, c.dragLayer);
      EXPECT_FLOAT_EQ(state.gClickX, static_cast<float>(x));
      EXPECT_FLOAT_EQ(state.gClickY, static_cast<float>(y));
      if (c.dragLayer > 0) {
        EXPECT_EQ(input::dragSource(), &grid());
        EXPECT_EQ(grid().dragMode(), 0);
        const std::string name = grid().textMatrix(c.row, kNameCol);
        EXPECT_EQ(grid().toolTipText(), "Move " + name + " to before ...");
      } else {
        EXPECT_EQ(input::dragSource(), nullptr);
      }
      input::release(grid(), kLeftButton, 0, x, y);
      EXPECT_EQ(input::dragSource(), nullptr);
      EXPECT_EQ(state.gDragLayer, 0);
    }
  });
}

// Released in the upper part of States' row: Cities goes before States, MapInfo told the new
// order, and the grid rebuilt in it.
TEST_F(GridInputTest, DragDropsOnTheGridAndMovesTheLayer) {
  whileShown([&] {
    const size_t before = programDos().size();
    const int32_t over = grid().rowPos(kStatesRow) + grid().rowHeight(kStatesRow) / 4;
    input::press(grid(), kLeftButton, 0, xOf(kOrderCol), yOf(kCitiesRow));
    input::moveTo(grid(), kLeftButton, 0, xOf(kOrderCol), over);
    input::release(grid(), kLeftButton, 0, xOf(kOrderCol), over);
    EXPECT_EQ(input::dragSource(), nullptr);
    std::vector<std::string> orders;
    for (const std::string& s : dosSince(before))
      if (s.find(" Order ") != std::string::npos) orders.push_back(s);
    EXPECT_EQ(orders,
              std::vector<std::string>{
                  "Set Map Window " + platform::mbSigned(int64_t{state.gMapWin}) + " Order 3,1,2"});
    EXPECT_EQ(grid().textMatrix(kStatesRow, kNameCol), "Cities");
    EXPECT_EQ(grid().textMatrix(kCitiesRow, kNameCol), "Roads");
    EXPECT_EQ(state.gDragLayer, 0);
  });
}

TEST_F(GridInputTest, DragStartWhileMapInfoIsBusyShowsTheMessageAndBeginsNoDrag) {
  whileShown([&] {
    companion().setBusy(true);
    input::press(grid(), kLeftButton, 0, xOf(kOrderCol), yOf(kRoadsRow));
    EXPECT_TRUE(messageShown(kBusy));
    EXPECT_EQ(input::dragSource(), nullptr);
    EXPECT_EQ(state.gDragLayer, 2);  // the press still names the layer
    input::release(grid(), kLeftButton, 0, xOf(kOrderCol), yOf(kRoadsRow));
  });
}

TEST_F(GridInputTest, RightPressShowsTheLayersMenuAndStartsNoDrag) {
  whileShown([&] {
    std::vector<std::string> captions;
    thenUser("the user looks at the popup and dismisses it", [&] {
      ASSERT_NE(headlessPopups().open(), nullptr);
      EXPECT_EQ(headlessPopups().open()->name(), "mnu_layers_popup");
      captions = headlessPopups().visibleCaptions();
      headlessPopups().dismiss();
    });
    input::press(grid(), kRightButton, 0, xOf(kOrderCol), yOf(kRoadsRow));
    EXPECT_FALSE(captions.empty());
    EXPECT_EQ(input::dragSource(), nullptr);
    EXPECT_EQ(state.gDragLayer, 0);
    input::release(grid(), kRightButton, 0, xOf(kOrderCol), yOf(kRoadsRow));
    EXPECT_EQ(input::dragSource(), nullptr);
  });
}

TEST_F(GridInputTest, PressOnTheCornerCellLeavesTheSelectionAlone) {
  whileShown([&] {
    input::press(grid(), kLeftButton, kShiftMask, 30, 30);
    EXPECT_EQ(state.gSelCount, 0);
    input::release(grid(), kLeftButton, kShiftMask, 30, 30);
    input::press(grid(), kLeftButton, kShiftMask, 30, yOf(kRoadsRow));
    EXPECT_GE(state.gSelCount, 1);
    input::release(grid(), kLeftButton, kShiftMask, 30, yOf(kRoadsRow));
  });
}

// A left press beside the name column keeps the list when it lands on a listed row and clears
// it anywhere else, the header row included.
TEST_F(GridInputTest, PressBesideTheNameColumnClearsTheListUnlessOnAListedRow) {
  struct Case {
    const char* where;
    int32_t row;
    int32_t selectedAfter;
  } cases[] = {{"listed row", kRoadsRow, 2}, {"unlisted row", kCitiesRow, 0}, {"header", 0, 0}};
  whileShown([&] {
    state.gGridKind = 2;  // no click procedure: the press alone acts on the list
    for (const auto& c : cases) {
      SCOPED_TRACE(c.where);
      grid().setRow(kStatesRow);
      grid().setRowSel(kRoadsRow);
      UpdateGridSelection(1);
      ASSERT_EQ(state.gSelCount, 2);
      input::reset();
      input::click(grid(), xOf(kVisibleCol), yOf(c.row));
      EXPECT_EQ(state.gSelCount, c.selectedAfter);
      UpdateGridSelection(-1);
    }
  });
}

// --- Tooltips ---

TEST_F(GridInputTest, TooltipFollowsTheColumnAndRowUnderTheMouse) {
  whileShown([&] {
    state.gMapKey = "Sample Map";
    // The rows of States to Cities selected from the top down. A row lies in the selection
    // from its top edge to that of the last selected row.
    grid().setRow(kStatesRow);
    grid().setRowSel(kCitiesRow);
    const std::string suffix = " - edit will be applied to all selected rows";
    struct Case {
      int32_t col, row;
      std::string tip;
    } cases[] = {
        {kNameCol, 0, "Sample Map"},
        {kNameCol, 1, state.gColTips[kNameCol]},
        {kVisibleCol, 1, state.gColTips[kVisibleCol]},
        {kVisibleCol, kRoadsRow, state.gColTips[kVisibleCol] + suffix},
        {kGroupCol, kStatesRow, state.gColTips[kGroupCol] + suffix},
        {kOrderCol, 0, state.gColTips[kOrderCol]},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
      state.gLastTipCol = 0;  // the mouse comes from elsewhere
      input::moveTo(grid(), 0, 0, xOf(c.col), yOf(c.row));
      EXPECT_EQ(grid().toolTipText(), c.tip);
    }
  });
}

TEST_F(GridInputTest, TooltipOverTheLastColumnIsItsOwn) {
  whileShown([&] {
    const int32_t last = grid().cols() - 1;
    grid().setColWidth(last, 600);
    grid().setLeftCol(last);
    input::moveTo(grid(), 0, 0, xOf(last), yOf(kStatesRow));
    EXPECT_EQ(grid().toolTipText(), state.gColTips[static_cast<size_t>(last)]);
  });
}

TEST_F(GridInputTest, DragTooltipNamesBothLayersWithoutMovingTheCurrentLayer) {
  whileShown([&] {
    state.gDragLayer = 1;
    state.gCurLayer = 2;
    input::moveTo(grid(), 0, 0, xOf(kOrderCol), yOf(kCitiesRow));
    EXPECT_EQ(grid().toolTipText(), "Move States to before Cities");
    EXPECT_EQ(state.gCurLayer, 2);
    EXPECT_FALSE(state.gInMouseMove);
  });
}

// A failing tooltip pass in the docked window writes no log line and leaves the tooltips
// working for the next move.
TEST_F(GridInputTest, FailingTooltipInTheDockedWindowIsSilentAndPassesOn) {
  whileShown([&] {
    const auto tips = state.gColTips;
    state.gColTips.resize(1);
    const size_t logged = logLines().size();
    state.gLastTipCol = 0;
    input::moveTo(grid(), 0, 0, xOf(kVisibleCol), yOf(kStatesRow));
    EXPECT_EQ(logLines().size(), logged);
    EXPECT_FALSE(state.gInMouseMove);
    state.gColTips = tips;
    input::moveTo(grid(), 0, 0, xOf(kVisibleCol), yOf(kRoadsRow));
    EXPECT_EQ(grid().toolTipText(), state.gColTips[kVisibleCol]);
  });
}

TEST_F(GridInputTest, NoTooltipsWhileTheyAreSwitchedOff) {
  whileShown([&] {
    state.gShowTooltips = false;
    grid().setToolTipText("before");
    input::moveTo(grid(), 0, 0, xOf(kVisibleCol), yOf(kStatesRow));
    EXPECT_EQ(grid().toolTipText(), "before");
  });
}

// The menu item "Show tool tips" starts checked; a click turns the tooltips off and empties the
// grid's, so that a move shows none, and a second click turns them on again.
TEST_F(GridInputTest, ShowToolTipsTurnsTheColumnTooltipsOffAndOnAgain) {
  whileShown([&] {
    auto* item = window().findItem("show_tooltips");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->checked());
    input::moveTo(grid(), 0, 0, xOf(kVisibleCol), yOf(kStatesRow));
    EXPECT_EQ(grid().toolTipText(), state.gColTips[kVisibleCol]);

    item->click();
    EXPECT_FALSE(state.gShowTooltips);
    EXPECT_FALSE(item->checked());
    EXPECT_EQ(grid().toolTipText(), "");
    state.gLastTipCol = 0;
    input::moveTo(grid(), 0, 0, xOf(kVisibleCol), yOf(kRoadsRow));
    EXPECT_EQ(grid().toolTipText(), "");

    item->click();
    EXPECT_TRUE(state.gShowTooltips);
    EXPECT_TRUE(item->checked());
    state.gLastTipCol = 0;
    input::moveTo(grid(), 0, 0, xOf(kVisibleCol), yOf(kStatesRow));
    EXPECT_EQ(grid().toolTipText(), state.gColTips[kVisibleCol]);
  });
}

TEST_F(GridInputTest, SymbolCatalogTooltipIsTheCellsTrimmedText) {
  whileShown([&] {
    state.gBrowseTable = "~vqSymCat";
    state.gMapKey = "Symbols";
    grid().setTextMatrix(kRoadsRow, kGroupCol, "  Star 35  ");
    input::moveTo(grid(), 0, 0, xOf(kGroupCol), yOf(kRoadsRow));
    EXPECT_EQ(grid().toolTipText(), "Star 35");
    input::moveTo(grid(), 0, 0, xOf(kNameCol), yOf(0));
    EXPECT_EQ(grid().toolTipText(), "Symbols");
  });
}

// --- Release, scroll and menus ---

TEST_F(GridInputTest, SweepDownTheNameColumnExtendsTheSelection) {
  whileShown([&] {
    input::press(grid(), kLeftButton, 0, 30, yOf(kStatesRow));
    input::moveTo(grid(), kLeftButton, 0, 30, yOf(kCitiesRow));
    EXPECT_EQ(grid().row(), kStatesRow);
    EXPECT_EQ(grid().rowSel(), kCitiesRow);
    input::release(grid(), kLeftButton, 0, 30, yOf(kCitiesRow));
    EXPECT_EQ(state.gSelCount, 3);
  });
}

TEST_F(GridInputTest, ScrollingATableGridKeepsRowsLoadedAheadOfTheTopRow) {
  whileShown([&] {
    state.gGridKind = 1099;
    state.gRowsLoaded = 200;
    grid().setRows(5000);
    struct Step {
      int32_t topRow, loaded;
    } steps[] = {{50, 250}, {1000, 1200}, {400, 1200}, {4000, 4200}};
    for (const auto& s : steps) {
      SCOPED_TRACE(s.topRow);
      grid().setTopRow(s.topRow);
      EXPECT_EQ(state.gRowsLoaded, s.loaded);
    }
  });
}

TEST_F(GridInputTest, MenuItemsFollowTheNumberOfSelectedRows) {
  struct Case {
    int32_t selected;
    bool selectLayer, switchLayer;
  } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, false, false}};
  whileShown([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.selected);
      state.gSelCount = c.selected;
      lyrgridselchange();
      EXPECT_EQ(window().findItem("Select_Layer")->enabled(), c.selectLayer);
      EXPECT_EQ(window().findItem("switch_layer")->enabled(), c.switchLayer);
      for (const char* always : {"Group_selected", "Ungroup_layers", "Group_Expand", "View_Entire",
                                 "Unselect_Layer", "Remove_layer", "Add_Layer"})
        EXPECT_TRUE(window().findItem(always)->enabled()) << always;
      EXPECT_EQ(window().findItem("View_Entire")->caption(), "View Entire Selected Layers");
    }
  });
}

TEST_F(GridInputTest, ReleaseOnAColumnHeaderEnablesSortingOfTheWholeColumn) {
  whileShown([&] {
    grid().setRow(kStatesRow);
    lyrgridselchange();
    EXPECT_FALSE(window().findItem("Sort_on_Column_Asc")->enabled());
    input::click(grid(), xOf(kGroupCol), yOf(0));
    EXPECT_EQ(grid().row(), 1);
    EXPECT_EQ(grid().rowSel(), grid().rows() - 1);
    for (const char* item : {"Sort_on_Column_Asc", "Sort_on_Column_Desc", "Sort_restore"})
      EXPECT_TRUE(window().findItem(item)->enabled()) << item;
  });
}

}  // namespace
}  // namespace tessaly::testing
