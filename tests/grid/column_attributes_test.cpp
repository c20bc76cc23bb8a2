// The column attribute tables of each grid kind: names, flag words, groups and tooltips of the
// layer grid on both hosts, the layout grid, and the table-like grids however wide.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "grid/services.h"
#include "grid_test.h"
#include "core/state.h"

namespace tessaly::testing {
namespace {

// Each group head's tooltip ends with this hint; since it starts with a space, "Layer visibile? "
// + kHint holds two spaces and "Zoom layer?" + kHint only one, and the set-up's tips must match
// that spacing exactly.
const std::string kHint = " [Double click header to expand/collapse group]";

// One expected layer-grid column, indexed both ways: by its MapX position and by its MapInfo
// position. The head column of its group is always given by MapX index and is translated for
// MapInfo by mapInfoIndex.
struct Column {
  int16_t mapx;
  int16_t mapinfo;  // -1: no column beside MapInfo
  const char* name;
  int16_t flag;
  int16_t headMapX;  // 0: in no group
  // 1 to 7 on a group's head column only; members and ungrouped columns carry 0.
  int16_t groupNo;
  std::string tip;  // "{unit}" stands for the map's unit name
};

// The layer grid's 39 columns, indexes 0 to 38, in MapX order. Only "label dataset" lacks a
// MapInfo index, which leaves 38 columns beside MapInfo.
const Column kLayerColumns[] = {
    {0, 0, "layer", 32, 0, 0, "Layer name"},
    {1, 1, "order", 16, 0, 0, "Layer order - drag cell to move layer(s)"},
    {2, 2, "group", 1032, 0, 0,
     "Layer group - right click sets new group; Double click LAYER to collapse/expand a group"},
    {3, 3, "visible", 1, 3, 1, "Layer visibile? " + kHint},
    {4, 4, "show nodes", 1, 3, 0, "Show region and line nodes"},
    {5, 5, "show directions", 1, 3, 0, "Show line directions"},
    {6, 6, "show centroids", 1, 3, 0, "Show region centroids"},
    {7, 7, "selectable", 1, 0, 0, "Layer selectable?"},
    {8, 8, "editable", 1, 8, 2, "Editable " + kHint},
    {9, 9, "fastedit", 1, 8, 0, "Fastedit"},
    {10, 10, "undo", 1, 8, 0, "Undo - Warning: table edits become permanent "},
    {11, 11, "readonly", 1, 8, 0, "Readonly - Warning: change is permanent for this session"},
    {12, 12, "autolabel", 1, 0, 0, "Autolabels?"},
    {13, 13, "type", 1040, 14, 0, "Layer feature type"},
    {14, 14, "style", 2, 14, 3, "Layer override style " + kHint},
    {15, 15, "override", 17, 14, 0, "Layer override sample"},
    {16, 16, "zoom layer", 1, 16, 4, "Zoom layer?" + kHint},
    {17, 17, "zoom min", 4, 16, 0, "Minimum zoom ({unit})"},
    {18, 18, "zoom max", 4, 16, 0, "Maximum zoom ({unit})"},
    {19, 19, "label properties", 129, 19, 5, "Label Style" + kHint},
    {20, -1, "label dataset", 1072, 19, 0, "Label data set"},
    {21, 20, "label field", 1056, 19, 0, "Label expression"},
    {22, 21, "label overlap", 1, 19, 0, "Allow overlapping labels?"},
    {23, 22, "label duplicate", 1, 19, 0, "Allow duplicate labels?"},
    {24, 23, "label partial", 1, 19, 0, "Label partial segments?"},
    {25, 24, "label count", 4, 19, 0, "Label count - maximum"},
    {26, 25, "label orient", 1, 19, 0, "Label position relative to object"},
    {27, 26, "label rotate", 1, 19, 0, "Rotate label with line"},
    {28, 27, "label offset", 4, 19, 0, "Label offset from object (points)"},
    {29, 28, "label line", 1, 19, 0, "Label line?"},
    {30, 29, "label line style", 1, 19, 0, "Label line style"},
    {31, 30, "label zoom", 1, 19, 0, "Label visibility "},
    {32, 31, "label zoom min", 4, 19, 0, "Label minimum zoom ({unit})"},
    {33, 32, "label zoom max", 4, 19, 0, "Label maximum zoom ({unit})"},
    {34, 33, "info", 20, 34, 6, "Feature count " + kHint},
    {35, 34, "table path", 24, 34, 0, "Table path"},
    {36, 35, "coordsys", 24, 34, 0, "Table Coordsys"},
    {37, 36, "user info", 32, 37, 7,
     "Pick from attribute list(Enter to clear; Dbl Clk to update result column)"},
    {38, 37, "user eval", 24, 37, 0, "Evaluated user attribute"},
};

// Beside MapInfo every index from the label field on is one lower.
int16_t mapInfoIndex(int16_t mapx) {
  // For example, "label field" is 21 under MapX and 20 beside MapInfo. Head 19 stays 19, while
  // heads 34 and 37 become 33 and 36; head 0, meaning no group, stays 0.
  return mapx > 20 ? mapx - 1 : mapx;
}

std::string withUnit(std::string tip, const std::string& unit) {
  // Only the first "{unit}" (6 characters) is replaced, and each tip holds at most one. With "km",
  // "Minimum zoom ({unit})" becomes "Minimum zoom (km)"; a tip without the marker passes
  // unchanged.
  if (const size_t at = tip.find("{unit}"); at != std::string::npos) tip.replace(at, 6, unit);
  return tip;
}

// The parameter picks the host: false runs the layer grid on MapX, true beside MapInfo. Each test
// runs once per host.
class LayerColumnsTest : public GridTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    if (GetParam())
      besideMapInfo();
    else
      forMapX();
  }
  bool mapInfo() const { return GetParam(); }
  // The map's unit name in the zoom tooltips: MapInfo's own abbreviation, or the MapX code's
  // name.
  std::string unit() const { return mapInfo() ? "km" : "Kilometer"; }
};

