// MapBasic's SQL in the simulated MapInfo: query tables (Select results that keep their base
// rows and read the base tables live), the selection, and the query engine that runs Select,
// Insert ... Select and the "(select ...)" of In and Intersects Any.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "standins/mapinfo/tables.h"

namespace standins::mapinfo {

class Interpreter;

// A Select result. Each row refers to one row of each base table (0: none, for the one row
// of an aggregate over no rows); the rows are fixed when the Select runs. A column either reads
// a base table's column at the row's base row, or holds the value the Select worked out.
// Update, Delete and Set Obj through it edit the base tables.
class QueryTable final : public Table {
 public:
  struct ColumnSource {
    int32_t base = -1;  // index in bases(); -1: a stored value
    size_t column = 0;  // the base table's column, or the stored value's position
  };

  QueryTable(std::string name, std::vector<Table*> bases, std::vector<Column> columns,
             std::vector<ColumnSource> sources);

  // Appends a row: one base row id per base table, one value per stored column, and the
  // object a select item worked out for it (only in a query whose items made its objects).
  void addRow(std::span<const int32_t> refs, std::span<Value> stored, ObjectPtr object = nullptr);
  // The select item whose objects the rows show in place of their base rows' own
  // (Select Name, CreatePoint(...) From T); -1 when they show their base objects.
  void setObjectItem(int32_t item) noexcept { objectItem_ = item; }
  int32_t objectItem() const noexcept { return objectItem_; }
  // A query of this one's columns and rows under another name, reading the same base tables;
  // the rows are shared, not copied (neither query adds rows once made).
  std::unique_ptr<QueryTable> sameRows(std::string name) const;

  const std::vector<Table*>& bases() const noexcept { return bases_; }
  const ColumnSource& source(size_t column) const noexcept { return sources_[column]; }
  size_t storedCount() const noexcept { return storedCount_; }
  // The row id in bases()[base] that row id refers to; 0 when none.
  int32_t baseRow(int32_t id, size_t base = 0) const noexcept {
    if (base >= bases_.size()) return 0;
    return rows_->refs[static_cast<size_t>(id - 1) * bases_.size() + base];
  }
  const Value& stored(int32_t id, size_t k) const noexcept {
    return rows_->stored[static_cast<size_t>(id - 1) * storedCount_ + k];
  }
  // The base tables forget rows a query refers to only by Pack or Rollback; such rows read as
  // deleted.
  bool refersTo(const Table& t) const noexcept;

  int32_t rowCount() const override { return rows_->count; }
  bool isLive(int32_t id) const override;
  Value value(int32_t id, size_t column) const override;
  ObjectPtr object(int32_t id) const override;
  void setValue(int32_t id, size_t column, Value v) override;
  void setObject(int32_t id, ObjectPtr object) override;
  void deleteRow(int32_t id) override;
  int32_t insertRow(std::vector<Value> values, ObjectPtr object) override;
  void checkEditable(bool withObject = false) const override;
  bool edited() const override { return false; }
  bool mappable() const noexcept override;
  const Table& mapTable() const noexcept override;

 private:
  std::vector<Table*> bases_;
  std::vector<ColumnSource> sources_;
  size_t storedCount_ = 0;
  int32_t objectItem_ = -1;
  struct Rows {
    int32_t count = 0;
    std::vector<int32_t> refs;
    std::vector<Value> stored;
    std::vector<ObjectPtr> objects;  // one a row while objectItem_ >= 0
  };
  std::shared_ptr<Rows> rows_ = std::make_shared<Rows>();
};

// MapInfo's one current selection: rows of one base table, with the window it was made in,
// and the query table SelectionInfo(2) names.
struct Selection {
  Table* table = nullptr;  // none: nothing selected
  std::vector<int32_t> rows;
  int32_t window = 0;
  QueryTable* query = nullptr;  // the Select's Into table, or the QueryN made on request

  bool empty() const noexcept { return table == nullptr || rows.empty(); }
};

class QueryEngine {
 public:
  explicit QueryEngine(Tables& tables);
  QueryEngine(const QueryEngine&) = delete;
  QueryEngine& operator=(const QueryEngine&) = delete;

  Tables& tables() noexcept { return tables_; }

  // Called after every change of the selection (the companion's "sel" advice).
  std::function<void()> selectionChanged = [] {};
  // The front document window, recorded with a selection a Select makes.
  std::function<int32_t()> frontWindow = [] { return 0; };

  const Selection& selection() const noexcept { return selection_; }
  // Selects rows of a base table (a user's pick in a window), or clears the selection; each
  // reports the change.
  void select(Table& table, std::vector<int32_t> rows, int32_t window);
  void clearSelection();
  // The selection after a Select without NoSelect: its result's base rows.
  void selectResult(QueryTable& result);
  // SelectionInfo(2): the selection's query table, opened as QueryN on first request; "" when
  // nothing is selected.
  std::string selectionQueryName();

  // CommandInfo(2): the base row id of the first row of the last Select's result.
  int32_t lastSelectRow() const noexcept { return lastSelectRow_; }
  void setLastSelectRow(int32_t id) noexcept { lastSelectRow_ = id; }

  // "QueryN": the next number whose name is free.
  std::string nextQueryName();
  // Adds a query table to the open tables under its name, closing an open table of that name
  // first; the base tables count it as a reference while it is open.
  QueryTable& addQuery(std::unique_ptr<QueryTable> query);

  // Select statements whose rows were worked out from their tables, not answered from the
  // rows kept from their last run.
  uint64_t scannedSelects() const noexcept { return scannedSelects_; }
  void noteScannedSelect() noexcept { ++scannedSelects_; }

  // A Select and the subqueries it runs share one run: a subquery's rows are worked out once
  // per run. 0 while no run is going on.
  uint64_t run() const noexcept { return run_; }
  class Run {
   public:
    explicit Run(QueryEngine& e) : e_(e), outer_(e.run_ == 0) {
      if (outer_) e_.run_ = ++e_.runs_;
    }
    ~Run() {
      if (outer_) e_.run_ = 0;
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

   private:
    QueryEngine& e_;
    bool outer_;
  };

  // Rows an aggregate runs over: set while a group's items are worked out.
  struct Group;
  const Group* group() const noexcept { return group_; }
  void setGroup(const Group* g) noexcept { group_ = g; }

 private:
  // A table closing: its queries close with it, a query stops being the selection's, a base
  // table's selection is cleared.
  void tableClosing(Table& t);

  Tables& tables_;
  // Held weakly by the closing listener, which may outlive the engine.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  Selection selection_;
  int32_t lastSelectRow_ = 0;
  int32_t nextQuery_ = 1;
  uint64_t run_ = 0;
  uint64_t runs_ = 0;
  uint64_t scannedSelects_ = 0;
  const Group* group_ = nullptr;
};

// Select, Insert Into (with its Select form; registered after the table statements, whose
// Values form it keeps), the subquery parser, the aggregates Count, Sum, Avg, Min and Max,
// SelectionInfo and CommandInfo. The engine must outlive interp's use of them.
void registerSqlStatements(Interpreter& interp, QueryEngine& engine);

// Parts of registerSqlStatements.
void registerSelectionFunctions(Interpreter& interp, QueryEngine& engine);

}  // namespace standins::mapinfo
