// The map grid loaded from the simulated MapInfo through the real property objects: the sample
// map's rows, and the expressions MapInfo is asked for one layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "grid/cells.h"
#include "grid/column_tables.h"
#include "grid/services.h"
#include "grid_test.h"
#include "core/state.h"
#include "map_fakes.h"
#include "model/mapper.h"
#include "model/mi_props.h"
#include "model/mi_props_label.h"
#include "platform/app.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/picture.h"
#include "platform/os/dialogs.h"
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

// Every test runs against the sample map in window 4101 with the grid's columns built. The
// transcript is cleared last, so it records only what the test itself makes the program send.
class StandinGridTest : public SampleMapGridTest {
 protected:
  void SetUp() override {
    SampleMapGridTest::SetUp();
    startSampleMap();
    setMapcolatts();
    labelgrid();
    session().transcript().clear();
  }
  // The expressions the program itself asked MapInfo to evaluate, in the order it asked them.
  std::vector<std::string> evals() const {
    return session().transcript().texts(Channel::Eval, OriginKind::Program);
  }
};

TEST_F(StandinGridTest, SampleMapLoadsOneRowALayer) {
  LoadMapGrid(false);
  const auto& g = grid();
  // Five rows: the header, the cosmetic row in row 1, and one row for each of the three sample
  // layers.
  ASSERT_EQ(g.rows(), 5);
  const char* names[] = {"States", "Roads", "Cities"};
  const char* types[] = {"Region", "Line", "Symbol"};
  for (int32_t layer = 1; layer <= 3; ++layer) {
    EXPECT_EQ(g.textMatrix(layertorow(layer), 0), names[layer - 1]);
    EXPECT_EQ(g.textMatrix(layertorow(layer), getcolnum("type")), types[layer - 1]);
    EXPECT_TRUE(cellEnabled(layertorow(layer), getcolnum("visible")));
  }
  // The cosmetic row's group cell is locked.
  EXPECT_FALSE(cellEnabled(1, getcolnum("group")));
  EXPECT_TRUE(state.gGridReady);
  EXPECT_TRUE(logLines().empty()) << logLines().front();
}

// A reload empties the selected-rows list through its own clear, so no row stays painted in
// the highlight colours over its new cells.
TEST_F(StandinGridTest, ReloadClearsTheSelectionAndItsHighlight) {
  constexpr int32_t kHighlightBack = static_cast<int32_t>(0x8000000Du);
  constexpr int32_t kHighlightFore = static_cast<int32_t>(0x8000000Eu);
  LoadMapGrid(false);
  auto& g = grid();
  g.setRow(layertorow(1));
  g.setRowSel(layertorow(2));
  // Shift over layers 1 and 2 lists both rows and paints them in the highlight colours; the next
  // assertion confirms this before the reload.
  UpdateGridSelection(1);
  ASSERT_EQ(state.gSelCount, 2);
  ASSERT_EQ(g.cell(layertorow(2), getcolnum("visible")).backColor, kHighlightBack);

  LoadMapGrid(false);
  EXPECT_EQ(state.gSelCount, 0);
  // Row 0 is the header. Every other cell, in all columns, must have lost the highlight.
  for (int32_t row = 1; row < g.rows(); ++row) {
    for (int32_t c = 0; c < g.cols(); ++c) {
      SCOPED_TRACE(std::to_string(row) + "," + std::to_string(c));
      EXPECT_NE(g.cell(row, c).backColor, kHighlightBack);
      EXPECT_NE(g.cell(row, c).foreColor, kHighlightFore);
    }
  }
  EXPECT_TRUE(logLines().empty()) << logLines().front();
}