TEST_P(LayerColumnsTest, EveryColumnHasItsNameFlagGroupAndTooltip) {
  setMapcolatts();

  // 39 columns on MapX and 38 beside MapInfo, the difference being the label dataset column.
  EXPECT_EQ(state.gColCount, mapInfo() ? 38 : 39);
  for (const Column& column : kLayerColumns) {
    const int16_t col = mapInfo() ? column.mapinfo : column.mapx;
    // Beside MapInfo this skips "label dataset", whose MapInfo index is -1.
    if (col < 0) continue;
    SCOPED_TRACE(column.name);
    const int16_t head = mapInfo() ? mapInfoIndex(column.headMapX) : column.headMapX;
    // The set-up leaves column 0's name empty, so only columns past 0 are compared with their
    // keyword.
    EXPECT_EQ(state.gColNames[col], col > 0 ? column.name : "");
    EXPECT_EQ(state.gColFlags[col], column.flag);
    EXPECT_EQ(state.gColGroup[col], head);
    EXPECT_EQ(state.gColGroupNo[col], column.groupNo);
    EXPECT_EQ(state.gColTips[col], withUnit(column.tip, unit()));
  }
  EXPECT_TRUE(logLines().empty());
}

TEST_P(LayerColumnsTest, TheMapUnitIsReadOncePerZoomTooltip) {
  setMapcolatts();
  // The unit appears in four tooltips (zoom min, zoom max, label zoom min, label zoom max), and
  // each reads the map's unit once, giving 4 reads.
  EXPECT_EQ(mapper->unitReads, 4);
}

TEST_P(LayerColumnsTest, ALayerGridAfterAWideTableGridKeepsNoTableFlagOrGroup) {
  // A 45-field table grid runs first, so every slot the layer grid will use starts with the
  // table's flag 8 and "Integer" tips. This checks that the layer set-up overwrites them all.
  props->tableId = 4;
  for (int i = 1; i <= 45; ++i) props->fields.push_back({"F" + std::to_string(i), "Integer"});
  state.gTableId = 4;
  setTablecolatts();
  ASSERT_EQ(state.gColCount, 45);

  setMapcolatts();

  for (int16_t col = 0; col < state.gColCount; ++col) {
    SCOPED_TRACE(col);
    EXPECT_NE(state.gColFlags[col], 8);
    EXPECT_NE(state.gColTips[col], "Integer");
  }
  // The slot just past the last column is cleared too; those beyond keep the table's.
  EXPECT_EQ(state.gColTips[state.gColCount], "");
  // On either host slot 40 lies past the single cleared slot (39 on MapX, 38 beside MapInfo), so
  // it still holds the table's tip.
  EXPECT_EQ(state.gColTips[40], "Integer");
}

// The scripting guide's table of the layer grid's column keywords: a row a column, in the
// grid's order, with the group it belongs to and whether it starts folded.
struct KeywordRow {
  std::string keyword, group;
  bool folded = false;
  // Defaulted equality lets EXPECT_EQ compare whole vectors of rows. PrintTo below makes a
  // mismatch print each row as "keyword | group | folded/shown".
  bool operator==(const KeywordRow&) const = default;
  friend void PrintTo(const KeywordRow& r, std::ostream* os) {
    *os << r.keyword << " | " << r.group << " | " << (r.folded ? "folded" : "shown");
  }
};

