// Building the packed R-tree: items sorted into vertical slices by the x of their centres,
// each slice by y, cut into leaves of kFanout; the same again over the nodes of each level.
#include "standins/mapinfo/sql_index.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace standins::mapinfo {

namespace {

IndexBox merged(const IndexBox& a, const IndexBox& b) {
  return {std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX),
          std::max(a.maxY, b.maxY)};
}

// Orders boxes[order] by the sort-tile-recursive rule for groups of fanout.
void tileOrder(std::vector<uint32_t>& order, const std::vector<IndexBox>& boxes, size_t fanout) {
  const auto cx = [&](uint32_t k) { return boxes[k].minX + boxes[k].maxX; };
  const auto cy = [&](uint32_t k) { return boxes[k].minY + boxes[k].maxY; };
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return cx(a) < cx(b); });
  const size_t groups = (order.size() + fanout - 1) / fanout;
  const auto slices = static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(groups))));
  const size_t perSlice = slices * fanout;
  for (size_t start = 0; start < order.size(); start += perSlice) {
    const auto end =
        order.begin() + static_cast<std::ptrdiff_t>(std::min(order.size(), start + perSlice));
    std::sort(order.begin() + static_cast<std::ptrdiff_t>(start), end,
              [&](uint32_t a, uint32_t b) { return cy(a) < cy(b); });
  }
}

}  // namespace

StrTree::StrTree(const std::vector<IndexBox>& items) : count_(items.size()) {
  if (items.empty()) return;
  std::vector<uint32_t> order(items.size());
  std::iota(order.begin(), order.end(), 0u);
  tileOrder(order, items, kFanout);
  entries_ = order;
  boxes_.reserve(order.size());
  for (uint32_t k : order) boxes_.push_back(items[k]);

  // Leaves over runs of entries.
  std::vector<Node> level;
  for (uint32_t start = 0; start < boxes_.size(); start += kFanout) {
    Node n;
    n.first = start;
    n.count = std::min<uint32_t>(kFanout, static_cast<uint32_t>(boxes_.size()) - start);
    n.box = boxes_[start];
    for (uint32_t k = start + 1; k < start + n.count; ++k) n.box = merged(n.box, boxes_[k]);
    level.push_back(n);
  }
  levels_.push_back(std::move(level));

  // Upper levels until one node is left; each level's nodes are ordered so that a parent's
  // children are consecutive.
  while (levels_.back().size() > 1) {
    std::vector<Node>& below = levels_.back();
    std::vector<IndexBox> boxes;
    boxes.reserve(below.size());
    for (const Node& n : below) boxes.push_back(n.box);
    std::vector<uint32_t> order2(below.size());
    std::iota(order2.begin(), order2.end(), 0u);
    tileOrder(order2, boxes, kFanout);
    std::vector<Node> reordered;
    reordered.reserve(below.size());
    for (uint32_t k : order2) reordered.push_back(below[k]);
    below = std::move(reordered);
    std::vector<Node> up;
    for (uint32_t start = 0; start < below.size(); start += kFanout) {
      Node n;
      n.first = start;
      n.count = std::min<uint32_t>(kFanout, static_cast<uint32_t>(below.size()) - start);
      n.box = below[start].box;
      for (uint32_t k = start + 1; k < start + n.count; ++k) n.box = merged(n.box, below[k].box);
      up.push_back(n);
    }
    levels_.push_back(std::move(up));
  }
}

std::vector<uint32_t> StrTree::query(const IndexBox& box) const {
  std::vector<uint32_t> out;
  visit(box, [&](uint32_t item) {
    out.push_back(item);
    return true;
  });
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace standins::mapinfo
