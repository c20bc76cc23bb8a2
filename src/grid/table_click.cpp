// Tablegridclick: a click (or a typed key) on a cell of a table-like grid. A field is edited in
// the cell editor and stored in the clicked row's record through MIProps.TableValue, which
// checks it against the column's type; the object column opens MapInfo's style dialog for each
// listed row's object; a symbol catalog cell applies its symbol to the selected map objects.
#include <string>

#include "catalogs/services.h"
#include "core/checked_index.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/query_functions.h"
#include "core/state.h"
#include "grid/cells.h"
#include "grid/click_end.h"
#include "grid/clicks.h"
#include "grid/services.h"
#include "host/services.h"
#include "model/mi_props.h"
#include "model/property_classes.h"
#include "platform/automation/variant.h"
#include "platform/controls/flexgrid.h"
#include "platform/os/dialogs.h"
#include "platform/text.h"
#include "windows/services.h"

namespace tessaly {
namespace {

using platform::controls::FlexGrid;

constexpr int16_t kClickObjectFlag = 1;
constexpr int16_t kClickNoClickBit = 16;
constexpr int32_t kClickToggleSteps = 4;
constexpr std::string_view kClickSymbolCatalog = "~vqSymCat";

// The record of a grid row: the row id its first column shows; 0 for "Deleted" or a blank.
int32_t recordOfRow(const FlexGrid& grid, int32_t row) {
  const std::string text(platform::trim(grid.textMatrix(row, 0)));
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  const double id = platform::leadingNumber(text);
  return id >= 1 && id <= 2147483647.0 ? static_cast<int32_t>(id) : 0;
}

// The field edit, once a click: the clicked row's cell in the editor (after a typed key), the
// value stored in the clicked row's record; a value the member refuses or shortens puts its
// text back in the cell. The row is checked against MapInfo before the editor opens and again
// before the value is stored: a row whose record MapInfo changed, deleted or renumbered stores
// nothing, the user told what changed (False).
bool fieldEdit(FlexGrid& grid, int32_t clickedRow) {
  SharedState& s = state;
  const int32_t record = recordOfRow(grid, clickedRow);
  if (record <= 0) return true;
  if (!tableRowsStillHold({clickedRow})) return false;
  const int16_t col = s.gEditCol;
  s.gEditRow = clickedRow;
  s.gEditLayer = record;
  s.gCurLayer = record;
  grid.setRow(clickedRow);
  grid.setCol(col);
  const std::string old = grid.textMatrix(clickedRow, col);
  s.gEditValue += old;
  s.gLastEditValue = old;
  s.gEditCancelled = true;  // an editor that cannot open stores nothing
  showOverLayerWindow(EditCell, true);
  if (s.gEditCancelled || s.gEditValue == old) return true;
  if (!tableRowsStillHold({clickedRow})) return false;
  grid.setTextMatrix(clickedRow, col, s.gEditValue);
  bool refused = true;
  std::string value = s.gEditValue;
  boundMIProps().letTableValue(record, col, refused, value);
  if (refused) grid.setTextMatrix(clickedRow, col, s.gLastEditValue);
  return true;
}

void tableClick(GridClickEnd& end) {
  SharedState& s = state;
  s.gGroupClick = false;
  FlexGrid& grid = lyrGrid();
  if (s.gClickY <= static_cast<float>(grid.rowHeight(0))) {
    s.gEditLayer = 0;
    return;
  }
  const int32_t clickedRow = grid.row();
  if (s.gSelCount <= 1) {
    s.gSelCount = 1;
    if (s.gSelRows.size() < 2) s.gSelRows.resize(2);
    s.gSelRows[1] = clickedRow;
  }
  s.gClickedLayer = rowtolayer(clickedRow);
  const int32_t lastCol = grid.cols() - 1;
  if (s.gClickX <= static_cast<float>(grid.colWidth(0)) ||
      s.gClickX > static_cast<float>(grid.colPos(lastCol) + grid.colWidth(lastCol))) {
    s.gEditCol = 0;
    return;
  }
  s.gEditCol = static_cast<int16_t>(grid.col());
  const bool symbols = s.gBrowseTable == kClickSymbolCatalog;
  if (!symbols && s.gSorted) {
    platform::os::dialogs().MsgBox("Unsort to edit grid", platform::os::kMbOk);
    return;
  }
  // A grid that names no table has nothing to edit.
  if (s.gFrameTable.empty()) {
    disablegrid();
    buildtree();
    return;
  }
  // The grid's table by its name and file: closed, or another file opened under its name, it
  // gets nothing.
  if (!tableRowsStillHold({})) return;

  end.tookGrid();
  s.gGridReady = false;
  s.gApplyEdits = true;
  grid.setRedraw(false);
  s.gInGridClick = true;
  const int16_t flags = checkedAt(s.gColFlags, s.gEditCol);
  bool held = true;  // False once MapInfo changed a row under the click: nothing more is done
  for (int32_t i = 1; i <= s.gSelCount && held; ++i) {
    s.gEditRow = checkedAt(s.gSelRows, i);
    grid.setRow(s.gEditRow);
    s.gEditLayer = recordOfRow(grid, s.gEditRow);
    s.gCurLayer = s.gEditLayer;
    if (s.gEditLayer <= 0) continue;
    const platform::Variant noselect[] = {platform::Variant("Noselect")};
    s.gFrameType = currentProps().get("frametype", noselect).toString();
    if (flags == kClickObjectFlag) {
      held = tableRowsStillHold({s.gEditRow});
      if (held) SetTableOStyle(true);
      continue;
    }
    if (symbols) {
      UpdateSelectedSyms();
      continue;
    }
    if (!cellEnabled(0, s.gEditCol) || (flags & kClickNoClickBit) != 0) continue;
    // One row is edited however many are listed: the clicked one.
    held = fieldEdit(grid, clickedRow);
    break;
  }
  if (!held) return;
  if (s.gSelCount > 1) s.gToggleState = static_cast<int16_t>((s.gToggleState + 1) % kClickToggleSteps);
}

}  // namespace

void Tablegridclick() {
  GridClickEnd end;
  leaveOnError("From Tablegridclick ", [&] { tableClick(end); });
}

}  // namespace tessaly
