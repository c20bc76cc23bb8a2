// MapBasic number forms and string literals.
#include "platform/mbtext.h"

#include <algorithm>
#include <charconv>

#include "platform/automation/variant.h"

namespace platform {

namespace {
// A blank before a text that has no minus sign.
std::string withSignBlank(std::string digits) {
  // mbFloat never returns an empty text, so reading digits[0] is always in range.
  if (digits[0] == '-') return digits;
  std::string out;
  out.reserve(digits.size() + 1);
  out.push_back(' ');
  out.append(digits);
  return out;
}
}  // namespace

std::string mbSigned(int64_t n) {
  char text[24];
  text[0] = ' ';
  // The first byte is kept as the blank, and to_chars writes the digits after it; 24 bytes fit the
  // blank, a sign and the 19 digits of any int64_t.
  char* end = std::to_chars(text + 1, text + sizeof text, n).ptr;
  // A negative value skips the blank, so 12 gives " 12" and -5 gives "-5".
  return n < 0 ? std::string(text + 1, end) : std::string(text, end);
}

std::string mbSigned(double x) { return withSignBlank(mbFloat(x)); }

std::string mbPlain(int64_t n) { return std::to_string(n); }

std::string mbPlain(double x) { return mbFloat(x); }

std::string mbFloat(double x) {
  if (x == 0) return "0";  // also -0
  return shortestText(x);
}

std::string mbQuote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\r' || c == '\n') {
      // Each break closes the literal, joins its Chr$ term and reopens it, so "\r\n" becomes two
      // terms.
      out += c == '\r' ? "\" + Chr$(13) + \"" : "\" + Chr$(10) + \"";
    } else {
      if (c == '"') out += '"';
      out += c;
    }
  }
  out += '"';
  return out;
}

MbLiteral mbLiteral(std::string_view line, size_t from) {
  MbLiteral literal;
  literal.open = line.find('"', std::min(from, line.size()));
  if (literal.open == std::string_view::npos) return literal;
  for (size_t i = literal.open + 1; i < line.size(); ++i) {
    if (line[i] != '"') {
      literal.text += line[i];
    } else if (i + 1 < line.size() && line[i + 1] == '"') {
      literal.text += '"';
      ++i;
    } else {
      literal.close = i;
      break;
    }
  }
  // An unclosed literal keeps `open` but returns empty text.
  if (!literal.found()) literal.text.clear();
  return literal;
}

std::string mbDoubled(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out;
}

}  // namespace platform
