// The set of open tables: TableInfo and ColumnInfo codes, numbers in open order, names and
// table references of every form, file names, TempFileName$ and the table errors.
#include <gtest/gtest.h>

#include <string>

#include "standins/mapinfo/errors.h"
#include "tables_fixture.h"

namespace standins::mapinfo {
namespace {

namespace fs = std::filesystem;
using testing_support::TablesSession;

// Pairs an expression with the text InfoCodesAnswer expects from it; both are C strings so the
// whole case list can be one constant array.
struct TableInfoCase {
  const char* text;
  const char* answer;
};

// The sample tables, opened in order States (1), Roads (2), Cities (3); States with one
// unsaved insert.
class SampleSession : public TablesSession {
 protected:
  // Every test on this fixture starts from the same state, so the table numbers 1 to 3 and the
  // pending insert are fixed before any case runs.
  SampleSession() {
    writeSamples();
    // Roads is opened ReadOnly, which later answers rely on: TableInfo(Roads, 6) is "T" and the
    // Update and Commit cases in TableErrors fail on it.
    run("Open Table \"States\" Open Table \"Roads\" ReadOnly Open Table \"Cities\"");
    // The unsaved insert gives States pending edits, and the expected answers in kInfoCases assume
    // them.
    run("Insert Into States (Name) Values (\"Extra\")");
  }
};

// Answers of every TableInfo and ColumnInfo code for base tables; "!" marks an error text.
const TableInfoCase kInfoCases[] = {
    {"TableInfo(\"States\", 1)", "States"},
    {"tableinfo(3, 1)", "Cities"},
    {"TableInfo(States, 2)", "1"},
    {"TableInfo(Cities, 2)", "3"},
    {"TableInfo(\"States\", 3)", "1"},
    {"TableInfo( 1, 4)", "6"},
    {"tableinfo(States, 5)", "T"},
    {"TableInfo(1, 6)", "F"},
    {"TableInfo(Roads, 6)", "T"},
    {"TableInfo(States, 7)", "F"},
    {"TableInfo(States, 8)", "7"},
    {"TableInfo(\"States\", 9)", "T"},
    {"TableInfo(Roads, 9)", "F"},
    {"TableInfo(\"States\", 10)", "F"},
    {"TableInfo(\"States\", 11)", "T"},
    {"TableInfo(States, 12)", "States"},
    {"TableInfo(States, 13)", "T"},
    {"TableInfo(States, 16)", "T"},
    {"TableInfo(Roads, 16)", "F"},
    {"TableInfo(States, 18)", "T"},
    {"TableInfo(States, 19)", "<dir>/States.tab"},
    {"TableInfo(\"States\", 20)", "140"},
    {"TableInfo(\"States\" , 21)", "-38.4"},
    {"TableInfo(\"States\", 22)", "153.2"},
    {"TableInfo(\"States\", 23)", "-29.6"},
    {"TableInfo( 1, 24)", "F"},
    {"TableInfo(States, 25)", "-1000"},
    {"TableInfo(States, 28)", "1000"},
    {"TableInfo(\"States\", 29)", "CoordSys Earth Projection 1, 104"},
    {"TableInfo(States, 30)", "WGS 84"},
    {"TableInfo(States, 31)", "0"},
    {"TableInfo(States, 32)", "!TableInfo: argument 2 out of range."},
    {"TableInfo(States, 0)", "!TableInfo: argument 2 out of range."},
    {"ColumnInfo(\"States\",\"Col3\", 1)", "Population"},
    {"ColumnInfo( 1,\"name\", 1)", "Name"},
    {"ColumnInfo(States, \"Area\", 2)", "4"},
    {"ColumnInfo(States, \"Name\", 3)", "1"},
    {"ColumnInfo(States, \"Area\", 3)", "2"},
    {"ColumnInfo(Roads, \"Length\", 3)", "3"},
    {"ColumnInfo(States, \"Population\", 3)", "4"},
    {"ColumnInfo(States, \"Founded\", 3)", "6"},
    {"ColumnInfo(States, \"Name\", 4)", "24"},
    {"ColumnInfo(States, \"Area\", 4)", "10"},
    {"ColumnInfo(States, \"Area\", 5)", "1"},
    {"ColumnInfo(States, \"Name\", 6)", "T"},
    {"ColumnInfo(States, \"Abbrev\", 6)", "F"},
    {"ColumnInfo(States, \"Name\", 7)", "T"},
    {"ColumnInfo(Roads, \"Name\", 7)", "F"},
    {"ColumnInfo(States, \"Col7\", 1)", "!ColumnInfo: argument 2 out of range."},
    {"ColumnInfo(States, \"Name\", 8)", "!ColumnInfo: argument 3 out of range."},
    {"NumTables()", "3"},
    {"Eot(Cities)", "T"}};

TEST_F(SampleSession, InfoCodesAnswer) {
  // Each case is checked on its own and reports its expression on failure, so one wrong answer
  // does not hide the others.
  for (const TableInfoCase& c : kInfoCases) {
    std::string expected = c.answer;
    // "<dir>" stands for the session folder, which differs by process and test; its 5 characters
    // are replaced, so "<dir>/States.tab" becomes dir_ followed by "/States.tab".
    if (const size_t at = expected.find("<dir>"); at != std::string::npos)
      expected.replace(at, 5, dir_.string());
    // evalError prefixes a successful answer with "answered ", so "1" must become "answered 1",
    // while "!TableInfo: ..." drops its mark and is compared to the bare error text; an answer can
    // then never pass as an error or the reverse.
    if (expected[0] == '!')
      expected.erase(0, 1);
    else
      expected = "answered " + expected;
    EXPECT_EQ(evalError(c.text), expected) << c.text;
  }
}

TEST_F(SampleSession, NumbersFollowOpenOrderAndCloseRenumbers) {
  // Closing table 2 shifts later tables down: Cities goes from 3 to 2, and number 3 is left empty.
  run("Close Table Roads");
  EXPECT_EQ(eval("TableInfo(Cities, 2)"), "2");
  EXPECT_EQ(eval("TableInfo(2, 1)"), "Cities");
  EXPECT_EQ(evalError("TableInfo(3, 1)"), "Table 3 is not open.");
  run("Open Table \"Roads\"");
  // A reopened table takes the next free number at the end, 3, not its old number 2.
  EXPECT_EQ(eval("TableInfo(Roads, 2)"), "3");
  // The same file again: nothing changes, whatever name is asked for.
  run("Open Table \"roads.TAB\" As Other");
  EXPECT_EQ(eval("NumTables()"), "3");
  // Close All empties the set, so NumTables falls to 0.
  run("Close All");
  EXPECT_EQ(eval("NumTables()"), "0");
}

// A table can be named by its bare name, by a quoted name in any case, by a number with or without
// a leading space, or by a String, Integer, Alias or Float variable.
TEST_F(SampleSession, TableReferencesOfEveryForm) {
  run("Dim s As String, n As Integer, a As Alias, f As Float");
  // s holds the name Cities, n the number of Roads, a an alias of Roads, and f the value 3 as a
  // Float, which is still taken as table number 3.
  run("s = \"Cities\" n = 2 a = Roads f = 3");
  for (const char* ref : {"Cities", "\"cities\"", "3", " 3", "s", "f"})
    EXPECT_EQ(eval(std::string("TableInfo(") + ref + ", 1)"), "Cities") << ref;
  EXPECT_EQ(eval("TableInfo(n, 1)"), "Roads");
  EXPECT_EQ(eval("TableInfo(a, 1)"), "Roads");
  // Fetch accepts the same forms: through s it moves Cities to its first row, whose Name in the
  // samples is "Port Arlen".
  run("Fetch first from s");
  EXPECT_EQ(eval("Cities.Name"), "Port Arlen");
  // The doubled space before 2 must still parse; n names that same table, so Eot(n) reports the
  // row just fetched.
  run("Fetch first from  2");
  EXPECT_EQ(eval("Eot(n)"), "F");
  // A variable wins over a table of the same name.
  run("Dim Cities As String Cities = \"States\"");
  // Cities is now a String holding "States", so the reference resolves through its value.
  EXPECT_EQ(eval("TableInfo(Cities, 1)"), "States");
}

TEST_F(SampleSession, TableErrors) {
  struct Case {
    const char* text;
    std::string error;
  };
  // Texts that contain the session folder are built at run time with path(), so this field is a
  // std::string.
  const Case cases[] = {
      {"Close Table Nope", "Table Nope is not open."},
      {"Fetch first from \"Nope\"", "Table Nope is not open."},
      {"Fetch first from 9", "Table 9 is not open."},
      {"Create Table states (X Integer)", "A table named states is already open."},
      {"Create Table A123456789012345678901234567890X (X Integer)",
       "Table name A123456789012345678901234567890X is too long."},
      {"Open Table \"missing\"", "Unable to open file " + path("missing.tab") + "."},
      {"Open Table \"c2\" As A123456789012345678901234567890X",
       "Table name A123456789012345678901234567890X is too long."},
      {"Update Roads Set Name = \"x\"", "Table Roads is read-only."},
      {"Commit Table Roads", "Table Roads is read-only."},
      {"set table \"States\" Fastedit ", "Found [end of statement] while searching for [On]."},
      {"Create Table X (C Char(257))", "Found [257] while searching for [width from 1 to 256]."},
      {"Pack Table States", "Found [end of statement] while searching for [Graphic]."},
  };
  // Saving Cities as c2 writes c2.tab, so the case that opens c2 with a long As name fails on the
  // name and not on a missing file.
  run("Commit Table Cities As \"c2\"");
  for (const Case& c : cases) EXPECT_EQ(doError(c.text), c.error) << c.text;
  // None of the failing statements opened or closed a table, so the three samples are still the
  // whole set.
  EXPECT_EQ(eval("NumTables()"), "3");
  // Lifting the name limit lets the same 32-character name that failed above create a fourth
  // table.
  tables_.setNameLimit(false);
  run("Create Table A123456789012345678901234567890X (X Integer)");
  EXPECT_EQ(eval("NumTables()"), "4");
}

TEST_F(TablesSession, SetTableStoresEveryFlag) {
  run("Create Table ~vqstyle (stylex integer) File \"~vqstyle\"");
  // Every flag is set in one statement; the pairs below map TableInfo codes to what each should
  // read back.
  run("set table ~vqstyle fastedit on undo off usermap off userbrowse off useredit off "
      "userdisplaymap off userremovemap off userclose off");
  const std::pair<int, const char*> answers[] = {{10, "T"}, {11, "F"}, {13, "F"},
                                                 {14, "F"}, {15, "F"}, {16, "F"},
                                                 {17, "F"}, {18, "F"}, {6, "F"}};
  for (const auto& [code, answer] : answers)
    EXPECT_EQ(eval("TableInfo(~vqstyle, " + std::to_string(code) + ")"), answer) << code;
  // Two statements on one line, naming the table once quoted and once in upper case; Readonly
  // turns code 6 to "T" and Fastedit Off turns code 10 back to "F".
  run("set table \"~vqstyle\" Readonly  Set Table ~VQSTYLE Fastedit Off");
  EXPECT_EQ(eval("TableInfo(~vqstyle, 6)"), "T");
  EXPECT_EQ(eval("TableInfo(~vqstyle, 10)"), "F");
}

TEST_F(TablesSession, OpenNamesTablesAfterTheirFiles) {
  // A file name that starts with a digit and holds a space gives the table name _2021_data when
  // opened.
  run("Create Table A (X Integer) File \"2021 data\"");
  // "sub/../plain" resolves to plain.tab in the session folder, the file opened by full path
  // below.
  run("Create Table B (X Integer) File \"sub/../plain\"");
  run("Close All");
  run("Open Table \"2021 data\"");
  EXPECT_EQ(eval("TableInfo(1, 1)"), "_2021_data");
  // A name in use by another file gets a number.
  run("Create Table plain (Y Integer) File \"other\"");
  run("Open table \"" + path("plain") + "\"");
  // The name plain already belongs to a table from another file, so this one becomes plain_2 as
  // table 3.
  EXPECT_EQ(eval("TableInfo(3, 1)"), "plain_2");
  // "plain.tab" names the file already open as plain_2, so no fourth table appears.
  run("Open Table \"plain.tab\"");
  EXPECT_EQ(eval("NumTables()"), "3");
}

TEST_F(TablesSession, FileNamesTakeEitherSlashAndAnyCase) {
  fs::create_directories(dir_ / "Data" / "GIS");
  run("Create Table States (X Integer) File \"Data/GIS/States\"");
  run("Close Table States");
  // Backslashes and lower case still find Data/GIS/States.tab, and code 19 reports the path as it
  // is spelt on disk.
  run("Open table \"data\\gis\\states\"");
  EXPECT_EQ(eval("TableInfo(1, 19)"), path("Data/GIS/States.tab"));
  run("Close All");
  // Relative file names resolve against the current folder, so "GIS\STATES.TAB" from Data reaches
  // the same file.
  tables_.setCurrentFolder(path("Data"));
  run("Open table \"GIS\\STATES.TAB\" as S2");
  EXPECT_EQ(eval("TableInfo(S2, 19)"), path("Data/GIS/States.tab"));
}

TEST_F(TablesSession, TempFileNamesAreNewPathsInTheTempFolder) {
  const std::string first = eval("TempFileName$(\"\")");
  // An empty argument gives the temp folder under the temp root, created on first use, and names
  // count up from ~mi0001.
  EXPECT_EQ(first, path("temp/~mi0001"));
  EXPECT_TRUE(fs::is_directory(dir_ / "temp"));
  run("Create Table \"TempPaths\" (TableName Char(40), TablePath Char(256))  File "
      "TempFileName$(\"\")");
  // The table takes the next name, ~mi0002, with .tab added.
  EXPECT_EQ(eval("TableInfo(TempPaths, 19)"), path("temp/~mi0002.tab"));
  // Names in use on disk are skipped.
  std::ofstream(dir_ / "temp" / "~mi0003.dat") << "x";
  EXPECT_EQ(eval("TempFileName$(\"\")"), path("temp/~mi0004"));
  // A non-empty argument picks the folder instead, relative to the session folder, and the
  // numbering carries on from the same counter.
  EXPECT_EQ(eval("TempFileName$(\"sub\")"), path("sub/~mi0005"));
  run("Dim t As String t = TempFileName$(\"\")");
  run("Create Table \"~vqStatesMeta\" (Key Char(256), KeyValue Char(256)) File t");
  // The As clause takes an expression, so the copy is written as ~mi0006x.tab.
  run("Commit Table \"~vqStatesMeta\" as t + \"x\"");
  EXPECT_TRUE(fs::exists(dir_ / "temp" / "~mi0006x.tab"));
}

}  // namespace
}  // namespace standins::mapinfo
