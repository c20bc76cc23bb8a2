// Attaching to the simulated MapInfo and its companion: the bindings, the order of the attach
// statements, failures part-way, the companion lookup, the handler switch and the idle probe.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/state.h"
#include "grid/services.h"
#include "host/services.h"
#include "platform/app.h"
#include "platform/automation/factory.h"
#include "platform/controls/form.h"
#include "platform/controls/imagelist.h"
#include "platform/controls/picture.h"
#include "platform/controls/treeview.h"
#include "platform/os/dialogs.h"
#include "platform/os/window_manager.h"
#include "server/registration.h"
#include "standins/companion/companion.h"
#include "standins/mapinfo/application.h"
#include "standins/mapinfo/session.h"
#include "support/fake_property_objects.h"
#include "support/program_folder.h"

namespace tessaly::testing {
namespace {

using platform::controls::Form;
using standins::mapinfo::Channel;
using standins::mapinfo::Injections;
using standins::mapinfo::OriginKind;
using standins::mapinfo::Session;
using standins::mapinfo::SessionConfig;

// The whole text of the one message expected when no registered MapInfo is found; messages() is
// compared against it entry for entry.
constexpr const char* kStartMapInfo = "Please start MapInfo (Professional or runtime) first";
// Shown once at attach when the session holds no companion program; the test expects it as the
// only message.
constexpr const char* kNoCompanion = "orvane.mbx not found in MapInfo. Grid edits are disabled.";
// The pad statement exactly as the Do channel must record it. Its trailing blank is part of the
// text, so exact-match injections and the expected lists must keep it.
constexpr const char* kPad =
    "Create Buttonpad \"Callback\" As Pushbutton ID 2001 Calling OLE \"RunCommand\" "
    "Pushbutton ID 2002 Calling OLE \"RunCommand\" hide ";

// Stands, in an expected list of statements, for the working tables and variables the attach
// makes (the style-sample and bounds tables in the program's folder).
constexpr const char* kWorkingTables = "<working tables>";

// Replaces each kWorkingTables marker with the seven working-table statements, in order, and
// copies every other entry unchanged. For example, {"a", marker, "b"} gives nine entries, and a
// list without a marker comes back as it was.
std::vector<std::string> withWorkingTables(const std::vector<std::string>& dos,
                                           const std::filesystem::path& folder) {
  // The table paths are quoted into the create statements as std::filesystem spells them for this
  // test's folder, so the expected text follows wherever the folder lies.
  const std::string style = (folder / "~vqstyle").string();
  const std::string bounds = (folder / "~vqbounds").string();
  std::vector<std::string> out;
  for (const std::string& d : dos) {
    if (d != kWorkingTables) {
      out.push_back(d);
      continue;
    }
    // The loop variable is a std::string by value so each element can be moved into out. Wrapping
    // the literals in std::string gives the braced list one element type.
    for (std::string t :
         {"create table ~vqstyle (stylex integer,sLAYERNAME char(51), iLAYERNUM Integer, iMAPID "
          "Integer, sRESULT char(51)) File \"" +
              style + "\"",
          std::string("create map for ~vqstyle Coordsys Earth  Bounds (0,0) (10,10)"),
          std::string("set table ~vqstyle fastedit on undo off usermap off userbrowse off "
                      "userdisplaymap off userremovemap off userclose off"),
          std::string("Dim tobj as object, tstr as string, tsym as symbol"),
          "create table ~vqbounds (Name char(30)) File \"" + bounds + "\"",
          std::string("create map for ~vqbounds"),
          std::string("set table ~vqbounds fastedit on undo off usermap off userbrowse off "
                      "useredit off userdisplaymap off userremovemap off  userclose off")})
      out.push_back(std::move(t));
  }
  // The order of the expanded statements is kept, because the tests compare the whole sequence.
  return out;
}

// A resident MapBasic application other than the companion.
class OtherProgram final : public standins::mapinfo::ResidentProgram {
 public:
  // Ignores every message. It only lets the session hold a second resident program beside the
  // companion.
  void message(std::string_view) override {}
};

// The fixture gives each test a fresh object table, registered server classes, a layer window made
// on demand and helpers that filter the transcript and the log.
class AttachTest : public ProgramFolderTest {
 protected:
  // The object tables are reset before the server classes are registered, so no property object
  // carries over from an earlier test. The default "ok" answers any message box without a scripted
  // answer. gMapInfoMode true selects the MapInfo host path that MapInfoHandlers checks.
  void SetUp() override {
    ProgramFolderTest::SetUp();
    platform::resetObjectTables();
    registerServerClasses();
    platform::os::scriptedDialogs().setDefaultAnswer(platform::os::DialogKind::MessageBox, "ok");
    state.gMapInfoMode = true;
  }
  // Unloads the window only when one was made and is still loaded. Clearing gLayerForm then leaves
  // no pointer to the destroyed form.
  void TearDown() override {
    if (window_ && window_->loaded()) window_->unload();
    state.gLayerForm = nullptr;
    ProgramFolderTest::TearDown();
  }

