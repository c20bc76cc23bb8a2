// MapBasic tokens.
#include "standins/mapinfo/lexer.h"

#include <algorithm>
#include <charconv>

#include "standins/mapinfo/errors.h"

namespace standins::mapinfo {

namespace {

bool isDigit(char c) noexcept {
  return c >= '0' && c <= '9';
}
bool isAsciiLetter(char c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
// Any byte of a multi-byte UTF-8 character counts as a letter: names may be in any script.
bool isNameStart(char c) noexcept {
  return isAsciiLetter(c) || c == '_' || c == '~' || static_cast<unsigned char>(c) >= 0x80;
}
bool isNamePart(char c) noexcept {
  return isAsciiLetter(c) || isDigit(c) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
bool isBlank(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
int hexDigit(char c) noexcept {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// End of a name starting at i (a letter, "_" or "~", then letters, digits, "_", and an
// optional final "$").
size_t nameEnd(std::string_view s, size_t i) noexcept {
  ++i;
  while (i < s.size() && isNamePart(s[i])) ++i;
  if (i < s.size() && s[i] == '$') ++i;
  return i;
}

// A number at i: digits with an optional fraction, or a fraction alone, then an exponent only
// when a digit (or a sign and a digit) follows the "E".
size_t numberEnd(std::string_view s, size_t i, bool& isFloat) noexcept {
  isFloat = false;
  while (i < s.size() && isDigit(s[i])) ++i;
  if (i < s.size() && s[i] == '.') {
    isFloat = true;
    ++i;
    while (i < s.size() && isDigit(s[i])) ++i;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t k = i + 1;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
    if (k < s.size() && isDigit(s[k])) {
      while (k < s.size() && isDigit(s[k])) ++k;
      isFloat = true;
      i = k;
    }
  }
  return i;
}

// Whether a number's text out of a double's range lies below it rather than above: the power
// of ten of its first significant digit is negative.
bool tinyNumber(std::string_view text) noexcept {
  const size_t e = text.find_first_of("eE");
  const std::string_view mantissa = text.substr(0, e);
  long exponent = 0;
  if (e != std::string_view::npos) {
    std::string_view digits = text.substr(e + 1);
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
    for (const char c : digits) exponent = std::min(exponent * 10 + (c - '0'), 100000L);
    if (negative) exponent = -exponent;
  }
  // The power of ten of the first digit other than 0.
  const size_t point = std::min(mantissa.find('.'), mantissa.size());
  for (size_t k = 0; k < mantissa.size(); ++k) {
    if (mantissa[k] == '.' || mantissa[k] == '0') continue;
    const long power = k < point ? static_cast<long>(point - k - 1) : -static_cast<long>(k - point);
    return power + exponent < 0;
  }
  return true;  // no digit other than 0: the number is 0
}

}  // namespace

bool isTableName(std::string_view text) noexcept {
  if (text.empty() || !isNameStart(text[0])) return false;
  return std::all_of(text.begin() + 1, text.end(), isNamePart);
}

void tokenize(std::string_view s, std::vector<Token>& out) {
  size_t i = 0;
  const size_t n = s.size();
  for (;;) {
    while (i < n && isBlank(s[i])) ++i;
    Token t;
    t.pos = static_cast<uint32_t>(i);
    if (i >= n || s[i] == '\'') {
      t.kind = TokenKind::End;
      out.push_back(t);
      return;
    }
    const char c = s[i];
    size_t end = i + 1;
    if (isNameStart(c)) {
      end = nameEnd(s, i);
      t.kind = TokenKind::Name;
      // <t>.<c>: a name, a dot and a name, without blanks.
      if (s[end - 1] != '$' && end + 1 < n && s[end] == '.' && isNameStart(s[end + 1])) {
        t.kind = TokenKind::DottedName;
        t.dot = static_cast<uint32_t>(end - i);
        end = nameEnd(s, end + 1);
      }
    } else if (isDigit(c) || (c == '.' && i + 1 < n && isDigit(s[i + 1]))) {
      bool isFloat = false;
      end = numberEnd(s, i, isFloat);
      const char* first = s.data() + i;
      const char* last = s.data() + end;
      if (!isFloat) {
        uint64_t v = 0;
        auto r = std::from_chars(first, last, v);
        if (r.ec == std::errc() && v <= 2147483647u) {
          t.kind = TokenKind::Integer;
          t.number = static_cast<double>(v);
        } else {
          isFloat = true;
          // Digits alone stay a whole number, exact in 64 bits or refused.
          if (r.ec == std::errc() && v <= uint64_t{INT64_MAX}) {
            t.whole = Token::Whole::Large;
            t.large = static_cast<int64_t>(v);
          } else if (r.ec == std::errc() && v == uint64_t{INT64_MAX} + 1) {
            t.whole = Token::Whole::Least;
          } else {
            t.whole = Token::Whole::Overflow;
          }
        }
      }
      if (isFloat) {
        t.kind = TokenKind::Float;
        const auto r = std::from_chars(first, last, t.number, std::chars_format::general);
        // Past a double's range: an overflow, never 0 (a number too small for a double is 0).
        if (r.ec == std::errc::result_out_of_range && t.whole == Token::Whole::No &&
            !tinyNumber(std::string_view(first, static_cast<size_t>(last - first))))
          t.whole = Token::Whole::Overflow;
      }
    } else if (c == '"') {
      t.kind = TokenKind::String;
      for (;;) {
        if (end >= n || s[end] == '\r' || s[end] == '\n') {
          t.kind = TokenKind::Bad;
          t.unterminated = true;
          break;
        }
        if (s[end] == '"') {
          if (end + 1 < n && s[end + 1] == '"') {
            t.quotePairs = true;
            end += 2;
            continue;
          }
          ++end;
          break;
        }
        ++end;
      }
    } else if (c == '&' && i + 2 < n && (s[i + 1] == 'H' || s[i + 1] == 'h') &&
               hexDigit(s[i + 2]) >= 0) {
      uint64_t v = 0;
      end = i + 2;
      while (end < n && hexDigit(s[end]) >= 0) {
        v = v * 16 + static_cast<uint64_t>(hexDigit(s[end]));
        ++end;
        if (v > 0xFFFFFFFFu) break;
      }
      if (v > 0xFFFFFFFFu) {
        while (end < n && hexDigit(s[end]) >= 0) ++end;
        t.kind = TokenKind::Bad;
      } else {
        // Eight hex digits fill the 32 bits of an Integer: &HFFFFFFFF is -1.
        t.kind = TokenKind::Integer;
        t.number = static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(v)));
      }
    } else {
      t.kind = TokenKind::Symbol;
      const char d = i + 1 < n ? s[i + 1] : '\0';
      switch (c) {
        case '(':
          t.sym = Sym::LParen;
          break;
        case ')':
          t.sym = Sym::RParen;
          break;
        case ',':
          t.sym = Sym::Comma;
          break;
        case '=':
          t.sym = Sym::Eq;
          break;
        case '<':
          if (d == '>') {
            t.sym = Sym::Ne;
            ++end;
          } else if (d == '=') {
            t.sym = Sym::Le;
            ++end;
          } else {
            t.sym = Sym::Lt;
          }
          break;
        case '>':
          if (d == '=') {
            t.sym = Sym::Ge;
            ++end;
          } else {
            t.sym = Sym::Gt;
          }
          break;
        case '+':
          t.sym = Sym::Plus;
          break;
        case '-':
          t.sym = Sym::Minus;
          break;
        case '*':
          t.sym = Sym::Star;
          break;
        case '/':
          t.sym = Sym::Slash;
          break;
        case '\\':
          t.sym = Sym::Backslash;
          break;
        case '^':
          t.sym = Sym::Caret;
          break;
        case '&':
          t.sym = Sym::Amp;
          break;
        case ':':
          t.sym = Sym::Colon;
          break;
        default:
          t.kind = TokenKind::Bad;
          // Keep a multi-byte character whole in the message.
          while (end < n && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) ++end;
          break;
      }
    }
    t.len = static_cast<uint32_t>(end - i);
    out.push_back(t);
    i = end;
  }
}

std::string stringValue(std::string_view text, const Token& t) {
  const std::string_view inner = text.substr(t.pos + 1, t.len - 2);
  if (!t.quotePairs) return std::string(inner);
  std::string out;
  out.reserve(inner.size());
  for (size_t k = 0; k < inner.size(); ++k) {
    out += inner[k];
    if (inner[k] == '"') ++k;  // the second quote of a pair
  }
  return out;
}

std::string_view shownToken(std::string_view text, const Token& t) {
  if (t.kind == TokenKind::End) return errors::kEndOfStatement;
  return text.substr(t.pos, t.len);
}

}  // namespace standins::mapinfo
