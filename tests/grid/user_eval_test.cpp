// "user eval" beside the simulated MapInfo: a layer's user info entry as an expression with its
// tokens, a snippet from the program's mbSnippets folder run line by line, a program run with
// its parameter row, and the file choice that puts such a path into the cell.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/state.h"
#include "grid/services.h"
#include "platform/app.h"
#include "platform/controls/common_dialog.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/os/dialogs.h"
#include "platform/text.h"
#include "sample_map_grid.h"
#include "standins/mapinfo/transcript.h"

namespace tessaly::testing {
namespace {

namespace fs = std::filesystem;
using standins::mapinfo::Channel;
using standins::mapinfo::OriginKind;

constexpr int32_t kStates = 1;  // six rows

class UserEvalTest : public SampleMapGridTest {
 protected:
  void SetUp() override {
    SampleMapGridTest::SetUp();
    startSampleMap();
    initstylewin(false);
    setMapcolatts();
    labelgrid();
    LoadMapGrid(false);
    session().transcript().clear();
  }
  std::string snippet(const std::string& name) const {
    return (folder() / "mbSnippets" / name).string();
  }
  // The entry typed into the layer's user info cell, then evaluated for the layer.
  std::string eval(int32_t layer, const std::string& entry) {
    grid().setTextMatrix(layertorow(layer), getcolnum("user info"), entry);
    state.gCurLayer = layer;
    return runfunction(layer);
  }
  std::vector<std::string> does() const {
    return session().transcript().texts(Channel::Do, OriginKind::Program);
  }
};

TEST_F(UserEvalTest, EachKindOfEntryGivesItsValue) {
  struct Case {
    const char* what;
    std::string entry;
    const char* value;
    size_t logLines;  // lines the evaluation writes to the log
    bool message;     // a message box shown
  } cases[] = {
      {"a table code in capitals", "TableInfo(%LAYERNAME%, 8)", "6", 0, false},
      {"a table code in any case", "tableinfo(%LayerName%,8)", "6", 0, false},
      {"the layer and map tokens", "LayerInfo(%MapID%,%LayerNum%,1)", "States", 0, false},
      {"no token: not evaluated", "1+1", "", 0, false},
      {"an unknown token", "%foo%", "", 1, false},
      {"an unmatched %", "TableInfo(%LAYERNAME%, 8) + %", "", 1, false},
      {"a snippet", snippet("rowcount.mb"), "6 rows", 0, false},
      {"a snippet whose second line is in error", snippet("broken.mb"), "x", 0, true},
      {"a missing snippet", snippet("missing.mb"), "", 0, false},
      {"a program", snippet("rowcount.mbx"), "6 rows", 0, false},
      {"a program that cannot run", snippet("missing.mbx"), "", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t logged = logLines().size();
    const size_t shown = messages().size();
    if (c.message) platform::os::scriptedDialogs().answer("ok");
    EXPECT_EQ(eval(kStates, c.entry), c.value);
    EXPECT_EQ(logLines().size(), logged + c.logLines);
    EXPECT_EQ(messages().size(), shown + (c.message ? 1 : 0));
    // The snippet's variables do not outlive it.
    EXPECT_THROW(session().eval("gsvqRESULT"), std::exception);
  }
}

// A snippet finds the layer's number and the map's id in its variables, each number after one
// blank; an expression's tokens give them plain.
// A snippet file is read as MapInfo reads it: as UTF-8 when it is UTF-8 throughout, with the
// UTF-8 marker or without it; any other in its system charset (Windows-1252).
TEST_F(UserEvalTest, SnippetFilesAreReadAsUtf8OrInTheSystemCharset) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* value;
  } cases[] = {
      {"Windows-1252", "gsvqRESULT = \"Caf\xe9 \x80\"\r\n", "Café €"},
      {"UTF-8 with its marker", "\xef\xbb\xbfgsvqRESULT = \"Caf\xc3\xa9 \xe2\x82\xac\"\r\n", "Café €"},
      {"UTF-8 without a marker", "gsvqRESULT = \"Caf\xc3\xa9\"\r\n", "Café"},
      {"UTF-8 of several scripts without a marker",
       "gsvqRESULT = \"\xd0\x96\xd1\x83\xd0\xba \xce\xa9 Zo\xc3\xab\"\r\n", "Жук Ω Zoë"},
      {"Windows-1252 that is no UTF-8 past its first line",
       "gsvqRESULT = \"Caf\xc3\xa9\"\r\ngsvqRESULT = gsvqRESULT + \" \xe9\"\r\n", "CafÃ© é"},
      {"a marker on Windows-1252", "\xef\xbb\xbfgsvqRESULT = \"Caf\xe9\"\r\n", "Café"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = folder() / "mbSnippets" / "charset.mb";
    writeBytes(file, c.bytes);
    EXPECT_EQ(eval(kStates, file.string()), c.value);
  }
}

TEST_F(UserEvalTest, TheLayerAndMapNumbersReachASnippetAndAnExpression) {
  EXPECT_EQ(eval(kStates, snippet("rowcount.mb")), "6 rows");
  std::vector<std::string> numbers;
  for (const std::string& d : does())
    if (d.starts_with("givqLAYERNUM =") || d.starts_with("givqMAPID =")) numbers.push_back(d);
  EXPECT_EQ(numbers, (std::vector<std::string>{"givqLAYERNUM =  1", "givqMAPID =  4101"}));

  session().transcript().clear();
  EXPECT_EQ(eval(kStates, "LayerInfo(%MapID%,%LayerNum%,1)"), "States");
  EXPECT_EQ(session().transcript().texts(Channel::Eval, OriginKind::Program).back(),
            "layerinfo(4101,1,1)");
}

// The box names the snippet as the file system spells it (the entry is kept lower-cased) and
// gives MapInfo's message.
TEST_F(UserEvalTest, ASnippetLineInErrorIsReportedWithItsPlaceAndTheRunGoesOn) {
  const fs::path spelled = folder() / "mbSnippets" / "My Snips" / "Err.mb";
  fs::create_directories(spelled.parent_path());
  fs::copy_file(snippet("broken.mb"), spelled);
  platform::os::scriptedDialogs().answer("ok");
  EXPECT_EQ(eval(kStates, platform::lower(spelled.string())), "x");
  const std::string shown = messages().back();
  const size_t message = shown.find("\r\nmessage ");
  EXPECT_EQ(shown.substr(0, message),
            "Error from " + spelled.string() + "\r\nat line 2\r\nstatement gsvqRESULT = (");
  EXPECT_GT(shown.size(), message + std::string("\r\nmessage ").size()) << "an empty message";
  // Without the report the same run shows nothing.
  const fs::path quiet = folder() / "mbSnippets" / "quiet.mb";
  writeBytes(quiet, "glvqREPORTERRORS = 0\r\ngsvqRESULT = (\r\ngsvqRESULT = \"y\"\r\n");
  const size_t before = messages().size();
  EXPECT_EQ(eval(kStates, quiet.string()), "y");
  EXPECT_EQ(messages().size(), before);
}

// A snippet's variables are made whatever an earlier run left defined, and every one goes after
// the run even when its first UnDim fails: the next snippet runs as the first did.
TEST_F(UserEvalTest, ASnippetsVariablesAreMadeAndRemovedWhateverFailsOnce) {
  using standins::mapinfo::Injections;
  struct Case {
    const char* what;
    const char* leftDefined;  // a variable an earlier run left behind, or ""
    const char* failingOnce;  // a statement failing once, or ""
  } cases[] = {
      {"a result left defined", "Dim gsvqRESULT as string", ""},
      {"a logical left defined", "Dim glvqREPORTERRORS as Logical", ""},
      {"the layer name's UnDim failing", "", "UnDim gsvqLAYERNAME"},
      {"the layer number's UnDim failing", "", "UnDim givqLAYERNUM"},
      {"the map id's UnDim failing", "", "UnDim givqMAPID"},
      {"the result's UnDim failing", "", "UnDim gsvqRESULT"},
      {"the report flag's UnDim failing", "", "UnDim glvqREPORTERRORS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (*c.leftDefined) session().doStatements(c.leftDefined);
    if (*c.failingOnce)
      session().injections().fail(Channel::Do, Injections::Match::Exact, c.failingOnce, 1001,
                                  "MapInfo is busy");
    EXPECT_EQ(eval(kStates, snippet("rowcount.mb")), "6 rows");
    for (const char* variable :
         {"gsvqLAYERNAME", "givqLAYERNUM", "givqMAPID", "gsvqRESULT", "glvqREPORTERRORS"})
      EXPECT_THROW(session().eval(variable), std::exception) << variable << " left defined";
    EXPECT_EQ(eval(kStates, snippet("rowcount.mb")), "6 rows");
    session().injections().clear();
  }
}

// A snippet or a program runs only on the layer's values MapInfo gave: with the layer's name
// not read, or a value not handed over, none of the snippet's lines is run and the program is
// not started (the user is told); the snippet's variables go all the same.
TEST_F(UserEvalTest, ASnippetOrAProgramRunsOnlyOnValuesMapInfoGave) {
  using standins::mapinfo::Injections;
  const fs::path named = folder() / "mbSnippets" / "named.mb";
  writeBytes(named, "gsvqRESULT = \"ran on \" + gsvqLAYERNAME\r\n");
  struct Case {
    const char* what;
    std::string entry;
    Channel channel;
    Injections::Match match;
    const char* failing;
  } cases[] = {
      {"snippet, the name read", named.string(), Channel::Eval, Injections::Match::Exact,
       "LayerInfo( 4101, 1, 1)"},
      {"snippet, the name handed over", named.string(), Channel::Do, Injections::Match::Prefix,
       "gsvqLAYERNAME = "},
      {"snippet, the variables made", named.string(), Channel::Do, Injections::Match::Prefix,
       "Dim gsvqLAYERNAME"},
      {"snippet, the map id handed over", named.string(), Channel::Do, Injections::Match::Prefix,
       "givqMAPID = "},
      {"program, the name read", snippet("rowcount.mbx"), Channel::Eval,
       Injections::Match::Exact, "LayerInfo( 4101, 1, 1)"},
  };
  EXPECT_EQ(eval(kStates, named.string()), "ran on States");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    session().transcript().clear();
    session().injections().fail(c.channel, c.match, c.failing, 1001, "MapInfo is busy");
    const bool program = c.entry.ends_with(".mbx");
    if (program) platform::os::scriptedDialogs().answer("ok");
    EXPECT_EQ(eval(kStates, c.entry), "");
    EXPECT_EQ(session().injections().rules().at(0).times, 0) << "the call was never made";
    session().injections().clear();
    for (const std::string& sent : does()) {
      EXPECT_FALSE(sent.starts_with("gsvqRESULT")) << sent;
      EXPECT_FALSE(sent.starts_with("Run Application")) << sent;
    }
    if (program) {
      EXPECT_EQ(messages().back(), "The user info program " + c.entry +
                                       " failed:\r\nMapInfo did not answer about the layer");
    }
    for (const char* variable :
         {"gsvqLAYERNAME", "givqLAYERNUM", "givqMAPID", "gsvqRESULT", "glvqREPORTERRORS"})
      EXPECT_THROW(session().eval(variable), std::exception) << variable << " left defined";
  }
}

TEST_F(UserEvalTest, ASnippetOverTheLineLimitRunsItsFirstLinesAndIsTold) {
  std::string text;
  for (int i = 1; i <= 2001; ++i)
    text += "gsvqRESULT = \"" + std::to_string(i) + "\"\r\n";
  const fs::path file = folder() / "mbSnippets" / "long.mb";
  writeBytes(file, text);
  platform::os::scriptedDialogs().answer("ok");
  EXPECT_EQ(eval(kStates, file.string()), "2000");
  EXPECT_EQ(messages().back(), "Error: Your MB snippet exceeded the maximum lines of 2000");
  EXPECT_THROW(session().eval("gsvqRESULT"), std::exception);
}

// The program finds one parameter row with the layer's values when it starts, however the
// path is written, a double quote in it included.
TEST_F(UserEvalTest, AProgramStartsWithOneParameterRowOfTheLayer) {
  const fs::path odd = folder() / "Odd \"Folder\"";
  fs::create_directories(odd);
  fs::copy_file(snippet("rowcount.mbx"), odd / "RowCount.mbx");
  for (const std::string& path : {snippet("rowcount.mbx"), (odd / "RowCount.mbx").string()}) {
    SCOPED_TRACE(path);
    session().transcript().clear();
    EXPECT_EQ(eval(kStates, path), "6 rows");
    const std::vector<std::string> sent = does();
    ASSERT_GE(sent.size(), 6u);
    EXPECT_EQ(sent[0], "Delete from ~vqstyle");
    EXPECT_EQ(sent[3],
              "insert into ~vqstyle (sLAYERNAME,iLAYERNUM,iMAPID,sRESULT) Values "
              "(\"States\", 1, 4101,\"\")");
    EXPECT_EQ(sent[4].rfind("Run Application ", 0), 0u) << sent[4];
    EXPECT_EQ(session().eval("TableInfo(\"~vqstyle\", 8)"), "1");
  }
}

TEST_F(UserEvalTest, TheEarlierBuildEvaluatesCapitalTokensOnly) {
  platform::App::setBuild(platform::Build::TessalyX);
  struct Case {
    const char* entry;
    const char* value;
  } cases[] = {
      {"TableInfo(%LAYERNAME%, 8)", "6"},
      {"LayerInfo(%MAPID%,%LAYERNUM%,1)", "States"},
      {"tableinfo(%layername%,8)", ""},
      {"mbSnippets/rowcount.mb", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(eval(kStates, c.entry), c.value);
  }
  platform::App::setBuild(platform::Build::Tessaly);
}

TEST_F(UserEvalTest, TheFileChoiceStartsInTheSnippetsFolderAndCancelGivesNothing) {
  platform::os::scriptedDialogs().answer("cancel");
  EXPECT_EQ(AddMapBasicFile(), "");
  ASSERT_FALSE(logLines().empty());
  EXPECT_NE(logLines().back().find("From AddMapBasicFile "), std::string::npos)
      << logLines().back();
  const auto& dialog = form().control<platform::controls::CommonDialog>("CommonDialog1");
  EXPECT_EQ(dialog.dialogTitle(), "Locate MapBasic script or program");
  EXPECT_EQ(dialog.filter(), "MapBasic source (*.mb)|*.mb|apps (*.mbx)|*.mbx");
  EXPECT_EQ(dialog.filterIndex(), 2);
  EXPECT_EQ(fs::path(dialog.initDir()), folder() / "mbSnippets");

  platform::os::scriptedDialogs().answer(snippet("rowcount.mbx"));
  EXPECT_EQ(AddMapBasicFile(), snippet("rowcount.mbx"));
}

}  // namespace
}  // namespace tessaly::testing
