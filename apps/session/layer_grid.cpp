// Cells of the layer grid by names, as text, and as click points.
#include "session/layer_grid.h"

#include "grid/cells.h"
#include "core/codes.h"
#include "core/state.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/text.h"

namespace tessaly::apps {
namespace {

using platform::controls::FlexGrid;

// A picture source with this prefix is one of the program's own, printed by the name after the
// prefix.
constexpr std::string_view kResource = "resource:";

bool inside(int32_t from, int32_t size, int32_t limit) {
  // True only for a non-empty span lying wholly within 0..limit: from 100, size 50, limit 120 is
  // false.
  return size > 0 && from >= 0 && from + size <= limit;
}

}  // namespace

FlexGrid* layerGrid() {
  platform::controls::Form* form = state.gLayerForm;
  // Also nullptr when the form has no "LyrGrid" control or that control is not a FlexGrid.
  if (!form || !form->loaded()) return nullptr;
  return dynamic_cast<FlexGrid*>(form->find("LyrGrid"));
}

std::optional<int32_t> findColumn(const FlexGrid& grid, std::string_view keyword) {
  const std::string_view key = platform::trim(keyword);
  const auto& names = state.gColNames;
  // Only names that exist for a grid column are tried, empty names are skipped, and the keyword is
  // trimmed but the names are not.
  for (int32_t c = 0; c < grid.cols() && static_cast<size_t>(c) < names.size(); ++c)
    if (!names[c].empty() && platform::iequals(names[c], key)) return c;
  for (int32_t c = 0; c < grid.cols(); ++c)
    if (platform::iequals(platform::trim(grid.textMatrix(0, c)), key)) return c;
  return std::nullopt;
}

std::optional<int32_t> findRow(const FlexGrid& grid, std::string_view name) {
  // Row 0, the header, is skipped; the trimmed first cell must equal the name exactly, case
  // included, and the name itself is not trimmed.
  for (int32_t r = 1; r < grid.rows(); ++r)
    if (platform::trim(grid.textMatrix(r, 0)) == name) return r;
  // A layout's frame also by the window it shows.
  if (state.gGridKind != kLayoutGrid) return std::nullopt;
  // Only a layout grid with a "window" column is searched a second time.
  const auto window = findColumn(grid, "window");
  if (!window) return std::nullopt;
  for (int32_t r = 1; r < grid.rows(); ++r)
    if (platform::trim(grid.textMatrix(r, *window)) == name) return r;
  return std::nullopt;
}

std::string cellText(const FlexGrid& grid, int32_t row, int32_t col) {
  const FlexGrid::Cell& cell = grid.cell(row, col);
  // A cell is greyed only when its back colour equals kCellGrey exactly.
  std::string text = cell.backColor == kCellGrey ? "~" : "";
  text += cell.text;
  if (cell.picture) {
    const std::string& source = cell.picture->source;
    text +=
        "[" + (source.starts_with(kResource) ? source.substr(kResource.size()) : "sample") + "]";
  }
  return text;
}

std::string rowText(const FlexGrid& grid, int32_t row) {
  std::string line;
  bool first = true;
  for (int32_t c = 0; c < grid.cols(); ++c) {
    // Zero-width columns are left out, and `first` keeps them from adding extra tabs.
    if (grid.colWidth(c) == 0) continue;
    if (!first) line += '\t';
    line += cellText(grid, row, c);
    first = false;
  }
  return line;
}

std::vector<std::string> selectionLines(const FlexGrid& grid) {
  constexpr int32_t kHighlightBack = static_cast<int32_t>(0x8000000Du);
  std::vector<std::string> lines;
  // The selected-row list starts at index 1; the loop stops at gSelCount or the list's end,
  // whichever comes first, and skips rows outside the grid.
  for (int32_t k = 1; k <= state.gSelCount && static_cast<size_t>(k) < state.gSelRows.size(); ++k) {
    const int32_t row = state.gSelRows[static_cast<size_t>(k)];
    if (row < 1 || row >= grid.rows()) continue;
    std::string line(platform::trim(grid.textMatrix(row, 0)));
    if (grid.cell(row, 0).backColor == kHighlightBack) line += " [highlighted]";
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::string> gridLines(const FlexGrid& grid) {
  std::vector<std::string> lines;
  for (int32_t r = 0; r < grid.rows(); ++r)
    if (grid.rowHeight(r) != 0) lines.push_back(rowText(grid, r));
  return lines;
}

std::optional<CellPoint> cellPoint(FlexGrid& grid, int32_t row, int32_t col) {
  // A hidden cell gives nullopt without scrolling the grid.
  if (grid.colWidth(col) == 0 || grid.rowHeight(row) == 0) return std::nullopt;
  // The fixed column 0 and row 0 never scroll. A cell left of or above the first shown one, or not
  // wholly inside the client area, becomes the first shown.
  if (col >= 1 &&
      (col < grid.leftCol() || !inside(grid.colPos(col), grid.colWidth(col), grid.width())))
    grid.setLeftCol(col);
  if (row >= 1 &&
      (row < grid.topRow() || !inside(grid.rowPos(row), grid.rowHeight(row), grid.height())))
    grid.setTopRow(row);
  // The positions are read after any scroll, so the point is where the cell now lies.
  return CellPoint{grid.colPos(col) + grid.colWidth(col) / 2,
                   grid.rowPos(row) + grid.rowHeight(row) / 2};
}

}  // namespace tessaly::apps
