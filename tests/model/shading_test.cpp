// The shading run on small region tables made in the test's folder: the statements MapInfo
// receives, the shaded copy beside the source (its columns, its shades, no two regions sharing
// an edge alike), the Message window, and the tables it refuses or fails on, after which
// MapInfo is as the run found it and the source as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <string>
#include <vector>

#include "catalogs/services.h"
#include "catalogs/shading.h"
#include "core/state.h"
#include "model_test.h"
#include "standins/mapinfo/interpreter.h"
#include "standins/mapinfo/objects.h"
#include "standins/mapinfo/tables.h"
#include "standins/mapinfo/transcript.h"

namespace tessaly::testing {
namespace {

namespace fs = std::filesystem;
namespace mi = standins::mapinfo;

std::string pt(double x, double y) {
  return "(" + std::to_string(x) + "," + std::to_string(y) + ")";
}

class ShadingRun : public ModelTest {
 public:
  using ModelTest::ask;
  using ModelTest::run;

 protected:
  void SetUp() override {
    ModelTest::SetUp();
    shading = ShadingState{};
    setfileexts();
    run("Dim shape As Object");
  }


 public:
  fs::path tablePath(const std::string& name) const { return folder() / (name + ".tab"); }
  fs::path shadedPath(const std::string& name) const {
    return folder() / (name + "_shaded.tab");
  }

  // A new table of the test's folder, open, with the columns Name and Area.
  void createTable(const std::string& name) {
    run("Create Table " + name + " (Name Char(12), Area Float) File \"" +
        tablePath(name).string() + "\"");
  }
  void insertShape(const std::string& table, const std::string& name) {
    run("Insert Into " + table + " (Name, Area, obj) Values (\"" + name + "\", 1.5, shape)");
  }
  void square(double x0, double y0, double x1, double y1) {
    run("Create Region Into Variable shape 1 4 " + pt(x0, y0) + " " + pt(x1, y0) + " " +
        pt(x1, y1) + " " + pt(x0, y1));
  }

  // Parcels: a grid of 6 by 5 unit squares, neighbours sharing their corners exactly (squares
  // meeting at one corner are diagonal neighbours); the square at (2, 2) has a hole with an
  // island in it; a line along the bottom edge of the first square, a point inside the last
  // one and a row without an object.
  void makeParcels() {
    createTable("Parcels");
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x) {
        if (x == 2 && y == 2) {
          run("Create Region Into Variable shape 2 4 " + pt(2, 2) + " " + pt(3, 2) + " " +
              pt(3, 3) + " " + pt(2, 3) + " 4 " + pt(2.25, 2.25) + " " + pt(2.75, 2.25) + " " +
              pt(2.75, 2.75) + " " + pt(2.25, 2.75));
        } else {
          square(x, y, x + 1, y + 1);
        }
        insertShape("Parcels", "p" + std::to_string(y * 6 + x + 1));
      }
    square(2.25, 2.25, 2.75, 2.75);
    insertShape("Parcels", "island");
    run("Create Pline Into Variable shape 2 " + pt(0, 0) + " " + pt(1, 0));
    insertShape("Parcels", "edge line");
    run("Create Point Into Variable shape " + pt(5.5, 4.5));
    insertShape("Parcels", "well");
    run("Insert Into Parcels (Name, Area) Values (\"no object\", 0)");
    run("Commit Table Parcels");
  }

 protected:
  std::vector<std::string> columnsOf(const std::string& table) {
    std::vector<std::string> names;
    const int n = std::stoi(ask("TableInfo(" + table + ", 4)"));
    for (int c = 1; c <= n; ++c)
      names.push_back(ask("ColumnInfo(" + table + ", \"col" + std::to_string(c) + "\", 1)") + " " +
                      ask("ColumnInfo(" + table + ", \"col" + std::to_string(c) + "\", 3)"));
    return names;
  }

  std::string fileBytes(const std::string& name) const {
    std::string all;
    for (const char* ext : {".tab", ".dat", ".map", ".id"}) {
      const fs::path p = folder() / (name + ext);
      if (fs::exists(p)) all += readBytes(p);
    }
    return all;
  }

  // What a failed or refused run must leave: no variable of the run, progress bars on, no
  // working table, the tables open before still open and no copy.
  void expectNothingLeft(const std::vector<std::string>& tablesBefore, const std::string& source) {
    for (const char* v : {"vqPolys", "robj", "lobj11", "lobj1100", "gShade1", "gShadePen"})
      EXPECT_EQ(session().interpreter().variables().find(v), nullptr) << v;
    EXPECT_TRUE(session().progressBars());
    EXPECT_EQ(openTables(), tablesBefore);
    EXPECT_FALSE(fs::exists(shadedPath(source)));
  }

  std::vector<std::string> openTables() const {
    std::vector<std::string> names;
    for (mi::Table* t : session().tables().listed()) names.push_back(t->name());
    return names;
  }

