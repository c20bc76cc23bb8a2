// MICallback: the companion's advice words through the button pad, and MapInfo's notice that
// a window's contents changed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/state.h"
#include "host/services.h"
#include "platform/app.h"
#include "platform/automation/factory.h"
#include "platform/controls/form.h"
#include "platform/controls/headless_loop.h"
#include "platform/controls/treeview.h"
#include "platform/os/screen.h"
#include "platform/os/window_manager.h"
#include "server/registration.h"
#include "server_test.h"
#include "support/fake_property_objects.h"

namespace tessaly::testing {
namespace {

using platform::controls::Form;
using standins::mapinfo::Channel;
using standins::mapinfo::Injections;

// Attached beside MapInfo with the docked test window shown (not modally) and the grid ready,
// as between two events of the docked window's modal show.
class CallbackTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    startMapInfo();
    attach();
  }

  void attach() {
    docked.onLoad = [](Form&) {};
    state.gMapInfoMode = true;
    state.gLayerForm = &docked.form();
    docked.form().load();
    docked.form().show();
    mapinfo_init();
    ASSERT_NE(state.gCallback, nullptr);
    state.gGridReady = true;
    logMark_ = logLines().size();
    transcriptMark_ = session().transcript().size();
  }

  // The companion sets "VQadvice" and runs a button of the pad; MapInfo calls back.
  void advise(const std::string& word, int32_t button = 2001) {
    companion().raiseAdvice(word, button);
    platform::headlessLoop().doEvents();
  }

  std::vector<std::string> newLogLines() const {
    auto lines = logLines();
    return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(logMark_, lines.size())),
            lines.end()};
  }
  // The values the program wrote into "gcmdprocess" since the attach.
  std::vector<std::string> handlerWrites() const {
    std::vector<std::string> values;
    const auto& entries = session().transcript().entries();
    for (size_t i = transcriptMark_; i < entries.size(); ++i)
      if (entries[i].channel == Channel::GlobalWrite && entries[i].text == "gcmdprocess")
        values.push_back(entries[i].answer);
    return values;
  }
  std::vector<std::string> newProgramDos() const {
    std::vector<std::string> texts;
    const auto& entries = session().transcript().entries();
    for (size_t i = transcriptMark_; i < entries.size(); ++i)
      if (entries[i].channel == Channel::Do &&
          entries[i].origin.kind == standins::mapinfo::OriginKind::Program)
        texts.push_back(entries[i].text);
    return texts;
  }

  size_t logMark_ = 0;
  size_t transcriptMark_ = 0;
};

// What an advice did, each effect the mark of the procedure it reached.
enum class Effect {
  PlacedUnderTheFrame,  // resize: the docked window along MapInfo's frame as it is
  PlacedAsLastLaidOut,  // restore: along the frame as it was last laid out
  StylePickTaken,       // style: the companion's picked style read
  WindowNodeRemoved,    // close: the window's node gone from the tree
  WindowNodeSelected,   // focus: the window's node selected in the tree
  FocusGivenToMapInfo,  // close, focus
  WindowHidden,         // exit vq (cancel), exit mapinfo
  MapInfoReleased,      // exit mapinfo
  UnknownAdviceShown,
};

void PrintTo(Effect effect, std::ostream* os) {
  static const char* const kNames[] = {
      "PlacedUnderTheFrame", "PlacedAsLastLaidOut", "StylePickTaken",
      "WindowNodeRemoved",   "WindowNodeSelected",  "FocusGivenToMapInfo",
      "WindowHidden",        "MapInfoReleased",     "UnknownAdviceShown"};
  *os << kNames[static_cast<size_t>(effect)];
}

// One advice, the button that carried it, and what the program did with it.
struct AdviceCase {
  const char* advice;
  int32_t button;
  std::vector<Effect> reached;  // in the order of Effect
  std::vector<std::string> handlerWrites;
};

void PrintTo(const AdviceCase& c, std::ostream* os) {
  *os << '"' << c.advice << "\" button " << c.button;
}

// A scene where every procedure an advice can reach leaves its own mark: MapInfo's frame normal
// at one place but last laid out maximised, the tree holding map window 12's node, and the
// focus on the docked window.
class AdviceDispatchTest : public CallbackTest, public ::testing::WithParamInterface<AdviceCase> {
 protected:
  static constexpr int32_t kFrameLeft = 100, kFrameRight = 900;  // pixels

