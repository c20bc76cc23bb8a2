// The layer grid's mouse and keyboard handlers in the layer windows: presses, clicks, double
// clicks, typed keys, drags, scrolling and tooltips, and the menu enabling on a selection change.
// The docked window of the current build has the fuller set (row selection, the copy and paste
// items, the idle probe before a drag, symbol-catalog tooltips, the splitter drop, table rows
// loaded on scroll); the floating window and the earlier build's windows the simpler one.
#include "windows/grid_input.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "catalogs/services.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/state.h"
#include "grid/services.h"
#include "host/services.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/map_control.h"
#include "platform/controls/menu.h"
#include "platform/mapx.h"
#include "platform/mbtext.h"
#include "platform/text.h"
#include "windows/services.h"

namespace tessaly {
namespace {

using platform::controls::EventArgs;
using platform::controls::FlexGrid;
using platform::controls::Form;

constexpr std::string_view kAllSelectedRows = " - edit will be applied to all selected rows";
constexpr std::string_view kSymCatTable = "~vqSymCat";
// UpdateGridSelection's modes: extend the selection, clear it.
constexpr int32_t kSelExtend = 1;
constexpr int32_t kSelClear = 65535;
// Table rows are loaded this far beyond the top visible row.
constexpr int32_t kRowsAhead = 200;
using platform::controls::kKeyEnter;

// The handlers' variant: the docked window of the current build, or the simpler set.
bool fullSet(const Form& form) {
  return platform::iequals(form.name(), "ztLayerDocked") && !platform::App::isEarlierBuild();
}

FlexGrid& gridOf(const Form& form) {
  return form.control<FlexGrid>("LyrGrid");
}

// The name of a layer of the edited map, read for that layer number alone: beside MapInfo from
// MapInfo's layer information, for a MapX host from the window's view map.
std::string layerName(int32_t layer) {
  if (state.gMapInfoMode)
    return mapInfo().Eval("LayerInfo(" + platform::mbSigned(int64_t{state.gMapWin}) + "," +
                          platform::mbSigned(int64_t{layer}) + ", " +
                          std::to_string(kLayerInfoName) + ")");
  return viewMap()->layers()->item(layer)->name();
}

// Hands the grid's current cell to the click procedure of the grid kind; the earlier build
// knows only layer grids.
void gridClick() {
  leaveOnError("From lyrgrid_click ", [] {
    if (state.gMapInfoMode && !platform::App::isEarlierBuild() && !MIactive(kBusyMessage)) return;
    clickByKind();
  });
}

// The key path of both windows: a printable key, Enter or Space on an editable cell runs the
// cell's click procedure, a printable key (Space included, the Windows-1252 characters above
// 127, and any character of another script) as the edit's first character.
void LyrGridKeyPress(int32_t keyAscii) {
  leaveOnError("Error from LyrGridKeyPress ", [&] {
    const FlexGrid& grid = gridOf(layerForm());
    if (state.gColFlags.at(static_cast<size_t>(grid.col())) == 0) return;
    const std::string typed = keyAscii >= 32 && keyAscii != 127 ? platform::keyAsciiText(keyAscii)
                                                                : std::string();
    if (!typed.empty())
      state.gEditValue = typed;
    else if (keyAscii != kKeyEnter)
      return;
    clickByKind();
  });
}

// Row selection of the docked window on a left press.
void selectOnPress(const FlexGrid& grid, int16_t shift, float x, float y) {
  const bool nameColumn = x <= static_cast<float>(grid.colWidth(0));
  if (nameColumn && y <= static_cast<float>(grid.rowHeight(0))) return;  // the corner cell
  if (nameColumn) {
    UpdateGridSelection(shift);
  } else if (!isselrow(grid.mouseRow()) && state.gSelCount >= 1) {
    UpdateGridSelection(kSelClear);
  }
}

bool within(int32_t v, int32_t a, int32_t b) {
  return std::min(a, b) <= v && v <= std::max(a, b);
}

// A right press makes the pressed row the target of the menu it opens, as a left press would
// pick it: on a row outside what the grid shows selected, the pressed cell becomes the current
// cell and its row the one selected row (with the layers of the collapsed group it shows); on a
// selected row the selection stays and the pressed
// cell becomes the current one within it (Paste writes there). A block of several rows (a
// column picked by its header, a swept range) stays whole when the press lies inside it. The
// docked window of the current build lists the row (highlighted) as its name column does; the
// other windows keep no list, their selection is the grid's current cell and range. A press on
// the header, past the last row or column, or on a greyed grid changes nothing. True when the
// press landed on a data row.
bool targetOnRightPress(FlexGrid& grid, bool full) {
  const int32_t row = grid.mouseRow(), col = grid.mouseCol();
  if (!grid.enabled() || row < grid.fixedRows() || row >= grid.rows() || col < 0 ||
      col >= grid.cols())
    return false;
  const bool inBlock = within(row, grid.row(), grid.rowSel()) && within(col, grid.col(), grid.colSel());
  const bool blockOfRows = grid.row() != grid.rowSel();
  const auto makeCurrent = [&] {
    grid.setCol(col);
    grid.setRow(row);
  };
  if (!full) {
    if (!blockOfRows || !within(row, grid.row(), grid.rowSel())) makeCurrent();
    return true;
  }
  if (isselrow(row)) {
    if (!(inBlock && blockOfRows)) makeCurrent();
  } else if (!(state.gSelCount == 0 && inBlock && blockOfRows)) {
    selectgridrow(row);
    makeCurrent();
  }
  return true;
}

// The menu items follow the selection the right press left: the layer window's selection
// items, or the earlier build's five layer items.
void menusAfterRightPress(const Form& form);

// A left press in the order column begins dragging the row's layer.
void startLayerDrag(FlexGrid& grid, bool full, float x) {
  if (full && state.gGridKind != kLayerGrid) return;
  if (x < static_cast<float>(grid.colWidth(0)) || x > static_cast<float>(grid.colPos(2))) return;
  state.gDragLayer = rowtolayer(grid.mouseRow());
  if (state.gDragLayer <= 0) return;
  if (full && state.gMapInfoMode && !MIactive(kBusyMessage)) return;
  state.gCurLayer = state.gDragLayer;
  grid.setToolTipText("Move " + layerName(state.gDragLayer) + " to before ...");
  grid.setDragMode(0);
  grid.drag(platform::controls::kDragBegin);
}

void mouseDown(Form& form, EventArgs& e) {
  const bool full = fullSet(form);
  leaveOnError(full ? "From mousedown " : "From lyrgrid_mousedown ", [&] {
    const int16_t button = e[0].toInteger(), shift = e[1].toInteger();
    const float x = e[2].toSingle(), y = e[3].toSingle();
    state.gDragLayer = 0;
    state.gClickX = x;
    state.gClickY = y;
    FlexGrid& grid = gridOf(form);
    if (button == platform::controls::kRightButton) {
      if (targetOnRightPress(grid, full)) menusAfterRightPress(form);
      if (full) {
        const FlexGrid& inUse = gridOf(layerForm());
        if (inUse.row() > 0 && inUse.col() > 0 && inUse.rowSel() == inUse.row() &&
            inUse.colSel() == inUse.col())
          showpopup("copypaste");
      }
      if (auto* menu = form.findItem(full ? "mnu_layers_popup" : "layers_popup"))
        form.popupMenu(*menu);
    }
    if (button != platform::controls::kLeftButton) return;
    if (full) selectOnPress(grid, shift, x, y);
    startLayerDrag(grid, full, x);
  });
}

// The tooltip of the symbol catalog's cell under the mouse: its text, or the map's key over
// the corner cell.
void symbolCatalogTip(FlexGrid& grid, float x, float y) {
  const int32_t cols = grid.cols(), rows = grid.rows();
  for (int32_t i = 1; i < cols; ++i) {
    if (!(grid.colPos(i - 1) <= x && x < grid.colPos(i))) continue;
    int32_t j = rows;  // at or below the last row's top: the last row
    for (int32_t r = 1; r < rows; ++r) {
      if (grid.rowPos(r - 1) <= y && y < grid.rowPos(r)) {
        j = r;
        break;
      }
    }
    if (i == state.gLastTipCol && j == state.gLastTipRow) return;
    const int32_t col = i - 1, row = j - 1;
    if (col == 0 && row == 0 && rows > 1)
      grid.setToolTipText(state.gMapKey);
    else
      grid.setToolTipText(std::string(platform::trim(grid.textMatrix(row, col))));
    state.gLastTipCol = i;
    state.gLastTipRow = j;
    return;
  }
}

// The tooltip of the column under the mouse; over the name column's header the map's key, and
// over a row of a multi-row selection a note that an edit applies to all of them.
void columnTip(FlexGrid& grid, bool full, float x, float y) {
  const int32_t cols = grid.cols();
  const auto tip = [](int32_t col) { return state.gColTips.at(static_cast<size_t>(col)); };
  for (int32_t i = 1; i < cols; ++i) {
    if (i == state.gLastTipCol) continue;
    if (grid.colPos(i - 1) <= x && x < grid.colPos(i)) {
      std::string text = tip(i - 1);
      if (i == 1 && y <= grid.rowPos(1) && (full || !isTableGrid(state.gGridKind))) {
        text = state.gMapKey;
      } else if (grid.rows() > 1 && grid.row() != grid.rowSel()) {
        const int32_t a = grid.rowPos(grid.row()), b = grid.rowPos(grid.rowSel());
        if (y >= static_cast<float>(std::min(a, b)) && y <= static_cast<float>(std::max(a, b)))
          text += kAllSelectedRows;
      }
      grid.setToolTipText(std::move(text));
      state.gLastTipCol = i;
    } else if (x >= grid.colPos(i)) {
      grid.setToolTipText(tip(i));
      state.gLastTipCol = i;
    }
  }
}

void mouseMove(Form& form, EventArgs& e) {
  if (state.gInMouseMove || !state.gShowTooltips) return;
  state.gInMouseMove = true;
  const bool full = fullSet(form);
  const auto tooltips = [&] {
    const float x = e[2].toSingle(), y = e[3].toSingle();
    FlexGrid& grid = gridOf(form);
    if (state.gDragLayer >= 1 && grid.mouseCol() == 1 &&
        (!full || state.gDragLayer <= state.gLayerCount)) {
      grid.setToolTipText("Move " + layerName(state.gDragLayer) + " to before " +
                          layerName(rowtolayer(grid.mouseRow())));
    } else if (full && platform::iequals(state.gBrowseTable, kSymCatTable)) {
      symbolCatalogTip(grid, x, y);
    } else {
      columnTip(grid, full, x, y);
    }
  };
  if (!full) {
    leaveOnError("Error from Mousemove ", tooltips);
  } else {
    // The docked window's tooltips fail without a log line; the next move tries again.
    leaveOnError(tooltips);
  }
  state.gInMouseMove = false;
}

void mouseUp(Form& form, EventArgs& e) {
  const bool full = fullSet(form);
  leaveOnError("From lyrgrid_mouseup ", [&] {
    FlexGrid& grid = gridOf(form);
    grid.drag(platform::controls::kDragEnd);
    state.gDragLayer = 0;
    if (!full) return;
    if (e[0].toInteger() == platform::controls::kLeftButton &&
        e[3].toSingle() <= static_cast<float>(grid.rowHeight(0)))
      lyrgridselchange();
    if (grid.rowSel() != grid.row() && grid.col() == 0) UpdateGridSelection(kSelExtend);
  });
}

void dragDrop(Form& form, EventArgs& e) {
  const bool full = fullSet(form);
  leaveOnError("From lyrgrid_dragdrop ", [&] {
    if (!e.source) platform::raise(platform::err::kObjectNotSet);
    const float x = e[0].toSingle(), y = e[1].toSingle();
    if (full && platform::iequals(e.source->name(), "DragBar"))
      dragbardrop(static_cast<float>(gridOf(form).left()) + x, y);
    else
      lyrgridDragdrop(*e.source, x, y);
  });
  state.gDragLayer = 0;
}

void scroll(Form& form) {
  const bool full = fullSet(form);
  leaveOnError("From lyrgrid_scroll ", [&] {
    const FlexGrid& grid = gridOf(form);
    if (grid.colPos(grid.cols() - 1) != state.gLastLeftCol) setcolglyph(0, false);
    if (!full || !isTableGrid(state.gGridKind)) return;
    const int32_t ahead = grid.topRow() + kRowsAhead;
    if (state.gRowsLoaded < ahead) {
      LoadTableRows(state.gRowsLoaded + 1, ahead);
      state.gRowsLoaded = ahead;
    }
  });
}

void enableItem(const Form& form, std::string_view name, bool enabled) {
  if (auto* item = form.findItem(name)) item->setEnabled(enabled);
}

// TessalyX's menu enabling on the grid's selection change, in both windows: the five layer
// items it knows are disabled but Add_Layer, then enabled for whatever the grid's Row to
// RowSel hold, one row or several alike.
void earlierSelChange(const Form& form) {
  leaveOnError("From lyrgridselchange ", [&form] {
    constexpr std::string_view kItems[] = {"Group_selected", "Ungroup_layers", "View_Entire",
                                           "Remove_layer", "Add_Layer"};
    for (std::string_view name : kItems) enableItem(form, name, name == "Add_Layer");
    for (std::string_view name : kItems) enableItem(form, name, true);
  });
}

void menusAfterRightPress(const Form& form) {
  if (platform::App::isEarlierBuild())
    earlierSelChange(form);
  else
    lyrgridselchange();
}

}  // namespace

void registerGridInputHandlers(Form& form) {
  form.on("LyrGrid_Click", [] { gridClick(); });
  form.on("LyrGrid_KeyPress", [](EventArgs& e) { LyrGridKeyPress(e[0].toLong()); });
  form.on("LyrGrid_DblClick",
          [] { leaveOnError("From lyrgrid_dblclick ", [] { dblclick(false); }); });
  form.on("LyrGrid_MouseDown", [&form](EventArgs& e) { mouseDown(form, e); });
  form.on("LyrGrid_MouseMove", [&form](EventArgs& e) { mouseMove(form, e); });
  form.on("LyrGrid_MouseUp", [&form](EventArgs& e) { mouseUp(form, e); });
  form.on("LyrGrid_DragDrop", [&form](EventArgs& e) { dragDrop(form, e); });
  form.on("LyrGrid_Scroll", [&form] { scroll(form); });
  // The user comes back to the window, perhaps after changing the map or layout in MapInfo:
  // the grid shows it as MapInfo holds it before anything is clicked. (The docked window of the
  // current build does this beside bringing its tree in step.)
  form.on("Form_Activate", [] { gridFollowsMapInfo(); });
  // The current build's windows do nothing on a selection change; TessalyX's enable their
  // layer items from it.
  form.on("LyrGrid_SelChange", [&form] {
    if (platform::App::isEarlierBuild()) earlierSelChange(form);
  });
}

void lyrgridselchange() {
  leaveOnError("From lyrgridselchange ", [] {
    const Form& form = layerForm();
    const FlexGrid& grid = gridOf(form);
    for (std::string_view name : {"Group_selected", "Ungroup_layers", "Group_Expand", "View_Entire",
                                  "Select_Layer", "Unselect_Layer", "Remove_layer", "switch_layer",
                                  "Sort_on_Column_Asc", "Sort_on_Column_Desc", "Sort_restore"})
      enableItem(form, name, false);
    enableItem(form, "Add_Layer", true);
    const auto enableSelectionItems = [&form] {
      for (std::string_view name : {"Group_selected", "Ungroup_layers", "Group_Expand",
                                    "View_Entire", "Unselect_Layer", "Remove_layer"})
        enableItem(form, name, true);
    };
    if (state.gSelCount < 2) {
      showtogglepic();
      enableSelectionItems();
      enableItem(form, "Select_Layer", state.gSelCount == 1);
    } else {
      enableSelectionItems();
      enableItem(form, "switch_layer", state.gSelCount == 2);
      // With several rows selected a toggle starts the multi-row cycle.
      placetogglepic();
    }
    if (grid.row() == 1 && grid.rowSel() == grid.rows() - 1) {
      for (std::string_view name : {"Sort_on_Column_Asc", "Sort_on_Column_Desc", "Sort_restore"})
        enableItem(form, name, true);
    }
    if (auto* item = form.findItem("View_Entire")) {
      if (state.gGridKind == kLayerGrid)
        item->setCaption("View Entire Selected Layers");
      else if (state.gGridKind == kTableGrid)
        item->setCaption("View Entire Selected Objects");
    }
  });
}

void clickByKind() {
  if (platform::App::isEarlierBuild()) return Layergridclick();
  if (state.gGridKind == kLayerGrid)
    Layergridclick();
  else if (state.gGridKind == kLayoutGrid)
    Framegridclick();
  else if (isTableGrid(state.gGridKind))
    Tablegridclick();
}

}  // namespace tessaly
