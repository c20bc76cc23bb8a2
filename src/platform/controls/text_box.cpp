// Text box: text, selection and typing.
#include "platform/controls/text_box.h"

#include <algorithm>
#include <cstdlib>

#include "platform/automation/error.h"
#include "platform/text.h"

namespace platform::controls {

namespace {

// UTF-8 continuation bytes look like 10xxxxxx, so counting only the other bytes counts each
// character once, by its lead byte.
bool isContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

int32_t charCount(std::string_view s) {
  return static_cast<int32_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return !isContinuationByte(c); }));
}

// Byte offset of character `index` (the end when beyond it).
size_t byteOffset(std::string_view s, int32_t index) {
  // Only lead bytes are counted. In "éa" (é is two bytes), index 1 gives byte 2, and index 5 gives
  // the size, 3.
  size_t i = 0;
  for (int32_t n = 0; i < s.size(); ++i) {
    if (isContinuationByte(s[i])) continue;
    if (n++ == index) return i;
  }
  return s.size();
}

}  // namespace

TextBox::TextBox(Form& form, const ControlDesign& design)
    : Control(form, Kind::TextBox, design.name, design.index) {
  applyDesign(design);
  // Text, MultiLine and Locked are read from the design props after applyDesign has run.
  if (auto it = design.props.find("Text"); it != design.props.end()) text_ = it->second.toString();
  if (auto it = design.props.find("MultiLine"); it != design.props.end())
    multiLine_ = it->second.toBool();
  if (auto it = design.props.find("Locked"); it != design.props.end())
    locked_ = it->second.toBool();
}

int32_t TextBox::length() const {
  return charCount(text_);
}

void TextBox::setText(std::string text) {
  // The selection is reset even when the text is the same; in that case only the selection is
  // reported, and Change is not raised.
  selStart_ = selLength_ = 0;
  if (text == text_) {
    changed("Selection");
    return;
  }
  text_ = std::move(text);
  changed("Text");
  raiseEvent("Change");
}

void TextBox::setSelStart(int32_t start) {
  if (start < 0) platform::raise(err::kInvalidPropertyValue);
  // A start past the end is cut to it: on "abc", 10 gives 3.
  selStart_ = std::min(start, length());
  selLength_ = 0;
  caretAtStart_ = false;
  changed("Selection");
}

void TextBox::setSelLength(int32_t length) {
  if (length < 0) platform::raise(err::kInvalidPropertyValue);
  // The length is cut to what follows SelStart: on "abcde" with SelStart 3, a length of 10 gives
  // 2.
  selLength_ = std::min(length, this->length() - selStart_);
  caretAtStart_ = false;
  changed("Selection");
}

void TextBox::select(int32_t start, int32_t length, bool caretAtStart) {
  selStart_ = std::clamp(start, 0, this->length());
  selLength_ = std::clamp(length, 0, this->length() - selStart_);
  // An empty selection has no meaningful caret end, so the flag is kept only when something is
  // selected.
  caretAtStart_ = caretAtStart && selLength_ > 0;
  changed("Selection");
}

std::string TextBox::selText() const {
  const size_t from = byteOffset(text_, selStart_);
  return text_.substr(from, byteOffset(text_, selStart_ + selLength_) - from);
}

void TextBox::edit(int32_t start, int32_t count, std::string_view insert) {
  const size_t from = byteOffset(text_, start);
  text_.replace(from, byteOffset(text_, start + count) - from, insert);
  // The caret lands after the inserted characters, counted in characters rather than bytes.
  selStart_ = start + charCount(insert);
  selLength_ = 0;
  caretAtStart_ = false;
  changed("Text");
  raiseEvent("Change");
}

int32_t TextBox::lineStart(int32_t caret) const {
  if (!multiLine_) return 0;
  const size_t at = byteOffset(text_, caret);
  // The search goes back from the byte before the caret. In "ab\r\ncd" with the caret at 5, the
  // '\n' is at byte 3, so the line starts at character 4.
  const size_t brk = at == 0 ? std::string::npos : text_.rfind('\n', at - 1);
  return brk == std::string::npos ? 0 : charCount(std::string_view(text_).substr(0, brk + 1));
}

int32_t TextBox::lineEnd(int32_t caret) const {
  if (!multiLine_) return length();
  // The line ends at the first CR or LF at or after the caret: in "ab\r\ncd" with the caret at 1,
  // End goes to 2, before the CR.
  const size_t brk = text_.find_first_of("\r\n", byteOffset(text_, caret));
  return brk == std::string::npos ? length() : charCount(std::string_view(text_).substr(0, brk));
}

void TextBox::onKeyDown(int16_t keyCode, int16_t shift) {
  Control::onKeyDown(keyCode, shift);
  // A locked box ignores Delete but still lets the caret and the selection move.
  if (locked_ && keyCode == kKeyDelete) return;
  const int32_t end = selStart_ + selLength_;
  const int32_t caret = caretAtStart() ? selStart_ : end;
  const int32_t anchor = caretAtStart() ? end : selStart_;
  const bool shifted = (shift & kShiftMask) != 0;
  // The caret moves to `to`: with Shift the anchor stays, selecting what lies between.
  const auto moveCaret = [&](int32_t to) {
    if (shifted)
      select(std::min(anchor, to), std::abs(to - anchor), to < anchor);
    else
      select(to, 0);
  };
  switch (keyCode) {
    case kKeyLeft:
      // Left without Shift on a selection collapses it to its start instead of stepping one
      // character back.
      moveCaret(shifted || selLength_ == 0 ? std::max(caret - 1, 0) : selStart_);
      break;
    case kKeyRight:
      moveCaret(shifted || selLength_ == 0 ? std::min(caret + 1, length()) : end);
      break;
    case kKeyHome:
      moveCaret(lineStart(caret));
      break;
    case kKeyEnd:
      moveCaret(lineEnd(caret));
      break;
    case kKeyDelete:
      if (selLength_ > 0)
        edit(selStart_, selLength_, {});
      else if (selStart_ < length())
        edit(selStart_, 1, {});
      break;
    case 'A':
      // Ctrl+A selects all only when Alt is not held as well; Shift does not matter.
      if ((shift & (kCtrlMask | kAltMask)) == kCtrlMask) select(0, length());
      break;
    default:
      break;
  }
}

void TextBox::onKeyPress(int32_t& keyAscii) {
  Control::onKeyPress(keyAscii);
  // A Ctrl chord types a control character (Ctrl+A 1 ...), which a text box does not insert.
  if (locked_ || keyAscii == 0) return;
  // Backspace (8) deletes the selection, or else the character before the caret; it does nothing
  // at the start of the text.
  if (keyAscii == 8) {
    if (selLength_ > 0)
      edit(selStart_, selLength_, {});
    else if (selStart_ > 0)
      edit(selStart_ - 1, 1, {});
  } else if (keyAscii == 13) {
    // Enter inserts CR LF only in a multi-line box and is ignored in a single-line one.
    if (multiLine_) edit(selStart_, selLength_, "\r\n");
  } else if (keyAscii >= 32 && keyAscii != 127) {
    // KeyAscii is a Windows-1252 code, or the code point of a character that code page lacks.
    if (const std::string typed = keyAsciiText(keyAscii); !typed.empty())
      edit(selStart_, selLength_, typed);
  }
}

}  // namespace platform::controls
