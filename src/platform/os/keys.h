// SendKeys: keystrokes to the control in focus. The text is parsed into key strokes, and each
// is posted to the event loop; it reaches the focused control of the active form when the loop
// next dispatches, never while the sender keeps running.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform::controls {
class Control;
}

namespace platform::os {

// A key code (letters upper case, other characters their own code, 13 Enter, 9 Tab, 27 Esc,
// 8 Backspace) and the shift bits (1 Shift, 2 Ctrl, 4 Alt).
struct KeyStroke {
  int16_t keyCode = 0;
  int16_t shift = 0;
  bool operator==(const KeyStroke&) const = default;
};

// Plain characters; "~" or {Enter}; {Tab}, {Esc}, {Backspace}; a one-character brace such
// as {{} or {}} for that character; "+", "^" and "%" hold Shift, Ctrl or Alt for the next
// key. A name it does not know, an unclosed brace or a prefix with no key raises 5.
std::vector<KeyStroke> parseKeys(std::string_view keys);

// Parses the text (raising 5 before anything is posted) and posts its keys.
void SendKeys(std::string_view keys);

// Where keys go: the focused control of the innermost modal form, or else of the last loaded
// form that is visible; nullptr when there is none.
controls::Control* keyboardTarget();

}  // namespace platform::os
