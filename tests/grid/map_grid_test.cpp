// Loading the layer grid of a map beside MapInfo, and the cell setter that shows and applies
// each column's value: cell texts, pictures and enabled states of a scripted map, the
// statements the loader sends, its failure path, and the writes of each column kind.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/state.h"
#include "grid/cells.h"
#include "grid/column_tables.h"
#include "grid/services.h"
#include "grid_test.h"
#include "map_fakes.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"

namespace tessaly::testing {
namespace {

using platform::Variant;
using platform::controls::FlexGrid;

// Builds a four-layer map beside MapInfo. Index 0 is the cosmetic layer, then a region layer, an
// edited line layer and a thematic layer. gLayerCount is 3 and the loaded grid has 5 rows: the
// header, the cosmetic row and three more. The fakes are then placed in the shared state, and the
// map columns are set up and labelled, before any test loads.
class MapGridTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    besideMapInfo();
    FakeLayer cosmetic;
    cosmetic.name = "Cosmetic1", cosmetic.kind = 1, cosmetic.ftype = 6;
    FakeLayer states;
    states.name = "States", states.ftype = 0, states.centroids = true, states.autolabel = true;
    states.zoomLayer = true, states.zoomMax = 1234.56789, states.fileSpec = "C:\\maps\\states.tab";
    FakeLayer roads;
    roads.name = "Roads", roads.ftype = 1, roads.editable = true, roads.directions = true;
    roads.edited = true, roads.style = "Pen (1,2,0)";
    FakeLayer thematic;
    thematic.name = "Density", thematic.kind = 3, thematic.fileSpec = states.fileSpec;
    // The vector order fixes each layer's number. atLayer(2) therefore reaches Roads.
    layers->layers = {cosmetic, states, roads, thematic};
    state.gProps = layers;
    // Both label hooks point at one FakeLabels object, so a label write through either one lands
    // in labels->writes.
    state.gLabelProps = labels;
    state.gLabelPropsSrc = labels;
    state.gMapInfo = mapinfo;
    state.gMBApp = companion;
    state.gMBGlobals = companion->globals;
    state.gLayerCount = 3;
    setMapcolatts();
    labelgrid();
  }

  // Makes a layer's row current for a call of the setter, as the click procedures do.
  void atLayer(int32_t layer) {
    // gCurLayer is set first because getlayerobjects and the fakes read it. The grid row is moved
    // last so the setter works on the layer's own row.
    state.gCurLayer = layer;
    getlayerobjects(layer, false);
    grid().setRow(layertorow(layer));
  }

  const platform::Picture& pic(std::string_view name) const { return holderPicture(holder(name)); }
  const FlexGrid::Cell& cell(int32_t layer, std::string_view key) const {
    return grid().cell(layertorow(layer), getcolnum(key));
  }
  bool enabled(int32_t layer, std::string_view key) const {
    return cellEnabled(layertorow(layer), getcolnum(key));
  }

  // Shared pointers, so the fixture and the global state hold the same objects. What a test
  // scripts here is what the code under test sees.
  std::shared_ptr<FakeLayers> layers = std::make_shared<FakeLayers>();
  std::shared_ptr<FakeLabels> labels = std::make_shared<FakeLabels>();
  std::shared_ptr<RecordingMapInfo> mapinfo = std::make_shared<RecordingMapInfo>();
  std::shared_ptr<FakeCompanion> companion = std::make_shared<FakeCompanion>();
};

// One expected cell of the loaded grid. picture: nullptr expects none, "*" does not look.
struct ExpectedCell {
  int32_t layer;
  const char* key;
  // Matched exactly against the cell's text when set.
  const char* text;  // nullptr: not looked at
  // Compared with the holder picture of this name. Null expects no picture, and "*" skips the
  // check.
  const char* picture;
  bool enabled;
};

