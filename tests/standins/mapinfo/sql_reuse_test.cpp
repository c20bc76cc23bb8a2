// A Select sent again over a table that has not changed (the table grid's "Select col1 from T
// into ~vqtemp noselect" before every block of rows) is answered from the rows of its last run;
// whatever changes the table's rows, columns or identity between the two runs makes the second
// one read the table again. Either way the second result answers as a fresh Select would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sql_fixture.h"

namespace standins::mapinfo {
namespace {

using testing_support::QuerySession;

constexpr const char* kBlockSelect = "Select col1 from T  into ~vqtemp noselect";

struct Rerun {
  const char* name;
  std::vector<std::string> between;  // statements sent between the two Selects
  const char* second;                // the second Select ("" the first again)
  uint64_t scans;                    // tables read by the second Select
  int rows;                          // its row count
  const char* row3;                  // its third row's first column
};

void PrintTo(const Rerun& c, std::ostream* os) { *os << c.name; }

class SelectRerun : public QuerySession, public testing::WithParamInterface<Rerun> {
 protected:
  SelectRerun() {
    makeNumbered(20);
    run("Delete From T Where rowid = 2");
    run("Commit Table T");
  }

  // Each row of a query: its row id in the base table and its first column, through Fetch.
  std::vector<std::string> rowsOf(const std::string& query) {
    std::vector<std::string> out;
    run("Fetch First From " + query);
    while (eval("Eot(" + query + ")") == "F") {
      out.push_back(eval(query + ".col1"));
      run("Fetch Next From " + query);
    }
    return out;
  }
};

TEST_P(SelectRerun, AnswersAsAFreshSelect) {
  const Rerun& c = GetParam();
  run(kBlockSelect);
  for (const std::string& statement : c.between) run(statement);
  const std::string second = *c.second ? c.second : kBlockSelect;
  const uint64_t before = engine_.scannedSelects();
  run(second);
  EXPECT_EQ(engine_.scannedSelects() - before, c.scans);
  EXPECT_EQ(eval("TableInfo(~vqtemp, 8)"), std::to_string(c.rows));
  EXPECT_EQ(eval("CommandInfo( 2)"), "1");
  const std::vector<std::string> rows = rowsOf("~vqtemp");
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[2], c.row3);
  // The same Select under a text of its own reads the table: the answers agree.
  std::string fresh = second;
  fresh.replace(fresh.find("~vqtemp"), 7, "~fresh");
  run(fresh);
  EXPECT_EQ(rowsOf("~fresh"), rows);
  for (int k = 1; k <= 3; ++k)
    EXPECT_EQ(eval("ColumnInfo(~vqtemp, \"col1\", " + std::to_string(k) + ")"),
              eval("ColumnInfo(~fresh, \"col1\", " + std::to_string(k) + ")"));
  EXPECT_EQ(eval("ColumnInfo(~vqtemp, \"col1\", 6)"), eval("ColumnInfo(~fresh, \"col1\", 6)"));
  EXPECT_EQ(eval("TableInfo(~vqtemp, 31)"), eval("TableInfo(~fresh, 31)"));
}

INSTANTIATE_TEST_SUITE_P(
    BetweenTwoBlocks, SelectRerun,
    testing::Values(
        Rerun{"NothingBetween", {}, "", 0, 19, "r4"},
        Rerun{"ReadsBetween",
              {"Fetch rec 5 from T", "Select * from T where rowid = 3 into ~vqsel noselect"},
              "",
              0,
              19,
              "r4"},
        Rerun{"AValueEdited", {"Update T Set Name = \"edited\" Where rowid = 4"}, "", 1, 19,
              "edited"},
        Rerun{"ARowDeleted", {"Delete From T Where rowid = 3"}, "", 1, 18, "r5"},
        Rerun{"ARowInserted", {"Insert Into T (Name, N) Values (\"r21\", 210)"}, "", 1, 20, "r4"},
        Rerun{"Packed", {"Pack Table T Data"}, "", 1, 19, "r4"},
        Rerun{"RolledBack",
              {"Delete From T Where rowid = 1", "Rollback Table T"},
              "",
              1,
              19,
              "r4"},
        Rerun{"ClosedAndReopened",
              {"Close Table T", "Open Table \"t\" As T"},
              "",
              1,
              19,
              "r4"},
        Rerun{"AnotherTableUnderTheName",
              {"Close Table T", "Create Table T (Name Char(10)) File \"other\"",
               "Insert Into T (Name) Values (\"o1\")", "Insert Into T (Name) Values (\"o2\")",
               "Insert Into T (Name) Values (\"o3\")"},
              "",
              1,
              3,
              "o3"},
        Rerun{"AColumnIndexed", {"Create Index On T (Name)"}, "", 1, 19, "r4"},
        Rerun{"AnotherColumnList", {}, "Select col2 from T  into ~vqtemp noselect", 1, 19, "40"},
        // A condition may read more than the table (variables, functions): it is always run.
        Rerun{"ACondition",
              {},
              "Select col1 from T where N > 0  into ~vqtemp noselect",
              1,
              19,
              "r4"}));

// The second Select made the selection: the kept rows serve it as they serve a query.
TEST_F(SelectRerun, KeptRowsBecomeTheSelection) {
  run("Select col1 from T into ~sel");
  const uint64_t before = engine_.scannedSelects();
  run("Select col1 from T into ~sel");
  EXPECT_EQ(engine_.scannedSelects(), before);
  EXPECT_EQ(eval("SelectionInfo( 2)"), "~sel");
  EXPECT_EQ(eval("SelectionInfo( 3)"), "19");
  EXPECT_EQ(eval("CommandInfo( 2)"), "1");
}

}  // namespace
}  // namespace standins::mapinfo

