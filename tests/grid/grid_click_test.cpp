// The layer grid's click on the sample map in the simulated MapInfo: one-row toggles, the
// multi-row toggle cycle, the cell editor's value, and what every way out of a click leaves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/codes.h"
#include "core/state.h"
#include "grid/cells.h"
#include "grid/column_tables.h"
#include "grid/services.h"
#include "host/services.h"
#include "grid_test.h"
#include "map_fakes.h"
#include "model/mapper.h"
#include "model/mi_props.h"
#include "model/mi_props_label.h"
#include "platform/app.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/headless_loop.h"
#include "platform/controls/input.h"
#include "platform/controls/option_button.h"
#include "platform/controls/text_box.h"
#include "platform/os/dialogs.h"
#include "platform/os/window_manager.h"
#include "sample_map_grid.h"
#include "standins/mapinfo/application.h"
#include "standins/mapinfo/session.h"
#include "standins/mapinfo/transcript.h"
#include "support/sample_map.h"
#include "windows/services.h"

namespace tessaly::testing {
namespace {

using platform::Variant;
using standins::mapinfo::Channel;
using standins::mapinfo::OriginKind;

constexpr int16_t kEnter = 13, kEsc = 27;

class GridClickTest : public SampleMapGridTest {
 protected:
  void SetUp() override {
    SampleMapGridTest::SetUp();
    startSampleMap();
  }
  void TearDown() override {
    for (platform::controls::Form* window : {&EditCell(), &Label_Orientation()}) window->unload();
    SampleMapGridTest::TearDown();
  }

  // The grid as the docked window sets it up for the map.
  void loadGrid() {
    setMapcolatts();
    labelgrid();
    LoadMapGrid(false);
    session().transcript().clear();
  }

  // A click in the middle of a layer's cell, as the grid's click handler hands it on.
  void clickCell(int32_t layer, std::string_view column) {
    auto& g = grid();
    const int32_t row = layertorow(layer);
    const int16_t col = getcolnum(column);
    g.setRow(row);
    g.setCol(col);
    state.gClickX = static_cast<float>(g.colPos(col) + g.colWidth(col) / 2);
    state.gClickY = static_cast<float>(g.rowPos(row) + g.rowHeight(row) / 2);
    Layergridclick();
  }

  // The name-column selection of layers first..last.
  void selectLayers(int32_t first, int32_t last) {
    grid().setRow(layertorow(first));
    grid().setRowSel(layertorow(last));
    UpdateGridSelection(1);
  }

  std::vector<std::string> programDos() const {
    return session().transcript().texts(Channel::Do, OriginKind::Program);
  }
  // The statements that change a layer of the map window.
  std::vector<std::string> layerStatements() const {
    std::vector<std::string> sent;
    for (const std::string& s : programDos())
      if (s.find(" Layer ") != std::string::npos) sent.push_back(s);
    return sent;
  }
  bool layerShown(int32_t layer) {
    return session().eval("LayerInfo(4101, " + std::to_string(layer) + ", 9)") != "0";
  }
  std::vector<bool> shown() { return {layerShown(1), layerShown(2), layerShown(3)}; }
  bool cellShows(int32_t layer, std::string_view column, std::string_view picture) {
    return grid().cell(layertorow(layer), getcolnum(column)).picture ==
           holderPicture(holder(picture));
  }
  // The step picture beside the grid, -1 when none is shown.
  int32_t indicator() const {
    int32_t shownPicture = -1;
    for (int32_t i = 0; i < 4; ++i)
      if (holder("ToggleStatusPic", i).visible()) shownPicture = i;
    return shownPicture;
  }

  // What every click leaves once it has ended without a pick left pending.
  void expectClickEnded() {
    EXPECT_TRUE(state.gGridReady);
    EXPECT_FALSE(state.gInGridClick);
    EXPECT_FALSE(state.gApplyEdits);
    EXPECT_EQ(state.gClickedLayer, 0);
    EXPECT_EQ(state.gEditValue, "");
    EXPECT_TRUE(grid().redraw());
    std::string lastRedraw;
    for (const std::string& s : programDos())
      if (s.find("redraw") != std::string::npos) lastRedraw = s;
    if (!lastRedraw.empty()) {
      EXPECT_EQ(lastRedraw, "Set Map Window  4101 redraw on");
    }
  }

  // The user's answer to the cell editor, run by its modal wait.
  void answerEditor(std::string text, int16_t key) {
    platform::headlessLoop().enqueueAction("edit " + text, [this, text, key] {
      auto& box = EditCell().control<platform::controls::TextBox>("ecell");
      editorStart = box.text();
      box.setText("");
      platform::controls::input::type(box, text.c_str());
      platform::controls::input::key(box, key);
    });
  }

  // Esc in the editor once it is open again after a refusal, its text kept in `kept`.
  void escapeEditor(std::string& kept) {
    platform::headlessLoop().enqueueAction("esc", [&kept] {
      auto& box = EditCell().control<platform::controls::TextBox>("ecell");
      kept = EditCell().visible() ? box.text() : "(the editor was closed)";
      platform::controls::input::key(box, kEsc);
    });
  }

  // The prompt of the last message box shown, "" for none.
  std::string lastMessage() const {
    std::string prompt;
    for (const auto& r : platform::os::scriptedDialogs().requests())
      if (r.kind == platform::os::DialogKind::MessageBox) prompt = r.prompt;
    return prompt;
  }

