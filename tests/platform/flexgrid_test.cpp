// The flexible grid model: selection rules, block setters, geometry and hit testing, sorting,
// and the order of the events that presses, sweeps, double clicks, keys and drags raise.
#include "platform/controls/flexgrid.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/automation/error.h"
#include "platform/controls/colors.h"
#include "platform/controls/headless_loop.h"
#include "platform/controls/input.h"
#include "platform/os/window_manager.h"

namespace platform::controls {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr int32_t kGridWidth = 3000;   // col 0 and two whole data columns, a third in part
constexpr int32_t kGridHeight = 1200;  // the header and four whole data rows

// Builds a FlexGrid design named LyrGrid, kGridWidth by kGridHeight twips, with the given Rows and
// Cols. Callers chain further .with() properties onto the result, as SetUp does for FillStyle.
ControlDesign gridDesign(int32_t rows, int32_t cols) {
  return ControlDesign{Kind::FlexGrid, "LyrGrid", -1, "", 0, 0, kGridWidth, kGridHeight}
      .with("Rows", Variant(rows))
      .with("Cols", Variant(cols));
}

// Formats a cell as "row,col", the form every expected event and selection string uses. A -1
// prints as it is, so a pointer outside all cells reads "-1,-1".
std::string at(int32_t row, int32_t col) {
  return std::to_string(row) + "," + std::to_string(col);
}

// A loaded form holding LyrGrid (6 rows, 5 columns, FillStyle 1) whose handlers record the
// grid's events, with the selection or pointer cell as the grid saw it when raising them.
class FlexGridTest : public testing::Test {
 protected:
  void SetUp() override {
    // Input and loop state are global, so both are reset before the form is built. Otherwise a
    // click time left by an earlier test could pair with this test's first click and make a double
    // click.
    headlessLoop().reset();
    input::reset();
    FormDesign d;
    d.name = "F";
    d.controls.push_back(gridDesign(6, 5).with("FillStyle", Variant(int32_t{1})));
    form_ = std::make_unique<Form>(d);
    // Pointer events record the button argument (1 for the left button, as the expectations show)
    // and the pointer cell read inside the handler. Each string therefore shows that MouseRow and
    // MouseCol were updated before the event was raised.
    for (const char* name : {"MouseDown", "MouseMove", "MouseUp"}) {
      record(name, [this, name](EventArgs& a) {
        return std::string(name) + " " + a[0].toString() + " @" +
               at(grid().mouseRow(), grid().mouseCol());
      });
    }
    for (const char* name : {"KeyDown", "KeyPress", "KeyUp"})
      record(name, [name](EventArgs& a) { return std::string(name) + " " + a[0].toString(); });
    for (const char* name : {"Click", "DblClick"})
      record(name, [name](EventArgs&) { return std::string(name); });
    // All four selection members are read inside the handler, so each SelChange string shows the
    // selection at the moment the event fired, not after the whole gesture.
    record("SelChange", [this](EventArgs&) {
      return "SelChange " + at(grid().row(), grid().col()) + "-" +
             at(grid().rowSel(), grid().colSel());
    });
    record("Scroll", [this](EventArgs&) {
      return "Scroll " + std::to_string(grid().topRow()) + "," + std::to_string(grid().leftCol());
    });
    // a.source is the control being dragged. In these tests the grid drags itself, so it always
    // reads LyrGrid.
    for (const char* name : {"DragOver", "DragDrop"}) {
      record(name, [this, name](EventArgs& a) {
        return std::string(name) + " " + a.source->name() + " @" +
               at(grid().mouseRow(), grid().mouseCol());
      });
    }
    // Handlers are registered before load and show, so nothing raised while the form comes up is
    // lost. The grid pointer is fetched afterwards because the control is only reachable once the
    // form is loaded.
    form_->load();
    form_->show();
    grid_ = &form_->control<FlexGrid>("LyrGrid");
  }

  void TearDown() override {
    // Undoes SetUp in reverse order, then resets the window manager so the next test starts with
    // no windows left over.
    form_->unload();
    form_.reset();
    input::reset();
    headlessLoop().reset();
    os::windowManager().reset();
  }

  // Each recorder is bound under "LyrGrid_" plus the event name. A later form_->on for the same
  // name replaces it, which is why the drag tests that install their own MouseDown handler see no
  // MouseDown line in events().
  void record(const std::string& event, std::function<std::string(EventArgs&)> describe) {
    form_->on("LyrGrid_" + event,
              [this, describe](EventArgs& a) { events_.push_back(describe(a)); });
  }

  FlexGrid& grid() { return *grid_; }

  // The events raised since the last call.
  std::vector<std::string> events() { return std::exchange(events_, {}); }

  // The centre of a cell in client twips, by the grid's own geometry.
  int32_t xOf(int32_t col) { return grid().colPos(col) + grid().colWidth(col) / 2; }
  // With default sizes and TopRow 1, the centre of row 2 is 480 + 120 = 600 and the centre of
  // column 1 is 960 + 480 = 1440. Both follow any scrolling or hidden sizes, because they are read
  // from the grid.
  int32_t yOf(int32_t row) { return grid().rowPos(row) + grid().rowHeight(row) / 2; }

  // Presses with the left button and no shift unless told otherwise. Only a left press selects;
  // the right and middle buttons are tested below.
  void press(int32_t row, int32_t col, int16_t button = kLeftButton, int16_t shift = 0) {
    input::press(grid(), button, shift, xOf(col), yOf(row));
  }
  // Moves with the left button held, which is the only kind of move that extends a selection.
  // Moves with button 0 only update the pointer cell.
  void sweepTo(int32_t row, int32_t col) {
    input::moveTo(grid(), kLeftButton, 0, xOf(col), yOf(row));
  }
  void release(int32_t row, int32_t col, int16_t button = kLeftButton) {
    input::release(grid(), button, 0, xOf(col), yOf(row));
  }
  // A single click, far enough in time from the previous one not to make a double click.
  void click(int32_t row, int32_t col, int16_t shift = 0) {
    headlessLoop().waitMs(input::kDoubleClickMs + 100);
    input::click(grid(), xOf(col), yOf(row), shift);
  }

  // Row, Col, RowSel, ColSel as one text.
  std::string selection() {
    // Uses the same "Row,Col-RowSel,ColSel" layout as the SelChange recorder, so the two can be
    // compared directly.
    return at(grid().row(), grid().col()) + "-" + at(grid().rowSel(), grid().colSel());
  }

