// The selection: made by a Select without NoSelect or a user's pick, cleared by Unselect All
// and by closing its table, every change reported; SelectionInfo and CommandInfo.
#include <string>
#include <utility>
#include <vector>

#include "standins/mapinfo/errors.h"
#include "standins/mapinfo/interpreter.h"
#include "standins/mapinfo/registry.h"
#include "standins/mapinfo/sql.h"

namespace standins::mapinfo {

// The selection is replaced and reported even when it holds the same rows; its query stays null
// until selectionQueryName makes one.
void QueryEngine::select(Table& table, std::vector<int32_t> rows, int32_t window) {
  selection_ = Selection{&table, std::move(rows), window, nullptr};
  selectionChanged();
}

void QueryEngine::clearSelection() {
  // Clearing an empty selection reports nothing.
  const bool had = !selection_.empty();
  selection_ = Selection{};
  if (had) selectionChanged();
}

// Each result row is mapped to its row in the first base table, and a row whose baseRow is 0 is
// left out. The result itself is kept as the selection's query.
void QueryEngine::selectResult(QueryTable& result) {
  Selection s;
  s.window = frontWindow();
  s.query = &result;
  if (!result.bases().empty()) {
    s.table = result.bases().front();
    for (int32_t id = 1; id <= result.rowCount(); ++id)
      if (const int32_t ref = result.baseRow(id)) s.rows.push_back(ref);
  }
  selection_ = std::move(s);
  selectionChanged();
}

std::string QueryEngine::selectionQueryName() {
  if (selection_.empty()) return {};
  if (selection_.query) return selection_.query->name();
  // A selection not made from a query gets a query on first request: it covers its table with
  // every column in order and one row per selected row. The query is kept in selection_, so later
  // calls answer the same name.
  Table& base = *selection_.table;
  std::vector<QueryTable::ColumnSource> sources;
  for (size_t k = 0; k < base.columns().size(); ++k) sources.push_back({0, k});
  auto q = std::make_unique<QueryTable>(nextQueryName(), std::vector<Table*>{&base}, base.columns(),
                                        std::move(sources));
  for (int32_t id : selection_.rows) q->addRow(std::span<const int32_t>(&id, 1), {});
  selection_.query = &addQuery(std::move(q));
  return selection_.query->name();
}

void registerSelectionFunctions(Interpreter& interp, QueryEngine& engine) {
  Registry& r = interp.registry();
  r.addFunction("SelectionInfo", 1, 1, [&engine](EvalContext&, const Args& a) -> Value {
    const Selection& s = engine.selection();
    // Codes 1 to 3 answer the table's name, the query's name and the row count; an empty selection
    // answers "" or 0.
    switch (a.integer(0)) {
      case 1:
        return Value(s.empty() ? std::string() : s.table->name());
      case 2:
        return Value(engine.selectionQueryName());
      case 3:
        return Value(s.empty() ? 0 : static_cast<int32_t>(s.rows.size()));
      default:
        a.outOfRange(0);
    }
  });
  r.addFunction("CommandInfo", 1, 1, [&engine](EvalContext&, const Args& a) -> Value {
    const int32_t code = a.integer(0);
    // Only code 2 is answered, with lastSelectRow(); any other code raises codeNotAvailable.
    if (code != 2) errors::codeNotAvailable("CommandInfo", code);
    return Value(engine.lastSelectRow());
  });
}

}  // namespace standins::mapinfo
