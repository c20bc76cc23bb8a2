// Stepping through the workspace view and checking its "open table" lines, beside the
// simulated MapInfo: checkopenline's reading of a line, the marks each answer leaves, the
// statements MapInfo is sent, the catalog pick that rewrites a line, MapInfo's own locate-file
// dialog after " interactive", and the marks of the validation.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogs/services.h"
#include "core/codes.h"
#include "core/state.h"
#include "platform/automation/variant.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/image.h"
#include "platform/controls/menu.h"
#include "platform/controls/treeview.h"
#include "platform/os/dialogs.h"
#include "platform/text.h"
#include "shown_window_test.h"

namespace tessaly::testing {
namespace {

namespace fs = std::filesystem;
using platform::Variant;
using platform::controls::Node;
using platform::controls::TreeView;
using Lines = std::vector<std::string>;

class WorkspaceSteps : public ShownWindowTest {
 protected:
  fs::path wsFolder() const { return folder() / "ws"; }
  // The workspace in the grid, opened from its catalog entry with "Open selected workspace".
  void showWorkspace(const std::string& bytes) {
    fs::create_directories(wsFolder());
    const fs::path file = wsFolder() / "steps.wor";
    writeBytes(file, bytes);
    Node& node = tv().nodes().add(Variant(std::string("Workspace")), platform::controls::kTvwChild,
                                  "W1", "steps", "1workspace");
    node.setTag(file.string());
    state.gTreeNode = &node;
    window().findItem("workspace_opensel")->click();
    ASSERT_EQ(state.gGridKind, kWorkspaceGrid);
  }
  // A copy of a sample table of the catalog tree in `dir` below the test's folder.
  fs::path copyTable(const std::string& sample, const std::string& dir) {
    const fs::path from = fs::path(TESSALY_SAMPLE_DIR) / "catalog" / sample;
    const fs::path to = folder() / dir;
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(from.parent_path()))
      if (e.path().stem() == from.stem()) fs::copy_file(e.path(), to / e.path().filename());
    return to / (from.stem().string() + ".tab");
  }
  void catalogEntry(const std::string& name, const std::string& path) {
    Node& node = tv().nodes().add(Variant(std::string("Catalog")), platform::controls::kTvwChild,
                                  "C" + std::to_string(++entries_), name, "Table");
    node.setTag(path + "; F; Pen (1,2,0); 3 Line; ");
  }
  TreeView& tv() { return window().control<TreeView>("TV1"); }
  // The mark a row's Flg cell shows: "ExeStep", "Skip", "Cross", "Tick" or "".
  std::string markOf(int32_t row) {
    grid().setRow(row);
    grid().setCol(1);
    for (const char* name : {"ExeStep", "Skip", "Cross", "Tick"})
      if (grid().cellPicture() &&
          grid().cellPicture() == window().control<platform::controls::Image>(name).picture())
        return name;
    return "";
  }
  Lines marks() {
    Lines all;
    for (int32_t r = 1; r < grid().rows(); ++r) all.push_back(markOf(r));
    return all;
  }
  static void answer(const std::string& text, const std::string& prompt) {
    platform::os::scriptedDialogs().answer(text, prompt);
  }
  Lines prompts() {
    Lines all;
    for (const auto& r : platform::os::scriptedDialogs().requests()) all.push_back(r.prompt);
    return all;
  }

