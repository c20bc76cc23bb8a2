// The layer window's tree as a script sees it: a node named by its texts from its top-level
// node down, joined by "/", the point a click on it goes to, and the shown nodes as printed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::controls {
class Node;
class TreeView;
}  // namespace platform::controls

namespace tessaly::apps {

// TV1 of the program's layer window in use; nullptr when none is loaded or it has no tree.
platform::controls::TreeView* layerTree();

// The node whose texts from its top-level node down, joined by "/", read `path` (a text that
// holds "/" itself is matched whole); nullptr when none.
platform::controls::Node* findNode(const platform::controls::TreeView& tree, std::string_view path);

// The middle of the node's text in the tree's client twips, its ancestors expanded and the tree
// scrolled to it first (as a person would open and scroll it); nullopt when the tree shows no
// row there (too small to show one).
struct NodePoint {
  int32_t x = 0, y = 0;
};
std::optional<NodePoint> nodePoint(platform::controls::TreeView& tree,
                                   platform::controls::Node& node);

// The shown nodes, a line each: two blanks a level, "+ " before a collapsed node with children,
// "- " before an expanded one, two blanks before the rest, its text, then " [selected]" for
// the tree's selected node and " [picked]" for a node marked white on blue.
std::vector<std::string> treeLines(const platform::controls::TreeView& tree);
// The same lines, each followed by a tab, the node's image key, a tab and its tag, in which a
// path under `dataFolder` is written from "<data>/" on.
std::vector<std::string> treeLines(const platform::controls::TreeView& tree,
                                   std::string_view dataFolder);

}  // namespace tessaly::apps
