// The dialog service headless: scripted answers, their checks and the record, the loop that
// keeps running under an open box; and the common dialog control's filters and ShowOpen.
#include "platform/os/dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/controls/common_dialog.h"
#include "platform/controls/form.h"
#include "platform/controls/headless_loop.h"

namespace platform::os {
namespace {

// Each test starts and ends with the scripted answers and the headless loop reset, no service
// installed and the build set back to Tessaly. This keeps one test's queue, record or build from
// leaking into the next.
class ScriptedDialogsTest : public testing::Test {
 protected:
  void SetUp() override { clean(); }
  void TearDown() override { clean(); }
  static void clean() {
    scriptedDialogs().reset();
    headlessLoop().reset();
    setDialogService(nullptr);
    App::setBuild(Build::Tessaly);
  }
  static ScriptedDialogs& script() { return scriptedDialogs(); }
};

// One message box case: the buttons constant, the scripted answer and the id MsgBox should return.
struct BoxCase {
  int32_t buttons;
  const char* answer;
  int32_t expected;  // 0: the box has no such button
};

// Lets gtest print a failing parameter by its buttons and answer.
void PrintTo(const BoxCase& c, std::ostream* os) {
  *os << "buttons " << c.buttons << " answer " << c.answer;
}

class MessageBoxAnswers : public ScriptedDialogsTest,
                          public testing::WithParamInterface<BoxCase> {};

// A nonzero expected id must be returned. Zero means the answer names no button of this box, and
// the wait must fail with ModalWaitFailure.
TEST_P(MessageBoxAnswers, MapToTheButtonsTheBoxOffers) {
  const BoxCase& c = GetParam();
  script().answer(c.answer);
  if (c.expected)
    EXPECT_EQ(dialogs().MsgBox("Question?", c.buttons, "T"), c.expected);
  else
    EXPECT_THROW(dialogs().MsgBox("Question?", c.buttons, "T"), ModalWaitFailure);
}

// Answer words match regardless of case, as "Cancel" and "YES" show. A word naming a button the
// box lacks, such as "yes" for kMbOk, never falls back to another button.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageBoxAnswers,
    testing::Values(BoxCase{kMbOk, "ok", kIdOk}, BoxCase{kMbOk, "cancel", 0},
                    BoxCase{kMbOk, "yes", 0}, BoxCase{kMbOkCancel, "ok", kIdOk},
                    BoxCase{kMbOkCancel, "Cancel", kIdCancel}, BoxCase{kMbOkCancel, "no", 0},
                    BoxCase{kMbYesNoCancel, "yes", kIdYes}, BoxCase{kMbYesNoCancel, "no", kIdNo},
                    BoxCase{kMbYesNoCancel, "cancel", kIdCancel}, BoxCase{kMbYesNoCancel, "ok", 0},
                    BoxCase{kMbYesNo, "YES", kIdYes}, BoxCase{kMbYesNo, "no", kIdNo},
                    BoxCase{kMbYesNo, "cancel", 0}, BoxCase{kMbYesNo, "ok", 0}));

// A box with no title takes the app title current at the call, here TessalyX after setBuild, and
// no buttons means kMbOk. Each call is recorded in order with its prompt, title, buttons and the
// answer it took.
TEST_F(ScriptedDialogsTest, AnUntitledBoxCarriesTheAppTitleAndIsRecorded) {
  script().answer("yes");
  script().answer("ok");
  EXPECT_EQ(dialogs().MsgBox("All open tables will be closed - continue?", kMbYesNo,
                             "Confirm table catalog build"),
            kIdYes);
  App::setBuild(Build::TessalyX);
  dialogs().MsgBox("Click on a map first");
  const auto& r = script().requests();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].kind, DialogKind::MessageBox);
  EXPECT_EQ(r[0].prompt, "All open tables will be closed - continue?");
  EXPECT_EQ(r[0].title, "Confirm table catalog build");
  EXPECT_EQ(r[0].buttons, kMbYesNo);
  EXPECT_EQ(r[0].answer, "yes");
  EXPECT_EQ(r[1].title, "TessalyX");
  EXPECT_EQ(r[1].buttons, kMbOk);
}