  std::vector<std::string> programTexts(mi::Channel channel) const {
    return session().transcript().texts(channel, mi::OriginKind::Program);
  }
};

// Where `text` first appears in `texts`, or texts.size().
size_t indexOf(const std::vector<std::string>& texts, const std::string& text, size_t from = 0) {
  for (size_t k = from; k < texts.size(); ++k)
    if (texts[k] == text) return k;
  return texts.size();
}

TEST_F(ShadingRun, ParcelsShadedApartInACopyBesideThem) {
  makeParcels();
  const std::vector<std::string> sourceColumns = columnsOf("Parcels");
  const std::string sourceBytes = fileBytes("Parcels");
  clearTranscript();

  fourcolour("Parcels");

  EXPECT_TRUE(logTexts().empty()) << logTexts().front();
  const std::vector<std::string> dos = programTexts(mi::Channel::Do);
  const std::string path = shadedPath("Parcels").string();

  // The set-up, up to the white pass.
  std::vector<std::string> setUp = {
      "Set ProgressBars Off",
      "Commit table Parcels as \"" + path + "\"",
      "Open table \"" + path + "\" as Shaded_Boundaries",
      "Print time(24) + \"Computing boundary shades for  34\"",
      "Pack table Shaded_Boundaries graphic data",
      "Alter Table Shaded_Boundaries (Add prid Integer, colour Smallint)",
      // Fast edit from here on: the edits go to the copy's files at the end, in one write.
      "set table Shaded_Boundaries fastedit on undo off",
      "Update Shaded_Boundaries set prid=rowid, colour=0",
      "Dim vqPolys as Alias", "Dim aobj as Alias", "Dim arid as Alias", "Dim atrid as Alias",
      "Dim atrid1 as Alias", "Dim acolour as Alias", "Dim robj As Object", "Dim lrid As Integer",
      "Dim trid As Integer", "Dim ibrush As Brush", "Dim rbrush As Brush"};
  for (int n = 1; n <= 100; ++n) setUp.push_back("Dim lobj1" + std::to_string(n) + " as Object");
  for (const char* more :
       {"Dim gShade1 As Brush", "Dim gShade2 As Brush", "Dim gShade3 As Brush",
        "Dim gShade4 As Brush", "Dim gShade5 As Brush", "Dim gShadePen As Pen",
        "gShade1 = MakeBrush(2, 14745520, 255)", "gShade2 = MakeBrush(2, 11796288, 255)",
        "gShade3 = MakeBrush(2, 13500288, 255)", "gShade4 = MakeBrush(2, 9498624, 255)",
        "gShade5 = MakeBrush(2, 13696976, 255)", "gShadePen = MakePen(1, 2, 11599871)",
        "vqPolys = Shaded_Boundaries", "Fetch first from vqpolys", "aobj = vqpolys + \".obj\"",
        "arid = vqpolys  + \".rowid\"", "atrid = tpolys  + \".prid\"",
        "atrid1 = tpolys  + \".rowid\"", "ibrush = MakeBrush(2,  16777215, -1)", "robj = aobj",
        "lrid = arid", "alter object robj Info  3, ibrush",
        "update vqpolys set obj=robj where rowid=lrid", "Fetch rec lrid+1 from vqpolys"})
    setUp.push_back(more);
  ASSERT_GE(dos.size(), setUp.size());
  EXPECT_EQ(std::vector<std::string>(dos.begin(), dos.begin() + static_cast<long>(setUp.size())),
            setUp);

  // The order: from the last row with an object (the point), rows without one left out; the
  // white pass's edits are not written on their own.
  const size_t order = indexOf(dos, "acolour = vqpolys + \".colour\"") - 2;
  ASSERT_LT(order + 6, dos.size());
  EXPECT_EQ(dos[order - 1], "Fetch rec lrid+1 from vqpolys");
  EXPECT_EQ(std::vector<std::string>(dos.begin() + static_cast<long>(order),
                                     dos.begin() + static_cast<long>(order) + 6),
            (std::vector<std::string>{
                "aobj = vqpolys + \".obj\"",
                "arid = vqpolys  + \".rowid\"", "acolour = vqpolys + \".colour\"",
                "Fetch rec  33 from vqpolys", "robj = aobj",
                "select  Distance(Centroidx(robj),Centroidy(robj), Centroidx(obj), "
                "Centroidy(obj), \"m\"), prid  from vqpolys where Str$(obj) <> \"\" order by col1 "
                "into tpolys noselect "}));

  // The first uncoloured region: its set, the ring and the members painted.
  const size_t first = indexOf(dos, "Select * from vqpolys where Val (Str$(ObjectInfo(IntersectNodes(obj, robj, 7), 20))) > 1 into interset noselect");
  ASSERT_LT(first, dos.size());
  EXPECT_EQ(dos[first - 1], "Print time(24) + \" Processing poly  1 /  34\"");
  const size_t ring = indexOf(dos, "Select * from vqpolys where obj intersects any (select obj from interset)  order by prid into intersetx noselect", first);
  ASSERT_LT(ring, dos.size());
  EXPECT_EQ(dos[first + 1], "Fetch first from interset");
  EXPECT_EQ(dos[first + 2], "lobj11 = interset.obj");
  const size_t painted = indexOf(dos, "rbrush = gShade1", ring);
  ASSERT_LT(painted, dos.size());
  EXPECT_EQ(dos[painted + 1], "alter object robj Info  3, rbrush");
  EXPECT_EQ(dos[painted + 2], "alter object robj Info  2, gShadepen");
  EXPECT_EQ(dos[painted + 3].rfind("update vqpolys set colour= 1, obj=robj where rowid= ", 0), 0u)
      << dos[painted + 3];

  // The end.
  const size_t fifth = indexOf(dos, "Select * from vqpolys where colour = 0 into tpolys noselect");
  ASSERT_LT(fifth, dos.size());
  const std::vector<std::string> end = {"Drop table tpolys",
                                        "Close Table interset",
                                        "Close Table intersetx",
                                        "Alter Table vqpolys (drop prid, colour)",
                                        "Map from Shaded_Boundaries",
                                        // The three rows left are the line, the point and
                                        // the row without an object: no region took the
                                        // fifth shade.
                                        "Print time(24) & \" Completed 5th colour fill-in for  0 "
                                        "unshaded boundaries\"",
                                        "Print time(24) & \" Left unshaded: 3 rows without a "
                                        "region (points, lines, other objects or none)\"",
                                        "Commit Table vqpolys",
                                        "Print time(24) + \" Completed boundary shades\"",
                                        "Set ProgressBars On",
                                        "UnDim vqPolys"};
  // The copy is written once, at the end.
  for (const std::string& d : dos)
    EXPECT_FALSE(d.starts_with("commit table") || d.starts_with("Commit table vqpolys")) << d;
  EXPECT_EQ(std::count(dos.begin(), dos.end(), "Commit Table vqpolys"), 1);
  const size_t last = indexOf(dos, "Drop table tpolys", fifth);
  ASSERT_LT(last + end.size(), dos.size());
  EXPECT_EQ(std::vector<std::string>(dos.begin() + static_cast<long>(last),
                                     dos.begin() + static_cast<long>(last + end.size())),
            end);
  EXPECT_EQ(dos.back(), "UnDim gShadePen");

  // The copy: the source's columns, its regions in shades, neighbours apart.
  EXPECT_EQ(columnsOf("Shaded_Boundaries"), sourceColumns);
  EXPECT_EQ(fileBytes("Parcels"), sourceBytes);
  EXPECT_EQ(ask("TableInfo(Parcels, 9)"), "F");
  const std::vector<std::string> shades = {
      "Brush (2,14745520,255)", "Brush (2,11796288,255)", "Brush (2,13500288,255)",
      "Brush (2,9498624,255)", "Brush (2,13696976,255)"};
  auto* copy = session().tables().find("Shaded_Boundaries");
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->rowCount(), 34);
  std::vector<int> shadeOf(35, 0);
  for (int32_t id = 1; id <= 34; ++id) {
    run("Fetch rec " + std::to_string(id) + " from Shaded_Boundaries");
    if (ask("Str$(Shaded_Boundaries.obj)") != "Region") continue;
    const std::string brush = ask("Str$(ObjectInfo(Shaded_Boundaries.obj, 3))");
    const auto it = std::find(shades.begin(), shades.end(), brush);
    ASSERT_NE(it, shades.end()) << "row " << id << " " << brush;
    shadeOf[static_cast<size_t>(id)] = static_cast<int>(it - shades.begin()) + 1;
    EXPECT_EQ(ask("Str$(ObjectInfo(Shaded_Boundaries.obj, 2))"), "Pen (1,2,11599871)") << id;
  }
  for (int32_t a = 1; a <= 34; ++a)
    for (int32_t b = a + 1; b <= 34; ++b) {
      const auto* ga = dynamic_cast<const mi::GeometryObject*>(copy->object(a).get());
      const auto* gb = dynamic_cast<const mi::GeometryObject*>(copy->object(b).get());
      if (!ga || !gb || mi::intersectNodes(*ga, *gb, 7).size() < 2) continue;
      const int sa = shadeOf[static_cast<size_t>(a)], sb = shadeOf[static_cast<size_t>(b)];
      if (sa >= 1) {
        EXPECT_NE(sa, sb) << "rows " << a << " and " << b;
      }
    }