  std::unique_ptr<Form> form_;
  FlexGrid* grid_ = nullptr;
  std::vector<std::string> events_;
};

// Runs f and returns the number of the Error it throws, or 0 when nothing is thrown. Exceptions of
// other types are not caught here, so they fail the test.
int32_t errorNumber(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

// --- Selection ---

struct Assignment {
  // Picks which of the four selection setters a step calls with value.
  enum Member { Row, Col, RowSel, ColSel } member;
  int32_t value;
};

struct SelectionCase {
  const char* name;
  std::vector<Assignment> steps;
  const char* expected;  // "Row,Col-RowSel,ColSel"
};

class FlexGridSelectionOrder : public FlexGridTest,
                               public testing::WithParamInterface<SelectionCase> {};

TEST_P(FlexGridSelectionOrder, EachAxisCollapsesOnlyItself) {
  // Start from a block in both axes, so that a collapse shows.
  grid().setRow(1), grid().setRowSel(3), grid().setCol(1), grid().setColSel(2);
  // The block starts as 1,1-3,2, and the steps then run in order. Setting Row collapses only
  // RowSel onto itself and setting Col collapses only ColSel, so the other axis keeps its block.
  for (const Assignment& a : GetParam().steps) {
    switch (a.member) {
      case Assignment::Row:
        grid().setRow(a.value);
        break;
      case Assignment::Col:
        grid().setCol(a.value);
        break;
      case Assignment::RowSel:
        grid().setRowSel(a.value);
        break;
      case Assignment::ColSel:
        grid().setColSel(a.value);
        break;
    }
  }
  EXPECT_EQ(selection(), GetParam().expected);
}

// Trace of the first case: Col 3 gives 1,3-3,3, ColSel 0 gives 1,3-3,0, Row 4 collapses the rows
// to 4,3-4,0, and RowSel 2 reopens them as 4,3-2,0. Corners may lie in either order.
// HeaderMayBeSetByCode shows that code may put Row on 0, which presses and keys below never do.
INSTANTIATE_TEST_SUITE_P(
    FlexGrid, FlexGridSelectionOrder,
    testing::Values(SelectionCase{"ColColSelRowRowSelRestoresBlock",
                                  {{Assignment::Col, 3},
                                   {Assignment::ColSel, 0},
                                   {Assignment::Row, 4},
                                   {Assignment::RowSel, 2}},
                                  "4,3-2,0"},
                    SelectionCase{"RowRowSelColColSelSelectsRowAcross",
                                  {{Assignment::Row, 2},
                                   {Assignment::RowSel, 2},
                                   {Assignment::Col, 0},
                                   {Assignment::ColSel, 4}},
                                  "2,0-2,4"},
                    SelectionCase{"RowThenColMakesSingleCell",
                                  {{Assignment::Row, 5}, {Assignment::Col, 4}},
                                  "5,4-5,4"},
                    SelectionCase{"RowKeepsColumnBlock", {{Assignment::Row, 4}}, "4,1-4,2"},
                    SelectionCase{"ColKeepsRowBlock", {{Assignment::Col, 0}}, "1,0-3,0"},
                    SelectionCase{"HeaderMayBeSetByCode", {{Assignment::Row, 0}}, "0,1-0,2"}),
    [](const testing::TestParamInfo<SelectionCase>& info) { return info.param.name; });

// SelChange is raised once for each setter call that changes any of the four members, and never
// for a call that leaves them all as they were. setColSel(3) turns 2,0-2,0 into 2,0-2,3, and
// setCol(3) then collapses ColSel onto the new Col.
TEST_F(FlexGridTest, SelChangeFollowsEveryRealChangeByCode) {
  grid().setRow(2);
  grid().setRow(2);  // no change
  grid().setColSel(3);
  grid().setCol(3);  // Col moves, ColSel stays 3: still a change
  grid().setCol(3);
  EXPECT_THAT(events(), ElementsAre("SelChange 2,0-2,0", "SelChange 2,0-2,3", "SelChange 2,3-2,3"));
}

// Valid indexes here are rows 0..5 and columns 0..4. Both edges are probed, and getters throw just
// as setters do. After all ten failures the selection is still the initial 1,0-1,0 and no event
// was raised, so a rejected call changes nothing.
TEST_F(FlexGridTest, OutOfRangeRowsAndColsRaiseTheirErrors) {
  FlexGrid& g = grid();
  const std::vector<std::pair<std::function<void()>, int32_t>> cases = {
      {[&] { g.setRow(-1); }, err::kInvalidRowValue},
      {[&] { g.setRow(6); }, err::kInvalidRowValue},
      {[&] { g.setRowSel(6); }, err::kInvalidRowValue},
      {[&] { g.setCol(5); }, err::kInvalidColValue},
      {[&] { g.setColSel(-1); }, err::kInvalidColValue},
      {[&] { g.textMatrix(6, 0); }, err::kInvalidRowValue},
      {[&] { g.setTextMatrix(1, 5, "x"); }, err::kInvalidColValue},
      {[&] { g.rowHeight(6); }, err::kInvalidRowValue},
      {[&] { g.colPos(5); }, err::kInvalidColValue},
      {[&] { g.rowIsVisible(-1); }, err::kInvalidRowValue},
  };
  // The index in the message names the failing entry, since the lambdas have no readable name.
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(errorNumber(cases[i].first), cases[i].second) << "case " << i;
  EXPECT_EQ(selection(), "1,0-1,0");
  EXPECT_THAT(events(), IsEmpty());
}

// --- Block setters ---

struct CellSetterCase {
  const char* name;
  std::function<void(FlexGrid&)> set;
  // Checks one stored Cell directly, without going through the grid's getters, so cellsSet can map
  // every cell and not just the current one.
  std::function<bool(const FlexGrid::Cell&)> isSet;
  std::function<bool(const FlexGrid&)> currentIsSet;  // through the grid's getter
};

// A one-pixel picture whose source name "tick" lets the isSet checks recognise it.
Picture tick() {
  return makePicture(1, 1, {0xFF00FF00u}, "tick");
}

// Each entry pairs one cell setter with two checks: one on the stored cell and one through the
// getter. Every entry runs under both fill styles in the tests below.
const CellSetterCase kCellSetters[] = {
    {"Text", [](FlexGrid& g) { g.setText("x"); },
     [](const FlexGrid::Cell& c) { return c.text == "x"; },
     [](const FlexGrid& g) { return g.text() == "x"; }},
    {"CellPicture", [](FlexGrid& g) { g.setCellPicture(tick()); },
     [](const FlexGrid::Cell& c) { return c.picture && c.picture->source == "tick"; },
     [](const FlexGrid& g) { return g.cellPicture() != nullptr; }},
    {"CellPictureAlignment", [](FlexGrid& g) { g.setCellPictureAlignment(7); },
     [](const FlexGrid::Cell& c) { return c.pictureAlignment == 7; },
     [](const FlexGrid& g) { return g.cellPictureAlignment() == 7; }},
    {"CellBackColor", [](FlexGrid& g) { g.setCellBackColor(0xFFFFC0); },
     [](const FlexGrid::Cell& c) { return c.backColor == 0xFFFFC0; },
     [](const FlexGrid& g) { return g.cellBackColor() == 0xFFFFC0; }},
    {"CellForeColor", [](FlexGrid& g) { g.setCellForeColor(kSysHighlightText); },
     [](const FlexGrid::Cell& c) { return c.foreColor == kSysHighlightText; },
     [](const FlexGrid& g) { return g.cellForeColor() == kSysHighlightText; }},
    {"CellFontBold", [](FlexGrid& g) { g.setCellFontBold(true); },
     [](const FlexGrid::Cell& c) { return c.fontBold; },
     [](const FlexGrid& g) { return g.cellFontBold(); }},
    {"CellFontName", [](FlexGrid& g) { g.setCellFontName("Symbol"); },
     [](const FlexGrid::Cell& c) { return c.fontName == "Symbol"; },
     [](const FlexGrid& g) { return g.cellFontName() == "Symbol"; }},
    {"CellFontSize", [](FlexGrid& g) { g.setCellFontSize(18); },
     [](const FlexGrid::Cell& c) { return c.fontSize == 18; },
     [](const FlexGrid& g) { return g.cellFontSize() == 18; }},
};

class FlexGridCellSetter : public FlexGridTest, public testing::WithParamInterface<CellSetterCase> {
 protected:
  // Which cells of rows 0..5 x cols 0..4 hold the value, as a picture: "#" set, "." not.
  std::string cellsSet() {
    // Builds one character per cell, row by row, ending each row with '|'.
    std::string s;
    for (int32_t r = 0; r < grid().rows(); ++r) {
      for (int32_t c = 0; c < grid().cols(); ++c)
        s += GetParam().isSet(grid().cell(r, c)) ? '#' : '.';
      s += '|';
    }
    return s;
  }
};

// Row and Col are set before RowSel and ColSel, so the collapse that setRow and setCol cause does
// not undo the block. The result is rows 1..3 by columns 1..2, with the current cell 3,2 at the
// far corner. The expected map marks exactly those six cells.
TEST_P(FlexGridCellSetter, RepeatFillCoversTheBlockInEitherCornerOrder) {
  // The current cell is the bottom-right corner of the block.
  grid().setRow(3), grid().setCol(2), grid().setRowSel(1), grid().setColSel(1);
  GetParam().set(grid());
  EXPECT_EQ(cellsSet(), ".....|.##..|.##..|.##..|.....|.....|");
  EXPECT_TRUE(GetParam().currentIsSet(grid()));
  // The getter reads the current cell only.
  grid().setRow(4);
  // After setRow(4) the current cell is 4,2, which lies outside the filled block, so the getter
  // sees an unset cell.
  EXPECT_FALSE(GetParam().currentIsSet(grid()));
}

TEST_P(FlexGridCellSetter, SingleFillChangesOnlyTheCurrentCell) {
  // Uses the same block as the repeat test but with the current cell at its top-left corner, 1,1.
  // Under single fill only that cell changes.
  grid().setFillStyle(FlexGrid::kFillSingle);
  grid().setRow(1), grid().setCol(1), grid().setRowSel(3), grid().setColSel(2);
  GetParam().set(grid());
  EXPECT_EQ(cellsSet(), ".....|.#...|.....|.....|.....|.....|");
}

INSTANTIATE_TEST_SUITE_P(FlexGrid, FlexGridCellSetter, testing::ValuesIn(kCellSetters),
                         [](const testing::TestParamInfo<CellSetterCase>& info) {
                           return info.param.name;
                         });

// TextMatrix addresses one cell directly. Even with repeat fill and rows 1..3 selected, it writes
// only row 2.
TEST_F(FlexGridTest, TextMatrixIgnoresTheBlock) {
  grid().setRow(1), grid().setRowSel(3);
  grid().setTextMatrix(2, 0, "one");
  EXPECT_EQ(grid().textMatrix(2, 0), "one");
  EXPECT_EQ(grid().textMatrix(1, 0), "");
  EXPECT_EQ(grid().textMatrix(3, 0), "");
}

TEST_F(FlexGridTest, UnsetCellColoursReadZeroAndAlignmentFour) {
  EXPECT_EQ(grid().cellBackColor(), 0);
  EXPECT_EQ(grid().cellForeColor(), 0);
  EXPECT_EQ(grid().cellPictureAlignment(), 4);
  // Alignment 11 is rejected with kInvalidPropertyValue, while 7, used by the setters above, and
  // the default 4 are accepted.
  EXPECT_EQ(errorNumber([&] { grid().setCellPictureAlignment(11); }), err::kInvalidPropertyValue);
}

// Builds its own form without a FillStyle property, so the grid's default shows. The inner scope
// destroys the form before the window manager reset.
TEST(FlexGridDesign, FillStyleIsSingleWithoutADesignValue) {
  headlessLoop().reset();
  input::reset();
  FormDesign d;
  d.name = "F";
  d.controls.push_back(gridDesign(3, 2));
  {
    Form f(d);
    f.load();
    auto& g = f.control<FlexGrid>("LyrGrid");
    EXPECT_EQ(g.fillStyle(), FlexGrid::kFillSingle);
    EXPECT_EQ(g.rows(), 3);
    EXPECT_EQ(g.cols(), 2);
    // Once loaded, the grid has a window of its own.
    EXPECT_TRUE(g.isWindowed());
    EXPECT_NE(g.hWnd(), 0);
    f.unload();
  }
  os::windowManager().reset();
}

// clear empties the content of every cell, including the header text in row 0. Rows, Cols and the
// per-row and per-column sizes are kept.
TEST_F(FlexGridTest, ClearEmptiesCellsButKeepsStructure) {
  grid().setTextMatrix(0, 1, "head");
  grid().setRow(2), grid().setCol(3), grid().setColSel(4);
  grid().setCellPicture(tick());
  grid().setCellBackColor(0xFF0000);
  grid().setCellFontBold(true);
  grid().setColWidth(3, 500);
  grid().setRowHeight(2, 0);
  grid().clear();
  for (int32_t c = 0; c < 5; ++c) {
    const FlexGrid::Cell& cell = grid().cell(2, c);
    EXPECT_EQ(cell.picture, nullptr);
    EXPECT_EQ(cell.backColor, 0);
    EXPECT_FALSE(cell.fontBold);
  }
  EXPECT_EQ(grid().textMatrix(0, 1), "");
  EXPECT_EQ(grid().rows(), 6);
  EXPECT_EQ(grid().cols(), 5);
  EXPECT_EQ(grid().colWidth(3), 500);
  EXPECT_EQ(grid().rowHeight(2), 0);
}

// --- Structure and geometry ---

TEST_F(FlexGridTest, SizesSetOneOrAllAndMinusOneRestoresTheDefault) {
  // Index -1 applies the size to every column, and on the next line to every row, the fixed header
  // row and column included.
  grid().setColWidth(-1, 300);
  grid().setRowHeight(-1, 400);
  EXPECT_EQ(grid().colWidth(0), 300);
  EXPECT_EQ(grid().colWidth(4), 300);
  EXPECT_EQ(grid().rowHeight(0), 400);  // the header too
  EXPECT_EQ(grid().rowHeight(5), 400);
  // A size of -1 restores the default of 960 twips for a column and 240 for a row.
  grid().setColWidth(2, -1);
  grid().setRowHeight(3, -1);
  EXPECT_EQ(grid().colWidth(2), 960);
  EXPECT_EQ(grid().rowHeight(3), 240);
  grid().setRow(3), grid().setCol(2);
  EXPECT_EQ(grid().cellWidth(), 960);
  EXPECT_EQ(grid().cellHeight(), 240);
  // A zero width hides column 2, and CellWidth for the current cell then reads 0.
  grid().setColWidth(2, 0);
  EXPECT_EQ(grid().cellWidth(), 0);
}

// Every existing row is first set to 100 twips, yet the new rows 6 and 7 and the new columns 5 and
// 6 still get the default sizes and empty text. Existing text is kept.
TEST_F(FlexGridTest, GrowingAddsDefaultsAndShrinkingClampsSelectionAndScroll) {
  grid().setTextMatrix(2, 1, "kept");
  grid().setRowHeight(-1, 100);
  grid().setRows(8);
  grid().setCols(7);
  EXPECT_EQ(grid().rowHeight(7), 240);
  EXPECT_EQ(grid().colWidth(6), 960);
  EXPECT_EQ(grid().textMatrix(7, 6), "");
  EXPECT_EQ(grid().textMatrix(2, 1), "kept");

  grid().setRow(7), grid().setCol(6);
  grid().setTopRow(6);
  events();
  // Shrinking to 3 rows clamps Row from 7 to 2 and TopRow from 6 to 2. SelChange is raised before
  // Scroll, and LeftCol stays 1.
  grid().setRows(3);
  EXPECT_EQ(grid().row(), 2);
  EXPECT_EQ(grid().topRow(), 2);
  EXPECT_THAT(events(), ElementsAre("SelChange 2,6-2,6", "Scroll 2,1"));
  // Two columns clamp Col and ColSel from 6 to 1. The text at 2,1 survives both shrinks.
  grid().setCols(2);
  EXPECT_EQ(selection(), "2,1-2,1");
  EXPECT_EQ(grid().textMatrix(2, 1), "kept");
  EXPECT_EQ(errorNumber([&] { grid().setRows(0); }), err::kInvalidPropertyValue);
}

// ColPos is a client position, so columns scrolled out to the left or hidden collapse onto the
// left edge of the next column shown. Column 0 is fixed and covers [0,960). Column 1 lies left of
// LeftCol 2 and column 2 is 0 wide, so both sit at 960, where column 3 starts; column 4 starts at
// 1920.
TEST_F(FlexGridTest, ColPosCollapsesScrolledAndHiddenColumns) {
  grid().setColWidth(2, 0);
  grid().setLeftCol(2);  // column 1 scrolls out to the left
  EXPECT_THAT((std::vector<int32_t>{grid().colPos(0), grid().colPos(1), grid().colPos(2),
                                    grid().colPos(3), grid().colPos(4)}),
              ElementsAre(0, 960, 960, 960, 1920));
  grid().setColWidth(0, 0);  // a hidden column 0 leaves the data at the left edge
  // With column 0 now 0 wide, the first column shown, column 3, starts at 0 and column 4 at 960.
  // The columns collapsed before it also read 0.
  EXPECT_THAT((std::vector<int32_t>{grid().colPos(0), grid().colPos(1), grid().colPos(3),
                                    grid().colPos(4)}),
              ElementsAre(0, 0, 0, 960));
}

// The header covers [0,240). Rows 1 and 2 lie above TopRow 3 and collapse to 240, where row 3
// starts. Row 3 ends at 480, the hidden row 4 sits there, and row 5 starts there too.
TEST_F(FlexGridTest, RowPosCollapsesRowsAboveTopRowAndHiddenRows) {
  grid().setRowHeight(4, 0);
  grid().setTopRow(3);
  EXPECT_THAT((std::vector<int32_t>{grid().rowPos(0), grid().rowPos(1), grid().rowPos(2),
                                    grid().rowPos(3), grid().rowPos(4), grid().rowPos(5)}),
              ElementsAre(0, 240, 240, 240, 480, 480));
}

struct HitCase {
  int32_t x, y;
  int32_t row, col;
};

TEST_F(FlexGridTest, PointerCellFollowsTheScrolledGeometry) {
  // Columns: 0 [0,960), 1 out left, 2 hidden, 3 [960,1920), 4 [1920,2880).
  // Rows: 0 [0,240), 1-2 above TopRow, 3 [240,480), 4 hidden, 5 [480,720).
  grid().setColWidth(2, 0);
  grid().setLeftCol(2);
  grid().setRowHeight(4, 0);
  grid().setTopRow(3);
  // Cell edges are half-open: 959 still lies in column 0 and 960 in column 3. Past column 4's
  // right edge at 2880, MouseCol is -1 while MouseRow still finds the header. Below row 5, at 720,
  // MouseRow is -1. The far corner and a negative point give -1 for both.
  const HitCase cases[] = {
      {0, 0, 0, 0},         {959, 239, 0, 0},  {960, 240, 3, 3},   {1919, 479, 3, 3},
      {1920, 480, 5, 4},    {2879, 719, 5, 4}, {2880, 100, 0, -1}, {100, 720, -1, 0},
      {2990, 1190, -1, -1}, {-1, -1, -1, -1},
  };
  for (const HitCase& h : cases) {
    // Button 0 moves the pointer without sweeping, so only the pointer cell changes.
    input::moveTo(grid(), 0, 0, h.x, h.y);
    EXPECT_EQ(at(grid().mouseRow(), grid().mouseCol()), at(h.row, h.col))
        << "at " << h.x << "," << h.y;
  }
  // The pointer cell is already updated when MouseMove is raised.
  events();
  // x 1000 lies in column 3, [960,1920), and y 500 lies in row 5, [480,720).
  input::moveTo(grid(), 0, 0, 1000, 500);
  EXPECT_THAT(events(), ElementsAre("MouseMove 0 @5,3"));
}

// TopRow is clamped to 1..Rows-1 and Scroll is raised only when the value changes. 0 clamps to the
// current 1 and raises nothing, 99 clamps to 5, 5 again raises nothing, and 2 raises Scroll.
// Scroll reports TopRow, then LeftCol.
TEST_F(FlexGridTest, TopRowClampsAndRaisesScrollOnChange) {
  grid().setTopRow(0);  // clamped to 1, the current value
  grid().setTopRow(99);
  grid().setTopRow(5);
  grid().setTopRow(2);
  EXPECT_EQ(grid().topRow(), 2);
  EXPECT_THAT(events(), ElementsAre("Scroll 5,1", "Scroll 2,1"));
  grid().setLeftCol(3);
  EXPECT_THAT(events(), ElementsAre("Scroll 2,3"));
  // Scrolling does not move the selection.
  EXPECT_EQ(selection(), "1,0-1,0");
}

TEST_F(FlexGridTest, RowIsVisibleWhenAnyPartLiesInTheClientArea) {
  grid().setRows(8);
  grid().setTopRow(2);
  grid().setRowHeight(3, 0);
  grid().setRowHeight(6, 300);
  // Rows: 2 [240,480), 3 hidden, 4 [480,720), 5 [720,960), 6 [960,1260) in part, 7 below.
  std::vector<bool> visible;
  // The header, row 0, is always shown. Row 1 lies above TopRow 2. Row 6 counts as visible even
  // though it runs past the grid's height of 1200.
  for (int32_t r = 0; r < 8; ++r) visible.push_back(grid().rowIsVisible(r));
  EXPECT_THAT(visible, ElementsAre(true, false, true, false, true, true, true, false));
}

// --- Sort ---

class FlexGridSort : public FlexGridTest {
 protected:
  // Fills column 1 (the key) and column 2 (the original position) of rows 1.. from keys.
  void fill(const std::vector<std::string>& keys) {
    // Rows becomes one more than the key count, so row 0 stays the header. Column 2 records each
    // row's starting position, which shows where each row moved.
    grid().setRows(static_cast<int32_t>(keys.size()) + 1);
    for (size_t i = 0; i < keys.size(); ++i) {
      const auto r = static_cast<int32_t>(i + 1);
      grid().setTextMatrix(r, 1, keys[i]);
      grid().setTextMatrix(r, 2, std::to_string(r));
    }
  }
  // Selects rows 1..Rows-1, sets Col to keyFrom and ColSel to keyTo (keyTo may lie left of
  // keyFrom), and then setting Sort sorts the selected rows.
  void sortAll(int16_t how, int32_t keyFrom = 1, int32_t keyTo = 1) {
    grid().setRow(1), grid().setRowSel(grid().rows() - 1);
    grid().setCol(keyFrom), grid().setColSel(keyTo);
    grid().setSort(how);
  }
  // Reads the data rows, 1 to Rows-1, of one column.
  std::vector<std::string> column(int32_t col) {
    std::vector<std::string> v;
    for (int32_t r = 1; r < grid().rows(); ++r) v.push_back(grid().textMatrix(r, col));
    return v;
  }
};

// Ascending order puts the empty key first. Keys that parse as numbers follow in numeric order,
// with blanks around them and exponents accepted: -1e1 is -10 and " 2.5 " is 2.5. Text comes last
// and is compared without case, so "abc" precedes "Abd". Here descending is the exact reverse.
TEST_F(FlexGridSort, NumbersCompareNumericallyAndTextWithoutCase) {
  fill({"10", "Abd", "9", "", "abc", " 2.5 ", "-1e1"});
  sortAll(FlexGrid::kSortGenericAscending);
  EXPECT_THAT(column(1), ElementsAre("", "-1e1", " 2.5 ", "9", "10", "abc", "Abd"));
  sortAll(FlexGrid::kSortGenericDescending);
  EXPECT_THAT(column(1), ElementsAre("Abd", "abc", "10", "9", " 2.5 ", "-1e1", ""));
}

// Ascending gives A(2), a(4), then b(1), B(3), b(5). Descending does not reverse the ties: b, B, b
// stay as 1, 3, 5, followed by A, a as 2, 4. The second fill restores the rows before the
// descending sort.
TEST_F(FlexGridSort, EqualKeysKeepTheirOrderBothWays) {
  fill({"b", "A", "B", "a", "b"});
  sortAll(FlexGrid::kSortGenericAscending);
  EXPECT_THAT(column(2), ElementsAre("2", "4", "1", "3", "5"));
  fill({"b", "A", "B", "a", "b"});
  sortAll(FlexGrid::kSortGenericDescending);
  EXPECT_THAT(column(2), ElementsAre("1", "3", "5", "2", "4"));
}

TEST_F(FlexGridSort, KeysRunLeftToRightWhateverTheCornerOrder) {
  // Column 2 is overwritten with 2, 1, 1, 0 so that it acts as a second key.
  fill({"x", "y", "x", "y"});
  grid().setTextMatrix(1, 2, "2"), grid().setTextMatrix(2, 2, "1");
  grid().setTextMatrix(3, 2, "1"), grid().setTextMatrix(4, 2, "0");
  // Even with ColSel left of Col, column 1 is the first key and column 2 breaks ties. The x rows,
  // holding 2 and 1, become 1, 2, and the y rows, holding 1 and 0, become 0, 1.
  sortAll(FlexGrid::kSortGenericAscending, 2, 1);  // ColSel left of Col
  EXPECT_THAT(column(1), ElementsAre("x", "x", "y", "y"));
  EXPECT_THAT(column(2), ElementsAre("1", "2", "0", "1"));
}

TEST_F(FlexGridSort, WholeRowsMoveWithPicturesColoursFontsAndHeights) {
  fill({"c", "a", "b"});
  // Single fill, so each setter below touches only row 1, the row whose key is c.
  grid().setFillStyle(FlexGrid::kFillSingle);
  grid().setRow(1), grid().setCol(0);
  grid().setCellPicture(tick());
  grid().setCol(3);
  grid().setCellBackColor(0xFFFFC0);
  grid().setCellFontBold(true);
  grid().setRowHeight(1, 0);
  // Key c moves from row 1 to row 3, taking its picture, colour, bold font and zero height with
  // it. Row 1 now holds a, from row 2, with no picture and the default height of 240.
  sortAll(FlexGrid::kSortGenericAscending);
  EXPECT_THAT(column(1), ElementsAre("a", "b", "c"));
  EXPECT_NE(grid().cell(3, 0).picture, nullptr);
  EXPECT_EQ(grid().cell(3, 3).backColor, 0xFFFFC0);
  EXPECT_TRUE(grid().cell(3, 3).fontBold);
  EXPECT_EQ(grid().rowHeight(3), 0);
  EXPECT_EQ(grid().cell(1, 0).picture, nullptr);
  EXPECT_EQ(grid().rowHeight(1), 240);
}

TEST_F(FlexGridSort, OnlyRowsOfTheSelectionMoveAndZeroDoesNothing) {
  fill({"d", "c", "b", "a"});
  // Only rows 2 and 3, keys c and b, are selected. Column 1 is the key.
  grid().setRow(2), grid().setRowSel(3), grid().setCol(1);
  grid().setSort(FlexGrid::kSortNone);
  EXPECT_THAT(column(1), ElementsAre("d", "c", "b", "a"));
  // The ascending sort swaps just those two rows. Rows 1 and 4 and the selection stay where they
  // were.
  grid().setSort(FlexGrid::kSortGenericAscending);
  EXPECT_THAT(column(1), ElementsAre("d", "b", "c", "a"));
  EXPECT_EQ(selection(), "2,1-3,1");
}

// --- Mouse ---

TEST_F(FlexGridTest, PressSweepReleaseRaiseTheToolkitOrder) {
  // Press, sweep and release form one gesture. SelChange comes before MouseDown and before each
  // MouseMove that changes the block; on release, MouseUp is followed by Click.
  press(2, 1);
  sweepTo(3, 1);
  sweepTo(3, 1);  // same cell: no SelChange
  sweepTo(0, 2);  // the header never joins a sweep
  // The move over the header raised MouseMove @0,2 but kept the block at 2,1-3,1. This move
  // extends both axes from the anchor 2,1.
  sweepTo(4, 2);
  release(4, 2);
  EXPECT_THAT(events(),
              ElementsAre("SelChange 2,1-2,1", "MouseDown 1 @2,1", "SelChange 2,1-3,1",
                          "MouseMove 1 @3,1", "MouseMove 1 @3,1", "MouseMove 1 @0,2",
                          "SelChange 2,1-4,2", "MouseMove 1 @4,2", "MouseUp 1 @4,2", "Click"));
  // Moves without the button no longer sweep.
  input::moveTo(grid(), 0, 0, xOf(1), yOf(5));
  EXPECT_EQ(selection(), "2,1-4,2");
}

TEST_F(FlexGridTest, SweepDownTheNameColumnKeepsColZero) {
  // Column 0 is the name column. A sweep down it extends the rows and keeps Col at 0, unlike a
  // press on the header row.
  press(1, 0);
  sweepTo(4, 0);
  release(4, 0);
  EXPECT_EQ(selection(), "1,0-4,0");
}

TEST_F(FlexGridTest, ShiftPressMovesOnlyTheFarCorner) {
  // The first click sets Row and Col to 2,1. The shift press then keeps that anchor and moves only
  // RowSel and ColSel, with a single SelChange before MouseDown.
  click(2, 1);
  events();
  click(4, 3, kShiftMask);
  EXPECT_EQ(selection(), "2,1-4,3");
  EXPECT_THAT(events(),
              ElementsAre("SelChange 2,1-4,3", "MouseDown 1 @4,3", "MouseUp 1 @4,3", "Click"));
}

TEST_F(FlexGridTest, PressOnTheCurrentCellRaisesNoSelChange) {
  // 1,0 is the initial current cell, so the press changes nothing and raises no SelChange.
  click(1, 0);
  EXPECT_THAT(events(), ElementsAre("MouseDown 1 @1,0", "MouseUp 1 @1,0", "Click"));
}

TEST_F(FlexGridTest, HeaderPressSelectsTheWholeColumn) {
  // A header press selects data rows 1 to Rows-1, here 5, in the pressed column, with Row placed
  // on 1.
  press(0, 2);
  release(0, 2);
  EXPECT_EQ(selection(), "1,2-5,2");
  EXPECT_THAT(events(),
              ElementsAre("SelChange 1,2-5,2", "MouseDown 1 @0,2", "MouseUp 1 @0,2", "Click"));
}

TEST_F(FlexGridTest, CornerPressChangesNoSelection) {
  // The corner cell 0,0 neither selects on press nor sweeps, but the mouse events and Click are
  // still raised.
  grid().setRow(2), grid().setRowSel(4);
  events();
  press(0, 0);
  sweepTo(3, 0);
  release(3, 0);
  EXPECT_EQ(selection(), "2,0-4,0");
  EXPECT_THAT(events(),
              ElementsAre("MouseDown 1 @0,0", "MouseMove 1 @3,0", "MouseUp 1 @3,0", "Click"));
}

TEST_F(FlexGridTest, HeaderPressWithoutDataRowsChangesNothing) {
  // With only the header row left, the selection clamps to 0,0. The press is never released, so
  // only MouseDown follows.
  grid().setRows(1);
  events();
  press(0, 2);
  EXPECT_EQ(selection(), "0,0-0,0");
  EXPECT_THAT(events(), ElementsAre("MouseDown 1 @0,2"));
}

TEST_F(FlexGridTest, RightAndMiddlePressesSelectNothingAndRaiseNoClick) {
  // MouseDown and MouseUp report the button's value. Neither button changes the selection or
  // raises Click.
  for (int16_t button : {kRightButton, kMiddleButton}) {
    press(3, 2, button);
    release(3, 2, button);
    const std::string b = std::to_string(button);
    EXPECT_THAT(events(), ElementsAre("MouseDown " + b + " @3,2", "MouseUp " + b + " @3,2"));
    EXPECT_EQ(selection(), "1,0-1,0");
  }
}

TEST_F(FlexGridTest, DoubleClickRaisesDblClickInsteadOfTheSecondPress) {
  // The second press of the pair raises DblClick where a MouseDown would be, and no second Click
  // follows. Its release still raises MouseUp.
  input::doubleClick(grid(), xOf(2), yOf(3));
  EXPECT_THAT(events(), ElementsAre("SelChange 3,2-3,2", "MouseDown 1 @3,2", "MouseUp 1 @3,2",
                                    "Click", "DblClick", "MouseUp 1 @3,2"));
}

TEST_F(FlexGridTest, QuickSecondPressOnAnotherCellIsNoDoubleClick) {
  // Within 4 px, but across the edge between rows 2 and 3.
  const int32_t edge = grid().rowPos(3);
  input::click(grid(), xOf(1), edge - 15);
  input::click(grid(), xOf(1), edge + 15);
  EXPECT_THAT(events(),
              ElementsAre("SelChange 2,1-2,1", "MouseDown 1 @2,1", "MouseUp 1 @2,1", "Click",
                          "SelChange 3,1-3,1", "MouseDown 1 @3,1", "MouseUp 1 @3,1", "Click"));
}

TEST_F(FlexGridTest, DisabledGridRaisesNoInputEvents) {
  // Key 40 is the one the key cases below name Down. Neither the key nor the click nor the move
  // raises an event or changes the selection.
  grid().setEnabled(false);
  click(2, 1);
  input::specialKey(grid(), 40);
  input::moveTo(grid(), 0, 0, xOf(1), yOf(2));
  EXPECT_THAT(events(), IsEmpty());
  EXPECT_EQ(selection(), "1,0-1,0");
}

TEST_F(FlexGridTest, DragFromMouseDownReportsTheCellUnderThePointer) {
  // Replaces the MouseDown recorder, so the press shows only its SelChange. The drag then reports
  // DragOver at the cell under each move and DragDrop at the release cell.
  form_->on("LyrGrid_MouseDown", [this] { grid().drag(kDragBegin); });
  press(2, 0);
  sweepTo(3, 1);
  release(4, 2);
  // The drag owns the mouse: no sweep, MouseUp or Click.
  EXPECT_THAT(events(),
              ElementsAre("SelChange 2,0-2,0", "DragOver LyrGrid @3,1", "DragDrop LyrGrid @4,2"));
  EXPECT_EQ(selection(), "2,0-2,0");
}

// A drag at the bottom edge of the rows shown (above the horizontal scroll bar the columns
// need) scrolls a row a move until the last row shows; at the top edge back again.
TEST_F(FlexGridTest, DragAtTheEdgeOfTheRowsScrollsThem) {
  // Twelve rows leave room to scroll. The press on row 2 starts the drag through the handler, and
  // events() drops what the press raised.
  grid().setRows(12);
  form_->on("LyrGrid_MouseDown", [this] { grid().drag(kDragBegin); });
  input::press(grid(), kLeftButton, 0, xOf(1), yOf(2));
  events();
  const int32_t bottomEdge = kGridHeight - 240 - 60;  // 4 px above the scroll bar
  // Each move at y 900 scrolls one row. TopRow reaches 9 after eight moves and the last two leave
  // it there, so "Scroll 9,1" appears once. y 900 falls in the third data row shown, [720,960),
  // which is row 11.
  for (int i = 0; i < 10; ++i) input::moveTo(grid(), kLeftButton, 0, xOf(1), bottomEdge);
  // Rows 9 to 11 fill the three rows above the scroll bar.
  EXPECT_EQ(grid().topRow(), 9);
  EXPECT_EQ(grid().mouseRow(), 11);
  const std::vector<std::string> seen = events();
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "Scroll 9,1"), 1);
  EXPECT_EQ(seen.back(), "DragOver LyrGrid @11,1");
  // y 300 is 60 twips below the header's bottom edge at 240, so the drag scrolls back one row, to
  // 8.
  input::moveTo(grid(), kLeftButton, 0, xOf(1), 240 + 60);
  EXPECT_EQ(grid().topRow(), 8);
  // With TopRow 8, yOf(9) is 480 + 120 = 600, so the point is 520. That is inside row 9 and away
  // from both edges.
  input::moveTo(grid(), kLeftButton, 0, xOf(1), yOf(9) + 120 - 200);  // the middle: no scroll
  EXPECT_EQ(grid().topRow(), 8);
  input::release(grid(), kLeftButton, 0, xOf(1), yOf(9));
}