TEST_F(StandinGridTest, OneLayerIsReadLayerByLayerAndNothingIsWritten) {
  // With the layer count at one, labelgrid runs again before the load and the transcript is
  // cleared after it. The statements and questions below therefore come from one layer's load
  // alone.
  state.gLayerCount = 1;
  labelgrid();
  session().transcript().clear();
  LoadMapGrid(false);

  const std::vector<std::string> dos =
      session().transcript().texts(Channel::Do, OriginKind::Program);
  // Around the rows: the loader's own statements; in between, only the sample window draws
  // the label font sample of the row ("Ab" in the layer's label font), and the sample window
  // closes last. The map window 4101 is never addressed: nothing is written to the layers.
  const std::vector<std::string> expectedHead = {"Set coordsys earth", "set event processing off",
                                                 "set progressbars off", "Fetch first from States",
                                                 "Fetch first from States"};
  // Leaves room for the five opening statements and the three closing ones.
  ASSERT_GE(dos.size(), expectedHead.size() + 3);
  EXPECT_EQ(std::vector<std::string>(dos.begin(), dos.begin() + 5), expectedHead);
  EXPECT_EQ(dos[dos.size() - 3], "set event processing on");
  EXPECT_EQ(dos[dos.size() - 2], "set progressbars on");
  EXPECT_TRUE(dos.back().starts_with("Close window")) << dos.back();
  // Becomes true once some statement creates the "Ab" text in a window.
  bool textSample = false;
  for (const std::string& statement : dos) {
    EXPECT_EQ(statement.find("4101"), std::string::npos) << statement;
    textSample = textSample || (statement.starts_with("Create Text into window") &&
                                statement.find("\"Ab\"") != std::string::npos);
  }
  EXPECT_TRUE(textSample);

  const std::vector<std::string> asked = evals();
  ASSERT_FALSE(asked.empty());
  // The load's first question is a WindowInfo; the LayerInfo questions follow it.
  EXPECT_EQ(asked.front(), "WindowInfo( 1008, 11)");
  // The cosmetic row is read first, then layer 1; each row starts with the layer's type.
  size_t firstOfLayer1 = 0;
  while (firstOfLayer1 < asked.size() && !asked[firstOfLayer1].starts_with("LayerInfo( 4101, 1,"))
    ++firstOfLayer1;
  ASSERT_LT(firstOfLayer1, asked.size());
  // asked[1] is the cosmetic row's first question, asked right after the WindowInfo.
  EXPECT_EQ(asked[1], "LayerInfo( 4101, 0, 24)");
  EXPECT_EQ(asked[firstOfLayer1], "LayerInfo( 4101, 1, 24)");
  // After the rows, one question reads back what every layer's settings were read from.
  for (size_t i = firstOfLayer1; i < asked.size() && !asked[i].starts_with("Str$(LayerInfo("); ++i)
    EXPECT_EQ(asked[i].find("LayerInfo( 4101, 0,"), std::string::npos) << asked[i];
  EXPECT_TRUE(logLines().empty()) << logLines().front();
}

TEST_F(StandinGridTest, MapInfoDrawsASampleOfEachStyleKind) {
  // Each entry pairs a feature type code with the clause MapInfo is to draw a sample of. The font
  // sample passes 9 as the last argument of exportfeaturesample; the others pass 12.
  const std::pair<int16_t, const char*> samples[] = {
      {0, "Brush (2,255,0)"},
      {1, "Pen (2,2,16711680)"},
      {2, "Symbol (35,0,12)"},
      {5, "Font (\"Arial\",0,9,0)"},
  };
  for (const auto& [ftype, clause] : samples) {
    exportfeaturesample(ftype, clause, ftype == 5 ? 9 : 12);
    ASSERT_TRUE(platform::os::FileExists(state.gSamplePath)) << clause;
    const platform::Picture sample = platform::loadPicture(state.gSamplePath);
    ASSERT_TRUE(sample) << clause;
    EXPECT_GT(sample->width, 0);
    // Deleting each sample file means a later FileExists check cannot pass on a file left from an
    // earlier export.
    platform::os::deleteFile(state.gSamplePath);
  }
  // The sample window is closed after the last export. Neither the exports nor the close may log
  // anything.
  closestylewindow();
  EXPECT_TRUE(logLines().empty()) << logLines().front();
}

