// Run Application and Run Command: the sample workspace, continuation lines and comments,
// files resolved from the workspace's folder, the workspace language's limits, and stand-in
// programs (text files and registered C++ programs).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "maps_fixture.h"
#include "standins/mapinfo/tables.h"

namespace standins::mapinfo {
namespace {

namespace fs = std::filesystem;
using testing_support::MapsTest;

class WorkspaceTest : public MapsTest {
 protected:
  // Writes in binary mode so each newline byte reaches the file as given; the continuation and
  // line-number tests depend on exact line breaks.
  void write(const std::string& name, const std::string& text) {
    std::ofstream out(dir_ / name, std::ios::binary);
    out << text;
  }
  // A session whose current folder is not the workspace's.
  Session& elsewhere() {
    // Starting in the temp folder rather than dir_ means any file the workspace names can only be
    // found through the workspace's own folder.
    SessionConfig c;
    c.startFolder = fs::temp_directory_path();
    c.tempRoot = dir_;
    return open(c);
  }
};

TEST_F(WorkspaceTest, TheSampleWorkspaceOpensItsTablesInTwoMapsAndALayout) {
  // The copy sits in dir_ while the session starts elsewhere, so the tables it opens must resolve
  // from the workspace's folder.
  fs::copy_file(fs::path(TESSALY_DATA_DIR) / "sample.wor", dir_ / "sample.wor");
  Session& s = elsewhere();
  const fs::path before = s.currentFolder();
  s.doStatements("Run Application \"" + path("sample.wor") + "\"");
  // Running a workspace resolves its files without changing the session's current folder.
  EXPECT_EQ(s.currentFolder(), before);
  EXPECT_EQ(s.eval("NumTables()"), "7");
  EXPECT_EQ(s.eval("NumWindows()"), "3");
  EXPECT_EQ(s.eval("WindowInfo(4101, 1)"), "Cities,Roads,States Map");
  EXPECT_EQ(s.eval("MapperInfo(4101, 12)"), "km");
  EXPECT_EQ(s.eval("LayerInfo(4101, 1, 28)"), "T");
  EXPECT_EQ(s.eval("LayerInfo(4101, 1, 20)"), "5");
  EXPECT_EQ(s.eval("LayerInfo(4101, 2, 3)"), "F");
  EXPECT_EQ(s.eval("LayerInfo(4101, 2, 4)"), "T");
  EXPECT_EQ(s.eval("LayerInfo(4101, 3, 9)"), "2");
  EXPECT_EQ(s.eval("LayerInfo(4101, 3, 25)"), "2");
  // The provinces' map: the towns labelled from their label column.
  EXPECT_EQ(s.eval("WindowInfo(4102, 1)"), "Labels,Towns,Rivers,Provinces Map");
  EXPECT_EQ(s.eval("LayerInfo(4102, 2, 1)"), "Towns");
  EXPECT_EQ(s.eval("LayerInfo(4102, 2, 15)"), "LabelText");
  EXPECT_EQ(s.eval("LayerInfo(4102, 3, 3)"), "F");
  // The layout frames both maps.
  EXPECT_EQ(s.eval("WindowInfo(4103, 10)"), "Layout1");
  // ASSERT rather than EXPECT, so the fetches below never run on a missing table or a wrong row
  // count.
  ASSERT_EQ(s.tables().find("Layout1")->rowCount(), 2);
  s.doStatements("Fetch first from Layout1");
  EXPECT_EQ(s.eval("ObjectInfo(Layout1.obj, 4)"), "4101");
  s.doStatements("Fetch next from Layout1");
  EXPECT_EQ(s.eval("ObjectInfo(Layout1.obj, 4)"), "4102");
  EXPECT_EQ(s.eval("SessionInfo(1)"), "CoordSys Earth Projection 1, 104");
  // Statements run from a workspace reach the transcript tagged with the workspace as origin, and
  // the first one carries the workspace's full path.
  const auto lines = s.transcript().filter(Channel::Do, OriginKind::Workspace);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front()->origin.file, path("sample.wor"));
}

TEST_F(WorkspaceTest, ContinuationLinesJoinAndCommentsAreStrippedLineByLine) {
  // The ' comments are cut from each line before lines join, yet the ' inside "it's" stays; the
  // indented lines continue Map From, and the blank line ends it.
  write("joined.wor",
        "!Workspace\n!Version 750\n"
        "Open Table \"States\" ' the regions\n"
        "Map From\n"
        "\tStates ' a comment between\n"
        "  Width 2 Units \"in\"\n"
        "\n"
        "Set Map Layer 1 Label With \"it's\"+Name Auto On\n");
  Session& s = elsewhere();
  s.doStatements("Run Application \"" + path("joined.wor") + "\"");
  // The 2 can only come from the Width clause three lines below Map From, so it shows the lines
  // were joined into one statement.
  EXPECT_EQ(s.eval("WindowInfo(4101, 4)"), "2");
  EXPECT_EQ(s.eval("LayerInfo(4101, 1, 15)"), "\"it's\"+Name");
}

TEST_F(WorkspaceTest, TheFirstFailingStatementEndsTheRunAndNamesItsLine) {
  write("bad.wor", "Open Table \"States\"\nMap From States\nPrint \"x\"\nMap From States\n");
  Session& s = elsewhere();
  EXPECT_EQ(doError("Run Application \"" + path("bad.wor") + "\""),
            "Statement Print is not supported by the simulated MapInfo. (bad.wor, line 3)");
  EXPECT_EQ(s.eval("NumWindows()"), "1");
  write("missing.wor", "Open Table \"Nowhere\"\n");
  EXPECT_EQ(doError("Run Application \"" + path("missing.wor") + "\""),
            "Unable to open file " + path("Nowhere.tab") + ". (missing.wor, line 1)");
  // When the workspace itself cannot be opened, the message has no file-and-line suffix.
  EXPECT_EQ(doError("Run Application \"" + path("none.wor") + "\""),
            "Unable to open file " + path("none.wor") + ".");
}

TEST_F(WorkspaceTest, StandInProgramsRunAndResidentOnesJoinMBApplications) {
  write("tool.mbx", "!stand-in mbx\nDim x As Integer\nx = 5\n!resident\n");
  // Without the marker line the file is found but refused as a program.
  write("plain.mbx", "not a program\n");
  Session& s = start();
  s.doStatements("Run Application \"TOOL.MBX\"");  // found without regard to case
  EXPECT_EQ(s.eval("x"), "5");
  ASSERT_TRUE(s.programIndex("tool.mbx"));
  // One transcript line each for the Dim and the assignment.
  EXPECT_EQ(s.transcript().filter(Channel::Do, OriginKind::StandInProgram).size(), 2u);
  EXPECT_EQ(doError("Run Application \"plain.mbx\""), "Unable to run application plain.mbx.");
  EXPECT_EQ(doError("Run Application \"gone.mbx\""), "Unable to open file gone.mbx.");

  int ran = 0;
  // A registered C++ program; returning nullptr leaves it out of the running programs, as the
  // final check shows.
  s.addStandInProgram("stats.mbx", [&](Session& session) -> std::shared_ptr<ResidentProgram> {
    ++ran;
    session.doStatements("Dim fromStats As String", Origin::standInProgram("stats.mbx"));
    return nullptr;
  });
  // Only the file name picks the registered program; the folder in the path is ignored.
  s.doStatements("Run Application \"/data/mb/tools/stats.mbx\"");
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(s.eval("fromStats"), "");
  EXPECT_FALSE(s.programIndex("stats.mbx"));
}

TEST_F(WorkspaceTest, RunCommandRunsAStringAsStatements) {
  Session& s = start();
  s.doStatements("Run Command \"Dim y As Integer \" + \"y = 3\"");
  EXPECT_EQ(s.eval("y"), "3");
}

}  // namespace
}  // namespace standins::mapinfo
