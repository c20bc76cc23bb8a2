// The reader of the RTF subset our help pages are written in ({ } groups, control words with
// an optional number, \* destinations, \'hh Windows-1252 characters, \\ \{ \} escapes). It
// splits a page into tokens for a handler: the rich-text box model keeps the plain text, the
// Qt view builds formatted text from the same tokens.
#pragma once

#include <optional>
#include <string_view>

namespace platform::controls {

class RtfHandler {
 public:
  virtual ~RtfHandler() = default;
  virtual void groupStart() {}
  virtual void groupEnd() {}
  // "\*" as the first token of a group: an optional destination, to be skipped whole.
  virtual void optionalDestination() {}
  // A control word (its letters) and its number when one follows. atGroupStart: the word is
  // the first token of its group, so it may name a destination (fonttbl, colortbl).
  virtual void controlWord(std::string_view word, std::optional<int> number, bool atGroupStart) {
    (void)word, (void)number, (void)atGroupStart;
  }
  // One character of text, as UTF-8; raw is the file's own character when it was written
  // plainly (tables use it for their ";" separators), 0 for a \'hh character.
  virtual void text(std::string_view utf8, char raw) { (void)utf8, (void)raw; }
  // "\" before a line break, which stands for \par.
  virtual void paragraphBreak() {}
};

void readRtf(std::string_view rtf, RtfHandler& handler);

}  // namespace platform::controls
