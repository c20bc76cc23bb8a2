// A double-click (or Enter) in the tree TV1: the node's object opened in the grid (an expanded
// map or layout window, an open table, a workspace catalog entry) or a catalog root filled.
// The map the grid shows is saved first; a double-click that then loads nothing leaves the
// grid greyed, and only a load changes what describes the grid.
#include <string>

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
#include "platform/controls/treeview.h"
#include "platform/mbtext.h"

namespace tessaly {
namespace {

using platform::controls::Node;
using platform::controls::TreeView;

// UpdateGridSelection's clear.
constexpr int32_t kClearSelection = 65535;

// A grid newly loaded: enabled, and no table pick of an earlier grid kept for it.
void gridLoaded() {
  state.gGridOffWin = 0;
  state.gGridPickKept = false;
}

// MIProps.tableid answers only inside a table grid; the sheet's number is looked up as there.
int32_t tableIdAsInTableGrid(const std::string& name) {
  struct KindForLookup {
    int16_t kept = state.gGridKind;
    KindForLookup() { state.gGridKind = kTableGrid; }
    ~KindForLookup() { state.gGridKind = kept; }
  } lookup;
  return boundMIProps().tableid(name);
}

// The end shared by the tables and the workspace view: the grid set up for gBrowseTable, which
// it knows by its name and file from now on.
void tableSteps() {
  state.gFrameTable = state.gBrowseTable;
  state.gFrameFile.clear();
  goOn([] {
    state.gFrameFile =
        mapInfo().Eval("TableInfo(" + state.gBrowseTable + "," + sig(kTableInfoFile) + ")");
  });
  state.gBrowseFile = state.gFrameFile;
  enablegrid();
  gridLoaded();
  InitialiseNewTable();
  setuptablegrid();
}

// A window node: an expanded map or layout other than the one shown is attached. Answers
// whether the grid was loaded.
bool windowDblClick(const Node& node) {
  SharedState& s = state;
  const int32_t id = numberAfter(node.key(), 1);
  if (!windowexists(id)) return false;
  mapInfo().Do("set window " + sig(id) + " front");
  const int16_t type = boundMapper().wintype(id);
  if (!node.expanded() || id == s.gMapWin) return false;
  if (type == kWinTypeMap) {
    s.gGridKind = kLayerGrid;
    enablegrid();
    gridLoaded();
    InitialiseNewMap();
    setupmapgrid();
    return true;
  }
  if (type == kWinTypeLayout) {
    s.gGridKind = kLayoutGrid;
    s.gFrameTable = mapInfo().Eval("WindowInfo(" + sig(id) + "," + sig(10) + ")");
    s.gBrowseTable = s.gFrameTable;
    s.gBrowseMappable = true;
    enablegrid();
    gridLoaded();
    if (s.gMapWin != 0) savecloseLayout();
    InitialiseNewLayout();
    setuplayoutgrid();
    return true;
  }
  return false;
}

// An open table, found by the node's name and file as MapInfo numbers it now, or the sheet the
// user chooses of a seamless one. A table no longer open rebuilds the tree and says so; a
// cancelled choice rebuilds the tree; neither loads anything.
bool tableDblClick(const Node& node) {
  SharedState& s = state;
  const std::string shown = node.text();
  int32_t tableId = IsUserTable(shown) ? tableOfNode(node) : 0;
  if (tableId == 0) {
    followMapInfo(nullptr);
    okMessage(tableGoneText(shown, node.tag()));
    return false;
  }
  MIProps& props = boundMIProps();
  std::string table = props.tablename(static_cast<int16_t>(tableId));
  if (props.seamless(0, table)) {
    table = mapInfo().Eval("GetSeamlessSheet(" + table + ")");
    tableId = IsUserTable(table) ? tableIdAsInTableGrid(table) : 0;
  }
  if (!IsUserTable(table)) {
    rebuildTreeAsShown();
    return false;
  }
  s.gTableId = tableId;
  s.gMapWin = tableId;
  s.gBrowseTable = table;
  s.gBrowseMappable = boundMapper().TableMappable(static_cast<int16_t>(tableId));
  s.gGridKind = kTableGrid;
  tableSteps();
  return true;
}

bool workspaceDblClick(Node& node) {
  SharedState& s = state;
  if (!LoadWorkspaceView(&node)) return false;
  s.gBrowseTable = "~vqWorTemp";
  s.gTableId = static_cast<int32_t>(platform::leadingNumber(
      mapInfo().Eval("TableInfo(" + s.gBrowseTable + "," + sig(kTableInfoNumber) + ")")));
  s.gBrowseMappable = boundMapper().TableMappable(static_cast<int16_t>(s.gTableId));
  s.gGridKind = kWorkspaceGrid;
  tableSteps();
  return true;
}

// Answers whether the grid was loaded.
bool openNode(Node& node) {
  if (const Node* parent = node.parent()) {
    const std::string parentKey = parent->key();
    // A layer or frame node, a catalog entry or a running application opens nothing.
    if (parentKey.starts_with("T")) return tableDblClick(node);
    if (parentKey.starts_with("W")) return workspaceDblClick(node);
    return false;
  }
  const std::string key = node.key();
  if (key.starts_with("K")) return windowDblClick(node);
  if (key.starts_with("C")) {
    buildtablecatalog(true);
  } else if (key.starts_with("W")) {
    buildworkspacecatalog();
  } else if (key.starts_with("Appcat")) {
    buildappcatalog();
  } else if (key.starts_with("Symcat")) {
    // The symbol catalog takes the grid itself, unless it could not be shown.
    return Opensymcat();
  }
  return false;
}

}  // namespace

void tv1_dblclick() {
  bool saved = false, loaded = false;
  trapped(
      [&] {
        SharedState& s = state;
        MapInfoHandlers("off");
        TreeView& tv = treeView();
        Node* node = tv.selectedItem();
        UpdateGridSelection(kClearSelection);
        if (s.gMapWin != 0 && s.gGridKind == kLayerGrid) {
          saveclosemap();
          saved = true;
        }
        if (!node) platform::raise(platform::err::kObjectNotSet);
        // The tree follows MapInfo first: the node opened is what the user points at now.
        node = nodeToActOn(node);
        if (node) loaded = openNode(*node);
      },
      [](const std::string& error) { writelog("Error from tv1_dblclick " + error); });
  // The saved map's rows are no longer attached to any window.
  if (saved && !loaded) goOn("Error from tv1_dblclick ", [] { disablegrid(); });
  MapInfoHandlers("on");
}

}  // namespace tessaly
