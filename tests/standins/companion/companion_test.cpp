// The companion stand-in as the program meets it: its place in MBApplications and its globals,
// its answer to every message (the style pick answered later, also on Cancel; "active" at
// once), the advice words with their gates, and the start of the program's layer window.
#include "standins/companion/companion.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "../mapinfo/session_fixture.h"
#include "platform/text.h"
#include "standins/mapinfo/errors.h"

namespace standins::companion {
namespace {

namespace os = platform::os;
using mapinfo::Channel;
using mapinfo::Origin;
using mapinfo::OriginKind;
using mapinfo::Outcome;
using mapinfo::SessionConfig;
using mapinfo::testing_support::RecordingCallback;
using mapinfo::testing_support::SessionTest;
using Words = std::vector<std::string>;

// A hidden pad whose buttons 2001 and 2002 both call RunCommand. The companion delivers advice by
// pressing them.
constexpr const char* kCreatePad =
    "Create Buttonpad \"Callback\" As Pushbutton ID 2001 Calling OLE \"RunCommand\" Pushbutton "
    "ID 2002 Calling OLE \"RunCommand\" hide ";

class CompanionTest : public SessionTest {
 protected:
  // Every test starts with the default configuration attached, so the companion is loaded unless a
  // test attaches again.
  CompanionTest() { attach(defaultConfig()); }

  // What the program does at attach: bind, register its callback, create its pad.
  void attach(SessionConfig config) {
    open(std::move(config));
    app().SetCallback(callback_);
    app().Do(kCreatePad);
    // orvane_ is set only when a program is loaded; otherwise it keeps its earlier value.
    if (session().programCount() > 0) orvane_ = app().MBApplications()->Item("Orvane.mbx");
    // The program reads the advice from VQadvice whichever button ran.
    callback_->onEvent = [this](const std::string& event) {
      // The prefix is 22 characters (10 + 1 + 3 + 8 commas), so substr(22) leaves the button id,
      // e.g. "2001". VQadvice is read at delivery, so a word that was overwritten would show.
      if (platform::istartsWith(event, "RunCommand MI:,,,,,,,,"))
        advice_.push_back(event.substr(22) + " " + global("VQadvice"));
    };
  }

  std::string global(std::string_view name) {
    // Lookups ignore case, as the HWND and VQADVICE checks show.
    return orvane_->MBGlobals()->Item(name)->Value().toString();
  }
  void setGlobal(std::string_view name, platform::Variant value) {
    orvane_->MBGlobals()->Item(name)->SetValue(value);
  }
  // Dereferences find's result, so use it only while the companion is loaded.
  Companion& companion() { return *find(session()); }
  // Runs everything posted, and what that posts, until nothing is left.
  static void settle() { platform::headlessLoop().runActions(); }

