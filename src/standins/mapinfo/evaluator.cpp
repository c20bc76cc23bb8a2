// MapBasic operators and the evaluation of expression nodes.
#include "standins/mapinfo/evaluator.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/automation/variant.h"
#include "standins/mapinfo/charset.h"
#include "standins/mapinfo/errors.h"
#include "standins/mapinfo/interpreter.h"
#include "standins/mapinfo/registry.h"

namespace standins::mapinfo {

// Gives the keyword text of each geographic operator, with two words for the Entire forms; a value
// outside the enumerators gives an empty text.
std::string_view geoOpName(GeoOp op) noexcept {
  switch (op) {
    case GeoOp::Contains:
      return "Contains";
    case GeoOp::ContainsEntire:
      return "Contains Entire";
    case GeoOp::Within:
      return "Within";
    case GeoOp::EntirelyWithin:
      return "Entirely Within";
    case GeoOp::Intersects:
      return "Intersects";
  }
  return "";
}

namespace {

// A number for arithmetic: numbers, and texts by their leading number.
double arithmetic(const Value& v) {
  if (v.isNumber()) return v.number();
  // A text counts as the number it starts with, so "12abc" is 12. Any other kind of value, such as
  // a Logical or a Date, is a Type mismatch.
  if (v.isString()) return platform::leadingNumber(v.string());
  errors::typeMismatch();
}

// A NaN or infinite result becomes Numeric overflow, never a value; for example, 1e308 * 10 is an
// overflow.
Value finite(double x) {
  if (!std::isfinite(x)) errors::overflow();
  return Value(x);
}

Value wholeOrFloat(double x) {
  if (x >= -2147483648.0 && x <= 2147483647.0) return Value(static_cast<int32_t>(x));
  return finite(x);
}

// A whole result: Integer when it fits 32 bits, else LargeInt.
Value wholeResult(int64_t n) {
  // For example, 3000000000 stays a LargeInt, and -5 becomes an Integer.
  if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
    return Value(static_cast<int32_t>(n));
  return Value(n);
}

// SmallInt, Integer and LargeInt: the types whose arithmetic and comparison stay whole.
bool integral(const Value& v) noexcept {
  return isWholeType(v) || v.is(Type::LargeInt);
}

int64_t integralOf(const Value& v) noexcept {
  return v.is(Type::LargeInt) ? v.largeInt() : static_cast<int64_t>(v.number());
}

// A text's leading number as "=" and "<" read it: a whole number written with digits alone is
// a LargeInt, exact; any other a Float.
Value leadingValue(std::string_view s) {
  // Traced on "  -12abc": leading blanks are skipped so i is 2, the sign moves end to 3, and the
  // digits end at 5. 'a' is no fraction mark, so "-12" parses to the LargeInt -12. "12.5" and
  // "1e3" go to the Float path.
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  size_t end = i;
  if (end < s.size() && (s[end] == '+' || s[end] == '-')) ++end;
  const size_t digits = end;
  while (end < s.size() && s[end] >= '0' && s[end] <= '9') ++end;
  const bool fraction = end < s.size() && (s[end] == '.' || s[end] == 'e' || s[end] == 'E');
  if (end > digits && !fraction) {
    std::string_view text = s.substr(i, end - i);
    // from_chars takes a leading '-' but not a '+', so the plus sign is dropped. A run of digits
    // too long for 64 bits fails the parse and falls back to a Float.
    if (text.front() == '+') text.remove_prefix(1);
    int64_t n = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), n);
    if (r.ec == std::errc() && r.ptr == text.data() + text.size()) return Value(n);
  }
  return Value(platform::leadingNumber(s));
}

