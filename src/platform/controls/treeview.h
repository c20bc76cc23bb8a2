// The tree view model: nodes in creation order (Index) and in display order (parents and
// siblings), single selection, expansion, sorted children, node icons from an image list,
// and the classic tree's mouse and key behaviour with its display geometry.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls/control.h"
#include "platform/controls/form.h"

namespace platform::controls {

class ImageList;
class Nodes;
class TreeView;

// Relationship of Nodes.Add to its Relative.
inline constexpr int16_t kTvwFirst = 0, kTvwLast = 1, kTvwNext = 2, kTvwPrevious = 3, kTvwChild = 4;

// One node. The Nodes collection owns it; removing the node (or an ancestor) or clearing the
// collection destroys it.
class Node {
 public:
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  TreeView& treeView() const { return tree_; }

  // "" when the node was added without a key. A key held by another node raises 35602.
  const std::string& key() const { return key_; }
  void setKey(std::string key);
  const std::string& text() const { return text_; }
  void setText(std::string text);
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  // A key of the tree's image list, "" for no icon. An unknown key (or any key while the
  // tree has no image list) raises 35601 and leaves the icon as it was.
  const std::string& image() const { return image_; }
  void setImage(std::string key);

  // 1-based position in Nodes, in creation order; later nodes move down after a Remove.
  int32_t index() const { return index_; }

  Node* parent() const { return parent_; }  // nullptr (Nothing) at the top level
  Node* child() const { return children_.empty() ? nullptr : children_.front(); }
  int32_t children() const { return static_cast<int32_t>(children_.size()); }
  Node* firstSibling() const;
  Node* lastSibling() const;
  Node* next() const;  // the next sibling, nullptr after the last
  // The children in display order.
  const std::vector<Node*>& childNodes() const { return children_; }
  int32_t level() const;  // 0 at the top level

  // True makes this node the tree's SelectedItem; False on the selected node leaves the
  // tree without a selection and does nothing on any other node.
  bool selected() const;
  void setSelected(bool selected);

  // Always False without children; setting it has no effect until there are children.
  // A change raises Expand or Collapse with the node.
  bool expanded() const { return expanded_ && !children_.empty(); }
  void setExpanded(bool expanded);

  // Keeps the children in order of Text without regard to case. Setting it sorts the present
  // children (equal texts keep their order); later children are inserted in order. A later
  // change of a child's Text does not move it.
  bool sorted() const { return sorted_; }
  void setSorted(bool sorted);

  // Colours as &H00BBGGRR.
  int32_t backColor() const { return backColor_; }
  void setBackColor(int32_t color);
  int32_t foreColor() const { return foreColor_; }
  void setForeColor(int32_t color);

 private:
  friend class Nodes;
  friend class TreeView;
  Node(TreeView& tree, std::string key, std::string text, std::string image);
  const std::vector<Node*>& siblings() const;

  TreeView& tree_;
  std::string key_, text_, tag_, image_;
  int32_t index_ = 0;
  Node* parent_ = nullptr;
  std::vector<Node*> children_;
  bool expanded_ = false;
  bool sorted_ = false;
  int32_t backColor_ = 0xFFFFFF;
  int32_t foreColor_ = 0;
};

// The tree's Nodes collection. Relatives and items are named by key (a text, compared with
// regard to case) or by 1-based Index (a number); an unknown key or an index out of range
// raises 35601.
class Nodes {
 public:
  explicit Nodes(TreeView& tree) : tree_(tree) {}
  Nodes(const Nodes&) = delete;
  Nodes& operator=(const Nodes&) = delete;

  // Adds a node. Without a Relative (Empty) it is appended at the top level and the
  // relationship is not used. With one it goes first or last among the Relative's siblings,
  // just after or before the Relative, or last among its children (kTvwChild); under a
  // Sorted parent it goes to its place in the order instead. Errors add nothing: unknown
  // Relative or image key 35601, a key already present 35602, another relationship 5.
  Node& add(const Variant& relative = {}, int16_t relationship = kTvwNext, std::string key = {},
            std::string text = {}, std::string image = {});
  // Removes the node and all its descendants.
  void remove(const Variant& keyOrIndex);
  void clear();
  Node& item(const Variant& keyOrIndex) const;
  int32_t count() const { return static_cast<int32_t>(all_.size()); }
  // The top-level nodes in display order.
  const std::vector<Node*>& roots() const { return roots_; }

