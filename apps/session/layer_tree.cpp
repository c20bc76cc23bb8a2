// Nodes of the layer window's tree by their path of texts, as click points and as text.
#include "session/layer_tree.h"

#include <algorithm>

#include "core/state.h"
#include "platform/controls/form.h"
#include "platform/controls/treeview.h"

namespace tessaly::apps {
namespace {

using platform::controls::Node;
using platform::controls::TreeView;

// The pick mark of the tree procedures: white on blue.
constexpr int32_t kPickedBack = 0xFF0000;

Node* findAmong(const std::vector<Node*>& nodes, std::string_view path) {
  for (Node* node : nodes) {
    const std::string& text = node->text();
    if (path == text) return node;
    // A node's text may itself hold "/", so the path is matched against the whole text followed by
    // "/" rather than split into parts: "States/Labels" finds root "States", then its child
    // "Labels".
    if (path.size() > text.size() && path.starts_with(text) && path[text.size()] == '/') {
      // When the descent finds nothing, later siblings are still tried; the first match in order
      // wins.
      if (Node* found = findAmong(node->childNodes(), path.substr(text.size() + 1))) return found;
    }
  }
  return nullptr;
}

}  // namespace

TreeView* layerTree() {
  platform::controls::Form* form = state.gLayerForm;
  // Also nullptr when the form has no "TV1" control or that control is not a TreeView.
  if (!form || !form->loaded()) return nullptr;
  return dynamic_cast<TreeView*>(form->find("TV1"));
}

Node* findNode(const TreeView& tree, std::string_view path) {
  return findAmong(tree.nodes().roots(), path);
}

std::optional<NodePoint> nodePoint(TreeView& tree, Node& node) {
  // Every ancestor is expanded so that the node is among the displayed nodes; this changes the
  // tree.
  for (Node* up = node.parent(); up; up = up->parent()) up->setExpanded(true);
  const std::vector<Node*> shown = tree.displayedNodes();
  const auto at = std::find(shown.begin(), shown.end(), &node);
  if (at == shown.end()) return std::nullopt;
  const auto row = static_cast<int32_t>(at - shown.begin());
  const int32_t rows = tree.height() / TreeView::kRowTwips;
  // The visible row count is the height divided by the row height; with less than one full row
  // there is no point.
  if (rows < 1) return std::nullopt;
  if (row < tree.topRow()) tree.setTopRow(row);
  // The scroll is as small as it can be: with 10 visible rows, node row 25 and top row 0, the top
  // row becomes 16.
  if (row >= tree.topRow() + rows) tree.setTopRow(row - rows + 1);
  // The x is the middle of the indent slot just past the node's level, and the y is the middle of
  // its row counted from the top row.
  const NodePoint point{(node.level() + 1) * TreeView::kIndentTwips + TreeView::kIndentTwips / 2,
                        (row - tree.topRow()) * TreeView::kRowTwips + TreeView::kRowTwips / 2};
  // The hit test must land on this node itself, or there is no point.
  if (tree.hitTest(point.x, point.y).node != &node) return std::nullopt;
  return point;
}

std::vector<std::string> treeLines(const TreeView& tree) {
  std::vector<std::string> lines;
  for (const Node* node : tree.displayedNodes()) {
    std::string line(static_cast<size_t>(node->level()) * 2, ' ');
    // Two blanks per level, then "- " when expanded, "+ " when collapsed with children, and two
    // blanks for a leaf.
    line += node->expanded() ? "- " : node->children() > 0 ? "+ " : "  ";
    line += node->text();
    if (tree.selectedItem() == node) line += " [selected]";
    if (node->backColor() == kPickedBack) line += " [picked]";
    lines.push_back(std::move(line));
  }
  return lines;
}

// The extra columns line up with the base lines because both walk the same displayedNodes list.
std::vector<std::string> treeLines(const TreeView& tree, std::string_view dataFolder) {
  std::vector<std::string> lines = treeLines(tree);
  const std::string folder(dataFolder);
  size_t k = 0;
  for (const Node* node : tree.displayedNodes()) {
    std::string tag = node->tag();
    for (size_t at = tag.find(folder); !folder.empty() && at != std::string::npos;
         at = tag.find(folder, at + 6))
      tag.replace(at, folder.size(), "<data>");
    lines[k++] += "\t" + node->image() + "\t" + tag;
  }
  return lines;
}

}  // namespace tessaly::apps
