// The header rows of the layer, layout and table grids: captions, pictures, widths, the group
// heads' colour, row counts; and the fit of a row and a column to a sample picture.
#include <gtest/gtest.h>

#include <string>

#include "grid/services.h"
#include "grid_test.h"
#include "core/state.h"
#include "platform/controls/menu.h"
#include "resources/pictures.h"

namespace tessaly::testing {
namespace {

using platform::controls::FlexGrid;

// One expected header cell of the layer grid: the keyword getcolnum looks up, either a caption or
// a picture resource name, and whether the column heads a group and so carries the group colour.
struct Header {
  const char* keyword;
  const char* caption;  // nullptr for a picture header
  const char* picture;
  bool head = false;
};

// Every layer-grid column keyword in the order the test walks them; the entries with head set are
// the group heads, and every other header cell is expected with back colour 0.
const Header kLayerHeaders[] = {
    {"layer", "Layer", nullptr},
    {"order", nullptr, "DragLayerPic"},
    {"group", "Group", nullptr},
    {"visible", nullptr, "VisiblePic", true},
    {"show nodes", nullptr, "ShowNodesPic"},
    {"show directions", nullptr, "ShowLinesPic"},
    {"show centroids", nullptr, "ShowCentroidsPic"},
    {"selectable", nullptr, "SelectablePic"},
    {"editable", nullptr, "EditablePic", true},
    {"fastedit", nullptr, "FasteditPic"},
    {"undo", nullptr, "UndoPic"},
    {"readonly", nullptr, "RdOnlyPic"},
    {"autolabel", nullptr, "AutolabelPic"},
    {"type", "Type", nullptr},
    {"style", nullptr, "StylePic", true},
    {"override", nullptr, "StyleOridePic"},
    {"zoom layer", nullptr, "zoomlayerPic", true},
    {"zoom min", nullptr, "ZoomLayerMinPic"},
    {"zoom max", nullptr, "ZoomLayerMaxPic"},
    {"label properties", nullptr, "LabelPropPic", true},
    {"label field", "Field", nullptr},
    {"label overlap", nullptr, "Labeloverlappic"},
    {"label duplicate", nullptr, "LabelDuplicatepic"},
    {"label partial", nullptr, "Labelpartialpic"},
    {"label count", nullptr, "LabelCountPic"},
    {"label orient", nullptr, "Labelorientpic"},
    {"label rotate", nullptr, "LabelRotatePic"},
    {"label offset", nullptr, "Labeloffsetpic"},
    {"label line", nullptr, "Labellinepic"},
    {"label line style", nullptr, "LabelLineStylePic"},
    {"label zoom", nullptr, "LabelZoomPic"},
    {"label zoom min", nullptr, "LabelZoomMinPic"},
    {"label zoom max", nullptr, "LabelZoomMaxPic"},
    {"info", nullptr, "InfoPic", true},
    {"table path", nullptr, "FileSpecPic"},
    {"coordsys", nullptr, "CoordsysPic"},
    {"user info", nullptr, "UserInfoPic", true},
    {"user eval", nullptr, "UserEvalPic"},
};

// Back colour expected on each group head's header cell after labelgrid.
constexpr int32_t kGroupColour = 0xFFFFC0;

// Expected width of a picture-header column: the picture's width times 15 plus 50. For example,
// the layout test pins X1BndsPic at 335, which is 19 × 15 + 50, and Style1Pic at 290, which is 16
// × 15 + 50.
int32_t pictureWidth(const char* name) {
  return resourcePicture(name)->width * 15 + 50;
}

// Runs each layer-header test for both hosts: a true parameter sets the grid up beside MapInfo,
// false for MapX. The column attributes are set before any test calls labelgrid.
class LayerHeaderTest : public GridTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    if (GetParam())
      besideMapInfo();
    else
      forMapX();
    // With five layers the grid has 6 rows for MapX (header plus layers) and 7 beside MapInfo,
    // which adds the cosmetic layer row.
    state.gLayerCount = 5;
    setMapcolatts();
  }
  bool mapInfo() const { return GetParam(); }
};

