// The SQL statements: Select (its clauses in any order after From), Insert Into ... Select
// beside the Values form, the "(select ...)" of In and Intersects Any, and the aggregates of
// select lists.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/text.h"
#include "standins/mapinfo/errors.h"
#include "standins/mapinfo/interpreter.h"
#include "standins/mapinfo/objects.h"
#include "standins/mapinfo/parser.h"
#include "standins/mapinfo/registry.h"
#include "standins/mapinfo/sql_internal.h"
#include "standins/mapinfo/tables_internal.h"

namespace standins::mapinfo {

namespace sql {

namespace {

// A table name as Into gives it: a name or a quoted name.
std::string expectTableName(Parser& p) {
  const Token& t = p.peek();
  if (t.kind == TokenKind::String) {
    std::string name = stringValue(p.source(), t);
    p.advance();
    return name;
  }
  return p.expectName("table name");
}

bool atClause(const Parser& p, std::string_view first, std::string_view second) {
  return p.peekWord(first) && p.peekWord(second, 1);
}

}  // namespace

bool isObjectItem(const SelectItem& item) {
  if (item.star || !item.expr) return false;
  if (item.expr->kind() == ExprKind::Name)
    return platform::iequals(static_cast<const NameExpr&>(*item.expr).name(), "obj");
  if (item.expr->kind() == ExprKind::Dotted)
    return platform::iequals(static_cast<const DottedExpr&>(*item.expr).column(), "obj");
  return false;
}

SelectSpec parseSelect(Parser& p, bool subquery) {
  SelectSpec spec;
  do {
    SelectItem item;
    if (p.acceptSym(Sym::Star)) {
      item.star = true;
    } else {
      const uint32_t start = p.peek().pos;
      item.expr = p.parseExpression();
      const uint32_t end = p.peek().pos;
      item.written = std::string(platform::trim(p.source().substr(start, end - start)));
      if (p.peek().kind == TokenKind::String) {
        item.alias = stringValue(p.source(), p.peek());
        p.advance();
      }
    }
    spec.items.push_back(std::move(item));
  } while (p.acceptSym(Sym::Comma));

  p.expectWord("From");
  do {
    spec.from.push_back(parseTableRef(p));
  } while (p.acceptSym(Sym::Comma));

  // Where, Group By, Order By and Into, each once, in any order.
  bool into = false;
  for (;;) {
    if (!spec.where && p.acceptWord("Where")) {
      spec.where = p.parseExpression();
    } else if (spec.groupBy.empty() && atClause(p, "Group", "By")) {
      p.advance();
      p.advance();
      do {
        spec.groupBy.push_back(p.parseExpression());
      } while (p.acceptSym(Sym::Comma));
    } else if (spec.orderBy.empty() && atClause(p, "Order", "By")) {
      p.advance();
      p.advance();
      do {
        OrderKey key;
        key.expr = p.parseExpression();
        if (p.acceptWord("Desc"))
          key.descending = true;
        else
          p.acceptWord("Asc");
        spec.orderBy.push_back(std::move(key));
      } while (p.acceptSym(Sym::Comma));
    } else if (!subquery && !into && p.acceptWord("Into")) {
      into = true;
      spec.into = expectTableName(p);
      spec.noSelect = p.acceptWord("NoSelect");
    } else {
      break;
    }
  }
  return spec;
}

// ---------------------------------------------------------------------------------------------
// Subqueries.

std::vector<Value> SelectSubquery::values(EvalContext& ctx) const {
  const uint64_t outer = engine_.run();
  if (outer != 0 && valuesRun_ == outer) return values_;
  std::vector<Value> out;
  {
    QueryEngine::Run run(engine_);
    const auto q = runSelect(engine_, ctx.interp, spec_, "");
    const bool objects = isObjectItem(spec_.items.front()) || q->objectItem() == 0;
    if (!objects && q->columns().empty()) errors::syntax("*", "column");
    for (int32_t id = 1; id <= q->rowCount(); ++id) {
      if (!q->isLive(id)) continue;
      out.push_back(objects ? Value(q->object(id)) : q->value(id, 0));
    }
  }
  if (outer != 0) {
    valuesRun_ = outer;
    values_ = out;
  }
  return out;
}

const SelectSubquery::Objects& SelectSubquery::objects(EvalContext& ctx) const {
  const uint64_t outer = engine_.run();
  if (outer != 0 && objectsRun_ == outer) return objects_;
  Objects found;
  std::vector<IndexBox> boxes;
  for (const Value& v : values(ctx)) {
    if (!v.is(Type::Object)) errors::typeMismatch();
    auto g = std::dynamic_pointer_cast<const GeometryObject>(v.object());
    if (!g) continue;
    const OGREnvelope& e = g->envelope();
    boxes.push_back(IndexBox{e.MinX, e.MinY, e.MaxX, e.MaxY});
    found.objects.push_back(std::move(g));
  }
  found.tree = StrTree(boxes);
  objects_ = std::move(found);
  objectsRun_ = outer;
  return objects_;
}

}  // namespace sql

namespace {

using sql::SelectSpec;

// Select ...: the result opens as a query table (Into's name or QueryN) and becomes the
// selection unless NoSelect.
StatementPtr parseSelectStatement(Parser& p, QueryEngine& engine) {
  SelectSpec spec = sql::parseSelect(p, false);
  // The statement's rows of its last run: a parse is kept by its exact text, so the same text
  // sent again finds them.
  auto kept = std::make_shared<sql::KeptSelect>();
  return statement([&engine, spec = std::move(spec), kept](Interpreter& interp) {
    QueryEngine::Run run(engine);
    std::string name = spec.into.empty() ? engine.nextQueryName() : spec.into;
    engine.tables().checkName(name);
    auto q = sql::runSelectKept(engine, interp, spec, std::move(name), *kept);
    const int32_t first = q->rowCount() > 0 ? q->baseRow(1) : 0;
    QueryTable& added = engine.addQuery(std::move(q));
    engine.setLastSelectRow(first);
    if (!spec.noSelect) engine.selectResult(added);
  });
}

// What the select items of Insert ... Select give, in order: a result column, or the row's
// object (obj, or an item whose objects the rows took). "*" gives every From table's columns.
constexpr size_t kRowObject = static_cast<size_t>(-1);

std::vector<size_t> insertSources(const SelectSpec& spec, const QueryTable& q) {
  size_t stars = 0, objects = 0;
  for (size_t k = 0; k < spec.items.size(); ++k) {
    if (spec.items[k].star)
      ++stars;
    else if (sql::isObjectItem(spec.items[k]) || static_cast<int32_t>(k) == q.objectItem())
      ++objects;
  }
  const size_t columns = q.columns().size();
  const size_t plain = spec.items.size() - stars - objects;
  const size_t perStar = stars > 0 && columns > plain ? (columns - plain) / stars : 0;
  std::vector<size_t> out;
  size_t next = 0;
  for (size_t k = 0; k < spec.items.size(); ++k) {
    if (spec.items[k].star) {
      for (size_t j = 0; j < perStar; ++j) out.push_back(next++);
    } else if (sql::isObjectItem(spec.items[k]) || static_cast<int32_t>(k) == q.objectItem()) {
      out.push_back(kRowObject);
    } else {
      out.push_back(next++);
    }
  }
  return out;
}

// Insert Into <t> [(<c>, ...)] Select ...: the rows of the select in order, columns by
// position; obj in the column list takes the object of its item. Without obj there, a mappable
// table takes each row's object. The other form (Values) goes to the parser registered before.
StatementPtr parseInsert(Parser& p, QueryEngine& engine, const StatementParser& valuesForm) {
  const size_t mark = p.mark();
  TableRef ref = parseTableRef(p);
  std::vector<std::string> names;
  if (p.acceptSym(Sym::LParen)) {
    do {
      names.push_back(p.expectName("column name"));
    } while (p.acceptSym(Sym::Comma));
    p.expectSym(Sym::RParen);
  }
  if (!p.acceptWord("Select")) {
    if (!valuesForm) p.fail("Select");
    p.reset(mark);
    return valuesForm(p);
  }
  SelectSpec spec = sql::parseSelect(p, true);
  return statement([&engine, ref = std::move(ref), names = std::move(names),
                    spec = std::move(spec)](Interpreter& interp) {
    Table& t = engine.tables().resolve(interp, ref);
    t.checkEditable();
    QueryEngine::Run run(engine);
    const auto q = sql::runSelect(engine, interp, spec, "");
    const std::vector<Column>& columns = t.columns();
    // Without a column list the table's columns take the result columns; with one, each
    // select item goes to the name at its place.
    std::vector<size_t> sources = insertSources(spec, *q);
    if (names.empty()) std::erase(sources, kRowObject);
    const size_t given = sources.size();
    const size_t wanted = names.empty() ? columns.size() : names.size();
    if (given < wanted) errors::syntax(")", ",");
    if (given > wanted) errors::syntax(",", ")");
    std::vector<size_t> targets;
    bool objectNamed = false;
    for (size_t k = 0; k < wanted; ++k) {
      if (names.empty()) {
        targets.push_back(k);
        continue;
      }
      if (platform::iequals(names[k], "obj")) {
        if (!t.mappable()) errors::notMappable(t.name());
        objectNamed = true;
        targets.push_back(kRowObject);
        continue;
      }
      const int c = t.columnIndex(names[k]);
      if (c < 0) errors::unknownName(names[k]);
      targets.push_back(static_cast<size_t>(c));
    }
    // Every row converts before any is inserted.
    struct NewRow {
      std::vector<Value> values;
      ObjectPtr object;
    };
    std::vector<NewRow> rows;
    const bool objects = t.mappable();
    for (int32_t id = 1; id <= q->rowCount(); ++id) {
      if (!q->isLive(id)) continue;
      NewRow row;
      row.values.reserve(columns.size());
      for (const Column& c : columns) row.values.push_back(c.empty());
      for (size_t k = 0; k < wanted; ++k) {
        const Value v = sources[k] == kRowObject ? Value(q->object(id)) : q->value(id, sources[k]);
        if (targets[k] != kRowObject) {
          row.values[targets[k]] = columns[targets[k]].accept(v);
        } else {
          if (!v.is(Type::Object)) errors::typeMismatch();
          row.object = v.object();
        }
      }
      if (objects && !objectNamed) row.object = q->object(id);
      rows.push_back(std::move(row));
    }
    for (NewRow& row : rows) t.insertRow(std::move(row.values), std::move(row.object));
  });
}

enum class Aggregate { Count, Sum, Avg, Min, Max };

// An aggregate over the rows of the group being worked out.
Value aggregate(QueryEngine& engine, Aggregate kind, EvalContext& ctx, const CallExpr& call) {
  const QueryEngine::Group* group = engine.group();
  if (!group) errors::syntax(call.written(), "expression");
  if (kind == Aggregate::Count) return Value(static_cast<int32_t>(group->size()));
  if (call.args().front()->kind() == ExprKind::Star) errors::syntax("*", "expression");
  const Expr& arg = *call.args().front();
  // Aggregates do not nest.
  engine.setGroup(nullptr);
  double sum = 0;
  // Whole values add up exactly; a LargeInt among them makes the sum one.
  bool whole = true, large = false;
  int64_t wholeSum = 0;
  size_t n = 0;
  Value best;
  bool any = false;
  try {
    group->forEach(ctx.interp, [&](EvalContext& row) {
      const Value v = arg.eval(row);
      ++n;
      if (kind == Aggregate::Min || kind == Aggregate::Max) {
        const int c = any ? compare(v, best) : 0;
        if (!any || (kind == Aggregate::Min ? c < 0 : c > 0)) best = v;
        any = true;
        return;
      }
      const double x = v.isNumber() ? v.number() : convert(v, Type::Float).number();
      whole = whole && (isWholeType(v) || v.is(Type::LargeInt));
      large = large || v.is(Type::LargeInt);
      if (whole && kind == Aggregate::Sum &&
          __builtin_add_overflow(wholeSum, v.is(Type::LargeInt) ? v.largeInt() : roundToWhole(x),
                                 &wholeSum))
        errors::overflow();
      sum += x;
    });
  } catch (...) {
    engine.setGroup(group);
    throw;
  }
  engine.setGroup(group);
  switch (kind) {
    case Aggregate::Sum:
      if (whole && n > 0 && large) return Value(wholeSum);
      return whole && n > 0 ? Value::whole(wholeSum) : Value(sum);
    case Aggregate::Avg:
      return Value(n > 0 ? sum / static_cast<double>(n) : 0.0);
    default:
      return any ? best : Value(int32_t{0});
  }
}

void registerAggregates(Registry& r, QueryEngine& engine) {
  static constexpr std::pair<std::string_view, Aggregate> kAggregates[] = {
      {"Count", Aggregate::Count},
      {"Sum", Aggregate::Sum},
      {"Avg", Aggregate::Avg},
      {"Min", Aggregate::Min},
      {"Max", Aggregate::Max}};
  for (const auto& [name, kind] : kAggregates) {
    FunctionDef def;
    def.name = std::string(name);
    def.minArgs = def.maxArgs = 1;
    def.acceptsStar = kind == Aggregate::Count;
    def.raw = [&engine, kind = kind](EvalContext& ctx, const CallExpr& call) {
      return aggregate(engine, kind, ctx, call);
    };
    r.addFunction(std::move(def));
  }
}

}  // namespace

void registerSqlStatements(Interpreter& interp, QueryEngine& engine) {
  Registry& r = interp.registry();
  r.addStatement("Select", [&engine](Parser& p) { return parseSelectStatement(p, engine); });

  // The Values form of Insert Into is the table code's; keep it behind the Select form.
  StatementParser valuesForm;
  if (const KeywordNode* insert = r.statements().child("Insert"))
    if (const KeywordNode* into = insert->child("Into"))
      if (into->parser()) valuesForm = *into->parser();
  r.addStatement("Insert Into",
                 [&engine, valuesForm](Parser& p) { return parseInsert(p, engine, valuesForm); });

  r.setSubqueryParser([&engine](Parser& p) -> SubqueryPtr {
    p.expectWord("Select");
    return std::make_unique<sql::SelectSubquery>(engine, sql::parseSelect(p, true));
  });
  registerAggregates(r, engine);
  registerSelectionFunctions(interp, engine);
}

}  // namespace standins::mapinfo
