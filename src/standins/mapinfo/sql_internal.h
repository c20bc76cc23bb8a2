// Shared pieces of the query engine: a parsed Select, running it into a query table, the
// "(select ...)" of In and Intersects Any, and the rows an aggregate runs over.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "standins/mapinfo/ast.h"
#include "standins/mapinfo/evaluator.h"
#include "standins/mapinfo/sql.h"
#include "standins/mapinfo/sql_index.h"
#include "standins/mapinfo/tables.h"

namespace standins::mapinfo {

class Parser;

// The rows of one group while its select items are worked out.
struct QueryEngine::Group {
  virtual ~Group() = default;
  virtual size_t size() const = 0;
  // Calls visit with a context whose scope is each row of the group in turn.
  virtual void forEach(Interpreter& interp,
                       const std::function<void(EvalContext&)>& visit) const = 0;
};

namespace sql {

struct SelectItem {
  bool star = false;
  ExprPtr expr;
  std::string alias;    // "alias" after the expression; "" none
  std::string written;  // the expression as written
};

struct OrderKey {
  ExprPtr expr;
  bool descending = false;
};

struct SelectSpec {
  std::vector<SelectItem> items;
  std::vector<TableRef> from;
  ExprPtr where;
  std::vector<ExprPtr> groupBy;
  std::vector<OrderKey> orderBy;
  std::string into;  // "" none
  bool noSelect = false;
};

// Reads a Select after its word Select, to the end of its clauses. A subquery takes no Into.
SelectSpec parseSelect(Parser& p, bool subquery);

// Runs a Select: a query table named name, not yet open.
std::unique_ptr<QueryTable> runSelect(QueryEngine& engine, Interpreter& interp,
                                      const SelectSpec& spec, std::string name);

// A Select statement's last result, kept for its next run while its table stays as it was.
struct KeptSelect {
  uint64_t table = 0;     // the From table's serial
  uint64_t revision = 0;  // its revision when the rows were worked out
  std::unique_ptr<QueryTable> rows;
};

// Runs a Select statement's query as runSelect does. A Select that reads one base table as it
// is (its columns, * or its object; no condition, grouping or order) is answered from kept
// while that table is the same table at the same revision, and keeps its rows for the next
// run: a Select sent again and again over an unchanged table costs the rows it answers, not a
// scan. Any edit, pack, close or reopen of the table ends the reuse.
std::unique_ptr<QueryTable> runSelectKept(QueryEngine& engine, Interpreter& interp,
                                          const SelectSpec& spec, std::string name,
                                          KeptSelect& kept);

// True when the item is the object column (obj, <t>.obj).
bool isObjectItem(const SelectItem& item);

// A "(select ...)": its rows are worked out once per run of the engine.
class SelectSubquery final : public Subquery {
 public:
  SelectSubquery(QueryEngine& engine, SelectSpec spec) : engine_(engine), spec_(std::move(spec)) {}

  std::vector<Value> values(EvalContext& ctx) const override;

  // The objects of its rows with an index over their bounds (Intersects Any).
  struct Objects {
    std::vector<std::shared_ptr<const GeometryObject>> objects;
    StrTree tree;
  };
  const Objects& objects(EvalContext& ctx) const;

 private:
  QueryEngine& engine_;
  SelectSpec spec_;
  mutable uint64_t valuesRun_ = 0;
  mutable std::vector<Value> values_;
  mutable uint64_t objectsRun_ = 0;
  mutable Objects objects_;
};

}  // namespace sql
}  // namespace standins::mapinfo
