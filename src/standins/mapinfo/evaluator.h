// Evaluation of MapBasic expressions: the context an expression runs in (the session, and
// the row of a table while a Select, Update or Delete visits it) and the operators, shared
// with the query engine.
#pragma once

#include <string_view>

#include "standins/mapinfo/ast.h"
#include "standins/mapinfo/value.h"

namespace standins::mapinfo {

class Interpreter;

// Bare names that belong to a row: the columns of the table a Select, Update or Delete is
// visiting, obj, rowid, ColN. Looked up before variables.
class NameScope {
 public:
  virtual ~NameScope() = default;
  // Sets out and answers true when the name belongs to this scope.
  virtual bool lookup(std::string_view name, Value& out) const = 0;
};

struct EvalContext {
  Interpreter& interp;
  const NameScope* scope = nullptr;
  // The right side of an assignment to an Alias variable: a bare name that names no variable
  // stands for its own text.
  bool bareNamesAsText = false;
};

// A value used as a logical: Logical, or a number (true when not 0); else Type mismatch.
bool truth(const Value& v);
// Comparison as MapBasic compares: numbers as numbers, strings without case, dates by date,
// a string against a number or a date converted. <0, 0, >0; Type mismatch when the values do
// not compare.
int compare(const Value& a, const Value& b);
// "=" of MapBasic: compare() == 0, and styles of one kind by their settings.
bool equal(const Value& a, const Value& b);

Value applyUnary(UnaryOp op, const Value& v);
// Every binary operator; And and Or here evaluate both sides (BinaryExpr short-circuits).
Value applyBinary(BinaryOp op, const Value& a, const Value& b);

// The value an alias variable stands for: the column "table.column" at the table's current
// row, or its own text when it names a table.
Value aliasValue(EvalContext& ctx, const std::string& aliasText);

}  // namespace standins::mapinfo