TEST_P(LayerHeaderTest, AFreshLayerGridShowsEveryCaptionAndPictureInItsColumn) {
  labelgrid();

  const FlexGrid& g = grid();
  // The one extra MapX column is the "Dataset" caption, checked at column 20 below.
  EXPECT_EQ(g.cols(), mapInfo() ? 38 : 39);
  // Header, the cosmetic layer beside MapInfo, the five layers.
  EXPECT_EQ(g.rows(), mapInfo() ? 7 : 6);
  EXPECT_EQ(g.rowHeight(0), 350);
  EXPECT_TRUE(g.redraw());
  for (const Header& header : kLayerHeaders) {
    SCOPED_TRACE(header.keyword);
    const int16_t col = getcolnum(header.keyword);
    const FlexGrid::Cell& cell = g.cell(0, col);
    // A caption header holds text and no picture. A picture header holds the resource picture with
    // alignment 4, and both the live width and gColWidths equal pictureWidth of that picture.
    if (header.caption) {
      EXPECT_EQ(cell.text, header.caption);
      EXPECT_FALSE(cell.picture);
    } else {
      EXPECT_EQ(cell.picture, resourcePicture(header.picture));
      EXPECT_EQ(cell.pictureAlignment, 4);
      EXPECT_EQ(g.colWidth(col), pictureWidth(header.picture));
      EXPECT_EQ(state.gColWidths[col], pictureWidth(header.picture));
    }
    EXPECT_EQ(cell.backColor, header.head ? kGroupColour : 0);
  }
  // Only the MapX host captions a column "Dataset"; beside MapInfo no header cell may read it.
  if (mapInfo()) {
    for (int32_t col = 0; col < g.cols(); ++col) EXPECT_NE(g.textMatrix(0, col), "Dataset");
  } else {
    EXPECT_EQ(g.textMatrix(0, 20), "Dataset");
  }
  EXPECT_TRUE(logLines().empty());
}

// labelgrid keeps column 0's existing width (1234 here) and leaves the group, type and label field
// caption columns at 5 rather than sizing them to their text.
TEST_P(LayerHeaderTest, CaptionColumnsGetNoWidthOfTheirOwn) {
  grid().setColWidth(0, 1234);
  labelgrid();
  EXPECT_EQ(grid().colWidth(0), 1234);
  EXPECT_EQ(grid().colWidth(getcolnum("group")), 5);
  EXPECT_EQ(grid().colWidth(getcolnum("type")), 5);
  EXPECT_EQ(grid().colWidth(getcolnum("label field")), 5);
}

// All group flags are cleared first, so the expected true values must come from labelgrid. It sets
// layers 0 to 5, through gLayerCount, and leaves slot 6 untouched.
TEST_P(LayerHeaderTest, EveryLayersGroupStartsExpanded) {
  state.gGroupExpanded.assign(state.gGroupExpanded.size(), false);
  labelgrid();
  for (int32_t layer = 0; layer <= 5; ++layer) EXPECT_TRUE(state.gGroupExpanded[layer]);
  EXPECT_FALSE(state.gGroupExpanded[6]);
}

// Suite names end in MapX for false and MapInfo for true.
INSTANTIATE_TEST_SUITE_P(Hosts, LayerHeaderTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "MapInfo" : "MapX"; });

class HeaderRowsTest : public GridTest {};

// With gImmediate off, labelgrid turns overridestyle on for each layer in userOverrides.
// overridesSet records gCurLayer at each write, so {2, 4} shows both layers were set in that
// order.
TEST_F(HeaderRowsTest, AWorkingCopyTakesOverTheUsersOverrideStyles) {
  besideMapInfo();
  state.gImmediate = false;
  state.gLayerCount = 5;
  props->userOverrides = {2, 4};
  setMapcolatts();

  labelgrid();

  EXPECT_EQ(props->overridesSet, (std::vector<int32_t>{2, 4}));
  EXPECT_EQ(state.gOverrideStyle.toString(), "Brush (2,255,0) layer 4");
}

