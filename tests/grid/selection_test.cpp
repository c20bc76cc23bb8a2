// The grid's selected-rows list: new, extended and toggled selections from the name column,
// the highlight colours and the colours each row gets back, collapsed groups, and the rows
// MapInfo is told to select on a layout grid.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "grid/services.h"
#include "grid_test.h"
#include "core/state.h"
#include "map_fakes.h"
#include "platform/controls/flexgrid.h"

namespace tessaly::testing {
namespace {

// Colours are in the grid's OLE form, where the top bit marks a system colour index. colourOf
// stays below 0x0B0000 for these ten rows, so no test colour can be mistaken for the highlight,
// window-text or button-face entries.
constexpr int32_t kHighlightBack = static_cast<int32_t>(0x8000000Du);
constexpr int32_t kHighlightFore = static_cast<int32_t>(0x8000000Eu);
constexpr int32_t kWindowText = static_cast<int32_t>(0x80000008u);
constexpr int32_t kButtonFace = static_cast<int32_t>(0x80000004u);
// Row 0 is the header, which leaves ten layer rows; SetUp gives that as the layer count. Column 0
// is the name column.
constexpr int32_t kRows = 11, kCols = 4;

// A MapX host with ten layer rows. Every cell below the header has a colour of its own, so the
// tests can tell a highlighted cell from one that got its own colour back.
class SelectionTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    forMapX();
    state.gLayerCount = kRows - 1;
    // All groups are open, so a plain click lists only its own row until a test folds a group.
    state.gGroupExpanded.assign(kGroupSlots, true);
    auto& g = grid();
    g.setRows(kRows);
    g.setCols(kCols);
    // Row 0 is left alone: the header is never listed or recoloured.
    for (int32_t r = 1; r < kRows; ++r) {
      for (int32_t c = 0; c < kCols; ++c) {
        g.setRow(r);
        g.setCol(c);
        g.setCellBackColor(colourOf(r, c));
      }
    }
    // The current cell starts at a known place: row 1, in the first column after the name column.
    g.setRow(1);
    g.setCol(1);
  }

  // Every cell its own colour, so that a colour put back in the wrong row shows.
  static int32_t colourOf(int32_t row, int32_t col) { return 0x010000 * row + col + 1; }

  // Sets the grid's row range, then lets UpdateGridSelection read it in the given mode. As the
  // cases below name them, 0 is a plain click, 1 Shift, 2 Ctrl, 3 Shift with Ctrl and 4 Alt; -1
  // and 65535 clear the list.
  void select(int32_t row, int32_t rowSel, int32_t mode) {
    grid().setRow(row);
    grid().setRowSel(rowSel);
    UpdateGridSelection(mode);
  }
  // gSelRows leaves slot 0 unused and keeps the rows in slots 1 to gSelCount, in the order they
  // were listed. After select(2, 2, 0) the count is 1 and slot 1 holds 2, so listed() gives {2}.
  std::vector<int32_t> listed() const {
    return {state.gSelRows.begin() + 1, state.gSelRows.begin() + 1 + state.gSelCount};
  }
  // A listed row carries both highlight colours in every column, the name column too.
  bool highlighted(int32_t row) const {
    for (int32_t c = 0; c < kCols; ++c) {
      const auto& cell = grid().cell(row, c);
      if (cell.backColor != kHighlightBack || cell.foreColor != kHighlightFore) return false;
    }
    return true;
  }
  // The row's own colours back: the name cell in the button face, text in window text.
  bool restored(int32_t row) const {
    // Column 0 is compared with the button face rather than with colourOf, because the name cell
    // gets that colour back in place of the one SetUp gave it.
    if (grid().cell(row, 0).backColor != kButtonFace) return false;
    for (int32_t c = 0; c < kCols; ++c) {
      const auto& cell = grid().cell(row, c);
      if (cell.foreColor != kWindowText) return false;
      if (c > 0 && cell.backColor != colourOf(row, c)) return false;
    }
    return true;
  }
};