  const auto& lines = session().messageLines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_NE(lines.front().find("Computing boundary shades for  34"), std::string::npos);
  EXPECT_NE(lines.back().find(" Completed boundary shades"), std::string::npos);
  EXPECT_EQ(ask("WindowInfo(FrontWindow(), 3)"), "1");
}

TEST_F(ShadingRun, SecondRunReplacesTheFirst) {
  makeParcels();
  fourcolour("Parcels");
  run("Close Table Shaded_Boundaries");
  // The copy of the first run stands at the path: each later run asks before replacing it.
  expectMessage("yes");
  fourcolour("Parcels");
  EXPECT_TRUE(logTexts().empty());
  expectMessage("yes");
  fourcolour("Parcels");
  EXPECT_EQ(messages().size(), 2u);
  EXPECT_TRUE(logTexts().empty());
  EXPECT_EQ(ask("TableInfo(Shaded_Boundaries, 8)"), "34");
  const std::vector<std::string> open = openTables();
  EXPECT_EQ(std::count(open.begin(), open.end(), "Shaded_Boundaries"), 1);
}

// A table with a column named prid and one named colour: the run's columns take other names
// and the copy ends with the table's own.
TEST_F(ShadingRun, OwnPridAndColourColumnsAreKept) {
  run("Create Table Zones (prid Char(5), colour Integer) File \"" + tablePath("Zones").string() +
      "\"");
  for (int k = 0; k < 3; ++k) {
    square(k, 0, k + 1, 1);
    run("Insert Into Zones (prid, colour, obj) Values (\"z\", 7, shape)");
  }
  run("Commit Table Zones");
  clearTranscript();
  fourcolour("Zones");
  EXPECT_TRUE(logTexts().empty());
  const auto dos = programTexts(mi::Channel::Do);
  EXPECT_LT(indexOf(dos, "Alter Table Shaded_Boundaries (Add prid_1 Integer, colour_1 Smallint)"),
            dos.size());
  EXPECT_LT(indexOf(dos, "Alter Table vqpolys (drop prid_1, colour_1)"), dos.size());
  EXPECT_EQ(columnsOf("Shaded_Boundaries"), (std::vector<std::string>{"prid 1", "colour 4"}));
  run("Fetch first from Shaded_Boundaries");
  EXPECT_EQ(ask("Shaded_Boundaries.colour"), "7");
}

