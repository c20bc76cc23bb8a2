// The earlier build TessalyX loading and setting the layer grid beside the simulated MapInfo:
// its loader's statements and log name, its setter without layout columns, its working tables
// and sample window, and its style cells over the grid's selection range.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/query_functions.h"
#include "core/state.h"
#include "grid/cells.h"
#include "grid/column_tables.h"
#include "grid/services.h"
#include "grid_test.h"
#include "map_fakes.h"
#include "model/mapper.h"
#include "model/mi_props.h"
#include "model/mi_props_label.h"
#include "platform/app.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/picture.h"
#include "platform/os/files.h"
#include "sample_map_grid.h"
#include "standins/mapinfo/application.h"
#include "standins/mapinfo/session.h"
#include "standins/mapinfo/transcript.h"
#include "support/sample_map.h"

namespace tessaly::testing {
namespace {

using platform::Variant;
using standins::mapinfo::Channel;
using standins::mapinfo::OriginKind;

// The sample map States, Roads, Cities in window 4101 with MapInfo's Info window open, the
// program's property objects bound to it and the layer grid's header drawn, as TessalyX.
class EarlierGridTest : public SampleMapGridTest {
 protected:
  // Saves the build before switching to TessalyX, so TearDown can put the app-wide build back for
  // later tests, then draws the header and clears the transcript so that each test's dos() and
  // evals() hold only the statements its own calls send.
  void SetUp() override {
    SampleMapGridTest::SetUp();
    saved_ = platform::App::build();
    platform::App::setBuild(platform::Build::TessalyX);
    startSampleMap(true);
    // TessalyX's header leaves the grid's column count to its caller.
    state.gColCount = 39;
    grid().setCols(39);
    setMapcolatts();
    labelgrid();
    session().transcript().clear();
  }
  // The base TearDown runs while the build is still TessalyX, and only then is the saved build
  // restored.
  void TearDown() override {
    SampleMapGridTest::TearDown();
    platform::App::setBuild(saved_);
  }

  // Only Do statements that the program itself sent are kept, so statements the test sends to the
  // session, such as "Close Table Cities", never reach an expectation.
  std::vector<std::string> dos() const {
    return session().transcript().texts(Channel::Do, OriginKind::Program);
  }
  std::vector<std::string> evals() const {
    return session().transcript().texts(Channel::Eval, OriginKind::Program);
  }
  // The statements sent since the transcript was last cleared that start with `head`.
  std::vector<std::string> sentStartingWith(std::string_view head) const {
    std::vector<std::string> found;
    for (const std::string& s : dos())
      if (s.starts_with(head)) found.push_back(s);
    return found;
  }
  // Log lines are stored wrapped in double quotes, so the prefix is matched after a leading quote;
  // "From load_grid .005 " matches "\"From load_grid .005 ...".
  bool logged(std::string_view start) const {
    for (const std::string& line : logLines())
      if (line.starts_with("\"" + std::string(start))) return true;
    return false;
  }
  // The leading space gives the expected texts two spaces after "Window" or "Parent" when appended
  // to a prefix that already ends in a space.
  std::string handle(std::string_view holderName) const {
    return " " + std::to_string(holder(holderName).hWnd());
  }
  // The holder whose picture the cell shows, "" for none, "?" for a drawn sample.
  std::string pictureAt(int32_t row, int32_t col) {
    // cellPicture reads the current cell, so the row and column are moved first; this leaves the
    // grid's current cell at (row, col).
    auto& g = grid();
    g.setRow(row);
    g.setCol(col);
    const platform::Picture shown = g.cellPicture();
    if (!shown) return "";
    // The first holder whose picture is the shown one names the result; any other picture is taken
    // as a drawn sample and gives "?".
    for (const char* name : {"RgnStyleOffPic", "RgnStylePic", "LineStyleOffPic", "LinestylePic",
                             "SymStyleOffPic", "SymStylePic"})
      if (shown == holderPicture(holder(name))) return name;
    return "?";
  }

