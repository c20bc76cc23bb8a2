// MIProps' row members before anything reaches the table: a typed value refused by its
// column's type sends nothing, and each member's statements and failure reports when MapInfo
// refuses them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/state.h"
#include "model_test.h"

namespace tessaly::testing {
namespace {

using Strings = std::vector<std::string>;

class RowChecks : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    // gColTips 1 to 9 give each column's type text, which the refusal messages quote; gBrowseTable
    // names the table used in the select statements.
    state.gGridKind = 1099;
    state.gBrowseTable = "States";
    state.gColTips[1] = "Char( 24)";
    state.gColTips[2] = "Smallint";
    state.gColTips[3] = "Integer";
    state.gColTips[4] = "Decimal( 10, 1)";
    state.gColTips[5] = "Float";
    state.gColTips[6] = "Date";
    state.gColTips[7] = "Logical";
    state.gColTips[8] = "Graphic";
    state.gColTips[9] = "LargeInt";
  }

  // TableValue for row 17 of column col; answers invalidcellvalue.
  bool store(int32_t col, std::string& value) {
    // letTableValue reports through the invalid out-flag, and value is passed by reference, since
    // the member may rewrite it.
    bool invalid = false;
    props->letTableValue(17, col, invalid, value);
    return invalid;
  }
};

// One refused value: its column, the text, and the message box text expected.
struct Refusal {
  int32_t col;
  std::string value;
  std::string message;
};

void PrintTo(const Refusal& c, std::ostream* os) {
  *os << "column " << c.col << " \"" << c.value << "\"";
}

class TypedValueRefusals : public RowChecks, public ::testing::WithParamInterface<Refusal> {};

TEST_P(TypedValueRefusals, AreToldAndSendNothing) {
  std::string value = GetParam().value;
  // An "ok" answer is queued for the one message box; the refusal must show exactly that message
  // and send neither Do nor Eval.
  expectMessage();
  EXPECT_TRUE(store(GetParam().col, value));
  EXPECT_EQ(messages(), Strings{GetParam().message});
  EXPECT_TRUE(dos().empty());
  EXPECT_TRUE(evals().empty());
}

// Smallint refuses 32768 and -32768, as its limit is 32767 either way; "12.0" is not a whole
// number; dates must be real days; LargeInt refuses a fraction.
INSTANTIATE_TEST_SUITE_P(
    Values, TypedValueRefusals,
    ::testing::Values(Refusal{2, "32768", "The maximum absolute value of a smallint is 32767"},
                      Refusal{2, "-32768", "The maximum absolute value of a smallint is 32767"},
                      Refusal{2, "12.0", "A whole number is required for field of type Smallint"},
                      Refusal{2, "twelve", "A whole number is required for field of type Smallint"},
                      Refusal{3, "1.5", "A whole number is required for field of type Integer"},
                      Refusal{3, "1,500", "A whole number is required for field of type Integer"},
                      Refusal{4, "1.5.1", "A number is required for field of type Decimal( 10, 1)"},
                      Refusal{5, "12abc", "A number is required for field of type Float"},
                      Refusal{6, "31/02/2020", "A legitimate date format is required"},
                      Refusal{6, "20200230", "A legitimate date format is required"},
                      Refusal{7, "yes",
                              "A 'true' or 'false' is required for field of type Logical"},
                      Refusal{9, "12.5", "A whole number is required for field of type LargeInt"},
                      Refusal{9, "many", "A whole number is required for field of type LargeInt"}));

// The refused logical value is upper-cased in place, so "yes" comes back as "YES".
TEST_F(RowChecks, RefusedLogicalComesBackUpperCased) {
  std::string value = "yes";
  expectMessage();
  EXPECT_TRUE(store(7, value));
  EXPECT_EQ(value, "YES");
}

TEST_F(RowChecks, ColumnWithoutAWidthFailsBeforeSending) {
  std::string value = "x";
  // Column 8, Graphic, fails with a log line and no message box, and nothing is sent.
  EXPECT_TRUE(store(8, value));
  EXPECT_EQ(logTexts(), Strings{"TableValue:Invalid procedure call or argument"});
  EXPECT_TRUE(dos().empty());
}

TEST_F(RowChecks, AcceptedValueSelectsItsRowAndReportsARefusedSelect) {
  // The bounds 32767 and -32767 pass as Smallint, 70000 as Integer, "1e3" as Float and "t" as
  // Logical.
  for (const auto& [col, text] : std::vector<std::pair<int32_t, std::string>>{
           {2, "32767"}, {2, "-32767"}, {3, "70000"}, {5, "1e3"}, {6, "19990105"}, {7, "t"}}) {
    // Each value's transcript is cleared and checked on its own; every value reaches the row
    // select, and its refusal still makes store return true.
    clearTranscript();
    failDo("Select * from States where rowid =  17  into ~vqtemp", "refused");
    std::string value = text;
    EXPECT_TRUE(store(col, value)) << text;
    EXPECT_EQ(dos(), Strings{"Select * from States where rowid =  17  into ~vqtemp"}) << text;
  }
  // No message box is shown for a refused select; the six values give six identical log lines.
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(logTexts(), Strings(6, "TableValue:refused"));
}