// The cells checked after a plain load. Each entry names the layer, not the row; the test maps it
// to a row through layertorow.
constexpr ExpectedCell kLoadedCells[] = {
    // The cosmetic layer: display only, never grouped, labelled or zoomed.
    {0, "layer", "Cosmetic1", nullptr, true},
    {0, "order", " 0", "*", true},
    {0, "group", "", nullptr, false},
    {0, "visible", nullptr, "Image1gray", false},
    {0, "show nodes", nullptr, "Image2Gray", false},
    {0, "selectable", nullptr, "Image1", true},
    {0, "autolabel", nullptr, nullptr, false},
    {0, "zoom layer", nullptr, nullptr, false},
    {0, "zoom min", "", nullptr, false},
    {0, "style", nullptr, "*", false},
    {0, "type", "Empty", "*", true},
    {0, "coordsys", "", nullptr, false},
    // A region layer.
    {1, "layer", "States", nullptr, true},
    {1, "order", " 1", "*", true},
    {1, "visible", nullptr, "Image1", true},
    {1, "show nodes", nullptr, "Image2", true},
    {1, "show directions", nullptr, "Image2Gray", false},
    {1, "show centroids", nullptr, "Image1", true},
    {1, "selectable", nullptr, "Image1", true},
    {1, "editable", nullptr, "Image2", true},
    {1, "fastedit", nullptr, "Image2", true},
    {1, "undo", nullptr, "Image1", true},
    {1, "readonly", nullptr, "Image2", true},
    {1, "autolabel", nullptr, "Image1", true},
    {1, "zoom layer", nullptr, "Image1", true},
    {1, "zoom min", "0", "*", true},
    {1, "zoom max", "1234.56789", "*", true},
    {1, "type", "Region", "*", true},
    {1, "style", nullptr, "RgnStyleOffPic", true},
    {1, "table path", "C:\\maps\\states.tab", "*", true},
    {1, "coordsys", "Earth Projection 1, 104", "*", true},
    // An edited line layer, the one editable layer.
    {2, "layer", "Roads", "EditedPic", true},
    {2, "show directions", nullptr, "Image1", true},
    {2, "show centroids", nullptr, "Image2Gray", false},
    {2, "editable", nullptr, "Image1", true},
    {2, "type", "Line", "*", true},
    {2, "style", nullptr, "LineStyleOffPic", true},
    // A thematic layer: display cells greyed, everything from "info" on greyed and locked.
    {3, "layer", "Density", nullptr, true},
    {3, "visible", nullptr, "Image1", true},
    {3, "show nodes", nullptr, "Image2Gray", false},
    {3, "selectable", nullptr, "Image1gray", false},
    {3, "autolabel", nullptr, nullptr, false},
    {3, "type", "Thematic", nullptr, true},
    {3, "style", nullptr, nullptr, true},
    {3, "info", "", "*", false},
    {3, "table path", "C:\\maps\\states.tab", "*", false},
    {3, "coordsys", "", nullptr, false},
    {3, "user eval", "", "*", false},
};

TEST_F(MapGridTest, LoadedMapShowsEveryLayersCells) {
  LoadMapGrid(false);

  // Five rows: the header plus the four layers, so the cosmetic layer has a row of its own.
  ASSERT_EQ(grid().rows(), 5);
  for (const ExpectedCell& e : kLoadedCells) {
    SCOPED_TRACE(std::to_string(e.layer) + " " + e.key);
    const FlexGrid::Cell& c = cell(e.layer, e.key);
    if (e.text) {
      EXPECT_EQ(c.text, e.text);
    }
    // A null entry requires the cell to hold no picture. "*" skips the comparison, for cells whose
    // picture is not fixed here.
    if (!e.picture) {
      EXPECT_FALSE(c.picture);
    } else if (std::string_view(e.picture) != "*") {
      EXPECT_EQ(c.picture, pic(e.picture));
    }
    EXPECT_EQ(enabled(e.layer, e.key), e.enabled);
  }
  // Back colours are checked apart from the table. A greyed picture can sit in a white cell, as
  // "show directions" does.
  EXPECT_EQ(cell(0, "group").backColor, kCellGrey);
  EXPECT_EQ(cell(3, "info").backColor, kCellGrey);
  EXPECT_EQ(cell(3, "user eval").backColor, kCellGrey);
  EXPECT_EQ(cell(1, "visible").backColor, kCellWhite);
  EXPECT_EQ(cell(1, "show directions").backColor, kCellWhite);  // grey picture, white cell
  // Nothing is written beside MapInfo while a grid loads.
  EXPECT_TRUE(layers->writes.empty());
  // Once loaded, the grid is ready, edits are not yet applied, and the first layer is 0.
  EXPECT_TRUE(state.gGridReady);
  EXPECT_FALSE(state.gApplyEdits);
  EXPECT_EQ(state.gFirstLayer, 0);
  EXPECT_TRUE(logLines().empty()) << logLines().front();
}

