// The row commands of the table-like grids and the layout grid: rows deleted, inserted before
// the selected rows and appended, the browsed table packed, and its character columns shrunk
// to their longest values. Each command changes the table in MapInfo and then reloads the grid
// from it; a pack or an alter may give the table a new number, which the grid follows.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "catalogs/picked_tables.h"
#include "catalogs/services.h"
#include "catalogs/tree_nodes.h"
#include "core/checked_index.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/query_functions.h"
#include "core/shared_functions.h"
#include "core/state.h"
#include "grid/services.h"
#include "host/services.h"
#include "model/mi_props.h"
#include "model/property_classes.h"
#include "platform/automation/variant.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/treeview.h"
#include "platform/mbtext.h"
#include "platform/os/dialogs.h"
#include "platform/os/files.h"
#include "platform/text.h"

namespace tessaly {
namespace {

using platform::controls::Forms;
using platform::os::dialogs;

constexpr std::string_view kDeletedRow = "Deleted";

void tellUser(const std::string& text) {
  dialogs().MsgBox(text, platform::os::kMbOk);
}

// Whether each character of the charset takes one byte: MapInfo's Windows code pages but those
// of East Asia, the ISO 8859 sets and the DOS code pages. Widths of a table in any other
// charset (UTF-8, Neutral, which keeps the bytes it is given, and none named, whose bytes are
// kept as they are) are measured as the bytes of its values as MapInfo gives them, never fewer
// than its own encoding takes.
bool singleByteCharset(const std::string& charset) {
  // A file naming no charset keeps its texts' bytes as they are, as MapInfo gives them.
  if (charset.empty()) return false;
  for (const char* wide : {"WindowsJapanese", "WindowsKorean", "WindowsSimpChinese",
                           "WindowsTradChinese", "WindowsKoreanJohab"})
    if (platform::iequals(charset, wide)) return false;
  return platform::istartsWith(charset, "Windows") || platform::istartsWith(charset, "ISO8859") ||
         platform::istartsWith(charset, "CodePage");
}

// The longest value of each column in bytes of UTF-8 (the texts as MapInfo gives them), by a
// walk over the table's rows.
std::vector<int32_t> longestInBytes(const std::string& table,
                                    const std::vector<std::string>& cols) {
  std::vector<int32_t> longest(cols.size(), 0);
  std::string list;
  for (const std::string& c : cols) list += (list.empty() ? "" : ", ") + c;
  closedeltemp("~vqtemp2");
  mapInfo().Do("select " + list + " from " + table + " into ~vqtemp2 noselect");
  mapInfo().Do("fetch first from ~vqtemp2");
  while (mapInfo().Eval("EOT(~vqtemp2)") != "T") {
    for (size_t k = 0; k < cols.size(); ++k)
      longest[k] =
          std::max(longest[k], static_cast<int32_t>(mapInfo().Eval("~vqtemp2." + cols[k]).size()));
    mapInfo().Do("fetch next from ~vqtemp2");
  }
  closedeltemp("~vqtemp2");
  return longest;
}

// The record a grid row stands for: the row id in its first cell; a deleted record's row
// shows "Deleted" in its own row, whose number is the record's.
int32_t rowidOf(int32_t row) {
  const std::string text = lyrGrid().textMatrix(row, 0);
  if (platform::trim(text) == kDeletedRow) return row;
  return static_cast<int32_t>(platform::leadingNumber(text));
}

// The browsed table's number as MapInfo holds it now: a pack or an alter of a table shown in
// a window reopens it at the end of the table list. The grid's window number follows it while
// the grid shows the table.
void renewTableId(int32_t before) {
  SharedState& s = state;
  const int32_t number = boundMIProps().tableid(s.gBrowseTable);
  if (number > 0) s.gTableId = number;
  if (s.gMapWin == before) s.gMapWin = s.gTableId;
}

// The table an operation on the browsed table acts on, made ready when it starts: the table of
// the catalog entry the Tables menu was opened on made the browsed one, and the browsed table
// found by its name and file as MapInfo holds them now (a pack, a close or a reopen moves its
// number; another file opened under its name is not it); the grid's own number follows while
// the grid shows the table. When there is no table to act on, the user is told which and the
// answer is false.
bool tableOfTheMoment() {
  SharedState& s = state;
  if (const platform::controls::Node* node = tablesMenuNode();
      node && node->parent() && node->parent()->key().starts_with("C")) {
    const std::string open = openTableOfEntry(*node);
    if (open.empty()) {
      tellUser("Table " + node->text() + " is not open: open it first");
      return false;
    }
    browseTable(open, mapInfo().Eval("TableInfo(" + open + "," + sig(kTableInfoFile) + ")"),
                openTableNumber(open, {}));
  }
  if (s.gBrowseTable.empty()) {
    tellUser("No table chosen: click a table under Tables first");
    return false;
  }
  const std::string file = IsUserTable(s.gBrowseTable) ? s.gBrowseFile : std::string();
  const int32_t number = openTableNumber(s.gBrowseTable, file);
  if (number == 0) {
    tellUser(tableGoneText(s.gBrowseTable, file));
    return false;
  }
  const std::string name = boundMIProps().tablename(static_cast<int16_t>(number));
  if (gridShowsTable(name, file)) {
    // The grid's own table, also while it is put aside for another, follows the same way.
    if (s.gGridPickKept) s.gGridTableId = number;
    s.gMapWin = number;
  }
  s.gBrowseTable = name;
  s.gTableId = number;
  return true;
}

// MapInfo's message for the statement that failed last.
std::string lastMapInfoError() {
  std::string error;
  goOn([&] { error = mapInfo().LastErrorMessage(); });
  return error.empty() ? std::string("MapInfo refused the change") : error;
}

// After a pack that dropped the table from its maps (MapInfo reopens a packed table): the tree
// and a map or layout grid read again from MapInfo, so that they and what OK writes hold the
// maps' layers as MapInfo holds them now.
void followDroppedLayers() {
  if (isTableGrid(state.gGridKind))
    rebuildTreeAsShown();
  else
    RefreshMap();
}

// Whether the grid shows the browsed table: a table node clicked meanwhile is browsed while
// the grid keeps its own table aside, greyed.
bool gridShowsBrowsed() {
  return isTableGrid(state.gGridKind) && !state.gGridPickKept;
}

// The grid rows a row command acts on: the selected rows (a right click on a row outside them
// has made that row the one selected row before the menu opened).
std::vector<int32_t> rowsToActOn() {
  return selectedRows();
}

// The grid read again from the table; the loaders trap their own errors and turn the redraw
// on again.
void reloadGrid(bool recount) {
  const SharedState& s = state;
  lyrGrid().setRedraw(false);
  if (isTableGrid(s.gGridKind)) {
    if (recount) InitialiseNewTable();
    LoadTableGrid(false);
  } else if (s.gGridKind == kLayoutGrid) {
    LoadLayoutGrid(false);
  }
}

// After the column set changed: the column model, the header row and the rows anew.
void reloadColumnsAndRows() {
  lyrGrid().setRedraw(false);
  setTablecolatts();
  labelTablegrid();
  InitialiseNewTable();
  LoadTableGrid(false);
}

// The failure of a command the user chose, told in one box naming the table and the error.
void tellFailure(const std::string& what, const std::string& error) {
  tellUser("Could not " + what + " table " + state.gBrowseTable + ":\r\n" + error);
}

// A command that decides from reads MapInfo did not answer (failed, or answered busy) acts on
// nothing: the user is told what was left as it was.
bool unanswered(const FailuresSince& reads, const std::string& left) {
  if (!reads.any()) return false;
  tellUser("MapInfo did not answer about table " + state.gBrowseTable + "; " + left);
  return true;
}

// The report of the row commands: the log line "Error from <name> <mark> <error>", and the
// user told what failed.
auto rowCommandReport(const char* name, const char* what) {
  return [name, what](const std::string& error) {
    writelog(std::string("Error from ") + name + " " + state.gErrMark + " " + error);
    goOn([&] { tellFailure(what, error); });
  };
}

// Asked before a pack drops a mapped table from its maps, each map named; True to go on.
bool packOfMappedTableConfirmed(const std::string& table) {
  const std::vector<std::string> maps = mapsOfTable(table);
  if (maps.empty()) return true;
  return dialogs().MsgBox("Table " + table + " is mapped." + "\r\n" +
                              "Packing the table will drop it from " + mapsNamed(maps) + ". " +
                              "\r\n" +
                              "Do you wish to continue with the pack?",
                          platform::os::kMbYesNo) == platform::os::kIdYes;
}

// The busy pointer, and the default one back however the shrink ends.
struct BusyPointer {
  BusyPointer() { Forms::setScreenMousePointer(platform::controls::kPointerHourglass); }
  ~BusyPointer() { Forms::setScreenMousePointer(platform::controls::kPointerDefault); }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;
};

}  // namespace

void deleterowclick() {
  SharedState& s = state;
  if (s.gSelCount <= 0 || s.gLayerCount <= 0) return;
  trapped(
      [&] {
        // Every row is checked against MapInfo before the first is deleted: a row whose record
        // MapInfo deleted, renumbered or changed deletes nothing.
        if (gridShowsBrowsed() && !tableRowsStillHold(rowsToActOn())) return;
        for (const int32_t row : rowsToActOn()) {
          if (platform::trim(lyrGrid().textMatrix(row, 0)) == kDeletedRow) {
            // The rows deleted before it stay deleted; the grid shows them until a reload.
            tellUser("Row is already deleted");
            return;
          }
          const int32_t rowid = rowidOf(row);
          if (!boundMIProps().DeleteTableRow(rowid)) {
            writelog("Couldnt delete row " + sig(rowid));
            tellFailure("delete row " + std::to_string(rowid) + " of", lastMapInfoError());
          }
        }
        s.gErrMark = "5";
        reloadGrid(false);
      },
      rowCommandReport("deleterowclick", "delete rows of"));
}

// Each insert packs the table and renumbers its rows: the inserts go from the highest row id
// down, so that the ids read from the grid before the first still name their rows.
void insertrowclick() {
  SharedState& s = state;
  trapped(
      [&] {
        if (s.gSorted) {
          // The rows stand in the sort's order, not the table's: as a cell edit, the grid says so.
          tellUser("Unsort to edit grid");
          return;
        }
        if (s.gSelCount <= 0) return;
        // The rows are checked against MapInfo before anything is asked or sent.
        if (gridShowsBrowsed() && !tableRowsStillHold(rowsToActOn())) return;
        if (!tableOfTheMoment()) return;
        const int32_t before = s.gTableId;
        std::vector<int32_t> rowids;
        for (const int32_t row : rowsToActOn()) rowids.push_back(rowidOf(row));
        std::sort(rowids.begin(), rowids.end(), std::greater<>());
        rowids.erase(std::unique(rowids.begin(), rowids.end()), rowids.end());
        // One question for the whole run: every insert saves and packs the table.
        if (!MIProps::InsertConfirmed(s.gBrowseTable)) return;
        const bool mapped = istablemapped(s.gBrowseTable);
        // An insert that fails puts the table back as it was and says so; the inserts after it
        // are not tried.
        for (const int32_t rowid : rowids)
          if (!boundMIProps().InsertTableRow(rowid, true)) {
            writelog("Couldnt insert row " + sig(rowid));
            break;
          }
        if (gridShowsBrowsed()) {
          renewTableId(before);
          reloadGrid(true);
        }
        if (mapped) followDroppedLayers();
      },
      rowCommandReport("insertrowclick", "insert a row into"));
}

void AppendRowClick() {
  SharedState& s = state;
  trapped(
      [&] {
        if (!tableOfTheMoment()) return;
        if (!boundMIProps().AppendTableRow()) {
          writelog("Couldnt insert row " + s.gBrowseTable);
          tellFailure("append a row to", lastMapInfoError());
          return;
        }
        if (gridShowsBrowsed()) {
          reloadGrid(true);
        } else if (tablesMenuNode()) {
          // Chosen in the tree while the grid shows another table (a metadata view, say): the
          // record went to the table the menu was opened on, where the grid does not show it.
          const int32_t rows =
              evalLong("TableInfo(" + s.gBrowseTable + "," + sig(kTableInfoRows) + ")");
          tellUser("An empty row was appended to table " + s.gBrowseTable + " (row " +
                   std::to_string(rows) + ")");
        }
      },
      rowCommandReport("AppendRowClick", "append a row to"));
}

void packtableclick() {
  SharedState& s = state;
  bool barsOff = false;
  trapped(
      [&] {
        if (!tableOfTheMoment()) return;
        MIProps& props = boundMIProps();
        const std::string table = s.gBrowseTable;
        // The checks and the question read MapInfo: a read it did not answer packs nothing.
        const FailuresSince reads;
        if (props.Edited(table)) {
          tellUser("Please save table edits first");
          return;
        }
        if (props.Readonly(s.gTableId)) {
          tellUser("Table is read-only. Can't pack.");
          return;
        }
        if (props.seamless(0, table)) {
          tellUser("Table is seamless");
          return;
        }
        constexpr const char* kNotPacked = "the table was not packed";
        if (unanswered(reads, kNotPacked)) return;
        if (!packOfMappedTableConfirmed(table)) return;
        const bool mapped = istablemapped(table);
        if (unanswered(reads, kNotPacked)) return;
        mapInfo().Do("set progressbars off");
        barsOff = true;
        const int32_t before = s.gTableId;
        // The workspace view's rows keep their lines through the renumbering.
        const bool view = isWorkspaceView(table);
        const std::vector<WorkspaceViewRow> viewRows =
            view ? workspaceViewRows() : std::vector<WorkspaceViewRow>{};
        mapInfo().Do("Pack table " + table + " graphic data");
        if (view) workspaceViewPacked(viewRows, 0);
        if (gridShowsBrowsed()) {
          renewTableId(before);
          reloadGrid(true);
        }
        if (mapped) followDroppedLayers();
        mapInfo().Do("set progressbars on");
        barsOff = false;
      },
      rowCommandReport("packtableclick", "pack"));
  if (barsOff) goOn([] { mapInfo().Do("set progressbars on"); });
}

void TablesPackDefinition() {
  SharedState& s = state;
  bool barsOff = false;
  trapped(
      [&] {
        if (!tableOfTheMoment()) return;
        MIProps& props = boundMIProps();
        const std::string table = s.gBrowseTable;
        // The checks, the columns and their longest values are read from MapInfo: a read it did
        // not answer (a width or a type taken as 0 or "") alters no column.
        const FailuresSince reads;
        constexpr const char* kNotAltered = "no column was changed";
        if (props.Readonly(s.gTableId)) {
          tellUser("Table is read-only. Can't pack.");
          return;
        }
        if (props.Edited(table)) {
          tellUser("Please save table edits first");
          return;
        }
        if (props.seamless(0, table)) {
          tellUser("Table is seamless");
          return;
        }
        if (unanswered(reads, kNotAltered)) return;
        mapInfo().Do("set progressbars off");
        barsOff = true;
        std::string changes;
        bool charColumnsFound = false;
        bool measured = false;
        {
          BusyPointer busy;
          setTablecolatts();
          s.gColCount = props.FieldCount(s.gTableId);
          closedeltemp("~vqtemp1");

          // The longest value of each character column, under the alias "L" and its name.
          std::vector<int16_t> charColumns;
          std::string lengths;
          for (int16_t i = 1; i <= s.gColCount; ++i) {
            if (!platform::lower(props.ColType(i, s.gTableId)).starts_with("char")) continue;
            charColumns.push_back(i);
            const std::string& c = checkedAt(s.gColNames, i);
            if (!lengths.empty()) lengths += ",";
            lengths += " max(len(" + c + ")) \"L" + c + "\"";
          }
          charColumnsFound = !lengths.empty();
          if (charColumnsFound && !reads.any()) {
            mapInfo().Do("select " + lengths + " from " + table + " into ~vqtemp1 noselect");
            std::string temp = "~vqtemp1", noPath;
            measured = findtable(temp, noPath);
          }
          if (measured && !reads.any()) {
            // Widths count bytes of the table's charset: in a charset of several bytes a
            // character, the longest value in characters may not be the longest in bytes.
            std::vector<int32_t> bytes;
            if (!singleByteCharset(tableCharset(table))) {
              std::vector<std::string> names;
              for (const int16_t i : charColumns) names.push_back(checkedAt(s.gColNames, i));
              bytes = longestInBytes(table, names);
            }
            mapInfo().Do("fetch first from ~vqtemp1");
            for (size_t k = 0; k < charColumns.size(); ++k) {
              const int16_t i = charColumns[k];
              const std::string& c = checkedAt(s.gColNames, i);
              auto longest =
                  static_cast<int32_t>(platform::leadingNumber(mapInfo().Eval("~vqtemp1.L" + c)));
              if (!bytes.empty()) longest = std::max(longest, bytes[k]);
              // A column of empty values keeps one character: MapInfo has no Char(0).
              if (longest <= 0) longest = 1;
              if (longest >= props.ColWidth(i, s.gTableId)) continue;
              if (!changes.empty()) changes += ",";
              changes += c + " Char(" + sig(longest) + ") ";
            }
          }
        }
        // Nothing is asked or altered after a read MapInfo did not answer; a table without
        // character columns has nothing to shrink.
        if (unanswered(reads, kNotAltered) || !charColumnsFound) {
          mapInfo().Do("set progressbars on");
          barsOff = false;
          return;
        }
        if (measured) {
          if (changes.empty()) {
            tellUser("Table '" + table + "' has character fields packed to data limit.");
          } else if (dialogs().MsgBox(
                         "Confirm modification of table " + table + " fields " + changes,
                         platform::os::kMbYesNo) == platform::os::kIdYes) {
            BusyPointer busy;
            const int32_t before = s.gTableId;
            mapInfo().Do("Alter table " + table + " (modify " + changes + ")");
            if (gridShowsBrowsed()) {
              renewTableId(before);
              reloadColumnsAndRows();
            }
          }
        }
        mapInfo().Do("set progressbars on");
        barsOff = false;
      },
      [](const std::string& error) {
        writelog("Error from TablesPackDefinition " + error);
        Forms::setScreenMousePointer(platform::controls::kPointerDefault);
        goOn([&] { tellFailure("pack the definition of", error); });
      });
  if (barsOff) goOn([] { mapInfo().Do("set progressbars on"); });
}

}  // namespace tessaly