// The second argument checks the prompt. A prompt that begins with the expected text passes even
// with more lines after it; a prompt that does not match makes the call fail instead of taking the
// answer.
TEST_F(ScriptedDialogsTest, AnAnswerMayCheckThePrompt) {
  script().answer("no", "Run this line?");
  script().answer("ok", "Unsort to edit grid");
  EXPECT_EQ(dialogs().MsgBox("Run this line?"
                             "\r\n"
                             "Open Table x",
                             kMbYesNoCancel, "Step thru Workspace"),
            kIdNo);
  EXPECT_THROW(dialogs().MsgBox("Close map to remove last layer"), ModalWaitFailure);
}

// Without a queued answer or a default, the call fails. A default applies only to its own kind and
// only where it names a button of the box. Resetting it to nullopt brings the failure back.
TEST_F(ScriptedDialogsTest, ARequestWithoutAnswerFailsUnlessADefaultIsSet) {
  EXPECT_THROW(dialogs().MsgBox("No objects in layers"), ModalWaitFailure);
  script().setDefaultAnswer(DialogKind::MessageBox, "ok");
  EXPECT_EQ(dialogs().MsgBox("No objects in layers"), kIdOk);
  // A queued answer goes first; the default is for what the script left out.
  script().answer("cancel");
  EXPECT_EQ(dialogs().MsgBox("Symbols?", kMbOkCancel), kIdCancel);
  // The default of message boxes answers no other kind, and no button it does not name.
  EXPECT_THROW(dialogs().InputBox("Enter length of pause in milliSecs:"), ModalWaitFailure);
  EXPECT_THROW(dialogs().MsgBox("Continue?", kMbYesNo), ModalWaitFailure);
  script().setDefaultAnswer(DialogKind::MessageBox, std::nullopt);
  EXPECT_THROW(dialogs().MsgBox("No objects in layers"), ModalWaitFailure);
}

// Answers are taken in queue order: "cancel" gives no value and an empty answer gives an empty
// string. A box with no title is recorded under the app title of the default build.
TEST_F(ScriptedDialogsTest, InputBoxGivesTheTextOrNoValueOnCancel) {
  script().answer("hello app");
  script().answer("cancel");
  script().answer("");
  EXPECT_EQ(dialogs().InputBox("Enter message to send to app RemoteMsgHandler:",
                               "Send Message to Application"),
            "hello app");
  EXPECT_EQ(dialogs().InputBox("Enter length of pause in milliSecs:", "Pause Application", "500"),
            std::nullopt);
  EXPECT_EQ(dialogs().InputBox("Say nothing:"), "");
  const auto& r = script().requests();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].kind, DialogKind::InputBox);
  EXPECT_EQ(r[0].title, "Send Message to Application");
  EXPECT_EQ(r[1].defaultText, "500");
  EXPECT_EQ(r[2].title, "Tessaly");
}

// The modal wait runs the loop. So the callback posted before the box, and the timer due at the
// same 100 ms, both run while the box is open, and the answer is taken only after them.
TEST_F(ScriptedDialogsTest, PostedEventsAndDueTicksRunWhileTheBoxIsOpen) {
  auto& loop = headlessLoop();
  std::vector<std::string> log;
  // An empty answer in the last record is read as a box still waiting.
  auto boxState = [&] {
    const auto& r = script().requests();
    return r.empty() ? "no box" : r.back().answer.empty() ? "box open" : "box answered";
  };
  // The first timer's tick opens the box; the second timer falls due at the same moment and
  // must tick while the box waits for its answer, as must an event posted before the box.
  const TimerId opener = loop.addTimer("opener", [&] {
    loop.post("callback", [&] { log.push_back(std::string("callback: ") + boxState()); });
    log.push_back("answer " + std::to_string(dialogs().MsgBox("Please wait")));
    log.push_back(std::string("after: ") + boxState());
  });
  const TimerId other =
      loop.addTimer("other", [&] { log.push_back(std::string("tick: ") + boxState()); });
  loop.setTimer(opener, true, 100);
  loop.setTimer(other, true, 100);
  script().answer("ok");
  loop.waitMs(100);
  EXPECT_EQ(log, (std::vector<std::string>{"callback: box open", "tick: box open", "answer 1",
                                           "after: box answered"}));
}