// Two layers report editable, but only the later one, Roads, shows the Image1 tick. The earlier
// one shows Image2, the picture of an unset toggle.
TEST_F(MapGridTest, OnlyTheEditableLayerShowsTheTick) {
  layers->layers[1].editable = true;  // a layer loaded before the editable one
  LoadMapGrid(false);
  EXPECT_EQ(cell(1, "editable").picture, pic("Image2"));
  EXPECT_EQ(cell(2, "editable").picture, pic("Image1"));
}

// With the Info window open, the loader hides it and shows it again. It also sets coordsys and
// turns events and progress bars off and back on, in the listed order, with a single layer
// question among them.
TEST_F(MapGridTest, LoadSendsItsStatementsAroundTheRows) {
  mapinfo->infoOpen = true;
  LoadMapGrid(false);
  const std::vector<std::string> expected = {
      "Eval WindowInfo( 1008, 11)",  "Do set window Info hide", "Do Set coordsys earth",
      "Do set event processing off", "Do set progressbars off", "Do set event processing on",
      "Do set progressbars on",      "Do set window Info show",
  };
  // Besides, one question reads back what the rows' settings were read from.
  std::vector<std::string> around;
  size_t looks = 0;
  // Layer questions are counted and taken out, so the rest of the transcript can be compared as a
  // whole.
  for (const std::string& line : mapinfo->transcript) {
    if (line.starts_with("Eval Str$(LayerInfo(")) {
      ++looks;
      continue;
    }
    around.push_back(line);
  }
  EXPECT_EQ(around, expected);
  EXPECT_EQ(looks, 1u);
}

// With infoOpen false, no hide statement is sent. The load ends with the progress bars back on,
// not with a show.
TEST_F(MapGridTest, ClosedInfoWindowIsNeitherHiddenNorShown) {
  LoadMapGrid(false);
  for (const std::string& line : mapinfo->transcript)
    EXPECT_EQ(line.find("Info hide"), std::string::npos) << line;
  EXPECT_EQ(mapinfo->transcript.back(), "Do set progressbars on");
}

// Reading layer 2's type throws error 5. The log line carries the error number as ".005". Layer
// 1's row stays filled, layer 2's row stays empty, and the grid is still ready and redrawn.
TEST_F(MapGridTest, FailedLayerLeavesEarlierRowsAndAUsableGrid) {
  mapinfo->infoOpen = true;
  layers->failOnKindOf = 2;
  LoadMapGrid(false);

  EXPECT_EQ(logLines(), std::vector<std::string>{"\"From LoadMapGrid .005 Table is not open\""});
  EXPECT_EQ(grid().textMatrix(layertorow(1), 0), "States");
  EXPECT_EQ(grid().textMatrix(layertorow(2), 0), "");
  EXPECT_TRUE(grid().redraw());
  EXPECT_TRUE(state.gGridReady);
  const auto& t = mapinfo->transcript;
  // The last three statements restore events, progress bars and the Info window, in that order,
  // even after the failure.
  ASSERT_GE(t.size(), 3u);
  EXPECT_EQ(t[t.size() - 3], "Do set event processing on");
  EXPECT_EQ(t[t.size() - 2], "Do set progressbars on");
  EXPECT_EQ(t.back(), "Do set window Info show");
  // The pointer is 0 again once the failure has been handled.
  EXPECT_EQ(platform::controls::Forms::screenMousePointer(), 0);
}

TEST_F(MapGridTest, LayerColumnFitsTheLongestName) {
  // A 20-character name gives the first column a width of 1870. The group column is checked at
  // 595.
  layers->layers[2].name = std::string(20, 'n');
  LoadMapGrid(false);
  EXPECT_EQ(grid().colWidth(0), 1870);
  EXPECT_EQ(grid().colWidth(getcolnum("group")), 595);
}

