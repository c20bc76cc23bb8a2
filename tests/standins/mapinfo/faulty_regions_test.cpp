// The geographic functions on regions as real data brings them: a bow-tie ring, a ring touching
// itself, a hole crossing its shell, a region in two parts either side of 180 degrees, regions
// touching at one point only, and a region of one million nodes with a neighbour sharing a
// thousand of them. For each: the nodes IntersectNodes finds with each of its neighbours and
// others (crossings, common nodes, both), Intersects both ways round, the shading's neighbour
// and ring Selects with the log line a statement that repaired objects writes, and the centroid.
#include <gtest/gtest.h>
#include <ogr_geometry.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "session_fixture.h"
#include "standins/mapinfo/tables.h"
#include "standins/mapinfo/tables_object.h"

namespace standins::mapinfo {
namespace {

using testing_support::FolderSessionTest;

constexpr int kHugeNodes = 1000000;
constexpr int kSharedNodes = 1000;

// Node k of the huge region: a wavy ring of radius about 10 around (100, 50).
std::pair<double, double> hugeNode(int k) {
  const double t = 2 * std::numbers::pi * k / kHugeNodes;
  const double r = 10 + 0.3 * std::sin(977 * t) + 0.05 * std::sin(31013 * t);
  return {100 + r * std::cos(t), 50 + r * std::sin(t)};
}

class FaultyRegions : public FolderSessionTest {
 protected:
  FaultyRegions() : FolderSessionTest("faulty") {
    run("Create Table Q (prid Integer) File \"q\"");
    run("Dim shape As Object, robj As Object");
    const std::vector<std::string> regions = {
        // 1 a bow-tie crossing itself at (31, 1); 2 its neighbour along x = 32
        "1 4 (30,0) (32,2) (32,0) (30,2)",
        "1 4 (32,0) (33,0) (33,2) (32,2)",
        // 3 a ring touching itself at (43, 0); 4 its neighbour below
        "1 8 (40,0) (43,0) (42,2) (44,2) (43,0) (46,0) (46,6) (40,6)",
        "1 4 (40,-2) (46,-2) (46,0) (40,0)",
        // 5 two overlapping squares, as a hole crossing its shell reads; 6 its neighbour along
        // x = 15; 7 touching it at (0, 0) only
        "2 4 (0,0) (10,0) (10,10) (0,10) 4 (5,5) (15,5) (15,15) (5,15)",
        "1 4 (15,5) (20,5) (20,15) (15,15)",
        "1 4 (-5,-5) (0,-5) (0,0) (-5,0)",
        // 8 a region either side of 180 degrees; 9 and 10 its neighbours on either side
        "2 4 (175,0) (180,0) (180,5) (175,5) 4 (-180,0) (-175,0) (-175,5) (-180,5)",
        "1 4 (-175,0) (-170,0) (-170,5) (-175,5)",
        "1 4 (170,0) (175,0) (175,5) (170,5)",
    };
    int prid = 0;
    for (const std::string& r : regions) {
      run("Create Region Into Variable shape " + r);
      run("Insert Into Q (prid, obj) Values (" + std::to_string(++prid) + ", shape)");
    }
    // 11 the huge region; 12 its neighbour along its first thousand nodes; 13 a square inside
    // it; 14 a square far off.
    auto huge = std::make_unique<OGRLinearRing>();
    huge->setNumPoints(kHugeNodes + 1, FALSE);
    for (int k = 0; k <= kHugeNodes; ++k) {
      const auto [x, y] = hugeNode(k % kHugeNodes);
      huge->setPoint(k, x, y);
    }
    auto neighbour = std::make_unique<OGRLinearRing>();
    for (int k = kSharedNodes - 1; k >= 0; --k) {
      const auto [x, y] = hugeNode(k);
      neighbour->addPoint(x, y);
    }
    neighbour->addPoint(125, 51);
    neighbour->closeRings();
    addRegion(std::move(huge));
    addRegion(std::move(neighbour));
    run("Create Region Into Variable shape 1 4 (99,49) (101,49) (101,51) (99,51)");
    run("Insert Into Q (prid, obj) Values (13, shape)");
    run("Create Region Into Variable shape 1 4 (300,80) (301,80) (301,81) (300,81)");
    run("Insert Into Q (prid, obj) Values (14, shape)");
  }

