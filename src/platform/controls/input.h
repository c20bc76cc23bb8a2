// User input to the control models, as the Qt view or a script delivers it: presses,
// moves and releases in a control's client twips, and keys to the focused control. The
// router applies what is common to every control: input only to controls that take it
// (enabled, shown, on the innermost modal form), double clicks (a second left press within
// 500 ms and 4 px on the same target), and manual drags (a drag begun in MouseDown takes
// over the mouse; the release drops on the control under the pointer).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace platform::controls {

class Control;
class Form;

namespace input {

inline constexpr int64_t kDoubleClickMs = 500;
inline constexpr int32_t kDoubleClickTwips = 4 * 15;

void press(Control& target, int16_t button, int16_t shift, int32_t x, int32_t y);
void moveTo(Control& target, int16_t button, int16_t shift, int32_t x, int32_t y);
void release(Control& target, int16_t button, int16_t shift, int32_t x, int32_t y);
// A left press and release at one place.
void click(Control& target, int32_t x, int32_t y, int16_t shift = 0);
// Two clicks in quick succession at one place.
void doubleClick(Control& target, int32_t x, int32_t y);

// Keys arrive in the order typed, however fast. While the handling of a key or a click still
// runs (a cell's click procedure waits inside the editor it opened), keys that arrive wait in
// the type-ahead: a modal form that handling opens takes them once it waits for the user (the
// keys typed on a closed cell while its editor opens go into that editor), the rest go on once
// the handling ends, each to the control it was typed on. A key typed on a window that an
// in-place editor holds back (it reached the window under the editor before the editor had
// the keyboard) goes to the editor's control with the focus.
//
// A key: KeyDown, KeyPress (when it yields a character: 32-126, 8, 13, 27; with Ctrl only a
// letter's control character, 1-26), KeyUp, to the control (after the form's own when its
// KeyPreview is set). The Menu key (93) and Shift+F10 then press and release the right button
// at the control's context point (a grid's current cell, a tree's selected node).
void key(Control& target, int16_t keyCode, int16_t shift = 0);
// A key that types no character (arrows 37-40, PageUp 33, PageDown 34 ...), whose code would
// otherwise read as a character: KeyDown and KeyUp only.
void specialKey(Control& target, int16_t keyCode, int16_t shift = 0);
// The key that types a Windows-1252 character on a US keyboard: its key code (a letter's
// capital, a digit, the OEM key of a punctuation mark; a character without a key of its own,
// above 127, its own code) and whether Shift is held for it.
struct CharacterKey {
  int16_t keyCode;
  bool shifted;
};
CharacterKey keyOfCharacter(unsigned char c);
// Types UTF-8 text into the control as a person types it: each character a key stroke whose
// KeyPress carries the character (platform::keyAsciiOf: its Windows-1252 code, or the code
// point of a character that code page lacks), its KeyDown the code of the key that types it
// on a US keyboard (never a navigation key: "%" is Shift and 5, not Left), kKeyPacket for a
// character that has no key there. A control character (below 32) goes as the key of its code
// (Tab 9, Enter 13); a byte that starts no UTF-8 character, and a C1 control, type nothing.
void type(Control& target, std::string_view text);
// True when type() types every character of the text.
bool typeable(std::string_view text);
// A key as a keyboard delivers it: KeyDown and KeyUp with the key's code, and KeyPress with
// the character it types (0: none). A real keyboard tells "!" (33) from PageUp (33 too).
void keyStroke(Control& target, int16_t keyCode, int16_t shift, int32_t keyAscii);

// A modal form begins to wait for the user: the keys typed ahead for it go to it now.
void formWaits();
// How many keys wait in the type-ahead.
size_t keysTypedAhead();

// The innermost modal form, when it ends by a click elsewhere as an in-place editor does (its
// handler "Form_ClickElsewhere" commits or cancels it) and is not `except`: the form is told
// first, and once it has closed, `then` runs after the form's wait is over (`what` names it in
// the loop). A press on a window the form holds back goes this way, and so does any other
// action of the user's outside the form (a move or resize of a window behind it, of MapInfo's
// frame). True when such a form was open; one that stays open keeps `then` from running.
bool endEditingFormFirst(const Form* except, std::string_view what, std::function<void()> then);
// That form, or nullptr when the innermost modal form is no such form (or is `except`).
Form* editingForm(const Form* except = nullptr);

// Drag state, driven by Control::drag.
void beginDrag(Control& source);
void endDragHere(Control& source);
void cancelDrag();
Control* dragSource();

// The control holding the mouse between a press and its release, if any.
Control* captured();
// Forgets the press in progress without raising anything: a popup menu (or a box) that its
// MouseDown opened took the release. A drag stays active.
void dropCapture();
// Drops every reference to a control that is going away.
void forget(const Control* control);
// Forgets every press, drag and click timing (tests; unloading a form).
void reset();

}  // namespace input
}  // namespace platform::controls
