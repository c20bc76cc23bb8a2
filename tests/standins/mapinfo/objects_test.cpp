// Objects as the program makes and reads them: the Create statements it sends, object
// variables, Alter Object, Set Obj through a query, ObjectInfo and ObjectGeography, centroids,
// measures on Earth and cartesian coordsys, and the geographic operators in a Select.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "sql_fixture.h"

namespace standins::mapinfo {
namespace {

using testing_support::QuerySession;

// Every test starts with tobj, tstr and tsym declared. Tests can assign objects and symbols to
// them, and can pass a string where an object is wanted to draw a type mismatch.
class ObjectsTest : public QuerySession {
 protected:
  ObjectsTest() { run("Dim tobj as object, tstr as string, tsym as symbol"); }
  // strtod turns text that does not start with a number into 0. A failed or empty eval therefore
  // fails the EXPECT_NEAR checks instead of throwing.
  double number(const std::string& text) { return std::strtod(eval(text).c_str(), nullptr); }
};

// Pairs one Create statement with up to six checks. Rows left out of an initializer are zeroed, so
// their expression pointer is null.
struct SentObject {
  const char* create;
  const char* expectations[6][2];  // expression, answer
};

class SentObjects : public ObjectsTest, public testing::WithParamInterface<SentObject> {};

TEST_P(SentObjects, AnswerTheirInfoAndGeography) {
  run(GetParam().create);
  for (const auto& e : GetParam().expectations) {
    // A null expression marks the first unused row. Cases with fewer than six checks stop there.
    if (!e[0]) break;
    // Streaming the expression names which check failed, since the six share one test.
    EXPECT_EQ(eval(e[0]), e[1]) << e[0];
  }
}

// Worked values: the first region's largest x is 2.5 (ObjectGeography 3), with 4 nodes (info 20)
// in 1 polygon (info 21). The second region's CentroidX is (-10.5 + 30) / 2 = 9.75. The smoothed
// pline runs 3 + 4 = 7 long, so its middle lies 3.5 along it: 3 along the first edge, then 0.5 up,
// giving (3, 0.5). The RoundRect is given as (4,3) (0,0) and answers 0 and 4 as its x bounds, with
// 0.5 as its rounding (geography 5).
INSTANTIATE_TEST_SUITE_P(
    ProgramTexts, SentObjects,
    testing::Values(SentObject{"Create Region into variable tobj 1 4 (1,0) (2,0) (2.5,1) (1, 0.5)",
                               {{"objectinfo(tobj, 1)", "7"},
                                {"ObjectInfo(tobj, 20)", "4"},
                                {"ObjectInfo(tobj, 21)", "1"},
                                {"Str$(ObjectInfo(tobj, 2))", "Pen (1,2,0)"},
                                {"format$(ObjectGeography(tobj,  3),\"###.######\")", "2.5"},
                                {"tobj", "Region"}}},
                    SentObject{"Create Region into variable tobj 1 4 (-10.5,20) (30,20) (30,45.2) "
                               "(-10.5,45.2)  pen (1, 2, 255 )   brush (01, 0, 0) ",
                               {{"Str$(ObjectInfo(tobj, 2))", "Pen (1,2,255)"},
                                {"Str$(ObjectInfo(tobj, 3))", "Brush (1,0,0)"},
                                {"ObjectGeography(tobj, 1)", "-10.5"},
                                {"ObjectGeography(tobj, 4)", "45.2"},
                                {"Round(CentroidX(tobj), 0.001)", "9.75"},
                                {"ObjectInfo(tobj, 11)", "T"}}},
                    SentObject{"Create Line into variable tobj (1,1) (2,1)",
                               {{"ObjectInfo(tobj, 1)", "3"},
                                {"ObjectGeography(tobj, 3)", "2"},
                                {"CentroidX(tobj)", "1.5"},
                                {"CentroidY(tobj)", "1"},
                                {"Str$(ObjectInfo(tobj, 2))", "Pen (1,2,0)"}}},
                    SentObject{"Create Point into variable tobj (1,1)",
                               {{"ObjectInfo(tobj, 1)", "5"},
                                {"ObjectGeography(tobj, 1)", "1"},
                                {"Str$(ObjectInfo(tobj, 2))", "Symbol (35,0,12)"},
                                {"CentroidY(tobj)", "1"}}},
                    SentObject{
                        "Create Text into variable tobj \"Ab\" (1,1) (2,2) Font (\"Arial\",0,9,0)",
                        {{"ObjectInfo(tobj, 1)", "10"},
                         {"ObjectInfo(tobj, 3)", "Ab"},
                         {"Str$(ObjectInfo(tobj, 2))", "Font (\"Arial\",0,9,0)"},
                         {"ObjectGeography(tobj, 4)", "2"},
                         {"CentroidX(tobj)", "1.5"},
                         {"tobj", "Text"}}},
                    SentObject{"Create Pline into variable tobj 3 (0,0) (3,0) (3,4) Smooth",
                               {{"ObjectInfo(tobj, 1)", "4"},
                                {"ObjectInfo(tobj, 4)", "T"},
                                {"ObjectInfo(tobj, 20)", "3"},
                                {"CentroidX(tobj)", "3"},
                                {"CentroidY(tobj)", "0.5"}}},
                    SentObject{"Create RoundRect into variable tobj (4,3) (0,0) 0.5 Brush (2,255)",
                               {{"ObjectInfo(tobj, 1)", "9"},
                                {"ObjectGeography(tobj, 1)", "0"},
                                {"ObjectGeography(tobj, 3)", "4"},
                                {"ObjectGeography(tobj, 5)", "0.5"},
                                {"Str$(ObjectInfo(tobj, 3))", "Brush (2,255)"}}}));

TEST_F(ObjectsTest, AlterObjectChangesTheVariableOnly) {
  run("Create Text into variable tobj \"Ab\" (1,1) (2,2) Font (\"Arial\",0,9,0)");
  // keep is assigned before any Alter. Its value must stay unchanged by the later edits to tobj.
  run("Dim keep as object keep = tobj");
  // The box keeps its corners as given and answers them ordered.
  run("Alter object tobj Geography  1,  12.5");
  // The corners are x = 12.5 and x = 2, so the smaller one, 2, comes back as geography 1.
  // Geography 3 then gives 12.5.
  EXPECT_EQ(eval("ObjectGeography(tobj, 1)"), "2");
  EXPECT_EQ(eval("ObjectGeography(tobj, 3)"), "12.5");
  EXPECT_EQ(eval("ObjectGeography(keep, 1)"), "1");
  run("Alter Object tobj Info 3, \"xyz\"");
  EXPECT_EQ(eval("ObjectInfo(tobj, 3)"), "xyz");

  run("Create Region into variable tobj 1 4 (0,0) (20,0) (20,10) (0,10)");
  // Geography 5 moves only the centroid: the bounds still reach x = 20.
  run("Alter Object tobj Geography  5 , CreatePoint( 10, 7)");
  EXPECT_EQ(eval("CentroidX(tobj)"), "10");
  EXPECT_EQ(eval("CentroidY(tobj)"), "7");
  EXPECT_EQ(eval("ObjectGeography(tobj, 3)"), "20");
  run("Dim ibrush As Brush ibrush = MakeBrush(2, 16777215, -1)");
  run("alter object tobj Info 3, ibrush");
  // Compares the two Str$ texts with each other, so the check does not depend on how a brush with
  // -1 is spelled.
  EXPECT_EQ(eval("Str$(ObjectInfo(tobj, 3))  = str$(ibrush)"), "T");
  run("Dim gShadePen As Pen gShadePen = MakePen(1, 2, 11599871)");
  run("alter object tobj Info 2, gShadepen");
  EXPECT_EQ(eval("Str$(ObjectInfo(tobj, 2))"), "Pen (1,2,11599871)");
  // Info 2 of a region is its pen, so a brush is refused.
  EXPECT_EQ(doError("alter object tobj Info 2, ibrush"), "Type mismatch");

  run("Create Point into variable tobj (1,1)");
  run("tsym = Symbol (35,0,12)");
  // Each Alter replaces the symbol before it: font, custom and plain symbols are all accepted as
  // info 2 of a point. Only the last one is checked afterwards.
  for (const char* text : {"Alter Object tobj Info  2 , tsym",
                           "Alter object tobj Info  2, MakeFontSymbol ( 65,0,12,\"MapInfo "
                           "Symbols\",0,0)",
                           "Alter object tobj Info  2, MakeCustomSymbol ( \"Pin1-32.bmp\",0,12,0)",
                           "Alter object tobj Info  2, MakeSymbol ( 35,0,12)",
                           "Alter object tobj Info  2, MakeSymbol(32, 0, 12)"})
    run(text);
  EXPECT_EQ(eval("Str$(ObjectInfo(tobj, 2))"), "Symbol (32,0,12)");
  run("Alter object tobj Info  2, MakeCustomSymbol ( \"Pin1-32.bmp\",0,12,0)");
  // A custom symbol renders its file name quoted in place of the shape number.
  EXPECT_EQ(eval("Str$(ObjectInfo(tobj, 2))"), "Symbol (\"Pin1-32.bmp\",0,12,0)");
  run("Alter object tobj Geography 2, -4");
  EXPECT_EQ(eval("ObjectGeography(tobj, 2)"), "-4");
  // A point has only geography 1 and 2, so code 3 is refused. The error names argument 1 of Alter
  // Object.
  EXPECT_EQ(doError("Alter object tobj Geography 3, 1"), "Alter Object: argument 1 out of range.");
  EXPECT_EQ(doError("Alter object nope Geography 1, 1"), "Variable or Field nope not defined.");
}

TEST_F(ObjectsTest, ObjectsGoThroughQueriesIntoTheBaseTable) {
  makeSquares(3);
  run("Select * from P where rowid =  2 into ~vqtemp");
  run("tobj = ~vqtemp.obj");
  // The query has rows, but reading its object before a Fetch gives an empty value, not an error.
  EXPECT_EQ(eval("tobj"), "");  // no current row before a Fetch
  run("Fetch first from ~vqTemp");
  run("tobj = ~vqtemp.obj");
  EXPECT_EQ(eval("tobj"), "Region");
  run("Dim tpen As Pen tpen = ObjectInfo(~vqtemp.obj,  2)");
  EXPECT_EQ(eval("tpen"), "Pen (1,2,0)");
  // Info 3 of a region is a brush, which a symbol variable cannot hold.
  EXPECT_EQ(doError("tsym = ObjectInfo(~vqtemp.obj,  3)"), "Type mismatch");
  run("Alter object tobj Geography 5, CreatePoint(1.25, 0.75)");
  // The query's row 1 is P's row 2. Fetching rec 2 of P afterwards shows that the update was
  // written through to the base table.
  run("Update ~vqTemp set obj = tobj where rowid = 1");
  run("Fetch rec 2 from P");
  EXPECT_EQ(eval("CentroidX(P.obj)"), "1.25");
  EXPECT_EQ(eval("TableInfo(P, 9)"), "T");
  run("Delete Object From ~vqtemp");
  // Deleting the object leaves the row, but P.obj is now empty, and the object functions report
  // that they cannot fetch it.
  EXPECT_EQ(eval("P.obj"), "");
  EXPECT_EQ(evalError("ObjectInfo(P.obj, 1)"), "ObjectInfo: could not fetch object.");
  EXPECT_EQ(evalError("CentroidX(P.obj)"), "CentroidX: could not fetch object.");
}

TEST_F(ObjectsTest, CreateWithoutVariableGoesToTheWindowsTable) {
  run("Create Text into window  4105\"Ab\" (1.5,1.5) (2.5,2.5) Font (\"Arial\",0,9,0)");
  run("Create Point (3,4)");
  // The first Create names window 4105. The second names none and is recorded as 0. Both objects
  // land in the one cosmetic table.
  EXPECT_EQ(windowsAsked_, (std::vector<int32_t>{4105, 0}));
  ASSERT_NE(cosmetic_, nullptr);
  EXPECT_EQ(cosmetic_->rowCount(), 2);
  // As with queries, the table's object reads empty until a row is fetched.
  EXPECT_EQ(eval("Cosmetic1.obj"), "");
  run("Fetch first from Cosmetic1");
  EXPECT_EQ(eval("ObjectInfo(Cosmetic1.obj, 3)"), "Ab");
}

TEST_F(ObjectsTest, CurrentStylesApplyWithoutAClause) {
  // The session styles are set directly; Create without a style clause takes them.
  styles_.pen = Pen{2, 2, 255};
  styles_.symbol.shape = 40;
  run("Create Line into variable tobj (0,0) (1,1)");
  EXPECT_EQ(eval("Str$(ObjectInfo(tobj, 2))"), "Pen (2,2,255)");
  // Only the shape was changed, so the created point keeps the remaining symbol fields at 0 and
  // 12.
  EXPECT_EQ(eval("Str$(ObjectInfo(CreatePoint(1, 2), 2))"), "Symbol (40,0,12)");
  // CreateLine(1, 2, 3, 4) spans y from 2 to 4, so geography 4, the largest y, is 4.
  EXPECT_EQ(eval("ObjectGeography(CreateLine(1, 2, 3, 4), 4)"), "4");
}

TEST_F(ObjectsTest, InfoCodesOutsideTheKindFail) {
  run("Create Line into variable tobj (1,1) (2,1)");
  // A line has no info 3 or info 20, and no geography 5. Each is refused as argument 2 out of
  // range.
  EXPECT_EQ(evalError("ObjectInfo(tobj, 3)"), "ObjectInfo: argument 2 out of range.");
  EXPECT_EQ(evalError("ObjectInfo(tobj, 20)"), "ObjectInfo: argument 2 out of range.");
  EXPECT_EQ(evalError("ObjectGeography(tobj, 5)"), "ObjectGeography: argument 2 out of range.");
  EXPECT_EQ(evalError("ObjectInfo(tstr, 1)"), "Type mismatch");
  run("UnDim tobj Dim tobj as object");
  // Redeclaring gives an empty object, which fails differently from a wrong code.
  EXPECT_EQ(evalError("ObjectGeography(tobj, 1)"), "ObjectGeography: could not fetch object.");
  // Declaring 4 nodes but giving 3 makes the parser reach the end while it seeks the fourth "(".
  EXPECT_EQ(doError("Create Region into variable tobj 1 4 (0,0) (1,0) (1,1)"),
            "Found [end of statement] while searching for [(].");
}

TEST_F(ObjectsTest, DistanceOnTheSphereAndOnThePlane) {
  // On the Earth coordsys one degree of latitude is 111194.9 m, which is 2π·6371000/360. At 33°
  // south one degree of longitude shrinks by cos 33° to about 93.3 km.
  EXPECT_NEAR(number("Distance(150, -33, 151, -33, \"km\")"), 93.3, 0.1);
  EXPECT_NEAR(number("Distance(0, 0, 0, 1, \"m\")"), 111194.9, 0.1);
  run("Create Region into variable tobj 1 4 (0,0) (1,0) (1,1) (0,1)");
  // A one-degree square at the equator: about 12363.7 sq km of area and four sides of about 111.2
  // km, giving 444.8 km of perimeter.
  EXPECT_NEAR(number("Area(tobj, \"sq km\")"), 12363.7, 1.5);
  EXPECT_NEAR(number("Perimeter(tobj, \"km\")"), 444.8, 0.1);
  // A region has no length, so ObjectLen answers 0 rather than its perimeter.
  EXPECT_EQ(eval("ObjectLen(tobj, \"km\")"), "0");
  EXPECT_EQ(evalError("Distance(0, 0, 1, 1, \"sq km\")"), "Unit sq km is not a distance unit.");

  coordSys_.kind = SessionCoordSys::Kind::NonEarth;
  coordSys_.units = "m";
  coordSys_.clause = "CoordSys NonEarth Units \"m\"";
  // With a NonEarth coordsys in metres the distance is the plane one: 3, 4, 5. The 1×1 square then
  // has area 1 and perimeter 4.
  EXPECT_EQ(eval("Distance(0, 0, 3, 4, \"m\")"), "5");
  EXPECT_EQ(eval("Distance(0, 0, 3, 4, \"km\")"), "0.005");
  EXPECT_EQ(eval("Area(tobj, \"sq m\")"), "1");
  EXPECT_EQ(eval("Perimeter(tobj, \"m\")"), "4");
  run("Create Pline into variable tobj 3 (0,0) (3,0) (3,4)");
  // The pline's edges are 3 m and 4 m, 7 m in all, which is 700 cm.
  EXPECT_NEAR(number("ObjectLen(tobj, \"cm\")"), 700, 1e-9);
  coordSys_.kind = SessionCoordSys::Kind::Layout;
  coordSys_.units = "in";
  // In a Layout coordsys in inches the same 7 units become 7 × 0.0254 m.
  EXPECT_NEAR(number("ObjectLen(tobj, \"m\")"), 7 * 0.0254, 1e-12);
}

TEST_F(ObjectsTest, CentroidOfARegionWhoseCentreLiesOutsideIsOnIt) {
  // A U shape: the centre of its area falls in the gap.
  run("Create Region into variable tobj 1 8 (0,0) (3,0) (3,3) (2,3) (2,1) (1,1) (1,3) (0,3)");
  run("Dim inside As Logical");
  // The point built from the centroid must be Within the U itself, not in its gap.
  run("inside = CreatePoint(CentroidX(tobj), CentroidY(tobj)) Within tobj");
  EXPECT_EQ(eval("inside"), "T");
  // A region of two polygons, one inside the other, is a region with a hole.
  run("Create Region into variable tobj 2 4 (0,0) (4,0) (4,4) (0,4) 4 (1,1) (3,1) (3,3) (1,3)");
  EXPECT_EQ(eval("ObjectInfo(tobj, 21)"), "2");
  // (2, 2) lies in the hole, so it is not within the region. (0.5, 2) lies between the outer and
  // inner rings, so it is.
  EXPECT_EQ(eval("CreatePoint(2, 2) Within tobj"), "F");
  EXPECT_EQ(eval("CreatePoint(0.5, 2) Within tobj"), "T");
  // The band from 0 to 4 degrees north less the hole from 1 to 3.
  EXPECT_NEAR(number("Area(tobj, \"sq km\")"), 148245, 5);
}

TEST_F(ObjectsTest, GeographicOperatorsInSelects) {
  makeSquares(5);
  run("Create Region into variable tobj 1 4 (1.6,0.2) (3.4,0.2) (3.4,0.8) (1.6,0.8)");
  run("Select * from P where obj intersects tobj into hits noselect");
  // TableInfo code 8 is read throughout as the number of rows the Select found.
  EXPECT_EQ(eval("TableInfo(hits, 8)"), "3");
  run("Select * from P where obj within tobj into hits noselect");
  EXPECT_EQ(eval("TableInfo(hits, 8)"), "1");  // only square 3's centre lies in it
  run("Select * from P where obj entirely within tobj into hits noselect");
  EXPECT_EQ(eval("TableInfo(hits, 8)"), "0");
  run("Select * from P where tobj contains entire obj or prid = 1 into hits noselect");
  // Only prid = 1 contributes: no square lies entirely inside tobj.
  EXPECT_EQ(eval("TableInfo(hits, 8)"), "1");
  run("Select * from P where rowid <= 2 into interset noselect");
  run("Select * from P where obj intersects any (select obj from interset)  order by prid desc "
      "into intersetx noselect");
  EXPECT_EQ(eval("TableInfo(intersetx, 8)"), "3");
  run("Fetch first from intersetx");
  // Three squares meet the first two, and ordering by prid descending puts 3 first.
  EXPECT_EQ(eval("intersetx.prid"), "3");
  // A geographic operator on a number is refused as a type mismatch.
  EXPECT_EQ(evalError("tobj intersects 3"), "Type mismatch");
}

}  // namespace
}  // namespace standins::mapinfo
