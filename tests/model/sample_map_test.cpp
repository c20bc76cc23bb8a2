// The property objects on the sample map (window 4101: layer 1 States, 2 Roads, 3 Cities):
// each Let changes the simulated MapInfo's layer as its Get then reads it back, and the table,
// label and map members answer what MapInfo holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/state.h"
#include "model_test.h"
#include "platform/text.h"

namespace tessaly::testing {
namespace {

using platform::Variant;
using Strings = std::vector<std::string>;

// Fixture on the sample map. onLayer chooses the layer props works on and clears gClickedLayer
// each time.
class SampleMap : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    openSamples(true);
    clearTranscript();
  }
  void onLayer(int32_t layer) {
    state.gCurLayer = layer;
    state.gClickedLayer = 0;
  }
};

// Hiding layer 1 sends one Display Off statement. LayerInfo item 9 then answers 0, and
// setVisible(true) turns it back to 1.
TEST_F(SampleMap, HidingALayerSetsItsDisplayOff) {
  onLayer(1);
  props->let("Visible", Variant(false));
  EXPECT_EQ(dos(), Strings{"set map window  4101 Layer  1 Display Off"});
  EXPECT_EQ(ask("LayerInfo(4101, 1, 9)"), "0");
  EXPECT_FALSE(props->visible());
  props->setVisible(true);
  EXPECT_EQ(ask("LayerInfo(4101, 1, 9)"), "1");
  EXPECT_TRUE(props->visible());
  EXPECT_TRUE(messages().empty());
}

// Parameterised over member names, each run on layer 2.
class OnOffMembers : public SampleMap, public ::testing::WithParamInterface<std::string> {};

TEST_P(OnOffMembers, LetIsReadBackByTheGet) {
  onLayer(2);
  // The order false, true, false changes the value at least once whatever the layer held before,
  // so a Get that ignored the Let would fail.
  for (bool value : {false, true, false}) {
    props->let(GetParam(), Variant(value));
    EXPECT_EQ(props->get(GetParam()).toBool(), value) << GetParam() << " = " << value;
  }
  EXPECT_TRUE(messages().empty());
  EXPECT_TRUE(logTexts().empty());
}

// Names are passed as spelled here, including the lower-case "editable".
INSTANTIATE_TEST_SUITE_P(Members, OnOffMembers,
                         ::testing::Values("Visible", "Selectable", "Shownodes",
                                           "Showlinedirection", "ShowCentroids", "Autolabel",
                                           "editable"));

// A Variant of 5 makes a statement MapInfo refuses. Its error, prefixed with the member name, is
// shown once, and the layer stays visible.
TEST_F(SampleMap, ValueThatIsNeitherTrueNorFalseIsRefusedByMapInfoAndShown) {
  onLayer(1);
  expectMessage();
  props->let("Visible", Variant(int32_t{5}));
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_TRUE(messages()[0].starts_with("Visible: Found [end of statement]")) << messages()[0];
  EXPECT_EQ(ask("LayerInfo(4101, 1, 9)"), "1");
}

// Setting max and then min leaves zoom layering off. Switching it on keeps min 5. A later min of 2
// is sent with max 20 and On, as the last statement shows.
TEST_F(SampleMap, ZoomRangeKeepsZoomLayeringUntilItIsSwitched) {
  onLayer(2);
  props->setZoomMax(20);
  props->setZoomMin(5);
  EXPECT_NEAR(props->zoomMin(), 5, 1e-6);
  EXPECT_NEAR(props->zoomMax(), 20, 1e-6);
  EXPECT_FALSE(props->zoomLayer());
  props->setZoomLayer(true);
  EXPECT_TRUE(props->zoomLayer());
  EXPECT_NEAR(props->zoomMin(), 5, 1e-6);
  props->setZoomMin(2);
  EXPECT_TRUE(props->zoomLayer());
  EXPECT_EQ(dos().back(), "set map window  4101 Layer  2 Zoom ( 2, 20) On");
  EXPECT_TRUE(messages().empty());
}

// gOverrideStyle holds the brush clause that turning the override on applies to layer 1;
// gBorderPen then holds a Pen clause. Turning the override off leaves the layer visible.
TEST_F(SampleMap, OverrideStyleAppliesTheHeldClause) {
  onLayer(1);
  state.gOverrideStyle = Variant("Brush (2,16711680,16777215)");
  props->setOverrideStyle(true);
  EXPECT_TRUE(props->overrideStyle());
  EXPECT_EQ(props->Style(), "Brush (2,16711680,16777215)");
  EXPECT_TRUE(state.gBorderPen.starts_with("Pen ("));
  props->setOverrideStyle(false);
  EXPECT_FALSE(props->overrideStyle());
  EXPECT_TRUE(props->visible());
  EXPECT_TRUE(logTexts().empty());
}