// A bare name is put in the data folder set on the script and given the default extension. An
// absolute path is kept as it is, and the prompt check here matches the request title.
TEST_F(ScriptedDialogsTest, OpenFileAnswersAPathWithTheDefaultExtension) {
  script().setDataFolder("/data/tables");
  script().answer("States");
  script().answer("/abs/custsymb/pin.bmp", "Locate CUSTSYMB directory");
  script().answer("cancel");
  FileOpenRequest req;
  req.title = "Locate starting directory";
  req.flags = 8452;
  req.filter = "MapInfo tables (*.tab)";
  req.fileName = "*.tab";
  req.defaultExt = "tab";
  req.initialFolder = "/data";
  EXPECT_EQ(dialogs().openFile(req), "/data/tables/States.tab");
  req.title = "Locate CUSTSYMB directory";
  req.defaultExt = "bmp";
  EXPECT_EQ(dialogs().openFile(req), "/abs/custsymb/pin.bmp");
  EXPECT_EQ(dialogs().openFile(req), std::nullopt);
  // The record keeps the first request's settings, storing the file name pattern as defaultText
  // and the initial folder as folder.
  const DialogRecord& r = script().requests().front();
  EXPECT_EQ(r.kind, DialogKind::OpenFile);
  EXPECT_EQ(r.title, "Locate starting directory");
  EXPECT_EQ(r.flags, 8452);
  EXPECT_EQ(r.filter, "MapInfo tables (*.tab)");
  EXPECT_EQ(r.folder, "/data");
  EXPECT_EQ(r.defaultText, "*.tab");
}

// Cancel gives no value, even for a pick with no options. The record keeps the pick kind and the
// offered options.
TEST_F(ScriptedDialogsTest, PickRecordsItsKindAndOptions) {
  script().answer("Sheet2");
  script().answer("cancel");
  EXPECT_EQ(dialogs().pick("seamless", "Choose a sheet", {"Sheet1", "Sheet2"}), "Sheet2");
  EXPECT_EQ(dialogs().pick("style", "Region Style", {}), std::nullopt);
  const DialogRecord& r = script().requests().front();
  EXPECT_EQ(r.kind, DialogKind::Pick);
  EXPECT_EQ(r.pickKind, "seamless");
  EXPECT_EQ(r.options, (std::vector<std::string>{"Sheet1", "Sheet2"}));
}

// A replacement service whose overrides answer at once without scripting. messageBox keeps the
// title it receives, so the test can see what MsgBox passed down.
class FixedAnswers : public DialogService {
 public:
  std::optional<std::string> openFile(const FileOpenRequest&) override { return "/x.tab"; }
  std::optional<std::string> pick(std::string_view, std::string_view,
                                  const std::vector<std::string>&) override {
    return std::nullopt;
  }
  // The title of the last message box this service answered.
  std::string lastTitle;

 protected:
  int32_t messageBox(std::string_view, int32_t, std::string_view title) override {
    lastTitle = title;
    return kIdNo;
  }
  std::optional<std::string> inputBox(std::string_view, std::string_view,
                                      std::string_view) override {
    return "typed";
  }
};

// Once installed, the service answers every dialogs() call. Passing null makes dialogs() the
// scripted service again, which recorded nothing while replaced.
TEST_F(ScriptedDialogsTest, AnInstalledServiceTakesOverAndNullRestoresTheScript) {
  FixedAnswers fixed;
  setDialogService(&fixed);
  EXPECT_EQ(dialogs().MsgBox("Q?", kMbYesNo), kIdNo);
  EXPECT_EQ(fixed.lastTitle, "Tessaly");  // the title rule holds for every service
  setDialogService(nullptr);
  EXPECT_EQ(&dialogs(), &scriptedDialogs());
  EXPECT_TRUE(script().requests().empty());
}

}  // namespace
}  // namespace platform::os

