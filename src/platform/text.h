// Small text helpers shared by the platform layer and the program: comparisons without
// regard to case (ASCII letters, as the host compares names) and trimming.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

namespace detail {
// Each byte's ASCII lower case: a lookup, without a branch, for the name comparisons and
// hashes of every case-blind lookup.
inline constexpr std::array<char, 256> kAsciiLower = [] {
  std::array<char, 256> table{};
  for (int i = 0; i < 256; ++i)
    table[i] = static_cast<char>(i >= 'A' && i <= 'Z' ? i + ('a' - 'A') : i);
  return table;
}();
}  // namespace detail

inline char asciiLower(char c) noexcept {
  return detail::kAsciiLower[static_cast<unsigned char>(c)];
}
std::string lower(std::string_view s);
std::string upper(std::string_view s);
bool iequals(std::string_view a, std::string_view b) noexcept;
bool istartsWith(std::string_view s, std::string_view prefix) noexcept;
// True when `name` is `stem` (without regard to case) followed by digits alone, at least one:
// the names MapInfo numbers itself ("Query3", "Layout1"), which a name that merely begins
// with the stem ("QueryPlans") is not.
bool isNumberedName(std::string_view name, std::string_view stem) noexcept;
// Position of needle in hay without regard to case, or npos.
size_t ifind(std::string_view hay, std::string_view needle) noexcept;
std::string_view trim(std::string_view s) noexcept;

// The UTF-8 text of one Windows-1252 (ANSI) character code, as typed keys and RTF \'hh
// escapes carry them. The five codes the code page leaves free map to the same code point.
std::string ansiToUtf8(unsigned char code);
// The UTF-8 text of Windows-1252 bytes, each byte through ansiToUtf8.
std::string ansiToUtf8(std::string_view bytes);
// The Windows-1252 bytes of a UTF-8 text, one byte a character, as text files in the system's
// code page hold it. A character the code page lacks, and each byte that starts no valid UTF-8
// sequence, becomes "?".
std::string utf8ToAnsi(std::string_view text);
// A code point (not a surrogate, at most U+10FFFF) appended as UTF-8.
void appendUtf8(std::string& out, char32_t cp);
// The code point of the UTF-8 character starting at byte i, i moved past it; false (i moved
// one byte on) for a byte that starts no valid UTF-8 sequence (overlong forms, surrogates and
// code points past U+10FFFF included).
bool nextCharacter(std::string_view text, size_t& i, char32_t& cp) noexcept;

// A typed character as KeyPress carries it (its KeyAscii): the character's Windows-1252 code
// (1-255), or, for a character that code page lacks, its Unicode code point (above 255), so
// that a key of any script types its character. 0 for what no key types: the C1 controls
// that the code page's codes 0x80-0x9F stand for.
int32_t keyAsciiOf(char32_t cp) noexcept;
// The UTF-8 text of a KeyAscii: ansiToUtf8 of a code up to 255, the code point's character
// above (whether or not the code page has it); "" for no character.
std::string keyAsciiText(int32_t keyAscii);

// Ordering without regard to case, for maps keyed by names.
struct ILess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept;
};

// Hashing and equality without regard to case, for hash maps keyed by names: names equal
// without regard to case hash alike.
struct IHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept;
};
struct IEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return iequals(a, b); }
};

}  // namespace platform
