// MIPropsLabelProps: the LayerInfo label attribute each Get reads and how, the "Label" clause
// each Let sends for window 4101 layer 2, the label visibility logic, the checks of label font
// clauses and expressions, and each member's failure report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/state.h"
#include "model_test.h"
#include "platform/app.h"
#include "platform/automation/error.h"

namespace tessaly::testing {
namespace {

using platform::Variant;
using Strings = std::vector<std::string>;

// Checks the label members of the labels object against a scripted session. answer and failEval
// script a reply or a failure for an exact LayerInfo expression, and failDo scripts the refusal of
// an exact statement. evals, dos, logTexts and messages record what the member asked, sent, logged
// and showed. Every match is by exact text, so kLabelHead and labelInfo must reproduce the doubled
// blanks the members emit. Parameterised tables give one row per member and value, and single
// tests cover range reads, the clicked layer against the current layer, and values refused before
// sending.
const std::string kLabelHead = "set map window  4101 Layer  2";

// Builds the expression a label Get must evaluate for an attribute code, e.g. labelInfo(25) gives
// "LayerInfo( 4101, 2, 25)"; answers and failures are keyed by this exact text, so its spacing
// must match the member's.
std::string labelInfo(int code) {
  return "LayerInfo( 4101, 2, " + std::to_string(code) + ")";
}

// Plain fixture so the single-case tests share ModelTest's session, state and labels object under
// one suite name.
class LabelMembers : public ModelTest {};

// One row of the Get table: the member passed to get, the LayerInfo code it should evaluate, the
// text scripted as the answer, and the Variant the member must return.
struct LabelGet {
  std::string member;
  int code;
  std::string answer;
  Variant expected;
};

// Gives gtest a readable label for each row, such as Visible with "2", in failure output instead
// of the row's raw bytes.
void PrintTo(const LabelGet& c, std::ostream* os) {
  *os << c.member << " with \"" << c.answer << "\"";
}

class LabelGets : public ModelTest, public ::testing::WithParamInterface<LabelGet> {};

// Each row scripts exactly one expression, so the single-entry evals() check proves the member
// reads one attribute and no other. The empty log shows that odd answers such as "garbage" are
// converted, not reported.
TEST_P(LabelGets, ReadTheirAttribute) {
  const LabelGet& c = GetParam();
  answer(labelInfo(c.code), c.answer);
  EXPECT_EQ(labels->get(c.member), c.expected);
  EXPECT_EQ(evals(), Strings{labelInfo(c.code)});
  EXPECT_TRUE(logTexts().empty());
}

// Rows show the conversions. LabelMax reads a leading number: " 50" gives 50 and "garbage" gives
// 0. Visible is true for visibility codes 2 and 3 and false for 1 or non-numbers. LabelZoom reads
// the same code 25 but is true for 2 and false for 3. Parallel treats an empty answer as false,
// and Datafield returns the expression text unchanged.
INSTANTIATE_TEST_SUITE_P(Members, LabelGets,
                         ::testing::Values(LabelGet{"Duplicate", 30, "T", Variant(true)},
                                           LabelGet{"Duplicate", 30, "F", Variant(false)},
                                           LabelGet{"LabelMax", 32, " 50", Variant(int32_t{50})},
                                           LabelGet{"LabelMax", 32, "garbage", Variant(int32_t{0})},
                                           LabelGet{"Linetype", 16, "2", Variant(int32_t{2})},
                                           LabelGet{"Offset", 31, "4", Variant(int32_t{4})},
                                           LabelGet{"Overlap", 29, "T", Variant(true)},
                                           LabelGet{"Parallel", 19, "", Variant(false)},
                                           LabelGet{"PartialSegments", 33, "T", Variant(true)},
                                           LabelGet{"Position", 20, "8", Variant(int32_t{8})},
                                           LabelGet{"Visible", 25, "1", Variant(false)},
                                           LabelGet{"Visible", 25, "2", Variant(true)},
                                           LabelGet{"Visible", 25, "3", Variant(true)},
                                           LabelGet{"Visible", 25, "x", Variant(false)},
                                           LabelGet{"LabelZoom", 25, "2", Variant(true)},
                                           LabelGet{"LabelZoom", 25, "3", Variant(false)},
                                           LabelGet{"LabelZoomMin", 26, " 12.5", Variant(12.5)},
                                           LabelGet{"LabelZoomMax", 27, "5000", Variant(5000.0)},
                                           LabelGet{"Datafield", 15, "Proper$(Name)",
                                                    Variant("Proper$(Name)")}));

// Stripping the blanks turned "Times New Roman" into a font that does not exist.
TEST_F(LabelMembers, LabelFontKeepsTheBlanksOfItsFontName) {
  answer(labelInfo(18), "Font (\"Times New Roman\",0,9,0)");
  EXPECT_EQ(labels->Style(), "Font (\"Times New Roman\",0,9,0)");
}

// Unlike the Datafield and numeric Gets below, a failed Style read is not trapped; it reaches the
// caller as platform::Error.
TEST_F(LabelMembers, LabelFontGetPassesItsFailureToTheCaller) {
  failEval(labelInfo(18), "refused");
  EXPECT_THROW(labels->get("Style"), platform::Error);
}

// Dataset answers false from no evaluation at all, as the empty evals() shows.
TEST_F(LabelMembers, DatasetIsFalseWithoutAsking) {
  EXPECT_FALSE(labels->get("Dataset").toBool());
  EXPECT_TRUE(evals().empty());
}

// Layer 0 and map window 0 each make Datafield answer empty before any LayerInfo call. gCurLayer
// is set back to 2 so that the second case tests the window guard alone.
TEST_F(LabelMembers, LabelExpressionOfTheCosmeticLayerOrWithoutAWindowIsEmptyWithoutAsking) {
  state.gCurLayer = 0;
  EXPECT_EQ(labels->Datafield(), "");
  state.gCurLayer = 2;
  state.gMapWin = 0;
  EXPECT_EQ(labels->Datafield(), "");
  EXPECT_TRUE(evals().empty());
}

// Only a failure carrying this exact no-expression text passes silently; the "refused" half shows
// any other wording is logged with the Datafield prefix.
TEST_F(LabelMembers, LabelExpressionOfALayerWithoutOneIsNoFailureWorthLogging) {
  failEval(labelInfo(15), "datatype error: layer has no label expression.");
  EXPECT_EQ(labels->Datafield(), "");
  EXPECT_TRUE(logTexts().empty());
  // Clearing the injections lets the same expression be scripted again with a different failure.
  session().injections().clear();
  failEval(labelInfo(15), "refused");
  EXPECT_EQ(labels->Datafield(), "");
  EXPECT_EQ(logTexts(), Strings{"Error from get Datafield prop refused"});
}

// Under the TessalyX build, the no-expression failure gets no exemption and is logged like any
// other, with the same prefix.
TEST_F(LabelMembers, EarlierBuildLogsEveryLabelExpressionFailure) {
  platform::App::setBuild(platform::Build::TessalyX);
  failEval(labelInfo(15), "datatype error: layer has no label expression.");
  EXPECT_EQ(labels->Datafield(), "");
  EXPECT_EQ(
      logTexts(),
      Strings{"Error from get Datafield prop datatype error: layer has no label expression."});
}

// The failure scripted for code 25 serves both visible() and labelZoom(), which read the same
// attribute. Each Get answers zero or false and logs one line, in call order, and only Duplicate's
// line carries the layer number, printed as " 2".
TEST_F(LabelMembers, GetFailuresLogTheirMembersLine) {
  for (int code : {16, 20, 25, 26, 27, 29, 30, 31, 32}) failEval(labelInfo(code), "refused");
  EXPECT_EQ(labels->labelMax(), 0);
  EXPECT_EQ(labels->lineType(), 0);
  EXPECT_FALSE(labels->visible());
  EXPECT_FALSE(labels->labelZoom());
  EXPECT_DOUBLE_EQ(labels->labelZoomMin(), 0);
  EXPECT_FALSE(labels->duplicate());
  EXPECT_EQ(logTexts(),
            (Strings{"Error from get LabelMax prop refused", "Error from get Linetype prop refused",
                     "Error from get Visible prop refused", "Error from get LabelZoom prop refused",
                     "Error from get LabelZoomMin prop refused",
                     "Error from get label Duplicate prop  2 refused"}));
}

// One row of the Let table: the member, the value passed to let, the clause expected after
// kLabelHead, and the message shown when that exact statement is refused.
struct LabelLet {
  std::string member;
  Variant value;
  std::string clause;
  std::string message;  // the message box of the refusal
};

void PrintTo(const LabelLet& c, std::ostream* os) {
  *os << c.member << " = " << c.value.toString();
}

class LabelLets : public ModelTest, public ::testing::WithParamInterface<LabelLet> {};

// Refusing the exact expected statement makes the member's own report of the refusal part of the
// check, alongside dos(). expectMessage is called once because one box is shown.
TEST_P(LabelLets, SendTheirClauseAndShowItsRefusal) {
  const LabelLet& c = GetParam();
  failDo(kLabelHead + c.clause, "refused");
  expectMessage();
  labels->let(c.member, c.value);
  EXPECT_EQ(dos(), Strings{kLabelHead + c.clause});
  EXPECT_EQ(messages(), Strings{c.message});
}

// Rows show the translation rules. A non-negative number keeps a leading blank (50 gives " 50")
// and "-1" does not. Linetype 0 and 2 map to None and Arrow, and Position 0, 5 and 8 map to
// Center, Center Right and Below Right. Visible given 7 sends no word. Message prefixes differ per
// member, and Style's message repeats the clause after a carriage return.
INSTANTIATE_TEST_SUITE_P(
    Members, LabelLets,
    ::testing::Values(
        LabelLet{"Duplicate", Variant(true), " Label Duplicates On", "Label Duplicate: refused"},
        LabelLet{"LabelMax", Variant(int32_t{50}), " Label Max  50", "LabelMax: refused"},
        LabelLet{"LabelMax", Variant("-1"), " Label Max -1", "LabelMax: refused"},
        LabelLet{"Linetype", Variant(int32_t{0}), " Label Line None", "Linetype:refused"},
        LabelLet{"Linetype", Variant(int32_t{2}), " Label Line Arrow", "Linetype:refused"},
        LabelLet{"Offset", Variant(int32_t{4}), " Label Offset  4", "Offset: refused"},
        LabelLet{"Overlap", Variant(false), " Label Overlap Off", "Label Overlap: refused"},
        LabelLet{"Parallel", Variant(true), " Label Parallel On", "Label Parallel: refused"},
        LabelLet{"PartialSegments", Variant(true), " Label PartialSegments On",
                 "Label PartialSegments: refused"},
        LabelLet{"Position", Variant(int32_t{5}), " Label Position Center Right",
                 "Label Position: refused"},
        LabelLet{"Position", Variant(int32_t{8}), " Label Position Below Right",
                 "Label Position: refused"},
        LabelLet{"Position", Variant(int32_t{0}), " Label Position Center",
                 "Label Position: refused"},
        LabelLet{"Visible", Variant(true), " Label Visibility On", "Visible: refused"},
        LabelLet{"Visible", Variant(int32_t{7}), " Label Visibility ", "Visible: refused"},
        LabelLet{"Style", Variant("Font (\"Times New Roman\",1,10,255)"),
                 " Label Font (\"Times New Roman\",1,10,255)",
                 "Style: refused\rFont (\"Times New Roman\",1,10,255)"},
        LabelLet{"Datafield", Variant("Proper$(Name)+\" \"+Str$(Pop)"),
                 " Label with Proper$(Name)+\" \"+Str$(Pop)",
                 "Label field: refused for layer  2"}));

// Position 9 has no word in the table, so the clause ends after "Position ". The session's parse
// error is what the user sees, prefixed like any other Position refusal.
TEST_F(LabelMembers, CodeOutsideItsTableSendsNoWordAndMapInfoRefusesIt) {
  failDo(kLabelHead + " Label Position ", "Found [end of statement] while searching for [word].");
  expectMessage();
  labels->setPosition(9);
  EXPECT_EQ(messages(),
            Strings{"Label Position: Found [end of statement] while searching for [word]."});
}

// Turning zoom labelling on reads the visibility code, then the minimum, then the maximum, in that
// order, and sends both ends. With 0 and 1000, the clause is "Zoom(  0, 1000)".
TEST_F(LabelMembers, LabelZoomOnSendsTheRangeOfTheSharedObject) {
  answer(labelInfo(25), "3");
  answer(labelInfo(26), "0");
  answer(labelInfo(27), "1000");
  failDo(kLabelHead + " Label Visibility Zoom(  0, 1000)", "refused");
  expectMessage();
  labels->setLabelZoom(true);
  EXPECT_EQ(evals(), (Strings{labelInfo(25), labelInfo(26), labelInfo(27)}));
  EXPECT_EQ(dos(), Strings{kLabelHead + " Label Visibility Zoom(  0, 1000)"});
  EXPECT_EQ(messages(), Strings{"LabelZoom: refused"});
}

// Pairs the answer scripted for visibility code 25 with the clause that turning LabelZoom off must
// send.
struct ZoomOff {
  std::string visibility;
  std::string clause;
};

class LabelZoomOff : public ModelTest, public ::testing::WithParamInterface<ZoomOff> {};

// Only the visibility read is scripted, so the clause depends on it alone. The answer decides
// whether labels stay On, go Off, or get no word.
TEST_P(LabelZoomOff, DropsTheRangeAndKeepsTheLabelsOnOrOff) {
  answer(labelInfo(25), GetParam().visibility);
  failDo(kLabelHead + GetParam().clause, "refused");
  expectMessage();
  labels->let("LabelZoom", Variant(false));
  EXPECT_EQ(dos(), Strings{kLabelHead + GetParam().clause});
}

// Codes 2 and 3 keep labels on, 1 turns them off, and 0 sends an empty word.
INSTANTIATE_TEST_SUITE_P(Visibility, LabelZoomOff,
                         ::testing::Values(ZoomOff{"2", " Label Visibility On"},
                                           ZoomOff{"3", " Label Visibility On"},
                                           ZoomOff{"1", " Label Visibility Off"},
                                           ZoomOff{"0", " Label Visibility "}));

// Each end is sent with the other end read back. Setting the minimum to 100 reads the maximum
// 5000, and setting the maximum to "7500.5" reads the minimum 0. Both statements are refused, so
// two message boxes are expected, one per Let, in order.
TEST_F(LabelMembers, EitherEndOfTheRangeSendsTheWholeRange) {
  answer(labelInfo(26), "0");
  answer(labelInfo(27), "5000");
  failDo(kLabelHead + " Label Visibility Zoom(  100, 5000)", "refused");
  failDo(kLabelHead + " Label Visibility Zoom(  0, 7500.5)", "refused");
  expectMessage();
  expectMessage();
  labels->setLabelZoomMin(100);
  labels->let("LabelZoomMax", Variant("7500.5"));
  EXPECT_EQ(dos(), (Strings{kLabelHead + " Label Visibility Zoom(  100, 5000)",
                            kLabelHead + " Label Visibility Zoom(  0, 7500.5)"}));
  EXPECT_EQ(messages(), (Strings{"LabelZoomMin: refused", "LabelZoomMax: refused"}));
}

// With the clicked layer at 3, the maximum (800) is read from layer 3 while the statement still
// goes to layer 2 of kLabelHead. Setting the minimum evaluates only code 27.
TEST_F(LabelMembers, GetsReadTheClickedLayerWhileLetsChangeGCurLayer) {
  state.gClickedLayer = 3;
  answer("LayerInfo( 4101, 3, 27)", "800");
  failDo(kLabelHead + " Label Visibility Zoom(  10, 800)", "refused");
  expectMessage();
  labels->setLabelZoomMin(10);
  EXPECT_EQ(evals(), Strings{"LayerInfo( 4101, 3, 27)"});
}

// A font clause followed by another clause is rejected before any statement is sent. The message
// repeats the text after a carriage return, as Style's refusals do.
TEST_F(LabelMembers, FontClauseThatIsNoStyleIsRefusedUnsent) {
  expectMessage();
  labels->letStyle("Font (\"Arial\",0,9,0) Visibility Off");
  EXPECT_TRUE(dos().empty());
  EXPECT_EQ(messages(), Strings{"Style: Not a style clause: Font (\"Arial\",0,9,0) Visibility "
                                "Off\rFont (\"Arial\",0,9,0) Visibility Off"});
}

// The check covers the whole value: an expression with trailing clause words is refused unsent,
// with the Datafield prefix and the layer suffix.
TEST_F(LabelMembers, LabelExpressionThatIsNoExpressionIsRefusedUnsent) {
  expectMessage();
  labels->let("Datafield", Variant("Name Label Visibility Off"));
  EXPECT_TRUE(dos().empty());
  EXPECT_EQ(messages(),
            Strings{"Label field: Not an expression: Name Label Visibility Off for layer  2"});
}

// Text that is not a plain number throws platform::Error from let itself, so nothing reaches
// dos(). "four" is refused too rather than read as zero.
TEST_F(LabelMembers, NumericLetsTakeNumbersOnly) {
  EXPECT_THROW(labels->let("LabelMax", Variant("50 Label Visibility Off")), platform::Error);
  EXPECT_THROW(labels->let("Offset", Variant("four")), platform::Error);
  EXPECT_THROW(labels->let("LabelZoomMin", Variant("0, 1) On")), platform::Error);
  EXPECT_TRUE(dos().empty());
}

// style() and a Get of "Font" raise instead of answering, unlike Style, which reads code 18.
TEST_F(LabelMembers, LabelStyleObjectIsNotAMapInfoMember) {
  EXPECT_THROW(labels->style(), platform::Error);
  EXPECT_THROW(labels->get("Font"), platform::Error);
}

}  // namespace
}  // namespace tessaly::testing