namespace platform::controls {
namespace {

// A named filter string and the list parseFilter should make of it. The name becomes the test name
// suffix.
struct FilterCase {
  const char* name;
  const char* filter;
  std::vector<os::FileFilter> expected;
};

// Prints only the case name in gtest messages.
void PrintTo(const FilterCase& c, std::ostream* os) {
  *os << c.name;
}

class FilterParsing : public testing::TestWithParam<FilterCase> {};

TEST_P(FilterParsing, FollowsTheToolkitRules) {
  EXPECT_EQ(parseFilter(GetParam().filter), GetParam().expected);
}

// Entries alternate description and patterns, and an empty entry ends the list. A description
// alone takes the patterns in its parentheses; a description with no pattern at all is dropped.
// Patterns split on ';', dropping blanks and empty pieces. The last argument names each instance
// after its case, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterParsing,
    testing::Values(
        FilterCase{"Pairs",
                   "MapBasic source (*.mb)|*.mb|apps (*.mbx)|*.mbx",
                   {{"MapBasic source (*.mb)", {"*.mb"}}, {"apps (*.mbx)", {"*.mbx"}}}},
        FilterCase{"EmptyEntryEndsTheList",
                   "MapBasic source (*.mb)|*.mb||apps (*.mbx)|*.mbx",
                   {{"MapBasic source (*.mb)", {"*.mb"}}}},
        FilterCase{"DescriptionAloneTakesItsParenthesisedPattern",
                   "MapInfo tables (*.tab)",
                   {{"MapInfo tables (*.tab)", {"*.tab"}}}},
        FilterCase{"SeveralPatterns", "Scripts|*.mb; *.mbx ;", {{"Scripts", {"*.mb", "*.mbx"}}}},
        FilterCase{
            "TrailingDescriptionWithParenthesisedPatterns",
            "Bitmaps Only (*.bmp)|*.bmp|Scripts (*.mb;*.mbx)",
            {{"Bitmaps Only (*.bmp)", {"*.bmp"}}, {"Scripts (*.mb;*.mbx)", {"*.mb", "*.mbx"}}}},
        FilterCase{
            "DescriptionWithoutAnyPatternIsDropped", "Tables|*.tab|Other", {{"Tables", {"*.tab"}}}},
        FilterCase{"EmptyPatternEntryEndsTheList",
                   "MapInfo tables (*.tab)||Other|*.x",
                   {{"MapInfo tables (*.tab)", {"*.tab"}}}},
        FilterCase{"LeadingEmptyEntry", "|*.tab", {}}, FilterCase{"Empty", "", {}}),
    [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

// Resets the script and loop, then builds and loads a form holding one CommonDialog control named
// CommonDialog1.
class CommonDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    os::scriptedDialogs().reset();
    headlessLoop().reset();
    FormDesign d;
    d.name = "ztLayerDocked";
    d.controls.push_back({Kind::CommonDialog, "CommonDialog1"});
    form = std::make_unique<Form>(d);
    form->load();
  }
  void TearDown() override {
    form.reset();
    os::scriptedDialogs().reset();
  }
  CommonDialog& dlg() { return form->control<CommonDialog>("CommonDialog1"); }

