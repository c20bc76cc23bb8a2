// The companion's table catalog (BuildCat: a posted task writing vqTableClass with a row per
// open table) and its optimal layer order (remap: one Order statement, only when the order
// changes).
#include <gtest/gtest.h>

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

class CatalogTest : public MapsTest {
 protected:
  Session& attach() {
    Session& s = start(defaultConfig());
    s.doStatements("Open Table \"States\" Open Table \"Roads\" Open Table \"Cities\"");
    orvane_ = app().MBApplications()->Item("Orvane.mbx");
    return s;
  }
  // A column of vqTableClass's row.
  std::string cell(int32_t row, std::string_view column) {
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
  s.doStatements("Create Table ~vqWorTemp (Flg Char(1)) File \"" + path("~vqWorTemp") + "\"");
  orvane_->Do("BuildCat");
  EXPECT_EQ(s.tables().find("vqTableClass"), nullptr);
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
  EXPECT_EQ(s.tables().find("vqTableClass")->rowCount(), 3);
  const auto own = companionStatements();
  EXPECT_EQ(std::count_if(own.begin(), own.end(),
                          [](const std::string& t) {
                            return platform::istartsWith(t, "Close Table vqTableClass");
                          }),
            1);
}

TEST_F(CatalogTest, RemapOrdersTheFrontMapAtOnceAndOnlyWhenTheOrderChanges) {
  Session& s = attach();
  orvane_->Do("remap");  // no map: nothing
  EXPECT_TRUE(companionStatements().empty());
  s.doStatements("Map From States,Cities,Roads");
  s.doStatements("Layout");
  orvane_->Do("remap");  // the front window is a layout: the topmost map
  EXPECT_EQ(companionStatements(), (std::vector<std::string>{"Set Map Window 4101 Order 2,3,1"}));
  EXPECT_EQ(s.eval("LayerInfo(4101, 1, 1)"), "Cities");
  EXPECT_EQ(s.eval("LayerInfo(4101, 3, 1)"), "States");
  orvane_->Do("remap");
  EXPECT_EQ(companionStatements().size(), 1u);
}

TEST_F(CatalogTest, RemapKeepsThematicLayersAboveTheirBase) {
  Session& s = attach();
  s.doStatements("Map From States,Cities");
  s.doStatements("Shade 1 With Population Values 520000 Brush (2,255,16777215)");
  orvane_->Do("remap");
  EXPECT_EQ(companionStatements(), (std::vector<std::string>{"Set Map Window 4101 Order 3,1,2"}));
  EXPECT_EQ(s.eval("LayerInfo(4101, 2, 1)"), "States Values by Population");
  EXPECT_EQ(s.eval("LayerInfo(4101, 3, 1)"), "States");
}

}  // namespace
}  // namespace standins::companion
