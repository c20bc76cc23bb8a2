// Objects worked out in the MapBasic window, as a user makes points from regions: an object
// expression in a select list gives the query's rows their objects, Insert Into ... Select puts
// them into a table's obj, Centroid() answers a point, a row without an object measures 0, and
// what the simulated MapInfo does not take fails naming it.
#include <gtest/gtest.h>

#include <string>

#include "maps_fixture.h"

namespace standins::mapinfo {
namespace {

using testing_support::MapsTest;

struct ObjectItemCase {
  const char* statements;  // run first, after the setup below
  const char* expression;  // then evaluated
  const char* answer;      // its answer, or "error: <text>" for the statements' or its error
};

// The sample States (six regions; Name the first column), Roads and Cities are open; Pts is a
// mappable table (Name Char(24)) without rows, and States has a seventh row without an object.
constexpr const char* kObjectItemSetup =
    "Create Table Pts (Name Char(24)) File \"pts\" Create Map For Pts "
    "Insert Into States (Name) Values (\"Nowhere\")";

const ObjectItemCase kObjectItems[] = {
    // An object item: the rows show the worked-out objects; the other items are the columns.
    {"Select Name, CreatePoint(CentroidX(obj), CentroidY(obj)) From States Into Q "
     "Where Name <> \"Nowhere\" Fetch First From Q Fetch First From States",
     "Q.Name + \" \" + Str$(ObjectInfo(Q.obj, 1)) + \" \" + Str$(TableInfo(Q, 4)) + \" \" + "
     "Str$(CentroidX(Q.obj) = CentroidX(States.obj) And CentroidY(Q.obj) = CentroidY(States.obj))",
     "Arandel 5 1 T"},
    {"Select CreatePoint(CentroidX(obj), CentroidY(obj)) From States Where Name <> \"Nowhere\" "
     "Into Q Fetch Last From Q",
     "Str$(TableInfo(Q, 8)) + \" \" + Str$(TableInfo(Q, 4)) + \" \" + Str$(ObjectInfo(Q.obj, 1))",
     "6 0 5"},
    {"Select Name From States Where obj Intersects Any (Select Centroid(obj) From States Where "
     "Name = \"Belmora\") Into Q Fetch First From Q",
     "Str$(TableInfo(Q, 8)) + \" \" + Q.Name", "1 Belmora"},
    // Measures of a row without an object are 0, so a sum over the table takes the others.
    {"Select Area(obj, \"sq km\") \"A\" From States Where Name = \"Nowhere\" Into Q "
     "Fetch First From Q",
     "Q.A", "0"},
    {"Select Sum(Area(obj, \"sq km\")) \"All\" From States Into Q1 "
     "Select Sum(Area(obj, \"sq km\")) \"Some\" From States Where Name <> \"Nowhere\" Into Q2 "
     "Fetch First From Q1 Fetch First From Q2",
     "Str$(Q1.All = Q2.Some) + \" \" + Str$(Q1.All > 0)", "T T"},
    {"Fetch Last From States",
     "Area(States.obj, \"sq km\") + Perimeter(States.obj, \"km\") + ObjectLen(States.obj, \"km\")",
     "0"},
    // Centroid(): the centroid as a point.
    {"Fetch First From States",
     "Str$(ObjectInfo(Centroid(States.obj), 1)) + \" \" + "
     "Str$(CentroidX(Centroid(States.obj)) = CentroidX(States.obj))",
     "5 T"},
    {"Fetch Last From States", "Centroid(States.obj)", "error: Centroid: could not fetch object."},
    // Insert Into ... Select: each item goes to the name at its place, obj among them.
    {"Insert Into Pts (Name, obj) Select Name, CreatePoint(CentroidX(obj), CentroidY(obj)) "
     "From States Where Name <> \"Nowhere\" Fetch First From Pts",
     "Str$(TableInfo(Pts, 8)) + \" \" + Pts.Name + \" \" + Str$(ObjectInfo(Pts.obj, 1))",
     "6 Arandel 5"},
    {"Insert Into Pts (obj, Name) Select Centroid(obj), Abbrev From States "
     "Where Name <> \"Nowhere\" Fetch Last From Pts",
     "Pts.Name + \" \" + Str$(ObjectInfo(Pts.obj, 1))", "FAR 5"},
    {"Insert Into Pts (Name, obj) Select Name, obj From Cities Fetch First From Pts "
     "Fetch First From Cities",
     "Str$(TableInfo(Pts, 8) = TableInfo(Cities, 8)) + \" \" + Str$(Pts.Name = Cities.Name) + "
     "\" \" + Str$(CentroidX(Pts.obj) = CentroidX(Cities.obj))",
     "T T T"},
    {"Insert Into Pts Select Name From States Where Name = \"Nowhere\" Fetch First From Pts",
     "Pts.Name + \" \" + Str$(ObjectInfo(Pts.obj, 11))",
     "error: ObjectInfo: could not fetch object."},
    {"Insert Into Pts (obj) Select Name From States", "TableInfo(Pts, 8)", "error: Type mismatch"},
    {"Insert Into Pts (Name, obj) Select Name From States", "TableInfo(Pts, 8)",
     "error: Found [)] while searching for [,]."},
    // What is not taken here fails naming it.
    {"Select obj, Centroid(obj) From States Where Name <> \"Nowhere\" Into Q", "TableInfo(Q, 8)",
     "error: Statement Select of more than one object is not supported by the simulated "
     "MapInfo."},
    {"Select Buffer(obj, 10, 5, \"km\") From States Into Q", "TableInfo(Q, 8)",
     "error: Function Buffer is not supported by the simulated MapInfo."},
    {"Objects Combine Into Target", "1",
     "error: Statement Objects is not supported by the simulated MapInfo."},
    {"", "ConvexHull(States.obj)",
     "error: Function ConvexHull is not supported by the simulated MapInfo."},
};

TEST_F(MapsTest, ObjectItemsCentroidsAndMeasuresAsTheMapBasicWindowTakesThem) {
  for (const ObjectItemCase& c : kObjectItems) {
    SCOPED_TRACE(std::string(c.statements) + " | " + c.expression);
    session_.reset();
    testing_support::resetWorld();
    startWithMap();
    session().doStatements(kObjectItemSetup);
    std::string answer;
    if (*c.statements) {
      const std::string error = doError(c.statements);
      if (!error.empty()) answer = "error: " + error;
    }
    if (answer.empty()) answer = evalText(c.expression);
    EXPECT_EQ(answer, c.answer);
  }
}

}  // namespace
}  // namespace standins::mapinfo
