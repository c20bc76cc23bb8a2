// The layout and table grids in the docked window, beside the simulated MapInfo: a click on a
// frame's or a record's cell (where it lands, what the editor returns, what MapInfo is sent),
// sorting and putting the rows back, and the find-selection commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "catalogs/services.h"
#include "core/state.h"
#include "grid/services.h"
#include "host/services.h"
#include "platform/automation/variant.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/headless_loop.h"
#include "platform/controls/input.h"
#include "platform/controls/menu.h"
#include "platform/controls/text_box.h"
#include "platform/controls/treeview.h"
#include "platform/os/clipboard.h"
#include "platform/os/dialogs.h"
#include "shown_window_test.h"
#include "standins/mapinfo/windows.h"
#include "windows/services.h"

namespace tessaly::testing {
namespace {

using namespace platform::controls;
using platform::Variant;

constexpr int32_t kHighlight = static_cast<int32_t>(0x8000000Du);

// What the user does in the cell editor: nothing (no editor expected), a new text and Enter,
// or Esc.
enum class Editor { None, Enter, Esc };

class LayoutTableGridTest : public ShownWindowTest {
 protected:
  int32_t col(const char* keyword) {
    for (int32_t c = 0; c < grid().cols(); ++c)
      if (state.gColNames[static_cast<size_t>(c)] == keyword ||
          grid().textMatrix(0, c) == keyword)
        return c;
    ADD_FAILURE() << keyword;
    return 0;
  }
  // A click in the middle of a cell, the editor answered as `editor` says.
  void clickCell(int32_t row, int32_t column, Editor editor, const std::string& text = {}) {
    if (editor != Editor::None)
      thenUser("the user answers the editor", [editor, text] {
        auto& box = EditCell().control<TextBox>("ecell");
        if (editor == Editor::Enter) box.setText(text);
        input::key(box, editor == Editor::Enter ? 13 : 27);
      });
    input::reset();  // no double click with the click before
    input::click(grid(), xOf(column), yOf(row));
  }
  std::vector<std::string> sentSince(size_t from, const std::string& head) {
    std::vector<std::string> found;
    for (const std::string& d : dosSince(from))
      if (d.starts_with(head)) found.push_back(d);
    return found;
  }
  bool messageShown(const std::string& prompt) const {
    for (const auto& r : platform::os::scriptedDialogs().requests())
      if (r.prompt == prompt) return true;
    return false;
  }
};

// --- The layout grid's click ---

TEST_F(LayoutTableGridTest, FrameClicks) {
  struct Case {
    const char* name;
    enum { Header, NumberColumn, RightOfGrid, X1 } where;
    Editor editor;
    const char* text;      // typed into the editor
    bool sorted;
    bool disabled;         // frame 1's x1 cell greyed
    bool bothListed;       // frames 1 and 2 listed before the click
    const char* x1After;   // frame 1's x1 cell afterwards
    const char* x2After;   // frame 2's x1 cell afterwards
    size_t alters;         // Alter Object statements sent
  } cases[] = {
      {"header", Case::Header, Editor::None, "", false, false, false, "1.27", "1.27", 0},
      {"number column", Case::NumberColumn, Editor::None, "", false, false, false, "1.27",
       "1.27", 0},
      {"right of the grid", Case::RightOfGrid, Editor::None, "", false, false, false, "1.27",
       "1.27", 0},
      {"sorted", Case::X1, Editor::None, "", true, false, false, "1.27", "1.27", 0},
      {"greyed cell", Case::X1, Editor::None, "", false, true, false, "1.27", "1.27", 0},
      {"no number", Case::X1, Editor::Enter, "abc", false, false, false, "1.27", "1.27", 0},
      {"Esc", Case::X1, Editor::Esc, "", false, false, false, "1.27", "1.27", 0},
      // The frames move from here on.
      {"a value", Case::X1, Editor::Enter, "2", false, false, false, "2", "1.27", 1},
      {"two frames listed", Case::X1, Editor::Enter, "3", false, false, true, "3", "3", 2},
  };
  whileShown([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      if (state.gGridKind != 3) showLayout();
      setuplayoutgrid();
      const int32_t x1 = col("x1");
      if (c.sorted) {
        state.gSorted = true;
        platform::os::scriptedDialogs().answer("ok");
      }
      if (c.disabled) setCellEnabled(1, x1, false);
      if (c.bothListed) {
        grid().setRow(1);
        grid().setRowSel(2);
        UpdateGridSelection(1);
      }
      const size_t from = programDos().size();
      input::reset();
      switch (c.where) {
        case Case::Header:
          input::click(grid(), xOf(x1), grid().rowHeight(0) / 2);
          break;
        case Case::NumberColumn:
          clickCell(1, 0, Editor::None);
          break;
        case Case::RightOfGrid:
          input::click(grid(), grid().colPos(grid().cols() - 1) +
                                   grid().colWidth(grid().cols() - 1) + 50, yOf(1));
          break;
        case Case::X1:
          clickCell(1, x1, c.editor, c.text);
          break;
      }
      EXPECT_EQ(grid().textMatrix(1, x1), c.x1After);
      EXPECT_EQ(grid().textMatrix(2, x1), c.x2After);
      EXPECT_EQ(sentSince(from, "Alter object").size(), c.alters);
      EXPECT_EQ(messageShown("Unsort to edit grid"), c.sorted);
      EXPECT_TRUE(state.gGridReady);
      EXPECT_EQ(state.gClickedLayer, 0);
      EXPECT_TRUE(state.gEditValue.empty());
      EXPECT_FALSE(EditCell().loaded());
      platform::os::scriptedDialogs().reset();
      state.gSorted = false;
    }
  });
}

TEST_F(LayoutTableGridTest, AMovedFrameIsReadBackFromMapInfo) {
  whileShown([&] {
    showLayout();
    const int32_t x1 = col("x1");
    clickCell(1, x1, Editor::Enter, "2");
    // The frame moved in MapInfo: 2 cm are 0.787402 in.
    EXPECT_EQ(session().eval("format$(ObjectGeography(Layout1.obj, 1), \"###.######\")"),
              ".787402");
    SortGrid(0);
    EXPECT_EQ(grid().textMatrix(1, x1), "2");
  });
}

// MapInfo's selection of a frame, advised while the layout grid is sorted: the row that shows
// that frame becomes the grid's current and selected row, whatever the row's number.
TEST_F(LayoutTableGridTest, SelectionAdviceMarksTheRowShowingTheSelectedFrame) {
  whileShown([&] {
    showLayout();
    const std::string layout = std::to_string(session().windows().zOrder().front());
    buildtree();
    window().control<TreeView>("TV1").nodes().item(Variant("K" + layout)).setExpanded(true);
    // Sorted on y1 descending: frame 2 (lower on the page) first.
    input::reset();
    input::click(grid(), xOf(col("y1")), grid().rowHeight(0) / 2);
    SortGrid(2);
    ASSERT_EQ(grid().textMatrix(1, 0), " 2");
    ASSERT_EQ(grid().textMatrix(2, 0), " 1");
    for (const char* frame : {"1", "2"}) {
      SCOPED_TRACE(frame);
      grid().setRow(1);
      session().doStatements(std::string("Select * from Layout1 where rowid = ") + frame);
      companion().raiseAdvice("sel " + layout);
      platform::headlessLoop().doEvents();
      EXPECT_EQ(grid().textMatrix(grid().row(), 0), std::string(" ") + frame);
      EXPECT_EQ(grid().rowSel(), grid().row());
    }
  });
}

TEST_F(LayoutTableGridTest, ATypedKeyOpensTheEditorBeforeTheOldText) {
  whileShown([&] {
    showLayout();
    const int32_t x1 = col("x1");
    grid().setRow(1);
    grid().setCol(x1);
    state.gClickX = static_cast<float>(xOf(x1));
    state.gClickY = static_cast<float>(yOf(1));
    std::string shown;
    thenUser("the user confirms", [&] {
      auto& box = EditCell().control<TextBox>("ecell");
      shown = box.text();
      input::key(box, 27);
    });
    input::key(grid(), '9');
    EXPECT_EQ(shown, "91.27");
    EXPECT_EQ(grid().textMatrix(1, x1), "1.27");
  });
}

// --- The table grid's click ---

TEST_F(LayoutTableGridTest, RecordClicks) {
  struct Case {
    const char* name;
    int32_t row;
    const char* column;  // "" clicks the row-id column
    Editor editor;
    const char* text;
    std::function<void(FlexGrid&)> before;
    const char* cellAfter;   // the clicked cell afterwards
    const char* stored;      // Cities' Name or Population of the record afterwards
    const char* message;     // a message box shown, "" none
  } cases[] = {
      {"row id column", 3, "", Editor::None, "", nullptr, "3", "Corvath Bay", ""},
      {"a name", 3, "Name", Editor::Enter, "Orvane", nullptr, "Orvane", "Orvane", ""},
      {"a quote", 3, "Name", Editor::Enter, "Bay \"Q\"", nullptr, "Bay \"Q\"", "Bay \"Q\"", ""},
      {"Esc", 3, "Name", Editor::Esc, "", nullptr, "Corvath Bay", "Corvath Bay", ""},
      {"letters in a number", 3, "Population", Editor::Enter, "many", nullptr, "204000",
       "204000", "A whole number is required for field of type Integer"},
      {"sorted", 3, "Name", Editor::None, "", [](FlexGrid&) { state.gSorted = true; },
       "Corvath Bay", "Corvath Bay", "Unsort to edit grid"},
      {"a deleted record", 3, "Name", Editor::None, "",
       [](FlexGrid& g) { g.setTextMatrix(3, 0, "Deleted"); }, "Corvath Bay",
       "Corvath Bay", ""},
      {"several rows listed: the clicked one", 3, "Name", Editor::Enter, "Third",
       [](FlexGrid& g) {
         g.setRow(2);
         g.setRowSel(3);
         UpdateGridSelection(1);
       },
       "Third", "Third", ""},
  };
  whileShown([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      session().doStatements("Rollback Table Cities");
      showTable("Cities");
      const int32_t column = *c.column ? col(c.column) : 0;
      if (c.before) c.before(grid());
      if (*c.message) platform::os::scriptedDialogs().answer("ok");
      clickCell(c.row, column, c.editor, c.text);
      EXPECT_EQ(grid().textMatrix(c.row, column), c.cellAfter);
      const std::string field = *c.column ? c.column : "Name";
      session().doStatements("Fetch rec 3 from Cities");
      EXPECT_EQ(session().eval("Cities." + field), c.stored);
      EXPECT_EQ(messageShown(c.message), *c.message != 0);
      // Entry 2 was not edited.
      session().doStatements("Fetch rec 2 from Cities");
      EXPECT_EQ(session().eval("Cities.Name"), "Belmora City");
      EXPECT_TRUE(state.gGridReady);
      EXPECT_FALSE(EditCell().loaded());
      platform::os::scriptedDialogs().reset();
      state.gSorted = false;
    }
  });
}

