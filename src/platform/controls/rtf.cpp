// The RTF tokenizer.
#include "platform/controls/rtf.h"

#include <charconv>
#include <string>

#include "platform/text.h"

namespace platform::controls {
namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The text is walked once, byte by byte; groupStart remembers whether the last token was "{", so
// the next token can be reported as the first of its group, which is how "\*" and words such as
// fonttbl are recognised.
void readRtf(std::string_view rtf, RtfHandler& handler) {
  bool groupStart = false;
  size_t i = 0;
  while (i < rtf.size()) {
    const char c = rtf[i];
    if (c == '{' || c == '}') {
      if (c == '{')
        handler.groupStart();
      else
        handler.groupEnd();
      groupStart = c == '{';
      ++i;
      continue;
    }
    // Any other token clears the flag, including a skipped line break, so "{" then a newline then
    // "\*" does not count as an optional destination.
    const bool atGroupStart = groupStart;
    groupStart = false;
    if (c == '\r' || c == '\n') {  // line breaks in the file are not text
      ++i;
      continue;
    }
    if (c != '\\') {
      const auto byte = static_cast<unsigned char>(c);
      // Bytes from 128 up are taken as Windows-1252 and passed on as UTF-8, while raw keeps the
      // file's own byte.
      handler.text(byte < 128 ? std::string(1, c) : ansiToUtf8(byte), c);
      ++i;
      continue;
    }
    // A lone backslash at the very end is dropped and reading stops.
    if (i + 1 >= rtf.size()) break;
    const char next = rtf[i + 1];
    if (!isLetter(next)) {
      i += 2;
      if (next == '*' && atGroupStart) {
        handler.optionalDestination();
      } else if (next == '\'') {
        // With fewer than two hex digits, nothing is emitted and i is not advanced: in "\'4z" the
        // 4 and the z are then read again as plain text.
        const int hi = i < rtf.size() ? hexValue(rtf[i]) : -1;
        const int lo = i + 1 < rtf.size() ? hexValue(rtf[i + 1]) : -1;
        if (hi >= 0 && lo >= 0) {
          handler.text(ansiToUtf8(static_cast<unsigned char>(hi * 16 + lo)), 0);
          i += 2;
        }
      } else if (next == '\\' || next == '{' || next == '}') {
        handler.text(std::string(1, next), next);
      } else if (next == '\r' || next == '\n') {
        handler.paragraphBreak();
      }
      continue;
    }
    // Example: "\fs24 Hi" gives word "fs" and number 24; the blank is consumed, so i stops at 'H'.
    size_t end = i + 1;
    while (end < rtf.size() && isLetter(rtf[end])) ++end;
    const std::string_view word = rtf.substr(i + 1, end - i - 1);
    const size_t numberAt = end;
    if (end < rtf.size() && rtf[end] == '-') ++end;
    while (end < rtf.size() && isDigit(rtf[end])) ++end;
    std::optional<int> number;
    // A lone "-" or a number too large for int leaves number empty, but its characters are still
    // consumed.
    if (int n = 0; end > numberAt &&
                   std::from_chars(rtf.data() + numberAt, rtf.data() + end, n).ec == std::errc())
      number = n;
    if (end < rtf.size() && rtf[end] == ' ') ++end;  // the delimiting blank belongs to the word
    i = end;
    handler.controlWord(word, number, atGroupStart);
  }
}

}  // namespace platform::controls