// Two numbers compared exactly: whole ones as 64-bit integers, a whole one and a Float by
// their true values (never the whole one rounded to a double).
int compareNumbers(const Value& a, const Value& b) {
  // Mixed case: n is the whole operand and x is the Float. For n = 3 and x = 3.5, the trunc of x
  // is 3, which equals n, so the 0.5 fraction decides and n < x. With 2^53+1 against 2^53, the
  // whole parts differ and the answer is 1, where a double comparison would say equal.
  const auto three = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
  const bool wa = integral(a), wb = integral(b);
  if (wa && wb) return three(integralOf(a), integralOf(b));
  if (!wa && !wb) return three(a.number(), b.number());
  const int64_t n = integralOf(wa ? a : b);
  const double x = wa ? b.number() : a.number();
  int c;  // n against x
  // A NaN compares equal. An x at or past 2^63 lies above every int64, and an x below -2^63 lies
  // below every int64.
  if (std::isnan(x)) {
    c = 0;
  } else if (x >= 9223372036854775808.0) {
    c = -1;
  } else if (x < -9223372036854775808.0) {
    c = 1;
  } else {
    const double t = std::trunc(x);
    const auto whole = static_cast<int64_t>(t);
    c = n != whole ? three(n, whole) : three(0.0, x - t);
  }
  // c is n measured against x, so the sign flips when the whole operand was b.
  return wa ? c : -c;
}

// Exact whole arithmetic; a result past 64 bits is an overflow.
int64_t checked(bool overflowed, int64_t n) {
  if (overflowed) errors::overflow();
  return n;
}

// base^exponent exactly, for a whole base and exponent >= 0; false past 64 bits.
bool wholePower(int64_t base, int64_t exponent, int64_t& out) {
  // Uses square-and-multiply. For 3^5, bit 1 gives result 3 and base 9, bit 0 gives base 81, and
  // the last bit gives result 243.
  int64_t result = 1;
  while (exponent > 0) {
    if (exponent & 1) {
      if (__builtin_mul_overflow(result, base, &result)) return false;
    }
    exponent >>= 1;
    // The base is not squared after the last bit. This stops a base whose square overflows from
    // failing a power that does not need that square, such as 3037000500^1.
    if (exponent > 0 && __builtin_mul_overflow(base, base, &base)) return false;
  }
  out = result;
  return true;
}

}  // namespace

bool truth(const Value& v) {
  if (v.is(Type::Logical)) return v.logical();
  if (v.isNumber()) return v.number() != 0;
  errors::typeMismatch();
}

// The checks run in order: numbers, then texts without case, then a text against a number through
// its exact leading value, so "10abc" = 10. After that come DateTime, then Time, then Date, then
// Logical, each side converted to the first kind present.
int compare(const Value& a, const Value& b) {
  const auto three = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
  if (a.isNumber() && b.isNumber()) return compareNumbers(a, b);
  if (a.isString() && b.isString()) return charset::compareNoCase(a.string(), b.string());
  if (a.isString() && b.isNumber()) return compareNumbers(leadingValue(a.string()), b);
  if (a.isNumber() && b.isString()) return compareNumbers(a, leadingValue(b.string()));
  // A DateTime beside a Date compares as a DateTime (the date at midnight).
  if (a.is(Type::DateTime) || b.is(Type::DateTime)) {
    return three(convert(a, Type::DateTime).dateTime(), convert(b, Type::DateTime).dateTime());
  }
  if (a.is(Type::Time) || b.is(Type::Time)) {
    return three(convert(a, Type::Time).time(), convert(b, Type::Time).time());
  }
  if (a.is(Type::Date) || b.is(Type::Date)) {
    return three(convert(a, Type::Date).date(), convert(b, Type::Date).date());
  }
  if (a.is(Type::Logical) || b.is(Type::Logical)) {
    return three(convert(a, Type::Logical).logical(), convert(b, Type::Logical).logical());
  }
  errors::typeMismatch();
}

bool equal(const Value& a, const Value& b) {
  // Styles never reach compare(): they are equal only to a style of the same type with equal
  // settings.
  if (a.isStyle() || b.isStyle()) {
    if (a.type() != b.type()) errors::typeMismatch();
    return a == b;
  }
  return compare(a, b) == 0;
}

Value applyUnary(UnaryOp op, const Value& v) {
  switch (op) {
    case UnaryOp::Not:
      return Value(!truth(v));
    case UnaryOp::Plus:
      if (v.isNumber()) return v;
      return Value(arithmetic(v));
    case UnaryOp::Negate:
      // A whole operand stays whole. Negating the Integer -2147483648 gives the LargeInt
      // 2147483648, and negating the least LargeInt is an overflow.
      if (integral(v)) {
        int64_t n = 0;
        const bool over = __builtin_sub_overflow(int64_t{0}, integralOf(v), &n);
        return wholeResult(checked(over, n));
      }
      return Value(-arithmetic(v));
  }
  return v;
}