// The label cells of the sample map with layer 2's labels set apart from the defaults.
class LabelCellsTest : public StandinGridTest {
 protected:
  // Layer 2's labels are moved off the defaults in the session before any load. The transcript is
  // then cleared so the tests do not count this setup statement.
  void SetUp() override {
    StandinGridTest::SetUp();
    session().doStatements(
        "Set Map Window 4101 Layer 2 Label Position Above Offset 5 Max 10 Overlap On "
        "Duplicates Off Line Arrow PartialSegments On Visibility Zoom (1, 500) Units \"km\"");
    session().transcript().clear();
  }

  // The holder whose picture the cell shows, "" for none, "?" for a drawn sample.
  std::string cellPictureName(int32_t row, int32_t col) {
    auto& g = grid();
    g.setRow(row);
    g.setCol(col);
    const platform::Picture shown = g.cellPicture();
    // A cell without a picture is named "".
    if (!shown) return "";
    // The holders are tried in a fixed order, and the first one whose picture is equal names the
    // result.
    for (const char* name : {"Image1", "Image2", "LabelVisOnPic", "LabelVisZmPic",
                             "Linestylelinepic", "Linestylearrowpic", "TxtStyleOffPic"})
      if (shown == holderPicture(holder(name))) return name;
    // The LabelOrient holder has entries 0 to 8; a picture equal to one of them is named with its
    // index.
    for (int32_t i = 0; i <= 8; ++i)
      if (shown == holderPicture(holder("LabelOrient", i)))
        return "LabelOrient(" + std::to_string(i) + ")";
    // Any other picture is taken as one drawn for the row, such as the label font sample.
    return "?";
  }
};

// Layer 2's zoom range of 1 to 500 km reads in miles: 1 km shows as 0.621371192237334 and 500 km
// as 310.685596118667. Layer 1's maximum shows as 6213.71192237334, which is ten thousand km.
TEST_F(LabelCellsTest, EachRowShowsItsLayersLabelSettings) {
  LoadMapGrid(false);
  struct Expected {
    int32_t layer;
    const char* column;
    const char* text;
    const char* picture;
    bool enabled;
  };
  // Layer 1 (regions) keeps the defaults; layer 2 (lines) has the settings above; the count
  // 2147483647 means no limit and shows empty; zoom widths are in the session's miles.
  const Expected cells[] = {
      {1, "label field", "Name", "", true},
      {1, "label overlap", "", "Image2", true},
      {1, "label duplicate", "", "Image1", true},
      {1, "label partial", "", "", false},
      {1, "label count", "", "", true},
      {1, "label orient", "", "LabelOrient(0)", true},
      {1, "label rotate", "", "", false},
      {1, "label offset", "2", "", true},
      {1, "label line", "", "Image2", true},
      {1, "label line style", "", "", false},
      {1, "label zoom", "", "LabelVisOnPic", true},
      {1, "label zoom min", "0", "", true},
      {1, "label zoom max", "6213.71192237334", "", true},
      {1, "label properties", "", "?", true},
      {2, "label overlap", "", "Image1", true},
      {2, "label duplicate", "", "Image2", true},
      {2, "label partial", "", "Image1", true},
      {2, "label count", "10", "", true},
      {2, "label orient", "", "LabelOrient(2)", true},
      {2, "label rotate", "", "Image2", true},
      {2, "label offset", "5", "", true},
      {2, "label line", "", "Linestylearrowpic", true},
      {2, "label zoom", "", "LabelVisZmPic", true},
      {2, "label zoom min", "0.621371192237334", "", true},
      {2, "label zoom max", "310.685596118667", "", true},
      {2, "label properties", "", "?", true},
      {3, "label partial", "", "", false},
      {3, "label orient", "", "LabelOrient(0)", true},
  };
  for (const Expected& e : cells) {
    SCOPED_TRACE(std::to_string(e.layer) + " " + e.column);
    const int32_t row = layertorow(e.layer);
    const int16_t col = getcolnum(e.column);
    // Each label column must resolve to a column past the name column 0 before its cells are
    // compared.
    ASSERT_GT(col, 0);
    EXPECT_EQ(grid().textMatrix(row, col), e.text);
    EXPECT_EQ(cellPictureName(row, col), e.picture);
    EXPECT_EQ(cellEnabled(row, col), e.enabled);
  }
  EXPECT_TRUE(logLines().empty()) << logLines().front();
}

