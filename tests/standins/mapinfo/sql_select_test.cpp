// Select as the program writes it: the clause forms and their order, query tables and the base
// rows they keep, CommandInfo, joins, grouping, ordering, aggregates and subqueries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"
#include "sql_fixture.h"
#include "standins/mapinfo/parser.h"

namespace standins::mapinfo {
namespace {

using testing_support::QuerySession;

// Each test starts from the rows makeNumbered(20) leaves in T, and the expectations rely on row k
// holding Name "rk", N equal to 10 times k and Code "ck". Row 18, for example, has N 180.
class SelectTest : public QuerySession {
 protected:
  SelectTest() { makeNumbered(20); }

  // The rows of a query as "Name" values in row order (Fetch through the query).
  std::vector<std::string> names(const std::string& query, const std::string& column = "Name") {
    // Reads the column before each Fetch Next until Eot answers "T". A query with no live rows
    // gives an empty vector, and the query's cursor is left past its end.
    std::vector<std::string> out;
    run("Fetch First From " + query);
    while (eval("Eot(" + query + ")") == "F") {
      out.push_back(eval(query + "." + column));
      run("Fetch Next From " + query);
    }
    return out;
  }
};

// The row count and first base row are measured after row 7 has been deleted, so a text naming row
// 7 or row 21 expects 0 rows and a CommandInfo(2) of 0.
struct SentSelect {
  const char* text;
  int rows;          // TableInfo(result, 8)
  int firstBase;     // CommandInfo(2)
  bool selects;      // becomes the selection
  const char* name;  // the result table
};

class SentSelects : public SelectTest, public testing::WithParamInterface<SentSelect> {};

TEST_P(SentSelects, ResultRowsBaseRowAndSelection) {
  const SentSelect& c = GetParam();
  // With row 7 gone, "rowid >= 12" still finds 9 rows (12 to 20), while "Select * from T" finds
  // 19.
  run("Delete From T Where rowid = 7");
  const int reportsBefore = selectionReports_;
  run(c.text);
  EXPECT_EQ(eval(std::string("TableInfo(\"") + c.name + "\", 8)"), std::to_string(c.rows));
  // These four TableInfo answers are the same for every case, so only the row count varies with
  // the text.
  EXPECT_EQ(eval(std::string("TableInfo(\"") + c.name + "\", 3)"), "2");
  EXPECT_EQ(eval(std::string("TableInfo(\"") + c.name + "\", 19)"), "");
  EXPECT_EQ(eval(std::string("TableInfo(\"") + c.name + "\", 7)"), "T");
  EXPECT_EQ(eval(std::string("TableInfo(\"") + c.name + "\", 12)"), "T");
  // This is the base row behind the result's first row. With "order by N desc" it is 20, and with
  // "rowid = 3 or rowid = 5 or rowid = 9" it is 3.
  EXPECT_EQ(eval("CommandInfo( 2)"), std::to_string(c.firstBase));
  if (c.selects) {
    EXPECT_EQ(selectionReports_, reportsBefore + 1);
    // A Select that finds nothing still makes one report, yet leaves SelectionInfo(1) and (2)
    // empty.
    EXPECT_EQ(eval("SelectionInfo( 1)"), c.rows > 0 ? "T" : "");
    EXPECT_EQ(eval("SelectionInfo( 2)"), c.rows > 0 ? c.name : "");
    EXPECT_EQ(eval("SelectionInfo( 3)"), std::to_string(c.rows));
  } else {
    EXPECT_EQ(selectionReports_, reportsBefore);
    EXPECT_EQ(eval("SelectionInfo( 3)"), "0");
  }
}

// The texts vary spacing, letter case and quoting of the Into name, and one has no Into at all,
// which names the result Query1.
INSTANTIATE_TEST_SUITE_P(
    ProgramTexts, SentSelects,
    testing::Values(
        SentSelect{"Select * from T where rowid =  5 into ~vqtemp ", 1, 5, true, "~vqtemp"},
        SentSelect{"Select * from T where rowid =  5 into ~vqtemp Noselect", 1, 5, false,
                   "~vqtemp"},
        SentSelect{"Select * from T where rowid =  5  into ~vqtemp noselect", 1, 5, false,
                   "~vqtemp"},
        SentSelect{"Select * from T where rowid = 3 or rowid = 5 or rowid = 9 into ~vqtemp", 3, 3,
                   true, "~vqtemp"},
        SentSelect{"Select * from T where rowid =  17  into ~vqtemp", 1, 17, true, "~vqtemp"},
        SentSelect{"Select * from T where rowid >=  12  into ~vqtemp noselect", 9, 12, false,
                   "~vqtemp"},
        SentSelect{"Select * from T where rowid =  7 into ~vqtemp", 0, 0, true, "~vqtemp"},
        SentSelect{"Select * from T where rowid =  21 into ~vqtemp noselect", 0, 0, false,
                   "~vqtemp"},
        SentSelect{"Select col1 from T  into ~vqtemp noselect", 19, 1, false, "~vqtemp"},
        SentSelect{"select * from T order by N desc into ~temp1", 19, 20, true, "~temp1"},
        SentSelect{"Select * from T", 19, 1, true, "Query1"},
        SentSelect{"SELECT * FROM t WHERE name = \"R4\" AND n = 40 INTO \"~temp1\" NOSELECT", 1, 4,
                   false, "~temp1"}));

// ~vqtemp holds base rows 12 to 20, so its row 2 is base row 13. That is why CommandInfo(2)
// reports 13 and SelectionInfo(1) names T rather than ~vqtemp.
TEST_F(SelectTest, SelectFromAQueryKeepsTheBaseRows) {
  run("Select * from T where rowid >=  12  into ~vqtemp noselect");
  run("Select * from ~vqtemp where rowid =  2 into ~vqsel");
  EXPECT_EQ(eval("CommandInfo( 2)"), "13");
  EXPECT_EQ(eval("SelectionInfo( 1)"), "T");
  EXPECT_EQ(eval("SelectionInfo( 2)"), "~vqsel");
  // Selecting into ~vqsel again replaces the earlier ~vqsel, which is why the query count on T
  // below stays at 2.
  run("Select * from ~vqtemp into ~vqsel");
  EXPECT_EQ(eval("TableInfo(~vqsel, 8)"), "9");
  EXPECT_EQ(eval("CommandInfo( 2)"), "12");
  // The query reads the base table live.
  run("Update T Set Name = \"changed\" Where rowid = 12");
  run("Fetch first from ~vqsel");
  EXPECT_EQ(eval("~vqsel.Name"), "changed");
  // Row 1 of ~vqsel is base row 12, so it shows the Name changed through T.
  EXPECT_EQ(eval("~vqsel.rowid"), "1");
  EXPECT_EQ(eval("TableInfo(T, 31)"), "2");  // ~vqtemp and ~vqsel
}

// Committing first means the later "T" from TableInfo(T, 9) can only come from the Updates sent
// through ~vqTemp, which itself answers "F".
TEST_F(SelectTest, UpdateAndDeleteThroughAQueryEditTheBaseTable) {
  run("Commit Table T");
  // ~vqTemp holds base rows 18 to 20, and its rowid 2 is base row 19. Col3 is the column read back
  // as T.Code; row 17 lies outside the query and keeps "c17".
  run("Select * from T where rowid >=  18  into ~vqTemp noselect");
  run("Update ~vqTemp set Col3 = \"abcde\"");
  run("Dim tstr as string tstr = \"q\"");
  run("Update ~vqTemp set Name = tstr where rowid =  2");
  EXPECT_EQ(eval("TableInfo(T, 9)"), "T");
  EXPECT_EQ(eval("TableInfo(~vqTemp, 9)"), "F");
  run("Fetch rec 19 from T");
  EXPECT_EQ(eval("T.Code"), "abcde");
  EXPECT_EQ(eval("T.Name"), "q");
  run("Fetch rec 17 from T");
  EXPECT_EQ(eval("T.Code"), "c17");

  // Query row 1 is base row 18. T's row count stays 20, Fetch through the query skips the deleted
  // row, and the query still reports 3 rows.
  run("Delete from ~vqTemp where rowid = 1");
  EXPECT_EQ(eval("TableInfo(T, 8)"), "20");  // deleted rows count until Pack
  EXPECT_EQ(names("~vqTemp"), (std::vector<std::string>{"q", "r20"}));
  EXPECT_EQ(eval("TableInfo(~vqTemp, 8)"), "3");
  run("Select * from T where rowid = 18 into ~vqsel noselect");
  // A deleted row matches no later condition, even one naming its rowid.
  EXPECT_EQ(eval("TableInfo(~vqsel, 8)"), "0");

  // This removes base rows 19 and 20 as well, leaving 17 live rows in T.
  run("Delete from ~vqTemp ");
  EXPECT_EQ(names("T").size(), 17u);
  run("Fetch first from ~vqTemp");
  EXPECT_EQ(eval("Eot(~vqTemp)"), "T");
}

TEST_F(SelectTest, CommitAsWritesAQuerysLiveRowsAsATable) {
  // Row 19 is deleted after the query is made, so only rows 18 and 20 are written, with Twice as N
  // times 2 (180 gives 360).
  run("Select Name, N * 2 \"Twice\" from T where rowid >= 18 into ~vqtemp noselect");
  run("Delete From T Where rowid = 19");
  run("Commit Table \"~vqtemp\" as \"copy\"");
  const auto gdal = testing_support::readWithGdal(path("copy.tab"));
  ASSERT_TRUE(gdal.opened);
  ASSERT_EQ(gdal.features.size(), 2u);
  EXPECT_EQ(gdal.features[0].values, (std::vector<std::string>{"r18", "360"}));
  EXPECT_EQ(gdal.features[1].values, (std::vector<std::string>{"r20", "400"}));
  EXPECT_EQ(gdal.fields[1], "Twice Integer 0.0");
}

TEST_F(SelectTest, InsertIntoAQueryIsRefusedAndInsertSelectCopiesRows) {
  // Appending ~temp1's rows to T makes them rows 21 and 22, so row 22 carries r2 and N 20.
  run("Select * from T where rowid <= 2 into ~temp1 noselect");
  EXPECT_EQ(doError("Insert into ~temp1 (Name) Values (\"x\")"), "Table ~temp1 is read-only.");
  run("insert into T select * from ~temp1");
  EXPECT_EQ(eval("TableInfo(T, 8)"), "22");
  run("Fetch rec 22 from T");
  EXPECT_EQ(eval("T.Name"), "r2");
  EXPECT_EQ(eval("T.N"), "20");
  run("Create Table W (WorName Char(40), WorPath Char(256)) File \"w\"");
  // Only row 20 has N above 190.
  run("Insert into W (WorName, WorPath) Select Name, Code from T where N > 190");
  EXPECT_EQ(names("W", "WorPath"), (std::vector<std::string>{"c20"}));
  // The Values form still works beside it.
  run("Insert into W (WorName , Worpath)  Values (\"a\",\"/data/w/a.wor\") ");
  EXPECT_EQ(eval("TableInfo(W, 8)"), "2");
  // W has two columns and the Select gives one item.
  EXPECT_EQ(doError("Insert into W Select Name from T"), "Found [)] while searching for [,].");
}

TEST_F(SelectTest, OrderByBeforeWhereAndGroupByBeforeIntoAsTheProgramWritesThem) {
  run("Create Table vqTableClass (Tablename Char(31), Tablepath Char(254), ObjectType Char(10), "
      "OrideStyle Char(61), ObjStyle Char(61), Geomcontig Char(1), GeomAvgSize Float) File \"c\"");
  run("Create Table TempPaths (TableName Char(40), LyrOrder char(20), TablePath Char(256), "
      "OStyle Char(61)) File \"tp\"");
  const char* catalog[][5] = {{"Roads", "/d/roads.tab", "3 Line", "F", "2.5"},
                              {"States", "/d/states.tab", "4 Region", "T", "900"},
                              {"Cities", "/d/cities.tab", "2 Point", "F", "0"},
                              {"Lakes", "/d/lakes.tab", "4 Region", "F", "12"}};
  for (const auto& c : catalog)
    run(std::string("Insert into vqTableClass (Tablename, Tablepath, ObjectType, Geomcontig, "
                    "GeomAvgSize) Values (\"") +
        c[0] + "\", \"" + c[1] + "\", \"" + c[2] + "\", \"" + c[3] + "\", " + c[4] + ")");
  // TempPaths holds the four catalog paths, plus Rivers and a second States row whose path differs
  // only in letter case.
  for (const char* t : {"States", "Roads", "Lakes", "Cities", "Rivers"})
    run(std::string("Insert into TempPaths (Tablename, TablePath) Values (\"") + t + "\", \"/d/" +
        platform::lower(t) + ".tab\")");
  run("Insert into TempPaths (Tablename, TablePath) Values (\"States\", \"/d/STATES.tab\")");

  // Grouping folds the two States pairings into one row. In the ordering, Lakes (F, 12) comes
  // before States (T, 900), and both follow 2 Point and 3 Line.
  run("select ObjectType, OrideStyle, ObjStyle, Geomcontig, GeomAvgSize, Tablename, Tablepath "
      "from vqTableClass, Temppaths  order by ObjectType, OrideStyle, ObjStyle, Geomcontig, "
      "GeomAvgSize  where vqTableClass.Tablepath = TempPaths.tablepath  group by tablepath into "
      "~temp1");
  // One row per path (case does not part them), ordered by class then size.
  EXPECT_EQ(names("~temp1", "Tablename"),
            (std::vector<std::string>{"Cities", "Roads", "Lakes", "States"}));
  // The answer matches the count of select items: 7 here and 2 for ~temp2.
  EXPECT_EQ(eval("TableInfo(~temp1, 4)"), "7");
  // With two tables in From, the first one is named.
  EXPECT_EQ(eval("SelectionInfo( 1)"), "vqTableClass");

  // Rivers is the only path with no catalog row, and both placements of Not give it.
  run("select Tablename, tablepath from Temppaths where not tablepath in (select tablepath from "
      "vqTableClass) into ~temp2");
  EXPECT_EQ(names("~temp2", "tablename"), (std::vector<std::string>{"Rivers"}));
  run("select Tablename, tablepath from Temppaths where tablepath not in (select tablepath from "
      "vqTableClass) into ~temp2");
  EXPECT_EQ(names("~temp2", "tablename"), (std::vector<std::string>{"Rivers"}));
  EXPECT_EQ(eval("TableInfo(~temp2, 4)"), "2");
}

TEST_F(SelectTest, AggregatesWithAliasesGiveOneRow) {
  // An eight-letter Code makes LCode 8, while the longest Names (r10 to r20) have 3 letters.
  run("Update T Set Code = \"abcdefgh\" Where rowid = 4");
  run("select  max(len(Name)) \"LName\", max(len(Code)) \"LCode\" from T into ~vqtemp1 noselect");
  EXPECT_EQ(eval("TableInfo(~vqtemp1, 8)"), "1");
  run("fetch first from ~vqtemp1");
  EXPECT_EQ(eval("~vqtemp1.LName"), "3");
  EXPECT_EQ(eval("~vqtemp1.LCode"), "8");
  // Rows 11 to 20 give count 10, sum 1550, average 155, and r11 as the least Name compared as
  // text.
  run("select count(*), sum(N), avg(N), min(Name) from T where N > 100 into agg noselect");
  run("fetch first from agg");
  EXPECT_EQ(eval("agg.col1"), "10");
  EXPECT_EQ(eval("agg.col2"), "1550");
  EXPECT_EQ(eval("agg.col3"), "155");
  EXPECT_EQ(eval("agg.col4"), "r11");
  // Over no rows there is still one row.
  run("select count(*) from T where N > 1000 into agg noselect");
  EXPECT_EQ(eval("TableInfo(agg, 8)"), "1");
  run("fetch first from agg");
  EXPECT_EQ(eval("agg.col1"), "0");
  EXPECT_EQ(evalError("Count(*)"), "Found [Count] while searching for [expression].");
}

TEST_F(SelectTest, GroupByTakesOtherColumnsFromTheFirstRowOfEachGroup) {
  // N / 10 is the row number. Groups come out in the order of their first rows, r1 then r2, with
  // 10 rows each.
  run("Update T Set Code = \"odd\" Where N / 10 Mod 2 = 1");
  run("Update T Set Code = \"even\" Where N / 10 Mod 2 = 0");
  run("select Code, Name, count(*) from T group by Code into g noselect");
  EXPECT_EQ(names("g", "Code"), (std::vector<std::string>{"odd", "even"}));
  EXPECT_EQ(names("g", "Name"), (std::vector<std::string>{"r1", "r2"}));
  EXPECT_EQ(names("g", "col3"), (std::vector<std::string>{"10", "10"}));
}

TEST_F(SelectTest, OrderByCol1SortsOnTheFirstItemAndTiesKeepScanOrder) {
  // Since N is ten times the row number, N Mod 3 equals the row number Mod 3, so zeros come first
  // in scan order: r3, r6, r9.
  run("select  N Mod 3, Name  from T order by col1 into tpolys noselect ");
  const auto rows = names("tpolys", "Name");
  ASSERT_EQ(rows.size(), 20u);
  EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 3),
            (std::vector<std::string>{"r3", "r6", "r9"}));
  run("Fetch rec  2 from tpolys");
  EXPECT_EQ(eval("tpolys.col1"), "0");
}

