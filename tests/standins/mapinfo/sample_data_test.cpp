// The sample tables of data/ as samples.mb writes them: the provinces (neighbours sharing their
// edges, islands, a lake), the rivers, the towns with their label column, the map notes as text
// objects, the provinces' metadata keys read back from the written .TAB, and the seamless table
// of the provinces' two sheets.
#include <gtest/gtest.h>

#include <string>

#include "maps_fixture.h"
#include "platform/os/dialogs.h"
#include "tables_fixture.h"

namespace standins::mapinfo {
namespace {

using testing_support::fileText;
using testing_support::MapsTest;

// The provinces lie on a grid of 8 columns and 6 rows, row by row from the south-west.
constexpr int kColumns = 8;
constexpr int kRows = 6;

class SampleDataTest : public MapsTest {
 protected:
  Session& provinces() {
    Session& s = start();
    s.doStatements("Open Table \"Provinces\"");
    s.doStatements("Dim a As Object, b As Object");
    return s;
  }
  // The nodes two provinces share, by row id.
  int sharedNodes(Session& s, int row1, int row2) {
    s.doStatements("Fetch rec " + std::to_string(row1) + " from Provinces a = Provinces.obj");
    s.doStatements("Fetch rec " + std::to_string(row2) + " from Provinces b = Provinces.obj");
    return std::stoi(s.eval("ObjectInfo(IntersectNodes(a, b, 6), 20)"));
  }
  std::string count(Session& s, const std::string& where) {
    s.doStatements("Select * from Provinces where " + where + " into Found noselect");
    return s.eval("TableInfo(Found, 8)");
  }
};

TEST_F(SampleDataTest, ProvincesAreFortyEightRegionsWithIslandsAndALake) {
  Session& s = provinces();
  EXPECT_EQ(s.eval("TableInfo(Provinces, 8)"), std::to_string(kColumns * kRows));
  EXPECT_EQ(s.eval("TableInfo(Provinces, 5)"), "T");
  EXPECT_EQ(count(s, "ObjectInfo(obj, 1) <> 7"), "0");
  // Three provinces have an island, one a lake: a second polygon each.
  EXPECT_EQ(count(s, "ObjectInfo(obj, 21) = 2"), "4");
  EXPECT_EQ(count(s, "Islands > 0"), "3");
  // The lake is a hole: its middle lies in no province, its shore in Dunoria.
  EXPECT_EQ(count(s, "obj Contains CreatePoint(107, 17)"), "0");
  s.doStatements("Select * from Provinces where obj Contains CreatePoint(107.5, 17.5) into L");
  s.doStatements("Fetch first from L");
  EXPECT_EQ(s.eval("L.Name"), "Dunoria");
  // The town on an island lies in its province's second polygon.
  s.doStatements("Open Table \"Towns\"");
  s.doStatements(
      "Select Provinces.Name from Provinces, Towns where Towns.Name = \"Isle Haven\" and "
      "Provinces.obj Contains Towns.obj into T");
  s.doStatements("Fetch first from T");
  EXPECT_EQ(s.eval("TableInfo(T, 8)"), "1");
  EXPECT_EQ(s.eval("T.Name"), "Halumbra");
  // GDAL sees the same: islands as multi-polygons, the lake as an inner ring.
  const auto gdal = testing_support::readWithGdal(path("Provinces.tab"));
  ASSERT_EQ(gdal.features.size(), static_cast<size_t>(kColumns * kRows));
  int multi = 0;
  for (const auto& f : gdal.features) multi += f.wkt.starts_with("MULTIPOLYGON") ? 1 : 0;
  EXPECT_EQ(multi, 3);
  EXPECT_EQ(gdal.features[27].values[0], "Dunoria");
  EXPECT_TRUE(gdal.features[27].wkt.starts_with("POLYGON ((")) << gdal.features[27].wkt;
  EXPECT_NE(gdal.features[27].wkt.find("),("), std::string::npos) << gdal.features[27].wkt;
  // Styles vary from province to province.
  EXPECT_NE(count(s, "StyleAttr(ObjectInfo(obj, 3), 1) = 2"), "0");
  EXPECT_NE(count(s, "StyleAttr(ObjectInfo(obj, 3), 1) <> 2"), "0");
  EXPECT_NE(count(s, "StyleAttr(ObjectInfo(obj, 3), 2) = 16768458"), "0");
  EXPECT_NE(count(s, "StyleAttr(ObjectInfo(obj, 3), 2) = 13434828"), "0");
}

TEST_F(SampleDataTest, NeighbouringProvincesShareAWholeEdge) {
  Session& s = provinces();
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kColumns; ++col) {
      const int id = row * kColumns + col + 1;
      // An edge runs corner, middle node, corner.
      if (col + 1 < kColumns) {
        EXPECT_EQ(sharedNodes(s, id, id + 1), 3) << id << " east";
      }
      if (row + 1 < kRows) {
        EXPECT_EQ(sharedNodes(s, id, id + kColumns), 3) << id << " north";
      }
      // Diagonal neighbours meet at a corner only.
      if (col + 1 < kColumns && row + 1 < kRows) {
        EXPECT_EQ(sharedNodes(s, id, id + kColumns + 1), 1) << id << " north-east";
      }
    }
  }
  EXPECT_EQ(sharedNodes(s, 1, 3), 0);
  // An inner province touches its eight neighbours.
  s.doStatements("Fetch rec 10 from Provinces a = Provinces.obj");
  EXPECT_EQ(count(s, "obj Intersects a"), "9");
}