// Layers 1 to 3 answer 0, 1 and 2, each read from one Fetch first of its own table.
TEST_F(SampleMap, PredominantFeatureTypeLooksAtTheFirstRow) {
  const int16_t expected[] = {0, 1, 2};  // region, line, symbol
  for (int32_t layer = 1; layer <= 3; ++layer) {
    onLayer(layer);
    EXPECT_EQ(props->get("PredominantFeatureType").toInteger(), expected[layer - 1]) << layer;
  }
  EXPECT_EQ(dos(), (Strings{"Fetch first from States", "Fetch first from Roads",
                            "Fetch first from Cities"}));
}

// Style matches a LayerInfo item that depends on the layer: 13 for layer 3 and 10 for layer 2.
TEST_F(SampleMap, StyleAnswersTheOverrideOfTheLayersFeatureType) {
  onLayer(3);
  EXPECT_EQ(props->Style(), ask("LayerInfo(4101, 3, 13)"));
  EXPECT_TRUE(props->Style().starts_with("Symbol ("));
  onLayer(2);
  EXPECT_EQ(props->Style(), ask("LayerInfo(4101, 2, 10)"));
}

// Layer 1 is States, with six rows and six columns. Column types come back in MapInfo's spelling,
// blanks included. Layer 0 answers ltype 1 and an empty fileSpec.
TEST_F(SampleMap, LayerAndTableFacts) {
  onLayer(1);
  EXPECT_EQ(props->Name(), "States");
  // The path is lowered before the compare so the case of the file name on disk does not matter.
  EXPECT_TRUE(platform::lower(props->fileSpec()).ends_with("states.tab")) << props->fileSpec();
  EXPECT_EQ(props->ltype(), 0);
  EXPECT_EQ(props->count(), 6);
  EXPECT_EQ(props->FieldCount(), 6);
  EXPECT_EQ(props->colname(1), "Name");
  EXPECT_EQ(props->ColType(1), "Char( 24)");
  EXPECT_EQ(props->ColType(4), "Decimal( 10, 1)");
  EXPECT_EQ(props->ColType(5), "Date");
  EXPECT_EQ(props->coordsys(), "CoordSys Earth Projection 1, 104");
  EXPECT_GE(props->MinX(), 139.0f);
  EXPECT_LT(props->MinX(), props->MaxX());
  EXPECT_FALSE(props->Readonly());
  EXPECT_FALSE(props->QueryTab());
  onLayer(0);
  EXPECT_EQ(props->ltype(), 1);
  EXPECT_EQ(props->fileSpec(), "");
  EXPECT_TRUE(logTexts().empty());
}

// Fastedit, Undo and Readonly act on layer 2's table Roads; TableInfo item 10 answers T after the
// Lets.
TEST_F(SampleMap, TableStateLetsReachTheTable) {
  onLayer(2);
  props->letFastedit(true);
  props->letUndo(false);
  EXPECT_TRUE(props->Fastedit());
  EXPECT_FALSE(props->Undo());
  EXPECT_EQ(ask("TableInfo(\"Roads\", 10)"), "T");
  props->letReadonly(true);
  EXPECT_TRUE(props->Readonly());
  EXPECT_TRUE(messages().empty());
}

// Each label Let on layer 1 is read back. The four on/off members go false then true so each
// change is seen.
TEST_F(SampleMap, LabelSettingsAreReadBack) {
  onLayer(1);
  labels->letDatafield("Proper$(Name)+\" \"+Abbrev");
  EXPECT_EQ(labels->Datafield(), "Proper$(Name)+\" \"+Abbrev");
  labels->setPosition(8);
  EXPECT_EQ(labels->position(), 8);
  labels->setLineType(2);
  EXPECT_EQ(labels->lineType(), 2);
  labels->setOffset(4);
  EXPECT_EQ(labels->offset(), 4);
  labels->setLabelMax(50);
  EXPECT_EQ(labels->labelMax(), 50);
  for (const char* member : {"Duplicate", "Overlap", "Parallel", "PartialSegments"}) {
    labels->let(member, Variant(false));
    EXPECT_FALSE(labels->get(member).toBool()) << member;
    labels->let(member, Variant(true));
    EXPECT_TRUE(labels->get(member).toBool()) << member;
  }
  EXPECT_TRUE(messages().empty());
  EXPECT_TRUE(logTexts().empty());
}

