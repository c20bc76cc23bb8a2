// UTF-8 characters, Windows-1252 codes and case rules for MapBasic text.
#include "standins/mapinfo/charset.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "platform/charsets.h"
#include "platform/text.h"

namespace standins::mapinfo::charset {

namespace {

// Windows-1252 0x80-0x9F; the five unassigned codes keep their C1 control character.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool cont(unsigned char c) noexcept {
  return (c & 0xC0) == 0x80;
}

}  // namespace

// Bytes below 0x80 return at once. A longer sequence is taken only when all its bytes are present
// and each follows the pattern; otherwise one byte is consumed and read as Windows-1252, so i
// always moves by at least one and a stray byte never stalls a caller's loop.
char32_t decode(std::string_view s, size_t& i) noexcept {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  const size_t left = s.size() - i;
  auto at = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
  // Lead bytes 0xC0 and 0xC1 are left out because they could only give overlong forms of ASCII.
  // Example C3 A9: (0x03 << 6) | 0x29 = 0xE9, and i moves by 2.
  if (b0 >= 0xC2 && b0 <= 0xDF && left >= 2 && cont(at(1))) {
    const char32_t c = (char32_t(b0 & 0x1F) << 6) | (at(1) & 0x3F);
    i += 2;
    return c;
  }
  if (b0 >= 0xE0 && b0 <= 0xEF && left >= 3 && cont(at(1)) && cont(at(2))) {
    const char32_t c = (char32_t(b0 & 0x0F) << 12) | (char32_t(at(1) & 0x3F) << 6) | (at(2) & 0x3F);
    // Overlong three-byte forms (E0 80 80 gives 0) and surrogate halves are refused here and fall
    // through to the one-byte reading below.
    if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
      i += 3;
      return c;
    }
  }
  if (b0 >= 0xF0 && b0 <= 0xF4 && left >= 4 && cont(at(1)) && cont(at(2)) && cont(at(3))) {
    const char32_t c = (char32_t(b0 & 0x07) << 18) | (char32_t(at(1) & 0x3F) << 12) |
                       (char32_t(at(2) & 0x3F) << 6) | (at(3) & 0x3F);
    // The upper bound refuses F4 sequences that would go past 0x10FFFF.
    if (c >= 0x10000 && c <= 0x10FFFF) {
      i += 4;
      return c;
    }
  }
  ++i;
  return fromCp1252(b0);
}

// The byte count follows the range of c, so 0xE9 becomes C3 A9 and anything below 0x80 stays one
// byte.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// ASCII bytes skip decode; any other start counts as one character however many bytes decode
// consumes, so an invalid byte counts as one character.
size_t length(std::string_view s) noexcept {
  size_t n = 0;
  for (size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80)
      ++i;
    else
      decode(s, i);
    ++n;
  }
  return n;
}

// Stops after n characters or at the end, so an n past the end gives s.size() and an n of 0 gives
// 0.
size_t offsetOf(std::string_view s, size_t n) noexcept {
  size_t i = 0;
  while (n > 0 && i < s.size()) {
    if (static_cast<unsigned char>(s[i]) < 0x80)
      ++i;
    else
      decode(s, i);
    --n;
  }
  return i;
}

bool storesUtf8(std::string_view tableCharset) noexcept {
  return tableCharset.empty() || equalsNoCase(tableCharset, "UTF-8") ||
         equalsNoCase(tableCharset, "Neutral");
}

// One-byte stores take one byte a character, so the answer is the offset of character width. For
// UTF-8, the loop keeps the end of the last character that still fits. Example "aé" (3 bytes),
// width 2: after "a" end is 1; after "é" i is 3 > 2, so the answer is 1.
size_t fitOffset(std::string_view s, size_t width, bool utf8) noexcept {
  if (!utf8) return offsetOf(s, width);
  if (s.size() <= width) return s.size();
  size_t end = 0;
  for (size_t i = 0; i < s.size();) {
    decode(s, i);
    if (i > width) break;
    end = i;
  }
  return end;
}

// In a one-byte charset "é" counts 1 byte, and in UTF-8 it counts 2.
size_t storedBytes(std::string_view s, bool utf8) noexcept {
  return utf8 ? s.size() : length(s);
}

// Only 0x80–0x9F need the table; every other code is the same code point.
char32_t fromCp1252(uint8_t code) noexcept {
  return (code >= 0x80 && code < 0xA0) ? kHigh[code - 0x80] : code;
}