// Reads the scripting guide from the build's docs folder and keeps only the table rows under the
// exact heading "### Column keywords". A missing file gives an empty vector.
std::vector<KeywordRow> guideKeywordRows() {
  std::ifstream guide(std::string(TESSALY_DOCS_DIR) + "/scripting.md");
  std::vector<KeywordRow> rows;
  bool inTable = false;
  // The text between the first pair of backticks of a cell ("" for none).
  const auto quoted = [](const std::string& cell) {
    // With no backtick, open is npos and open + 1 wraps to 0; the second find then also fails, so
    // the result is "". For the cell " `zoom min` " the result is "zoom min".
    const size_t open = cell.find('`'), close = cell.find('`', open + 1);
    return close == std::string::npos ? std::string() : cell.substr(open + 1, close - open - 1);
  };
  for (std::string line; std::getline(guide, line);) {
    // Every "### " heading resets the flag, so the table ends at the next heading. Only that one
    // exact heading turns it on.
    if (line.starts_with("### ")) inTable = line == "### Column keywords";
    if (!inTable || !line.starts_with("| `")) continue;
    std::vector<std::string> cells;
    // Cells are split at each '|' after the leading one, and text after the last bar is dropped.
    // "| `a` | `b` | folded |" gives " `a` ", " `b` " and " folded ".
    for (size_t at = 1, bar; (bar = line.find('|', at)) != std::string::npos; at = bar + 1)
      cells.push_back(line.substr(at, bar - at));
    // Table rows with more or fewer than three cells are not keyword rows and are skipped.
    if (cells.size() != 3) continue;
    rows.push_back(
        {quoted(cells[0]), quoted(cells[1]), cells[2].find("folded") != std::string::npos});
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Hosts, LayerColumnsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "MapInfo" : "MapX"; });

class ColumnAttributesTest : public GridTest {};

TEST_F(ColumnAttributesTest, TheScriptingGuideListsEveryColumnWithItsGroupAndFold) {
  forMapX();
  setMapcolatts();
  std::vector<KeywordRow> columns;
  for (int16_t col = 0; col < state.gColCount; ++col) {
    const int16_t head = state.gColGroup[col];
    // Column 0 is named "layer" because the set-up leaves it empty. A column's group is its head's
    // keyword, and only members (head non-zero and not the column itself) count as folded. For
    // example, "zoom min" under head 16 gives group "zoom layer", folded.
    columns.push_back({col == 0 ? "layer" : state.gColNames[col],
                       head == 0 ? "" : state.gColNames[head], head != 0 && head != col});
  }
  EXPECT_EQ(guideKeywordRows(), columns);
}

TEST_F(ColumnAttributesTest, MapXUnitCodesAreNamedAndMapInfoUnitsPassUnchanged) {
  forMapX();
  // A MapX unit code is turned into a unit name for the tooltips, whereas the MapInfo unit string
  // goes in as given.
  mapper->mapXUnit = 13;
  setMapcolatts();
  EXPECT_EQ(state.gColTips[17], "Minimum zoom (Degree)");
  EXPECT_EQ(state.gColTips[33], "Label maximum zoom (Degree)");

  // Switching host and re-running the set-up rewrites the tips at MapInfo indexes: zoom max stays
  // 18, while label zoom min moves from 32 to 31.
  besideMapInfo();
  mapper->mapInfoUnit = "mi";
  setMapcolatts();
  EXPECT_EQ(state.gColTips[18], "Maximum zoom (mi)");
  EXPECT_EQ(state.gColTips[31], "Label minimum zoom (mi)");
}

TEST_F(ColumnAttributesTest, WithoutAMapTheSetUpLogsAndKeepsWhatItFilled) {
  forMapX();
  // Without a mapper, the set-up stops at its first unit read. Column 16 is already filled, 17
  // gets no tip, 38 is never reached, and a single error line is logged.
  state.gMapper = nullptr;
  setMapcolatts();
  EXPECT_EQ(state.gColFlags[16], 1);  // zoom layer, before the first unit
  EXPECT_EQ(state.gColTips[17], "");  // zoom min needed the unit
  EXPECT_EQ(state.gColFlags[38], 0);  // never reached
  ASSERT_EQ(logLines().size(), 1u);
  // rfind with position 0 returns 0 only when the line starts with the prefix.
  EXPECT_EQ(logLines()[0].rfind("\"Error from setMapcolatts ", 0), 0u);
}

