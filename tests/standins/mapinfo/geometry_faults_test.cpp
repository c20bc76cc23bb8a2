// Geographic tests on objects GEOS cannot work on (a region whose two polygons overlap, as a
// hole crossing its shell reads, a bow-tie ring): nothing reaches standard error, the test is
// tried again on repaired copies and answers as the repaired objects do, and the session's
// log gets one line for the statement naming its table, the statement and the counts. A test
// no repair helps answers that the objects do not meet, and the object is counted as skipped.
#include <cpl_error.h>
#include <gtest/gtest.h>
#include <ogr_geometry.h>

#include <fstream>
#include <string>
#include <vector>

#include "session_fixture.h"
#include "standins/mapinfo/geometry_faults.h"
#include "standins/mapinfo/tables_object.h"

namespace standins::mapinfo {
namespace {

using testing_support::FolderSessionTest;

class GeometryFaults : public FolderSessionTest {
 protected:
  GeometryFaults() : FolderSessionTest("faults", true) {
    // P: 1 a region of two overlapping squares (0..10 and 5..15: repaired, their overlap is a
    // hole, as MapInfo fills a region), 2 a square far off, 3 a small square inside 1's first
    // square, 4 a bow-tie crossing itself at (31, 1). The probe is row 3's square.
    run("Create Table P (prid Integer) File \"p\"");
    run("Dim shape As Object, probe As Object, bow As Object");
    add(1,
        "Create Region Into Variable shape 2 4 (0,0) (10,0) (10,10) (0,10) "
        "4 (5,5) (15,5) (15,15) (5,15)");
    add(2, "Create Region Into Variable shape 1 4 (20,0) (21,0) (21,1) (20,1)");
    add(3, "Create Region Into Variable shape 1 4 (1,1) (2,1) (2,2) (1,2)");
    add(4, "Create Region Into Variable shape 1 4 (30,0) (32,2) (32,0) (30,2)");
    run("Create Region Into Variable probe 1 4 (1,1) (2,1) (2,2) (1,2)");
    run("Create Region Into Variable bow 1 4 (30,0) (32,2) (32,0) (30,2)");
  }

  void add(int prid, const std::string& create) {
    run(create);
    run("Insert Into P (prid, obj) Values (" + std::to_string(prid) + ", shape)");
  }

  // The prids of the rows the condition selects, in row order.
  std::string prids(const std::string& where) {
    return FolderSessionTest::prids("Select * from P where " + where);
  }
};

TEST_F(GeometryFaults, InvalidRegionsAreRepairedQuietlyAndLoggedOnceAStatement) {
  struct Case {
    const char* what;
    const char* where;
    const char* rows;
    const char* log;  // "" no line
  };
  const Case cases[] = {
      {"the overlapping region against itself and its neighbours",
       "obj intersects any (select obj from P where prid = 1)", "1 3",
       "Table P: 1 object repaired, 0 skipped (invalid geometry) in: Select * from P where obj "
       "intersects any (select obj from P where prid = 1) into Found noselect"},
      {"a region containing a probe entirely", "obj contains entire probe", "1 3",
       "Table P: 1 object repaired, 0 skipped (invalid geometry) in: Select * from P where obj "
       "contains entire probe into Found noselect"},
      {"a probe entirely within the regions", "probe entirely within obj", "1 3",
       "Table P: 1 object repaired, 0 skipped (invalid geometry) in: Select * from P where probe "
       "entirely within obj into Found noselect"},
      {"the outlines' nodes, which GEOS does not compute",
       "ObjectInfo(IntersectNodes(obj, obj, 7), 20) > 0", "1 2 3 4", ""},
      {"the bow-tie, which GEOS tests without failing", "obj intersects bow", "4", ""},
      {"valid objects only", "prid <> 1 and obj intersects probe", "3", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint64_t before = session().logWritten();
    testing::internal::CaptureStderr();
    const std::string rows = prids(c.where);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(rows, c.rows);
    const auto& log = session().logLines();
    if (*c.log) {
      ASSERT_EQ(session().logWritten(), before + 1);
      EXPECT_EQ(log.back(), c.log);
    } else {
      EXPECT_EQ(session().logWritten(), before) << log.back();
    }
  }
  // The log's file holds the same lines.
  std::ifstream file(dir_ / "MapInfo.log");
  std::string line, last;
  int lines = 0;
  while (std::getline(file, line)) {
    last = line;
    ++lines;
  }
  EXPECT_EQ(lines, 3);
  EXPECT_EQ(last, session().logLines().back());
}

// GEOS failing on the repaired copies as well: the test answers no, the invalid object is
// skipped, and a valid one GEOS failed on is skipped with it.
TEST_F(GeometryFaults, ATestNoRepairHelpsAnswersNoAndCountsItsObjects) {
  struct Case {
    const char* what;
    int a, b;  // rows of P
    bool failRetry;
    bool answer;
    int64_t repaired, skipped;
  };
  const Case cases[] = {
      {"repaired", 1, 3, false, true, 1, 0},
      {"not repairable", 1, 3, true, false, 0, 1},
      {"two valid objects GEOS fails on", 2, 3, true, false, 0, 2},
  };
  Table* p = session().tables().find("P");
  ASSERT_NE(p, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    takeGeometryTally();
    const auto* a = dynamic_cast<const GeometryObject*>(p->object(c.a).get());
    const auto* b = dynamic_cast<const GeometryObject*>(p->object(c.b).get());
    ASSERT_TRUE(a && b);
    int calls = 0;
    testing::internal::CaptureStderr();
    const bool answer = tolerantTest(*a, *b, [&](const OGRGeometry& x, const OGRGeometry& y) {
      ++calls;
      if (calls == 1 || c.failRetry) CPLError(CE_Failure, CPLE_AppDefined, "TopologyException");
      return x.Intersects(&y);
    });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(answer, c.answer);
    const GeometryTally tally = takeGeometryTally();
    EXPECT_EQ(tally.repaired, c.repaired);
    EXPECT_EQ(tally.skipped, c.skipped);
  }
}

// What GDAL reports outside a geographic test goes to the log, never to standard error.
TEST_F(GeometryFaults, OtherMessagesOfGdalGoToTheLog) {
  session();
  testing::internal::CaptureStderr();
  CPLError(CE_Failure, CPLE_AppDefined, "something GDAL could not do");
  CPLError(CE_Warning, CPLE_AppDefined, "something GDAL did not like");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  const auto& log = session().logLines();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "GDAL error: something GDAL could not do");
  EXPECT_EQ(log.back(), "GDAL warning: something GDAL did not like");
}

}  // namespace
}  // namespace standins::mapinfo