// A square with 120 nodes on its outline and 120 unit squares around it, each sharing one
// stretch of its outline: its set outgrows the 100 object variables made at the start.
TEST_F(ShadingRun, RegionWithHundredAndTwentyNeighboursCompletes) {
  createTable("Ring");
  std::string outline;
  for (int k = 0; k < 30; ++k) outline += " " + pt(k, 0);
  for (int k = 0; k < 30; ++k) outline += " " + pt(30, k);
  for (int k = 30; k > 0; --k) outline += " " + pt(k, 30);
  for (int k = 30; k > 0; --k) outline += " " + pt(0, k);
  for (int k = 0; k < 30; ++k) {
    square(k, -1, k + 1, 0);
    insertShape("Ring", "s");
    square(30, k, 31, k + 1);
    insertShape("Ring", "e");
    square(k, 30, k + 1, 31);
    insertShape("Ring", "n");
    square(-1, k, 0, k + 1);
    insertShape("Ring", "w");
  }
  // Last, so that the run measures its order from it and colours it first, its whole set at once.
  run("Create Region Into Variable shape 1 120" + outline);
  insertShape("Ring", "middle");
  run("Commit Table Ring");
  clearTranscript();
  fourcolour("Ring");
  EXPECT_TRUE(logTexts().empty()) << logTexts().front();
  const auto dos = programTexts(mi::Channel::Do);
  EXPECT_LT(indexOf(dos, "Dim lobj1121 as Object"), dos.size());
  EXPECT_EQ(indexOf(dos, "Dim lobj1122 as Object"), dos.size());
  EXPECT_LT(indexOf(dos, "UnDim lobj1121"), dos.size());
  EXPECT_EQ(session().interpreter().variables().find("lobj1121"), nullptr);
  run("Fetch rec 121 from Shaded_Boundaries");
  const std::string middle = ask("Str$(ObjectInfo(Shaded_Boundaries.obj, 3))");
  for (int32_t id = 1; id <= 120; ++id) {
    run("Fetch rec " + std::to_string(id) + " from Shaded_Boundaries");
    EXPECT_NE(ask("Str$(ObjectInfo(Shaded_Boundaries.obj, 3))"), middle) << id;
  }
}

struct BadInput {
  const char* name;
  // Makes the source table (named "Source" unless the case says otherwise) and whatever else
  // the case needs; answers the table to shade.
  std::string (*prepare)(ShadingRun&);
  // A statement whose failure the case injects ("" none), matched by its start.
  const char* failing;
  // What the user is told ("" nothing), in part.
  const char* message;
  bool shaded;        // the copy stands afterwards
  bool anythingSent;  // any statement reached MapInfo
};

class ShadingBadInput : public ShadingRun, public ::testing::WithParamInterface<BadInput> {};

