// Answer texts and assignment conversions of MapBasic values.
#include "standins/mapinfo/value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/automation/variant.h"
#include "standins/mapinfo/charset.h"
#include "standins/mapinfo/errors.h"

namespace standins::mapinfo {

// Each named member of Type maps to MapBasic's spelling of that type. A value outside the named
// members falls through to the empty view returned after the switch.
std::string_view typeName(Type type) noexcept {
  switch (type) {
    case Type::Logical:
      return "Logical";
    case Type::SmallInt:
      return "SmallInt";
    case Type::Integer:
      return "Integer";
    case Type::Float:
      return "Float";
    case Type::Decimal:
      return "Decimal";
    case Type::String:
      return "String";
    case Type::Date:
      return "Date";
    case Type::Object:
      return "Object";
    case Type::Pen:
      return "Pen";
    case Type::Brush:
      return "Brush";
    case Type::Symbol:
      return "Symbol";
    case Type::Font:
      return "Font";
    case Type::LargeInt:
      return "LargeInt";
    case Type::Time:
      return "Time";
    case Type::DateTime:
      return "DateTime";
    case Type::Alias:
      return "Alias";
  }
  return "";
}

namespace {

// Reads exactly n ASCII digits starting at pos, most significant first. It fails if the span runs
// past the end or holds any non-digit, and out is written only on success.
bool digitsAt(std::string_view s, size_t pos, size_t n, int& out) noexcept {
  if (pos + n > s.size()) return false;
  int v = 0;
  for (size_t k = pos; k < pos + n; ++k) {
    if (s[k] < '0' || s[k] > '9') return false;
    v = v * 10 + (s[k] - '0');
  }
  out = v;
  return true;
}

// Applies the Gregorian leap rule: year 1900 gives February 28 (divisible by 100 but not by 400),
// and 2000 gives 29. month must be 1 to 12, because it indexes kDays directly.
int daysInMonth(int year, int month) noexcept {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  return kDays[month - 1];
}

}  // namespace

// The form is chosen only by the trimmed length and the separator positions, not by trying each
// form in turn. A text that matches no shape fails at once. Only blanks are trimmed, not tabs, and
// out is left untouched on failure.
bool parseDate(std::string_view text, Date& out) noexcept {
  const std::string_view s = [&] {
    std::string_view t = text;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return t;
  }();
  int y = 0, m = 0, d = 0;
  bool ok = false;
  if (s.size() == 8) {
    ok = digitsAt(s, 0, 4, y) && digitsAt(s, 4, 2, m) && digitsAt(s, 6, 2, d);
  } else if (s.size() == 10 && (s[4] == '-' || s[4] == '/') && s[7] == s[4]) {
    ok = digitsAt(s, 0, 4, y) && digitsAt(s, 5, 2, m) && digitsAt(s, 8, 2, d);
  } else if (s.size() == 10 && s[2] == '/' && s[5] == '/') {
    ok = digitsAt(s, 0, 2, m) && digitsAt(s, 3, 2, d) && digitsAt(s, 6, 4, y);
  }
  // The month range is tested before daysInMonth is called, so kDays is never indexed outside 0 to
  // 11. Year 0 is refused.
  if (!ok || y < 1 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m)) return false;
  // Packing as y*10000 + m*100 + d makes integer order equal calendar order. Because y is at least
  // 1, a parsed date never yields the 0 that means no date.
  out.ymd = y * 10000 + m * 100 + d;
  return true;
}

