// Case-insensitive comparisons and trimming.
#include "platform/text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace platform {

// Only the 26 ASCII lower-case letters move, down by the 32 between 'a' and 'A'; every other byte,
// UTF-8 bytes of 0x80 and above included, comes back unchanged.
static char asciiUpper(char c) noexcept {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// The bytes go one by one through the lookup table, so a multi-byte UTF-8 character keeps its
// bytes and only ASCII letters change.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = asciiLower(c);
  return out;
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = asciiUpper(c);
  return out;
}

bool iequals(std::string_view a, std::string_view b) noexcept {
  // Differing lengths settle it before any byte is read; two empty views are equal.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  return true;
}

bool istartsWith(std::string_view s, std::string_view prefix) noexcept {
  // A prefix longer than s fails on length alone; an empty prefix matches every string.
  return s.size() >= prefix.size() && iequals(s.substr(0, prefix.size()), prefix);
}

bool isNumberedName(std::string_view name, std::string_view stem) noexcept {
  // The strict length test demands at least one digit. With stem "Query", "Query3" and "Query12"
  // pass, "Query" fails here, and "QueryPlans" fails at 'P' in the digit scan.
  if (name.size() <= stem.size() || !istartsWith(name, stem)) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(stem.size()), name.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

size_t ifind(std::string_view hay, std::string_view needle) noexcept {
  // Each start is tried in turn against a needle-length window. An empty needle is found at 0, and
  // a needle longer than hay is rejected before the loop.
  if (needle.size() > hay.size()) return std::string_view::npos;
  for (size_t i = 0; i + needle.size() <= hay.size(); ++i)
    if (iequals(hay.substr(i, needle.size()), needle)) return i;
  return std::string_view::npos;
}

std::string_view trim(std::string_view s) noexcept {
  // Only space, tab, CR and LF count as blank, and an all-blank input gives an empty view. The
  // result points into the caller's characters, so it lives no longer than they do.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Each byte is lower-cased before it is mixed in, which keeps the hash in step with IEqual:
// "Layer" and "LAYER" hash alike. Where size_t is 32 bits, the cast keeps the low half.
size_t IHash::operator()(std::string_view s) const noexcept {
  // FNV-1a over the lower-cased bytes.
  uint64_t h = 14695981039346656037ull;
  for (char c : s) {
    h ^= static_cast<unsigned char>(asciiLower(c));
    h *= 1099511628211ull;
  }
  return static_cast<size_t>(h);
}

bool ILess::operator()(std::string_view a, std::string_view b) const noexcept {
  // A string that equals the start of a longer one sorts first, so "ab" < "ABC", and names equal
  // but for case are equivalent.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return asciiLower(x) < asciiLower(y); });
}

// The code points of Windows-1252's 0x80..0x9F, where it differs from Latin-1.
static constexpr char16_t kAnsiHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Worked: U+00E9 is under 0x800, so the branch writes 0xC0 | 0x03 = 0xC3 and the shared last step
// writes 0x80 | 0x29 = 0xA9.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  }
  // Every multi-byte form ends with the low six bits, so that continuation byte is written once
  // here for all three branches.
  if (cp >= 0x80) out += static_cast<char>(0x80 | (cp & 0x3F));
}

// The code point of a Windows-1252 byte.
static char32_t ansiCodePoint(unsigned char code) noexcept {
  return code >= 0x80 && code <= 0x9F ? kAnsiHigh[code - 0x80] : code;
}

std::string ansiToUtf8(unsigned char code) {
  std::string out;
  appendUtf8(out, ansiCodePoint(code));
  return out;
}

std::string ansiToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) appendUtf8(out, ansiCodePoint(static_cast<unsigned char>(c)));
  return out;
}

// The Windows-1252 byte of a code point, or '?' when the code page has none.
static char ansiByte(char32_t cp) noexcept {
  // ASCII and 0xA0-0xFF are their own byte. Anything else is a linear search of the 32 entries, so
  // a code point in 0x80-0x9F comes back as itself only when the table holds it.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (size_t i = 0; i < std::size(kAnsiHigh); ++i)
    if (kAnsiHigh[i] == cp) return static_cast<char>(0x80 + i);
  return '?';
}

bool nextCharacter(std::string_view text, size_t& i, char32_t& cp) noexcept {
  // The caller must keep i below text.size(), since this byte is read unchecked.
  const auto lead = static_cast<unsigned char>(text[i]);
  // Lead bytes 0xC0, 0xC1 and 0xF5-0xFF, and stray continuation bytes 0x80-0xBF, get length 0 and
  // so are invalid.
  const size_t length = lead < 0x80                      ? 1
                        : (lead >= 0xC2 && lead <= 0xDF) ? 2
                        : (lead >= 0xE0 && lead <= 0xEF) ? 3
                        : (lead >= 0xF0 && lead <= 0xF4) ? 4
                                                         : 0;
  // The lead byte's payload bits.
  cp = length <= 1 ? lead : lead & (0x7F >> length);
  // The bound is checked before any continuation byte is read, so a sequence cut off at the end is
  // invalid rather than read past the end. Worked: C3 A9 has length 2, cp starts at 0xC3 & 0x1F =
  // 3, then (3 << 6) | 0x29 = 0xE9.
  bool valid = length > 0 && i + length <= text.size();
  for (size_t k = 1; valid && k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) valid = false;
    cp = (cp << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are not characters.
  if (valid && ((length == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
                (length == 4 && (cp < 0x10000 || cp > 0x10FFFF))))
    valid = false;
  // On failure cp holds a partial value and must be ignored; stepping one byte lets the next byte
  // start afresh.
  i += valid ? length : 1;
  return valid;
}

std::string utf8ToAnsi(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  char32_t cp = 0;
  while (i < text.size()) out += nextCharacter(text, i, cp) ? ansiByte(cp) : '?';
  return out;
}

int32_t keyAsciiOf(char32_t cp) noexcept {
  // Zero, surrogates and values past U+10FFFF give 0 before the code page is consulted.
  if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
  const char ansi = ansiByte(cp);
  // The cp == '?' test tells a real question mark (63) from ansiByte's "none".
  if (ansi != '?' || cp == '?') return static_cast<unsigned char>(ansi);
  // Worked: U+00E9 gives 233 above. U+0416 has no byte and is above 255, so it comes back as 1046.
  // A code point up to 0xFF that the code page lacks falls to 0.
  return cp > 0xFF ? static_cast<int32_t>(cp) : 0;
}

std::string keyAsciiText(int32_t keyAscii) {
  if (keyAscii <= 0) return {};
  // Codes 1-255 go through the code page, so 0x80-0x9F become their mapped characters rather than
  // C1 controls.
  if (keyAscii <= 0xFF) return ansiToUtf8(static_cast<unsigned char>(keyAscii));
  const auto cp = static_cast<char32_t>(keyAscii);
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return {};
  std::string out;
  appendUtf8(out, cp);
  return out;
}

}  // namespace platform
