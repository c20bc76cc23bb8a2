// MIProps' layer display members: the LayerInfo expression each Get evaluates and how it reads
// MapInfo's answer, the statement each Let sends for window 4101 layer 2, and how each reports
// a failure (no trap, a log line or a message box).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/state.h"
#include "model_test.h"
#include "platform/automation/error.h"

namespace tessaly::testing {
namespace {

using platform::Variant;
using Strings = std::vector<std::string>;

// Checks the layer members of the props object against a scripted session. answer and failEval
// script replies or failures for exact LayerInfo and TableInfo expressions, and failDo scripts the
// refusal of an exact statement. evals, dos, logTexts and messages record the traffic for
// comparison. Gets address the clicked layer, capped at the fixture's three layers, while Lets
// address gCurLayer. Several Lets first read the values they must keep, so their expected reads
// come from the clicked layer or gOrigWin.
const std::string kHead = "set map window  4101 Layer  2";

// Builds the expression for a code on window 4101, defaulting to layer 2. The layer argument lets
// tests that move the clicked layer name the one a Get must read, e.g. layerInfo(3, 3) gives
// "LayerInfo( 4101, 3, 3)".
std::string layerInfo(int code, int layer = 2) {
  return "LayerInfo( 4101, " + std::to_string(layer) + ", " + std::to_string(code) + ")";
}

class LayerMembers : public ModelTest {};

// --- On/off Gets ---

struct FlagGet {
  // The member passed to get and the LayerInfo code whose answer it turns into a boolean.
  std::string member;
  int code;
};

class LayerFlagGets : public ModelTest, public ::testing::WithParamInterface<FlagGet> {};

// Clearing the injections each round lets the same expression get a new answer, but the evaluation
// record is kept, so five rounds must leave exactly five evaluations of that one expression. Only
// an exact upper-case "T" counts as true; "t" and a number are false.
TEST_P(LayerFlagGets, AreTrueOnlyForTheAnswerT) {
  const FlagGet& c = GetParam();
  const std::string expression = layerInfo(c.code);
  for (const auto& [text, expected] : std::vector<std::pair<std::string, bool>>{
           {"T", true}, {"F", false}, {"", false}, {"t", false}, {" 12.5", false}}) {
    session().injections().clear();
    answer(expression, text);
    EXPECT_EQ(props->get(c.member).toBool(), expected)
        << c.member << " answered \"" << text << "\"";
  }
  EXPECT_EQ(evals(), Strings(5, expression));
}

// The generator turns each row's member into the test name. gtest accepts only letters, digits and
// underscores and needs unique names, which these members satisfy.
INSTANTIATE_TEST_SUITE_P(Members, LayerFlagGets,
                         ::testing::Values(FlagGet{"Selectable", 3}, FlagGet{"Shownodes", 22},
                                           FlagGet{"Showlinedirection", 21},
                                           FlagGet{"ShowCentroids", 23}, FlagGet{"Autolabel", 28},
                                           FlagGet{"editable", 2}, FlagGet{"ZoomLayer", 4}),
                         [](const auto& info) { return info.param.member; });

// Display modes 1, 2 and 3 count as visible, and 0, 4, an empty answer or non-numeric text count
// as hidden.
TEST_F(LayerMembers, VisibleReadsTheDisplayModeSoValueAndOverrideLayersAreShown) {
  for (const auto& [text, expected] :
       std::vector<std::pair<std::string, bool>>{{"0", false},
                                                 {"1", true},
                                                 {"2", true},
                                                 {"3", true},
                                                 {"4", false},
                                                 {"", false},
                                                 {"garbage", false}}) {
    session().injections().clear();
    answer(layerInfo(9), text);
    EXPECT_EQ(props->visible(), expected) << "display mode \"" << text << "\"";
  }
}

// Clicked layer 7 is read as layer 3, while 1 is used as is. The record shows each Get evaluated
// once on the adjusted layer.
TEST_F(LayerMembers, GetsAddressTheClickedLayerCappedAtTheLayerCount) {
  state.gClickedLayer = 7;  // beyond the three layers
  answer(layerInfo(3, 3), "T");
  EXPECT_TRUE(props->selectable());
  state.gClickedLayer = 1;
  answer(layerInfo(3, 1), "F");
  EXPECT_FALSE(props->selectable());
  EXPECT_EQ(evals(), (Strings{layerInfo(3, 3), layerInfo(3, 1)}));
}

// Each round fails display mode 9 and codes 2 to 6 and 28, which covers whichever one the member
// reads. Each Get must throw platform::Error, and none may log.
TEST_F(LayerMembers, UntrappedGetsPassTheFailureToTheirCaller) {
  for (const char* member :
       {"Visible", "Selectable", "Autolabel", "editable", "ZoomLayer", "ZoomMin", "ZoomMax"}) {
    session().injections().clear();
    failEval(layerInfo(9), "refused");
    for (int code : {2, 3, 4, 5, 6, 28}) failEval(layerInfo(code), "refused");
    EXPECT_THROW(props->get(member), platform::Error) << member;
  }
  EXPECT_TRUE(logTexts().empty());
}

// Node, direction and centroid reads trap their failure: each answers false and logs one line with
// its member name, in call order.
TEST_F(LayerMembers, TrappedGetsLogTheirLineAndAnswerFalse) {
  for (int code : {21, 22, 23}) failEval(layerInfo(code), "refused");
  EXPECT_FALSE(props->showNodes());
  EXPECT_FALSE(props->showLineDirection());
  EXPECT_FALSE(props->showCentroids());
  EXPECT_EQ(logTexts(),
            (Strings{"Error from get Shownodes refused", "Error from get Showlinedirection refused",
                     "Error from get ShowCentroids refused"}));
}

// --- On/off Lets ---

struct FlagLet {
  // One Let row: the member, the value, the statement after kHead, and the prefix its refusal
  // message carries.
  std::string member;
  Variant value;
  std::string statement;  // after the head
  std::string failurePrefix;
};

void PrintTo(const FlagLet& c, std::ostream* os) {
  *os << c.member << " = " << c.value.toString();
}

class LayerFlagLets : public ModelTest, public ::testing::WithParamInterface<FlagLet> {};

// The statement is pinned through MapInfo's refusal of exactly that text, which the Let must
// then show with its own prefix.
TEST_P(LayerFlagLets, SendOneStatementAndShowItsRefusal) {
  const FlagLet& c = GetParam();
  const std::string statement = kHead + c.statement;
  failDo(statement, "refused");
  expectMessage();
  state.gClickedLayer = 3;  // Lets address gCurLayer, not the clicked layer
  props->let(c.member, c.value);
  EXPECT_EQ(dos(), Strings{statement});
  // A flag Let sends its statement without reading anything first.
  EXPECT_TRUE(evals().empty());
  EXPECT_EQ(messages(), Strings{c.failurePrefix + "refused"});
}

// Rows show the value rules. true, -1 as int16 and the text "False" are read as booleans, and
// Visible maps them to Graphic or Off. A value that is neither, such as 5 or "maybe", leaves the
// word empty. The editable member's refusal uses the capitalised "Editable: " prefix.
INSTANTIATE_TEST_SUITE_P(
    Members, LayerFlagLets,
    ::testing::Values(FlagLet{"Visible", Variant(true), " Display Graphic", "Visible: "},
                      FlagLet{"Visible", Variant(false), " Display Off", "Visible: "},
                      FlagLet{"Visible", Variant(int32_t{5}), " Display ", "Visible: "},
                      FlagLet{"Selectable", Variant(true), " Selectable On", "Selectable: "},
                      FlagLet{"Selectable", Variant("False"), " Selectable Off", "Selectable: "},
                      FlagLet{"Shownodes", Variant(false), " Nodes Off", "Shownodes: "},
                      FlagLet{"Showlinedirection", Variant(int16_t{-1}), " Arrows On",
                              "Showlinedirection: "},
                      FlagLet{"ShowCentroids", Variant(true), " Centroids On", "ShowCentroids: "},
                      FlagLet{"Autolabel", Variant(false), " Label Auto Off", "Autolabel: "},
                      FlagLet{"editable", Variant(true), " Editable On", "Editable: "},
                      FlagLet{"editable", Variant("maybe"), " Editable ", "Editable: "}));

// Layer 0 is written as "Layer  0" with the same two blanks as layer 2, so the statement is
// spelled out in full rather than built from kHead.
TEST_F(LayerMembers, LetOnTheCosmeticLayerWritesLayerZeroSigned) {
  state.gCurLayer = 0;
  failDo("set map window  4101 Layer  0 Selectable Off", "refused");
  expectMessage();
  props->setSelectable(false);
  EXPECT_EQ(dos(), Strings{"set map window  4101 Layer  0 Selectable Off"});
}

// --- Zoom range ---

TEST_F(LayerMembers, ZoomGetsReadTheLeadingNumber) {
  answer(layerInfo(5), " 12.5");
  answer(layerInfo(6), "garbage");
  EXPECT_DOUBLE_EQ(props->zoomMin(), 12.5);
  EXPECT_DOUBLE_EQ(props->zoomMax(), 0);
}

// Setting the minimum reads code 4 ("F", so Off) and the maximum 20 from clicked layer 3, then
// sends "Zoom ( 5, 20) Off" to layer 2. The Off word is stored in gZoomLayerOnOff even though the
// statement is refused.
TEST_F(LayerMembers, ZoomMinLetKeepsTheMaximumAndTheZoomLayeringState) {
  state.gClickedLayer = 3;  // the kept values come from the clicked layer, the change to layer 2
  answer(layerInfo(4, 3), "F");
  answer(layerInfo(6, 3), "20");
  const std::string statement = kHead + " Zoom ( 5, 20) Off";
  failDo(statement, "refused");
  expectMessage();
  props->setZoomMin(5);
  EXPECT_EQ(evals(), (Strings{layerInfo(4, 3), layerInfo(6, 3)}));
  EXPECT_EQ(dos(), Strings{statement});
  EXPECT_EQ(state.gZoomLayerOnOff, "Off");
  EXPECT_EQ(messages(), Strings{"Zoommin: refused"});
}

TEST_F(LayerMembers, ZoomMaxLetKeepsTheMinimum) {
  answer(layerInfo(4), "T");
  answer(layerInfo(5), "5");
  const std::string statement = kHead + " Zoom ( 5, 20.5) On";
  failDo(statement, "refused");
  expectMessage();
  props->let("ZoomMax", Variant("20.5"));
  EXPECT_EQ(dos(), Strings{statement});
  EXPECT_EQ(messages(), Strings{"Zoommax: refused"});
}

// Turning zoom layering on reads both ends and writes them before the On word; -3 is written
// without the leading blank that 5 gets above.
TEST_F(LayerMembers, ZoomLayerLetWritesTheRangeBeforeItsWord) {
  answer(layerInfo(5), "-3");
  answer(layerInfo(6), "1000");
  const std::string statement = kHead + " Zoom (-3, 1000) On";
  failDo(statement, "refused");
  expectMessage();
  props->setZoomLayer(true);
  EXPECT_EQ(dos(), Strings{statement});
  EXPECT_EQ(messages(), Strings{"Zoomlayer: refused"});
}

// Non-numeric text throws before any read or statement, for the zoom ends and for the bounds and
// center members; an empty string is refused too.
TEST_F(LayerMembers, NumericMemberRefusesTextThatIsNoNumberBeforeSendingAnything) {
  EXPECT_THROW(props->let("ZoomMin", Variant("5) On set map window 1")), platform::Error);
  EXPECT_THROW(props->let("ZoomMax", Variant("")), platform::Error);
  EXPECT_THROW(props->let("BoundsX1", Variant("1, 2) Update")), platform::Error);
  EXPECT_THROW(props->let("CenterY", Variant("north")), platform::Error);
  EXPECT_TRUE(dos().empty());
  EXPECT_TRUE(evals().empty());
}

// --- File, override style ---

TEST_F(LayerMembers, FileSpecOfTheCosmeticLayerIsEmptyWithoutAsking) {
  // Layer 0 makes FileSpec answer empty before code 8 is evaluated.
  state.gCurLayer = 0;
  EXPECT_EQ(props->fileSpec(), "");
  EXPECT_TRUE(evals().empty());
}

// Code 8 gives the path as text. A failure answers empty and logs one line with the prefix
// "fielspec: ".
TEST_F(LayerMembers, FileSpecAnswersThePathOrLogsItsFailure) {
  answer(layerInfo(8), "/data/States.TAB");
  EXPECT_EQ(props->get("FileSpec").toString(), "/data/States.TAB");
  session().injections().clear();
  failEval(layerInfo(8), "refused");
  EXPECT_EQ(props->fileSpec(), "");
  EXPECT_EQ(logTexts(), Strings{"fielspec: refused"});
}

// Among modes 0 to 3, only 2 counts as an override style, and none of them is logged.
TEST_F(LayerMembers, OverrideStyleIsTrueOnlyForGlobalDisplay) {
  for (const auto& [mode, expected] : std::vector<std::pair<std::string, bool>>{
           {"0", false}, {"1", false}, {"2", true}, {"3", false}}) {
    session().injections().clear();
    answer(layerInfo(9), mode);
    EXPECT_EQ(props->overrideStyle(), expected) << "mode " << mode;
  }
  EXPECT_TRUE(logTexts().empty());
}

// An unknown mode 5 is logged and read as false, and a failed read is also logged and read as
// false; the two lines appear in that order.
TEST_F(LayerMembers, OverrideStyleLogsAnUnknownDisplayModeAndAFailure) {
  answer(layerInfo(9), "5");
  EXPECT_FALSE(props->overrideStyle());
  session().injections().clear();
  failEval(layerInfo(9), "refused");
  EXPECT_FALSE(props->overrideStyle());
  EXPECT_EQ(logTexts(), (Strings{"style type  5 not yet supported",
                                 "Error from get overridestyle prop refused"}));
}

// overridestyleOrig reads the display mode from window gOrigWin, here 4105. Mode 3 answers false
// and also sends " Display Graphic" to window 4101, and that refusal is logged rather than shown.
TEST_F(LayerMembers, OverrideStyleOrigOfAValueDisplayShowsTheEditedLayersOwnStyles) {
  state.gOrigWin = 4105;
  answer("LayerInfo( 4105, 2, 9)", "3");
  failDo(kHead + " Display Graphic", "refused");
  EXPECT_FALSE(props->overridestyleOrig());
  EXPECT_EQ(evals(), Strings{"LayerInfo( 4105, 2, 9)"});
  EXPECT_EQ(dos(), Strings{kHead + " Display Graphic"});
  EXPECT_EQ(logTexts(), Strings{"overridestyle:refused"});
}

// Mode 2 answers true and sends nothing.
TEST_F(LayerMembers, OverrideStyleOrigOfAGlobalDisplayIsTrueAndSendsNothing) {
  state.gOrigWin = 4105;
  answer("LayerInfo( 4105, 2, 9)", "2");
  EXPECT_TRUE(props->get("overridestyleOrig").toBool());
  EXPECT_TRUE(dos().empty());
}

// One override-style Let row: the value, the clause held in gOverrideStyle, and the statement
// after kHead.
struct OverrideLet {
  Variant value;
  std::string heldStyle;
  std::string statement;
};

class OverrideStyleLet : public ModelTest, public ::testing::WithParamInterface<OverrideLet> {};

// The held style, not the value, supplies the clause. The refusal is logged and no message box is
// shown, unlike the flag Lets.
TEST_P(OverrideStyleLet, SendsTheHeldClauseAndLogsItsRefusal) {
  const OverrideLet& c = GetParam();
  state.gOverrideStyle = Variant(c.heldStyle);
  failDo(kHead + c.statement, "refused");
  props->let("overridestyle", c.value);
  EXPECT_EQ(dos(), Strings{kHead + c.statement});
  EXPECT_EQ(logTexts(), Strings{"overridestyle:refused"});
  EXPECT_TRUE(messages().empty());
}

// true with a held brush sends "Display Global Global" plus the brush, and true with an empty held
// clause sends "Display Global " with nothing after. false sends Display Graphic whatever is held,
// and 3 sends no word.
INSTANTIATE_TEST_SUITE_P(
    Values, OverrideStyleLet,
    ::testing::Values(OverrideLet{Variant(true), "Brush (2,16711680,16777215)",
                                  " Display Global Global Brush (2,16711680,16777215)"},
                      OverrideLet{Variant(true), "", " Display Global "},
                      OverrideLet{Variant(false), "Brush (2,16711680,16777215)",
                                  " Display Graphic"},
                      OverrideLet{Variant(int32_t{3}), "Pen (1,2,0)", " Display "}));

// A held clause with another clause after the brush is refused before sending, and the refusal is
// logged with the override prefix.
TEST_F(LayerMembers, OverrideStyleLetRefusesAHeldClauseThatIsNoStyle) {
  state.gOverrideStyle = Variant("Brush (2,255,0) Selectable Off");
  props->setOverrideStyle(true);
  EXPECT_TRUE(dos().empty());
  EXPECT_EQ(logTexts(),
            Strings{"overridestyle:Not a style clause: Brush (2,255,0) Selectable Off"});
}

// --- Table and layer types ---

TEST_F(LayerMembers, QueryTabAsksTheCurrentTablesType) {
  // QueryTab reads the table name (code 1), then TableInfo code 3 of that table: "2" is true and
  // "1" false. ttype given a name asks about that table directly, and with no answer scripted for
  // Roads it answers 0.
  answer(layerInfo(1), "States");
  answer("TableInfo(\"States\", 3)", "2");
  EXPECT_TRUE(props->QueryTab());
  session().injections().clear();
  answer(layerInfo(1), "States");
  answer("TableInfo(\"States\", 3)", "1");
  EXPECT_FALSE(props->get("querytab").toBool());
  EXPECT_EQ(props->ttype("Roads"), 0);
  EXPECT_EQ(evals().back(), "TableInfo(\"Roads\", 3)");
}

// One table-type failure logs twice, once from ttype and once from QueryTab, which goes through
// the same read; they answer zero and false.
TEST_F(LayerMembers, TableTypeFailureLogsAndAnswersZero) {
  answer(layerInfo(1), "States");
  failEval("TableInfo(\"States\", 3)", "refused");
  EXPECT_EQ(props->ttype(), 0);
  EXPECT_FALSE(props->QueryTab());
  EXPECT_EQ(logTexts(), (Strings{"get table type:refused", "get table type:refused"}));
}

// Layer types 0 to 3 pass through unchanged and 4 is reported as 2.
TEST_F(LayerMembers, LayerTypeReportsAGridLayerAsAnImage) {
  for (const auto& [text, expected] : std::vector<std::pair<std::string, int16_t>>{
           {"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 2}}) {
    session().injections().clear();
    answer(layerInfo(24), text);
    EXPECT_EQ(props->ltype(), expected) << "type " << text;
  }
}

// Layer -1 or window 0 answers 3 before any evaluation.
TEST_F(LayerMembers, LayerTypeWithoutALayerOrWindowAnswersThreeWithoutAsking) {
  state.gCurLayer = -1;
  EXPECT_EQ(props->ltype(), 3);
  state.gCurLayer = 2;
  state.gMapWin = 0;
  EXPECT_EQ(props->ltype(), 3);
  EXPECT_TRUE(evals().empty());
}

// A failed read answers 0, and the log line carries " 3", matching the fixture's three layers.
TEST_F(LayerMembers, LayerTypeFailureLogsTheLayerCount) {
  failEval(layerInfo(24), "refused");
  EXPECT_EQ(props->ltype(), 0);
  EXPECT_EQ(logTexts(), Strings{"get layer type:  3 refused"});
}

// Type 4 becomes 2, and for that type the answer is 0 with no Fetch sent.
TEST_F(LayerMembers, PredominantFeatureTypeOfAnImageLayerIsRegionWithoutFetching) {
  answer(layerInfo(1), "Relief");
  answer(layerInfo(24), "4");
  EXPECT_EQ(props->PredominantFeatureType(), 0);
  EXPECT_TRUE(dos().empty());
}

// For type 0, TableInfo code 8 of the layer's table answers 0, so the result is 4 and nothing is
// fetched.
TEST_F(LayerMembers, PredominantFeatureTypeOfAnEmptyTableIsUnknown) {
  answer(layerInfo(1), "States");
  answer(layerInfo(24), "0");
  answer("TableInfo(\"States\", 8)", "0");
  EXPECT_EQ(props->PredominantFeatureType(), 4);
  EXPECT_TRUE(dos().empty());
}

// With 6 answered for code 8, the member sends "Fetch first from States". Its refusal yields 4 and
// a log line carrying " 0".
TEST_F(LayerMembers, PredominantFeatureTypeFailureLogsTheObjectCode) {
  answer(layerInfo(1), "States");
  answer(layerInfo(24), "0");
  answer("TableInfo(\"States\", 8)", "6");
  failDo("Fetch first from States", "refused");
  EXPECT_EQ(props->PredominantFeatureType(), 4);
  EXPECT_EQ(logTexts(), Strings{"Error from predominantfeaturetype property,  0 refused"});
}

// Type 2 selects the region branch: code 11's pen goes into gBorderPen and code 12's brush is
// returned.
TEST_F(LayerMembers, RegionStyleLeavesTheBorderPenAndAnswersTheBrush) {
  answer(layerInfo(1), "Relief");
  answer(layerInfo(24), "2");  // an image layer counts as regions
  answer(layerInfo(11), "Pen (1,2,0)");
  answer(layerInfo(12), "Brush (2,16777215,16777215)");
  EXPECT_EQ(props->Style(), "Brush (2,16777215,16777215)");
  EXPECT_EQ(state.gBorderPen, "Pen (1,2,0)");
}

// StyleOrig takes the pen and brush from window gOrigWin 4105, while the table name and layer type
// are still read from window 4101.
TEST_F(LayerMembers, StyleOrigReadsTheUsersWindow) {
  state.gOrigWin = 4105;
  answer(layerInfo(1), "Relief");
  answer(layerInfo(24), "2");
  answer("LayerInfo( 4105, 2, 11)", "Pen (2,2,255)");
  answer("LayerInfo( 4105, 2, 12)", "Brush (1,0,0)");
  EXPECT_EQ(props->get("StyleOrig").toString(), "Brush (1,0,0)");
  EXPECT_EQ(state.gBorderPen, "Pen (2,2,255)");
}

// The pen read succeeds and the brush read fails. The result is empty, and the log names code 12,
// the read that failed.
TEST_F(LayerMembers, StyleFailureLogsTheCodeReached) {
  answer(layerInfo(1), "Relief");
  answer(layerInfo(24), "2");
  answer(layerInfo(11), "Pen (1,2,0)");
  failEval(layerInfo(12), "refused");
  EXPECT_EQ(props->Style(), "");
  EXPECT_EQ(logTexts(), Strings{"Error from style prop refused 12"});
}

// type() must raise platform::Error with number 438. A Get of Type and a Let of TableValue raise
// platform::Error too.
TEST_F(LayerMembers, MembersMapXHasAndMapInfoHasNotRaise438) {
  try {
    props->type();
    FAIL() << "type() answered";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), 438);
  }
  EXPECT_THROW(props->get("Type"), platform::Error);
  EXPECT_THROW(props->let("TableValue", Variant("x")), platform::Error);
}

}  // namespace
}  // namespace tessaly::testing
