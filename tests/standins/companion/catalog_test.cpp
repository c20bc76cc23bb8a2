// The companion's table catalog (BuildCat: a posted task writing vqTableClass with a row per
// open table) and its optimal layer order (remap: one Order statement, only when the order
// changes).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "../mapinfo/maps_fixture.h"
#include "platform/text.h"
#include "standins/companion/companion.h"
#include "standins/mapinfo/tables.h"

namespace standins::companion {
namespace {

using mapinfo::Channel;
using mapinfo::OriginKind;
using mapinfo::Session;
using mapinfo::testing_support::MapsTest;

// Opens three tables and keeps the companion's MBApplication so that tests can send it messages.
class CatalogTest : public MapsTest {
 protected:
  Session& attach() {
    Session& s = start(defaultConfig());
    // The open order States, Roads, Cities becomes catalog rows 1 to 3.
    s.doStatements("Open Table \"States\" Open Table \"Roads\" Open Table \"Cities\"");
    orvane_ = app().MBApplications()->Item("Orvane.mbx");
    return s;
  }
  // A column of vqTableClass's row.
  std::string cell(int32_t row, std::string_view column) {
    // Dereferences without a check, so call this only after BuildCat has been dispatched.
    const mapinfo::Table& t = *session().tables().find("vqTableClass");
    return t.value(row, static_cast<size_t>(t.columnIndex(column))).text();
  }
  std::vector<std::string> companionStatements() {
    return session().transcript().texts(Channel::Do, OriginKind::Companion);
  }

  std::shared_ptr<platform::mapinfo::MBApplication> orvane_;
};

TEST_F(CatalogTest, BuildCatWritesARowPerOpenTableAfterTheMessageReturns) {
  Session& s = attach();
  // The temporary table is open as well, yet the catalog below still has only three rows.
  s.doStatements("Create Table ~vqWorTemp (Flg Char(1)) File \"" + path("~vqWorTemp") + "\"");
  orvane_->Do("BuildCat");
  // BuildCat is only posted, so the catalog does not exist yet when Do returns.
  EXPECT_EQ(s.tables().find("vqTableClass"), nullptr);
  // Running the posted task creates the catalog.
  dispatch();
  const mapinfo::Table* catalog = s.tables().find("vqTableClass");
  ASSERT_NE(catalog, nullptr);
  ASSERT_EQ(catalog->rowCount(), 3);
  EXPECT_FALSE(catalog->edited());
  EXPECT_TRUE(std::filesystem::exists(dir_ / "vqTableClass.tab"));

  EXPECT_EQ(cell(1, "Tablename"), "States");
  EXPECT_EQ(cell(1, "Tablepath"), path("States.tab"));
  EXPECT_EQ(cell(1, "ObjectType"), "4 Region");
  EXPECT_EQ(cell(1, "OrideStyle"), "");  // six different brushes
  EXPECT_TRUE(platform::istartsWith(cell(1, "ObjStyle"), "Brush (2,16768458"))
      << cell(1, "ObjStyle");
  EXPECT_EQ(cell(1, "Geomcontig"), "T");
  const double area = std::stod(cell(1, "GeomAvgSize"));
  // A region of about 4 by 4 degrees at 34 degrees south lands between 100000 and 250000 square
  // km.
  EXPECT_GT(area, 100000);  // about 4 by 4 degrees at 34 degrees south, in sq km
  EXPECT_LT(area, 250000);
  EXPECT_EQ(cell(2, "ObjectType"), "3 Line");
  EXPECT_GT(std::stod(cell(2, "GeomAvgSize")), 100);
  EXPECT_EQ(cell(3, "Tablename"), "Cities");
  EXPECT_EQ(cell(3, "ObjectType"), "2 Point");
  EXPECT_EQ(cell(3, "GeomAvgSize"), "0");
  EXPECT_EQ(cell(3, "Geomcontig"), "F");

  // Again: the catalog replaced, not catalogued itself.
  orvane_->Do("BuildCat");
  dispatch();
  // A second build still gives three rows: the earlier vqTableClass is closed and replaced, and it
  // is not catalogued itself.
  EXPECT_EQ(s.tables().find("vqTableClass")->rowCount(), 3);
  const auto own = companionStatements();
  // Exactly one Close Table vqTableClass comes from the companion, because only the second build
  // found an earlier catalog open.
  EXPECT_EQ(std::count_if(own.begin(), own.end(),
                          [](const std::string& t) {
                            return platform::istartsWith(t, "Close Table vqTableClass");
                          }),
            1);
}

// Every character a table's path can hold reaches the catalog (a line break, quotes, a tab); a
// row MapInfo still refuses is passed over and named, the others written and committed, and the
// user told how many were passed over.
TEST_F(CatalogTest, OddPathsAreCataloguedAndARefusedRowIsSkipped) {
  struct Case {
    const char* table;
    const char* folder;
    bool refused;  // MapInfo refuses the table's row
  } cases[] = {
      {"Odd1", "line\nbreak", false},
      {"Odd2", "say \"hi\"\r", false},
      {"Odd3", "tab\there ", false},
      {"Odd4", "refused", true},
  };
  Session& s = attach();
  for (const Case& c : cases) {
    const std::filesystem::path odd = dir_ / c.folder;
    std::filesystem::create_directories(odd);
    const std::string file = (odd / (std::string(c.table) + ".tab")).string();
    // Builds a MapInfo string literal: quotes are doubled, CR and LF are spliced in as Chr$
    // pieces, and a tab stays raw. For example, the folder `say "hi"\r` gives `"...say ""hi""" +
    // Chr$(13) + "/Odd2.tab"`.
    std::string literal = "\"";
    for (char ch : file) {
      if (ch == '\n' || ch == '\r')
        literal += "\" + Chr$(" + std::to_string(static_cast<int>(ch)) + ") + \"";
      else
        literal += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    }
    literal += "\"";
    // Each odd table is a committed copy of Cities, so each one holds points.
    s.doStatements("Commit Table Cities As " + literal);
    s.doStatements("Open Table " + literal + " As " + c.table);
    if (c.refused)
      s.injections().fail(Channel::Do, mapinfo::Injections::Match::Contains,
                          "Values (\"" + std::string(c.table) + "\"", 1001, "Injected failure.");
  }
  orvane_->Do("BuildCat");
  dispatch();
  ASSERT_NE(s.tables().find("vqTableClass"), nullptr);
  EXPECT_FALSE(s.tables().find("vqTableClass")->edited());
  // The catalog is reopened from disk, so the row count checks what was committed, not the table
  // in memory.
  s.doStatements("Close Table vqTableClass");
  s.doStatements("Open Table \"" + path("vqTableClass.tab") + "\"");
  // Three ordinary rows plus three odd ones make 6; Odd4 is the refused row.
  ASSERT_EQ(s.tables().find("vqTableClass")->rowCount(), 6);
  const auto& lines = s.messageLines();
  for (size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.table);
    const std::string file = (dir_ / c.folder / (std::string(c.table) + ".tab")).string();
    if (c.refused) {
      EXPECT_NE(std::find(lines.begin(), lines.end(),
                          "Not catalogued: " + std::string(c.table) + " (" + file +
                              "): Injected failure."),
                lines.end());
    } else {
      // Cases 0 to 2 land in rows 4 to 6. The refused case is the last one, so it leaves no gap.
      EXPECT_EQ(cell(static_cast<int32_t>(k) + 4, "Tablename"), c.table);
      EXPECT_EQ(cell(static_cast<int32_t>(k) + 4, "Tablepath"), file);
    }
  }
  const auto& entries = s.transcript().entries();
  EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const auto& e) {
    // One refused row gives the note "1 table could not be catalogued".
    return e.channel == Channel::Dialog && e.text == "note" &&
           e.preset == "1 table could not be catalogued: see the Message window";
  }));
}

