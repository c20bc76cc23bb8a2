// The table grid after MapInfo changed its table behind it: every row command (a cell edit, a
// paste, "Delete selected row", "Insert Row") after a pack, a deleted row or another file opened
// under the table's name writes nothing, tells the user in one line and shows the table as
// MapInfo holds it. Insert Row on a table whose first column is a number inserts one blank row
// and deletes none; a failed insert leaves the table as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "catalogs/services.h"
#include "core/codes.h"
#include "core/state.h"
#include "grid/services.h"
#include "host/services.h"
#include "platform/controls/menu.h"
#include "platform/os/clipboard.h"
#include "platform/os/dialogs.h"
#include "shown_window_test.h"

namespace tessaly::testing {
namespace {

using Texts = std::vector<std::string>;

class TableFollowTest : public ShownWindowTest {
 protected:
  // A table Plots in `dir` of one row a name: Name Char(20), Size Integer.
  void makePlots(const std::filesystem::path& dir, const Texts& names) {
    std::filesystem::create_directories(dir);
    session().doStatements("Create Table Plots (Name Char(20), Size Integer) File \"" +
                           (dir / "Plots").string() + "\"");
    int size = 1;
    for (const std::string& name : names)
      session().doStatements("Insert into Plots (Name, Size) Values (\"" + name + "\", " +
                             std::to_string(size++) + ")");
    session().doStatements("Commit table Plots");
  }
  void showPlots() {
    state.gTableId = std::stoi(session().eval("TableInfo(Plots, 2)"));
    state.gGridKind = kTableGrid;
    state.gFrameTable = state.gBrowseTable = "Plots";
    state.gFrameFile = state.gBrowseFile = session().eval("TableInfo(Plots, 19)");
    state.gMapWin = state.gTableId;
    InitialiseNewTable();
    setuptablegrid();
  }
  // The names a table's file holds, live rows only, read from a fresh open of the file.
  Texts namesInFile(const std::filesystem::path& dir) {
    session().doStatements("Open Table \"" + (dir / "Plots").string() + "\" As Probe");
    Texts names;
    session().doStatements("Fetch first from Probe");
    while (session().eval("EOT(Probe)") != "T") {
      names.push_back(session().eval("Probe.Name"));
      session().doStatements("Fetch next from Probe");
    }
    session().doStatements("Close Table Probe");
    return names;
  }
  // The names the open table Plots holds now, live rows only.
  Texts namesOpen() {
    Texts names;
    session().doStatements("Select Name from Plots into ~probe noselect");
    session().doStatements("Fetch first from ~probe");
    while (session().eval("EOT(~probe)") != "T") {
      names.push_back(session().eval("~probe.Name"));
      session().doStatements("Fetch next from ~probe");
    }
    session().doStatements("Close Table ~probe");
    return names;
  }
  Texts gridNames() {
    Texts names;
    for (int32_t r = 1; r < grid().rows(); ++r) names.push_back(grid().textMatrix(r, 1));
    return names;
  }
};

// The row commands, each on grid row 3 (shown as "Charlie").
struct Command {
  const char* name;
  std::function<void(TableFollowTest&)> run;
};

void pasteOnRow3(TableFollowTest&) {
  platform::os::clipboard().SetText("Pasted");
  lyrGrid().setRow(3);
  lyrGrid().setCol(1);
  lyrGrid().setRowSel(3);
  lyrGrid().setColSel(1);
  ztLayerDocked().findItem("mni_Cell_paste")->click();
}

void deleteRow3(TableFollowTest&) {
  selectgridrows({3});
  deleterowclick();
}

// The refusal comes before the insert's question.
void insertBeforeRow3(TableFollowTest&) {
  selectgridrows({3});
  insertrowclick();
}

// Changes MapInfo makes behind the grid, and the line the user is then told.
struct Change {
  const char* name;
  const char* told;
  bool swapped;  // another file opened under the name: the user's own file is checked
};

TEST_F(TableFollowTest, RowCommandsAfterMapInfoChangedTheTableWriteNothing) {
  const Command commands[] = {
      {"paste", pasteOnRow3}, {"delete", deleteRow3}, {"insert", insertBeforeRow3}};
  const Change changes[] = {
      {"pack after a delete", "Row 3 of table Plots was changed in MapInfo", false},
      {"row deleted", "Row 3 of table Plots was deleted in MapInfo", false},
      {"same name, another file", "Table Plots open in MapInfo is now another table's file", true},
  };
  whileShown([&] {
    int run = 0;
    for (const Command& command : commands)
      for (const Change& change : changes) {
        SCOPED_TRACE(std::string(command.name) + ", " + change.name);
        session().doStatements("Close All");
        const std::filesystem::path mine = folder() / ("mine" + std::to_string(run));
        const std::filesystem::path other = folder() / ("other" + std::to_string(run++));
        makePlots(mine, {"Alpha", "Bravo", "Charlie", "Delta"});
        showPlots();
        const std::string change_name = change.name;
        if (change_name == "pack after a delete") {
          session().doStatements("Delete From Plots Where rowid = 2");
          session().doStatements("Commit table Plots");
          session().doStatements("Pack Table Plots Data");
        } else if (change_name == "row deleted") {
          session().doStatements("Delete From Plots Where rowid = 3");
        } else {
          session().doStatements("Close Table Plots");
          makePlots(other, {"One", "Two", "Three", "Four"});
        }
        const Texts mineBefore = change.swapped ? namesInFile(mine) : namesOpen();
        const Texts otherBefore = change.swapped ? namesOpen() : Texts{};
        platform::os::scriptedDialogs().reset();
        platform::os::scriptedDialogs().answer("ok", change.told);
        command.run(*this);
        EXPECT_EQ(platform::os::scriptedDialogs().pendingAnswers(), 0u);
        if (change.swapped) {
          EXPECT_EQ(namesOpen(), otherBefore);
          EXPECT_EQ(namesInFile(mine), mineBefore);
          EXPECT_FALSE(lyrGrid().enabled());
        } else {
          EXPECT_EQ(namesOpen(), mineBefore);
          // The grid shows the table as MapInfo holds it.
          EXPECT_EQ(gridNames(), change_name == "row deleted"
                                     ? (Texts{"Alpha", "Bravo", "", "Delta"})
                                     : (Texts{"Alpha", "Charlie", "Delta"}));
        }
      }
  });
}

// A row whose record is as the grid shows it still takes the command.
TEST_F(TableFollowTest, AnUnchangedRowTakesThePaste) {
  whileShown([&] {
    makePlots(folder() / "mine", {"Alpha", "Bravo", "Charlie"});
    showPlots();
    // Another row changed in MapInfo leaves row 3 alone.
    session().doStatements("Update Plots Set Name = \"Other\" Where rowid = 1");
    pasteOnRow3(*this);
    EXPECT_EQ(namesOpen(), (Texts{"Other", "Bravo", "Pasted"}));
  });
}

// Insert Row before row 2 of a table whose first column is a number, or a logical: one blank
// row, the first column holding the type's empty value, and no row lost.
TEST_F(TableFollowTest, InsertRowIntoATableWhoseFirstColumnIsNotText) {
  struct Case {
    const char* type;
    const char* first;  // the new row's first value as MapInfo gives it
  } cases[] = {{"Integer", "0"}, {"SmallInt", "0"}, {"Float", "0"}, {"Logical", "F"}};
  whileShown([&] {
    int n = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.type);
      session().doStatements("Close All");
      const std::string file = (folder() / ("lots" + std::to_string(n++))).string();
      session().doStatements(std::string("Create Table Lots (ID ") + c.type +
                             ", Name Char(10)) File \"" + file + "\"");
      for (const char* name : {"A", "B", "C"})
        session().doStatements(std::string("Insert into Lots (ID, Name) Values (1, \"") + name +
                               "\")");
      session().doStatements("Commit table Lots");
      state.gTableId = std::stoi(session().eval("TableInfo(Lots, 2)"));
      state.gGridKind = kTableGrid;
      state.gFrameTable = state.gBrowseTable = "Lots";
      state.gFrameFile = state.gBrowseFile = session().eval("TableInfo(Lots, 19)");
      state.gMapWin = state.gTableId;
      InitialiseNewTable();
      setuptablegrid();
      selectgridrows({2});
      platform::os::scriptedDialogs().reset();
      platform::os::scriptedDialogs().answer("yes", "Do you wish to continue with the insert?");
      insertrowclick();
      EXPECT_EQ(platform::os::scriptedDialogs().requests().size(), 1u);
      EXPECT_EQ(session().eval("TableInfo(Lots, 8)"), "4");
      Texts names, firsts;
      for (int rowid = 1; rowid <= 4; ++rowid) {
        session().doStatements("Fetch rec " + std::to_string(rowid) + " from Lots");
        names.push_back(session().eval("Lots.Name"));
        firsts.push_back(session().eval("Lots.ID"));
      }
      EXPECT_EQ(names, (Texts{"A", "", "B", "C"}));
      EXPECT_EQ(firsts[1], c.first);
    }
  });
}

