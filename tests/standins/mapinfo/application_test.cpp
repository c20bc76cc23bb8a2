// The automation object as the program sees it: binding through the running-object table,
// failures as platform::Error with LastErrorCode/LastErrorMessage, the transcript of its
// calls, injected failures and answers, busy and gone, and MBApplications with globals.
#include "standins/mapinfo/application.h"

#include <gtest/gtest.h>

#include "session_fixture.h"
#include "standins/mapinfo/errors.h"

namespace standins::mapinfo {
namespace {

namespace pm = platform::mapinfo;
using testing_support::SessionTest;

// Looks up the object registered under progId through platform::getObject, which throws
// platform::Error when nothing is registered. dynamic_pointer_cast yields null when the object is
// not a pm::Application, so a wrong registration fails the comparison instead of crashing.
std::shared_ptr<pm::Application> bound(std::string_view progId) {
  return std::dynamic_pointer_cast<pm::Application>(platform::getObject(progId));
}

using BindingTest = SessionTest;

TEST_F(BindingTest, ProfessionalRegistersOnlyTheApplicationProgId) {
  // Called only for its effect: the default session must exist before its registration is looked
  // up.
  session();
  EXPECT_EQ(bound("mapinfo.application"), session().application());
  // A Professional session leaves the runtime ID unregistered, so the lookup throws instead of
  // returning null.
  EXPECT_THROW(platform::getObject(pm::kRuntimeProgId), platform::Error);
}

TEST_F(BindingTest, RuntimeRegistersOnlyTheRuntimeProgId) {
  SessionConfig config;
  config.edition = SessionConfig::Edition::Runtime;
  // Replaces the fixture's default session with one opened as the Runtime edition.
  open(config);
  EXPECT_EQ(bound(pm::kRuntimeProgId), session().application());
  EXPECT_THROW(platform::getObject(pm::kApplicationProgId), platform::Error);
}

TEST_F(BindingTest, AbsentMapInfoIsNotRegistered) {
  SessionConfig config;
  // The session still runs, but with registered off nothing enters the running-object table, so
  // both IDs fail to bind.
  config.registered = false;
  open(config);
  EXPECT_THROW(platform::getObject(pm::kApplicationProgId), platform::Error);
  EXPECT_THROW(platform::getObject(pm::kRuntimeProgId), platform::Error);
}

TEST_F(BindingTest, AnEndedSessionIsRevokedAndItsObjectFailsAsGone) {
  // Keeps a strong reference to the application object so it outlives the session that is ended on
  // the next line.
  std::shared_ptr<MapInfoApplication> old = session().application();
  // Ending the session revokes its registration. The object held in old stays alive, but each call
  // on it fails with errors::kServerGone.
  session_.reset();
  EXPECT_THROW(platform::getObject(pm::kApplicationProgId), platform::Error);
  try {
    old->Eval("1");
    FAIL() << "answered after the session ended";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), errors::kServerGone);
    EXPECT_EQ(e.text(), "The remote server machine does not exist or is unavailable");
  }
}

using LastErrorTest = SessionTest;

// LastErrorCode and LastErrorMessage describe only the latest call. A failure sets them to the
// thrown code and text, and any later success resets them to 0 and "".
TEST_F(LastErrorTest, FailuresRaiseTheCodeAndTextAndSetLastError) {
  try {
    app().Do("Frobnicate 1");
    FAIL() << "ran";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), errors::kUnsupported);
    EXPECT_EQ(e.text(), "Statement Frobnicate is not supported by the simulated MapInfo.");
  }
  EXPECT_EQ(app().LastErrorCode(), errors::kUnsupported);
  EXPECT_EQ(app().LastErrorMessage(),
            "Statement Frobnicate is not supported by the simulated MapInfo.");

  EXPECT_EQ(app().Eval("1 + 1"), "2");
  EXPECT_EQ(app().LastErrorCode(), 0);
  EXPECT_EQ(app().LastErrorMessage(), "");

  // RunMenuCommand failures set LastError just as Do does. The successful lower-case Do after it
  // clears the code again.
  EXPECT_THROW(app().RunMenuCommand(999), platform::Error);
  EXPECT_EQ(app().LastErrorMessage(), "Menu command 999 is not supported.");
  app().Do("set progressbars off");
  EXPECT_EQ(app().LastErrorCode(), 0);

  EXPECT_THROW(app().Eval("nosuchvar"), platform::Error);
  EXPECT_EQ(app().LastErrorMessage(), "Variable or Field nosuchvar not defined.");
}

