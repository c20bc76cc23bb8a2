// The MapBasic queries about windows and tables: the expressions they send, what they make of
// the answers, and their silence on failure.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/query_functions.h"
#include "core/state.h"
#include "platform/automation/factory.h"
#include "standins/mapinfo/application.h"
#include "standins/mapinfo/session.h"
#include "support/fake_property_objects.h"
#include "support/program_folder.h"

namespace tessaly::testing {
namespace {

using standins::mapinfo::Channel;
using standins::mapinfo::Injections;
using standins::mapinfo::OriginKind;

// MapInfo's answers scripted per expression: an expression the function sends with another
// text is answered by the simulated MapInfo itself, which knows no such tables or windows.
class QueryTest : public ProgramFolderTest {
 protected:
  // Each test gets a fresh session's application as MapInfo, with MapInfo mode on and the
  // fixture's fake mapper and props placed in the shared state that the queried functions read.
  void SetUp() override {
    ProgramFolderTest::SetUp();
    state.gMapInfo = openSession().application();
    state.gMapInfoMode = true;
    state.gMapper = mapper;
    state.gProps = props;
  }
  // The scripted text answers this exact expression every time it is sent; any other spelling goes
  // to the simulated MapInfo.
  void answer(const std::string& expression, const std::string& text) {
    session().injections().answer(Channel::Eval, Injections::Match::Exact, expression, text,
                                  Injections::kAlways);
  }
  // Two open tables: States (States.tab) and ROADS (C:\Data\Roads.tab).
  void twoTables() {
    answer("NumTables()", "2");
    answer("Tableinfo( 1, 1)", "States");
    answer("Tableinfo( 1, 19)", "C:\\Data\\States.tab");
    answer("Tableinfo( 2, 1)", "ROADS");
    answer("Tableinfo( 2, 19)", "C:\\Data\\Roads.tab");
  }
  // Only what the program itself sent is returned, so the Dim statements a fixture runs through
  // the interpreter stay out of dos().
  std::vector<std::string> evals() const {
    return session().transcript().texts(Channel::Eval, OriginKind::Program);
  }
  std::vector<std::string> dos() const {
    return session().transcript().texts(Channel::Do, OriginKind::Program);
  }