  void SetUp() override {
    CallbackTest::SetUp();
    auto& wm = platform::os::windowManager();
    wm.setRect(session().frameHandle(), {kFrameLeft, 50, kFrameRight, 650});
    // The companion follows the frame with a "resize" of its own: that one is not the test's.
    platform::headlessLoop().doEvents();
    docked.form().move(300, 300, 3000, 2000);
    state.gLastMIState = platform::os::SW_SHOWMAXIMIZED;
    tree().nodes().add({}, platform::controls::kTvwNext, "K12", "Map 12");
    wm.SetFocus(docked.form().hWnd());
    logMark_ = logLines().size();
    transcriptMark_ = session().transcript().size();
    ASSERT_TRUE(effects().empty());
  }

  platform::controls::TreeView& tree() {
    return docked.form().control<platform::controls::TreeView>("TV1");
  }

  std::vector<Effect> effects() {
    std::vector<Effect> seen;
    const Form& form = docked.form();
    const int32_t twips = platform::os::Screen::TwipsPerPixelX();
    if (form.left() == kFrameLeft * twips && form.width() == (kFrameRight - kFrameLeft) * twips)
      seen.push_back(Effect::PlacedUnderTheFrame);
    if (form.left() == 0 && form.width() == platform::os::Screen::Width())
      seen.push_back(Effect::PlacedAsLastLaidOut);
    const auto& entries = session().transcript().entries();
    if (std::any_of(entries.begin() + static_cast<std::ptrdiff_t>(transcriptMark_), entries.end(),
                    [](const auto& e) {
                      return e.channel == Channel::GlobalRead && e.text == "currstyle";
                    }))
      seen.push_back(Effect::StylePickTaken);
    platform::controls::Node* node = nullptr;
    for (int32_t i = 1; i <= tree().nodes().count(); ++i)
      if (tree().nodes().item(platform::Variant(i)).key() == "K12")
        node = &tree().nodes().item(platform::Variant(i));
    if (!node) seen.push_back(Effect::WindowNodeRemoved);
    if (node && node->selected()) seen.push_back(Effect::WindowNodeSelected);
    if (platform::os::windowManager().focus() == session().frameHandle())
      seen.push_back(Effect::FocusGivenToMapInfo);
    if (!form.visible()) seen.push_back(Effect::WindowHidden);
    if (!state.gMapInfo) seen.push_back(Effect::MapInfoReleased);
    for (const std::string& shown : messages())
      if (shown == "Unknown update advice from Orvane.mbx")
        seen.push_back(Effect::UnknownAdviceShown);  // once each time it is shown
    return seen;
  }
};

TEST_P(AdviceDispatchTest, AdviceReachesItsProcedureAndReleasesTheHandlers) {
  const AdviceCase& c = GetParam();
  advise(c.advice, c.button);
  EXPECT_EQ(effects(), c.reached);
  EXPECT_EQ(handlerWrites(), c.handlerWrites);
  EXPECT_TRUE(state.gGridReady);
}

const std::vector<std::string> kOn = {"0"};
using enum Effect;

INSTANTIATE_TEST_SUITE_P(
    Words, AdviceDispatchTest,
    ::testing::Values(
        AdviceCase{"resize", 2001, {PlacedUnderTheFrame}, kOn},
        AdviceCase{"RESIZE", 2001, {PlacedUnderTheFrame}, kOn},
        AdviceCase{"restore", 2001, {PlacedAsLastLaidOut}, kOn},
        AdviceCase{"getdir C:\\maps", 2001, {}, kOn},
        AdviceCase{"Style", 2001, {StylePickTaken}, kOn},
        AdviceCase{"close 12", 2001, {WindowNodeRemoved, FocusGivenToMapInfo}, kOn},
        // "focus" selects the node and clicks it, the click holding and releasing the handlers,
        // then releases them itself, once. MapInfo has no window 12: the click removes its node.
        AdviceCase{"focus 12", 2001, {WindowNodeRemoved, FocusGivenToMapInfo}, {"1", "0", "0"}},
        // "sel" holds the handlers while it mirrors the selection.
        AdviceCase{"sel 12", 2001, {}, {"1", "0", "0"}},
        AdviceCase{"exit vq", 2001, {WindowHidden}, kOn},
        // With MapInfo gone the handlers cannot be released (logged).
        AdviceCase{"exit mapinfo", 2001, {WindowHidden, MapInfoReleased}, {}},
        // Button 2002 ends the window whenever the advice is none of the first seven words.
        AdviceCase{"whatever", 2002, {WindowHidden}, kOn},
        AdviceCase{"exit mapinfo", 2002, {WindowHidden}, kOn},
        AdviceCase{"style extra", 2002, {WindowHidden}, kOn},
        AdviceCase{"resize", 2002, {PlacedUnderTheFrame}, kOn},
        AdviceCase{"style extra", 2001, {UnknownAdviceShown}, kOn},
        AdviceCase{"", 2001, {UnknownAdviceShown}, kOn}));