// Paste into a table's cell is an edit of the record: a name is stored, letters pasted into a
// number column are refused with MapInfo's message and the record keeps its number.
TEST_F(LayoutTableGridTest, PasteIntoATableCellStoresANameAndRefusesLettersInANumber) {
  struct Case {
    const char* what;
    const char* column;
    const char* pasted;
    const char* stored;   // the record's field afterwards
    const char* message;  // "" none
  } cases[] = {
      {"a name", "Name", "Pasted Town", "Pasted Town", ""},
      {"letters in a number", "Population", "many", "204000",
       "A whole number is required for field of type Integer"},
  };
  whileShown([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      session().doStatements("Rollback Table Cities");
      showTable("Cities");
      grid().setRow(3);
      grid().setCol(col(c.column));
      platform::os::clipboard().SetText(c.pasted);
      if (*c.message) platform::os::scriptedDialogs().answer("ok", c.message);
      window().findItem("mni_Cell_paste")->click();
      session().doStatements("Fetch rec 3 from Cities");
      EXPECT_EQ(session().eval(std::string("Cities.") + c.column), c.stored);
      EXPECT_EQ(grid().textMatrix(3, col(c.column)), c.stored);
      EXPECT_EQ(messageShown(c.message), *c.message != 0);
      EXPECT_EQ(platform::os::scriptedDialogs().pendingAnswers(), 0u);
      EXPECT_TRUE(state.gGridReady);
      platform::os::scriptedDialogs().reset();
    }
  });
}

