// Shared pieces of the table statements and functions: statement nodes made from a callable,
// and the evaluation of file names and whole-number arguments.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/automation/variant.h"
#include "standins/mapinfo/ast.h"
#include "standins/mapinfo/errors.h"
#include "standins/mapinfo/evaluator.h"
#include "standins/mapinfo/interpreter.h"

namespace standins::mapinfo::tables_detail {

// A file name given as a string expression.
inline std::string fileText(Interpreter& interp, const Expr& e) {
  EvalContext ctx{interp};
  const Value v = e.eval(ctx);
  if (!v.isString()) errors::typeMismatch();
  return v.string();
}

// A whole number from an expression's value: numbers, numeric texts by their leading number.
inline int64_t wholeNumber(const Value& v) {
  if (v.isNumber()) return roundToWhole(v.number());
  if (v.isString()) return roundToWhole(platform::leadingNumber(v.string()));
  errors::typeMismatch();
}

}  // namespace standins::mapinfo::tables_detail
