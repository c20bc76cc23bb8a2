// What objects keep of their geometry for the geographic functions: made on first use, shared
// by a restyled copy, gone with the row's object when the row gets another and with the rows
// when their table closes; answers that follow the objects, never what was kept of others.
// And Intersects between valid regions, mostly settled from their outlines, answering as GEOS.
#include <gtest/gtest.h>

#include <string>

#include "sql_fixture.h"
#include "standins/mapinfo/objects_cache.h"
#include "standins/mapinfo/tables_object.h"

namespace standins::mapinfo {
namespace {

using testing_support::QuerySession;

class ObjectCaches : public QuerySession {
 protected:
  static int64_t caches() { return geometryCacheUse().caches; }
  // The prids of the squares sharing an edge with robj.
  std::string neighbours() {
    run("Select * from P where Val (Str$(ObjectInfo(IntersectNodes(obj, robj, 7), 20))) > 1 "
        "into N noselect");
    std::string out;
    run("Fetch First From N");
    while (eval("Eot(N)") == "F") {
      out += (out.empty() ? "" : " ") + eval("N.prid");
      run("Fetch Next From N");
    }
    return out;
  }
};

TEST_F(ObjectCaches, KeptWithTheObjectAndGoneWithTheRowOrTheTable) {
  const int64_t before = caches();
  makeSquares(5);
  run("Dim robj As Object");
  EXPECT_EQ(caches(), before);  // nothing asked yet
  run("Fetch rec 3 from P");
  run("robj = P.obj");
  EXPECT_EQ(neighbours(), "2 3 4");
  const int64_t asked = caches();
  EXPECT_EQ(asked, before + 3);  // the squares whose bounds meet square 3's

  // Restyled and written back: the row's new object shares what the old one kept.
  run("Alter Object robj Info 3, MakeBrush(2, 255, 0)");
  run("Update P set obj = robj where rowid = 3");
  EXPECT_EQ(neighbours(), "2 3 4");
  EXPECT_EQ(caches(), asked);

  // Moved away: square 2 no longer has square 3 beside it, and what the old square 3 kept
  // went with it (the new one is asked nothing).
  run("Create Region Into Variable robj 1 4 (10,10) (11,10) (11,11) (10,11)");
  run("Update P set obj = robj where rowid = 3");
  run("Fetch rec 2 from P");
  run("robj = P.obj");
  EXPECT_EQ(neighbours(), "1 2");
  EXPECT_EQ(caches(), asked - 1 + 1);  // square 1 asked now

  // Closed: the rows' objects go with what they kept, but for the one robj holds.
  run("Close Table P");
  EXPECT_EQ(caches(), before + 1);
  run("UnDim robj");
  EXPECT_EQ(caches(), before);
}

TEST_F(ObjectCaches, RepeatedQuestionsGetTheFirstAnswers) {
  makeSquares(3);
  run("Dim a As Object, b As Object");
  run("Fetch rec 1 from P");
  run("a = P.obj");
  run("Fetch rec 2 from P");
  run("b = P.obj");
  const std::string geography = "ObjectGeography(IntersectNodes(a, b, 7), 1)";
  const std::string first = eval(geography);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(eval("ObjectInfo(IntersectNodes(a, b, 7), 20)"), "2");
    EXPECT_EQ(eval("ObjectInfo(IntersectNodes(a, b, 1), 20)"), "2");
    EXPECT_EQ(eval("ObjectInfo(IntersectNodes(b, a, 6), 20)"), "2");
    EXPECT_EQ(eval(geography), first);
  }
  // The points again in the symbol set since, and in the one before once it is back.
  const std::string symbol = "Str$(ObjectInfo(IntersectNodes(a, b, 7), 2))";
  const std::string before = eval(symbol);
  const Symbol kept = styles_.symbol;
  styles_.symbol.shape = 36;
  styles_.symbol.color = 255;
  styles_.symbol.size = 14;
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(eval(symbol), "Symbol (36,255,14)");
    EXPECT_EQ(eval(geography), first);
  }
  styles_.symbol = kept;
  EXPECT_EQ(eval(symbol), before);
  EXPECT_EQ(eval(geography), first);
  // Another object in b's place: its own answer, not the one kept for the old b.
  run("Create Region Into Variable b 1 3 (1,0) (1.5,0.5) (1,1)");
  EXPECT_EQ(eval("ObjectInfo(IntersectNodes(a, b, 7), 20)"), "2");
  run("Create Region Into Variable b 1 3 (1,0.5) (2,0) (2,1)");
  EXPECT_EQ(eval("ObjectInfo(IntersectNodes(a, b, 7), 20)"), "1");
}

