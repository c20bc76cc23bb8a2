// The layout and table grids loaded from the simulated MapInfo through the real property
// objects: a layout's frames in the layout's paper units, a table's records in blocks of 200
// with each record in the row of its number, and the symbol catalog loaded whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/state.h"
#include "grid/cells.h"
#include "grid/services.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "sample_map_grid.h"
#include "standins/mapinfo/session.h"
#include "standins/mapinfo/transcript.h"

namespace tessaly::testing {
namespace {

using standins::mapinfo::Channel;
using standins::mapinfo::Injections;
using standins::mapinfo::OriginKind;

class LayoutTableLoadTest : public SampleMapGridTest {
 protected:
  void SetUp() override {
    SampleMapGridTest::SetUp();
    startSampleMap();
  }

  // A layout of `frames` frames of the sample map, the first 0.5 in from the page's corner,
  // loaded in centimetres.
  void loadLayout(int frames) {
    session().doStatements("Layout");
    session().doStatements("Set CoordSys Layout Units \"in\"");
    for (int k = 0; k < frames; ++k)
      session().doStatements("Create Frame (0.5," + std::to_string(0.5 + 3 * k) + ") (4.5," +
                             std::to_string(3.5 + 3 * k) + ") From Window 4101 FillFrame On");
    session().doStatements("Set CoordSys Earth");
    state.gGridKind = 3;
    state.gFrameTable = "Layout1";
    state.gBrowseTable = "Layout1";
    state.gBrowseMappable = true;
    state.gLayerCount = frames;
    state.gPaperUnits = "cm";
    setLayoutcolatts();
    labelLayoutgrid();
    session().transcript().clear();
    LoadLayoutGrid(false);
  }

  // A table of `records` records (Name "S1", "S2" ...), those of `deleted` deleted, shown in a
  // table grid of kind `kind` under `name`.
  void openTable(const std::string& name, int32_t records, const std::vector<int32_t>& deleted,
                 int16_t kind = 1099) {
    session().doStatements("Create Table \"" + name + "\" (Name Char(10), Size Integer) File \"" +
                           (folder() / name).string() + "\"");
    for (int32_t i = 1; i <= records; ++i)
      session().doStatements("Insert Into \"" + name + "\" (Name, Size) Values (\"S" +
                             std::to_string(i) + "\", " + std::to_string(i) + ")");
    for (int32_t id : deleted)
      session().doStatements("Delete From \"" + name + "\" Where rowid = " + std::to_string(id));
    state.gGridKind = kind;
    state.gBrowseTable = name;
    state.gFrameTable = name;
    state.gBrowseMappable = false;
    state.gTableId = std::stoi(session().eval("NumTables()"));
    state.gLayerCount = records;
    setTablecolatts();
    labelTablegrid();
    LoadTableGrid(false);
  }

