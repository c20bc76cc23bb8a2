// SendKeys parsing and delivery through posted events.
#include "platform/os/keys.h"

#include <string>

#include "platform/automation/error.h"
#include "platform/controls/event_loop.h"
#include "platform/controls/form.h"
#include "platform/controls/input.h"
#include "platform/text.h"

namespace platform::os {
namespace {

// Letters become upper-case codes, and a typed capital adds Shift to any held prefixes, so "A" and
// "+a" both give {65, Shift}. Other bytes go through as unsigned, so a code over 127 stays
// positive.
KeyStroke charKey(char c, int16_t shift) {
  if (c >= 'a' && c <= 'z') return {static_cast<int16_t>(c - 'a' + 'A'), shift};
  if (c >= 'A' && c <= 'Z')
    return {static_cast<int16_t>(c), static_cast<int16_t>(shift | controls::kShiftMask)};
  return {static_cast<int16_t>(static_cast<unsigned char>(c)), shift};
}

// Names compare without regard to case, so "{enter}" and "{ENTER}" both give 13. Any other name
// raises.
int16_t namedKey(std::string_view name) {
  if (iequals(name, "Enter")) return 13;
  if (iequals(name, "Tab")) return 9;
  if (iequals(name, "Esc")) return 27;
  if (iequals(name, "Backspace")) return 8;
  platform::raise(err::kInvalidProcedureCall);
}

// Builds the label of the posted event, writing the shift bits back as prefixes in the order
// Shift, Ctrl, Alt. For example, {65, Shift|Ctrl} gives "+^A".
std::string describe(const KeyStroke& k) {
  std::string out;
  if (k.shift & controls::kShiftMask) out += "+";
  if (k.shift & controls::kCtrlMask) out += "^";
  if (k.shift & controls::kAltMask) out += "%";
  switch (k.keyCode) {
    case 13:
      return out + "{Enter}";
    case 9:
      return out + "{Tab}";
    case 27:
      return out + "{Esc}";
    case 8:
      return out + "{Backspace}";
    default:
      return out + static_cast<char>(k.keyCode);
  }
}

}  // namespace

std::vector<KeyStroke> parseKeys(std::string_view keys) {
  std::vector<KeyStroke> out;
  // Prefixes pile up here until a key uses them. It is cleared after each key, so "+ab" shifts
  // only the a.
  int16_t shift = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    const char c = keys[i];
    if (c == '+' || c == '^' || c == '%') {
      shift |= c == '+'   ? controls::kShiftMask
               : c == '^' ? controls::kCtrlMask
                          : controls::kAltMask;
      continue;
    }
    if (c == '~') {
      out.push_back({13, shift});
    } else if (c == '{') {
      // "{}}" is the closing brace itself: a one-character name is taken literally.
      if (i + 2 < keys.size() && keys[i + 2] == '}') {
        // This is tested before searching for '}', so "{}}" is not read as an empty name. At
        // "{{}", keys[i+1] is '{' and i moves onto the closing brace.
        out.push_back(charKey(keys[i + 1], shift));
        i += 2;
      } else {
        // A longer name runs to the first closing brace. i is then set to that brace, so the loop
        // carries on after it.
        const size_t close = keys.find('}', i + 1);
        if (close == std::string_view::npos) platform::raise(err::kInvalidProcedureCall);
        out.push_back({namedKey(keys.substr(i + 1, close - i - 1)), shift});
        i = close;
      }
    } else {
      out.push_back(charKey(c, shift));
    }
    shift = 0;
  }
  // A trailing prefix such as "^" with no key after it raises rather than being dropped.
  if (shift) platform::raise(err::kInvalidProcedureCall);
  return out;
}

controls::Control* keyboardTarget() {
  using controls::Forms;
  controls::Form* form = nullptr;
  if (!Forms::modalStack().empty()) {
    form = Forms::modalStack().back();
  } else {
    const auto& loaded = Forms::loaded();
    // Loaded forms are walked newest first, stopping at the first visible one.
    for (auto it = loaded.rbegin(); it != loaded.rend() && !form; ++it)
      if ((*it)->visible()) form = *it;
  }
  return form ? form->focusedControl() : nullptr;
}

void SendKeys(std::string_view keys) {
  for (const KeyStroke& k : parseKeys(keys)) {
    // The stroke is captured by value, and the target is found only when the event runs. A focus
    // change made by an earlier posted key, such as a Tab, therefore steers the later ones.
    eventLoop().post("SendKeys " + describe(k), [k] {
      if (controls::Control* target = keyboardTarget())
        controls::input::key(*target, k.keyCode, k.shift);
    });
  }
}

}  // namespace platform::os
