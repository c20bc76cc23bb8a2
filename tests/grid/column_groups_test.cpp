// The seven column groups over a freshly labelled layer grid: their folder glyphs and where
// they stand, folding and unfolding them, the member headers put back, and the header-cell
// procedures' widths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/services.h"
#include "grid_test.h"
#include "core/state.h"
#include "platform/controls/image.h"
#include "resources/pictures.h"

namespace tessaly::testing {
namespace {

using platform::controls::Control;
using platform::controls::FlexGrid;

// Glyphs sit one glyph height above the grid, so every expected top is kGridTop - 285.
constexpr int32_t kGlyphHeight = 19 * 15;

const platform::Picture& pictureOf(const Control& holder) {
  // Glyph holders must be image controls; otherwise the dynamic_cast on a reference throws
  // std::bad_cast.
  return dynamic_cast<const platform::controls::Image&>(holder).picture();
}

// The parameter picks the host: true means beside MapInfo, false means MapX.
class ColumnGroupsTest : public GridTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    if (GetParam())
      besideMapInfo();
    else
      forMapX();
    // Four layers, then the column attributes, then labelgrid, which draws the headers and places
    // the glyphs over the heads.
    state.gLayerCount = 4;
    setMapcolatts();
    labelgrid();
  }
  bool mapInfo() const { return GetParam(); }

  // The head column of each group 1 to 7, by the host's indexes.
  std::vector<int32_t> heads() const {
    // Beside MapInfo the last two heads are one lower, because label dataset is absent.
    if (mapInfo()) return {3, 8, 14, 16, 19, 33, 36};
    return {3, 8, 14, 16, 19, 34, 37};
  }
  // Glyph holders are indexed from 0, so group g uses index g - 1.
  Control& collapse(int32_t group) const { return holder("CollapseColsPic", group - 1); }
  Control& expand(int32_t group) const { return holder("ExpandColsPic", group - 1); }

  // Both glyphs of the group stand over its head column, just above the grid.
  void expectOverHead(int32_t group, int32_t head) const {
    SCOPED_TRACE("group " + std::to_string(group));
    // The expected left edge is the grid's left plus the head column's position within the grid.
    const int32_t left = kGridLeft + grid().colPos(head);
    for (const Control* glyph : {&collapse(group), &expand(group)}) {
      EXPECT_EQ(glyph->left(), left);
      EXPECT_EQ(glyph->top(), kGridTop - kGlyphHeight);
    }
  }

  // What a fold leaves in the member columns of a group: no width, no header picture.
  void foldMembers(int32_t head) {
    // Repeats what a fold leaves behind: each column grouped under head, other than head itself,
    // gets width 0, no picture and an empty header. The head and all other columns are left as
    // they are.
    FlexGrid& g = grid();
    for (int32_t col = 1; col < g.cols(); ++col) {
      if (col == head || state.gColGroup[col] != head) continue;
      g.setColWidth(col, 0);
      // The picture is set on the current cell, so row 0 and the column must be selected first.
      g.setRow(0);
      g.setCol(col);
      g.setCellPicture(nullptr);
      g.setTextMatrix(0, col, "");
    }
  }
};

TEST_P(ColumnGroupsTest, SevenGroupsHeadedWhereTheHostPutsThem) {
  std::vector<int32_t> found;
  for (int32_t col = 0; col < state.gColCount; ++col)
    if (state.gColGroupNo[col] > 0) {
      found.push_back(col);
      // Group numbers must rise 1, 2, 3 in column order, and each numbered column must be its own
      // group's head.
      EXPECT_EQ(state.gColGroupNo[col], static_cast<int16_t>(found.size()));
      EXPECT_EQ(state.gColGroup[col], col);
    }
  EXPECT_EQ(found, heads());
}

TEST_P(ColumnGroupsTest, AFreshGridShowsEachGroupsOpenFolderOverItsHead) {
  for (int32_t group = 1; group <= 7; ++group) {
    EXPECT_TRUE(collapse(group).visible());
    EXPECT_FALSE(expand(group).visible());
    EXPECT_EQ(pictureOf(collapse(group)), resourcePicture("CollapseColsPic"));
    EXPECT_EQ(pictureOf(expand(group)), resourcePicture("ExpandColsPic"));
    expectOverHead(group, heads()[group - 1]);
  }
}

