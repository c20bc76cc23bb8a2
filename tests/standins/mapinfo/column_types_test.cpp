// Column types through every save: DateTime, Time and LargeInt beside the older types, in
// tables GDAL wrote and in tables the session made, through Commit, Pack, Commit As and Alter
// Table, read back by the stand-in and by GDAL; and what a save cannot keep, refused before
// anything is written.
#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogrsf_frmts.h>

#include <string>
#include <vector>

#include "sql_fixture.h"

namespace standins::mapinfo {
namespace {

namespace fs = std::filesystem;
using testing_support::fileText;
using testing_support::GdalTable;
using testing_support::readWithGdal;
using testing_support::QuerySession;

class ColumnTypes : public QuerySession {
 protected:
  // A table as another program writes it through GDAL: Integer, String(20), DateTime, Time
  // and Date columns, two rows.
  void writeWithGdal(const std::string& file) {
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("MapInfo File");
    ASSERT_NE(driver, nullptr);
    GDALDataset* ds = driver->Create(path(file).c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    ASSERT_NE(ds, nullptr);
    OGRLayer* layer = ds->CreateLayer("events", nullptr, wkbNone, nullptr);
    ASSERT_NE(layer, nullptr);
    const std::pair<const char*, OGRFieldType> fields[] = {{"Id", OFTInteger},
                                                           {"Name", OFTString},
                                                           {"Stamp", OFTDateTime},
                                                           {"Clock", OFTTime},
                                                           {"Day", OFTDate}};
    for (const auto& [name, type] : fields) {
      OGRFieldDefn f(name, type);
      if (type == OFTString) f.SetWidth(20);
      ASSERT_EQ(layer->CreateField(&f), OGRERR_NONE);
    }
    struct Row {
      int id;
      const char* name;
      int h, m;
      float s;
    };
    for (const Row& r : {Row{1, "Leap", 13, 45, 10.0f}, Row{2, "Late", 23, 59, 59.999f}}) {
      OGRFeature f(layer->GetLayerDefn());
      f.SetField(0, r.id);
      f.SetField(1, r.name);
      f.SetField(2, 2024, 2, 29, r.h, r.m, r.s, 0);
      f.SetField(3, 0, 0, 0, r.h, r.m, r.s, 0);
      f.SetField(4, 2024, 2, 29);
      ASSERT_EQ(layer->CreateFeature(&f), OGRERR_NONE);
    }
    GDALClose(ds);
  }

  // ColumnInfo code 3 of each column, joined by blanks.
  std::string typeCodes(const std::string& table, int columns) {
    std::string codes;
    for (int c = 1; c <= columns; ++c) {
      if (c > 1) codes += ' ';
      codes += eval("ColumnInfo(" + table + ", \"Col" + std::to_string(c) + "\", 3)");
    }
    return codes;
  }

  // The values of a row, joined by "|".
  std::string rowText(const std::string& table, int row, int columns) {
    run("Fetch Rec " + std::to_string(row) + " From " + table);
    std::string text;
    for (int c = 1; c <= columns; ++c) {
      if (c > 1) text += '|';
      text += eval(table + ".Col" + std::to_string(c));
    }
    return text;
  }
};

// A table GDAL wrote, a name changed and saved: every DateTime keeps its time of day and
// the Time column stays a Time, for the stand-in and for GDAL.
TEST_F(ColumnTypes, GdalTableKeepsDateTimeAndTimeThroughASave) {
  writeWithGdal("events.tab");
  run("Open Table \"events\" As Events");
  EXPECT_EQ(typeCodes("Events", 5), "4 1 38 37 6");
  EXPECT_EQ(rowText("Events", 1, 5), "1|Leap|20240229134510000|134510000|20240229");
  EXPECT_EQ(rowText("Events", 2, 5), "2|Late|20240229235959999|235959999|20240229");
  run("Update Events Set Name = \"Leaping\" Where RowID = 1");
  run("Commit Table Events Close Table Events Open Table \"events\" As Events");
  EXPECT_EQ(typeCodes("Events", 5), "4 1 38 37 6");
  EXPECT_EQ(rowText("Events", 1, 5), "1|Leaping|20240229134510000|134510000|20240229");
  EXPECT_EQ(rowText("Events", 2, 5), "2|Late|20240229235959999|235959999|20240229");
  const GdalTable g = readWithGdal(path("events.tab"));
  ASSERT_EQ(g.fields.size(), 5u);
  EXPECT_EQ(g.fields[2].substr(0, 15), "Stamp DateTime ");
  EXPECT_EQ(g.fields[3].substr(0, 11), "Clock Time ");
  ASSERT_EQ(g.features.size(), 2u);
  EXPECT_EQ(g.features[0].values[2], "2024/02/29 13:45:10");
  EXPECT_EQ(g.features[1].values[3], "23:59:59.999");
}

// Times across the whole day, each with its own second and millisecond, and the day's last
// millisecond, come back as they were saved.
TEST_F(ColumnTypes, EveryTimeOfDayComesBack) {
  run("Create Table Clock (t Time, d DateTime) File \"clock\"");
  std::vector<std::string> times;
  for (int minute = 0; minute < 24 * 60; minute += 7) {
    char t[16];
    std::snprintf(t, sizeof t, "%02d%02d%02d%03d", minute / 60, minute % 60, minute % 60,
                  minute * 37 % 1000);
    times.push_back(t);
  }
  times.push_back("235959999");
  for (const std::string& t : times)
    run("Insert Into Clock (t, d) Values (\"" + t + "\", \"20241231" + t + "\")");
  run("Commit Table Clock Close Table Clock Open Table \"clock\"");
  ASSERT_EQ(eval("TableInfo(Clock, 8)"), std::to_string(times.size()));
  for (size_t k = 0; k < times.size(); ++k) {
    run("Fetch Rec " + std::to_string(k + 1) + " From Clock");
    ASSERT_EQ(eval("Clock.t"), times[k]) << "row " << k + 1;
    ASSERT_EQ(eval("Clock.d"), "20241231" + times[k]) << "row " << k + 1;
  }
}

// Every column type through each operation that writes a table: the definition and the values
// as they were, read back by the stand-in (and by GDAL where it reads the type).
struct Operation {
  const char* name;
  const char* statements;  // on table Kinds, whose file is "kinds"
  const char* reopen;      // the file read back
};

class TypesThroughOperations : public ColumnTypes,
                               public testing::WithParamInterface<Operation> {};

TEST_P(TypesThroughOperations, KeepEveryTypeAndValue) {
  run("Create Table Kinds (c Char(10), i Integer, s SmallInt, b LargeInt, f Float, "
      "d Decimal(8,2), day Date, l Logical, t Time, dt DateTime) File \"kinds\"");
  run("Insert Into Kinds Values (\"first\", 70000, -1234, 9000000000123, 2.5, 12.25, "
      "\"20240229\", \"T\", \"13:45:10.250\", \"2024/02/29 13:45:10\")");
  run("Insert Into Kinds Values (\"gone\", 1, 1, 1, 1, 1, \"20000101\", \"F\", \"000000000\", "
      "\"20000101000000000\")");
  // Beyond 2^53 a whole number is exact as a text (a literal is a Float).
  run("Insert Into Kinds Values (\"last\", -5, 32767, \"-9223372036854775807\", -0.125, -1.5, "
      "\"\", \"F\", \"235959999\", \"\")");
  run("Commit Table Kinds");
  run("Delete From Kinds Where RowID = 2");
  run(GetParam().statements);
  run("Close All Open Table \"" + std::string(GetParam().reopen) + "\" As Back");
  EXPECT_EQ(typeCodes("Back", 10), "1 4 5 9 3 2 6 7 37 38");
  const std::string first =
      "first|70000|-1234|9000000000123|2.5|12.25|20240229|T|134510250|20240229134510000";
  const std::string last = "last|-5|32767|-9223372036854775807|-0.125|-1.50||F|235959999|";
  const bool packed = eval("TableInfo(Back, 8)") == "2";
  EXPECT_EQ(rowText("Back", 1, 10), first);
  EXPECT_EQ(rowText("Back", packed ? 2 : 3, 10), last);
  // The .TAB names each type as MapInfo writes it.
  const std::string tab = fileText(fs::path(path(std::string(GetParam().reopen) + ".tab")));
  for (const char* line : {"b LargeInt", "t Time", "dt DateTime", "s SmallInt", "l Logical"})
    EXPECT_NE(tab.find(line), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Saves, TypesThroughOperations,
    testing::Values(
        Operation{"Commit", "Commit Table Kinds", "kinds"},
        Operation{"Pack", "Commit Table Kinds Pack Table Kinds Data", "kinds"},
        Operation{"CommitAs", "Commit Table Kinds As \"copy\"", "copy"},
        Operation{"AlterAdd", "Alter Table Kinds (Add extra Char(4)) Commit Table Kinds", "kinds"},
        Operation{"AlterModify",
                  "Alter Table Kinds (Modify c Char(12)) Commit Table Kinds Pack Table Kinds Data",
                  "kinds"}),
    [](const testing::TestParamInfo<Operation>& info) { return std::string(info.param.name); });

// GDAL reads back the DateTime, Time and Date of a table the session wrote.
TEST_F(ColumnTypes, GdalReadsWhatTheSessionWrote) {
  run("Create Table Times (t Time, dt DateTime, day Date) File \"times\"");
  run("Insert Into Times Values (\"07:05\", \"19991231 23:59:59.5\", \"19991231\")");
  run("Commit Table Times");
  const GdalTable g = readWithGdal(path("times.tab"));
  ASSERT_EQ(g.features.size(), 1u);
  EXPECT_EQ(g.fields[0].substr(0, 7), "t Time ");
  EXPECT_EQ(g.fields[1].substr(0, 12), "dt DateTime ");
  EXPECT_EQ(g.features[0].values[0], "07:05:00");
  EXPECT_EQ(g.features[0].values[1], "1999/12/31 23:59:59.500");
  EXPECT_EQ(g.features[0].values[2], "1999/12/31");
}

// Values of the new types: conversions, comparisons, what does not convert.
TEST_F(ColumnTypes, ValuesConvertAndCompare) {
  run("Create Table V (t Time, dt DateTime, b LargeInt) File \"v\"");
  run("Insert Into V Values (\"08:00\", \"20240101 08:00\", 5000000000)");
  run("Insert Into V Values (\"17:30:00\", \"20231231235959000\", -1)");
  run("Select * From V Where t > \"12:00\" Into Late");
  EXPECT_EQ(eval("TableInfo(Late, 8)"), "1");
  run("Select * From V Where dt < \"2024/01/01\" Into Old");
  EXPECT_EQ(eval("TableInfo(Old, 8)"), "1");
  run("Select * From V Where b > 4294967296 Into Big");
  EXPECT_EQ(eval("TableInfo(Big, 8)"), "1");
  run("Select * From V Order By dt Into Sorted");
  run("Fetch First From Sorted");
  EXPECT_EQ(eval("Sorted.t"), "173000000");
  for (const char* bad : {"Update V Set t = \"25:00\"", "Update V Set dt = \"20240230\"",
                          "Update V Set b = \"12x\""})
    EXPECT_EQ(doError(bad), "Type mismatch") << bad;
  EXPECT_EQ(doError("Update V Set b = 1e19"), "Numeric overflow.");
  EXPECT_EQ(doError("Update V Set b = \"9223372036854775808\""), "Numeric overflow.");
}

// What an interchange file cannot hold is refused before anything is written, naming the
// column; a native copy of the same table holds it.
TEST_F(ColumnTypes, InterchangeCopyRefusesLargeIntNamingTheColumn) {
  run("Create Table Big (n LargeInt, t Time, dt DateTime) File \"big\"");
  run("Insert Into Big Values (1, \"12:00\", \"20240229 12:00\")");
  EXPECT_EQ(doError("Commit Table Big As \"big.mif\""),
            "Unable to write file " + path("big.mif") +
                ": table Big column n cannot hold LargeInt values.");
  EXPECT_FALSE(fs::exists(path("big.mif")));
  EXPECT_FALSE(fs::exists(path("big.mid")));
  run("Alter Table Big (Drop n) Commit Table Big As \"times.mif\"");
  run("Open Table \"times.mif\" As Back");
  EXPECT_EQ(typeCodes("Back", 2), "37 38");
  run("Fetch First From Back");
  EXPECT_EQ(eval("Back.dt"), "20240229120000000");
}

}  // namespace
}  // namespace standins::mapinfo