std::string regionsSource(ShadingRun& s) {
  s.createTable("Source");
  for (int k = 0; k < 4; ++k) {
    s.square(k, 0, k + 1, 1);
    s.insertShape("Source", "r" + std::to_string(k));
  }
  s.run("Commit Table Source");
  return "Source";
}

const BadInput kBadInputs[] = {
    {"NoRegions",
     [](ShadingRun& s) {
       s.createTable("Source");
       s.run("Create Point Into Variable shape (1,1)");
       s.insertShape("Source", "point");
       s.run("Create Pline Into Variable shape 2 (0,0) (1,0)");
       s.insertShape("Source", "line");
       s.run("Insert Into Source (Name) Values (\"empty\")");
       s.run("Commit Table Source");
       return std::string("Source");
     },
     "", "", false, true},
    {"ShadedCopyItself",
     [](ShadingRun& s) {
       regionsSource(s);
       s.run("Commit Table Source As \"other.tab\"");
       s.run("Open Table \"other.tab\" As Shaded_Boundaries");
       return std::string("Shaded_Boundaries");
     },
     "", "Shaded_Boundaries is itself the shaded copy", false, false},
    {"Query",
     [](ShadingRun& s) {
       regionsSource(s);
       s.run("Select * from Source into Picked noselect");
       return std::string("Picked");
     },
     "", "has no file of its own", false, false},
    {"UsersTableUnderAWorkingName",
     [](ShadingRun& s) {
       regionsSource(s);
       s.run("Commit Table Source As \"mine.tab\"");
       s.run("Open Table \"mine.tab\" As tpolys");
       return std::string("Source");
     },
     "", "the open table tpolys would be closed", false, false},
    {"ReadOnly",
     [](ShadingRun& s) {
       regionsSource(s);
       s.run("Set Table Source ReadOnly");
       return std::string("Source");
     },
     "", "", true, true},
    {"CopyCannotBeWritten", regionsSource, "Commit table Source as", "The shading of Source failed",
     false, true},
    {"FirstStatementFails", regionsSource, "Set ProgressBars Off", "The shading of Source failed",
     false, true},
    {"NeighbourSelectFails", regionsSource, "Select * from vqpolys where Val",
     "The shading of Source failed", false, true},
    {"ColumnsDropFails", regionsSource, "Alter Table vqpolys (drop", "The shading of Source failed",
     false, true},
    {"MapFails", regionsSource, "Map from Shaded_Boundaries", "The shading of Source failed", false,
     true},
};

