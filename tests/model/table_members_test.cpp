// MIProps' table and column members: how each names its table (quoted name, number in the
// signed form, number without its blank), what it makes of MapInfo's answers, the statements of
// the table-state Lets, and the grid kinds in which a member asks nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/state.h"
#include "model_test.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/os/files.h"

namespace tessaly::testing {
namespace {

using platform::Variant;
using Strings = std::vector<std::string>;

// In SetUp every test in this fixture answers this expression with "States", so members called
// without a table argument name the quoted "States". A test that clears the injections has to
// answer it again.
const std::string kLayerName = "LayerInfo( 4101, 2, 1)";

class TableMembers : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    answer(kLayerName, "States");  // the current table in the layer grid
  }
};

// A leading blank, as in " 12.5", still reads as 12.5. A non-numeric answer such as "garbage"
// turns MaxY into 0 and does not throw. Reading MaxX through get("MaxX") gives the same result as
// the typed getters.
TEST_F(TableMembers, BoundsInTheLayerGridAreTheTablesBounds) {
  answer("TableInfo(\"States\", 20)", " 12.5");
  answer("TableInfo(\"States\", 21)", "-33");
  answer("TableInfo(\"States\", 22)", "151.25");
  answer("TableInfo(\"States\", 23)", "garbage");
  EXPECT_FLOAT_EQ(props->MinX(), 12.5f);
  EXPECT_FLOAT_EQ(props->MinY(), -33.0f);
  EXPECT_FLOAT_EQ(props->get("MaxX").toSingle(), 151.25f);
  EXPECT_FLOAT_EQ(props->MaxY(), 0.0f);
}

// With grid kind 1099 and a fetched row, MinX comes from the row object in ~vqtemp, formatted to
// six decimals. Under kind 3, MaxY is 0. The evals check shows that only the one expression was
// asked, not even the layer name, and dos() shows that no statement was run.
TEST_F(TableMembers, BoundsInATableGridAreTheRowObjectsAndInALayoutGridZero) {
  state.gGridKind = 1099;
  state.gRowFetched = true;
  answer("format$(ObjectGeography(~vqtemp.obj,  1),\"###.######\")", "150.25");
  EXPECT_FLOAT_EQ(props->MinX(), 150.25f);
  state.gGridKind = 3;
  EXPECT_FLOAT_EQ(props->MaxY(), 0.0f);
  EXPECT_EQ(evals(), Strings{"format$(ObjectGeography(~vqtemp.obj,  1),\"###.######\")"});
  EXPECT_TRUE(dos().empty());
}

// A failed read returns 0 and logs one line per failure. The line names the member as spelled in
// the log (Minx, maxy), then the quoted table and the refusal text.
TEST_F(TableMembers, BoundsFailureLogsTheTableRead) {
  failEval("TableInfo(\"States\", 20)", "refused");
  failEval("TableInfo(\"States\", 23)", "refused");
  EXPECT_FLOAT_EQ(props->MinX(), 0.0f);
  EXPECT_FLOAT_EQ(props->MaxY(), 0.0f);
  EXPECT_EQ(logTexts(), (Strings{"Error from get Minx 'States' refused",
                                 "Error from get maxy 'States' refused"}));
}

// Degtokm reads the km length of one degree of longitude at latitude 33 south from a Distance
// expression.
TEST_F(TableMembers, DegreeLengthAndFrontWindow) {
  answer("Distance(150, -33, 151, -33, \"km\")", "93.3");
  answer("Frontwindow()", "4101");
  EXPECT_FLOAT_EQ(props->Degtokm(), 93.3f);
  EXPECT_EQ(props->get("Frontwindow").toLong(), 4101);
  // Clearing the injections drops the scripted answer, so the failure can take its place. A failed
  // Frontwindow read gives 0 and a log line that names no table.
  session().injections().clear();
  failEval("Frontwindow()", "refused");
  EXPECT_EQ(props->Frontwindow(), 0);
  EXPECT_EQ(logTexts(), Strings{"Error from get Frontwindow refused"});
}

