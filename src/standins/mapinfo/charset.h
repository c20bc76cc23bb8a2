// Text as MapBasic sees it: values are held as UTF-8, counted in characters, and map onto the
// Windows-1252 codes of Chr$ and Asc. Case rules (comparison, UCase$, LCase$) cover ASCII and
// the letters of Windows-1252.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace standins::mapinfo::charset {

// The code point starting at byte i, and i moved past it. A byte that starts no valid UTF-8
// sequence reads as the Windows-1252 character of that code.
char32_t decode(std::string_view s, size_t& i) noexcept;
void appendUtf8(std::string& out, char32_t c);

// Number of characters; byte offset of character n (0-based; the size when n is past the end).
size_t length(std::string_view s) noexcept;
size_t offsetOf(std::string_view s, size_t n) noexcept;

// How a table's charset stores text in its files: one byte a character (the Windows code pages,
// ISO 8859-1), or the session's own UTF-8 bytes ("UTF-8", and "Neutral", which stores the
// bytes as they are, as does a table whose file names no charset: ""). A Char column's width
// counts the stored bytes.
bool storesUtf8(std::string_view tableCharset) noexcept;
// Byte offset of the end of the longest run of whole characters of s that takes at most width
// bytes when stored (utf8: as UTF-8; otherwise one byte a character).
size_t fitOffset(std::string_view s, size_t width, bool utf8) noexcept;
// The bytes s takes when stored (utf8: as UTF-8; otherwise one byte a character).
size_t storedBytes(std::string_view s, bool utf8) noexcept;

// The encoding name (iconv's, GDAL's) of a MapInfo charset ("WindowsCyrillic" gives "CP1251",
// "Neutral" ""); false when the name is unknown.
bool encodingOf(std::string_view tableCharset, std::string& encoding);

// Why a table file of the charset would hold a column name otherwise than given: the file's
// field names take ASCII letters, digits and "_" and, in a one-byte charset, the characters of
// its bytes from 0xC0 on (any other byte becomes "_"), at most kColumnNameBytes bytes of them.
// "" when the file keeps the name as it is.
inline constexpr size_t kColumnNameBytes = 31;
std::string columnNameFault(std::string_view name, std::string_view tableCharset);

// The characters a one-byte charset stores (a Windows code page, ISO 8859-1). A charset that
// stores UTF-8 has none: it takes every character.
class Repertoire {
 public:
  // The repertoire of a table's charset; nullptr for a charset that stores every character
  // (UTF-8, Neutral) or that is unknown here. One object a charset, for the process's life.
  static const Repertoire* of(std::string_view tableCharset);

  // The charset's name as the table gives it the first time ("WindowsCyrillic").
  const std::string& name() const noexcept { return name_; }
  bool holds(char32_t c) const noexcept;
  // The characters of s it does not hold, each once, in the order they come; "" when it
  // holds them all.
  std::string missing(std::string_view s) const;

  Repertoire(std::string name, std::vector<char32_t> chars)
      : name_(std::move(name)), chars_(std::move(chars)) {}

 private:
  std::string name_;
  std::vector<char32_t> chars_;  // sorted, beyond ASCII
};

// Windows-1252: the character of a code, and the code of a character (-1 when it has none).
char32_t fromCp1252(uint8_t code) noexcept;
int toCp1252(char32_t c) noexcept;

char32_t toLower(char32_t c) noexcept;
char32_t toUpper(char32_t c) noexcept;
bool isLetter(char32_t c) noexcept;
std::string lower(std::string_view s);
std::string upper(std::string_view s);

// Comparison without regard to case: <0, 0, >0.
int compareNoCase(std::string_view a, std::string_view b) noexcept;
inline bool equalsNoCase(std::string_view a, std::string_view b) noexcept {
  return compareNoCase(a, b) == 0;
}
// Like: "%" any run of characters, "_" one character, without regard to case.
bool like(std::string_view text, std::string_view pattern) noexcept;

}  // namespace standins::mapinfo::charset
