// Text box: Text with a selection (SelStart, SelLength, counted in characters of the UTF-8
// text; the caret sits at one end of it, the anchor at the other), MultiLine and Locked from
// the design. Keys raise KeyDown before they edit anything,
// then KeyPress: a character (a Windows-1252 code, or the code point of a character that code
// page lacks) that the KeyPress handler leaves non-zero
// replaces the selection, Backspace deletes it or the character before the caret, and Enter
// breaks the line (CR LF) in a multi-line box. A locked box takes no edits. Change follows
// every change of the text, by the user or by code. Tab, Enter and Esc move no focus.
#pragma once

#include <cstdint>
#include <string>

#include "platform/controls/control.h"
#include "platform/controls/form.h"

namespace platform::controls {

class TextBox : public Control {
 public:
  // Design values: "Text", "MultiLine" and "Locked".
  TextBox(Form& form, const ControlDesign& design);

  bool isWindowed() const override { return true; }

  const std::string& text() const { return text_; }
  // Puts the caret at the start; raises Change when the text differs.
  void setText(std::string text);

  // The caret, 0..the text's length (a larger value puts it at the end; negative gives 380).
  // Setting it empties the selection.
  int32_t selStart() const { return selStart_; }
  void setSelStart(int32_t start);
  // Characters selected from SelStart on, cut at the end of the text (negative gives 380).
  int32_t selLength() const { return selLength_; }
  void setSelLength(int32_t length);
  std::string selText() const;
  // The caret's end of the selection: its start (after Shift+Left or a drag to the left) or
  // its end.
  bool caretAtStart() const { return caretAtStart_ && selLength_ > 0; }
  // Selects `length` characters from `start` at once (cut to the text), the caret at the
  // selection's start or end, as a mouse drag or a double click on a word leaves it.
  void select(int32_t start, int32_t length, bool caretAtStart = false);

  bool multiLine() const { return multiLine_; }
  bool locked() const { return locked_; }

  // The editing keys that come as key codes: Left, Right, Home and End move the caret (with
  // Shift they move it and keep the anchor, selecting what lies between; Home and End of a
  // multi-line box go to the ends of the caret's line), Delete removes the selection or the
  // character after the caret, and Ctrl+A selects the whole text. No Ctrl chord types.
  void onKeyDown(int16_t keyCode, int16_t shift) override;
  void onKeyPress(int32_t& keyAscii) override;

 private:
  int32_t length() const;
  // Where Home and End take the caret: the ends of its line in a multi-line box, else of the
  // text.
  int32_t lineStart(int32_t caret) const;
  int32_t lineEnd(int32_t caret) const;
  // Replaces `count` characters at `start` with `insert`, leaves the caret after it and
  // raises Change.
  void edit(int32_t start, int32_t count, std::string_view insert);

  std::string text_;
  int32_t selStart_ = 0;
  int32_t selLength_ = 0;
  bool caretAtStart_ = false;
  bool multiLine_ = false;
  bool locked_ = false;
};

}  // namespace platform::controls
