// Seamless tables: TableInfo code 24 and GetSeamlessSheet, which asks for a sheet through the
// sheet chooser and opens the sheet's table as Open Table would.
#include "standins/mapinfo/seamless.h"

#include <unistd.h>

#include <filesystem>
#include <utility>

#include "platform/automation/error.h"
#include "platform/text.h"
#include "standins/mapinfo/errors.h"
#include "standins/mapinfo/interpreter.h"
#include "standins/mapinfo/registry.h"
#include "standins/mapinfo/table_storage.h"

namespace standins::mapinfo {

namespace {

namespace fs = std::filesystem;

// The metadata key is matched without case. Each row's sheet file is read from column 0 and its
// sheet name from column 1.
constexpr std::string_view kSeamlessKey = "\\IsSeamless";
constexpr size_t kSheetFile = 0;
constexpr size_t kSheetName = 1;

// The sheet's table, opened unless open already; a path relative to the seamless table's folder.
Table& openSheet(Tables& tables, const Table& seamless, const std::string& file) {
  fs::path path(file);
  // A relative file is joined to the seamless table's folder and normalised: with the seamless
  // table at /data/world.tab, "sheets/../a.tab" becomes /data/a.tab before Tables resolves it.
  if (path.is_relative()) path = fs::path(seamless.path()).parent_path() / path;
  const std::string resolved = tables.resolveFile(path.lexically_normal().string());
  // A sheet that is already open, found by its resolved path, is answered as is rather than opened
  // a second time.
  if (Table* open = tables.findByPath(resolved)) return *open;
  std::error_code ec;
  if (!fs::is_regular_file(resolved, ec)) errors::cannotOpen(resolved);
  const std::string wanted = Tables::nameOfFile(resolved);
  tables.checkName(wanted);
  // The name taken from the file is checked first, then passed through freeName to give the name
  // the table is read under.
  auto table = storage::readTable(resolved, tables.freeName(wanted));
  // A file the process cannot write is opened read-only.
  if (::access(resolved.c_str(), W_OK) != 0) table->flags().readOnly = true;
  return tables.add(std::move(table));
}

}  // namespace

bool isSeamless(const Table& table) {
  const auto* base = dynamic_cast<const BaseTable*>(&table);
  if (!base || table.kind() != Table::Kind::Base) return false;
  // The first key that matches decides: the table is seamless only if that key's value is TRUE, in
  // any case.
  for (const auto& [key, value] : base->metadata())
    if (platform::iequals(key, kSeamlessKey)) return platform::iequals(value, "TRUE");
  return false;
}

void registerSeamlessFunctions(Interpreter& interp, Tables& tables, SheetChooser choose) {
  FunctionDef sheet;
  sheet.name = "GetSeamlessSheet";
  sheet.minArgs = sheet.maxArgs = 1;
  sheet.raw = [&tables, choose = std::move(choose)](EvalContext& ctx, const CallExpr& call) {
    const Table& t = tables.resolve(ctx, *call.args()[0]);
    if (!isSeamless(t) || t.columns().size() <= kSheetName)
      throw platform::Error(errors::kArgument, "Table " + t.name() + " is not a seamless table.");
    std::string first;
    // The preset is the first non-empty sheet name among the live rows; deleted rows are skipped.
    for (int32_t id = 1; id <= t.rowCount() && first.empty(); ++id)
      if (t.isLive(id)) first = t.value(id, kSheetName).text();
    const std::optional<std::string> answer = choose(t.name(), first);
    if (!answer) return Value(std::string());
    // The first live row whose sheet name equals the answer, compared without case, is opened;
    // with no such row the call raises the argument error below.
    for (int32_t id = 1; id <= t.rowCount(); ++id) {
      if (!t.isLive(id) || !platform::iequals(t.value(id, kSheetName).text(), *answer)) continue;
      return Value(openSheet(tables, t, t.value(id, kSheetFile).text()).name());
    }
    throw platform::Error(errors::kArgument,
                          "Table " + t.name() + " has no sheet \"" + *answer + "\".");
  };
  interp.registry().addFunction(std::move(sheet));
}

}  // namespace standins::mapinfo
