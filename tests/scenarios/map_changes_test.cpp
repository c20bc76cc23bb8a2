// Row commands on the layer grid and the layout grid after MapInfo changed the map or layout
// behind the layer window without a notice (a MapBasic program with MapInfo's event processing
// off): each command, after each change, in each build, sends nothing to MapInfo, tells the
// user in one line what changed and shows the grid reloaded. With MapInfo's notice, or when
// the window becomes active again, the grid follows the change by itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/controls/headless_loop.h"
#include "platform/os/dialogs.h"
#include "session/host_session.h"
#include "session/script.h"
#include "session/script_runner.h"
#include "standins/mapinfo/session.h"

namespace tessaly::apps {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMap = "Cities,Roads,States Map";

struct Change {
  const char* name;
  const char* statement;
  int layersAfter;
  const char* told;  // what the user is told, before "; the grid was reloaded"
};

struct Command {
  const char* name;
  const char* lines;  // script lines acting on Roads' row
  bool earlier;       // TessalyX's docked window has the command too
};

const Change kChanges[] = {
    {"close", "Close Table Cities", 2, "Layer Cities is no longer in map "},
    {"remove", "Remove Map Window 4101 Layer 1", 2, "Layer Cities is no longer in map "},
    {"reorder", "Set Map Window 4101 Order 3,2,1", 3, "Layer Cities is now layer 3 in map "},
};

const Command kCommands[] = {
    {"visible", "click visible Roads\n", true},
    {"selectable", "click selectable Roads\n", true},
    {"autolabel", "click autolabel Roads\n", true},
    {"zoomlayer", "click \"zoom layer\" Roads\n", true},
    {"labels", "click \"label properties\" Roads\n", true},
    {"style", "click style Roads\n", true},
    {"drag", "drag Roads to Cities\n", true},
    {"remove", "right-click layer Roads\npick \"Remove Layer\"\n", false},
    {"viewentire", "right-click layer Roads\npick View_Entire\n", false},
    {"selectlayer", "right-click layer Roads\npick \"Select Layer\"\n", false},
    {"group", "click layer Roads\nclick layer States Ctrl\nright-click layer Roads\n"
              "pick \"Group selected layers\"\n", false},
    {"switch", "click layer Roads\nclick layer States Ctrl\nright-click layer Roads\n"
               "pick switch_layer\n", false},
};

// What MapInfo holds of the map's layers and view: each layer's name, display, selectability,
// zoom layering and automatic labels, the layer count, the view and the selection's size; as
// a word of a script line, its quotes escaped.
std::string mapState(int layers) {
  std::string e = "Str$(MapperInfo(4101, 9)) + \\\"|\\\" + Str$(MapperInfo(4101, 1)) + "
                  "\\\"|\\\" + Str$(MapperInfo(4101, 3)) + \\\"|\\\" + Str$(SelectionInfo(3))";
  for (int l = 1; l <= layers; ++l) {
    const std::string at = "LayerInfo(4101, " + std::to_string(l) + ", ";
    e += " + \\\"|\\\" + " + at + "1) + Str$(" + at + "9)) + Str$(" + at + "3)) + Str$(" + at +
         "4)) + Str$(" + at + "28))";
  }
  return e;
}

class MapChanges : public ::testing::TestWithParam<platform::Build> {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("map-changes-" + std::to_string(static_cast<int>(GetParam())) + "-" +
               std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "program");
  }
  void TearDown() override { fs::remove_all(folder_); }

  bool earlier() const { return GetParam() == platform::Build::TessalyX; }

  // Runs the script in a session on the sample workspace (TessalyX docked); the failures of
  // the script, and what it printed in `out`.
  std::vector<std::string> run(const std::string& text, std::string& out) {
    fs::remove_all(folder_ / "program");
    fs::create_directories(folder_ / "program");
    if (earlier()) {
      // TessalyX's preferences with its docked option set: record 2 holds True.
      std::ofstream prefs(folder_ / "program" / "Orvane.prf", std::ios::binary);
      prefs << std::string(100, '\0') << "\xff\xff";
    }
    SessionOptions options;
    options.build = GetParam();
    options.programFolder = folder_ / "program";
    options.tempRoot = folder_;
    options.files.push_back(sampleWorkspace());
    HostSession session(options);
    session.bringFirstMapForward();
    platform::os::scriptedDialogs().reset();
    std::ostringstream printed;
    const Script script = parseScript(text, "map_changes.tvs");
    std::vector<std::string> failures;
    {
      ScriptRunner runner(session, script, printed, nullptr);
      failures = runner.run();
    }
    // A run that failed half way leaves none of its steps for the next.
    platform::headlessLoop().reset();
    out = printed.str();
    return failures;
  }

  // The message boxes the last run showed.
  static std::vector<std::string> told() {
    std::vector<std::string> boxes;
    for (const platform::os::DialogRecord& r : platform::os::scriptedDialogs().requests())
      if (r.kind == platform::os::DialogKind::MessageBox) boxes.push_back(r.prompt);
    return boxes;
  }

  fs::path folder_;
};