// Row 1 is the cosmetic row. Its label cells are grey, disabled and show no picture, whatever the
// layer rows show.
TEST_F(LabelCellsTest, CosmeticRowLabelCellsAreGreyAndLocked) {
  LoadMapGrid(false);
  for (const char* column : {"label field", "label orient", "label properties", "label zoom"}) {
    const int16_t col = getcolnum(column);
    grid().setRow(1);
    grid().setCol(col);
    EXPECT_EQ(grid().cellBackColor(), kCellGrey) << column;
    EXPECT_FALSE(cellEnabled(1, col)) << column;
    EXPECT_EQ(cellPictureName(1, col), "") << column;
  }
}

TEST_F(LabelCellsTest, HiddenLabelsShowTheOffPictureAndDrawNoSample) {
  session().doStatements("Set Map Window 4101 Layer 1 Label Visibility Off");
  // With a single layer, the transcript holds only layer 1's load, so any Create Text could only
  // be layer 1's sample.
  state.gLayerCount = 1;
  labelgrid();
  session().transcript().clear();
  LoadMapGrid(false);
  EXPECT_EQ(cellPictureName(layertorow(1), getcolnum("label properties")), "TxtStyleOffPic");
  EXPECT_EQ(cellPictureName(layertorow(1), getcolnum("label zoom")), "Image2");
  for (const std::string& statement :
       session().transcript().texts(Channel::Do, OriginKind::Program))
    EXPECT_FALSE(statement.starts_with("Create Text")) << statement;
}

// With the orient column folded to width 0, layer 2's cell gets no picture, though its Position
// Above would otherwise show LabelOrient(2).
TEST_F(LabelCellsTest, FoldedOrientColumnKeepsItsCell) {
  grid().setColWidth(getcolnum("label orient"), 0);
  LoadMapGrid(false);
  EXPECT_EQ(cellPictureName(layertorow(2), getcolnum("label orient")), "");
}

TEST_F(LabelCellsTest, EarlierBuildDrawsTheOrientCellEvenFolded) {
  platform::App::setBuild(platform::Build::TessalyX);
  grid().setColWidth(getcolnum("label orient"), 0);
  LoadMapGrid(false);
  // The build is set back before the checks, so later tests run under the usual build.
  platform::App::setBuild(platform::Build::Tessaly);
  EXPECT_EQ(cellPictureName(layertorow(2), getcolnum("label orient")), "LabelOrient(2)");
}

// The click procedures' copy: layer 2's label settings (read through the clicked layer) written
// to layer 1 (the row being changed) and shown in its row.
TEST_F(LabelCellsTest, CopyWritesTheSourceLabelsToTheRowsLayer) {
  LoadMapGrid(false);
  // getlayerobjects binds the property objects to layer 1, the row being changed. gClickedLayer
  // names layer 2 as the layer the copy reads from.
  state.gCurLayer = 1;
  getlayerobjects(1, false);
  state.gClickedLayer = 2;
  grid().setRow(layertorow(1));
  session().transcript().clear();
  state.gApplyEdits = true;
  // The same label object is passed as both the source and the destination labels. The answers
  // below confirm that the read side follows the clicked layer and the write side follows the row.
  copylabelprops(state.gLayer, state.gLabelProps, state.gProps, state.gLabelProps, 1, true);
  state.gApplyEdits = false;

  std::vector<std::string> sent;
  for (const std::string& s : session().transcript().texts(Channel::Do, OriginKind::Program))
    if (s.find("Label") != std::string::npos) sent.push_back(s);
  // No label statement may address layer 2, whose settings are only read. The program writes layer
  // numbers after two spaces, as the setter statements below show.
  for (const std::string& s : sent) EXPECT_EQ(s.find("Layer  2"), std::string::npos) << s;
  auto answer = [&](int code) {
    return state.gMapInfo->Eval("LayerInfo(4101, 1, " + std::to_string(code) + ")");
  };
  EXPECT_EQ(answer(31), "5");   // offset
  EXPECT_EQ(answer(32), "10");  // maximum count
  EXPECT_EQ(answer(29), "T");   // overlap
  EXPECT_EQ(answer(30), "F");   // duplicates
  EXPECT_EQ(answer(33), "F");   // partial segments: layer 1 holds regions
  EXPECT_EQ(grid().textMatrix(layertorow(1), getcolnum("label offset")), "5");
  // Layer 2's Line Arrow reaches layer 1's row as the arrow picture.
  EXPECT_EQ(cellPictureName(layertorow(1), getcolnum("label line")), "Linestylearrowpic");
  const auto lines = logLines();
  for (const std::string& line : lines) ADD_FAILURE() << line;
}