using TranscriptTest = SessionTest;

TEST_F(TranscriptTest, ProgramCallsAreRecordedWithExactTextsAndOutcomes) {
  // Cleared so that entries 0 to 3 are exactly the four calls below.
  session().transcript().clear();
  app().Do("Set event processing on");
  app().Eval("systeminfo( 9)");
  EXPECT_THROW(app().RunMenuCommand(1799), platform::Error);
  // A statement run by the test rather than through app() is still recorded, but with
  // Origin::test(), which is what entries[3] checks.
  session().doStatements("set paper units \"cm\"");

  const auto& entries = session().transcript().entries();
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].origin, Origin::program());
  EXPECT_EQ(entries[0].channel, Channel::Do);
  EXPECT_EQ(entries[0].text, "Set event processing on");
  EXPECT_EQ(entries[0].outcome, Outcome::Done);
  EXPECT_EQ(entries[1].channel, Channel::Eval);
  EXPECT_EQ(entries[1].text, "systeminfo( 9)");
  // The Eval answer is stored as text: systeminfo( 9) answers the session's frame handle in
  // decimal.
  EXPECT_EQ(entries[1].answer, std::to_string(session().frameHandle()));
  EXPECT_EQ(entries[2].channel, Channel::RunMenuCommand);
  EXPECT_EQ(entries[2].text, "1799");
  EXPECT_EQ(entries[2].outcome, Outcome::Failed);
  EXPECT_EQ(entries[2].errorCode, errors::kUnsupported);
  EXPECT_EQ(entries[2].errorText, "Menu command 1799 is not supported.");
  EXPECT_EQ(entries[3].origin, Origin::test());
  // Sequence numbers run on across channels and across failed calls.
  EXPECT_EQ(entries[1].sequence + 1, entries[2].sequence);

  // texts filters by both channel and origin, so the test's own Do on the paper units is left out.
  EXPECT_EQ(session().transcript().texts(Channel::Do, OriginKind::Program),
            (std::vector<std::string>{"Set event processing on"}));
  // describe writes "#sequence elapsed-ms origin channel "text" failed code text", so
  // errors::kUnsupported must equal 1014 here.
  EXPECT_EQ(describe(entries[2]), "#" + std::to_string(entries[2].sequence) +
                                      " 0ms program RunMenuCommand \"1799\" failed 1014 Menu "
                                      "command 1799 is not supported.");
}

TEST_F(TranscriptTest, ALongRunKeepsOnlyTheLastEntriesAndCountsThemAll) {
  Transcript& transcript = session().transcript();
  transcript.clear();
  // total is read after clear and used as an offset, because sequence numbers and the total carry
  // on from earlier calls rather than restarting.
  const uint64_t before = transcript.total();
  transcript.keepLast(3);
  for (int k = 1; k <= 10; ++k) app().Eval("Str$(" + std::to_string(k) + ")");
  EXPECT_EQ(transcript.total(), before + 10);
  // Only a range of 3 to 6 is asserted, so the transcript may hold more than the keepLast limit
  // between trims.
  ASSERT_GE(transcript.size(), 3u);
  EXPECT_LE(transcript.size(), 6u);
  // The newest entries, in order, with their sequence numbers going on.
  const auto& entries = transcript.entries();
  EXPECT_EQ(entries.back().text, "Str$(10)");
  EXPECT_EQ(entries.back().answer, "10");
  EXPECT_EQ(entries.back().sequence, before + 10);
  for (size_t k = 1; k < entries.size(); ++k)
    EXPECT_EQ(entries[k].sequence, entries[k - 1].sequence + 1);
  // The first of the ten Evals has been dropped, and find answers nullptr for a sequence that is
  // no longer kept.
  EXPECT_EQ(transcript.find(before + 1), nullptr);
  EXPECT_EQ(transcript.find(before + 10), &entries.back());
}