namespace {

std::string_view trimBlanks(std::string_view t) noexcept {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

// Milliseconds of the fraction digits after a point ("5" is 500, "25" 250, "1234" 123).
bool fractionMs(std::string_view digits, int& ms) noexcept {
  if (digits.empty()) return false;
  int v = 0;
  for (size_t k = 0; k < digits.size(); ++k) {
    if (digits[k] < '0' || digits[k] > '9') return false;
    if (k < 3) v = v * 10 + (digits[k] - '0');
  }
  for (size_t k = digits.size(); k < 3; ++k) v *= 10;
  ms = v;
  return true;
}

// No lower bounds are checked, because digitsAt only produces non-negative values. Worked example:
// 13:05:07.250 gives ((13*60+5)*60+7)*1000+250 = 47107250.
bool timeOf(int h, int m, int sec, int ms, Time& out) noexcept {
  if (h > 23 || m > 59 || sec > 59 || ms > 999) return false;
  out.ms = ((h * 60 + m) * 60 + sec) * 1000 + ms;
  return true;
}

}  // namespace

bool parseTime(std::string_view text, Time& out) noexcept {
  const std::string_view s = trimBlanks(text);
  int h = 0, m = 0, sec = 0, ms = 0;
  // Without a colon, the text must be fixed-width digits: 6 for HHMMSS or 9 for HHMMSSFFF.
  if (s.find(':') == std::string_view::npos) {
    if (s.size() != 6 && s.size() != 9) return false;
    if (!digitsAt(s, 0, 2, h) || !digitsAt(s, 2, 2, m) || !digitsAt(s, 4, 2, sec) ||
        (s.size() == 9 && !digitsAt(s, 6, 3, ms)))
      return false;
    return timeOf(h, m, sec, ms, out);
  }
  // H:MM, HH:MM, HH:MM:SS, HH:MM:SS.F...
  const size_t colon = s.find(':');
  // The colon's index is the hour's width: "9:30" has it at 1 and "09:30" at 2. Minutes are always
  // exactly two digits.
  if (colon < 1 || colon > 2 || !digitsAt(s, 0, colon, h) || !digitsAt(s, colon + 1, 2, m))
    return false;
  // at points just past the minutes. Anything left must be ':' and two seconds digits, optionally
  // followed by '.' and a fraction. Worked example: "9:30:15.5" gives sec 15, then fraction "5",
  // which is 500 ms.
  size_t at = colon + 3;
  if (at < s.size()) {
    if (s[at] != ':' || !digitsAt(s, at + 1, 2, sec)) return false;
    at += 3;
    if (at < s.size() && (s[at] != '.' || !fractionMs(s.substr(at + 1), ms))) return false;
  }
  return timeOf(h, m, sec, ms, out);
}

bool parseDateTime(std::string_view text, DateTime& out) noexcept {
  const std::string_view s = trimBlanks(text);
  Date d;
  // Starts at midnight rather than kNone, so a date-only text yields a DateTime at 0 ms.
  Time t{0};
  // Compact all-digit form: 14 is 8 date digits plus HHMMSS, and 17 is 8 plus HHMMSSFFF. The date
  // and time parts are handed to the ordinary parsers.
  if ((s.size() == 14 || s.size() == 17) &&
      s.find_first_not_of("0123456789") == std::string_view::npos) {
    if (!parseDate(s.substr(0, 8), d) || !parseTime(s.substr(8), t)) return false;
  } else {
    // Splits at the first blank or 'T'. Extra blanks before the time are removed by parseTime's
    // own trimming. With no separator, substr takes the whole text as the date.
    const size_t split = s.find_first_of(" T");
    if (!parseDate(s.substr(0, split), d)) return false;
    if (split != std::string_view::npos && !parseTime(s.substr(split + 1), t)) return false;
  }
  out = DateTime{d, t.ms};
  return true;
}

// A value outside the int32 range becomes a double. Beyond 2^53 in magnitude, that double no
// longer holds every whole number exactly.
Value Value::whole(int64_t n) {
  if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
    return Value(static_cast<int32_t>(n));
  return Value(static_cast<double>(n));
}

bool Value::isNumber() const noexcept {
  switch (type()) {
    case Type::SmallInt:
    case Type::Integer:
    case Type::LargeInt:
    case Type::Float:
    case Type::Decimal:
      return true;
    default:
      return false;
  }
}

bool Value::isStyle() const noexcept {
  switch (type()) {
    case Type::Pen:
    case Type::Brush:
    case Type::Symbol:
    case Type::Font:
      return true;
    default:
      return false;
  }
}

// Each case dereferences get_if of the alternative that type() just named, so the pointer is never
// null there. A LargeInt beyond 2^53 in magnitude is rounded to the nearest double.
double Value::number() const noexcept {
  switch (type()) {
    case Type::SmallInt:
      return *std::get_if<int16_t>(&v_);
    case Type::Integer:
      return *std::get_if<int32_t>(&v_);
    case Type::LargeInt:
      return static_cast<double>(*std::get_if<int64_t>(&v_));
    case Type::Float:
      return *std::get_if<double>(&v_);
    case Type::Decimal:
      return std::get_if<Decimal>(&v_)->value;
    default:
      return 0;
  }
}

// 24 bytes hold the 20 characters of the most negative int64. to_chars writes no terminator, so
// only the range up to r.ptr is appended.
void appendInt(std::string& out, int64_t n) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, r.ptr);
}

