// Intersects on regions GEOS finds invalid, and on their partners, as the shading asks it: a
// table of faulty shapes (rings crossing or touching themselves, parts overlapping or nested, a
// hole outside or across its shell, a ring retracing itself, a ring of too few distinct
// points, many islands, a region either side of 180 degrees), each beside shapes that touch it
// at its faults, lie in its lobes, holes and loops, or only share its bounds. For every ordered
// pair: the answer and the objects the test repaired and skipped; for every row: the shading's
// neighbour and ring Selects and the log line the ring Select writes.
#include <gtest/gtest.h>
#include <ogr_geometry.h>

#include <memory>
#include <string>
#include <vector>

#include "session_fixture.h"
#include "standins/mapinfo/geometry_faults.h"
#include "standins/mapinfo/objects.h"
#include "standins/mapinfo/objects_cache.h"
#include "standins/mapinfo/tables.h"
#include "standins/mapinfo/tables_object.h"

namespace standins::mapinfo {
namespace {

using testing_support::FolderSessionTest;

// Ten tiny islands along y = 1 beside a main part: some lie in the lobes of the bow-tie of row
// 25, some between them.
std::string islandsWkt() {
  std::string wkt = "MULTIPOLYGON(((96 0,98 0,97 2,96 0))";
  for (int i = 0; i < 10; ++i) {
    const std::string x = std::to_string(100 + 2 * i);
    const std::string x1 = std::to_string(100 + 2 * i) + ".2";
    wkt += ",((" + x + " 1," + x1 + " 1," + x + " 1.2," + x + " 1))";
  }
  return wkt + ")";
}

class InvalidOutlines : public FolderSessionTest {
 protected:
  InvalidOutlines() : FolderSessionTest("invalid") {
    run("Create Table W (prid Integer) File \"w\"");
    run("Dim robj As Object");
    const std::vector<std::string> shapes = {
        // 1 a bow-tie crossing itself at (31, 1); 2 a rectangle along its right side; 3 a
        // quadrilateral on its right corners; 4 a triangle touching its crossing only; 5 a
        // triangle in its left lobe
        "POLYGON((30 0,32 2,32 0,30 2,30 0))",
        "POLYGON((32 0,33 0,33 2,32 2,32 0))",
        "POLYGON((32 0,34 -1,33 2,32 2,32 0))",
        "POLYGON((31 1,31.1 2.5,30.9 2.5,31 1))",
        "POLYGON((30.2 0.9,30.5 1,30.2 1.1,30.2 0.9))",
        // 6 a ring touching itself at (43, 0); 7 its neighbour below, through the touching
        // node; 8 a triangle in the loop the touch closes
        "POLYGON((40 0,43 0,42 2,44 2,43 0,46 0,46 6,40 6,40 0))",
        "POLYGON((40 0,40 -2,46 -3,46 0,43 0,40 0))",
        "POLYGON((42.9 1.4,43.1 1.4,43 1.7,42.9 1.4))",
        // 9 two overlapping squares; 10 its neighbour along x = 15; 11 touching it at (0, 0)
        // only; 12 in both squares; 13 in the first only
        "MULTIPOLYGON(((0 0,10 0,10 10,0 10,0 0)),((5 5,15 5,15 15,5 15,5 5)))",
        "POLYGON((15 5,20 4,20 15,15 15,15 5))",
        "POLYGON((-5 -5,0 -5,0 0,-5 -1,-5 -5))",
        "POLYGON((6 6,7 6,6 7,6 6))",
        "POLYGON((1 1,2 1,1 2,1 1))",
        // 14 a hole outside its shell; 15 in that hole; 16 in the shell
        "POLYGON((50 0,54 0,54 4,50 4,50 0),(56 0,58 0,58 2,56 2,56 0))",
        "POLYGON((56.5 0.5,57 0.5,56.5 1,56.5 0.5))",
        "POLYGON((51 1,52 1,51 2,51 1))",
        // 17 a part nested in another; 18 in the inner part
        "MULTIPOLYGON(((60 0,70 0,70 10,60 10,60 0)),((62 2,68 2,68 8,62 8,62 2)))",
        "POLYGON((64 4,65 4,64 5,64 4))",
        // 19 a hole across its shell; 20 its neighbour along the hole's far side; 21 in the
        // shell, outside the hole
        "POLYGON((80 0,90 0,90 10,80 10,80 0),(85 5,95 5,95 15,85 15,85 5))",
        "POLYGON((95 5,100 4,100 15,95 15,95 5))",
        "POLYGON((81 1,82 1,81 2,81 1))",
        // 22 a region either side of 180 degrees; 23 its neighbour at -175
        "MULTIPOLYGON(((175 0,180 0,180 5,175 5,175 0)),((-180 0,-175 0,-175 5,-180 5,-180 0)))",
        "POLYGON((-175 0,-170 -1,-170 5,-175 5,-175 0))",
        // 24 a region of many islands; 25 a bow-tie over them
        islandsWkt(),
        "POLYGON((99 0,121 3,121 0,99 3,99 0))",
        // 26 a ring retracing a spike; 27 a triangle over the spike
        "POLYGON((130 0,134 0,134 4,132 4,132 6,132 4,130 4,130 0))",
        "POLYGON((131.5 5,132.5 5,132 7,131.5 5))",
        // 28 a part of too few distinct points; 29 in its square
        "MULTIPOLYGON(((140 0,144 0,144 4,140 4,140 0)),((146 0,147 0,147 0,146 0)))",
        "POLYGON((141 1,142 1,141 2,141 1))",
    };
    Table* w = session().tables().find("W");
    for (const std::string& wkt : shapes) {
      OGRGeometry* g = nullptr;
      EXPECT_EQ(OGRGeometryFactory::createFromWkt(wkt.c_str(), nullptr, &g), OGRERR_NONE) << wkt;
      const auto prid = static_cast<int32_t>(w->rowCount() + 1);
      w->insertRow({Value(prid)},
                   std::make_shared<GeometryObject>(ObjectKind::Region, OGRGeometryUniquePtr(g),
                                                    "Pen (1,2,0) Brush (2,16777215,0)"));
    }
  }