TEST_F(MapGridTest, MapWithNoLayersShowsTheCosmeticRow) {
  // Only the cosmetic layer is left, so the grid is labelled again for the new count before
  // loading. That gives 2 rows, with the group cell locked.
  state.gLayerCount = 0;
  layers->layers.resize(1);
  labelgrid();
  LoadMapGrid(false);
  EXPECT_EQ(grid().rows(), 2);
  EXPECT_EQ(grid().textMatrix(1, 0), "Cosmetic1");
  EXPECT_FALSE(enabled(0, "group"));
}

// --- The cell setter ---

struct SetterCase {
  const char* name;
  int32_t layer;
  const char* key;
  // The value handed to setpropandcell. Its text form is what the fakes record.
  Variant value;
  // Expected FakeLayers writes, each as "<layer> <member> <value>".
  std::vector<std::string> layerWrites;
  // Expected FakeLabels writes, each as "<member> <value>".
  std::vector<std::string> labelWrites;
  bool logged;  // an "Error from setpropandcell" line
};

class CellSetterTest : public MapGridTest, public ::testing::WithParamInterface<SetterCase> {};

// Each case loads, clears any write from loading, and makes its layer current. gApplyEdits is set
// so a sound value reaches the fakes, and a refused value should log one line and write nothing.
TEST_P(CellSetterTest, AppliesOnlySoundValuesToApplicableCells) {
  const SetterCase& c = GetParam();
  LoadMapGrid(false);
  layers->writes.clear();
  atLayer(c.layer);
  state.gApplyEdits = true;
  setpropandcell(c.key, c.value, true);

  EXPECT_EQ(layers->writes, c.layerWrites);
  EXPECT_EQ(labels->writes, c.labelWrites);
  const auto lines = logLines();
  if (c.logged) {
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 equals 0 only when the line starts with the prefix, so this is a
    // starts-with test.
    EXPECT_EQ(lines[0].rfind("\"Error from setpropandcell " + std::string(c.key) + " ", 0), 0u)
        << lines[0];
  } else {
    EXPECT_TRUE(lines.empty()) << lines.front();
  }
}

// Each case's name becomes its test name through the lambda below, so names must stay unique.
INSTANTIATE_TEST_SUITE_P(
    Columns, CellSetterTest,
    ::testing::Values(
        SetterCase{"Visible", 1, "visible", Variant(false), {"1 Visible False"}, {}, false},
        SetterCase{"CosmeticDisplayNeverWritten", 0, "visible", Variant(false), {}, {}, false},
        SetterCase{"ZoomMinNumber", 1, "zoom min", Variant("12.5"), {"1 ZoomMin 12.5"}, {}, false},
        SetterCase{
            "ZoomMaxBlanksAround", 1, "zoom max", Variant(" 3e2 "), {"1 ZoomMax 300"}, {}, false},
        SetterCase{"ZoomMinCommaRefused", 1, "zoom min", Variant("12,5"), {}, {}, true},
        SetterCase{"ZoomMinEmptyRefused", 1, "zoom min", Variant(""), {}, {}, true},
        SetterCase{"LabelOffsetTrailingText", 1, "label offset", Variant("4x"), {}, {}, true},
        SetterCase{
            "LabelZoomMin", 1, "label zoom min", Variant("0.25"), {}, {"LabelZoomMin 0.25"}, false},
        SetterCase{"LabelCountNoLimit",
                   1,
                   "label count",
                   Variant("2147483647"),
                   {},
                   {"LabelMax 2147483647"},
                   false},
        SetterCase{"DirectionsOnARegion", 1, "show directions", Variant(true), {}, {}, false},
        SetterCase{"DirectionsOnALine",
                   2,
                   "show directions",
                   Variant(false),
                   {"2 Showlinedirection False"},
                   {},
                   false},
        SetterCase{"CosmeticAutolabel", 0, "autolabel", Variant(true), {}, {}, false},
        SetterCase{"ThematicZoom", 3, "zoom layer", Variant(true), {}, {}, false},
        SetterCase{"Undo", 1, "undo", Variant(false), {"1 Undo False"}, {}, false},
        SetterCase{
            "LabelRotateOffALine", 1, "label rotate", Variant(true), {}, {"Parallel False"}, false},
        SetterCase{"ShowNodes", 1, "show nodes", Variant(true), {"1 Shownodes True"}, {}, false},
        SetterCase{
            "Centroids", 1, "show centroids", Variant(false), {"1 ShowCentroids False"}, {}, false},
        SetterCase{"CentroidsOnALine", 2, "show centroids", Variant(true), {}, {}, false},
        SetterCase{
            "Selectable", 1, "selectable", Variant(false), {"1 Selectable False"}, {}, false},
        SetterCase{"Editable", 1, "editable", Variant(true), {"1 editable True"}, {}, false},
        SetterCase{"Readonly", 1, "readonly", Variant(true), {"1 Readonly True"}, {}, false},
        SetterCase{"Autolabel", 1, "autolabel", Variant(false), {"1 Autolabel False"}, {}, false},
        SetterCase{"ZoomLayer", 1, "zoom layer", Variant(false), {"1 ZoomLayer False"}, {}, false},
        SetterCase{"CosmeticZoomMax", 0, "zoom max", Variant("5"), {}, {}, false},
        SetterCase{"LabelField", 1, "label field", Variant("Name"), {}, {"Datafield Name"}, false},
        SetterCase{"LabelLine", 1, "label line", Variant(int16_t{2}), {}, {"LineType 2"}, false}),
    [](const ::testing::TestParamInfo<SetterCase>& info) { return info.param.name; });