// With keepLast(1), the two added entries push out the still-open "outer" entry. done on its
// sequence must neither revive it nor write "late" into the entry that survived.
TEST_F(TranscriptTest, AnEntryDroppedWhileItsCallRunsIsLeftAlone) {
  Transcript& transcript = session().transcript();
  transcript.keepLast(1);
  const uint64_t running = transcript.open(Origin::test(), Channel::Do, "outer");
  transcript.add(Origin::test(), Channel::UserAction, "one", Outcome::Done);
  transcript.add(Origin::test(), Channel::UserAction, "two", Outcome::Done);
  transcript.done(running, "late");
  EXPECT_EQ(transcript.find(running), nullptr);
  EXPECT_EQ(transcript.entries().back().text, "two");
  EXPECT_EQ(transcript.entries().back().answer, "");
}

// Injected rules: which calls of a sequence fail.
struct InjectionCase {
  // Test-name suffix, returned by the naming lambda of the instantiation.
  const char* name;
  Injections::Match match;
  // Pattern for the match. It is ignored for NthCall, which goes through failNth.
  const char* text;
  // How many matching calls fail; Injections::kAlways removes the limit.
  int32_t times;
  std::vector<bool> fails;  // per call of "set paper units \"cm\"", "set paper units \"mm\"" ...
};

class InjectionTest : public SessionTest, public testing::WithParamInterface<InjectionCase> {};

TEST_P(InjectionTest, InjectedFailuresFailTheChosenCallsAndChangeNothing) {
  const InjectionCase& c = GetParam();
  const char* texts[] = {"set paper units \"cm\"", "set paper units \"mm\"",
                         "set paper units \"pt\"", "set paper units \"cm\""};
  // NthCall starts failing at the second Do of the channel and fails c.times calls from there, so
  // "SecondCallTwice" fails calls 2 and 3.
  if (c.match == Injections::Match::NthCall)
    session().injections().failNth(Channel::Do, 2, 777, "Injected", c.times);
  else
    session().injections().fail(Channel::Do, c.match, c.text, 777, "Injected", c.times);
  // The units the test expects before any call succeeds. Each failed call must leave them
  // unchanged.
  std::string units = "in";
  for (size_t k = 0; k < c.fails.size(); ++k) {
    // errorOf gives the thrown text, or "" when the call returned.
    const std::string error = errorOf([&] { app().Do(texts[k]); });
    if (c.fails[k]) {
      EXPECT_EQ(error, "Injected") << k;
      EXPECT_EQ(app().LastErrorCode(), 777);
    } else {
      EXPECT_EQ(error, "") << k;
      // Takes the two letters inside the quotes: in set paper units "mm" the opening quote is at
      // index 16, so substr(17, 2) is "mm".
      units = std::string(texts[k]).substr(17, 2);
    }
    EXPECT_EQ(session().paperUnits(), units) << k;
  }
}

// ExactAlways fails calls 1 and 4 because both are the "cm" text. PrefixTwice matches every call
// but stops after two failures. ContainsOnce matches only the "pt" call.
INSTANTIATE_TEST_SUITE_P(
    Rules, InjectionTest,
    testing::Values(
        InjectionCase{"ExactOnce",
                      Injections::Match::Exact,
                      "set paper units \"cm\"",
                      1,
                      {true, false, false, false}},
        InjectionCase{"ExactAlways",
                      Injections::Match::Exact,
                      "set paper units \"cm\"",
                      Injections::kAlways,
                      {true, false, false, true}},
        InjectionCase{
            "PrefixTwice", Injections::Match::Prefix, "set paper", 2, {true, true, false, false}},
        InjectionCase{
            "ContainsOnce", Injections::Match::Contains, "\"pt\"", 1, {false, false, true, false}},
        InjectionCase{
            "SecondCallTwice", Injections::Match::NthCall, "", 2, {false, true, true, false}}),
    [](const testing::TestParamInfo<InjectionCase>& info) { return info.param.name; });

using AnswerTest = SessionTest;

// The first two Evals that start with "tableinfo(" return "7" without being evaluated. The third
// reaches the simulated evaluator and throws. The transcript keeps the injected answer, and
// answers are refused for Do with std::invalid_argument.
TEST_F(AnswerTest, InjectedAnswersReplaceEvalAnswersOnly) {
  session().injections().answer(Channel::Eval, Injections::Match::Prefix, "tableinfo(", "7", 2);
  EXPECT_EQ(app().Eval("tableinfo(7, 1)"), "7");
  EXPECT_EQ(app().Eval("tableinfo(\"States\", 2)"), "7");
  EXPECT_THROW(app().Eval("tableinfo(7, 1)"), platform::Error);
  EXPECT_EQ(session().transcript().filter(Channel::Eval)[0]->answer, "7");
  EXPECT_THROW(session().injections().answer(Channel::Do, Injections::Match::Exact, "x", "y"),
               std::invalid_argument);
}