 private:
  int entries_ = 0;
};

TEST_F(WorkspaceSteps, CheckOpenLineReadsTheQuotedPath) {
  struct Case {
    const char* name;
    std::string line;
    std::string path;       // resolved ("" none); "<ws>" stands for the workspace's folder
    const char* tablename;
    bool found;
    const char* msg;  // afterwards; "Run this line?" is the message given in
  } cases[] = {
      {"no open table", "Map From States", "", "", true, "Run this line?"},
      {"no quotes", "Open Table States", "", "", true, "Run this line?"},
      {"open already", "Open Table \"States\" As S", "<ws>\\states.tab", "states", true,
       "'states' is already open. Run this line (or skip)?"},
      {"relative, found", "open table \"sub/Towns\"", "<ws>\\sub/towns.tab", "towns", true,
       "Run this line?"},
      {"relative, .TAB kept", "OPEN TABLE \"x\\y\\Gone.TAB\" as G", "<ws>\\x\\y\\gone.tab", "gone",
       false, "No path to gone. Do you want to check the table catalog?"},
      {"a share", "Open Table \"\\\\server\\share\\Gone\"", "\\\\server\\share\\gone.tab", "gone",
       false, "No path to gone. Do you want to check the table catalog?"},
      {"the drive's root", "Open Table \"\\data\\Gone.tab\"", "\\data\\gone.tab", "gone", false,
       "No path to gone. Do you want to check the table catalog?"},
      {"a slash path", "Open Table \"/data/maps/Gone\"", "/data/maps/gone.tab", "gone", false,
       "No path to gone. Do you want to check the table catalog?"},
      {"a drive", "Open Table \"C:\\maps\\Gone\" Interactive", "c:\\maps\\gone.tab", "gone",
       false, "No path to gone. Do you want to check the table catalog?"},
      {"doubled quotes", "Open Table \"T\"\" x \"\"q\" As T", "<ws>\\t\" x \"q.tab", "t\" x \"q",
       false, "No path to t\" x \"q. Do you want to check the table catalog?"},
      {"a doubled quote, found", "Open Table \"a\"\"b/Towns\" As T", "<ws>\\a\"b/towns.tab",
       "towns", true, "Run this line?"},
      // The name is the file's whole name before its ending: States is open, "states.tabs"
      // is not.
      {"a name holding .tab", "Open Table \"States.tabs\"", "<ws>\\states.tabs.tab",
       "states.tabs", false, "No path to states.tabs. Do you want to check the table catalog?"},
      {"a folder holding .tab", "Open Table \"a.tab/States.tab.tab\"",
       "<ws>\\a.tab/states.tab.tab", "states.tab", false,
       "No path to states.tab. Do you want to check the table catalog?"},
  };
  whileShown([&] {
    copyTable("South/Towns.tab", "ws/sub");
    copyTable("South/Towns.tab", "ws/a\"b");
    state.gWorPath = (wsFolder() / "steps.wor").string();
    const std::string ws = platform::lower(wsFolder().string());
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      std::string line = c.line, path, tablename = "before", msg = "Run this line?";
      EXPECT_EQ(checkopenline(line, path, tablename, msg), c.found);
      std::string expected = c.path;
      if (expected.starts_with("<ws>")) expected.replace(0, 4, ws);
      EXPECT_EQ(path, expected);
      EXPECT_EQ(tablename, c.tablename);
      EXPECT_EQ(msg, c.msg);
      EXPECT_EQ(line, c.line);
    }
    // With a path given, the path is written between the quotes.
    std::string line = "Open Table \"gone\" As T Interactive", path = "/new/\"odd\".tab", name,
                msg;
    EXPECT_TRUE(checkopenline(line, path, name, msg));
    EXPECT_EQ(line, "Open Table \"/new/\"\"odd\"\".tab\" As T Interactive");
    // The whole literal gives way to the path, doubled quotes and all.
    line = "Open Table \"T\"\" x \"\"q\" As T Interactive";
    path = "/new/a.tab";
    EXPECT_TRUE(checkopenline(line, path, name, msg));
    EXPECT_EQ(line, "Open Table \"/new/a.tab\" As T Interactive");
  });
}

// Yes runs a statement (a header line is never sent), No skips it, Cancel crosses it and
// ends the stepping; a statement MapInfo refuses is told, and Yes goes on with the next.
TEST_F(WorkspaceSteps, EachAnswerLeavesItsMark) {
  whileShown([&] {
    showWorkspace(
        "!Workspace\r\nDim wsA As Integer\r\nFrobnicate now\r\nDim wsB As Integer\r\n"
        "Dim wsC\r\n  As Integer\r\nDim wsD As Integer\r\n");
    answer("yes", "Run this line?");
    answer("yes", "Run this line?");
    answer("yes", "Run this line?");
    answer("yes", "Workspace error: at line 3");
    answer("no", "Run this line?");
    answer("cancel", "Run this line?");
    const size_t from = programDos().size();
    StepWorkspace();
    EXPECT_EQ(marks(), (Lines{"", "", "", "Skip", "Cross", "", ""}));
    Lines sent;
    for (const std::string& d : dosSince(from))
      if (!d.starts_with("Fetch") && !d.starts_with("fetch") && !d.starts_with("Select") &&
          !d.starts_with("set "))
        sent.push_back(d);
    EXPECT_EQ(sent, (Lines{"Dim wsA As Integer", "Frobnicate now"}));
    EXPECT_EQ(platform::os::scriptedDialogs().pendingAnswers(), 0u);
    EXPECT_EQ(companionMessages().back(), "Setdir " + wsFolder().string());
  });
}