  std::string cell(int32_t row, const char* column) {
    return grid().textMatrix(row, getcolnum(column));
  }
  // Row ids and names of rows first to last, "id name" each.
  std::vector<std::string> rowsOf(int32_t first, int32_t last) {
    std::vector<std::string> rows;
    for (int32_t r = first; r <= last; ++r)
      rows.push_back(grid().textMatrix(r, 0) + " " + grid().textMatrix(r, 1));
    return rows;
  }
};

TEST_F(LayoutTableLoadTest, LayoutFramesShowInThePaperUnits) {
  loadLayout(2);
  const auto dos = session().transcript().texts(Channel::Do, OriginKind::Program);
  ASSERT_FALSE(dos.empty());
  EXPECT_EQ(dos.front(), "Set coordsys layout units \"cm\"");
  ASSERT_EQ(grid().rows(), 3);
  const struct {
    int32_t row;
    const char* y1;
    const char* centreY;
  } rows[] = {{1, "1.27", "5.08"}, {2, "8.89", "12.7"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.row);
    EXPECT_EQ(cell(r.row, "frame number"), " " + std::to_string(r.row));
    EXPECT_EQ(cell(r.row, "frame type"), "Frame");
    EXPECT_EQ(cell(r.row, "window"), "States,Roads,Cities Map");
    EXPECT_EQ(cell(r.row, "x1"), "1.27");
    EXPECT_EQ(cell(r.row, "x2"), "11.43");
    EXPECT_EQ(cell(r.row, "y1"), r.y1);
    EXPECT_EQ(cell(r.row, "center x"), "6.35");
    EXPECT_EQ(cell(r.row, "center y"), r.centreY);
  }
  // The loader ends on the last frame, each fetched once for its row.
  EXPECT_EQ(state.gCurLayer, 2);
  EXPECT_TRUE(state.gGridReady);
  EXPECT_FALSE(state.gRowFetched);
  EXPECT_TRUE(logLines().empty()) << logLines().front();
}

TEST_F(LayoutTableLoadTest, LayoutWithoutFramesLeavesTheHeaderAndTheGridReady) {
  loadLayout(0);
  EXPECT_EQ(grid().rows(), 1);
  EXPECT_TRUE(state.gGridReady);
  EXPECT_TRUE(logLines().empty()) << logLines().front();
}

TEST_F(LayoutTableLoadTest, AnUnknownObjectTypeIsLoggedAndItsRowStillShown) {
  session().injections().answer(Channel::Eval, Injections::Match::Exact, "~vqtemp.obj", "Blob");
  loadLayout(1);
  EXPECT_EQ(logLines(), std::vector<std::string>{"\"Unknown object type Blob\""});
  EXPECT_EQ(cell(1, "frame type"), "Blob");
  EXPECT_EQ(cell(1, "frame number"), " 1");
}

// A statement MapInfo refuses ends either load with one log line under the loader's name, the
// default pointer and the grid's redraw back.
TEST_F(LayoutTableLoadTest, AFailedLoadIsLoggedUnderItsNameAndPutsThePointerAndRedrawBack) {
  struct Case {
    const char* what;
    const char* refused;  // the statement MapInfo refuses
    const char* logged;   // the log line's start
  } cases[] = {
      {"layout", "Set coordsys layout units \"cm\"", "\"From LoadLayoutGrid "},
      {"table", "Set Coordsys Earth", "\"From LoadTableGrid "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t from = logLines().size();
    session().injections().fail(Channel::Do, Injections::Match::Exact, c.refused, 1234,
                                "Injected refusal");
    if (std::string(c.what) == "layout")
      loadLayout(1);
    else
      openTable("Sites", 3, {});
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), from + 1);
    EXPECT_TRUE(lines.back().starts_with(c.logged)) << lines.back();
    EXPECT_NE(lines.back().find("Injected refusal"), std::string::npos) << lines.back();
    EXPECT_EQ(platform::controls::Forms::screenMousePointer(), platform::controls::kPointerDefault);
    EXPECT_TRUE(grid().redraw());
  }
}

TEST_F(LayoutTableLoadTest, ATableLoadsItsFirst200RecordsAndScrollingLoadsTheNextBlock) {
  openTable("Sites", 950, {});
  EXPECT_EQ(state.gRowsLoaded, 200);
  EXPECT_EQ(grid().rows(), 951);
  EXPECT_EQ(rowsOf(199, 201), (std::vector<std::string>{"199 S199", "200 S200", " "}));
  // The docked window's scroll handler at top row 150.
  LoadTableRows(state.gRowsLoaded + 1, 150 + 200);
  EXPECT_EQ(rowsOf(349, 351), (std::vector<std::string>{"349 S349", "350 S350", " "}));
  EXPECT_TRUE(logLines().empty()) << logLines().front();
}

// Grid row r shows record r: a deleted record keeps its row, whether it comes first, in the
// middle of a block or at a block's start, so that later blocks repeat no record.
TEST_F(LayoutTableLoadTest, DeletedRecordsKeepTheirOwnRows) {
  openTable("Sites", 450, {1, 2, 100, 101, 201, 300});
  EXPECT_EQ(rowsOf(1, 3), (std::vector<std::string>{"Deleted ", "Deleted ", "3 S3"}));
  EXPECT_EQ(rowsOf(99, 102),
            (std::vector<std::string>{"99 S99", "Deleted ", "Deleted ", "102 S102"}));
  EXPECT_EQ(rowsOf(200, 200), (std::vector<std::string>{"200 S200"}));
  LoadTableRows(201, 400);
  EXPECT_EQ(rowsOf(201, 202), (std::vector<std::string>{"Deleted ", "202 S202"}));
  EXPECT_EQ(rowsOf(299, 301), (std::vector<std::string>{"299 S299", "Deleted ", "301 S301"}));
  EXPECT_EQ(rowsOf(400, 401), (std::vector<std::string>{"400 S400", " "}));
  EXPECT_TRUE(logLines().empty()) << logLines().front();
}

TEST_F(LayoutTableLoadTest, ScrollingPastTheLastRecordStopsThere) {
  openTable("Sites", 230, {});
  LoadTableRows(201, 400);
  EXPECT_EQ(rowsOf(229, 230), (std::vector<std::string>{"229 S229", "230 S230"}));
  EXPECT_EQ(grid().rows(), 231);
}

TEST_F(LayoutTableLoadTest, TheSymbolCatalogLoadsWhole) {
  openTable("~vqSymCat", 250, {});
  EXPECT_EQ(state.gRowsLoaded, 250);
  EXPECT_EQ(rowsOf(250, 250), (std::vector<std::string>{"250 S250"}));
  EXPECT_EQ(grid().rowHeight(250), 400);
}

TEST_F(LayoutTableLoadTest, AReadOnlyTableIsGreyAndTakesNoEdit) {
  session().doStatements("Create Table \"Fixed\" (Name Char(10)) File \"" +
                         (folder() / "Fixed").string() + "\"");
  session().doStatements("Insert Into Fixed (Name) Values (\"A\")");
  session().doStatements("Commit Table Fixed");
  session().doStatements("Set Table Fixed ReadOnly");
  state.gGridKind = 1099;
  state.gBrowseTable = "Fixed";
  state.gFrameTable = "Fixed";
  state.gTableId = std::stoi(session().eval("NumTables()"));
  state.gLayerCount = 1;
  setTablecolatts();
  labelTablegrid();
  LoadTableGrid(false);
  EXPECT_EQ(grid().cell(1, 1).backColor, kCellGrey);
  EXPECT_FALSE(cellEnabled(0, 1));
  EXPECT_EQ(grid().textMatrix(1, 1), "A");
}

}  // namespace
}  // namespace tessaly::testing