  std::shared_ptr<FakeMapper> mapper = std::make_shared<FakeMapper>();
  std::shared_ptr<FakeProps> props = std::make_shared<FakeProps>();
};

// The search stops at the first match: 4105 needs windows 1 and 2 only, and 4200 asks all three
// before answering false.
TEST_F(QueryTest, WindowExistsAsksEachWindowsIdUntilItMatches) {
  answer("NumWindows()", "3");
  answer("windowinfo( 1, 13)", "4101");
  answer("windowinfo( 2, 13)", "4105");
  answer("windowinfo( 3, 13)", "4107");
  EXPECT_TRUE(windowexists(4105));
  EXPECT_EQ(evals(),
            (std::vector<std::string>{"NumWindows()", "windowinfo( 1, 13)", "windowinfo( 2, 13)"}));
  EXPECT_FALSE(windowexists(4200));
}

TEST_F(QueryTest, WindowZeroNeverExistsAndMapInfoIsNotAsked) {
  EXPECT_FALSE(windowexists(0));
  EXPECT_TRUE(evals().empty());
}

// The name matches without regard to case and is left as the caller wrote it.
TEST_F(QueryTest, FindTableMatchesTheNameWithoutRegardToCase) {
  twoTables();
  std::string name = "roads", path;
  EXPECT_TRUE(findtable(name, path));
  EXPECT_EQ(name, "roads");
  name = "Rivers";
  EXPECT_FALSE(findtable(name, path));
}

// "Roads2" matches no name, so the path, compared without case, finds table 2 and the caller's
// name becomes "ROADS".
TEST_F(QueryTest, FindTableByPathGivesTheCallerMapInfosName) {
  twoTables();
  std::string name = "Roads2", path = "c:\\data\\ROADS.TAB";
  EXPECT_TRUE(findtable(name, path));
  EXPECT_EQ(name, "ROADS");
}

// Tables are scanned from NumTables() down; for each, the name is asked first and the path only
// when one was given and the name missed, so States costs table 2's name and path, then table 1's
// name.
TEST_F(QueryTest, FindTableAsksFromTheLastOpenTableDown) {
  twoTables();
  std::string name = "Roads", path;
  EXPECT_TRUE(findtable(name, path));
  EXPECT_EQ(evals(), (std::vector<std::string>{"NumTables()", "Tableinfo( 2, 1)"}));
  session().transcript().clear();
  name = "States";
  path = "C:\\Data\\States.tab";
  EXPECT_TRUE(findtable(name, path));
  EXPECT_EQ(evals(), (std::vector<std::string>{"NumTables()", "Tableinfo( 2, 1)",
                                               "Tableinfo( 2, 19)", "Tableinfo( 1, 1)"}));
}

// An empty name answers false with nothing sent, even though the path would match table 2.
TEST_F(QueryTest, FindTableWithAnEmptyNameDoesNotSearchByPath) {
  twoTables();
  std::string name, path = "C:\\Data\\Roads.tab";
  EXPECT_FALSE(findtable(name, path));
  EXPECT_TRUE(evals().empty());
}

// A session busy until cleared makes each call fail; findtable answers false and writes no log
// line.
TEST_F(QueryTest, FindTableFailureAnswersFalseSilently) {
  session().setBusy(standins::mapinfo::Session::kUntilCleared);
  std::string name = "States", path;
  EXPECT_FALSE(findtable(name, path));
  EXPECT_TRUE(logLines().empty());
}

// Only tables 1 to n are checked: with n = 1, ROADS as table 2 is out of reach.
TEST_F(QueryTest, TableOpenLooksOnlyAtTheFirstNTables) {
  twoTables();
  std::string name = "Roads";
  int16_t n = 1;
  EXPECT_FALSE(istableopen(name, n));
  n = 2;
  EXPECT_TRUE(istableopen(name, n));
  std::string empty;
  EXPECT_FALSE(istableopen(empty, n));
}

// Window 4101 is a map of States over its cosmetic layer; window 4105 is a browser.
class MappedTableTest : public QueryTest {
 protected:
  // Answers match exactly, so these spellings ("Numwindows()", "WindowInfo(") are the ones
  // istablemapped must send; layers are asked from 0, the cosmetic layer, up to Mapperinfo's
  // count.
  void SetUp() override {
    QueryTest::SetUp();
    answer("Numwindows()", "2");
    answer("WindowInfo( 1, 13)", "4105");
    answer("WindowInfo( 2, 13)", "4101");
    mapper->gets.set("wintype(4105)", platform::Variant(int16_t{2}));
    mapper->gets.set("wintype(4101)", platform::Variant(int16_t{1}));
    answer("Mapperinfo( 4101, 9)", "1");
    answer("LayerInfo( 4101, 0, 1)", "Cosmetic1");
    answer("LayerInfo( 4101, 1, 1)", "States");
  }
};

TEST_F(MappedTableTest, TableIsMappedAsAnyLayerOfAMapIncludingTheCosmeticLayer) {
  EXPECT_TRUE(istablemapped("States"));
  EXPECT_TRUE(istablemapped("Cosmetic1"));
  EXPECT_FALSE(istablemapped("Roads"));
}

TEST_F(MappedTableTest, MappedTableNamesCompareWithCase) {
  EXPECT_FALSE(istablemapped("STATES"));
}

// Window 4105 has window type 2, not the map type 1, so no expression naming it may be sent.
TEST_F(MappedTableTest, BrowserLayersAreNotAsked) {
  istablemapped("Roads");
  for (const auto& e : evals()) EXPECT_EQ(e.find("4105, "), std::string::npos) << e;
}

class MetadataTest : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    answer("Tableinfo( 7, 1)", "States");
    // Declares the MapBasic variables the traversal statement writes into.
    session().interpreter().doStatements(
        "Dim vq_i_traversal As Integer Dim vq_s_keyname As String Dim vq_s_keyvalue As String");
  }
};

TEST_F(MetadataTest, QueryTableHasNoMetadataAndNoTraversalStarts) {
  props->gets.set("ttype(States)", platform::Variant(int16_t{2}));
  EXPECT_FALSE(hasmetadata("States", 7));
  EXPECT_TRUE(dos().empty());
}

TEST_F(MetadataTest, BaseTableStartsATraversalFromTheRootAndFailsSilently) {
  // The simulated MapInfo has no table States open: the traversal's start fails, and the
  // function answers False without a word, leaving the rest unsent.
  props->gets.set("ttype(states)", platform::Variant(int16_t{1}));
  EXPECT_FALSE(hasmetadata("states", 7));
  EXPECT_EQ(dos(), (std::vector<std::string>{
                       "Metadata Table states SetTraverse \"\\\" Hierarchical Into ID "
                       "vq_i_traversal"}));
  EXPECT_TRUE(logLines().empty());
}

// A name other than table 7's, an empty name, or table number 0 each answer false without any Do
// statement.
TEST_F(MetadataTest, TableNumberOfAnotherTableHasNoMetadata) {
  props->gets.set("ttype(Roads)", platform::Variant(int16_t{1}));
  EXPECT_FALSE(hasmetadata("Roads", 7));
  EXPECT_FALSE(hasmetadata("", 7));
  EXPECT_FALSE(hasmetadata("States", 0));
  EXPECT_TRUE(dos().empty());
}

// Title and window kind come from the mapper's properties; with gMapInfoMode off, isMapper answers
// false even for a map window.
TEST_F(QueryTest, WindowTitleAndKindComeFromTheMapperBesideMapInfo) {
  mapper->gets.set("titletext", platform::Variant("States Map:2"));
  mapper->gets.set("wintype(4101)", platform::Variant(int16_t{1}));
  mapper->gets.set("wintype(4105)", platform::Variant(int16_t{3}));
  EXPECT_EQ(getwindowtitle(), "States Map:2");
  EXPECT_TRUE(isMapper(4101));
  EXPECT_FALSE(isMapper(4105));
  state.gMapInfoMode = false;
  EXPECT_FALSE(isMapper(4101));
}

}  // namespace
}  // namespace tessaly::testing