TEST_F(RowChecks, AppendAndDeleteReportTheirRefusal) {
  failDo("Insert into States (Col1) Values (\"\")", "refused");
  failDo("Select * from States where rowid =  4  into ~vqtemp", "refused");
  EXPECT_FALSE(props->AppendTableRow());
  EXPECT_FALSE(props->DeleteTableRow(4));
  // Each member returns false and logs its own name joined directly to the refusal text, with no
  // separator.
  EXPECT_EQ(logTexts(), (Strings{"AppendTableRowrefused", "DeleteTableRowrefused"}));
}

TEST_F(RowChecks, IsRowDeletedOfAPackedTableAsksNothing) {
  // A true packed flag makes IsRowDeleted answer false at once, without selecting.
  EXPECT_FALSE(props->IsRowDeleted(4, true));
  EXPECT_TRUE(dos().empty());
  EXPECT_TRUE(evals().empty());
}

// The select left the ready flag cleared after a failure, and replaced the user's selection
// on every call: it selects with noselect now.
TEST_F(RowChecks, IsRowDeletedSelectsWithoutSelectingAndGivesTheReadyFlagBack) {
  // The flag starts true, so the final check shows the failure path gives it back unchanged.
  state.gGridReady = true;
  failDo("Select * from States where rowid =  4  into ~vqtemp noselect", "refused");
  const platform::Variant args[] = {platform::Variant(int32_t{4}), platform::Variant(false)};
  EXPECT_FALSE(props->get("IsRowDeleted", args).toBool());
  EXPECT_EQ(dos(), Strings{"Select * from States where rowid =  4  into ~vqtemp noselect"});
  EXPECT_EQ(logTexts(), Strings{"IsRowDeletedrefused"});
  EXPECT_TRUE(state.gGridReady);
}

class InsertRow : public RowChecks {
 protected:
  // istablemapped finds States as layer 1 of map window 4101.
  void mapped() {
    // These answers let the mapped check find States as layer 1 of window 4101, whose title is
    // "States Map".
    answer("Numwindows()", "1");
    answer("WindowInfo( 1, 13)", "4101");
    answer("WIndowInfo( 4101, 3)", "1");
    answer("Mapperinfo( 4101, 9)", "1");
    answer("LayerInfo( 4101, 0, 1)", "Cosmetic1");
    answer("LayerInfo( 4101, 1, 1)", "States");
    answer("WindowInfo( 1, 1)", "States Map");
  }
};

// The insert saves and packs the table: the user is asked every time and told what the save and
// the pack do to the table's edits and deleted rows; a mapped table is asked in the fixed words
// about its map, whole and first, the maps it leaves and the save told after them.
TEST_F(InsertRow, AsksEveryTimeAndNoSendsNothing) {
  // The save-and-pack warning shown before every insert.
  const std::string saves =
      "Inserting a row saves table States and packs it:\r\nits unsaved edits will be saved and "
      "its deleted rows removed for good.";
  const std::string proceed = "Do you wish to continue with the insert?";
  // The first call runs unmapped and the second after mapped(); both are answered "no", return
  // false and send no Do.
  expectMessage("no");
  EXPECT_FALSE(props->InsertTableRow(1));
  mapped();
  expectMessage("no");
  EXPECT_FALSE(props->InsertTableRow(1));
  // The mapped message leads with the map warning and the question, then names the map, then
  // repeats the save warning.
  EXPECT_EQ(messages(), (Strings{saves + "\r\n" + proceed,
                                 "Table States is mapped.\r\nInserting a row requires a table pack "
                                 "which will drop the table from the map. \r\n" +
                                     proceed + "\r\nThe pack drops it from the map \"States Map\"." +
                                     "\r\n" + saves}));
  EXPECT_TRUE(dos().empty());
}

TEST_F(InsertRow, FailureTellsTheUserAndTurnsTheProgressBarsBackOn) {
  failDo("Select * from States where rowid >=  3  into ~vqtemp noselect", "refused");
  // "yes" confirms the insert and "ok" dismisses the failure message, in that order.
  expectMessage("yes");
  expectMessage();
  EXPECT_FALSE(props->InsertTableRow(3));
  // Progress bars are turned off before the select and back on after it fails.
  EXPECT_EQ(dos(), (Strings{"set progressbars off",
                            "Select * from States where rowid >=  3  into ~vqtemp noselect",
                            "set progressbars on"}));
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_EQ(messages().back(),
            "Row insert abandoned: refused\r\nTable States is as it was before this insert.");
  const Strings log = logTexts();
  ASSERT_FALSE(log.empty());
  // The log's last line joins the member name and the refusal text.
  EXPECT_EQ(log.back(), "InsertTableRowrefused");
}

}  // namespace
}  // namespace tessaly::testing