  std::shared_ptr<RecordingCallback> callback_ = std::make_shared<RecordingCallback>();
  std::shared_ptr<platform::mapinfo::MBApplication> orvane_;
  Words advice_;  // "<button> <VQadvice at delivery>"
};

using PresenceTest = CompanionTest;

TEST_F(PresenceTest, LoadedAsOrvaneWithItsGlobals) {
  auto apps = app().MBApplications();
  EXPECT_EQ(apps->Count(), 1);
  EXPECT_EQ(apps->Item(1)->Name(), "Orvane.mbx");
  EXPECT_EQ(apps->Item("ORVANE.MBX")->Name(), "Orvane.mbx");

  auto globals = orvane_->MBGlobals();
  // Seven globals; a name is found in any case but reported with its declared case.
  EXPECT_EQ(globals->Count(), 7);
  const std::pair<const char*, const char*> initial[] = {
      {"hwnd", "0"},    {"gcmdprocess", "0"}, {"gVQ_on_top", "0"}, {"gvqMinimised", "0"},
      {"VQadvice", ""}, {"VQactive", ""},     {"currstyle", ""}};
  for (const auto& [name, value] : initial) EXPECT_EQ(global(name), value) << name;
  EXPECT_EQ(globals->Item("VQADVICE")->Name(), "VQadvice");

  setGlobal("HWND", platform::Variant(int32_t{131072}));
  EXPECT_EQ(global("hwnd"), "131072");
  // A 16-bit write is stored as a 32-bit 1.
  setGlobal("gcmdprocess", platform::Variant(int16_t{1}));
  EXPECT_EQ(companion().globals().find("gcmdprocess")->value, mapinfo::Value(int32_t{1}));
  EXPECT_EQ(errorOf([&] { globals->Item("gsvqRESULT"); }),
            "Variable or Field gsvqRESULT not defined.");
}

TEST_F(PresenceTest, LeftOutOrLoadedUnderAnotherName) {
  // An empty configuration leaves the companion out, so nothing is listed and find gives null.
  attach(SessionConfig{});
  EXPECT_EQ(app().MBApplications()->Count(), 0);
  EXPECT_EQ(find(session()), nullptr);

  SessionConfig config = defaultConfig();
  config.companionName = "ORVANE.MBX";
  attach(config);
  // The listed name follows companionName, while lookup still ignores case.
  EXPECT_EQ(app().MBApplications()->Item("orvane.mbx")->Name(), "ORVANE.MBX");
}

using MessageTest = CompanionTest;

TEST_F(MessageTest, ActiveIsAnsweredBeforeDoReturns) {
  // VQactive is written before Do returns, with no dispatch needed. The busy flag switches the
  // answer to "busy".
  orvane_->Do("active");
  EXPECT_EQ(global("VQactive"), "active");
  companion().setBusy(true);
  orvane_->Do("active");
  EXPECT_EQ(global("VQactive"), "busy");
  companion().setBusy(false);
  orvane_->Do("active");
  EXPECT_EQ(global("VQactive"), "active");
}

TEST_F(MessageTest, SelectionHandlerSwitchesOffAndOn) {
  orvane_->Do("selhandler off");
  EXPECT_FALSE(companion().selectionHandlerOn());
  // While the handler is off, this change gives no advice; only the second one is delivered, as
  // "sel 0".
  session().reportSelectionChanged();
  orvane_->Do("selhandler on");
  EXPECT_TRUE(companion().selectionHandlerOn());
  session().reportSelectionChanged();
  settle();
  EXPECT_EQ(advice_, (Words{"2001 sel 0"}));
}

TEST_F(MessageTest, DropTableRunsTheStatementAndSwallowsItsError) {
  orvane_->Do("drop table ~vqstyle");
  orvane_->Do("drop table vqStyle");
  const auto statements = session().transcript().filter(Channel::Do, OriginKind::Companion);
  ASSERT_EQ(statements.size(), 2u);
  EXPECT_EQ(statements[0]->text, "Drop Table ~vqstyle");
  EXPECT_EQ(statements[1]->text, "Drop Table vqStyle");
  // The first drop fails because there is no such table, yet the App.Do that carried it is Done:
  // the error goes no further.
  EXPECT_EQ(statements[0]->outcome, Outcome::Failed);
  EXPECT_EQ(session().transcript().filter(Channel::AppDo)[0]->outcome, Outcome::Done);
}

TEST_F(MessageTest, SetdirChangesMapInfosFolderAndIgnoresAnInvalidOne) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  orvane_->Do("Setdir " + folder.string());
  EXPECT_EQ(session().currentFolder(), folder.lexically_normal());
  // An invalid folder leaves the current one unchanged. It is the only Companion-channel record,
  // marked Failed, while the valid Setdir records nothing there.
  orvane_->Do("Setdir /no/such/folder");
  EXPECT_EQ(session().currentFolder(), folder.lexically_normal());
  const auto own = session().transcript().filter(Channel::Companion);
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0]->text, "Setdir /no/such/folder");
  EXPECT_EQ(own[0]->outcome, Outcome::Failed);
}