// --- Keys ---

TEST_F(FlexGridTest, CharacterKeysRaiseKeyDownKeyPressKeyUp) {
  // 'A' raises KeyDown and KeyUp with 65 but KeyPress with 97, the lower-case letter, since no
  // shift is held. Key 13 raises all three with 13.
  input::key(grid(), 'A');
  input::key(grid(), 13);
  EXPECT_THAT(events(), ElementsAre("KeyDown 65", "KeyPress 97", "KeyUp 65", "KeyDown 13",
                                    "KeyPress 13", "KeyUp 13"));
}

struct KeyCase {
  const char* name;
  int16_t key;
  int16_t shift;
  const char* before;  // "Row,Col-RowSel,ColSel"
  const char* after;
};

class FlexGridKeyMove : public FlexGridTest, public testing::WithParamInterface<KeyCase> {
 protected:
  // Sets the four members in Row, Col, RowSel, ColSel order so no later setter collapses an
  // earlier one. A failed ASSERT_EQ returns only from this helper, and the test then goes on.
  void selectText(const char* s) {
    int r, c, rs, cs;
    ASSERT_EQ(std::sscanf(s, "%d,%d-%d,%d", &r, &c, &rs, &cs), 4);
    grid().setRow(r), grid().setCol(c), grid().setRowSel(rs), grid().setColSel(cs);
  }
};

