// IntersectNodes: crossings (mode 1), nodes on the other's outline (6) and both (7), as the
// shading finds neighbouring regions: shared edges, corner touches, symmetric answers.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "sql_fixture.h"

namespace standins::mapinfo {
namespace {

using testing_support::QuerySession;

std::string square(double x0, double y0, double x1, double y1) {
  auto n = [](double v) {
    std::string s;
    appendNumber(s, v);
    return s;
  };
  return "1 4 (" + n(x0) + "," + n(y0) + ") (" + n(x1) + "," + n(y0) + ") (" + n(x1) + "," + n(y1) +
         ") (" + n(x0) + "," + n(y1) + ")";
}

struct NodeCase {
  const char* what;
  std::string a, b;  // Create Region geometry after "Create Region Into Variable x "
  int crossings, common, both;
};

class IntersectNodesTest : public QuerySession, public testing::WithParamInterface<NodeCase> {
 protected:
  IntersectNodesTest() { run("Dim a As Object, b As Object"); }
  std::string count(const std::string& x, const std::string& y, int mode) {
    return eval("ObjectInfo(IntersectNodes(" + x + ", " + y + ", " + std::to_string(mode) +
                "), 20)");
  }
};

TEST_P(IntersectNodesTest, CountsPointsTheSameWayRound) {
  const NodeCase& c = GetParam();
  run("Create Region Into Variable a " + c.a);
  run("Create Region Into Variable b " + c.b);
  EXPECT_EQ(count("a", "b", 1), std::to_string(c.crossings));
  EXPECT_EQ(count("a", "b", 6), std::to_string(c.common));
  EXPECT_EQ(count("a", "b", 7), std::to_string(c.both));
  EXPECT_EQ(count("b", "a", 7), std::to_string(c.both));
  EXPECT_EQ(eval("IntersectNodes(a, b, 7)"), "Multipoint");
  if (c.both > 0) {
    for (int code = 1; code <= 4; ++code) {
      const std::string g = "ObjectGeography(IntersectNodes(%, 7), " + std::to_string(code) + ")";
      std::string ab = g, ba = g;
      ab.replace(ab.find('%'), 1, "a, b");
      ba.replace(ba.find('%'), 1, "b, a");
      EXPECT_EQ(eval(ab), eval(ba)) << code;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, IntersectNodesTest,
    testing::Values(
        NodeCase{"shared edge", square(0, 0, 1, 1), square(1, 0, 2, 1), 2, 2, 2},
        NodeCase{"shared edge a little off", square(0, 0, 1, 1), square(1 + 1e-12, 0, 2, 1), 2, 2,
                 2},
        NodeCase{"part of an edge", square(0, 0, 2, 1), square(1, 1, 3, 2), 2, 2, 2},
        NodeCase{"corner touch", square(0, 0, 1, 1), square(1, 1, 2, 2), 1, 1, 1},
        NodeCase{"overlap", square(0, 0, 2, 2), square(1, 1, 3, 3), 2, 0, 2},
        NodeCase{"node on an edge", square(0, 0, 2, 2), "1 3 (2,1) (3,0) (3,2)", 1, 1, 1},
        NodeCase{"apart", square(0, 0, 1, 1), square(3, 3, 4, 4), 0, 0, 0},
        NodeCase{"one inside the other", square(0, 0, 4, 4), square(1, 1, 2, 2), 0, 0, 0}),
    [](const testing::TestParamInfo<NodeCase>& info) {
      std::string name = info.param.what;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

TEST_F(IntersectNodesTest, TextAndNoObjectGiveAnEmptyMultipoint) {
  run("Create Region Into Variable a " + square(0, 0, 1, 1));
  run("Create Text into variable b \"Ab\" (0,0) (1,1)");
  EXPECT_EQ(count("a", "b", 7), "0");
  run("UnDim b Dim b As Object");
  EXPECT_EQ(count("a", "b", 7), "0");
  EXPECT_EQ(eval("ObjectInfo(IntersectNodes(a, b, 7), 11)"), "F");
  EXPECT_EQ(evalError("IntersectNodes(a, a, 8)"), "IntersectNodes: argument 3 out of range.");
  // A line across the square: two crossings, no common nodes.
  run("Create Line into variable b (-1,0.5) (2,0.5)");
  EXPECT_EQ(count("a", "b", 1), "2");
  EXPECT_EQ(count("a", "b", 6), "0");
}

// A winding border the two regions draw the opposite ways round, one with nodes of its own
// along it: every node on it once, in order of x then y, whichever region asks, however often
// the segments either side of a node find it.
TEST_F(IntersectNodesTest, AWindingBorderGivesEachNodeOnceInOrder) {
  run("Create Table P (prid Integer) File \"p\"");
  run("Dim sq As Object");
  run("Create Region Into Variable sq 1 7 (0,0) (1,1) (2,0) (3,1) (4,0) (4,-2) (0,-2)");
  run("Insert Into P (prid, obj) Values (1, sq)");
  run("Create Region Into Variable sq 1 9 (4,0) (3,1) (2.5,0.5) (2,0) (1,1) (0.5,0.5) (0,0) (0,3) "
      "(4,3)");
  run("Insert Into P (prid, obj) Values (2, sq)");
  const Table* p = tables_.find("P");
  ASSERT_NE(p, nullptr);
  const ObjectPtr oa = p->object(1), ob = p->object(2);
  const auto* a = dynamic_cast<const GeometryObject*>(oa.get());
  const auto* b = dynamic_cast<const GeometryObject*>(ob.get());
  ASSERT_TRUE(a && b);
  using Points = std::vector<std::pair<double, double>>;
  const Points border = {{0, 0}, {0.5, 0.5}, {1, 1}, {2, 0}, {2.5, 0.5}, {3, 1}, {4, 0}};
  // The points worked out along a shared stretch may be off by a rounding.
  const auto expectBorder = [&](const Points& got, const char* what) {
    ASSERT_EQ(got.size(), border.size()) << what;
    for (size_t k = 0; k < border.size(); ++k) {
      EXPECT_NEAR(got[k].first, border[k].first, 1e-12) << what << " " << k;
      EXPECT_NEAR(got[k].second, border[k].second, 1e-12) << what << " " << k;
    }
  };
  expectBorder(intersectNodes(*a, *b, 7), "a, b");
  expectBorder(intersectNodes(*b, *a, 7), "b, a");
  // The border is all shared stretches: their ends are both crossings (1) and nodes of one on
  // the other (6).
  expectBorder(intersectNodes(*a, *b, 1), "crossings");
  expectBorder(intersectNodes(*a, *b, 6), "nodes");
}

TEST_F(IntersectNodesTest, TheShadingsNeighbourSelect) {
  makeSquares(5);
  run("Dim robj As Object");
  run("Fetch rec 3 from P");
  run("robj = P.obj");
  run("Select * from P where Val (Str$(ObjectInfo(IntersectNodes(obj, robj, 7), 20))) > 1 into "
      "interset noselect");
  EXPECT_EQ(eval("TableInfo(interset, 8)"), "3");  // squares 2, 3 and 4
  run("Fetch first from interset");
  EXPECT_EQ(eval("interset.prid"), "2");
  run("Dim lobj11 as Object, lobj13 as Object");
  run("lobj13 = interset.obj");
  run("Fetch rec 1 from P");
  run("lobj11 = P.obj");
  EXPECT_EQ(eval("ObjectInfo(IntersectNodes(lobj11, lobj13, 7), 20)"), "2");
}

}  // namespace
}  // namespace standins::mapinfo
