// MapInfo's charsets as code pages: which bytes stand for which characters in a table's or a
// workspace's one-byte charset ("WindowsCyrillic", "WindowsGreek", ...). One set of tables for
// the program and for the stand-ins, read once from iconv.
#pragma once

#include <array>
#include <bitset>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The iconv encoding name of a MapInfo charset ("WindowsCyrillic" gives "CP1251", "UTF-8"
// "UTF-8", "Neutral" ""), the name compared without regard to case; false when the name is
// unknown.
bool charsetEncoding(std::string_view charset, std::string& encoding);

// The charset MapInfo reads a text file in when the file names none: its system charset.
inline constexpr std::string_view kSystemCharset = "WindowsLatin1";

// A one-byte charset: the character of each byte 0x80-0xFF (below, ASCII).
class CodePage {
 public:
  // The code page of a charset; nullptr for a charset that stores text as UTF-8 ("UTF-8"), or
  // its bytes as they are ("Neutral"), and for a name unknown here. One object a code page,
  // for the process's life.
  static const CodePage* of(std::string_view charset);

  // The charset's name as it was first asked for ("WindowsCyrillic").
  const std::string& name() const noexcept { return name_; }
  // Whether the code page assigns a character to the byte; ASCII is always assigned.
  bool defined(unsigned char byte) const noexcept { return byte < 0x80 || defined_[byte - 0x80]; }
  // The character of a byte; a byte the code page leaves unassigned reads as the character of
  // its own number (a C1 control), as Windows reads it.
  char32_t character(unsigned char byte) const noexcept {
    return byte < 0x80 ? byte : high_[byte - 0x80];
  }
  // The characters of 0x80-0xFF, sorted.
  const std::vector<char32_t>& highCharacters() const noexcept { return sorted_; }
  // Whether a character has a byte of its own here (an unassigned position's C1 control too).
  bool holds(char32_t c) const noexcept;
  // The characters of a UTF-8 text the code page does not hold, each once, in the order they
  // come, as UTF-8; "" when it holds them all. A byte that starts no valid UTF-8 sequence
  // counts as U+FFFD.
  std::string missing(std::string_view text) const;
  // The UTF-8 text of bytes in this code page.
  std::string decode(std::string_view bytes) const;
  // The bytes of a UTF-8 text; a character the code page lacks becomes "?" (ask missing()
  // first to refuse instead).
  std::string encode(std::string_view text) const;
  // Whether encode gives back the bytes decode read (an unassigned byte read as the character
  // another byte stands for would not).
  bool keeps(std::string_view bytes) const;

  CodePage(std::string name, const std::string& encoding);

 private:
  unsigned char byteOf(char32_t c) const noexcept;

  std::string name_;
  std::array<char32_t, 128> high_{};
  std::bitset<128> defined_;
  std::vector<char32_t> sorted_;
};

// Whether bytes are valid UTF-8 throughout.
bool validUtf8(std::string_view bytes) noexcept;

// Text of a file in a charset, as UTF-8: decoded through the charset's code page, or, for a
// charset that stores UTF-8 or its bytes as they are (Neutral), left as it is.
class TextCharset {
 public:
  // An unknown name is taken as the system charset.
  explicit TextCharset(std::string_view charset);
  const std::string& name() const noexcept { return name_; }
  // nullptr when text is held as UTF-8.
  const CodePage* codePage() const noexcept { return page_; }
  std::string decode(std::string_view bytes) const;
  // Whether decode gives back a text that encode turns into the same bytes (for UTF-8: valid
  // UTF-8).
  bool keeps(std::string_view bytes) const;
  // The characters of a UTF-8 text the charset cannot hold ("" when it holds them all).
  std::string missing(std::string_view text) const;
  std::string encode(std::string_view text) const;

 private:
  std::string name_;
  const CodePage* page_ = nullptr;
};

// The charset a workspace's lines declare in their "!Charset <name>" line (the first such
// line), or the system charset when none does.
std::string workspaceCharset(const std::vector<std::string>& lines);

}  // namespace platform
