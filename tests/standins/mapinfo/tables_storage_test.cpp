// Tables in files: the sample tables, Create/Commit/Pack/Rollback/Alter/Drop round trips read
// back through GDAL itself, styles between the driver's strings and MapBasic clauses, and what
// the driver keeps of column types and widths.
#include <cpl_conv.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "platform/os/files.h"
#include "standins/mapinfo/table_storage.h"
#include "tables_fixture.h"

namespace standins::mapinfo {
namespace {

namespace fs = std::filesystem;
using testing_support::fileText;
using testing_support::GdalTable;
using testing_support::readWithGdal;
using testing_support::TablesSession;

class TableFiles : public TablesSession {};

TEST_F(TableFiles, SampleTablesOpenInGdalWithColumnsObjectsAndStyles) {
  writeSamples();
  const GdalTable states = readWithGdal(path("States.tab"));
  ASSERT_TRUE(states.opened);
  EXPECT_EQ(states.coordSys, "Earth Projection 1, 104");
  ASSERT_EQ(states.fields.size(), 6u);
  EXPECT_EQ(states.fields[0], "Name String 24.0");
  EXPECT_EQ(states.fields[3], "Area Real 10.1");
  EXPECT_EQ(states.fields[4], "Founded Date 10.0");
  ASSERT_EQ(states.features.size(), 6u);
  EXPECT_EQ(states.features[0].values[0], "Arandel");
  EXPECT_EQ(states.features[2].values[4], "1903/06/15");
  // A lake is a hole of its region; an island a second polygon.
  EXPECT_EQ(states.features[1].wkt.rfind("POLYGON ((", 0), 0u);
  EXPECT_NE(states.features[1].wkt.find("),("), std::string::npos);
  EXPECT_EQ(states.features[2].wkt.rfind("MULTIPOLYGON", 0), 0u);
  EXPECT_NE(states.features[0].style.find("fc:#ffddca"), std::string::npos);
  EXPECT_NE(states.features[0].style.find("mapinfo-brush-2"), std::string::npos);
  EXPECT_NE(states.features[3].style.find("mapinfo-brush-5"), std::string::npos);
  EXPECT_EQ(states.features[4].style.find("bc:"), std::string::npos);  // transparent background

  const GdalTable cities = readWithGdal(path("Cities.tab"));
  ASSERT_EQ(cities.features.size(), 5u);
  EXPECT_EQ(cities.features[0].wkt, "POINT (142.2 -31.9)");
  EXPECT_NE(cities.features[0].style.find("mapinfo-sym-35"), std::string::npos);
  EXPECT_NE(cities.features[2].style.find("font-sym-65"), std::string::npos);
  EXPECT_NE(cities.features[3].style.find("mapinfo-custom-sym-0-Pin1-32.bmp"), std::string::npos);

  const GdalTable roads = readWithGdal(path("Roads.tab"));
  ASSERT_EQ(roads.features.size(), 4u);
  EXPECT_EQ(roads.features[3].wkt, "LINESTRING (141 -36,143.5 -35.5)");
  EXPECT_NE(roads.features[2].style.find("mapinfo-pen-3"), std::string::npos);

  // The index the script creates is the driver's own .IND, named in the .TAB.
  EXPECT_TRUE(fs::exists(dir_ / "States.ind"));
  EXPECT_NE(fileText(dir_ / "States.tab").find("Name Char (24) Index 1"), std::string::npos);
}

TEST_F(TableFiles, SampleTablesAnswerTheirValuesObjectsAndStyles) {
  writeSamples();
  run("Open Table \"States\"  Open Table \"Cities\"");
  run("Fetch first from States");
  EXPECT_EQ(eval("States.Name"), "Arandel");
  EXPECT_EQ(eval("States.Area"), "71204.5");
  EXPECT_EQ(eval("States.Founded"), "19010101");
  EXPECT_EQ(eval("States.obj"), "Region");
  run("Fetch rec 5 from States");
  EXPECT_EQ(eval("States.Coastal"), "T");
  EXPECT_EQ(eval("ColumnInfo(\"States\", \"Name\", 6)"), "T");
  run("Fetch rec 3 from Cities");
  EXPECT_EQ(eval("Cities.obj"), "Point");
  const auto* city =
      dynamic_cast<const GeometryObject*>(in_.evalValue("Cities.obj").object().get());
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(city->style(), "Symbol (65,0,14,\"MapInfo Symbols\",0,0)");
}

// SmallInt and Logical read with their own types from files that hold them, and keep them
// through a copy the stand-in writes.
TEST_F(TableFiles, SmallIntAndLogicalKeepTheirTypesInACopy) {
  const std::string sources = std::string(TESSALY_DATA_DIR) + "/sources/";
  run("Open Table \"" + sources + "Roads.mif\" As Roads Open Table \"" + sources +
      "Cities.mif\" As Cities");
  EXPECT_EQ(eval("ColumnInfo(Roads, \"Class\", 3)"), "5");
  EXPECT_EQ(eval("ColumnInfo(Cities, \"Capital\", 3)"), "7");
  run("Commit Table Roads As \"r2\" Commit Table Cities As \"c2\"");
  run("Open Table \"r2\" Open Table \"c2\"");
  EXPECT_EQ(eval("ColumnInfo(r2, \"Class\", 3)"), "5");
  EXPECT_EQ(eval("ColumnInfo(c2, \"Capital\", 3)"), "7");
  run("Fetch first from c2");
  EXPECT_EQ(eval("c2.Capital"), "T");
}

// Every column type through Insert, Commit, Close and Open: the definition and the values as
// they were, in a file GDAL reads too.
TEST_F(TableFiles, CommitKeepsEveryColumnType) {
  run("Create Table Types (s SmallInt, l Logical, d Decimal(10,3), w Decimal(6,0), t Date, "
      "f Float, i Integer, c Char(12), z Decimal(24,2)) File \"types\"");
  run("Create Index On Types (s)");
  run("Insert Into Types (s, l, d, w, t, f, i, c) Values (-1234, \"T\", -12345.6785, 999999, "
      "\"20240229\", 2.5, 70000, \"abc\")");
  // Wider than the driver writes a Decimal: put right with the other types.
  run("Update Types Set z = -12345678901.25");
  run("Insert Into Types (s, l, d, w, t, f, i, c) Values (32767, \"F\", 1.2345, -99999, "
      "\"\", -0.125, -5, \"\")");
  run("Insert Into Types (s) Values (7) Delete From Types Where RowID = 3");
  run("Commit Table Types Close Table Types Open Table \"types\"");
  EXPECT_EQ(fileText(dir_ / "types.tab").find("Char (1)"), std::string::npos);
  struct Kept {
    const char* column;
    const char* type;   // ColumnInfo 3
    const char* width;  // ColumnInfo 4
    const char* row1;
    const char* row2;
  };
  for (const Kept& k : {Kept{"s", "5", "0", "-1234", "32767"}, Kept{"l", "7", "0", "T", "F"},
                        Kept{"d", "2", "10", "-12345.679", "1.235"},
                        Kept{"w", "2", "6", "999999", "-99999"},
                        Kept{"t", "6", "0", "20240229", ""}, Kept{"f", "3", "0", "2.5", "-0.125"},
                        Kept{"i", "4", "0", "70000", "-5"}, Kept{"c", "1", "12", "abc", ""},
                        Kept{"z", "2", "24", "-12345678901.25", "0.00"}}) {
    SCOPED_TRACE(k.column);
    const std::string col = std::string("\"") + k.column + "\"";
    EXPECT_EQ(eval("ColumnInfo(Types, " + col + ", 3)"), k.type);
    EXPECT_EQ(eval("ColumnInfo(Types, " + col + ", 4)"), k.width);
    run("Fetch rec 1 from Types");
    EXPECT_EQ(eval(std::string("Types.") + k.column), k.row1);
    run("Fetch rec 2 from Types");
    EXPECT_EQ(eval(std::string("Types.") + k.column), k.row2);
  }
  EXPECT_EQ(eval("ColumnInfo(Types, \"d\", 5)"), "3");
  EXPECT_EQ(eval("ColumnInfo(Types, \"s\", 6)"), "T");
  EXPECT_EQ(eval("TableInfo(Types, 8)"), "3");
  // A Logical column takes T or F, never a letter of any word.
  EXPECT_EQ(doError("Update Types Set l = \"maybe\" Where RowID = 1"), "Type mismatch");
  const GdalTable g = readWithGdal(path("types.tab"));
  ASSERT_EQ(g.features.size(), 2u);
  EXPECT_EQ(g.features[0].values[0], "-1234");
  EXPECT_EQ(g.features[1].values[0], "32767");
  EXPECT_EQ(g.features[0].values[2], "-12345.679");
  EXPECT_EQ(g.features[0].values[7], "abc");
  EXPECT_EQ(g.features[0].values[1], "T");
  EXPECT_EQ(g.features[1].values[1], "F");
}

// A number wider than its Decimal column is refused by the statement, as an Integer overflow
// is, and the table keeps its value; the save then writes every edit.
TEST_F(TableFiles, DecimalTooWideIsRefusedAtTheStatement) {
  run("Create Table Nums (a Decimal(12,3), b Decimal(10,3), n Integer) File \"nums\"");
  run("Insert Into Nums (a, b, n) Values (1, 2, 3)");
  for (const char* statement :
       {"Update Nums Set a = -123456789.5", "Update Nums Set b = -999999.999",
        "Update Nums Set b = 10000000", "Insert Into Nums (b) Values (-1000000)",
        "Update Nums Set n = 3000000000"}) {
    SCOPED_TRACE(statement);
    EXPECT_EQ(doError(statement), "Numeric overflow.");
  }
  run("Update Nums Set b = 999999.999, a = -1234567.5");
  run("Commit Table Nums Close Table Nums Open Table \"nums\" Fetch first from Nums");
  EXPECT_EQ(eval("Nums.a"), "-1234567.500");
  EXPECT_EQ(eval("Nums.b"), "999999.999");
  EXPECT_EQ(eval("Nums.n"), "3");
  EXPECT_EQ(eval("TableInfo(Nums, 8)"), "1");
}

// A column too narrow for its own empty value (no room for "0." before the decimals) is
// refused by Create Table, naming what it can take: no row of it could ever be saved.
TEST_F(TableFiles, DecimalWithoutRoomForItsPointIsRefusedAtCreate) {
  EXPECT_EQ(doError("Create Table Odd (d Decimal(3,2), c Char(4)) File \"odd\""),
            "Found [2] while searching for [decimal places from 0 to 1].");
  EXPECT_FALSE(fs::exists(dir_ / "odd.tab"));
  run("Create Table Odd (d Decimal(3,1), c Char(4)) File \"odd\"");
  run("Insert Into Odd (c) Values (\"x\") Commit Table Odd");
  EXPECT_EQ(eval("TableInfo(Odd, 9)"), "F");
}

// A Char column's width counts the bytes its table's charset stores: the statement cuts a
// longer text at a whole character, and the file holds what the session holds.
TEST_F(TableFiles, CharWidthCountsTheBytesOfTheTablesCharset) {
  std::string umlauts;
  for (int k = 0; k < 200; ++k) umlauts += "\xC3\xBC";
  const std::string country = "\xC3\x91" "and\xC3\xBA Republic of Very Long Country Name Here";
  struct CharsetCase {
    const char* charset;
    int width;
    std::string value;
    std::string held;
  };
  const CharsetCase cases[] = {
      {"Neutral", 254, umlauts, umlauts.substr(0, 254)},
      {"UTF-8", 254, umlauts, umlauts.substr(0, 254)},
      {"WindowsLatin1", 254, umlauts, umlauts},
      {"ISO8859_1", 254, umlauts, umlauts},
      {"Neutral", 25, country, "\xC3\x91" "and\xC3\xBA Republic of Very"},
      {"WindowsLatin1", 25, country, "\xC3\x91" "and\xC3\xBA Republic of Very Lo"},
      {"Neutral", 5, "ab\xE2\x82\xAC" "cd", "ab\xE2\x82\xAC"},
      {"UTF-8", 4, "ab\xE2\x82\xAC" "cd", "ab"},
      {"WindowsCyrillic", 3, "\xD0\x96\xD1\x83\xD0\xBA!", "\xD0\x96\xD1\x83\xD0\xBA"},
  };
  int n = 0;
  for (const CharsetCase& c : cases) {
    const std::string table = "T" + std::to_string(++n);
    SCOPED_TRACE(table + " " + c.charset);
    run("Create Table " + table + " (name Char(" + std::to_string(c.width) + ")) File \"" +
        table + "\" Charset \"" + c.charset + "\"");
    run("Dim v As String v = \"" + c.value + "\"");
    run("Insert Into " + table + " (name) Values (v) Insert Into " + table +
        " (name) Values (\"\") Update " + table + " Set name = v Where RowID = 2");
    const auto held = [&](const char* when) {
      SCOPED_TRACE(when);
      for (int row = 1; row <= 2; ++row) {
        run("Fetch rec " + std::to_string(row) + " from " + table);
        EXPECT_EQ(eval(table + ".name"), c.held);
      }
    };
    held("in the session");
    run("Commit Table " + table + " Close Table " + table + " Open Table \"" + table + "\"");
    held("after a reopen");
    run("Close Table " + table + " UnDim v");
  }
}

TEST_F(TableFiles, CommitKeepsDeletedRecordsSoRowIdsStay) {
  run("Create Table Sites (Name Char(10), N Integer) File \"sites\"");
  for (int k = 1; k <= 4; ++k)
    run("Insert Into Sites (Name, N) Values (\"s" + std::to_string(k) + "\", " + std::to_string(k) +
        ")");
  run("Delete From Sites Where RowID = 2");
  run("Commit Table Sites");
  const GdalTable g = readWithGdal(path("sites.tab"));
  EXPECT_EQ(g.records, 4);
  ASSERT_EQ(g.features.size(), 3u);
  EXPECT_EQ(g.features[1].fid, 3);
  EXPECT_EQ(g.features[1].values[0], "s3");

  run("Close Table Sites Open Table \"sites\"");
  EXPECT_EQ(eval("TableInfo(Sites, 8)"), "4");
  run("Fetch rec 3 from Sites");
  EXPECT_EQ(eval("Sites.N"), "3");
  run("Fetch rec 2 from Sites");
  EXPECT_EQ(eval("Sites.Name"), "");
}

TEST_F(TableFiles, PackRemovesDeletedRowsRenumbersAndWrites) {
  run("Create Table Sites (Name Char(10)) File \"sites\"");
  for (const char* n : {"a", "b", "c", "d"})
    run(std::string("Insert Into Sites (Name) Values (\"") + n + "\")");
  run("Delete From Sites Where RowID = 1 Delete From Sites Where RowID = 3");
  EXPECT_EQ(doError("Pack Table Sites Graphic Data"), "Table Sites has unsaved edits.");
  run("Commit Table Sites");
  run("Pack table Sites graphic data");
  EXPECT_EQ(eval("TableInfo(Sites, 8)"), "2");
  EXPECT_EQ(eval("TableInfo(Sites, 9)"), "F");
  run("Fetch rec 2 from Sites");
  EXPECT_EQ(eval("Sites.Name"), "d");
  const GdalTable g = readWithGdal(path("sites.tab"));
  EXPECT_EQ(g.records, 2);
  ASSERT_EQ(g.features.size(), 2u);
  EXPECT_EQ(g.features[1].fid, 2);
  EXPECT_EQ(g.features[1].values[0], "d");
}

TEST_F(TableFiles, CommitAsWritesPackedCopyAndLeavesTheSource) {
  run("Create Table Sites (Name Char(10)) File \"sites\"");
  run("Insert Into Sites (Name) Values (\"a\") Insert Into Sites (Name) Values (\"b\")");
  run("Delete From Sites Where RowID = 1");
  run("Commit Table Sites As \"copy\"");
  EXPECT_EQ(eval("TableInfo(Sites, 9)"), "T");
  EXPECT_EQ(eval("NumTables()"), "1");
  const GdalTable copy = readWithGdal(path("copy.tab"));
  EXPECT_EQ(copy.records, 1);
  ASSERT_EQ(copy.features.size(), 1u);
  EXPECT_EQ(copy.features[0].fid, 1);
  EXPECT_EQ(copy.features[0].values[0], "b");
  EXPECT_EQ(readWithGdal(path("sites.tab")).records, 0);
  // Onto the files of an open table, or into a folder that does not exist: refused, nothing
  // written.
  EXPECT_EQ(doError("Commit Table Sites As \"sites\""),
            "Unable to write file " + path("sites.tab") + ".");
  EXPECT_EQ(doError("Commit Table Sites As \"nowhere/x\""),
            "Unable to write file " + path("nowhere/x.tab") + ".");
  EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
}

TEST_F(TableFiles, ObjectsAndStylesRoundTripThroughTheSession) {
  writeSamples();
  run("Open Table \"States\" Dim tobj As Object");
  run("Create Table Copy (Name Char(24)) File \"copy\"");
  run("Fetch rec 3 from States tobj = States.obj");
  run("Insert Into Copy (obj, Name) Values (tobj, States.Name)");
  run("Commit Table Copy");
  const GdalTable g = readWithGdal(path("copy.tab"));
  const GdalTable original = readWithGdal(path("States.tab"));
  ASSERT_EQ(g.features.size(), 1u);
  EXPECT_EQ(g.features[0].values[0], "Corvath");
  EXPECT_EQ(g.features[0].wkt, original.features[2].wkt);
  EXPECT_EQ(g.features[0].style, original.features[2].style);
}

// A column declared wider than a file's field keeps its declared width, and holds no more of a
// text than the field: the session and the file give back the same 254 bytes.
TEST_F(TableFiles, CharColumnsDeclared256WideHoldWhatTheirFieldOf254Holds) {
  run("Create Table Paths (P Char(256)) File \"paths\"");
  EXPECT_EQ(eval("ColumnInfo(Paths, \"P\", 4)"), "256");
  EXPECT_EQ(doError("Insert Into Paths (P) Values (\"" + std::string(300, 'x') + "\")"),
            "Column P cannot hold a text of 300 bytes: its field holds at most 254 bytes.");
  run("Insert Into Paths (P) Values (\"" + std::string(254, 'x') + "\")");
  run("Fetch first from Paths");
  EXPECT_EQ(eval("Len(Paths.P)"), "254");
  run("Commit Table Paths");
  const GdalTable g = readWithGdal(path("paths.tab"));
  EXPECT_EQ(g.fields[0], "P String 254.0");
  ASSERT_EQ(g.features.size(), 1u);
  EXPECT_EQ(g.features[0].values[0].size(), 254u);
}

TEST_F(TableFiles, TextIsWrittenInTheTablesCharset) {
  run("Create Table Towns (Name Char(20)) File \"towns\"");
  run("Insert Into Towns (Name) Values (\"Z\xC3\xBCrich\")");
  run("Commit Table Towns");
  EXPECT_NE(fileText(dir_ / "towns.tab").find("WindowsLatin1"), std::string::npos);
  EXPECT_NE(fileText(dir_ / "towns.dat").find("Z\xFCrich"), std::string::npos);
  EXPECT_EQ(readWithGdal(path("towns.tab")).features[0].values[0], "Z\xC3\xBCrich");
  run("Close Table Towns Open Table \"towns\" Fetch first from Towns");
  EXPECT_EQ(eval("Towns.Name"), "Z\xC3\xBCrich");
}

// A Windows-1252 table's texts go to the driver already in the code page; the files must be
// the ones the driver's own recoding writes, byte for byte: indexed and wide columns (texts put
// in past the statements, longer than the field, cut by the write), a deleted record. Texts
// the code page cannot take (put in past the statements; the write then leaves them to the
// driver) would not read back as held: both writes refuse them alike.
TEST_F(TableFiles, Windows1252TextsGivenRecodedWriteTheDriversOwnFiles) {
  struct TextsCase {
    const char* name;
    std::vector<std::string> texts;
    bool kept;  // the texts read back as held
    // The driver's recoding passes over the code page's five unassigned codes, which the
    // stand-in writes as Windows does (the C1 controls of their numbers, as their bytes).
    bool keptByDriver = kept;
  };
  const TextsCase cases[] = {
      {"ascii", {"Arandel", "", "say \"hi\"", std::string(300, 'x')}, true},
      {"latin",
       {"Z\xC3\xBCrich", "\xE2\x82\xAC 5", std::string(200, 'a') + "\xC3\xA9\xC3\xA9",
        std::string(253, 'a') + "\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA0 \xC3\xBF\xC2\xA0"},
       true},
      {"not in the code page", {"plain", "\xD0\x96uk"}, false},
      {"unassigned in the code page", {"plain", "a\xC2\x81 b"}, true, false},
      {"not UTF-8", {"plain", "a\xFF\xFE b"}, false},
  };
  for (const TextsCase& c : cases) {
    SCOPED_TRACE(c.name);
    run("Create Table Texts (Name Char(20), Line Char(254), N Integer) File \"texts\"");
    run("Create Index On Texts (Name)");
    Table& t = *tables_.find("Texts");
    for (size_t k = 0; k < c.texts.size(); ++k)
      t.insertRow({Value(c.texts[k].substr(0, 20)), Value(c.texts[k]),
                   Value(static_cast<int32_t>(k))},
                  nullptr);
    t.deleteRow(1);
    storage::WriteOptions recoded;
    storage::WriteOptions byDriver;
    byDriver.recodeInDriver = true;
    fs::create_directories(dir_ / "a");
    fs::create_directories(dir_ / "b");
    const auto refusal = [&](const std::string& file, const storage::WriteOptions& options) {
      try {
        storage::writeTable(t, path(file), options);
        return std::string();
      } catch (const platform::Error& e) {
        return e.text().substr(e.text().find(". "));
      }
    };
    const std::string a = refusal("a/texts.tab", recoded);
    const std::string b = refusal("b/texts.tab", byDriver);
    EXPECT_EQ(a.empty(), c.kept) << a;
    EXPECT_EQ(b.empty(), c.keptByDriver) << b;
    if (c.kept == c.keptByDriver) {
      EXPECT_EQ(a, b);
    }
    for (const char* file : {"texts.tab", "texts.dat", "texts.map", "texts.id", "texts.ind"}) {
      if (c.kept != c.keptByDriver) break;
      SCOPED_TRACE(file);
      EXPECT_EQ(fs::exists(dir_ / "a" / file), fs::exists(dir_ / "b" / file));
      EXPECT_EQ(fileText(dir_ / "a" / file), fileText(dir_ / "b" / file));
    }
    run("Drop Table Texts");
    fs::remove_all(dir_ / "a");
    fs::remove_all(dir_ / "b");
  }
}

// A Windows-1252 table is read without the driver's recoding and its texts made UTF-8 by the
// stand-in: every byte of the code page must read as the driver's recoding reads it, in an
// indexed column and a wide one; the five unassigned codes read as Windows reads them, the C1
// controls of their numbers.
TEST_F(TableFiles, Windows1252TablesReadWithoutTheDriversRecodingHoldTheDriversTexts) {
  std::string bytes;
  for (int b = 0x20; b <= 0xFF; ++b) bytes += static_cast<char>(b);
  // Written as Neutral (the bytes as they are), then named Windows-1252.
  run("Create Table Bytes (Name Char(20), Line Char(254), N Integer) File \"bytes\" Charset "
      "\"Neutral\"");
  run("Create Index On Bytes (Name)");
  Table& t = *tables_.find("Bytes");
  for (size_t at = 0; at < bytes.size(); at += 20)
    t.insertRow({Value(bytes.substr(at, 20)), Value(bytes), Value(static_cast<int32_t>(at))},
                nullptr);
  t.insertRow({Value("plain"), Value(""), Value(0)}, nullptr);
  run("Commit Table Bytes Close Table Bytes");
  std::string tab = fileText(dir_ / "bytes.tab");
  for (const auto& [neutral, latin] :
       {std::pair<std::string, std::string>{"!charset Neutral", "!charset WindowsLatin1"},
        std::pair<std::string, std::string>{"Charset \"Neutral\"", "Charset \"WindowsLatin1\""}}) {
    const size_t at = tab.find(neutral);
    ASSERT_NE(at, std::string::npos) << neutral;
    tab.replace(at, neutral.size(), latin);
  }
  std::ofstream(dir_ / "bytes.tab", std::ios::binary | std::ios::trunc) << tab;

  const auto ours = storage::readTable(path("bytes.tab"), "Ours");
  const auto driver = storage::readTable(path("bytes.tab"), "Driver", nullptr, true);
  ASSERT_EQ(ours->rowCount(), driver->rowCount());
  EXPECT_EQ(ours->charset(), "WindowsLatin1");
  for (int32_t id = 1; id <= ours->rowCount(); ++id)
    for (size_t k = 0; k < 3; ++k) {
      SCOPED_TRACE("row " + std::to_string(id) + " column " + std::to_string(k));
      EXPECT_EQ(ours->value(id, k).text(), driver->value(id, k).text());
    }
  EXPECT_EQ(ours->value(1, 1).text().substr(0, 4), " !\"#");
  // 0x81, unassigned, reads as U+0081 between the euro sign (0x80) and 0x82.
  EXPECT_NE(ours->value(1, 1).text().find("\xE2\x82\xAC\xC2\x81\xE2\x80\x9A"),
            std::string::npos);
  EXPECT_NE(ours->value(1, 1).text().find("\xC3\xA9\xC3\xAA"), std::string::npos);
}

TEST_F(TableFiles, RollbackReturnsToTheFiles) {
  run("Create Table Sites (Name Char(10)) File \"sites\"");
  run("Insert Into Sites (Name) Values (\"a\") Commit Table Sites");
  run("Insert Into Sites (Name) Values (\"b\") Alter Table Sites (Add N Integer)");
  run("Rollback Table Sites");
  EXPECT_EQ(eval("TableInfo(Sites, 8)"), "1");
  EXPECT_EQ(eval("TableInfo(Sites, 4)"), "1");
  EXPECT_EQ(eval("TableInfo(Sites, 9)"), "F");
}

TEST_F(TableFiles, AlterTableChangesColumnsAndConvertsValues) {
  run("Create Table Streets (Name Char(20), Code Char(10), Len Char(8)) File \"streets\"");
  run("Insert Into Streets Values (\"Long Street\", \"AB-1234\", \"12.5\")");
  // Narrowed to widths every value fits (a text that does not fit is refused, never cut).
  run("Alter table Streets (modify Name Char( 12) ,Code Char( 8) )");
  run("Alter Table Streets (Add prid Integer, colour Smallint Modify Len Float Rename Code Ref)");
  run("Fetch first from Streets");
  EXPECT_EQ(eval("Streets.Name"), "Long Street");
  EXPECT_EQ(eval("Streets.Len + 1"), "13.5");
  EXPECT_EQ(eval("Streets.prid"), "0");
  EXPECT_EQ(eval("Streets.Ref"), "AB-1234");
  run("Alter Table Streets (drop prid, colour)");
  EXPECT_EQ(eval("TableInfo(Streets, 4)"), "3");
  // One bad change refuses them all.
  EXPECT_EQ(doError("Alter Table Streets (Add N Integer Drop Nope)"),
            "Variable or Field Nope not defined.");
  EXPECT_EQ(eval("TableInfo(Streets, 4)"), "3");
  run("Commit Table Streets");
  const GdalTable g = readWithGdal(path("streets.tab"));
  ASSERT_EQ(g.fields.size(), 3u);
  EXPECT_EQ(g.fields[0], "Name String 12.0");
  EXPECT_EQ(g.fields[1], "Ref String 8.0");
  EXPECT_EQ(g.fields[2], "Len Real 0.0");
}

TEST_F(TableFiles, CreateOverwritesFreeFilesAndDropDeletesThem) {
  run("Create Table A (X Integer) File \"t\" Insert Into A (X) Values (1) Commit Table A");
  run("Close Table A");
  run("Create Table B (Y Char(5)) File \"t\"");
  EXPECT_EQ(readWithGdal(path("t.tab")).fields, std::vector<std::string>{"Y String 5.0"});
  EXPECT_EQ(doError("Create Table C (Z Integer) File \"t\""),
            "Unable to write file " + path("t.tab") + ".");
  run("Drop Table B");
  EXPECT_FALSE(fs::exists(dir_ / "t.tab"));
  EXPECT_FALSE(fs::exists(dir_ / "t.dat"));
  EXPECT_FALSE(fs::exists(dir_ / "t.map"));
  EXPECT_EQ(eval("NumTables()"), "0");
}

// The driver builds the files of an empty table once per definition: a later table of the same
// definition gets the same bytes, and one that differs in anything its files say gets its own.
TEST_F(TableFiles, EmptyTablesShareTheFilesOfTheirDefinitionOnly) {
  const auto files = [&] {
    std::string bytes;
    for (const char* e : {"e.tab", "e.dat", "e.map", "e.id", "e.ind"})
      bytes += std::string(e) + ":" + (fs::exists(dir_ / e) ? fileText(dir_ / e) : "-") + "|";
    return bytes;
  };
  // A column name no other test gives: the first create goes through the driver.
  run("Create Table A (Qz7w Char(12), N Integer) File \"e\"");
  const std::string built = files();
  run("Drop Table A");
  run("Create Table A (Qz7w Char(12), N Integer) File \"e\"");
  EXPECT_TRUE(files() == built) << "the second table's files differ from the first's";
  run("Drop Table A");

  struct Case {
    const char* statements;
    std::vector<std::string> fields;
    const char* inTab;  // a line the .tab holds
  };
  const Case cases[] = {
      {"Create Table A (Qz7w Char(13), N Integer) File \"e\"",
       {"Qz7w String 13.0", "N Integer 0.0"}, "Qz7w Char (13)"},
      {"Create Table A (Qz7w Char(12), N Float) File \"e\"", {"Qz7w String 12.0", "N Real 0.0"},
       "N Float"},
      {"Create Table A (Qz7v Char(12), N Integer) File \"e\"",
       {"Qz7v String 12.0", "N Integer 0.0"}, "Qz7v Char (12)"},
      {"Create Table A (Qz7w Char(12), N Integer) File \"e\" Charset \"Neutral\"",
       {"Qz7w String 12.0", "N Integer 0.0"}, "Charset \"Neutral\""},
      {"Create Table A (Qz7w Char(12), N Integer) File \"e\" Create Index On A (N)",
       {"Qz7w String 12.0", "N Integer 0.0"}, "N Integer Index 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statements);
    // Once through the driver, then from what it built.
    for (int pass = 0; pass < 2; ++pass) {
      run(c.statements);
      EXPECT_TRUE(files() != built) << "the files of the first definition";
      EXPECT_EQ(readWithGdal(path("e.tab")).fields, c.fields);
      EXPECT_NE(fileText(dir_ / "e.tab").find(c.inTab), std::string::npos);
      run("Drop Table A");
    }
  }
}

// An object no table file can hold: its write fails half-way through the rows.
class Unwritable final : public MapObject {
 public:
  std::string_view typeName() const override { return "Frame"; }
};

TEST_F(TableFiles, FailedWriteLeavesTheOldFilesAndNoOthers) {
  run("Create Table Sites (Name Char(10)) File \"sites\"");
  run("Insert Into Sites (Name) Values (\"kept\") Commit Table Sites");
  const std::string dat = fileText(dir_ / "sites.dat");
  run("Insert Into Sites (Name) Values (\"more\")");
  tables_.find("Sites")->insertRow({Value("bad")}, std::make_shared<Unwritable>());
  EXPECT_EQ(doError("Commit Table Sites"), "Unable to write file " + path("sites.tab") + ".");
  EXPECT_EQ(eval("TableInfo(Sites, 9)"), "T");
  EXPECT_EQ(fileText(dir_ / "sites.dat"), dat);
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    ++files;
    EXPECT_EQ(entry.path().stem(), "sites");
  }
  EXPECT_EQ(files, 4u);  // sites.tab, .dat, .map, .id
}

TEST_F(TableFiles, UnreadableFilesFailToOpenAndLeaveTheSession) {
  std::ofstream(dir_ / "junk.tab") << "!table\nthis is no table\n";
  std::ofstream(dir_ / "empty.tab");
  run("Create Table Sites (Name Char(10)) File \"sites\"");
  for (const char* name : {"junk", "empty"}) {
    EXPECT_EQ(doError(std::string("Open Table \"") + name + "\""),
              "Unable to open file " + path(std::string(name) + ".tab") + ".");
  }
  EXPECT_EQ(eval("NumTables()"), "1");
}

// What a session sees of an open table: each row's values, object, its style and geometry.
std::string contentsOf(Interpreter& in, std::string_view table) {
  std::string rows;
  const std::string t(table);
  in.doStatements("Fetch first from " + t);
  while (in.eval("EOT(" + t + ")") != "T") {
    const auto* object =
        dynamic_cast<const GeometryObject*>(in.evalValue(t + ".obj").object().get());
    rows += in.eval(t + ".Col1") + " " + in.eval(t + ".Col2") + " " + in.eval(t + ".obj");
    if (object) {
      char* wkt = nullptr;
      object->geometry().exportToWkt(&wkt);
      rows += " " + object->style() + " " + wkt;
      CPLFree(wkt);
    }
    rows += "\n";
    in.doStatements("Fetch next from " + t);
  }
  return rows;
}

// Files opened again as they were read: the same table, with objects of its own. Files changed
// since, however little and however soon: read anew.
TEST_F(TableFiles, TableOpenedAgainIsReadAnewOnlyWhenItsFilesChanged) {
  writeSamples();
  for (const char* table : {"States", "Roads", "Cities"}) {
    SCOPED_TRACE(table);
    run(std::string("Open Table \"") + table + "\"");
    const std::string first = contentsOf(in_, table);
    run(std::string("Fetch first from ") + table);
    const Value firstObject = in_.evalValue(std::string(table) + ".obj");
    run(std::string("Close Table ") + table);
    run(std::string("Open Table \"") + table + "\" As Again");
    EXPECT_EQ(contentsOf(in_, "Again"), first);
    run("Fetch first from Again");
    EXPECT_NE(in_.evalValue("Again.obj").object(), firstObject.object());
    run("Close Table Again");
  }

  // The first name of States written over in place, its size kept, at once.
  run("Open Table \"States\"");
  run("Close Table States");
  std::string dat = fileText(dir_ / "States.dat");
  const size_t at = dat.find("Arandel");
  ASSERT_NE(at, std::string::npos);
  dat.replace(at, 7, "Brandel");
  std::fstream(dir_ / "States.dat", std::ios::in | std::ios::out | std::ios::binary) << dat;
  run("Open Table \"States\" Fetch first from States");
  EXPECT_EQ(eval("States.Name"), "Brandel");
  run("Close Table States");

  // A column renamed in the .tab.
  std::string tab = fileText(dir_ / "States.tab");
  const size_t name = tab.find("Name Char (24)");
  ASSERT_NE(name, std::string::npos);
  tab.replace(name, 4, "Land");
  std::ofstream(dir_ / "States.tab", std::ios::binary) << tab;
  run("Open Table \"States\"");
  EXPECT_EQ(eval("ColumnInfo(\"States\", \"Col1\", 1)"), "Land");
}

// Reads that reach the driver, counted by the reader's "read" step.
int gDriverReads = 0;
void countRead(std::string_view step) {
  if (step == "read") ++gDriverReads;
}

// A table of more than a megabyte is read through the driver at every open (it is never kept
// for a copy), and its later reads still see what was written.
TEST_F(TableFiles, LargeTableIsReadThroughTheDriverAtEveryOpen) {
  run("Create Table Big (Name Char(254)) File \"" + path("Big.tab") + "\"");
  for (int i = 0; i < 4200; ++i)
    run("Insert Into Big (Name) Values (\"row " + std::to_string(i) + "\")");
  run("Commit Table Big");
  run("Close Table Big");
  ASSERT_GT(fs::file_size(dir_ / "Big.dat"), size_t{1} << 20);

  gDriverReads = 0;
  platform::os::setWriteStepHook(countRead);
  for (int open = 0; open < 2; ++open) {
    run("Open Table \"" + path("Big.tab") + "\"");
    run("Fetch last from Big");
    EXPECT_EQ(eval("Big.Name"), "row 4199");
    run("Close Table Big");
  }
  platform::os::setWriteStepHook(nullptr);
  EXPECT_EQ(gDriverReads, 2);
}

// A copy of the sample States table with one of its files cut to `size(length)` bytes.
struct CutFile {
  const char* extension;
  const char* cut;
  uintmax_t (*size)(uintmax_t length);
  friend std::ostream& operator<<(std::ostream& os, const CutFile& c) {
    return os << c.extension << " " << c.cut;
  }
};

class CutTableFiles : public TableFiles, public testing::WithParamInterface<CutFile> {};

TEST_P(CutTableFiles, FailToOpenWithMapInfosError) {
  const CutFile& c = GetParam();
  writeSamples();
  for (const char* ext : {".tab", ".dat", ".map", ".id"})
    fs::copy_file(dir_ / ("States" + std::string(ext)), dir_ / ("Cut" + std::string(ext)));
  run("Open Table \"Cut\"");
  ASSERT_EQ(eval("TableInfo(Cut, 8)"), "6");
  run("Close Table Cut");

  const fs::path cut = dir_ / ("Cut" + std::string(c.extension));
  fs::resize_file(cut, c.size(fs::file_size(cut)));
  EXPECT_EQ(doError("Open Table \"Cut\""), "Unable to open file " + path("Cut.tab") + ".");
  EXPECT_EQ(eval("NumTables()"), "0");
}

INSTANTIATE_TEST_SUITE_P(
    Files, CutTableFiles,
    testing::Values(CutFile{".tab", "to half", [](uintmax_t n) { return n / 2; }},
                    CutFile{".map", "empty", [](uintmax_t) -> uintmax_t { return 0; }},
                    CutFile{".map", "inside its header",
                            [](uintmax_t) -> uintmax_t { return 512; }},
                    CutFile{".map", "to half", [](uintmax_t n) { return n / 2; }},
                    CutFile{".map", "by one byte", [](uintmax_t n) { return n - 1; }},
                    CutFile{".dat", "empty", [](uintmax_t) -> uintmax_t { return 0; }},
                    CutFile{".dat", "to half", [](uintmax_t n) { return n / 2; }},
                    CutFile{".id", "empty", [](uintmax_t) -> uintmax_t { return 0; }},
                    CutFile{".id", "to half", [](uintmax_t n) { return n / 2; }},
                    CutFile{".id", "by one record", [](uintmax_t n) { return n - 4; }}));

TEST_F(TableFiles, InterchangeFilesReadAndWrite) {
  writeSamples();
  run("Open Table \"Roads\" Commit Table Roads As \"roads.mif\"");
  const GdalTable g = readWithGdal(path("roads.mif"));
  ASSERT_EQ(g.features.size(), 4u);
  EXPECT_EQ(g.features[1].values[0], "Central Road");
  EXPECT_NE(g.features[1].style.find("mapinfo-pen-2"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir_ / "roads.mid"));
  run("Open Table \"roads.mif\" As R2 Fetch last from R2");
  EXPECT_EQ(eval("R2.Name & \" \" & R2.obj"), "Dunmere Spur Line");
}

// ---------------------------------------------------------------------------------------------
// Styles.

struct StyleCase {
  const char* driver;
  const char* clauses;
};

class DriverStyles : public testing::TestWithParam<StyleCase> {};

TEST_P(DriverStyles, ConvertToClausesAndBack) {
  const StyleCase& c = GetParam();
  EXPECT_EQ(storage::clausesFromDriverStyle(c.driver), c.clauses);
  // Made from the clauses alone, the driver's string reads back as the same clauses.
  const std::string made = storage::driverStyleFromClauses(c.clauses, "");
  EXPECT_EQ(storage::clausesFromDriverStyle(made), c.clauses) << made;
  // With the string it was read from, an unchanged style is that string.
  EXPECT_EQ(storage::driverStyleFromClauses(c.clauses, c.driver), c.driver);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, DriverStyles,
    testing::Values(
        StyleCase{"PEN(w:1px,c:#000000,id:\"mapinfo-pen-2,ogr-pen-0\",cap:r,j:r)", "Pen (1,2,0)"},
        StyleCase{"PEN(w:2px,c:#0000ff,id:\"mapinfo-pen-5,ogr-pen-3\",p:\"3 1px\",cap:r,j:r)",
                  "Pen (2,5,255)"},
        StyleCase{"PEN(w:1.5pt,c:#ff0000,id:\"mapinfo-pen-2,ogr-pen-0\")", "Pen (25,2,16711680)"},
        StyleCase{"BRUSH(fc:#ff0000,bc:#00ff00,id:\"mapinfo-brush-5,ogr-brush-5\");PEN(w:1px,c:#"
                  "000000,id:\"mapinfo-pen-2,ogr-pen-0\",cap:r,j:r)",
                  "Brush (5,16711680,65280) Pen (1,2,0)"},
        StyleCase{"BRUSH(fc:#ff0000,id:\"mapinfo-brush-2,ogr-brush-0\")", "Brush (2,16711680)"},
        StyleCase{"SYMBOL(a:0,c:#ff0000,s:12pt,id:\"mapinfo-sym-35,ogr-sym-9\")",
                  "Symbol (35,16711680,12)"},
        StyleCase{"SYMBOL(a:30,c:#0000ff,s:14pt,id:\"font-sym-65,ogr-sym-9\",f:\"MapInfo "
                  "Symbols\")",
                  "Symbol (65,255,14,\"MapInfo Symbols\",0,30)"},
        StyleCase{"SYMBOL(a:0,s:12pt,id:\"mapinfo-custom-sym-0-Pin1-32.bmp,bmp-Pin1-32.bmp,ogr-"
                  "sym-9\")",
                  "Symbol (\"Pin1-32.bmp\",0,12,0)"},
        StyleCase{"LABEL(t:\"Hello\",a:15.000000,s:0.690000g,c:#0000ff,b:#ffffff,bo:1,p:1,f:"
                  "\"Arial\")",
                  "Font (\"Arial\",1,0,255,16777215)"}));

TEST(DriverStyleChanges, ChangedToolKeepsWhatItsClauseCannotSay) {
  const std::string label =
      "LABEL(t:\"Hello\",a:15.000000,s:0.690000g,c:#0000ff,b:#ffffff,bo:1,p:1,f:\"Arial\")";
  const std::string made = storage::driverStyleFromClauses("Font (\"Courier\",2,0,0)", label);
  EXPECT_EQ(storage::clausesFromDriverStyle(made), "Font (\"Courier\",2,0,0)");
  EXPECT_NE(made.find("t:\"Hello\""), std::string::npos);
  EXPECT_NE(made.find("a:15.000000"), std::string::npos);
  EXPECT_EQ(made.find("bo:1"), std::string::npos);

  const std::string region =
      "BRUSH(fc:#ff0000,id:\"mapinfo-brush-2,ogr-brush-0\");PEN(w:1px,c:#000000,id:\"mapinfo-"
      "pen-2,ogr-pen-0\",cap:r,j:r)";
  const std::string repainted =
      storage::driverStyleFromClauses("Brush (2,16711680) Pen (3,2,255)", region);
  EXPECT_EQ(repainted.rfind("BRUSH(fc:#ff0000,id:\"mapinfo-brush-2,ogr-brush-0\");PEN(", 0), 0u);
  EXPECT_NE(repainted.find("cap:r"), std::string::npos);
  EXPECT_EQ(storage::clausesFromDriverStyle(repainted), "Brush (2,16711680) Pen (3,2,255)");
}

}  // namespace
}  // namespace standins::mapinfo
