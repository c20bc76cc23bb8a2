// MapInfo's question before it closes a table with unsaved edits, asked by Close Table ...
// Interactive and Close All Interactive: save writes the edits, discard drops them, cancel
// keeps that table and the tables after it open, without an error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session_fixture.h"
#include "standins/mapinfo/tables.h"

namespace standins::mapinfo {
namespace {

using testing_support::FolderSessionTest;

class CloseQuestion : public FolderSessionTest {
 protected:
  CloseQuestion() : FolderSessionTest("close") {
    for (const char* name : {"Plain", "Edited", "Later"}) {
      session().doStatements("Create Table " + std::string(name) + " (Name Char(20)) File \"" +
                             name + "\"");
      session().doStatements("Insert Into " + std::string(name) + " (Name) Values (\"kept\")");
      session().doStatements("Commit Table " + std::string(name));
    }
  }
  // The Name of row 1 of the table as its file holds it.
  std::string stored(const std::string& table) {
    if (session().tables().find(table)) session().doStatements("Close Table " + table);
    session().doStatements("Open Table \"" + (dir_ / table).string() + "\"");
    session().doStatements("Fetch first from " + table);
    return session().eval(table + ".Name");
  }
  std::vector<std::string> openNames() {
    std::vector<std::string> names;
    for (const Table* t : session().tables().listed()) names.push_back(t->name());
    return names;
  }
};

TEST_F(CloseQuestion, AnswersDecideWhatBecomesOfTheEdits) {
  struct Case {
    const char* statement;
    const char* answer;
    std::vector<std::string> stillOpen;
    const char* stored;
  };
  const Case cases[] = {
      {"Close All Interactive", "save", {}, "changed"},
      {"Close All Interactive", "discard", {}, "kept"},
      {"Close All Interactive", "cancel", {"Edited", "Later"}, "kept"},
      {"Close Table Edited Interactive", "save", {"Plain", "Later"}, "changed"},
      {"Close Table Edited Interactive", "cancel", {"Plain", "Edited", "Later"}, "kept"},
      {"Close Table Edited", "", {"Plain", "Later"}, "kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.statement) + " " + c.answer);
    session().doStatements("Close All");
    for (const char* name : {"Plain", "Edited", "Later"})
      session().doStatements("Open Table \"" + (dir_ / name).string() + "\"");
    session().doStatements("Update Edited Set Name = \"changed\"");
    if (*c.answer) platform::os::scriptedDialogs().answer(c.answer, "Edited");
    app().Do(c.statement);
    EXPECT_EQ(openNames(), c.stillOpen);
    EXPECT_EQ(platform::os::scriptedDialogs().pendingAnswers(), 0u);
    EXPECT_EQ(stored("Edited"), c.stored);
    // Back to the file's text for the next case.
    session().doStatements("Update Edited Set Name = \"kept\"");
    session().doStatements("Commit Table Edited");
  }
}


// Quitting asks about every edited table before it writes anything: a cancel keeps MapInfo
// running with every edit where it was; otherwise the tables answered "save" are committed
// and MapInfo goes (once the event loop runs, so a quitting case comes last in a test).
class QuitQuestion : public CloseQuestion {
 protected:
  struct Case {
    std::vector<std::string> answers;  // for Edited, then Later
    bool quits;
    std::vector<std::string> stillEdited;
  };
  void check(const Case& c) {
    SCOPED_TRACE(c.answers.front() + " " + c.answers.back());
    session().doStatements("Close All");
    for (const char* name : {"Plain", "Edited", "Later"})
      session().doStatements("Open Table \"" + (dir_ / name).string() + "\"");
    session().doStatements("Update Edited Set Name = \"changed\"");
    session().doStatements("Update Later Set Name = \"changed\"");
    platform::os::scriptedDialogs().reset();
    const char* const names[] = {"Edited", "Later"};
    for (size_t k = 0; k < c.answers.size(); ++k)
      platform::os::scriptedDialogs().answer(c.answers[k], names[k]);
    EXPECT_EQ(session().quitAsked(), c.quits);
    EXPECT_EQ(platform::os::scriptedDialogs().pendingAnswers(), 0u);
    EXPECT_EQ(platform::os::scriptedDialogs().requests().size(), c.answers.size());
    std::vector<std::string> edited;
    for (const Table* t : session().tables().listed())
      if (t->edited()) edited.push_back(t->name());
    EXPECT_EQ(edited, c.stillEdited);
  }
};

TEST_F(QuitQuestion, ACancelKeepsMapInfoAndEveryEdit) {
  check({{"save", "cancel"}, false, {"Edited", "Later"}});
  check({{"cancel"}, false, {"Edited", "Later"}});
  check({{"save", "discard"}, true, {"Later"}});
}

TEST_F(QuitQuestion, SaveCommitsEachTableAnsweredSo) {
  check({{"save", "save"}, true, {}});
}

}  // namespace
}  // namespace standins::mapinfo
