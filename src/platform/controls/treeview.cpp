// The tree view model: the Nodes collection, node members, selection and expansion, and the
// mouse and key behaviour of the tree.
#include "platform/controls/treeview.h"

#include <algorithm>

#include "platform/automation/error.h"
#include "platform/controls/imagelist.h"
#include "platform/text.h"

namespace platform::controls {
namespace {


// A node is displayed when every ancestor is expanded; a top-level node has none, so it always is.
bool isDisplayed(const Node& node) {
  for (const Node* p = node.parent(); p; p = p->parent())
    if (!p->expanded()) return false;
  return true;
}

// Preorder: the node itself, then each child's subtree in display order.
void collectSubtree(Node& node, std::vector<Node*>& out) {
  out.push_back(&node);
  for (Node* c : node.childNodes()) collectSubtree(*c, out);
}

}  // namespace

// --- Node ---

Node::Node(TreeView& tree, std::string key, std::string text, std::string image)
    : tree_(tree), key_(std::move(key)), text_(std::move(text)), image_(std::move(image)) {}

// Top-level nodes use the tree's roots list as their siblings; the list always holds this node.
const std::vector<Node*>& Node::siblings() const {
  return parent_ ? parent_->children_ : tree_.nodes_.roots_;
}

void Node::setKey(std::string key) {
  // An empty key means no key and is never entered in byKey_; the uniqueness check runs before the
  // old key is erased, so a clash leaves the node unchanged.
  if (key == key_) return;
  auto& byKey = tree_.nodes_.byKey_;
  if (!key.empty() && byKey.contains(key)) raise(err::kKeyNotUnique);
  if (!key_.empty()) byKey.erase(key_);
  key_ = std::move(key);
  if (!key_.empty()) byKey.emplace(key_, this);
}

void Node::setText(std::string text) {
  text_ = std::move(text);
  tree_.nodesChanged("Nodes");
}

void Node::setImage(std::string key) {
  if (!key.empty()) tree_.checkImage(key);
  image_ = std::move(key);
  tree_.nodesChanged("Nodes");
}

Node* Node::firstSibling() const {
  // The sibling list holds this node, so it is never empty here.
  return siblings().front();
}

Node* Node::lastSibling() const {
  return siblings().back();
}

Node* Node::next() const {
  const auto& s = siblings();
  auto it = std::find(s.begin(), s.end(), this);
  // it + 1 < end means this node is not the last; for siblings A, B, C, next of C is nullptr.
  return it + 1 < s.end() ? *(it + 1) : nullptr;
}

int32_t Node::level() const {
  int32_t level = 0;
  // Counts ancestors: a child of a child of a top-level node has level 2.
  for (const Node* p = parent_; p; p = p->parent_) ++level;
  return level;
}

bool Node::selected() const {
  return tree_.selected_ == this;
}

void Node::setSelected(bool selected) {
  if (selected)
    tree_.setSelectedItem(this);
  else if (tree_.selected_ == this)
    tree_.setSelectedItem(nullptr);
}

void Node::setExpanded(bool expanded) {
  // On a leaf expanded_ is left as it was and no Expand or Collapse is raised; the event follows
  // the state change, so its handler reads the new state.
  if (children_.empty() || expanded == expanded_) return;
  expanded_ = expanded;
  tree_.nodesChanged("Expanded");
  tree_.raiseNodeEvent(expanded ? "Expand" : "Collapse", *this);
}

void Node::setSorted(bool sorted) {
  // Turning Sorted off only clears the flag and keeps the present order; stable_sort keeps equal
  // texts in their order.
  sorted_ = sorted;
  if (!sorted) return;
  std::stable_sort(children_.begin(), children_.end(),
                   [](const Node* a, const Node* b) { return ILess()(a->text_, b->text_); });
  tree_.nodesChanged("Nodes");
}

void Node::setBackColor(int32_t color) {
  backColor_ = color;
  tree_.nodesChanged("Nodes");
}

void Node::setForeColor(int32_t color) {
  foreColor_ = color;
  tree_.nodesChanged("Nodes");
}

// --- Nodes ---

Node* Nodes::find(const Variant& keyOrIndex) const {
  if (keyOrIndex.isString()) {
    auto it = byKey_.find(keyOrIndex.toString());
    return it == byKey_.end() ? nullptr : it->second;
  }
  // Any value that is not a string is taken as a 1-based index: 3 gives all_[2].
  const int32_t index = keyOrIndex.toLong();
  if (index < 1 || index > count()) return nullptr;
  return all_[static_cast<size_t>(index - 1)].get();
}

Node& Nodes::item(const Variant& keyOrIndex) const {
  Node* node = find(keyOrIndex);
  if (!node) raise(err::kElementNotFound);
  return *node;
}

void Nodes::insertChild(Node* parent, Node& node, size_t position) {
  std::vector<Node*>& siblings = siblingsOf(parent);
  // Top-level nodes have no parent, so they are never placed by sort order. Example: siblings
  // "apple", "Banana", "cherry" and a new "banana" stop at "cherry", position 2, after the equal
  // "Banana".
  if (parent && parent->sorted_) {
    // After every sibling whose text does not sort above the new one.
    position = 0;
    while (position < siblings.size() && !ILess()(node.text_, siblings[position]->text_))
      ++position;
  }
  node.parent_ = parent;
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(position), &node);
}

