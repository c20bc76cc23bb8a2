// What statements take as names and numbers: a table name must be one name as MapInfo writes
// it (a text holding a statement is refused, never kept to be sent back unquoted), and a
// number out of the range its parameter holds is refused rather than converted.
#include <gtest/gtest.h>

#include <string>

#include "maps_fixture.h"
#include "sql_fixture.h"

namespace standins::mapinfo {
namespace {

using testing_support::MapsTest;
using testing_support::QuerySession;

class StatementLimits : public MapsTest {};
class TableNames : public QuerySession {};

TEST_F(TableNames, AreNamesOnly) {
  run("Create Table T (a Integer) File \"t\" Create Table U (a Integer) File \"u\"");
  run("Close All");
  const std::string bad = "Q Close All Select * From Q";
  for (const std::string& statement :
       {"Open Table \"t\" As \"" + bad + "\"", "Create Table \"" + bad + "\" (a Integer)",
        "Open Table \"t\" Select * From t Into \"" + bad + "\"",
        std::string("Open Table \"u\" As \"u 2\""), std::string("Open Table \"u\" As \"2u\""),
        std::string("Open Table \"u\" As \"\"")}) {
    SCOPED_TRACE(statement);
    const std::string error = doError(statement);
    EXPECT_EQ(error.rfind("Invalid table name ", 0), 0u) << error;
  }
  EXPECT_EQ(doError("Open Table \"u\" As \"" + bad + "\""), "Invalid table name " + bad + ".");
  EXPECT_EQ(eval("NumTables()"), "1");  // t, opened by the third statement
  for (const char* name : {"~vqU", "_u", "Données", "U2"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(doError(std::string("Open Table \"u\" As \"") + name + "\" Close Table " + name),
              "");
  }
}

// The projection's type and datum are whole numbers; one out of an int's range is refused
// by Set Map CoordSys and Set CoordSys alike. A row id out of every row's range names no row.
TEST_F(StatementLimits, NumbersOutOfTheirRangeAreRefused) {
  Session& s = startWithMap();
  for (const char* statement : {"Set Map CoordSys Earth Projection 1e35, 103",
                                "Set CoordSys Earth Projection 1e35, 103",
                                "Set Map CoordSys Earth Projection 1, -1e35",
                                "Set Map CoordSys Earth Projection 1.5, 104"}) {
    SCOPED_TRACE(statement);
    EXPECT_EQ(doError(statement).rfind("CoordSys: argument ", 0), 0u);
  }
  EXPECT_EQ(s.eval("MapperInfo(4101, 17)"), "CoordSys Earth Projection 1, 104");
  s.doStatements("Delete From States Where RowID = 1e35");
  s.doStatements("Update States Set Name = \"x\" Where RowID = -1e35");
  EXPECT_EQ(s.eval("TableInfo(States, 9)"), "F");
}

}  // namespace
}  // namespace standins::mapinfo