// Lines that are no statement (headers "!", comments "'", blank and empty lines) are offered
// like the others, and Yes passes over them without sending anything or a workspace error; the
// statements around them run.
TEST_F(WorkspaceSteps, HeaderCommentAndBlankLinesAreOfferedButNeverSent) {
  whileShown([&] {
    showWorkspace(
        "!Workspace\r\n!Version 750\r\n' the regional view\r\nDim wsA As Integer\r\n\r\n"
        "'Open Table \"Gone\" As Gone\r\n   \r\nDim wsB As Integer\r\n");
    for (int i = 0; i < 8; ++i) answer("yes", "Run this line?");
    const size_t from = programDos().size();
    StepWorkspace();
    Lines sent;
    for (const std::string& d : dosSince(from))
      if (!d.starts_with("Fetch") && !d.starts_with("fetch") && !d.starts_with("Select") &&
          !d.starts_with("set "))
        sent.push_back(d);
    EXPECT_EQ(sent, (Lines{"Dim wsA As Integer", "Dim wsB As Integer"}));
    // Each line was offered once (the view holds the blank line as an empty one), and none
    // failed.
    EXPECT_EQ(prompts(), Lines(8, "Run this line?"));
    EXPECT_EQ(marks(), Lines(8, ""));
    EXPECT_EQ(platform::os::scriptedDialogs().pendingAnswers(), 0u);
  });
}

// Rows selected in the grid: only the statements holding them are offered (a continuation row
// stands for its statement), and the others pass without a mark.
TEST_F(WorkspaceSteps, SelectedRowsOfferTheirStatementsAlone) {
  whileShown([&] {
    showWorkspace("!Workspace\r\nDim wsA As Integer\r\nDim wsB\r\n  As Integer\r\nDim wsC As Integer\r\n");
    session().doStatements("Select * from ~vqWorTemp where rowid = 2 or rowid = 4 into ~vqtemp");
    answer("no", "Run this line?");
    answer("no", "Run this line?");
    StepWorkspace();
    EXPECT_EQ(marks(), (Lines{"", "Skip", "Skip", "", ""}));
    EXPECT_EQ(prompts(), (Lines{"Run this line?", "Run this line?"}));
  });
}

// A missing table the catalog holds twice: the user picks one, the line is rewritten in the
// grid and in the view, and the statement runs with it. One the catalog lacks goes to MapInfo
// with " interactive", and MapInfo's locate-file dialog asks for the file.
TEST_F(WorkspaceSteps, MissingTablesFromTheCatalogOrFromMapInfosDialog) {
  whileShown([&] {
    const fs::path first = copyTable("South/Towns.tab", "a");
    const fs::path second = copyTable("South/Towns.tab", "b");
    const fs::path rivers = copyTable("North/Hydro/Rivers.tab", "r");
    catalogEntry("Towns", first.string());
    catalogEntry("Towns", (folder() / "gone" / "Towns.tab").string());
    catalogEntry("Towns", second.string());
    catalogEntry("Rivers", (folder() / "gone" / "Rivers.tab").string());
    showWorkspace("Open Table \"lost/Towns\" As Towns\r\nOpen Table\r\n  \"lost/Rivers\" As Rivers\r\n");

    answer("yes", "No path to towns. Do you want to check the table catalog?");
    Lines offered;
    thenUser("the user picks the second path", [&] {
      auto& list = EditCell().control<platform::controls::ComboBox>("EditList");
      for (int32_t i = 0; i < list.listCount(); ++i) offered.push_back(list.list(i));
      list.userPick(1);
    });
    answer("yes", "Run this line?");
    answer("yes", "No path to rivers. Do you want to check the table catalog?");
    answer("yes", "No similar table. MapInfo open?");
    answer(rivers.string(), "Locate ");
    const size_t from = programDos().size();
    StepWorkspace();

    EXPECT_EQ(offered, (Lines{first.string(), second.string()}));
    const std::string rewritten = "Open Table \"" + second.string() + "\" As Towns";
    EXPECT_EQ(grid().textMatrix(1, 2), rewritten);
    session().doStatements("Fetch rec 1 from ~vqWorTemp");
    EXPECT_EQ(session().eval("~vqWorTemp.WorLine"), rewritten);
    const Lines sent = dosSince(from);
    EXPECT_NE(std::find(sent.begin(), sent.end(), rewritten), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(),
                        "Open Table   \"lost/Rivers\" As Rivers interactive"),
              sent.end());
    EXPECT_EQ(platform::lower(session().eval("TableInfo(Towns, 19)")),
              platform::lower(second.string()));
    EXPECT_NE(session().eval("TableInfo(Rivers, 1)"), "");
    EXPECT_EQ(state.gColFlags[2], 8);
    EXPECT_FALSE(state.gCatalogPick);
  });
}

