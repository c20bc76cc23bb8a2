// Copy and Paste of one grid cell on the sample map, and the hidden self test: which cells take
// a paste, what MapInfo receives, and the automatic mode the self test leaves off.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/state.h"
#include "grid/services.h"
#include "host/services.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/menu.h"
#include "platform/os/clipboard.h"
#include "platform/os/dialogs.h"
#include "shown_window_test.h"

namespace tessaly::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr int32_t kClipStatesRow = 2, kClipRoadsRow = 3, kClipCitiesRow = 4;

class CellClipboardTest : public ShownWindowTest {
 protected:
  void choose(const char* item) { window().findItem(item)->click(); }
  void makeCurrent(int32_t row, int32_t col) {
    grid().setRow(row);
    grid().setCol(col);
  }
  int32_t zoomMax() { return findcolumn("zoom max"); }
  // A new grid shows each column group folded: the zoom columns unfolded from their header,
  // as a user does before editing them.
  void unfoldZoom() {
    grid().setRow(0);
    grid().setCol(findcolumn("zoom layer"));
    state.gClickY = static_cast<float>(grid().rowHeight(0)) - 10;
    state.gClickX = static_cast<float>(grid().colWidth(0)) + 10;
    dblclick(false);
  }
};

// Copy then Paste of a zoom max: the second layer takes the value in MapInfo and its cell shows
// it; the clipboard's first line is what a one-line box would take.
TEST_F(CellClipboardTest, PasteOfAZoomMaxIsAConfirmedEditOfThatCell) {
  whileShown([&] {
    unfoldZoom();
    const int32_t col = zoomMax();
    ASSERT_GT(col, 0);
    grid().setTextMatrix(kClipRoadsRow, col, grid().textMatrix(kClipRoadsRow, col));
    makeCurrent(kClipRoadsRow, col);
    choose("mni_Cell_copy");
    EXPECT_EQ(platform::os::clipboard().GetText(), grid().textMatrix(kClipRoadsRow, col));

    platform::os::clipboard().SetText("2500\r\nsecond line");
    makeCurrent(kClipCitiesRow, col);
    const size_t mark = programDos().size();
    choose("mni_Cell_paste");
    const auto sent = dosSince(mark);
    EXPECT_THAT(sent, ::testing::Contains(::testing::MatchesRegex(
                          "set map window  [0-9]+ Layer  [0-9]+ Zoom \\( 0, 2500\\) .*")));
    EXPECT_EQ(grid().textMatrix(kClipCitiesRow, col), "2500");
    EXPECT_TRUE(state.gGridReady);
    EXPECT_FALSE(state.gApplyEdits);
  });
}

// Cells a paste leaves alone: a switch, a picture, the header, the name column, a block of
// cells; and a zoom cell with an empty clipboard or a text that is no number. The clipboard keeps its text after a refused
// Copy.
TEST_F(CellClipboardTest, CellsThatRefuseCopyAndPasteStayAsTheyWere) {
  struct Case {
    const char* what;
    const char* column;  // nullptr: the name column
    int32_t row;
    bool block;
    const char* clipboard;
    bool copies;
  };
  const Case cases[] = {
      {"visible switch", "visible", kClipStatesRow, false, "xyz", true},
      {"style picture", "style", kClipStatesRow, false, "xyz", true},
      {"label properties picture", "label properties", kClipStatesRow, false, "xyz", true},
      {"header", "zoom max", 0, false, "1234", false},
      {"name column", nullptr, kClipStatesRow, false, "1234", false},
      {"block of cells", "zoom max", kClipStatesRow, true, "1234", false},
      {"empty clipboard", "zoom max", kClipStatesRow, false, "", true},
      {"not a number in a zoom", "zoom max", kClipStatesRow, false, "abc", true},
  };
  whileShown([&] {
    unfoldZoom();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const int32_t col = c.column ? findcolumn(c.column) : 0;
      ASSERT_GE(col, 0);
      makeCurrent(c.row, col);
      if (c.block) grid().setRowSel(c.row + 1);
      const std::string before = grid().textMatrix(c.row, col);
      platform::os::clipboard().SetText("kept");
      choose("mni_Cell_copy");
      EXPECT_EQ(platform::os::clipboard().GetText(), c.copies ? before : "kept");
      platform::os::clipboard().SetText(c.clipboard);
      const size_t mark = programDos().size();
      choose("mni_Cell_paste");
      // Nothing reaches a layer (a refused number still turns the map's redraw off and on).
      EXPECT_THAT(dosSince(mark), ::testing::Each(::testing::Not(HasSubstr(" Layer "))));
      EXPECT_EQ(grid().textMatrix(c.row, col), before);
      EXPECT_TRUE(state.gGridReady);
    }
  });
}

