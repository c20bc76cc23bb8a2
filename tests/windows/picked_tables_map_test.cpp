// Mapping and opening picked tables in the order of the table catalog: the statements of one map
// run, picked tables the catalog lacks, catalog entries whose file is gone, and the runs that end
// early, each with MapInfo's progress bars on and no work table left open.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "catalogs/services.h"
#include "core/state.h"
#include "picked_tables_test.h"
#include "platform/automation/variant.h"
#include "platform/controls/form.h"
#include "platform/controls/menu.h"
#include "platform/controls/treeview.h"
#include "standins/mapinfo/transcript.h"

namespace tessaly::testing {
namespace {

using Texts = std::vector<std::string>;

class MapPickedTables : public PickedTablesTest {
 protected:
  // The layers of MapInfo's front window, top first.
  Texts frontLayers() {
    Texts names;
    const int n = std::stoi(session().eval("MapperInfo(FrontWindow(), 9)"));
    for (int i = 1; i <= n; ++i)
      names.push_back(session().eval("LayerInfo(FrontWindow(), " + std::to_string(i) + ", 1)"));
    return names;
  }
  int windows() { return std::stoi(session().eval("NumWindows()")); }
};

TEST_F(MapPickedTables, OneRunMapsThePicksInCatalogOrderWithoutAMessage) {
  whileShown([&] {
    writeSampleCatalog();
    pickUnder("Tables", {"Roads", "Cities"});
    const int before = windows();
    const size_t from = programDos().size();
    TablesMapSelected();
    EXPECT_EQ(dosShown(from),
              (Texts{
                  "set progressbars off",
                  "Open table \"<dir>/vqTableClass\" as vqTableClass",
                  "Create Table \"TempPaths\" (TableName Char(40), LyrOrder char(20), TablePath "
                  "Char(256), OStyle Char(61))  File TempFileName$(\"\")",
                  "Insert into TempPaths (Tablename, TablePath) Values (\"Roads\", "
                  "\"<data>/Roads.tab\")",
                  "Insert into TempPaths (Tablename, TablePath) Values (\"Cities\", "
                  "\"<data>/Cities.tab\")",
                  "select ObjectType, OrideStyle, ObjStyle, Geomcontig, GeomAvgSize, Tablename, "
                  "Tablepath from vqTableClass, Temppaths  order by ObjectType, OrideStyle, "
                  "ObjStyle, Geomcontig, GeomAvgSize  where vqTableClass.Tablepath = "
                  "TempPaths.tablepath  group by tablepath into ~temp1",
                  "Commit Table \"~temp1\" as \"<tmp>\"",
                  "Close Table ~temp1",
                  "Open Table \"<tmp>\" as ~temp1",
                  "Set Table ~temp1 Fastedit on Undo Off",
                  "Fetch rec  1 from ~temp1",
                  "Fetch rec  2 from ~temp1",
                  "Map from Cities,Roads",
                  "Close Table ~temp1",
                  "Close Table TempPaths",
                  "set progressbars on",
              }));
    EXPECT_EQ(windows(), before + 1);
    EXPECT_EQ(frontLayers(), (Texts{"Cities", "Roads"}));
    EXPECT_TRUE(prompts().empty());
    EXPECT_TRUE(workTablesGone());
    EXPECT_TRUE(session().progressBars());
    // TempPaths and ~temp1 lay in MapInfo's temporary folder: their files are gone with them.
    const auto temp = std::filesystem::path(session().eval("TempFileName$(\"\")")).parent_path();
    for (const auto& e : std::filesystem::directory_iterator(temp))
      ADD_FAILURE() << "left in the temporary folder: " << e.path();
  });
}

// A picked table whose path no catalog row holds is listed and left out; one that is open under
// another name is found by its path; the catalog's entry is read by "Show by table path".
TEST_F(MapPickedTables, TablesTheCatalogLacksAreListedAndLeftOut) {
  whileShown([&] {
    writeCatalog({{"Cities", pathOf("Cities"), "2 Point"}, {"Towns", pathOf("States"), "4 Region"}});
    pickUnder("Tables", {"Roads", "Cities"});
    answer("ok", "Tables listed not in table catalog");
    TablesMapSelected();
    EXPECT_EQ(prompts(), Texts{"Tables listed not in table catalog \r\nDo: 'Build catalog from "
                               "network to rectify'\r\nRoads: " +
                               pathOf("Roads") + "\r\n"});
    EXPECT_EQ(frontLayers(), Texts{"Cities"});
    EXPECT_TRUE(workTablesGone());

    // The catalog's Towns is States' file, open as States: it maps under that name.
    window().findItem("tabcat_show_path")->setChecked(true);
    buildtablecatalog(true);
    pickUnder("Catalog", {pathOf("States")});
    TablesMapSelected();
    EXPECT_EQ(frontLayers(), Texts{"States"});
    EXPECT_FALSE(open("Towns"));
  });
}

// A picked table whose path is longer than TempPaths' TablePath holds (a table file's Char field
// keeps 254 bytes) is left out, the refusal in the log; the other picks are mapped.
TEST_F(MapPickedTables, ATableWhosePathTempPathsCannotHoldIsLeftOut) {
  namespace fs = std::filesystem;
  whileShown([&] {
    const fs::path deep = folder() / std::string(120, 'd') / std::string(120, 'e');
    fs::create_directories(deep);
    const std::string far = (deep / "Far").string();
    ASSERT_GT(far.size() + 4, 254u);
    session().doStatements("Create Table Far (n Integer) File \"" + far + "\"");
    session().doStatements("Create Map For Far CoordSys Earth Projection 1, 104");
    buildtree();
    writeSampleCatalog();
    pickUnder("Tables", {"Far", "Cities"});
    TablesMapSelected();
    EXPECT_EQ(prompts(), Texts{});
    EXPECT_EQ(frontLayers(), Texts{"Cities"});
    EXPECT_TRUE(workTablesGone());
    EXPECT_TRUE(session().progressBars());
    const auto log = logLines();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
      return line.find("cannot hold a text of") != std::string::npos;
    })) << ::testing::PrintToString(log);
  });
}