  std::unique_ptr<Form> form;
};

// FilterIndex counts from 1 while selectedFilter counts from 0. Index 2 of two filters gives 1 and
// index 1 gives 0; an index beyond the list, or 0, gives 0. The "||" string keeps one filter, so
// index 2 gives 0, and an empty filter string gives -1.
TEST_F(CommonDialogTest, FilterIndexBeyondTheListSelectsTheFirst) {
  const struct {
    const char* filter;
    int32_t index;
    int32_t selected;
  } cases[] = {
      {"MapBasic source (*.mb)|*.mb|apps (*.mbx)|*.mbx", 2, 1},
      {"MapBasic source (*.mb)|*.mb|apps (*.mbx)|*.mbx", 1, 0},
      {"MapBasic source (*.mb)|*.mb||apps (*.mbx)|*.mbx", 2, 0},
      {"MapInfo tables (*.tab)", 2, 0},
      {"Bitmaps Only (*.bmp)|*.bmp", 0, 0},
      {"", 1, -1},
  };
  for (const auto& c : cases) {
    dlg().setFilter(c.filter);
    dlg().setFilterIndex(c.index);
    EXPECT_EQ(dlg().selectedFilter(), c.selected) << c.filter << " index " << c.index;
  }
}

// A file name with wildcards supplies the active patterns in place of the filter's. A plain name
// such as "start.mb" leaves the selected filter's "*.mb", the only filter kept before "||".
TEST_F(CommonDialogTest, AWildcardFileNameFiltersLikeAPattern) {
  dlg().setFilter("MapBasic source (*.mb)|*.mb||apps (*.mbx)|*.mbx");
  dlg().setFilterIndex(2);
  dlg().setFileName("*.mb;*.mbx");
  EXPECT_EQ(dlg().request().activePatterns(), (std::vector<std::string>{"*.mb", "*.mbx"}));
  dlg().setFileName("start.mb");
  EXPECT_EQ(dlg().request().activePatterns(), (std::vector<std::string>{"*.mb"}));
}

// With no DialogTitle the request is titled "Open". Flags, the raw filter string and the folder
// reach the record, and index 2 on a one-entry list selects 0.
TEST_F(CommonDialogTest, ShowOpenSendsTheSettingsAndTakesThePath) {
  dlg().setCancelError(true);
  dlg().setFlags(kOfnHideReadOnly);
  dlg().setFilter("MapInfo tables (*.tab)");
  dlg().setFilterIndex(2);
  dlg().setInitDir("/data");
  os::scriptedDialogs().answer("/data/States.tab", "Open");
  dlg().showOpen();
  EXPECT_EQ(dlg().fileName(), "/data/States.tab");
  const os::DialogRecord& r = os::scriptedDialogs().requests().at(0);
  EXPECT_EQ(r.title, "Open");  // no DialogTitle of its own
  EXPECT_EQ(r.flags, kOfnHideReadOnly);
  EXPECT_EQ(r.filter, "MapInfo tables (*.tab)");
  EXPECT_EQ(r.folder, "/data");
  const os::FileOpenRequest req = dlg().request();
  EXPECT_EQ(req.filters, parseFilter("MapInfo tables (*.tab)"));
  EXPECT_EQ(req.selectedFilter, 0);
}

// The scripted prompt check is matched against the dialog title. With CancelError set, Cancel
// raises err::kCancelSelected with its text and leaves the file name unchanged. Without
// CancelError, Cancel returns quietly and the name is still unchanged.
TEST_F(CommonDialogTest, CancelWithCancelErrorRaises32755AndKeepsFileName) {
  dlg().setCancelError(true);
  dlg().setDialogTitle("Locate MapBasic script or program");
  dlg().setFileName("*.mb;*.mbx");
  os::scriptedDialogs().answer("cancel", "Locate MapBasic script");
  try {
    dlg().showOpen();
    FAIL() << "no error on Cancel";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::kCancelSelected);
    EXPECT_EQ(e.text(), "Cancel was selected.");
  }
  EXPECT_EQ(dlg().fileName(), "*.mb;*.mbx");
  dlg().setCancelError(false);
  os::scriptedDialogs().answer("cancel");
  EXPECT_NO_THROW(dlg().showOpen());
  EXPECT_EQ(dlg().fileName(), "*.mb;*.mbx");
}

// Values in the control design are applied when the form loads, and DialogTitle becomes the
// request title.
TEST_F(CommonDialogTest, DesignValuesAreTaken) {
  FormDesign d;
  d.name = "F2";
  ControlDesign c{Kind::CommonDialog, "CommonDialog1"};
  c.props["CancelError"] = Variant(true);
  c.props["Flags"] = Variant(int32_t{8452});
  c.props["DialogTitle"] = Variant("Locate starting directory");
  d.controls.push_back(c);
  Form f(d);
  f.load();
  auto& cd = f.control<CommonDialog>("CommonDialog1");
  EXPECT_TRUE(cd.cancelError());
  EXPECT_EQ(cd.flags(), 8452);
  EXPECT_EQ(cd.request().title, "Locate starting directory");
}

}  // namespace
}  // namespace platform::controls
