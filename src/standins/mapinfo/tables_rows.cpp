// Rows: Fetch and the cursor reads of <t>.<c>, and Insert, Update and Delete in the forms that
// name their rows by a condition on the table's own columns (a Select or a query table as the
// target comes with the query engine).
#include <string>
#include <utility>
#include <vector>

#include "platform/automation/variant.h"
#include "platform/text.h"
#include "standins/mapinfo/errors.h"
#include "standins/mapinfo/interpreter.h"
#include "standins/mapinfo/parser.h"
#include "standins/mapinfo/tables.h"
#include "standins/mapinfo/tables_internal.h"

namespace standins::mapinfo {

namespace {

using tables_detail::wholeNumber;

// Fetch {First|Last|Next|Prev|Rec <e>} From <t>
StatementPtr parseFetch(Parser& p, Tables& tables) {
  Table::Fetch how = Table::Fetch::First;
  ExprPtr record;
  if (p.acceptWord("First"))
    how = Table::Fetch::First;
  else if (p.acceptWord("Last"))
    how = Table::Fetch::Last;
  else if (p.acceptWord("Next"))
    how = Table::Fetch::Next;
  else if (p.acceptWord("Prev"))
    how = Table::Fetch::Prev;
  else if (p.acceptWord("Rec"))
    record = p.parseExpression();
  else
    p.fail("First");
  p.expectWord("From");
  TableRef ref = parseTableRef(p);
  return statement(
      [&tables, how, record = std::move(record), ref = std::move(ref)](Interpreter& interp) {
        Table& t = tables.resolve(interp, ref);
        if (!record) {
          t.fetch(how);
          return;
        }
        EvalContext ctx{interp};
        t.fetchRecord(wholeNumber(record->eval(ctx)));
      });
}

// The target of an assignment to a row: a column, or the object column (-1).
int targetColumn(const Table& t, const std::string& name) {
  if (platform::iequals(name, "obj")) return -1;
  const int k = t.columnIndex(name);
  if (k < 0) errors::unknownName(name);
  return k;
}

ObjectPtr objectOf(const Value& v) {
  if (!v.is(Type::Object)) errors::typeMismatch();
  return v.object();
}

// Insert Into <t> [(<c>, ...)] Values (<e>, ...)
StatementPtr parseInsert(Parser& p, Tables& tables) {
  TableRef ref = parseTableRef(p);
  std::vector<std::string> names;
  if (p.acceptSym(Sym::LParen)) {
    do {
      names.push_back(p.expectName("column name"));
    } while (p.acceptSym(Sym::Comma));
    p.expectSym(Sym::RParen);
  }
  p.expectWord("Values");
  p.expectSym(Sym::LParen);
  std::vector<ExprPtr> values;
  for (;;) {
    values.push_back(p.parseExpression());
    // With named columns the list must match them; without, the table decides when it runs.
    if (!names.empty() && values.size() == names.size()) break;
    if (!p.acceptSym(Sym::Comma)) break;
  }
  if (!names.empty() && values.size() < names.size()) p.fail(",");
  p.expectSym(Sym::RParen);
  return statement([&tables, ref = std::move(ref), names = std::move(names),
                    values = std::move(values)](Interpreter& interp) {
    Table& t = tables.resolve(interp, ref);
    t.checkEditable();
    const std::vector<Column>& columns = t.columns();
    std::vector<Value> row;
    row.reserve(columns.size());
    for (const Column& c : columns) row.push_back(c.empty());
    ObjectPtr object;
    EvalContext ctx{interp};
    if (names.empty()) {
      if (values.size() < columns.size()) errors::syntax(")", ",");
      if (values.size() > columns.size()) errors::syntax(",", ")");
      for (size_t k = 0; k < columns.size(); ++k) row[k] = columns[k].accept(values[k]->eval(ctx));
    } else {
      for (size_t k = 0; k < names.size(); ++k) {
        const int c = targetColumn(t, names[k]);
        const Value v = values[k]->eval(ctx);
        if (c < 0)
          object = objectOf(v);
        else
          row[static_cast<size_t>(c)] = columns[static_cast<size_t>(c)].accept(v);
      }
    }
    t.insertRow(std::move(row), tables.fromSession(t, std::move(object)));
  });
}

// The rows a Where condition names. "rowid = <e>" with <e> a literal or a variable (no
// column of the table) goes straight to that row.
class RowCondition {
 public:
  explicit RowCondition(ExprPtr where) : where_(std::move(where)) {
    if (!where_ || where_->kind() != ExprKind::Binary) return;
    const auto& b = static_cast<const BinaryExpr&>(*where_);
    if (b.op() != BinaryOp::Eq || b.lhs().kind() != ExprKind::Name) return;
    if (!platform::iequals(static_cast<const NameExpr&>(b.lhs()).name(), "rowid")) return;
    if (b.rhs().kind() == ExprKind::Literal || b.rhs().kind() == ExprKind::Name) rowid_ = &b.rhs();
  }