// The printed lines that follow the heading-less `print eval` lines: every line of `out`.
std::vector<std::string> lines(const std::string& out) {
  std::vector<std::string> all;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) all.push_back(line);
  return all;
}

TEST_P(MapChanges, RowCommandsAfterAChangeInMapInfoSendNothingAndReload) {
  for (const Change& change : kChanges) {
    for (const Command& command : kCommands) {
      if (earlier() && !command.earlier) continue;
      SCOPED_TRACE(std::string(change.name) + " then " + command.name);
      // A layer the command is about is told first: with States among the selected rows, the
      // reorder's line is States'.
      const bool withStates = std::string_view(command.lines).find("States") != std::string_view::npos;
      const std::string line = withStates && std::string_view(change.name) == "reorder"
                                   ? "Layer States is now layer 1 in map "
                                   : change.told;
      const std::string expected = line + std::string(kMap) + "; the grid was reloaded";
      const std::string state = mapState(change.layersAfter);
      const std::string text = "mapinfo activate 4101\nstart\n"
                               "mapinfo do \"Set Event Processing Off\"\nmapinfo do \"" +
                               std::string(change.statement) + "\"\nprint eval \"" + state +
                               "\"\nanswer ok \"" + expected + "\"\n" + command.lines +
                               "print eval \"" + state + "\"\nprint cell order Roads\n" +
                               "press OK\n";
      std::string out;
      const std::vector<std::string> failures = run(text, out);
      EXPECT_TRUE(failures.empty()) << (failures.empty() ? "" : failures.front());
      const std::vector<std::string> printed = lines(out);
      ASSERT_EQ(printed.size(), 3u) << out;
      // Nothing of the map changed in MapInfo.
      EXPECT_EQ(printed[0], printed[1]);
      // The grid shows the map as MapInfo holds it: Roads where it is now.
      EXPECT_EQ(printed[2], std::string(change.layersAfter == 2 ? " 1" : " 2"));
      const std::vector<std::string> boxes = told();
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0], expected);
    }
  }
}

// After the reload the same command acts on the layer the user clicked.
TEST_P(MapChanges, TheCommandAfterTheReloadActsOnTheClickedLayer) {
  const std::string text =
      "mapinfo activate 4101\nstart\nmapinfo do \"Set Event Processing Off\"\n"
      "mapinfo do \"Close Table Cities\"\n"
      "answer ok \"Layer Cities is no longer in map\"\nclick visible Roads\nwait 600\n"
      "click visible Roads\nprint layer Roads display\nprint layer States display\npress OK\n";
  std::string out;
  const std::vector<std::string> failures = run(text, out);
  EXPECT_TRUE(failures.empty()) << (failures.empty() ? "" : failures.front());
  EXPECT_EQ(out, "off\nglobal\n");
}

// MapInfo's notice of the change brings the grid in step before the click, which then acts on
// the layer clicked without a word. TessalyX's callback follows no notice but the scale's: its
// click finds the change itself, says so and acts on nothing.
TEST_P(MapChanges, MapInfosNoticeBringsTheGridInStep) {
  for (const Change& change : kChanges) {
    SCOPED_TRACE(change.name);
    const std::string click = "click visible Roads\n";
    const std::string text =
        "mapinfo activate 4101\nstart\n" +
        (earlier() ? "answer ok \"" + std::string(change.told) + "\"\n" : std::string()) +
        "mapinfo do \"" + std::string(change.statement) + "\"\n" +
        (earlier() ? click + "wait 600\n" : std::string()) + click + "print layer Roads display\nprint layer States display\npress OK\n";
    std::string out;
    const std::vector<std::string> failures = run(text, out);
    EXPECT_TRUE(failures.empty()) << (failures.empty() ? "" : failures.front());
    EXPECT_EQ(out, "off\nglobal\n");
    EXPECT_EQ(told().size(), earlier() ? 1u : 0u);
  }
}

// The window activated again after a change in MapInfo: the grid follows without a word,
// each layer keeping its group.
TEST_P(MapChanges, TheGridFollowsMapInfoWhenTheWindowIsActivated) {
  if (earlier()) GTEST_SKIP() << "TessalyX's docked window has no row selection to group by";
  const std::string text =
      "mapinfo activate 4101\nstart\nclick layer Roads\nclick layer States Ctrl\n"
      "right-click layer Roads\npick \"Group selected layers\"\n"
      "mapinfo do \"Set Map Window 4101 Order 3,1,2\"\nactivate\n"
      "print cell order Roads\nprint cell group Roads\nprint cell group Cities\n"
      "print cell group States\npress OK\n";
  std::string out;
  const std::vector<std::string> failures = run(text, out);
  EXPECT_TRUE(failures.empty()) << (failures.empty() ? "" : failures.front());
  EXPECT_EQ(out, " 3\nGroup 4\n\nGroup 4\n");
  EXPECT_TRUE(told().empty());
}