 private:
  friend class Node;
  friend class TreeView;
  Node* find(const Variant& keyOrIndex) const;
  std::vector<Node*>& siblingsOf(Node* parent) { return parent ? parent->children_ : roots_; }
  void insertChild(Node* parent, Node& node, size_t position);

  TreeView& tree_;
  std::vector<std::unique_ptr<Node>> all_;  // creation order: all_[i] has Index i + 1
  std::map<std::string, Node*, std::less<>> byKey_;
  std::vector<Node*> roots_;
};

// The tree view (windowed).
//
// Display geometry, in the tree's client twips: the displayed nodes (the top-level nodes and
// the children of expanded nodes, depth first) lie in rows of kRowTwips from the top,
// starting with row topRow(). A node of level L has its expander (+/-) in
// [L * kIndentTwips, (L + 1) * kIndentTwips) and its icon and text from (L + 1) * kIndentTwips
// to the right edge. A press left of the expander, on the expander place of a node without
// children, or below the last row is on empty space; so is a right press on an expander.
//
// Node events (NodeClick, Expand, Collapse) pass the node's Index as their only argument
// (args[0], a Long); while such an event runs, eventNode() is the node itself.
class TreeView : public Control {
 public:
  static constexpr int32_t kRowTwips = 240;
  static constexpr int32_t kIndentTwips = 285;

  TreeView(Form& form, const ControlDesign& design);
  ~TreeView() override;

  bool isWindowed() const override { return true; }

  Nodes& nodes() { return nodes_; }
  const Nodes& nodes() const { return nodes_; }

  // The selected node, nullptr when none. Setting a node selects it; nullptr clears the
  // selection. Neither raises NodeClick.
  Node* selectedItem() const { return selected_; }
  void setSelectedItem(Node* node);

  // The image list node icons come from (the program sets it); nullptr when none.
  ImageList* imageList() const { return imageList_; }
  void setImageList(ImageList* list);

  void refresh();

  // The node raising the current node event, nullptr outside one (or once it was removed).
  Node* eventNode() const { return eventNodes_.empty() ? nullptr : eventNodes_.back(); }

  // Display order and hit testing (see the geometry above).
  std::vector<Node*> displayedNodes() const;
  int32_t topRow() const { return topRow_; }
  void setTopRow(int32_t row);  // 0-based displayed row shown at the top, clamped
  struct Hit {
    Node* node = nullptr;  // nullptr: empty space
    bool onExpander = false;
  };
  Hit hitTest(int32_t x, int32_t y) const;

  // Input: a left or right press on a node selects it and raises NodeClick after MouseDown;
  // a left or right release raises MouseUp then Click unless the press was on an expander or
  // ended a double click; the second press of a double click toggles a node with children
  // before DblClick. Up and Down move over the displayed nodes, Left collapses or goes to the
  // parent, Right expands or goes to the first child; without a selection an arrow selects
  // the first row, and a selection hidden in a collapsed branch moves from its nearest
  // displayed ancestor. A move scrolls the selection into view and raises NodeClick.
  void onMouseDown(int16_t button, int16_t shift, int32_t x, int32_t y) override;
  void onMouseUp(int16_t button, int16_t shift, int32_t x, int32_t y,
                 bool endsDoubleClick) override;
  void onDblClick(int16_t shift, int32_t x, int32_t y) override;
  // Presses on expanders never pair into a double click: each one toggles. Nor do presses on
  // two nodes, also when the tree scrolled the second under the place of the first.
  bool sameClickTarget(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const override;
  void onKeyDown(int16_t keyCode, int16_t shift) override;
  // On the selected node's text, when the node is displayed and in view.
  std::optional<std::pair<int32_t, int32_t>> contextPoint() const override;

 private:
  friend class Node;
  friend class Nodes;

  void raiseNodeEvent(std::string_view event, Node& node);
  // Selects the node by user action and raises NodeClick.
  void clickNode(Node& node);
  void keepInView(const Node& node);
  // Drops every reference to nodes that are being destroyed.
  void forgetNodes(const std::vector<Node*>& removed);
  void checkImage(const std::string& key) const;
  void nodesChanged(std::string_view what) { changed(what); }

  Nodes nodes_;
  Node* selected_ = nullptr;
  ImageList* imageList_ = nullptr;
  std::vector<Node*> eventNodes_;  // the nodes of the node events running, innermost last
  int32_t topRow_ = 0;
  bool pressOnExpander_ = false;  // the last press toggled a node: its release makes no Click
  Node* lastPressNode_ = nullptr;  // the node the last press landed on (not on its expander)
};

}  // namespace platform::controls
