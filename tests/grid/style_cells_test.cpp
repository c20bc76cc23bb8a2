// Style samples beside MapInfo: the working tables, the sample window's statements, the style
// pick through the companion and its answer, and the parsers of MapBasic style clauses.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "grid/cells.h"
#include "grid/column_tables.h"
#include "grid/services.h"
#include "grid_test.h"
#include "core/state.h"
#include "map_fakes.h"
#include "platform/app.h"
#include "platform/controls/flexgrid.h"
#include "platform/os/dialogs.h"
#include "platform/os/files.h"

namespace tessaly::testing {
namespace {

using platform::Variant;

TEST(StyleClauseTest, FontSizeIsTheThirdField) {
  const std::pair<const char*, int16_t> cases[] = {
      {"Font (\"Arial\",0,9,0)", 9},
      {"Font (\"Arial\",1,12,255,0)", 12},
      {"", 7},
      {"Arial", 7},
      {"Font (\"Arial\",0,10,0)   ", 10},
  };
  // Each case prints its clause on failure. The expected values show three rules: the size is the
  // third comma-separated field, a clause with a fourth or fifth field still yields its third, and
  // an empty clause or a bare font name gives 7. Trailing spaces after the closing parenthesis do
  // not change the result.
  for (const auto& [clause, size] : cases) EXPECT_EQ(parsefont(clause), size) << clause;
}

TEST(StyleClauseTest, SymbolSizeIsTheThirdFieldInEveryForm) {
  // The third field is the size whether the first field is a glyph number or a quoted bitmap file
  // name, as in the third case. An empty clause falls back to 12.
  const std::pair<const char*, int16_t> cases[] = {
      {"Symbol (35,0,12)", 12},
      {"Symbol (35,255,18,\"MapInfo Symbols\",0,0)", 18},
      {"Symbol (\"PIN1-32.BMP\",255,24,0)", 24},
      {"", 12},
  };
  for (const auto& [clause, size] : cases) EXPECT_EQ(parsesymbol(clause), size) << clause;
}

TEST(StyleClauseTest, OnlyALeadingPenBecomesLine) {
  // Only the exact, capitalised word "Pen" at the start is rewritten to "Line". The lowercase
  // "pen" and any other clause stay as they are.
  const std::pair<std::string, std::string> cases[] = {
      {"Pen (1,2,0)", "Line (1,2,0)"},
      {"pen (1,2,0)", "pen (1,2,0)"},
      {"Brush (2,0,0)", "Brush (2,0,0)"},
  };
  // The loop binds by value, not by reference, because pentoline rewrites its argument in place
  // and the case table is const.
  for (auto [clause, expected] : cases) {
    pentoline(clause);
    EXPECT_EQ(clause, expected);
  }
}

// MapInfo holding the map as the grid last loaded it: the layer count and the layers' names
// and table files that a row command asks about before it acts.
std::optional<std::string> mapAsTheGridLoadedIt(std::string_view expression) {
  const std::string text(expression);
  // Matches MapperInfo(window, 9) for any window id, including a negative one. The answer is one
  // less than the number of row names, and it is guarded so an empty list gives 0 instead of
  // wrapping the unsigned subtraction.
  static const std::regex count(R"(MapperInfo\( *-?\d+, *9\))");
  if (std::regex_match(text, count))
    return std::to_string(state.gRowNames.empty() ? 0 : state.gRowNames.size() - 1);
  // Each LayerInfo(window, n, 1) in the expression adds one "name<tab>file<tab>" pair. For
  // example, with gRowNames {"a","b"} and gRowFiles {"x"}, layer 1 gives "b\t\t" because the file
  // index is out of range.
  static const std::regex name(R"(LayerInfo\( *-?\d+, *(\d+), *1\))");
  std::string answer;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), name); it != std::sregex_iterator();
       ++it) {
    const size_t layer = std::stoul((*it)[1].str());
    // A layer number past the row names makes the whole expression unanswered, even if earlier
    // matches succeeded.
    if (layer >= state.gRowNames.size()) return std::nullopt;
    answer += state.gRowNames[layer] + "\t" +
              (layer < state.gRowFiles.size() ? state.gRowFiles[layer] : std::string()) + "\t";
  }
  // Only expressions that join fields with Chr$(9) are answered. A bare LayerInfo with no tab
  // concatenation is declined with nullopt.
  if (answer.empty() || text.find("Chr$(9)") == std::string::npos) return std::nullopt;
  return answer;
}

