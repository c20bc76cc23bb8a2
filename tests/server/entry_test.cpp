// The entry class: the companion's start beside MapInfo, the dock-switch loop, results and
// releases, re-entrant calls, and the MapX host's RunLayer and ExitLayer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <memory>
#include <string>
#include <vector>

#include "core/state.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/automation/factory.h"
#include "platform/controls/headless_loop.h"
#include "platform/controls/label.h"
#include "platform/mapx.h"
#include "platform/os/dialogs.h"
#include "server/registration.h"
#include "server_test.h"

namespace tessaly::testing {
namespace {

using platform::controls::Form;
using standins::mapinfo::Channel;

// A fresh entry object is made from its prog id on each call, and the method's answer is returned
// as text; the default empty list calls the method with no arguments.
std::string callEntry(std::string_view method, std::vector<platform::Variant> args = {}) {
  return platform::createObject(platform::App::progId("ztLayer"))->call(method, args).toString();
}

// A host's MapX map: only its identity matters to the entry.
class HostMap final : public platform::mapx::MapProps {
 public:
  std::string className() const override { return "Map"; }
  double zoom() const override { return 1; }
  // The setters drop their values, so whatever the entry writes, the map reads back zoom 1 at
  // centre 0,0 in kilometres.
  void setZoom(double) override {}
  double centerX() const override { return 0; }
  void setCenterX(double) override {}
  double centerY() const override { return 0; }
  void setCenterY(double) override {}
  int32_t mapUnit() const override { return platform::mapx::kUnitKilometer; }
  void setMapUnit(int32_t) override {}
};

// Matches whole lines only; log lines carry their own quote marks, so callers include them.
bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

using EntryTest = ServerTest;

TEST_F(EntryTest, CompanionStartAttachesAndAnswersOkOnceTheWindowIsHidden) {
  startMapInfo();
  // The pad and the callback exist while the window is shown; the shut-down removes them.
  bool padChecked = false;
  // The action runs inside the window's show loop, so the pad and the callback are looked at while
  // they exist; hiding the form ends the show, and that lets startProgram return.
  platform::headlessLoop().enqueueAction("the pad is looked at, then the window closed", [&] {
    const auto* pad = session().findPad("Callback");
    if (pad) {
      padChecked = true;
      // The pad is created with "hide", so it stays out of sight.
      EXPECT_FALSE(pad->shown);
      EXPECT_EQ(pad->buttons.size(), 2u);
      if (pad->buttons.size() == 2) {
        EXPECT_EQ(pad->buttons[0].id, 2001);
        EXPECT_EQ(pad->buttons[1].id, 2002);
      }
      for (const auto& button : pad->buttons) EXPECT_EQ(button.oleMethod, "RunCommand");
    }
    if (session().callback()) {
      EXPECT_EQ(session().callback()->className(), "MICallback");
    }
    // Checked outside the if, so a missing callback fails the test instead of being skipped.
    EXPECT_NE(session().callback(), nullptr);
    docked.form().hide();
  });
  companion().startProgram();
  EXPECT_TRUE(padChecked);

  EXPECT_EQ(docked.loads, 1);
  EXPECT_EQ(docked.unloads, 1);
  // Frontwindow gave no map window, so the docked window never attached to one.
  EXPECT_EQ(docked.attached, false);  // no map in front
  // The attach, then (after the window closed) the shut-down.
  const std::vector<std::string> calls = programCalls();
  // Only the first 21 calls are the attach; later ones belong to the shut-down, and min keeps the
  // slice inside a shorter list. Event processing and progress bars are switched off before the
  // tables are made and back on at the end, and ~vqstyle is dropped before it is created.
  EXPECT_EQ(
      std::vector<std::string>(calls.begin(), calls.begin() + std::min<size_t>(21, calls.size())),
      (std::vector<std::string>{
          "Eval: systeminfo( 9)",
          "Eval: Frontwindow()",
          "global write: hwnd",
          "App.Do: selhandler off",
          "Do: set event processing off",
          "Do: set progressbars off",
          "Eval: NumTables()",
          "App.Do: drop table ~vqstyle",
          "Do: create table ~vqstyle (stylex integer,sLAYERNAME char(51), iLAYERNUM "
          "Integer, iMAPID Integer, sRESULT char(51)) File \"" +
              (folder() / "~vqstyle").string() + "\"",
          "Do: create map for ~vqstyle Coordsys Earth  Bounds (0,0) (10,10)",
          "Do: set table ~vqstyle fastedit on undo off usermap off userbrowse off "
          "userdisplaymap off userremovemap off userclose off",
          "Do: Dim tobj as object, tstr as string, tsym as symbol",
          "Eval: NumTables()",
          "Eval: Tableinfo( 1, 1)",
          "Do: create table ~vqbounds (Name char(30)) File \"" + (folder() / "~vqbounds").string() +
              "\"",
          "Do: create map for ~vqbounds",
          "Do: set table ~vqbounds fastedit on undo off usermap off userbrowse off "
          "useredit off userdisplaymap off userremovemap off  userclose off",
          "SetCallback: MICallback",
          "Do: Create Buttonpad \"Callback\" As Pushbutton ID 2001 Calling OLE "
          "\"RunCommand\" Pushbutton ID 2002 Calling OLE \"RunCommand\" hide ",
          "Do: set event processing on",
          "Do: set progressbars on",
      }));
  // "hwnd" holds the layer window's handle.
  for (const auto* e : session().transcript().filter(Channel::GlobalWrite))
    EXPECT_EQ(e->answer, std::to_string(docked.hwndAtLoad));
  // The frame handle is compared in the int32 width that the state holds.
  EXPECT_EQ(state.gMIFrameHwnd, static_cast<int32_t>(session().frameHandle()));

  // Both were present inside the action, so their absence here shows the shut-down removed them.
  EXPECT_EQ(session().findPad("Callback"), nullptr);
  EXPECT_EQ(session().callback(), nullptr);
  EXPECT_EQ(companion().lastStartAnswer(), "ok");
}

TEST_F(EntryTest, RunMapInfoLayerAnswersOkAndReleasesThePassObjectsButNotMapInfo) {
  startMapInfo();
  // Queues the closing of the docked window in the loop; without it the call would keep waiting on
  // the shown window.
  queueCloseDocked();
  EXPECT_EQ(callEntry("RunMapInfoLayer"), "ok");

  EXPECT_EQ(state.gLayerForm, nullptr);
  EXPECT_EQ(state.gMapper, nullptr);
  EXPECT_EQ(state.gProps, nullptr);
  EXPECT_EQ(state.gStyle, nullptr);
  EXPECT_EQ(state.gLabelProps, nullptr);
  EXPECT_EQ(state.gLabelStyle, nullptr);
  EXPECT_EQ(state.gCallback, nullptr);
  EXPECT_EQ(state.gMBApp, nullptr);
  EXPECT_EQ(state.gMBGlobals, nullptr);
  // The window's unload ran the shut-down, which released MapInfo's object too.
  EXPECT_EQ(state.gMapInfo, nullptr);
  // Mode stays set after the pass, unlike the released objects.
  EXPECT_TRUE(state.gMapInfoMode);
}

TEST_F(EntryTest, ExitMapInfoAdviceEndsTheCallWithOkAndSendsNothingMore) {
  startMapInfo();
  // The advice is raised while the docked window is shown, from inside its loop.
  platform::headlessLoop().enqueueAction("MapInfo is closing",
                                         [&] { companion().raiseAdvice("exit mapinfo"); });

  EXPECT_EQ(callEntry("RunMapInfoLayer"), "ok");
  EXPECT_EQ(docked.unloads, 1);
  // After reading the advice the program calls neither MapInfo nor the companion.
  const auto& entries = session().transcript().entries();
  // The first read of "VQadvice" is where the program learnt of the exit; every later transcript
  // entry must come from some origin other than the program.
  auto advice = std::find_if(entries.begin(), entries.end(), [](const auto& e) {
    return e.channel == Channel::GlobalRead && e.text == "VQadvice";
  });
  ASSERT_NE(advice, entries.end());
  for (auto e = advice + 1; e != entries.end(); ++e)
    EXPECT_NE(e->origin.kind, standins::mapinfo::OriginKind::Program)
        << standins::mapinfo::describe(*e);
  EXPECT_EQ(state.gMapInfo, nullptr);
  // The handlers cannot be released any more: the companion's globals are gone.
  EXPECT_TRUE(contains(logLines(),
                       "\"Error from MapInfoHandlers Object variable or With block variable not "
                       "set\""));
}

TEST_F(EntryTest, DockSwitchReloadsTheDockedWindowUntilNoSwitchIsAsked) {
  std::vector<bool> dockedSeen;
  docked.onLoad = [&](Form&) {
    dockedSeen.push_back(state.gDocked);
    // Only the first load asks for a switch; the second pass finds it cleared, so the loop stops
    // after two loads instead of reloading without end.
    if (docked.loads == 1) state.gDockSwitch = true;  // as the Docked box does, then OK
  };
  EXPECT_EQ(callEntry("RunMapInfoLayer"), "ok");
  EXPECT_EQ(docked.loads, 2);
  EXPECT_EQ(docked.unloads, 2);
  // The preferences file (missing here) says floating; beside MapInfo the window docks.
  EXPECT_EQ(dockedSeen, (std::vector<bool>{true, true}));
  EXPECT_EQ(floating.loads, 0);
}

TEST_F(EntryTest, EveryPassStartsWithAnEmptySelectionList) {
  // The selection is seeded with count 5 and ten rows of 3, so any clearing the passes do shows
  // up.
  state.gSelCount = 5;
  state.gSelRows.assign(10, 3);
  std::vector<std::pair<int32_t, size_t>> seen;
  docked.onLoad = [&](Form&) {
    seen.emplace_back(state.gSelCount, state.gSelRows.size());
    if (docked.loads == 1) {
      // Left behind on purpose: the second pass must still start from a count of 0.
      state.gSelCount = 4;  // a selection left behind by the first pass
      state.gDockSwitch = true;
    }
  };
  callEntry("RunMapInfoLayer");
  // Each pass sees count 0 and exactly two rows, whatever the list held before: 10 rows and count
  // 5 on the first pass, count 4 on the second.
  EXPECT_EQ(seen, (std::vector<std::pair<int32_t, size_t>>{{0, 2}, {0, 2}}));

  state.gSelCount = 9;
  floating.onLoad = [&](Form&) { seen.emplace_back(state.gSelCount, state.gSelRows.size()); };
  // With the MapX class registered, RunLayer goes on to load the floating window (compare the test
  // without it below).
  platform::registerClass(platform::mapx::kMapProgId, [] { return std::make_shared<HostMap>(); });
  callEntry("RunLayer", {platform::Variant(platform::ObjectRef(std::make_shared<HostMap>()))});
  EXPECT_EQ(seen.back(), (std::pair<int32_t, size_t>{0, 2}));
}

TEST_F(EntryTest, FailureInAPassAnswersEmptyLogsAndReleasesAllButTheWindow) {
  startMapInfo();
  docked.onLoad = [&](Form&) {
    // The window is shown before the throw, so the failure happens mid-pass with links already
    // made.
    docked.attachAndShow();
    throw platform::Error(5, "the grid would not load");
  };
  queueCloseDocked();
  EXPECT_EQ(callEntry("RunMapInfoLayer"), "");
  EXPECT_TRUE(contains(logLines(), "\"From runmapinfolayer the grid would not load\""));
  EXPECT_EQ(state.gCallback, nullptr);
  EXPECT_EQ(state.gMBGlobals, nullptr);
  EXPECT_EQ(state.gMapper, nullptr);
  // Everything the pass linked is released except the window, which queueCloseDocked still closes.
  EXPECT_EQ(state.gLayerForm, &docked.form());
}

struct BuildCase {
  platform::Build build;
  bool dockedPreference;
  bool dockedLoaded;
};

class EntryBuildTest : public ServerTest, public ::testing::WithParamInterface<BuildCase> {};

TEST_P(EntryBuildTest, OnlyTheEarlierBuildHonoursTheDockedPreference) {
  platform::App::setBuild(GetParam().build);
  registerServerClasses();
  docked.onLoad = [](Form&) {};
  floating.onLoad = [](Form&) {};
  // Record 1 (immediate) off, record 2 the docked preference: -1 or 0. The earlier build's
  // records are 100 bytes long.
  const size_t length = GetParam().build == platform::Build::TessalyX ? 100 : 256;
  // Two 0xFF bytes make the 16-bit value -1, read as "docked"; two zero bytes read as "not
  // docked".
  const std::string record2 = GetParam().dockedPreference ? "\xFF\xFF" : std::string(2, '\0');
  // Record 1 fills the first length bytes (two zero bytes, then blanks), so record 2 begins at
  // offset length: 100 in the earlier build, 256 otherwise.
  std::ofstream(platform::App::path() / "Orvane.prf", std::ios::binary)
      << std::string(2, '\0') << std::string(length - 2, ' ') << record2
      << std::string(length - 2, ' ');
  EXPECT_EQ(callEntry("RunMapInfoLayer"), "ok");
  EXPECT_EQ(docked.loads, GetParam().dockedLoaded ? 1 : 0);
  EXPECT_EQ(floating.loads, GetParam().dockedLoaded ? 0 : 1);
}

// No MapInfo is started here: the current build loads the docked window whatever the preference,
// while the earlier build follows it.
INSTANTIATE_TEST_SUITE_P(Builds, EntryBuildTest,
                         ::testing::Values(BuildCase{platform::Build::Tessaly, false, true},
                                           BuildCase{platform::Build::Tessaly, true, true},
                                           BuildCase{platform::Build::TessalyX, false, false},
                                           BuildCase{platform::Build::TessalyX, true, true}));

TEST_F(EntryTest, EarlierBuildLogsNothingWhenAPassFails) {
  platform::App::setBuild(platform::Build::TessalyX);
  registerServerClasses();
  floating.onLoad = [](Form&) { throw platform::Error(5, "no window"); };
  EXPECT_EQ(callEntry("RunMapInfoLayer"), "");
  // The earlier build still answers empty, but it writes no line naming the method.
  for (const auto& line : logLines()) EXPECT_EQ(line.find("runmapinfolayer"), std::string::npos);
}

TEST_F(EntryTest, SecondEntryCallWhileTheWindowIsOpenIsRefused) {
  startMapInfo();
  std::string nestedMapInfo = "unset", nestedMapX = "unset";
  std::string notice;
  // Each refused call answers at once, with no box to wait on: the open window comes to the
  // front and tells the user so itself.
  platform::headlessLoop().enqueueAction("a second client calls", [&] {
    const auto& label = docked.form().control<platform::controls::Label>("msg");
    // Before the nested calls, the label shows no notice.
    EXPECT_FALSE(label.visible() && !label.caption().empty());
    // Both nested calls must answer at once, empty, while the first call's window stays open.
    nestedMapInfo = callEntry("RunMapInfoLayer");
    nestedMapX = callEntry("RunLayer",
                           {platform::Variant(platform::ObjectRef(std::make_shared<HostMap>()))});
    if (label.visible()) notice = label.caption();
  });
  queueCloseDocked();
  EXPECT_EQ(callEntry("RunMapInfoLayer"), "ok");
  EXPECT_EQ(nestedMapInfo, "");
  EXPECT_EQ(nestedMapX, "");
  EXPECT_EQ(docked.loads, 1);
  EXPECT_EQ(floating.loads, 0);
  const auto lines = logLines();
  EXPECT_TRUE(contains(lines, "\"From runmapinfolayer refused: a layer window is already open\""));
  EXPECT_TRUE(contains(lines, "\"From runlayer refused: a layer window is already open\""));
  // No dialog is requested, so nothing waits on a box the user has to close.
  EXPECT_EQ(platform::os::scriptedDialogs().requests().size(), 0u);
  EXPECT_EQ(notice, "Already open");
  // The refusal ends with the refused call: a later call runs again.
  queueCloseDocked();
  EXPECT_EQ(callEntry("RunMapInfoLayer"), "ok");
  // A second load shows the refusals left no block behind: the outer window loaded once and this
  // call loaded again.
  EXPECT_EQ(docked.loads, 2);
}

TEST_F(EntryTest, ExitLayerDuringRunMapInfoLayerLeavesTheDockedWindowOpen) {
  startMapInfo();
  std::string exitAnswer;
  bool dockedStillShown = false;
  platform::headlessLoop().enqueueAction("the host calls ExitLayer", [&] {
    // ExitLayer answers "OK" in capitals, unlike the lower-case "ok" of RunMapInfoLayer, and it
    // closes only a floating window.
    exitAnswer = callEntry("ExitLayer");
    dockedStillShown = docked.form().loaded() && docked.form().visible();
  });
  queueCloseDocked();
  EXPECT_EQ(callEntry("RunMapInfoLayer"), "ok");
  EXPECT_EQ(exitAnswer, "OK");
  EXPECT_TRUE(dockedStillShown);
}

// No MapX class is registered, so RunLayer stops before loading a window or keeping the host's
// map.
TEST_F(EntryTest, RunLayerWithoutMapXAnswersEmptyAndShowsNothing) {
  const std::string answer =
      callEntry("RunLayer", {platform::Variant(platform::ObjectRef(std::make_shared<HostMap>()))});
  EXPECT_EQ(answer, "");
  EXPECT_EQ(floating.loads, 0);
  EXPECT_EQ(docked.loads, 0);
  EXPECT_EQ(state.gMapper, nullptr);
  EXPECT_TRUE(messages().empty());
}

class RunLayerResultTest : public ServerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RunLayerResultTest, RunLayerAnswersOkOnlyWhenTheUserAccepted) {
  const bool accepted = GetParam();
  platform::registerClass(platform::mapx::kMapProgId, [] { return std::make_shared<HostMap>(); });
  auto hostMap = std::make_shared<HostMap>();
  bool sawHostMap = false;
  floating.onLoad = [&](Form&) {
    // The floating window must see the host's very map object, with MapInfo mode off.
    sawHostMap = state.gMapper == hostMap && !state.gMapInfoMode;
    // gOkResult set during the load decides the answer: true gives "ok", false gives "cancel".
    state.gOkResult = accepted;
  };
  EXPECT_EQ(callEntry("RunLayer", {platform::Variant(platform::ObjectRef(hostMap))}),
            accepted ? "ok" : "cancel");
  EXPECT_TRUE(sawHostMap);
  EXPECT_EQ(floating.unloads, 1);
}

INSTANTIATE_TEST_SUITE_P(Accepted, RunLayerResultTest, ::testing::Bool());

TEST_F(EntryTest, ExitLayerEndsAWaitingRunLayerWithCancel) {
  platform::registerClass(platform::mapx::kMapProgId, [] { return std::make_shared<HostMap>(); });
  // Shown modally, so RunLayer waits inside the loop until ExitLayer unloads the window.
  floating.onLoad = [](Form& f) { f.show(true); };
  std::string exitAnswer;
  platform::headlessLoop().enqueueAction("the host calls ExitLayer",
                                         [&] { exitAnswer = callEntry("ExitLayer"); });
  EXPECT_EQ(
      callEntry("RunLayer", {platform::Variant(platform::ObjectRef(std::make_shared<HostMap>()))}),
      "cancel");
  EXPECT_EQ(exitAnswer, "OK");
  // ExitLayer unloaded the window, and the waiting RunLayer answered "cancel".
  EXPECT_FALSE(floating.form().loaded());
}

TEST_F(EntryTest, ExitLayerWithNoFloatingWindowAnswersOk) {
  // With no floating window open, ExitLayer still answers "OK" and loads nothing.
  EXPECT_EQ(callEntry("ExitLayer"), "OK");
  EXPECT_EQ(floating.loads, 0);
}

}  // namespace
}  // namespace tessaly::testing