// A null gProps makes labelgrid fail: exactly one quoted log line starting with "Error from
// labelgrid ", and the grid's redraw turned back on.
TEST_F(HeaderRowsTest, AFailedHeaderIsLoggedAndTheGridRepaintsAgain) {
  besideMapInfo();
  state.gImmediate = false;
  state.gLayerCount = 2;
  setMapcolatts();
  state.gProps = nullptr;

  labelgrid();

  ASSERT_EQ(logLines().size(), 1u);
  EXPECT_EQ(logLines()[0].rfind("\"Error from labelgrid ", 0), 0u);
  EXPECT_TRUE(grid().redraw());
}

// The layout grid replaces the layer grid's columns with 11: three caption columns of fixed
// widths, then eight picture columns. Its rows are the three layers plus the header, and none of
// its header cells is tinted.
TEST_F(HeaderRowsTest, TheLayoutGridCaptionsThreeColumnsAndPicturesEight) {
  besideMapInfo();
  setMapcolatts();
  labelgrid();
  state.gLayerCount = 3;
  setLayoutcolatts();

  labelLayoutgrid();

  const FlexGrid& g = grid();
  EXPECT_EQ(state.gColCount, 11);
  EXPECT_EQ(g.cols(), 11);
  EXPECT_EQ(g.rows(), 4);
  EXPECT_EQ(g.rowHeight(0), 350);
  const char* captions[] = {"Number", "Type", "Window"};
  const int32_t widths[] = {510, 340, 510};
  for (int32_t col = 0; col < 3; ++col) {
    EXPECT_EQ(g.textMatrix(0, col), captions[col]);
    EXPECT_EQ(g.colWidth(col), widths[col]);
    EXPECT_EQ(state.gColWidths[col], widths[col]);
  }
  const char* pictures[] = {"X1BndsPic", "X2BndsPic", "Y1BndsPic",    "Y2BndsPic",
                            "CXBndsPic", "CYBndsPic", "FillFramePic", "Style1Pic"};
  for (int32_t col = 3; col < 11; ++col) {
    SCOPED_TRACE(col);
    EXPECT_EQ(g.cell(0, col).picture, resourcePicture(pictures[col - 3]));
    EXPECT_EQ(g.colWidth(col), pictureWidth(pictures[col - 3]));
    EXPECT_EQ(g.cell(0, col).backColor, 0);  // the layout grid has no groups
  }
  EXPECT_EQ(pictureWidth("X1BndsPic"), 335);
  EXPECT_EQ(pictureWidth("Style1Pic"), 290);
  EXPECT_TRUE(g.redraw());
  EXPECT_TRUE(logLines().empty());
}

// A table grid (gGridKind 1099) browsing table 7, "States", over ten rows. The props fake answers
// fields only for the same table id 7.
class TableHeaderTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    besideMapInfo();
    state.gGridKind = 1099;
    state.gTableId = 7;
    state.gBrowseTable = "States";
    state.gLayerCount = 10;
    props->tableId = 7;
  }
};