// Quotes are doubled MapBasic-style: a"b is written as "a""b".
void appendQuoted(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// Whole values below 1e15 in magnitude are printed as integer digits (2.0 gives "2"). The bound
// keeps the int64 cast in range. Fractions and larger values are left to platform::shortestText.
void appendNumber(std::string& out, double x) {
  if (x == std::trunc(x) && std::fabs(x) < 1e15) {
    appendInt(out, static_cast<int64_t>(x));  // also turns -0 into "0"
    return;
  }
  out += platform::shortestText(x);
}

std::string styleText(const Pen& p) {
  std::string s = "Pen (";
  appendInt(s, p.width);
  s += ',';
  appendInt(s, p.pattern);
  s += ',';
  appendInt(s, p.color);
  s += ')';
  return s;
}

// The background number is omitted when it is kTransparent. The default brush therefore answers
// three numbers, and a transparent one answers two.
std::string styleText(const Brush& b) {
  std::string s = "Brush (";
  appendInt(s, b.pattern);
  s += ',';
  appendInt(s, b.fore);
  if (b.back != Brush::kTransparent) {
    s += ',';
    appendInt(s, b.back);
  }
  s += ')';
  return s;
}

std::string styleText(const Symbol& y) {
  std::string s = "Symbol (";
  // The field order depends on the kind: Vector has three numbers, Custom starts with the quoted
  // file name, and Font puts the quoted name fourth and ends with the rotation.
  switch (y.kind) {
    case Symbol::Kind::Vector:
      appendInt(s, y.shape);
      s += ',';
      appendInt(s, y.color);
      s += ',';
      appendInt(s, y.size);
      break;
    case Symbol::Kind::Custom:
      appendQuoted(s, y.name);
      s += ',';
      appendInt(s, y.color);
      s += ',';
      appendInt(s, y.size);
      s += ',';
      appendInt(s, y.style);
      break;
    case Symbol::Kind::Font:
      appendInt(s, y.shape);
      s += ',';
      appendInt(s, y.color);
      s += ',';
      appendInt(s, y.size);
      s += ',';
      appendQuoted(s, y.name);
      s += ',';
      appendInt(s, y.style);
      s += ',';
      appendNumber(s, y.rotation);
      break;
  }
  s += ')';
  return s;
}

// The background is written only when set, so the default font answers Font ("Arial",0,9,0).
std::string styleText(const Font& f) {
  std::string s = "Font (";
  appendQuoted(s, f.name);
  s += ',';
  appendInt(s, f.style);
  s += ',';
  appendInt(s, f.size);
  s += ',';
  appendInt(s, f.fore);
  if (f.back != Font::kNoBackground) {
    s += ',';
    appendInt(s, f.back);
  }
  s += ')';
  return s;
}

namespace {

// "HHMMSSFFF"; nothing for no time.
void appendTimeText(std::string& out, Time t) {
  // Negative values other than kNone, and values of a day or more, also produce nothing. Worked
  // example: 47107250 ms is written as "130507250".
  if (t.none() || t.ms < 0 || t.ms >= Time::kDay) return;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d%02d%02d%03d", t.ms / 3600000, t.ms / 60000 % 60,
                t.ms / 1000 % 60, t.ms % 1000);
  out += buf;
}

}  // namespace