// Each test starts beside MapInfo with four fake layers. The grid is already loaded and MapInfo's
// transcript is empty.
class StyleSampleTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    besideMapInfo();
    FakeLayer cosmetic;
    // The comma operator chains the field assignments in one statement.
    cosmetic.name = "Cosmetic1", cosmetic.kind = 1, cosmetic.ftype = 6;
    FakeLayer region;
    region.name = "States";
    FakeLayer line;
    line.name = "Roads", line.ftype = 1, line.style = "Pen (1,2,0)";
    FakeLayer points;
    points.name = "Towns", points.ftype = 2, points.style = "Symbol (35,0,12)";
    // Tests depend on this order: layer index 1 is the "States" region, which is why every Brush
    // sample targets layer 1.
    layers->layers = {cosmetic, region, line, points};
    state.gProps = layers;
    state.gLabelProps = labels;
    state.gLabelPropsSrc = labels;
    state.gMapInfo = mapinfo;
    state.gMBApp = companion;
    state.gMBGlobals = companion->globals;
    // The layer count is set to 3 while four fakes are listed.
    state.gLayerCount = 3;
    // Window 7 becomes the sample window. Its layer 0 answers "Cosmetic2", the table the text
    // sample later deletes from.
    mapinfo->answers["WindowID(frontwindow())"] = "7";
    mapinfo->answers["LayerInfo( 7, 0, 1)"] = "Cosmetic2";
    // Expressions without a fixed answer are passed to the helper above, which answers from the
    // grid's current row names and files.
    mapinfo->compute = mapAsTheGridLoadedIt;
    // The temporary folder is where sample bitmaps are written. gSamplePath is expected to point
    // into it.
    platform::os::setTempFolder(std::filesystem::temp_directory_path());
    setMapcolatts();
    labelgrid();
    LoadMapGrid(false);
    // Clearing here leaves only the test's own statements in the transcript, not the ones sent
    // while the grid loaded.
    mapinfo->transcript.clear();
  }

  // The statements sent (Evals left out), from the first that starts with `first`.
  std::vector<std::string> statementsFrom(std::string_view first) const {
    std::vector<std::string> done;
    // Only "Do " lines are kept, so Eval queries never appear in the result.
    for (const std::string& line : mapinfo->transcript)
      if (line.starts_with("Do ")) done.push_back(line);
    auto it = std::find_if(done.begin(), done.end(),
                           [&](const std::string& s) { return s.starts_with(first); });
    // If no statement starts with `first`, find_if returns end and the result is empty.
    return {it, done.end()};
  }
  // Needs an exact whole-line match and searches every transcript line, Evals included.
  bool sent(std::string_view statement) const {
    return std::find(mapinfo->transcript.begin(), mapinfo->transcript.end(), statement) !=
           mapinfo->transcript.end();
  }

  // These fakes are shared with the global state in SetUp, so the code under test and the test's
  // assertions see the same objects.
  std::shared_ptr<FakeLayers> layers = std::make_shared<FakeLayers>();
  std::shared_ptr<FakeLabels> labels = std::make_shared<FakeLabels>();
  std::shared_ptr<RecordingMapInfo> mapinfo = std::make_shared<RecordingMapInfo>();
  std::shared_ptr<FakeCompanion> companion = std::make_shared<FakeCompanion>();
};

TEST_F(StyleSampleTest, RegionSampleIsDrawnSavedAndSettingsRestored) {
  exportfeaturesample(0, "Brush (2,255,0)", 0);
  const std::string& path = state.gSamplePath;
  ASSERT_TRUE(path.ends_with(".bmp"));
  // The double spaces, as in "Window  7", are part of the statements as sent. Comparing whole
  // strings catches any change to them.
  const std::vector<std::string> expected = {
      "Do Delete from ~vqstyle",
      "Do Create Region into variable tobj 1 4 (1,0) (2,0) (2.5,1) (1, 0.5)",
      "Do insert into ~vqstyle (obj) Values (tobj)",
      "Do Set Map Window  7 Layer 1 Display Global Global Brush (2,255,0)",
      "Do Set Map Window  7 Zoom Entire",
      "Do Save Window  7 As \"" + path +
          "\" Type \"BMP\"Width  8 Units \"mm\" Height 4 Units \"mm\"",
      "Do Delete from ~vqstyle",
      "Do Set Application Window 0",
      "Do set event processing on",
      "Do set progressbars on",
  };
  EXPECT_EQ(statementsFrom("Do Delete from ~vqstyle"), expected);
  // The sample window itself is sized 26 by 17 mm and titled with a single space.
  EXPECT_TRUE(
      sent("Do set window  7 width 26 units \"mm\" height 17 units \"mm\" title \" \" "
           "sysmenuclose on"));
  // gStyleWin keeps the sample window's id for the later close.
  EXPECT_EQ(state.gStyleWin, 7);
}

