// The grid's map tools beside the simulated MapInfo: view entire on layers of known extents and
// on a mapped table's rows shown in two maps, the bounds overlay of the working copy, and the
// selected layer's objects made MapInfo's selection and cleared again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/codes.h"
#include "core/state.h"
#include "grid/groups.h"
#include "grid/services.h"
#include "platform/app.h"
#include "platform/automation/variant.h"
#include "platform/controls/check_box.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/os/dialogs.h"
#include "sample_map_grid.h"
#include "standins/mapinfo/transcript.h"

namespace tessaly::testing {
namespace {

using standins::mapinfo::Channel;
using standins::mapinfo::OriginKind;

constexpr const char* kBusy = "MapInfo currently busy or dialog active. Please wait.";

class MapToolsTest : public SampleMapGridTest {
 protected:
  void SetUp() override {
    SampleMapGridTest::SetUp();
    startSampleMap();
    session().doStatements("Dim tobj As Object");
  }
  // A mapped table added to the map on top, holding the objects given as MapBasic expressions.
  void addLayer(const std::string& name, const std::vector<std::string>& objects) {
    const std::string file = (folder() / (name + ".tab")).string();
    session().doStatements("Create Table " + name + " (Name Char(10)) File \"" + file + "\"");
    session().doStatements("Create Map For " + name + " CoordSys Earth");
    for (const std::string& object : objects)
      session().doStatements("Insert Into " + name + " (Obj) Values (" + object + ")");
    session().doStatements("Add Map Window 4101 Layer " + name);
    ++state.gLayerCount;
  }
  void loadGrid() {
    setMapcolatts();
    labelgrid();
    LoadMapGrid(false);
    session().transcript().clear();
  }
  void selectLayers(const std::vector<int32_t>& layers) {
    std::vector<int32_t> rows;
    for (const int32_t layer : layers) rows.push_back(layertorow(layer));
    selectgridrows(rows);
    if (!rows.empty()) grid().setRow(rows.front());
  }
  std::vector<std::string> does() const {
    return session().transcript().texts(Channel::Do, OriginKind::Program);
  }
  double degToKm() {
    return platform::Variant(session().eval("Distance(150, -33, 151, -33, \"km\")")).toSingle();
  }
};

// A line whose bounds are the rectangle (x1, y1)-(x2, y2).
std::string rect(double x1, double y1, double x2, double y2) {
  const auto n = [](double v) { return std::to_string(v); };
  return "CreateLine(" + n(x1) + "," + n(y1) + "," + n(x2) + "," + n(y2) + ")";
}

// The zoom of a "Set map window" statement, and the statement without it.
struct SplitZoom {
  std::string head;
  double zoom = -1;
  std::string tail;
};
SplitZoom splitZoom(const std::string& statement) {
  SplitZoom s;
  const size_t at = statement.find(" zoom ");
  const size_t units = statement.find(" units ");
  if (at == std::string::npos || units == std::string::npos) return {statement, -1, {}};
  s.head = statement.substr(0, at);
  s.zoom = std::stod(statement.substr(at + 6, units - at - 6));
  s.tail = statement.substr(units);
  return s;
}

TEST_F(MapToolsTest, ViewEntireCentresAndZoomsOnTheSelectedLayersJointExtent) {
  struct Case {
    const char* what;
    std::vector<std::string> a;  // the objects of layer 2
    std::vector<std::string> b;  // the objects of layer 1
    std::vector<int32_t> selected;
    const char* head;       // the statement up to its zoom; empty when nothing is sent
    double extent;          // the zoom in degrees, before kilometres; 0: the least, 0.5 km
    const char* message;    // the message box shown, if any
  } cases[] = {
      {"two rectangles' joint extent", {rect(1, 1, 11, 5)}, {rect(6, 2, 21, 8)}, {1, 2},
       "Set map window  4101 center (11,4.5)", 30, ""},
      {"one point: centred, zoomed to 0.5 km", {"CreatePoint(5, 3)"}, {}, {2},
       "Set map window  4101 center (5,3)", 0, ""},
      {"a layer of points: their extent", {"CreatePoint(5, 3)", "CreatePoint(9, 1)"}, {}, {2},
       "Set map window  4101 center (7,2)", 6, ""},
      {"a layer whose minimum X is exactly 0", {rect(0, 0, 4, 2)}, {}, {2},
       "Set map window  4101 center (2,1)", 6, ""},
      {"empty layers", {}, {}, {1, 2}, "", 0, "No objects in layers"},
      {"no row listed: the current row's layer", {rect(1, 1, 3, 3)}, {}, {},
       "Set map window  4101 center (2,2)", 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    startSampleMap();
    session().doStatements("Dim tobj As Object");
    addLayer("A", c.a);
    addLayer("B", c.b);
    loadGrid();
    selectLayers(c.selected);
    if (c.selected.empty()) grid().setRow(layertorow(2));
    if (*c.message) platform::os::scriptedDialogs().answer("ok");
    const auto shownBefore = messages().size();
    viewentireclick();
    EXPECT_TRUE(state.gGridReady);
    std::vector<std::string> moved;
    for (const std::string& s : does())
      if (s.rfind("Set map window", 0) == 0) moved.push_back(s);
    if (!*c.head) {
      EXPECT_TRUE(moved.empty());
      ASSERT_EQ(messages().size(), shownBefore + 1);
      EXPECT_EQ(messages().back(), c.message);
      continue;
    }
    ASSERT_EQ(moved.size(), 1u);
    const SplitZoom z = splitZoom(moved[0]);
    EXPECT_EQ(z.head, c.head);
    EXPECT_EQ(z.tail, " units \"km\"");
    const double expected = c.extent > 0 ? c.extent * degToKm() : 0.5;
    EXPECT_NEAR(z.zoom, expected, 1e-3 * expected);
  }
}

// TessalyX zooms the grid's range Row to RowSel: one layer whole by MapInfo's own zoom, several
// centred on their joint extent with the zoom from its width alone (here the narrower side).
TEST_F(MapToolsTest, TheEarlierBuildViewsTheGridsRangeAndZoomsByTheWidth) {
  struct Case {
    const char* what;
    int32_t fromLayer, toLayer;
    const char* head;
    double extent;  // degrees; 0 for MapInfo's own zoom
  } cases[] = {
      {"one layer", 2, 2, "Set map window  4101 zoom entire layer  2", 0},
      {"two layers", 1, 2, "Set map window  4101 center (2.5,11)", 4.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::App::setBuild(platform::Build::TessalyX);
    startSampleMap();
    session().doStatements("Dim tobj As Object");
    addLayer("A", {rect(1, 1, 3, 11)});
    addLayer("B", {rect(2, 2, 4, 21)});
    // TessalyX's header leaves the grid's column count to its caller.
    state.gColCount = 39;
    grid().setCols(39);
    loadGrid();
    grid().setRow(layertorow(c.fromLayer));
    grid().setRowSel(layertorow(c.toLayer));
    viewentireclick();
    std::vector<std::string> moved;
    for (const std::string& s : does())
      if (s.rfind("Set map window", 0) == 0) moved.push_back(s);
    ASSERT_EQ(moved.size(), 1u);
    if (c.extent == 0) {
      EXPECT_EQ(moved[0], c.head);
      continue;
    }
    const SplitZoom z = splitZoom(moved[0]);
    EXPECT_EQ(z.head, c.head);
    EXPECT_NEAR(z.zoom, c.extent * degToKm(), 1e-3 * c.extent * degToKm());
  }
  platform::App::setBuild(platform::Build::Tessaly);
}

TEST_F(MapToolsTest, ViewEntireWithMapInfoBusyShowsTheProbesMessageAndSendsNothing) {
  loadGrid();
  selectLayers({1});
  companion->idle = false;
  platform::os::scriptedDialogs().answer("ok");
  viewentireclick();
  EXPECT_EQ(messages().back(), kBusy);
  EXPECT_TRUE(does().empty());
  EXPECT_TRUE(state.gGridReady);
}

// Rows 4 and 9 of a table of ten segments, (k, 0)-(k + 1, 1) in row k, the table shown in the
// sample map and in a map of its own.
TEST_F(MapToolsTest, ViewEntireOnATableGridMovesEveryMapShowingTheTableAndKeepsItsSelection) {
  std::vector<std::string> segments;
  for (int k = 1; k <= 10; ++k) segments.push_back(rect(k, 0, k + 1, 1));
  addLayer("Sites", segments);
  session().doStatements("Map From Sites");
  const std::string second = session().eval("FrontWindow()");
  loadGrid();
  state.gGridKind = kTableGrid;
  state.gBrowseMappable = true;
  state.gFrameTable = state.gBrowseTable = "Sites";
  grid().setRows(11);
  for (int32_t row = 1; row <= 10; ++row) grid().setTextMatrix(row, 0, std::to_string(row));
  selectgridrows({4, 9});
  viewentireclick();
  std::vector<std::string> moved;
  for (const std::string& s : does())
    if (s.rfind("Set map window ", 0) == 0) moved.push_back(s.substr(0, s.find(" zoom ")));
  EXPECT_EQ(moved, (std::vector<std::string>{"Set map window  4101 center (7,0.5)",
                                             "Set map window  " + second + " center (7,0.5)"}));
  // The walk over MapInfo's windows and their layers, each number after one blank.
  const auto evals = session().transcript().texts(Channel::Eval, OriginKind::Program);
  for (const char* asked : {"WindowInfo( 1, 13)", "Mapperinfo( 4101, 9)", "LayerInfo( 4101, 0, 1)"})
    EXPECT_NE(std::find(evals.begin(), evals.end(), std::string(asked)), evals.end()) << asked;
  EXPECT_EQ(session().eval("SelectionInfo(3)"), "2");
  EXPECT_TRUE(state.gGridReady);
}

TEST_F(MapToolsTest, ViewEntireOnATableNoMapShowsSaysSo) {
  loadGrid();
  const std::string file = (folder() / "Lone.tab").string();
  session().doStatements("Create Table Lone (Name Char(10)) File \"" + file + "\"");
  session().doStatements("Create Map For Lone CoordSys Earth");
  session().doStatements("Insert Into Lone (Obj) Values (CreatePoint(1, 2))");
  state.gGridKind = kTableGrid;
  state.gBrowseMappable = true;
  state.gFrameTable = state.gBrowseTable = "Lone";
  grid().setRows(2);
  grid().setTextMatrix(1, 0, "1");
  selectgridrows({1});
  platform::os::scriptedDialogs().answer("ok");
  viewentireclick();
  EXPECT_EQ(messages().back(), "No maps containing this table - map the table first.");
  EXPECT_TRUE(state.gGridReady);
}

// Turned on, the overlay outlines each layer's table and zooms the map to all of them; off, it
// goes; on again, the table holds the outlines of the layers of that time only.
TEST_F(MapToolsTest, TheBoundsOverlayOutlinesEveryLayerAndGoesAgain) {
  startSampleMap();
  initstylewin(false);
  session().doStatements("Remove Map Window 4101 Layer Roads");
  state.gLayerCount = 2;
  loadGrid();
  auto& box = form().control<platform::controls::CheckBox>("map_bounds");
  // The outlines the table holds, deleted rows left out.
  const auto outlines = [&] {
    session().doStatements("Select * From ~vqbounds Into Outlines NoSelect");
    return session().eval("TableInfo(\"Outlines\", 8)");
  };
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    session().transcript().clear();
    box.setValue(1);
    mapboundsclick();
    std::vector<std::string> sent;
    for (const std::string& s : does())
      if (s.rfind("insert into", 0) == 0 || s.rfind("add Map", 0) == 0 ||
          s.rfind("Set Map Window  4101 Zoom", 0) == 0)
        sent.push_back(s);
    EXPECT_EQ(sent, (std::vector<std::string>{
                        "insert into ~vqbounds (obj,name) Values (tobj,\"States\")",
                        "insert into ~vqbounds (obj,name) Values (tobj,\"Cities\")",
                        "add Map Window  4101 layer \"~vqbounds\"",
                        "Set Map Window  4101 Zoom Entire"}));
    std::vector<std::string> bounds;
    for (const std::string& e : session().transcript().texts(Channel::Eval, OriginKind::Program))
      if (e.rfind("TableInfo(\"States\" ,", 0) == 0) bounds.push_back(e);
    EXPECT_EQ(bounds, (std::vector<std::string>{
                          "TableInfo(\"States\" , 20)", "TableInfo(\"States\" , 21)",
                          "TableInfo(\"States\" , 22)", "TableInfo(\"States\" , 23)"}));
    EXPECT_EQ(outlines(), "2");
    EXPECT_EQ(state.gLayerCount, 3);
    EXPECT_EQ(grid().textMatrix(layertorow(1), 0), "~vqbounds");
    EXPECT_TRUE(state.gGridReady);
    box.setValue(0);
    mapboundsclick();
    EXPECT_EQ(state.gLayerCount, 2);
    EXPECT_EQ(session().eval("MapperInfo(4101, 9)"), "2");
  }
}

// View entire over a table grid's rows of points, regions and rows without an object: a point's
// extent is its own X and Y, a row without an object adds nothing, and a single point is
// centred at the least zoom, 0.5 km. No read fails on the way.
TEST_F(MapToolsTest, ViewEntireOnTableRowsOfPointsAndMissingObjects) {
  addLayer("Sites", {"CreatePoint(142, -31)", "CreatePoint(151, -37)", rect(140, -30, 145, -25)});
  session().doStatements("Insert Into Sites (Name) Values (\"none\")");
  loadGrid();
  struct Case {
    const char* what;
    std::vector<int32_t> rows;
    const char* centre;  // "" when nothing moves
    double extent;       // the zoom in degrees, before kilometres; 0: the least, 0.5 km
  } cases[] = {
      {"two points", {1, 2}, " center (146.5,-34)", 13.5},
      {"a single point", {1}, " center (142,-31)", 0},
      {"a point and a line", {1, 3}, " center (142.5,-28)", 9},
      {"a point and a row without an object", {2, 4}, " center (151,-37)", 0},
      {"a row without an object", {4}, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state.gGridKind = kTableGrid;
    state.gBrowseMappable = true;
    state.gFrameTable = state.gBrowseTable = "Sites";
    grid().setRows(5);
    for (int32_t row = 1; row <= 4; ++row) grid().setTextMatrix(row, 0, std::to_string(row));
    selectgridrows(c.rows);
    session().transcript().clear();
    const size_t logged = logLines().size();
    if (!*c.centre) platform::os::scriptedDialogs().answer("ok");
    viewentireclick();
    const std::vector<std::string> log = logLines();
    for (size_t i = logged; i < log.size(); ++i)
      EXPECT_EQ(log[i].find("Error from get"), std::string::npos) << log[i];
    std::vector<std::string> moved;
    for (const std::string& s : does())
      if (s.rfind("Set map window ", 0) == 0) moved.push_back(s);
    if (!*c.centre) {
      EXPECT_TRUE(moved.empty());
      ASSERT_FALSE(messages().empty());
      EXPECT_EQ(messages().back(), "No objects in layers");
      continue;
    }
    ASSERT_EQ(moved.size(), 1u);
    const std::string head = "Set map window  4101" + std::string(c.centre);
    const SplitZoom z = splitZoom(moved[0]);
    EXPECT_EQ(z.head, head);
    const double expected = c.extent > 0 ? c.extent * degToKm() : 0.5;
    EXPECT_NEAR(z.zoom, expected, 1e-3 * expected);
  }
}

// View entire computes the view from MapInfo's answers only: a read that fails on the way (a
// bound, a row count, the kilometres per degree, an object, the walk over the maps) moves no
// map, and the user is told. Each case on layers A and B of known extents, or on rows 1 and 2
// of the table Sites shown in the sample map.
TEST_F(MapToolsTest, ViewEntireMovesNoMapOnAReadMapInfoDidNotAnswer) {
  using standins::mapinfo::Injections;
  struct Case {
    const char* what;
    bool rows;  // on Sites' rows, else on layers A and B
    Injections::Match match;
    const char* read;
  } cases[] = {
      {"a layer's minimum X", false, Injections::Match::Exact, "TableInfo(\"A\", 20)"},
      {"a layer's maximum Y", false, Injections::Match::Exact, "TableInfo(\"B\", 23)"},
      {"a layer's row count", false, Injections::Match::Exact, "TableInfo(\"B\", 8)"},
      {"the kilometres per degree", false, Injections::Match::Prefix, "Distance(150, -33"},
      {"an object's kind", true, Injections::Match::Exact, "~vqtemp.obj"},
      {"an object's minimum X", true, Injections::Match::Contains, "ObjectGeography(~vqtemp.obj,  1)"},
      {"the kilometres per degree, on rows", true, Injections::Match::Prefix, "Distance(150, -33"},
      {"the walk over the maps", true, Injections::Match::Exact, "Numwindows()"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    startSampleMap();
    session().doStatements("Dim tobj As Object");
    addLayer("A", {rect(1, 1, 11, 5)});
    addLayer("B", {rect(6, 2, 21, 8)});
    addLayer("Sites", {"CreatePoint(142, -31)", "CreatePoint(151, -37)"});
    loadGrid();
    if (c.rows) {
      state.gGridKind = kTableGrid;
      state.gBrowseMappable = true;
      state.gFrameTable = state.gBrowseTable = "Sites";
      grid().setRows(3);
      for (int32_t row = 1; row <= 2; ++row) grid().setTextMatrix(row, 0, std::to_string(row));
      selectgridrows({1, 2});
    } else {
      selectLayers({2, 3});
    }
    const std::string view = session().eval("MapperInfo(4101, 3)") + " " +
                             session().eval("MapperInfo(4101, 4)") + " " +
                             session().eval("MapperInfo(4101, 1)");
    session().injections().fail(Channel::Eval, c.match, c.read, 1001, "Injected failure.");
    platform::os::scriptedDialogs().answer("ok");
    const size_t shown = messages().size();
    viewentireclick();
    EXPECT_EQ(session().injections().rules().at(0).times, 0) << "the read was never made";
    session().injections().clear();
    for (const std::string& sent : does())
      EXPECT_EQ(sent.rfind("Set map window", 0), std::string::npos) << sent;
    EXPECT_EQ(session().eval("MapperInfo(4101, 3)") + " " + session().eval("MapperInfo(4101, 4)") +
                  " " + session().eval("MapperInfo(4101, 1)"),
              view);
    ASSERT_EQ(messages().size(), shown + 1);
    EXPECT_EQ(messages().back(), std::string("MapInfo did not answer about the extent of the "
                                             "selected ") +
                                     (c.rows ? "objects" : "layers") + "; no map was moved");
    EXPECT_TRUE(state.gGridReady);
  }
}

// The overlay comes and goes with the layer groups in place: each group's name stays with its
// layers, a collapsed group stays collapsed under its head, and the overlay is in no group.
TEST_F(MapToolsTest, TheBoundsOverlayKeepsTheLayerGroups) {
  initstylewin(false);
  loadGrid();
  auto& box = form().control<platform::controls::CheckBox>("map_bounds");
  const int16_t group = getcolnum("group");
  for (const bool collapsed : {false, true}) {
    SCOPED_TRACE(collapsed ? "collapsed" : "expanded");
    // States (1) and Roads (2) in one group, Cities (3) in none.
    state.gGroupNames[1] = state.gGroupNames[2] = "Lines";
    state.gGroupExpanded[1] = state.gGroupExpanded[2] = true;
    LoadMapGrid(false);
    showlayergroups();
    if (collapsed) toggleLayerGroup(1);
    const auto look = [&](int32_t first) {
      std::string shown;
      for (int32_t layer = first; layer <= state.gLayerCount; ++layer) {
        const int32_t row = layertorow(layer);
        shown += grid().textMatrix(row, 0) + "[" + grid().textMatrix(row, group) + "]" +
                 (grid().rowHeight(row) == 0 ? "hidden " : " ");
      }
      return shown;
    };
    const std::string before = look(1);
    box.setValue(1);
    mapboundsclick();
    ASSERT_EQ(state.gLayerCount, 4);
    EXPECT_EQ(grid().textMatrix(layertorow(1), 0), "~vqbounds");
    EXPECT_EQ(grid().textMatrix(layertorow(1), group), "");
    EXPECT_NE(grid().rowHeight(layertorow(1)), 0);
    EXPECT_EQ(look(2), before);
    EXPECT_EQ(state.gGroupExpanded[2], !collapsed);
    box.setValue(0);
    mapboundsclick();
    ASSERT_EQ(state.gLayerCount, 3);
    EXPECT_EQ(look(1), before);
  }
}

// The box shows the map's state: an overlay that could not be added leaves it clear.
TEST_F(MapToolsTest, TheBoundsBoxIsClearedWhenTheOverlayCannotBeAdded) {
  initstylewin(false);
  loadGrid();
  session().injections().fail(Channel::Do, standins::mapinfo::Injections::Match::Prefix,
                              "add Map Window", 405, "Table ~vqbounds is not mappable");
  auto& box = form().control<platform::controls::CheckBox>("map_bounds");
  box.setValue(1);
  mapboundsclick();
  EXPECT_EQ(box.value(), 0);
  EXPECT_EQ(state.gLayerCount, 3);
  EXPECT_EQ(session().eval("MapperInfo(4101, 9)"), "3");
  EXPECT_TRUE(state.gGridReady);
}

TEST_F(MapToolsTest, TheBoundsOverlayStopsAtALayerThatIsNoTable) {
  initstylewin(false);
  loadGrid();
  session().injections().fail(Channel::Eval, standins::mapinfo::Injections::Match::Exact,
                              "TableInfo(\"Roads\" , 20)", 405, "Table Roads is not open");
  auto& box = form().control<platform::controls::CheckBox>("map_bounds");
  box.setValue(1);
  mapboundsclick();
  ASSERT_FALSE(logLines().empty());
  EXPECT_NE(logLines().back().find("Error from showbounds "), std::string::npos) << logLines().back();
  EXPECT_EQ(session().eval("MapperInfo(4101, 9)"), "3");
  EXPECT_EQ(state.gLayerCount, 3);
  EXPECT_TRUE(state.gGridReady);
}

TEST_F(MapToolsTest, TheBoundsOverlayIsNotOfferedWhereChangesApplyAtOnceNorForMapX) {
  loadGrid();
  form().control<platform::controls::CheckBox>("map_bounds").setValue(1);
  state.gImmediate = true;
  mapboundsclick();
  EXPECT_TRUE(does().empty());
  state.gImmediate = false;
  state.gMapInfoMode = false;
  platform::os::scriptedDialogs().answer("ok");
  mapboundsclick();
  EXPECT_EQ(messages().back(), "Not available for MapX in this version");
  state.gMapInfoMode = true;
}

TEST_F(MapToolsTest, SelectLayerMakesItsObjectsMapInfosSelectionAndUnselectClearsIt) {
  loadGrid();
  selectLayers({1, 3});
  selectlayer(true);
  EXPECT_TRUE(does().empty());
  selectLayers({3});
  selectlayer(true);
  EXPECT_EQ(does(), std::vector<std::string>{"Select * from Cities"});
  EXPECT_EQ(session().eval("SelectionInfo(1)"), "Cities");
  selectlayer(false);
  EXPECT_EQ(does().back(), "Run Menu Command  304");
  EXPECT_EQ(session().eval("SelectionInfo(3)"), "0");
}

}  // namespace
}  // namespace tessaly::testing
