// The simple control models on headless forms: timer ticks on the headless loop, check box
// and option button values and their Clicks, text box typing, combo box picks, command button
// keys, the rich-text box's plain text and files, image sizes, frames as windowless
// containers and the progress bar's range.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/error.h"
#include "platform/controls/check_box.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/command_button.h"
#include "platform/controls/form.h"
#include "platform/controls/frame.h"
#include "platform/controls/headless_loop.h"
#include "platform/controls/image.h"
#include "platform/controls/input.h"
#include "platform/controls/option_button.h"
#include "platform/controls/picture_box.h"
#include "platform/controls/progress_bar.h"
#include "platform/controls/rich_text_box.h"
#include "platform/controls/text_box.h"
#include "platform/controls/timer.h"

namespace platform::controls {
namespace {

using Events = std::vector<std::string>;

// Returns the number of the Error that f throws, or 0 when f returns normally.
int32_t controlErrorNumber(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

// One headless form per test, shown non-modally so that it takes input.
class SimpleControls : public testing::Test {
 protected:
  void SetUp() override { reset(); }
  // The form is destroyed before the shared state is reset, so whatever it removes on destruction
  // is still there to remove.
  void TearDown() override {
    form.reset();
    reset();
  }
  // Clears the process-wide headless loop, input state and window manager, which every form in
  // every test shares.
  static void reset() {
    headlessLoop().reset();
    input::reset();
    os::windowManager().reset();
  }

  // Assigning form destroys any previous form, so a helper that calls open again starts a new
  // form, and references to the old form's controls must not be used afterwards.
  Form& open(std::vector<ControlDesign> controls) {
    FormDesign d;
    d.name = "F";
    d.width = 9000, d.height = 6000;
    d.controls = std::move(controls);
    form = std::make_unique<Form>(std::move(d));
    return *form;
  }
  void show() { form->show(); }

  // Records "<handler> <args...>" in `events`.
  void record(const std::string& handler) {
    // The handler name is captured by value and each argument appended with toString, so an array
    // control's Click records as "LabOrient_Click 1".
    form->on(handler, [this, handler](EventArgs& a) {
      std::string s = handler;
      for (const Variant& v : a.args) s += " " + v.toString();
      events.push_back(s);
    });
  }

  // The same loop that reset() clears; its time, in virtual milliseconds, moves on with waitMs.
  HeadlessLoop& loop = headlessLoop();
  std::unique_ptr<Form> form;
  Events events;
};

// --- Timer ---

class TimerControl : public SimpleControls {
 protected:
  // Timer1 as the docked window has it (1000 ms, disabled) and a fast, enabled Timer2.
  Form& openTimers() {
    open({ControlDesign{Kind::Timer, "Timer1"}.with("Interval", 1000).with("Enabled", false),
          ControlDesign{Kind::Timer, "Timer2"}.with("Interval", 300).with("Enabled", true)});
    form->on("Timer1_Timer", [this] { ticks.push_back(loop.nowMs()); });
    // Loaded but not shown; the timers tick on a loaded form.
    form->load();
    return *form;
  }
  Timer& timer1() { return form->control<Timer>("Timer1"); }
  std::vector<int64_t> ticks;  // Timer1's, in virtual ms
};

TEST_F(TimerControl, TicksEveryIntervalOnlyWhileEnabled) {
  openTimers();
  EXPECT_EQ(timer1().interval(), 1000);
  loop.waitMs(3000);
  EXPECT_TRUE(ticks.empty());  // disabled by its design

  // Enabled at 3000, Timer1 ticks at 4000, 5000 and 6000 within the 3500 ms that end at 6500.
  timer1().setEnabled(true);
  loop.waitMs(3500);
  EXPECT_EQ(ticks, (std::vector<int64_t>{4000, 5000, 6000}));

  timer1().setEnabled(false);
  loop.waitMs(5000);
  EXPECT_EQ(ticks.size(), 3u);
}

TEST_F(TimerControl, EnablingOrChangingTheIntervalRestartsTheCountdown) {
  openTimers();
  timer1().setEnabled(true);
  loop.waitMs(1600);           // tick at 1000
  timer1().setInterval(1000);  // no change: the countdown goes on
  loop.waitMs(500);            // tick at 2000; now 2100
  timer1().setInterval(500);   // restarts: 2600, 3100
  loop.waitMs(1100);           // now 3200
  timer1().setEnabled(false);
  timer1().setEnabled(true);  // restarts: 3700
  loop.waitMs(600);
  EXPECT_EQ(ticks, (std::vector<int64_t>{1000, 2000, 2600, 3100, 3700}));
}

TEST_F(TimerControl, IntervalZeroGivesNoTicksAndOutOfRangeRaises380) {
  openTimers();
  timer1().setEnabled(true);
  timer1().setInterval(0);
  loop.waitMs(70000);
  EXPECT_TRUE(ticks.empty());
  // The accepted range is 0 to 65535; a rejected value leaves the interval at 0.
  EXPECT_EQ(controlErrorNumber([&] { timer1().setInterval(65536); }), err::kInvalidPropertyValue);
  EXPECT_EQ(controlErrorNumber([&] { timer1().setInterval(-1); }), err::kInvalidPropertyValue);
  EXPECT_EQ(timer1().interval(), 0);
  // Set at 70000, a wait of exactly 65535 ms ends on the first tick at 135535, so a tick due at
  // the wait's end is counted and 65535 itself is accepted.
  timer1().setInterval(65535);
  loop.waitMs(65535);
  EXPECT_EQ(ticks.size(), 1u);
}

TEST_F(TimerControl, NoTickWhileItsOwnHandlerRunsAndOverdueTicksMerge) {
  openTimers();
  int depth = 0, deepest = 0, nestedFastTicks = 0;
  // depth is 1 only inside the first Timer1 handler, so this counts just the Timer2 ticks that run
  // during its nested wait.
  form->on("Timer2_Timer", [&] { nestedFastTicks += depth; });
  form->on("Timer1_Timer", [&] {
    ticks.push_back(loop.nowMs());
    deepest = std::max(deepest, ++depth);
    if (ticks.size() == 1) loop.waitMs(2500);  // a nested loop, as a message box runs
    --depth;
  });
  timer1().setEnabled(true);
  // The wait ends at 4000 and ticks at a wait's end count, so the absence of 4000 below shows that
  // the merged tick at 3500 does not keep the 1000 ms grid.
  loop.waitMs(4000);
  // deepest stays 1: Timer1 never entered its own handler again during the nested wait.
  EXPECT_EQ(deepest, 1);
  // The ticks due at 2000 and 3000 fell inside the first handler and merge into one.
  EXPECT_EQ(ticks, (std::vector<int64_t>{1000, 3500}));
  EXPECT_EQ(nestedFastTicks, 8);  // other timers tick inside the nested loop: 1200 .. 3300
}

TEST_F(TimerControl, UnloadFromItsOwnTickRemovesItAndReloadStartsFromTheDesign) {
  openTimers();
  form->on("Timer1_Timer", [&] {
    ticks.push_back(loop.nowMs());
    // Unloading inside the tick removes both timers of the form.
    form->unload();
  });
  timer1().setEnabled(true);
  loop.waitMs(5000);
  EXPECT_EQ(ticks, (std::vector<int64_t>{1000}));
  loop.clearRecord();
  loop.waitMs(5000);
  EXPECT_TRUE(loop.record().empty());  // Timer2 went with the form too

  // load restores the design, Timer1 disabled; enabled at 10000, after the two waits, it first
  // ticks at 11000.
  form->load();
  EXPECT_FALSE(timer1().enabled());
  timer1().setEnabled(true);
  loop.waitMs(1000);
  EXPECT_EQ(ticks, (std::vector<int64_t>{1000, 11000}));
}

TEST_F(TimerControl, DestroyingALoadedFormStopsItsTicks) {
  openTimers();
  timer1().setEnabled(true);
  // Destroying the form without an unload still takes its timers off the loop.
  form.reset();
  loop.waitMs(5000);
  EXPECT_TRUE(loop.record().empty());
}

// --- Check box ---

class CheckBoxControl : public SimpleControls {
 protected:
  // A 600 × 600 box whose Click records the value already set, shown so that it takes mouse input.
  CheckBox& openBox(int16_t value) {
    open({ControlDesign{Kind::CheckBox, "Docked", -1, "", 0, 0, 600, 600}.with("Value", value)});
    form->on("Docked_Click", [this] { clicks.push_back(box().value()); });
    show();
    return box();
  }
  CheckBox& box() { return form->control<CheckBox>("Docked"); }
  std::vector<int16_t> clicks;  // the value each Click saw
};

TEST_F(CheckBoxControl, UserClickSetsTheNextValueBeforeClick) {
  // A user click moves 0 to 1 and both 1 and 2 to 0; each case opens a new form.
  const struct { int16_t before, after; } cases[] = {{0, 1}, {1, 0}, {2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    clicks.clear();
    input::click(openBox(c.before), 100, 100);
    EXPECT_EQ(box().value(), c.after);
    EXPECT_EQ(clicks, (std::vector<int16_t>{c.after}));
  }
}

TEST_F(CheckBoxControl, QuickSecondClickIsAnotherClick) {
  // Both clicks of a double click advance the value, 0 to 1 and back to 0, each with its own
  // Click.
  input::doubleClick(openBox(0), 100, 100);
  EXPECT_EQ(box().value(), 0);
  EXPECT_EQ(clicks, (std::vector<int16_t>{1, 0}));
}

TEST_F(CheckBoxControl, CodeSetRaisesClickOnlyWhenTheValueChanges) {
  CheckBox& b = openBox(0);
  // Code assignments raise Click only on a change: 0 to 0 and 1 to 1 raise nothing, leaving two
  // Clicks, for 1 and 2.
  b.setValue(0);
  EXPECT_TRUE(clicks.empty());
  b.setValue(1);
  b.setValue(1);
  b.setValue(2);
  EXPECT_EQ(clicks, (std::vector<int16_t>{1, 2}));
  // Values outside 0 to 2 raise and leave the value at 2.
  EXPECT_EQ(controlErrorNumber([&] { b.setValue(3); }), err::kInvalidPropertyValue);
  EXPECT_EQ(controlErrorNumber([&] { b.setValue(-1); }), err::kInvalidPropertyValue);
  EXPECT_EQ(b.value(), 2);
}

// The dock-state procedure sets the box before its flag; the box's Click calls the procedure
// again, which must find the value already held and stop.
TEST_F(CheckBoxControl, NestedAssignmentInsideClickReachesAFixedPoint) {
  CheckBox& b = openBox(0);
  int16_t flag = 0;
  int calls = 0;
  std::function<void(int16_t)> setDockState = [&](int16_t v) {
    ++calls;
    b.setValue(v);
    flag = v;
  };
  form->on("Docked_Click", [&] {
    clicks.push_back(b.value());
    setDockState(b.value());
  });
  // setDockState(1) sets 1, whose Click calls setDockState(1) again; that set finds 1 already held
  // and raises nothing, so there are two calls and one Click.
  setDockState(1);
  EXPECT_EQ(clicks, (std::vector<int16_t>{1}));
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(flag, 1);

  // A handler that assigns a different value raises a nested Click.
  clicks.clear();
  // A second on for the same event replaces the first handler.
  form->on("Docked_Click", [&] {
    clicks.push_back(b.value());
    if (b.value() == 0) b.setValue(2);
  });
  // From 1, setting 0 raises a Click that sets 2, which raises a nested Click seeing 2; that one
  // assigns nothing and the chain stops.
  b.setValue(0);
  EXPECT_EQ(clicks, (std::vector<int16_t>{0, 2}));
  EXPECT_EQ(b.value(), 2);
}

TEST_F(CheckBoxControl, GraphicalBoxShowsItsDownPictureWhileChecked) {
  open({ControlDesign{Kind::CheckBox, "Docked"}.with("Style", 1)});
  form->load();
  CheckBox& b = box();
  const Picture floating = makePicture(24, 24, {}), docked = makePicture(24, 24, {});
  b.setPicture(floating);
  b.setDownPicture(docked);
  EXPECT_TRUE(b.graphical());
  // Style 1 makes the box graphical: it shows Picture while unchecked and DownPicture once Value
  // is 1.
  EXPECT_EQ(b.shownPicture(), floating);
  b.setValue(1);
  EXPECT_EQ(b.shownPicture(), docked);
}

// --- Option button ---

class OptionButtonControl : public SimpleControls {
 protected:
  // Two frames with a group each, and a group on the form itself.
  void openGroups() {
    // Each option is 400 × 400 inside the named container, an empty name meaning the form itself.
    auto option = [](const char* name, const char* in, int32_t left, bool value) {
      return ControlDesign{Kind::OptionButton, name, -1, in, left, 0, 400, 400}.with("Value",
                                                                                     value);
    };
    // Props holds three options and Other two, each group's first option starting True; Top, alone
    // on the form, is True too.
    open({{Kind::Frame, "Props", -1, "", 0, 0, 3000, 1000},
          {Kind::Frame, "Other", -1, "", 0, 2000, 3000, 1000},
          option("Map_custom", "Props", 0, true),
          option("Map_SameScale", "Props", 500, false),
          option("map_samezoom", "Props", 1000, false),
          option("Left", "Other", 0, true),
          option("Right", "Other", 500, false),
          option("Top", "", 4000, true)});
    // Top gets no recorder, so its Click never appears in events.
    for (const char* name : {"Map_custom", "Map_SameScale", "map_samezoom", "Left", "Right"})
      record(std::string(name) + "_Click");
    show();
  }
  OptionButton& opt(const char* name) { return form->control<OptionButton>(name); }
  // One digit per option in a fixed order: the three in Props, the two in Other, then Top.
  std::string values() {
    std::string s;
    for (const char* name : {"Map_custom", "Map_SameScale", "map_samezoom", "Left", "Right", "Top"})
      s += opt(name).value() ? '1' : '0';
    return s;
  }
};

TEST_F(OptionButtonControl, UserClickSelectsWithinItsContainerAndAlwaysRaisesClick) {
  openGroups();
  // Clicking Map_SameScale clears Map_custom in Props only; Other and Top keep theirs, giving
  // 010101.
  input::click(opt("Map_SameScale"), 10, 10);
  EXPECT_EQ(values(), "010101");
  input::click(opt("Right"), 10, 10);
  EXPECT_EQ(values(), "010011");
  // After the wait the next click on Right is a plain click; Right is already True yet raises
  // Click again.
  loop.waitMs(1000);  // not a double click
  input::click(opt("Right"), 10, 10);
  EXPECT_EQ(values(), "010011");
  EXPECT_EQ(events, (Events{"Map_SameScale_Click", "Right_Click", "Right_Click"}));
}

TEST_F(OptionButtonControl, CodeSetTrueFromFalseClearsTheGroupAndRaisesClick) {
  openGroups();
  // Click handlers see the group already settled.
  form->on("map_samezoom_Click", [&] { events.push_back("samezoom sees " + values()); });
  opt("map_samezoom").setValue(true);
  // Map_custom was cleared before the Click ran, which therefore saw 001101.
  EXPECT_EQ(values(), "001101");
  opt("map_samezoom").setValue(true);  // already True
  opt("Map_custom").setValue(false);   // already False
  // True to False clears only this option and raises no Click, leaving Props with none set.
  opt("map_samezoom").setValue(false);
  EXPECT_EQ(values(), "000101");
  EXPECT_EQ(events, (Events{"samezoom sees 001101"}));
}

TEST_F(OptionButtonControl, ArrayDoubleClickGivesClickThenDblClickWithIndex) {
  std::vector<ControlDesign> picker;
  for (int16_t i = 0; i < 3; ++i)
    picker.push_back({Kind::OptionButton, "LabOrient", i, "", 120 + 600 * i, 120, 495, 495});
  open(picker);
  for (const char* e : {"LabOrient_Click", "LabOrient_DblClick", "LabOrient_KeyPress"}) record(e);
  show();
  OptionButton& one = form->control<OptionButton>("LabOrient", 1);
  input::doubleClick(one, 100, 100);
  input::key(one, 'A');
  // Array events carry the index first; KeyPress then carries the character, 97 for the A key
  // pressed without Shift.
  EXPECT_EQ(events,
            (Events{"LabOrient_Click 1", "LabOrient_DblClick 1", "LabOrient_KeyPress 1 97"}));
  EXPECT_TRUE(one.value());
  EXPECT_FALSE(form->control<OptionButton>("LabOrient", 0).value());
}

// --- Text box ---

class TextBoxControl : public SimpleControls {
 protected:
  TextBox& openBox(bool multiLine = false, bool locked = false) {
    open({ControlDesign{Kind::TextBox, "ecell", -1, "", 0, 0, 2000, 300}
              .with("MultiLine", multiLine)
              .with("Locked", locked)});
    // KeyDown records the key code and the text before the key takes effect; Change records the
    // text after.
    form->on("ecell_KeyDown", [this](EventArgs& a) {
      events.push_back("KeyDown " + a[0].toString() + " on '" + box().text() + "'");
    });
    form->on("ecell_Change", [this] { events.push_back("Change '" + box().text() + "'"); });
    show();
    return box();
  }
  TextBox& box() { return form->control<TextBox>("ecell"); }
};

TEST_F(TextBoxControl, TypingReplacesTheSelectionAfterKeyDownThenRaisesChange) {
  TextBox& t = openBox();
  t.setText("abcdef");
  t.setSelStart(1);
  t.setSelLength(3);
  events.clear();
  // Typing X over "bcd" (start 1, length 3) gives "aXef" with the caret after X at 2, while
  // KeyDown still saw "abcdef".
  input::type(t, "X");
  EXPECT_EQ(t.text(), "aXef");
  EXPECT_EQ(t.selStart(), 2);
  EXPECT_EQ(t.selLength(), 0);
  EXPECT_EQ(events, (Events{"KeyDown 88 on 'abcdef'", "Change 'aXef'"}));
  input::type(t, "y");
  EXPECT_EQ(t.text(), "aXyef");
}

// Text goes in as it is typed: the characters whose codes are also navigation keys' ("%" Left,
// "$" Home, "&" Up, "#" End, "(" Down, "'" Right, "-" Insert, "." Delete) and the Windows-1252
// characters above 127 are characters, each KeyDown the code of the key that types it, never a
// navigation key's. A character of another script goes in too, its KeyPress its code point and
// its KeyDown the key of a character without a key (231); a byte that starts no UTF-8
// character, and a C1 control, type nothing.
TEST_F(TextBoxControl, TypedTextGoesInAsTyped) {
  struct Case {
    const char* typed;
    const char* after;  // typed after "A"
    bool typeable;
  } cases[] = {
      {"1%2", "A1%2", true},
      {"\xc3\xa9XY", "A\xc3\xa9XY", true},  // éXY
      {"%layername%", "A%layername%", true},
      {"Z\xc3\xbcrich", "AZ\xc3\xbcrich", true},  // Zürich
      {"O'Brien (north)", "AO'Brien (north)", true},
      {"$&#(.-'", "A$&#(.-'", true},
      {"\xe2\x82\xac\xc3\xbf!?", "A\xe2\x82\xac\xc3\xbf!?", true},  // €ÿ!?
      {"x\xe6\x97\xa5y", "Ax\xe6\x97\xa5y", true},                    // x日y
      {"\xc5\x81\xc3\xb3" "d\xc5\xba \xce\xa9mega", "A\xc5\x81\xc3\xb3" "d\xc5\xba \xce\xa9mega", true},  // Łódź Ωmega
      {"\xd0\x96\xf0\x9f\x8c\x8d", "A\xd0\x96\xf0\x9f\x8c\x8d", true},  // Ж and one beyond the basic plane
      {"a\xff" "b", "Aab", false},                                         // a byte that starts no character
      {"a\xc2\x85" "b", "Aab", false},                                    // the C1 control NEL
  };
  TextBox& t = openBox();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    t.setText("A");
    t.setSelStart(1);
    events.clear();
    // Each case starts with the caret after "A", so the typed text must follow it.
    input::type(t, c.typed);
    EXPECT_EQ(t.text(), c.after);
    EXPECT_EQ(input::typeable(c.typed), c.typeable);
    for (const std::string& e : events) {
      if (!e.starts_with("KeyDown ")) continue;
      // substr(8) skips "KeyDown ", so stoi reads the code that leads the rest.
      const int code = std::stoi(e.substr(8));
      EXPECT_FALSE(code >= 33 && code <= 46) << e;
    }
  }
  // Shift is held for the characters a shifted key types.
  EXPECT_EQ(input::keyOfCharacter('%').keyCode, '5');
  EXPECT_TRUE(input::keyOfCharacter('%').shifted);
  EXPECT_EQ(input::keyOfCharacter('\'').keyCode, 222);
  EXPECT_FALSE(input::keyOfCharacter('\'').shifted);
  EXPECT_EQ(input::keyOfCharacter('.').keyCode, 190);
  EXPECT_EQ(input::keyOfCharacter(0xFC).keyCode, 0xFC);
  // What KeyPress carries for each: a Windows-1252 code, else the code point.
  record("ecell_KeyPress");
  t.setText("A");
  t.setSelStart(1);
  events.clear();
  // € has a Windows-1252 code, so its KeyDown and KeyPress are both 128; Ł has none, so its
  // KeyDown is 231 and its KeyPress its code point, 321.
  input::type(t, "\xe2\x82\xac\xc5\x81");  // €Ł
  EXPECT_EQ(events, (Events{"KeyDown 128 on 'A'", "ecell_KeyPress 128", "Change 'A\xe2\x82\xac'",
                            "KeyDown 231 on 'A\xe2\x82\xac'", "ecell_KeyPress 321",
                            "Change 'A\xe2\x82\xac\xc5\x81'"}));
}

TEST_F(TextBoxControl, KeyPressHandlerCanSwallowOrReplaceTheCharacter) {
  TextBox& t = openBox();
  // A KeyPress handler may change its argument: 0 drops the character and another code inserts
  // that one instead, so "xaxb" leaves "Ab".
  form->on("ecell_KeyPress", [](EventArgs& a) {
    if (a[0].toInteger() == 'x') a[0] = Variant(int16_t{0});
    if (a[0].toInteger() == 'a') a[0] = Variant(int16_t{'A'});
  });
  input::type(t, "xaxb");
  EXPECT_EQ(t.text(), "Ab");
}

// Locked keeps the text, Backspace and Enter included, yet KeyDown and KeyPress still fire and no
// Change is raised.
TEST_F(TextBoxControl, LockedBoxRaisesItsKeysButKeepsItsText) {
  TextBox& t = openBox(true, true);
  record("ecell_KeyPress");
  t.setText("page");
  events.clear();
  input::type(t, "a");
  input::key(t, 8);
  input::key(t, 13);
  EXPECT_EQ(t.text(), "page");
  EXPECT_EQ(events, (Events{"KeyDown 65 on 'page'", "ecell_KeyPress 97", "KeyDown 8 on 'page'",
                            "ecell_KeyPress 8", "KeyDown 13 on 'page'", "ecell_KeyPress 13"}));
}

// The caret keys and Delete, from "abcde" with the caret or selection given; Shift is 1.
TEST_F(TextBoxControl, CaretKeysAndDeleteEditLikeAnyTextBox) {
  // Each row gives the starting SelStart and SelLength, the key code and Shift, then the expected
  // text, SelStart and SelLength; 37, 39, 36, 35 and 46 are Left, Right, Home, End and Delete.
  const struct {
    const char* what;
    int32_t selStart, selLength;
    int16_t key, shift;
    const char* after;
    int32_t caret, selected;
  } cases[] = {
      {"left", 2, 0, 37, 0, "abcde", 1, 0},
      {"left at the start", 0, 0, 37, 0, "abcde", 0, 0},
      {"left over a selection", 1, 3, 37, 0, "abcde", 1, 0},
      {"right", 2, 0, 39, 0, "abcde", 3, 0},
      {"right at the end", 5, 0, 39, 0, "abcde", 5, 0},
      {"right over a selection", 1, 3, 39, 0, "abcde", 4, 0},
      {"home", 3, 0, 36, 0, "abcde", 0, 0},
      {"end", 1, 0, 35, 0, "abcde", 5, 0},
      {"shift home", 3, 0, 36, 1, "abcde", 0, 3},
      {"shift end", 1, 0, 35, 1, "abcde", 1, 4},
      {"delete", 1, 0, 46, 0, "acde", 1, 0},
      {"delete at the end", 5, 0, 46, 0, "abcde", 5, 0},
      {"delete a selection", 1, 3, 46, 0, "ae", 1, 0},
      {"shift left", 3, 0, 37, 1, "abcde", 2, 1},
      {"shift right", 3, 0, 39, 1, "abcde", 3, 1},
      {"shift right grows a selection", 1, 2, 39, 1, "abcde", 1, 3},
      {"shift left shrinks a selection", 1, 2, 37, 1, "abcde", 1, 1},
      {"shift left at the start", 0, 0, 37, 1, "abcde", 0, 0},
      {"shift home keeps the anchor", 2, 2, 36, 1, "abcde", 0, 2},
  };
  TextBox& t = openBox();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    t.setText("abcde");
    t.setSelStart(c.selStart);
    t.setSelLength(c.selLength);
    input::specialKey(t, c.key, c.shift);
    EXPECT_EQ(t.text(), c.after);
    EXPECT_EQ(t.selStart(), c.caret);
    EXPECT_EQ(t.selLength(), c.selected);
  }
  // A locked box keeps its text.
  TextBox& locked = openBox(false, true);
  locked.setText("page");
  input::specialKey(locked, 46);
  EXPECT_EQ(locked.text(), "page");
}

// Shift moves the caret and keeps the anchor, whichever end of the selection the caret is at.
TEST_F(TextBoxControl, ShiftWithTheCaretKeysSelectsFromTheAnchor) {
  TextBox& t = openBox();
  t.setText("abcdef");
  t.setSelStart(4);
  // From the caret at 4, three Shift+Left keep the anchor at 4 and select 1 to 4, "bcd", with the
  // caret at the start; Shift+Right then moves that end to 2, leaving "cd".
  for (int i = 0; i < 3; ++i) input::specialKey(t, 37, kShiftMask);
  EXPECT_EQ(t.selText(), "bcd");
  EXPECT_TRUE(t.caretAtStart());
  input::specialKey(t, 39, kShiftMask);
  EXPECT_EQ(t.selText(), "cd");
  input::specialKey(t, 35, kShiftMask);  // End: from the anchor to the end
  EXPECT_EQ(t.selText(), "ef");
  EXPECT_FALSE(t.caretAtStart());
  // Typing replaces the selected "ef", so the text becomes "abcdX".
  input::type(t, "X");
  EXPECT_EQ(t.text(), "abcdX");
}

// Ctrl with a letter types its control character, which a text box does not insert; Ctrl+A
// selects the whole text.
TEST_F(TextBoxControl, CtrlChordsTypeNothingAndCtrlASelectsAll) {
  TextBox& t = openBox();
  t.setText("abcdef");
  t.setSelStart(1);
  events.clear();
  // None of these chords edits the text, Ctrl+V and Ctrl+Z included.
  for (int16_t k : {'B', 'C', 'V', 'Z', '1'}) input::key(t, k, kCtrlMask);
  EXPECT_EQ(t.text(), "abcdef");
  input::key(t, 'A', kCtrlMask);
  EXPECT_EQ(t.text(), "abcdef");
  EXPECT_EQ(t.selText(), "abcdef");
  // With everything selected, typing Q replaces the whole text.
  input::type(t, "Q");
  EXPECT_EQ(t.text(), "Q");
}

TEST_F(TextBoxControl, BackspaceDeletesTheSelectionOrTheCharacterBeforeTheCaret) {
  const struct {
    int32_t selStart, selLength;
    const char* after;
    int32_t caret;
  } cases[] = {{3, 0, "abde", 2}, {1, 2, "ade", 1}, {0, 0, "abcde", 0}, {5, 0, "abcd", 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    // Each case opens a new form, so no selection or events carry over.
    TextBox& t = openBox();
    t.setText("abcde");
    t.setSelStart(c.selStart);
    t.setSelLength(c.selLength);
    events.clear();
    input::key(t, 8);
    EXPECT_EQ(t.text(), c.after);
    EXPECT_EQ(t.selStart(), c.caret);
    EXPECT_EQ(events.size(), t.text() == "abcde" ? 1u : 2u);  // Change only on an edit
  }
}

TEST_F(TextBoxControl, TabEnterAndEscReachKeyDownAndEditNothingOnOneLine) {
  TextBox& t = openBox();
  t.setText("Roads");
  t.setSelStart(5);
  events.clear();
  // On one line Tab, Enter and Esc raise KeyDown and insert nothing.
  for (int16_t k : {9, 13, 27}) input::key(t, k);
  EXPECT_EQ(t.text(), "Roads");
  EXPECT_EQ(events,
            (Events{"KeyDown 9 on 'Roads'", "KeyDown 13 on 'Roads'", "KeyDown 27 on 'Roads'"}));

  TextBox& m = openBox(true);
  input::type(m, "a");
  // In a multiline box Enter inserts a CR LF pair between the typed letters.
  input::key(m, 13);
  input::type(m, "b");
  EXPECT_EQ(m.text(), "a\r\nb");
}

TEST_F(TextBoxControl, SelectionCountsCharactersOfTheUtf8Text) {
  TextBox& t = openBox();
  t.setText("caf\xC3\xA9 bar");
  t.setSelStart(3);
  // "café bar" is 8 characters though 9 bytes, so from start 3 the length is cut to 5.
  t.setSelLength(50);  // cut at the end
  EXPECT_EQ(t.selLength(), 5);
  t.setSelLength(1);
  EXPECT_EQ(t.selText(), "\xC3\xA9");
  input::type(t, "e");
  EXPECT_EQ(t.text(), "cafe bar");
  int32_t eAcute = 0xE9;  // the ANSI code a display passes for a typed e acute
  // onKeyPress takes a Windows-1252 code and inserts its UTF-8 form at the caret, which moves from
  // 4 to 5.
  t.onKeyPress(eAcute);
  EXPECT_EQ(t.text(), "cafe\xC3\xA9 bar");
  EXPECT_EQ(t.selStart(), 5);
  int32_t omega = 0x3A9;  // the code point a display passes for a character cp1252 lacks
  // A code above 255 is taken as a code point; it goes in as two bytes and the caret moves one
  // character, to 6.
  t.onKeyPress(omega);
  EXPECT_EQ(t.text(), "cafe\xC3\xA9\xCE\xA9 bar");
  EXPECT_EQ(t.selStart(), 6);
}

TEST_F(TextBoxControl, CodeSetsTextWithChangeOnlyWhenItDiffersAndTheCaretAtTheStart) {
  TextBox& t = openBox();
  t.setText("Roads");
  // A start past the end is cut to the text's length, 5.
  t.setSelStart(99);
  EXPECT_EQ(t.selStart(), 5);
  // Setting the same text raises no Change but still moves the caret to 0.
  t.setText("Roads");
  EXPECT_EQ(t.selStart(), 0);
  t.setText("");
  EXPECT_EQ(events, (Events{"Change 'Roads'", "Change ''"}));
  EXPECT_EQ(controlErrorNumber([&] { t.setSelStart(-1); }), err::kInvalidPropertyValue);
  EXPECT_EQ(controlErrorNumber([&] { t.setSelLength(-1); }), err::kInvalidPropertyValue);
}

// --- Combo box ---

class ComboBoxControl : public SimpleControls {
 protected:
  ComboBox& openList() {
    // The text box gives the combo box somewhere to lose focus to.
    open({{Kind::ComboBox, "EditList", -1, "", 0, 0, 2000, 300},
          {Kind::TextBox, "ecell", -1, "", 0, 400, 2000, 300}});
    for (const char* e : {"EditList_Click", "EditList_KeyDown", "EditList_LostFocus"}) record(e);
    show();
    ComboBox& c = form->control<ComboBox>("EditList");
    for (const char* item : {"Roads", "Rivers", "Towns"}) c.addItem(item);
    return c;
  }
};

TEST_F(ComboBoxControl, ListIndexPicksTheTextAndCodeChangesRaiseClick) {
  ComboBox& c = openList();
  EXPECT_EQ(c.listCount(), 3);
  EXPECT_EQ(c.list(1), "Rivers");
  // An index past the last item gives an empty string, not an error.
  EXPECT_EQ(c.list(3), "");
  EXPECT_EQ(c.listIndex(), -1);
  EXPECT_EQ(c.text(), "");
  c.setListIndex(2);
  EXPECT_EQ(c.text(), "Towns");
  // Setting the index it already has raises no Click; the two recorded Clicks come from 2 and
  // later -1.
  c.setListIndex(2);
  // Accepted indexes are -1 to listCount minus 1; -1 selects nothing and empties the text.
  EXPECT_EQ(controlErrorNumber([&] { c.setListIndex(3); }), err::kInvalidPropertyValue);
  EXPECT_EQ(controlErrorNumber([&] { c.setListIndex(-2); }), err::kInvalidPropertyValue);
  EXPECT_EQ(c.listIndex(), 2);
  c.setListIndex(-1);
  EXPECT_EQ(c.text(), "");
  EXPECT_EQ(events, (Events{"EditList_Click", "EditList_Click"}));
}

TEST_F(ComboBoxControl, UserPickRaisesClickEvenForThePickedEntry) {
  ComboBox& c = openList();
  // This replaces the recorder for EditList_Click, so only these lines appear.
  form->on("EditList_Click", [&] { events.push_back("Click " + c.text()); });
  c.userPick(0);
  // A user pick raises Click even when that entry is already picked.
  c.userPick(0);
  EXPECT_EQ(events, (Events{"Click Roads", "Click Roads"}));
  // clear empties the list and resets the index to -1 and the text to empty.
  c.clear();
  EXPECT_EQ(c.listCount(), 0);
  EXPECT_EQ(c.listIndex(), -1);
  EXPECT_EQ(c.text(), "");
}

TEST_F(ComboBoxControl, KeysRaiseKeyDownAndLeavingRaisesLostFocus) {
  ComboBox& c = openList();
  c.setFocus();
  input::key(c, 13);
  form->control<TextBox>("ecell").setFocus();
  // KeyDown carries the key code and a Shift state of 0; moving focus to the text box raises
  // LostFocus.
  EXPECT_EQ(events, (Events{"EditList_KeyDown 13 0", "EditList_LostFocus"}));
}

// --- Command button ---

class CommandButtonControl : public SimpleControls {
 protected:
  CommandButton& openButton() {
    // A 360 × 360 button, focused so that keys reach it.
    open({{Kind::CommandButton, "RedrawNOW", -1, "", 0, 0, 360, 360}});
    record("RedrawNOW_Click");
    show();
    CommandButton& b = form->control<CommandButton>("RedrawNOW");
    b.setFocus();
    return b;
  }
};

TEST_F(CommandButtonControl, SpaceAndEnterClickTheFocusedButton) {
  const struct {
    int16_t key;
    bool clicks;
  } cases[] = {{32, true}, {13, true}, {'A', false}, {27, false}, {9, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    events.clear();
    // openButton opens a new form for each case.
    input::key(openButton(), c.key);
    EXPECT_EQ(events.size(), c.clicks ? 1u : 0u);
  }
}

TEST_F(CommandButtonControl, EveryLeftClickOfAQuickPairClicks) {
  CommandButton& b = openButton();
  // Each left click of the double click raises Click and the right click raises none, giving 2;
  // once disabled neither a click nor Space adds one.
  input::doubleClick(b, 50, 50);
  input::press(b, kRightButton, 0, 50, 50);
  input::release(b, kRightButton, 0, 50, 50);
  EXPECT_EQ(events.size(), 2u);
  b.setEnabled(false);
  input::click(b, 50, 50);
  input::key(b, 32);
  EXPECT_EQ(events.size(), 2u);
}

// --- Rich-text box ---

struct RtfCase {
  const char* name;
  const char* rtf;
  const char* text;
};

class RtfPlainText : public testing::TestWithParam<RtfCase> {};

TEST_P(RtfPlainText, KeepsTheTextOnly) {
  // The cases expect par and line to become CR LF and tab a tab, while control words, their
  // numeric parameters, font and colour tables and {\* } groups are dropped.
  EXPECT_EQ(rtfPlainText(GetParam().rtf), GetParam().text);
}

// Each case's name becomes its test name; raw line breaks in the RTF source are not text, so
// "one", CR LF, "two" becomes "onetwo".
INSTANTIATE_TEST_SUITE_P(
    Pages, RtfPlainText,
    testing::Values(
        RtfCase{"Paragraphs", R"({\rtf1 Release notes\par Version 2.33\par})",
                "Release notes\r\nVersion 2.33\r\n"},
        RtfCase{"TablesSkipped",
                R"({\rtf1\ansi{\fonttbl{\f0\fswiss Arial;}{\f1 Symbol;}})"
                R"({\colortbl ;\red255\green0\blue0;}\f0\fs20 Text})",
                "Text"},
        RtfCase{"FormattingWordsDropped",
                R"({\rtf1 {\b Bold} and \i italic\i0  \ul text\ulnone\cf1 !})",
                "Bold and italic text!"},
        RtfCase{"TabAndLine", "{\\rtf1 a\\tab b\\line c}", "a\tb\r\nc"},
        RtfCase{"AnsiEscapes", R"({\rtf1 caf\'e9 \'80 5\'b0})",
                "caf\xC3\xA9 \xE2\x82\xAC 5\xC2\xB0"},
        RtfCase{"EscapedCharacters", R"({\rtf1 a\\b \{c\}})", "a\\b {c}"},
        RtfCase{"NumericParameters", R"({\rtf1\fi-360\li720 Indented\par\pard Next})",
                "Indented\r\nNext"},
        RtfCase{"FileLineBreaksAreNotText", "{\\rtf1 one\r\ntwo\\par\r\nthree}", "onetwo\r\nthree"},
        RtfCase{"OptionalDestinationsSkipped", R"({\rtf1{\*\generator Writer;}Page})", "Page"}),
    [](const testing::TestParamInfo<RtfCase>& info) { return std::string(info.param.name); });

class RichTextBoxControl : public SimpleControls {
 protected:
  void SetUp() override {
    SimpleControls::SetUp();
    // One directory per test name, removed in TearDown before the shared reset.
    dir = std::filesystem::temp_directory_path() /
          ("simple_controls_" +
           std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    SimpleControls::TearDown();
  }
  std::string write(const char* name, const std::string& rtf) {
    const auto path = dir / name;
    // Opened in binary so the RTF bytes reach the file with no newline translation.
    std::ofstream(path, std::ios::binary) << rtf;
    return path.string();
  }
  std::filesystem::path dir;
};

TEST_F(RichTextBoxControl, MissingOrUnreadableFileRaises53AndKeepsThePage) {
  open({{Kind::RichTextBox, "RichTextBox1", -1, "", 0, 0, 6000, 4000}});
  form->load();
  RichTextBox& r = form->control<RichTextBox>("RichTextBox1");
  const std::string notes = write("orvane release notes.rtf", R"({\rtf1 Release notes\par})");
  r.setFileName(notes);
  EXPECT_EQ(r.text(), "Release notes\r\n");

  // A missing file, a directory and an empty name each raise kFileNotFound and leave FileName and
  // the shown text as they were.
  for (const std::string& bad :
       {(dir / "orvane_missing.rtf").string(), dir.string(), std::string()}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(controlErrorNumber([&] { r.setFileName(bad); }), err::kFileNotFound);
    EXPECT_EQ(r.fileName(), notes);
    EXPECT_EQ(r.text(), "Release notes\r\n");
  }
  // A readable file loads afterwards, so a failed load leaves the box usable.
  r.setFileName(write("orvane_cell.rtf", R"({\rtf1 Cell Clicking})"));
  EXPECT_EQ(r.text(), "Cell Clicking");
}

// --- Image, frame, progress bar ---

TEST_F(SimpleControls, ImageSizeFollowsItsPictureAtFifteenTwipsPerPixel) {
  // A hidden Image, index 0 of an array, 100 × 100 twips at (300, 200).
  open({ControlDesign{Kind::Image, "ToggleStatusPic", 0, "", 300, 200, 100, 100}.hidden()});
  form->load();
  Image& image = form->control<Image>("ToggleStatusPic", 0);
  // 11 × 16 pixels at 15 twips each gives 165 × 240 twips, while the left edge stays at 300.
  image.setPicture(makePicture(11, 16, {}));
  EXPECT_EQ(image.width(), 165);
  EXPECT_EQ(image.height(), 240);
  EXPECT_EQ(image.left(), 300);
  // Removing the picture keeps the last size; an Image has no window of its own.
  image.setPicture(nullptr);
  EXPECT_EQ(image.width(), 165);
  EXPECT_FALSE(image.isWindowed());
}

TEST_F(SimpleControls, WindowedChildOfAFrameLivesInTheFormsWindowOffsetByTheFrame) {
  // A PictureBox at (150, 150) inside a Frame at (600, 300).
  open({{Kind::Frame, "Mapframe", -1, "", 600, 300, 4000, 3000},
        {Kind::PictureBox, "MapInfoFrame", -1, "Mapframe", 150, 150, 1500, 900}});
  show();
  Frame& frame = form->control<Frame>("Mapframe");
  PictureBox& box = form->control<PictureBox>("MapInfoFrame");
  EXPECT_EQ(frame.hWnd(), 0u);
  const os::WindowRecord* rec = os::windowManager().find(box.hWnd());
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->parent, form->hWnd());
  // The frame has no window, so the box's window is a child of the form's, placed at (600+150,
  // 300+150) = (750, 450) twips, that is 50 and 30 pixels; its 1500 × 900 twips are 100 × 60
  // pixels, giving (50, 30, 150, 90).
  EXPECT_EQ(rec->rect, (os::Rect{50, 30, 150, 90}));
  // Moving the frame to (1500, 0) moves the box to (1650, 150) twips, that is (110, 10) pixels,
  // with right 210 and bottom 70.
  frame.move(1500, 0, 4000, 3000);
  EXPECT_EQ(os::windowManager().find(box.hWnd())->rect, (os::Rect{110, 10, 210, 70}));
  EXPECT_TRUE(box.isShown());
  // Hiding the frame hides its windowed child too.
  frame.setVisible(false);
  EXPECT_FALSE(box.isShown());
}

TEST_F(SimpleControls, ProgressBarValueOutsideItsRangeRaises380) {
  open({{Kind::ProgressBar, "ProgressBar1"}});
  form->load();
  ProgressBar& p = form->control<ProgressBar>("ProgressBar1");
  EXPECT_EQ(p.min(), 0);
  EXPECT_EQ(p.max(), 100);
  // The default range is 0 to 100 and 100 itself is accepted; -1 and 100.5 each raise and keep
  // 100.
  p.setValue(100);
  for (float bad : {-1.0f, 100.5f}) {
    EXPECT_EQ(controlErrorNumber([&] { p.setValue(bad); }), err::kInvalidPropertyValue);
    EXPECT_EQ(p.value(), 100);
  }
  // Lowering Max below the value pulls the value down to 40.
  p.setMax(40);
  EXPECT_EQ(p.value(), 40);
  // A Min equal to Max raises, leaving Min at 0.
  EXPECT_EQ(controlErrorNumber([&] { p.setMin(40); }), err::kInvalidPropertyValue);
  EXPECT_EQ(p.min(), 0);
}

}  // namespace
}  // namespace platform::controls
