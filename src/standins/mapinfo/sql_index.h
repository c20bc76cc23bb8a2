// A packed R-tree of boxes (sort-tile-recursive), built once over a set of objects and asked
// for the boxes that meet a box: the query engine's index for Intersects. A table keeps one of
// its own through its edits (TableIndex).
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

// A table's index over its rows' object bounds, kept through every edit: a packed tree over the
// boxes as they were when it was last built, and the rows changed since, looked at one by one
// until there are enough of them to build the tree again. A change that keeps a row's box (a
// new style) costs a comparison. Rows are numbered from 1, as row ids.
class TableIndex {
 public:
  // The box of each row (has[k]: row k + 1 has an object); the tree is built at once.
  void build(std::vector<IndexBox> boxes, std::vector<uint8_t> has);
  bool built() const noexcept { return built_; }
  // The rows changed wholesale (Pack, Rollback, a load): the owner builds again when asked.
  void reset() noexcept;
  // Row id now has an object with that box, or none (deleted, no object). Passed over while
  // the index is not built.
  void set(int32_t id, bool has, const IndexBox& box);
  // The rows whose boxes meet box, in increasing order.
  std::vector<int32_t> query(const IndexBox& box);
  // The bounds of every box the index has held since it was built.
  const IndexBox& extent() const noexcept { return extent_; }

 private:
  void rebuildTree();

  std::vector<IndexBox> boxes_;
  std::vector<uint8_t> has_;
  std::vector<uint8_t> loose_;       // changed since the tree was built
  std::vector<int32_t> looseRows_;   // those rows, in the order of their first change
  std::vector<int32_t> treeRows_;    // the tree's items as row ids
  StrTree tree_;
  IndexBox extent_;
  bool hasExtent_ = false;
  bool built_ = false;
};

}  // namespace standins::mapinfo
