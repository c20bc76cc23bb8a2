// Row editing on the sample table States and on a table holding one column of each type: typed
// values stored or refused, appended, inserted and deleted rows, as MapInfo then holds them.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "core/state.h"
#include "model_test.h"

namespace tessaly::testing {
namespace {

using Strings = std::vector<std::string>;

class SampleRows : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    openSamples(false);
    browse("States");
    clearTranscript();
  }

  // The table grid of a table: its column names and type texts as the grid keeps them.
  void browse(const std::string& table) {
    state.gGridKind = 1099;
    state.gBrowseTable = table;
    const int16_t columns = props->FieldCount();
    if (state.gColNames.size() <= static_cast<size_t>(columns))
      state.gColNames.resize(static_cast<size_t>(columns) + 1);
    for (int16_t c = 1; c <= columns; ++c) {
      state.gColTips[c] = props->ColType(c);
      state.gColNames[c] = props->colname(c, 0);
    }
  }

  // A table "Kinds" with one row and a column of each type.
  void kindsTable() {
    run("Create Table Kinds (Code Char(5), Small SmallInt, Whole Integer, Amount Decimal(10,2), "
        "Ratio Float, Day Date, Flag Logical, Big LargeInt, Clock Time, Stamp DateTime) File \"" +
        (folder() / "data" / "Kinds").string() + "\"");
    run("Insert into Kinds (Code) Values (\"a\")");
    browse("Kinds");
    clearTranscript();
  }

  // TableValue: stores value into column col of row; answers invalidcellvalue.
  bool store(int32_t row, int32_t col, std::string& value) {
    bool invalid = false;
    props->letTableValue(row, col, invalid, value);
    return invalid;
  }

  std::string cell(const std::string& table, int32_t row, int32_t col) {
    run("Fetch rec " + std::to_string(row) + " from " + table);
    return ask(table + ".Col" + std::to_string(col));
  }
  int32_t rows(const std::string& table) { return std::stoi(ask("TableInfo(" + table + ", 8)")); }
};

struct Stored {
  int32_t col;
  std::string typed;
  std::string held;  // as MapInfo answers it afterwards
};

void PrintTo(const Stored& c, std::ostream* os) {
  *os << "column " << c.col << " \"" << c.typed << "\"";
}

class TypedValues : public SampleRows, public ::testing::WithParamInterface<Stored> {};