  int32_t rows() { return session().tables().find("W")->rowCount(); }
  const GeometryObject& object(int32_t r) {
    return dynamic_cast<const GeometryObject&>(*session().tables().find("W")->object(r));
  }
};

// Each row of a: the rows b that a intersects, and those with which the test repaired (r) or
// skipped (s) objects, as "b" (meets), "b!" (does not) and the counts after it.
TEST_F(InvalidOutlines, IntersectsOfEveryPairAndWhatItRepaired) {
  const std::vector<std::string> expected = {
      "1: 1 2 3 4r1 5",
      "2: 1 2 3",
      "3: 1 2 3",
      "4: 1r1 4",
      "5: 1 5",
      "6: 6 7",
      "7: 6 7",
      "8: 8",
      "9: 9r1 10r1 11r1 12!r1 13r1 22!r1",
      "10: 9r1 10",
      "11: 9r1 11",
      "12: 9!r1 12",
      "13: 9r1 13",
      "14: 14 16",
      "15: 15",
      "16: 14 16",
      "17: 17 18",
      "18: 17 18",
      "19: 19r1 21r1 22!r1",
      "20: 20",
      "21: 19r1 21",
      "22: 9!r1 19!r1 22 23",
      "23: 22 23",
      "24: 24 25",
      "25: 24 25",
      "26: 26 27",
      "27: 26 27",
      "28: 28 29",
      "29: 28 29",
  };
  takeGeometryTally();
  std::vector<std::string> answers;
  for (int32_t a = 1; a <= rows(); ++a) {
    std::string row;
    for (int32_t b = 1; b <= rows(); ++b) {
      const bool meet = geographic(GeoOp::Intersects, object(a), object(b));
      const GeometryTally tally = takeGeometryTally();
      if (!meet && tally.empty()) continue;
      row += (row.empty() ? "" : " ") + std::to_string(b) + (meet ? "" : "!");
      if (tally.repaired) row += "r" + std::to_string(tally.repaired);
      if (tally.skipped) row += "s" + std::to_string(tally.skipped);
    }
    answers.push_back(std::to_string(a) + ": " + row);
  }
  EXPECT_EQ(answers, expected);
}

TEST_F(InvalidOutlines, TheShadingsSelectsAndTheirLogLines) {
  struct Case {
    const char* members;  // the neighbour Select
    const char* ring;     // the ring Select over those members
    const char* log;      // of the ring Select, "" none
  };
  const std::vector<Case> expected = {
      {"1 2 3", "1 2 3 4 5",
       "Table W: 1 object repaired, 0 skipped (invalid geometry) in: Select * from W where obj "
       "intersects any (select obj from Members)   order by prid into Found noselect"},
      {"1 2 3", "1 2 3 4 5",
       "Table W: 1 object repaired, 0 skipped (invalid geometry) in: Select * from W where obj "
       "intersects any (select obj from Members)   order by prid into Found noselect"},
      {"1 2 3", "1 2 3 4 5",
       "Table W: 1 object repaired, 0 skipped (invalid geometry) in: Select * from W where obj "
       "intersects any (select obj from Members)   order by prid into Found noselect"},
      {"4", "1 4",
       "Table W: 1 object repaired, 0 skipped (invalid geometry) in: Select * from W where obj "
       "intersects any (select obj from Members)   order by prid into Found noselect"},
      {"5", "1 5", ""},
      {"6 7", "6 7", ""},
      {"6 7", "6 7", ""},
      {"8", "8", ""},
      {"9 10", "9 10 11 13",
       "Table W: 1 object repaired, 0 skipped (invalid geometry) in: Select * from W where obj "
       "intersects any (select obj from Members)   order by prid into Found noselect"},
      {"9 10", "9 10 11 13",
       "Table W: 1 object repaired, 0 skipped (invalid geometry) in: Select * from W where obj "
       "intersects any (select obj from Members)   order by prid into Found noselect"},
      {"11", "9 11",
       "Table W: 1 object repaired, 0 skipped (invalid geometry) in: Select * from W where obj "
       "intersects any (select obj from Members)   order by prid into Found noselect"},
      {"12", "12",
       "Table W: 1 object repaired, 0 skipped (invalid geometry) in: Select * from W where obj "
       "intersects any (select obj from Members)   order by prid into Found noselect"},
      {"13", "9 13",
       "Table W: 1 object repaired, 0 skipped (invalid geometry) in: Select * from W where obj "
       "intersects any (select obj from Members)   order by prid into Found noselect"},
      {"14", "14 16", ""},
      {"15", "15", ""},
      {"16", "14 16", ""},
      {"17", "17 18", ""},
      {"18", "17 18", ""},
      {"19 20", "19 20 21",
       "Table W: 1 object repaired, 0 skipped (invalid geometry) in: Select * from W where obj "
       "intersects any (select obj from Members)   order by prid into Found noselect"},
      {"19 20", "19 20 21",
       "Table W: 1 object repaired, 0 skipped (invalid geometry) in: Select * from W where obj "
       "intersects any (select obj from Members)   order by prid into Found noselect"},
      {"21", "19 21",
       "Table W: 1 object repaired, 0 skipped (invalid geometry) in: Select * from W where obj "
       "intersects any (select obj from Members)   order by prid into Found noselect"},
      {"22 23", "22 23",
       "Table W: 2 objects repaired, 0 skipped (invalid geometry) in: Select * from W where obj "
       "intersects any (select obj from Members)   order by prid into Found noselect"},
      {"22 23", "22 23",
       "Table W: 2 objects repaired, 0 skipped (invalid geometry) in: Select * from W where obj "
       "intersects any (select obj from Members)   order by prid into Found noselect"},
      {"24", "24 25", ""},
      {"25", "24 25", ""},
      {"26", "26 27", ""},
      {"27", "26 27", ""},
      {"28", "28 29", ""},
      {"29", "28 29", ""},
  };
  std::vector<Case> got;
  std::vector<std::string> texts;
  for (int32_t r = 1; r <= rows(); ++r) {
    run("Fetch rec " + std::to_string(r) + " from W");
    run("robj = W.obj");
    const std::string members = prids(
        "Select * from W where Val (Str$(ObjectInfo(IntersectNodes(obj, robj, 7), 20))) > 1 "
        "into Members noselect Select * from Members");
    const uint64_t before = session().logWritten();
    const std::string ring =
        prids("Select * from W where obj intersects any (select obj from Members)   order by prid");
    const std::string log = session().logWritten() == before ? "" : session().logLines().back();
    texts.push_back(std::to_string(r) + ": [" + members + "] [" + ring + "] " + log);
  }
  std::vector<std::string> wanted;
  for (size_t k = 0; k < expected.size(); ++k)
    wanted.push_back(std::to_string(k + 1) + ": [" + expected[k].members + "] [" +
                     expected[k].ring + "] " + expected[k].log);
  EXPECT_EQ(texts, wanted);
}

// A region GEOS finds invalid against itself (the shading's ring Select holds every region with
// itself): the answer and the repair are those of GEOS's full relate of the region with itself,
// which fails at a node where two rings cross or where its edges disagree on a side, and they
// come without that relate, which on a region of tens of thousands of points costs more than
// all its neighbours.
TEST(InvalidOutlineItself, AnsweredAsGeosFullRelateWithoutIt) {
  struct Case {
    const char* wkt;
    bool fails;  // GEOS's full relate of it with itself
  };
  const std::vector<Case> cases = {
      // crossing itself within one ring: a bow-tie, a crossing loop on a square's side
      {"POLYGON((30 0,32 2,32 0,30 2,30 0))", false},
      {"POLYGON((0 0,4 0,5 1,4 1,5 0,10 0,10 10,0 10,0 0))", false},
      // touching itself at a vertex: a loop on a square's side, an inward loop closing a hole
      {"POLYGON((0 0,4 0,4 1,5 1,4 0,5 0,10 0,10 10,0 10,0 0))", false},
      {"POLYGON((40 0,43 0,42 2,44 2,43 0,46 0,46 6,40 6,40 0))", false},
      // a vertex on another segment of its ring; the same with its touching point repeated
      {"POLYGON((0 0,10 0,10 4,5 0,3 6,0 6,0 0))", false},
      {"POLYGON((0 0,10 0,10 4,5 0,5 0,3 6,0 6,0 0))", false},
      // two lobes through one vertex: touching, and passing through it (opposite turns)
      {"POLYGON((0 0,2 2,4 0,4 4,2 2,0 4,0 0))", false},
      {"POLYGON((0 0,2 2,4 4,4 0,2 2,0 4,0 0))", true},
      // a ring retracing a spike
      {"POLYGON((130 0,134 0,134 4,132 4,132 6,132 4,130 4,130 0))", false},
      // rings crossing each other: two parts, a hole across its shell
      {"MULTIPOLYGON(((0 0,10 0,10 10,0 10,0 0)),((5 5,15 5,15 15,5 15,5 5)))", true},
      {"POLYGON((80 0,90 0,90 10,80 10,80 0),(85 5,95 5,95 15,85 15,85 5))", true},
      // rings along each other: a hole on its shell's side, two parts sharing a side
      {"POLYGON((0 0,10 0,10 10,0 10,0 0),(0 2,4 2,4 6,0 6,0 2))", true},
      {"MULTIPOLYGON(((0 0,5 0,5 5,0 5,0 0)),((5 0,10 0,10 5,5 5,5 0)))", false},
      // parts overlapping at a vertex of one on the other's side; nested parts; a hole outside
      {"MULTIPOLYGON(((0 0,10 0,10 10,0 10,0 0)),((5 0,8 -3,8 3,5 0)))", true},
      {"MULTIPOLYGON(((60 0,70 0,70 10,60 10,60 0)),((62 2,68 2,68 8,62 8,62 2)))", false},
      {"POLYGON((50 0,54 0,54 4,50 4,50 0),(56 0,58 0,58 2,56 2,56 0))", false},
  };
  GEOSContextHandle_t ctx = geosContext();
  std::vector<std::string> got, wanted;
  for (const Case& c : cases) {
    OGRGeometry* g = nullptr;
    ASSERT_EQ(OGRGeometryFactory::createFromWkt(c.wkt, nullptr, &g), OGRERR_NONE) << c.wkt;
    const GeometryObject o(ObjectKind::Region, OGRGeometryUniquePtr(g), "Brush (2,16777215,0)");
    ASSERT_FALSE(o.cache().valid(o.geometry())) << c.wkt;
    const char geos =
        GEOSIntersects_r(ctx, o.cache().geos(o.geometry()), o.cache().geos(o.geometry()));
    takeGeometryTally();
    const FullRelateUse before = fullRelateUse();
    const bool meet = geographic(GeoOp::Intersects, o, o);
    const GeometryTally tally = takeGeometryTally();
    const int64_t relates = fullRelateUse().tests - before.tests;
    got.push_back(std::string(c.wkt) + ": " + (meet ? "meets" : "apart") +
                  (tally.repaired ? " repaired" : "") + (tally.skipped ? " skipped" : "") +
                  ", full relates " + std::to_string(relates));
    EXPECT_EQ(geos, c.fails ? 2 : 1) << c.wkt;
    wanted.push_back(std::string(c.wkt) + (geos == 2 ? ": meets repaired" : ": meets") +
                     ", full relates 0");
  }
  EXPECT_EQ(got, wanted);
}

}  // namespace
}  // namespace standins::mapinfo