// With no argument, Edited asks about the layer's table. Given "Roads", it asks that table
// directly, so the layer expression appears once, before the States query only.
TEST_F(TableMembers, EditedNamesTheGivenOrTheCurrentTable) {
  answer("TableInfo(\"States\", 9)", "T");
  answer("TableInfo(\"Roads\", 9)", "F");
  EXPECT_TRUE(props->Edited());
  const Variant roads[] = {Variant("Roads")};
  EXPECT_FALSE(props->get("Edited", roads).toBool());
  EXPECT_EQ(evals(), (Strings{kLayerName, "TableInfo(\"States\", 9)", "TableInfo(\"Roads\", 9)"}));
}

// Grid kind 3 answers false before any expression is evaluated, including the layer name.
TEST_F(TableMembers, EditedInALayoutGridIsFalseWithoutAsking) {
  state.gGridKind = 3;
  EXPECT_FALSE(props->Edited());
  EXPECT_TRUE(evals().empty());
}

// FieldCount(7) writes the number with a leading blank, while tablename and tablepath write it
// plain. No table-number call asks the layer expression; it appears only for the argument-less
// FieldCount.
TEST_F(TableMembers, NumberedTablesCarryTheSignedNumberButNameAndPathThePlainOne) {
  answer("TableInfo( 7, 4)", "6");
  answer("TableInfo(7, 1)", "Roads");
  answer("TableInfo(7, 19)", "/data/Roads.TAB");
  answer("TableInfo(\"States\", 4)", "5");
  EXPECT_EQ(props->FieldCount(7), 6);
  EXPECT_EQ(props->FieldCount(), 5);
  EXPECT_EQ(props->tablename(7), "Roads");
  EXPECT_EQ(props->tablepath(7), "/data/Roads.TAB");
  EXPECT_EQ(evals(), (Strings{"TableInfo( 7, 4)", kLayerName, "TableInfo(\"States\", 4)",
                              "TableInfo(7, 1)", "TableInfo(7, 19)"}));
}

// The column is named "Col" plus its number, with no blank. The table is the quoted current name
// or, given 7, the number with its leading blank.
TEST_F(TableMembers, ColumnNamesNameTheColumnWithoutItsBlank) {
  answer("ColumnInfo(\"States\",\"Col3\", 1)", "Population");
  answer("ColumnInfo( 7,\"Col2\", 1)", "Class");
  const Variant third[] = {Variant(int16_t{3})};
  EXPECT_EQ(props->get("colname", third).toString(), "Population");
  EXPECT_EQ(props->colname(2, 7), "Class");
}

// Layer type 2 makes FieldName empty after only the layer type query. After clearing, the layer
// name must be answered again before type 0 lets the column be asked.
TEST_F(TableMembers, FieldNameOfANonNormalLayerIsEmptyWithoutAskingTheColumn) {
  answer("LayerInfo( 4101, 2, 24)", "2");
  EXPECT_EQ(props->FieldName(3), "");
  EXPECT_EQ(evals(), Strings{"LayerInfo( 4101, 2, 24)"});
  session().injections().clear();
  answer(kLayerName, "States");
  answer("LayerInfo( 4101, 2, 24)", "0");
  answer("ColumnInfo(\"States\",\"Col3\", 1)", "Population");
  EXPECT_EQ(props->FieldName(3), "Population");
}

// One column type code as the evaluator answers it, and the text ColType should build from it.
struct ColumnTypeCase {
  std::string code;
  std::string type;
};

// Derives from TableMembers, so the SetUp answer for the layer name holds for each parameter.
class ColumnTypes : public TableMembers, public ::testing::WithParamInterface<ColumnTypeCase> {};

