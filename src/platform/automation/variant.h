// Variant: an automation value of one of the kinds the program passes between objects
// (Empty, Boolean held as -1/0, Integer int16, Long int32, Single, Double, String, Object),
// with the toolkit's conversions between them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

class Object;
using ObjectRef = std::shared_ptr<Object>;

class Variant {
 public:
  enum class Kind { Empty, Boolean, Integer, Long, Single, Double, String, Object };

  Variant() = default;
  Variant(bool b) : v_(Bool{static_cast<int16_t>(b ? -1 : 0)}) {}
  Variant(int16_t i) : v_(i) {}
  Variant(int32_t l) : v_(l) {}
  Variant(float f) : v_(f) {}
  Variant(double d) : v_(d) {}
  Variant(std::string s) : v_(std::move(s)) {}
  Variant(std::string_view s) : v_(std::string(s)) {}
  Variant(const char* s) : v_(std::string(s)) {}
  Variant(ObjectRef o) : v_(std::move(o)) {}
  // Any other integer type becomes a Long (range-checked).
  template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, int16_t> &&
             !std::is_same_v<T, int32_t> && !std::is_same_v<T, char>)
  Variant(T n) : v_(checkedLong(static_cast<long long>(n))) {}

  Kind kind() const noexcept { return static_cast<Kind>(v_.index()); }
  bool isEmpty() const noexcept { return kind() == Kind::Empty; }
  bool isNumeric() const noexcept;
  bool isString() const noexcept { return kind() == Kind::String; }
  bool isObject() const noexcept { return kind() == Kind::Object; }

  // Conversions. A string converts to a number by its leading numeric part (none gives 0);
  // Integer and Long round half to even and raise Overflow (6) out of range; an object
  // converts to nothing but an object (Type mismatch, 13).
  double toDouble() const;
  float toSingle() const { return static_cast<float>(toDouble()); }
  int16_t toInteger() const;
  int32_t toLong() const;
  bool toBool() const;
  std::string toString() const;
  ObjectRef toObject() const;  // Empty gives nullptr (Nothing)

  friend bool operator==(const Variant& a, const Variant& b);

 private:
  struct Bool {
    int16_t value;
    bool operator==(const Bool&) const = default;
  };
  static int32_t checkedLong(long long n);

  std::variant<std::monostate, Bool, int16_t, int32_t, float, double, std::string, ObjectRef> v_;
};

// The leading numeric part of a text (optional blanks, sign, digits, point, exponent), 0 when
// there is none: how the program reads a number from a MapInfo answer.
double leadingNumber(std::string_view text) noexcept;
// True only for the answer "T": how the program reads a logical MapInfo answer.
inline bool answerIsTrue(std::string_view text) noexcept { return text == "T"; }
// Rounds half to even, as the toolkit's Integer and Long conversions do.
double roundHalfEven(double x) noexcept;
// Shortest text that reads back to the same double, "." as the point, a leading "0" before
// it, fixed notation for 1e-5 <= |x| < 1e15 and "1.5E+16" form outside.
std::string shortestText(double x);

}  // namespace platform