TEST_F(SelectTest, SelectionAsATableAndUserSelections) {
  run("Select * from T where rowid = 3 or rowid = 4 into ~vqtemp");
  run("Select * from selection into ~vqtemp2 noselect");
  EXPECT_EQ(eval("TableInfo(~vqtemp2, 8)"), "2");
  EXPECT_EQ(eval("CommandInfo(2)"), "3");

  // Over a cleared selection, the count still yields one row with no base row behind it.
  engine_.clearSelection();
  run("select count(*) from selection into ~vqtemp2 noselect");
  EXPECT_EQ(eval("TableInfo(~vqtemp2, 8)"), "1");
  EXPECT_EQ(eval("CommandInfo(2)"), "0");

  // A pick in a window has no query of its own until SelectionInfo(2) asks for one.
  engine_.select(*tables_.find("T"), {5, 6, 7}, 4101);
  EXPECT_EQ(eval("Selectioninfo( 3)"), "3");
  EXPECT_EQ(eval("Selectioninfo( 2)"), "Query1");
  EXPECT_EQ(eval("Selectioninfo( 2)"), "Query1");
  EXPECT_EQ(eval("TableInfo(Query1, 8)"), "3");
  // Closing that table leaves the selection; the next request opens another.
  run("Close table Query1");
  EXPECT_EQ(eval("Selectioninfo( 3)"), "3");
  EXPECT_EQ(eval("Selectioninfo( 2)"), "Query2");

  const int reports = selectionReports_;
  // Closing T clears the selection with one report.
  run("Close Table T");
  EXPECT_EQ(selectionReports_, reports + 1);
  EXPECT_EQ(eval("Selectioninfo( 1)"), "");
  EXPECT_EQ(eval("Selectioninfo( 3)"), "0");
  // The queries closed with their base table; the count over no selection refers to none.
  EXPECT_EQ(evalError("TableInfo(Query2, 1)"), "Table Query2 is not open.");
  EXPECT_EQ(evalError("TableInfo(~vqtemp, 1)"), "Table ~vqtemp is not open.");
  EXPECT_EQ(eval("NumTables()"), "1");
}