Value applyBinary(BinaryOp op, const Value& a, const Value& b) {
  switch (op) {
    case BinaryOp::Add:
      if (a.isString() && b.isString()) return Value(a.string() + b.string());
      [[fallthrough]];
    case BinaryOp::Subtract:
    case BinaryOp::Multiply: {
      // Two whole operands give an exact 64-bit result. For example, 2147483647 + 1 becomes the
      // LargeInt 2147483648. Any other pair goes through doubles, with a text read by its leading
      // number.
      if (integral(a) && integral(b)) {
        const int64_t x = integralOf(a), y = integralOf(b);
        int64_t n = 0;
        const bool over = op == BinaryOp::Add        ? __builtin_add_overflow(x, y, &n)
                          : op == BinaryOp::Subtract ? __builtin_sub_overflow(x, y, &n)
                                                     : __builtin_mul_overflow(x, y, &n);
        return wholeResult(checked(over, n));
      }
      const double x = arithmetic(a), y = arithmetic(b);
      return finite(op == BinaryOp::Add ? x + y : op == BinaryOp::Subtract ? x - y : x * y);
    }
    case BinaryOp::Divide: {
      // Division always goes through doubles, so 7 / 2 is 3.5 even for whole operands.
      const double x = arithmetic(a), y = arithmetic(b);
      if (y == 0) errors::divisionByZero();
      return finite(x / y);
    }
    case BinaryOp::IntDivide:
    case BinaryOp::Mod: {
      if (integral(a) && integral(b)) {
        const int64_t x = integralOf(a), y = integralOf(b);
        if (y == 0) errors::divisionByZero();
        // The least LargeInt's quotient by -1 is past 64 bits; its remainder is 0.
        if (y == -1) return op == BinaryOp::Mod ? Value(int32_t{0}) : applyUnary(UnaryOp::Negate, a);
        return wholeResult(op == BinaryOp::Mod ? x % y : x / y);
      }
      const double x = arithmetic(a), y = arithmetic(b);
      if (y == 0) errors::divisionByZero();
      if (op == BinaryOp::Mod) return finite(std::fmod(x, y));
      return wholeOrFloat(std::trunc(x / y));
    }
    case BinaryOp::Power: {
      // A whole power of a whole number is exact while it fits 64 bits.
      int64_t n = 0;
      // A negative exponent or a result past 64 bits falls to pow. For example, 2^-1 is 0.5 and
      // 2^64 is a Float.
      if (integral(a) && integral(b) && integralOf(b) >= 0 &&
          wholePower(integralOf(a), integralOf(b), n))
        return wholeResult(n);
      return finite(std::pow(arithmetic(a), arithmetic(b)));
    }
    case BinaryOp::Concat: {
      // Each side appends its own text, so numbers and dates join as they print.
      std::string s;
      a.appendText(s);
      b.appendText(s);
      return Value(std::move(s));
    }
    case BinaryOp::Eq:
      return Value(equal(a, b));
    case BinaryOp::Ne:
      return Value(!equal(a, b));
    case BinaryOp::Lt:
      return Value(compare(a, b) < 0);
    case BinaryOp::Gt:
      return Value(compare(a, b) > 0);
    case BinaryOp::Le:
      return Value(compare(a, b) <= 0);
    case BinaryOp::Ge:
      return Value(compare(a, b) >= 0);
    case BinaryOp::Like: {
      // Both sides are matched as text; styles and objects have no text to match.
      if (a.isStyle() || a.is(Type::Object) || b.isStyle() || b.is(Type::Object))
        errors::typeMismatch();
      return Value(charset::like(a.text(), b.text()));
    }
    case BinaryOp::And:
      // Both sides are already evaluated here, so there is no short-circuit.
      return Value(truth(a) && truth(b));
    case BinaryOp::Or:
      return Value(truth(a) || truth(b));
  }
  errors::typeMismatch();
}

Value aliasValue(EvalContext& ctx, const std::string& text) {
  // The text splits at its first dot: "World.Name" reads column Name of table World, and "a.b.c"
  // reads column "b.c" of table a.
  const size_t dot = text.find('.');
  if (dot == std::string::npos) return Value(text);
  return ctx.interp.hooks().readColumn(ctx, std::string_view(text).substr(0, dot),
                                       std::string_view(text).substr(dot + 1));
}

// ---------------------------------------------------------------------------------------------
// Nodes.

