// A table is what the user points at, found when a command acts: the table operations after
// MapInfo's table numbers moved (a table before closed in the tree or in MapInfo, packed in
// MapInfo), the tree's nodes after tables closed, opened, renamed or reopened from another
// folder in MapInfo between two clicks, the grid's own table known by its name and file, and
// the commands that used to do nothing without a word.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "catalogs/services.h"
#include "catalogs/tree_nodes.h"
#include "core/codes.h"
#include "core/state.h"
#include "grid/services.h"
#include "model/mi_props.h"
#include "model/property_classes.h"
#include "picked_tables_test.h"
#include "platform/automation/variant.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/input.h"
#include "platform/controls/menu.h"
#include "platform/controls/treeview.h"

namespace tessaly::testing {
namespace {

using platform::Variant;
using platform::controls::EventArgs;
using platform::controls::Node;
using Texts = std::vector<std::string>;

class TablesFollow : public PickedTablesTest {
 protected:
  void dblClick(Node& n) {
    click(n);
    EventArgs none;
    window().raise("TV1_DblClick", none);
  }
  // The captions of the menu a right click on the node opens.
  Texts rightClickMenu(Node& n) {
    Texts shown;
    thenUser("the menu is read and closed", [&] {
      shown = platform::controls::headlessPopups().visibleCaptions();
      platform::controls::headlessPopups().dismiss();
    });
    click(n, platform::controls::kRightButton);
    return shown;
  }
  // The statements since `from` that name the table, but the reads of its metadata a rebuild
  // of the tree makes.
  Texts sentNaming(size_t from, const std::string& table) {
    Texts out;
    for (const std::string& d : dosSince(from)) {
      if (d.starts_with("Metadata ") || d.starts_with("MetaData ")) continue;
      if (d.find(" " + table + " ") != std::string::npos ||
          d.find("\"" + table + "\"") != std::string::npos ||
          d.find(" " + table + ")") != std::string::npos)
        out.push_back(d);
    }
    return out;
  }
  // A copy of a sample table in `dir` under `name`, opened; answers its .tab path.
  std::string openCopy(const std::string& table, const std::string& name,
                       const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    const std::string path = (dir / (name + ".tab")).string();
    session().doStatements("Commit Table " + table + " As \"" + path + "\"");
    session().doStatements("Open Table \"" + path + "\" As " + name);
    return path;
  }
  int rows(const std::string& table) {
    return std::stoi(session().eval("TableInfo(" + table + ", 8)"));
  }
  static std::string bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  Texts tableNodes() {
    Texts out;
    for (const Node* c : node("Tables").childNodes()) out.push_back(c->text());
    return out;
  }
};

// --- Table operations after MapInfo's table numbers moved ---

// How MapInfo's numbers moved between the load of StatesB into the grid and the right click on
// RoadsB (opened after it): every way moves RoadsB onto the number StatesB had.
enum class Shift { kClosedInTree, kClosedInMapInfo, kPackedInMapInfo, kGridTablePackedInMapInfo };

struct ShiftCase {
  const char* name;
  const char* item;
  Shift shift;
  std::vector<std::pair<std::string, std::string>> answers;  // text, prompt
  std::string head;                                         // the statement looked for
  std::string expected;                                     // how it starts
};

const ShiftCase kShiftCases[] = {
    {"PackAfterTreeClose", "Tables_Pack_Selected", Shift::kClosedInTree,
     {{"yes", "Table RoadsB is mapped."}}, "Pack table ", "Pack table RoadsB graphic data"},
    {"PackAfterMapInfoClose", "Tables_Pack_Selected", Shift::kClosedInMapInfo,
     {{"yes", "Table RoadsB is mapped."}}, "Pack table ", "Pack table RoadsB graphic data"},
    {"PackAfterMapInfoPack", "Tables_Pack_Selected", Shift::kPackedInMapInfo,
     {{"yes", "Table RoadsB is mapped."}}, "Pack table ", "Pack table RoadsB graphic data"},
    {"PackAfterGridTablePack", "Tables_Pack_Selected", Shift::kGridTablePackedInMapInfo,
     {{"yes", "Table RoadsB is mapped."}}, "Pack table ", "Pack table RoadsB graphic data"},
    {"AppendAfterTreeClose", "Table_Append_Selected", Shift::kClosedInTree,
     {{"ok", "An empty row was appended to table RoadsB"}}, "Insert into ",
     "Insert into RoadsB (Col1) Values (\"\")"},
    {"AppendAfterMapInfoClose", "Table_Append_Selected", Shift::kClosedInMapInfo,
     {{"ok", "An empty row was appended to table RoadsB"}}, "Insert into ",
     "Insert into RoadsB (Col1) Values (\"\")"},
    {"AppendAfterMapInfoPack", "Table_Append_Selected", Shift::kPackedInMapInfo,
     {{"ok", "An empty row was appended to table RoadsB"}}, "Insert into ",
     "Insert into RoadsB (Col1) Values (\"\")"},
    {"PackDefinitionAfterTreeClose", "Tables_pack_Definition", Shift::kClosedInTree,
     {{"no", "Confirm modification of table RoadsB"}}, "select  max(len(",
     "select  max(len(Name)) \"LName\" from RoadsB into ~vqtemp1 noselect"},
    {"PackDefinitionAfterMapInfoClose", "Tables_pack_Definition", Shift::kClosedInMapInfo,
     {{"no", "Confirm modification of table RoadsB"}}, "select  max(len(",
     "select  max(len(Name)) \"LName\" from RoadsB into ~vqtemp1 noselect"},
    {"SaveAfterTreeClose", "Table_Save_Selected", Shift::kClosedInTree, {}, "Commit Table ",
     "Commit Table \"RoadsB\""},
    {"SaveAfterMapInfoPack", "Table_Save_Selected", Shift::kPackedInMapInfo, {}, "Commit Table ",
     "Commit Table \"RoadsB\""},
    {"CloseAfterMapInfoClose", "Tables_close_selected", Shift::kClosedInMapInfo, {},
     "Close Table ", "Close Table \"RoadsB\" Interactive"},
};

class TablesFollowShift : public TablesFollow, public ::testing::WithParamInterface<ShiftCase> {};

// StatesB (a copy with a deleted row) is shown in the grid; MapInfo's numbers move; a right
// click on RoadsB (mapped) and the item: the statement names RoadsB, nothing names StatesB, and
// StatesB's files are as they were.
TEST_P(TablesFollowShift, TheStatementNamesTheRightClickedTable) {
  const ShiftCase& c = GetParam();
  whileShown([&] {
    const std::filesystem::path copies = folder() / "copies";
    openCopy("States", "StatesB", copies);
    session().doStatements("Delete from StatesB where rowid = 2");
    session().doStatements("Commit Table StatesB");
    openCopy("Roads", "RoadsB", copies);
    session().doStatements("Map From RoadsB");
    const std::string statesDat = bytes(copies / "StatesB.dat");
    buildtree();
    dblClick(child("Tables", "StatesB"));
    ASSERT_EQ(state.gBrowseTable, "StatesB");
    const std::string roadsBefore = session().eval("TableInfo(RoadsB, 2)");
    const std::string statesBefore = session().eval("TableInfo(StatesB, 2)");
    switch (c.shift) {
      case Shift::kClosedInTree:
        ASSERT_TRUE(rightClickAndChoose(child("Tables", "Cities"), "Tables_close_selected"));
        break;
      case Shift::kClosedInMapInfo:
        session().doStatements("Close Table Cities");
        break;
      case Shift::kPackedInMapInfo:
        session().doStatements("Pack Table Cities Graphic Data");
        break;
      case Shift::kGridTablePackedInMapInfo:
        session().doStatements("Map From StatesB");
        session().doStatements("Pack Table StatesB Graphic Data");
        break;
    }
    ASSERT_NE(session().eval("TableInfo(RoadsB, 2)"), roadsBefore) << "the numbers moved";
    if (c.shift != Shift::kGridTablePackedInMapInfo) {
      ASSERT_EQ(session().eval("TableInfo(RoadsB, 2)"), statesBefore);
    }
    for (const auto& [text, prompt] : c.answers) answer(text, prompt);
    const size_t from = programDos().size();
    ASSERT_TRUE(rightClickAndChoose(child("Tables", "RoadsB"), c.item));
    const Texts got = sent(from, c.head);
    ASSERT_EQ(got.size(), 1u) << ::testing::PrintToString(dosSince(from));
    EXPECT_EQ(got.front(), c.expected);
    EXPECT_EQ(sentNaming(from, "StatesB"), Texts{}) << c.name;
    if (c.shift != Shift::kGridTablePackedInMapInfo) {
      EXPECT_EQ(rows("StatesB"), 6);
      EXPECT_EQ(bytes(copies / "StatesB.dat"), statesDat);
    }
    if (!c.answers.empty()) {
      ASSERT_FALSE(prompts().empty());
      EXPECT_NE(prompts().back().find(c.answers.back().second), std::string::npos)
          << prompts().back();
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Cases, TablesFollowShift, ::testing::ValuesIn(kShiftCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The pack question names each map that loses the table; the insert question too.
TEST_F(TablesFollow, PackAndInsertQuestionsNameEveryMapThatLosesTheTable) {
  whileShown([&] {
    const std::string first = session().eval("WindowInfo(FrontWindow(), 1)");
    session().doStatements("Map From Roads");
    const std::string second = session().eval("WindowInfo(FrontWindow(), 1)");
    ASSERT_NE(first, second);
    // Each map named once, in MapInfo's window order.
    const auto namesBoth = [&](const std::string& prompt) {
      const std::string a = "\"" + first + "\"", b = "\"" + second + "\"";
      return prompt.find("the maps ") != std::string::npos &&
             (prompt.find(a + " and " + b) != std::string::npos ||
              prompt.find(b + " and " + a) != std::string::npos);
    };
    answer("no", "Packing the table will drop it from the maps ");
    const size_t from = programDos().size();
    ASSERT_TRUE(rightClickAndChoose(child("Tables", "Roads"), "Tables_Pack_Selected"));
    EXPECT_TRUE(sent(from, "Pack table").empty());
    ASSERT_FALSE(prompts().empty());
    EXPECT_TRUE(namesBoth(prompts().back())) << prompts().back();

    dblClick(child("Tables", "Roads"));
    selectgridrows({1});
    answer("no", "The pack drops it from the maps ");
    insertrowclick();
    EXPECT_TRUE(namesBoth(prompts().back())) << prompts().back();
    EXPECT_TRUE(sent(from, "Pack table").empty());
  });
}

// --- The tree follows MapInfo ---

// Closed in MapInfo, the first table takes the tree's keys out of step: the double-click on
// Roads shows Roads, and a delete in the grid lands in Roads.
TEST_F(TablesFollow, DoubleClickAfterACloseInMapInfoShowsTheTablePointedAt) {
  whileShown([&] {
    buildtree();
    const Texts citiesBefore = {session().eval("Cities.Name")};
    session().doStatements("Close Table States");
    dblClick(child("Tables", "Roads"));
    EXPECT_EQ(state.gBrowseTable, "Roads");
    EXPECT_EQ(state.gGridKind, kTableGrid);
    EXPECT_EQ(session().eval("TableInfo(" + std::to_string(state.gTableId) + ", 1)"), "Roads");
    session().doStatements("Fetch rec 1 from Roads");
    EXPECT_EQ(grid().textMatrix(1, 1), session().eval("Roads.Name"));
    EXPECT_EQ(tableNodes(), (Texts{"Roads", "Cities"})) << "the tree follows MapInfo";

    const int citiesRows = rows("Cities");
    selectgridrows({2});
    deleterowclick();
    session().doStatements("Select * from Roads where rowid = 2 into ~probe noselect");
    EXPECT_EQ(session().eval("TableInfo(~probe, 8)"), "0") << "row 2 of Roads deleted";
    session().doStatements("Select * from Cities into ~probe2 noselect");
    EXPECT_EQ(session().eval("TableInfo(~probe2, 8)"), std::to_string(citiesRows));
  });
}

// Between two clicks MapInfo closes, opens, renames and reopens tables: a click anywhere shows
// them as MapInfo holds them, keeping what was expanded; a click on a node whose table is gone
// says so and acts on nothing.
TEST_F(TablesFollow, TreeFollowsTablesChangedInMapInfoAndAGoneTableSaysSo) {
  whileShown([&] {
    buildtree();
    node("Tables").setExpanded(true);
    session().doStatements("Close Table Cities");
    session().doStatements("Open Table \"" + std::string(TESSALY_SAMPLE_DIR) + "/Rivers.tab\"");
    Node& cities = child("Tables", "Cities");
    answer("ok", "Table Cities is no longer open in MapInfo");
    const size_t from = programDos().size();
    click(cities, platform::controls::kRightButton);
    EXPECT_EQ(prompts().back(), "Table Cities is no longer open in MapInfo");
    EXPECT_EQ(tableNodes(), (Texts{"States", "Roads", "Rivers"}));
    EXPECT_TRUE(node("Tables").expanded());
    EXPECT_TRUE(sentNaming(from, "Cities").empty());

    // A rename in MapInfo: the node of the old name is gone, the new name shows.
    session().doStatements("Commit Table Rivers As \"" + (folder() / "Rivers2.tab").string() + "\"");
    session().doStatements("Open Table \"" + (folder() / "Rivers2.tab").string() + "\"");
    session().doStatements("Rename Table Rivers2 To Creeks");
    click(node("Tables"));
    EXPECT_EQ(tableNodes(), (Texts{"States", "Roads", "Rivers", "Creeks"}));

    // A map opened in MapInfo shows before a menu opens.
    session().doStatements("Map From Rivers");
    thenUser("the menu is read and closed", [] { platform::controls::headlessPopups().dismiss(); });
    click(child("Tables", "Roads"), platform::controls::kRightButton);
    int maps = 0;
    for (const Node* top : tv().nodes().roots())
      if (top->key().starts_with("K")) ++maps;
    EXPECT_EQ(std::to_string(maps), session().eval("NumWindows()"));
    EXPECT_EQ(state.gBrowseTable, "Roads");
  });
}

// Two tables of one name in two folders, one after the other: the grid's own table is the
// file it loaded. Reopened from another folder under the same name, the grid's commands and the
// old node do not act on the other file.
TEST_F(TablesFollow, ATableOfTheSameNameFromAnotherFolderIsNotTheGridsTable) {
  whileShown([&] {
    const std::string first = openCopy("Roads", "Lanes", folder() / "one");
    session().doStatements("Close Table Lanes");
    const std::string second = openCopy("Cities", "Lanes", folder() / "two");
    session().doStatements("Close Table Lanes");
    session().doStatements("Open Table \"" + first + "\" As Lanes");
    buildtree();
    dblClick(child("Tables", "Lanes"));
    ASSERT_EQ(state.gBrowseTable, "Lanes");
    session().doStatements("Close Table Lanes");
    session().doStatements("Open Table \"" + second + "\" As Lanes");
    const int secondRows = rows("Lanes");

    answer("ok", "Table Lanes open in MapInfo is now another table's file");
    const size_t from = programDos().size();
    AppendRowClick();
    EXPECT_TRUE(sent(from, "Insert into").empty());
    EXPECT_EQ(rows("Lanes"), secondRows);
    EXPECT_EQ(prompts().back(), "Table Lanes open in MapInfo is now another table's file");

    greyGridWhenGone();
    EXPECT_FALSE(grid().enabled());
  });
}

// Two tables whose names begin alike, opened in either order: a double-click on each shows
// that table, and neither is taken for the other.
TEST_F(TablesFollow, TablesWhoseNamesBeginAlikeAreEachTheirOwn) {
  whileShown([&] {
    const std::string latin = openCopy("Roads", "Latin", folder() / "one");
    const std::string copy = openCopy("Cities", "LatinCopy", folder() / "two");
    for (const Texts& order : {Texts{"Latin", "LatinCopy"}, Texts{"LatinCopy", "Latin"}}) {
      SCOPED_TRACE(order.front() + " opened first");
      session().doStatements("Close Table Latin Close Table LatinCopy");
      for (const std::string& name : order)
        session().doStatements("Open Table \"" + (name == "Latin" ? latin : copy) + "\" As " +
                               name);
      buildtree();
      for (const std::string& name : {order.back(), order.front()}) {
        const Texts before = prompts();
        dblClick(child("Tables", name));
        EXPECT_EQ(prompts(), before) << name;
        EXPECT_EQ(state.gBrowseTable, name);
        EXPECT_EQ(state.gGridKind, kTableGrid) << name;
        EXPECT_EQ(session().eval("TableInfo(" + std::to_string(state.gTableId) + ", 1)"), name);
        EXPECT_EQ(grid().rows() - 1, rows(name)) << name;
      }
      EXPECT_EQ(tableNodes(), (Texts{"States", "Roads", "Cities", order[0], order[1]}));
    }
  });
}

// MapInfo's own query table of a selection is closed once the selection's rows are read; a
// query the user named, whose name begins as MapInfo's do, stays open.
TEST_F(TablesFollow, ReadingTheSelectionClosesOnlyMapInfosOwnQuery) {
  whileShown([&] {
    state.gFrameTable = "States";
    state.gGridKind = kTableGrid;
    session().doStatements("Select * From States Where RowId < 3 Into QueryPlans");
    size_t from = programDos().size();
    EXPECT_EQ(boundMIProps().SelectionRows(), 2);
    EXPECT_EQ(sent(from, "Close table"), Texts{});
    EXPECT_EQ(session().eval("TableInfo(QueryPlans, 8)"), "2");

    session().doStatements("Select * From States Where RowId < 4");
    const std::string query = session().eval("SelectionInfo(2)");
    from = programDos().size();
    EXPECT_EQ(boundMIProps().SelectionRows(), 3);
    EXPECT_EQ(sent(from, "Close table"), Texts{"Close table " + query});
    EXPECT_EQ(session().eval("TableInfo(QueryPlans, 8)"), "2");
  });
}

// --- Commands that say what they did ---

// "Open selected tables" is not offered on an open table; on a catalog entry whose table is
// open already, it says so.
TEST_F(TablesFollow, OpenSelectedTablesOnAnOpenTableIsNotOfferedOrTells) {
  whileShown([&] {
    writeSampleCatalog();
    buildtablecatalog(true);
    const Texts menu = rightClickMenu(child("Tables", "Roads"));
    EXPECT_EQ(std::count(menu.begin(), menu.end(), "Open selected tables"), 0)
        << ::testing::PrintToString(menu);
    answer("ok", "Table Roads is already open in MapInfo");
    const size_t from = programDos().size();
    ASSERT_TRUE(rightClickAndChoose(child("Catalog", "Roads"), "Tables_Open_Selected"));
    EXPECT_TRUE(sent(from, "Open table").empty());
    ASSERT_FALSE(prompts().empty());
    EXPECT_EQ(prompts().back(), "Table Roads is already open in MapInfo");
  });
}

// With the metadata view in the grid, "Append table row" of the tree's menu appends to the
// table and says so; the grid's own item appends a metadata row. The "No metadata" box points
// at the grid's item.
TEST_F(TablesFollow, AppendFromTheTreeBesideTheMetadataViewSaysWhichTableGotTheRecord) {
  whileShown([&] {
    answer("ok", "Right click in the metadata grid and 'Append table row' to add meta data");
    ASSERT_TRUE(rightClickAndChoose(child("Tables", "States"), "tables_meta_selected"));
    ASSERT_EQ(state.gGridKind, kMetadataGrid);
    const int before = rows("States");
    answer("ok", "An empty row was appended to table States (row " + std::to_string(before + 1) +
                     ")");
    size_t from = programDos().size();
    ASSERT_TRUE(rightClickAndChoose(child("Tables", "States"), "Table_Append_Selected"));
    EXPECT_EQ(sent(from, "Insert into "), Texts{"Insert into States (Col1) Values (\"\")"});
    EXPECT_EQ(rows("States"), before + 1);
    EXPECT_EQ(prompts().back(),
              "An empty row was appended to table States (row " + std::to_string(before + 1) +
                  ")");

    // The view's own item, from the grid's menu.
    dblClick(child("Tables", "States"));
    answer("ok", "No metadata for States");
    ASSERT_TRUE(rightClickAndChoose(child("Tables", "States"), "tables_meta_selected"));
    from = programDos().size();
    window().call("Add_Layer_Click");
    EXPECT_EQ(sent(from, "Insert into "), Texts{"Insert into ~vqStatesMeta (Col1) Values (\"\")"});
  });
}

}  // namespace
}  // namespace tessaly::testing
