// The row commands on a table shown in the docked window's grid, beside the simulated MapInfo:
// inserts before several selected rows, a delete that meets a deleted row, the pack and its
// refusals, and the shrink of character columns with the exact Alter it sends.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "catalogs/services.h"
#include "core/codes.h"
#include "core/state.h"
#include "grid/services.h"
#include "host/services.h"
#include "platform/controls/form.h"
#include "platform/os/dialogs.h"
#include "shown_window_test.h"

namespace tessaly::testing {
namespace {

using RowTexts = std::vector<std::string>;

class TableRowCommands : public ShownWindowTest {
 protected:
  // A table Words of one row a value, not mapped: Name Char(50), Code Char(30), Note Char(10)
  // (always empty) and Size Integer.
  void makeWords(const RowTexts& names) {
    session().doStatements("Create Table Words (Name Char(50), Code Char(30), Note Char(10), "
                           "Size Integer) File \"" + (folder() / "Words").string() + "\"");
    for (const std::string& name : names)
      session().doStatements("Insert into Words (Name, Code, Size) Values (\"" + name +
                             "\", \"" + std::string(30, 'c') + "\", 1)");
    session().doStatements("Commit table Words");
  }
  // The open table in the table grid, as a double-click in the tree shows it.
  void showTable(const std::string& name) {
    state.gTableId = std::stoi(session().eval("TableInfo(" + name + ", 2)"));
    state.gGridKind = kTableGrid;
    state.gFrameTable = state.gBrowseTable = name;
    state.gMapWin = state.gTableId;
    state.gBrowseMappable = true;
    InitialiseNewTable();
    setuptablegrid();
  }
  // The rows of the table, live and deleted, by one column ("<deleted>" for a deleted row).
  RowTexts column(const std::string& table, const std::string& col) {
    RowTexts values;
    const int rows = std::stoi(session().eval("TableInfo(" + table + ", 8)"));
    for (int i = 1; i <= rows; ++i) {
      session().doStatements("Select * from " + table + " where rowid = " + std::to_string(i) +
                             " into ~probe noselect");
      const bool live = session().eval("TableInfo(~probe, 8)") != "0";
      session().doStatements("Fetch rec " + std::to_string(i) + " from " + table);
      values.push_back(live ? session().eval(table + "." + col) : "<deleted>");
    }
    return values;
  }
  RowTexts gridColumn0() {
    RowTexts texts;
    for (int32_t r = 1; r < grid().rows(); ++r) texts.push_back(grid().textMatrix(r, 0));
    return texts;
  }
  void selectRows(const std::vector<int32_t>& rows) { selectgridrows(rows); }
  RowTexts sentSince(size_t from, const std::string& head) {
    RowTexts found;
    for (const std::string& d : dosSince(from))
      if (d.starts_with(head)) found.push_back(d);
    return found;
  }
};

// Each insert packs and renumbers: the rows go in from the last selected up, so every new row
// lands before the row the user selected, whatever order the rows were selected in.
TEST_F(TableRowCommands, InsertPutsAnEmptyRowBeforeEachSelectedRow) {
  whileShown([&] {
    makeWords({"a", "b", "c", "d", "e"});
    showTable("Words");
    selectRows({2, 4});
    // One question for the two inserts.
    platform::os::scriptedDialogs().answer("yes", "Inserting a row saves table Words");
    insertrowclick();
    EXPECT_EQ(platform::os::scriptedDialogs().requests().size(), 1u);
    EXPECT_EQ(column("Words", "Name"), (RowTexts{"a", "", "b", "c", "", "d", "e"}));
    // The grid shows the table as it is now.
    EXPECT_EQ(state.gLayerCount, 7);
    EXPECT_EQ(grid().textMatrix(3, 1), "b");
    EXPECT_EQ(state.gTableId, std::stoi(session().eval("TableInfo(Words, 2)")));
  });
}

// A mapped table's pack takes it off its map: it reopens under a new number, and the grid
// reads the table by that number afterwards (not whichever table took the old one).
TEST_F(TableRowCommands, InsertIntoAMappedTableAsksFirstAndFollowsTheTablesNewNumber) {
  whileShown([&] {
    showTable("States");
    const std::string before = grid().textMatrix(1, 1);
    selectRows({1});
    platform::os::scriptedDialogs().answer("no", "drops it from the map \"");
    size_t from = programDos().size();
    insertrowclick();
    EXPECT_TRUE(sentSince(from, "Pack").empty());

    selectRows({1});
    platform::os::scriptedDialogs().answer("yes", "drops it from the map \"");
    insertrowclick();
    EXPECT_EQ(state.gTableId, std::stoi(session().eval("TableInfo(States, 2)")));
    EXPECT_EQ(state.gMapWin, state.gTableId);
    EXPECT_EQ(grid().textMatrix(0, 1), "Name");
    EXPECT_EQ(grid().textMatrix(1, 1), "");
    EXPECT_EQ(grid().textMatrix(2, 1), before);
  });
}

// Insert saves and packs the table: answered No, a row deleted a moment ago and an unsaved
// edit stay as they were, in MapInfo and in the table's files.
TEST_F(TableRowCommands, InsertAnsweredNoLeavesTheTableAndItsFilesAlone) {
  whileShown([&] {
    makeWords({"a", "b", "c"});
    session().doStatements("Delete From Words Where rowid = 2");
    session().doStatements("Update Words Set Name = \"Z\u00fcrich caf\u00e9\" Where rowid = 1");
    auto bytes = [&](const char* ext) {
      std::ifstream in(folder() / (std::string("Words.") + ext), std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string dat = bytes("dat"), tab = bytes("tab");
    showTable("Words");
    selectRows({3});
    platform::os::scriptedDialogs().answer(
        "no", "its unsaved edits will be saved and its deleted rows removed for good.");
    const size_t from = programDos().size();
    insertrowclick();
    EXPECT_TRUE(dosSince(from).empty() || sentSince(from, "Commit").empty());
    EXPECT_TRUE(sentSince(from, "Pack").empty());
    EXPECT_EQ(bytes("dat"), dat);
    EXPECT_EQ(bytes("tab"), tab);
    EXPECT_EQ(column("Words", "Name"), (RowTexts{"Z\u00fcrich caf\u00e9", "<deleted>", "c"}));
  });
}

// Deleting rows 1 and 3 when row 3 already reads "Deleted": row 1 goes, the message ends the
// command, and the grid still shows row 1 until something reloads it.
TEST_F(TableRowCommands, DeleteStopsAtARowAlreadyDeleted) {
  whileShown([&] {
    makeWords({"a", "b", "c"});
    showTable("Words");
    session().doStatements("Delete from Words where rowid = 3");
    grid().setTextMatrix(3, 0, "Deleted");
    selectRows({1, 3});
    platform::os::scriptedDialogs().answer("ok", "Row is already deleted");
    deleterowclick();
    EXPECT_EQ(column("Words", "Name"), (RowTexts{"<deleted>", "b", "<deleted>"}));
    EXPECT_EQ(gridColumn0(), (RowTexts{"1", "2", "Deleted"}));

    selectRows({2});
    deleterowclick();
    EXPECT_EQ(gridColumn0(), (RowTexts{"Deleted", "Deleted", "Deleted"}));
  });
}

// The pack and the shrink refuse what they cannot do, each with its message and nothing sent.
TEST_F(TableRowCommands, PackAndShrinkRefusals) {
  struct Case {
    const char* name;
    const char* setUp;  // a statement on Words before the command
    void (*command)();
    const char* message;
  } cases[] = {
      {"pack, unsaved edits", "Insert into Words (Name) Values (\"x\")", packtableclick,
       "Please save table edits first"},
      {"shrink, unsaved edits", "Insert into Words (Name) Values (\"x\")", TablesPackDefinition,
       "Please save table edits first"},
      {"pack, read-only", "Set Table Words ReadOnly", packtableclick,
       "Table is read-only. Can't pack."},
      {"shrink, read-only", "Set Table Words ReadOnly", TablesPackDefinition,
       "Table is read-only. Can't pack."},
      {"pack, seamless", "Metadata Table Words SetKey \"\\IsSeamless\" to \"TRUE\"", packtableclick,
       "Table is seamless"},
      {"shrink, seamless", "Metadata Table Words SetKey \"\\IsSeamless\" to \"TRUE\"",
       TablesPackDefinition, "Table is seamless"},
  };
  whileShown([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      session().doStatements("Close All");
      makeWords({"a"});
      session().doStatements(c.setUp);
      showTable("Words");
      platform::os::scriptedDialogs().reset();
      platform::os::scriptedDialogs().answer("ok", c.message);
      const size_t from = programDos().size();
      c.command();
      EXPECT_TRUE(sentSince(from, "Pack").empty());
      EXPECT_TRUE(sentSince(from, "select").empty());
      EXPECT_EQ(platform::os::scriptedDialogs().pendingAnswers(), 0u);
    }
  });
}

// The shrink measures every character column and alters those wider than their longest
// value; a column of empty values keeps one character; the grid shows the new widths.
TEST_F(TableRowCommands, ShrinkAltersTheWideCharacterColumnsAfterTheUsersYes) {
  whileShown([&] {
    makeWords({"twelve chars", "short"});
    showTable("Words");
    platform::os::scriptedDialogs().answer(
        "yes", "Confirm modification of table Words fields Name Char( 12) ,Note Char( 1) ");
    const size_t from = programDos().size();
    TablesPackDefinition();
    EXPECT_EQ(sentSince(from, "select"),
              RowTexts{"select  max(len(Name)) \"LName\", max(len(Code)) \"LCode\", "
                       "max(len(Note)) \"LNote\" from Words into ~vqtemp1 noselect"});
    EXPECT_EQ(sentSince(from, "Alter"),
              RowTexts{"Alter table Words (modify Name Char( 12) ,Note Char( 1) )"});
    EXPECT_EQ(session().eval("ColumnInfo(Words, \"Col1\", 4)"), "12");
    EXPECT_EQ(state.gColTips[1], "Char( 12)");
    EXPECT_EQ(grid().textMatrix(1, 1), "twelve chars");
    EXPECT_TRUE(session().progressBars());

    // Now every column is as narrow as its values: the user is told so.
    session().doStatements("Commit table Words");
    platform::os::scriptedDialogs().answer(
        "ok", "Table 'Words' has character fields packed to data limit.");
    const size_t again = programDos().size();
    TablesPackDefinition();
    EXPECT_TRUE(sentSince(again, "Alter").empty());
  });
}

// Widths count bytes of the table's charset: a value of several bytes a character keeps every
// byte after the shrink and a save, in a UTF-8 table as in a Windows-1252 one.
TEST_F(TableRowCommands, ShrinkKeepsEveryByteOfMultibyteValues) {
  struct Case {
    const char* name;
    const char* charset;
    std::string value;
    const char* width;
  } cases[] = {
      {"UTF-8", "UTF-8", "\xc3\xa9\xc3\xa9\xc3\xa9\xe6\x97\xa5\xe6\x9c\xac", " 12"},
      {"UTF-8, a longer value in characters is shorter in bytes", "UTF-8",
       "\xe6\x97\xa5\xe6\x9c\xac", " 6"},
      {"Windows-1252", "WindowsLatin1", "\xc3\xa9\xc3\xa9\xc3\xa9", " 3"},
  };
  whileShown([&] {
    int n = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string table = "U" + std::to_string(++n);
      session().doStatements("Create Table " + table + " (Txt Char(20)) File \"" +
                             (folder() / table).string() + "\" Charset \"" + c.charset + "\"");
      session().doStatements("Insert into " + table + " (Txt) Values (\"" + c.value + "\")");
      if (n == 2) session().doStatements("Insert into " + table + " (Txt) Values (\"abcd\")");
      session().doStatements("Commit table " + table);
      showTable(table);
      const std::string change = std::string("Txt Char(") + c.width + ") ";
      platform::os::scriptedDialogs().answer(
          "yes", "Confirm modification of table " + table + " fields " + change);
      const size_t from = programDos().size();
      TablesPackDefinition();
      EXPECT_EQ(sentSince(from, "Alter"),
                RowTexts{"Alter table " + table + " (modify " + change + ")"});
      session().doStatements("Commit table " + table);
      session().doStatements("Close table " + table);
      session().doStatements("Open table \"" + (folder() / table).string() + "\" as " + table);
      session().doStatements("Fetch first from " + table);
      EXPECT_EQ(session().eval(table + ".Txt"), c.value);
      EXPECT_EQ(platform::os::scriptedDialogs().pendingAnswers(), 0u);
    }
  });
}

// Answers every message box as a user who goes on would: Yes to a question, OK to a notice.
// The prompts are kept in order.
class YesToEveryBox : public platform::os::ScriptedDialogs {
 public:
  std::vector<std::string> prompts;