TEST_F(StyleSampleTest, TextSampleShrinksWithItsFontAndIsDeletedAfterSaving) {
  // At font size 9 the saved picture shrinks from the region's 8 by 4 mm to about 4.69 by 2.83 mm.
  // The text object is deleted from the cosmetic table right after saving.
  exportfeaturesample(5, "Font (\"Arial\",0,9,0)", 9);
  const auto tail = statementsFrom("Do Save Window");
  // The size check comes before indexing the first two statements, so a short transcript fails
  // instead of reading out of range.
  ASSERT_GE(tail.size(), 2u);
  EXPECT_NE(tail[0].find("Type \"BMP\"Width 4.69"), std::string::npos) << tail[0];
  EXPECT_NE(tail[0].find(" Units \"mm\" Height 2.83"), std::string::npos) << tail[0];
  EXPECT_EQ(tail[1], "Do Delete From Cosmetic2");
  EXPECT_TRUE(
      sent("Do Create Text into window  7\"Ab\" (1.5,1.5) (2.5,2.5) Font (\"Arial\",0,9,0)"));
}

TEST_F(StyleSampleTest, LineClauseIsDisplayedAsLine) {
  // A Pen clause reaches MapInfo as a Line clause, the same rewrite pentoline performs.
  exportfeaturesample(1, "Pen (1,2,0)", 0);
  EXPECT_TRUE(sent("Do Set Map Window  7 Layer 1 Display Global Global Line (1,2,0)"));
}

TEST_F(StyleSampleTest, EmptyClauseSavesNothingButRestoresMapInfo) {
  // The preset path proves an empty clause saves nothing and leaves the previous sample path
  // untouched.
  state.gSamplePath = "kept";
  exportfeaturesample(0, "", 0);
  EXPECT_EQ(state.gSamplePath, "kept");
  const auto& t = mapinfo->transcript;
  ASSERT_GE(t.size(), 3u);
  // Even with nothing drawn, the last three statements hand the application window back and turn
  // event processing and progress bars on again.
  EXPECT_EQ(std::vector<std::string>(t.end() - 3, t.end()),
            (std::vector<std::string>{"Do Set Application Window 0", "Do set event processing on",
                                      "Do set progressbars on"}));
  EXPECT_FALSE(sent("Do Delete from ~vqstyle"));
}

TEST_F(StyleSampleTest, RefusedSaveIsLoggedAndMapInfoRestored) {
  // Making the save fail checks two things: the error is logged once with the failure's message,
  // and the restoring statements still end the transcript.
  mapinfo->failOn = "Save Window";
  exportfeaturesample(0, "Brush (2,255,0)", 0);
  EXPECT_EQ(logLines(), std::vector<std::string>{"\"Error from exportfeaturesample refused\""});
  EXPECT_EQ(mapinfo->transcript.back(), "Do set progressbars on");
}

TEST_F(StyleSampleTest, SecondCloseSendsNothing) {
  ASSERT_TRUE(AddStyletoMap());
  mapinfo->transcript.clear();
  // The first close sends "Close window" and resets gStyleWin to 0, so the second close finds no
  // window and sends nothing.
  closestylewindow();
  closestylewindow();
  EXPECT_EQ(mapinfo->transcript, std::vector<std::string>{"Do Close window  7"});
  EXPECT_EQ(state.gStyleWin, 0);
}

TEST_F(StyleSampleTest, WorkingTablesQuoteTheProgramFolder) {
  // A program folder containing double quotes must appear in the create statement with each quote
  // doubled, MapBasic's escape inside a quoted string.
  platform::App::setPath(std::filesystem::temp_directory_path() / "say \"hi\"");
  initstylewin(true);
  // Before creating, the companion is asked once to drop ~vqstyle.
  EXPECT_EQ(companion->messages, std::vector<std::string>{"drop table ~vqstyle"});
  const auto create = statementsFrom("Do create table ~vqstyle");
  ASSERT_FALSE(create.empty());
  EXPECT_NE(create[0].find("say \"\"hi\"\""), std::string::npos) << create[0];
  EXPECT_TRUE(sent("Do create map for ~vqstyle Coordsys Earth  Bounds (0,0) (10,10)"));
  EXPECT_TRUE(sent("Do Dim tobj as object, tstr as string, tsym as symbol"));
  EXPECT_TRUE(sent("Do create map for ~vqbounds"));
}