// A cell that does not apply to its layer, after a change of the layer since the grid loaded:
// locked, greyed or showing the layer's value grey, and nothing written.
struct GreyedCase {
  const char* name;
  int32_t layer;
  // Run on the layer after loading, so the cell no longer applies to a layer that was loaded as
  // valid.
  void (*change)(FakeLayer&);
  const char* key;
  Variant value;
  // Null expects the setter to remove the picture.
  const char* picture;  // nullptr: none
  // True expects a grey back colour. False expects white, with any greying shown only in the
  // picture.
  bool greyBack;        // the back colour grey, else left white
};

// Leaves the layer as loaded, for cells that never apply to it.
void unchanged(FakeLayer&) {}
void hidden(FakeLayer& l) {
  l.visible = false;
}
void readOnly(FakeLayer& l) {
  l.readonly = true;
}
void raster(FakeLayer& l) {
  l.kind = 2;
}
void displayOn(FakeLayer& l) {
  // Turns every display toggle on, so a greyed cell must show the layer's value.
  l.nodes = l.directions = l.centroids = true;
}

class GreyedCellTest : public MapGridTest, public ::testing::WithParamInterface<GreyedCase> {};

// Before the setter runs, the cell is made white, enabled and showing Image1. The locking, picture
// and colour checked afterwards therefore come from the setter alone.
TEST_P(GreyedCellTest, IsLockedAndNothingIsWritten) {
  const GreyedCase& c = GetParam();
  LoadMapGrid(false);
  c.change(layers->layers[static_cast<size_t>(c.layer)]);
  layers->writes.clear();
  atLayer(c.layer);
  const int32_t row = layertorow(c.layer);
  const int16_t col = getcolnum(c.key);
  grid().setCol(col);
  grid().setCellPicture(pic("Image1"));
  grid().setCellBackColor(kCellWhite);
  setCellEnabled(row, col, true);
  state.gApplyEdits = true;
  setpropandcell(c.key, c.value, true);

  EXPECT_TRUE(layers->writes.empty()) << layers->writes.front();
  EXPECT_TRUE(labels->writes.empty()) << labels->writes.front();
  EXPECT_FALSE(cellEnabled(row, col));
  if (c.picture) {
    EXPECT_EQ(cell(c.layer, c.key).picture, pic(c.picture));
  } else {
    EXPECT_FALSE(cell(c.layer, c.key).picture);
  }
  EXPECT_EQ(cell(c.layer, c.key).backColor, c.greyBack ? kCellGrey : kCellWhite);
  EXPECT_TRUE(logLines().empty()) << logLines().front();
}

