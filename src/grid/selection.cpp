// The grid's own list of selected rows (gSelRows, gSelCount): rows enter and leave it through
// the name column with Shift and Ctrl, each listed row painted in the system highlight colours
// with its former back colours kept in gSelColors until it leaves the list.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/checked_index.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/state.h"
#include "grid/column_tables.h"
#include "grid/services.h"
#include "platform/automation/error.h"
#include "platform/automation/variant.h"
#include "platform/controls/event_loop.h"
#include "platform/controls/flexgrid.h"
#include "windows/services.h"

namespace tessaly {
namespace {

using platform::controls::FlexGrid;

// System colours: highlight, highlight text, window text, button face.
constexpr int32_t kHighlightBack = static_cast<int32_t>(0x8000000Du);
constexpr int32_t kHighlightFore = static_cast<int32_t>(0x8000000Eu);
constexpr int32_t kWindowText = static_cast<int32_t>(0x80000008u);
constexpr int32_t kButtonFace = static_cast<int32_t>(0x80000004u);

// Modes of UpdateGridSelection; a clear may come as the 16-bit -1 of a mouse handler.
constexpr int32_t kClear = -1;
constexpr int32_t kClear16 = 65535;
constexpr int32_t kNew = 0, kExtend = 1, kToggle = 2, kToggleNearAnchor = 3;

struct GridSel {
  int32_t row, rowSel, col, colSel;
};

GridSel getgridsel(const FlexGrid& grid) {
  return {grid.row(), grid.rowSel(), grid.col(), grid.colSel()};
}

// Col and ColSel first: setting Row moves RowSel with it, setting Col moves ColSel.
void setgridsel(FlexGrid& grid, const GridSel& sel) {
  grid.setCol(sel.col);
  grid.setColSel(sel.colSel);
  grid.setRow(sel.row);
  grid.setRowSel(sel.rowSel);
}

bool InRange(int32_t v, int32_t a, int32_t b) {
  return (v >= a && v <= b) || (v >= b && v <= a);
}

int32_t& entry(int32_t k) {
  return checkedAt(state.gSelRows, k, 1);
}

// Room for n entries: the list keeps its entries; the saved colours are kept while they still
// cover the grid's columns, else they start anew at 0 (the grid's standard colour).
void makeRoom(const FlexGrid& grid, int32_t n) {
  SharedState& s = state;
  const auto slots = static_cast<size_t>(std::max(n, 1)) + 1;
  s.gSelRows.resize(std::max(slots, static_cast<size_t>(s.gSelCount) + 1));
  const auto cols = static_cast<size_t>(grid.cols());
  if (s.gSelColors.size() == cols) {
    for (auto& saved : s.gSelColors) saved.resize(s.gSelRows.size());
  } else {
    s.gSelColors.assign(cols, std::vector<int32_t>(s.gSelRows.size()));
  }
}

void highlightrow(FlexGrid& grid, int32_t index, int32_t row) {
  SharedState& s = state;
  grid.setRow(row);
  grid.setCol(0);
  const int32_t cols = grid.cols();
  if (grid.cellBackColor() != kHighlightBack) {
    for (int32_t c = 0; c < cols; ++c) {
      checkedAt(checkedAt(s.gSelColors, c), index) = grid.cell(row, c).backColor;
    }
  }
  grid.setRowSel(row);
  grid.setColSel(cols - 1);
  const int16_t fill = grid.fillStyle();
  grid.setFillStyle(FlexGrid::kFillRepeat);
  grid.setCellBackColor(kHighlightBack);
  grid.setCellForeColor(kHighlightFore);
  grid.setFillStyle(fill);
}

// Puts a row's saved colours back; a row the grid no longer has, or saved colours that do not
// fit the grid, are skipped. Ends silently on an error.
void unhighlightrow(FlexGrid& grid, int32_t index, int32_t row) {
  // After a failure the row stays as far as it got.
  leaveOnError([&] {
    if (row < 0 || row >= grid.rows()) return;
    grid.setRow(row);
    const int32_t cols = grid.cols();
    const auto& saved = state.gSelColors;
    const bool fits = saved.size() >= static_cast<size_t>(cols) && index >= 0 &&
                      static_cast<size_t>(index) < saved.front().size();
    for (int32_t c = 1; c < cols; ++c) {
      grid.setCol(c);
      if (fits) grid.setCellBackColor(saved[static_cast<size_t>(c)][static_cast<size_t>(index)]);
      grid.setCellForeColor(kWindowText);
    }
    grid.setCol(0);
    grid.setCellBackColor(kButtonFace);
    grid.setCellForeColor(kWindowText);
  });
}

// Appends a row that is not listed yet; the caller has made room.
bool addselrow(FlexGrid& grid, int32_t row) {
  SharedState& s = state;
  if (isselrow(row)) return false;
  const int32_t index = s.gSelCount + 1;
  entry(index) = row;
  s.gSelCount = index;
  highlightrow(grid, index, row);
  return true;
}

// Removes the first entry of the row; later entries move forward with their saved colours.
bool removeselrow(FlexGrid& grid, int32_t row) {
  SharedState& s = state;
  int32_t k = 1;
  while (k <= s.gSelCount && entry(k) != row) ++k;
  if (k > s.gSelCount) return false;
  unhighlightrow(grid, k, row);
  for (int32_t j = k; j < s.gSelCount; ++j) {
    entry(j) = entry(j + 1);
    for (auto& saved : s.gSelColors)
      if (static_cast<size_t>(j + 1) < saved.size())
        saved[static_cast<size_t>(j)] = saved[static_cast<size_t>(j + 1)];
  }
  --s.gSelCount;
  return true;
}

// Restores every listed row and empties the list down to one slot and `colourSlots` columns
// of saved colours.
void clearList(FlexGrid& grid, size_t colourSlots) {
  SharedState& s = state;
  for (int32_t k = 1; k <= s.gSelCount; ++k) unhighlightrow(grid, k, entry(k));
  s.gSelCount = 0;
  s.gSelRows.assign(2, 0);
  s.gSelColors.assign(colourSlots, std::vector<int32_t>(2));
}

// A removal ends here: the selection rectangle back, the menus refreshed, the anchor kept.
void endRemoval(FlexGrid& grid, const GridSel& kept) {
  setgridsel(grid, kept);
  lyrgridselchange();
  grid.setRedraw(true);
}

// On a collapsed layer group's visible row, every member of the group joins the list.
void addCollapsedGroup(FlexGrid& grid, int32_t row) {
  SharedState& s = state;
  if (s.gGridKind != kLayerGrid) return;
  const int32_t layer = rowtolayer(row);
  if (layer < 0 || static_cast<size_t>(layer) >= s.gGroupExpanded.size()) return;
  if (s.gGroupExpanded[static_cast<size_t>(layer)]) return;
  const std::string group = s.gGroupNames.at(static_cast<size_t>(layer));
  makeRoom(grid, s.gLayerCount + 1);
  for (int32_t i = 1; i <= s.gLayerCount; ++i) {
    const std::string& name = s.gGroupNames.at(static_cast<size_t>(i));
    if (!name.empty() && name == group) addselrow(grid, layertorow(i));
  }
}

}  // namespace

bool isselrow(int32_t row) {
  for (int32_t k = 1; k <= state.gSelCount; ++k)
    if (entry(k) == row) return true;
  return false;
}

namespace {

// UpdateGridSelection's work once the grid's redraw is off; each way out turns it on again.
void updateSelection(FlexGrid& grid, int32_t mode) {
  SharedState& s = state;
  const GridSel kept = getgridsel(grid);
  if (mode == kClear || mode == kClear16) {
    clearList(grid, 1);
    setgridsel(grid, kept);
    grid.setRedraw(true);
    return;
  }
  const int32_t r1 = std::min(kept.row, kept.rowSel);
  const int32_t r2 = std::max(kept.row, kept.rowSel);
  grid.setCol(0);
  grid.setColSel(grid.cols() - 1);
  switch (mode) {
    case kNew:
      clearList(grid, static_cast<size_t>(grid.cols()));
      addselrow(grid, r1);
      addCollapsedGroup(grid, r1);
      break;
    case kExtend:
      makeRoom(grid, s.gSelCount - r1 + r2 + 1);
      for (int32_t r = r1; r <= r2; ++r) addselrow(grid, r);
      break;
    case kToggle:
      if (removeselrow(grid, r1)) return endRemoval(grid, kept);
      makeRoom(grid, s.gSelCount + 1);
      addselrow(grid, r1);
      break;
    case kToggleNearAnchor: {
      for (int32_t k = 1; k <= s.gSelCount; ++k) {
        if (InRange(entry(k), s.gSelAnchor, r2)) {
          removeselrow(grid, entry(k));
          return endRemoval(grid, kept);
        }
      }
      const int32_t a = std::min(s.gSelAnchor, grid.row());
      const int32_t b = std::max(s.gSelAnchor, grid.row());
      makeRoom(grid, s.gSelCount - a + b + 1);
      for (int32_t r = a; r <= b; ++r) addselrow(grid, r);
      break;
    }
    default:
      break;  // Alt held: only the common end
  }
  s.gSelAnchor = r2;
  grid.setCol(0);
  grid.setColSel(0);
  if ((s.gGridKind == kLayoutGrid || isTableGrid(s.gGridKind)) && s.gSelCount > 0) {
    if (!s.gProps) platform::raise(platform::err::kObjectNotSet);
    const double id = platform::leadingNumber(grid.textMatrix(entry(1), 0));
    s.gProps->let("SelectFrame", platform::Variant(static_cast<int32_t>(id)));
  }
  lyrgridselchange();
  grid.setRedraw(true);
}

}  // namespace

void UpdateGridSelection(int32_t mode) {
  FlexGrid& grid = lyrGrid();
  grid.setRedraw(false);
  try {
    updateSelection(grid, mode);
  } catch (...) {
    // The error is the caller's to log; the grid must not stay without drawing.
    grid.setRedraw(true);
    throw;
  }
}

namespace {

// The list anew: exactly these rows, and with `groups` the members of a collapsed layer group
// each shows; the menus follow.
void listAnew(const std::vector<int32_t>& rows, bool groups) {
  FlexGrid& grid = lyrGrid();
  UpdateGridSelection(kClear);
  makeRoom(grid, static_cast<int32_t>(rows.size()));
  for (const int32_t row : rows) {
    addselrow(grid, row);
    if (groups) addCollapsedGroup(grid, row);
  }
  lyrgridselchange();
}

}  // namespace

void selectgridrows(const std::vector<int32_t>& rows) {
  listAnew(rows, false);
}

void selectgridrow(int32_t row) {
  listAnew({row}, true);
}

std::vector<int32_t> selectedRows() {
  const SharedState& s = state;
  std::vector<int32_t> rows;
  for (int32_t k = 1; k <= s.gSelCount; ++k) rows.push_back(checkedAt(s.gSelRows, k));
  return rows;
}

std::vector<int32_t> pickedLayers() {
  std::vector<int32_t> layers;
  for (const int32_t row : selectedRows()) layers.push_back(rowtolayer(row));
  if (layers.empty()) layers.push_back(rowtolayer(lyrGrid().row()));
  return layers;
}

std::vector<int32_t> listedRows() {
  const SharedState& s = state;
  std::vector<int32_t> rows;
  const int32_t n = std::max(1, s.gSelCount);
  for (int32_t i = 1; i <= n; ++i) rows.push_back(checkedAt(s.gSelRows, i));
  return rows;
}

}  // namespace tessaly
