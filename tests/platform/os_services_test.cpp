// Small system services: the clipboard, SendKeys parsing and its delivery through the event
// loop, the process launcher and the screen in twips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/automation/error.h"
#include "platform/controls/form.h"
#include "platform/controls/headless_loop.h"
#include "platform/controls/input.h"
#include "platform/controls/text_box.h"
#include "platform/os/clipboard.h"
#include "platform/os/keys.h"
#include "platform/os/screen.h"

namespace platform::os {
namespace {

// clipboard() is process-wide, so the test clears it first. SetText and SetData hold their values
// side by side until Clear empties both.
TEST(ClipboardService, HoldsTextAndAPictureUntilCleared) {
  Clipboard& cb = clipboard();
  cb.Clear();
  EXPECT_EQ(cb.GetText(), "");
  EXPECT_EQ(cb.GetData(), nullptr);
  cb.SetText("Tessaly\tcell");
  const Picture sample = makePicture(2, 1, {0xFF0000FF, 0xFFFFFFFF}, "sample");
  cb.SetData(sample);
  EXPECT_EQ(cb.GetText(), "Tessaly\tcell");
  EXPECT_EQ(cb.GetData(), sample);
  cb.Clear();
  EXPECT_EQ(cb.GetText(), "");
  EXPECT_EQ(cb.GetData(), nullptr);
}

struct KeysCase {
  const char* keys;
  std::vector<KeyStroke> strokes;
};

// Prints a case as its quoted key text in gtest messages.
void PrintTo(const KeysCase& c, std::ostream* os) {
  *os << '"' << c.keys << '"';
}

class SendKeysParsing : public testing::TestWithParam<KeysCase> {};

TEST_P(SendKeysParsing, GivesKeyStrokes) {
  EXPECT_EQ(parseKeys(GetParam().keys), GetParam().strokes);
}

// Shift, Ctrl and Alt are bit flags, so "+^a" gives 1 | 2 = 3.
constexpr int16_t kShift = 1, kCtrl = 2, kAlt = 4;

// Letters become upper-case key codes, and an upper-case letter adds Shift. "~" and {Enter} both
// give 13, named keys match without regard to case, and a modifier covers only the next key. A
// brace is typed by putting it in braces.
INSTANTIATE_TEST_SUITE_P(
    Cases, SendKeysParsing,
    testing::Values(KeysCase{"abcd{Enter}", {{'A', 0}, {'B', 0}, {'C', 0}, {'D', 0}, {13, 0}}},
                    KeysCase{"Ab1~", {{'A', kShift}, {'B', 0}, {'1', 0}, {13, 0}}},
                    KeysCase{"{tab}{ESC}{Backspace}", {{9, 0}, {27, 0}, {8, 0}}},
                    KeysCase{"+a^c%{Enter}x", {{'A', kShift}, {'C', kCtrl}, {13, kAlt}, {'X', 0}}},
                    KeysCase{"+^a", {{'A', kShift | kCtrl}}},
                    KeysCase{"{{}x{}}", {{'{', 0}, {'X', 0}, {'}', 0}}},
                    KeysCase{"a b", {{'A', 0}, {' ', 0}, {'B', 0}}}, KeysCase{"", {}}));

TEST(SendKeysErrors, MalformedTextRaises5AndPostsNothing) {
  headlessLoop().reset();
  // The bad texts are an unclosed brace, an unknown key name, a modifier with no key after it, and
  // empty braces. Each is rejected whole: even "ab+", with its valid start, leaves nothing posted.
  for (const char* bad : {"{Enter", "{F13}", "ab+", "{}"}) {
    try {
      SendKeys(bad);
      ADD_FAILURE() << bad;
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), err::kInvalidProcedureCall) << bad;
    }
  }
  EXPECT_EQ(headlessLoop().pendingPosted(), 0u);
}

using controls::ControlDesign;
using controls::EventArgs;
using controls::Form;
using controls::FormDesign;
using controls::Kind;
using controls::TextBox;