  // Uses the companion's default config unless a test passes an altered one. It returns the
  // session so the test can add injections.
  Session& start(SessionConfig config = standins::companion::defaultConfig()) {
    return openSession(std::move(config));
  }

  // The layer window in use: the tree TV1 with its "Appactive" node.
  Form& window() {
    // The form is built and shown on first use only and reused after that. gLayerForm points at it
    // until TearDown.
    if (!window_) {
      platform::controls::FormDesign d;
      d.name = "ztLayerDocked";
      d.controls.push_back({platform::controls::Kind::TreeView, "TV1"});
      d.controls.push_back({platform::controls::Kind::ImageList, "ImageList1"});
      window_ = std::make_unique<Form>(d);
      window_->load();
      window_->show();
      state.gLayerForm = window_.get();
    }
    return *window_;
  }

  // The layer window is made before mapinfo_init runs, so the attach always finds gLayerForm set.
  // The result is mapinfo_init's own answer.
  bool attach() {
    window();
    return mapinfo_init();
  }

  // Keeps only the texts the program itself sent on one channel, in the order they were sent.
  std::vector<std::string> programTexts(Channel channel) const {
    return session().transcript().texts(channel, OriginKind::Program);
  }
  // A line counts only when it begins with a double quote followed by start. It is a prefix match,
  // so a longer message still counts.
  bool logHas(std::string_view start) const {
    for (const auto& line : logLines())
      if (line.starts_with("\"" + std::string(start))) return true;
    return false;
  }

