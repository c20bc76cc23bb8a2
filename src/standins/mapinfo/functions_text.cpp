// MapBasic's text functions: Str$, Val, Format$, Chr$, Asc, Len, Left$, Right$, Mid$, UCase$,
// LCase$, LTrim$, RTrim$, InStr, Proper$. Positions and lengths count characters.
#include <charconv>
#include <cmath>

#include "platform/automation/variant.h"
#include "standins/mapinfo/charset.h"
#include "standins/mapinfo/library.h"

namespace standins::mapinfo {

namespace {

Value len(EvalContext&, const Args& a) {
  return Value(static_cast<int32_t>(charset::length(a.text(0))));
}

Value left(EvalContext&, const Args& a) {
  std::string s = a.text(0);
  const int32_t n = a.integer(1);
  if (n < 0) a.outOfRange(1);
  s.resize(charset::offsetOf(s, static_cast<size_t>(n)));
  return Value(std::move(s));
}

Value right(EvalContext&, const Args& a) {
  std::string s = a.text(0);
  const int32_t n = a.integer(1);
  if (n < 0) a.outOfRange(1);
  const size_t chars = charset::length(s);
  if (static_cast<size_t>(n) >= chars) return Value(std::move(s));
  return Value(s.substr(charset::offsetOf(s, chars - static_cast<size_t>(n))));
}

Value mid(EvalContext&, const Args& a) {
  const std::string s = a.text(0);
  const int32_t start = a.integer(1);
  if (start < 1) a.outOfRange(1);
  const int32_t n = a.integer(2);
  if (n < 0) a.outOfRange(2);
  const size_t from = charset::offsetOf(s, static_cast<size_t>(start) - 1);
  const std::string_view rest = std::string_view(s).substr(from);
  return Value(std::string(rest.substr(0, charset::offsetOf(rest, static_cast<size_t>(n)))));
}

Value ltrim(EvalContext&, const Args& a) {
  const std::string s = a.text(0);
  const size_t k = s.find_first_not_of(' ');
  return Value(k == std::string::npos ? std::string() : s.substr(k));
}

Value rtrim(EvalContext&, const Args& a) {
  std::string s = a.text(0);
  s.erase(s.find_last_not_of(' ') + 1);
  return Value(std::move(s));
}

// InStr(start, text, sought): the character position of sought at or after start, 0 when
// absent; case counts.
Value instr(EvalContext&, const Args& a) {
  const int32_t start = a.integer(0);
  if (start < 1) a.outOfRange(0);
  const std::string s = a.text(1);
  const std::string t = a.text(2);
  const size_t chars = charset::length(s);
  if (static_cast<size_t>(start) > chars + 1) return Value(int32_t{0});
  if (t.empty()) return Value(start);
  const size_t at = s.find(t, charset::offsetOf(s, static_cast<size_t>(start) - 1));
  if (at == std::string::npos) return Value(int32_t{0});
  return Value(static_cast<int32_t>(charset::length(std::string_view(s).substr(0, at)) + 1));
}

// Proper$: each word's first letter upper case, the rest lower case; letters and digits
// make up words.
Value proper(EvalContext&, const Args& a) {
  const std::string s = a.text(0);
  std::string out;
  out.reserve(s.size());
  bool inWord = false;
  for (size_t i = 0; i < s.size();) {
    const char32_t c = charset::decode(s, i);
    const bool letter = charset::isLetter(c);
    charset::appendUtf8(out, letter ? (inWord ? charset::toLower(c) : charset::toUpper(c)) : c);
    inWord = letter || (c >= '0' && c <= '9');
  }
  return Value(std::move(out));
}

Value chr(EvalContext&, const Args& a) {
  const int32_t code = a.integer(0);
  if (code < 0 || code > 255) a.outOfRange(0);
  std::string s;
  // A MapBasic string ends at a zero character.
  if (code != 0) charset::appendUtf8(s, charset::fromCp1252(static_cast<uint8_t>(code)));
  return Value(std::move(s));
}

// Asc: the Windows-1252 code of the first character; one without a code reads as "?", as
// the conversion to the host's character set gives it.
Value asc(EvalContext&, const Args& a) {
  const std::string s = a.text(0);
  if (s.empty()) return Value(int32_t{0});
  size_t i = 0;
  const int code = charset::toCp1252(charset::decode(s, i));
  return Value(static_cast<int32_t>(code < 0 ? '?' : code));
}

Value val(EvalContext&, const Args& a) {
  return Value(platform::leadingNumber(a.text(0)));
}

Value str(EvalContext&, const Args& a) {
  return Value(a[0].text());
}

// Adds one unit in the last place of a run of decimal digits; answers the carry out.
bool incrementDigits(std::string& digits) {
  for (size_t k = digits.size(); k-- > 0;) {
    if (digits[k] != '9') {
      ++digits[k];
      return false;
    }
    digits[k] = '0';
  }
  return true;
}

// Format$(n, pattern): "#" an optional digit, "0" a required digit, "." the point, ","
// grouping by thousands in the whole part. Rounds half away from zero on the number's
// shortest decimal text, so 1.005 with two decimals gives 1.01. A whole number (SmallInt,
// Integer, LargeInt) is formatted from its own digits, exact past a double's 53 bits.
Value format(EvalContext&, const Args& a) {
  const Value& n = a[0];
  const bool integral = n.is(Type::SmallInt) || n.is(Type::Integer) || n.is(Type::LargeInt);
  const int64_t exact = n.is(Type::LargeInt) ? n.largeInt() : static_cast<int64_t>(n.number());
  const double x = integral ? static_cast<double>(exact) : a.number(0);
  const std::string pattern = a.text(1);
  size_t point = std::string::npos;
  for (size_t k = 0; k < pattern.size(); ++k) {
    const char c = pattern[k];
    if (c == '.') {
      if (point != std::string::npos) a.outOfRange(1);
      point = k;
    } else if (c == ',') {
      if (point != std::string::npos) a.outOfRange(1);
    } else if (c != '#' && c != '0') {
      a.outOfRange(1);
    }
  }
  const std::string_view wholePat = std::string_view(pattern).substr(0, point);
  const std::string_view fracPat =
      point == std::string::npos ? std::string_view() : std::string_view(pattern).substr(point + 1);
  size_t minWhole = 0;
  bool grouping = false;
  for (char c : wholePat) {
    if (c == '0') ++minWhole;
    if (c == ',') grouping = true;
  }
  const size_t maxFrac = fracPat.size();
  const size_t lastZero = fracPat.rfind('0');
  const size_t minFrac = lastZero == std::string_view::npos ? 0 : lastZero + 1;

  char buf[400];
  // The magnitude of the least LargeInt is no int64_t: its digits are taken unsigned.
  auto r = integral ? std::to_chars(buf, buf + sizeof buf,
                                    exact < 0 ? 0 - static_cast<uint64_t>(exact)
                                              : static_cast<uint64_t>(exact))
                    : std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::fixed);
  const std::string_view digits(buf, static_cast<size_t>(r.ptr - buf));
  const size_t dot = digits.find('.');
  std::string whole(digits.substr(0, dot));
  std::string frac(dot == std::string_view::npos ? std::string_view() : digits.substr(dot + 1));
  if (frac.size() > maxFrac) {
    const bool up = frac[maxFrac] >= '5';
    frac.resize(maxFrac);
    if (up && incrementDigits(frac) && incrementDigits(whole)) whole.insert(whole.begin(), '1');
  }
  while (frac.size() > minFrac && frac.back() == '0') frac.pop_back();
  while (frac.size() < minFrac) frac += '0';
  const size_t firstNonZero = whole.find_first_not_of('0');
  whole.erase(0, firstNonZero == std::string::npos ? whole.size() : firstNonZero);
  if (whole.size() < minWhole) whole.insert(0, minWhole - whole.size(), '0');
  if (grouping) {
    for (size_t k = whole.size(); k > 3; k -= 3) whole.insert(k - 3, 1, ',');
  }
  const bool nonZero = (whole + frac).find_first_not_of("0,") != std::string::npos;
  std::string out = (x < 0 && nonZero) ? "-" : "";
  out += whole;
  if (!frac.empty()) {
    out += '.';
    out += frac;
  }
  return Value(std::move(out));
}

}  // namespace

void registerTextFunctions(Registry& r) {
  r.addFunction("Str$", 1, 1, str);
  r.addFunction("Val", 1, 1, val);
  r.addFunction("Format$", 2, 2, format);
  r.addFunction("Chr$", 1, 1, chr);
  r.addFunction("Asc", 1, 1, asc);
  r.addFunction("Len", 1, 1, len);
  r.addFunction("Left$", 2, 2, left);
  r.addFunction("Right$", 2, 2, right);
  r.addFunction("Mid$", 3, 3, mid);
  r.addFunction("UCase$", 1, 1,
                [](EvalContext&, const Args& a) { return Value(charset::upper(a.text(0))); });
  r.addFunction("LCase$", 1, 1,
                [](EvalContext&, const Args& a) { return Value(charset::lower(a.text(0))); });
  r.addFunction("LTrim$", 1, 1, ltrim);
  r.addFunction("RTrim$", 1, 1, rtrim);
  r.addFunction("InStr", 3, 3, instr);
  r.addFunction("Proper$", 1, 1, proper);
}

}  // namespace standins::mapinfo