// Making table 7 mappable adds a fifth column, the object column, after Rowid and the three
// fields. Field widths are (characters + 2) × 85: State_Name gives 12 × 85. "Área" gives 6 × 85,
// so it counts four characters, not its five UTF-8 bytes.
TEST_F(TableHeaderTest, FieldsAreCaptionedByTheirNamesInTheBrowsedTable) {
  props->fields = {{"State_Name", "Char( 20)"}, {"Pop", "Integer"}, {"Área", "Float"}};
  mapper->mappableTable = 7;
  setTablecolatts();

  labelTablegrid();

  const FlexGrid& g = grid();
  EXPECT_EQ(g.cols(), 5);
  EXPECT_EQ(g.rows(), 11);
  EXPECT_EQ(g.rowHeight(0), 350);
  EXPECT_EQ(g.rowHeight(1), 250);
  EXPECT_EQ(g.rowHeight(10), 250);
  EXPECT_EQ(g.textMatrix(0, 0), "Rowid");
  EXPECT_EQ(state.gColWidths[0], 595);
  const char* names[] = {"State_Name", "Pop", "Área"};
  const int32_t widths[] = {12 * 85, 5 * 85, 6 * 85};  // (characters + 2) x 85
  for (int32_t col = 1; col <= 3; ++col) {
    SCOPED_TRACE(col);
    EXPECT_EQ(g.textMatrix(0, col), names[col - 1]);
    EXPECT_EQ(g.colWidth(col), widths[col - 1]);
    EXPECT_EQ(state.gColWidths[col], widths[col - 1]);
  }
  // The object column: its picture and stored width; the row loader sizes the column.
  EXPECT_EQ(g.cell(0, 4).picture, resourcePicture("Style1Pic"));
  EXPECT_EQ(g.cell(0, 4).pictureAlignment, 4);
  // The stored width 290 is pictureWidth("Style1Pic"), while the live width is left at 5.
  EXPECT_EQ(state.gColWidths[4], 290);
  EXPECT_EQ(g.colWidth(4), 5);
  EXPECT_TRUE(g.redraw());
  EXPECT_TRUE(logLines().empty());
}

// Seventy fields and no mappable table give 71 columns, Rowid plus one per field, with no object
// column. The last field, "F70", is three characters wide, so its width is 5 × 85.
TEST_F(TableHeaderTest, ATableWithMoreFieldsThanColumnSlotsShowsThemAll) {
  for (int i = 1; i <= 70; ++i) props->fields.push_back({"F" + std::to_string(i), "Integer"});
  setTablecolatts();

  labelTablegrid();

  EXPECT_EQ(grid().cols(), 71);
  EXPECT_EQ(grid().textMatrix(0, 70), "F70");
  EXPECT_EQ(state.gColWidths[70], 5 * 85);
  EXPECT_TRUE(logLines().empty());
}

// gColWidths[14] starts at 200 so the tests can tell whether Resize_RowCol stored a new width.
class ResizeRowColTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    besideMapInfo();
    grid().setRows(5);
    grid().setCols(20);
    state.gColWidths[14] = 200;
  }
  // The checked state of the Expand_Row menu item decides whether Resize_RowCol grows the row to
  // the sample.
  void expandRows(bool on) { form().findItem("Expand_Row")->setChecked(on); }
};

TEST_F(ResizeRowColTest, ExpandedRowsGrowToTheSample) {
  expandRows(true);
  Resize_RowCol(2, 14, 400, 500);  // layer 2 is row 3 beside MapInfo
  EXPECT_EQ(grid().rowHeight(3), 400);
  EXPECT_EQ(grid().colWidth(14), 500);
  EXPECT_EQ(state.gColWidths[14], 500);

  Resize_RowCol(2, 14, 300, 100);  // never shrinks
  EXPECT_EQ(grid().rowHeight(3), 400);
  EXPECT_EQ(grid().colWidth(14), 500);
}

// With Expand_Row unchecked, the row is reset to kDefaultRowHeight even from 600, the live column
// width becomes 350 whatever width was passed, and gColWidths keeps its earlier 200.
TEST_F(ResizeRowColTest, OtherwiseTheRowKeepsTheDefaultHeight) {
  expandRows(false);
  grid().setRowHeight(3, 600);
  Resize_RowCol(2, 14, 400, 500);
  EXPECT_EQ(grid().rowHeight(3), FlexGrid::kDefaultRowHeight);
  EXPECT_EQ(grid().colWidth(14), 350);
  EXPECT_EQ(state.gColWidths[14], 200);
}

}  // namespace
}  // namespace tessaly::testing