TEST_F(SelectTest, IntoReplacesAnOpenTable) {
  // The second Into ~vqtemp replaces the first, so two tables stay open with one query on T.
  run("Select * from T where rowid = 1 into ~vqtemp noselect");
  run("Select * from T where rowid = 2 into ~vqtemp noselect");
  EXPECT_EQ(eval("NumTables()"), "2");
  EXPECT_EQ(eval("TableInfo(T, 31)"), "1");
  run("Fetch first from ~vqtemp");
  EXPECT_EQ(eval("~vqtemp.Name"), "r2");
  // An Into naming an open base table is refused rather than replaced.
  EXPECT_EQ(doError("Select * from T into T"), "A table named T is already open.");
  run("Drop table ~vqtemp");
  EXPECT_EQ(eval("TableInfo(T, 31)"), "0");
}

TEST_F(SelectTest, MalformedAndImpossibleSelectsFail) {
  EXPECT_EQ(doError("Select * from Nope"), "Table Nope is not open.");
  EXPECT_EQ(doError("Select * T"), "Found [T] while searching for [From].");
  EXPECT_EQ(doError("Select * from T where nope = 1"), "Variable or Field nope not defined.");
  EXPECT_EQ(doError("Select * from T where rowid = 1 into"),
            "Found [end of statement] while searching for [table name].");
  EXPECT_EQ(evalError("CommandInfo(1)"), "CommandInfo: code 1 is not available.");
  EXPECT_EQ(evalError("SelectionInfo(4)"), "SelectionInfo: argument 1 out of range.");
  // A failed Select changes nothing.
  EXPECT_EQ(eval("NumTables()"), "1");
  EXPECT_EQ(eval("CommandInfo(2)"), "0");
}

// Each subquery is one level of nesting around the expressions inside it.
TEST_F(SelectTest, SubqueriesNestToTheLimit) {
  // nested(1) is just "N = 20", and each further level wraps it in "N In (Select N From T Where
  // ...)".
  const auto nested = [](int levels) {
    std::string where = "N = 20";
    for (int k = 1; k < levels; ++k) where = "N In (Select N From T Where " + where + ")";
    return "Select * From T Where " + where + " Into Found";
  };
  run(nested(kMaxNesting));
  EXPECT_EQ(eval("TableInfo(Found, 8)"), "1");
  // Even a 5000-level text fails with this same nesting error.
  EXPECT_EQ(doError(nested(kMaxNesting + 1)), "Expression nested deeper than 256 levels.");
  EXPECT_EQ(doError(nested(5000)), "Expression nested deeper than 256 levels.");
}

}  // namespace
}  // namespace standins::mapinfo