TEST_F(CallbackTest, StyleAdviceGivesMapInfoBackItsDialogOwnerBeforeTheCell) {
  advise("style");
  const auto dos = newProgramDos();
  ASSERT_FALSE(dos.empty());
  EXPECT_EQ(dos.front(), "Set Application Window 0");
  // Then the cell takes the picked clause from the companion.
  std::vector<std::string> reads;
  for (const auto* e :
       session().transcript().filter(Channel::GlobalRead, standins::mapinfo::OriginKind::Program))
    reads.push_back(e->text);
  EXPECT_NE(std::find(reads.begin(), reads.end(), "currstyle"), reads.end());
}

struct WindowIdCase {
  const char* advice;
  int32_t treeWin;
};

class AdviceWindowIdTest : public CallbackTest,
                           public ::testing::WithParamInterface<WindowIdCase> {};

TEST_P(AdviceWindowIdTest, WindowIdIsTheLeadingNumberAfterTheWord) {
  state.gTreeWin = -1;
  advise(GetParam().advice);
  EXPECT_EQ(state.gTreeWin, GetParam().treeWin);
}

INSTANTIATE_TEST_SUITE_P(Ids, AdviceWindowIdTest,
                         ::testing::Values(WindowIdCase{"close 12", 12},
                                           WindowIdCase{"close 12abc", 12},
                                           WindowIdCase{"close x", 0}, WindowIdCase{"close", 0},
                                           WindowIdCase{"focus 4101", 4101},
                                           WindowIdCase{"sel 5", 5}, WindowIdCase{"sel", 0}));

TEST_F(CallbackTest, CloseAdviceGivesTheFocusBackToMapInfo) {
  advise("close 4101");
  EXPECT_EQ(platform::os::windowManager().focus(), session().frameHandle());
}

TEST_F(CallbackTest, AdviceArrivingWhileTheGridLoadsIsDropped) {
  state.gGridReady = false;
  advise("resize");
  advise("exit mapinfo");
  EXPECT_TRUE(newLogLines().empty());
  EXPECT_TRUE(handlerWrites().empty());
  EXPECT_NE(state.gMapInfo, nullptr);
  EXPECT_TRUE(docked.form().visible());
}

TEST_F(CallbackTest, ExitMapInfoReleasesEveryLinkAndHidesTheWindow) {
  state.gFSO = std::make_shared<FakeMapper>();
  advise("exit mapinfo");
  EXPECT_EQ(state.gMapInfo, nullptr);
  EXPECT_EQ(state.gMapper, nullptr);
  EXPECT_EQ(state.gProps, nullptr);
  EXPECT_EQ(state.gStyle, nullptr);
  EXPECT_EQ(state.gLabelProps, nullptr);
  EXPECT_EQ(state.gLabelStyle, nullptr);
  EXPECT_EQ(state.gMBApp, nullptr);
  EXPECT_EQ(state.gCallback, nullptr);
  EXPECT_EQ(state.gMBGlobals, nullptr);
  EXPECT_EQ(state.gFSO, nullptr);
  EXPECT_FALSE(docked.form().visible());
  EXPECT_TRUE(newProgramDos().empty());
  EXPECT_EQ(newLogLines(),
            (std::vector<std::string>{
                "\"Error from MapInfoHandlers Object variable or With block variable not set\""}));
}

TEST_F(CallbackTest, SelAdviceFailureLeavesTheGridReadyForLaterAdvice) {
  // A layer window without its tree: the "sel" advice fails half-way.
  platform::controls::FormDesign design;
  design.name = "NoTree";
  Form bare(design);
  bare.load();
  state.gLayerForm = &bare;

  advise("sel 5");
  EXPECT_TRUE(state.gGridReady);
  EXPECT_EQ(newLogLines().back(), "\"Error from RunCommand no control TV1\"");
  EXPECT_EQ(handlerWrites(), (std::vector<std::string>{"1", "0"}));

  advise("resize");
  EXPECT_TRUE(state.gGridReady);
  EXPECT_EQ(handlerWrites().back(), "0");
  state.gLayerForm = &docked.form();
}