// Width 10 and 2 decimals are answered for every code. Only the texts for codes 1 and 2 use them,
// as "Char( 10)" and "Decimal( 10, 2)", with a blank before each number.
TEST_P(ColumnTypes, TextOfTheColumnTypeCode) {
  answer("ColumnInfo(\"States\",\"Col2\", 3)", GetParam().code);
  answer("ColumnInfo(\"States\",\"Col2\", 4)", "10");
  answer("ColumnInfo(\"States\",\"Col2\", 5)", "2");
  EXPECT_EQ(props->ColType(2), GetParam().type);
}

// Codes 10 and 36 lie outside the named codes and give an empty text.
INSTANTIATE_TEST_SUITE_P(
    Codes, ColumnTypes,
    ::testing::Values(ColumnTypeCase{"1", "Char( 10)"}, ColumnTypeCase{"2", "Decimal( 10, 2)"},
                      ColumnTypeCase{"3", "Float"}, ColumnTypeCase{"4", "Integer"},
                      ColumnTypeCase{"5", "Smallint"}, ColumnTypeCase{"6", "Date"},
                      ColumnTypeCase{"7", "Logical"}, ColumnTypeCase{"8", "Graphic"},
                      ColumnTypeCase{"9", "LargeInt"}, ColumnTypeCase{"37", "Time"},
                      ColumnTypeCase{"38", "DateTime"}, ColumnTypeCase{"10", ""},
                      ColumnTypeCase{"36", ""}));

// A non-numeric answer and an empty answer both count as a type mismatch. The member logs it and
// returns "" or 0.
TEST_F(TableMembers, ColumnAnswersThatAreNoNumberAreFailures) {
  answer("ColumnInfo(\"States\",\"Col2\", 3)", "garbage");
  answer("ColumnInfo(\"States\",\"Col2\", 4)", "");
  EXPECT_EQ(props->ColType(2), "");
  EXPECT_EQ(props->ColWidth(2), 0);
  EXPECT_EQ(logTexts(), (Strings{"Error from get ColType Type mismatch",
                                 "Error from get ColWidth Type mismatch"}));
}

// With argument 3, coordsys returns empty before asking anything. Without an argument, it returns
// the current table's answer unchanged.
TEST_F(TableMembers, CoordSysOfAThematicLayerIsEmptyWithoutAsking) {
  EXPECT_EQ(props->coordsys(3), "");
  EXPECT_TRUE(evals().empty());
  answer("TableInfo(\"States\", 29)", "CoordSys Earth Projection 1, 104");
  EXPECT_EQ(props->coordsys(), "CoordSys Earth Projection 1, 104");
}

// Edited answers T here, so the Let sends no set table statement and shows no message.
TEST_F(TableMembers, FasteditLetLeavesATableWithUnsavedEditsAlone) {
  answer("TableInfo(\"States\", 9)", "T");
  props->letFastedit(true);
  EXPECT_TRUE(dos().empty());
  EXPECT_TRUE(messages().empty());
}

// Each failDo is paired with one expectMessage, hence three. The statements keep their exact
// spelling, including the trailing blank after Readonly. The fastedit message carries only the
// refusal; the undo and readonly messages add a carriage return and the table name.
TEST_F(TableMembers, TableStateLetsShowTheirRefusal) {
  answer("TableInfo(\"States\", 9)", "F");
  failDo("set table \"States\" Fastedit on", "refused");
  failDo("set table \"States\" Undo Off", "refused");
  failDo("set table \"States\" Readonly ", "refused");
  for (int i = 0; i < 3; ++i) expectMessage();
  props->let("Fastedit", Variant(true));
  props->let("Undo", Variant(false));
  props->let("Readonly", Variant(true));
  EXPECT_EQ(dos(), (Strings{"set table \"States\" Fastedit on", "set table \"States\" Undo Off",
                            "set table \"States\" Readonly "}));
  EXPECT_EQ(messages(),
            (Strings{"fastedit: refused", "undo: refused\rStates", "readonly: refused\rStates"}));
}