// A paste a Float or Date column cannot take is told, as the same text typed is, and the cell
// and the table keep their value.
TEST_F(CellClipboardTest, PasteATableColumnCannotTakeIsTold) {
  struct Case {
    const char* table;
    const char* column;
    const char* message;
  };
  const Case cases[] = {
      {"Roads", "Length", "A number is required for field of type Float"},
      {"States", "Founded", "A legitimate date format is required"},
  };
  whileShown([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.table);
      state.gTableId = std::stoi(session().eval(std::string("TableInfo(") + c.table + ", 2)"));
      state.gGridKind = 1099;
      state.gFrameTable = state.gBrowseTable = c.table;
      state.gMapWin = state.gTableId;
      InitialiseNewTable();
      setuptablegrid();
      int32_t col = -1;
      for (int32_t i = 1; i < grid().cols(); ++i)
        if (grid().textMatrix(0, i) == c.column) col = i;
      ASSERT_GT(col, 0);
      makeCurrent(1, col);
      const std::string before = grid().textMatrix(1, col);
      platform::os::clipboard().SetText("not a value");
      platform::os::scriptedDialogs().answer("ok", c.message);
      choose("mni_Cell_paste");
      ASSERT_FALSE(platform::os::scriptedDialogs().requests().empty());
      EXPECT_EQ(platform::os::scriptedDialogs().requests().back().prompt, c.message);
      EXPECT_EQ(grid().textMatrix(1, col), before);
    }
  });
}

// MapInfo busy: the probe's message, nothing sent, the cell as it was.
TEST_F(CellClipboardTest, PasteWhileMapInfoIsBusyShowsTheProbesMessageOnly) {
  whileShown([&] {
    unfoldZoom();
    const int32_t col = zoomMax();
    makeCurrent(kClipStatesRow, col);
    const std::string before = grid().textMatrix(kClipStatesRow, col);
    platform::os::clipboard().SetText("777");
    companion().setBusy(true);
    const size_t mark = programDos().size();
    choose("mni_Cell_paste");
    companion().setBusy(false);
    bool shown = false;
    for (const auto& r : platform::os::scriptedDialogs().requests())
      shown = shown || r.prompt == "MapInfo currently busy or dialog active. Please wait.";
    EXPECT_TRUE(shown);
    EXPECT_THAT(dosSince(mark), IsEmpty());
    EXPECT_EQ(grid().textMatrix(kClipStatesRow, col), before);
  });
}

// The self test clicks and types through the grid with the editors in automatic mode, and
// leaves that mode off whether it ends normally or on an error. The style and label columns
// are never clicked: the layers' labels stay as they were.
TEST_F(CellClipboardTest, SelfTestLeavesAutomaticModeOffHoweverItEnds) {
  whileShown([&] {
    const std::string labels = session().eval("LayerInfo(FrontWindow(), 1, 24)");
    const std::string readOnly = session().eval("TableInfo(States, 6)");
    std::vector<std::string> groups;
    for (int32_t r = 1; r < grid().rows(); ++r) groups.push_back(grid().textMatrix(r, 2));
    const size_t messagesBefore = companionMessages().size();
    // Keys go to the data cells the test clicks whose column has a flag word: five keystrokes
    // ("abcd" and Enter) a cell, posted for the window with the focus.
    size_t keyed = 0;
    for (int32_t r = 1; r < grid().rows(); ++r)
      for (int32_t c = 1; c < grid().cols(); ++c) {
        const bool passedOver = c == 2 || c == findcolumn("readonly") ||
                                c == findcolumn("label properties") || c == findcolumn("style") ||
                                c == findcolumn("label orient");
        if (!passedOver && state.gColFlags[static_cast<size_t>(c)] != 0) keyed += 5;
      }
    auto& loop = platform::headlessLoop();
    const size_t posted = loop.pendingPosted();
    const size_t recorded = loop.record().size();
    choose("self_test");
    size_t keys = loop.pendingPosted() - posted;
    for (size_t i = recorded; i < loop.record().size(); ++i)
      keys += loop.record()[i].starts_with("posted: SendKeys");
    EXPECT_EQ(keys, keyed);
    EXPECT_FALSE(state.gAutoOrient);
    EXPECT_FALSE(logHas("Error from selftestclick "));
    EXPECT_EQ(session().eval("LayerInfo(FrontWindow(), 1, 24)"), labels);
    EXPECT_TRUE(state.gGridReady);
    // The columns it passes over: no style pick was asked of the companion, no orientation
    // picker opened, the read-only switch and the group names are as they were.
    const auto messagesAfter = companionMessages();
    for (size_t i = messagesBefore; i < messagesAfter.size(); ++i)
      EXPECT_FALSE(messagesAfter[i].starts_with("Dialog ")) << messagesAfter[i];
    EXPECT_FALSE(Label_Orientation().loaded());
    EXPECT_EQ(session().eval("TableInfo(States, 6)"), readOnly);
    for (int32_t r = 1; r < grid().rows(); ++r)
      EXPECT_EQ(grid().textMatrix(r, 2), groups[static_cast<size_t>(r - 1)]) << r;

    // A flag table too short for the grid fails the test on its first data cell.
    const auto flags = state.gColFlags;
    state.gColFlags.resize(1);
    choose("self_test");
    state.gColFlags = flags;
    EXPECT_FALSE(state.gAutoOrient);
    EXPECT_THAT(logLines(), ::testing::Contains(HasSubstr("Error from selftestclick ")));
  });
}

}  // namespace
}  // namespace tessaly::testing