INSTANTIATE_TEST_SUITE_P(
    Columns, GreyedCellTest,
    ::testing::Values(
        // A display setting greyed: the layer's value, a blank for a layer other than normal.
        GreyedCase{"ThematicNodes", 3, displayOn, "show nodes", Variant(true), "Image2Gray", false},
        GreyedCase{"ThematicDirections", 3, displayOn, "show directions", Variant(true),
                   "Image2Gray", false},
        GreyedCase{"ThematicCentroids", 3, displayOn, "show centroids", Variant(true), "Image2Gray",
                   false},
        GreyedCase{"RasterSelectable", 3, raster, "selectable", Variant(true), "Image2Gray", false},
        GreyedCase{"HiddenSelectable", 1, hidden, "selectable", Variant(false), "Image1gray",
                   false},
        GreyedCase{"HiddenEditable", 2, hidden, "editable", Variant(false), "Image1gray", false},
        GreyedCase{"ReadonlyEditable", 2, readOnly, "editable", Variant(false), "Image1gray",
                   false},
        // Beside MapInfo: no edit settings on a thematic or read-only layer, no label line
        // style.
        GreyedCase{"ThematicFastedit", 3, unchanged, "fastedit", Variant(true), nullptr, true},
        GreyedCase{"ReadonlyFastedit", 1, readOnly, "fastedit", Variant(true), nullptr, true},
        GreyedCase{"ThematicUndo", 3, unchanged, "undo", Variant(false), nullptr, true},
        GreyedCase{"LineStyle", 1, unchanged, "label line style", Variant(false), nullptr, true},
        GreyedCase{"ReadonlyReadonly", 1, readOnly, "readonly", Variant(false), "Image1gray", true},
        // The cosmetic layer has no zoom, override or labels.
        GreyedCase{"CosmeticZoomMax", 0, unchanged, "zoom max", Variant("5"), nullptr, true},
        GreyedCase{"CosmeticOverride", 0, unchanged, "override", Variant(true), nullptr, true},
        GreyedCase{"CosmeticLabelOverlap", 0, unchanged, "label overlap", Variant(true), nullptr,
                   true},
        GreyedCase{"CosmeticLabelDuplicate", 0, unchanged, "label duplicate", Variant(true),
                   nullptr, true},
        GreyedCase{"CosmeticLabelPartial", 0, unchanged, "label partial", Variant(true), nullptr,
                   true},
        GreyedCase{"CosmeticLabelCount", 0, unchanged, "label count", Variant("9"), nullptr, true},
        GreyedCase{"CosmeticLabelOrient", 0, unchanged, "label orient", Variant(int16_t{3}),
                   nullptr, true},
        GreyedCase{"CosmeticLabelRotate", 0, unchanged, "label rotate", Variant(true), nullptr,
                   true},
        GreyedCase{"CosmeticLabelOffset", 0, unchanged, "label offset", Variant("4"), nullptr,
                   true},
        GreyedCase{"CosmeticLabelLine", 0, unchanged, "label line", Variant(int16_t{1}), nullptr,
                   true},
        GreyedCase{"CosmeticLabelZoomMin", 0, unchanged, "label zoom min", Variant("1"), nullptr,
                   true},
        GreyedCase{"CosmeticLabelZoomMax", 0, unchanged, "label zoom max", Variant("2"), nullptr,
                   true}),
    [](const ::testing::TestParamInfo<GreyedCase>& info) { return info.param.name; });