using BusyGoneTest = SessionTest;

// setBusy(2) rejects the next two program calls with kCallRejected, and the third is answered
// normally.
TEST_F(BusyGoneTest, BusyRejectsTheNextCallsThenMapInfoAnswersAgain) {
  session().setBusy(2);
  for (int k = 0; k < 2; ++k) {
    try {
      app().Eval("1");
      FAIL() << "answered while busy";
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.number(), errors::kCallRejected);
      EXPECT_EQ(e.text(), "Call was rejected by callee.");
    }
  }
  EXPECT_EQ(app().Eval("1"), "1");
  EXPECT_EQ(session().eval("2"), "2");  // only the program's calls count

  // kUntilCleared rejects every program call until clearBusy. The rejected Dos change nothing, so
  // progress bars stay on until the Do after the clear.
  session().setBusy(Session::kUntilCleared);
  for (int k = 0; k < 5; ++k) EXPECT_THROW(app().Do("set progressbars off"), platform::Error);
  EXPECT_TRUE(session().progressBars());
  session().clearBusy();
  app().Do("set progressbars off");
  EXPECT_FALSE(session().progressBars());
}

// Once gone, every program call fails with the remote-server text, including MBApplications and
// the LastErrorCode read. The registration is revoked and the frame window no longer exists.
TEST_F(BusyGoneTest, GoneFailsEveryCallWithTheRemoteServerText) {
  session().setGone();
  const std::string gone = "The remote server machine does not exist or is unavailable";
  EXPECT_EQ(errorOf([&] { app().Do("set progressbars off"); }), gone);
  EXPECT_EQ(errorOf([&] { app().Eval("1"); }), gone);
  EXPECT_EQ(errorOf([&] { app().RunMenuCommand(304); }), gone);
  EXPECT_EQ(errorOf([&] { app().MBApplications(); }), gone);
  EXPECT_EQ(errorOf([&] { app().LastErrorCode(); }), gone);
  EXPECT_THROW(platform::getObject(platform::mapinfo::kApplicationProgId), platform::Error);
  EXPECT_FALSE(platform::os::windowManager().exists(session().frameHandle()));
}

// quit takes effect only when dispatch delivers what was posted, so the Eval in between is still
// answered.
TEST_F(BusyGoneTest, QuitLeavesMapInfoGoneOnceWhatWasPostedIsDelivered) {
  app().Eval("1");
  session().quit();
  EXPECT_EQ(app().Eval("2"), "2");
  dispatch();
  EXPECT_TRUE(session().gone());
  EXPECT_THROW(app().Eval("3"), platform::Error);
}

// A resident application for the MBApplications tests: records its messages.
class EchoProgram : public ResidentProgram {
 public:
  // Two globals of different types for the MBGlobals tests: one Integer and one String.
  EchoProgram() {
    globals_.define("Counter", Type::Integer);
    globals_.define("Word", Type::String);
  }
  // The text "fail" throws platform::Error(5, "Refused"), so the tests can see an application's
  // own error pass back through Do. Every other text is recorded in messages.
  void message(std::string_view text) override {
    if (text == "fail") throw platform::Error(5, "Refused");
    messages.emplace_back(text);
  }
  std::vector<std::string> messages;
};

class ApplicationsTest : public SessionTest {
 protected:
  // The load order sets the 1-based indexes: Echo.MBX is item 1 and Other.mbx is item 2. echo_ is
  // already built here because default member initializers run before the constructor body.
  ApplicationsTest() {
    session().loadProgram("Echo.MBX", echo_);
    session().loadProgram("Other.mbx", std::make_shared<EchoProgram>());
  }
  std::shared_ptr<EchoProgram> echo_ = std::make_shared<EchoProgram>();
};