 private:
  platform::Build saved_ = platform::Build::Tessaly;
};

// --- Loading the map grid ---

TEST_F(EarlierGridTest, LoaderLeavesTheInfoWindowAndCoordsysAlone) {
  // The loop below fails the test on any statement naming Info or setting the earth coordsys, and
  // on any WindowInfo(1008, 11) evaluation.
  LoadMapGrid(false);
  EXPECT_EQ(grid().rows(), 5);
  EXPECT_EQ(grid().textMatrix(layertorow(2), 0), "Roads");
  EXPECT_TRUE(state.gGridReady);
  const std::vector<std::string> sent = dos();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0], "set event processing off");
  EXPECT_EQ(sent[1], "set progressbars off");
  for (const std::string& s : sent) {
    EXPECT_EQ(s.find("Info"), std::string::npos) << s;
    EXPECT_NE(s, "Set coordsys earth");
  }
  for (const std::string& e : evals()) EXPECT_NE(e, "WindowInfo( 1008, 11)");
  // Any log line fails the test and is printed, so a load that logs nothing is required, not
  // merely tolerated.
  for (const std::string& line : logLines()) ADD_FAILURE() << line;
}

TEST_F(EarlierGridTest, LoadFailureIsLoggedUnderTheEarlierName) {
  // With Cities closed, the load fails partway. The rows already filled stay, Roads still shows on
  // layer 2's row, and event processing is switched back on once.
  session().doStatements("Close Table Cities");
  LoadMapGrid(false);
  EXPECT_TRUE(logged("From load_grid .005 ")) << ::testing::PrintToString(logLines());
  EXPECT_FALSE(logged("From LoadMapGrid"));
  EXPECT_EQ(grid().textMatrix(layertorow(2), 0), "Roads");
  EXPECT_EQ(sentStartingWith("set event processing on").size(), 1u);
}

// --- The cell setter ---

// The layout columns are unknown to TessalyX's setter: each logs and writes nothing, even
// with the apply flag on and a frame row in place.
TEST_F(EarlierGridTest, LayoutKeywordsAreUnknownCells) {
  LoadMapGrid(false);
  state.gCurLayer = 1;
  getlayerobjects(1, false);
  grid().setRow(layertorow(1));
  // A frame type is set so a frame row exists; the layout cells must still be refused.
  state.gFrameType = "Frame";
  const std::pair<const char*, Variant> cells[] = {
      {"X1", Variant(1.5f)},         {"X2", Variant(1.5f)},           {"Y1", Variant(2.5f)},
      {"Y2", Variant(2.5f)},         {"Center X", Variant(3.0f)},     {"Center Y", Variant(3.0f)},
      {"Fill Frame", Variant(true)}, {"Object Style", Variant(true)}, {"Window", Variant("Map")},
      {"Frame number", Variant(2)},  {"Frame Type", Variant("Text")},
  };
  for (const auto& [column, value] : cells) {
    SCOPED_TRACE(column);
    session().transcript().clear();
    // The apply flag is on only around the call, so it cannot carry into the next cell or test.
    state.gApplyEdits = true;
    setpropandcell(column, value, true);
    state.gApplyEdits = false;
    EXPECT_TRUE(logged("unknown cell " + std::string(column)));
    // The streamed front() is evaluated only when the check fails, that is when dos() is not
    // empty.
    EXPECT_TRUE(dos().empty()) << dos().front();
  }
}

// Every column of TessalyX's layer grid has the rule it has in the program, but for the four
// columns that have none anywhere.
TEST_F(EarlierGridTest, EveryLayerColumnIsAKnownCell) {
  // Column 0 is added by hand as "layer"; the other names come from every non-empty slot below the
  // column count, so folded or unnamed slots are skipped.
  const std::set<std::string> withoutRule = {"layer", "order", "type", "label properties"};
  std::vector<std::string> names{"layer"};
  for (int16_t col = 1; col < state.gColCount; ++col)
    if (!state.gColNames[col].empty()) names.push_back(state.gColNames[col]);
  LoadMapGrid(false);
  state.gCurLayer = 2;
  getlayerobjects(2, false);
  grid().setRow(layertorow(2));
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    setpropandcell(name, Variant(""), true);
    // A name is logged as an unknown cell exactly when it is one of the four without a rule, so a
    // rule-bearing column that logs fails, and so does a ruleless one that does not.
    EXPECT_EQ(logged("unknown cell " + name), withoutRule.contains(name));
  }
}

