// What the layer grid keeps for a layer rather than for its row, taken before the layer list
// changes (a drag, a switch, an insert, a removal, the bounds overlay, a reload after MapInfo
// changed the map) and put back on the layer's new row once the grid is loaded again: the
// group name and state, the user info and user eval texts, and whether the row is picked.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/checked_index.h"
#include "core/state.h"
#include "grid/groups.h"
#include "grid/services.h"
#include "platform/controls/flexgrid.h"

namespace tessaly {
namespace {

// The layers that have a row of their own: beside MapInfo the cosmetic layer 0 too; a MapX
// host's layer 0 would be the header row.
int32_t firstRowLayer() {
  return state.gMapInfoMode ? 0 : 1;
}

}  // namespace

LayerValues::LayerValues() {
  const SharedState& s = state;
  const platform::controls::FlexGrid& grid = lyrGrid();
  const int32_t count = std::max(s.gLayerCount, 0);
  taken_.resize(static_cast<size_t>(count) + 1);
  earlier_.resize(static_cast<size_t>(count) + 1);
  const int16_t infoCol = findcolumn("user info");
  const int16_t evalCol = findcolumn("user eval");
  for (int32_t layer = 0; layer <= count; ++layer) {
    Values& v = taken_[static_cast<size_t>(layer)];
    earlier_[static_cast<size_t>(layer)] = layer;
    if (layer >= 1 && static_cast<size_t>(layer) < kGroupSlots) {
      v.group = checkedAt(s.gGroupNames, layer);
      v.expanded = checkedAt(s.gGroupExpanded, layer);
    }
    if (layer < firstRowLayer()) continue;
    const int32_t row = layertorow(layer);
    if (row < 1 || row >= grid.rows()) continue;
    if (infoCol > 0 && infoCol < grid.cols()) v.userInfo = grid.textMatrix(row, infoCol);
    if (evalCol > 0 && evalCol < grid.cols()) v.userEval = grid.textMatrix(row, evalCol);
  }
  for (int32_t k = 1; k <= s.gSelCount; ++k) {
    const int32_t layer = rowtolayer(checkedAt(s.gSelRows, k));
    if (layer >= firstRowLayer() && layer <= count &&
        std::find(picked_.begin(), picked_.end(), layer) == picked_.end())
      picked_.push_back(layer);
  }
}

void LayerValues::moved(int32_t from, int32_t to) {
  const auto last = static_cast<int32_t>(earlier_.size()) - 1;
  if (from == to || from < 1 || to < 1 || from > last || to > last) return;
  const auto at = [&](int32_t i) { return earlier_.begin() + i; };
  if (from < to)
    std::rotate(at(from), at(from + 1), at(to + 1));
  else
    std::rotate(at(to), at(from), at(from + 1));
}

void LayerValues::inserted(int32_t position) {
  const auto end = static_cast<int32_t>(earlier_.size());
  earlier_.insert(earlier_.begin() + std::clamp(position, 1, end), -1);
}

void LayerValues::removed(const std::vector<int32_t>& layers) {
  std::vector<int32_t> kept{earlier_.front()};
  for (size_t layer = 1; layer < earlier_.size(); ++layer)
    if (std::find(layers.begin(), layers.end(), static_cast<int32_t>(layer)) == layers.end())
      kept.push_back(earlier_[layer]);
  earlier_ = std::move(kept);
}

void LayerValues::follow(const std::vector<int32_t>& earlierNumbers) {
  earlier_.assign(1, 0);
  for (size_t layer = 1; layer < earlierNumbers.size(); ++layer) {
    const int32_t was = earlierNumbers[layer];
    earlier_.push_back(was >= 1 && static_cast<size_t>(was) < taken_.size() ? was : -1);
  }
}

void LayerValues::placeGroups() const {
  SharedState& s = state;
  for (size_t layer = 1; layer < kGroupSlots; ++layer) {
    const int32_t was = layer < earlier_.size() ? earlier_[layer] : -1;
    const Values none;
    const Values& v = was >= 0 ? taken_[static_cast<size_t>(was)] : none;
    s.gGroupNames[layer] = v.group;
    s.gGroupExpanded[layer] = v.expanded;
  }
}

void LayerValues::placeCells() const {
  platform::controls::FlexGrid& grid = lyrGrid();
  const int16_t infoCol = findcolumn("user info");
  const int16_t evalCol = findcolumn("user eval");
  std::vector<int32_t> picked(picked_.size(), -1);
  for (size_t layer = static_cast<size_t>(firstRowLayer()); layer < earlier_.size(); ++layer) {
    const int32_t was = earlier_[layer];
    if (was < 0) continue;
    const auto p = std::find(picked_.begin(), picked_.end(), was);
    if (p != picked_.end()) picked[static_cast<size_t>(p - picked_.begin())] = static_cast<int32_t>(layer);
    const int32_t row = layertorow(static_cast<int32_t>(layer));
    if (row < 1 || row >= grid.rows()) continue;
    const Values& v = taken_[static_cast<size_t>(was)];
    if (infoCol > 0 && infoCol < grid.cols()) grid.setTextMatrix(row, infoCol, v.userInfo);
    if (evalCol > 0 && evalCol < grid.cols()) grid.setTextMatrix(row, evalCol, v.userEval);
  }
  std::vector<int32_t> rows;
  for (const int32_t layer : picked)
    if (layer >= 0) rows.push_back(layertorow(layer));
  if (!rows.empty()) selectgridrows(rows);
}

}  // namespace tessaly
