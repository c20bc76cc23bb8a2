// Running a Select: the From tables (base tables, queries, the selection) with their rows
// narrowed where the condition names row ids or an object to intersect, the rows of every
// table combination that meet the condition, grouping and aggregates, the select items as
// live base columns or worked-out values, and the order. The result is a query table whose
// rows refer to base rows: rows of a query in From refer on to the query's own base rows.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/automation/error.h"
#include "platform/automation/variant.h"
#include "platform/text.h"
#include "standins/mapinfo/charset.h"
#include "standins/mapinfo/errors.h"
#include "standins/mapinfo/geometry_faults.h"
#include "standins/mapinfo/interpreter.h"
#include "standins/mapinfo/objects.h"
#include "standins/mapinfo/sql_internal.h"

namespace standins::mapinfo::sql {

namespace {

struct Source {
  Table* table = nullptr;
  QueryTable* query = nullptr;       // the table as a query: its rows refer to its bases
  std::unique_ptr<QueryTable> view;  // the selection, made for this run
  size_t offset = 0;                 // its first base among the result's bases
};

// The row of each From table the condition and items are looking at: bare names are the
// first table's that has them, <t>.<c> the row of t.
class JoinScope final : public RowScope {
 public:
  JoinScope(const std::vector<Source>& sources, const int32_t* ids)
      : RowScope(*sources.front().table, 0), sources_(sources), ids_(ids) {}
  void point(const int32_t* ids) noexcept { ids_ = ids; }

  bool lookup(std::string_view name, Value& out) const override {
    const Table& first = *sources_.front().table;
    if (platform::iequals(name, "obj")) {
      out = Value(first.object(ids_[0]));
      return true;
    }
    if (platform::iequals(name, "rowid")) {
      out = Value(ids_[0]);
      return true;
    }
    for (size_t j = 0; j < sources_.size(); ++j) {
      const int k = sources_[j].table->columnIndex(name);
      if (k < 0) continue;
      out = sources_[j].table->value(ids_[j], static_cast<size_t>(k));
      return true;
    }
    return false;
  }

  bool rowOf(const Table& t, int32_t& id) const override {
    for (size_t j = 0; j < sources_.size(); ++j) {
      if (sources_[j].table != &t) continue;
      id = ids_[j];
      return true;
    }
    return false;
  }