TEST_F(EarlierGridTest, LayerColumnsKeepTheirRules) {
  LoadMapGrid(false);
  state.gCurLayer = 2;
  getlayerobjects(2, false);
  grid().setRow(layertorow(2));
  session().transcript().clear();
  state.gApplyEdits = true;
  // "7" on layer 2's row gives one statement addressed to window 4101 and layer 2, and the cell
  // shows the same text.
  setpropandcell("label offset", Variant("7"), true);
  state.gApplyEdits = false;
  EXPECT_EQ(sentStartingWith("set map window"),
            std::vector<std::string>{"set map window  4101 Layer  2 Label Offset  7"});
  EXPECT_EQ(grid().textMatrix(layertorow(2), getcolnum("label offset")), "7");
  for (const std::string& line : logLines()) ADD_FAILURE() << line;
}

// --- Working tables and the sample window ---

TEST_F(EarlierGridTest, WorkingTablesAreMadeAtEveryCallAndRefusalsLogged) {
  const std::string folder = platform::App::path().string();
  const std::vector<std::string> statements = {
      "create table vqStyle (stylex integer) File \"" + folder + "/vqstyle\"",
      "create map for vqstyle",
      "set table vqStyle fastedit on undo off usermap off userbrowse off useredit off "
      "userdisplaymap off userremovemap off",
      "Dim tobj as object",
      "create table vqBounds (Name char(30)) File \"" + folder + "/vqbounds\"",
      "create map for vqbounds",
      "set table vqBounds fastedit on undo off usermap off userbrowse off useredit off "
      "userdisplaymap off userremovemap off",
  };
  // The first call makes both working tables in the app's folder with nothing sent to the
  // companion. The second call, with both tables already open, sends the same seven statements
  // again, and the host's refusals are logged rather than avoided.
  initstylewin(true);
  EXPECT_EQ(dos(), statements);
  EXPECT_TRUE(companion->messages.empty());
  for (const std::string& line : logLines()) ADD_FAILURE() << line;

  // Both tables are open now: every statement is sent again, and the refusals are logged.
  session().transcript().clear();
  initstylewin(false);
  EXPECT_EQ(dos(), statements);
  EXPECT_TRUE(logged("Error from initstylewin "));
  std::string table = "~vqstyle", path;
  // findtable takes the name and path by reference; "~vqstyle" must not be found after the two
  // calls.
  EXPECT_FALSE(findtable(table, path));
}

// The statements of one sample after the window is open: region, line and text differ in the
// object, the display and the size clause.
struct EarlierSample {
  // One sample kind with its expected statements. ftype is 0, 1 or 5 for region, line or text in
  // the instances. size is 0 for region and line and 9 for text, which turns the size clause from
  // 8 by 4 mm into 9 by 9 mm.
  const char* name;
  int16_t ftype;
  const char* clause;
  int16_t size;
  std::vector<std::string> drawing;  // from the object to the display statement
  const char* sizeClause;
};

class EarlierSampleTest : public EarlierGridTest,
                          public ::testing::WithParamInterface<EarlierSample> {};