// One call of select: the grid's row, the RowSel end of the range and the mode.
struct Click {
  int32_t row, rowSel, mode;
};

// A run of clicks together with what it must leave: the list in order, the anchor, and the rows
// that must have left the list with their own colours back.
struct SelectionCase {
  const char* name;
  std::vector<Click> clicks;
  std::vector<int32_t> listed;
  int32_t anchor;
  std::vector<int32_t> restoredRows;  // rows that left the list
};

class SelectionModeTest : public SelectionTest,
                          public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(SelectionModeTest, ListAnchorAndColours) {
  const SelectionCase& c = GetParam();
  for (const Click& click : c.clicks) select(click.row, click.rowSel, click.mode);
  // Order counts. In ShiftAddsTheSweptRowsOnce, row 4 is listed first, then the Shift sweep from 3
  // to 6 adds 3, 5 and 6 but not 4 again, giving {4, 3, 5, 6} with the anchor on 6.
  EXPECT_EQ(listed(), c.listed);
  EXPECT_EQ(state.gSelAnchor, c.anchor);
  for (int32_t row : c.listed) {
    EXPECT_TRUE(highlighted(row)) << row;
    EXPECT_TRUE(isselrow(row)) << row;
  }
  for (int32_t row : c.restoredRows) {
    EXPECT_TRUE(restored(row)) << row;
    EXPECT_FALSE(isselrow(row)) << row;
  }
  // Whatever the list held, clearing it gives every row its own colours back.
  UpdateGridSelection(-1);
  EXPECT_EQ(state.gSelCount, 0);
  for (int32_t row : c.listed) EXPECT_TRUE(restored(row)) << row;
  EXPECT_TRUE(logLines().empty()) << logLines().front();
}