 private:
  const std::vector<Source>& sources_;
  const int32_t* ids_;
};

// The selection's rows as a query over its base table.
std::unique_ptr<QueryTable> selectionView(const Selection& sel) {
  if (!sel.table)
    return std::make_unique<QueryTable>("Selection", std::vector<Table*>{}, std::vector<Column>{},
                                        std::vector<QueryTable::ColumnSource>{});
  std::vector<QueryTable::ColumnSource> sources;
  for (size_t k = 0; k < sel.table->columns().size(); ++k) sources.push_back({0, k});
  auto view = std::make_unique<QueryTable>("Selection", std::vector<Table*>{sel.table},
                                           sel.table->columns(), std::move(sources));
  for (int32_t id : sel.rows) view->addRow(std::span<const int32_t>(&id, 1), {});
  return view;
}

std::vector<Source> resolveSources(QueryEngine& engine, Interpreter& interp, const SelectSpec& spec,
                                   std::vector<Table*>& bases) {
  std::vector<Source> sources;
  for (const TableRef& ref : spec.from) {
    Source s;
    if (ref.form == TableRef::Form::Bare && platform::iequals(ref.name, "Selection") &&
        !interp.variables().find(ref.name) && !engine.tables().find(ref.name)) {
      s.view = selectionView(engine.selection());
      s.table = s.view.get();
    } else {
      s.table = &engine.tables().resolve(interp, ref);
    }
    s.query = dynamic_cast<QueryTable*>(s.table);
    s.offset = bases.size();
    if (s.query)
      bases.insert(bases.end(), s.query->bases().begin(), s.query->bases().end());
    else
      bases.push_back(s.table);
    sources.push_back(std::move(s));
  }
  return sources;
}

// ---------------------------------------------------------------------------------------------
// The condition.

bool isAggregateName(std::string_view name) {
  for (std::string_view a : {"Count", "Sum", "Avg", "Min", "Max"})
    if (platform::iequals(name, a)) return true;
  return false;
}

bool containsAggregate(const Expr& e) {
  switch (e.kind()) {
    case ExprKind::Unary:
      return containsAggregate(static_cast<const UnaryExpr&>(e).operand());
    case ExprKind::Binary: {
      const auto& b = static_cast<const BinaryExpr&>(e);
      return containsAggregate(b.lhs()) || containsAggregate(b.rhs());
    }
    case ExprKind::Geographic: {
      const auto& g = static_cast<const GeoExpr&>(e);
      return containsAggregate(g.lhs()) || containsAggregate(g.rhs());
    }
    case ExprKind::Call: {
      const auto& c = static_cast<const CallExpr&>(e);
      if (isAggregateName(c.function().name)) return true;
      for (const ExprPtr& a : c.args())
        if (containsAggregate(*a)) return true;
      return false;
    }
    case ExprKind::InSubquery:
      return containsAggregate(static_cast<const InSubqueryExpr&>(e).lhs());
    case ExprKind::IntersectsAny:
      return containsAggregate(static_cast<const IntersectsAnyExpr&>(e).lhs());
    default:
      return false;
  }
}

// The condition's truth for the rows the context looks at. Intersects Any asks the index of
// its subquery's objects for the few whose bounds meet before any exact test.
bool test(const Expr& e, EvalContext& ctx) {
  switch (e.kind()) {
    case ExprKind::Binary: {
      const auto& b = static_cast<const BinaryExpr&>(e);
      if (b.op() == BinaryOp::And) return test(b.lhs(), ctx) && test(b.rhs(), ctx);
      if (b.op() == BinaryOp::Or) return test(b.lhs(), ctx) || test(b.rhs(), ctx);
      break;
    }
    case ExprKind::Unary: {
      const auto& u = static_cast<const UnaryExpr&>(e);
      if (u.op() == UnaryOp::Not) return !test(u.operand(), ctx);
      break;
    }
    case ExprKind::IntersectsAny: {
      const auto& ia = static_cast<const IntersectsAnyExpr&>(e);
      const auto* sub = dynamic_cast<const SelectSubquery*>(&ia.subquery());
      if (!sub) break;
      const Value v = ia.lhs().eval(ctx);
      if (!v.is(Type::Object)) errors::typeMismatch();
      const auto* g = dynamic_cast<const GeometryObject*>(v.object().get());
      if (!g) return false;
      const SelectSubquery::Objects& set = sub->objects(ctx);
      const OGREnvelope& env = g->envelope();
      bool hit = false;
      set.tree.visit(IndexBox{env.MinX, env.MinY, env.MaxX, env.MaxY}, [&](uint32_t k) {
        hit = geographic(GeoOp::Intersects, *g, *set.objects[k]);
        return !hit;
      });
      return hit;
    }
    default:
      break;
  }
  return truth(e.eval(ctx));
}

// An expression whose value is the same for every row of the scan: a literal, a variable that
// is no alias, a column of a table the Select does not scan.
bool isConstant(const Expr& e, QueryEngine& engine, Interpreter& interp,
                const std::vector<Source>& sources) {
  switch (e.kind()) {
    case ExprKind::Literal:
      return true;
    case ExprKind::Name: {
      const std::string& name = static_cast<const NameExpr&>(e).name();
      if (platform::iequals(name, "obj") || platform::iequals(name, "rowid")) return false;
      for (const Source& s : sources)
        if (s.table->columnIndex(name) >= 0) return false;
      const Variable* v = interp.variables().find(name);
      return v && v->type != Type::Alias;
    }
    case ExprKind::Dotted: {
      const Table* t = nullptr;
      try {
        t = &engine.tables().resolveName(interp, static_cast<const DottedExpr&>(e).table());
      } catch (const platform::Error&) {
        return false;
      }
      for (const Source& s : sources)
        if (s.table == t) return false;
      return true;
    }
    default:
      return false;
  }
}

bool isName(const Expr& e, std::string_view name) {
  return e.kind() == ExprKind::Name &&
         platform::iequals(static_cast<const NameExpr&>(e).name(), name);
}

void conjuncts(const Expr& e, std::vector<const Expr*>& out) {
  if (e.kind() == ExprKind::Binary) {
    const auto& b = static_cast<const BinaryExpr&>(e);
    if (b.op() == BinaryOp::And) {
      conjuncts(b.lhs(), out);
      conjuncts(b.rhs(), out);
      return;
    }
  }
  out.push_back(&e);
}

// "rowid = <constant>", alone or joined by Or: the row ids it names. False when the
// condition has another form.
bool rowidsOf(const Expr& e, QueryEngine& engine, Interpreter& interp,
              const std::vector<Source>& sources, std::vector<int32_t>& ids) {
  if (e.kind() != ExprKind::Binary) return false;
  const auto& b = static_cast<const BinaryExpr&>(e);
  if (b.op() == BinaryOp::Or)
    return rowidsOf(b.lhs(), engine, interp, sources, ids) &&
           rowidsOf(b.rhs(), engine, interp, sources, ids);
  if (b.op() != BinaryOp::Eq) return false;
  const Expr* other = isName(b.lhs(), "rowid")   ? &b.rhs()
                      : isName(b.rhs(), "rowid") ? &b.lhs()
                                                 : nullptr;
  if (!other || !isConstant(*other, engine, interp, sources)) return false;
  EvalContext ctx{interp};
  const Value v = other->eval(ctx);
  double x;
  if (v.isNumber())
    x = v.number();
  else if (v.isString())
    x = platform::leadingNumber(v.string());
  else
    return false;
  if (x >= 1 && x <= std::numeric_limits<int32_t>::max() && x == static_cast<int32_t>(x))
    ids.push_back(static_cast<int32_t>(x));
  return true;
}

// The live rows of t whose objects' bounds meet box, through the table's own index when it
// keeps one.
void rowsMeeting(const Table& t, const IndexBox& box, std::vector<int32_t>& ids) {
  if (TableIndex* index = t.spatialIndex()) {
    for (int32_t id : index->query(box))
      if (t.isLive(id)) ids.push_back(id);
    return;
  }
  for (int32_t id = 1; id <= t.rowCount(); ++id) {
    if (!t.isLive(id)) continue;
    const ObjectPtr obj = t.object(id);
    const auto* row = dynamic_cast<const GeometryObject*>(obj.get());
    if (row && IndexBox{row->envelope().MinX, row->envelope().MinY, row->envelope().MaxX,
                        row->envelope().MaxY}
                   .meets(box))
      ids.push_back(id);
  }
}

IndexBox boxOf(const GeometryObject& o) {
  const OGREnvelope& e = o.envelope();
  return IndexBox{e.MinX, e.MinY, e.MaxX, e.MaxY};
}

// The object a constant expression holds; null when it holds no geometry. False when the
// expression is no constant or no object.
bool constantObject(const Expr& e, QueryEngine& engine, Interpreter& interp,
                    const std::vector<Source>& sources, const GeometryObject*& out,
                    ObjectPtr& keep) {
  if (!isConstant(e, engine, interp, sources)) return false;
  EvalContext ctx{interp};
  const Value v = e.eval(ctx);
  if (!v.is(Type::Object)) return false;
  keep = v.object();
  out = dynamic_cast<const GeometryObject*>(keep.get());
  return true;
}

// "obj Intersects <constant>": the rows whose objects' bounds meet the constant's. False when
// the condition has another form.
bool intersectingRows(const Expr& e, QueryEngine& engine, Interpreter& interp,
                      const std::vector<Source>& sources, std::vector<int32_t>& ids) {
  if (e.kind() != ExprKind::Geographic) return false;
  const auto& g = static_cast<const GeoExpr&>(e);
  if (g.op() != GeoOp::Intersects) return false;
  const Expr* other = isName(g.lhs(), "obj")   ? &g.rhs()
                      : isName(g.rhs(), "obj") ? &g.lhs()
                                               : nullptr;
  const GeometryObject* o = nullptr;
  ObjectPtr keep;
  if (!other || !constantObject(*other, engine, interp, sources, o, keep)) return false;
  if (o) rowsMeeting(*sources.front().table, boxOf(*o), ids);  // nothing intersects no object
  return true;
}

// "obj Intersects Any (select ...)": the rows whose objects' bounds meet one of the
// subquery's objects'. False when the condition has another form.
bool intersectingAnyRows(const Expr& e, Interpreter& interp, const std::vector<Source>& sources,
                         std::vector<int32_t>& ids) {
  if (e.kind() != ExprKind::IntersectsAny) return false;
  const auto& ia = static_cast<const IntersectsAnyExpr&>(e);
  const auto* sub = dynamic_cast<const SelectSubquery*>(&ia.subquery());
  if (!sub || !isName(ia.lhs(), "obj")) return false;
  EvalContext ctx{interp};
  for (const auto& o : sub->objects(ctx).objects) rowsMeeting(*sources.front().table, boxOf(*o), ids);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return true;
}

bool isCall(const Expr& e, std::string_view name) {
  return e.kind() == ExprKind::Call &&
         platform::iequals(static_cast<const CallExpr&>(e).function().name, name);
}

bool isLiteral(const Expr& e, double n) {
  if (e.kind() != ExprKind::Literal) return false;
  const Value& v = static_cast<const LiteralExpr&>(e).value();
  return v.isNumber() && v.number() == n;
}

// The node count of "IntersectNodes(obj, <x>, <mode>)" or "IntersectNodes(<x>, obj, <mode>)"
// read as ObjectInfo(..., 20), alone or through Val(Str$(...)): the other object's expression.
const Expr* nodeCountPartner(const Expr& e) {
  if (isCall(e, "Val") || isCall(e, "Str$")) {
    const auto& c = static_cast<const CallExpr&>(e);
    return c.args().size() == 1 ? nodeCountPartner(*c.args()[0]) : nullptr;
  }
  if (!isCall(e, "ObjectInfo")) return nullptr;
  const auto& info = static_cast<const CallExpr&>(e);
  if (info.args().size() != 2 || !isLiteral(*info.args()[1], 20)) return nullptr;
  if (!isCall(*info.args()[0], "IntersectNodes")) return nullptr;
  const auto& nodes = static_cast<const CallExpr&>(*info.args()[0]);
  if (nodes.args().size() != 3 || nodes.args()[2]->kind() != ExprKind::Literal) return nullptr;
  if (isName(*nodes.args()[0], "obj")) return nodes.args()[1].get();
  if (isName(*nodes.args()[1], "obj")) return nodes.args()[0].get();
  return nullptr;
}

// "<node count of obj and a constant object> > n" (n >= 0) or ">= n" (n >= 1): true only for
// rows whose objects share a node with it, so whose bounds meet its bounds (within the
// tolerance IntersectNodes allows). False when the condition has another form.
bool sharingNodeRows(const Expr& e, QueryEngine& engine, Interpreter& interp,
                     const std::vector<Source>& sources, std::vector<int32_t>& ids) {
  if (e.kind() != ExprKind::Binary) return false;
  const auto& b = static_cast<const BinaryExpr&>(e);
  if (b.op() != BinaryOp::Gt && b.op() != BinaryOp::Ge) return false;
  if (b.rhs().kind() != ExprKind::Literal) return false;
  const Expr* partner = nodeCountPartner(b.lhs());
  if (!partner) return false;
  {
    EvalContext ctx{interp};
    const Value limit = b.rhs().eval(ctx);
    if (!limit.isNumber()) return false;
    const double n = limit.number();
    if (b.op() == BinaryOp::Gt ? n < 0 : n < 1) return false;
  }
  const GeometryObject* o = nullptr;
  ObjectPtr keep;
  if (!constantObject(*partner, engine, interp, sources, o, keep)) return false;
  if (!o) return true;  // no nodes in common with no object
  const Table& t = *sources.front().table;
  IndexBox box = boxOf(*o);
  // IntersectNodes takes points within a billionth of the two objects' joint extent as one.
  double extent = std::max(box.maxX - box.minX, box.maxY - box.minY);
  if (TableIndex* index = t.spatialIndex()) {
    const IndexBox& all = index->extent();
    extent = std::max({extent, all.maxX - all.minX, all.maxY - all.minY,
                       std::abs(all.maxX - box.minX), std::abs(box.maxX - all.minX),
                       std::abs(all.maxY - box.minY), std::abs(box.maxY - all.minY)});
  }
  const double grow = 4e-9 * extent;
  box = IndexBox{box.minX - grow, box.minY - grow, box.maxX + grow, box.maxY + grow};
  rowsMeeting(t, box, ids);
  return true;
}

// The rows of a single From table worth testing.
std::vector<int32_t> candidateRows(const SelectSpec& spec, QueryEngine& engine, Interpreter& interp,
                                   const std::vector<Source>& sources) {
  const Table& t = *sources.front().table;
  if (spec.where && sources.size() == 1) {
    std::vector<const Expr*> parts;
    conjuncts(*spec.where, parts);
    for (const Expr* part : parts) {
      std::vector<int32_t> ids;
      if (rowidsOf(*part, engine, interp, sources, ids)) {
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        std::erase_if(ids, [&](int32_t id) { return id > t.rowCount() || !t.isLive(id); });
        return ids;
      }
      ids.clear();
      if (intersectingRows(*part, engine, interp, sources, ids)) return ids;
      ids.clear();
      if (intersectingAnyRows(*part, interp, sources, ids)) return ids;
      ids.clear();
      if (sharingNodeRows(*part, engine, interp, sources, ids)) return ids;
    }
  }
  std::vector<int32_t> ids;
  ids.reserve(static_cast<size_t>(t.rowCount()));
  for (int32_t id = t.firstLiveRow(); id <= t.rowCount(); ++id)
    if (t.isLive(id)) ids.push_back(id);
  return ids;
}

// ---------------------------------------------------------------------------------------------
// Items.

struct OutColumn {
  enum class Kind : uint8_t { Live, Copy, Computed } kind = Kind::Computed;
  Column def;
  int32_t base = -1;  // Live: the base and its column
  size_t column = 0;
  size_t source = 0;  // Copy: a query's worked-out column, read through the query
  size_t sourceColumn = 0;
  const Expr* expr = nullptr;  // Computed
  size_t stored = 0;           // Copy, Computed: position among the stored values
};

// Column k of From table j as a result column.
OutColumn columnOf(const std::vector<Source>& sources, size_t j, size_t k) {
  const Source& s = sources[j];
  OutColumn c;
  c.def = s.table->columns()[k];
  if (s.query) {
    const QueryTable::ColumnSource& src = s.query->source(k);
    if (src.base < 0) {
      c.kind = OutColumn::Kind::Copy;
      c.source = j;
      c.sourceColumn = k;
      return c;
    }
    c.kind = OutColumn::Kind::Live;
    c.base = static_cast<int32_t>(s.offset) + src.base;
    c.column = src.column;
    return c;
  }
  c.kind = OutColumn::Kind::Live;
  c.base = static_cast<int32_t>(s.offset);
  c.column = k;
  return c;
}

std::vector<OutColumn> outColumns(const SelectSpec& spec, QueryEngine& engine, Interpreter& interp,
                                  const std::vector<Source>& sources) {
  std::vector<OutColumn> out;
  for (const SelectItem& item : spec.items) {
    if (item.star) {
      for (size_t j = 0; j < sources.size(); ++j)
        for (size_t k = 0; k < sources[j].table->columns().size(); ++k)
          out.push_back(columnOf(sources, j, k));
      continue;
    }
    if (isObjectItem(item)) continue;
    std::optional<OutColumn> col;
    const Expr& e = *item.expr;
    if (e.kind() == ExprKind::Name) {
      const std::string& name = static_cast<const NameExpr&>(e).name();
      for (size_t j = 0; j < sources.size() && !col; ++j) {
        const int k = sources[j].table->columnIndex(name);
        if (k >= 0) col = columnOf(sources, j, static_cast<size_t>(k));
      }
    } else if (e.kind() == ExprKind::Dotted) {
      const auto& d = static_cast<const DottedExpr&>(e);
      const Table* t = nullptr;
      try {
        t = &engine.tables().resolveName(interp, d.table());
      } catch (const platform::Error&) {
      }
      for (size_t j = 0; j < sources.size() && t && !col; ++j) {
        if (sources[j].table != t) continue;
        const int k = t->columnIndex(d.column());
        if (k >= 0) col = columnOf(sources, j, static_cast<size_t>(k));
      }
    }
    if (!col) {
      col.emplace();
      col->kind = OutColumn::Kind::Computed;
      col->expr = &e;
      col->def.name = item.written;
    }
    if (!item.alias.empty()) col->def.name = item.alias;
    out.push_back(std::move(*col));
  }
  size_t stored = 0;
  for (OutColumn& c : out)
    if (c.kind != OutColumn::Kind::Live) c.stored = stored++;
  return out;
}

// The column a worked-out value fits: the values' common type (numbers of mixed kinds Float,
// texts Char as wide as the longest); styles and objects have no column.
Column inferColumn(std::string name, const std::vector<Value>& values, size_t stride,
                   size_t offset) {
  Column c;
  c.name = std::move(name);
  bool logical = true, small = true, whole = true, large = false, number = true, text = true;
  // The one date or time type every value has (`oneWhen` false when they differ or one has none).
  Type whenType = Type::Date;
  bool oneWhen = true;
  size_t width = 1;
  const size_t n = stride ? values.size() / stride : 0;
  for (size_t r = 0; r < n; ++r) {
    const Value& v = values[r * stride + offset];
    if (v.isStyle() || v.is(Type::Object)) errors::typeMismatch();
    logical = logical && v.is(Type::Logical);
    small = small && v.is(Type::SmallInt);
    whole = whole && (isWholeType(v) || v.is(Type::LargeInt));
    large = large || v.is(Type::LargeInt);
    number = number && v.isNumber();
    const bool timed = v.is(Type::Date) || v.is(Type::Time) || v.is(Type::DateTime);
    if (!timed || (r > 0 && v.type() != whenType)) oneWhen = false;
    else if (r == 0) whenType = v.type();
    text = text && v.isString();
    if (v.isString()) width = std::max(width, charset::length(v.string()));
  }
  const bool when = n > 0 && oneWhen;
  if (n == 0 || (!logical && !number && !when)) {
    c.type = ColumnType::Char;
    if (!text)
      for (size_t r = 0; r < n; ++r)
        width = std::max(width, values[r * stride + offset].text().size());
    c.width = static_cast<int32_t>(std::min<size_t>(width, Column::kMaxCharWidth));
  } else if (logical) {
    c.type = ColumnType::Logical;
  } else if (when) {
    c.type = whenType == Type::Date   ? ColumnType::Date
             : whenType == Type::Time ? ColumnType::Time
                                   : ColumnType::DateTime;
  } else {
    c.type = small   ? ColumnType::SmallInt
             : large ? (whole ? ColumnType::LargeInt : ColumnType::Float)
             : whole ? ColumnType::Integer
                     : ColumnType::Float;
  }
  return c;
}

// The rows of one group, for its aggregates.
class MatchGroup final : public QueryEngine::Group {
 public:
  MatchGroup(const std::vector<Source>& sources, const std::vector<int32_t>& matches,
             const std::vector<size_t>& members)
      : sources_(sources), matches_(matches), members_(members) {}
  size_t size() const override { return members_.size(); }
  void forEach(Interpreter& interp, const std::function<void(EvalContext&)>& visit) const override {
    JoinScope scope(sources_, nullptr);
    EvalContext ctx{interp, &scope};
    const size_t width = sources_.size();
    for (size_t m : members_) {
      scope.point(&matches_[m * width]);
      visit(ctx);
    }
  }