// Text typed into a record's cell editor is stored as typed, the characters that share their
// codes with navigation keys and those above 127 included; a character typed on the cell
// itself opens the editor with it before the old text.
TEST_F(LayoutTableGridTest, TypedTextReachesTheRecordAsTyped) {
  struct Case {
    const char* typed;
    const char* stored;
  } cases[] = {
      {"%layername%", "%layername%"},
      {"Z\xc3\xbcrich", "Z\xc3\xbcrich"},
      {"O'Brien (north)", "O'Brien (north)"},
      {"1%2$&#(.-'", "1%2$&#(.-'"},
      {"\xc3\xa9t\xc3\xa9 \xe2\x82\xac", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac"},
  };
  whileShown([&] {
    int32_t name = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.typed);
      session().doStatements("Rollback Table Cities");
      showTable("Cities");
      name = col("Name");
      thenUser("the user types over the name", [&c] {
        auto& box = EditCell().control<TextBox>("ecell");
        input::specialKey(box, 35);  // End
        for (size_t i = box.text().size(); i > 0; --i) input::key(box, 8);
        input::type(box, c.typed);
        input::key(box, 13);
      });
      input::reset();
      input::click(grid(), xOf(name), yOf(3));
      EXPECT_EQ(grid().textMatrix(3, name), c.stored);
      session().doStatements("Fetch rec 3 from Cities");
      EXPECT_EQ(session().eval("Cities.Name"), c.stored);
    }
    // "\xc3\x9c" typed on the cell opens the editor on "\xc3\x9c" "Corvath Bay".
    session().doStatements("Rollback Table Cities");
    showTable("Cities");
    grid().setRow(3);
    grid().setCol(name);
    state.gClickX = static_cast<float>(xOf(name));
    state.gClickY = static_cast<float>(yOf(3));
    std::string shown;
    thenUser("the user confirms", [&] {
      auto& box = EditCell().control<TextBox>("ecell");
      shown = box.text();
      input::key(box, 27);
    });
    input::type(grid(), "\xc3\x9c");
    EXPECT_EQ(shown, "\xc3\x9c" "Corvath Bay");
  });
}

