// Layer groups of the map in the layer grid: grouping the selected layers under one name,
// ungrouping a range of rows, collapsing a group to its head row and expanding it again, and
// keeping each layer's group name and state with the layer when layers move, come or go.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/checked_index.h"
#include "core/failure.h"
#include "core/log.h"
#include "core/state.h"
#include "grid/column_tables.h"
#include "grid/groups.h"
#include "grid/services.h"
#include "platform/app.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/mbtext.h"

namespace tessaly {
namespace {

using platform::controls::FlexGrid;

using platform::controls::kPointerDefault;
constexpr int32_t kDefaultHeight = -1;
constexpr int32_t kHiddenHeight = 0;
constexpr int32_t kStandardBack = 0;

// A group cell's text without its leading blanks.
std::string_view withoutLeadingBlanks(std::string_view text) {
  const size_t start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

// Tints a collapsed group's head row, or gives it the standard colour back.
void tintRow(FlexGrid& grid, int32_t row, int32_t colour) {
  grid.setRow(row);
  for (int32_t c = 1; c < grid.cols(); ++c) {
    grid.setCol(c);
    grid.setCellBackColor(colour);
  }
}

// Puts back the ready flag, the grid's redraw and the pointer however the toggle ends.
class ToggleEnd {
 public:
  ToggleEnd() = default;
  ToggleEnd(const ToggleEnd&) = delete;
  ToggleEnd& operator=(const ToggleEnd&) = delete;
  ~ToggleEnd() {
    goOn("From group_ungroup ", [] { lyrGrid().setRedraw(true); });
    state.gGridReady = true;
    platform::controls::Forms::setScreenMousePointer(kPointerDefault);
  }
};

// The current build groups the selected-rows list; the earlier build the rows from Row to
// RowSel, which must both be layer rows.
bool rowsToGroup(const FlexGrid& grid, std::vector<int32_t>& rows, int32_t& last) {
  SharedState& s = state;
  if (platform::App::isEarlierBuild()) {
    if (rowtolayer(grid.row()) < 1 || rowtolayer(grid.rowSel()) < 1) return false;
    const int32_t step = grid.row() > grid.rowSel() ? -1 : 1;
    for (int32_t r = grid.row();; r += step) {
      rows.push_back(r);
      if (r == grid.rowSel()) break;
    }
    last = grid.row();
    return true;
  }
  if (s.gSelCount < 1) {
    // The floating window keeps no selection of rows: the clicked row stands in for it.
    if (layerForm().name() != "ztLayerControl" || rowtolayer(grid.row()) < 1) return false;
    rows.push_back(grid.row());
    last = grid.row();
    return true;
  }
  rows = selectedRows();
  last = rows.back();
  return true;
}

}  // namespace

void groupselected() {
  SharedState& s = state;
  FlexGrid& grid = lyrGrid();
  const int16_t c = getcolnum("group");
  std::vector<int32_t> rows;
  int32_t last = 0;
  if (!rowsToGroup(grid, rows, last)) {
    writelog("Select multiple layers to group");
    return;
  }
  if (!rowsStillHold()) return;
  std::string name;
  for (const int32_t r : rows) {
    const std::string_view text = withoutLeadingBlanks(grid.textMatrix(r, c));
    if (text.empty()) continue;
    name = std::string(text);
    break;
  }
  if (name.empty()) name = "Group " + std::to_string(last);
  for (const int32_t r : rows) {
    // The cosmetic layer takes no group: its group cell is greyed.
    if (rowtolayer(r) < 1) continue;
    checkedAt(s.gGroupNames, rowtolayer(r)) = name;
    grid.setTextMatrix(r, c, name);
  }
  grid.refresh();
}

void ungrouplayers() {
  SharedState& s = state;
  FlexGrid& grid = lyrGrid();
  const int16_t c = getcolnum("group");
  const int32_t from = grid.row(), to = grid.rowSel();
  if (rowtolayer(from) < 1 || rowtolayer(to) < 1) {
    writelog("No group name in selected layer");
    return;
  }
  const int32_t step = from > to ? -1 : 1;
  std::string name;
  for (int32_t r = from;; r += step) {
    if (!withoutLeadingBlanks(grid.textMatrix(r, c)).empty()) {
      name = grid.textMatrix(r, c);
      break;
    }
    if (r == to) break;
  }
  if (name.empty()) {
    writelog("No group name in selected layers");
    return;
  }
  if (!rowsStillHold()) return;
  for (int32_t r = from;; r += step) {
    if (grid.textMatrix(r, c) == name) {
      checkedAt(s.gGroupNames, rowtolayer(r)).clear();
      grid.setTextMatrix(r, c, "");
    }
    if (r == to) break;
  }
  grid.refresh();
}

void toggleLayerGroup(int32_t layer) {
  SharedState& s = state;
  FlexGrid& grid = lyrGrid();
  s.gClickedLayer = layer;
  const std::string name = checkedAt(s.gGroupNames, layer);
  if (name.empty()) return;
  const bool expand = !checkedAt(s.gGroupExpanded, layer);
  checkedAt(s.gGroupExpanded, layer) = expand;
  for (int32_t i = 1; i <= s.gLayerCount; ++i) {
    if (checkedAt(s.gGroupNames, i) != name) continue;
    checkedAt(s.gGroupExpanded, i) = expand;
    if (i == layer) {
      tintRow(grid, layertorow(i), expand ? kStandardBack : kGroupHeadColour);
    } else {
      grid.setRow(layertorow(i));
      grid.setRowHeight(layertorow(i), expand ? kDefaultHeight : kHiddenHeight);
    }
  }
}

void group_ungroup() {
  SharedState& s = state;
  ToggleEnd end;
  leaveOnError("From group_ungroup ", [&] {
    FlexGrid& grid = lyrGrid();
    s.gGridReady = false;
    grid.setRedraw(false);
    if (s.gClickY <= static_cast<float>(grid.rowHeight(0))) grid.setRow(0);
    if (s.gClickX <= static_cast<float>(grid.colWidth(0))) grid.setCol(0);
    if (grid.col() == 0 && rowtolayer(grid.row()) >= 1) toggleLayerGroup(rowtolayer(grid.row()));
  });
}

void shiftgroupnames(std::string_view direction) {
  SharedState& s = state;
  if (platform::iequals(direction, "Add")) {
    for (int32_t i = s.gLayerCount; i > 1; --i) {
      checkedAt(s.gGroupNames, i) = checkedAt(s.gGroupNames, i - 1);
      checkedAt(s.gGroupExpanded, i) = checkedAt(s.gGroupExpanded, i - 1);
    }
    checkedAt(s.gGroupNames, 1).clear();
    checkedAt(s.gGroupExpanded, 1) = true;
    return;
  }
  for (int32_t i = 1; i <= s.gLayerCount; ++i) {
    checkedAt(s.gGroupNames, i) = checkedAt(s.gGroupNames, i + 1);
    checkedAt(s.gGroupExpanded, i) = checkedAt(s.gGroupExpanded, i + 1);
  }
  checkedAt(s.gGroupNames, s.gLayerCount + 1).clear();
  checkedAt(s.gGroupExpanded, s.gLayerCount + 1) = true;
}

void showlayergroups() {
  SharedState& s = state;
  FlexGrid& grid = lyrGrid();
  const int16_t c = findcolumn("group");
  std::set<std::string> headed;
  for (int32_t layer = 1; layer <= s.gLayerCount; ++layer) {
    const int32_t row = layertorow(layer);
    const std::string& name = checkedAt(s.gGroupNames, layer);
    if (c > 0) grid.setTextMatrix(row, c, name);
    const bool collapsed = !name.empty() && !checkedAt(s.gGroupExpanded, layer);
    if (collapsed && headed.insert(name).second) {
      tintRow(grid, row, kGroupHeadColour);
      if (grid.rowHeight(row) == kHiddenHeight) grid.setRowHeight(row, kDefaultHeight);
    } else if (collapsed) {
      grid.setRowHeight(row, kHiddenHeight);
    } else if (grid.rowHeight(row) == kHiddenHeight) {
      grid.setRowHeight(row, kDefaultHeight);
    }
  }
}

}  // namespace tessaly