// In CtrlOnAListedRowRemovesItAndKeepsTheAnchor, rows 2 and 5 are listed, then Ctrl on 2 drops it
// while the anchor stays on 5. In ShiftCtrlAddsFromTheAnchorWhenNoneIsNear, the first Shift-Ctrl
// on 9 empties the list and the second lists 4 through 9.
INSTANTIATE_TEST_SUITE_P(
    Modes, SelectionModeTest,
    ::testing::Values(
        SelectionCase{"PlainClickStartsAnew", {{2, 2, 0}, {7, 7, 2}, {4, 4, 0}}, {4}, 4, {2, 7}},
        SelectionCase{"PlainClickOnARangeTakesItsFirstRow", {{6, 3, 0}}, {3}, 6, {}},
        SelectionCase{"ShiftAddsTheSweptRowsOnce", {{4, 4, 0}, {3, 6, 1}}, {4, 3, 5, 6}, 6, {}},
        SelectionCase{"CtrlOnAListedRowRemovesItAndKeepsTheAnchor",
                      {{2, 2, 0}, {5, 5, 2}, {2, 2, 2}},
                      {5},
                      5,
                      {2}},
        SelectionCase{
            "CtrlOnAnUnlistedRowAddsItAndMovesTheAnchor", {{2, 2, 0}, {5, 5, 2}}, {2, 5}, 5, {}},
        SelectionCase{
            "ShiftCtrlRemovesTheFirstListedRowNearTheAnchor", {{4, 4, 0}, {9, 9, 3}}, {}, 4, {4}},
        SelectionCase{"ShiftCtrlAddsFromTheAnchorWhenNoneIsNear",
                      {{4, 4, 0}, {9, 9, 3}, {9, 9, 3}},
                      {4, 5, 6, 7, 8, 9},
                      9,
                      {}},
        SelectionCase{"LaterEntriesKeepTheirOwnColours",
                      {{2, 2, 0}, {5, 5, 2}, {8, 8, 2}, {5, 5, 2}, {8, 8, 2}},
                      {2},
                      8,
                      {5, 8}},
        SelectionCase{"AltOnlyMovesTheAnchor", {{3, 3, 0}, {6, 6, 4}}, {3}, 6, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A clear empties the list and restores rows 2 to 4. It leaves the grid's current row and column
// range, set just before it, and the anchor where they were.
TEST_F(SelectionTest, ClearKeepsTheGridsSelectionRectangle) {
  select(2, 4, 1);
  auto& g = grid();
  g.setCol(2);
  g.setRow(7);
  g.setRowSel(9);
  g.setColSel(3);
  const int32_t anchor = state.gSelAnchor;
  UpdateGridSelection(65535);
  EXPECT_EQ(state.gSelCount, 0);
  for (int32_t row = 2; row <= 4; ++row) EXPECT_TRUE(restored(row)) << row;
  EXPECT_EQ(g.row(), 7);
  EXPECT_EQ(g.rowSel(), 9);
  EXPECT_EQ(g.col(), 2);
  EXPECT_EQ(g.colSel(), 3);
  EXPECT_EQ(state.gSelAnchor, anchor);
}

// The list holds rows 8 to 10 when the grid shrinks to five rows. The clear must pass over the
// rows the grid no longer has without logging an error.
TEST_F(SelectionTest, RowsOfAnEarlierLargerGridAreSkippedWhenCleared) {
  select(8, 10, 1);
  grid().setRows(5);
  UpdateGridSelection(-1);
  EXPECT_EQ(state.gSelCount, 0);
  EXPECT_TRUE(logLines().empty()) << logLines().front();
}

// Here a row number equals its layer number, so the group tables indexed by layer describe rows 2,
// 5, 6 and 8. Row 8 is in another group and stays out of the list.
TEST_F(SelectionTest, PlainClickOnACollapsedGroupSelectsTheWholeGroup) {
  for (int32_t layer : {2, 5, 6}) {
    state.gGroupNames[static_cast<size_t>(layer)] = "Water";
    state.gGroupExpanded[static_cast<size_t>(layer)] = false;
  }
  state.gGroupNames[8] = "Roads";
  select(2, 2, 0);
  EXPECT_EQ(listed(), (std::vector<int32_t>{2, 5, 6}));

  // Once the group is open again, a plain click on one of its rows lists that row alone.
  for (int32_t layer : {2, 5, 6}) state.gGroupExpanded[static_cast<size_t>(layer)] = true;
  select(5, 5, 0);
  EXPECT_EQ(listed(), std::vector<int32_t>{5});
}

// On a layout grid (kind 3) each name cell holds a frame number ten times its row. After three
// clicks only two writes arrive, both naming row 3's frame 30. Once the grid kind is back to 1, a
// further click writes nothing.
TEST_F(SelectionTest, LayoutGridSelectsTheListedFramesInMapInfo) {
  besideMapInfo();
  state.gGridKind = 3;
  auto frames = std::make_shared<FakeLayers>();
  state.gProps = frames;
  for (int32_t row = 1; row < kRows; ++row)
    grid().setTextMatrix(row, 0, " " + std::to_string(row * 10));
  select(3, 3, 0);
  select(5, 5, 2);
  select(5, 5, 2);  // a removal ends without telling MapInfo
  EXPECT_EQ(frames->writes, (std::vector<std::string>{"0 SelectFrame 30", "0 SelectFrame 30"}));

  state.gGridKind = 1;
  select(4, 4, 0);
  EXPECT_EQ(frames->writes.size(), 2u);
}

// An update that fails reaches its caller, but the grid draws again.
TEST_F(SelectionTest, FailedUpdateLeavesTheGridDrawing) {
  // The thrown error reaches EXPECT_ANY_THROW, and redraw is still found on after it.
  besideMapInfo();
  state.gGridKind = 3;
  state.gProps = nullptr;  // no property object to tell MapInfo the selection
  EXPECT_ANY_THROW(select(3, 3, 0));
  EXPECT_TRUE(grid().redraw());
}

}  // namespace
}  // namespace tessaly::testing