// An insert that MapInfo refuses part way (the lifted rows cannot be put back after the blank row)
// rolls the table back: its rows and its unsaved edit as they were, and the user told so.
TEST_F(TableFollowTest, AFailedInsertPutsTheTableBack) {
  whileShown([&] {
    makePlots(folder() / "mine", {"Alpha", "Bravo", "Charlie"});
    showPlots();
    session().doStatements("Update Plots Set Name = \"Edited\" Where rowid = 1");
    // The lifted rows cannot go back in once the blank row is in.
    using standins::mapinfo::Injections;
    session().injections().fail(standins::mapinfo::Channel::Do, Injections::Match::Prefix,
                                "Insert into Plots Select", 1000, "Table is full.");
    selectgridrows({2});
    platform::os::scriptedDialogs().answer("yes", "Do you wish to continue with the insert?");
    platform::os::scriptedDialogs().answer("ok", "Row insert abandoned");
    insertrowclick();
    EXPECT_EQ(platform::os::scriptedDialogs().pendingAnswers(), 0u);
    EXPECT_EQ(namesOpen(), (Texts{"Edited", "Bravo", "Charlie"}));
    EXPECT_NE(platform::os::scriptedDialogs().requests().back().prompt.find(
                  "Table Plots is as it was before this insert."),
              std::string::npos);
  });
}

}  // namespace
}  // namespace tessaly::testing
