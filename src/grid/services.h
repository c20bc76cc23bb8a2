// The layer grid's procedures that the host link and the windows call: the row of a layer and
// the layer of a row, the column index of a column keyword, and the grid's double-click.
#pragma once

#include <cstdint>
#include <string_view>

namespace tessaly {

// Beside MapInfo, on the layer grid, row 1 shows the cosmetic layer 0: row = layer + 1. On
// every other grid, and for a MapX host, row = layer. Row 0 is the header.
int32_t layertorow(int32_t layer);
int32_t rowtolayer(int32_t row);

// The index of a column keyword ("visible", "label zoom", "x1" ...) in the current grid, the
// keyword matched without regard to case: 0 for a name that is no column (logged) or an index
// beyond gColCount, -1 for "label dataset" beside MapInfo.
int16_t getcolnum(std::string_view colname);

// The layer grid's double-click on its current cell: a group head's header folds or unfolds
// the group's columns (True always folds); the name cell of a grouped layer collapses or
// expands the layer group's rows.
void dblclick(bool fold);

}  // namespace tessaly