  void addRegion(std::unique_ptr<OGRLinearRing> ring) {
    auto polygon = std::make_unique<OGRPolygon>();
    polygon->addRingDirectly(ring.release());
    Table* q = session().tables().find("Q");
    const auto prid = static_cast<int32_t>(q->rowCount() + 1);
    q->insertRow({Value(prid)}, std::make_shared<GeometryObject>(
                                    ObjectKind::Region, OGRGeometryUniquePtr(polygon.release()),
                                    "Pen (1,2,0) Brush (2,16777215,0)"));
  }
  // Row r's object in variable v.
  void fetch(int r, const std::string& v) {
    run("Fetch rec " + std::to_string(r) + " from Q");
    run(v + " = Q.obj");
  }
  // The log line the last statement wrote, "" when none.
  std::string logged(uint64_t before) {
    return session().logWritten() == before ? "" : session().logLines().back();
  }
};

TEST_F(FaultyRegions, NodesAndIntersectsOfEachPair) {
  struct Case {
    int a, b;
    const char* nodes;  // IntersectNodes counts for modes 1, 6 and 7
    bool meet;          // Intersects
  };
  const Case cases[] = {
      {1, 2, "2 2 2", true},      {1, 1, "5 4 5", true},     {2, 1, "2 2 2", true},
      {3, 4, "3 3 3", true},      {3, 3, "7 7 7", true},     {5, 6, "2 2 2", true},
      {5, 7, "1 1 1", true},      {6, 7, "0 0 0", false},    {5, 5, "10 8 10", true},
      {8, 9, "2 2 2", true},      {8, 10, "2 2 2", true},    {9, 10, "0 0 0", false},
      {11, 12, "1016 1000 1016", true}, {12, 11, "1016 1000 1016", true}, {11, 13, "0 0 0", true},
      {11, 14, "0 0 0", false},   {13, 14, "0 0 0", false},
  };
  run("Dim a As Object, b As Object");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " and " + std::to_string(c.b));
    fetch(c.a, "a");
    fetch(c.b, "b");
    std::string nodes;
    for (int mode : {1, 6, 7})
      nodes += (nodes.empty() ? "" : " ") +
               session().eval("ObjectInfo(IntersectNodes(a, b, " + std::to_string(mode) + "), 20)");
    EXPECT_EQ(nodes, c.nodes);
    EXPECT_EQ(session().eval("a intersects b"), c.meet ? "T" : "F");
    EXPECT_EQ(session().eval("b intersects a"), c.meet ? "T" : "F");
  }
}

TEST_F(FaultyRegions, TheShadingsSelectsAndTheirLogLines) {
  struct Case {
    int row;
    const char* members;  // the neighbour Select
    const char* ring;     // the ring Select over those members
    const char* log;      // of the ring Select
  };
  const Case cases[] = {
      {1, "1 2", "1 2", ""},
      {3, "3 4", "3 4", ""},
      {5, "5 6", "5 6 7",
       "Table Q: 1 object repaired, 0 skipped (invalid geometry) in: Select * from Q where obj "
       "intersects any (select obj from Members)   order by prid into Found noselect"},
      {8, "8 9 10", "8 9 10",
       "Table Q: 1 object repaired, 0 skipped (invalid geometry) in: Select * from Q where obj "
       "intersects any (select obj from Members)   order by prid into Found noselect"},
      {12, "11 12", "11 12 13", ""},
      {13, "13", "11 13", ""},
      {14, "14", "14", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    fetch(c.row, "robj");
    EXPECT_EQ(prids("Select * from Q where Val (Str$(ObjectInfo(IntersectNodes(obj, robj, 7), "
                    "20))) > 1 into Members noselect Select * from Members"),
              c.members);
    const uint64_t before = session().logWritten();
    EXPECT_EQ(prids("Select * from Q where obj intersects any (select obj from Members)   "
                    "order by prid"),
              c.ring);
    EXPECT_EQ(logged(before), c.log);
  }
}

// Its own neighbour Select compares all its million nodes with themselves.
TEST_F(FaultyRegions, TheHugeRegionsSelects) {
  fetch(11, "robj");
  EXPECT_EQ(session().eval("ObjectInfo(IntersectNodes(robj, robj, 7), 20)"),
            std::to_string(kHugeNodes));
  EXPECT_EQ(prids("Select * from Q where Val (Str$(ObjectInfo(IntersectNodes(obj, robj, 7), "
                  "20))) > 1 into Members noselect Select * from Members"),
            "11 12");
  const uint64_t before = session().logWritten();
  EXPECT_EQ(prids("Select * from Q where obj intersects any (select obj from Members)   "
                  "order by prid"),
            "11 12 13");
  EXPECT_EQ(logged(before), "");
}

TEST_F(FaultyRegions, Centroids) {
  const char* const expected[] = {
      "31.000000000000007 1",
      "32.5 1",
      "43 3.098039215686274",
      "43 -1",
      "7.5 7.5",
      "17.5 10",
      "-2.5 -2.5",
      "177.5 2.5",
      "-172.5 2.5",
      "172.5 2.5",
      "99.99999999999903 49.99999999999784",
      "114.99806166252277 50.3556728819239",
      "100 50",
      "300.5 80.5",
  };
  for (int r = 1; r <= 14; ++r) {
    SCOPED_TRACE(r);
    fetch(r, "robj");
    EXPECT_EQ(session().eval("Str$(CentroidX(robj)) + \" \" + Str$(CentroidY(robj))"),
              expected[r - 1]);
  }
}

}  // namespace
}  // namespace standins::mapinfo