// Setting Readonly to false runs no statement and asks nothing, not even the layer name.
TEST_F(TableMembers, ReadonlyLetFalseSendsNothing) {
  props->letReadonly(false);
  EXPECT_TRUE(dos().empty());
  EXPECT_TRUE(evals().empty());
}

// Codes 10 and 11 answer Fastedit and Undo. When both reads fail each member gives false, but only
// the Undo failure leaves a log line.
TEST_F(TableMembers, TableStateGets) {
  answer("TableInfo(\"States\", 10)", "T");
  answer("TableInfo(\"States\", 11)", "F");
  EXPECT_TRUE(props->Fastedit());
  EXPECT_FALSE(props->Undo());
  session().injections().clear();
  answer(kLayerName, "States");
  failEval("TableInfo(\"States\", 10)", "refused");
  failEval("TableInfo(\"States\", 11)", "refused");
  EXPECT_FALSE(props->Fastedit());
  EXPECT_FALSE(props->Undo());
  EXPECT_EQ(logTexts(), Strings{"Error from get undo refused"});
}

// The table name from the layer expression is quoted as given. A T for code 6 decides the result
// with no further query.
TEST_F(TableMembers, ReadonlyOfTheCosmeticLayerAsksByItsQuotedName) {
  session().injections().clear();
  answer(kLayerName, "Cosmetic1");
  answer("TableInfo(\"Cosmetic1\", 6)", "T");
  EXPECT_TRUE(props->Readonly());
  EXPECT_EQ(evals(), (Strings{kLayerName, "TableInfo(\"Cosmetic1\", 6)"}));
}

// The layer's table number is asked first, then used without a blank for codes 6 and 16. With both
// answered F the result is true, and no path is read.
TEST_F(TableMembers, ReadonlyFollowsMapInfoThenTheUserEditFlag) {
  answer("TableInfo(\"States\", 2)", "7");
  answer("TableInfo(7, 6)", "F");
  answer("TableInfo(7, 16)", "F");
  EXPECT_TRUE(props->Readonly());
  EXPECT_EQ(evals(), (Strings{kLayerName, "TableInfo(\"States\", 2)", "TableInfo(7, 6)",
                              "TableInfo(7, 16)"}));
}

// Here codes 6 and 16 answer F and T, so the result rests on the file at the code 19 path. Flagged
// read-only by the OS, it gives true; cleared, it gives false.
TEST_F(TableMembers, ReadonlyIsTrueForAReadOnlyTableFileThatMapInfoCallsWritable) {
  const std::string path = (folder() / "States.TAB").string();
  // A real file must exist for setReadOnly to change its attribute.
  std::ofstream(path) << "!table\n";
  platform::os::setReadOnly(path, true);
  answer("TableInfo( 7, 6)", "F");
  answer("TableInfo( 7, 16)", "T");
  answer("TableInfo(7, 19)", path);
  EXPECT_TRUE(props->Readonly(7));
  platform::os::setReadOnly(path, false);
  EXPECT_FALSE(props->Readonly(7));
}

// An empty first argument with "~vqtemp" second names the table bare and unquoted. A number uses
// the blank form. No argument uses the quoted current name, after the layer type 0 check.
TEST_F(TableMembers, RowCountNamesItsTableThreeWays) {
  answer("TableInfo(~vqtemp, 8)", "1");
  answer("TableInfo( 7, 8)", "12");
  answer("TableInfo(\"States\", 8)", "6");
  answer("LayerInfo( 4101, 2, 24)", "0");
  const Variant temp[] = {Variant(), Variant("~vqtemp")};
  EXPECT_EQ(props->get("count", temp).toLong(), 1);
  EXPECT_EQ(props->count(7), 12);
  EXPECT_EQ(props->count(), 6);
}