 private:
  const std::vector<Source>& sources_;
  const std::vector<int32_t>& matches_;
  const std::vector<size_t>& members_;
};

class GroupGuard {
 public:
  explicit GroupGuard(QueryEngine& e) : e_(e), saved_(e.group()) {}
  ~GroupGuard() { e_.setGroup(saved_); }
  GroupGuard(const GroupGuard&) = delete;
  GroupGuard& operator=(const GroupGuard&) = delete;

 private:
  QueryEngine& e_;
  const QueryEngine::Group* saved_;
};

// The key a group is known by: its values' texts without regard to case.
std::string groupKey(const std::vector<Value>& values) {
  std::string key;
  for (const Value& v : values) {
    key += charset::lower(v.text());
    key += '\x1f';
  }
  return key;
}

// "ColN" (N from 1): N - 1; -1 for any other name.
int colNumber(std::string_view name, size_t count) {
  if (name.size() < 4 || !platform::istartsWith(name, "col")) return -1;
  size_t n = 0;
  for (char c : name.substr(3)) {
    if (c < '0' || c > '9' || n > count) return -1;
    n = n * 10 + static_cast<size_t>(c - '0');
  }
  return n >= 1 && n <= count ? static_cast<int>(n - 1) : -1;
}

// A worked-out item whose values are objects (CreatePoint(CentroidX(obj), CentroidY(obj)))
// gives the result rows their objects: it leaves the columns, its values go to objects (one a
// result row) and the item's number is answered; -1 when no item does. The rows have one
// object: a second object item (obj among them) is not taken.
int32_t takeObjectItem(const SelectSpec& spec, std::vector<OutColumn>& columns,
                       std::vector<Value>& stored, size_t& storedCount, size_t rows,
                       std::vector<ObjectPtr>& objects) {
  size_t taken = columns.size();
  size_t items = 0;
  for (const SelectItem& item : spec.items)
    if (isObjectItem(item)) ++items;
  for (size_t k = 0; k < columns.size(); ++k) {
    const OutColumn& c = columns[k];
    if (c.kind != OutColumn::Kind::Computed) continue;
    bool any = false;
    for (size_t r = 0; r < rows && !any; ++r)
      any = stored[r * storedCount + c.stored].is(Type::Object);
    if (!any) continue;
    if (++items > 1) errors::unsupportedStatement("Select of more than one object");
    taken = k;
  }
  if (taken == columns.size()) return -1;
  const size_t slot = columns[taken].stored;
  const Expr* expr = columns[taken].expr;
  objects.assign(rows, nullptr);
  std::vector<Value> kept;
  kept.reserve(rows * (storedCount - 1));
  for (size_t r = 0; r < rows; ++r) {
    for (size_t j = 0; j < storedCount; ++j) {
      Value& v = stored[r * storedCount + j];
      if (j != slot) {
        kept.push_back(std::move(v));
      } else {
        if (!v.is(Type::Object)) errors::typeMismatch();
        objects[r] = v.object();
      }
    }
  }
  stored = std::move(kept);
  --storedCount;
  columns.erase(columns.begin() + static_cast<std::ptrdiff_t>(taken));
  for (OutColumn& other : columns)
    if (other.kind != OutColumn::Kind::Live && other.stored > slot) --other.stored;
  for (size_t i = 0; i < spec.items.size(); ++i)
    if (spec.items[i].expr.get() == expr) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace

std::unique_ptr<QueryTable> runSelect(QueryEngine& engine, Interpreter& interp,
                                      const SelectSpec& spec, std::string name) {
  GroupGuard groupGuard(engine);
  engine.setGroup(nullptr);
  std::vector<Table*> bases;
  const std::vector<Source> sources = resolveSources(engine, interp, spec, bases);
  const size_t width = sources.size();
  const TallyTable tallied(sources[0].table->name());

  // Every combination of live rows that meets the condition, in scan order.
  std::vector<std::vector<int32_t>> rows(width);
  rows[0] = candidateRows(spec, engine, interp, sources);
  for (size_t j = 1; j < width; ++j)
    for (int32_t id = 1; id <= sources[j].table->rowCount(); ++id)
      if (sources[j].table->isLive(id)) rows[j].push_back(id);
  std::vector<int32_t> matches;
  {
    std::vector<int32_t> ids(width, 0);
    JoinScope scope(sources, ids.data());
    EvalContext ctx{interp, &scope};
    const std::function<void(size_t)> scan = [&](size_t j) {
      for (int32_t id : rows[j]) {
        ids[j] = id;
        if (j + 1 < width) {
          scan(j + 1);
        } else if (!spec.where || test(*spec.where, ctx)) {
          matches.insert(matches.end(), ids.begin(), ids.end());
        }
      }
    };
    scan(0);
  }
  const size_t matchCount = matches.size() / width;

  std::vector<OutColumn> columns = outColumns(spec, engine, interp, sources);
  size_t storedCount = 0;
  bool aggregates = false;
  for (const OutColumn& c : columns) {
    if (c.kind != OutColumn::Kind::Live) ++storedCount;
    if (c.kind == OutColumn::Kind::Computed && containsAggregate(*c.expr)) aggregates = true;
  }

  // Groups: one per distinct Group By key in order of appearance; without Group By one over
  // all rows when an item aggregates; otherwise every row stands alone.
  const bool grouped = !spec.groupBy.empty() || aggregates;
  std::vector<std::vector<size_t>> groups;
  if (!spec.groupBy.empty()) {
    std::vector<const Expr*> keys;
    for (const ExprPtr& g : spec.groupBy) {
      const Expr* e = g.get();
      // ColN names the N-th select item.
      if (e->kind() == ExprKind::Name) {
        const int n = colNumber(static_cast<const NameExpr&>(*e).name(), spec.items.size());
        if (n >= 0 && spec.items[static_cast<size_t>(n)].expr)
          e = spec.items[static_cast<size_t>(n)].expr.get();
      }
      keys.push_back(e);
    }
    std::unordered_map<std::string, size_t> index;
    JoinScope scope(sources, nullptr);
    EvalContext ctx{interp, &scope};
    std::vector<Value> values;
    for (size_t m = 0; m < matchCount; ++m) {
      scope.point(&matches[m * width]);
      values.clear();
      for (const Expr* k : keys) values.push_back(k->eval(ctx));
      auto [it, added] = index.emplace(groupKey(values), groups.size());
      if (added) groups.emplace_back();
      groups[it->second].push_back(m);
    }
  } else if (aggregates) {
    groups.emplace_back(matchCount);
    for (size_t m = 0; m < matchCount; ++m) groups[0][m] = m;
  }
  const size_t outCount = grouped ? groups.size() : matchCount;
  constexpr size_t kNone = std::numeric_limits<size_t>::max();
  const auto firstMatch = [&](size_t r) -> size_t {
    if (!grouped) return r;
    return groups[r].empty() ? kNone : groups[r].front();
  };

  // Base rows and worked-out values of every result row.
  const size_t baseCount = bases.size();
  std::vector<int32_t> refs(outCount * baseCount, 0);
  std::vector<Value> stored(outCount * storedCount);
  {
    std::vector<int32_t> none(width, 0);
    JoinScope scope(sources, none.data());
    for (size_t r = 0; r < outCount; ++r) {
      const size_t m = firstMatch(r);
      const int32_t* ids = m == kNone ? nullptr : &matches[m * width];
      if (ids) {
        for (size_t j = 0; j < width; ++j) {
          const Source& s = sources[j];
          if (s.query) {
            for (size_t b = 0; b < s.query->bases().size(); ++b)
              refs[r * baseCount + s.offset + b] = s.query->baseRow(ids[j], b);
          } else {
            refs[r * baseCount + s.offset] = ids[j];
          }
        }
        scope.point(ids);
      }
      std::optional<MatchGroup> group;
      if (grouped) group.emplace(sources, matches, groups[r]);
      engine.setGroup(group ? &*group : nullptr);
      EvalContext ctx{interp, ids ? &scope : nullptr};
      for (const OutColumn& c : columns) {
        if (c.kind == OutColumn::Kind::Live) continue;
        Value& slot = stored[r * storedCount + c.stored];
        if (c.kind == OutColumn::Kind::Computed)
          slot = c.expr->eval(ctx);
        else
          slot =
              ids ? sources[c.source].table->value(ids[c.source], c.sourceColumn) : c.def.empty();
      }
      engine.setGroup(nullptr);
    }
  }
  std::vector<ObjectPtr> objects;
  const int32_t objectItem = takeObjectItem(spec, columns, stored, storedCount, outCount, objects);
  for (OutColumn& c : columns) {
    if (c.kind != OutColumn::Kind::Computed) continue;
    const std::string written = c.def.name;
    c.def = inferColumn(written, stored, storedCount, c.stored);
    for (size_t r = 0; r < outCount; ++r) {
      Value& v = stored[r * storedCount + c.stored];
      v = c.def.accept(v);
    }
  }

  // The value of result column k in result row r.
  const auto outValue = [&](size_t r, size_t k) -> Value {
    const OutColumn& c = columns[k];
    if (c.kind != OutColumn::Kind::Live) return stored[r * storedCount + c.stored];
    const int32_t ref = refs[r * baseCount + static_cast<size_t>(c.base)];
    const Table& base = *bases[static_cast<size_t>(c.base)];
    if (ref < 1 || ref > base.rowCount() || c.column >= base.columns().size()) return c.def.empty();
    return base.value(ref, c.column);
  };

  std::vector<size_t> order(outCount);
  for (size_t r = 0; r < outCount; ++r) order[r] = r;
  if (!spec.orderBy.empty() && outCount > 1) {
    const size_t nk = spec.orderBy.size();
    std::vector<Value> keys(outCount * nk);
    for (size_t k = 0; k < nk; ++k) {
      const Expr& e = *spec.orderBy[k].expr;
      // ColN and the name of a result column read the result; anything else is worked out on
      // the row's first match.
      int column = -1;
      if (e.kind() == ExprKind::Name) {
        const std::string& n = static_cast<const NameExpr&>(e).name();
        column = colNumber(n, columns.size());
        for (size_t c = 0; c < columns.size() && column < 0; ++c)
          if (platform::iequals(columns[c].def.name, n)) column = static_cast<int>(c);
      }
      std::vector<int32_t> none(width, 0);
      JoinScope scope(sources, none.data());
      for (size_t r = 0; r < outCount; ++r) {
        if (column >= 0) {
          keys[r * nk + k] = outValue(r, static_cast<size_t>(column));
          continue;
        }
        const size_t m = firstMatch(r);
        if (m != kNone) scope.point(&matches[m * width]);
        std::optional<MatchGroup> group;
        if (grouped) group.emplace(sources, matches, groups[r]);
        engine.setGroup(group ? &*group : nullptr);
        EvalContext ctx{interp, m != kNone ? &scope : nullptr};
        keys[r * nk + k] = e.eval(ctx);
        engine.setGroup(nullptr);
      }
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      for (size_t k = 0; k < nk; ++k) {
        const int c = compare(keys[a * nk + k], keys[b * nk + k]);
        if (c != 0) return spec.orderBy[k].descending ? c > 0 : c < 0;
      }
      return false;
    });
  }

  std::vector<Column> defs;
  std::vector<QueryTable::ColumnSource> srcs;
  defs.reserve(columns.size());
  for (const OutColumn& c : columns) {
    defs.push_back(c.def);
    if (c.kind == OutColumn::Kind::Live)
      srcs.push_back({c.base, c.column});
    else
      srcs.push_back({-1, c.stored});
  }
  auto table = std::make_unique<QueryTable>(std::move(name), std::move(bases), std::move(defs),
                                            std::move(srcs));
  table->setObjectItem(objectItem);
  for (size_t r : order)
    table->addRow(std::span<const int32_t>(refs).subspan(r * baseCount, baseCount),
                  std::span<Value>(stored).subspan(r * storedCount, storedCount),
                  objectItem >= 0 ? objects[r] : nullptr);
  return table;
}

namespace {

// The one base table a Select reads as it is: one From table, no condition, grouping or order,
// and items that are that table's columns, * or its object. Null for any other Select.
BaseTable* plainSource(QueryEngine& engine, Interpreter& interp, const SelectSpec& spec) {
  if (spec.from.size() != 1 || spec.where || !spec.groupBy.empty() || !spec.orderBy.empty())
    return nullptr;
  const TableRef& ref = spec.from.front();
  if (ref.form == TableRef::Form::Bare && platform::iequals(ref.name, "Selection")) return nullptr;
  auto* t = dynamic_cast<BaseTable*>(&engine.tables().resolve(interp, ref));
  if (!t) return nullptr;
  for (const SelectItem& item : spec.items) {
    if (item.star || isObjectItem(item)) continue;
    const Expr& e = *item.expr;
    if (e.kind() == ExprKind::Name) {
      if (t->columnIndex(static_cast<const NameExpr&>(e).name()) < 0) return nullptr;
      continue;
    }
    if (e.kind() != ExprKind::Dotted) return nullptr;
    const auto& d = static_cast<const DottedExpr&>(e);
    if (&engine.tables().resolveName(interp, d.table()) != t || t->columnIndex(d.column()) < 0)
      return nullptr;
  }
  return t;
}

// The kept rows' columns still say what the table's say (Create Index changes no row).
bool sameColumns(const QueryTable& kept, const Table& t) {
  for (size_t k = 0; k < kept.columns().size(); ++k) {
    const QueryTable::ColumnSource& s = kept.source(k);
    if (s.base < 0 || s.column >= t.columns().size()) return false;
    if (kept.columns()[k].indexed != t.columns()[s.column].indexed) return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<QueryTable> runSelectKept(QueryEngine& engine, Interpreter& interp,
                                          const SelectSpec& spec, std::string name,
                                          KeptSelect& kept) {
  BaseTable* source = nullptr;
  try {
    source = plainSource(engine, interp, spec);
  } catch (const platform::Error&) {
    // runSelect raises the same error.
  }
  if (source && kept.rows && kept.table == source->serial() &&
      kept.revision == source->revision() && sameColumns(*kept.rows, *source))
    return kept.rows->sameRows(std::move(name));
  kept.rows.reset();
  engine.noteScannedSelect();
  auto q = runSelect(engine, interp, spec, std::move(name));
  if (source) {
    kept.table = source->serial();
    kept.revision = source->revision();
    kept.rows = q->sameRows({});
  }
  return q;
}

}  // namespace standins::mapinfo::sql
