// A single click in the tree TV1: the clicked node's object made current (a window brought to
// the front, a layout frame selected, a table picked for the Tables menu), the picks kept with
// Shift and Ctrl, and the context menus of the right button; the splitter's drop between the
// tree and the grid. A click never changes what describes the grid shown (gGridKind,
// gFrameTable): only a double-click loads the grid (tree_dblclick.cpp).
#include <string>
#include <string_view>
#include <vector>

#include "catalogs/picked_tables.h"
#include "catalogs/services.h"
#include "catalogs/tree_nodes.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/query_functions.h"
#include "core/state.h"
#include "grid/services.h"
#include "host/services.h"
#include "model/mapper.h"
#include "model/mi_props.h"
#include "model/property_classes.h"
#include "platform/automation/error.h"
#include "platform/automation/variant.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/menu.h"
#include "platform/controls/treeview.h"
#include "platform/mbtext.h"

namespace tessaly {
namespace {

using platform::Variant;
using platform::controls::FlexGrid;
using platform::controls::Form;
using platform::controls::Node;
using platform::controls::TreeView;

constexpr std::string_view kSymbolCatalog = "~vqSymCat";

void setItemVisible(const Form& form, std::string_view name, bool visible) {
  if (auto* item = form.findItem(name)) item->setVisible(visible);
}

void showMenu(std::string_view name) {
  Form& form = layerForm();
  platform::controls::MenuItem* menu = form.findItem(name);
  if (!menu) platform::raise(platform::err::kMemberNotSupported);
  form.popupMenu(*menu);
}

// The grid's own table pick, put aside while a table node's click holds gTableId, gBrowseTable,
// gBrowseFile and gBrowseMappable for the Tables menu; a click that enables the grid gives it
// back (its file is gFrameFile).
void keepGridPick() {
  SharedState& s = state;
  if (s.gGridPickKept) return;
  s.gGridPickKept = true;
  s.gGridTableId = s.gTableId;
  s.gGridBrowseTable = s.gBrowseTable;
  s.gGridBrowseMappable = s.gBrowseMappable;
}

void gridEnabledAgain() {
  SharedState& s = state;
  enablegrid();
  s.gGridOffWin = 0;
  if (!s.gGridPickKept) return;
  s.gGridPickKept = false;
  s.gTableId = s.gGridTableId;
  s.gBrowseTable = s.gGridBrowseTable;
  s.gBrowseFile = s.gFrameFile;
  s.gBrowseMappable = s.gGridBrowseMappable;
}

// A window node: the window to the front, the grid enabled for its own window and greyed for
// another; a window closed behind the program's back loses its node. The Window menu follows.
void windowClick(TreeView& tv, const std::string& key) {
  SharedState& s = state;
  s.gTreeWin = numberAfter(key, 1);
  if (windowexists(s.gTreeWin)) {
    mapInfo().Do("Set window " + platform::mbSigned(int64_t{s.gTreeWin}) + " front");
    if (s.gTreeWin == s.gMapWin) {
      gridEnabledAgain();
    } else if (s.gGridOffWin == 0 || s.gGridOffWin == s.gMapWin) {
      disablegrid(GreyedFor::OtherNodePicked);
      s.gGridOffWin = s.gTreeWin;
    }
  } else {
    std::string nodeKey = key;
    if (IsNode(nodeKey)) {
      tv.nodes().remove(Variant(s.gNodeIndex));
      tv.refresh();
      tv.setFocus();
    }
  }
  showpopup("window");
}

// The "Tables" root: the tree already follows MapInfo's windows and tables (tv1click rebuilt it
// before dispatching, keeping what was expanded); it is rebuilt as well when MapInfo's count of
// tables changed since the last build (the running applications are read again then), keeping
// what was expanded, picked and selected.
void tablesRootClick() {
  companion().Do("selhandler on");
  const auto tables = platform::leadingNumber(mapInfo().Eval("Numtables()"));
  if (tables == state.gNumTables) return;
  rebuildTreeAsShown();
}

// True while the layout's table `table` still holds frame `frame`: a frame deleted in MapInfo
// after the tree was built leaves only a deleted row behind.
bool frameInLayout(const std::string& table, int32_t frame) {
  mapInfo().Do("Select * from " + table + " where rowid = " + platform::mbSigned(int64_t{frame}) +
               " into ~vqtemp noselect");
  return evalLong("Tableinfo(~vqtemp," + platform::mbSigned(kTableInfoRows) + ")") > 0;
}

// A layer or frame node: its window to the front. In the layout the grid shows, a frame is
// selected in MapInfo and its row in the grid (wherever a sort put it); a frame deleted since
// the tree was built says so, and the tree is built again. Elsewhere nothing more changes.
void layerOrFrameClick(const Node& node, const std::string& parentKey) {
  SharedState& s = state;
  s.gTreeWin = numberAfter(parentKey, 1);
  if (!windowexists(s.gTreeWin)) {
    // Closed behind the program's back: its window's node goes, as a window node's click does.
    std::string windowKey = parentKey;
    if (IsNode(windowKey)) {
      TreeView& tv = node.treeView();
      tv.nodes().remove(Variant(s.gNodeIndex));
      tv.refresh();
    }
    return;
  }
  if (boundMIProps().Frontwindow() != s.gTreeWin)
    mapInfo().Do("Set window " + platform::mbSigned(int64_t{s.gTreeWin}) + " front");
  const int16_t kind = boundMapper().wintype(s.gTreeWin);
  if (kind != kWinTypeLayout) return;
  if (s.gGridKind != kLayoutGrid || s.gMapWin != s.gTreeWin) return;
  s.gErrMark = "lay click " + node.key();
  const size_t slash = node.key().find('/');
  const int32_t frame = slash == std::string::npos ? 0 : numberAfter(node.key(), slash + 1);
  if (frame > 0 && !frameInLayout(node.key().substr(0, slash), frame)) {
    const std::string window = node.parent() ? node.parent()->text() : std::string();
    okMessage("Frame " + platform::mbPlain(int64_t{frame}) + " is no longer in " + window);
    rebuildTreeAsShown();
    return;
  }
  s.gPickRowid = frame;
  boundMIProps().letSelectFrame(s.gPickRowid);
  FlexGrid& grid = lyrGrid();
  const std::vector<int32_t> rows = rowsOfRecords(grid, {s.gPickRowid});
  if (rows.empty()) return;
  grid.setRow(rows.front());
  grid.setRowSel(rows.front());
  grid.setCol(0);
  grid.setColSel(grid.cols() - 1);
}

// A right click on a node that is not picked does first what a plain click does: the node
// becomes the one picked among its siblings, so that the menu acts on what the tree shows.
// A right click on a picked node keeps the picks.
void pickForMenu(Node& node) {
  SharedState& s = state;
  if (!s.gTreeRightButton || isPicked(node)) return;
  s.gTreeRightButton = false;
  tv1_nodeclick(node);
  s.gTreeRightButton = true;
}

// The Tables menu over `node`; its items run while it is up and read the node from
// tablesMenuNode().
Node* gTablesMenuNode = nullptr;

void showTablesMenu(Node& node) {
  struct MenuNode {
    explicit MenuNode(Node* n) { gTablesMenuNode = n; }
    ~MenuNode() { gTablesMenuNode = nullptr; }
    MenuNode(const MenuNode&) = delete;
    MenuNode& operator=(const MenuNode&) = delete;
  } on(&node);
  tv1_nodeclick(node);
}

// An open table: picked for the Tables menu and made the browsed table, found by its name and
// file as MapInfo numbers it now. The grid greys unless it shows this table. A table no longer
// open (closed, renamed or reopened from another file in MapInfo) rebuilds the tree and says
// so; a right click then opens no menu.
void tableClick(Node& node) {
  SharedState& s = state;
  companion().Do("selhandler on");
  const Form& form = layerForm();
  setItemVisible(form, "Tables_close_selected", true);
  setItemVisible(form, "tables_map_selected", true);
  // An open table is open already: the item would do nothing.
  setItemVisible(form, "Tables_Open_Selected", false);
  // An open table can be shaded.
  setItemVisible(form, "Septables", true);
  setItemVisible(form, "Tables_shade_Selected", true);
  if (auto* item = form.findItem("Tables_shade_Selected")) item->setEnabled(true);
  const bool menu = s.gTreeRightButton;
  if (menu)
    pickForMenu(node);
  else
    tv1_nodeclick(node);
  const std::string name = node.text(), file = node.tag();
  const int32_t number = IsUserTable(name) ? tableOfNode(node) : 0;
  if (number == 0) {
    followMapInfo(nullptr);
    okMessage(tableGoneText(name, file));
    return;
  }
  browseTable(boundMIProps().tablename(static_cast<int16_t>(number)), file, number);
  if (menu) showTablesMenu(node);
}

void topLevelClick(TreeView& tv, const std::string& key) {
  if (key.starts_with("K")) {
    windowClick(tv, key);
  } else if (key.starts_with("T")) {
    tablesRootClick();
  } else if (key.starts_with("C")) {
    showpopup("catalog");
  } else if (key.starts_with("W")) {
    showpopup("workspace");
  } else if (key.starts_with("Appcat")) {
    showpopup("Appcat");
  } else if (key.starts_with("Appactive")) {
    showpopup("Appactive");
  } else if (key.starts_with("Symcat")) {
    companion().Do("selhandler on");
  }
}

// A catalog entry or running application: a plain click picks it; a right click picks it
// first unless it is picked already (the picks stay), then opens its menu, whose items act on
// the picks.
void entryWithMenu(Node& node, std::string_view context) {
  state.gTreeNode = &node;
  if (!state.gTreeRightButton) {
    tv1_nodeclick(node);
    return;
  }
  pickForMenu(node);
  state.gTreeNode = &node;
  showpopup(context);
}

void childClick(Node& node, const std::string& parentKey) {
  if (parentKey.starts_with("K")) {
    layerOrFrameClick(node, parentKey);
  } else if (parentKey.starts_with("T")) {
    tableClick(node);
  } else if (parentKey.starts_with("C")) {
    const Form& form = layerForm();
    setItemVisible(form, "Tables_close_selected", false);
    setItemVisible(form, "Tables_Open_Selected", true);
    setItemVisible(form, "Septables", false);
    setItemVisible(form, "Tables_shade_Selected", false);
    if (state.gTreeRightButton) {
      pickForMenu(node);
      showTablesMenu(node);
    } else {
      tv1_nodeclick(node);
    }
  } else if (parentKey.starts_with("W")) {
    entryWithMenu(node, "workspaceTree");
  } else if (parentKey.starts_with("Appcat")) {
    entryWithMenu(node, "Appcat");
  } else if (parentKey.starts_with("Appactive")) {
    entryWithMenu(node, "Appactive");
  }
}

// The end of every click, also after a failure: the companion's handlers released, its
// selection handler on while the symbol catalog is shown, the tree refreshed with the focus,
// and the mouse flags of the release cleared so that no later call reads them.
class TreeClickEnd {
 public:
  TreeClickEnd() = default;
  TreeClickEnd(const TreeClickEnd&) = delete;
  TreeClickEnd& operator=(const TreeClickEnd&) = delete;
  ~TreeClickEnd() {
    try {
      MapInfoHandlers("on");
      if (state.gBrowseTable == kSymbolCatalog)
        goOn("Error from tv1click ", [] { companion().Do("selhandler on"); });
      goOn([] {
        TreeView& tv = treeView();
        tv.refresh();
        tv.setFocus();
      });
    } catch (...) {
      // A test script that ran out while the click was ending: the failure already travels.
    }
    state.gTreeRightButton = state.gTreeShift = state.gTreeCtrl = false;
  }
};

}  // namespace

Node* tablesMenuNode() {
  // An item may have rebuilt the tree under the menu.
  if (!gTablesMenuNode) return nullptr;
  return liveNode(treeView(), gTablesMenuNode);
}

void browseTable(const std::string& name, const std::string& file, int32_t tableId) {
  SharedState& s = state;
  keepGridPick();
  s.gTableId = tableId;
  s.gBrowseTable = name;
  s.gBrowseFile = file;
  s.gBrowseMappable = boundMapper().TableMappable(static_cast<int16_t>(tableId));
  if (!gridShowsTable(name, file)) {
    disablegrid(GreyedFor::OtherNodePicked);
    s.gGridOffWin = s.gTreeWin;
    return;
  }
  gridEnabledAgain();
  // The grid's table as MapInfo numbers it now: its number in the grid follows.
  s.gTableId = tableId;
  s.gMapWin = tableId;
}

std::string openTableOfEntry(const Node& entry) {
  return tableOfFile(pickedTable(entry, PickedRoots::kCatalogOnly).path);
}

void tv1click() {
  TreeClickEnd end;
  trapped(
      [] {
        SharedState& s = state;
        TreeView& tv = treeView();
        Node* node = tv.selectedItem();
        s.gErrMark = "fred";
        MapInfoHandlers("off");
        companion().Do("selhandler off");
        tv.setToolTipText("");
        if (!node) platform::raise(platform::err::kObjectNotSet);
        // A menu, and the "Tables" root, act on the tree as MapInfo holds it now: the tree
        // follows MapInfo first. A plain click finds its object by name and file (a window by
        // its id) and rebuilds only when that is gone, so that the second click of a
        // double-click meets the node the first one pressed; the double-click follows MapInfo.
        if (s.gTreeRightButton || (!node->parent() && node->key() == "Tables")) {
          node = nodeToActOn(node);
          if (!node) return;
        }
        // The parent's key is copied first: a click may rebuild the tree under the node.
        if (const Node* parent = node->parent()) {
          childClick(*node, std::string(parent->key()));
        } else {
          topLevelClick(tv, std::string(node->key()));
        }
      },
      [](const std::string& error) {
        writelog("Error from tv1click " + platform::mbSigned(int64_t{state.gTreeWin}) + ";" +
                 state.gErrMark + error);
      });
}

void tv1_nodeclick(Node& node) {
  leaveOnError([&] {
    SharedState& s = state;
    TreeView& tv = node.treeView();
    if (!s.gTreeShift && !s.gTreeCtrl && !s.gTreeRightButton) {
      for (Node* sibling : siblingsOf(node)) {
        if (sibling == &node) continue;
        sibling->setSelected(false);
        unpick(*sibling);
      }
      node.setSelected(true);
      pick(node);
      tv.setSelectedItem(&node);
      s.gTreeNode = &node;
      tv.setToolTipText(node.tag());
    }
    if (s.gTreeCtrl) {
      node.setSelected(false);
      if (isPicked(node))
        unpick(node);
      else
        pick(node);
      s.gTreeNode = &node;
    }
    if (s.gTreeRightButton) showMenu("tables_popup");
    if (s.gTreeShift) {
      // From the anchor down to the clicked node among the anchor's siblings, as they are
      // shown; a node above the anchor or in another branch picks nothing.
      Node* anchor = liveNode(tv, s.gTreeNode);
      if (!anchor) return;
      const std::vector<Node*>& row = siblingsOf(*anchor);
      bool inRange = false;
      std::vector<Node*> range;
      for (Node* sibling : row) {
        if (sibling == anchor) inRange = true;
        if (inRange) range.push_back(sibling);
        if (sibling == &node) {
          if (!inRange) return;
          for (Node* n : range) {
            n->setSelected(true);
            pick(*n);
          }
          return;
        }
      }
    }
  });
}

void showpopup(std::string_view context) {
  SharedState& s = state;
  const Form& form = layerForm();
  if (context == "copypaste") {
    setItemVisible(form, "mni_Cell_copy", true);
    setItemVisible(form, "mni_Cell_paste", true);
  }
  if (!s.gTreeRightButton) return;
  struct Popup {
    std::string_view context;
    std::vector<std::string_view> shown, hidden;
    std::string_view menu;
  };
  static const Popup kPopups[] = {
      {"window",
       {"Window_Close", "Window_maximise", "Window_minimise", "Window_Restore"},
       {"Window_Optimal_order"},
       "Window_popup"},
      {"catalog", {}, {}, "Table_catalog_popup"},
      {"workspace", {"workspace_build"}, {"workspace_open", "workspace_opensel"},
       "workspace_catalog_popup"},
      {"workspaceTree", {"workspace_build", "workspace_open", "workspace_opensel"}, {},
       "workspace_catalog_popup"},
      {"Appactive", {"App_Interrupt", "App_Pause", "App_SendMsg", "App_Exit"}, {},
       "application_popup"},
      {"Appcat", {"appcat_build", "application_open"}, {}, "application_catalog_popup"},
  };
  for (const Popup& popup : kPopups) {
    if (popup.context != context) continue;
    for (std::string_view name : popup.shown) setItemVisible(form, name, true);
    for (std::string_view name : popup.hidden) setItemVisible(form, name, false);
    if (context == "window" && windowexists(s.gTreeWin) &&
        boundMapper().wintype(s.gTreeWin) == kWinTypeMap)
      setItemVisible(form, "Window_Optimal_order", true);
    // The flag is cleared before the menu opens: its items may click the tree again.
    s.gTreeRightButton = false;
    showMenu(popup.menu);
    return;
  }
  s.gTreeRightButton = false;
}

void dragbardrop(float x, float) {
  leaveOnError("From dragbardrop ", [&] {
    // X is measured from the window's left edge; the tree starts at its own Left.
    TreeView& tv = treeView();
    tv.setWidth(static_cast<int32_t>(x) - tv.left());
    layerForm().call("Resize_LayerForm");
  });
}

}  // namespace tessaly