TEST_P(EarlierSampleTest, SampleIsDrawnThroughTheFrontMapLayer) {
  const EarlierSample& c = GetParam();
  // The window is opened and the transcript cleared, so only the sample's own statements are
  // compared.
  initstylewin(false);
  session().transcript().clear();
  exportfeaturesample(c.ftype, c.clause, c.size);
  ASSERT_NE(state.gStyleWin, 0);
  const std::string win = " " + std::to_string(state.gStyleWin);
  // Order matters: parent the window, map the table, size and title it, and empty the table before
  // the kind's object is inserted and displayed.
  std::vector<std::string> expected = {
      "Set Application Window " + handle("MapInfoFrame"),
      "Set Next Document Parent " + handle("MapInfoframe2") + " Style 1",
      "map from vqStyle min",
      "set window " + win +
          " width 8 units \"mm\" height 4 units \"mm\" title \" \" sysmenuclose on",
      "Delete from vqstyle",
  };
  expected.insert(expected.end(), c.drawing.begin(), c.drawing.end());
  expected.push_back("set Window " + win + c.sizeClause);
  expected.push_back("Set Map Window " + win + " Zoom Entire");
  // The window is saved as a BMP at gSamplePath with the same size clause, and the table is
  // emptied again afterwards.
  expected.push_back("Save Window " + win + " As \"" + state.gSamplePath + "\" Type \"BMP\"" +
                     c.sizeClause);
  expected.push_back("Delete from vqstyle");
  expected.push_back("Set Application Window 0");
  EXPECT_EQ(dos(), expected);
  // The saved file must exist and load as a picture; it is deleted so later tests start without
  // it.
  ASSERT_TRUE(platform::os::FileExists(state.gSamplePath));
  EXPECT_TRUE(platform::loadPicture(state.gSamplePath));
  platform::os::deleteFile(state.gSamplePath);
  for (const std::string& line : logLines()) ADD_FAILURE() << line;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EarlierSampleTest,
    ::testing::Values(
        EarlierSample{"Region",
                      0,
                      "Brush (2,255,0)",
                      0,
                      {"Create Region into variable tobj 1 4 (1,0) (2,0) (2.5,1) (1, 0.5)",
                       "insert into vqStyle (obj) Values (tobj)",
                       "Set Map Layer 1 Display Global Global Brush (2,255,0)"},
                      "Width  8 Units \"mm\" Height 4 Units \"mm\""},
        EarlierSample{"Line",
                      1,
                      "Pen (2,2,16711680)",
                      0,
                      {"Create Line into variable tobj (1,1) (2,1)",
                       "insert into vqStyle (obj) Values (tobj)",
                       "Set Map Layer 1 Display Global Global Line (2,2,16711680)"},
                      "Width  8 Units \"mm\" Height 4 Units \"mm\""},
        EarlierSample{
            "Text",
            5,
            "Font (\"Arial\",0,9,0)",
            9,
            {"Create Text into variable tobj \"Ab\" (1,1) (2,2) Font (\"Arial\",0,9,0)",
             "insert into vqStyle (obj) Values (tobj)", "Set Map Layer 1 Display Graphic"},
            "Width 9 Units \"mm\" Height 9 Units \"mm\""}),
    [](const auto& info) { return std::string(info.param.name); });

// A first sample sets gSamplePath and its file is removed. An empty clause then sends only the
// parent statement: no drawing, no save, no "Set Application Window 0", and the path is unchanged.
TEST_F(EarlierGridTest, EmptyClauseDrawsNothingAndRestoresNothing) {
  initstylewin(false);
  exportfeaturesample(0, "Brush (2,255,0)", 0);
  platform::os::deleteFile(state.gSamplePath);
  const std::string path = state.gSamplePath;
  session().transcript().clear();
  exportfeaturesample(0, "", 0);
  EXPECT_EQ(dos(), std::vector<std::string>{"Set Application Window " + handle("MapInfoFrame")});
  EXPECT_EQ(state.gSamplePath, path);
}

TEST_F(EarlierGridTest, DropRemovesTheEarlierTableAndOnlyTobj) {
  initstylewin(false);
  exportfeaturesample(0, "Brush (2,255,0)", 0);
  platform::os::deleteFile(state.gSamplePath);
  const std::string win = " " + std::to_string(state.gStyleWin);
  session().transcript().clear();
  // The drop goes to the companion as one message, while the session receives only UnDim tobj and
  // the window's close; gStyleWin returns to 0.
  dropstyletable();
  EXPECT_EQ(companion->messages, std::vector<std::string>{"drop table vqStyle"});
  EXPECT_EQ(dos(), (std::vector<std::string>{"UnDim tobj", "Close window " + win}));
  EXPECT_EQ(state.gStyleWin, 0);
}

// --- Style cells ---

// A style pick on layer 1's row with layers 1 and 2 selected, in either build: TessalyX sends
// the request without probing MapInfo, leaves the grid not ready until the answer and leaves
// the other selected rows' glyphs alone.
struct PickCase {
  const char* name;
  platform::Build build;
  std::vector<std::string> messages;
  bool ready;
  const char* otherRowGlyph;
};