 protected:
  int32_t messageBox(std::string_view prompt, int32_t buttons, std::string_view) override {
    prompts.emplace_back(prompt);
    const int32_t set = buttons & 15;
    return set == platform::os::kMbYesNo || set == platform::os::kMbYesNoCancel
               ? platform::os::kIdYes
               : platform::os::kIdOk;
  }
};

// The shrink measures from MapInfo's answers only: each call of the clean run failing once, or
// answered busy, either alters the columns as the clean run does or alters nothing and tells
// the user; never a width taken from a read MapInfo did not answer.
TEST_F(TableRowCommands, ShrinkAltersNothingFromAReadMapInfoDidNotAnswer) {
  const std::string question = "Confirm modification of table Words fields ";
  const auto widths = [&] {
    std::string w;
    for (const char* col : {"Name", "Code", "Note"})
      w += session().eval("ColumnInfo(Words, \"" + std::string(col) + "\", 4)") + " ";
    return w;
  };
  YesToEveryBox boxes;
  platform::os::setDialogService(&boxes);
  whileShown([&] {
    bool made = false;
    const auto fresh = [&] {
      if (made) session().doStatements("Drop Table Words");
      made = true;
      makeWords({"twelve chars", "short"});
      showTable("Words");
      boxes.prompts.clear();
    };
    fresh();
    const std::string found = widths();
    const int64_t before = session().programCalls();
    const size_t from = programDos().size();
    TablesPackDefinition();
    const int64_t calls = session().programCalls() - before;
    const RowTexts altered = sentSince(from, "Alter");
    ASSERT_EQ(altered, RowTexts{"Alter table Words (modify Name Char( 12) ,Note Char( 1) )"});
    const std::string shrunk = widths();
    ASSERT_EQ(boxes.prompts, RowTexts{question + "Name Char( 12) ,Note Char( 1) "});

    // What each faulty run did that it must not, one line a run.
    RowTexts harms;
    for (int64_t k = 1; k <= calls; ++k)
      for (const bool busy : {false, true}) {
        const std::string run = std::string(busy ? "busy call " : "failing call ") +
                                std::to_string(k) + ":";
        fresh();
        const size_t start = programDos().size();
        if (busy)
          session().rejectProgramCall(k);
        else
          session().failProgramCall(k, 1234, "Injected failure");
        TablesPackDefinition();
        std::string harm;
        for (const std::string& sent : sentSince(start, "Alter"))
          if (sent != altered[0]) harm += " sent \"" + sent + "\"";
        const std::string now = widths();
        if (now != shrunk && now != found) harm += " left the widths " + now;
        // Nothing altered: the user was told, after any question.
        if (now == found && (boxes.prompts.empty() || boxes.prompts.back().starts_with(question)))
          harm += " told nothing";
        if (!session().progressBars()) harm += " left the progress bars off";
        if (!harm.empty()) harms.push_back(run + harm);
      }
    EXPECT_EQ(harms, RowTexts{});
  });
  platform::os::setDialogService(nullptr);
}

// A check that MapInfo did not answer is no pass: with the read of the table's unsaved edits
// failing, neither the pack nor the shrink acts on a table holding an unsaved edit, and the user
// is told.
TEST_F(TableRowCommands, PackAndShrinkActOnNoTableWhoseCheckMapInfoDidNotAnswer) {
  struct Case {
    const char* name;
    void (*command)();
    const char* statement;  // the start of the statement the command must not send
    const char* told;
  } cases[] = {
      {"pack", packtableclick, "Pack table", "the table was not packed"},
      {"shrink", TablesPackDefinition, "Alter table", "no column was changed"},
  };
  whileShown([&] {
    makeWords({"a", "b"});
    session().doStatements("Delete from Words where rowid = 1");
    session().doStatements("Insert into Words (Name) Values (\"unsaved\")");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      showTable("Words");
      session().injections().fail(standins::mapinfo::Channel::Eval,
                                  standins::mapinfo::Injections::Match::Exact,
                                  "TableInfo(\"Words\", 9)", 1234, "Injected failure");
      platform::os::scriptedDialogs().answer("ok");
      const size_t from = programDos().size();
      c.command();
      EXPECT_EQ(session().injections().rules().at(0).times, 0) << "the read was never made";
      session().injections().clear();
      EXPECT_TRUE(sentSince(from, c.statement).empty());
      EXPECT_EQ(messages().back(),
                std::string("MapInfo did not answer about table Words; ") + c.told);
      EXPECT_EQ(session().eval("TableInfo(Words, 9)"), "T");
      EXPECT_EQ(session().eval("TableInfo(Words, 8)"), "3");
      EXPECT_TRUE(session().progressBars());
    }
  });
}

TEST_F(TableRowCommands, AppendAddsAnEmptyLastRowAndShowsIt) {
  whileShown([&] {
    makeWords({"a"});
    showTable("Words");
    AppendRowClick();
    EXPECT_EQ(column("Words", "Name"), (RowTexts{"a", ""}));
    EXPECT_EQ(gridColumn0(), (RowTexts{"1", "2"}));
  });
}

// A pack removes the deleted rows: the statement between the progress-bar switches, the grid
// read again, and the table followed by its new number. A mapped table is asked about first,
// and No packs nothing.
TEST_F(TableRowCommands, PackRemovesDeletedRowsAndAMappedTableIsAskedAboutFirst) {
  whileShown([&] {
    makeWords({"a", "b", "c"});
    session().doStatements("Delete from Words where rowid = 2");
    session().doStatements("Commit table Words");
    showTable("Words");
    size_t from = programDos().size();
    packtableclick();
    const RowTexts sent = dosSince(from);
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent.front(), "set progressbars off");
    EXPECT_EQ(sent[1], "Pack table Words graphic data");
    EXPECT_EQ(sent.back(), "set progressbars on");
    EXPECT_EQ(column("Words", "Name"), (RowTexts{"a", "c"}));
    EXPECT_EQ(gridColumn0(), (RowTexts{"1", "2"}));
    EXPECT_EQ(grid().textMatrix(2, 1), "c");
    EXPECT_EQ(state.gTableId, std::stoi(session().eval("TableInfo(Words, 2)")));

    showTable("States");
    const std::string question =
        "Table States is mapped.\r\nPacking the table will drop it from the map \"" +
        session().eval("WindowInfo(FrontWindow(), 1)") +
        "\". \r\nDo you wish to continue with the pack?";
    platform::os::scriptedDialogs().answer("no", "is mapped.");
    from = programDos().size();
    packtableclick();
    EXPECT_TRUE(sentSince(from, "Pack").empty());
    EXPECT_EQ(messages().back(), question);
    platform::os::scriptedDialogs().answer("yes", "is mapped.");
    packtableclick();
    EXPECT_EQ(sentSince(from, "Pack"), RowTexts{"Pack table States graphic data"});
    EXPECT_EQ(state.gTableId, std::stoi(session().eval("TableInfo(States, 2)")));
    EXPECT_EQ(state.gMapWin, state.gTableId);
    EXPECT_TRUE(session().progressBars());
  });
}

