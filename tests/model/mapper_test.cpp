// Mapper and MIPropsStyle: the window, map and table questions with the expressions they send,
// the cases that ask nothing, FrameCount's retries, and the failure lines.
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

// The fixture adds nothing of its own, so each test gets ModelTest's fresh session with window
// 4101 as the edited map and layer 2 as the current layer.
class MapperMembers : public ModelTest {};

// A zero argument makes both members return 0 at once, and the Eval transcript stays empty, so
// neither builds an expression for window 0.
TEST_F(MapperMembers, WindowTypeAndIdOfZeroAskNothing) {
  const Variant zero[] = {Variant(int32_t{0})};
  EXPECT_EQ(mapper->get("wintype", zero).toInteger(), 0);
  EXPECT_EQ(mapper->get("windowID", zero).toLong(), 0);
  EXPECT_TRUE(evals().empty());
}

TEST_F(MapperMembers, WindowTypeAndIdAskWithTheSignedNumber) {
  answer("WIndowInfo( 4101, 3)", "1");
  answer("WindowID( 3)", "4105");
  EXPECT_EQ(mapper->wintype(4101), 1);
  EXPECT_EQ(mapper->windowID(3), 4105);
  // Clearing the injections drops the answers given above, so for these exact expressions only the
  // refusals below are injected.
  session().injections().clear();
  failEval("WIndowInfo( 4101, 3)", "refused");
  failEval("WindowID( 3)", "refused");
  // On a refusal each member returns 0 instead of throwing, and logs one line in call order in the
  // form "Error from get <member> <refusal text>".
  EXPECT_EQ(mapper->wintype(4101), 0);
  EXPECT_EQ(mapper->windowID(3), 0);
  EXPECT_EQ(logTexts(),
            (Strings{"Error from get wintype refused", "Error from get windowID refused"}));
}

TEST_F(MapperMembers, TitleOfAWindowMapInfoHasNotIsEmptyWithoutAskingIt) {
  // Zero in gMapWin stands for no edited map.
  state.gMapWin = 0;
  EXPECT_EQ(mapper->titletext(), "");
  EXPECT_EQ(evals(), Strings{});  // windowexists asks nothing for window 0
}

// The injected answers describe two windows, 4101 and 4105; titletext with no argument gives the
// edited window's title, and with 4105 it gives that window's.
TEST_F(MapperMembers, TitleOfTheEditedOrAGivenWindow) {
  answer("NumWindows()", "2");
  answer("windowinfo( 1, 13)", "4101");
  answer("windowinfo( 2, 13)", "4105");
  answer("WindowInfo( 4101, 1)", "States Map");
  answer("WindowInfo( 4105, 1)", "Layout");
  EXPECT_EQ(mapper->get("titletext").toString(), "States Map");
  EXPECT_EQ(mapper->titletext(4105), "Layout");
}

TEST_F(MapperMembers, EarlierBuildAsksTheEditedWindowsTitleDirectly) {
  // Under the TessalyX build titletext ignores its argument: one Eval asks for kWindow's title,
  // and FrameCount and windowID raise platform::Error instead of asking.
  platform::App::setBuild(platform::Build::TessalyX);
  answer("WindowInfo( 4101, 1)", "States Map");
  EXPECT_EQ(mapper->titletext(4105), "States Map");
  EXPECT_EQ(evals(), Strings{"WindowInfo( 4101, 1)"});
  EXPECT_THROW(mapper->get("FrameCount"), platform::Error);
  EXPECT_THROW(mapper->get("windowID"), platform::Error);
}

TEST_F(MapperMembers, ZoomAndUnitOfTheEditedMap) {
  // The zoom answer carries a leading space and still reads as 12.5.
  answer("mapperinfo( 4101, 1)", " 12.5");
  answer("mapperinfo( 4101, 12)", "km");
  EXPECT_DOUBLE_EQ(mapper->zoom(), 12.5);
  EXPECT_EQ(mapper->get("mapunit").toString(), "km");
  session().injections().clear();
  failEval("mapperinfo( 4101, 1)", "refused");
  failEval("mapperinfo( 4101, 12)", "refused");
  EXPECT_DOUBLE_EQ(mapper->zoom(), 0);
  EXPECT_EQ(mapper->mapunit(), "");
  // Under the default build only the zoom refusal is logged; mapunit returns an empty string
  // silently.
  EXPECT_EQ(logTexts(), Strings{"Error from get zoom refused"});
}

TEST_F(MapperMembers, EarlierBuildLogsTheUnitFailure) {
  // Under TessalyX the same mapunit refusal does write its log line.
  platform::App::setBuild(platform::Build::TessalyX);
  failEval("mapperinfo( 4101, 12)", "refused");
  EXPECT_EQ(mapper->mapunit(), "");
  EXPECT_EQ(logTexts(), Strings{"Error from get mapunit refused"});
}

