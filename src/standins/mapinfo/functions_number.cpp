// MapBasic's numeric functions: Int, Fix, Round, Abs, Sgn, Sqr, Minimum, Maximum.
#include <cmath>
#include <cstdint>
#include <limits>

#include "standins/mapinfo/errors.h"
#include "standins/mapinfo/evaluator.h"
#include "standins/mapinfo/library.h"

namespace standins::mapinfo {

namespace {

Value whole(double x) {
  if (x >= -2147483648.0 && x <= 2147483647.0) return Value(static_cast<int32_t>(x));
  return Value(x);
}

// Round(n, step): the multiple of step nearest to n, halves away from zero. A step that is
// the inverse of a whole number rounds by that number, so Round(3.14159, 0.01) is 3.14 exactly.
Value round(EvalContext&, const Args& a) {
  const double x = a.number(0);
  const double step = std::fabs(a.number(1));
  if (step == 0) a.outOfRange(1);
  const double inverse = 1 / step;
  if (step < 1 && std::fabs(inverse - std::round(inverse)) < 1e-9) {
    const double k = std::round(inverse);
    return Value(std::round(x * k) / k);
  }
  return Value(std::round(x / step) * step);
}

Value abs(EvalContext&, const Args& a) {
  if (isWholeType(a[0])) return Value::whole(static_cast<int64_t>(std::fabs(a[0].number())));
  if (a[0].is(Type::LargeInt)) {
    const int64_t n = a[0].largeInt();
    if (n == std::numeric_limits<int64_t>::min()) errors::overflow();
    return Value(n < 0 ? -n : n);
  }
  return Value(std::fabs(a.number(0)));
}

Value sgn(EvalContext&, const Args& a) {
  const double x = a.number(0);
  return Value(static_cast<int32_t>(x > 0 ? 1 : (x < 0 ? -1 : 0)));
}

Value sqr(EvalContext&, const Args& a) {
  const double x = a.number(0);
  if (x < 0) a.outOfRange(0);
  return Value(std::sqrt(x));
}

// Minimum and Maximum answer the chosen argument as the number it is, chosen exactly.
Value pick(const Args& a, bool larger) {
  const Value x = a[0].isNumber() ? a[0] : Value(a.number(0));
  const Value y = a[1].isNumber() ? a[1] : Value(a.number(1));
  const int c = compare(y, x);
  const size_t k = (larger ? c > 0 : c < 0) ? 1 : 0;
  return a[k].isNumber() ? a[k] : Value(a.number(k));
}

}  // namespace

void registerNumberFunctions(Registry& r) {
  r.addFunction("Int", 1, 1, [](EvalContext&, const Args& a) {
    return isWholeType(a[0]) || a[0].is(Type::LargeInt) ? a[0] : whole(std::floor(a.number(0)));
  });
  r.addFunction("Fix", 1, 1, [](EvalContext&, const Args& a) {
    return isWholeType(a[0]) || a[0].is(Type::LargeInt) ? a[0] : whole(std::trunc(a.number(0)));
  });
  r.addFunction("Round", 2, 2, round);
  r.addFunction("Abs", 1, 1, abs);
  r.addFunction("Sgn", 1, 1, sgn);
  r.addFunction("Sqr", 1, 1, sqr);
  r.addFunction("Minimum", 2, 2, [](EvalContext&, const Args& a) { return pick(a, false); });
  r.addFunction("Maximum", 2, 2, [](EvalContext&, const Args& a) { return pick(a, true); });
}

}  // namespace standins::mapinfo
