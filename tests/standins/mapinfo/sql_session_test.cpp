// The query parts inside a session: every change of the selection reaches the resident
// programs (the companion's "sel" advice), Unselect All clears it, and the parts answer through
// the automation object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session_fixture.h"
#include "standins/mapinfo/query_parts.h"
#include "standins/mapinfo/sql.h"

namespace standins::mapinfo {
namespace {

using testing_support::FolderSessionTest;

// Keeps the front argument of each selectionChanged call so tests can count reports.
class SelectionListener : public ResidentProgram {
 public:
  void message(std::string_view) override {}
  void selectionChanged(int32_t front) override { heard.push_back(front); }
  std::vector<int32_t> heard;
};

class QueryPartsInSession : public FolderSessionTest {
 protected:
  // listener_ is initialized before this body runs, so it already exists when it is loaded as
  // Listener.mbx, ahead of the four States rows s1 to s4.
  QueryPartsInSession() : FolderSessionTest("sql") {
    session().loadProgram("Listener.mbx", listener_);
    session().doStatements("Create Table States (Name Char(20), N Integer) File \"states\"");
    for (int k = 1; k <= 4; ++k)
      session().doStatements("Insert Into States (Name, N) Values (\"s" + std::to_string(k) +
                             "\", " + std::to_string(k) + ")");
  }

  std::shared_ptr<SelectionListener> listener_ = std::make_shared<SelectionListener>();
};

TEST_F(QueryPartsInSession, SelectionChangesReachTheResidentPrograms) {
  // A Noselect result makes no report, while the plain Select below makes exactly one.
  app().Do("Select * from States where rowid >=  3  into ~vqtemp noselect");
  EXPECT_TRUE(listener_->heard.empty());
  app().Do("Select * from States where rowid =  2 into ~vqtemp");
  EXPECT_EQ(listener_->heard.size(), 1u);
  EXPECT_EQ(app().Eval("Selectioninfo( 2)"), "~vqtemp");
  EXPECT_EQ(app().Eval("Commandinfo( 2)"), "2");

  // Menu command 304 empties the selection and reports once; sent again with nothing selected, it
  // reports nothing.
  app().Do("Run Menu Command  304");
  EXPECT_EQ(listener_->heard.size(), 2u);
  EXPECT_EQ(app().Eval("Selectioninfo( 3)"), "0");
  // Nothing selected: nothing changes, nothing is reported.
  app().RunMenuCommand(304);
  EXPECT_EQ(listener_->heard.size(), 2u);

  QueryEngine* engine = queryEngine(session());
  ASSERT_NE(engine, nullptr);
  // Selecting through the engine directly also reaches the listener and fills the session's
  // selected rows.
  engine->select(session().tables().resolveName(session().interpreter(), "States"), {1, 4}, 0);
  EXPECT_EQ(listener_->heard.size(), 3u);
  EXPECT_EQ(app().Eval("Selectioninfo( 1)"), "States");
  EXPECT_EQ(session().selectedRows().rows, (std::vector<int32_t>{1, 4}));
}

TEST_F(QueryPartsInSession, ObjectsAndMetadataAnswerThroughTheAutomationObject) {
  app().Do("Dim tobj as object");
  app().Do("Create Region into variable tobj 1 4 (1,0) (2,0) (2.5,1) (1, 0.5)");
  EXPECT_EQ(app().Eval("ObjectInfo(tobj, 1)"), "7");
  // Only the first four characters are compared. In NonEarth metres, the 3, 4 triangle gives
  // exactly 5.
  EXPECT_EQ(app().Eval("Distance(150, -33, 151, -33, \"km\")").substr(0, 4), "93.2");
  app().Do("Set CoordSys NonEarth Units \"m\" Bounds (0, 0) (100, 100)");
  EXPECT_EQ(app().Eval("Distance(0, 0, 3, 4, \"m\")"), "5");
  // Without a map window there is nowhere to draw.
  EXPECT_THROW(app().Do("Create Point (1,1)"), platform::Error);

  app().Do("Metadata Table States SetKey \"\\Author\" to \"J. Smith\"");
  EXPECT_EQ(app().Eval("GetMetadata$(States, \"\\Author\")"), "J. Smith");
  EXPECT_EQ(app().Eval("TableInfo(\"States\", 9)"), "T");
}

}  // namespace
}  // namespace standins::mapinfo