TEST_P(FlexGridKeyMove, MovesOrExtendsTheSelection) {
  // Row 3 is hidden for every case.
  grid().setRowHeight(3, 0);  // hidden rows are stepped over
  selectText(GetParam().before);
  events();
  // Movement keys raise KeyDown and KeyUp but no KeyPress.
  input::specialKey(grid(), GetParam().key, GetParam().shift);
  EXPECT_EQ(selection(), GetParam().after);
  const std::string key = std::to_string(GetParam().key);
  // When the selection did not change, no SelChange appears. Otherwise exactly one appears between
  // KeyDown and KeyUp.
  if (std::string(GetParam().before) == GetParam().after)
    EXPECT_THAT(events(), ElementsAre("KeyDown " + key, "KeyUp " + key));
  else
    EXPECT_THAT(events(),
                ElementsAre("KeyDown " + key, "SelChange " + selection(), "KeyUp " + key));
}

// A plain key moves from Row and Col, not from the far corner, and collapses the block;
// UpAtFirstRowStillCollapses collapses even though Row cannot move. Shift moves only RowSel or
// ColSel: in ShiftUpFromFarCorner, RowSel goes from 4 to 2, past the hidden row 3. Page keys stop
// at the last or first data row.
INSTANTIATE_TEST_SUITE_P(
    FlexGrid, FlexGridKeyMove,
    testing::Values(KeyCase{"DownCollapses", 40, 0, "1,1-2,2", "2,1-2,1"},
                    KeyCase{"DownSkipsHiddenRow", 40, 0, "2,1-2,1", "4,1-4,1"},
                    KeyCase{"UpStopsBelowHeader", 38, 0, "1,1-1,1", "1,1-1,1"},
                    KeyCase{"UpAtFirstRowStillCollapses", 38, 0, "1,1-2,2", "1,1-1,1"},
                    KeyCase{"ShiftDownExtends", 40, kShiftMask, "1,1-1,1", "1,1-2,1"},
                    KeyCase{"ShiftUpFromFarCorner", 38, kShiftMask, "1,1-4,2", "1,1-2,2"},
                    KeyCase{"RightCollapses", 39, 0, "1,1-3,3", "1,2-1,2"},
                    KeyCase{"LeftReachesNameColumn", 37, 0, "2,1-2,1", "2,0-2,0"},
                    KeyCase{"LeftStopsAtNameColumn", 37, 0, "2,0-2,0", "2,0-2,0"},
                    KeyCase{"RightStopsAtLastColumn", 39, 0, "2,4-2,4", "2,4-2,4"},
                    KeyCase{"ShiftRightExtends", 39, kShiftMask, "2,1-2,1", "2,1-2,2"},
                    KeyCase{"PageDownStopsAtLastRow", 34, 0, "2,0-2,0", "5,0-5,0"},
                    KeyCase{"PageUpStopsAtFirstRow", 33, 0, "5,0-5,0", "1,0-1,0"}),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

TEST_F(FlexGridTest, KeyMovesScrollTheCellIntoView) {
  // With TopRow 1, ten rows show rows 1..4.
  grid().setRows(10);
  grid().setRow(4), grid().setCol(2);
  events();
  // Down scrolls only as far as needed: TopRow 2 makes row 5 the last whole row. Scroll is raised
  // after SelChange and before KeyUp.
  input::specialKey(grid(), 40);  // row 5 lies below the client area
  // Column 3 starts at 2880 and is cut off at 3000. LeftCol 2 moves it to [1920,2880).
  input::specialKey(grid(), 39);  // column 3 lies partly right of it
  EXPECT_THAT(events(), ElementsAre("KeyDown 40", "SelChange 5,2-5,2", "Scroll 2,1", "KeyUp 40",
                                    "KeyDown 39", "SelChange 5,3-5,3", "Scroll 2,2", "KeyUp 39"));
  EXPECT_TRUE(grid().rowIsVisible(5));
  EXPECT_EQ(grid().colPos(3) + grid().colWidth(3), 960 + 2 * 960);
  // Four whole rows fit below the header: a page down moves by four.
  input::specialKey(grid(), 34);
  EXPECT_EQ(grid().row(), 9);
  EXPECT_EQ(grid().topRow(), 6);
  // Up takes Row to 8. Page up then moves by four to row 4, which lies above TopRow 6, so TopRow
  // follows to 4.
  input::specialKey(grid(), 38);
  input::specialKey(grid(), 33);
  EXPECT_EQ(grid().row(), 4);
  EXPECT_EQ(grid().topRow(), 4);
}

TEST_F(FlexGridTest, KeyDownHandlerThatZeroesKeyCodeStopsTheMove) {
  // Replaces the KeyDown recorder. Setting the key code argument to 0 cancels the move, so the
  // selection stays.
  form_->on("LyrGrid_KeyDown", [](EventArgs& a) { a[0] = Variant(int16_t{0}); });
  input::specialKey(grid(), 40);
  EXPECT_EQ(selection(), "1,0-1,0");
}

// --- View notifications ---

class RecordingView : public FormView {
 public:
  explicit RecordingView(std::vector<std::string>& log) : log_(log) {}
  void changed(Control* control, std::string_view property) override {
    // Logs the property name of each control change. Notifications with no control are ignored.
    if (control) log_.emplace_back(property);
  }

 private:
  std::vector<std::string>& log_;
};

TEST(FlexGridView, RedrawFalseHoldsNotificationsUntilRedrawTrue) {
  headlessLoop().reset();
  input::reset();
  std::vector<std::string> log;
  // The factory has to be set before the Form is constructed. It is cleared at the end so later
  // tests get the default view.
  setFormViewFactory([&](Form&) { return std::make_unique<RecordingView>(log); });
  FormDesign d;
  d.name = "F";
  d.controls.push_back(gridDesign(4, 3));
  {
    Form f(d);
    f.load();
    auto& g = f.control<FlexGrid>("LyrGrid");
    log.clear();
    g.setRedraw(false);
    g.setTextMatrix(1, 1, "a");
    g.setColWidth(1, 0);
    g.setRow(2);
    g.refresh();
    // While Redraw is False, only the Redraw change itself is reported; the text, width, row and
    // refresh calls are not.
    EXPECT_THAT(log, ElementsAre("Redraw"));
    EXPECT_EQ(g.textMatrix(1, 1), "a");  // the model still changes
    g.setRedraw(true);
    g.setTextMatrix(1, 1, "b");
    g.refresh();
    // Turning Redraw back on reports one more Redraw, without replaying the held changes one by
    // one. The new text then reports Cell, and refresh reports Refresh.
    EXPECT_THAT(log, ElementsAre("Redraw", "Redraw", "Cell", "Refresh"));
    f.unload();
  }
  setFormViewFactory(nullptr);
  os::windowManager().reset();
}

// --- Colours ---

TEST(ResolveColor, TurnsBgrAndSystemColoursIntoRgb) {
  EXPECT_EQ(resolveColor(0xFF0000), 0x0000FFu);  // &HFF0000 is blue
  EXPECT_EQ(resolveColor(0xFFFFC0), 0xC0FFFFu);
  // Ordinary colours are stored in BGR byte order, so resolveColor swaps the outer bytes: 0x123456
  // becomes 0x563412. System colours resolve to fixed RGB values, and isSystemColor tells the two
  // kinds apart.
  EXPECT_EQ(resolveColor(0x123456), 0x563412u);
  EXPECT_EQ(resolveColor(kSysHighlight), 0x0A246Au);
  EXPECT_EQ(resolveColor(kSysButtonFace), 0xD4D0C8u);
  EXPECT_EQ(resolveColor(kSysWindow), 0xFFFFFFu);
  EXPECT_TRUE(isSystemColor(kSysWindowText));
  EXPECT_FALSE(isSystemColor(0xFFFFFF));
}

}  // namespace
}  // namespace platform::controls