TEST_F(StyleSampleTest, TablesAlreadyOpenAreLeftAlone) {
  // The open tables are matched to the working tables without regard to case ("~vqStyle",
  // "~VQBOUNDS"), so nothing is created. The answer keys are spelled exactly as initstylewin sends
  // them, with a space after the comma.
  mapinfo->answers["NumTables()"] = "2";
  mapinfo->answers["Tableinfo( 1, 1)"] = "~vqStyle";
  mapinfo->answers["Tableinfo( 2, 1)"] = "~VQBOUNDS";
  initstylewin(false);
  EXPECT_TRUE(statementsFrom("Do").empty());
  EXPECT_TRUE(companion->messages.empty());
}

TEST_F(StyleSampleTest, OnlyTheProgramsTemporaryTablesAreClosed) {
  // These keys have no space after the comma, which is the spelling closetemptables sends.
  mapinfo->answers["NumTables()"] = "3";
  mapinfo->answers["Tableinfo( 1,1)"] = "Rivers";
  mapinfo->answers["Tableinfo( 2,1)"] = "~vqStyle";
  mapinfo->answers["Tableinfo( 3,1)"] = "~vqbounds";
  closetemptables();
  // Tables are walked from the last index down. Only names starting with "~vq" are closed, and
  // "Rivers" stays open.
  EXPECT_EQ(statementsFrom("Do"),
            (std::vector<std::string>{"Do Close Table ~vqbounds", "Do Close Table ~vqStyle"}));
}

TEST_F(StyleSampleTest, MixedLayerGetsNoStyleCellAndSendsNothing) {
  grid().setRow(layertorow(1));
  state.gCurLayer = 1;
  // With a first argument of 3, the call leaves the style cell alone and neither MapInfo nor the
  // companion hears anything.
  setoridestylecell(3, true, true);
  EXPECT_TRUE(mapinfo->transcript.empty());
  EXPECT_TRUE(companion->messages.empty());
}

TEST_F(StyleSampleTest, StyleGlyphGoesToEverySelectedRow) {
  state.gSelCount = 3;
  // Entry 0 is not a row. The count of 3 covers rows 2, 3 and 4.
  state.gSelRows = {0, 2, 3, 4};
  grid().setRow(layertorow(1));
  state.gCurLayer = 1;
  setoridestylecell(0, false, false);
  const int32_t col = getcolnum("style");
  for (int32_t row : {2, 3, 4})
    EXPECT_EQ(grid().cell(row, col).picture, holderPicture(holder("RgnStyleOffPic"))) << row;
  // The current row moves to the first selected row.
  EXPECT_EQ(grid().row(), 2);
}

TEST_F(StyleSampleTest, OverrideSampleIsLoadedIntoTheCellAndItsFileDeleted) {
  // With writeSamples on, the fake writes real bitmap files. This lets the test check that the
  // picture loads (3 wide) and that its file is deleted after loading.
  mapinfo->writeSamples = true;
  layers->layers[1].overrideOn = true;
  state.gCurLayer = 1;
  getlayerobjects(1, false);
  grid().setRow(layertorow(1));
  setoridestylecell(0, true, false);
  const auto& c = grid().cell(layertorow(1), getcolnum("override"));
  ASSERT_TRUE(c.picture);
  EXPECT_EQ(c.picture->width, 3);
  EXPECT_FALSE(platform::os::FileExists(state.gSamplePath));
  // Turning the override on is written back to the layer as a single property write.
  EXPECT_EQ(layers->writes, std::vector<std::string>{"1 overridestyle True"});
}