// The layout grid: a frame deleted in MapInfo takes no command; the user is told and the grid
// shows the layout as it is, the other frame kept.
TEST_P(MapChanges, FrameCommandsAfterTheFrameWasDeletedSayItAndReload) {
  if (earlier()) GTEST_SKIP() << "TessalyX shows no layout grid";
  const char* commands[] = {"click x1 1\n", "click \"fill frame\" 1\n", "click y2 1\n"};
  for (const char* command : commands) {
    SCOPED_TRACE(command);
    const std::string text =
        "start\ntree double-click \"Layout:1\"\nmapinfo do \"Set Event Processing Off\"\n"
        "mapinfo do \"Delete From Layout1 Where rowid = 1\"\n"
        "answer ok \"Frame 1 is no longer in layout\"\n" + std::string(command) +
        "print transcript Do\nprint grid\npress OK\n";
    std::string out;
    const std::vector<std::string> failures = run(text, out);
    EXPECT_TRUE(failures.empty()) << (failures.empty() ? "" : failures.front());
    // Nothing written to the layout's frames.
    EXPECT_EQ(out.find("Update ~vqTemp"), std::string::npos) << out;
    EXPECT_NE(out.find("Labels,Towns,Rivers,Provinces Map"), std::string::npos) << out;
    const std::vector<std::string> boxes = told();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Frame 1 is no longer in layout ", 0), 0u) << boxes[0];
    EXPECT_TRUE(boxes[0].ends_with("; the grid was reloaded")) << boxes[0];
  }
}

// What a script prints when run in TessalyX floating over a copy of the sample workspace's first
// map, in a folder of its own; a failing step fails the test.
std::string printedByFloatingScript(const std::string& name, const std::string& text) {
  const fs::path folder = fs::temp_directory_path() / ("map-changes-" + name);
  fs::remove_all(folder);
  fs::create_directories(folder / "program");
  std::ostringstream printed;
  {
    SessionOptions options;
    options.build = platform::Build::TessalyX;
    options.programFolder = folder / "program";
    options.tempRoot = folder;
    options.files.push_back(sampleWorkspace());
    HostSession session(options);
    session.bringFirstMapForward();
    platform::os::scriptedDialogs().reset();
    const Script script = parseScript(text, name + ".tvs");
    ScriptRunner runner(session, script, printed, nullptr);
    const std::vector<std::string> failures = runner.run();
    EXPECT_TRUE(failures.empty()) << (failures.empty() ? "" : failures.front());
  }
  fs::remove_all(folder);
  return printed.str();
}

// TessalyX floating over a copy of the user's map: a layer the user adds to the map in MapInfo
// meanwhile is still in the map that takes its place at OK.
TEST(FloatingOk, KeepsTheLayersTheUserAddedInMapInfoMeanwhile) {
  EXPECT_EQ(printedByFloatingScript(
                "floating",
                "mapinfo activate 4101\nstart\nmapinfo do \"Add Map Window 4101 Layer Provinces\"\n"
                "press OK\nprint eval \"MapperInfo(FrontWindow(), 9)\"\n"
                "print eval \"LayerInfo(FrontWindow(), 1, 1) + LayerInfo(FrontWindow(), 2, 1) + "
                "LayerInfo(FrontWindow(), 3, 1) + LayerInfo(FrontWindow(), 4, 1)\"\n"),
            "4\nProvincesCitiesRoadsStates\n");
}

// TessalyX floating over a copy of the user's map: OK carries over what the user did in the
// layer window (Cities hidden) onto the map as MapInfo holds it now. Roads, removed in MapInfo
// meanwhile, stays removed; States, hidden in MapInfo, stays hidden; Cities keeps the zoom range
// MapInfo gave it.
TEST(FloatingOk, UndoesNothingTheUserDidInMapInfoMeanwhile) {
  EXPECT_EQ(printedByFloatingScript(
                "floating-meanwhile",
                "mapinfo activate 4101\nstart\n"
                "mapinfo do \"Remove Map Window 4101 Layer Roads\"\n"
                "mapinfo do \"Set Map Window 4101 Layer States Display Off\"\n"
                "mapinfo do \"Set Map Window 4101 Layer Cities Zoom (0, 3000) Units \\\"km\\\" On\"\n"
                "click visible Cities\n"
                "press OK\nprint eval \"MapperInfo(FrontWindow(), 9)\"\n"
                "print eval \"LayerInfo(FrontWindow(), 1, 1) + LayerInfo(FrontWindow(), 2, 1)\"\n"
                "print eval \"LayerInfo(FrontWindow(), 1, 9)\"\n"
                "print eval \"LayerInfo(FrontWindow(), 2, 9)\"\n"
                "print eval \"LayerInfo(FrontWindow(), 1, 4)\"\n"
                "print layer Cities \"zoom max\"\n"),
            "2\nCitiesStates\n0\n0\nT\n3000 km\n");
}

INSTANTIATE_TEST_SUITE_P(Builds, MapChanges,
                         ::testing::Values(platform::Build::Tessaly, platform::Build::TessalyX),
                         [](const auto& info) {
                           return info.param == platform::Build::Tessaly ? "Tessaly"
                                                                         : "TessalyX";
                         });

}  // namespace
}  // namespace tessaly::apps