// Characters of any script typed on a record's cell (the first on the grid, the rest in the
// editor it opens) reach MapInfo as typed: a table whose charset holds them stores them, and
// one whose charset lacks any is refused in MapInfo's words naming them, the cell and the
// record keeping the old text.
TEST_F(LayoutTableGridTest, TypedCharactersOfAnyScriptStoredWhereTheTablesCharsetHoldsThem) {
  struct Case {
    const char* charset;
    const char* typed;
    const char* stored;   // the record's field afterwards
    const char* message;  // "" none
  } cases[] = {
      {"WindowsLatin2", "\xc5\x81\xc3\xb3" "d\xc5\xba", "\xc5\x81\xc3\xb3" "d\xc5\xba", ""},  // Łódź
      {"WindowsCyrillic", "\xd0\x96\xd1\x83\xd0\xba", "\xd0\x96\xd1\x83\xd0\xba", ""},  // Жук
      {"WindowsGreek", "\xce\xa9mega", "\xce\xa9mega", ""},                              // Ωmega
      {"Neutral", "\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x97\xa5\xe6\x9c\xac", ""},          // 日本
      {"WindowsLatin2", "\xce\xa9mega", "old",
       "Column Word cannot hold \xce\xa9: charset WindowsLatin2 has no such characters."},
      {"WindowsLatin1", "\xc5\x81\xc3\xb3" "d\xc5\xba \xce\xa9mega", "old",
       "Column Word cannot hold \xc5\x81\xc5\xba\xce\xa9: charset WindowsLatin1 has no such "
       "characters."},
  };
  whileShown([&] {
    int n = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.charset) + " " + c.typed);
      const std::string table = "Words" + std::to_string(++n);
      session().doStatements("Create Table " + table + " (Word Char(20)) File \"" +
                             (folder() / table).string() + "\" Charset \"" + c.charset + "\"");
      session().doStatements("Insert Into " + table + " (Word) Values (\"old\")");
      showTable(table);
      const int32_t word = col("Word");
      grid().setRow(1);
      grid().setCol(word);
      state.gClickX = static_cast<float>(xOf(word));
      state.gClickY = static_cast<float>(yOf(1));
      // The first character opens the editor on it and the old text, the caret after it.
      const std::string typed = c.typed;
      size_t rest = 1;  // the first character's bytes
      while (rest < typed.size() && (static_cast<unsigned char>(typed[rest]) & 0xC0) == 0x80)
        ++rest;
      std::string shown;
      thenUser("the user types the rest over the old text", [&] {
        auto& box = EditCell().control<TextBox>("ecell");
        shown = box.text();
        input::type(box, typed.substr(rest));
        input::specialKey(box, kKeyEnd, kShiftMask);
        input::specialKey(box, kKeyDelete);
        input::key(box, kKeyEnter);
      });
      if (*c.message) platform::os::scriptedDialogs().answer("ok", c.message);
      input::type(grid(), typed.substr(0, rest));
      EXPECT_EQ(shown, typed.substr(0, rest) + "old");
      EXPECT_EQ(grid().textMatrix(1, word), c.stored);
      session().doStatements("Fetch First From " + table);
      EXPECT_EQ(session().eval(table + ".Word"), c.stored);
      EXPECT_EQ(messageShown(c.message), *c.message != 0);
      EXPECT_EQ(platform::os::scriptedDialogs().pendingAnswers(), 0u);
      platform::os::scriptedDialogs().reset();
    }
  });
}