class EarlierPickTest : public EarlierGridTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(EarlierPickTest, PickRequestFollowsTheBuild) {
  const PickCase& c = GetParam();
  LoadMapGrid(false);
  // The build is switched after the load, so both cases start from a grid loaded by TessalyX.
  platform::App::setBuild(c.build);
  state.gCurLayer = 1;
  getlayerobjects(1, false);
  // Layer 1 is States, a region layer, so its style is a Brush clause; that clause is appended to
  // the last expected message, as in "Dialog 0 Brush ...".
  const std::string brush = miProps->get("Style").toString();
  ASSERT_TRUE(brush.starts_with("Brush")) << brush;
  state.gSelCount = 2;
  // Slot 0 of the list holds 0 and the two selected rows follow it, matching gSelCount of 2.
  state.gSelRows.assign({0, layertorow(1), layertorow(2)});
  grid().setRow(layertorow(1));
  state.gGridReady = true;
  companion->messages.clear();
  setoridestylecell(0, true, true);
  std::vector<std::string> expected = c.messages;
  expected.back() += brush;
  EXPECT_EQ(companion->messages, expected);
  EXPECT_EQ(state.gGridReady, c.ready);
  EXPECT_EQ(pictureAt(layertorow(1), getcolnum("style")), "RgnStylePic");
  EXPECT_EQ(pictureAt(layertorow(2), getcolnum("style")), c.otherRowGlyph);
  for (const std::string& line : logLines()) ADD_FAILURE() << line;
}

// The Earlier case sends only the dialog request and leaves the grid not ready; the Current case
// sends "active" first, stays ready and gives row 2 the same glyph as row 1.
INSTANTIATE_TEST_SUITE_P(
    Builds, EarlierPickTest,
    ::testing::Values(
        PickCase{"Earlier", platform::Build::TessalyX, {"Dialog 0 "}, false, "LineStyleOffPic"},
        PickCase{
            "Current", platform::Build::Tessaly, {"active", "Dialog 0 "}, true, "RgnStylePic"}),
    [](const auto& info) { return std::string(info.param.name); });

// An override sample goes to the rows of the grid's selection range, whichever end is the
// current row; the selected-rows list is not looked at.
struct RangeCase {
  // rowLayer is the current row's layer, rowSelLayer the layer at the range's other end, and
  // layers the layers expected to receive the override, in order.
  const char* name;
  int32_t rowLayer;
  int32_t rowSelLayer;
  std::vector<int32_t> layers;
};

class EarlierRangeTest : public EarlierGridTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(EarlierRangeTest, OverrideSampleCoversTheSelectionRange) {
  const RangeCase& c = GetParam();
  LoadMapGrid(false);
  state.gSelCount = 1;
  // The selected-rows list names only layer 3. Downwards covers layers 1 to 2, which excludes 3,
  // so the list being ignored shows in that case.
  state.gSelRows.assign({0, layertorow(3)});
  state.gCurLayer = 2;
  const int16_t col = getcolnum("override");
  grid().setRow(layertorow(c.rowLayer));
  grid().setCol(col);
  grid().setRowSel(layertorow(c.rowSelLayer));
  session().transcript().clear();
  updateMicell(0, "Brush (2,255,0)", false);

  std::vector<std::string> expected;
  for (int32_t layer : c.layers)
    expected.push_back("set map window  4101 Layer  " + std::to_string(layer) +
                       " Display Global Global Brush (2,255,0)");
  // Only override statements for window 4101 are compared; other Do statements the update sends
  // are ignored.
  std::vector<std::string> overrides;
  for (const std::string& s : dos())
    if (s.find("Display Global Global") != std::string::npos && s.find("4101") != std::string::npos)
      overrides.push_back(s);
  EXPECT_EQ(overrides, expected);
  for (int32_t layer : c.layers) EXPECT_EQ(pictureAt(layertorow(layer), col), "?") << layer;
  // The walk over the range leaves the current layer at 2, even when the range holds other layers.
  EXPECT_EQ(state.gCurLayer, 2);
  for (const std::string& line : logLines()) ADD_FAILURE() << line;
}

// Downwards, current row 1 with RowSel 2, gives layers 1 and 2; Upwards, current row 3 with RowSel
// 2, gives 2 and 3, in ascending order both times.
INSTANTIATE_TEST_SUITE_P(Ranges, EarlierRangeTest,
                         ::testing::Values(RangeCase{"Downwards", 1, 2, {1, 2}},
                                           RangeCase{"Upwards", 3, 2, {2, 3}},
                                           RangeCase{"OneRow", 1, 1, {1}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessaly::testing