void Value::appendText(std::string& out) const {
  switch (type()) {
    case Type::Logical:
      out += *std::get_if<bool>(&v_) ? 'T' : 'F';
      return;
    case Type::SmallInt:
      appendInt(out, *std::get_if<int16_t>(&v_));
      return;
    case Type::Integer:
      appendInt(out, *std::get_if<int32_t>(&v_));
      return;
    case Type::Float:
      appendNumber(out, *std::get_if<double>(&v_));
      return;
    // Decimals are clamped to 0 through 30. The 400-byte buffer fits the largest double's 309
    // integer digits plus sign, point and 30 decimals. A failing snprintf (n <= 0) appends
    // nothing.
    case Type::Decimal: {
      const Decimal& d = *std::get_if<Decimal>(&v_);
      char buf[400];
      const int decimals = std::clamp(d.decimals, 0, 30);
      int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, d.value);
      std::string_view t(buf, n > 0 ? static_cast<size_t>(n) : 0);
      // A value that rounds to zero carries no sign.
      if (!t.empty() && t[0] == '-' && t.find_first_of("123456789") == std::string_view::npos)
        t.remove_prefix(1);
      out += t;
      return;
    }
    case Type::String:
      out += *std::get_if<std::string>(&v_);
      return;
    case Type::Date: {
      const Date d = *std::get_if<Date>(&v_);
      // A date of 0 answers "". %08d zero-pads, so a year below 1000 still gives eight digits.
      if (d.ymd == 0) return;
      char buf[16];
      std::snprintf(buf, sizeof buf, "%08d", static_cast<int>(d.ymd));
      out += buf;
      return;
    }
    case Type::Object: {
      const ObjectPtr& o = *std::get_if<ObjectPtr>(&v_);
      // An object value holding no object answers "".
      if (o) out += o->typeName();
      return;
    }
    case Type::Pen:
      out += styleText(*std::get_if<Pen>(&v_));
      return;
    case Type::Brush:
      out += styleText(*std::get_if<Brush>(&v_));
      return;
    case Type::Symbol:
      out += styleText(*std::get_if<Symbol>(&v_));
      return;
    case Type::Font:
      out += styleText(*std::get_if<Font>(&v_));
      return;
    case Type::LargeInt:
      appendInt(out, *std::get_if<int64_t>(&v_));
      return;
    case Type::Time:
      appendTimeText(out, *std::get_if<Time>(&v_));
      return;
    case Type::DateTime: {
      const DateTime& t = *std::get_if<DateTime>(&v_);
      // A DateTime answers its date's eight digits followed by appendTimeText's nine. An
      // out-of-range ms leaves the date alone.
      if (t.none()) return;
      Value(t.date).appendText(out);
      appendTimeText(out, Time{t.ms});
      return;
    }
    // type() never answers Alias, because the variant has no alternative at that index. The case
    // only completes the switch.
    case Type::Alias:
      return;
  }
}

std::string Value::text() const {
  if (type() == Type::String) return *std::get_if<std::string>(&v_);
  std::string s;
  appendText(s);
  return s;
}

Value initialValue(Type type) {
  switch (type) {
    case Type::Logical:
      return Value(false);
    case Type::SmallInt:
      return Value(int16_t{0});
    case Type::Integer:
      return Value(int32_t{0});
    case Type::Float:
      return Value(0.0);
    case Type::Decimal:
      return Value(Decimal{});
    case Type::String:
    case Type::Alias:
      return Value(std::string());
    case Type::Date:
      return Value(Date{});
    case Type::Object:
      return Value::noObject();
    case Type::Pen:
      return Value(Pen{});
    case Type::Brush:
      return Value(Brush{});
    case Type::Symbol:
      return Value(Symbol{});
    case Type::Font:
      return Value(Font{});
    case Type::LargeInt:
      return Value(int64_t{0});
    case Type::Time:
      return Value(Time{});
    case Type::DateTime:
      return Value(DateTime{});
  }
  // Reached only for a value outside Type's named members; it answers the default Logical F.
  return Value();
}