TEST_P(ColumnGroupsTest, EveryGroupFoldedAfterLoadShowsItsClosedFolder) {
  for (int32_t head : heads()) {
    foldMembers(head);
    // Marks the group folded, so its closed-folder glyph shows in place of the open one.
    setcolglyph(head, false);
  }
  for (int32_t group = 1; group <= 7; ++group) {
    EXPECT_FALSE(collapse(group).visible());
    EXPECT_TRUE(expand(group).visible());
    expectOverHead(group, heads()[group - 1]);
  }
  // Only the heads and the ungrouped columns keep a width.
  for (int32_t col = 1; col < state.gColCount; ++col) {
    SCOPED_TRACE(col);
    // A member belongs to a group without heading it.
    const bool member = state.gColGroup[col] > 0 && state.gColGroup[col] != col;
    EXPECT_EQ(grid().colWidth(col) == 0, member);
  }
  // After folding, gLastLeftCol must hold the position of the grid's last column.
  EXPECT_EQ(state.gLastLeftCol, grid().colPos(grid().cols() - 1));
  EXPECT_TRUE(logLines().empty());
}

TEST_P(ColumnGroupsTest, UnfoldingOneGroupMovesTheGlyphsAfterItButShowsNoOtherGlyph) {
  for (int32_t head : heads()) {
    foldMembers(head);
    setcolglyph(head, false);
  }
  const int32_t visibleHead = heads()[0];
  // Re-widens group 1's three members (columns 4 to 6, under head 3) to their stored widths before
  // unfolding them.
  for (int32_t col = visibleHead + 1; col <= visibleHead + 3; ++col)
    grid().setColWidth(col, state.gColWidths[col]);

  // Unfolding group 1 shows only its own collapse glyph; the other groups stay closed. Because the
  // widths changed, every glyph is placed again over its head.
  setcolglyph(visibleHead, true);

  EXPECT_TRUE(collapse(1).visible());
  for (int32_t group = 2; group <= 7; ++group) {
    EXPECT_FALSE(collapse(group).visible());
    EXPECT_TRUE(expand(group).visible());
  }
  for (int32_t group = 1; group <= 7; ++group) expectOverHead(group, heads()[group - 1]);
}

TEST_P(ColumnGroupsTest, PlacingAllGlyphsChangesNoGlyphsState) {
  setcolglyph(heads()[2], false);
  // Widening column 1 shifts every head after it.
  grid().setColWidth(1, 2000);  // every glyph after column 1 must move

  // Column 0 re-places all glyphs without changing any group's state, so group 3 stays folded.
  setcolglyph(0, false);

  for (int32_t group = 1; group <= 7; ++group) {
    EXPECT_EQ(collapse(group).visible(), group != 3);
    EXPECT_EQ(expand(group).visible(), group == 3);
    EXPECT_EQ(collapse(group).left(), kGridLeft + grid().colPos(heads()[group - 1]));
  }
}

TEST_P(ColumnGroupsTest, UnfoldingPutsTheMembersHeadersBack) {
  const int32_t labels = heads()[4];
  foldMembers(labels);

  // Restores the label group's member headers: captions for the label field (and "Dataset" on
  // MapX), and pictures for the twelve columns after the field.
  setgroupcolheaders(static_cast<int16_t>(labels), false);

  const FlexGrid& g = grid();
  const int32_t field = getcolnum("label field");
  EXPECT_EQ(g.textMatrix(0, field), "Field");
  if (!mapInfo()) {
    EXPECT_EQ(g.textMatrix(0, 20), "Dataset");
  }
  const char* pictures[] = {"Labeloverlappic", "LabelDuplicatepic", "Labelpartialpic",
                            "LabelCountPic",   "Labelorientpic",    "LabelRotatePic",
                            "Labeloffsetpic",  "Labellinepic",      "LabelLineStylePic",
                            "LabelZoomPic",    "LabelZoomMinPic",   "LabelZoomMaxPic"};
  for (int32_t i = 0; i < 12; ++i) {
    SCOPED_TRACE(pictures[i]);
    const int32_t col = field + 1 + i;
    EXPECT_EQ(g.cell(0, col).picture, resourcePicture(pictures[i]));
    // Each member's width is its picture's width times 15, plus 50.
    EXPECT_EQ(g.colWidth(col), resourcePicture(pictures[i])->width * 15 + 50);
  }
  EXPECT_TRUE(logLines().empty());
}

TEST_P(ColumnGroupsTest, TheUserEvalColumnMayKeepItsComputedWidth) {
  const int32_t userInfo = heads()[6], userEval = userInfo + 1;
  foldMembers(userInfo);
  grid().setColWidth(userEval, 777);

  // Passing true keeps the user eval column's current width and only sets its picture. Passing
  // false resets the width to 28 * 15 + 50 = 470.
  setgroupcolheaders(static_cast<int16_t>(userInfo), true);

  EXPECT_EQ(grid().colWidth(userEval), 777);
  EXPECT_EQ(grid().cell(0, userEval).picture, resourcePicture("UserEvalPic"));

  setgroupcolheaders(static_cast<int16_t>(userInfo), false);
  EXPECT_EQ(grid().colWidth(userEval), 28 * 15 + 50);
}

