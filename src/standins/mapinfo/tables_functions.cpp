// The table functions: NumTables, TableInfo, ColumnInfo, Eot and TempFileName$. A table
// argument is a table reference as statements take it (name, quoted name, number, variable).
#include <array>
#include <string>

#include "standins/mapinfo/errors.h"
#include "standins/mapinfo/interpreter.h"
#include "standins/mapinfo/registry.h"
#include "standins/mapinfo/seamless.h"
#include "standins/mapinfo/table_storage.h"
#include "standins/mapinfo/tables.h"
#include "standins/mapinfo/tables_internal.h"

namespace standins::mapinfo {

namespace {

using tables_detail::wholeNumber;

// Evaluates argument k and turns it into a whole number with wholeNumber: a number is rounded, a
// text such as "12abc" gives its leading number 12, and any other type is a type mismatch.
int64_t codeArgument(EvalContext& ctx, const CallExpr& call, size_t k) {
  return wholeNumber(call.args()[k]->eval(ctx));
}

// TableInfo(t, code). Query tables answer through Table's virtual members (kind, path, the
// table they map, edits); the query engine supplies those.
Value tableInfo(const Table& t, int64_t code) {
  // Read once here because codes 6, 10, 11 and 13 to 18 all answer from these flags.
  const Table::Flags& f = t.flags();
  switch (code) {
    case 1:
      return Value(t.name());
    case 2:
      return Value(t.number());
    case 3:
      return Value(static_cast<int32_t>(t.kind()));
    case 4:
      return Value(static_cast<int32_t>(t.columns().size()));
    case 5:
      return Value(t.mappable());
    case 6:
      return Value(f.readOnly);
    case 7:
      return Value(t.temporary());
    case 8:
      return Value(t.rowCount());
    case 9:
      return Value(t.edited());
    case 10:
      return Value(f.fastEdit);
    case 11:
      return Value(f.undo);
    case 12:
      return Value(t.mapTable().name());
    case 13:
      return Value(f.userMap);
    case 14:
      return Value(f.userBrowse);
    case 15:
      return Value(f.userClose);
    case 16:
      // A read-only table never reports itself user-editable, even when userEdit is set.
      return Value(f.userEdit && !f.readOnly);
    case 17:
      return Value(f.userRemoveMap);
    case 18:
      return Value(f.userDisplayMap);
    case 19:
      return Value(t.path());
    case 20:
    case 21:
    case 22:
    case 23: {
      // In the table's coordsys; the session coordsys, when it differs, converts here.
      std::array<double, 4> b{0, 0, 0, 0};
      t.objectBounds(b);
      // Codes 20 to 23 index the four bounds in order, so code 22 reads b[2].
      return Value(b[static_cast<size_t>(code - 20)]);
    }
    case 24:
      return Value(isSeamless(t));
    case 25:
    case 26:
    case 27:
    case 28:
      // Tables that are not mappable answer 0 for these codes; otherwise code 27, for example,
      // reads coordBounds()[2].
      return Value(t.mappable() ? t.coordBounds()[static_cast<size_t>(code - 25)] : 0.0);
    case 29:
      // The clause is built by putting "CoordSys " in front of the table's coordsys text; a table
      // that is not mappable gives an empty string.
      return Value(t.mappable() ? "CoordSys " + t.coordSys() : std::string());
    case 30:
      return Value(t.mappable() ? storage::coordSysName(t.coordSys()) : std::string());
    case 31:
      return Value(t.references());
    default:
      // A code outside 1 to 31 is reported as argument 2 (the code) being out of range.
      errors::argumentOutOfRange("TableInfo", 2);
  }
}

Value columnInfo(const Table& t, const Value& column, int64_t code) {
  // The column must be named by a string; a number in this position is a type mismatch, not a
  // position.
  if (!column.isString()) errors::typeMismatch();
  const int k = t.columnIndex(column.string());
  // An unknown column name is reported as argument 2 being out of range, before the code is looked
  // at.
  if (k < 0) errors::argumentOutOfRange("ColumnInfo", 2);
  const Column& c = t.columns()[static_cast<size_t>(k)];
  switch (code) {
    case 1:
      return Value(c.name);
    case 2:
      // Answers the 1-based column position, so index 0 answers 1.
      return Value(k + 1);
    case 3:
      return Value(static_cast<int32_t>(c.type));
    case 4:
      return Value(c.width);
    case 5:
      return Value(c.decimals);
    case 6:
      return Value(c.indexed);
    case 7:
      // Taken from the whole table's read-only state; every column of a table gives the same
      // answer.
      return Value(!t.readOnly());
    default:
      errors::argumentOutOfRange("ColumnInfo", 3);
  }
}

}  // namespace

void registerTableFunctions(Interpreter& interp, Tables& tables) {
  Registry& r = interp.registry();
  r.addFunction("NumTables", 0, 0, [&tables](EvalContext&, const Args&) {
    return Value(static_cast<int32_t>(tables.count()));
  });

  FunctionDef info;
  info.name = "TableInfo";
  info.minArgs = info.maxArgs = 2;
  // Uses the raw form so the first argument reaches tables.resolve as an unevaluated table
  // reference. The table is resolved before the code is evaluated.
  info.raw = [&tables](EvalContext& ctx, const CallExpr& call) {
    const Table& t = tables.resolve(ctx, *call.args()[0]);
    return tableInfo(t, codeArgument(ctx, call, 1));
  };
  r.addFunction(std::move(info));

  FunctionDef column;
  column.name = "ColumnInfo";
  column.minArgs = column.maxArgs = 3;
  column.raw = [&tables](EvalContext& ctx, const CallExpr& call) {
    const Table& t = tables.resolve(ctx, *call.args()[0]);
    // The column name is evaluated before the code argument.
    const Value name = call.args()[1]->eval(ctx);
    return columnInfo(t, name, codeArgument(ctx, call, 2));
  };
  r.addFunction(std::move(column));

  FunctionDef eot;
  eot.name = "Eot";
  eot.minArgs = eot.maxArgs = 1;
  eot.raw = [&tables](EvalContext& ctx, const CallExpr& call) {
    return Value(tables.resolve(ctx, *call.args()[0]).eot());
  };
  r.addFunction(std::move(eot));

  // The single argument is read as text and handed to tables.tempFileName.
  r.addFunction("TempFileName$", 1, 1, [&tables](EvalContext&, const Args& a) {
    return Value(tables.tempFileName(a.text(0)));
  });
}

}  // namespace standins::mapinfo
