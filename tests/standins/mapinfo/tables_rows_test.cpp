// Rows of tables: row ids with deleted rows, Fetch and Eot, the column reads of <t>.<c>,
// and Insert, Update and Delete with the edited state they leave.
#include <gtest/gtest.h>

#include <string>

#include "tables_fixture.h"

namespace standins::mapinfo {
namespace {

namespace fs = std::filesystem;
using testing_support::TablesSession;

// A table of five rows, N = 10 .. 50, rows 1, 3 and 5 deleted and committed.
class Rows : public TablesSession {
 protected:
  // Five inserts take row ids 1 to 5 with N = 10 to 50. Deleting 1, 3 and 5 leaves live rows 2 (N
  // 20) and 4 (N 40). The commit clears the edited state, so each test starts with TableInfo(T, 9)
  // = "F".
  Rows() {
    run("Create Table T (Name Char(10), N Integer) File \"t\"");
    for (int k = 1; k <= 5; ++k)
      run("Insert Into T (Name, N) Values (\"r" + std::to_string(k) + "\", " +
          std::to_string(k * 10) + ")");
    // Deleted rows keep their ids and nothing is renumbered, so the live rows stay at ids 2 and 4.
    run("Delete From T Where RowID = 1 Delete From T Where RowID = 3");
    run("Delete From T Where RowID = 5 Commit Table T");
  }
};

// Fetch moves over live rows only. Next from row 4 passes deleted row 5 to Eot, and Prev from Eot
// returns to the last live row, 4.
TEST_F(Rows, FetchSkipsDeletedRowsAndSetsEotPastEitherEnd) {
  EXPECT_EQ(eval("Eot(T)"), "T");  // never fetched
  run("Fetch First From T");
  EXPECT_EQ(eval("T.rowid"), "2");
  EXPECT_EQ(eval("Eot(T)"), "F");
  run("Fetch Next From T");
  EXPECT_EQ(eval("T.rowid"), "4");
  run("Fetch Next From T");
  EXPECT_EQ(eval("Eot(T)"), "T");
  run("Fetch Prev From T");
  EXPECT_EQ(eval("T.rowid"), "4");
  run("Fetch Prev From T");
  EXPECT_EQ(eval("T.rowid"), "2");
  run("Fetch Prev From T");
  // Prev from row 2 passes deleted row 1 to before the first row, which also sets Eot.
  EXPECT_EQ(eval("Eot(T)"), "T");
  run("Fetch Last From T");
  EXPECT_EQ(eval("T.N"), "40");
}

TEST_F(Rows, FetchRecGoesToDeletedRowsAndPastTheEnd) {
  run("Dim lrid As Integer lrid = 2");
  // lrid + 1 = 3, a deleted row. Fetch rec still lands on it without Eot, and each of its columns
  // reads as empty.
  run("Fetch rec lrid+1 from T");
  EXPECT_EQ(eval("T.rowid"), "3");
  EXPECT_EQ(eval("Eot(T)"), "F");
  EXPECT_EQ(eval("T.Name"), "");
  EXPECT_EQ(eval("T.N"), "");
  EXPECT_EQ(eval("T.obj"), "");
  run("Fetch rec  4 from T");
  // Col2 names the second column, N, by position.
  EXPECT_EQ(eval("T.Col2"), "40");
  // Id 201 lies past all five rows, so Eot is set. A column read then fails, while obj still reads
  // empty.
  run("Fetch rec  201 from T");
  EXPECT_EQ(eval("Eot(T)"), "T");
  EXPECT_EQ(evalError("T.N"), "No current record in table T.");
  EXPECT_EQ(eval("T.obj"), "");
}

TEST_F(Rows, EmptyTableFetchesToEot) {
  run("Create Table E (X Integer) File \"e\"");
  // Each of the four fetch kinds on a table of no rows sets Eot.
  for (const char* how : {"First", "Last", "Next", "Prev"}) {
    run(std::string("Fetch ") + how + " From E");
    EXPECT_EQ(eval("Eot(E)"), "T") << how;
  }
  EXPECT_EQ(evalError("E.rowid"), "No current record in table E.");
}

// Table and column names match in any case. ColN counts from 1, so Col3 is past T's two columns.
TEST_F(Rows, ColumnReadsByNameNumberAndUnknownNames) {
  run("Fetch first from t");
  EXPECT_EQ(eval("t.name"), "r2");
  EXPECT_EQ(eval("T.COL1 + \"!\""), "r2!");
  EXPECT_EQ(evalError("T.Col3"), "Variable or Field T.Col3 not defined.");
  EXPECT_EQ(evalError("T.Nope"), "Variable or Field T.Nope not defined.");
  EXPECT_EQ(evalError("U.Name"), "Table U is not open.");
}

TEST_F(Rows, RowIdsCountDeletedRowsAndInsertAppends) {
  // TableInfo 8 counts every row id, including deleted ones: 5 here, though only 2 rows are live.
  EXPECT_EQ(eval("TableInfo(T, 8)"), "5");
  // The new row takes the next id, 6. N is not given, so it reads 0.
  run("Insert into T (Name) Values (\"r6\")");
  EXPECT_EQ(eval("TableInfo(T, 8)"), "6");
  run("Fetch last from T");
  EXPECT_EQ(eval("T.rowid"), "6");
  EXPECT_EQ(eval("T.N"), "0");
  // A deleted row is not found by its id.
  run("Update T Set N = 99 Where RowID = 3");
  run("Fetch rec 3 from T");
  EXPECT_EQ(eval("T.N"), "");
}

TEST_F(Rows, EditsSetTheEditedStateUntilCommit) {
  struct Case {
    const char* edit;
    bool edits;
  };
  // Each case starts from a commit. An edit that touches no row leaves the state "F": row 3 is
  // deleted, and no N exceeds 1000.
  const Case cases[] = {
      {"Insert Into T (Name) Values (\"x\")", true}, {"Update T Set N = 1 Where RowID = 2", true},
      {"Update T Set N = 1 Where RowID = 3", false},  // deleted: nothing to change
      {"Delete From T Where RowID = 4", true},       {"Delete From T Where N > 1000", false},
      {"Alter Table T (Add M Float)", true},
  };
  for (const Case& c : cases) {
    run("Commit Table T");
    ASSERT_EQ(eval("TableInfo(T, 9)"), "F");
    run(c.edit);
    EXPECT_EQ(eval("TableInfo(T, 9)"), c.edits ? "T" : "F") << c.edit;
  }
}

TEST_F(Rows, UpdateEvaluatesInTheRowAndConvertsToColumnTypes) {
  // Each expression is evaluated in its row. For row 2, rowid 2 becomes the text "2" in Name, and
  // N becomes 20 + 1 = 21.
  run("Update T Set Name = rowid, N = N + 1");
  run("Fetch first from T");
  EXPECT_EQ(eval("T.Name + \"/\" + Str$(T.N)"), "2/21");
  run("Dim trid As Integer trid = 4");
  // T has no trid column, so trid reads the variable, 4. The text "12" converts to Integer 12.
  run("update T set N=\"12\" where rowid=trid");
  run("Fetch rec 4 from T");
  EXPECT_EQ(eval("T.N"), "12");
  // Only row 2 (N 21) passes N > 15, since row 4 now holds 12.
  run("Update T Set Name = \"big\" Where N > 15");
  run("Fetch first from T");
  EXPECT_EQ(eval("T.Name"), "big");
  // A value that does not convert changes no row at all.
  EXPECT_EQ(doError("Update T Set N = 7, Name = \"x\", N = \"abc\""), "Type mismatch");
  // N stays 21 although N = 7 precedes the failing assignment, so the assignments are applied all
  // or none.
  EXPECT_EQ(eval("T.N"), "21");
  EXPECT_EQ(eval("T.Name"), "big");
  EXPECT_EQ(doError("Update T Set Nope = 1"), "Variable or Field Nope not defined.");
}

TEST_F(Rows, WhereRowidReadsAColumnOfTheRowWhenOneHasThatName) {
  // The added lrid column reads 0 in each row until it is set.
  run("Alter Table T (Add lrid Integer)");
  run("Dim lrid As Integer lrid = 2");
  run("Update T Set lrid = 4 Where RowID = 4");
  // lrid here is the row's column, not the variable: only row 4 matches.
  run("Update T Set Name = \"hit\" Where rowid = lrid");
  run("Fetch rec 2 from T");
  EXPECT_EQ(eval("T.Name"), "r2");
  run("Fetch rec 4 from T");
  EXPECT_EQ(eval("T.Name"), "hit");
}

TEST_F(Rows, InsertWithAndWithoutColumnList) {
  // With no column list, values fill the columns in order.
  run("Insert Into T Values (\"all\", 5)");
  run("Fetch last from T");
  EXPECT_EQ(eval("T.Name + Str$(T.N)"), "all5");
  // The number 123 goes into the Char column Name as the text "123".
  run("insert into T (N, Name) Values (0, 123)");
  run("Fetch last from T");
  EXPECT_EQ(eval("T.Name"), "123");
  EXPECT_EQ(doError("Insert Into T Values (\"one\")"), "Found [)] while searching for [,].");
  EXPECT_EQ(doError("Insert Into T (Name) Values (\"a\", 1)"),
            "Found [,] while searching for [)].");
  EXPECT_EQ(doError("Insert Into T (Name, N) Values (\"a\")"),
            "Found [)] while searching for [,].");
  EXPECT_EQ(doError("Insert Into T (N) Values (\"abc\")"), "Type mismatch");
  // Five rows plus the two inserts that succeeded make 7. The refused inserts add no row.
  EXPECT_EQ(eval("TableInfo(T, 8)"), "7");
}

TEST_F(Rows, ObjectsGoInAndOutOfRows) {
  writeSamples();
  run("Open Table \"States\" Dim tobj As Object");
  run("Fetch first from States tobj = States.obj");
  run("Insert Into T (obj, Name) Values (tobj, \"with\")");
  run("Fetch last from T");
  EXPECT_EQ(eval("T.obj"), "Region");
  run("Update T Set obj = tobj Where RowID = 2");
  run("Fetch rec 2 from T");
  EXPECT_EQ(eval("T.obj"), "Region");
  // Delete Object empties only the object and keeps the row and its columns.
  run("Delete Object From T Where RowID = 2");
  EXPECT_EQ(eval("T.obj"), "");
  EXPECT_EQ(eval("T.Name"), "r2");
  EXPECT_EQ(doError("Update T Set obj = 1"), "Type mismatch");
}

TEST_F(Rows, AliasVariablesStandForTablesAndColumns) {
  run("Dim vqPolys As Alias, aobj As Alias, arid As Alias, lrid As Integer");
  // arid holds the text "T.rowid", so reading arid reads the current row's id.
  run("vqPolys = T  arid = vqpolys + \".rowid\"");
  run("Fetch first from vqpolys");
  EXPECT_EQ(eval("Eot(vqPolys)"), "F");
  run("lrid = arid");
  EXPECT_EQ(eval("lrid"), "2");
  run("update vqpolys set N= 3 where rowid=lrid");
  EXPECT_EQ(eval("T.N"), "3");
  // lrid + 2 = 4, a live row, so arid then reads 4.
  run("Fetch rec lrid+2 from vqpolys");
  EXPECT_EQ(eval("arid"), "4");
  // Dropping through the alias removes T, the session's only table.
  run("Drop Table vqpolys");
  EXPECT_EQ(eval("NumTables()"), "0");
}

TEST_F(Rows, ReadOnlyTablesRefuseEveryEdit) {
  run("set table T Readonly ");
  for (const char* edit : {"Insert Into T (N) Values (1)", "Update T Set N = 1", "Delete From T",
                           "Alter Table T (Add X Integer)", "Commit Table T", "Pack Table T Data",
                           "Create Index On T (N)", "Drop Table T"}) {
    EXPECT_EQ(doError(edit), "Table T is read-only.") << edit;
  }
  // Commit As writes a copy and leaves the read-only table as it is, so it is not refused.
  EXPECT_EQ(doError("Commit Table T As \"copy\""), "");
  EXPECT_EQ(eval("TableInfo(T, 9)"), "F");
}

TEST_F(Rows, TablesWithoutMapRefuseObjects) {
  run("Create Table P (X Integer) File \"p\" Dim tobj As Object");
  // tobj holds no object: an empty object column is fine anywhere.
  run("Insert Into P (obj, X) Values (tobj, 1)");
  writeSamples();
  run("Open Table \"States\" Fetch first from States tobj = States.obj");
  run("Commit Table P As \"plain\"");
  ASSERT_TRUE(fs::exists(dir_ / "plain.tab"));
  // A table file without .MAP holds no objects.
  fs::remove(dir_ / "plain.map");
  fs::remove(dir_ / "plain.id");
  // With .map and .id removed, the table opens as not mappable (TableInfo 5 = "F").
  run("Open Table \"plain\"");
  EXPECT_EQ(eval("TableInfo(plain, 5)"), "F");
  // tobj now holds an object from States, which this table cannot take.
  EXPECT_EQ(doError("Insert Into plain (obj) Values (tobj)"), "Table plain is not mappable.");
}

}  // namespace
}  // namespace standins::mapinfo
