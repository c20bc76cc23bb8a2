// MapBasic values: the scalar types, dates, style values (pen, brush, symbol, font) and
// objects, with the answer text Eval gives for each and the conversions of assignments.
// Objects are owned by the geometry code; here they are an opaque shared reference.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace standins::mapinfo {

// Value and declared types. A Value never holds Alias: an alias variable evaluates to what it
// stands for.
enum class Type : uint8_t {
  Logical,
  SmallInt,
  Integer,
  Float,
  Decimal,
  String,
  Date,
  Object,
  Pen,
  Brush,
  Symbol,
  Font,
  LargeInt,
  Time,
  DateTime,
  Alias
};

// The type name as MapBasic writes it ("SmallInt", "Pen").
std::string_view typeName(Type type) noexcept;

// Colours are red*65536 + green*256 + blue.
struct Pen {
  int32_t width = 1;
  int32_t pattern = 2;
  int32_t color = 0;
  bool operator==(const Pen&) const = default;
};

struct Brush {
  static constexpr int32_t kTransparent = -1;
  int32_t pattern = 2;
  int32_t fore = 16777215;
  int32_t back = 16777215;  // kTransparent: no background
  bool operator==(const Brush&) const = default;
};

struct Symbol {
  // Vector: a MapInfo 3.0 shape; Font: a character of a symbol font; Custom: a bitmap file.
  enum class Kind : uint8_t { Vector = 1, Font = 2, Custom = 3 };
  Kind kind = Kind::Vector;
  int32_t shape = 35;  // shape number or character code
  int32_t color = 0;
  int32_t size = 12;  // points
  std::string name;   // font name (Font) or file name (Custom)
  int32_t style = 0;  // font style (Font) or custom display style (Custom)
  double rotation = 0;
  bool operator==(const Symbol&) const = default;
};

struct Font {
  static constexpr int32_t kNoBackground = -1;
  std::string name = "Arial";
  int32_t style = 0;  // bits: 1 bold, 2 italic, 4 underline, 256 halo ...
  int32_t size = 9;   // points
  int32_t fore = 0;
  int32_t back = kNoBackground;
  bool operator==(const Font&) const = default;
};

// A calendar date as yyyymmdd; 0 is no date.
struct Date {
  int32_t ymd = 0;
  int year() const noexcept { return ymd / 10000; }
  int month() const noexcept { return ymd / 100 % 100; }
  int day() const noexcept { return ymd % 100; }
  auto operator<=>(const Date&) const = default;
};

// Reads YYYYMMDD, YYYY-MM-DD, YYYY/MM/DD or MM/DD/YYYY (blanks around allowed); false when
// the text is no valid date.
bool parseDate(std::string_view text, Date& out) noexcept;

// A time of day in milliseconds from midnight; kNone is no time (an empty cell).
struct Time {
  static constexpr int32_t kNone = -1;
  static constexpr int32_t kDay = 24 * 3600 * 1000;
  int32_t ms = kNone;
  bool none() const noexcept { return ms == kNone; }
  auto operator<=>(const Time&) const = default;
};

// A date with a time of day; a date of 0 is no date and time.
struct DateTime {
  Date date;
  int32_t ms = 0;  // from midnight
  bool none() const noexcept { return date.ymd == 0; }
  auto operator<=>(const DateTime&) const = default;
};

// Reads HHMMSSFFF, HHMMSS, HH:MM[:SS[.F...]] (blanks around allowed); false when the text is
// no valid time of day.
bool parseTime(std::string_view text, Time& out) noexcept;
// Reads YYYYMMDDHHMMSS[FFF], or a date text (parseDate) alone (midnight) or followed by a
// blank or "T" and a time text (parseTime); false when the text is no valid date and time.
bool parseDateTime(std::string_view text, DateTime& out) noexcept;

// A value of a Decimal(w,d) column: answered with d decimals.
struct Decimal {
  double value = 0;
  int32_t decimals = 0;
  bool operator==(const Decimal&) const = default;
};

// A graphical object (region, line, point, text, frame ...). Implemented by the geometry code.
class MapObject {
 public:
  virtual ~MapObject() = default;
  // "Region", "Line", "Rounded Rectangle" ...: the answer text of an object value.
  virtual std::string_view typeName() const = 0;
};
using ObjectPtr = std::shared_ptr<const MapObject>;