// Spaces and tabs are trimmed, and one leading '+' is dropped. The rest must be consumed entirely
// and be finite: "1e999" is out of range, and "inf" or "nan" fail isfinite.
bool parseNumericText(std::string_view s, double& out) noexcept {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  // from_chars takes neither "+" nor hexadecimal forms here, and reads "-.5" and "1E+07".
  auto r = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

int64_t roundToWhole(double x) noexcept {
  const double r = std::round(x);
  if (!(r > -9.2e18 && r < 9.2e18))
    return r < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(r);
}

namespace {

// Numbers give their value, and a String gives its value only if it is wholly numeric text. Every
// other value raises Type mismatch.
double numberForAssignment(const Value& v) {
  if (v.isNumber()) return v.number();
  double x = 0;
  if (v.isString() && parseNumericText(v.string(), x)) return x;
  errors::typeMismatch();
}

// Rounds first, then checks the range. To SmallInt, 32767.4 gives 32767, but 32767.5 rounds to
// 32768 and overflows. Saturated huge values still fail the check.
int64_t wholeInRange(const Value& v, int64_t lo, int64_t hi) {
  const double x = numberForAssignment(v);
  const int64_t n = roundToWhole(x);
  if (n < lo || n > hi) errors::overflow();
  return n;
}

// A LargeInt from a whole type or a text of digits exactly; from other numbers rounded.
int64_t largeIntOf(const Value& v) {
  // A LargeInt, SmallInt or Integer source is taken without rounding. The SmallInt and Integer
  // values pass through a double exactly, since they fit 32 bits.
  if (v.is(Type::LargeInt)) return v.largeInt();
  if (v.is(Type::SmallInt) || v.is(Type::Integer)) return static_cast<int64_t>(v.number());
  // Digit text is read straight into int64, so a 19-digit number keeps digits a double would lose.
  // Text that overflows int64 raises overflow rather than falling through.
  if (v.isString()) {
    const std::string_view s = trimBlanks(v.string());
    int64_t n = 0;
    const std::string_view digits = !s.empty() && s.front() == '+' ? s.substr(1) : s;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // Acts only when the whole text was consumed. Text such as "12.5" or "1E3" stops early and
    // goes the floating-point way below.
    if (r.ptr == digits.data() + digits.size() && !digits.empty()) {
      if (r.ec == std::errc::result_out_of_range) errors::overflow();
      if (r.ec == std::errc()) return n;
    }
  }
  // The range is checked before rounding because roundToWhole saturates. Without this check, 1e19
  // would quietly become the int64 maximum instead of raising overflow.
  const double x = numberForAssignment(v);
  // 2^63 is the first double past the range.
  if (!(x >= -9223372036854775808.0 && x < 9223372036854775808.0)) errors::overflow();
  return roundToWhole(x);
}

}  // namespace

Value convert(const Value& v, Type target) {
  // A value already of the target type is returned unchanged, including a Decimal's own decimals.
  if (v.type() == target) return v;
  switch (target) {
    case Type::String:
    case Type::Alias:
      // String takes any value's answer text (true gives "T", a date gives eight digits). Alias
      // takes only a String.
      if (target == Type::Alias && !v.isString()) errors::typeMismatch();
      return Value(v.text());
    case Type::SmallInt:
      return Value(static_cast<int16_t>(wholeInRange(v, std::numeric_limits<int16_t>::min(),
                                                     std::numeric_limits<int16_t>::max())));
    case Type::Integer:
      return Value(static_cast<int32_t>(wholeInRange(v, std::numeric_limits<int32_t>::min(),
                                                     std::numeric_limits<int32_t>::max())));
    case Type::Float:
      return Value(numberForAssignment(v));
    case Type::Logical:
      // Any non-zero number is T. Only the one-letter texts T, t, F and f convert; "True" does
      // not.
      if (v.isNumber()) return Value(v.number() != 0);
      if (v.isString()) {
        const std::string& s = v.string();
        if (s.size() == 1 && (s[0] == 'T' || s[0] == 't')) return Value(true);
        if (s.size() == 1 && (s[0] == 'F' || s[0] == 'f')) return Value(false);
      }
      errors::typeMismatch();
    case Type::LargeInt:
      return Value(largeIntOf(v));
    case Type::Date: {
      Date d;
      if (v.isString() && parseDate(v.string(), d)) return Value(d);
      // A DateTime gives its date.
      if (v.is(Type::DateTime)) return Value(v.dateTime().date);
      errors::typeMismatch();
    }
    case Type::Time: {
      Time t;
      if (v.isString() && parseTime(v.string(), t)) return Value(t);
      // A none DateTime is refused, because it carries no time of day.
      if (v.is(Type::DateTime) && !v.dateTime().none()) return Value(Time{v.dateTime().ms});
      errors::typeMismatch();
    }
    case Type::DateTime: {
      DateTime t;
      if (v.isString() && parseDateTime(v.string(), t)) return Value(t);
      // A Date becomes that day at midnight. Date 0 becomes the none DateTime.
      if (v.is(Type::Date)) return Value(DateTime{v.date(), 0});
      errors::typeMismatch();
    }
    default:
      // Every other target, including Decimal, Object and the style types, is reached only with a
      // value of another type, which always raises Type mismatch.
      errors::typeMismatch();
  }
}

}  // namespace standins::mapinfo