TEST_F(LayoutTableGridTest, ATableClosedMeanwhileGreysTheGridAndRebuildsTheTree) {
  whileShown([&] {
    session().doStatements("Open Table \"" + (folder() / "data" / "Cities.tab").string() + "\" As Spare");
    showTable("Spare");
    session().doStatements("Close Table Spare");
    const size_t from = programDos().size();
    clickCell(2, col("Name"), Editor::None);
    EXPECT_FALSE(grid().enabled());
    EXPECT_TRUE(sentSince(from, "Update").empty());
    const auto evals = session().transcript().texts(standins::mapinfo::Channel::Eval,
                                                    standins::mapinfo::OriginKind::Program);
    EXPECT_NE(std::find(evals.begin(), evals.end(), "Numwindows()"), evals.end());
  });
}

// Rows selected in the grid before a layout or a table takes it are not carried over: the
// set-up clears the list and the highlight first.
TEST_F(LayoutTableGridTest, ALayoutOrTableSetUpStartsWithNoSelectedRows) {
  whileShown([&] {
    for (const bool layout : {false, true}) {
      SCOPED_TRACE(layout ? "layout" : "table");
      selectgridrows({2, 3});
      ASSERT_EQ(state.gSelCount, 2);
      if (layout)
        showLayout();
      else
        showTable("Cities");
      EXPECT_EQ(state.gSelCount, 0);
      for (int32_t row = 1; row < grid().rows(); ++row)
        EXPECT_NE(grid().cell(row, 1).backColor, kHighlight) << row;
    }
  });
}