// The reverse takes a linear search of the 32 entries; a character that is neither in Latin-1 nor
// in the table gives -1.
int toCp1252(char32_t c) noexcept {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int k = 0; k < 32; ++k)
    if (kHigh[k] == c) return 0x80 + k;
  return -1;
}

// ASCII capitals and the run 0xC0–0xDE move up by 32, except 0xD7, which stays as it is. The pairs
// beyond that run are listed in the switch; anything else comes back unchanged.
char32_t toLower(char32_t c) noexcept {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  switch (c) {
    case 0x0160:
      return 0x0161;
    case 0x0152:
      return 0x0153;
    case 0x017D:
      return 0x017E;
    case 0x0178:
      return 0x00FF;
    default:
      return c;
  }
}

char32_t toUpper(char32_t c) noexcept {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  // This mirrors toLower: 0xF7 is skipped, and 0xFF maps beyond Latin-1 to the code point toLower
  // maps back to it, so that pair round-trips.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  switch (c) {
    case 0x0161:
      return 0x0160;
    case 0x0153:
      return 0x0152;
    case 0x017E:
      return 0x017D;
    case 0x00FF:
      return 0x0178;
    default:
      return c;
  }
}

bool isLetter(char32_t c) noexcept {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  // Beyond ASCII a letter is a character that either case function changes, plus three listed code
  // points that neither changes.
  return toLower(c) != c || toUpper(c) != c || c == 0xDF || c == 0xAA || c == 0xBA;
}

namespace {

// ASCII bytes are mapped in place. Other characters are decoded and re-encoded, so a byte that is
// invalid as UTF-8 comes out as the UTF-8 of its Windows-1252 character, and the result can be
// longer than s.
template <char32_t (*Map)(char32_t)>
std::string mapped(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out += static_cast<char>(Map(b));
      ++i;
    } else {
      appendUtf8(out, Map(decode(s, i)));
    }
  }
  return out;
}

}  // namespace

std::string lower(std::string_view s) {
  return mapped<toLower>(s);
}
std::string upper(std::string_view s) {
  return mapped<toUpper>(s);
}

// This compares lowered code points, not bytes; a pair of ASCII bytes skips decode. When one side
// runs out first, the longer one is greater, so "ab" sorts before "ABC".
int compareNoCase(std::string_view a, std::string_view b) noexcept {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
    char32_t x, y;
    if (ca < 0x80 && cb < 0x80) {
      x = toLower(ca), y = toLower(cb);
      ++i, ++j;
    } else {
      x = toLower(decode(a, i));
      y = toLower(decode(b, j));
    }
    if (x != y) return x < y ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

bool like(std::string_view text, std::string_view pattern) noexcept {
  // Greedy matching with one backtrack point: the position after the last "%".
  size_t t = 0, p = 0;
  // starP stays npos until a "%" has been seen; a mismatch before that fails outright.
  size_t starP = std::string_view::npos, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '%') {
      starP = ++p;
      starT = t;
      continue;
    }
    if (p < pattern.size()) {
      size_t tn = t, pn = p;
      const char32_t tc = decode(text, tn);
      const char32_t pc = decode(pattern, pn);
      // "_" takes any one character, and both sides are decoded, so a multi-byte character counts
      // as one.
      if (pc == '_' || toLower(pc) == toLower(tc)) {
        t = tn, p = pn;
        continue;
      }
    }
    // On a mismatch, the last "%" absorbs one more text character and the pattern resumes after
    // it. Example: "abc" against "a%c": "b" fails against "c", starT moves to 2, then "c" matches
    // and both ends are reached.
    if (starP == std::string_view::npos) return false;
    p = starP;
    decode(text, starT);
    t = starT;
  }
  while (p < pattern.size() && pattern[p] == '%') ++p;
  // Once the text is used up only trailing "%" may remain, so "ab" matches "ab%" but not "ab_".
  return p == pattern.size();
}

}  // namespace standins::mapinfo::charset