 private:
  std::unique_ptr<Form> window_;
};

// With no map answered in front, attach returns false, yet it sends the whole sequence and turns
// event processing and progress bars back on.
TEST_F(AttachTest, AttachSendsTheStatementsInOrderAndRestoresTheCursor) {
  start();
  EXPECT_FALSE(attach());  // no map in front
  EXPECT_EQ(programTexts(Channel::Do),
            withWorkingTables({"set event processing off", "set progressbars off", kWorkingTables,
                               kPad, "set event processing on", "set progressbars on"},
                              folder()));
  // The companion is asked to drop an earlier style table before a new one is made.
  EXPECT_EQ(programTexts(Channel::AppDo),
            (std::vector<std::string>{"selhandler off", "drop table ~vqstyle"}));
  EXPECT_EQ(programTexts(Channel::GlobalWrite), (std::vector<std::string>{"hwnd"}));
  EXPECT_TRUE(session().eventProcessing());
  EXPECT_TRUE(session().progressBars());
  EXPECT_TRUE(platform::os::windowManager().cursorVisible());
  // The companion is the first program loaded by the default config, so its index is 1.
  EXPECT_EQ(state.gMBAppIndex, 1);
  EXPECT_EQ(state.gMapWin, 0);
  EXPECT_EQ(state.gSpareWin, 0);
  // One instance of each property class, kept for the attach.
  EXPECT_EQ(state.gMapper->className(), "Mapper");
  EXPECT_EQ(state.gProps->className(), "MIProps");
  EXPECT_EQ(state.gStyle->className(), "MIPropsStyle");
  EXPECT_EQ(state.gLabelProps->className(), "MIPropsLabelProps");
  EXPECT_EQ(state.gLabelStyle->className(), "MIPropsLabelStyle");
  EXPECT_TRUE(messages().empty());
}

// With Frontwindow answering 4101 and the window query answering "1", the attach returns true and
// sets up the pad.
TEST_F(AttachTest, MapInFrontIsAttachedAndAnswersTrue) {
  start();
  state.gMapWin = 7;
  auto& inj = session().injections();
  inj.answer(Channel::Eval, Injections::Match::Exact, "Frontwindow()", "4101");
  inj.answer(Channel::Eval, Injections::Match::Exact, "WIndowInfo( 4101, 3)", "1");
  EXPECT_TRUE(attach());
  // The attach of the front map asks for its window id first.
  const auto evals =
      session().transcript().texts(Channel::Eval, standins::mapinfo::OriginKind::Program);
  EXPECT_NE(std::find(evals.begin(), evals.end(), "WindowID(frontwindow())"), evals.end());
  EXPECT_NE(session().findPad("Callback"), nullptr);
}

// Changing the window query's answer to "2" makes attach return false. The handle is still written
// and the callback and pad are still set, but InitialiseNewMap is never logged.
TEST_F(AttachTest, BrowserInFrontAnswersFalseButTheCompanionIsStillReached) {
  start();
  auto& inj = session().injections();
  inj.answer(Channel::Eval, Injections::Match::Exact, "Frontwindow()", "4101");
  inj.answer(Channel::Eval, Injections::Match::Exact, "WIndowInfo( 4101, 3)", "2");
  EXPECT_FALSE(attach());
  EXPECT_FALSE(logHas("InitialiseNewMap"));
  EXPECT_EQ(programTexts(Channel::GlobalWrite), (std::vector<std::string>{"hwnd"}));
  EXPECT_NE(session().callback(), nullptr);
  EXPECT_NE(session().findPad("Callback"), nullptr);
}

// An unregistered MapInfo gives the start message, a logged error, a null gMapInfo and no
// statement sent, with the cursor restored.
TEST_F(AttachTest, NoMapInfoRunningAsksTheUserToStartIt) {
  SessionConfig config = standins::companion::defaultConfig();
  config.registered = false;
  start(std::move(config));
  EXPECT_FALSE(attach());
  EXPECT_EQ(messages(), (std::vector<std::string>{kStartMapInfo}));
  EXPECT_TRUE(logHas("error from mapinfo_init "));
  EXPECT_EQ(state.gMapInfo, nullptr);
  EXPECT_TRUE(session().transcript().filter(std::nullopt, OriginKind::Program).empty());
  EXPECT_TRUE(platform::os::windowManager().cursorVisible());
}

// For the runtime edition the first binding fails and is logged. The runtime application is then
// bound, with no message shown.
TEST_F(AttachTest, RuntimeEditionIsBoundAfterTheProfessionalBindingFails) {
  SessionConfig config = standins::companion::defaultConfig();
  config.edition = SessionConfig::Edition::Runtime;
  start(std::move(config));
  attach();
  EXPECT_TRUE(logHas("error from mapinfo_init "));
  EXPECT_EQ(state.gMapInfo, session().application());
  EXPECT_NE(session().findPad("Callback"), nullptr);
  EXPECT_TRUE(messages().empty());
}

// TessalyX's own attach logs the failed first binding as the current build's does.
TEST_F(AttachTest, TheEarlierBuildLogsTheFailedFirstBindingAndBindsTheRuntime) {
  // The server classes are registered again after the build is switched, so the earlier build's
  // attach uses its own registrations.
  platform::App::setBuild(platform::Build::TessalyX);
  registerServerClasses();
  SessionConfig config = standins::companion::defaultConfig();
  config.edition = SessionConfig::Edition::Runtime;
  start(std::move(config));
  window();
  earlierBindMapInfo();
  EXPECT_TRUE(logHas("error from mapinfo_init "));
  EXPECT_EQ(state.gMapInfo, session().application());
}

// An empty companion entry stops the attach right after the lookup. Only the log line and the one
// message result.
TEST_F(AttachTest, CompanionMissingIsToldOnceAtAttach) {
  SessionConfig config = standins::companion::defaultConfig();
  config.companion = {};
  start(std::move(config));
  EXPECT_FALSE(attach());
  EXPECT_TRUE(logHas("Other init error "));
  EXPECT_EQ(messages(), (std::vector<std::string>{kNoCompanion}));
  // Nothing after the lookup: no handle, no callback, no pad, event processing untouched.
  EXPECT_TRUE(programTexts(Channel::Do).empty());
  EXPECT_TRUE(programTexts(Channel::GlobalWrite).empty());
  EXPECT_EQ(session().callback(), nullptr);
  EXPECT_EQ(session().findPad("Callback"), nullptr);
  EXPECT_TRUE(platform::os::windowManager().cursorVisible());
}

// The companion's name is given in capitals to check the lookup. findmbapp returns a 1-based index
// in load order, and 0 when no program matches.
TEST_F(AttachTest, CompanionIsFoundWithoutRegardToCase) {
  SessionConfig config = standins::companion::defaultConfig();
  config.companionName = "ORVANE.MBX";
  start(std::move(config));
  session().loadProgram("Other.mbx", std::make_shared<OtherProgram>());
  attach();
  EXPECT_EQ(state.gMBAppIndex, 1);
  EXPECT_EQ(findmbapp("Orvane.MBX"), 1);
  EXPECT_EQ(findmbapp("other.mbx"), 2);
  EXPECT_EQ(findmbapp("missing.mbx"), 0);
  EXPECT_EQ(programTexts(Channel::AppDo),
            (std::vector<std::string>{"selhandler off", "drop table ~vqstyle"}));
}

// Where the attach fails, and what of it must not stay behind in MapInfo.
struct FailureCase {
  // Printed by PrintTo to label each instance.
  const char* name;
  // The channel and exact text of the statement made to fail, once, with error 1310.
  Channel channel;
  const char* text;
  std::vector<std::string> dos;  // the program's statements, in order
};

// Lets gtest print each case by its name rather than as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class AttachFailureTest : public AttachTest, public ::testing::WithParamInterface<FailureCase> {};

// Whichever step fails, the log names the error, and the Do list shows what was sent before the
// failure plus the restore lines. A failure on selhandler comes before event processing is turned
// off, so nothing is sent at all.
TEST_P(AttachFailureTest, FailureAfterEventProcessingOffTurnsItBackOn) {
  start();
  session().injections().fail(GetParam().channel, Injections::Match::Exact, GetParam().text, 1310,
                              "Call was rejected by callee.");
  attach();
  EXPECT_TRUE(logHas("Other init error Call was rejected by callee."));
  EXPECT_EQ(programTexts(Channel::Do), withWorkingTables(GetParam().dos, folder()));
  EXPECT_TRUE(session().eventProcessing());
  EXPECT_TRUE(session().progressBars());
  EXPECT_TRUE(platform::os::windowManager().cursorVisible());
  EXPECT_TRUE(messages().empty());
}

// The expected lists show how far the attach got. A rejected "set progressbars off" still appears,
// because it was sent, and no working tables follow it. A callback failure comes after the tables
// but before the pad.
INSTANTIATE_TEST_SUITE_P(
    Steps, AttachFailureTest,
    ::testing::Values(
        FailureCase{"selhandler", Channel::AppDo, "selhandler off", {}},
        FailureCase{"progressbars",
                    Channel::Do,
                    "set progressbars off",
                    {"set event processing off", "set progressbars off", "set event processing on",
                     "set progressbars on"}},
        FailureCase{"callback",
                    Channel::SetCallback,
                    "MICallback",
                    {"set event processing off", "set progressbars off", kWorkingTables,
                     "set event processing on", "set progressbars on"}},
        FailureCase{"pad",
                    Channel::Do,
                    kPad,
                    {"set event processing off", "set progressbars off", kWorkingTables, kPad,
                     "set event processing on", "set progressbars on"}}));

// The "Appactive" node and its image must exist before listmbapps runs. Loaded programs become its
// children keyed A1, A2, in load order.
TEST_F(AttachTest, ListedApplicationsGoUnderTheirTreeNode) {
  start();
  session().loadProgram("Other.mbx", std::make_shared<OtherProgram>());
  auto& tree = window().control<platform::controls::TreeView>("TV1");
  auto& images = window().control<platform::controls::ImageList>("ImageList1");
  images.listImages().add("Appactive", platform::makePicture(16, 16, std::vector<uint32_t>(256)));
  tree.setImageList(&images);
  tree.nodes().add({}, platform::controls::kTvwLast, "Appactive", "Applications");
  attach();
  listmbapps();
  const auto& root = tree.nodes().item(platform::Variant("Appactive"));
  ASSERT_EQ(root.children(), 2);
  EXPECT_EQ(root.child()->key(), "A1");
  EXPECT_EQ(root.child()->text(), "Orvane.mbx");
  EXPECT_EQ(root.child()->next()->key(), "A2");
  EXPECT_EQ(root.child()->next()->text(), "Other.mbx");
  EXPECT_EQ(root.child()->next()->image(), "Appactive");
  EXPECT_EQ(root.child()->next()->tag(), "");
}

// One word passed to MapInfoHandlers, the global values it should write, and whether an
// unknown-instruction line should be logged.
struct HandlerCase {
  const char* word;
  std::vector<std::string> written;
  bool logged;
};

class MapInfoHandlersTest : public AttachTest, public ::testing::WithParamInterface<HandlerCase> {};

// The transcript size is marked after attach, so only the writes made by MapInfoHandlers are
// counted.
TEST_P(MapInfoHandlersTest, OnlyTheExactWordsSwitchTheCompanionsHandlers) {
  start();
  attach();
  const size_t mark = session().transcript().size();
  MapInfoHandlers(GetParam().word);
  std::vector<std::string> written;
  const auto& entries = session().transcript().entries();
  for (size_t i = mark; i < entries.size(); ++i)
    if (entries[i].channel == Channel::GlobalWrite) written.push_back(entries[i].answer);
  EXPECT_EQ(written, GetParam().written);
  EXPECT_EQ(logHas("Unknown handler instruction " + std::string(GetParam().word)),
            GetParam().logged);
}

// "off" writes "1" and "on" writes "0". Any other spelling, capitals included, writes nothing and
// is logged.
INSTANTIATE_TEST_SUITE_P(Words, MapInfoHandlersTest,
                         ::testing::Values(HandlerCase{"off", {"1"}, false},
                                           HandlerCase{"on", {"0"}, false},
                                           HandlerCase{"Off", {}, true},
                                           HandlerCase{"ON", {}, true}));

// With gMapInfoMode false, nothing is sent or logged, even for an unknown word.
TEST_F(AttachTest, MapInfoHandlersDoNothingForAMapXHost) {
  start();
  attach();
  const size_t mark = session().transcript().size();
  state.gMapInfoMode = false;
  MapInfoHandlers("sideways");
  EXPECT_EQ(session().transcript().size(), mark);
  EXPECT_FALSE(logHas("Unknown handler instruction"));
}

// No session was started, so the call fails inside MapInfoHandlers and the error is logged rather
// than thrown.
TEST_F(AttachTest, MapInfoHandlersFailureIsLogged) {
  MapInfoHandlers("off");  // no companion held
  EXPECT_TRUE(logHas("Error from MapInfoHandlers Object variable or With block variable not set"));
}

// The idle probe: the companion's answer and what the user sees.
struct ProbeCase {
  // Labels the instance through PrintTo.
  const char* name;
  // busy and unreachable are set on the companion before the probe.
  bool busy;
  bool unreachable;
  // The text MIactive may show. An empty text keeps the probe silent.
  const char* msg;
  // answer is what MIactive should return; shown is whether exactly one message, equal to msg, is
  // expected.
  bool answer;
  bool shown;
};

void PrintTo(const ProbeCase& c, std::ostream* os) {
  *os << c.name;
}

class IdleProbeTest : public AttachTest, public ::testing::WithParamInterface<ProbeCase> {};

// No message is expected before the probe, so messages() must end up holding either nothing or
// exactly msg.
TEST_P(IdleProbeTest, ProbeAnswersAndShowsTheBusyMessageOnlyWhenAsked) {
  const ProbeCase& c = GetParam();
  start();
  attach();
  auto companion = standins::companion::find(session());
  companion->setBusy(c.busy);
  companion->setUnreachable(c.unreachable);
  EXPECT_EQ(MIactive(c.msg), c.answer);
  EXPECT_EQ(messages().size(), c.shown ? 1u : 0u);
  if (c.shown) {
    EXPECT_EQ(messages().back(), c.msg);
  }
}

// A busy companion shows msg only when msg is non-empty. An unreachable one answers false without
// showing its non-empty text.
INSTANTIATE_TEST_SUITE_P(
    Companion, IdleProbeTest,
    ::testing::Values(
        ProbeCase{"active", false, false, "MapInfo currently busy or dialog active. Please wait.",
                  true, false},
        ProbeCase{"busy", true, false, "MapInfo currently busy or dialog active. Please wait.",
                  false, true},
        ProbeCase{"busy_silent", true, false, "", false, false},
        ProbeCase{"unreachable", false, true, "Please wait til MapInfo available", false, false}));

// With no session or companion held, the probe answers false and shows nothing.
TEST_F(AttachTest, IdleProbeWithoutACompanionAnswersFalseSilently) {
  EXPECT_FALSE(MIactive("Please wait til MapInfo available"));
  EXPECT_TRUE(messages().empty());
}

// The injected answer is in capitals, yet it still reads as active.
TEST_F(AttachTest, IdleProbeReadsTheAnswerWithoutRegardToCase) {
  start();
  attach();
  session().injections().answer(Channel::GlobalRead, Injections::Match::Exact, "VQactive",
                                "ACTIVE");
  EXPECT_TRUE(MIactive("busy"));
}

}  // namespace
}  // namespace tessaly::testing
