// SortGrid: the rows of a layout or table grid sorted on the selected columns, or put back in
// their loaded order. FindSelection: the grid's listed rows found in MapInfo, or MapInfo's
// selection of the shown table listed and highlighted in the grid, in the grid's order as it
// stands, MapInfo's selection left as it was.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/codes.h"
#include "core/state.h"
#include "core/working_names.h"
#include "grid/click_end.h"
#include "grid/services.h"
#include "host/services.h"
#include "platform/automation/variant.h"
#include "platform/controls/flexgrid.h"
#include "platform/mapinfo.h"
#include "platform/mbtext.h"
#include "platform/text.h"

namespace tessaly {
namespace {

using platform::Variant;
using platform::controls::FlexGrid;

constexpr int16_t kSortRestore = 0;
constexpr int64_t kFindSelectionCommand = 306;
constexpr std::string_view kFindBusyMessage = "MapInfo currently busy or dialog active. Please wait.";
// The copy of MapInfo's selection that Find Selection reads, and the one-row query of it.
constexpr std::string_view kFoundTable = "~vqfound";
constexpr std::string_view kFoundRow = "~vqfoundrow";

// The kinds whose rows are reloaded to restore their order.
bool reloadsTable(int16_t kind) {
  return kind == kTableGrid || kind == kWorkspaceGrid || kind == kMetadataGrid;
}

// MapInfo's selection as the row ids of its records, in selection order. The records are
// copied into a table of their own, which no reload of the grid (that reuses ~vqtemp) can
// overwrite, and each one's row id is read through a one-row query: every Select here takes
// NoSelect, so MapInfo's selection stays as it was.
std::vector<int32_t> selectedRowids(int32_t n) {
  platform::mapinfo::Application& mi = mapInfo();
  mi.Do("Select * from selection into " + std::string(kFoundTable) + " noselect");
  std::vector<int32_t> ids;
  for (int32_t i = 1; i <= n; ++i) {
    mi.Do("Select * from " + std::string(kFoundTable) + " where rowid = " +
          platform::mbSigned(int64_t{i}) + " into " + std::string(kFoundRow) + " noselect");
    ids.push_back(static_cast<int32_t>(platform::leadingNumber(
        mi.Eval("Commandinfo(" + platform::mbSigned(kCmdInfoRowId) + ")"))));
  }
  closeIfOpen(kFoundRow);
  closeIfOpen(kFoundTable);
  return ids;
}

// MapInfo's selection into the list: the rows of its records, wherever a sort put them,
// highlighted; the grid scrolled to the last of them when none is on screen. Rows of a table
// grid not loaded yet are loaded first, so that the highlighted rows show their records.
void listSelection(int32_t n) {
  SharedState& s = state;
  platform::mapx::LayerProps& props = currentProps();
  if (!platform::iequals(props.get("SelectionTable").toString(), s.gFrameTable)) return;
  const std::vector<int32_t> ids = selectedRowids(n);
  if (!ids.empty()) s.gPickRowid = ids.back();
  FlexGrid& grid = lyrGrid();
  const std::vector<int32_t> rows = rowsOfRecords(grid, ids);
  if (isTableGrid(s.gGridKind) && !s.gSorted && !rows.empty()) {
    const int32_t last = *std::max_element(rows.begin(), rows.end());
    if (last > s.gRowsLoaded) {
      LoadTableRows(s.gRowsLoaded + 1, last);
      s.gRowsLoaded = last;
    }
  }
  selectgridrows(rows);
  if (rows.empty()) return;
  bool onScreen = false;
  for (int32_t row : rows) onScreen = onScreen || grid.rowIsVisible(row);
  if (!onScreen) grid.setTopRow(rows.back());
}

}  // namespace

std::vector<int32_t> rowsOfRecords(const FlexGrid& grid, const std::vector<int32_t>& ids) {
  std::vector<int32_t> rows;
  if (!state.gSorted) {
    for (int32_t id : ids) rows.push_back(layertorow(id));
  } else {
    std::unordered_map<int32_t, int32_t> rowOf;
    for (int32_t r = grid.rows() - 1; r >= 1; --r)
      rowOf[static_cast<int32_t>(platform::leadingNumber(grid.textMatrix(r, 0)))] = r;
    for (int32_t id : ids) {
      const auto found = rowOf.find(id);
      rows.push_back(found == rowOf.end() ? 0 : found->second);
    }
  }
  std::erase_if(rows, [&](int32_t row) { return row < 1 || row >= grid.rows(); });
  return rows;
}

void SortGrid(int16_t order) {
  SharedState& s = state;
  FlexGrid& grid = lyrGrid();
  if (grid.row() != 1 && order != kSortRestore) return;
  // The listed row numbers would name other records once the rows move.
  UpdateGridSelection(-1);
  if (s.gGridKind == kTableGrid && s.gRowsLoaded < s.gLayerCount) {
    LoadTableRows(s.gRowsLoaded, s.gLayerCount);
    s.gRowsLoaded = s.gLayerCount;
  }
  grid.setRow(1);
  grid.setRowSel(grid.rows() - 1);
  grid.setSort(order);
  s.gSorted = true;
  if (order == kSortRestore) {
    if (s.gGridKind == kLayoutGrid)
      LoadLayoutGrid(false);
    else if (reloadsTable(s.gGridKind))
      LoadTableGrid(false);
    s.gSorted = false;
  }
  setgridmenus();
}

void FindSelection(bool& inOrvane) {
  SharedState& s = state;
  if (!s.gMapInfoMode) return;
  if (!MIactive(kFindBusyMessage)) return;
  GridClickEnd end;
  end.tookGrid();
  s.gGridReady = false;
  const int32_t n = currentProps().get("SelectionRows").toLong();
  if (!inOrvane) {
    if (s.gSelCount > 0)
      mapInfo().Do("Run Menu Command " + platform::mbSigned(kFindSelectionCommand));
    return;
  }
  // Row ids are rows only where the grid shows a table.
  if (n >= 1 && (s.gGridKind == kLayoutGrid || isTableGrid(s.gGridKind))) listSelection(n);
  lyrGrid().refresh();
}

}  // namespace tessaly
