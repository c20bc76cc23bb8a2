// A table grid's rows as MapInfo holds them now. A row command checks, as it acts, that the
// grid's table is still the table of its name and file and that the row's record still holds
// what the row shows: a pack or a delete in MapInfo gives a row id to another record, a close
// and an open of another file give the name to another table. When not, nothing is written, the
// grid is read again (its table gone: greyed) and the user is told in one line what changed.
// The window activated again reloads a grid whose table MapInfo packed or grew meanwhile.
#include <algorithm>
#include <string>
#include <vector>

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
#include "platform/controls/flexgrid.h"
#include "platform/mapinfo.h"
#include "platform/mbtext.h"
#include "platform/os/dialogs.h"
#include "platform/text.h"

namespace tessaly {
namespace {

using platform::controls::FlexGrid;

constexpr int16_t kFollowFieldFlag = 8;
constexpr int32_t kFollowBlock = 200;

// The row id a grid row shows; 0 for "Deleted", a blank or a row not loaded.
int32_t shownRowid(const FlexGrid& grid, int32_t row) {
  if (row < 1 || row >= grid.rows()) return 0;
  const std::string text(platform::trim(grid.textMatrix(row, 0)));
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  const double id = platform::leadingNumber(text);
  return id >= 1 && id <= 2147483647.0 ? static_cast<int32_t>(id) : 0;
}

// The grid's table is checked record by record only when it is the user's: the program's own
// tables (the views, the symbol catalog) change only through the program.
bool userTableGrid() {
  return state.gGridKind == kTableGrid && IsUserTable(state.gFrameTable);
}

// The texts of a grid row's fields, to find the record again after a reload.
std::vector<std::string> rowTexts(const FlexGrid& grid, int32_t row) {
  std::vector<std::string> texts;
  for (int32_t c = 0; c < grid.cols(); ++c)
    texts.push_back(c == 0 ? std::string() : grid.textMatrix(row, c));
  return texts;
}

// The grid's table number after a Select into ~vqtemp, which may move the tables opened after
// the old ~vqtemp up a number.
void keepGridTableNumber() {
  SharedState& s = state;
  const int32_t number = openTableNumber(s.gFrameTable, IsUserTable(s.gFrameTable) ? s.gFrameFile : "");
  if (number <= 0 || number == s.gTableId) return;
  if (s.gMapWin == s.gTableId) s.gMapWin = number;
  s.gTableId = number;
}

// Why the table grid's table is not the one it loaded ("" while MapInfo holds a table of its
// name and, for a user's table, its file).
std::string tableGridGone() {
  const SharedState& s = state;
  if (!isTableGrid(s.gGridKind) || s.gFrameTable.empty()) return {};
  const std::string file = IsUserTable(s.gFrameTable) ? s.gFrameFile : std::string();
  if (openTableNumber(s.gFrameTable, file) != 0) return {};
  return tableGoneText(s.gFrameTable, file);
}

// Why grid row `row` of a table grid no longer stands for what it shows: its table gone, its
// record deleted, or the record no longer holding the row's values (a pack or an edit in
// MapInfo). "" while it does; also for a row showing no record.
std::string tableRowChanged(int32_t row) {
  if (std::string gone = tableGridGone(); !gone.empty()) return gone;
  if (!userTableGrid()) return {};
  const SharedState& s = state;
  const FlexGrid& grid = lyrGrid();
  const int32_t rowid = shownRowid(grid, row);
  if (rowid <= 0) return {};
  const std::string& table = s.gFrameTable;
  platform::mapinfo::Application& mi = mapInfo();
  mi.Do("Select * from " + table + " where rowid = " + sig(rowid) + "  into ~vqtemp noselect");
  keepGridTableNumber();
  const std::string named = "Row " + std::to_string(rowid) + " of table " + table;
  if (evalLong("TableInfo(~vqtemp," + sig(kTableInfoRows) + ")") <= 0)
    return named + " was deleted in MapInfo";
  mi.Do("Fetch first from ~vqtemp");
  for (int16_t c = 1; c <= s.gColCount && c < grid.cols(); ++c) {
    if (checkedAt(s.gColFlags, c) != kFollowFieldFlag) continue;
    if (mi.Eval("~vqtemp.Col" + platform::mbPlain(int64_t{c})) != grid.textMatrix(row, c))
      return named + " was changed in MapInfo";
  }
  return {};
}

// The grid read again from its table, at the scroll position it had, with the picked rows whose
// records still hold what they held picked again wherever the reload put them; a grid whose
// table is gone greyed, the tree as MapInfo holds it. True when the grid was reloaded.
bool reloadFollowing() {
  SharedState& s = state;
  if (!tableGridGone().empty()) {
    buildtree();
    greyGridWhenGone();
    return false;
  }
  FlexGrid& grid = lyrGrid();
  const int32_t top = grid.topRow();
  // Rows picked together (a plainly clicked row is listed, not picked, and is left as it is).
  std::vector<std::vector<std::string>> picked;
  for (int32_t i = 1; s.gSelCount > 1 && i <= s.gSelCount; ++i) {
    const int32_t row = checkedAt(s.gSelRows, i);
    if (row >= 1 && row < grid.rows()) picked.push_back(rowTexts(grid, row));
  }
  grid.setRedraw(false);
  InitialiseNewTable();
  LoadTableGrid(false);
  const int32_t last = grid.rows() - 1;
  if (top > 1 && last >= 1) {
    const int32_t want = std::min(top, last);
    if (s.gRowsLoaded < std::min(want + kFollowBlock, last)) {
      LoadTableRows(s.gRowsLoaded + 1, want + kFollowBlock);
      s.gRowsLoaded = std::min(want + kFollowBlock, last);
    }
    grid.setTopRow(want);
  }
  std::vector<int32_t> again;
  for (const auto& texts : picked)
    for (int32_t r = 1; r <= std::min(s.gRowsLoaded, last); ++r)
      if (shownRowid(grid, r) > 0 && rowTexts(grid, r) == texts) {
        again.push_back(r);
        break;
      }
  if (!picked.empty()) selectgridrows(again);
  grid.setRedraw(true);
  return true;
}

// The grid read again as MapInfo holds it (greyed when its table is gone), the user told
// `what` in one line.
void followTableChange(const std::string& what) {
  bool reloaded = false;
  goOn([&] { reloaded = reloadFollowing(); });
  platform::os::dialogs().MsgBox(
      what + (reloaded ? "; nothing was written and the grid was reloaded" : "; nothing was written"),
      platform::os::kMbOk);
}

}  // namespace

bool tableRowsStillHold(const std::vector<int32_t>& rows) {
  std::string changed = tableGridGone();
  for (size_t k = 0; changed.empty() && k < rows.size(); ++k) changed = tableRowChanged(rows[k]);
  if (changed.empty()) return true;
  followTableChange(changed);
  return false;
}

void followTableOnActivate() {
  const SharedState& s = state;
  if (!s.gGridReady || !isTableGrid(s.gGridKind) || s.gGridOffWin != 0 || s.gGridPickKept) return;
  if (!lyrGrid().enabled()) return;
  if (!tableGridGone().empty()) {
    goOn([] { greyGridWhenGone(); });
    return;
  }
  if (!userTableGrid()) return;
  // A pack, an insert or a delete in MapInfo changes the table's row count.
  int32_t rows = -1;
  goOn([&] {
    rows = static_cast<int32_t>(
        evalLong("TableInfo(" + s.gFrameTable + "," + sig(kTableInfoRows) + ")"));
  });
  if (rows < 0 || rows == s.gLayerCount) return;
  goOn([] { reloadFollowing(); });
}

}  // namespace tessaly
