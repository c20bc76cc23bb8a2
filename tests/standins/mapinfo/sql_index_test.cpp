// The table's spatial index through its writes: after each kind of write (an object moved, a
// style changed, a row deleted, a row inserted, an object replaced far off, the table packed) the
// selects it serves find the same rows as the same condition tested row by row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sql_fixture.h"

namespace standins::mapinfo {
namespace {

using testing_support::QuerySession;

class TableIndexTest : public QuerySession {
 protected:
  TableIndexTest() {
    makeSquares(12);
    run("Dim probe As Object, moved As Object");
    run("Create Region Into Variable probe 1 4 (3,0) (4,0) (4,1) (3,1)");  // square 4's outline
  }

  // The prids of a select's rows, in row order.
  std::vector<std::string> prids(const std::string& where) {
    run("Select * from P where " + where + " into Found noselect");
    std::vector<std::string> out;
    run("Fetch First From Found");
    while (eval("Eot(Found)") == "F") {
      out.push_back(eval("Found.prid"));
      run("Fetch Next From Found");
    }
    return out;
  }

  // The condition through the index and the same condition tested on every row (an Or at its
  // top leaves the index out).
  void expectSameAsScan(const std::string& step) {
    for (const std::string where :
         {"obj intersects probe",
          "Val (Str$(ObjectInfo(IntersectNodes(obj, probe, 7), 20))) > 1",
          "ObjectInfo(IntersectNodes(probe, obj, 7), 20) >= 1",
          "obj intersects any (select obj from P where prid = 4 or prid = 9)"}) {
      const std::vector<std::string> indexed = prids(where);
      EXPECT_EQ(indexed, prids("(" + where + ") or 1 = 0")) << step << ": " << where;
      EXPECT_FALSE(indexed.empty()) << step << ": " << where;
    }
  }
};

TEST_F(TableIndexTest, SelectsAgreeWithAScanAfterEachWrite) {
  const char* const steps[][2] = {
      {"first use", ""},
      {"square 9 moved onto square 5's place, beside the probe",
       "Create Region Into Variable moved 1 4 (4,0) (5,0) (5,1) (4,1) "
       "Update P set obj = moved where rowid = 9"},
      {"square 3's brush changed", "Fetch rec 3 from P moved = P.obj "
                                   "Alter Object moved Info 3, MakeBrush(2, 255, -1) "
                                   "Update P set obj = moved where rowid = 3"},
      {"square 4 deleted and put back at the end",
       "Fetch rec 4 from P moved = P.obj Delete from P where rowid = 4 "
       "Insert Into P (prid, obj) Values (4, moved)"},
      {"square 10 replaced by a point far off", "Create Point Into Variable moved (20, 20) "
                                                "Update P set obj = moved where rowid = 10"},
      {"packed", "Commit Table P Pack Table P Graphic Data"},
  };
  for (const auto& [step, statements] : steps) {
    if (*statements) run(statements);
    expectSameAsScan(step);
  }
}

}  // namespace
}  // namespace standins::mapinfo