TEST_F(SampleDataTest, LinesPointsAndTextsKeepTheirKinds) {
  Session& s = start();
  s.doStatements("Open Table \"Rivers\" Open Table \"Towns\" Open Table \"Labels\"");
  struct Case {
    const char* fetch;
    const char* expression;
    const char* value;
  };
  const Case cases[] = {
      {"Fetch first from Rivers", "ObjectInfo(Rivers.obj, 1)", "4"},
      {"Fetch rec 3 from Rivers", "ObjectInfo(Rivers.obj, 21)", "2"},
      {"Fetch rec 4 from Rivers", "ObjectInfo(Rivers.obj, 1)", "3"},
      {"Fetch first from Towns", "ObjectInfo(Towns.obj, 1)", "5"},
      {"Fetch first from Towns", "Towns.LabelText", "Harbourmouth (capital)"},
      {"Fetch first from Labels", "ObjectInfo(Labels.obj, 1)", "10"},
      {"Fetch first from Labels", "ObjectInfo(Labels.obj, 3)", "Northern Hills"},
      {"Fetch last from Labels", "Labels.Kind", "Lake"},
  };
  for (const Case& c : cases) {
    s.doStatements(c.fetch);
    EXPECT_EQ(s.eval(c.expression), c.value) << c.fetch << ": " << c.expression;
  }
  EXPECT_EQ(s.eval("TableInfo(Towns, 8)"), "7");
  EXPECT_EQ(s.eval("TableInfo(Labels, 8)"), "3");
}

TEST_F(SampleDataTest, TheProvincesMetadataKeysReadBackFromTheTabFile) {
  const std::string tab = fileText(dir_ / "Provinces.tab");
  EXPECT_NE(tab.find("begin_metadata"), std::string::npos);
  EXPECT_NE(tab.find("\"\\Source\\Scale\" = \"1:5000000\""), std::string::npos);
  Session& s = start();
  s.doStatements("Open Table \"Provinces\"");
  EXPECT_EQ(s.eval("GetMetadata$(Provinces, \"\\Title\")"), "Provinces of the sample country");
  EXPECT_EQ(s.eval("GetMetadata$(Provinces, \"\\Source\\Scale\")"), "1:5000000");
  EXPECT_EQ(s.eval("GetMetadata$(Provinces, \"\\Theme\\Field\")"), "Population");
  s.doStatements("Dim h As Integer, k As String, v As String");
  s.doStatements("Metadata Table Provinces SetTraverse \"\\\" Hierarchical Into ID h");
  std::string keys;
  for (int i = 0; i < 10; ++i) {
    s.doStatements("Metadata Traverse h Next Into Key k Into Value v");
    const std::string key = s.eval("k");
    if (key.empty()) break;
    keys += key + ";";
  }
  s.doStatements("Metadata Traverse h Destroy");
  EXPECT_EQ(keys, "\\Title;\\Source;\\Source\\Scale;\\Theme\\Field;");
}

TEST_F(SampleDataTest, TheSeamlessTableListsItsSheetsAndOpensTheChosenOne) {
  Session& s = start();
  s.doStatements("Open Table \"ProvinceSheets\" Open Table \"Provinces\"");
  EXPECT_EQ(s.eval("TableInfo(ProvinceSheets, 24)"), "T");
  EXPECT_EQ(s.eval("TableInfo(Provinces, 24)"), "F");
  EXPECT_EQ(s.eval("TableInfo(ProvinceSheets, 8)"), "2");
  s.doStatements("Fetch first from ProvinceSheets");
  EXPECT_EQ(s.eval("ProvinceSheets.Table"), "ProvincesSouth.tab");

  platform::os::scriptedDialogs().answer("North");
  EXPECT_EQ(s.eval("GetSeamlessSheet(ProvinceSheets)"), "ProvincesNorth");
  EXPECT_EQ(s.eval("TableInfo(ProvincesNorth, 8)"), "16");
  EXPECT_EQ(s.eval("TableInfo(ProvincesNorth, 24)"), "F");
  const auto dialogs = s.transcript().filter(Channel::Dialog);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0]->text, "seamless sheet: ProvinceSheets");
  EXPECT_EQ(dialogs[0]->preset, "South");
  // The sheet open already is answered again, not opened twice.
  platform::os::scriptedDialogs().answer("north");
  EXPECT_EQ(s.eval("GetSeamlessSheet(ProvinceSheets)"), "ProvincesNorth");
  EXPECT_EQ(s.eval("NumTables()"), "3");

  platform::os::scriptedDialogs().answer("cancel");
  EXPECT_EQ(s.eval("GetSeamlessSheet(ProvinceSheets)"), "");
  platform::os::scriptedDialogs().answer("West");
  EXPECT_EQ(errorOf([&] { s.eval("GetSeamlessSheet(ProvinceSheets)"); }),
            "Table ProvinceSheets has no sheet \"West\".");
  EXPECT_EQ(errorOf([&] { s.eval("GetSeamlessSheet(Provinces)"); }),
            "Table Provinces is not a seamless table.");
  // GDAL itself reads the seamless table as its sheets' rows together.
  EXPECT_EQ(testing_support::readWithGdal(path("ProvinceSheets.tab")).features.size(),
            static_cast<size_t>(kColumns * kRows));
}

}  // namespace
}  // namespace standins::mapinfo