// A form with two text boxes whose KeyPress handlers log what reaches them.
class SendKeysDelivery : public testing::Test {
 protected:
  void SetUp() override {
    headlessLoop().reset();
    controls::input::reset();
  }
  void TearDown() override {
    forms.clear();
    headlessLoop().reset();
    controls::input::reset();
  }

  // Each form sits behind a unique_ptr in forms, so its address stays fixed while handlers and
  // tests hold references. Its KeyPress handlers log the form name, the box and the key code.
  Form& makeForm(const std::string& name) {
    FormDesign d;
    d.name = name;
    d.controls.push_back({Kind::TextBox, "Text1", -1, "", 0, 0, 1200, 300});
    d.controls.push_back({Kind::TextBox, "Text2", -1, "", 0, 400, 1200, 300});
    forms.push_back(std::make_unique<Form>(d));
    Form& f = *forms.back();
    for (const char* box : {"Text1", "Text2"}) {
      f.on(std::string(box) + "_KeyPress", [this, name, box](EventArgs& a) {
        log.push_back(name + "." + box + ":" + std::to_string(a[0].toInteger()));
      });
    }
    f.load();
    return f;
  }

  std::vector<std::unique_ptr<Form>> forms;
  std::vector<std::string> log;
};

TEST_F(SendKeysDelivery, KeysArriveOnlyWhenTheLoopNextDispatches) {
  Form& f = makeForm("F");
  f.show();
  f.control<TextBox>("Text1").setFocus();
  // SendKeys only posts the strokes: 'a' (97), 'b' (98) and Enter (13) wait until the loop next
  // dispatches.
  SendKeys("ab~");
  EXPECT_TRUE(log.empty());  // the sender is still running
  // The focus moves before the loop dispatches: the keys go where the focus is then.
  f.control<TextBox>("Text2").setFocus();
  headlessLoop().doEvents();
  EXPECT_EQ(log, (std::vector<std::string>{"F.Text2:97", "F.Text2:98", "F.Text2:13"}));
  // Enter is logged as KeyPress 13 but adds nothing to the text.
  EXPECT_EQ(f.control<TextBox>("Text2").text(), "ab");
}

// Keys sent inside the modal loop wait until the action returns, then go to the editor's focused
// box ('x' is 120).
TEST_F(SendKeysDelivery, TheInnermostModalFormTakesTheKeys) {
  Form& owner = makeForm("Layer");
  owner.show();
  owner.control<TextBox>("Text1").setFocus();
  Form& editor = makeForm("EditCell");
  headlessLoop().enqueueAction("focus and send", [&] {
    editor.control<TextBox>("Text1").setFocus();
    SendKeys("x");
    EXPECT_TRUE(log.empty());
  });
  headlessLoop().enqueueAction("close", [&] { editor.hide(); });
  editor.show(true, &owner);
  EXPECT_EQ(log, (std::vector<std::string>{"EditCell.Text1:120"}));
  // Back outside the modal loop, the last loaded visible form takes them.
  SendKeys("y");
  headlessLoop().doEvents();
  EXPECT_EQ(log.back(), "Layer.Text1:121");
}

TEST_F(SendKeysDelivery, KeysWithNoFocusedControlAreDropped) {
  Form& f = makeForm("F");
  f.show();
  SendKeys("a");
  headlessLoop().doEvents();
  EXPECT_TRUE(log.empty());
  // With no control focused there is no keyboard target, and the posted keys are dropped without a
  // KeyPress.
  EXPECT_EQ(keyboardTarget(), nullptr);
}

// 1280 × 15 = 19200 and 1024 × 15 = 15360. The test ends by setting the screen to 1920 × 1080 for
// later tests.
TEST(ScreenTwips, FollowsTheWindowManagersScreen) {
  windowManager().setScreenSize(1280, 1024);
  EXPECT_EQ(Screen::Width(), 19200);
  EXPECT_EQ(Screen::Height(), 15360);
  EXPECT_EQ(Screen::TwipsPerPixelX(), 15);
  EXPECT_EQ(Screen::TwipsPerPixelY(), 15);
  windowManager().setScreenSize(1920, 1080);
}

}  // namespace
}  // namespace platform::os
