// A packed R-tree of boxes (sort-tile-recursive), built once over a set of objects and asked
// for the boxes that meet a box: the query engine's index for Intersects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace standins::mapinfo {

struct IndexBox {
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool meets(const IndexBox& o) const noexcept {
    return minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY;
  }
};

class StrTree {
 public:
  StrTree() = default;
  // items[k] is the box of item k.
  explicit StrTree(const std::vector<IndexBox>& items);

  size_t size() const noexcept { return count_; }
  // The items whose boxes meet box, in increasing order.
  std::vector<uint32_t> query(const IndexBox& box) const;
  // Calls visit(item) for each item whose box meets box (in no particular order); visit
  // returns false to stop.
  template <class Visit>
  void visit(const IndexBox& box, Visit visit) const;

 private:
  static constexpr uint32_t kFanout = 16;
  struct Node {
    IndexBox box;
    uint32_t first = 0;  // first child node, or first entry on the leaf level
    uint32_t count = 0;
  };

  // levels_[0] are leaves over entries_; the last level holds the root.
  std::vector<std::vector<Node>> levels_;
  std::vector<IndexBox> boxes_;    // entry boxes, in leaf order
  std::vector<uint32_t> entries_;  // item numbers, in leaf order
  size_t count_ = 0;
};

template <class Visit>
void StrTree::visit(const IndexBox& box, Visit visit) const {
  if (levels_.empty()) return;
  // Depth-first over the levels, from the root down.
  struct Frame {
    size_t level;
    uint32_t node;
  };
  std::vector<Frame> stack;
  const size_t top = levels_.size() - 1;
  for (uint32_t k = 0; k < levels_[top].size(); ++k) stack.push_back({top, k});
  while (!stack.empty()) {
    const Frame f = stack.back();
    stack.pop_back();
    const Node& n = levels_[f.level][f.node];
    if (!n.box.meets(box)) continue;
    if (f.level == 0) {
      for (uint32_t k = n.first; k < n.first + n.count; ++k)
        if (boxes_[k].meets(box) && !visit(entries_[k])) return;
    } else {
      for (uint32_t k = n.first; k < n.first + n.count; ++k) stack.push_back({f.level - 1, k});
    }
  }
}

}  // namespace standins::mapinfo