// The font name with its blanks comes back as it went in.
TEST_F(SampleMap, LabelFontKeepsTheBlanksOfItsFontName) {
  onLayer(1);
  labels->letStyle("Font (\"Times New Roman\",0,9,0)");
  EXPECT_EQ(labels->Style(), "Font (\"Times New Roman\",0,9,0)");
}

// Setting either end of the range makes labels zoom-ranged. Turning zoom off keeps whatever
// visibility the labels had: on at first, then off after setVisible(false).
TEST_F(SampleMap, LabelVisibilityAndItsZoomRange) {
  onLayer(1);
  labels->setLabelZoomMax(5000);
  labels->setLabelZoomMin(100);
  EXPECT_TRUE(labels->labelZoom());
  EXPECT_TRUE(labels->visible());
  EXPECT_NEAR(labels->labelZoomMin(), 100, 1e-6);
  EXPECT_NEAR(labels->labelZoomMax(), 5000, 1e-6);
  labels->setLabelZoom(false);  // keeps the labels on, drops the range
  EXPECT_FALSE(labels->labelZoom());
  EXPECT_TRUE(labels->visible());
  labels->setVisible(false);
  labels->setLabelZoom(false);
  EXPECT_FALSE(labels->visible());
  labels->setLabelZoomMin(200);  // any end of the range makes the labels zoom-ranged again
  EXPECT_TRUE(labels->labelZoom());
  EXPECT_TRUE(messages().empty());
}

// The layer number is appended to MapInfo's refusal of the expression.
TEST_F(SampleMap, LabelExpressionMapInfoRefusesIsShownWithTheLayer) {
  onLayer(1);
  expectMessage();
  labels->letDatafield("Nonexistent");
  EXPECT_EQ(messages(), Strings{"Label field: Variable or Field Nonexistent not defined. for "
                                "layer  1"});
}

// The map unit goes from mi to km and is read back. Cities is mappable and Lakes is not.
TEST_F(SampleMap, MapperAnswersAboutTheWindowAndItsTables) {
  EXPECT_EQ(mapper->titletext(), "States,Roads,Cities Map");
  EXPECT_EQ(mapper->wintype(4101), 1);
  EXPECT_EQ(mapper->windowID(1), 4101);
  EXPECT_GT(mapper->zoom(), 0);
  EXPECT_EQ(mapper->mapunit(), "mi");
  mapper->letmapunit("km");
  EXPECT_EQ(mapper->mapunit(), "km");
  EXPECT_EQ(mapper->tablename(2), "Roads");
  EXPECT_TRUE(mapper->TableMappable(0, "Cities"));
  EXPECT_FALSE(mapper->TableMappable(0, "Lakes"));
  EXPECT_TRUE(logTexts().empty());
}

// With two frames from window 4101, FrameCount selects the layout's objects into ~vqtemp once and
// counts 2.
TEST_F(SampleMap, FrameCountCountsALayoutsFrames) {
  run("Layout");
  run("Create Frame Into Window 4102 (1,1) (4,3) From Window 4101");
  run("Create Frame Into Window 4102 (1,4) (4,6) From Window 4101");
  EXPECT_EQ(mapper->FrameCount("Layout1"), 2);
  EXPECT_EQ(dos(), Strings{"Select obj from Layout1 into ~vqtemp noselect"});
}

TEST_F(SampleMap, FrameCountRetriesCountBothStepsTogether) {
  run("Layout");
  run("Create Frame Into Window 4102 (1,1) (4,3) From Window 4101");
  // The select is refused twice, then the count until five failures are spent.
  session().injections().fail(standins::mapinfo::Channel::Do,
                              standins::mapinfo::Injections::Match::Prefix,
                              "Select obj from Layout1", 1, "busy", 2);
  failEval("Tableinfo(~vqtemp, 8)", "refused");
  // Worked count: the select fails twice and succeeds on the third try, giving 3 statements. The
  // count then fails 3 times. That makes 2 + 3 = 5 failures, so FrameCount answers 0 and logs
  // once.
  EXPECT_EQ(mapper->FrameCount("Layout1"), 0);
  EXPECT_EQ(dos().size(), 3u);
  EXPECT_EQ(evals(), Strings(3, "Tableinfo(~vqtemp, 8)"));
  EXPECT_EQ(logTexts(), Strings{"Error from get FrameCount 'Layout1' refused"});
}

TEST_F(SampleMap, LineStyleOfTheLineLayersOverride) {
  onLayer(2);
  EXPECT_EQ(style->lineStyle(), 2);  // the default override line is solid
}

}  // namespace
}  // namespace tessaly::testing
