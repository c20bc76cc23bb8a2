// The input router: gating, double clicks, mouse capture and manual drags.
#include "platform/controls/input.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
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
  // Type-ahead: the user's keys and clicks whose handlers still run (a handler that opens a
  // window waits inside it), the modal stack's depth when the outermost of them began, and the
  // keys that came meanwhile, in their order, each with the control it was typed on.
  int atWork = 0;
  size_t modalDepthAtWork = 0;
  struct Keystroke {
    int16_t keyCode;
    int16_t shift;
    int32_t ascii;  // negative: derived from the key code
    Control* typedOn = nullptr;
  };
  std::deque<Keystroke> typedAhead;
};

void deliverTypedAhead();

State& state() {
  static State s;
  return s;
}

// The handling of one piece of the user's input, from its start to its end: while it runs,
// keys that arrive wait for the window it opens (or for its end).
class AtWork {
 public:
  AtWork() {
    State& s = state();
    if (s.atWork++ == 0) s.modalDepthAtWork = Forms::modalStack().size();
  }
  ~AtWork() { --state().atWork; }
  AtWork(const AtWork&) = delete;
  AtWork& operator=(const AtWork&) = delete;
};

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
  // A form already closed whose wait has not yet ended is told nothing again; nor is one
  // still at its ending (a message it shows lets a second click elsewhere in): what that click
  // brings waits behind the ending.
  static const Form* ending = nullptr;
  if (modal->visible() && modal != ending) {
    const Form* outer = std::exchange(ending, modal);
    EventArgs none;
    try {
      modal->raise("Form_ClickElsewhere", none);
    } catch (...) {
      ending = outer;
      throw;
    }
    ending = outer;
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
  {
    AtWork working;
    if (isDouble)
      target.onDblClick(shift, x, y);
    else
      target.onMouseDown(button, shift, x, y);
  }
  s.dragStartedInPress = s.dragSource && s.dragSource != before;
  deliverTypedAhead();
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
  {
    AtWork working;
    receiver->onMouseUp(button, shift, x, y, endsDouble);
  }
  deliverTypedAhead();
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
void raiseKey(Control& target, int16_t keyCode, int16_t shift, int32_t ascii) {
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

// The control with the focus on a form that takes input, or nullptr.
Control* focusOf(const Form* form) {
  if (!form || !form->loaded() || !form->visible()) return nullptr;
  Control* focused = form->focusedControl();
  return focused && focused->takesInput() ? focused : nullptr;
}

// The control a key typed on `target` goes to once no input is handled: that control, or, when
// an in-place editor holds its window back (the key reached the window under the editor before
// the editor had the keyboard), the editor's control with the focus. Nullptr: nowhere.
Control* keyReceiver(Control* target) {
  if (target && target->takesInput()) return target;
  if (Control* editing = focusOf(editingForm(target ? &target->form() : nullptr))) return editing;
  return target;
}

// Where a key typed ahead goes now. While input is still handled, only a window that handling
// opened takes keys (those typed on a cell while its editor opens are the editor's), once it
// waits for the user: the control they were typed on when it is that window's, else the one
// with the focus there. After it, the control each was typed on (keyReceiver). Nullptr: the
// key waits.
Control* typeAheadReceiver(const State::Keystroke& k, bool& dropped) {
  State& s = state();
  dropped = false;
  const std::vector<Form*>& stack = Forms::modalStack();
  if (s.atWork > 0) {
    if (stack.size() <= s.modalDepthAtWork) return nullptr;
    if (k.typedOn && &k.typedOn->form() == stack.back() && k.typedOn->takesInput())
      return k.typedOn;
    return focusOf(stack.back());
  }
  Control* receiver = keyReceiver(k.typedOn);
  dropped = receiver == nullptr;
  return receiver;
}

void runKey(Control& receiver, const State::Keystroke& k) {
  AtWork working;
  raiseKey(receiver, k.keyCode, k.shift, k.ascii);
}

// Hands the keys typed ahead on, in their order, as long as a control takes them.
void deliverTypedAhead() {
  State& s = state();
  while (!s.typedAhead.empty()) {
    bool dropped = false;
    Control* receiver = typeAheadReceiver(s.typedAhead.front(), dropped);
    if (!receiver && !dropped) return;
    const State::Keystroke k = s.typedAhead.front();
    s.typedAhead.pop_front();
    if (receiver) runKey(*receiver, k);
  }
}

// Keys as the keyboard delivers them: each to the control it was typed on, unless input is
// still handled or keys wait before it; then it waits in the type-ahead behind them.
void deliverKeys(Control& target, std::vector<State::Keystroke> keys) {
  if (keys.empty()) return;
  State& s = state();
  for (State::Keystroke& k : keys) k.typedOn = &target;
  const bool waits = s.atWork > 0 || !s.typedAhead.empty();
  s.typedAhead.insert(s.typedAhead.end(), keys.begin() + (waits ? 0 : 1), keys.end());
  if (!waits) runKey(*keyReceiver(&target), keys.front());
  deliverTypedAhead();
}

}  // namespace

void formWaits() {
  deliverTypedAhead();
}

size_t keysTypedAhead() {
  return state().typedAhead.size();
}

void key(Control& target, int16_t keyCode, int16_t shift) {
  deliverKeys(target, {{keyCode, shift, -1}});
}

// Arrows and page keys share their codes with punctuation; they type nothing.
void specialKey(Control& target, int16_t keyCode, int16_t shift) {
  deliverKeys(target, {{keyCode, shift, 0}});
}

void keyStroke(Control& target, int16_t keyCode, int16_t shift, int32_t keyAscii) {
  deliverKeys(target, {{keyCode, shift, keyAscii < 0 ? 0 : keyAscii}});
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
  // Every key of the text is typed before the first one's handling ends: what that opens (the
  // cell editor of a key typed on a closed cell) takes the rest.
  std::vector<State::Keystroke> keys;
  eachTypedCharacter(text, [&keys](int32_t c) {
    if (c == 0) return;
    if (c < 32) {
      keys.push_back({static_cast<int16_t>(c), 0, -1});
    } else if (c > 255) {
      keys.push_back({kKeyPacket, 0, c});
    } else {
      const CharacterKey k = keyOfCharacter(static_cast<unsigned char>(c));
      keys.push_back({k.keyCode, k.shifted ? kShiftMask : int16_t{0}, c});
    }
  });
  deliverKeys(target, keys);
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
  for (State::Keystroke& k : s.typedAhead)
    if (k.typedOn == control) k.typedOn = nullptr;
}

void reset() { state() = State{}; }

}  // namespace platform::controls::input
