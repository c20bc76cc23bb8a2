// Fast-edit mode: an edit of a table in fast-edit mode goes to its files, not into unsaved edits:
// TableInfo 9 stays "F", no save question is asked about it, and no Rollback or Close takes it
// back. Create Map For writes the new structure at once, as Create Index does. A table with
// unsaved edits keeps them, and its later edits join them, until Commit or Rollback.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "session_fixture.h"
#include "standins/mapinfo/tables.h"

namespace standins::mapinfo {
namespace {

using testing_support::FolderSessionTest;

class FastEdit : public FolderSessionTest {
 protected:
  FastEdit() : FolderSessionTest("fastedit") {}

  // T, one row named "kept", saved.
  void makeTable(const std::string& name) {
    run("Create Table " + name + " (Name Char(20)) File \"" + name + "\"");
    run("Insert Into " + name + " (Name) Values (\"kept\")");
    run("Commit Table " + name);
  }
  // The Name of row 1 as the table's file holds it (the table closed and opened again).
  std::string stored(const std::string& table) {
    if (session().tables().find(table)) run("Close Table " + table);
    run("Open Table \"" + (dir_ / table).string() + "\"");
    run("Fetch first from " + table);
    return session().eval(table + ".Name");
  }
  // A file of the folder as it is on disk.
  std::string bytes(const std::string& file) {
    std::ifstream in(dir_ / file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string shown(const std::string& table) {
    run("Fetch first from " + table);
    return session().eval(table + ".Name");
  }
};

TEST_F(FastEdit, AnEditInFastEditModeIsNoUnsavedEditAndStays) {
  struct Case {
    const char* name;
    std::vector<std::string> before;  // statements before the edit
    std::vector<std::string> after;   // statements after it
    const char* unsaved;              // TableInfo 9 after the edit
    const char* shown;                // the row after `after`
    const char* stored;               // the row as the file holds it then
  };
  const Case cases[] = {
      {"fast edit, closed", {"Set Table T FastEdit On"}, {}, "F", "changed", "changed"},
      {"fast edit, rolled back",
       {"Set Table T FastEdit On"}, {"Rollback Table T"}, "F", "changed", "changed"},
      {"fast edit turned off, rolled back",
       {"Set Table T FastEdit On"},
       {"Set Table T FastEdit Off", "Rollback Table T"}, "F", "changed", "changed"},
      {"fast edit, packed", {"Set Table T FastEdit On"}, {"Pack Table T Data"}, "F",
       "changed", "changed"},
      {"fast edit, committed", {"Set Table T FastEdit On"}, {"Commit Table T"}, "F", "changed",
       "changed"},
      {"fast edit, the sample table's settings",
       {"set table T fastedit on undo off usermap off userbrowse off userdisplaymap off "
        "userremovemap off userclose off"},
       {}, "F", "changed", "changed"},
      // Without fast edit the edit is held until Commit: a Close drops it.
      {"no fast edit, closed", {}, {}, "T", "changed", "kept"},
      {"no fast edit, rolled back", {}, {"Rollback Table T"}, "T", "kept", "kept"},
      // Unsaved edits before fast edit was turned on: the later edit joins them.
      {"unsaved edits first",
       {"Update T Set Name = \"first\"", "Set Table T FastEdit On"}, {}, "T", "changed", "kept"},
      {"unsaved edits first, rolled back",
       {"Update T Set Name = \"first\"", "Set Table T FastEdit On"}, {"Rollback Table T"}, "T",
       "kept", "kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run("Close All");
    makeTable("T");
    for (const std::string& s : c.before) run(s);
    run("Update T Set Name = \"changed\"");
    EXPECT_EQ(session().eval("TableInfo(T, 9)"), c.unsaved);
    for (const std::string& s : c.after) run(s);
    EXPECT_EQ(shown("T"), c.shown);
    EXPECT_EQ(stored("T"), c.stored);
  }
}

TEST_F(FastEdit, InsertsAndDeletesInFastEditModeReachTheFiles) {
  makeTable("T");
  run("Set Table T FastEdit On");
  run("Insert Into T (Name) Values (\"second\")");
  run("Delete From T Where rowid = 1");
  EXPECT_EQ(session().eval("TableInfo(T, 9)"), "F");
  EXPECT_EQ(stored("T"), "second");
  // Drop Table takes the files, and what they did not hold yet with them.
  run("Set Table T FastEdit On");
  run("Update T Set Name = \"gone\"");
  run("Drop Table T");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "T.tab"));
}

TEST_F(FastEdit, CreateMapForIsWrittenAtOnce) {
  run("Create Table W (Name Char(20)) File \"W\"");
  const std::string before = bytes("W.map");
  run("Create Map For W CoordSys Earth Bounds (0,0) (10,10)");
  EXPECT_EQ(session().eval("TableInfo(W, 9)"), "F");
  EXPECT_NE(bytes("W.map"), before);
  // On a table with unsaved edits the new structure waits with them.
  makeTable("E");
  const std::string kept = bytes("E.map");
  run("Update E Set Name = \"changed\"");
  run("Create Map For E CoordSys Earth Bounds (0,0) (10,10)");
  EXPECT_EQ(session().eval("TableInfo(E, 9)"), "T");
  EXPECT_EQ(bytes("E.map"), kept);
  run("Commit Table E");
  EXPECT_NE(bytes("E.map"), kept);
}

// A working table in fast-edit mode, as a program keeps one (made, mapped, set to fast edit,
// a sample drawn into it and emptied again), raises no save question when the user quits;
// the user's own edited table still does, and the working table's files hold its rows once
// MapInfo has gone.
TEST_F(FastEdit, QuittingAsksOnlyAboutUnsavedEdits) {
  makeTable("Sites");
  run("create table ~vqwork (stylex integer, Name Char(20)) File \"~vqwork\"");
  run("create map for ~vqwork Coordsys Earth  Bounds (0,0) (10,10)");
  run("set table ~vqwork fastedit on undo off usermap off userbrowse off userdisplaymap off "
      "userremovemap off userclose off");
  run("Delete from ~vqwork");
  run("insert into ~vqwork (Name) Values (\"sample\")");
  run("Update Sites Set Name = \"changed\"");
  platform::os::scriptedDialogs().reset();
  platform::os::scriptedDialogs().answer("discard", "Sites");
  EXPECT_TRUE(session().quitAsked());
  EXPECT_EQ(platform::os::scriptedDialogs().pendingAnswers(), 0u);
  ASSERT_EQ(platform::os::scriptedDialogs().requests().size(), 1u);
  dispatch();
  ASSERT_FALSE(session().tables().find("Sites") == nullptr);
  SessionConfig config;
  config.startFolder = dir_;
  config.tempRoot = dir_;
  open(config);
  EXPECT_EQ(stored("~vqwork"), "sample");
  EXPECT_EQ(stored("Sites"), "kept");
}

}  // namespace
}  // namespace standins::mapinfo