TEST_F(CallbackTest, FailureToReadTheAdviceIsLoggedAndTheHandlersReleased) {
  session().injections().fail(Channel::GlobalRead, Injections::Match::Exact, "VQadvice", 1310,
                              "Call was rejected by callee.");
  advise("resize");
  EXPECT_EQ(newLogLines(),
            (std::vector<std::string>{"\"Error from RunCommand Call was rejected by callee.\""}));
  EXPECT_EQ(handlerWrites(), kOn);
}

// ---- The earlier build.

class EarlierCallbackTest : public CallbackTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    platform::App::setBuild(platform::Build::TessalyX);
    registerServerClasses();
    startMapInfo(
        standins::companion::defaultConfig({standins::companion::Options::Target::TessalyX}));
    attach();
    docked.form().on("Resize_LayerForm", [this] { ++relayouts; });
  }
  int relayouts = 0;
};

TEST_F(EarlierCallbackTest, ResizeRunsTheWindowsOwnLayout) {
  advise("resize");
  EXPECT_EQ(relayouts, 1);
}

TEST_F(EarlierCallbackTest, ExitVqDiscardsTheWorkingCopyAndHidesTheWindow) {
  advise("exit vq");
  EXPECT_FALSE(docked.form().visible());
}

TEST_F(EarlierCallbackTest, WindowAdviceIsUnknownToTheEarlierBuild) {
  advise("close 12");
  EXPECT_EQ(messages().back(), "Unknown update advice from Orvane.mbx");
}

// ---- Window changes.

class WindowChangeTest : public CallbackTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    platform::registerClass("Tessaly.Mapper", [this] { return mapper; });
    startMapInfo();
    // One document window, 4101.
    auto& inj = session().injections();
    inj.answer(Channel::Eval, Injections::Match::Exact, "NumWindows()", "1", Injections::kAlways);
    inj.answer(Channel::Eval, Injections::Match::Exact, "windowinfo( 1, 13)", "4101",
               Injections::kAlways);
    attach();
  }

  void changed(int32_t windowId) { state.gCallback->WindowContentsChanged(windowId); }

  std::shared_ptr<FakeMapper> mapper = std::make_shared<FakeMapper>();
};

class OwnWindowTitleTest : public WindowChangeTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(OwnWindowTitleTest, ChangeInTheProgramsOwnOrTheMessageWindowIsIgnored) {
  mapper->gets.set("titletext(4101)", platform::Variant(GetParam()));
  changed(4101);
  EXPECT_TRUE(newLogLines().empty());
  EXPECT_TRUE(state.gGridReady);
}

INSTANTIATE_TEST_SUITE_P(Titles, OwnWindowTitleTest,
                         ::testing::Values("~vqStyle", "~VQBOUNDS Map", "Message", "MESSAGE"));

TEST_F(WindowChangeTest, ChangeInAWindowTheTreeDoesNotKnowRebuildsTheTree) {
  mapper->gets.set("titletext(4101)", platform::Variant("States Map"));
  changed(4101);
  // buildtree ran: it dims the metadata traversal's variables while it lists the tables.
  EXPECT_THAT(newProgramDos(),
              ::testing::Contains("Dim vq_i_traversal As Integer, vq_s_keyname as string, "
                                  "vq_s_keyvalue As String"));
  EXPECT_TRUE(state.gGridReady);
}

TEST_F(WindowChangeTest, ChangeIsIgnoredWhileTheGridLoadsOrWhenTheWindowIsGone) {
  mapper->gets.set("titletext(4101)", platform::Variant("States Map"));
  state.gGridReady = false;
  changed(4101);
  state.gGridReady = true;
  changed(4102);
  EXPECT_TRUE(newLogLines().empty());
}

TEST_F(WindowChangeTest, FailureIsLoggedWithMapInfosLastError) {
  session().injections().fail(Channel::Eval, Injections::Match::Exact, "WindowInfo( 4101, 1)", 1234,
                              "Window 4101 is gone.");
  mapper->gets.answers["titletext(4101)"] = [] {
    return platform::Variant(mapInfo().Eval("WindowInfo( 4101, 1)"));
  };
  changed(4101);
  // The line holds a CR LF of its own.
  EXPECT_EQ(newLogLines(),
            (std::vector<std::string>{"\"Error from Windowcontentschanged Window 4101 is gone.",
                                      "   :1234 = Window 4101 is gone.\""}));
  EXPECT_TRUE(state.gGridReady);
}

}  // namespace
}  // namespace tessaly::testing