// The copy gives the destination the source's label visibility, a zoom range included: the
// destination starts in another state each time.
struct VisibilityCopy {
  const char* name;
  const char* source;       // layer 2's visibility clause
  const char* destination;  // layer 1's before the copy
  const char* code;         // layer 1's LayerInfo 25 after it: 1 off, 2 zoom range, 3 on
};

class LabelVisibilityCopyTest : public LabelCellsTest,
                                public ::testing::WithParamInterface<VisibilityCopy> {};

TEST_P(LabelVisibilityCopyTest, CopyKeepsTheSourcesLabelVisibility) {
  const VisibilityCopy& c = GetParam();
  // Both visibilities are set before the load, so the grid starts from both states.
  session().doStatements(std::string("Set Map Window 4101 Layer 2 Label Visibility ") + c.source);
  session().doStatements(std::string("Set Map Window 4101 Layer 1 Label Visibility ") +
                         c.destination);
  LoadMapGrid(false);
  state.gCurLayer = 1;
  getlayerobjects(1, false);
  state.gClickedLayer = 2;
  grid().setRow(layertorow(1));
  state.gApplyEdits = true;
  copylabelprops(state.gLayer, state.gLabelProps, state.gProps, state.gLabelProps, 1, true);
  state.gApplyEdits = false;

  auto answer = [&](int32_t layer, int code) {
    return state.gMapInfo->Eval("LayerInfo(4101, " + std::to_string(layer) + ", " +
                                std::to_string(code) + ")");
  };
  EXPECT_EQ(answer(1, 25), c.code);
  // Only for a zoom range must layer 1's answers to these two codes match layer 2's.
  if (std::string(c.code) == "2") {
    EXPECT_EQ(answer(1, 26), answer(2, 26));
    EXPECT_EQ(answer(1, 27), answer(2, 27));
  }
  // Any code but 1 leaves the labels shown.
  const bool shown = std::string(c.code) != "1";
  // The label-properties cell shows the visibility: the font sample, or the off picture.
  EXPECT_EQ(cellPictureName(layertorow(1), getcolnum("label properties")),
            shown ? "?" : "TxtStyleOffPic");
  for (const std::string& line : logLines()) ADD_FAILURE() << line;
}

// Each case starts layer 1 in a visibility other than the one it is to receive, so a copy that
// leaves it untouched fails.
INSTANTIATE_TEST_SUITE_P(
    Visibility, LabelVisibilityCopyTest,
    ::testing::Values(VisibilityCopy{"ZoomRange", "Zoom (2, 300) Units \"km\"", "On", "2"},
                      VisibilityCopy{"On", "On", "Off", "3"},
                      VisibilityCopy{"Off", "Off", "Zoom (2, 300) Units \"km\"", "1"}),
    [](const auto& info) { return std::string(info.param.name); });

// The label-properties cell's switch beside MapInfo, on layer 2's row with that row selected.
class LabelSwitchTest : public LabelCellsTest {
 protected:
  void SetUp() override {
    LabelCellsTest::SetUp();
    // The scripted dialogs start empty, and any message box is answered ok, so a warning cannot
    // stop the switch.
    platform::os::scriptedDialogs().reset();
    platform::os::scriptedDialogs().setDefaultAnswer(platform::os::DialogKind::MessageBox, "ok");
    LoadMapGrid(false);
    state.gCurLayer = 2;
    getlayerobjects(2, false);
    state.gSelCount = 1;
    // One listed row, layer 2's, is the selection the pick answer is to go to.
    state.gSelRows.assign({0, layertorow(2)});
    grid().setRow(layertorow(2));
    grid().setCol(0);
    // Messages and statements from the load are dropped, so each test sees only those of the
    // switch itself.
    companion->messages.clear();
    session().transcript().clear();
  }
  void TearDown() override {
    // Resetting again keeps the default answer from reaching later tests.
    platform::os::scriptedDialogs().reset();
    LabelCellsTest::TearDown();
  }