TEST_F(MapperMembers, UnitLetQuotesTheUnitAndLogsItsRefusal) {
  // The statement has two spaces before 4101 and the unit in double quotes; letting mapunit logs
  // the refusal as "Error from let mapunit <text>" and does not throw.
  failDo("set map window  4101 distance units \"km\"", "refused");
  mapper->let("mapunit", Variant("km"));
  EXPECT_EQ(dos(), Strings{"set map window  4101 distance units \"km\""});
  EXPECT_EQ(logTexts(), Strings{"Error from let mapunit refused"});
}

// The answer "T" makes table 7 mappable, while table 0 sends nothing, since the transcript holds
// only the two Evals for table 7.
TEST_F(MapperMembers, TableNameAndMappable) {
  answer("tableinfo( 7, 1)", "Roads");
  answer("tableinfo( 7, 5)", "T");
  EXPECT_EQ(mapper->tablename(7), "Roads");
  EXPECT_TRUE(mapper->TableMappable(7));
  EXPECT_FALSE(mapper->TableMappable(0));
  EXPECT_EQ(evals(), (Strings{"tableinfo( 7, 1)", "tableinfo( 7, 5)"}));
}

TEST_F(MapperMembers, MappableByNameAsksForTheNumberOfAnOpenTableOnly) {
  answer("NumTables()", "1");
  answer("Tableinfo( 1, 1)", "Roads");
  answer("TableInfo(Roads, 2)", "1");
  answer("tableinfo( 1, 5)", "T");
  // A table number of 0 with a name makes the lookup go by name: the answers give one open table,
  // Roads, with number 1.
  const Variant byName[] = {Variant(int16_t{0}), Variant("Roads")};
  EXPECT_TRUE(mapper->get("TableMappable", byName).toBool());
  // Clearing the transcript confines the check below to the Evals of the "Lakes" call.
  clearTranscript();
  EXPECT_FALSE(mapper->TableMappable(0, "Lakes"));
  // rfind with position 0 is a starts-with test: no Eval may begin with lower-case "tableinfo(",
  // the form used to ask whether a numbered table is mappable.
  for (const std::string& e : evals()) EXPECT_NE(e.rfind("tableinfo(", 0), 0u) << e;
}

TEST_F(MapperMembers, FrameCountWithoutATableSendsNothing) {
  // With gFrameTable unset, FrameCount returns 0 without sending a Do or an Eval.
  EXPECT_EQ(mapper->FrameCount(), 0);
  EXPECT_TRUE(dos().empty());
  EXPECT_TRUE(evals().empty());
}

TEST_F(MapperMembers, FrameCountSelectsTheLayoutsObjects) {
  state.gFrameTable = "Layout1";
  // The refusal is injected for every attempt, so each retry fails too.
  failDo("Select obj from Layout1 into ~vqtemp noselect", "refused");
  EXPECT_EQ(mapper->FrameCount(), 0);
  // The select runs five times; the fifth failure is logged once.
  EXPECT_EQ(dos(), Strings(5, "Select obj from Layout1 into ~vqtemp noselect"));
  // The log line quotes the table name in single quotes before the refusal text.
  EXPECT_EQ(logTexts(), Strings{"Error from get FrameCount 'Layout1' refused"});
}

TEST_F(MapperMembers, MapXMembersMapInfoHasNotRaise438) {
  // These members raise platform::Error rather than sending anything.
  EXPECT_THROW(mapper->setZoom(10), platform::Error);
  EXPECT_THROW(mapper->mapUnit(), platform::Error);
  EXPECT_THROW(mapper->get("CenterX"), platform::Error);
}

TEST_F(MapperMembers, LineStyleReadsThePatternOfGCurLayersOverrideLine) {
  state.gClickedLayer = 3;  // not used: LineStyle addresses gCurLayer itself
  // The expression embeds kWindow 4101 and gCurLayer, which is kLayer 2.
  answer("Styleattr(LayerInfo( 4101, 2, 10), 2)", "5");
  EXPECT_EQ(style->get("LineStyle").toInteger(), 5);
  session().injections().clear();
  failEval("Styleattr(LayerInfo( 4101, 2, 10), 2)", "refused");
  // Unlike the Mapper getters, the style getter throws on a refusal instead of returning 0;
  // LineColor and a let of LineStyle throw as well.
  EXPECT_THROW(style->lineStyle(), platform::Error);
  EXPECT_THROW(style->get("LineColor"), platform::Error);
  EXPECT_THROW(style->setLineStyle(2), platform::Error);
}

}  // namespace
}  // namespace tessaly::testing
