// Query tables (rows referring to base rows, edits passed on to the base tables) and the query
// engine's bookkeeping of open queries: names, references, closing with the base tables.
#include <algorithm>
#include <string>
#include <vector>

#include "standins/mapinfo/errors.h"
#include "standins/mapinfo/sql.h"

namespace standins::mapinfo {

// ---------------------------------------------------------------------------------------------
// Query tables.

QueryTable::QueryTable(std::string name, std::vector<Table*> bases, std::vector<Column> columns,
                       std::vector<ColumnSource> sources)
    : Table(std::move(name), Kind::Query, std::move(columns)),
      bases_(std::move(bases)),
      sources_(std::move(sources)) {
  // The columns with a negative base index are held in the query's own rows rather than read from
  // a base table, and storedCount_ counts them.
  for (const ColumnSource& s : sources_)
    if (s.base < 0) ++storedCount_;
  // The coordsys and bounds come from the first base table. A query with no bases keeps the
  // storage that Table's constructor gave it.
  if (!bases_.empty()) setStorage({}, bases_.front()->coordSys(), bases_.front()->coordBounds());
}

// The rows are copied on write: after sameRows two queries share one Rows, so the row is appended
// to a private copy and the other query is left unchanged. Objects are pushed only when
// objectItem_ >= 0, which keeps objects indexed by id - 1 exactly where object() reads them.
void QueryTable::addRow(std::span<const int32_t> refs, std::span<Value> stored, ObjectPtr object) {
  // Rows shared with another query are its rows too.
  if (rows_.use_count() > 1) rows_ = std::make_shared<Rows>(*rows_);
  rows_->refs.insert(rows_->refs.end(), refs.begin(), refs.end());
  for (Value& v : stored) rows_->stored.push_back(std::move(v));
  if (objectItem_ >= 0) rows_->objects.push_back(std::move(object));
  ++rows_->count;
}

// The copy shares rows_ and gets no references to its bases here. addQuery adds those references
// when the copy is registered.
std::unique_ptr<QueryTable> QueryTable::sameRows(std::string name) const {
  auto copy = std::make_unique<QueryTable>(std::move(name), bases_, columns(), sources_);
  copy->rows_ = rows_;
  copy->objectItem_ = objectItem_;
  return copy;
}

bool QueryTable::refersTo(const Table& t) const noexcept {
  return std::find(bases_.begin(), bases_.end(), &t) != bases_.end();
}

// A row is live only if each nonzero base reference is in range and live in its base. Deleting a
// base row therefore hides it from every query that refers to it. Example: if a row refers to row
// 7 of a base that now has 5 rows, isLive returns false.
bool QueryTable::isLive(int32_t id) const {
  if (id < 1 || id > rows_->count) return false;
  for (size_t b = 0; b < bases_.size(); ++b) {
    const int32_t ref = baseRow(id, b);
    // No base row at all: the one row of an aggregate over nothing.
    if (ref == 0) continue;
    if (ref > bases_[b]->rowCount() || !bases_[b]->isLive(ref)) return false;
  }
  return true;
}

// A dead row reads as an empty string whatever the column type. A live row whose reference is 0,
// or whose base column no longer exists, gives the column's own empty value.
Value QueryTable::value(int32_t id, size_t column) const {
  const Column& c = columns()[column];
  if (!isLive(id)) return Value(std::string());
  const ColumnSource& s = sources_[column];
  if (s.base < 0) return stored(id, s.column);
  const Table& base = *bases_[static_cast<size_t>(s.base)];
  const int32_t ref = baseRow(id, static_cast<size_t>(s.base));
  // A base table whose columns changed under the query reads as empty there.
  if (ref == 0 || s.column >= base.columns().size()) return c.empty();
  return base.value(ref, s.column);
}

// Worked-out objects come from the query's own rows. Otherwise the object is the first base
// table's object for the referenced row.
ObjectPtr QueryTable::object(int32_t id) const {
  if (bases_.empty() || !isLive(id)) return nullptr;
  if (objectItem_ >= 0) return rows_->objects[static_cast<size_t>(id - 1)];
  const int32_t ref = baseRow(id);
  return ref == 0 ? nullptr : bases_.front()->object(ref);
}

// An edit passes through to the base row. It raises readOnly for a stored column, for a row with
// no reference, for a base row that was deleted, and for a base column that no longer exists.
void QueryTable::setValue(int32_t id, size_t column, Value v) {
  const ColumnSource& s = sources_[column];
  if (s.base < 0) errors::readOnly(name());
  Table& base = *bases_[static_cast<size_t>(s.base)];
  const int32_t ref = baseRow(id, static_cast<size_t>(s.base));
  if (ref == 0 || !base.isLive(ref) || s.column >= base.columns().size()) errors::readOnly(name());
  base.setValue(ref, s.column, std::move(v));
}

// Only the first base table takes object edits.
void QueryTable::setObject(int32_t id, ObjectPtr object) {
  // Worked-out objects belong to no base row.
  const int32_t ref = bases_.empty() || objectItem_ >= 0 ? 0 : baseRow(id);
  if (ref == 0 || !bases_.front()->isLive(ref)) errors::readOnly(name());
  bases_.front()->setObject(ref, std::move(object));
}

// The edit deletes the first base's row. If that row is already deleted it is left as it is and no
// error is raised.
void QueryTable::deleteRow(int32_t id) {
  const int32_t ref = bases_.empty() ? 0 : baseRow(id);
  if (ref == 0) errors::readOnly(name());
  if (bases_.front()->isLive(ref)) bases_.front()->deleteRow(ref);
}

int32_t QueryTable::insertRow(std::vector<Value>, ObjectPtr) {
  errors::readOnly(name());
}

// Whether the query can be edited is decided by the first base table alone.
void QueryTable::checkEditable(bool withObject) const {
  if (bases_.empty()) errors::readOnly(name());
  bases_.front()->checkEditable(withObject);
}

bool QueryTable::mappable() const noexcept {
  return !bases_.empty() && bases_.front()->mappable();
}

// The call follows a chain of queries down to the first base's map table. A query with no bases is
// its own map table.
const Table& QueryTable::mapTable() const noexcept {
  return bases_.empty() ? static_cast<const Table&>(*this) : bases_.front()->mapTable();
}

// ---------------------------------------------------------------------------------------------
// The engine's open queries.

namespace {

// Each base table once.
std::vector<Table*> distinctBases(const QueryTable& q) {
  // A self-join lists one base twice. Counting it once keeps addReference here and dropReference
  // in tableClosing paired one for one.
  std::vector<Table*> out;
  for (Table* b : q.bases())
    if (std::find(out.begin(), out.end(), b) == out.end()) out.push_back(b);
  return out;
}

}  // namespace

QueryEngine::QueryEngine(Tables& tables) : tables_(tables) {
  // The callback stays registered with tables_ after the engine is gone. The weak_ptr to alive_
  // lets it do nothing once alive_ has been destroyed.
  std::weak_ptr<int> alive = alive_;
  tables_.onClosing([this, alive](Table& t) {
    if (!alive.expired()) tableClosing(t);
  });
}

std::string QueryEngine::nextQueryName() {
  for (;;) {
    // The names run Query1, Query2 and so on, skipping any name that is already open. The counter
    // only ever rises, so a closed query's number is never given out again.
    std::string name = "Query" + std::to_string(nextQuery_++);
    if (!tables_.find(name)) return name;
  }
}

QueryTable& QueryEngine::addQuery(std::unique_ptr<QueryTable> query) {
  tables_.checkName(query->name());
  // An open table with the same name is closed and replaced.
  if (Table* old = tables_.find(query->name())) {
    // A Select into one of its own base tables would close what it refers to.
    if (query->refersTo(*old)) errors::tableExists(query->name());
    tables_.close(*old);
  }
  auto& added = static_cast<QueryTable&>(tables_.add(std::move(query)));
  for (Table* b : distinctBases(added)) b->addReference();
  return added;
}

void QueryEngine::tableClosing(Table& t) {
  // Closing a query releases one reference on each distinct base and drops the selection if it
  // pointed at this query.
  if (auto* q = dynamic_cast<QueryTable*>(&t)) {
    for (Table* b : distinctBases(*q)) b->dropReference();
    if (selection_.query == q) selection_.query = nullptr;
    return;
  }
  // The dependent queries are gathered first and closed afterwards, because closing changes the
  // list being walked. Only those still open under their own name are closed.
  std::vector<QueryTable*> dependent;
  for (Table* open : tables_.listed())
    if (auto* q = dynamic_cast<QueryTable*>(open); q && q->refersTo(t)) dependent.push_back(q);
  for (QueryTable* q : dependent)
    if (tables_.find(q->name()) == q) tables_.close(*q);
  if (selection_.table == &t) clearSelection();
}

}  // namespace standins::mapinfo