// A value MapInfo holds otherwise than it was sent (a number with its column's decimals, a
// date as MapInfo writes it) comes back for the grid to show.
TEST_P(TypedValues, AreStoredThroughTheStringVariable) {
  kindsTable();
  std::string value = GetParam().typed;
  state.gLastEditValue = "before";
  const bool shownAgain = store(1, GetParam().col, value);
  EXPECT_EQ(cell("Kinds", 1, GetParam().col), GetParam().held);
  EXPECT_EQ(shownAgain, GetParam().held != value);
  EXPECT_EQ(state.gLastEditValue, shownAgain ? GetParam().held : "before");
  EXPECT_EQ(
      dos(),
      (Strings{"Select * from Kinds where rowid =  1  into ~vqtemp", "tstr = \"" + value + "\"",
               "Update ~vqTemp set " + state.gColNames[GetParam().col] + " = tstr",
               "Fetch first from ~vqTemp"}));
  EXPECT_TRUE(messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, TypedValues,
                         ::testing::Values(Stored{1, "abc", "abc"}, Stored{2, "32767", "32767"},
                                           Stored{2, "-32767", "-32767"},
                                           Stored{3, "70000", "70000"}, Stored{4, "12.5", "12.50"},
                                           Stored{4, "1.2345", "1.23"}, Stored{4, "-3.00", "-3.00"},
                                           Stored{5, "1e3", "1000"},
                                           Stored{6, "1999-01-05", "19990105"},
                                           Stored{6, "19990105", "19990105"}, Stored{7, "t", "T"},
                                           Stored{7, "f", "F"},
                                           Stored{8, "9007199254740993", "9007199254740993"},
                                           Stored{8, "-12", "-12"},
                                           Stored{9, "13:45:10", "134510000"},
                                           Stored{9, "235959999", "235959999"},
                                           Stored{10, "2024/02/29 13:45:10", "20240229134510000"},
                                           Stored{10, "20241231235959999", "20241231235959999"}));

// A whole number too large for a LargeInt, a time or a date and time MapInfo cannot read: each
// is refused in MapInfo's words, and the cell keeps its value.
TEST_F(SampleRows, LargeIntTimeAndDateTimeCellsRefuseWhatMapInfoCannotHold) {
  kindsTable();
  const struct {
    int32_t col;
    const char* typed;
    const char* message;
  } cases[] = {
      {8, "99999999999999999999", "Numeric overflow."},
      {9, "noon", "Type mismatch"},
      {10, "the day after", "Type mismatch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string before = cell("Kinds", 1, c.col);
    const size_t told = messages().size();
    std::string value = c.typed;
    expectMessage();
    EXPECT_TRUE(store(1, c.col, value));
    const Strings shown = messages();
    EXPECT_EQ(Strings(shown.begin() + static_cast<std::ptrdiff_t>(told), shown.end()),
              Strings{c.message});
    EXPECT_EQ(cell("Kinds", 1, c.col), before);
  }
}

TEST_F(SampleRows, TypedLogicalIsSentUpperCased) {
  kindsTable();
  std::string value = "t";
  EXPECT_FALSE(store(1, 7, value));
  EXPECT_EQ(value, "T");
  EXPECT_EQ(dos()[1], "tstr = \"T\"");
}

// A value goes to the column the grid's header names, never to the column at its number; a
// name that is no column name of MapInfo's changes nothing.
TEST_F(SampleRows, AValueGoesToTheColumnByTheNameTheGridKeeps) {
  kindsTable();
  std::string value = "xy";
  state.gColTips[1] = "Char(5)";
  run("Alter Table Kinds (Add Note Char(5))");
  state.gColNames[1] = "Note";
  EXPECT_FALSE(store(1, 1, value));
  const Strings sent = dos();
  EXPECT_NE(std::find(sent.begin(), sent.end(), "Update ~vqTemp set Note = tstr"), sent.end());
  EXPECT_EQ(cell("Kinds", 1, 1), "a");
  clearTranscript();
  state.gColNames[1] = "Code = \"b\", Note";
  EXPECT_TRUE(store(1, 1, value));
  for (const std::string& sent : dos()) EXPECT_EQ(sent.find("Update"), std::string::npos) << sent;
}

TEST_F(SampleRows, RefusedValueLeavesTheCellAsItWas) {
  kindsTable();
  std::string value = "32768";
  expectMessage();
  EXPECT_TRUE(store(1, 2, value));
  EXPECT_EQ(cell("Kinds", 1, 2), "0");
  EXPECT_TRUE(dos().empty());
}

TEST_F(SampleRows, TooLongTextIsStoredShortenedAndShownAgain) {
  kindsTable();
  std::string value = "abcdefgh";
  expectMessage();
  EXPECT_TRUE(store(1, 1, value));
  EXPECT_EQ(value, "abcde");
  EXPECT_EQ(state.gLastEditValue, "abcde");
  EXPECT_EQ(cell("Kinds", 1, 1), "abcde");
  EXPECT_EQ(messages(), Strings{"Data string too long for field format - truncated"});
  const Strings sent = dos();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[sent.size() - 2], "Update ~vqTemp set Code = \"abcde\"");
}

// A Char width counts the bytes the table's charset stores: a text MapInfo cuts shorter than
// typed (at a whole character) shows the box, and the grid shows what MapInfo holds.
TEST_F(SampleRows, TextCutByMapInfoIsShownAsHeld) {
  struct Cut {
    const char* charset;
    int width;
    std::string typed, held;
  };
  const std::string country = "\xC3\x91" "and\xC3\xBA Republic of Very Long Country Name Here";
  const Cut cuts[] = {
      {"Neutral", 5, "\xC3\xBC\xC3\xBC\xC3\xBC", "\xC3\xBC\xC3\xBC"},
      {"UTF-8", 5, "abcd\xC3\xA9\xC3\xA9", "abcd"},
      {"Neutral", 25, country, "\xC3\x91" "and\xC3\xBA Republic of Very"},
      {"WindowsLatin1", 5, "\xC3\xBC\xC3\xBC\xC3\xBC", "\xC3\xBC\xC3\xBC\xC3\xBC"},
      {"WindowsLatin1", 25, country, "\xC3\x91" "and\xC3\xBA Republic of Very Lo"},
  };
  size_t n = 0, boxes = 0;
  for (const Cut& c : cuts) {
    const std::string table = "Words" + std::to_string(++n);
    SCOPED_TRACE(table + " " + c.charset);
    run("Create Table " + table + " (Word Char(" + std::to_string(c.width) + ")) File \"" +
        (folder() / "data" / table).string() + "\" Charset \"" + c.charset + "\"");
    run("Insert into " + table + " (Word) Values (\"a\")");
    browse(table);
    state.gLastEditValue = "a";
    const bool cut = c.held != c.typed;
    if (cut) expectMessage();
    std::string value = c.typed;
    EXPECT_EQ(store(1, 1, value), cut);
    EXPECT_EQ(value, c.held);
    EXPECT_EQ(state.gLastEditValue, cut ? c.held : "a");
    EXPECT_EQ(cell(table, 1, 1), c.held);
    boxes += cut ? 1 : 0;
    EXPECT_EQ(messages().size(), boxes);
  }
  // Trailing blanks MapInfo drops are no cut: the cell shows the text without them.
  std::string blanks = "ab   ";
  EXPECT_TRUE(store(1, 1, blanks));
  EXPECT_EQ(state.gLastEditValue, "ab");
  EXPECT_EQ(messages().size(), boxes);
}

// A number wider than its Decimal column is refused by MapInfo, as an Integer overflow is:
// the user is told in MapInfo's words and the cell keeps its value.
TEST_F(SampleRows, DecimalTooWideIsRefusedAndTheCellKept) {
  kindsTable();
  std::string value = "12.5";
  store(1, 4, value);
  state.gLastEditValue = "12.50";
  std::string wide = "123456789";
  expectMessage();
  EXPECT_TRUE(store(1, 4, wide));
  EXPECT_EQ(state.gLastEditValue, "12.50");
  EXPECT_EQ(cell("Kinds", 1, 4), "12.50");
  EXPECT_EQ(logTexts(), Strings{"TableValue:Numeric overflow."});
  EXPECT_EQ(messages(), Strings{"Numeric overflow."});
}

// A text with characters the table's charset lacks is refused by MapInfo naming them, shown
// to the user; the cell and the table keep the old text.
TEST_F(SampleRows, TextTheCharsetLacksIsRefusedNamingTheCharacters) {
  run("Create Table Cyr (Word Char(10)) File \"" + (folder() / "data" / "Cyr").string() +
      "\" Charset \"WindowsCyrillic\"");
  run("Insert into Cyr (Word) Values (\"a\")");
  browse("Cyr");
  state.gLastEditValue = "a";
  std::string value = "\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC";  // "üüüüü"
  expectMessage();
  EXPECT_TRUE(store(1, 1, value));
  EXPECT_EQ(messages(), Strings{"Column Word cannot hold \xC3\xBC: charset WindowsCyrillic has no "
                                "such characters."});
  EXPECT_EQ(state.gLastEditValue, "a");
  EXPECT_EQ(cell("Cyr", 1, 1), "a");
}

// The table's charset holds one byte a character: five accented letters fit a Char(5).
TEST_F(SampleRows, CharWidthCountsCharactersOfTheTablesCharset) {
  kindsTable();
  std::string value = "\xC3\xA9t\xC3\xA9s\xC3\xA9";  // "étésé"
  EXPECT_FALSE(store(1, 1, value));
  EXPECT_EQ(cell("Kinds", 1, 1), value);
  std::string longer = "\xC3\xA9t\xC3\xA9s\xC3\xA9s";
  expectMessage();
  EXPECT_TRUE(store(1, 1, longer));
  EXPECT_EQ(longer, "\xC3\xA9t\xC3\xA9s\xC3\xA9");
}

TEST_F(SampleRows, ValueWithADoubleQuoteIsStoredAsTyped) {
  std::string value = "He said \"hi\"";
  EXPECT_FALSE(store(2, 1, value));
  EXPECT_EQ(cell("States", 2, 1), "He said \"hi\"");
  EXPECT_EQ(dos()[1], "tstr = \"He said \"\"hi\"\"\"");
  std::string shortened = "Aa\"bb\"cc\"dd\"ee\"ff\"gg\"hh\"ii";  // longer than the Char(24)
  expectMessage();
  EXPECT_TRUE(store(3, 1, shortened));
  EXPECT_EQ(cell("States", 3, 1), "Aa\"bb\"cc\"dd\"ee\"ff\"gg\"hh\"");
}

TEST_F(SampleRows, ValueForARowThatIsGoneStoresNothingAndSaysNothing) {
  run("Delete from States where rowid = 4");
  clearTranscript();
  std::string value = "Nowhere";
  EXPECT_TRUE(store(4, 1, value));
  EXPECT_EQ(dos(), Strings{"Select * from States where rowid =  4  into ~vqtemp"});
  EXPECT_TRUE(messages().empty());
}

TEST_F(SampleRows, AppendAddsAnEmptyLastRow) {
  EXPECT_TRUE(props->AppendTableRow());
  EXPECT_EQ(rows("States"), 7);
  EXPECT_EQ(cell("States", 7, 1), "");
  EXPECT_EQ(dos(), Strings{"Insert into States (Col1) Values (\"\")"});
}

TEST_F(SampleRows, DeleteMarksTheRowDeletedOnce) {
  EXPECT_TRUE(props->DeleteTableRow(3));
  EXPECT_FALSE(props->DeleteTableRow(3));
  EXPECT_EQ(rows("States"), 6);  // deleted rows count until a pack
  EXPECT_TRUE(props->IsRowDeleted(3, false));
  EXPECT_FALSE(props->IsRowDeleted(2, false));
  EXPECT_EQ(dos()[1], "Delete from ~vqTemp ");
}

// Each call replaced the user's selection; with noselect the selection stays.
TEST_F(SampleRows, IsRowDeletedLeavesTheSelectionAlone) {
  run("Select * from States where rowid = 5 into Picked");
  ASSERT_EQ(ask("SelectionInfo(3)"), "1");
  state.gGridReady = true;
  EXPECT_FALSE(props->IsRowDeleted(2, false));
  EXPECT_EQ(ask("SelectionInfo(3)"), "1");
  EXPECT_EQ(ask("SelectionInfo(2)"), "Picked");
  EXPECT_TRUE(state.gGridReady);
}

// A failed lift left the query in place of the lifted copy, so the tail rows were appended a
// second time and committed and packed for good.
TEST_F(SampleRows, InsertTableRowStopsWhenTheRowsWereNotLifted) {
  failDoStartingWith("Commit Table \"~vqtemp\" as ", "Unable to write file.");
  expectMessage();
  EXPECT_FALSE(props->InsertTableRow(2, true));
  for (const std::string& statement : dos()) {
    EXPECT_FALSE(statement.starts_with("Insert into")) << statement;
    EXPECT_FALSE(statement.starts_with("Commit table States")) << statement;
    EXPECT_FALSE(statement.starts_with("Pack")) << statement;
  }
  EXPECT_EQ(dos().back(), "set progressbars on");
  EXPECT_TRUE(session().progressBars());
  EXPECT_EQ(
      messages(),
      Strings{"Row insert abandoned: The rows from row 2 on could not be lifted out of States\r\n"
              "Table States is as it was before this insert."});
  EXPECT_EQ(rows("States"), 6);
  EXPECT_EQ(ask("TableInfo(States, 9)"), "F");
  EXPECT_EQ(logTexts().front(), "Error Reported (saveopentempdel) - ~vqtemp Unable to write file.");
}

// The rows from the insert position on are lifted into a scratch copy, an empty row goes in
// their place and they follow it again; the pack renumbers and the scratch copy's files go.
TEST_F(SampleRows, InsertBeforeAnExistingRowPutsAnEmptyRowThere) {
  const std::string second = cell("States", 2, 1), last = cell("States", 6, 1);
  clearTranscript();
  EXPECT_TRUE(props->InsertTableRow(2, true));
  EXPECT_EQ(rows("States"), 7);
  EXPECT_EQ(cell("States", 1, 1), "Arandel");
  EXPECT_EQ(cell("States", 2, 1), "");
  EXPECT_EQ(cell("States", 3, 1), second);
  EXPECT_EQ(cell("States", 7, 1), last);
  EXPECT_EQ(ask("TableInfo(States, 9)"), "F");
  EXPECT_TRUE(messages().empty());
  EXPECT_TRUE(state.gScratchFiles.empty());
  EXPECT_EQ(ask("NumTables()"), "3");
}

// The lifted rows keep their table's charset: an insert above rows of any script in a UTF-8
// table puts the empty row there and every text back as it was.
TEST_F(SampleRows, InsertAboveRowsOfAnyScriptInAUtf8TableKeepsTheirTexts) {
  run("Create Table Words (Word Char(40)) File \"" + (folder() / "data" / "Words").string() +
      "\" Charset \"UTF-8\"");
  for (const char* word : {"Zoë", "Жук Ω", "Население 𝄞"})
    run(std::string("Insert into Words (Word) Values (\"") + word + "\")");
  run("Commit table Words");
  browse("Words");
  EXPECT_TRUE(props->InsertTableRow(2, true));
  EXPECT_TRUE(messages().empty()) << messages().front();
  EXPECT_EQ(rows("Words"), 4);
  EXPECT_EQ(cell("Words", 1, 1), "Zoë");
  EXPECT_EQ(cell("Words", 2, 1), "");
  EXPECT_EQ(cell("Words", 3, 1), "Жук Ω");
  EXPECT_EQ(cell("Words", 4, 1), "Население 𝄞");
}

TEST_F(SampleRows, InsertBeyondTheLastRowInsertsNothingAndAnswersTrue) {
  EXPECT_TRUE(props->InsertTableRow(9, true));
  EXPECT_EQ(rows("States"), 6);
  EXPECT_EQ(state.gTableId, 1);
  EXPECT_EQ(dos().front(), "set progressbars off");
  EXPECT_EQ(dos()[1], "Select * from States where rowid >=  9  into ~vqtemp noselect");
  EXPECT_EQ(dos().back(), "set progressbars on");
  EXPECT_TRUE(messages().empty());
}

TEST_F(SampleRows, InsertIntoAMappedTableAsksFirst) {
  run("Map From States");
  expectMessage("no");
  EXPECT_FALSE(props->InsertTableRow(1));
  EXPECT_EQ(messages().size(), 1u);
  EXPECT_TRUE(dos().empty());
}

}  // namespace
}  // namespace tessaly::testing