// A table without character columns has nothing to shrink: no select, no message, the pointer
// and the progress bars back.
TEST_F(TableRowCommands, ShrinkOfATableWithoutCharacterColumnsDoesNothing) {
  whileShown([&] {
    session().doStatements("Create Table Counts (Size Integer, Share Float) File \"" +
                           (folder() / "Counts").string() + "\"");
    session().doStatements("Insert into Counts (Size, Share) Values (1, 0.5)");
    session().doStatements("Commit table Counts");
    showTable("Counts");
    const size_t boxes = messages().size();
    const size_t from = programDos().size();
    TablesPackDefinition();
    EXPECT_EQ(dosSince(from), (RowTexts{"set progressbars off", "set progressbars on"}));
    EXPECT_EQ(messages().size(), boxes);
    EXPECT_EQ(platform::controls::Forms::screenMousePointer(), platform::controls::kPointerDefault);
    EXPECT_TRUE(session().progressBars());
  });
}

// A statement MapInfo refuses ends the command with one log line under its name, and the
// progress bars are switched on again.
TEST_F(TableRowCommands, ARefusedStatementIsLoggedUnderTheCommandsName) {
  struct Case {
    const char* name;
    void (*command)();
    const char* refused;  // the start of the statement MapInfo refuses
    const char* logged;   // the log line's start
  } cases[] = {
      {"pack", packtableclick, "Pack table", "\"Error from packtableclick "},
      {"shrink", TablesPackDefinition, "select ", "\"Error from TablesPackDefinition "},
  };
  whileShown([&] {
    makeWords({"a"});
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      showTable("Words");
      session().injections().fail(standins::mapinfo::Channel::Do,
                                  standins::mapinfo::Injections::Match::Prefix, c.refused, 1234,
                                  "Injected refusal");
      const size_t logged = logLines().size();
      c.command();
      session().injections().clear();
      const auto lines = logLines();
      ASSERT_EQ(lines.size(), logged + 1);
      EXPECT_TRUE(lines.back().starts_with(c.logged)) << lines.back();
      EXPECT_NE(lines.back().find("Injected refusal"), std::string::npos) << lines.back();
      EXPECT_TRUE(session().progressBars());
      EXPECT_EQ(platform::controls::Forms::screenMousePointer(),
                platform::controls::kPointerDefault);
    }
  });
}

}  // namespace
}  // namespace tessaly::testing