namespace standins::mapinfo::charset {

bool encodingOf(std::string_view tableCharset, std::string& encoding) {
  return platform::charsetEncoding(tableCharset, encoding);
}

// Charsets that store UTF-8 and unknown charsets give nullptr before any locking. Each code page
// is built once and kept for the process's life.
const Repertoire* Repertoire::of(std::string_view tableCharset) {
  if (storesUtf8(tableCharset)) return nullptr;
  const platform::CodePage* page = platform::CodePage::of(tableCharset);
  if (!page) return nullptr;
  // Sessions may live on several threads of one process (tests).
  static std::mutex mutex;
  // The map is keyed by the code page, so two charset names with one page share one object, which
  // carries the first name asked for.
  static std::map<const platform::CodePage*, std::unique_ptr<const Repertoire>> made;
  // The lock is held while building, so two threads cannot build the same page twice.
  const std::lock_guard lock(mutex);
  auto& r = made[page];
  if (!r) {
    // The characters the page's bytes stand for and are written back as, each alone: a
    // character the page reaches only through a combination of bytes is none of its own. In
    // the system charset a byte below 0xA0 the page leaves unassigned stands for the C1 control
    // of its number (as Windows reads it and Chr$ gives it: the symbol fonts' codes); the other
    // pages' unassigned bytes do not come back from their files, and stand for no character.
    const bool system = platform::iequals(tableCharset, platform::kSystemCharset);
    std::vector<char32_t> chars;
    for (int b = 0x80; b <= 0xFF; ++b) {
      const auto byte = static_cast<unsigned char>(b);
      const bool held = page->defined(byte)
                            ? page->keeps(std::string(1, static_cast<char>(byte)))
                            : system && byte < 0xA0;
      if (held) chars.push_back(page->character(byte));
    }
    // Sorting lets holds use binary_search; unique drops a character reached by two bytes.
    std::sort(chars.begin(), chars.end());
    chars.erase(std::unique(chars.begin(), chars.end()), chars.end());
    r = std::make_unique<const Repertoire>(std::string(tableCharset), std::move(chars));
  }
  return r.get();
}

bool Repertoire::holds(char32_t c) const noexcept {
  // ASCII is always held, which is why chars_ keeps only characters beyond it.
  return c < 0x80 || std::binary_search(chars_.begin(), chars_.end(), c);
}

std::string Repertoire::missing(std::string_view s) const {
  std::string out;
  std::vector<char32_t> seen;
  for (size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    const char32_t c = decode(s, i);
    // The seen list makes each missing character appear once, at its first place.
    if (holds(c) || std::find(seen.begin(), seen.end(), c) != seen.end()) continue;
    seen.push_back(c);
    appendUtf8(out, c);
  }
  return out;
}

std::string columnNameFault(std::string_view name, std::string_view tableCharset) {
  // With no page (UTF-8 storage or an unknown charset), each character's own UTF-8 bytes are what
  // the file receives.
  const platform::CodePage* page = storesUtf8(tableCharset) ? nullptr : platform::CodePage::of(tableCharset);
  const auto keptByte = [](unsigned char b) {
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
           b == '_' || b >= 0xC0;
  };
  std::string unkept;
  std::vector<char32_t> seen;
  size_t bytes = 0;
  for (size_t i = 0; i < name.size();) {
    const size_t from = i;
    const char32_t c = decode(name, i);
    // The character's bytes in the file: its UTF-8, or its byte of the code page.
    std::string stored;
    if (!page) {
      stored = std::string(name.substr(from, i - from));
    } else if (c < 0x80 || page->holds(c)) {
      std::string one;
      appendUtf8(one, c);
      stored = page->encode(one);
    }
    bytes += stored.size();
    // A character is kept only if every byte stored for it is a letter, digit, "_" or at least
    // 0xC0. UTF-8 continuation bytes lie in 0x80–0xBF, so without a page no multi-byte character
    // is kept: "é" fails on A9.
    const bool kept = !stored.empty() && std::all_of(stored.begin(), stored.end(), [&](char b) {
      return keptByte(static_cast<unsigned char>(b));
    });
    if (kept || std::find(seen.begin(), seen.end(), c) != seen.end()) continue;
    seen.push_back(c);
    if (!unkept.empty()) unkept += ", ";
    appendUtf8(unkept, c);
  }
  if (!unkept.empty())
    return "a table of charset " + std::string(tableCharset) + " cannot keep " + unkept +
           " in a column name";
  // Length is checked only once every character is kept; 32 ASCII letters give 32 > 31.
  if (bytes > kColumnNameBytes)
    return "a column name takes at most " + std::to_string(kColumnNameBytes) + " bytes";
  return {};
}

}  // namespace standins::mapinfo::charset