  std::string editorStart;  // the text the editor opened with
};

TEST_F(GridClickTest, VisibleCellHidesAndShowsItsLayer) {
  loadGrid();
  clickCell(2, "visible");
  EXPECT_EQ(layerStatements(),
            std::vector<std::string>{"set map window  4101 Layer  2 Display Off"});
  EXPECT_FALSE(layerShown(2));
  EXPECT_TRUE(layerShown(1));
  EXPECT_TRUE(cellShows(2, "visible", "Image2"));
  ASSERT_FALSE(programDos().empty());
  EXPECT_EQ(programDos().front(), "Set Map Window  4101 redraw off");
  expectClickEnded();
  EXPECT_EQ(indicator(), -1);

  session().transcript().clear();
  clickCell(2, "visible");
  EXPECT_EQ(layerStatements(),
            std::vector<std::string>{"set map window  4101 Layer  2 Display Graphic"});
  EXPECT_TRUE(layerShown(2));
  EXPECT_TRUE(cellShows(2, "visible", "Image1"));
  expectClickEnded();
  EXPECT_TRUE(logLines().empty()) << logLines().front();
}

TEST_F(GridClickTest, LayerWithAnOverrideKeepsItWhenShownAgain) {
  session().doStatements("Set Map Window 4101 Layer 1 Display Global Global Brush (2,255,0)");
  loadGrid();
  clickCell(1, "visible");
  EXPECT_FALSE(layerShown(1));
  session().transcript().clear();
  clickCell(1, "visible");
  EXPECT_EQ(layerStatements(),
            (std::vector<std::string>{"set map window  4101 Layer  1 Display Graphic",
                                      "set map window  4101 Layer  1 Display Global "}));
  EXPECT_EQ(session().eval("LayerInfo(4101, 1, 9)"), "2");  // global display
}

TEST_F(GridClickTest, RebuiltGridStartsWithNoSelection) {
  loadGrid();
  selectLayers(1, 3);
  ASSERT_EQ(state.gSelCount, 3);
  loadGrid();
  EXPECT_EQ(state.gSelCount, 0);
  for (int32_t layer = 1; layer <= 3; ++layer)
    EXPECT_NE(grid().cell(layertorow(layer), 0).backColor, static_cast<int32_t>(0x8000000Du));
  clickCell(3, "visible");
  EXPECT_EQ(shown(), (std::vector<bool>{true, true, false}));
}

// Three layers shown, hidden, shown; each click in the first row's visible cell takes the next
// step of the cycle, and the indicator shows the step after it.
TEST_F(GridClickTest, SeveralRowsWalkTheFourStepCycle) {
  session().doStatements("Set Map Window 4101 Layer 2 Display Off");
  loadGrid();
  selectLayers(1, 3);
  ASSERT_EQ(state.gSelCount, 3);
  EXPECT_EQ(indicator(), 0);
  EXPECT_EQ(holder("ToggleStatusPic", 0).top(), kGridTop);
  struct Step {
    std::vector<bool> shown;
    int32_t indicator;
  };
  const Step steps[] = {
      {{false, true, false}, 1},   // each row toggled
      {{false, false, false}, 2},  // the clicked row's toggled value everywhere
      {{true, true, true}, 3},     // the clicked row's starting value everywhere
      {{true, false, true}, 0},    // each row's starting value
      {{false, true, false}, 1},   // and again from the values then present
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("click " + std::to_string(i + 1));
    clickCell(1, "visible");
    EXPECT_EQ(shown(), steps[i].shown);
    EXPECT_EQ(indicator(), steps[i].indicator);
    // Steps 1 to 3 stand beside the clicked row, step 0 at the grid's top.
    const int32_t top = steps[i].indicator == 0 ? kGridTop : kGridTop + grid().rowPos(2);
    EXPECT_EQ(holder("ToggleStatusPic", steps[i].indicator).top(), top);
    EXPECT_EQ(holder("ToggleStatusPic", steps[i].indicator).left(),
              kGridLeft - holder("ToggleStatusPic", steps[i].indicator).width());
    for (int32_t layer = 1; layer <= 3; ++layer)
      EXPECT_TRUE(cellShows(layer, "visible", steps[i].shown[layer - 1] ? "Image1" : "Image2"));
    expectClickEnded();
  }
  EXPECT_EQ(state.gSelCount, 3);
  EXPECT_TRUE(logLines().empty()) << logLines().front();
}

// A toggle acts only on a value MapInfo gave: with the read of a layer's nodes setting failing,
// a click on its cell sends nothing for it; on several rows, a row whose starting value was not
// read is left out of the whole cycle, never given another row's value or a guessed start.
TEST_F(GridClickTest, AToggleActsOnNoValueMapInfoDidNotGive) {
  using standins::mapinfo::Injections;
  session().doStatements("Set Map Window 4101 Layer 2 Nodes On");
  loadGrid();
  const auto nodes = [&] {
    std::string on;
    for (int32_t layer = 1; layer <= 3; ++layer)
      on += session().eval("LayerInfo(4101, " + std::to_string(layer) + ", 22)");
    return on;
  };
  const auto failNodesRead = [&] {
    session().injections().fail(Channel::Eval, Injections::Match::Contains, "2, 22)", 1001,
                                "Injected failure.");
  };
  failNodesRead();
  clickCell(2, "show nodes");
  EXPECT_EQ(session().injections().rules().at(0).times, 0) << "the read was never made";
  session().injections().clear();
  EXPECT_EQ(nodes(), "FTF");
  for (const std::string& sent : layerStatements())
    EXPECT_EQ(sent.find(" Nodes "), std::string::npos) << sent;
  expectClickEnded();

  selectLayers(1, 3);
  failNodesRead();
  // Each row toggled, the clicked row's toggled value, its starting value, each row's start.
  const char* const steps[] = {"TTT", "TTT", "FTF", "FTF"};
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("click " + std::to_string(i + 1));
    clickCell(1, "show nodes");
    session().injections().clear();
    EXPECT_EQ(nodes(), steps[i]);
    expectClickEnded();
  }
}

// The members of a collapsed group, selected through the group's visible row, alternate
// between the clicked row's value toggled and its starting value.
TEST_F(GridClickTest, CollapsedGroupAlternatesBetweenTwoSteps) {
  loadGrid();
  for (int32_t layer = 1; layer <= 3; ++layer) {
    state.gGroupNames[static_cast<size_t>(layer)] = "Base";
    state.gGroupExpanded[static_cast<size_t>(layer)] = false;
  }
  grid().setRow(layertorow(1));
  UpdateGridSelection(0);
  ASSERT_EQ(state.gSelCount, 3);
  const std::vector<bool> expected[] = {
      {false, false, false}, {true, true, true}, {false, false, false}};
  for (const auto& after : expected) {
    clickCell(1, "visible");
    EXPECT_EQ(shown(), after);
  }
}

// With nothing listed, a click on a collapsed group's visible row works on that row alone,
// and the next clicks walk the group's two steps.
TEST_F(GridClickTest, CollapsedGroupRowWithNothingListedWorksOnTheClickedRow) {
  loadGrid();
  for (int32_t layer = 1; layer <= 3; ++layer) {
    state.gGroupNames[static_cast<size_t>(layer)] = "Base";
    state.gGroupExpanded[static_cast<size_t>(layer)] = false;
  }
  clickCell(1, "visible");
  EXPECT_TRUE(state.gGroupClick);
  EXPECT_EQ(shown(), (std::vector<bool>{false, true, true}));
  EXPECT_EQ(state.gSelCount, 0);
  expectClickEnded();
  // Further clicks keep alternating the row instead of applying the same step again.
  for (bool after : {true, false, true}) {
    clickCell(1, "visible");
    EXPECT_EQ(shown()[0], after);
  }
}

// Each row's own properties are read while the rows are worked: showing a hidden layer again
// redraws that layer's dependent cells, not the clicked layer's.
TEST_F(GridClickTest, DependentCellsFollowTheirOwnLayer) {
  session().doStatements("Set Map Window 4101 Layer 3 Selectable Off");
  session().doStatements("Set Map Window 4101 Layer 2 Display Off");
  session().doStatements("Set Map Window 4101 Layer 3 Display Off");
  loadGrid();
  selectLayers(2, 3);
  clickCell(2, "visible");  // step 0: each toggled, both shown again
  ASSERT_EQ(shown(), (std::vector<bool>{true, true, true}));
  EXPECT_TRUE(cellShows(2, "selectable", "Image1"));
  EXPECT_TRUE(cellShows(3, "selectable", "Image2"));
}

// Clicks that reach no property cell send nothing to MapInfo and leave the grid working.
struct NoOpClick {
  const char* name;
  void (*aim)(platform::controls::FlexGrid& grid);
  bool gridBusy = false;  // a loader still holds the grid and ends later
};

class NoOpClickTest : public GridClickTest, public ::testing::WithParamInterface<NoOpClick> {};

TEST_P(NoOpClickTest, SendsNothingAndLeavesTheGridUsable) {
  loadGrid();
  auto& g = grid();
  g.setRow(layertorow(2));
  g.setCol(getcolnum("visible"));
  state.gClickX = static_cast<float>(g.colPos(g.col()) + 10);
  state.gClickY = static_cast<float>(g.rowPos(g.row()) + 10);
  GetParam().aim(g);
  Layergridclick();
  EXPECT_TRUE(programDos().empty()) << programDos().front();
  if (GetParam().gridBusy) {
    EXPECT_FALSE(state.gGridReady);
    state.gGridReady = true;
  }
  expectClickEnded();
  EXPECT_TRUE(layerShown(2));

  clickCell(2, "visible");
  EXPECT_FALSE(layerShown(2));
}

INSTANTIATE_TEST_SUITE_P(
    Places, NoOpClickTest,
    ::testing::Values(NoOpClick{"Header",
                                [](platform::controls::FlexGrid& g) {
                                  state.gClickY = static_cast<float>(g.rowHeight(0));
                                }},
                      NoOpClick{"HeaderRowCurrent",
                                [](platform::controls::FlexGrid& g) { g.setRow(0); }},
                      NoOpClick{"NameColumn",
                                [](platform::controls::FlexGrid& g) {
                                  state.gClickX = static_cast<float>(g.colWidth(0));
                                }},
                      NoOpClick{"RightOfLastColumn",
                                [](platform::controls::FlexGrid& g) {
                                  const int32_t last = g.cols() - 1;
                                  state.gClickX =
                                      static_cast<float>(g.colPos(last) + g.colWidth(last) + 1);
                                }},
                      NoOpClick{"BelowLastRow",
                                [](platform::controls::FlexGrid& g) {
                                  const int32_t last = g.rows() - 1;
                                  state.gClickY =
                                      static_cast<float>(g.rowPos(last) + g.rowHeight(last) + 1);
                                }},
                      NoOpClick{"GridNotReady",
                                [](platform::controls::FlexGrid&) {
                                  state.gGridReady = false;
                                  state.gEditValue = "7";
                                },
                                true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridClickTest, GreyedCellIsSkippedInsideTheRedrawBracket) {
  loadGrid();
  ASSERT_FALSE(cellEnabled(layertorow(0), getcolnum("visible")));
  clickCell(0, "visible");
  EXPECT_TRUE(layerStatements().empty()) << layerStatements().front();
  EXPECT_EQ(programDos().front(), "Set Map Window  4101 redraw off");
  expectClickEnded();
}

TEST_F(GridClickTest, SelectErrorEndsTheClickAndRestoresTheGrid) {
  loadGrid();
  state.gSelCount = 1;
  state.gSelRows = {0, 0};  // a listed row that maps to no layer
  clickCell(2, "visible");
  EXPECT_TRUE(layerStatements().empty());
  expectClickEnded();
  EXPECT_EQ(logLines(), std::vector<std::string>{"\"select error\""});
}

TEST_F(GridClickTest, FailureInsideTheClickIsLoggedAndRestoresTheGrid) {
  loadGrid();
  state.gCellEnabled.resize(2);  // the clicked row's cells are gone
  clickCell(2, "visible");
  EXPECT_TRUE(layerStatements().empty());
  expectClickEnded();
  ASSERT_EQ(logLines().size(), 1u);
  EXPECT_EQ(logLines()[0], "\"From Layergridclick Subscript out of range\"");
}

TEST_F(GridClickTest, LabelLineCyclesThroughItsThreeTypes) {
  session().doStatements("Set Map Window 4101 Layer 2 Label Line Arrow");
  loadGrid();
  const char* expected[] = {"set map window  4101 Layer  2 Label Line None",
                            "set map window  4101 Layer  2 Label Line Simple",
                            "set map window  4101 Layer  2 Label Line Arrow"};
  const char* pictures[] = {"Image2", "Linestylelinepic", "Linestylearrowpic"};
  for (size_t i = 0; i < std::size(expected); ++i) {
    session().transcript().clear();
    clickCell(2, "label line");
    ASSERT_FALSE(layerStatements().empty());
    EXPECT_EQ(layerStatements().front(), expected[i]);
    EXPECT_TRUE(cellShows(2, "label line", pictures[i]));
  }
}

// Beside MapInfo the label visibility goes from within the zoom range, to every zoom, to
// hidden and back.
TEST_F(GridClickTest, LabelZoomCellCyclesTheLabelVisibility) {
  session().doStatements("Set Map Window 4101 Layer 2 Label Visibility Zoom (1, 500) Units \"km\"");
  loadGrid();
  const char* pictures[] = {"LabelVisOnPic", "Image2", "LabelVisZmPic"};
  const char* attribute25[] = {"3", "1", "2"};  // on, off, within the zoom range
  for (size_t i = 0; i < std::size(pictures); ++i) {
    clickCell(2, "label zoom");
    EXPECT_TRUE(cellShows(2, "label zoom", pictures[i])) << i;
    EXPECT_EQ(session().eval("LayerInfo(4101, 2, 25)"), attribute25[i]) << i;
  }
}

// Labels off and on again from their cell; turning them on asks the companion for the label
// font, and the click ends without waiting for the answer.
TEST_F(GridClickTest, LabelPropertiesCellSwitchesTheLabels) {
  loadGrid();
  const auto labelVisibility = [&] { return session().eval("LayerInfo(4101, 2, 25)"); };
  ASSERT_EQ(labelVisibility(), "3");
  clickCell(2, "label properties");
  EXPECT_EQ(labelVisibility(), "1");
  EXPECT_TRUE(cellShows(2, "label properties", "TxtStyleOffPic"));
  EXPECT_EQ(std::count(companion->messages.begin(), companion->messages.end(), "active"), 0);
  expectClickEnded();

  clickCell(2, "label properties");
  EXPECT_EQ(labelVisibility(), "3");
  ASSERT_FALSE(companion->messages.empty());
  EXPECT_TRUE(companion->messages.back().starts_with("Dialog 5 Font"))
      << companion->messages.back();
  EXPECT_EQ(state.gPickFeatureType, 5);
  expectClickEnded();
}

// Several rows: the anchor keeps its labels and, when they are shown, the click waits for the
// companion's label font; with the anchor's labels hidden nothing is asked and the click ends.
TEST_F(GridClickTest, LabelPropertiesOnSeveralRowsFollowTheAnchor) {
  session().doStatements("Set Map Window 4101 Layer 2 Label Visibility Off");
  loadGrid();
  selectLayers(2, 3);
  clickCell(2, "label properties");
  EXPECT_EQ(session().eval("LayerInfo(4101, 2, 25)"), "1");
  for (const std::string& message : companion->messages)
    EXPECT_FALSE(message.starts_with("Dialog")) << message;
  expectClickEnded();

  UpdateGridSelection(-1);
  selectLayers(1, 3);
  session().transcript().clear();
  clickCell(1, "label properties");
  EXPECT_EQ(session().eval("LayerInfo(4101, 1, 25)"), "3");
  ASSERT_FALSE(companion->messages.empty());
  EXPECT_TRUE(companion->messages.back().starts_with("Dialog 5 ")) << companion->messages.back();
  EXPECT_TRUE(state.gGridReady);
  EXPECT_FALSE(state.gInGridClick);
  EXPECT_FALSE(grid().redraw());
  EXPECT_EQ(grid().col(), getcolnum("label properties"));
}

TEST_F(GridClickTest, TypedZoomMinGoesToTheLayer) {
  loadGrid();
  const std::string before = grid().textMatrix(layertorow(2), getcolnum("zoom min"));
  state.gEditValue = "7";  // the key typed on the cell
  answerEditor("250", kEnter);
  clickCell(2, "zoom min");
  EXPECT_EQ(editorStart, "7" + before);
  EXPECT_EQ(platform::headlessLoop().pendingActions(), 0u);
  const auto sent = layerStatements();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].starts_with("set map window  4101 Layer  2 Zoom ( 250,")) << sent[0];
  EXPECT_EQ(grid().textMatrix(layertorow(2), getcolnum("zoom min")), "250");
  EXPECT_FALSE(EditCell().loaded());
  expectClickEnded();
}

// Three layers with their own zoom ranges and layering: the typed minimum reaches each of
// them, and each keeps its own maximum and its own layering.
TEST_F(GridClickTest, ZoomMinOnSeveralRowsKeepsEachRowsOtherSettings) {
  session().doStatements("Set Map Window 4101 Layer 1 Zoom (0, 1000) Units \"km\" On");
  session().doStatements("Set Map Window 4101 Layer 2 Zoom (0, 2000) Units \"km\" Off");
  session().doStatements("Set Map Window 4101 Layer 3 Zoom (0, 3000) Units \"km\" On");
  loadGrid();
  constexpr int kZoomLayered = 4, kZoomMin = 5, kZoomMax = 6;  // LayerInfo codes
  const auto attribute = [&](int32_t layer, int code) {
    return session().eval("LayerInfo(4101, " + std::to_string(layer) + ", " + std::to_string(code) +
                          ")");
  };
  std::vector<std::string> maxBefore;
  for (int32_t layer = 1; layer <= 3; ++layer) maxBefore.push_back(attribute(layer, kZoomMax));
  selectLayers(1, 3);
  answerEditor("5", kEnter);
  clickCell(1, "zoom min");
  ASSERT_EQ(layerStatements().size(), 3u);
  const char* layering[] = {"T", "F", "T"};
  for (int32_t layer = 1; layer <= 3; ++layer) {
    SCOPED_TRACE(layer);
    EXPECT_EQ(attribute(layer, kZoomMax), maxBefore[static_cast<size_t>(layer - 1)]);
    EXPECT_EQ(attribute(layer, kZoomLayered), layering[layer - 1]);
    EXPECT_NE(attribute(layer, kZoomMin), "0");
    EXPECT_EQ(grid().textMatrix(layertorow(layer), getcolnum("zoom min")), "5");
  }
  expectClickEnded();
}

// The label range is sent whole: each row's typed minimum goes with that row's own maximum.
TEST_F(GridClickTest, LabelZoomMinOnSeveralRowsKeepsEachRowsMaximum) {
  for (const char* layer : {"1", "2", "3"}) {
    session().doStatements("Set Map Window 4101 Layer " + std::string(layer) +
                           " Label Visibility Zoom (0, " + layer + "000) Units \"km\"");
  }
  loadGrid();
  constexpr int kLabelZoomMin = 26, kLabelZoomMax = 27;  // LayerInfo codes
  const auto attribute = [&](int32_t layer, int code) {
    return session().eval("LayerInfo(4101, " + std::to_string(layer) + ", " + std::to_string(code) +
                          ")");
  };
  std::vector<std::string> maxBefore, minBefore;
  for (int32_t layer = 1; layer <= 3; ++layer) {
    maxBefore.push_back(attribute(layer, kLabelZoomMax));
    minBefore.push_back(attribute(layer, kLabelZoomMin));
  }
  ASSERT_NE(maxBefore[0], maxBefore[2]);
  selectLayers(1, 3);
  answerEditor("5", kEnter);
  clickCell(1, "label zoom min");
  ASSERT_EQ(layerStatements().size(), 3u);
  for (int32_t layer = 1; layer <= 3; ++layer) {
    SCOPED_TRACE(layer);
    const auto i = static_cast<size_t>(layer - 1);
    EXPECT_EQ(attribute(layer, kLabelZoomMax), maxBefore[i]);
    EXPECT_NE(attribute(layer, kLabelZoomMin), minBefore[i]);
    EXPECT_EQ(grid().textMatrix(layertorow(layer), getcolnum("label zoom min")), "5");
  }
  expectClickEnded();
}

// A greyed row among the selected ones is passed over; the others take the step, and the
// cycle still moves on to the next one.
TEST_F(GridClickTest, GreyedRowAmongSeveralIsSkippedAndTheCycleMovesOn) {
  loadGrid();
  selectLayers(1, 3);
  setCellEnabled(layertorow(2), getcolnum("visible"), false);
  clickCell(1, "visible");
  EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(layerStatements().size(), 2u);
  EXPECT_EQ(state.gToggleState, 1);
  EXPECT_EQ(indicator(), 1);
  expectClickEnded();
}

// Typed text that is no number, or that would carry MapBasic of its own, reaches no statement:
// Enter is refused with a message, the editor stays open on the text, and Esc then ends the
// click with the grid ready.
TEST_F(GridClickTest, ZoomThatIsNoNumberSendsNothing) {
  loadGrid();
  for (const char* typed : {"ten", "5\" Display Off", "5 Display Off", "5,5", "1e999", "nan"}) {
    SCOPED_TRACE(typed);
    const size_t logged = logLines().size();
    platform::os::scriptedDialogs().answer("ok");
    answerEditor(typed, kEnter);
    std::string keptForCorrection;
    escapeEditor(keptForCorrection);
    clickCell(2, "zoom min");
    EXPECT_EQ(keptForCorrection, typed);
    EXPECT_TRUE(layerStatements().empty()) << layerStatements().front();
    EXPECT_EQ(logLines().size(), logged);
    EXPECT_EQ(platform::os::scriptedDialogs().pendingAnswers(), 0u);
    EXPECT_THAT(lastMessage(), ::testing::HasSubstr(std::string("\"") + typed + "\""));
    expectClickEnded();
  }
}

// A zoom value MapInfo cannot use: no number, no finite number, below 0, or a minimum above
// the row's maximum (a maximum below its minimum). The message names the value and the range;
// nothing reaches MapInfo, and the cell shows the layer's own value.
struct ZoomRefusalCase {
  const char* column;
  const char* typed;
  const char* message;
};

class ZoomRefusalTest : public GridClickTest,
                        public ::testing::WithParamInterface<ZoomRefusalCase> {};

TEST_P(ZoomRefusalTest, RefusedWithTheRangeAndNothingSent) {
  const ZoomRefusalCase& c = GetParam();
  session().doStatements("Set Map Window 4101 Layer 2 Zoom (100, 2500) Units \"mi\" On");
  session().doStatements(
      "Set Map Window 4101 Layer 2 Label Visibility Zoom (100, 2500) Units \"mi\"");
  loadGrid();
  const auto cellBefore = grid().cell(layertorow(2), getcolnum(c.column));
  session().transcript().clear();
  platform::os::scriptedDialogs().answer("ok");
  answerEditor(c.typed, kEnter);
  std::string keptForCorrection;
  escapeEditor(keptForCorrection);

  clickCell(2, c.column);

  EXPECT_EQ(lastMessage(), c.message);
  EXPECT_EQ(keptForCorrection, c.typed);
  EXPECT_TRUE(layerStatements().empty()) << layerStatements().front();
  EXPECT_EQ(grid().cell(layertorow(2), getcolnum(c.column)).text, cellBefore.text);
  EXPECT_EQ(platform::os::scriptedDialogs().pendingAnswers(), 0u);
  expectClickEnded();
}

INSTANTIATE_TEST_SUITE_P(
    Values, ZoomRefusalTest,
    ::testing::Values(
        ZoomRefusalCase{"zoom max", "1e400",
                        "Maximum zoom \"1e400\" cannot be used: enter a number from 100 up."},
        ZoomRefusalCase{"zoom max", "nan",
                        "Maximum zoom \"nan\" cannot be used: enter a number from 100 up."},
        ZoomRefusalCase{"zoom max", "50",
                        "Maximum zoom \"50\" cannot be used: enter a number from 100 up."},
        ZoomRefusalCase{"zoom min", "-1e30",
                        "Minimum zoom \"-1e30\" cannot be used: enter a number from 0 to 2500."},
        ZoomRefusalCase{"zoom min", "3000",
                        "Minimum zoom \"3000\" cannot be used: enter a number from 0 to 2500."},
        ZoomRefusalCase{"zoom min", "inf",
                        "Minimum zoom \"inf\" cannot be used: enter a number from 0 to 2500."},
        ZoomRefusalCase{"label zoom min", "3000",
                        "Label minimum zoom \"3000\" cannot be used: enter a number from 0 to "
                        "2500."},
        ZoomRefusalCase{"label zoom max", "-5",
                        "Label maximum zoom \"-5\" cannot be used: enter a number from 100 up."}));

// The ends themselves are taken: a minimum equal to the maximum, 0, and a maximum equal to
// the minimum.
TEST_F(GridClickTest, ZoomValuesAtTheEndsOfTheRangeAreTaken) {
  session().doStatements("Set Map Window 4101 Layer 2 Zoom (100, 2500) Units \"mi\" On");
  loadGrid();
  for (const auto& [column, typed] : std::vector<std::pair<const char*, const char*>>{
           {"zoom min", "2500"}, {"zoom min", "0"}, {"zoom max", "0"}}) {
    SCOPED_TRACE(std::string(column) + " " + typed);
    session().transcript().clear();
    answerEditor(typed, kEnter);
    clickCell(2, column);
    EXPECT_EQ(layerStatements().size(), 1u);
    EXPECT_EQ(grid().textMatrix(layertorow(2), getcolnum(column)), typed);
    expectClickEnded();
  }
}

TEST_F(GridClickTest, EscInTheEditorWritesNothing) {
  session().doStatements("Set Map Window 4101 Layer 2 Zoom (100, 2000) Units \"km\" On");
  loadGrid();
  const std::string before = grid().textMatrix(layertorow(2), getcolnum("zoom min"));
  for (int32_t rows : {1, 3}) {
    SCOPED_TRACE(rows);
    if (rows > 1) selectLayers(1, 3);
    state.gEditValue = "5";  // the key that opened the editor
    answerEditor("5" + before, kEsc);
    clickCell(2, "zoom min");
    EXPECT_TRUE(layerStatements().empty()) << layerStatements().front();
    EXPECT_EQ(grid().textMatrix(layertorow(2), getcolnum("zoom min")), before);
    expectClickEnded();
  }
}

// A value the layer does not take leaves the cell showing the layer's own value, whatever
// refused it: typed text that is no value of the column (logged), a value MapInfo refuses, or
// a statement MapInfo fails (each shown in a message box).
struct RefusedValueCase {
  const char* name;
  const char* column;
  const char* typed;    // the editor's text; nullptr for a click on a toggle cell
  const char* failing;  // a part of the statement MapInfo is told to fail; nullptr for none
  int64_t infoCode;     // the column's LayerInfo code
  bool shownInBox;      // the refusal reaches a message box, else the log
};

void PrintTo(const RefusedValueCase& c, std::ostream* os) {
  *os << c.name;
}

class RefusedValueTest : public GridClickTest,
                         public ::testing::WithParamInterface<RefusedValueCase> {};

TEST_P(RefusedValueTest, CellShowsTheLayersValueAgain) {
  const RefusedValueCase& c = GetParam();
  constexpr int32_t kLayer = 2;
  loadGrid();
  const std::string info =
      "LayerInfo(4101, " + std::to_string(kLayer) + ", " + std::to_string(c.infoCode) + ")";
  const std::string valueBefore = session().eval(info);
  const auto cellBefore = grid().cell(layertorow(kLayer), getcolnum(c.column));
  if (c.failing) {
    session().injections().fail(Channel::Do, standins::mapinfo::Injections::Match::Contains,
                                c.failing, 1, "refused");
  }
  if (c.shownInBox) platform::os::scriptedDialogs().answer("ok");
  if (c.typed) answerEditor(c.typed, kEnter);
  const size_t logged = logLines().size();

  clickCell(kLayer, c.column);

  EXPECT_EQ(session().eval(info), valueBefore);
  const auto cellAfter = grid().cell(layertorow(kLayer), getcolnum(c.column));
  EXPECT_EQ(cellAfter.text, cellBefore.text);
  EXPECT_EQ(cellAfter.picture, cellBefore.picture);
  EXPECT_EQ(platform::os::scriptedDialogs().pendingAnswers(), 0u);
  if (c.shownInBox) {
    EXPECT_EQ(logLines().size(), logged) << logLines().back();
  } else {
    ASSERT_EQ(logLines().size(), logged + 1);
    EXPECT_TRUE(logLines().back().starts_with("\"Error from setpropandcell ")) << logLines().back();
  }
  expectClickEnded();
}

INSTANTIATE_TEST_SUITE_P(
    Values, RefusedValueTest,
    ::testing::Values(RefusedValueCase{"LabelOffsetThatIsNoNumber", "label offset", "abc",
                                       nullptr, kLayerInfoLabelOffset, false},
                      RefusedValueCase{"LabelCountBelowZero", "label count", "-3", nullptr,
                                       kLayerInfoLabelMax, true},
                      RefusedValueCase{"ZoomMaxStatementFails", "zoom max", "5000", " Zoom (",
                                       kLayerInfoZoomMax, true},
                      RefusedValueCase{"LabelOffsetStatementFails", "label offset", "7",
                                       " Label Offset ", kLayerInfoLabelOffset, true},
                      RefusedValueCase{"VisibleStatementFails", "visible", nullptr, " Display ",
                                       kLayerInfoDisplay, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GridClickTest, ClearedGroupCellRemovesTheGroupName) {
  loadGrid();
  state.gGroupNames[2] = "Transport";
  grid().setTextMatrix(layertorow(2), getcolnum("group"), "Transport");
  answerEditor("", kEnter);
  clickCell(2, "group");
  EXPECT_EQ(state.gGroupNames[2], "");
  EXPECT_TRUE(layerStatements().empty());
  expectClickEnded();
}

// A typed group name is kept only when the preferences file gives it back as typed: at the
// next start (writemapprefs, then getmapprefs) it is the same name; one the file cannot hold
// (characters outside its code page, longer than its record, a blank at the end its reader
// drops) is refused as it is typed, the message naming what, and nothing changes.
TEST_F(GridClickTest, TypedGroupNamesComeBackAsTypedOrAreRefusedAtEntry) {
  struct Case {
    const char* name;
    std::string typed;
    const char* refusal;  // a text the refusal shows, nullptr when the name is kept
  } cases[] = {
      {"plain", "Transport", nullptr},
      {"Windows-1252 letters", "Ærø € Zürich", nullptr},
      {"leading blanks", "  Water", nullptr},
      {"256 characters", std::string(256, 'g'), nullptr},
      {"Cyrillic", "Дороги", "it holds Дорги,"},
      {"a check mark among Latin-1", "Café ✓", "it holds ✓,"},
      {"257 characters", std::string(257, 'g'), "it is 257 characters long"},
      {"a blank at the end", "Roads ", "ends in a blank"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    loadGrid();
    platform::os::scriptedDialogs().reset();
    state.gGroupNames[2] = "";
    grid().setTextMatrix(layertorow(2), getcolnum("group"), "");
    if (c.refusal) platform::os::scriptedDialogs().answer("ok");
    answerEditor(c.typed, kEnter);
    clickCell(2, "group");
    EXPECT_EQ(platform::os::scriptedDialogs().pendingAnswers(), 0u);
    if (c.refusal) {
      ASSERT_EQ(platform::os::scriptedDialogs().requests().size(), 1u);
      const std::string& shown = platform::os::scriptedDialogs().requests().front().prompt;
      EXPECT_NE(shown.find(c.refusal), std::string::npos) << shown;
      EXPECT_NE(shown.find("Orvane.prf"), std::string::npos) << shown;
      EXPECT_EQ(state.gGroupNames[2], "");
      EXPECT_EQ(grid().textMatrix(layertorow(2), getcolnum("group")), "");
      continue;
    }
    EXPECT_TRUE(platform::os::scriptedDialogs().requests().empty());
    EXPECT_EQ(state.gGroupNames[2], c.typed);
    // One slot, written afresh for each name.
    state.gMapSlot = 0;
    state.gMapSlotCount = 0;
    writemapprefs("Map1");
    grid().setTextMatrix(layertorow(2), getcolnum("group"), "");
    getmapprefs("Map1");
    EXPECT_EQ(state.gGroupNames[2], c.typed);
    EXPECT_EQ(grid().textMatrix(layertorow(2), getcolnum("group")), c.typed);
  }
}

// The picker opens once for each selected row and sets that row's label position.
TEST_F(GridClickTest, OrientationPickerOpensForEachSelectedRow) {
  loadGrid();
  selectLayers(2, 3);
  for (int32_t option : {3, 7}) {
    platform::headlessLoop().enqueueAction("pick " + std::to_string(option), [option] {
      auto& button =
          Label_Orientation().control<platform::controls::OptionButton>("LabOrient", option);
      platform::controls::input::doubleClick(button, 10, 10);
    });
  }
  clickCell(2, "label orient");
  EXPECT_EQ(platform::headlessLoop().pendingActions(), 0u);
  EXPECT_EQ(session().eval("LayerInfo(4101, 2, 20)"), "3");
  EXPECT_EQ(session().eval("LayerInfo(4101, 3, 20)"), "7");
  EXPECT_EQ(grid().cell(layertorow(2), getcolnum("label orient")).picture,
            holderPicture(holder("LabelOrient", 3)));
  EXPECT_EQ(grid().cell(layertorow(3), getcolnum("label orient")).picture,
            holderPicture(holder("LabelOrient", 7)));
  expectClickEnded();
}

// "Keep ... on top" holds while the cell editor is open: the editor, top-most itself, shows
// above the layer window, which stays in the top band, so that a click on MapInfo's map
// meanwhile never puts the layer window under MapInfo's.
TEST_F(GridClickTest, LayerWindowStaysOnTopBelowTheEditorWhileTheEditorIsOpen) {
  loadGrid();
  state.gOnTop = true;
  auto& windows = platform::os::windowManager();
  const auto hwnd = form().hWnd();
  windows.SetWindowPos(hwnd, platform::os::HWND_TOPMOST, 0, 0, 0, 0,
                       platform::os::SWP_NOMOVE | platform::os::SWP_NOSIZE);
  bool topMostWhileEditing = false, editorTopMost = false;
  platform::headlessLoop().enqueueAction("look", [&] {
    topMostWhileEditing = windows.find(hwnd)->topMost;
    editorTopMost = windows.find(EditCell().hWnd())->topMost;
  });
  answerEditor("250", kEnter);
  clickCell(2, "zoom min");
  EXPECT_TRUE(topMostWhileEditing);
  EXPECT_TRUE(editorTopMost);
  EXPECT_TRUE(windows.find(hwnd)->topMost);
}

// The style cell with several rows: the anchor's override on switches every row off; off, the
// first row asks the companion for a style and the click waits for its answer.
TEST_F(GridClickTest, StyleOnSeveralRowsFollowsTheAnchorsOverride) {
  session().doStatements("Set Map Window 4101 Layer 1 Display Global Global Brush (2,255,0)");
  session().doStatements("Set Map Window 4101 Layer 3 Display Global Global Symbol (35,0,12)");
  loadGrid();
  selectLayers(1, 3);
  clickCell(1, "style");
  EXPECT_EQ(layerStatements(),
            (std::vector<std::string>{"set map window  4101 Layer  1 Display Graphic",
                                      "set map window  4101 Layer  2 Display Graphic",
                                      "set map window  4101 Layer  3 Display Graphic"}));
  for (const std::string& message : companion->messages)
    EXPECT_FALSE(message.starts_with("Dialog")) << message;
  expectClickEnded();

  session().transcript().clear();
  clickCell(1, "style");
  ASSERT_FALSE(companion->messages.empty());
  EXPECT_TRUE(companion->messages.back().starts_with("Dialog 0 Brush"))
      << companion->messages.back();
  EXPECT_TRUE(layerStatements().empty());
  // The pick is left pending: the redraws wait for the companion's answer.
  EXPECT_TRUE(state.gGridReady);
  EXPECT_FALSE(state.gInGridClick);
  EXPECT_FALSE(grid().redraw());
  EXPECT_EQ(state.gClickedLayer, 1);
}

// Beside MapInfo a layer's display and its style override are one setting: an override picked
// for a hidden layer shows it again in MapInfo. After
// each command the row shows what MapInfo holds: the visible cell, the cells it greys, and the
// style glyph.
TEST_F(GridClickTest, RowShowsWhatMapInfoHoldsAfterEachDisplayCommand) {
  const auto styleGlyph = [this] {
    return grid().cell(layertorow(2), getcolnum("style")).picture;
  };
  loadGrid();
  const auto glyphOff = styleGlyph();
  clickCell(2, "visible");
  ASSERT_FALSE(layerShown(2));
  ASSERT_TRUE(cellShows(2, "visible", "Image2"));
  ASSERT_FALSE(cellEnabled(layertorow(2), getcolnum("selectable")));

  // A region style picked for the hidden layer: MapInfo draws it again.
  clickCell(2, "style");
  ASSERT_FALSE(companion->messages.empty());
  ASSERT_TRUE(companion->messages.back().starts_with("Dialog ")) << companion->messages.back();
  companion->globals->Item("currstyle")->SetValue(Variant("Brush (5,255,0)"));
  updateMicellfromPick();
  ASSERT_TRUE(layerShown(2));
  EXPECT_TRUE(cellShows(2, "visible", "Image1"));
  EXPECT_TRUE(cellEnabled(layertorow(2), getcolnum("selectable")));
  EXPECT_TRUE(state.gOverrideFlags[2]);
  EXPECT_NE(styleGlyph(), glyphOff);

  // Hidden again and shown again: the override comes back with the layer.
  clickCell(2, "visible");
  ASSERT_FALSE(layerShown(2));
  EXPECT_FALSE(cellEnabled(layertorow(2), getcolnum("selectable")));
  clickCell(2, "visible");
  EXPECT_EQ(session().eval("LayerInfo(4101, 2, 9)"), "2");  // global display
  EXPECT_TRUE(cellShows(2, "visible", "Image1"));
  EXPECT_TRUE(state.gOverrideFlags[2]);
  EXPECT_NE(styleGlyph(), glyphOff);
  expectClickEnded();
}

TEST_F(GridClickTest, StylePickRefusedByABusyMapInfoEndsTheClick) {
  loadGrid();
  companion->idle = false;
  auto& dialogs = platform::os::scriptedDialogs();
  dialogs.reset();
  dialogs.answer("ok");
  clickCell(2, "style");
  ASSERT_EQ(dialogs.requests().size(), 1u);
  EXPECT_EQ(dialogs.requests()[0].prompt,
            "MapInfo currently busy or dialog active. Style change abandoned.");
  for (const std::string& message : companion->messages)
    EXPECT_FALSE(message.starts_with("Dialog")) << message;
  expectClickEnded();
  dialogs.reset();
}

}  // namespace
}  // namespace tessaly::testing