TEST_F(StyleSampleTest, PickAnswerReachesTheRowsSelectedWhenItWasAsked) {
  mapinfo->writeSamples = true;
  state.gSelCount = 2;
  state.gSelRows = {0, 2, 3};
  state.gCurLayer = 1;
  grid().setRow(2);
  grid().setRedraw(false);
  state.gGridReady = false;
  setoridestylecell(0, true, true);
  // The companion is activated, then asked for a dialog seeded with the layer's current Brush.
  // MapInfo's application window is parented to the frame while the dialog is open.
  EXPECT_EQ(companion->messages, (std::vector<std::string>{"active", "Dialog 0 Brush (2,255,0)"}));
  EXPECT_TRUE(sent("Do Set Application Window  " + std::to_string(holder("MapInfoFrame").hWnd())));

  // The selection changes before the companion answers.
  state.gSelCount = 1;
  state.gSelRows = {0, 4};
  // The answer is delivered through the companion's "currstyle" global, and updateMicellfromPick
  // reads it.
  companion->globals->Item("currstyle")->SetValue(Variant("Brush (5,255,0)"));
  mapinfo->transcript.clear();
  updateMicellfromPick();

  EXPECT_TRUE(sent("Do Set Map Window  7 Layer 1 Display Global Global Brush (5,255,0)"));
  // Two label writes mean the answer went to the two rows selected when the pick was asked (2 and
  // 3), not the single row selected now.
  EXPECT_EQ(labels->writes, (std::vector<std::string>{"Visible False", "Visible False"}));
  EXPECT_EQ(state.gClickedLayer, rowtolayer(2));
  EXPECT_TRUE(grid().redraw());
  EXPECT_TRUE(state.gGridReady);
  EXPECT_EQ(state.gStyleWin, 0);
  // The streamed front() is evaluated only when the check fails, and then logLines is non-empty.
  EXPECT_TRUE(logLines().empty()) << logLines().front();
}

// The grid changes while MapInfo's style dialog is open. While it still shows the picked
// layers at their rows the answer reaches them; a grid that shows another map, other layers at
// those rows or nothing (greyed) takes nothing, and the user is told.
TEST_F(StyleSampleTest, PickAnswerReachesThePickedLayersOnlyWhileTheGridStillShowsThem) {
  constexpr const char* kRefused =
      "The style was not applied: the grid no longer shows the layers it was picked for";
  // Each case names a change made while the dialog is open, and whether the new style should still
  // be sent.
  struct Case {
    const char* what;
    std::function<void()> meanwhile;
    bool applied;
  } cases[] = {
      {"nothing changed", [] {}, true},
      {"the grid shows another map", [] { state.gMapWin = 8; }, false},
      {"other layers at the picked rows",
       [this] {
         grid().setTextMatrix(2, 0, "Towns");
         grid().setTextMatrix(4, 0, "States");
       },
       false},
      {"the grid greyed", [this] { grid().setEnabled(false); }, false},
  };
  mapinfo->writeSamples = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case reloads the grid and re-enables it, so changes from the previous case do not carry
    // over.
    LoadMapGrid(false);
    grid().setEnabled(true);
    // One case switches gMapWin to 8. The window is saved here and restored at the end of the
    // loop.
    const int32_t window = state.gMapWin;
    state.gSelCount = 1;
    state.gSelRows = {0, 2};
    state.gCurLayer = 1;
    grid().setRow(2);
    grid().setRedraw(false);
    setoridestylecell(0, true, true);
    // When the dialog is asked, the rows it applies to are recorded in gPickRows.
    ASSERT_EQ(state.gPickRows, std::vector<int32_t>{2});
    c.meanwhile();
    // Counting prompts first lets the test require exactly one new dialog on refusal and none on
    // success.
    const size_t prompts = platform::os::scriptedDialogs().requests().size();
    // The scripted answer is queued before the refusal message is shown, so the dialog returns at
    // once.
    if (!c.applied) platform::os::scriptedDialogs().answer("ok", kRefused);
    companion->globals->Item("currstyle")->SetValue(Variant("Brush (5,255,0)"));
    mapinfo->transcript.clear();
    updateMicellfromPick();

    // A refused pick must send no Set Map Window with the new brush at all, whatever window or
    // layer it names.
    const bool sentStyle = std::any_of(
        mapinfo->transcript.begin(), mapinfo->transcript.end(),
        [](const std::string& line) { return line.find("Brush (5,255,0)") != std::string::npos &&
                                             line.starts_with("Do Set Map Window"); });
    EXPECT_EQ(sentStyle, c.applied);
    const auto& requests = platform::os::scriptedDialogs().requests();
    if (c.applied) {
      EXPECT_TRUE(sent("Do Set Map Window  7 Layer 1 Display Global Global Brush (5,255,0)"));
      EXPECT_EQ(requests.size(), prompts);
    } else {
      ASSERT_EQ(requests.size(), prompts + 1);
      EXPECT_EQ(requests.back().prompt, kRefused);
    }
    // Whatever the answer met, the redraws come back and the pick is over.
    EXPECT_TRUE(grid().redraw());
    EXPECT_TRUE(state.gGridReady);
    EXPECT_TRUE(state.gPickRows.empty());
    state.gMapWin = window;
  }
}

