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

// Four points all named "well", at (1,1) to (4,4): rows alike but for their objects.
class AlikeRowsTest : public TableFollowTest {
 protected:
  void makeWells() {
    session().doStatements("Create Table Wells (Name Char(20)) File \"" +
                           (folder() / "wells" / "Wells").string() + "\"");
    session().doStatements("Create Map For Wells CoordSys Earth");
    for (int k = 1; k <= 4; ++k)
      session().doStatements("Insert into Wells (Name, Obj) Values (\"well\", CreatePoint(" +
                             std::to_string(k) + ", " + std::to_string(k) + "))");
    session().doStatements("Commit table Wells");
    state.gTableId = std::stoi(session().eval("TableInfo(Wells, 2)"));
    state.gGridKind = kTableGrid;
    state.gFrameTable = state.gBrowseTable = "Wells";
    state.gFrameFile = state.gBrowseFile = session().eval("TableInfo(Wells, 19)");
    state.gBrowseMappable = true;
    state.gMapWin = state.gTableId;
    InitialiseNewTable();
    setuptablegrid();
  }
  // Each live record as "name@x,y", in row id order.
  Texts wells() {
    Texts rows;
    session().doStatements("Select * from Wells into ~probe noselect");
    session().doStatements("Fetch first from ~probe");
    while (session().eval("EOT(~probe)") != "T") {
      rows.push_back(session().eval("~probe.Name") + "@" +
                     session().eval("CentroidX(~probe.obj)") + "," +
                     session().eval("CentroidY(~probe.obj)"));
      session().doStatements("Fetch next from ~probe");
    }
    session().doStatements("Close Table ~probe");
    return rows;
  }
};

// Rows alike in every field, told apart by their objects only: after MapInfo deleted the point
// at (2,2) and packed, or deleted it and inserted another before the pack (the row count as it
// was), a paste on row 2 (the point at (2,2)) or a Delete on row 3 (the point at (3,3)) changes
// no other record: it is refused, the user told, and the grid shows the table as it is.
TEST_F(AlikeRowsTest, RowCommandsActOnlyOnTheRecordWhoseObjectTheRowShowed) {
  struct Change {
    const char* name;
    std::vector<const char*> statements;
    Texts after;  // the records MapInfo holds after the change
  } changes[] = {
      {"delete and pack",
       {"Delete From Wells Where rowid = 2", "Commit table Wells", "Pack Table Wells Data"},
       {"well@1,1", "well@3,3", "well@4,4"}},
      {"delete, insert and pack",
       {"Delete From Wells Where rowid = 2",
        "Insert into Wells (Name, Obj) Values (\"well\", CreatePoint(5, 5))",
        "Commit table Wells", "Pack Table Wells Data"},
       {"well@1,1", "well@3,3", "well@4,4", "well@5,5"}},
  };
  const struct {
    const char* name;
    int32_t row;
    std::function<void()> run;
  } commands[] = {
      {"paste", 2,
       [] {
         platform::os::clipboard().SetText("Pasted");
         lyrGrid().setRow(2);
         lyrGrid().setCol(1);
         lyrGrid().setRowSel(2);
         lyrGrid().setColSel(1);
         ztLayerDocked().findItem("mni_Cell_paste")->click();
       }},
      {"delete", 3,
       [] {
         selectgridrows({3});
         deleterowclick();
       }},
  };
  whileShown([&] {
    for (const auto& command : commands)
      for (const Change& change : changes) {
        SCOPED_TRACE(std::string(command.name) + ", " + change.name);
        session().doStatements("Close All");
        std::filesystem::remove_all(folder() / "wells");
        std::filesystem::create_directories(folder() / "wells");
        makeWells();
        for (const char* statement : change.statements) session().doStatements(statement);
        ASSERT_EQ(wells(), change.after);
        platform::os::scriptedDialogs().reset();
        platform::os::scriptedDialogs().answer(
            "ok", "Row " + std::to_string(command.row) + " of table Wells was changed in MapInfo");
        command.run();
        EXPECT_EQ(platform::os::scriptedDialogs().pendingAnswers(), 0u);
        EXPECT_EQ(wells(), change.after);
        EXPECT_EQ(grid().rows(), static_cast<int32_t>(change.after.size()) + 1);
      }
  });
}

// MapInfo's change to the grid's table, whatever it does to the row count, is seen when the
// user comes back to the window: the grid is read again and the user told.
TEST_F(AlikeRowsTest, AChangeThatKeepsTheRowCountIsReadOnActivation) {
  whileShown([&] {
    makeWells();
    session().doStatements("Delete From Wells Where rowid = 2");
    session().doStatements("Insert into Wells (Name, Obj) Values (\"spring\", CreatePoint(5, 5))");
    session().doStatements("Commit table Wells");
    session().doStatements("Pack Table Wells Data");
    platform::os::scriptedDialogs().reset();
    platform::os::scriptedDialogs().answer("ok", "Table Wells was changed in MapInfo");
    followTableOnActivate();
    EXPECT_EQ(platform::os::scriptedDialogs().pendingAnswers(), 0u);
    EXPECT_EQ(grid().textMatrix(4, 1), "spring");
  });
}

// MapInfo drops the column ID and adds it again: the column Name moves from Col2 to Col1. A
// value pasted under the header "Name" lands in Name or is refused, never in ID; the grid reads
// its columns again and says so.
TEST_F(TableFollowTest, AValueGoesToTheColumnItsHeaderNames) {
  whileShown([&] {
    session().doStatements("Create Table Plots (ID Char(10), Name Char(20)) File \"" +
                           (folder() / "Plots").string() + "\"");
    session().doStatements("Insert into Plots (ID, Name) Values (\"1\", \"Alpha\")");
    session().doStatements("Insert into Plots (ID, Name) Values (\"2\", \"Bravo\")");
    session().doStatements("Commit table Plots");
    showPlots();
    session().doStatements("Alter Table Plots (Drop ID)");
    session().doStatements("Alter Table Plots (Add ID Char(10))");
    const auto pasteUnderName = [&] {
      int32_t col = 0;
      for (int32_t c = 1; c < grid().cols(); ++c)
        if (grid().textMatrix(0, c) == "Name") col = c;
      ASSERT_GT(col, 0);
      platform::os::clipboard().SetText("Pasted");
      lyrGrid().setRow(2);
      lyrGrid().setCol(col);
      lyrGrid().setRowSel(2);
      lyrGrid().setColSel(col);
      ztLayerDocked().findItem("mni_Cell_paste")->click();
    };
    platform::os::scriptedDialogs().reset();
    platform::os::scriptedDialogs().answer("ok", "The columns of table Plots were changed in MapInfo");
    pasteUnderName();
    EXPECT_EQ(platform::os::scriptedDialogs().pendingAnswers(), 0u);
    EXPECT_EQ(namesOpen(), (Texts{"Alpha", "Bravo"}));
    pasteUnderName();
    EXPECT_EQ(namesOpen(), (Texts{"Alpha", "Pasted"}));
    EXPECT_EQ(session().eval("TableInfo(Plots, 4)"), "2");
    session().doStatements("Fetch rec 2 from Plots");
    EXPECT_EQ(session().eval("Plots.ID"), "");
  });
}

}  // namespace
}  // namespace tessaly::testing
