// Numbers and texts put into MapBasic statements. Every number goes through mbSigned or
// mbPlain and every text placed in a string literal through mbQuote, so a reader sees the
// statement at the call site and user-typed text can never end the literal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Signed form: a blank before a value >= 0, "-" before a negative one:
// "set map window " + mbSigned(12) + " Layer " + mbSigned(3) gives "set map window  12 Layer  3".
std::string mbSigned(int64_t n);
std::string mbSigned(double x);
// Plain form: the digits alone, "-" when negative.
std::string mbPlain(int64_t n);
std::string mbPlain(double x);
// Floating-point text: "." always, the shortest text that reads back to the same value,
// "0" before the point ("0.5", "-0.25", "151.2").
std::string mbFloat(double x);
// A MapBasic string literal holding the text: quotes doubled; a line break, which cannot
// stand inside a literal, is joined in as Chr$(13) / Chr$(10), so
// mbQuote("a\"b") is "a""b" and mbQuote("x\ny") is "x" + Chr$(10) + "y".
std::string mbQuote(std::string_view text);

// The first MapBasic string literal of a line of MapBasic text at or after byte `from`, read
// whole: from its opening double quote to the quote that closes it, each doubled quote inside
// standing for one ("T"" x" holds T" x). `close` is npos when no quote closes it.
struct MbLiteral {
  size_t open = std::string::npos;
  size_t close = std::string::npos;
  std::string text;
  bool found() const noexcept { return close != std::string::npos; }
};
MbLiteral mbLiteral(std::string_view line, size_t from = 0);
// The body of a literal holding the text: each double quote doubled.
std::string mbDoubled(std::string_view text);

}  // namespace platform
