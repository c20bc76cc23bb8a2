// Text box: Text with a selection (SelStart, SelLength, counted in characters of the UTF-8
// text), MultiLine and Locked from the design. Keys raise KeyDown before they edit anything,
// then KeyPress: a character (an ANSI code) that the KeyPress handler leaves non-zero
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

  bool multiLine() const { return multiLine_; }
  bool locked() const { return locked_; }

  // The editing keys that come as key codes: the arrows, Home and End move the caret (Shift
  // with Home or End selects to that end), Delete removes the selection or the character after
  // the caret.
  void onKeyDown(int16_t keyCode, int16_t shift) override;
  void onKeyPress(int16_t& keyAscii) override;

 private:
  int32_t length() const;
  // Replaces `count` characters at `start` with `insert`, leaves the caret after it and
  // raises Change.
  void edit(int32_t start, int32_t count, std::string_view insert);

  std::string text_;
  int32_t selStart_ = 0;
  int32_t selLength_ = 0;
  bool multiLine_ = false;
  bool locked_ = false;
};

}  // namespace platform::controls