// A missing table whose quoted path stands in a continuation row: the path the user picks from
// the catalog goes between that row's quotes, a quote in it doubled as MapBasic reads it, in
// the grid and in the view, and the joined statement opens the table.
TEST_F(WorkspaceSteps, ACatalogPathGoesIntoTheContinuationRowHoldingTheQuotes) {
  whileShown([&] {
    const fs::path odd = copyTable("South/Towns.tab", "odd \"q\"");
    catalogEntry("Towns", odd.string());
    showWorkspace("Open Table\r\n  \"lost/Towns\" As Towns\r\n");
    answer("yes", "No path to towns. Do you want to check the table catalog?");
    thenUser("the user picks the path",
             [&] { EditCell().control<platform::controls::ComboBox>("EditList").userPick(0); });
    answer("yes", "Run this line?");
    const size_t from = programDos().size();
    StepWorkspace();

    std::string doubled;
    for (const char c : odd.string()) doubled += c == '"' ? std::string("\"\"") : std::string(1, c);
    const std::string row = "  \"" + doubled + "\" As Towns";
    EXPECT_EQ(grid().textMatrix(1, 2), "Open Table");
    EXPECT_EQ(grid().textMatrix(2, 2), row);
    session().doStatements("Fetch rec 2 from ~vqWorTemp");
    EXPECT_EQ(session().eval("~vqWorTemp.WorLine"), row);
    const Lines sent = dosSince(from);
    EXPECT_NE(std::find(sent.begin(), sent.end(), "Open Table " + row), sent.end());
    EXPECT_EQ(platform::lower(session().eval("TableInfo(Towns, 19)")),
              platform::lower(odd.string()));
  });
}

// MapInfo's locate-file dialog cancelled: the statement fails with MapInfo's error.
TEST_F(WorkspaceSteps, CancelInMapInfosLocateDialogFailsTheStatement) {
  whileShown([&] {
    showWorkspace("Open Table \"lost/Nowhere\" Interactive\r\n");
    answer("yes", "No path to nowhere. Do you want to check the table catalog?");
    answer("ok", "Please build table catalog first");
    answer("yes", "No similar table. MapInfo open?");
    answer("cancel", "Locate ");
    answer("no", "Workspace error: at line 1");
    StepWorkspace();
    EXPECT_EQ(platform::os::scriptedDialogs().pendingAnswers(), 0u);
    EXPECT_EQ(marks(), Lines{""});
  });
}

TEST_F(WorkspaceSteps, ValidationMarksEachOpenTableLine) {
  whileShown([&] {
    copyTable("South/Towns.tab", "ws/here");
    showWorkspace("!Workspace\r\nOpen Table \"here/Towns\" As T\r\nOpen Table \"there/Towns\"\r\n"
                  "Open Table T2\r\nMap From T\r\nopen table\r\n  \"here\\Towns.TAB\"\r\n");
    ValidateOpenTables();
    EXPECT_EQ(marks(), (Lines{"", "Tick", "Cross", "", "", "Tick", ""}));
  });
}

// A file name holding a doubled quote is checked whole: the quotes inside it do not end it.
TEST_F(WorkspaceSteps, ValidationReadsPathsWithDoubledQuotesWhole) {
  whileShown([&] {
    copyTable("South/Towns.tab", "ws/a\"b");
    showWorkspace("!Workspace\r\nOpen Table \"a\"\"b/Towns\" As T\r\n"
                  "Open Table \"a\"\"c/Towns\" As T\r\n");
    ValidateOpenTables();
    EXPECT_EQ(marks(), (Lines{"", "Tick", "Cross"}));
  });
}

}  // namespace
}  // namespace tessaly::testing