namespace standins::mapinfo {
namespace {

// A sample table takes a row and loses it again for every sample: its deleted rows pile up
// until Pack, and the scans of its live rows start past them. Rows that come back (Rollback)
// or are renumbered (Pack) are scanned again from the first.
TEST_F(QuerySession, ScansSkipRowsDeletedBeforeTheFirstLiveOne) {
  run("Create Table S (Name Char(10)) File \"s\"");
  run("Insert Into S (Name) Values (\"kept\")");
  run("Commit Table S");
  for (int k = 0; k < 50; ++k) {
    run("Insert Into S (Name) Values (\"sample\")");
    run("Delete From S Where rowid = 1");
    run("Delete From S");
  }
  run("Select * From S Into Q NoSelect");
  EXPECT_EQ(eval("TableInfo(Q, 8)"), "0");
  run("Insert Into S (Name) Values (\"last\")");
  run("Select * From S Into Q NoSelect");
  EXPECT_EQ(eval("TableInfo(Q, 8)"), "1");
  EXPECT_EQ(eval("CommandInfo( 2)"), "52");
  run("Update S Set Name = \"updated\"");
  run("Fetch First From S");
  EXPECT_EQ(eval("S.rowid"), "52");
  EXPECT_EQ(eval("S.Name"), "updated");
  // Rollback: the committed row is live again, before the rows scans skipped.
  run("Rollback Table S");
  run("Select * From S Into Q NoSelect");
  EXPECT_EQ(eval("TableInfo(Q, 8)"), "1");
  EXPECT_EQ(eval("CommandInfo( 2)"), "1");
  run("Delete From S");
  run("Insert Into S (Name) Values (\"again\")");
  run("Commit Table S");
  run("Pack Table S Data");
  run("Select * From S Into Q NoSelect");
  EXPECT_EQ(eval("TableInfo(S, 8)"), "1");
  EXPECT_EQ(eval("CommandInfo( 2)"), "1");
  run("Fetch First From Q");
  EXPECT_EQ(eval("Q.Name"), "again");
}

}  // namespace
}  // namespace standins::mapinfo
