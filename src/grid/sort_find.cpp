// SortGrid: the rows of a layout or table grid sorted on the selected columns, or put back in
// their loaded order. FindSelection: the grid's listed rows found in MapInfo, or MapInfo's
// selection of the shown table listed and highlighted in the grid.
#include <string>
#include <vector>

#include "core/codes.h"
#include "core/state.h"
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

// The kinds whose rows are reloaded to restore their order.
bool reloadsTable(int16_t kind) {
  return kind == kTableGrid || kind == kWorkspaceGrid || kind == kMetadataGrid;
}

// MapInfo's selection into the list: the rows of its records, highlighted; the grid scrolled
// to the last of them when none is on screen.
void listSelection(int32_t n) {
  SharedState& s = state;
  platform::mapx::LayerProps& props = currentProps();
  if (!platform::iequals(props.get("SelectionTable").toString(), s.gFrameTable)) return;
  if (s.gSorted) SortGrid(kSortRestore);
  FlexGrid& grid = lyrGrid();
  std::vector<int32_t> rows;
  for (int32_t i = 1; i <= n; ++i) {
    const Variant entry[] = {Variant(i)};
    s.gPickRowid = props.get("SelectionRowid", entry).toLong();
    const int32_t row = layertorow(s.gPickRowid);
    if (row >= 1 && row < grid.rows()) rows.push_back(row);
  }
  selectgridrows(rows);
  if (rows.empty()) return;
  bool onScreen = false;
  for (int32_t row : rows) onScreen = onScreen || grid.rowIsVisible(row);
  if (!onScreen) grid.setTopRow(rows.back());
}

}  // namespace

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