  // Runs the switch on layer 2's labels.
  void switchLabels(bool toggle) {
    int32_t layer = 2;
    setlabelprops(state.gLabelProps, layer, toggle);
  }
  // LayerInfo code 25 reads 1 for off, 2 for a zoom range and 3 for on.
  std::string visibility() { return state.gMapInfo->Eval("LayerInfo(4101, 2, 25)"); }
  // The statements the program sent that mention labels, in order.
  std::vector<std::string> labelStatements() const {
    std::vector<std::string> sent;
    for (const std::string& s : session().transcript().texts(Channel::Do, OriginKind::Program))
      if (s.find("Label") != std::string::npos) sent.push_back(s);
    return sent;
  }
};

TEST_F(LabelSwitchTest, LabelsGoingOnAskTheCompanionForTheirFont) {
  session().doStatements("Set Map Window 4101 Layer 2 Label Visibility Off");
  // The font is read before the switch, so the companion's dialog request can be compared with it.
  const std::string font = state.gMapInfo->Eval("LayerInfo(4101, 2, 18)");
  state.gGridReady = true;
  switchLabels(true);
  EXPECT_EQ(visibility(), "3");
  // The companion is first asked whether it is active, then for dialog 5 with the layer's font.
  EXPECT_EQ(companion->messages, (std::vector<std::string>{"active", "Dialog 5 " + font}));
  // MapInfo's dialog belongs to the layer window; the answer goes to the row selected now.
  const std::vector<std::string> dos =
      session().transcript().texts(Channel::Do, OriginKind::Program);
  ASSERT_FALSE(dos.empty());
  EXPECT_EQ(dos.back(), "Set Application Window  " + std::to_string(holder("MapInfoFrame").hWnd()));
  // The pick stays open: the row and feature type 5 are kept for the answer, and gGridReady is
  // false.
  EXPECT_EQ(state.gPickRows, (std::vector<int32_t>{layertorow(2)}));
  EXPECT_EQ(state.gPickFeatureType, 5);
  EXPECT_FALSE(state.gGridReady);
  EXPECT_EQ(grid().col(), getcolnum("label properties"));
  for (const std::string& line : logLines()) ADD_FAILURE() << line;
}

TEST_F(LabelSwitchTest, LabelsGoingOffShowTheOffPictureAndAskNothing) {
  // Layer 2 starts with the zoom range from the fixture, so the toggle turns its labels off with a
  // single statement.
  switchLabels(true);
  EXPECT_EQ(visibility(), "1");
  EXPECT_EQ(labelStatements(),
            (std::vector<std::string>{"set map window  4101 Layer  2 Label Visibility Off"}));
  EXPECT_TRUE(companion->messages.empty());
  EXPECT_EQ(cellPictureName(layertorow(2), getcolnum("label properties")), "TxtStyleOffPic");
  EXPECT_TRUE(state.gPickRows.empty());
}

TEST_F(LabelSwitchTest, BusyMapInfoKeepsTheLabelsOnButStartsNoPick) {
  session().doStatements("Set Map Window 4101 Layer 2 Label Visibility Off");
  // A companion that is not idle gets only the probe. The labels still go on, no pick starts, and
  // a message box reports the abandoned style change.
  companion->idle = false;
  switchLabels(true);
  EXPECT_EQ(visibility(), "3");
  EXPECT_EQ(companion->messages, (std::vector<std::string>{"active"}));
  EXPECT_TRUE(state.gPickRows.empty());
  const auto& asked = platform::os::scriptedDialogs().requests();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].prompt, "MapInfo currently busy or dialog active. Style change abandoned.");
}

