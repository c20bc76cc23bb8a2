// Scratch tables on copies of the sample tables: a table's name freed with only the program's
// own scratch files deleted, a query turned into an editable copy in a temporary file, and rows
// lifted out of their base table into such a copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogs/services.h"
#include "core/state.h"
#include "model_test.h"
#include "standins/mapinfo/tables.h"

namespace tessaly::testing {
namespace {

namespace fs = std::filesystem;

class ScratchTables : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    openSamples(false);
    setfileexts();
    clearTranscript();
  }
  // The files in MapInfo's temporary folder.
  std::vector<std::string> scratchFiles() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder() / "temp", ec))
      names.push_back(e.path().filename().string());
    return names;
  }
  bool isOpen(const std::string& table) { return session().tables().find(table) != nullptr; }
};

// Only files the program wrote as scratch files go: a user's table in a folder named temp,
// named like a scratch table, is closed and stays on disk.
TEST_F(ScratchTables, ClosedeltempDeletesOnlyTheProgramsOwnScratchFiles) {
  fs::create_directories(folder() / "user" / "temp");
  const fs::path users = folder() / "user" / "temp" / "temp1.tab";
  run("Commit Table States As \"" + users.string() + "\"");
  run("Open Table \"" + users.string() + "\" As temp1");
  run("Select * from Roads into ~temp1 noselect");
  ASSERT_TRUE(saveopentemp("~temp1"));
  ASSERT_FALSE(scratchFiles().empty());

  struct Case {
    const char* table;
    bool filesGo;
  };
  for (const Case& c : {Case{"temp1", false}, Case{"~temp1", true}, Case{"NoSuchTable", false}}) {
    closedeltemp(c.table);
    EXPECT_FALSE(isOpen(c.table)) << c.table;
  }
  EXPECT_TRUE(fs::exists(users));
  EXPECT_TRUE(fs::exists(folder() / "user" / "temp" / "temp1.dat"));
  EXPECT_TRUE(scratchFiles().empty());
  EXPECT_TRUE(state.gScratchFiles.empty());
}

TEST_F(ScratchTables, SaveopentempTwiceLeavesOneCopy) {
  run("Select * from States where rowid >= 3 into ~temp1 noselect");
  ASSERT_TRUE(saveopentemp("~temp1"));
  const std::vector<std::string> first = scratchFiles();
  ASSERT_TRUE(saveopentemp("~temp1"));
  const std::vector<std::string> second = scratchFiles();
  EXPECT_EQ(second.size(), first.size());
  EXPECT_NE(second, first);
  EXPECT_EQ(ask("TableInfo(~temp1, 8)"), "4");
  EXPECT_EQ(ask("TableInfo(~temp1, 3)"), "1") << "a base table, which Update and Delete reach";
  run("Delete from ~temp1");
  EXPECT_EQ(ask("TableInfo(States, 8)"), "6");
  EXPECT_EQ(ask("TableInfo(States, 9)"), "F") << "the copy stands apart from States";
}

TEST_F(ScratchTables, SaveopentempdelLiftsTheRowsOutOfTheBaseTable) {
  run("Select * from States where rowid >= 5 into ~vqtemp noselect");
  ASSERT_TRUE(saveopentempdel("~vqtemp"));
  EXPECT_EQ(dos().back(), "Set Table ~vqtemp Fastedit on Undo Off");
  EXPECT_EQ(ask("TableInfo(~vqtemp, 3)"), "1");
  EXPECT_EQ(ask("TableInfo(~vqtemp, 8)"), "2");
  run("Fetch rec 5 from States");
  EXPECT_EQ(ask("States.Name"), "") << "row 5 deleted";
  EXPECT_EQ(ask("TableInfo(States, 9)"), "T") << "deleted, not yet committed";
  run("Fetch first from ~vqtemp");
  EXPECT_NE(ask("~vqtemp.Name"), "");
}

// A refused copy is logged with the procedure and the table, and answered as a failure.
TEST_F(ScratchTables, RefusedCopyIsReportedAndAnsweredFalse) {
  run("Select * from States into ~temp1 noselect");
  failDoStartingWith("Commit Table \"~temp1\" as ", "Unable to write file.");
  EXPECT_FALSE(saveopentemp("~temp1"));
  EXPECT_EQ(logTexts(), std::vector<std::string>{
                            "Error Reported (saveopentemp) - ~temp1 Unable to write file."});
  EXPECT_TRUE(scratchFiles().empty());
}

}  // namespace
}  // namespace tessaly::testing