// A layer made read-only since the grid loaded: its edit cells are shown again, greyed.
TEST_F(MapGridTest, ReadonlyLayerLocksItsEditCells) {
  // Setting readonly on a layer that is now read-only leaves the readonly and editable cells with
  // grey pictures and all four edit cells locked. Fastedit and undo also lose their pictures.
  LoadMapGrid(false);
  layers->layers[1].readonly = true;
  atLayer(1);
  setpropandcell("readonly", Variant(true), true);
  EXPECT_EQ(cell(1, "readonly").picture, pic("Image1gray"));
  EXPECT_EQ(cell(1, "editable").picture, pic("Image2Gray"));
  for (const char* key : {"readonly", "editable", "fastedit", "undo"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(enabled(1, key));
  }
  EXPECT_FALSE(cell(1, "fastedit").picture);
  EXPECT_FALSE(cell(1, "undo").picture);
}

// A cell greyed before that applies to its layer again: white, and the selectable and editable
// cells unlocked again.
TEST_F(MapGridTest, CellThatAppliesAgainIsWhite) {
  struct Case {
    int32_t layer;
    const char* key;
    bool unlocked;
  };
  // Only selectable and editable are checked for being unlocked again. The rest are checked only
  // for their white back colour.
  const Case cases[] = {
      {1, "show nodes", false}, {2, "show directions", false}, {1, "show centroids", false},
      {1, "selectable", true},  {1, "editable", true},         {1, "fastedit", false},
      {1, "undo", false},       {1, "readonly", false},
  };
  LoadMapGrid(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    atLayer(c.layer);
    // Each cell is greyed and locked first, so the white colour afterwards shows that the setter
    // found the cell applies.
    const int16_t col = getcolnum(c.key);
    grid().setCol(col);
    grid().setCellBackColor(kCellGrey);
    setCellEnabled(layertorow(c.layer), col, false);
    setpropandcell(c.key, Variant(false), true);
    EXPECT_EQ(cell(c.layer, c.key).backColor, kCellWhite);
    if (c.unlocked) {
      EXPECT_TRUE(enabled(c.layer, c.key));
    }
  }
}

// What a column shows of a value: its text, its own picture, or nothing over a sample.
struct ShownCase {
  const char* name;
  const char* key;
  Variant value;
  const char* text;     // nullptr: not looked at
  const char* picture;  // nullptr: the picture the cell held before
};

class ShownValueTest : public MapGridTest, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(ShownValueTest, ShowsWhatTheColumnShows) {
  const ShownCase& c = GetParam();
  LoadMapGrid(false);
  atLayer(1);
  // Saved so a column that keeps its picture can be compared with what it held before.
  const platform::Picture before = cell(1, c.key).picture;
  setpropandcell(c.key, c.value, true);
  if (c.text) {
    EXPECT_EQ(cell(1, c.key).text, c.text);
  }
  EXPECT_EQ(cell(1, c.key).picture, c.picture ? pic(c.picture) : before);
  EXPECT_TRUE(logLines().empty()) << logLines().front();
}

// Text columns show the value as given, leading blank included. Label visible shows Image1, and
// style and override keep their sample picture.
INSTANTIATE_TEST_SUITE_P(
    Columns, ShownValueTest,
    ::testing::Values(ShownCase{"Group", "group", Variant("Roads"), "Roads", nullptr},
                      ShownCase{"Info", "info", Variant(" 12"), " 12", nullptr},
                      ShownCase{"UserInfo", "user info", Variant("NAME"), "NAME", nullptr},
                      ShownCase{"UserEval", "user eval", Variant("Ohio"), "Ohio", nullptr},
                      ShownCase{"LabelVisible", "label visible", Variant(true), nullptr, "Image1"},
                      ShownCase{"StyleKeepsItsSample", "style", Variant(true), nullptr, nullptr},
                      ShownCase{"OverrideKeepsItsSample", "override", Variant(true), nullptr,
                                nullptr}),
    [](const ::testing::TestParamInfo<ShownCase>& info) { return info.param.name; });

// The largest int32 value shows as an empty cell, while any other count, such as 500, shows as
// written.
TEST_F(MapGridTest, NoLimitLabelCountShowsAnEmptyCell) {
  LoadMapGrid(false);
  atLayer(1);
  state.gApplyEdits = true;
  setpropandcell("label count", Variant("2147483647"), true);
  EXPECT_EQ(cell(1, "label count").text, "");
  setpropandcell("label count", Variant("500"), true);
  EXPECT_EQ(cell(1, "label count").text, "500");
}

TEST_F(MapGridTest, RefusedNumberLeavesTheCellAsItWas) {
  LoadMapGrid(false);
  atLayer(1);
  state.gApplyEdits = true;
  // "1.5.2" is refused, so the cell keeps its loaded text "1234.56789".
  setpropandcell("zoom max", Variant("1.5.2"), true);
  EXPECT_EQ(cell(1, "zoom max").text, "1234.56789");
}

TEST_F(MapGridTest, NumbersShowTheirShortestRoundTripText) {
  LoadMapGrid(false);
  atLayer(1);
  const std::pair<Variant, const char*> cases[] = {
      {Variant(1234.56789), "1234.56789"},
      {Variant(12345678.9), "12345678.9"},
      {Variant(0.1f), "0.1"},
      {Variant(int32_t{250000}), "250000"},
  };
  // Each value replaces the last. 0.1f is not exactly 0.1 as a double, yet it shows as "0.1", and
  // an integer shows without a decimal point.
  for (const auto& [value, text] : cases) {
    setpropandcell("zoom max", value, true);
    EXPECT_EQ(cell(1, "zoom max").text, text);
  }
}

TEST_F(MapGridTest, VisibleRedrawsTheDependentCellsWithoutWritingThem) {
  LoadMapGrid(false);
  atLayer(1);
  layers->writes.clear();
  state.gApplyEdits = true;
  // Only the visible toggle is written. The selectable cell is redrawn grey and locked without a
  // write, and both the applying flag and the current column are left as they were.
  setpropandcell("visible", Variant(false), true);
  EXPECT_EQ(layers->writes, std::vector<std::string>{"1 Visible False"});
  EXPECT_EQ(cell(1, "visible").picture, pic("Image2"));
  EXPECT_EQ(cell(1, "selectable").picture, pic("Image1gray"));
  EXPECT_FALSE(enabled(1, "selectable"));
  EXPECT_TRUE(state.gApplyEdits);
  EXPECT_EQ(grid().col(), getcolnum("visible"));
}

TEST_F(MapGridTest, RefusedFasteditKeepsTheOldPicture) {
  layers->layers[1].refuseFastedit = true;
  LoadMapGrid(false);
  atLayer(1);
  state.gApplyEdits = true;
  // The write is recorded but the layer refuses it. The cell keeps Image2 because it shows the
  // value read back, not the value sent.
  setpropandcell("fastedit", Variant(true), true);
  EXPECT_EQ(layers->writes, std::vector<std::string>{"1 Fastedit True"});
  EXPECT_EQ(cell(1, "fastedit").picture, pic("Image2"));
}

// A collapsed column's width decides what is drawn, never what is written: a value for the map
// reaches the layer and the column stays folded; a value only shown is left out.
TEST_F(MapGridTest, CollapsedColumnIsWrittenButNotUnfolded) {
  LoadMapGrid(false);
  atLayer(1);
  grid().setColWidth(getcolnum("zoom min"), 0);
  state.gApplyEdits = false;
  // With edits off, the call still returns true but neither draws nor writes to the collapsed
  // column.
  EXPECT_TRUE(setpropandcell("zoom min", Variant("77"), true));
  EXPECT_EQ(cell(1, "zoom min").text, "0");
  state.gApplyEdits = true;
  // With edits on, exactly one write reaches the layer and the width stays 0. Loading writes
  // nothing, so the count needs no clearing first.
  EXPECT_TRUE(setpropandcell("zoom min", Variant("99"), true));
  EXPECT_EQ(layers->writes.size(), 1u);
  EXPECT_EQ(grid().colWidth(getcolnum("zoom min")), 0);
}

// The columns without a rule, named as a caller writes them: logged, and a text shown unless
// the column is a toggle column.
TEST_F(MapGridTest, KeywordWithoutARuleIsLoggedAndStillShown) {
  struct Case {
    const char* colname;
    bool shown;
  };
  // "Label Properties" is the toggle column, so it keeps its text. The other three show "x".
  const Case cases[] = {
      {"Layer", true}, {"Order", true}, {"Type", true}, {"Label Properties", false}};
  LoadMapGrid(false);
  atLayer(1);
  std::vector<std::string> logged;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colname);
    const std::string before = cell(1, c.colname).text;
    setpropandcell(c.colname, Variant("x"), true);
    logged.push_back("\"unknown cell " + std::string(c.colname) + "\"");
    // The expected log grows by one line per case, so each keyword adds exactly one line.
    EXPECT_EQ(logLines(), logged);
    EXPECT_EQ(cell(1, c.colname).text, c.shown ? "x" : before);
  }
}

TEST_F(MapGridTest, CellEnabledAccessorRefusesCellsOutsideTheGrid) {
  LoadMapGrid(false);
  // The rows run 0 to 4 and the columns 0 to cols() - 1. Row 5, column cols() and row -1 each fall
  // just outside the grid and throw.
  EXPECT_THROW(cellEnabled(5, 0), platform::Error);
  EXPECT_THROW(cellEnabled(0, grid().cols()), platform::Error);
  EXPECT_THROW(setCellEnabled(-1, 0, true), platform::Error);
}

}  // namespace
}  // namespace tessaly::testing