// A table is its file. The catalog holds a States of another folder, while the sample's States
// is open, and the open Cities under another spelling of its path: the tree shows the other
// States as not open and Cities as open, and mapping or opening the two takes the other States
// under the free name MapInfo gives it, States_2, and the open Cities, without a message.
TEST_F(MapPickedTables, CatalogRowsAreOpenTablesOfTheirFilesWhateverTheirNames) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    void (*run)();
    Texts layers;  // the new map's layers, top first; none when opening
  } cases[] = {
      {"map", [] { TablesMapSelected(); }, {"Cities", "States_2"}},
      {"open", [] { TablesOpenSelected(); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path other = folder() / "other";
    fs::create_directories(other);
    for (const auto& e : fs::directory_iterator(TESSALY_SAMPLE_DIR))
      if (e.path().stem() == "States") fs::copy_file(e.path(), other / e.path().filename());
    const fs::path otherStates = other / "States.tab";
    whileShown([&] {
      const std::string states = pathOf("States");
      std::string cities = pathOf("Cities");
      cities.replace(cities.rfind("Cities.tab"), 10, "CITIES.TAB");
      writeCatalog({{"States", otherStates.string(), "4 Region"}, {"Cities", cities, "2 Point"}});
      buildtablecatalog(true);
      EXPECT_EQ(child("Catalog", "States").image(), "Table");
      EXPECT_EQ(child("Catalog", "Cities").image(), "TableOpen");

      pickUnder("Catalog", {"States", "Cities"});
      const int before = windows();
      const int tables = std::stoi(session().eval("NumTables()"));
      c.run();
      EXPECT_EQ(prompts(), Texts{});
      ASSERT_TRUE(open("States_2"));
      EXPECT_TRUE(fs::equivalent(pathOf("States_2"), otherStates));
      EXPECT_EQ(pathOf("States"), states);
      // The other States is the one table opened: Cities was open under its other spelling.
      EXPECT_EQ(std::stoi(session().eval("NumTables()")), tables + 1);
      if (c.layers.empty()) {
        EXPECT_EQ(windows(), before);
      } else {
        EXPECT_EQ(windows(), before + 1);
        EXPECT_EQ(frontLayers(), c.layers);
      }
      EXPECT_TRUE(workTablesGone());
      EXPECT_TRUE(session().progressBars());
    });
    TearDown();
    SetUp();
  }
}

// "Open selected tables" on a catalog entry whose file is gone changes its image once; nothing
// else happens for it.
TEST_F(MapPickedTables, OpeningMarksAnEntryWhoseFileIsGone) {
  const std::string gone = (folder() / "Gone.tab").string();
  whileShown([&] {
    writeCatalog({{"Gone", gone, "4 Region"}});
    buildtablecatalog(true);
    auto& entry = child("Catalog", "Gone");
    const std::pair<const char*, const char*> cases[] = {{"Table", "Table_notavail"},
                                                         {"TableOpen", "Table_notavail"},
                                                         {"TableMeta", "TableMeta_notavail"},
                                                         {"Table_notavail", "Table_notavail"}};
    for (const auto& [before, after] : cases) {
      entry.setImage(before);
      pickUnder("Catalog", {"Gone"});
      answer("ok", "Selected tables not available or not mappable");
      TablesOpenSelected();
      EXPECT_EQ(entry.image(), after) << before;
      EXPECT_TRUE(workTablesGone());
    }
  });
}

TEST_F(MapPickedTables, OpeningOpensCatalogEntriesByTheirNames) {
  whileShown([&] {
    writeSampleCatalog();
    session().doStatements("Close Table Roads");
    buildtablecatalog(true);
    pickUnder("Catalog", {"Roads", "Cities"});
    const int before = windows();
    TablesOpenSelected();
    EXPECT_TRUE(open("Roads"));
    EXPECT_EQ(windows(), before);
    EXPECT_TRUE(prompts().empty());
    EXPECT_TRUE(workTablesGone());
  });
}

// Runs that end early: each shows its message (or none), leaves no work table open and gives
// MapInfo's progress bars back.
TEST_F(MapPickedTables, RunsEndingEarlyGiveBackTheProgressBars) {
  struct Case {
    const char* what;
    bool catalog;
    std::function<void()> picks;
    std::string message;  // "" none
    std::function<void()> run = [] { TablesMapSelected(); };
  };
  const Case cases[] = {
      {"no catalog", false, [&] { pickUnder("Tables", {"Roads"}); },
       "no Catalog entries - Run Orvane Build"},
      {"a root selected", true, [&] { tv().setSelectedItem(&node("Tables")); }, ""},
      {"nothing mappable", true,
       [&] {
         session().injections().answer(standins::mapinfo::Channel::Eval,
                                       standins::mapinfo::Injections::Match::Exact,
                                       "tableinfo(Roads, 5)", "F");
         pickUnder("Tables", {"Roads"});
       },
       "No mappable tables selected OR do a:\r\nTools > VQ > Check and pack .."},
      {"a catalog entry without a \";\" in its tag", true,
       [&] {
         buildtablecatalog(true);
         child("Catalog", "Roads").setTag("no separator");
         pickUnder("Catalog", {"Roads"});
       },
       "", [] { TablesOpenSelected(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(folder() / "vqTableClass.tab");
    whileShown([&] {
      if (c.catalog) writeSampleCatalog();
      c.picks();
      if (!c.message.empty()) answer("ok", c.message);
      c.run();
      EXPECT_EQ(prompts(), c.message.empty() ? Texts{} : Texts{c.message});
      EXPECT_TRUE(session().progressBars());
      EXPECT_TRUE(workTablesGone());
    });
    TearDown();
    SetUp();
  }
}

// A catalog row whose Tablename MapInfo cannot take as a name is skipped and logged; a path
// with a quote reaches MapInfo inside its literal.
TEST_F(MapPickedTables, CatalogNamesAndPathsReachMapInfoOnlyAsTheyMayStand) {
  const std::filesystem::path quoted = folder() / "say \"hi\"";
  std::filesystem::create_directories(quoted);
  for (const auto& e : std::filesystem::directory_iterator(TESSALY_SAMPLE_DIR))
    if (e.path().stem() == "Roads")
      std::filesystem::copy_file(e.path(), (quoted / "Lanes").replace_extension(e.path().extension()));
  const std::string states = (std::filesystem::path(TESSALY_SAMPLE_DIR) / "States.tab").string();
  whileShown([&] {
    writeCatalog({{"Lanes", (quoted / "Lanes.tab").string(), "3 Line"},
                  {"Bad Name", states, "4 Region"}});
    session().doStatements("Close Table States");
    buildtablecatalog(true);
    pickUnder("Catalog", {"Bad Name", "Lanes"});
    TablesMapSelected();
    EXPECT_EQ(frontLayers(), Texts{"Lanes"});
    EXPECT_TRUE(logHas("Catalog entry skipped: Bad Name is no MapInfo table name"));
    EXPECT_TRUE(workTablesGone());
  });
}

}  // namespace
}  // namespace tessaly::testing