// However a block of rows loads (rows loaded, none to load, a record MapInfo refuses, told in
// a box), the progress bar is hidden and the default pointer back afterwards.
TEST_F(LayoutTableGridTest, LoadingRowsHidesTheBarAndPutsThePointerBackOnEveryExit) {
  struct Case {
    const char* what;
    int32_t first, last;
    bool refused;
  } cases[] = {
      {"rows loaded", 1, 5, false},
      {"nothing to load", 5, 4, false},
      {"a record refused", 1, 5, true},
  };
  whileShown([&] {
    showTable("Cities");
    Control& bar = window().control<Control>("ProgressBar1");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      bar.setVisible(true);
      Forms::setScreenMousePointer(kPointerHourglass);
      const size_t boxes = platform::os::scriptedDialogs().requests().size();
      if (c.refused) {
        session().injections().fail(standins::mapinfo::Channel::Do,
                                    standins::mapinfo::Injections::Match::Prefix, "fetch rec", 1234,
                                    "Injected refusal");
        platform::os::scriptedDialogs().answer("ok");
      }
      LoadTableRows(c.first, c.last);
      EXPECT_FALSE(bar.visible());
      EXPECT_EQ(Forms::screenMousePointer(), kPointerDefault);
      const auto& requests = platform::os::scriptedDialogs().requests();
      ASSERT_EQ(requests.size(), boxes + (c.refused ? 1 : 0));
      if (c.refused) {
        EXPECT_EQ(requests.back().prompt, " Injected refusal");
      }
    }
  });
}

// --- Sort, its restore and the find-selection commands ---

TEST_F(LayoutTableGridTest, SortAndRestoreByKind) {
  whileShown([&] {
    // A workspace view (1100) and a metadata view (1103) are tables too: the restore loads their
    // rows again.
    for (int16_t kind : {int16_t{3}, int16_t{1099}, int16_t{1100}, int16_t{1103}}) {
      SCOPED_TRACE(kind);
      if (kind == 3) {
        showLayout();
      } else {
        showTable("Cities");
        state.gGridKind = kind;
      }
      const int32_t byColumn = kind == 3 ? col("y1") : col("Name");
      const std::string firstBefore = grid().textMatrix(1, 0);
      // The user selects the column from its header and sorts it: the frames from the bottom,
      // the cities by name.
      input::reset();
      input::click(grid(), xOf(byColumn), grid().rowHeight(0) / 2);
      SortGrid(kind == 3 ? 2 : 1);
      EXPECT_TRUE(state.gSorted);
      EXPECT_NE(grid().textMatrix(1, 0), firstBefore);
      SortGrid(0);
      EXPECT_FALSE(state.gSorted);
      EXPECT_EQ(grid().textMatrix(1, 0), firstBefore);
    }
  });
}

TEST_F(LayoutTableGridTest, FindSelectionListsMapInfosSelectionOfTheShownTable) {
  whileShown([&] {
    showTable("Cities");
    SortGrid(0);
    grid().setRow(1);
    session().doStatements("Select * from Cities where rowid = 2 or rowid = 4");
    bool inOrvane = true;
    FindSelection(inOrvane);
    EXPECT_EQ(state.gSelCount, 2);
    EXPECT_EQ(state.gSelRows[1], 2);
    EXPECT_EQ(state.gSelRows[2], 4);
    EXPECT_EQ(grid().cell(4, 1).backColor, kHighlight);
    EXPECT_TRUE(state.gGridReady);

    // MapInfo finds the listed rows itself.
    size_t from = programDos().size();
    inOrvane = false;
    FindSelection(inOrvane);
    EXPECT_EQ(sentSince(from, "Run Menu Command"),
              std::vector<std::string>{"Run Menu Command  306"});

    // A selection of another table lists nothing.
    UpdateGridSelection(-1);
    session().doStatements("Select * from States where rowid = 1");
    inOrvane = true;
    FindSelection(inOrvane);
    EXPECT_EQ(state.gSelCount, 0);
    // With nothing listed MapInfo is asked nothing.
    from = programDos().size();
    inOrvane = false;
    FindSelection(inOrvane);
    EXPECT_TRUE(sentSince(from, "Run Menu Command").empty());
  });
}

