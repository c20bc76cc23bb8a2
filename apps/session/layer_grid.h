// The layer window's grid as a script sees it: cells named by column keyword and layer name,
// their text as a script prints it, and the point a click on a cell goes to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::controls {
class FlexGrid;
}

namespace tessaly::apps {

// The grid of the program's layer window in use; nullptr when no layer window is loaded.
platform::controls::FlexGrid* layerGrid();

// The column whose keyword is `keyword` ("visible", "zoom max"), without regard to case: the
// program's column names first, then the header texts; nullopt when none.
std::optional<int32_t> findColumn(const platform::controls::FlexGrid& grid,
                                  std::string_view keyword);
// The first data row whose first cell reads `name` (a layer's name, a frame's number, a
// record's row id), else on a layout grid the first whose window cell reads it; nullopt when
// none.
std::optional<int32_t> findRow(const platform::controls::FlexGrid& grid, std::string_view name);

// A cell as printed: its text, then "[<picture>]" when it holds one (a picture of the
// program's own by its name, any other as "[sample]"), all after "~" when the cell is greyed.
std::string cellText(const platform::controls::FlexGrid& grid, int32_t row, int32_t col);
// A row's shown cells joined by tabs (hidden columns left out).
std::string rowText(const platform::controls::FlexGrid& grid, int32_t row);
// The grid's selected-rows list in its order, a line each: the row's first cell, then
// " [highlighted]" when the row is painted as selected.
std::vector<std::string> selectionLines(const platform::controls::FlexGrid& grid);
// Every shown row, header first.
std::vector<std::string> gridLines(const platform::controls::FlexGrid& grid);

// The middle of a cell in the grid's client twips, scrolling the grid first (as its scroll
// bars do) when the cell lies outside the client area; nullopt when the cell is hidden.
struct CellPoint {
  int32_t x = 0, y = 0;
};
std::optional<CellPoint> cellPoint(platform::controls::FlexGrid& grid, int32_t row, int32_t col);

}  // namespace tessaly::apps