Node& Nodes::add(const Variant& relative, int16_t relationship, std::string key, std::string text,
                 std::string image) {
  Node* rel = nullptr;
  // Every check comes before any change, so a failing call adds nothing; the relationship is
  // checked only when a Relative is given.
  if (!relative.isEmpty()) {
    rel = find(relative);
    if (!rel) raise(err::kElementNotFound);
    if (relationship < kTvwFirst || relationship > kTvwChild) raise(err::kInvalidProcedureCall);
  }
  if (!key.empty() && byKey_.contains(key)) raise(err::kKeyNotUnique);
  if (!image.empty()) tree_.checkImage(image);

  Node* parent = nullptr;
  // Without a Relative, the node is appended at the top level.
  size_t position = roots_.size();
  if (rel && relationship == kTvwChild) {
    parent = rel;
    position = rel->children_.size();
  } else if (rel) {
    // A sibling relationship places the node under the Relative's parent, so it can be top-level.
    parent = rel->parent_;
    const std::vector<Node*>& siblings = siblingsOf(parent);
    const auto at =
        static_cast<size_t>(std::find(siblings.begin(), siblings.end(), rel) - siblings.begin());
    switch (relationship) {
      case kTvwFirst:
        position = 0;
        break;
      case kTvwLast:
        position = siblings.size();
        break;
      case kTvwNext:
        position = at + 1;
        break;
      default:  // kTvwPrevious
        position = at;
        break;
    }
  }

  // Appending to all_ first makes count() the new node's 1-based Index.
  all_.push_back(
      std::unique_ptr<Node>(new Node(tree_, std::move(key), std::move(text), std::move(image))));
  Node& node = *all_.back();
  node.index_ = count();
  if (!node.key_.empty()) byKey_.emplace(node.key_, &node);
  insertChild(parent, node, position);
  tree_.nodesChanged("Nodes");
  return node;
}

void Nodes::remove(const Variant& keyOrIndex) {
  Node& node = item(keyOrIndex);
  std::vector<Node*> removed;
  collectSubtree(node, removed);

  Node* parent = node.parent_;
  std::erase(siblingsOf(parent), &node);
  // A node that lost its last child reads collapsed, and stays so when children come back.
  if (parent && parent->children_.empty()) parent->expanded_ = false;
  for (Node* n : removed)
    if (!n->key_.empty()) byKey_.erase(n->key_);
  // References are dropped before the nodes are destroyed, so the selection, the last press and
  // the running node events never point at freed nodes.
  tree_.forgetNodes(removed);

  // Sorting the pointers allows binary_search; erase_if destroys the nodes through their
  // unique_ptrs.
  std::sort(removed.begin(), removed.end());
  std::erase_if(all_, [&](const std::unique_ptr<Node>& n) {
    return std::binary_search(removed.begin(), removed.end(), n.get());
  });
  // Renumbers after the gap: removing Index 2 of 4 turns the old 3 and 4 into 2 and 3.
  for (size_t i = 0; i < all_.size(); ++i) all_[i]->index_ = static_cast<int32_t>(i + 1);
  tree_.nodesChanged("Nodes");
}

void Nodes::clear() {
  std::vector<Node*> removed;
  removed.reserve(all_.size());
  for (const auto& n : all_) removed.push_back(n.get());
  tree_.forgetNodes(removed);
  roots_.clear();
  byKey_.clear();
  all_.clear();
  // With no rows left, the top row goes back to 0.
  tree_.topRow_ = 0;
  tree_.nodesChanged("Nodes");
}

// --- TreeView ---

TreeView::TreeView(Form& form, const ControlDesign& design)
    : Control(form, Kind::TreeView, design.name, design.index), nodes_(*this) {
  applyDesign(design);
}