// A message's argument is taken as it was sent: a folder whose name ends in a blank is that
// folder, never its trimmed neighbour; a table name keeps its blanks.
TEST_F(MessageTest, ArgumentsAreTakenAsSent) {
  const std::filesystem::path base =
      std::filesystem::temp_directory_path() / ("setdir_" + std::to_string(::getpid()));
  std::filesystem::create_directories(base / "ws ");
  std::filesystem::create_directories(base / "ws");
  struct Case {
    std::string message;
    std::filesystem::path folder;
  } cases[] = {{"Setdir " + (base / "ws ").string(), base / "ws "},
               {"Setdir " + (base / "ws").string(), base / "ws"},
               {"Setdir " + (base / "ws ").string(), base / "ws "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    orvane_->Do(c.message);
    EXPECT_EQ(session().currentFolder(), c.folder.lexically_normal());
  }
  EXPECT_TRUE(session().transcript().filter(Channel::Companion).empty());
  orvane_->Do("drop table vqStyle  ");
  const auto statements = session().transcript().filter(Channel::Do, OriginKind::Companion);
  ASSERT_EQ(statements.size(), 1u);
  // Both trailing blanks survive in the statement.
  EXPECT_EQ(statements[0]->text, "Drop Table vqStyle  ");
  std::filesystem::remove_all(base);
}

TEST_F(MessageTest, OtherMessagesOnlyRecord) {
  const size_t before = session().transcript().size();
  orvane_->Do("hello from the user");
  // An unknown message adds exactly one transcript entry and posts nothing that reaches the
  // callback.
  EXPECT_EQ(session().transcript().size(), before + 1);
  settle();
  EXPECT_TRUE(callback_->events.empty());
}

TEST_F(MessageTest, AnUnreachableCompanionRejectsItsMessages) {
  companion().setUnreachable(true);
  // A rejected call leaves VQactive as it was.
  EXPECT_EQ(errorOf([&] { orvane_->Do("active"); }), "Call was rejected by callee.");
  EXPECT_EQ(global("VQactive"), "");
}

// The style pick: the request, the scripted answer ("" none: no dialog expected), the preset
// the dialog shows, and currstyle after it.
struct PickCase {
  const char* request;
  const char* answer;
  const char* preset;
  const char* currstyle;
};

// One case per row. "Line" requests and answers come back as Pen, a style that does not match the
// kind gets that kind's default preset, and kinds 7 and "x" open no dialog.
class StylePickTest : public CompanionTest, public testing::WithParamInterface<PickCase> {};

TEST_P(StylePickTest, AnsweredLaterThroughCurrstyleAndTheStyleAdvice) {
  const PickCase& c = GetParam();
  // This window stands in for the docked layer window and becomes MapInfo's application window;
  // the dialog's owner must be this handle.
  const os::HWND layer = os::windowManager().create(os::WindowKind::Form, "ztLayerDocked", {});
  app().Do("Set Application Window " + std::to_string(layer));
  // "stale" shows that currstyle keeps its value until the posted pick runs.
  setGlobal("currstyle", "stale");
  if (*c.answer) os::scriptedDialogs().answer(c.answer);

  orvane_->Do(c.request);
  // The pick is only posted, so no dialog has opened yet.
  EXPECT_TRUE(session().transcript().filter(Channel::Dialog).empty());
  EXPECT_EQ(global("currstyle"), "stale");
  settle();

  const auto dialogs = session().transcript().filter(Channel::Dialog);
  if (*c.answer) {
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0]->origin, Origin::companion());
    EXPECT_EQ(dialogs[0]->preset, c.preset);
    EXPECT_EQ(dialogs[0]->owner, layer);
    EXPECT_EQ(dialogs[0]->answer, c.answer);
  } else {
    EXPECT_TRUE(dialogs.empty());
  }
  // A cancel clears currstyle, and so does a request that opens no dialog.
  EXPECT_EQ(global("currstyle"), c.currstyle);
  // Every case, including a cancel or a request with no dialog, raises exactly one "style" advice
  // through button 2001.
  EXPECT_EQ(advice_, (Words{"2001 style"}));
}

INSTANTIATE_TEST_SUITE_P(
    Requests, StylePickTest,
    testing::Values(
        PickCase{"Dialog 0 Brush (2,16777215,16777215)", "Brush (2,255,16777215)",
                 "Brush (2,16777215,16777215)", "Brush (2,255,16777215)"},
        PickCase{"Dialog 1 Line (1,2,0)", "Pen (2,2,255)", "Pen (1,2,0)", "Pen (2,2,255)"},
        PickCase{"Dialog 1 Pen (1,2,0)", "Line (3, 2, 0)", "Pen (1,2,0)", "Pen (3,2,0)"},
        PickCase{"Dialog 2 Symbol (35,0,12)", "Symbol (36,255,14)", "Symbol (35,0,12)",
                 "Symbol (36,255,14)"},
        PickCase{"Dialog 5 Font(\"TimesNewRoman\",0,9,0)", "Font (\"Arial\",1,10,0)",
                 "Font (\"TimesNewRoman\",0,9,0)", "Font (\"Arial\",1,10,0)"},
        PickCase{"Dialog 0 Brush (2,255,0)", "cancel", "Brush (2,255,0)", ""},
        PickCase{"Dialog 0 ", "cancel", "Brush (2,16777215,16777215)", ""},
        PickCase{"Dialog 2 Pen (1,2,0)", "cancel", "Symbol (35,0,12)", ""},
        PickCase{"Dialog 0 Brush (2,", "cancel", "Brush (2,16777215,16777215)", ""},
        PickCase{"Dialog 7 Brush (2,255,0)", "", "", ""}, PickCase{"Dialog x", "", "", ""}));