class Value {
 public:
  Value() = default;  // Logical F
  Value(bool b) : v_(b) {}
  Value(int16_t i) : v_(i) {}
  Value(int32_t i) : v_(i) {}
  Value(double x) : v_(x) {}
  Value(Decimal d) : v_(d) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(Date d) : v_(d) {}
  Value(ObjectPtr o) : v_(std::move(o)) {}
  Value(Pen p) : v_(p) {}
  Value(Brush b) : v_(b) {}
  Value(Symbol s) : v_(std::move(s)) {}
  Value(Font f) : v_(std::move(f)) {}
  Value(int64_t n) : v_(n) {}  // LargeInt
  Value(Time t) : v_(t) {}
  Value(DateTime t) : v_(t) {}
  // A whole number: Integer when it fits, else Float.
  static Value whole(int64_t n);
  // An object-typed value holding no object.
  static Value noObject() { return Value(ObjectPtr{}); }

  Type type() const noexcept { return static_cast<Type>(v_.index()); }
  bool is(Type t) const noexcept { return type() == t; }
  bool isNumber() const noexcept;  // SmallInt, Integer, LargeInt, Float, Decimal
  bool isString() const noexcept { return type() == Type::String; }
  bool isStyle() const noexcept;

  bool logical() const { return std::get<bool>(v_); }
  double number() const noexcept;  // numbers only (0 otherwise)
  int64_t largeInt() const { return std::get<int64_t>(v_); }
  Time time() const { return std::get<Time>(v_); }
  DateTime dateTime() const { return std::get<DateTime>(v_); }
  const std::string& string() const { return std::get<std::string>(v_); }
  Date date() const { return std::get<Date>(v_); }
  const ObjectPtr& object() const { return std::get<ObjectPtr>(v_); }
  const Pen& pen() const { return std::get<Pen>(v_); }
  const Brush& brush() const { return std::get<Brush>(v_); }
  const Symbol& symbol() const { return std::get<Symbol>(v_); }
  const Font& font() const { return std::get<Font>(v_); }

  // The answer text of Eval, Str$ and Print. A Time answers "HHMMSSFFF", a DateTime
  // "YYYYMMDDHHMMSSFFF" (the Date form followed by the Time's); none answers "".
  std::string text() const;
  void appendText(std::string& out) const;

  friend bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

 private:
  // In the order of Type.
  std::variant<bool, int16_t, int32_t, double, Decimal, std::string, Date, ObjectPtr, Pen, Brush,
               Symbol, Font, int64_t, Time, DateTime>
      v_;
};

// Answer texts of the parts: "500", "0.5", "1.5E+16"; `Pen (1,2,0)`; `Symbol (35,0,12)` ...
void appendNumber(std::string& out, double x);
// Decimal digits of n; a MapBasic string literal of s (quotes doubled).
void appendInt(std::string& out, int64_t n);
void appendQuoted(std::string& out, std::string_view s);
std::string styleText(const Pen& p);
std::string styleText(const Brush& b);
std::string styleText(const Symbol& s);
std::string styleText(const Font& f);

// The initial value of a variable of that type: 0, "", F, no date, no object, the default
// styles; an alias starts as "".
Value initialValue(Type type);

// Assignment conversions (variables and columns). Raise "Type mismatch" when the value does
// not convert, and "Numeric overflow." when a number does not fit the integer type:
// to String any value (its answer text); to SmallInt, Integer, Float a number or a numeric
// text; to Logical a number (not 0 is T) or "T"/"F"; to Date a date or a date text; to
// Object an object; to a style type a value of that type; to Alias the text of a string.
Value convert(const Value& value, Type target);

// A text that is one number and nothing else (blanks around allowed); false otherwise.
bool parseNumericText(std::string_view text, double& out) noexcept;

// Whole-number conversion of a numeric value: rounds half away from zero.
int64_t roundToWhole(double x) noexcept;

// SmallInt and Integer: the 32-bit whole types (the evaluator keeps a LargeInt's arithmetic
// whole too, in 64 bits).
inline bool isWholeType(const Value& v) noexcept {
  return v.is(Type::SmallInt) || v.is(Type::Integer);
}

}  // namespace standins::mapinfo