// Item is 1-based and matches names without case. Index 0, index 3 and an unknown name all raise
// the same out-of-range text.
TEST_F(ApplicationsTest, ItemsByIndexAndByNameWithoutCase) {
  auto apps = app().MBApplications();
  EXPECT_EQ(apps->Count(), 2);
  EXPECT_EQ(apps->Item(1)->Name(), "Echo.MBX");
  EXPECT_EQ(apps->Item(2)->Name(), "Other.mbx");
  EXPECT_EQ(apps->Item("echo.mbx")->Name(), "Echo.MBX");
  EXPECT_EQ(errorOf([&] { apps->Item(3); }), "MBApplications: argument 1 out of range.");
  EXPECT_EQ(errorOf([&] { apps->Item(0); }), "MBApplications: argument 1 out of range.");
  EXPECT_EQ(errorOf([&] { apps->Item("orvane.mbx"); }), "MBApplications: argument 1 out of range.");

  apps->Item("ECHO.mbx")->Do("hello");
  EXPECT_EQ(echo_->messages, (std::vector<std::string>{"hello"}));
  // The application's own error text reaches the caller. Both AppDo calls are recorded, and the
  // refused one has Outcome::Failed.
  EXPECT_EQ(errorOf([&] { apps->Item(1)->Do("fail"); }), "Refused");
  const auto appDo = session().transcript().filter(Channel::AppDo);
  ASSERT_EQ(appDo.size(), 2u);
  EXPECT_EQ(appDo[0]->text, "hello");
  EXPECT_EQ(appDo[1]->outcome, Outcome::Failed);
}

TEST_F(ApplicationsTest, GlobalsAreReadAndWrittenWithoutCaseAsText) {
  auto globals = app().MBApplications()->Item(1)->MBGlobals();
  EXPECT_EQ(globals->Count(), 2);
  auto counter = globals->Item("COUNTER");
  EXPECT_EQ(counter->Name(), "Counter");
  counter->SetValue(platform::Variant(int32_t{1}));
  EXPECT_EQ(counter->Value(), platform::Variant("1"));
  counter->SetValue(platform::Variant("12"));
  EXPECT_EQ(echo_->globals().find("counter")->value, Value(int32_t{12}));
  EXPECT_EQ(errorOf([&] { counter->SetValue(platform::Variant("x")); }), "Type mismatch");
  globals->Item("word")->SetValue(platform::Variant(2.5));
  EXPECT_EQ(globals->Item("Word")->Value().toString(), "2.5");
  EXPECT_EQ(errorOf([&] { globals->Item("nothere"); }), "Variable or Field nothere not defined.");

  // Writes are recorded under the name as the caller spelled it, and the refused "x" write still
  // counts. The second entry's answer is the stored "12".
  EXPECT_EQ(session().transcript().texts(Channel::GlobalWrite),
            (std::vector<std::string>{"COUNTER", "COUNTER", "COUNTER", "word"}));
  EXPECT_EQ(session().transcript().filter(Channel::GlobalWrite)[1]->answer, "12");
}

// Both rules use the default count and act once. The first "active" message is refused before it
// reaches the program, and the second is delivered. The first read of Word answers "busy", and the
// next one gives the real, still-empty value.
TEST_F(ApplicationsTest, InjectedRulesApplyToMessagesAndGlobalReads) {
  session().injections().fail(Channel::AppDo, Injections::Match::Exact, "active",
                              errors::kCallRejected, "Call was rejected by callee.");
  session().injections().answer(Channel::GlobalRead, Injections::Match::Exact, "Word", "busy");
  auto echo = app().MBApplications()->Item("Echo.mbx");
  EXPECT_EQ(errorOf([&] { echo->Do("active"); }), "Call was rejected by callee.");
  echo->Do("active");
  EXPECT_EQ(echo_->messages, (std::vector<std::string>{"active"}));
  EXPECT_EQ(echo->MBGlobals()->Item("Word")->Value().toString(), "busy");
  EXPECT_EQ(echo->MBGlobals()->Item("Word")->Value().toString(), "");
}

TEST_F(ApplicationsTest, AnUnloadedApplicationNoLongerAnswers) {
  auto echo = app().MBApplications()->Item(1);
  auto counter = echo->MBGlobals()->Item("Counter");
  // Handles taken before the unload keep their application's name, but every call through them
  // fails with the not-running text. Count drops to the one program left.
  session().unloadProgram(echo_.get());
  echo_.reset();
  EXPECT_EQ(app().MBApplications()->Count(), 1);
  EXPECT_EQ(errorOf([&] { echo->Do("x"); }), "MapBasic application Echo.MBX is not running.");
  EXPECT_EQ(errorOf([&] { counter->Value(); }), "MapBasic application Echo.MBX is not running.");
}

}  // namespace
}  // namespace standins::mapinfo
