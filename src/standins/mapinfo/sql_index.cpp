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
  // The centres are kept doubled (min plus max, never halved), which is harmless because they are
  // only compared with each other.
  const auto cx = [&](uint32_t k) { return boxes[k].minX + boxes[k].maxX; };
  const auto cy = [&](uint32_t k) { return boxes[k].minY + boxes[k].maxY; };
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return cx(a) < cx(b); });
  // Example: 100 boxes with fanout 16 make 7 groups and ceil(sqrt(7)) = 3 slices of 48, so
  // y-sorting runs over positions 0–47, 48–95 and 96–99.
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
  // Leaves levels_ empty, so visit returns at once and query gives nothing.
  if (items.empty()) return;
  std::vector<uint32_t> order(items.size());
  std::iota(order.begin(), order.end(), 0u);
  tileOrder(order, items, kFanout);
  // entries_ maps each leaf position back to the caller's item number, and boxes_ follows the same
  // order, so visit reports the original numbers.
  entries_ = order;
  boxes_.reserve(order.size());
  for (uint32_t k : order) boxes_.push_back(items[k]);

  // Leaves over runs of entries.
  std::vector<Node> level;
  for (uint32_t start = 0; start < boxes_.size(); start += kFanout) {
    Node n;
    n.first = start;
    // The last leaf may be short: 100 entries give six leaves of 16 and one of 4.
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
    // The level below is reordered by the same tile rule before grouping, so each parent's first
    // and count name consecutive children. Moving those nodes is harmless because their own first
    // fields point one level further down, which stays put.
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
  // Sorting is needed because visit pops a stack, so hits come out in traversal order rather than
  // item order.
  std::sort(out.begin(), out.end());
  return out;
}

// ---------------------------------------------------------------------------------------------
// TableIndex.

void TableIndex::build(std::vector<IndexBox> boxes, std::vector<uint8_t> has) {
  boxes_ = std::move(boxes);
  has_ = std::move(has);
  // A short has counts as "no object" for the remaining rows, and only rows with objects widen the
  // extent.
  has_.resize(boxes_.size(), 0);
  hasExtent_ = false;
  for (size_t k = 0; k < boxes_.size(); ++k) {
    if (!has_[k]) continue;
    extent_ = hasExtent_ ? merged(extent_, boxes_[k]) : boxes_[k];
    hasExtent_ = true;
  }
  built_ = true;
  rebuildTree();
}

void TableIndex::reset() noexcept {
  built_ = false;
  boxes_.clear();
  has_.clear();
  loose_.clear();
  looseRows_.clear();
  treeRows_.clear();
  // With built_ false, set ignores edits until the owner calls build again.
  tree_ = StrTree();
  hasExtent_ = false;
  extent_ = IndexBox{};
}

void TableIndex::rebuildTree() {
  std::vector<IndexBox> items;
  treeRows_.clear();
  for (size_t k = 0; k < boxes_.size(); ++k) {
    if (!has_[k]) continue;
    items.push_back(boxes_[k]);
    // The tree holds only rows with objects, so tree item k maps to row id treeRows_[k], not k +
    // 1.
    treeRows_.push_back(static_cast<int32_t>(k + 1));
  }
  tree_ = StrTree(items);
  // Every row starts clean after a rebuild, so the tree alone answers until the next set.
  loose_.assign(boxes_.size(), 0);
  looseRows_.clear();
}

void TableIndex::set(int32_t id, bool has, const IndexBox& box) {
  if (!built_ || id < 1) return;
  const auto k = static_cast<size_t>(id - 1);
  // A row id past the end, such as a newly inserted row, grows all three vectors.
  if (k >= boxes_.size()) {
    boxes_.resize(k + 1);
    has_.resize(k + 1, 0);
    loose_.resize(k + 1, 0);
  }
  const IndexBox& old = boxes_[k];
  // An unchanged state returns without marking the row loose; for a row with no object, only the
  // flag is compared.
  if (has_[k] == has && (!has || (old.minX == box.minX && old.minY == box.minY &&
                                  old.maxX == box.maxX && old.maxY == box.maxY)))
    return;
  boxes_[k] = box;
  has_[k] = has;
  if (has) {
    // The extent only grows: a deleted or shrunk box never narrows it.
    extent_ = hasExtent_ ? merged(extent_, box) : box;
    hasExtent_ = true;
  }
  // A row joins looseRows_ once, however often it changes. Its tree entry keeps the old box, which
  // is why query filters tree hits by loose_.
  if (!loose_[k]) {
    loose_[k] = 1;
    looseRows_.push_back(id);
  }
}

std::vector<int32_t> TableIndex::query(const IndexBox& box) {
  // Enough changed rows to cost more than the tree: build it again (amortised over them).
  if (looseRows_.size() > 64 + boxes_.size() / 8) rebuildTree();
  std::vector<int32_t> out;
  tree_.visit(box, [&](uint32_t item) {
    const int32_t id = treeRows_[item];
    // Loose rows are skipped here because their tree box may be stale. The loop below tests their
    // current box and drops rows that no longer have an object.
    if (!loose_[static_cast<size_t>(id - 1)]) out.push_back(id);
    return true;
  });
  for (int32_t id : looseRows_) {
    const auto k = static_cast<size_t>(id - 1);
    if (has_[k] && boxes_[k].meets(box)) out.push_back(id);
  }
  // Sorting gives increasing order. There are no duplicates, because a row is either a tree hit or
  // a loose row, never both.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace standins::mapinfo