// An empty answer does not hand back the application window and writes no labels. It still
// restores redraw and gGridReady.
TEST_F(StyleSampleTest, EmptyPickAnswerStillBringsRedrawBack) {
  grid().setRedraw(false);
  state.gGridReady = false;
  companion->globals->Item("currstyle")->SetValue(Variant(""));
  updateMicellfromPick();
  EXPECT_FALSE(sent("Do Set Application Window 0"));
  EXPECT_TRUE(labels->writes.empty());
  EXPECT_TRUE(grid().redraw());
  EXPECT_TRUE(state.gGridReady);
}

TEST_F(StyleSampleTest, TableObjectPickBringsTheTablesMapWindowsForward) {
  grid().setCols(state.gColCount + 1);  // a table grid: the object column is the last
  state.gFrameTable = "Rivers";
  state.gBrowseTable = "Rivers";
  state.gEditLayer = 12;
  // The keys copy the code's spelling exactly, "WIndowInfo" included. Window 11's layer 1 is
  // "Rivers", so only that window is brought forward. Window 12's "rivers" does not match.
  mapinfo->answers = {{"Frontwindow()", "9"},
                      {"WIndowInfo( 9, 3)", "2"},
                      {"Numwindows()", "2"},
                      {"WindowInfo( 1, 13)", "11"},
                      {"WindowInfo( 2, 13)", "12"},
                      {"Mapperinfo( 11, 9)", "1"},
                      {"LayerInfo( 11, 0, 1)", "Cosmetic1"},
                      {"LayerInfo( 11, 1, 1)", "Rivers"},
                      {"Mapperinfo( 12, 9)", "1"},
                      {"LayerInfo( 12, 1, 1)", "rivers"}};  // case counts
  SetTableOStyle(true);
  const std::string frame =
      "Do Set Application Window  " + std::to_string(holder("MapInfoFrame").hWnd());
  // The row selected is gEditLayer (12). The menu command runs with the frame as the application
  // window, and the window is handed back afterwards.
  EXPECT_EQ(
      statementsFrom("Do"),
      (std::vector<std::string>{"Do Set window  11 front",
                                "Do Select * from Rivers where rowid =  12  into ~vqtemp", frame,
                                "Do Run Menu Command 207 ", "Do Set Application Window 0"}));
}

TEST_F(StyleSampleTest, TableObjectPickWithAMapInFrontBringsNoWindowForward) {
  grid().setCols(state.gColCount + 1);
  state.gBrowseTable = "Rivers";
  // With this window-info answer, no map window is searched or brought forward. The select is the
  // first statement sent.
  mapinfo->answers = {{"Frontwindow()", "9"}, {"WIndowInfo( 9, 3)", "1"}};
  SetTableOStyle(true);
  const auto done = statementsFrom("Do");
  ASSERT_FALSE(done.empty());
  EXPECT_TRUE(done.front().starts_with("Do Select * from Rivers")) << done.front();
}

TEST_F(StyleSampleTest, LayoutObjectShowsTheGlyphOfItsType) {
  // The type names are matched without regard to case ("polyline").
  const std::pair<const char*, const char*> cases[] = {{"Frame", "FrmStylePic"},
                                                       {"Rounded Rectangle", "RgnStylePic"},
                                                       {"polyline", "LinestylePic"},
                                                       {"Point", "SymStylePic"},
                                                       {"Text", "TxtStylePic"}};
  grid().setRow(1);
  for (const auto& [type, glyph] : cases) {
    state.gFrameType = type;
    setobjectstylecell(false);
    EXPECT_EQ(grid().cellPicture(), holderPicture(holder(glyph))) << type;
  }
  // An unknown type leaves the glyph from the previous case. That is why "Text" runs just before
  // "Ellipse".
  state.gFrameType = "Ellipse";
  setobjectstylecell(false);
  EXPECT_EQ(grid().cellPicture(), holderPicture(holder("TxtStylePic")));  // left unchanged
}

}  // namespace
}  // namespace tessaly::testing