TEST_F(CatalogTest, RemapOrdersTheFrontMapAtOnceAndOnlyWhenTheOrderChanges) {
  Session& s = attach();
  // With no map window open, remap sends no statement.
  orvane_->Do("remap");  // no map: nothing
  EXPECT_TRUE(companionStatements().empty());
  s.doStatements("Map From States,Cities,Roads");
  s.doStatements("Layout");
  orvane_->Do("remap");  // the front window is a layout: the topmost map
  // 4101 is the map's window. The layout in front is passed over, and the order 2,3,1 brings
  // Cities, Roads, States from top to bottom.
  EXPECT_EQ(companionStatements(), (std::vector<std::string>{"Set Map Window 4101 Order 2,3,1"}));
  EXPECT_EQ(s.eval("LayerInfo(4101, 1, 1)"), "Cities");
  EXPECT_EQ(s.eval("LayerInfo(4101, 3, 1)"), "States");
  // The order is already optimal, so this remap adds no second statement.
  orvane_->Do("remap");
  EXPECT_EQ(companionStatements().size(), 1u);
}

TEST_F(CatalogTest, RemapKeepsThematicLayersAboveTheirBase) {
  Session& s = attach();
  s.doStatements("Map From States,Cities");
  // Shading layer 1 adds a thematic layer. The Order below places it at 2, directly over States at
  // 3.
  s.doStatements("Shade 1 With Population Values 520000 Brush (2,255,16777215)");
  orvane_->Do("remap");
  EXPECT_EQ(companionStatements(), (std::vector<std::string>{"Set Map Window 4101 Order 3,1,2"}));
  EXPECT_EQ(s.eval("LayerInfo(4101, 2, 1)"), "States Values by Population");
  EXPECT_EQ(s.eval("LayerInfo(4101, 3, 1)"), "States");
}

}  // namespace
}  // namespace standins::companion