TEST_P(ShadingBadInput, SourceUnchangedAndNothingHalfMadeLeft) {
  const BadInput& c = GetParam();
  const std::string table = c.prepare(*this);
  run("Set ProgressBars On");
  const std::string sourceBytes = fileBytes("Source");
  const std::vector<std::string> before = openTables();
  if (*c.failing)
    session().injections().fail(mi::Channel::Do, mi::Injections::Match::Prefix, c.failing, 1001,
                                "Injected failure.");
  clearTranscript();
  expectMessage();

  fourcolour(table);

  EXPECT_EQ(fileBytes("Source"), sourceBytes);
  EXPECT_EQ(ask("TableInfo(Source, 9)"), "F");
  if (*c.failing) {
    ASSERT_EQ(session().injections().rules()[0].times, 0) << "the statement was never sent";
    ASSERT_FALSE(logTexts().empty());
    EXPECT_EQ(logTexts().back().rfind("Error Reported (fourcolour) ", 0), 0u) << logTexts().back();
  }
  if (*c.message) {
    ASSERT_FALSE(messages().empty());
    EXPECT_NE(messages().back().find(c.message), std::string::npos) << messages().back();
  } else {
    EXPECT_TRUE(messages().empty());
  }
  EXPECT_EQ(!programTexts(mi::Channel::Do).empty(), c.anythingSent);
  if (c.shaded) {
    EXPECT_TRUE(fs::exists(shadedPath(table)));
    EXPECT_EQ(ask("TableInfo(Shaded_Boundaries, 8)"), "4");
  } else {
    expectNothingLeft(before, table);
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, ShadingBadInput, ::testing::ValuesIn(kBadInputs),
                         [](const auto& info) { return std::string(info.param.name); });

// A table of the user's at the copy's path: open, the run is refused before anything is
// written and names it; on disk only, the user is asked first: No stops the run with nothing
// sent, Yes replaces the table (and a Commit MapInfo refuses then leaves its files as they were).
struct UsersCopy {
  const char* name;
  bool open;
  const char* answer;   // to the question before the table is replaced ("" no question)
  const char* failing;  // the statement whose failure the case injects ("" none)
  const char* message;  // the last message, in part ("" the question is the last)
  bool replaced;        // the shaded copy stands in place of the user's table
};

class ShadingUsersCopy : public ShadingRun, public ::testing::WithParamInterface<UsersCopy> {};

const UsersCopy kUsersCopies[] = {
    {"OpenUnderItsOwnName", true, "", "", "Cannot shade Source: its copy ", false},
    {"OnDiskAnsweredNo", false, "no", "", "", false},
    {"OnDiskAnsweredYes", false, "yes", "", "", true},
    {"OnDiskCommitRefused", false, "yes", "Commit table Source as", "The shading of Source failed",
     false},
};

TEST_P(ShadingUsersCopy, UsersTableAtTheCopysPathReplacedOnlyOnYes) {
  const UsersCopy& c = GetParam();
  regionsSource(*this);
  createTable("Source_shaded");
  for (int k = 0; k < 7; ++k) run("Insert Into Source_shaded (Name, Area) Values (\"mine\", 7)");
  run("Commit Table Source_shaded");
  if (!c.open) run("Close Table Source_shaded");
  const std::string mine = fileBytes("Source_shaded");
  ASSERT_FALSE(mine.empty());
  const std::vector<std::string> before = openTables();
  if (*c.failing)
    session().injections().fail(mi::Channel::Do, mi::Injections::Match::Prefix, c.failing, 1001,
                                "Injected failure.");
  clearTranscript();
  if (*c.answer) expectMessage(c.answer);
  if (*c.message) expectMessage();

  fourcolour("Source");

  const std::string question =
      shadedPath("Source").string() + " already holds a table. Replace it with the shaded copy "
      "of Source?";
  ASSERT_EQ(messages().size(), (*c.answer ? 1u : 0u) + (*c.message ? 1u : 0u));
  if (*c.answer) {
    EXPECT_EQ(messages().front(), question);
  }
  if (*c.message) {
    EXPECT_NE(messages().back().find(c.message), std::string::npos);
  }
  if (c.open) {
    EXPECT_NE(messages().back().find("is the open table Source_shaded"), std::string::npos);
  }
  if (c.open || std::string(c.answer) == "no") {
    EXPECT_TRUE(programTexts(mi::Channel::Do).empty());
  }
  if (c.replaced) {
    EXPECT_EQ(ask("TableInfo(Shaded_Boundaries, 8)"), "4");
    EXPECT_NE(fileBytes("Source_shaded"), mine);
  } else {
    EXPECT_EQ(fileBytes("Source_shaded"), mine);
    EXPECT_EQ(openTables(), before);
  }
  EXPECT_TRUE(session().progressBars());
}

INSTANTIATE_TEST_SUITE_P(Tables, ShadingUsersCopy, ::testing::ValuesIn(kUsersCopies),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessaly::testing

namespace tessaly::testing {
namespace {

// Regions as real data has them: the sample table of invalid polygons (a bow-tie ring, a ring
// touching itself, a hole crossing its shell, two parts at either end of -180..180). GEOS
// fails on some of them as they are; the run says nothing on standard error, MapInfo's log
// names the statements that repaired objects, and the copy is shaded as for valid regions.
TEST_F(ShadingRun, InvalidRegionsAreShadedApartWithNothingOnStandardError) {
  for (const char* ext : {".tab", ".dat", ".map", ".id"})
    fs::copy_file(fs::path(TESSALY_SAMPLE_DIR) / (std::string("Faults") + ext),
                  folder() / (std::string("Faults") + ext));
  run("Open Table \"" + tablePath("Faults").string() + "\"");
  const uint64_t logged = session().logWritten();

  ::testing::internal::CaptureStderr();
  fourcolour("Faults");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(logTexts().empty()) << logTexts().front();

  // MapInfo's log: a line for each statement that met invalid objects, none of GDAL's own.
  const auto& log = session().logLines();
  ASSERT_GT(session().logWritten(), logged);
  const size_t fresh = static_cast<size_t>(session().logWritten() - logged);
  for (size_t k = log.size() - fresh; k < log.size(); ++k)
    EXPECT_TRUE(log[k].starts_with("Table Shaded_Boundaries: ")) << log[k];
  EXPECT_NE(log.back().find(" repaired, "), std::string::npos) << log.back();

  const std::vector<std::string> shades = {"Brush (2,14745520,255)", "Brush (2,11796288,255)",
                                           "Brush (2,13500288,255)", "Brush (2,9498624,255)",
                                           "Brush (2,13696976,255)"};
  auto* copy = session().tables().find("Shaded_Boundaries");
  ASSERT_NE(copy, nullptr);
  const int32_t n = copy->rowCount();
  ASSERT_EQ(n, 13);
  std::vector<int> shadeOf(static_cast<size_t>(n) + 1, 0);
  for (int32_t id = 1; id <= n; ++id) {
    run("Fetch rec " + std::to_string(id) + " from Shaded_Boundaries");
    const std::string brush = ask("Str$(ObjectInfo(Shaded_Boundaries.obj, 3))");
    const auto it = std::find(shades.begin(), shades.end(), brush);
    ASSERT_NE(it, shades.end()) << "row " << id << " unshaded: " << brush;
    shadeOf[static_cast<size_t>(id)] = static_cast<int>(it - shades.begin()) + 1;
  }
  int pairs = 0;
  for (int32_t a = 1; a <= n; ++a)
    for (int32_t b = a + 1; b <= n; ++b) {
      const auto* ga = dynamic_cast<const mi::GeometryObject*>(copy->object(a).get());
      const auto* gb = dynamic_cast<const mi::GeometryObject*>(copy->object(b).get());
      if (!ga || !gb || mi::intersectNodes(*ga, *gb, 7).size() < 2) continue;
      ++pairs;
      const int sa = shadeOf[static_cast<size_t>(a)], sb = shadeOf[static_cast<size_t>(b)];
      EXPECT_NE(sa, sb) << "rows " << a << " and " << b;
    }
  EXPECT_GE(pairs, 17);  // the grid's edges, and the two-part region above its last square
}

}  // namespace
}  // namespace tessaly::testing

namespace tessaly::testing {
namespace {

// Tables whose four-colour pass leaves regions without a colour: after the run no two regions
// sharing more than one node hold one shade (the fifth among them), or, where five shades cannot
// part them, the Message window counts and names the pairs left alike.
class ShadingNeighboursApart : public ShadingRun {
 protected:
  void region(const std::vector<std::pair<double, double>>& points) {
    std::string text = "Create Region Into Variable shape 1 " + std::to_string(points.size());
    for (const auto& [x, y] : points) text += " " + pt(x, y);
    run(text);
  }

  // Two stars of five long regions crossing at their middles, each region the neighbour of
  // every other of its star; the first region of each star is longer, so that the two share the
  // end of one with the end of the other, and lies farther from the small square of the last
  // row, from which the run orders the regions: of each star it comes last, when the other four
  // hold the four shades, and the two take the fifth side by side.
  void makeStars(const std::string& name) {
    createTable(name);
    for (int star = 0; star < 2; ++star)
      for (int k = 0; k < 5; ++k) {
        const double cx = star ? 27.5 : 12.5;
        const double a = k * 3.14159265358979 / 5, c = std::cos(a), s = std::sin(a);
        const double lo = k > 0 ? -5 : star ? -7.5 : -5, hi = k > 0 ? 5 : star ? 12 : 7.5;
        const auto at = [&](double u, double v) {
          return std::pair<double, double>{cx + u * c - v * s, 10 + u * s + v * c};
        };
        region({at(lo, -0.5), at(hi, -0.5), at(hi, 0.5), at(lo, 0.5)});
        insertShape(name, "s" + std::to_string(star * 5 + k + 1));
      }
    square(-100, 9, -99, 10);
    insertShape(name, "start");
    run("Commit Table " + name);
  }

  // The shade 1 to 5 of each row of the copy (0 for another brush or no region).
  std::vector<int> shades() {
    static const std::vector<std::string> kShades = {
        "Brush (2,14745520,255)", "Brush (2,11796288,255)", "Brush (2,13500288,255)",
        "Brush (2,9498624,255)", "Brush (2,13696976,255)"};
    const auto* copy = session().tables().find("Shaded_Boundaries");
    std::vector<int> out(static_cast<size_t>(copy ? copy->rowCount() : 0) + 1, 0);
    for (int32_t id = 1; copy && id <= copy->rowCount(); ++id) {
      const auto* g = dynamic_cast<const mi::GeometryObject*>(copy->object(id).get());
      if (!g) continue;
      for (size_t s = 0; s < kShades.size(); ++s)
        if (g->style().find(kShades[s]) != std::string::npos) out[static_cast<size_t>(id)] = static_cast<int>(s) + 1;
    }
    return out;
  }

  // The pairs of rows sharing more than one node that hold one shade.
  std::vector<std::pair<int, int>> alike(const std::vector<int>& shade) {
    const auto* copy = session().tables().find("Shaded_Boundaries");
    std::vector<std::pair<int, int>> pairs;
    for (int32_t a = 1; a <= copy->rowCount(); ++a)
      for (int32_t b = a + 1; b <= copy->rowCount(); ++b) {
        const auto* ga = dynamic_cast<const mi::GeometryObject*>(copy->object(a).get());
        const auto* gb = dynamic_cast<const mi::GeometryObject*>(copy->object(b).get());
        if (!ga || !gb || mi::intersectNodes(*ga, *gb, 7).size() < 2) continue;
        if (shade[static_cast<size_t>(a)] == shade[static_cast<size_t>(b)]) pairs.emplace_back(a, b);
      }
    return pairs;
  }

  // The number in " Completed 5th colour fill-in for  N unshaded boundaries".
  int fifthFilled() {
    for (const std::string& line : session().messageLines()) {
      const auto at = line.find("Completed 5th colour fill-in for");
      if (at != std::string::npos)
        return std::atoi(line.c_str() + at + std::string("Completed 5th colour fill-in for").size());
    }
    return -1;
  }
};

TEST_F(ShadingNeighboursApart, FifthShadeNeverGivenBesideItself) {
  makeStars("Stars");
  clearTranscript();
  fourcolour("Stars");
  EXPECT_TRUE(logTexts().empty()) << logTexts().front();
  // The four-colour pass leaves the two long regions, neighbours, for the fifth shade.
  EXPECT_EQ(fifthFilled(), 2);
  const std::vector<int> shade = shades();
  ASSERT_EQ(shade.size(), 12u);
  for (size_t r = 1; r < shade.size(); ++r) EXPECT_GE(shade[r], 1) << "row " << r << " unshaded";
  EXPECT_EQ(alike(shade), (std::vector<std::pair<int, int>>{}));
  // Of the two, one keeps the fifth shade; the other takes a shade of its star that one region
  // gives up for the fifth (a chain of one): no other region changes.
  EXPECT_EQ(std::count(shade.begin(), shade.end(), 5), 2);
  const auto dos = programTexts(mi::Channel::Do);
  const size_t fifth = indexOf(dos, "Select * from vqpolys where colour = 0 into tpolys noselect");
  int repainted = 0;
  for (size_t k = fifth; k < dos.size(); ++k)
    if (dos[k].starts_with("update vqpolys set colour=")) ++repainted;
  EXPECT_EQ(repainted, 2);
  const auto& lines = session().messageLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.back().ends_with(" Completed boundary shades")) << lines.back();
  for (const std::string& line : lines) EXPECT_EQ(line.find("sharing a colour"), std::string::npos);
}

// Six long rectangles through one middle, each outline crossing every other twice: every pair
// are neighbours and five shades cannot part them. The run ends, its copy shaded, and says how
// many pairs share a shade and which.
TEST_F(ShadingNeighboursApart, SixCrossingRegionsNameThePairFiveShadesCannotPart) {
  createTable("Star");
  for (int k = 0; k < 6; ++k) {
    const double a = k * 3.14159265358979 / 6, c = std::cos(a), s = std::sin(a);
    const auto at = [&](double u, double v) {
      return std::pair<double, double>{10 + u * c - v * s, 10 + u * s + v * c};
    };
    region({at(-5, -0.5), at(5, -0.5), at(5, 0.5), at(-5, 0.5)});
    insertShape("Star", "arm" + std::to_string(k + 1));
  }
  run("Commit Table Star");
  fourcolour("Star");
  EXPECT_TRUE(logTexts().empty()) << logTexts().front();
  const std::vector<int> shade = shades();
  for (size_t r = 1; r < shade.size(); ++r) EXPECT_GE(shade[r], 1) << "row " << r;
  const auto pairs = alike(shade);
  ASSERT_EQ(pairs.size(), 1u);
  const auto& lines = session().messageLines();
  ASSERT_GE(lines.size(), 2u);
  const std::string named = " Neighbours sharing a colour: 1 pair of Shaded_Boundaries, rows " +
                            std::to_string(pairs[0].first) + " and " +
                            std::to_string(pairs[0].second);
  EXPECT_NE(lines[lines.size() - 2].find(named), std::string::npos) << lines[lines.size() - 2];
  EXPECT_NE(lines.back().find(" Completed boundary shades with 1 pair of neighbours sharing a colour"),
            std::string::npos)
      << lines.back();
  for (const std::string& line : lines)
    EXPECT_FALSE(line.ends_with(" Completed boundary shades")) << line;
}

// In longitude and latitude: an island whose ring crosses 180 degrees (drawn the long way round
// it spans the globe and crosses a region far away), that far region, and a region beside the
// island. Only regions that meet are neighbours: the island and the region beside it.
TEST_F(ShadingNeighboursApart, RingAcross180MeetsOnlyTheRegionsItTouches) {
  createTable("World");
  region({{179, 70.5}, {-179.5, 70.5}, {-179.5, 71.5}, {179, 71.5}});
  insertShape("World", "across");
  region({{-50, 60}, {-30, 60}, {-30, 80}, {-50, 80}});
  insertShape("World", "far");
  region({{178, 70.5}, {179, 70.5}, {179, 71.5}, {178, 71.5}});
  insertShape("World", "beside");
  run("Commit Table World");
  fourcolour("World");
  EXPECT_TRUE(logTexts().empty()) << logTexts().front();
  const std::vector<int> shade = shades();
  ASSERT_EQ(shade.size(), 4u);
  for (size_t r = 1; r < shade.size(); ++r) EXPECT_GE(shade[r], 1) << "row " << r;
  EXPECT_NE(shade[1], shade[3]);
  ASSERT_EQ(shading.gRowNeighbours.size(), 4u);
  EXPECT_EQ(shading.gRowNeighbours[1], std::vector<int32_t>{3});
  EXPECT_EQ(shading.gRowNeighbours[2], std::vector<int32_t>{});
  EXPECT_EQ(shading.gRowNeighbours[3], std::vector<int32_t>{1});
}

}  // namespace
}  // namespace tessaly::testing