// Layer type 3 gives 0 rows and no seamless flag. Each member asks only the layer type, so that
// query appears twice.
TEST_F(TableMembers, RowCountOfAThematicLayerIsZeroWithoutAsking) {
  answer("LayerInfo( 4101, 2, 24)", "3");
  EXPECT_EQ(props->count(), 0);
  EXPECT_FALSE(props->seamless());
  EXPECT_EQ(evals(), (Strings{"LayerInfo( 4101, 2, 24)", "LayerInfo( 4101, 2, 24)"}));
}

// A non-numeric row count such as "lots" yields 0.
TEST_F(TableMembers, SeamlessAndGarbageCount) {
  answer("TableInfo( 7, 24)", "T");
  answer("TableInfo( 7, 8)", "lots");
  EXPECT_TRUE(props->seamless(7));
  EXPECT_EQ(props->count(7), 0);
}

// The default grid kind asks the layer expression. Kind 1099 returns gBrowseTable without asking,
// and kind 3 returns empty, so there is one query in all.
TEST_F(TableMembers, NameDependsOnTheGridKind) {
  EXPECT_EQ(props->Name(), "States");
  state.gGridKind = 1099;
  state.gBrowseTable = "Roads";
  EXPECT_EQ(props->name(), "Roads");
  state.gGridKind = 3;
  EXPECT_EQ(props->get("Name").toString(), "");
  EXPECT_EQ(evals(), Strings{kLayerName});
}

// In kind 1099, tableid walks Tableinfo(n, 1) from 1 up to NumTables() and stops at the first name
// that matches regardless of case, so the third table is never asked. Under kind 1 it returns 0
// and adds no query.
TEST_F(TableMembers, TableIdFindsTheFirstNameWithoutRegardToCase) {
  state.gGridKind = 1099;
  answer("NumTables()", "3");
  answer("Tableinfo( 1, 1)", "Roads");
  answer("Tableinfo( 2, 1)", "states");
  answer("Tableinfo( 3, 1)", "STATES");
  const Variant states[] = {Variant("States")};
  EXPECT_EQ(props->get("tableid", states).toLong(), 2);
  EXPECT_EQ(evals(), (Strings{"NumTables()", "Tableinfo( 1, 1)", "Tableinfo( 2, 1)"}));
  state.gGridKind = 1;
  EXPECT_EQ(props->tableid("States"), 0);
  EXPECT_EQ(evals().size(), 3u);
}

// In the TessalyX build, Edited and FieldCount ignore their argument and ask about the layer's
// table. Each listed member raises platform::Error with number 438 instead of answering.
TEST_F(TableMembers, EarlierBuildNamesTheLayersTableAndKnowsFewerMembers) {
  platform::App::setBuild(platform::Build::TessalyX);
  answer("TableInfo(\"States\", 9)", "T");
  answer("TableInfo(\"States\", 4)", "5");
  EXPECT_TRUE(props->Edited("Roads"));
  EXPECT_EQ(props->FieldCount(7), 5);
  failDo("set table \"States\" Fastedit on", "refused");
  expectMessage();
  props->letFastedit(true);  // sent although the table has unsaved edits
  EXPECT_EQ(dos(), Strings{"set table \"States\" Fastedit on"});
  for (const char* member : {"colname", "ColType", "seamless", "tableid", "tablepath", "frametype",
                             "SelectionRows", "AppendTableRow"}) {
    try {
      props->get(member);
      ADD_FAILURE() << member << " answered";
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.number(), 438) << member;
    }
  }
}

// In this build a failed layer read is not logged; Name throws platform::Error.
TEST_F(TableMembers, EarlierBuildNameHasNoTrap) {
  platform::App::setBuild(platform::Build::TessalyX);
  session().injections().clear();
  failEval(kLayerName, "refused");
  EXPECT_THROW(props->Name(), platform::Error);
}

}  // namespace
}  // namespace tessaly::testing