TEST_F(MessageTest, ActiveAnswersBusyWhileTheStyleDialogIsOpen) {
  os::scriptedDialogs().answer("cancel");
  orvane_->Do("Dialog 0 Brush (2,255,0)");
  std::string whileOpen;
  // Runs while the dialog waits for its answer: the dialog lets pending events run first.
  platform::eventLoop().post("program asks", [&] {
    orvane_->Do("active");
    whileOpen = global("VQactive");
  });
  settle();
  EXPECT_EQ(whileOpen, "busy");
  EXPECT_FALSE(companion().styleDialogOpen());
  orvane_->Do("active");
  EXPECT_EQ(global("VQactive"), "active");
}

TEST_F(MessageTest, AStyleDialogWithoutAnAnswerIsCancelledThenFailsTheTest) {
  orvane_->Do("Dialog 0 Brush (2,255,0)");
  // With no scripted answer, the wait throws ModalWaitFailure. The dialog is recorded as Failed
  // and cancelled, and the second settle runs what was left.
  EXPECT_THROW(settle(), platform::ModalWaitFailure);
  settle();
  EXPECT_EQ(global("currstyle"), "");
  EXPECT_EQ(advice_, (Words{"2001 style"}));
  const auto dialogs = session().transcript().filter(Channel::Dialog);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0]->outcome, Outcome::Failed);
  EXPECT_EQ(dialogs[0]->answer, "cancel");
}

using AdviceTest = CompanionTest;

TEST_F(AdviceTest, FrameChangesGiveResizeAndARestoreFromMinimisedGivesRestore) {
  // A move, a minimise and a plain restore each give "resize", because gvqMinimised is 0
  // throughout.
  session().userMoveFrame({10, 10, 1010, 810});
  session().userSetFrameState(os::WindowState::Minimised);
  session().userSetFrameState(os::WindowState::Normal);
  settle();
  EXPECT_EQ(advice_, (Words{"2001 resize", "2001 resize", "2001 resize"}));

  advice_.clear();
  session().userSetFrameState(os::WindowState::Minimised);
  // "restore" is chosen only when gvqMinimised is 1 at the moment the frame is restored.
  setGlobal("gvqMinimised", int32_t{1});
  session().userSetFrameState(os::WindowState::Normal);
  setGlobal("gvqMinimised", int32_t{0});
  session().userSetFrameState(os::WindowState::Maximised);
  settle();
  EXPECT_EQ(advice_, (Words{"2001 resize", "2001 restore", "2001 resize"}));
}

TEST_F(AdviceTest, PendingAdvicesNeverOverwriteEachOthersWord) {
  session().userMoveFrame({10, 10, 1010, 810});
  // Three advices wait together on the single VQadvice. Each delivery still carries its own word,
  // and kEndButton sends its advice through 2002.
  companion().raiseAdvice("getdir /data/wor", kEndButton);
  companion().closeLayerWindow();
  EXPECT_TRUE(advice_.empty());
  settle();
  EXPECT_EQ(advice_, (Words{"2001 resize", "2002 getdir /data/wor", "2001 exit vq"}));
}

TEST_F(AdviceTest, CloseFocusAndSelAreGatedWhenTheEventHappens) {
  session().reportWindowClosed(4101, false);
  session().reportWindowFronted(4102, false);
  session().reportSelectionChanged();
  // Events on the program's own window raise nothing.
  session().reportWindowClosed(4105, true);  // the program's own sample window
  session().reportWindowFronted(4105, true);
  settle();
  EXPECT_EQ(advice_, (Words{"2001 close 4101", "2001 focus 4102", "2001 sel 0"}));

  advice_.clear();
  setGlobal("gcmdprocess", int32_t{1});
  session().reportWindowClosed(4101, false);
  session().reportWindowFronted(4102, false);
  session().reportSelectionChanged();
  // Setting gcmdprocess back to 0 now does not bring back the three events it held.
  setGlobal("gcmdprocess", int32_t{0});  // too late: the companion decided at the event
  settle();
  EXPECT_TRUE(advice_.empty());

  orvane_->Do("selhandler off");
  // While the handler is off, only the selection advice is held; the close still goes through.
  session().reportSelectionChanged();
  session().reportWindowClosed(4102, false);
  settle();
  EXPECT_EQ(advice_, (Words{"2001 close 4102"}));

  size_t heldBack = 0;
  for (const auto* e : session().transcript().filter(Channel::Companion))
    heldBack += e->outcome == Outcome::Dropped;
  // 2 own-window events + 3 events held by gcmdprocess + 1 selection while off = 6 drops.
  EXPECT_EQ(heldBack, 6u);
}