TEST_F(ColumnAttributesTest, TheLayoutGridHasElevenColumnsWithNoGroups) {
  struct Expect {
    int16_t col;
    const char* name;
    int16_t flag;
    const char* tip;
  };
  const Expect expected[] = {
      {1, "frame type", 16, "Object type"},
      {2, "window", 16, "Window name"},
      {3, "x1", 4, "Bounds - X1"},
      {4, "x2", 4, "Bounds - X2"},
      {5, "y1", 4, "Bounds - Y1"},
      {6, "y2", 4, "Bounds - Y2"},
      {7, "center x", 4, "Center - X"},
      {8, "center y", 4, "Center - Y"},
      {9, "fill frame", 1, "Fill frame with contents"},
      {10, "object style", 1, "Frame/object - Info and style"},
  };
  // The layer grid is filled first, so the layout set-up must clear its groups and leave column 0
  // as the layer grid left it.
  besideMapInfo();
  setMapcolatts();

  setLayoutcolatts();

  // Column 0 plus the ten columns listed above.
  EXPECT_EQ(state.gColCount, 11);
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(state.gColNames[e.col], e.name);
    EXPECT_EQ(state.gColFlags[e.col], e.flag);
    EXPECT_EQ(state.gColTips[e.col], e.tip);
  }
  // The loop includes slot 11, one past the last column, so groups must be cleared there as well.
  for (int16_t col = 0; col <= 11; ++col) {
    EXPECT_EQ(state.gColGroup[col], 0);
    EXPECT_EQ(state.gColGroupNo[col], 0);
  }
  EXPECT_EQ(state.gColTips[11], "");
  // Column 0 keeps the layer grid's name-column attributes.
  EXPECT_EQ(state.gColFlags[0], 32);
  EXPECT_EQ(state.gColTips[0], "Layer name");
}

TEST_F(ColumnAttributesTest, AMappableTableGetsAnObjectColumnAfterItsFields) {
  besideMapInfo();
  setMapcolatts();  // leaves group numbers in the low slots
  props->tableId = 7;
  props->fields = {{"Name", "Char( 20)"},
                   {"Pop", "Integer"},
                   {"Area", "Float"},
                   {"Code", "Smallint"},
                   {"Since", "Date"}};
  // Because the table is mappable, an object-type column follows the fields. It sits at index 6,
  // the value of gColCount (column 0 plus five fields).
  mapper->mappableTable = 7;
  state.gTableId = 7;
  state.gBrowseTable = "States";

  setTablecolatts();

  EXPECT_EQ(state.gColCount, 6);
  // Column 0's tip is the browsed table's name.
  EXPECT_EQ(state.gColTips[0], "States");
  for (int16_t col = 1; col <= 5; ++col) {
    SCOPED_TRACE(col);
    EXPECT_EQ(state.gColFlags[col], 8);
    EXPECT_EQ(state.gColNames[col], props->fields[col - 1].name);
    EXPECT_EQ(state.gColTips[col], props->fields[col - 1].type);
    EXPECT_EQ(state.gColGroup[col], 0);
    EXPECT_EQ(state.gColGroupNo[col], 0);
  }
  EXPECT_EQ(state.gColFlags[6], 1);
  EXPECT_EQ(state.gColTips[6], "Object type");
  EXPECT_EQ(state.gColGroup[6], 0);
}

TEST_F(ColumnAttributesTest, ATableWiderThanTheColumnSlotsShowsEveryField) {
  besideMapInfo();
  props->tableId = 3;
  // Sixty fields, so the flag and width vectors must grow to at least 62 slots: column 0, the 60
  // fields and the object column at 61.
  for (int i = 1; i <= 60; ++i) props->fields.push_back({"Col" + std::to_string(i), "Float"});
  mapper->mappableTable = 3;
  state.gTableId = 3;

  setTablecolatts();

  ASSERT_EQ(state.gColCount, 61);
  ASSERT_GE(state.gColFlags.size(), 62u);
  ASSERT_GE(state.gColWidths.size(), 62u);
  EXPECT_EQ(state.gColNames[60], "Col60");
  EXPECT_EQ(state.gColFlags[60], 8);
  EXPECT_EQ(state.gColFlags[61], 1);
  EXPECT_EQ(state.gColTips[61], "Object type");
  EXPECT_TRUE(logLines().empty());
}

TEST_F(ColumnAttributesTest, ATableGridFailureLogsUnderTheLayoutSetUpsName) {
  besideMapInfo();
  props->tableId = 3;
  // The current table id 9 differs from the properties' table 3, so the field count fails; the log
  // line carries the layout set-up's name.
  state.gTableId = 9;  // no such table: FieldCount fails
  setTablecolatts();
  ASSERT_EQ(logLines().size(), 1u);
  EXPECT_EQ(logLines()[0].rfind("\"Error from setLayoutcolatts ", 0), 0u);
}

}  // namespace
}  // namespace tessaly::testing
