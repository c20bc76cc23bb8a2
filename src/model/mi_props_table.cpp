// MIProps' table and column members: the bounds, rows and columns of the current table (the
// current layer's table in a layer grid, the browsed table in a table grid), its edit, fast-edit,
// undo and read-only state, its name, number and file.
#include <string>

#include "core/codes.h"
#include "core/failure.h"
#include "core/shared_functions.h"
#include "core/state.h"
#include "model/mi_props.h"
#include "platform/app.h"
#include "platform/os/files.h"
#include "platform/text.h"

namespace tessaly {
namespace {

using namespace props;
using platform::mbQuote;
using platform::Variant;

// The current table: the Name of the shared object.
std::string currentTable() {
  // Every member below that speaks of "the current table" goes through this one call.
  return sharedProps().name();
}

// "TableInfo(" "States" "," code ")": the name in quotes inside the expression.
std::string tableInfoNamed(std::string_view table, int64_t code) {
  return "TableInfo(" + mbQuote(table) + "," + S(code) + ")";
}

// A non-zero table number in the signed form, else the current table's name in quotes.
std::string numberOrName(int32_t table_id) {
  // A table_id of 0 means the current table, named rather than numbered.
  return table_id != 0 ? S(int64_t{table_id}) : mbQuote(currentTable());
}

// The same with the number written without its blank (tablename, tablepath).
std::string trimmedNumberOrName(int32_t table_id) {
  return table_id != 0 ? platform::mbPlain(int64_t{table_id}) : mbQuote(currentTable());
}

// "ColumnInfo(" t "," "\"Col3\"" "," code ")".
std::string columnInfo(int16_t fldnum, int32_t table_id, int64_t code) {
  // The column is always addressed by position as "ColN", never by its name. For example, fldnum 3
  // of table 2 gives ColumnInfo with the table number and "Col3".
  return "ColumnInfo(" + numberOrName(table_id) + "," + "\"Col" +
         platform::mbPlain(int64_t{fldnum}) + "\"," + S(code) + ")";
}

// The table count and seamless name: a number, a name given as is, or the current table in
// quotes; empty for a thematic layer, which has no table of its own.
std::string countedTable(int32_t table_id, std::string_view table_nm) {
  if (table_id != 0) return S(int64_t{table_id});
  if (!table_nm.empty()) return std::string(table_nm);
  // The layer kind is asked only when neither a number nor a name was given. An empty result tells
  // count and seamless to answer without asking MapInfo.
  if (propsGet("ltype").toInteger() == kLayerKindThematic) return {};
  return mbQuote(currentTable());
}

// The four bounds: of the table in a layer grid, of the current row's object in a table grid.
float boundOf(int64_t tableCode, std::string_view rowMember, std::string_view failurePrefix) {
  // Stays 0 when the grid is neither a layer grid nor a table grid, and no error is logged then.
  float bound = 0;
  std::string table;
  const auto error = failureOf([&] {
    if (earlier() || state.gGridKind == kLayerGrid) {
      table = currentTable();
      bound = singleOf(eval(tableInfoNamed(table, tableCode)));
    } else if (state.gGridKind == kTableGrid) {
      bound = propsGet(rowMember).toSingle();
    }
  });
  // The prefix ends in a quote, so the log shows the table quoted. In a table grid, table is never
  // set and the quotes stand empty.
  if (error) writelog(std::string(failurePrefix) + table + "' " + *error);
  // On any failure 0 is returned, even if bound was already set.
  return error ? 0 : bound;
}

}  // namespace

float MIProps::MinX() const {
  return boundOf(kTableInfoMinX, "BoundsX1", "Error from get Minx '");
}

float MIProps::MinY() const {
  return boundOf(kTableInfoMinY, "BoundsY1", "Error from get MinY '");
}

float MIProps::MaxX() const {
  return boundOf(kTableInfoMaxX, "BoundsX2", "Error from get maxx '");
}

float MIProps::MaxY() const {
  return boundOf(kTableInfoMaxY, "BoundsY2", "Error from get maxy '");
}

// Measures from (150, -33) to (151, -33), giving the kilometres that MapInfo's Distance finds for
// one degree of longitude at 33 degrees south. It returns 0 if MapInfo fails.
float MIProps::Degtokm() const {
  float km = 0;
  leaveOnError("Error from get degtokm ", [&] {
    km = singleOf(eval(std::string("Distance(150, -33, 151, -33, \"") + "km" + "\")"));
  });
  return km;
}

// The front window's id from MapInfo, or 0 if the call fails.
int32_t MIProps::Frontwindow() const {
  int32_t id = 0;
  leaveOnError("Error from get Frontwindow ", [&] { id = longOf(eval("Frontwindow()")); });
  return id;
}

bool MIProps::Edited(std::string_view tablenm) const {
  bool edited = false;
  leaveOnError("Error from get Edited ", [&] {
    // When earlier() holds, the given name is ignored and the current table is asked. With both
    // names empty, the answer is false and nothing is sent.
    std::string table(earlier() ? std::string_view{} : tablenm);
    if (table.empty()) table = currentTable();
    if (table.empty()) return;
    edited = isTrue(eval(tableInfoNamed(table, kTableInfoEdited)));
  });
  return edited;
}

int16_t MIProps::FieldCount(int32_t table_id) const {
  int16_t count = 0;
  leaveOnError("Error from get fieldcount ", [&] {
    // When earlier() holds, table_id is ignored.
    const std::string t = earlier() ? mbQuote(currentTable()) : numberOrName(table_id);
    count = integerOf(eval("TableInfo(" + t + "," + S(kTableInfoColumns) + ")"));
  });
  return count;
}

std::string MIProps::FieldName(int16_t fldnum, int32_t table_id) const {
  std::string name;
  leaveOnError("Error from get fieldname ", [&] {
    // Only a normal layer kind has field names here; any other kind gives an empty name without
    // asking MapInfo.
    if (propsGet("ltype").toInteger() != kLayerKindNormal) return;
    name = eval(columnInfo(fldnum, earlier() ? 0 : table_id, kColumnInfoName));
  });
  return name;
}

std::string MIProps::colname(int16_t fldnum, int32_t table_id) const {
  std::string name;
  leaveOnError("Error from get colname ",
               [&] { name = eval(columnInfo(fldnum, table_id, kColumnInfoName)); });
  return name;
}

std::string MIProps::ColType(int16_t fldnum, int32_t table_id) const {
  std::string type;
  leaveOnError("Error from get ColType ", [&] {
    // Maps MapInfo's numeric column type to the type text used in gColTips, which letTableValue
    // reads by its first four letters. A code not listed leaves the text empty.
    const int16_t code = strictInteger(eval(columnInfo(fldnum, table_id, kColumnInfoType)));
    const Variant column[] = {Variant(fldnum), Variant(table_id)};
    switch (code) {
      case 1:
        // The width, and for Decimal the places too, come from separate ColWidth and ColDecPlaces
        // queries through propsGet, made with the same column and table.
        type = "Char(" + S(int64_t{propsGet("ColWidth", column).toInteger()}) + ")";
        break;
      case 2: {
        const std::string width = S(int64_t{propsGet("ColWidth", column).toInteger()});
        const std::string places = S(int64_t{propsGet("ColDecPlaces", column).toInteger()});
        type = "Decimal(" + width + "," + places + ")";
        break;
      }
      case 3:
        type = "Float";
        break;
      case 4:
        type = "Integer";
        break;
      case 5:
        type = "Smallint";
        break;
      case 6:
        type = "Date";
        break;
      case 7:
        type = "Logical";
        break;
      case 8:
        type = "Graphic";
        break;
      case 9:
        type = "LargeInt";
        break;
      case 37:
        type = "Time";
        break;
      case 38:
        type = "DateTime";
        break;
      default:
        break;
    }
  });
  return type;
}

// Width and decimals both return 0 when MapInfo fails or returns no whole number.
int16_t MIProps::ColWidth(int16_t fldnum, int32_t table_id) const {
  int16_t width = 0;
  leaveOnError("Error from get ColWidth ", [&] {
    width = strictInteger(eval(columnInfo(fldnum, table_id, kColumnInfoWidth)));
  });
  return width;
}

int16_t MIProps::ColDecPlaces(int16_t fldnum, int32_t table_id) const {
  int16_t places = 0;
  leaveOnError("Error from get ColDecPlaces ", [&] {
    places = strictInteger(eval(columnInfo(fldnum, table_id, kColumnInfoDecimals)));
  });
  return places;
}

std::string MIProps::coordsys(int16_t layertype) const {
  // A thematic layer has no table of its own, so it has no coordinate system clause unless
  // earlier() holds.
  if (!earlier() && layertype == kLayerKindThematic) return {};
  std::string clause;
  leaveOnError([&] { clause = eval(tableInfoNamed(currentTable(), kTableInfoCoordSys)); });
  return clause;
}

bool MIProps::Fastedit() const {
  bool on = false;
  leaveOnError([&] { on = isTrue(eval(tableInfoNamed(currentTable(), kTableInfoFastEdit))); });
  return on;
}

// Failures go through shown with the "fastedit: " prefix instead of to the log.
void MIProps::letFastedit(Flag value) {
  shown("fastedit: ", [&] {
    // A table with unsaved edits keeps its mode; the grid reads it back.
    if (!earlier() && propsGet("Edited").toBool()) return;
    std::string word;
    // An empty Flag leaves the word off the statement; the same holds in letUndo.
    if (value) word = *value ? "on" : "Off";
    send("set table " + mbQuote(currentTable()) + " Fastedit " + word);
  });
}

bool MIProps::Undo() const {
  bool on = false;
  leaveOnError("Error from get undo ",
               [&] { on = isTrue(eval(tableInfoNamed(currentTable(), kTableInfoUndo))); });
  return on;
}

// The table name is kept outside the lambda so the failure message can name it. If currentTable()
// itself fails, the name shown is empty.
void MIProps::letUndo(Flag value) {
  std::string table;
  trapped(
      [&] {
        table = currentTable();
        std::string word;
        if (value) word = *value ? "on" : "Off";
        send("set table " + mbQuote(table) + " Undo " + word);
      },
      [&](const std::string& error) { showFailure("undo: " + error + "\r" + table); });
}

// Three checks in order, and the first that finds the table read-only wins: MapInfo's read-only
// flag; then, unless earlier() holds, whether user edits are allowed; then whether the table's
// file is read-only on disk.
bool MIProps::Readonly(int32_t table_id) const {
  bool readOnly = false;
  leaveOnError([&] {
    if (earlier()) table_id = 0;
    std::string t;
    if (table_id != 0) {
      t = S(int64_t{table_id});
    } else {
      // A named table is turned into its number, except for the cosmetic table, which has none.
      const std::string name = currentTable();
      // The cosmetic layer has no table number: it is named instead.
      if (platform::istartsWith(name, "cosmetic"))
        t = mbQuote(name);
      else
        t = eval(tableInfoNamed(name, kTableInfoNumber));
    }
    if (isTrue(eval("TableInfo(" + t + "," + S(kTableInfoReadOnly) + ")"))) {
      readOnly = true;
      return;
    }
    if (earlier()) return;
    // Only the exact text "F" counts as edits being refused.
    if (eval("TableInfo(" + t + "," + S(kTableInfoUserEdit) + ")") == "F") {
      readOnly = true;
      return;
    }
    const Variant id[] = {Variant(table_id)};
    const std::string path = propsGet("tablepath", id).toString();
    // A table with no file path counts as writable.
    readOnly = !path.empty() && platform::os::isReadOnly(path);
  });
  return readOnly;
}

void MIProps::letReadonly(Flag value, int32_t /*table_id*/) {
  // Only true is acted on: false or an empty Flag changes nothing, so this member never turns
  // read-only off. table_id is not used.
  if (!value || !*value) return;
  std::string table;
  trapped(
      [&] {
        table = currentTable();
        send("set table " + mbQuote(table) + " Readonly ");
      },
      [&](const std::string& error) { showFailure("readonly: " + error + "\r" + table); });
}

int32_t MIProps::count(int32_t table_id, std::string_view table_nm) const {
  int32_t rows = 0;
  leaveOnError([&] {
    // When earlier() holds, the current table is counted by name; otherwise an empty reference, as
    // for a thematic layer, leaves the count at 0.
    const std::string t = earlier() ? mbQuote(currentTable()) : countedTable(table_id, table_nm);
    if (t.empty()) return;
    rows = longOf(eval("TableInfo(" + t + "," + S(kTableInfoRows) + ")"));
  });
  return rows;
}

// Unlike count, this takes no earlier() branch.
bool MIProps::seamless(int32_t table_id, std::string_view table_nm) const {
  bool on = false;
  leaveOnError([&] {
    const std::string t = countedTable(table_id, table_nm);
    if (t.empty()) return;
    on = isTrue(eval("TableInfo(" + t + "," + S(kTableInfoSeamless) + ")"));
  });
  return on;
}

std::string MIProps::Name() const {
  auto layerName = [] { return eval(layerInfo(state.gMapWin, currentlayer(), kLayerInfoName)); };
  // In this branch, a failure of the layer-name query reaches the caller instead of the log.
  if (earlier()) return layerName();
  std::string name;
  leaveOnError([&] {
    // A grid of any other kind gives an empty name.
    if (state.gGridKind == kLayerGrid)
      name = layerName();
    else if (isTableGrid(state.gGridKind))
      name = state.gBrowseTable;
  });
  return name;
}

std::string MIProps::tablename(int16_t table_id) const {
  std::string name;
  leaveOnError([&] {
    // When earlier() holds, table_id is ignored.
    const std::string t = earlier() ? mbQuote(currentTable()) : trimmedNumberOrName(table_id);
    name = eval("TableInfo(" + t + "," + S(kTableInfoName) + ")");
  });
  return name;
}

// Takes no earlier() branch: table_id 0 names the current table in quotes.
std::string MIProps::tablepath(int16_t table_id) const {
  std::string path;
  leaveOnError([&] {
    path = eval("TableInfo(" + trimmedNumberOrName(table_id) + "," + S(kTableInfoFile) + ")");
  });
  return path;
}

int32_t MIProps::tableid(std::string_view table_nm) const {
  int32_t found = 0;
  leaveOnError([&] {
    // It answers only in a table grid and only for a non-empty name; otherwise it returns 0.
    if (table_nm.empty() || !isTableGrid(state.gGridKind)) return;
    const int32_t n = longOf(eval("NumTables()"));
    // MapInfo numbers its open tables from 1. The first table whose name matches, regardless of
    // case, gives the result; for example, "States" matches a second table named "states" and
    // gives 2. No match leaves 0.
    for (int32_t i = 1; i <= n; ++i) {
      if (platform::iequals(eval("Tableinfo(" + S(int64_t{i}) + "," + S(kTableInfoName) + ")"),
                            table_nm)) {
        found = i;
        return;
      }
    }
  });
  return found;
}

}  // namespace tessaly
