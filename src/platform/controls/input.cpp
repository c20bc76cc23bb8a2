// The input router: gating, double clicks, mouse capture and manual drags.
#include "platform/controls/input.h"

#include <cstdlib>

#include "platform/controls/control.h"
#include "platform/controls/event_loop.h"
#include "platform/controls/form.h"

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

void press(Control& target, int16_t button, int16_t shift, int32_t x, int32_t y) {
  State& s = state();
  s.pointerControl = &target, s.pointerX = x, s.pointerY = y;
  if (!target.takesInput()) return;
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
void deliverKey(Control& target, int16_t keyCode, int16_t shift, int16_t ascii) {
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
    if (keyCode == 8 || keyCode == 13 || keyCode == 27) {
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
      ascii = args[0].toInteger();
    }
    if (ascii) target.onKeyPress(ascii);
  }
  target.onKeyUp(keyCode, shift);
}

}  // namespace

void key(Control& target, int16_t keyCode, int16_t shift) {
  deliverKey(target, keyCode, shift, -1);
}

// Arrows and page keys share their codes with punctuation; they type nothing.
void specialKey(Control& target, int16_t keyCode, int16_t shift) {
  deliverKey(target, keyCode, shift, 0);
}

void keyStroke(Control& target, int16_t keyCode, int16_t shift, int16_t keyAscii) {
  deliverKey(target, keyCode, shift, keyAscii < 0 ? int16_t{0} : keyAscii);
}

void type(Control& target, const char* text) {
  for (const char* p = text; *p; ++p) {
    const char c = *p;
    if (c >= 'a' && c <= 'z')
      key(target, static_cast<int16_t>(c - 32), 0);
    else if (c >= 'A' && c <= 'Z')
      key(target, static_cast<int16_t>(c), kShiftMask);
    else
      key(target, static_cast<int16_t>(static_cast<unsigned char>(c)), 0);
  }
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