TEST_P(ColumnGroupsTest, AColumnThatHeadsNoGroupIsLogged) {
  // Column 1 heads no group, so nothing is restored; the log line has two spaces before the
  // number.
  setgroupcolheaders(1, false);  // "order"
  ASSERT_EQ(logLines().size(), 1u);
  EXPECT_EQ(logLines()[0], "\"unknown colgroup  1\"");
}

TEST_P(ColumnGroupsTest, AGlyphForAColumnOutsideTheTablesIsLoggedNotWritten) {
  // Both columns are out of range: each logs one error and no glyph changes.
  setcolglyph(-1, true);
  setcolglyph(500, true);
  ASSERT_EQ(logLines().size(), 2u);
  EXPECT_EQ(logLines()[0].rfind("\"Error from setcolglyph ", 0), 0u);
  for (int32_t group = 1; group <= 7; ++group) EXPECT_TRUE(collapse(group).visible());
}

INSTANTIATE_TEST_SUITE_P(Hosts, ColumnGroupsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "MapInfo" : "MapX"; });

class HeaderCellTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    besideMapInfo();
    state.gLayerCount = 2;
    setMapcolatts();
    labelgrid();
  }
  // The visible picture's header width: 23 * 15 + 50 = 395.
  static constexpr int32_t kVisibleWidth = 23 * 15 + 50;
};

TEST_F(HeaderCellTest, ANarrowerPictureLeavesAWiderStoredWidth) {
  // A stored width of 1000 already exceeds 395, so both the stored width and the grid's width stay
  // at 1000.
  state.gColWidths[3] = 1000;
  labelcolheader("visible", holder("VisiblePic"), false);
  EXPECT_EQ(state.gColWidths[3], 1000);
  EXPECT_EQ(grid().colWidth(3), 1000);
}

TEST_F(HeaderCellTest, AWiderPictureWidensTheColumnToItsWidthPlusFifty) {
  state.gColWidths[3] = 100;
  grid().setColWidth(3, 100);
  labelcolheader("visible", holder("VisiblePic"), false);
  EXPECT_EQ(state.gColWidths[3], kVisibleWidth);
  EXPECT_EQ(grid().colWidth(3), kVisibleWidth);
  EXPECT_EQ(grid().cell(0, 3).backColor, 0xFFFFC0);
}

TEST_F(HeaderCellTest, KeepingTheWidthStillRaisesTheStoredWidth) {
  state.gColWidths[3] = 0;
  grid().setColWidth(3, 5);
  // Passing true leaves the grid's width at 5, but the stored width still rises to 395.
  labelcolheader("visible", holder("VisiblePic"), true);
  EXPECT_EQ(state.gColWidths[3], kVisibleWidth);
  EXPECT_EQ(grid().colWidth(3), 5);
}

TEST_F(HeaderCellTest, ANameThatIsNoColumnTouchesNoHeaderCell) {
  const int32_t nameWidth = grid().colWidth(0);
  const std::string nameCaption = grid().textMatrix(0, 0);

  // "colour" is no column at all, and "label dataset" is no column beside MapInfo. Neither may
  // touch column 0 or the label field's header at column 20, and the two picture calls log two
  // lines.
  labelcolheader("colour", holder("VisiblePic"), false);
  labelcolheader("label dataset", holder("VisiblePic"), false);
  setcolheader("colour", "Colour");
  setcolheader("label dataset", "Dataset");

  EXPECT_FALSE(grid().cell(0, 0).picture);
  EXPECT_EQ(grid().textMatrix(0, 0), nameCaption);
  EXPECT_EQ(grid().colWidth(0), nameWidth);
  EXPECT_EQ(state.gColWidths[0], 0);
  EXPECT_EQ(grid().cell(0, 20).picture, nullptr);  // the label field's header
  EXPECT_EQ(grid().textMatrix(0, 20), "Field");
  const auto lines = logLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "\"Unknown column name colour\"");
}

TEST_F(HeaderCellTest, ACaptionSetsTheColumnToItsLength) {
  // The six-character caption "Window" sets column 2 to width 510, both in the grid and in the
  // stored widths.
  setcolheader("Window", "Window");
  EXPECT_EQ(grid().textMatrix(0, 2), "Window");
  EXPECT_EQ(grid().colWidth(2), 510);
  EXPECT_EQ(state.gColWidths[2], 510);
}

TEST_F(HeaderCellTest, ResetWidthsLeavesTheNameColumnAlone) {
  grid().setColWidth(0, 2000);
  state.gColWidths[0] = 1500;

  // Every column from 1 onward gets grid width 5 and stored width 0, while column 0 keeps both of
  // its widths.
  resetcolwidths();

  EXPECT_EQ(grid().colWidth(0), 2000);
  EXPECT_EQ(state.gColWidths[0], 1500);
  for (int32_t col = 1; col < grid().cols(); ++col) {
    EXPECT_EQ(grid().colWidth(col), 5);
    EXPECT_EQ(state.gColWidths[col], 0);
  }
}

}  // namespace
}  // namespace tessaly::testing