TEST_F(AdviceTest, EndingTheCompanionAdvisesThroughButton2002ThenLeaves) {
  companion().end();
  // The companion stays listed until its "exit vq" advice has been delivered, and only then
  // leaves.
  EXPECT_EQ(app().MBApplications()->Count(), 1);
  settle();
  EXPECT_EQ(advice_, (Words{"2002 exit vq"}));
  EXPECT_EQ(app().MBApplications()->Count(), 0);
  EXPECT_EQ(find(session()), nullptr);
}

TEST_F(AdviceTest, QuitDeliversExitMapInfoThenMapInfoIsGone) {
  session().quit();
  settle();
  EXPECT_EQ(advice_, (Words{"2001 exit mapinfo"}));
  EXPECT_TRUE(session().gone());
  // After quit, both MapInfo and the companion answer with the unavailable-server error.
  EXPECT_EQ(errorOf([&] { app().Eval("1"); }),
            "The remote server machine does not exist or is unavailable");
  EXPECT_EQ(errorOf([&] { orvane_->Do("active"); }),
            "The remote server machine does not exist or is unavailable");
}

TEST_F(AdviceTest, AdviceBeforeThePadExistsIsDroppedAndRecorded) {
  attach(defaultConfig());
  // Destroying the pad leaves 2001 missing. The advice is still written to VQadvice but recorded
  // as "no button 2001" and not delivered.
  app().Do("Alter ButtonPad \"Callback\" Destroy");
  companion().closeLayerWindow();
  settle();
  EXPECT_TRUE(advice_.empty());
  EXPECT_EQ(global("VQadvice"), "exit vq");
  const auto deliveries = session().transcript().filter(Channel::Callback);
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_EQ(deliveries[0]->answer, "no button 2001");
}

// The program's layer class as a test registers it: RunMapInfoLayer runs `run` and returns.
class FakeLayer : public platform::Object {
 public:
  explicit FakeLayer(std::function<void()> run) : run_(std::move(run)) {}
  std::string className() const override { return "ztLayer"; }
  platform::Variant call(std::string_view method,
                         std::span<const platform::Variant> args) override {
    // Every other method goes to Object::call.
    if (!platform::iequals(method, "RunMapInfoLayer")) return Object::call(method, args);
    run_();
    return platform::Variant("ok");
  }

 private:
  std::function<void()> run_;
};

using StartTest = CompanionTest;

TEST_F(StartTest, StartsTheLayerWindowThroughItsProgIdAndRecordsTheAnswer) {
  std::vector<std::string> seen;
  platform::registerClass("Tessaly.ztLayer", [&] {
    return std::make_shared<FakeLayer>([&] {
      auto mapInfo = std::dynamic_pointer_cast<platform::mapinfo::Application>(
          platform::getObject(platform::mapinfo::kApplicationProgId));
      // Inside the run, getObject reaches the running MapInfo, which answers NumWindows() with
      // "0".
      seen.push_back(mapInfo->Eval("NumWindows()"));
    });
  });
  // Each start creates a new object through the ProgID and records a Companion entry with the
  // answer.
  companion().startProgram();
  companion().startProgram();
  EXPECT_EQ(seen, (std::vector<std::string>{"0", "0"}));
  EXPECT_EQ(companion().lastStartAnswer(), "ok");
  const auto starts = session().transcript().filter(Channel::Companion);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0]->text, "RunMapInfoLayer Tessaly.ztLayer");
  EXPECT_EQ(starts[0]->answer, "ok");

  platform::unregisterClass("Tessaly.ztLayer");
  companion().startProgram();
  // With the class unregistered, creation fails: the answer is the can't-create text and the
  // record is Failed.
  EXPECT_EQ(companion().lastStartAnswer(), platform::errorText(platform::err::kCantCreateObject));
  EXPECT_EQ(session().transcript().filter(Channel::Companion).back()->outcome, Outcome::Failed);
}

TEST_F(StartTest, AfterStartingTessalyXOnlyTheWordsThatBuildKnowsAreRaised) {
  Options options;
  options.target = Options::Target::TessalyX;
  // A TessalyX target changes both the ProgID started and the advice words raised.
  attach(defaultConfig(options));
  int runs = 0;
  platform::registerClass("TessalyX.ztLayer",
                          [&] { return std::make_shared<FakeLayer>([&] { ++runs; }); });
  companion().startProgram();
  EXPECT_EQ(runs, 1);
  session().reportWindowClosed(4101, false);
  session().reportSelectionChanged();
  session().userMoveFrame({0, 0, 800, 600});
  companion().closeLayerWindow();
  settle();
  // Of the four events, the close and the selection raise nothing for this build; only "resize"
  // and "exit vq" arrive.
  EXPECT_EQ(advice_, (Words{"2001 resize", "2001 exit vq"}));
}

}  // namespace
}  // namespace standins::companion