Value LiteralExpr::eval(EvalContext& ctx) const {
  // A literal with a slot takes the interpreter's bound value when one is bound, with a compiled
  // minus sign applied again. With no bound values, it uses the compiled value.
  if (slot_ == kNoSlot) return value_;
  const std::span<const Value> bound = ctx.interp.boundLiterals();
  if (bound.empty()) return value_;
  return negated_ ? negate(bound[slot_]) : bound[slot_];
}

Value LiteralExpr::negate(const Value& v) {
  if (v.is(Type::Integer)) return Value(static_cast<int32_t>(-v.number()));
  if (v.is(Type::LargeInt)) return Value(-v.largeInt());  // a literal's is never the least
  return Value(-v.number());
}

Value NameExpr::eval(EvalContext& ctx) const {
  // A row's columns shadow variables of the same name. An Alias variable reads the column it
  // names, and only the assignment context turns an unknown bare name into text.
  if (ctx.scope) {
    Value v;
    if (ctx.scope->lookup(name_, v)) return v;
  }
  if (const Variable* var = ctx.interp.variables().find(name_)) {
    if (var->type == Type::Alias) return aliasValue(ctx, var->value.string());
    return var->value;
  }
  if (ctx.bareNamesAsText) return Value(name_);
  errors::unknownName(name_);
}

Value DottedExpr::eval(EvalContext& ctx) const {
  return ctx.interp.hooks().readColumn(ctx, table_, column_);
}

Value UnaryExpr::eval(EvalContext& ctx) const {
  return applyUnary(op_, operand_->eval(ctx));
}

Value BinaryExpr::eval(EvalContext& ctx) const {
  // When the left side decides the result, the right side is never evaluated, so its errors never
  // arise.
  if (op_ == BinaryOp::And) return Value(truth(lhs_->eval(ctx)) && truth(rhs_->eval(ctx)));
  if (op_ == BinaryOp::Or) return Value(truth(lhs_->eval(ctx)) || truth(rhs_->eval(ctx)));
  // The left side is stored before the call so it is evaluated first; C++ leaves the order of
  // function arguments unspecified.
  const Value a = lhs_->eval(ctx);
  return applyBinary(op_, a, rhs_->eval(ctx));
}

Value CallExpr::eval(EvalContext& ctx) const {
  const FunctionDef& f = *fn_;
  // A raw function receives the unevaluated call node. Other functions get their arguments
  // evaluated left to right, on the stack for up to six and in a vector past that. The span lives
  // only during the call.
  if (f.raw) return f.raw(ctx, *this);
  const size_t n = args_.size();
  constexpr size_t kInline = 6;
  if (n <= kInline) {
    Value values[kInline];
    for (size_t k = 0; k < n; ++k) values[k] = args_[k]->eval(ctx);
    return f.fn(ctx, Args(f, std::span<const Value>(values, n)));
  }
  std::vector<Value> values;
  values.reserve(n);
  for (const ExprPtr& a : args_) values.push_back(a->eval(ctx));
  return f.fn(ctx, Args(f, values));
}

Value StarExpr::eval(EvalContext&) const {
  // A bare "*" is an expression only where a statement accepts it. Elsewhere it reports "Found [*]
  // while searching for [expression]."
  errors::syntax("*", "expression");
}

Value GeoExpr::eval(EvalContext& ctx) const {
  const Value a = lhs_->eval(ctx);
  const Value b = rhs_->eval(ctx);
  return Value(ctx.interp.hooks().geoOperator(op_, a, b));
}

Value InSubqueryExpr::eval(EvalContext& ctx) const {
  const Value v = lhs_->eval(ctx);
  bool found = false;
  // The loop stops at the first equal value. An incomparable value met before a match raises Type
  // mismatch. An empty subquery makes In false and Not In true.
  for (const Value& x : sub_->values(ctx)) {
    if (equal(v, x)) {
      found = true;
      break;
    }
  }
  return Value(found != negated_);
}

Value IntersectsAnyExpr::eval(EvalContext& ctx) const {
  const Value v = lhs_->eval(ctx);
  // The loop stops at the first intersection; an empty subquery gives false.
  for (const Value& x : sub_->values(ctx))
    if (ctx.interp.hooks().geoOperator(GeoOp::Intersects, v, x)) return Value(true);
  return Value(false);
}

}  // namespace standins::mapinfo
