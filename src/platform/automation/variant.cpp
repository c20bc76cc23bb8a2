// Variant conversions.
#include "platform/automation/variant.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/automation/error.h"
#include "platform/text.h"

namespace platform {

// Range check for integer types other than int16_t and int32_t: an int64_t of 3000000000 lies
// above int32_t's maximum and raises Overflow instead of wrapping.
int32_t Variant::checkedLong(long long n) {
  if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
    raise(err::kOverflow);
  return static_cast<int32_t>(n);
}

// Boolean counts as numeric; Empty, String and Object do not, even when a string holds digits.
bool Variant::isNumeric() const noexcept {
  switch (kind()) {
    case Kind::Boolean:
    case Kind::Integer:
    case Kind::Long:
    case Kind::Single:
    case Kind::Double: return true;
    default: return false;
  }
}

// Boolean reads as its stored -1 or 0, and a string by its leading numeric part, so "12abc" gives
// 12 and "abc" gives 0; only an Object raises Type mismatch.
double Variant::toDouble() const {
  switch (kind()) {
    case Kind::Empty: return 0;
    case Kind::Boolean: return std::get<Bool>(v_).value;
    case Kind::Integer: return std::get<int16_t>(v_);
    case Kind::Long: return std::get<int32_t>(v_);
    case Kind::Single: return std::get<float>(v_);
    case Kind::Double: return std::get<double>(v_);
    case Kind::String: return leadingNumber(std::get<std::string>(v_));
    case Kind::Object: break;
  }
  raise(err::kTypeMismatch);
}

// Goes through toLong, so rounding and the Long range check come first; 40000 passes toLong, then
// fails the int16_t range here and raises Overflow.
int16_t Variant::toInteger() const {
  const int32_t l = toLong();
  if (l < std::numeric_limits<int16_t>::min() || l > std::numeric_limits<int16_t>::max())
    raise(err::kOverflow);
  return static_cast<int16_t>(l);
}

int32_t Variant::toLong() const {
  switch (kind()) {
    case Kind::Boolean: return std::get<Bool>(v_).value;
    case Kind::Integer: return std::get<int16_t>(v_);
    case Kind::Long: return std::get<int32_t>(v_);
    default: break;
  }
  const double r = roundHalfEven(toDouble());
  // Written as a negated in-range test so that NaN, which fails every comparison, also raises
  // Overflow.
  if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max()))
    raise(err::kOverflow);
  return static_cast<int32_t>(r);
}

// A trimmed string is true for "T" or, without regard to case, "true"; otherwise its leading
// number decides, so "False" and "0" give false while " 2x" gives true.
bool Variant::toBool() const {
  if (kind() == Kind::String) {
    const std::string_view s = trim(std::get<std::string>(v_));
    if (answerIsTrue(s) || iequals(s, "true")) return true;
    return leadingNumber(s) != 0;
  }
  return toDouble() != 0;
}

// Boolean gives "True" or "False" and Empty an empty string; Single and Double go through
// shortestText, so 2.0 prints "2".
std::string Variant::toString() const {
  switch (kind()) {
    case Kind::Empty: return {};
    case Kind::Boolean: return std::get<Bool>(v_).value ? "True" : "False";
    case Kind::Integer: return std::to_string(std::get<int16_t>(v_));
    case Kind::Long: return std::to_string(std::get<int32_t>(v_));
    case Kind::Single: {
      char buf[64];
      auto r = std::to_chars(buf, buf + sizeof buf, std::get<float>(v_));
      // Widen the shortest float text, so that 0.1f reads "0.1", not 0.100000001490116.
      return shortestText(std::strtod(std::string(buf, r.ptr).c_str(), nullptr));
    }
    case Kind::Double: return shortestText(std::get<double>(v_));
    case Kind::String: return std::get<std::string>(v_);
    case Kind::Object: break;
  }
  raise(err::kTypeMismatch);
}

// Empty converts to a null reference (Nothing); any value other than an object raises Type
// mismatch.
ObjectRef Variant::toObject() const {
  if (kind() == Kind::Empty) return nullptr;
  if (kind() == Kind::Object) return std::get<ObjectRef>(v_);
  raise(err::kTypeMismatch);
}

// Compares the held alternative and its value, so kinds must match: Integer 1 differs from Long 1
// and Boolean -1 from Integer -1; objects compare by pointer.
bool operator==(const Variant& a, const Variant& b) { return a.v_ == b.v_; }

// Scans blanks, one sign, digits with an optional point, then an exponent only when digits follow
// it: "  -12.5e3xyz" reads "-12.5e3" as -12500, and "7e+" reads as 7.
double leadingNumber(std::string_view s) noexcept {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  const size_t start = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const auto digit = [&](size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
  size_t digits = 0;
  while (digit(i)) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (digit(i)) ++i, ++digits;
  }
  // A sign or point with no digit, as in "-" or ".", gives 0.
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t k = i + 1;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
    if (digit(k)) {
      while (digit(k)) ++k;
      i = k;
    }
  }
  std::string_view text = s.substr(start, i - start);
  // from_chars does not accept a leading '+', so it is dropped here; a '-' stays.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  // Without regard to the process's locale (a point is the decimal point in every answer).
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // On overflow or underflow from_chars leaves value untouched, so strtod supplies the
  // out-of-range result.
  if (ec == std::errc::result_out_of_range) return std::strtod(std::string(text).c_str(), nullptr);
  return end == text.data() ? 0 : value;
}

// nearbyint follows the current floating-point rounding mode, whose default rounds to nearest with
// ties to even.
double roundHalfEven(double x) noexcept { return std::nearbyint(x); }

std::string shortestText(double x) {
  // Zero of either sign gives "0"; NaN and the infinities get fixed words instead of to_chars
  // text.
  if (x == 0 || !std::isfinite(x)) return x == 0 ? "0" : (std::isnan(x) ? "NaN" : (x > 0 ? "Inf" : "-Inf"));
  char buf[400];
  const double ax = std::fabs(x);
  // to_chars with a format but no precision gives the shortest digits that read back exactly:
  // 0.00001 prints "0.00001", while 1e15 already takes the scientific branch.
  if (ax >= 1e-5 && ax < 1e15) {
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
    return std::string(buf, r.ptr);
  }
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  std::string s(buf, r.ptr);  // 1.5e+16
  const size_t e = s.find('e');
  // Only the exponent letter is uppercased; to_chars writes at least two exponent digits, so 1e-6
  // gives "1E-06".
  s[e] = 'E';
  return s;
}

}  // namespace platform