TreeView::~TreeView() = default;

void TreeView::setSelectedItem(Node* node) {
  // Neither path raises NodeClick; an unchanged selection sends no change notice.
  if (node == selected_) return;
  selected_ = node;
  changed("SelectedItem");
}

void TreeView::setImageList(ImageList* list) {
  imageList_ = list;
  changed("ImageList");
}

void TreeView::refresh() {
  changed("Refresh");
}

void TreeView::checkImage(const std::string& key) const {
  // Any key fails while no image list is set.
  if (!imageList_ || !imageList_->listImages().contains(key)) raise(err::kElementNotFound);
}

void TreeView::forgetNodes(const std::vector<Node*>& removed) {
  // Entries of eventNodes_ are set to nullptr rather than removed, so the pushes and pops of
  // raiseNodeEvent stay paired and eventNode() answers nullptr.
  auto gone = [&](const Node* n) {
    return std::find(removed.begin(), removed.end(), n) != removed.end();
  };
  if (selected_ && gone(selected_)) setSelectedItem(nullptr);
  if (lastPressNode_ && gone(lastPressNode_)) lastPressNode_ = nullptr;
  for (Node*& n : eventNodes_)
    if (n && gone(n)) n = nullptr;
}

std::vector<Node*> TreeView::displayedNodes() const {
  std::vector<Node*> out;
  // Roots are pushed reversed so the first one pops first, and children likewise: roots A and B
  // with A expanded over A1 and A2 give A, A1, A2, B.
  std::vector<Node*> stack(nodes_.roots_.rbegin(), nodes_.roots_.rend());
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    out.push_back(n);
    if (n->expanded()) stack.insert(stack.end(), n->children_.rbegin(), n->children_.rend());
  }
  return out;
}

void TreeView::setTopRow(int32_t row) {
  const auto rows = static_cast<int32_t>(displayedNodes().size());
  // Clamped to 0..rows-1; an empty tree gives 0.
  row = std::clamp(row, 0, std::max(0, rows - 1));
  if (row == topRow_) return;
  topRow_ = row;
  changed("TopRow");
}

TreeView::Hit TreeView::hitTest(int32_t x, int32_t y) const {
  if (x < 0 || y < 0) return {};
  const std::vector<Node*> shown = displayedNodes();
  // 64-bit arithmetic avoids overflow for large y. With topRow 2 and y 500, row 2 + 500 / 240 = 4.
  const int64_t row = int64_t{topRow_} + y / kRowTwips;
  if (row >= static_cast<int64_t>(shown.size())) return {};
  Node* node = shown[static_cast<size_t>(row)];
  const int64_t indent = int64_t{node->level()} * kIndentTwips;
  if (x < indent) return {};
  // A level-1 node has its expander in [285, 570) and its text from 570; the expander place of a
  // leaf counts as empty space.
  if (x < indent + kIndentTwips) return node->children_.empty() ? Hit{} : Hit{node, true};
  return {node, false};
}

std::optional<std::pair<int32_t, int32_t>> TreeView::contextPoint() const {
  if (!selected_) return {};
  const std::vector<Node*> shown = displayedNodes();
  const auto row = std::find(shown.begin(), shown.end(), selected_) - shown.begin();
  const int64_t inView = row - topRow_;
  // row equals size when the selection is hidden in a collapsed branch; the view holds height /
  // kRowTwips rows, at least 1.
  if (row == static_cast<int64_t>(shown.size()) || inView < 0 ||
      inView >= std::max(1, height() / kRowTwips))
    return {};
  // Half an indent past the expander and mid-row: level 0 in view row 1 gives (427, 360).
  return std::make_pair((selected_->level() + 1) * kIndentTwips + kIndentTwips / 2,
                        static_cast<int32_t>(inView) * kRowTwips + kRowTwips / 2);
}

void TreeView::keepInView(const Node& node) {
  const std::vector<Node*> shown = displayedNodes();
  const auto row =
      static_cast<int32_t>(std::find(shown.begin(), shown.end(), &node) - shown.begin());
  // The least scroll that brings the row into view: with 5 rows, top 0 and row 7, top becomes 3.
  const int32_t rows = std::max(1, height() / kRowTwips);
  int32_t top = topRow_;
  if (row < top)
    top = row;
  else if (row >= top + rows)
    top = row - rows + 1;
  if (top == topRow_) return;
  topRow_ = top;
  changed("TopRow");
}

