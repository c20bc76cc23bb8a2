// The tree's Tables menu acts on the table the user right-clicked: each item chosen after a right
// click on a table that is not the browsed one, on a picked table among several, and on a table
// catalog entry, with the statements MapInfo received; the browsed table's number taken from its
// name when an operation starts; and the right click's picks as the tree shows them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "catalogs/services.h"
#include "catalogs/tree_nodes.h"
#include "core/codes.h"
#include "core/state.h"
#include "picked_tables_test.h"
#include "platform/automation/variant.h"
#include "platform/controls/input.h"
#include "platform/controls/menu.h"
#include "platform/controls/treeview.h"

namespace tessaly::testing {
namespace {

using platform::Variant;
using platform::controls::EventArgs;
using platform::controls::Node;
using Texts = std::vector<std::string>;

class TablesMenu : public PickedTablesTest {
 protected:
  Texts picked(const std::string& rootKey) {
    Texts out;
    for (const Node* c : node(rootKey).childNodes())
      if (isPicked(*c)) out.push_back(c->text());
    return out;
  }
};

// Where the right click lands and how the tree stood before it.
enum class Target { kNotBrowsed, kPickedAmongSeveral, kCatalogEntry };

struct MenuCase {
  const char* name;
  const char* item;
  Target target;
  std::vector<std::pair<std::string, std::string>> answers;  // text, prompt
  std::string head;                                         // the statements looked at
  Texts expected;                                           // how each of them starts
};

const MenuCase kMenuCases[] = {
    {"PackNotBrowsed", "Tables_Pack_Selected", Target::kNotBrowsed,
     {{"yes", "Table Cities is mapped"}}, "Pack table ", {"Pack table Cities graphic data"}},
    {"PackPicked", "Tables_Pack_Selected", Target::kPickedAmongSeveral,
     {{"yes", "Table Cities is mapped"}}, "Pack table ", {"Pack table Cities graphic data"}},
    {"PackEntry", "Tables_Pack_Selected", Target::kCatalogEntry,
     {{"yes", "Table Cities is mapped"}}, "Pack table ", {"Pack table Cities graphic data"}},
    {"PackDefinitionNotBrowsed", "Tables_pack_Definition", Target::kNotBrowsed,
     {{"no", "Confirm modification of table Cities"}}, "select  max(len(", {"select  max(len("}},
    {"PackDefinitionEntry", "Tables_pack_Definition", Target::kCatalogEntry,
     {{"no", "Confirm modification of table Cities"}}, "select  max(len(", {"select  max(len("}},
    {"AppendNotBrowsed", "Table_Append_Selected", Target::kNotBrowsed,
     {{"ok", "An empty row was appended to table Cities"}}, "Insert into ",
     {"Insert into Cities (Col1) Values (\"\")"}},
    {"AppendPicked", "Table_Append_Selected", Target::kPickedAmongSeveral,
     {{"ok", "An empty row was appended to table Cities"}}, "Insert into ",
     {"Insert into Cities (Col1) Values (\"\")"}},
    {"AppendEntry", "Table_Append_Selected", Target::kCatalogEntry,
     {{"ok", "An empty row was appended to table Cities"}}, "Insert into ",
     {"Insert into Cities (Col1) Values (\"\")"}},
    {"SaveNotBrowsed", "Table_Save_Selected", Target::kNotBrowsed, {}, "Commit Table ",
     {"Commit Table \"Cities\""}},
    {"SavePicked", "Table_Save_Selected", Target::kPickedAmongSeveral, {}, "Commit Table ",
     {"Commit Table \"Roads\"", "Commit Table \"Cities\""}},
    {"SaveEntry", "Table_Save_Selected", Target::kCatalogEntry, {}, "Commit Table ",
     {"Commit Table \"Cities\""}},
    {"CloseNotBrowsed", "Tables_close_selected", Target::kNotBrowsed, {}, "Close Table ",
     {"Close Table \"Cities\" Interactive"}},
    {"ClosePicked", "Tables_close_selected", Target::kPickedAmongSeveral, {}, "Close Table ",
     {"Close Table \"Roads\" Interactive", "Close Table \"Cities\" Interactive"}},
    {"MetadataNotBrowsed", "tables_meta_selected", Target::kNotBrowsed, {}, "Metadata Table ",
     {"Metadata Table Cities "}},
    {"MetadataEntry", "tables_meta_selected", Target::kCatalogEntry, {}, "Metadata Table ",
     {"Metadata Table Cities "}},
    {"MapNotBrowsed", "tables_map_selected", Target::kNotBrowsed, {}, "Insert into TempPaths",
     {"Insert into TempPaths (Tablename, TablePath) Values (\"Cities\""}},
    {"MapPicked", "tables_map_selected", Target::kPickedAmongSeveral, {}, "Insert into TempPaths",
     {"Insert into TempPaths (Tablename, TablePath) Values (\"Roads\"",
      "Insert into TempPaths (Tablename, TablePath) Values (\"Cities\""}},
    {"MapEntry", "tables_map_selected", Target::kCatalogEntry, {}, "Insert into TempPaths",
     {"Insert into TempPaths (Tablename, TablePath) Values (\"Cities\""}},
};

class TablesMenuItem : public TablesMenu, public ::testing::WithParamInterface<MenuCase> {};

// Roads is browsed (plainly clicked) before each right click on Cities; among several, Roads
// and Cities are picked. The item acts on Cities, or on the picked set Cities belongs to.
TEST_P(TablesMenuItem, ActsOnTheRightClickedTableOrItsPickedSet) {
  const MenuCase& c = GetParam();
  whileShown([&] {
    writeSampleCatalog();
    buildtablecatalog(true);
    click(child("Tables", "Roads"));
    ASSERT_EQ(state.gBrowseTable, "Roads");
    Node* target = &child("Tables", "Cities");
    if (c.target == Target::kPickedAmongSeveral)
      click(*target, platform::controls::kLeftButton, platform::controls::kCtrlMask);
    if (c.target == Target::kCatalogEntry) target = &child("Catalog", "Cities");
    for (const auto& [text, prompt] : c.answers) answer(text, prompt);
    const size_t from = programDos().size();
    ASSERT_TRUE(rightClickAndChoose(*target, c.item));
    const Texts got = sent(from, c.head);
    ASSERT_EQ(got.size(), c.expected.size()) << ::testing::PrintToString(got);
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_TRUE(got[i].starts_with(c.expected[i])) << got[i];
    if (c.head == "select  max(len(") {
      EXPECT_TRUE(got.front().ends_with(" from Cities into ~vqtemp1 noselect")) << got.front();
    }
    EXPECT_FALSE(logHas("Error from packtableclick")) << c.name;
  });
}

INSTANTIATE_TEST_SUITE_P(Items, TablesMenuItem, ::testing::ValuesIn(kMenuCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The right click shows what the menu will act on before the user chooses: a table not picked
// becomes the one pick and the browsed table; a picked one keeps the picks.
TEST_F(TablesMenu, RightClickPicksAnUnpickedTableAndKeepsAPickedSet) {
  whileShown([&] {
    click(child("Tables", "Roads"));
    thenUser("the menu is read and closed", [] { platform::controls::headlessPopups().dismiss(); });
    click(child("Tables", "Cities"), platform::controls::kRightButton);
    EXPECT_EQ(picked("Tables"), Texts{"Cities"});
    EXPECT_EQ(state.gBrowseTable, "Cities");

    click(child("Tables", "Roads"), platform::controls::kLeftButton, platform::controls::kCtrlMask);
    thenUser("the menu is read and closed", [] { platform::controls::headlessPopups().dismiss(); });
    click(child("Tables", "Roads"), platform::controls::kRightButton);
    EXPECT_EQ(picked("Tables"), (Texts{"Roads", "Cities"}));
    EXPECT_EQ(state.gBrowseTable, "Roads");
  });
}

// A pack moves the table to the end of MapInfo's list; the shrink that follows still finds its
// columns by the table's name, never by the number the browse began with.
TEST_F(TablesMenu, PackThenPackDefinitionFollowTheTablesNewNumber) {
  whileShown([&] {
    click(child("Tables", "Cities"));
    const int32_t before = state.gTableId;
    answer("yes", "Table Cities is mapped");
    packtableclick();
    ASSERT_NE(session().eval("TableInfo(Cities, 2)"), std::to_string(before));
    answer("no", "Confirm modification of table Cities");
    answer("ok", "Table 'Cities' has character fields packed to data limit.");
    const size_t from = programDos().size();
    TablesPackDefinition();
    const Texts selects = sent(from, "select  max(len(");
    ASSERT_EQ(selects.size(), 1u);
    EXPECT_TRUE(selects.front().ends_with(" from Cities into ~vqtemp1 noselect")) << selects.front();
    EXPECT_FALSE(logHas("Error from TablesPackDefinition Variable or Field sLAYERNAME not defined."));
  });
}

// A table closed in MapInfo between the click and the menu's choice: the user is told which,
// and nothing is sent for it.
TEST_F(TablesMenu, TableClosedBeforeTheChoiceIsToldAndLeftAlone) {
  whileShown([&] {
    click(child("Tables", "Cities"));
    session().doStatements("Close Table Cities");
    answer("ok", "Table Cities is no longer open in MapInfo");
    const size_t from = programDos().size();
    packtableclick();
    EXPECT_TRUE(sent(from, "Pack table").empty());
    ASSERT_FALSE(prompts().empty());
    EXPECT_EQ(prompts().back(), "Table Cities is no longer open in MapInfo");
  });
}

}  // namespace
}  // namespace tessaly::testing