TEST_F(LabelSwitchTest, EarlierBuildAsksForTheFontWithoutProbingMapInfo) {
  session().doStatements("Set Map Window 4101 Layer 2 Label Visibility Off");
  const std::string font = state.gMapInfo->Eval("LayerInfo(4101, 2, 18)");
  companion->idle = false;
  // Under TessalyX the companion is asked for the font straight away. Even a busy companion gets
  // the dialog request, and no message box is shown.
  platform::App::setBuild(platform::Build::TessalyX);
  switchLabels(true);
  platform::App::setBuild(platform::Build::Tessaly);
  EXPECT_EQ(companion->messages, (std::vector<std::string>{"Dialog 5 " + font}));
  EXPECT_TRUE(platform::os::scriptedDialogs().requests().empty());
}

TEST_F(LabelSwitchTest, WithoutToggleVisibleLabelsChangeNothing) {
  // Without the toggle, visible labels (here in a zoom range) are left as they are: no statement
  // is sent and no message goes out.
  switchLabels(false);
  EXPECT_EQ(visibility(), "2");
  EXPECT_TRUE(labelStatements().empty());
  EXPECT_TRUE(companion->messages.empty());
}

TEST_F(LabelSwitchTest, FailureIsLoggedUnderItsName) {
  // Without a label object the switch fails. The error is logged once under setlabelprops, and the
  // call still returns to the test.
  state.gLabelProps = nullptr;
  switchLabels(true);
  const auto lines = logLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("\"Error from setlabelprops ")) << lines[0];
}

// The setter applying a typed or toggled label value to layer 2 through the label property
// object: the one statement MapInfo is sent.
struct LabelWrite {
  const char* name;
  const char* column;
  Variant value;
  const char* statement;  // "" when nothing may be sent
};

class LabelSetterTest : public LabelCellsTest, public ::testing::WithParamInterface<LabelWrite> {};

TEST_P(LabelSetterTest, WritesTheLabelClauseOfTheColumn) {
  const LabelWrite& w = GetParam();
  LoadMapGrid(false);
  state.gCurLayer = 2;
  getlayerobjects(2, false);
  grid().setRow(layertorow(2));
  session().transcript().clear();
  state.gApplyEdits = true;
  // Each case writes one column's value to layer 2 with edits applied. The transcript is then
  // filtered for label statements.
  setpropandcell(w.column, w.value, true);
  state.gApplyEdits = false;
  std::vector<std::string> sent;
  for (const std::string& s : session().transcript().texts(Channel::Do, OriginKind::Program))
    if (s.find("Label") != std::string::npos) sent.push_back(s);
  // An empty statement means the value must be refused without anything being sent.
  if (*w.statement == '\0') {
    EXPECT_TRUE(sent.empty()) << sent.front();
  } else {
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], w.statement);
  }
}

// 7pt is not a number, so that offset is refused. The zoom maximum clause keeps layer 2's current
// minimum, 1 km as 0.621371192237334 miles, beside the new 100. The line value 1 is sent as
// Simple.
INSTANTIATE_TEST_SUITE_P(
    Columns, LabelSetterTest,
    ::testing::Values(
        LabelWrite{"Offset", "label offset", Variant("7"),
                   "set map window  4101 Layer  2 Label Offset  7"},
        LabelWrite{"OffsetNotANumber", "label offset", Variant("7pt"), ""},
        LabelWrite{"Count", "label count", Variant("25"),
                   "set map window  4101 Layer  2 Label Max  25"},
        LabelWrite{"Overlap", "label overlap", Variant(false),
                   "set map window  4101 Layer  2 Label Overlap Off"},
        LabelWrite{"Duplicate", "label duplicate", Variant(true),
                   "set map window  4101 Layer  2 Label Duplicates On"},
        LabelWrite{"Partial", "label partial", Variant(false),
                   "set map window  4101 Layer  2 Label PartialSegments Off"},
        LabelWrite{"Line", "label line", Variant(int16_t{1}),
                   "set map window  4101 Layer  2 Label Line Simple"},
        LabelWrite{
            "ZoomMax", "label zoom max", Variant("100"),
            "set map window  4101 Layer  2 Label Visibility Zoom(  0.621371192237334, 100)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessaly::testing
