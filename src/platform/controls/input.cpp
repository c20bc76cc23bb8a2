// The input router: gating, double clicks, mouse capture and manual drags.
#include "platform/controls/input.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/controls/control.h"
#include "platform/controls/event_loop.h"
#include "platform/controls/form.h"
#include "platform/text.h"

namespace platform::controls::input {
namespace {

struct State {
  Control* captured = nullptr;  // the control that took the press
  int16_t capturedButton = 0;
  bool pressEndsDoubleClick = false;
  bool dragStartedInPress = false;
  Control* dragSource = nullptr;
  // The last left press, for double clicks.
  Control* lastPressControl = nullptr;
  int64_t lastPressTime = -1'000'000;
  int32_t lastPressX = 0, lastPressY = 0;
  // Where the pointer was last seen.
  Control* pointerControl = nullptr;
  int32_t pointerX = 0, pointerY = 0;
  // The button whose press ended a modal form by a click elsewhere: its release belongs to
  // the click that acts once the form's wait is over.
  int16_t releaseTaken = 0;
};

State& state() {
  static State s;
  return s;
}

// Coordinates of a point of `from` in the client twips of `to` (same form).
void translate(const Control& from, const Control& to, int32_t& x, int32_t& y) {
  x += from.formX() - to.formX();
  y += from.formY() - to.formY();
}

void drop(Control& target, int32_t x, int32_t y) {
  State& s = state();
  Control* source = s.dragSource;
  s.dragSource = nullptr;
  if (source && target.takesInput()) target.onDragDrop(*source, x, y);
}

}  // namespace

Form* editingForm(const Form* except) {
  const std::vector<Form*>& stack = Forms::modalStack();
  if (stack.empty()) return nullptr;
  Form* modal = stack.back();
  if (modal == except || !modal->loaded() || !modal->hasHandler("Form_ClickElsewhere"))
    return nullptr;
  return modal;
}

namespace {

// A press on a window that the innermost modal form holds back, when that form ends by a
// click elsewhere: once it has closed, the press and its release act on the control, after the
// form's wait is over. True when the press was taken that way.
bool endModalFormFirst(Control& target, int16_t button, int16_t shift, int32_t x, int32_t y) {
  Form* form = &target.form();
  if (!editingForm(form)) return false;
  // The release of this press belongs to the click that acts once the wait is over.
  state().releaseTaken = button;
  Control* control = &target;
  return endEditingFormFirst(form, "the click", [form, control, button, shift, x, y] {
    if (!form->loaded()) return;
    press(*control, button, shift, x, y);
    release(*control, button, shift, x, y);
  });
}

}  // namespace

bool endEditingFormFirst(const Form* except, std::string_view what, std::function<void()> then) {
  Form* modal = editingForm(except);
  if (!modal) return false;
  // A form already closed whose wait has not yet ended is told nothing again.
  if (modal->visible()) {
    EventArgs none;
    modal->raise("Form_ClickElsewhere", none);
    if (modal->loaded() && modal->visible()) return true;
  }
  eventLoop().post(std::string(what) + " that ended " + modal->name(), std::move(then));
  return true;
}

void press(Control& target, int16_t button, int16_t shift, int32_t x, int32_t y) {
  State& s = state();
  s.pointerControl = &target, s.pointerX = x, s.pointerY = y;
  s.releaseTaken = 0;
  if (!target.takesInput()) {
    endModalFormFirst(target, button, shift, x, y);
    return;
  }
  const int64_t now = eventLoop().nowMs();
  const bool isDouble = button == kLeftButton && s.lastPressControl == &target &&
                        now - s.lastPressTime <= kDoubleClickMs &&
                        std::abs(x - s.lastPressX) <= kDoubleClickTwips &&
                        std::abs(y - s.lastPressY) <= kDoubleClickTwips &&
                        target.sameClickTarget(s.lastPressX, s.lastPressY, x, y);
  s.captured = &target;
  s.capturedButton = button;
  s.pressEndsDoubleClick = isDouble;
  if (button == kLeftButton) {
    // A third press starts a new pair.
    s.lastPressControl = isDouble ? nullptr : &target;
    s.lastPressTime = now, s.lastPressX = x, s.lastPressY = y;
  } else {
    // A double click is two presses of one button: another button's press breaks the pair.
    s.lastPressControl = nullptr;
  }
  Control* before = s.dragSource;
  if (isDouble)
    target.onDblClick(shift, x, y);
  else
    target.onMouseDown(button, shift, x, y);
  s.dragStartedInPress = s.dragSource && s.dragSource != before;
}

void moveTo(Control& target, int16_t button, int16_t shift, int32_t x, int32_t y) {
  State& s = state();
  s.pointerControl = &target, s.pointerX = x, s.pointerY = y;
  if (s.dragSource) {
    if (target.takesInput()) target.onDragOver(*s.dragSource, x, y, 2);
    return;
  }
  Control* receiver = s.captured ? s.captured : &target;
  if (!receiver->takesInput()) return;
  if (receiver != &target) translate(target, *receiver, x, y);
  receiver->onMouseMove(button, shift, x, y);
}

void release(Control& target, int16_t button, int16_t shift, int32_t x, int32_t y) {
  State& s = state();
  s.pointerControl = &target, s.pointerX = x, s.pointerY = y;
  if (s.releaseTaken == button && !s.captured && !s.dragSource) {
    s.releaseTaken = 0;
    return;
  }
  Control* receiver = s.captured;
  const bool endsDouble = s.pressEndsDoubleClick;
  s.captured = nullptr;
  s.pressEndsDoubleClick = false;
  if (s.dragSource) {
    // A drag owns the mouse: the source gets no MouseUp or Click.
    s.dragStartedInPress = false;
    drop(target, x, y);
    return;
  }
  if (!receiver) receiver = &target;
  if (!receiver->takesInput()) return;
  if (receiver != &target) translate(target, *receiver, x, y);
  receiver->onMouseUp(button, shift, x, y, endsDouble);
}

void click(Control& target, int32_t x, int32_t y, int16_t shift) {
  press(target, kLeftButton, shift, x, y);
  release(target, kLeftButton, shift, x, y);
}

void doubleClick(Control& target, int32_t x, int32_t y) {
  click(target, x, y);
  click(target, x, y);
}

namespace {

// A negative ascii is derived from the key code once Form_KeyDown has seen it.
void deliverKey(Control& target, int16_t keyCode, int16_t shift, int32_t ascii) {
  if (!target.takesInput()) return;
  Form& form = target.form();
  if (form.keyPreview()) {
    EventArgs args{{Variant(keyCode), Variant(shift)}};
    form.raise("Form_KeyDown", args);
    keyCode = args[0].toInteger();
    if (keyCode == 0) return;
  }
  target.onKeyDown(keyCode, shift);
  if (ascii < 0) {
    ascii = 0;
    if ((shift & (kCtrlMask | kAltMask)) == kCtrlMask) {
      // Ctrl with a letter types its control character (Ctrl+A 1 ... Ctrl+Z 26); with any
      // other key nothing.
      if (keyCode >= 'A' && keyCode <= 'Z') ascii = keyCode - 'A' + 1;
    } else if (keyCode == 8 || keyCode == 13 || keyCode == 27) {
      ascii = keyCode;
    } else if (keyCode >= 32 && keyCode <= 126) {
      ascii = keyCode;
      // Letter key codes are upper case; without Shift they type lower case.
      if (keyCode >= 'A' && keyCode <= 'Z' && !(shift & kShiftMask)) ascii = keyCode + 32;
    }
  }
  if (ascii) {
    if (form.keyPreview()) {
      EventArgs args{{Variant(ascii)}};
      form.raise("Form_KeyPress", args);
      ascii = args[0].toLong();
    }
    if (ascii) target.onKeyPress(ascii);
  }
  target.onKeyUp(keyCode, shift);
  // The context-menu keys open the menu of the current cell or node, as a right click there.
  constexpr int16_t kKeyMenu = 93, kKeyF10 = 121;
  if (keyCode == kKeyMenu || (keyCode == kKeyF10 && shift == kShiftMask)) {
    if (const auto at = target.contextPoint(); at && target.takesInput()) {
      press(target, kRightButton, 0, at->first, at->second);
      // A popup the press opened on the display took the release.
      if (captured() == &target) release(target, kRightButton, 0, at->first, at->second);
    }
  }
}

}  // namespace

void key(Control& target, int16_t keyCode, int16_t shift) {
  deliverKey(target, keyCode, shift, -1);
}

// Arrows and page keys share their codes with punctuation; they type nothing.
void specialKey(Control& target, int16_t keyCode, int16_t shift) {
  deliverKey(target, keyCode, shift, 0);
}

void keyStroke(Control& target, int16_t keyCode, int16_t shift, int32_t keyAscii) {
  deliverKey(target, keyCode, shift, keyAscii < 0 ? 0 : keyAscii);
}

CharacterKey keyOfCharacter(unsigned char c) {
  if (c >= 'a' && c <= 'z') return {static_cast<int16_t>(c - 32), false};
  if (c >= 'A' && c <= 'Z') return {static_cast<int16_t>(c), true};
  if (c >= '0' && c <= '9') return {static_cast<int16_t>(c), false};
  static constexpr std::string_view kShiftedDigits = ")!@#$%^&*(";
  if (const size_t i = kShiftedDigits.find(static_cast<char>(c)); i != std::string_view::npos)
    return {static_cast<int16_t>('0' + i), true};
  // The OEM keys: the character typed without Shift, then with it.
  struct Oem {
    std::string_view chars;
    int16_t keyCode;
  };
  static constexpr Oem kOem[] = {{";:", 186},  {"=+", 187}, {",<", 188}, {"-_", 189},
                                 {".>", 190},  {"/?", 191}, {"`~", 192}, {"[{", 219},
                                 {"\\|", 220}, {"]}", 221}, {"'\"", 222}};
  for (const Oem& o : kOem)
    if (const size_t i = o.chars.find(static_cast<char>(c)); i != std::string_view::npos)
      return {o.keyCode, i == 1};
  return {static_cast<int16_t>(c), false};
}

namespace {

// The characters of UTF-8 text, each as KeyPress carries it (0: nothing to type).
template <typename Each>
void eachTypedCharacter(std::string_view text, Each each) {
  size_t i = 0;
  char32_t cp = 0;
  while (i < text.size()) each(nextCharacter(text, i, cp) ? keyAsciiOf(cp) : 0);
}

}  // namespace

void type(Control& target, std::string_view text) {
  eachTypedCharacter(text, [&target](int32_t c) {
    if (c == 0) return;
    if (c < 32) {
      key(target, static_cast<int16_t>(c), 0);
    } else if (c > 255) {
      keyStroke(target, kKeyPacket, 0, c);
    } else {
      const CharacterKey k = keyOfCharacter(static_cast<unsigned char>(c));
      keyStroke(target, k.keyCode, k.shifted ? kShiftMask : int16_t{0}, c);
    }
  });
}

bool typeable(std::string_view text) {
  bool whole = true;
  eachTypedCharacter(text, [&whole](int32_t c) { whole = whole && c != 0; });
  return whole;
}

void beginDrag(Control& source) { state().dragSource = &source; }

void endDragHere(Control& source) {
  State& s = state();
  if (s.dragSource != &source) return;
  if (s.pointerControl)
    drop(*s.pointerControl, s.pointerX, s.pointerY);
  else
    s.dragSource = nullptr;
}

void cancelDrag() { state().dragSource = nullptr; }

Control* dragSource() { return state().dragSource; }
Control* captured() { return state().captured; }

void dropCapture() {
  State& s = state();
  s.captured = nullptr;
  s.pressEndsDoubleClick = false;
  s.dragStartedInPress = false;
}

void forget(const Control* control) {
  State& s = state();
  if (s.captured == control) s.captured = nullptr;
  if (s.dragSource == control) s.dragSource = nullptr;
  if (s.lastPressControl == control) s.lastPressControl = nullptr;
  if (s.pointerControl == control) s.pointerControl = nullptr;
}

void reset() { state() = State{}; }

}  // namespace platform::controls::input
