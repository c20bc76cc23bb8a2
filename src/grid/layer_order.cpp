// The order of a map's layers: MoveLayers beside MapInfo and in a MapX host's view map, and the
// view-map change log through which a MapX host's OK makes the same changes to the host's map.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/codes.h"
#include "core/failure.h"
#include "core/state.h"
#include "grid/services.h"
#include "platform/mapinfo.h"
#include "platform/mapx.h"
#include "platform/mbtext.h"

namespace tessaly {

void appendViewChange(std::string_view op, int32_t layer, int32_t to, std::string_view file) {
  SharedState& s = state;
  const auto entry = static_cast<size_t>(++s.gViewChangeCount);
  // Entries from 1: each array grows to hold the new entry; the entries of an earlier load,
  // beyond the count, are overwritten.
  for (auto* v : {&s.gViewChangeOp, &s.gViewChangeFile})
    if (v->size() <= entry) v->resize(entry + 1);
  for (auto* v : {&s.gViewChangeLayer, &s.gViewChangeTo})
    if (v->size() <= entry) v->resize(entry + 1);
  s.gViewChangeOp[entry] = std::string(op);
  s.gViewChangeLayer[entry] = static_cast<int16_t>(layer);
  s.gViewChangeTo[entry] = static_cast<int16_t>(to);
  s.gViewChangeFile[entry] = std::string(file);
}

void clearViewChanges() {
  state.gViewChangeCount = 0;
}

bool MoveLayers(int32_t from, int32_t to) {
  SharedState& s = state;
  if (s.gGridKind != kLayerGrid || from < 1 || to < 1 || from == to) return false;
  bool moved = false;
  leaveOnError("Error from MoveLayers: ", [&] {
    if (!s.gMapInfoMode) {
      viewMap()->layers()->move(from, to);
      appendViewChange("move", from, to, {});
      moved = true;
      return;
    }
    // Entry k of the order list is the layer that is to stand at position k.
    std::vector<int32_t> order(static_cast<size_t>(std::max(s.gLayerCount, 0)) + 1);
    for (size_t k = 1; k < order.size(); ++k) order[k] = static_cast<int32_t>(k);
    const int32_t step = to > from ? 1 : -1;
    for (int32_t k = std::min(from, to); k <= std::max(from, to); ++k)
      if (k < static_cast<int32_t>(order.size())) order[static_cast<size_t>(k)] = k + step;
    if (to < static_cast<int32_t>(order.size())) order[static_cast<size_t>(to)] = from;
    std::string list;
    for (size_t k = 1; k < order.size(); ++k) {
      if (k > 1) list += ",";
      list += platform::mbPlain(int64_t{order[k]});
    }
    mapInfo().Do("Set Map Window " + platform::mbSigned(int64_t{s.gMapWin}) + " Order " + list);
    moved = true;
  });
  return moved;
}

}  // namespace tessaly