// "Find Selection in Orvane" on a table of 260 records whose names sort apart from their row
// ids: the records MapInfo has selected are listed and highlighted wherever the grid shows
// them, the grid keeps its order, and MapInfo's selection is the same afterwards.
TEST_F(LayoutTableGridTest, FindSelectionHighlightsTheSelectedRecordsWhereverTheGridShowsThem) {
  constexpr int32_t kRecords = 260;
  struct Case {
    const char* name;
    int16_t sort;                 // 0 row-id order, 1 ascending, 2 descending on Name
    std::vector<int32_t> select;  // row ids selected in MapInfo, none: nothing selected
  } cases[] = {
      {"row-id order", 0, {2, 4, 7}},
      {"sorted ascending", 1, {30, 100, 250}},
      {"sorted descending", 2, {1, 131, 260}},
      {"records below the loaded rows", 0, {5, 240, 255}},
      {"nothing selected", 1, {}},
  };
  whileShown([&] {
    const std::string file = (folder() / "Plots.tab").string();
    session().doStatements("Create Table Plots (Name Char(12)) File \"" + file + "\"");
    // Name k*37 mod 260 of record k: the names in another order than the row ids.
    for (int32_t k = 1; k <= kRecords; ++k) {
      char name[8];
      std::snprintf(name, sizeof name, "P%04d", k * 37 % kRecords);
      session().doStatements("Insert Into Plots (Name) Values (\"" + std::string(name) + "\")");
    }
    session().doStatements("Commit Table Plots");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      showTable("Plots");
      ASSERT_EQ(state.gRowsLoaded, 200);
      if (c.sort != 0) {
        input::reset();
        input::click(grid(), xOf(col("Name")), grid().rowHeight(0) / 2);
        SortGrid(c.sort);
      }
      std::vector<std::string> order;
      for (int32_t r = 1; r < grid().rows(); ++r) order.push_back(grid().textMatrix(r, 0));
      std::string condition;
      for (int32_t id : c.select)
        condition += (condition.empty() ? "" : " or ") + std::string("rowid = ") + std::to_string(id);
      if (condition.empty())
        session().doStatements("Select * from Plots where rowid = 0");
      else
        session().doStatements("Select * from Plots where " + condition);
      const std::string table = session().eval("SelectionInfo(1)");
      const std::string count = session().eval("SelectionInfo(3)");
      grid().setRow(1);

      bool inOrvane = true;
      FindSelection(inOrvane);

      // The highlighted rows show the selected records, in selection order in the list.
      std::vector<std::string> highlighted, listed, wanted;
      for (int32_t r = 1; r < grid().rows(); ++r)
        if (grid().cell(r, 1).backColor == kHighlight) highlighted.push_back(grid().textMatrix(r, 0));
      for (int32_t k = 1; k <= state.gSelCount; ++k)
        listed.push_back(grid().textMatrix(state.gSelRows[static_cast<size_t>(k)], 0));
      for (int32_t id : c.select) wanted.push_back(std::to_string(id));
      std::vector<std::string> sorted = highlighted;
      std::sort(sorted.begin(), sorted.end());
      std::vector<std::string> wantedSorted = wanted;
      std::sort(wantedSorted.begin(), wantedSorted.end());
      EXPECT_EQ(sorted, wantedSorted);
      EXPECT_EQ(listed, wanted);
      // The grid's order and sort stay.
      EXPECT_EQ(state.gSorted, c.sort != 0);
      std::vector<std::string> after;
      for (int32_t r = 1; r < grid().rows() && r <= static_cast<int32_t>(order.size()); ++r)
        after.push_back(grid().textMatrix(r, 0));
      if (c.sort != 0) {
        EXPECT_EQ(after, order);
      }
      // MapInfo's selection is the same.
      EXPECT_EQ(session().eval("SelectionInfo(1)"), table);
      EXPECT_EQ(session().eval("SelectionInfo(3)"), count);
      EXPECT_TRUE(state.gGridReady);
      UpdateGridSelection(-1);
    }
  });
}

}  // namespace
}  // namespace tessaly::testing