  // Calls visit(id) for each live row the condition holds for, in row order.
  template <class Visit>
  void forEach(Interpreter& interp, const Table& t, Visit visit) const {
    if (rowid_ && !namesColumn(t, *rowid_)) {
      EvalContext ctx{interp};
      const Value v = rowid_->eval(ctx);
      // A number, or a text compared by its leading number as "=" does.
      if (v.isNumber() || v.isString()) {
        const double x = v.isNumber() ? v.number() : platform::leadingNumber(v.string());
        // Out of the row ids' range the number names no row (and is no int).
        if (!(x >= 1 && x <= t.rowCount())) return;
        const auto id = static_cast<int32_t>(x);
        if (x == id && t.isLive(id)) visit(id);
        return;
      }
    }
    const int32_t n = t.rowCount();
    RowScope scope(t, 0);
    EvalContext ctx{interp, &scope};
    for (int32_t id = t.firstLiveRow(); id <= n; ++id) {
      if (!t.isLive(id)) continue;
      scope.moveTo(id);
      if (!where_ || truth(where_->eval(ctx))) visit(id);
    }
  }

 private:
  static bool namesColumn(const Table& t, const Expr& e) {
    if (e.kind() != ExprKind::Name) return false;
    const std::string& name = static_cast<const NameExpr&>(e).name();
    return t.columnIndex(name) >= 0 || platform::iequals(name, "obj") ||
           platform::iequals(name, "rowid");
  }

  ExprPtr where_;
  const Expr* rowid_ = nullptr;
};

ExprPtr parseWhere(Parser& p) {
  if (!p.acceptWord("Where")) return nullptr;
  return p.parseExpression();
}

// Update <t> Set <c> = <e>, ... [Where <cond>]: the new values of every matched row are worked
// out before any is stored, so a value that does not convert changes nothing.
StatementPtr parseUpdate(Parser& p, Tables& tables) {
  TableRef ref = parseTableRef(p);
  p.expectWord("Set");
  std::vector<std::pair<std::string, ExprPtr>> sets;
  do {
    std::string name = p.expectName("column name");
    p.expectSym(Sym::Eq);
    sets.emplace_back(std::move(name), p.parseExpression());
  } while (p.acceptSym(Sym::Comma));
  RowCondition where(parseWhere(p));
  return statement([&tables, ref = std::move(ref), sets = std::move(sets),
                    where = std::move(where)](Interpreter& interp) {
    Table& t = tables.resolve(interp, ref);
    t.checkEditable();
    std::vector<int> targets;
    for (const auto& s : sets) targets.push_back(targetColumn(t, s.first));
    struct Change {
      int32_t id;
      int column;
      Value value;
    };
    std::vector<Change> changes;
    bool objects = false;
    where.forEach(interp, t, [&](int32_t id) {
      RowScope scope(t, id);
      EvalContext ctx{interp, &scope};
      for (size_t k = 0; k < sets.size(); ++k) {
        const Value v = sets[k].second->eval(ctx);
        const int c = targets[k];
        if (c < 0) {
          objects = objects || objectOf(v) != nullptr;
          changes.push_back({id, c, v});
        } else {
          changes.push_back({id, c, t.columns()[static_cast<size_t>(c)].accept(v)});
        }
      }
    });
    if (objects) t.checkEditable(true);
    for (Change& c : changes) {
      if (c.column < 0)
        t.setObject(c.id, tables.fromSession(t, c.value.object()));
      else
        t.setValue(c.id, static_cast<size_t>(c.column), std::move(c.value));
    }
  });
}

// Delete [Object] From <t> [Where <cond>]: marks rows deleted, or removes only their objects.
StatementPtr parseDelete(Parser& p, Tables& tables) {
  const bool objectsOnly = p.acceptWord("Object");
  p.expectWord("From");
  TableRef ref = parseTableRef(p);
  RowCondition where(parseWhere(p));
  return statement(
      [&tables, ref = std::move(ref), where = std::move(where), objectsOnly](Interpreter& interp) {
        Table& t = tables.resolve(interp, ref);
        t.checkEditable();
        std::vector<int32_t> ids;
        where.forEach(interp, t, [&](int32_t id) { ids.push_back(id); });
        for (int32_t id : ids) {
          if (!objectsOnly)
            t.deleteRow(id);
          else if (t.object(id))
            t.setObject(id, nullptr);
        }
      });
}

// <t>.<c>: the row a Select, Update or Delete visits in t, else t's current row. obj reads no
// object when there is no current row; anything else fails.
Value readColumn(Tables& tables, EvalContext& ctx, std::string_view table,
                 std::string_view column) {
  Table& t = tables.resolveName(ctx.interp, table);
  // Objects as the session sees them (a layout's in the session's paper units).
  const auto read = [&](int32_t id) {
    Value v = t.read(id, column);
    if (v.is(Type::Object) && v.object()) return Value(tables.toSession(t, v.object()));
    return v;
  };
  int32_t id = 0;
  if (ctx.scope) {
    const auto* rows = dynamic_cast<const RowScope*>(ctx.scope);
    if (rows && rows->rowOf(t, id)) return read(id);
  }
  id = t.currentRow();
  if (id == 0) {
    if (platform::iequals(column, "obj")) return Value::noObject();
    errors::noCurrentRecord(t.name());
  }
  return read(id);
}

}  // namespace

void registerTableRowStatements(Interpreter& interp, Tables& tables) {
  Registry& r = interp.registry();
  const auto with = [&tables](StatementPtr (*parse)(Parser&, Tables&)) {
    return [&tables, parse](Parser& p) { return parse(p, tables); };
  };
  r.addStatement("Fetch", with(parseFetch));
  r.addStatement("Insert Into", with(parseInsert));
  r.addStatement("Update", with(parseUpdate));
  r.addStatement("Delete", with(parseDelete));
  interp.hooks().readColumn = [&tables](EvalContext& ctx, std::string_view table,
                                        std::string_view column) {
    return readColumn(tables, ctx, table, column);
  };
}

}  // namespace standins::mapinfo
