// Closing, committing and shading the tables picked in the tree: the statements in tree order,
// MapInfo's question before an edited table closes, a refused commit shown and ending the walk,
// the tree rebuilt, the grid greyed when its table closed, and the shading entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalogs/services.h"
#include "core/state.h"
#include "picked_tables_test.h"
#include "platform/automation/variant.h"
#include "platform/controls/treeview.h"

namespace tessaly::testing {
namespace {

using Texts = std::vector<std::string>;

class ClosePickedTables : public PickedTablesTest {
 protected:
  Texts tablesShown() {
    Texts names;
    for (const auto* n : node("Tables").childNodes()) names.push_back(n->text());
    return names;
  }
  // The statements since `from` that name a table's close or commit.
  Texts closesAndCommits(size_t from) {
    Texts out;
    for (const std::string& d : dosSince(from))
      if (d.starts_with("Close Table \"") || d.starts_with("Commit Table \"")) out.push_back(d);
    return out;
  }
};

TEST_F(ClosePickedTables, ClosesInTreeOrderAskingAboutEditedTables) {
  whileShown([&] {
    // Cities in the grid: its close greys the grid.
    tv().setSelectedItem(&child("Tables", "Cities"));
    tv1_dblclick();
    ASSERT_TRUE(grid().enabled());
    session().doStatements("Update Roads Set Name = \"Edited\" where rowid = 1");
    pickUnder("Tables", {"Cities", "Roads"});
    answer("cancel", "Do you want to save the changes to Roads?");
    const size_t from = programDos().size();
    TablesCloseSelected();
    EXPECT_EQ(closesAndCommits(from),
              (Texts{"Close Table \"Roads\" Interactive", "Close Table \"Cities\" Interactive"}));
    EXPECT_TRUE(open("Roads"));
    EXPECT_FALSE(open("Cities"));
    EXPECT_EQ(tablesShown(), (Texts{"States", "Roads"}));
    EXPECT_TRUE(node("Tables").expanded());
    EXPECT_FALSE(grid().enabled());
    EXPECT_TRUE(session().progressBars());
  });
}

// A refused commit is shown with MapInfo's message and the table's name and ends the walk; the
// tables before it stay committed.
TEST_F(ClosePickedTables, RefusedCommitIsToldAndEndsTheWalk) {
  whileShown([&] {
    for (const char* table : {"States", "Roads", "Cities"})
      session().doStatements(std::string("Update ") + table + " Set Name = \"Edited\" where rowid = 1");
    session().doStatements("set table \"Roads\" Readonly ");
    pickUnder("Tables", {"States", "Roads", "Cities"});
    answer("ok", "Could not save table Roads");
    const size_t from = programDos().size();
    TableSaveSelected();
    EXPECT_EQ(closesAndCommits(from),
              (Texts{"Commit Table \"States\"", "Commit Table \"Roads\""}));
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_TRUE(prompts()[0].starts_with("Could not save table Roads:\r\n")) << prompts()[0];
    EXPECT_EQ(session().eval("TableInfo(States, 9)"), "F");
    EXPECT_EQ(session().eval("TableInfo(Cities, 9)"), "T");
    EXPECT_TRUE(session().progressBars());
    EXPECT_TRUE(node("Tables").expanded());
  });
}

// Saving or closing from the tree keeps what the tree showed: the map's node stays expanded and
// the node the user had selected stays selected, so nothing below moves under the pointer. The
// selected table is acted on with the picked ones, so a close keeps the selection on a node it
// does not close.
TEST_F(ClosePickedTables, SaveAndCloseKeepTheExpandedAndSelectedNodes) {
  whileShown([&] {
    platform::controls::Node* map = nullptr;
    for (platform::controls::Node* root : tv().nodes().roots())
      if (root->key().starts_with("K") && root->children() > 0) map = root;
    ASSERT_NE(map, nullptr);
    const std::string mapKey = map->key();
    const std::string mapText = map->text();
    struct Case {
      const char* what;
      void (*run)();
      bool selectMap;  // else the States table
    } cases[] = {{"save", &TableSaveSelected, false}, {"close", &TablesCloseSelected, true}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      map = &node(mapKey);
      map->setExpanded(true);
      pickUnder("Tables", {"Roads"});
      tv().setSelectedItem(c.selectMap ? map : &child("Tables", "States"));
      c.run();
      EXPECT_TRUE(node(mapKey).expanded());
      ASSERT_NE(tv().selectedItem(), nullptr);
      EXPECT_EQ(tv().selectedItem()->text(), c.selectMap ? mapText : std::string("States"));
      EXPECT_TRUE(node("Tables").expanded());
    }
    EXPECT_EQ(session().eval("TableInfo(States, 1)"), "States");
  });
}

TEST_F(ClosePickedTables, NoOpenTablesIsTold) {
  whileShown([&] {
    session().doStatements("Close All");
    buildtree();
    for (auto* run : {&TablesCloseSelected, &TableSaveSelected}) {
      answer("ok", "no Table entries");
      tv().setSelectedItem(&node("Tables"));
      run();
    }
    EXPECT_EQ(prompts(), (Texts{"no Table entries", "no Table entries"}));
    EXPECT_TRUE(session().progressBars());
  });
}

// Each picked open table goes to the shading, one after the other; a pick that names no open
// table does not.
TEST_F(ClosePickedTables, ShadingTakesEachPickedOpenTable) {
  whileShown([&] {
    pickUnder("Tables", {"States", "Cities"});
    child("Tables", "Cities").setText("Gone");
    TablesShadeSelected();
    Texts copies;
    for (const std::string& text : programDos())
      if (text.starts_with("Commit table ") && text.find(" as ") != std::string::npos)
        copies.push_back(text.substr(0, text.find(" as ")));
    EXPECT_EQ(copies, (Texts{"Commit table States"}));
    EXPECT_TRUE(session().progressBars());
  });
}

}  // namespace
}  // namespace tessaly::testing
