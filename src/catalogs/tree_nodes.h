// What the tree procedures share about TV1's nodes: the tree itself, the numbers in node keys
// ("K4101", "T3", "Layout1/2"), a node's siblings in display order, and the pick marks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/shared_functions.h"

namespace platform::controls {
class Node;
class TreeView;
}  // namespace platform::controls

namespace tessaly {

// TV1 of the layer window in use (91 without a window, 438 without a tree).
platform::controls::TreeView& treeView();

// The leading number of the key from character `from` (from 0): the window id after "K", the
// table number after "T", the frame number after "/"; 0 when none stands there.
int32_t numberAfter(std::string_view key, size_t from);

// The number MapInfo answers for an expression: its leading number as a Long.
int32_t evalLong(const std::string& expression);
// The text in a message box with an OK button.
void okMessage(const std::string& text);

// The node and its siblings, in display order.
const std::vector<platform::controls::Node*>& siblingsOf(const platform::controls::Node& node);

// A picked node shows white on blue (&HFF0000, &HFFFFFF), an unpicked one black on white.
inline constexpr int32_t kPickedBack = 0xFF0000, kPickedFore = 0xFFFFFF;
inline constexpr int32_t kUnpickedBack = 0xFFFFFF, kUnpickedFore = 0;
void pick(platform::controls::Node& node);
void unpick(platform::controls::Node& node);
bool isPicked(const platform::controls::Node& node);

// The parent of TV1's selected node: the operations on picks walk its children. Raises 91
// when the tree has no selected node and when the selected node is a root.
platform::controls::Node& pickParent();
// The walk of picks: `handle` runs for each child of `parent` that is the tree's selected node
// or carries the pick mark, first to last as the tree shows them. The children are read before
// the first handling; a child that an earlier handling removed from the tree is passed over.
// An error thrown by `handle` ends the walk and travels on.
void forEachPicked(const platform::controls::Node& parent,
                   const std::function<void(platform::controls::Node&)>& handle);

// The node when the tree still holds it, else nullptr (a node kept across a rebuild or a
// removal is gone).
platform::controls::Node* liveNode(const platform::controls::TreeView& tv,
                                   const platform::controls::Node* node);

// True while TV1 shows MapInfo's document windows (their ids, names and a map's layer count)
// and the user's open tables (their names and files) as MapInfo holds them now. MapInfo's
// failures reach the caller.
bool treeShowsMapInfo();
// The tree made to follow MapInfo before an action on `node`: rebuilt when it no longer shows
// MapInfo's windows and tables (the nodes expanded or picked before stay so where MapInfo still
// holds them), and `node` found again by what it stands for (a table by its name and file, a
// window by its id), selected again when it was the selected node. Answers the node to act on
// (the same one when the tree still showed MapInfo), or nullptr when `node` is nullptr or what
// it stood for is gone. A look MapInfo fails leaves the tree as it is.
platform::controls::Node* followMapInfo(platform::controls::Node* node);
// The tree built again at once, the nodes expanded or picked before, and the selected node,
// staying so where MapInfo still holds them, so that no node moves under the pointer: after a
// click found that what a node stood for is gone, and after every command that changes
// MapInfo's windows or tables.
void rebuildTreeAsShown();
// The number MapInfo gives now to the table of a node under "Tables", found by the node's name
// and file; 0 when that table is no longer open.
int32_t tableOfNode(const platform::controls::Node& node);

// The node the tree's Tables menu was opened on, while that menu is up (its items run inside
// it); nullptr at any other time. The items that act on one table take it from here.
platform::controls::Node* tablesMenuNode();

// The open table `name` of the file `file` (number `tableId` as MapInfo numbers it now) made the
// one the Tables menu and the table operations act on, as a plain click on its node makes it:
// the grid keeps its own table aside and greys unless it shows this table (of this name and
// file; a number kept from an earlier moment never decides it).
void browseTable(const std::string& name, const std::string& file, int32_t tableId);

// True when the grid is a table grid showing the open table `name` of the file `file` (the
// files compared only when both are known; the program's own tables by their name).
bool gridShowsTable(const std::string& name, const std::string& file);

// followMapInfo, and the user told when what the node stood for is gone: "Table <name> is no
// longer open in MapInfo" for a table, "Window <name> is no longer open in MapInfo" for a
// window; nullptr then.
platform::controls::Node* nodeToActOn(platform::controls::Node* node);

// The open table of a table-catalog entry: the table open from the entry's file, whatever its
// name; "" when none is.
std::string openTableOfEntry(const platform::controls::Node& entry);

}  // namespace tessaly