// Each pair both ways round, beside GEOS's own answer on the two geometries.
TEST_F(ObjectCaches, IntersectsBetweenValidRegionsAnswersAsGeos) {
  struct Case {
    const char* what;
    const char* a;  // Create Region geometry after "Create Region Into Variable x "
    const char* b;
    bool meet;
  };
  const Case cases[] = {
      {"an edge in common", "1 4 (0,0) (1,0) (1,1) (0,1)", "1 4 (1,0) (2,0) (2,1) (1,1)", true},
      {"a corner in common", "1 4 (0,0) (1,0) (1,1) (0,1)", "1 4 (1,1) (2,1) (2,2) (1,2)", true},
      {"apart", "1 4 (0,0) (1,0) (1,1) (0,1)", "1 4 (3,0) (4,0) (4,1) (3,1)", false},
      {"apart within each other's bounds", "1 3 (0,0) (4,0) (0,4)", "1 3 (4,4) (4,1) (1,4)",
       false},
      {"one inside the other", "1 4 (0,0) (8,0) (8,8) (0,8)", "1 4 (3,3) (4,3) (4,4) (3,4)",
       true},
      {"inside the other's hole", "2 4 (0,0) (8,0) (8,8) (0,8) 4 (2,2) (6,2) (6,6) (2,6)",
       "1 4 (3,3) (4,3) (4,4) (3,4)", false},
      {"around the other's hole", "2 4 (0,0) (8,0) (8,8) (0,8) 4 (2,2) (6,2) (6,6) (2,6)",
       "1 4 (1,1) (7,1) (7,7) (1,7)", true},
      {"a far part holding the other", "2 4 (0,0) (1,0) (1,1) (0,1) 4 (10,0) (18,0) (18,8) (10,8)",
       "1 4 (13,3) (14,3) (14,4) (13,4)", true},
      {"overlapping without a node in common", "1 4 (0,0) (2,0) (2,2) (0,2)",
       "1 4 (1,1) (3,1) (3,3) (1,3)", true},
      {"a node on the other's edge", "1 4 (0,0) (2,0) (2,2) (0,2)", "1 3 (2,1) (3,0) (3,2)",
       true},
      {"near without touching", "1 4 (0,0) (2,0) (2,2) (0,2)", "1 3 (2.001,1) (3,0) (3,2)",
       false},
  };
  run("Dim a As Object, b As Object");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run(std::string("Create Region Into Variable a ") + c.a);
    run(std::string("Create Region Into Variable b ") + c.b);
    const Value va = in_.variables().find("a")->value;
    const Value vb = in_.variables().find("b")->value;
    const auto& ga = dynamic_cast<const GeometryObject&>(*va.object());
    const auto& gb = dynamic_cast<const GeometryObject&>(*vb.object());
    ASSERT_TRUE(ga.geometry().IsValid() && gb.geometry().IsValid());
    EXPECT_EQ(ga.geometry().Intersects(&gb.geometry()), c.meet);
    EXPECT_EQ(eval("a intersects b"), c.meet ? "T" : "F");
    EXPECT_EQ(eval("b intersects a"), c.meet ? "T" : "F");
  }
}

}  // namespace
}  // namespace standins::mapinfo