void TreeView::raiseNodeEvent(std::string_view event, Node& node) {
  // The push is undone on both the normal and the exception path, so eventNode() stays correct
  // when a handler throws.
  eventNodes_.push_back(&node);
  try {
    raiseEvent(event, {Variant(node.index())});
  } catch (...) {
    eventNodes_.pop_back();
    throw;
  }
  eventNodes_.pop_back();
}

void TreeView::clickNode(Node& node) {
  setSelectedItem(&node);
  raiseNodeEvent("NodeClick", node);
}

void TreeView::onMouseDown(int16_t button, int16_t shift, int32_t x, int32_t y) {
  // The flag is reset before the base MouseDown, so a press that toggles nothing never suppresses
  // Click.
  pressOnExpander_ = false;
  Control::onMouseDown(button, shift, x, y);
  if (button != kLeftButton && button != kRightButton) return;
  // Hit after MouseDown: its handler may have changed the tree.
  const Hit hit = hitTest(x, y);
  // Other buttons leave lastPressNode_ as it was; a right press on an expander clears it and does
  // nothing else.
  lastPressNode_ = hit.onExpander ? nullptr : hit.node;
  if (!hit.node) return;
  if (!hit.onExpander) {
    clickNode(*hit.node);
  } else if (button == kLeftButton) {
    pressOnExpander_ = true;
    hit.node->setExpanded(!hit.node->expanded());
  }
}

void TreeView::onMouseUp(int16_t button, int16_t shift, int32_t x, int32_t y,
                         bool endsDoubleClick) {
  // The flag is read and reset before MouseUp runs, so only this release skips Click.
  const bool toggled = pressOnExpander_;
  pressOnExpander_ = false;
  raiseEvent("MouseUp", {Variant(button), Variant(shift), Variant(float(x)), Variant(float(y))});
  // The program sets its flags in MouseUp and reads them in Click, for either button.
  if ((button == kLeftButton || button == kRightButton) && !endsDoubleClick && !toggled)
    raiseEvent("Click");
}

void TreeView::onDblClick(int16_t shift, int32_t x, int32_t y) {
  pressOnExpander_ = false;
  // The toggle comes first: the DblClick handler reads the new state.
  const Hit hit = hitTest(x, y);
  // Clicks on an expander never pair into a double click, so only a press on a node's text toggles
  // here.
  if (hit.node && !hit.onExpander && hit.node->children() > 0)
    hit.node->setExpanded(!hit.node->expanded());
  Control::onDblClick(shift, x, y);
}

bool TreeView::sameClickTarget(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
  const Hit a = hitTest(x1, y1), b = hitTest(x2, y2);
  // Comparing with the last pressed node rejects a pair whose second press found a different node
  // under the same place after a scroll.
  return a.node == b.node && b.node == lastPressNode_ && !a.onExpander && !b.onExpander;
}

void TreeView::onKeyDown(int16_t keyCode, int16_t shift) {
  Control::onKeyDown(keyCode, shift);
  // Keys outside the kKeyLeft..kKeyDown range get only the base handling.
  if (keyCode < kKeyLeft || keyCode > kKeyDown) return;
  const std::vector<Node*> shown = displayedNodes();
  if (shown.empty()) return;
  // A selection inside a collapsed branch moves from its nearest displayed ancestor.
  Node* current = selected_;
  while (current && !isDisplayed(*current)) current = current->parent_;

  Node* target = nullptr;
  // current is nullptr only when nothing is selected, since every ancestor chain ends at a
  // displayed top-level node.
  if (!current) {
    target = shown.front();
  } else {
    const auto row =
        static_cast<size_t>(std::find(shown.begin(), shown.end(), current) - shown.begin());
    switch (keyCode) {
      case kKeyUp:
        if (row > 0) target = shown[row - 1];
        break;
      case kKeyDown:
        if (row + 1 < shown.size()) target = shown[row + 1];
        break;
      case kKeyLeft:
        // Collapsing or expanding returns early: the selection stays and no NodeClick is raised.
        if (current->expanded()) {
          current->setExpanded(false);
          return;
        }
        target = current->parent_;
        break;
      case kKeyRight:
        // Right on a leaf leaves target nullptr, so nothing happens.
        if (current->children_.empty()) break;
        if (!current->expanded()) {
          current->setExpanded(true);
          return;
        }
        target = current->child();
        break;
    }
  }
  // Reselecting the selected node raises no NodeClick. Scrolling comes first, so the NodeClick
  // handler sees the node in view.
  if (!target || target == selected_) return;
  keepInView(*target);
  clickNode(*target);
}

}  // namespace platform::controls
