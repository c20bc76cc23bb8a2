// The popup menus and buttons of both layer windows wired to their procedures: a table of the
// items that forward one call, and the handlers with logic of their own (the catalogs'
// show-path toggles, opening a workspace in the grid, the optimal layer order, ToggleProperty).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogs/services.h"
#include "core/codes.h"
#include "core/log.h"
#include "core/shared_functions.h"
#include "core/state.h"
#include "grid/services.h"
#include "host/services.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/automation/variant.h"
#include "platform/controls/form.h"
#include "platform/controls/menu.h"
#include "platform/controls/treeview.h"
#include "windows/layer_handlers.h"
#include "windows/services.h"

namespace tessaly {
namespace {

using platform::Variant;
using platform::controls::Form;
using platform::controls::MenuItem;
using platform::controls::TreeView;

// A menu item or button whose click calls one procedure and does nothing else.
struct Forwarder {
  std::string_view handler;
  std::function<void()> run;
};

void findSelection(bool inOrvane) {
  FindSelection(inOrvane);
}

// Items and buttons of both windows (the floating window has only some of the items; a handler
// of an item a window lacks is never raised).
std::vector<Forwarder> sharedForwarders() {
  return {
      {"Expand_Row_Click", [] { Expand_Row_Click(); }},
      {"Add_Layer_Click", [] { addlayerclick(); }},
      {"Remove_layer_Click", [] { removelayerclick(); }},
      {"Group_selected_Click", [] { groupselected(); }},
      {"Ungroup_layers_Click", [] { ungrouplayers(); }},
      {"remove_group_prefs_Click", [] { removegroupprefsclick(); }},
      {"show_MI_statusbar_Click", [] { showMIstatusbar(); }},
      {"self_test_Click", [] { selftestclick(); }},
      {"map_bounds_Click", [] { mapboundsclick(); }},
      {"MapImmediate_Click", [] { mapimmediateclick(); }},
      {"Info_Click", [] { Info_Click(); }},
  };
}

// The docked window's own items: the grid menu's units aside (map tools), its find, select,
// sort, copy and paste, row, order, fit and workspace items, and the tree's menus.
std::vector<Forwarder> dockedForwarders() {
  return {
      {"Find_Selection_inMI_Click", [] { findSelection(false); }},
      {"Find_Selection_inVQ_Click", [] { findSelection(true); }},
      {"Select_Layer_Click", [] { selectlayer(true); }},
      {"Unselect_Layer_Click", [] { selectlayer(false); }},
      {"Sort_on_Column_Asc_Click", [] { SortGrid(1); }},
      {"Sort_on_Column_Desc_Click", [] { SortGrid(2); }},
      {"Sort_restore_Click", [] { SortGrid(0); }},
      {"mni_Cell_copy_Click", [] { mni_Cell_copy_Click(); }},
      {"mni_Cell_paste_Click", [] { mni_Cell_paste_Click(); }},
      {"Insert_row_Click", [] { insertrowclick(); }},
      {"switch_layer_Click", [] { switchlayers(); }},
      {"Group_Expand_Click", [] { group_ungroup(); }},
      {"mni_fit_windows_Click", [] { fit_windows(); }},
      {"validate_open_table_Click", [] { ValidateOpenTables(); }},
      {"Step_execute_Click", [] { StepWorkspace(); }},
      {"save_workspace_Click", [] { SaveWorkspaceView(); }},
      // The tables menu.
      {"tables_map_selected_Click", [] { TablesMapSelected(); }},
      {"tables_meta_selected_Click", [] { TablesMetaSelected(); }},
      {"Tables_Open_Selected_Click", [] { TablesOpenSelected(); }},
      {"Table_Append_Selected_Click", [] { AppendRowClick(); }},
      {"Tables_close_selected_Click", [] { TablesCloseSelected(); }},
      {"Tables_Pack_Selected_Click", [] { packtableclick(); }},
      {"Tables_pack_Definition_Click", [] { TablesPackDefinition(); }},
      {"Table_Save_Selected_Click", [] { TableSaveSelected(); }},
      {"Tables_shade_Selected_Click", [] { TablesShadeSelected(); }},
      // The catalogs' and the window menu's items.
      {"Build_table_cat_Click", [] { BuildTableCat(); }},
      {"Window_Close_Click", [] { Window_Close_Click(); }},
      {"Window_minimise_Click", [] { Window_minimise_Click(); }},
      {"Window_maximise_Click", [] { Window_maximise_Click(); }},
      {"Window_Restore_Click", [] { Window_Restore_Click(); }},
      {"Window_Optimal_order_Click", [] { Window_Optimal_order_Click(); }},
      {"workspace_build_Click", [] { workspacebuild(); }},
      {"workspace_open_Click", [] { RunWorkspace(); }},
      {"appcat_build_Click", [] { AppCatbuild(); }},
      {"application_open_Click", [] { RunApplication(); }},
      {"App_Interrupt_Click", [] { ControlApplication("glAppInterrupt"); }},
      {"App_Pause_Click", [] { ControlApplication("glAppPause"); }},
      {"App_SendMsg_Click", [] { SendAppMessage(); }},
      {"App_Exit_Click", [] { ControlApplication("glAppEnd"); }},
  };
}

// A catalog's root node in TV1 and where it sits.
struct CatalogRoot {
  std::string_view item;
  std::string_view key;  // also its image key
  std::string_view text;
  std::string_view after;
};
constexpr CatalogRoot kCatalogRoots[] = {
    {"tabcat_show_path", "Catalog", "Table Catalog", "Sep"},
    {"worcat_show_path", "Workspace", "Workspace Catalog", "Catalog"},
    {"appcat_show_path", "Appcat", "Application Catalog", "Workspace"},
};

bool hasNode(const TreeView& tree, std::string_view key) {
  try {
    tree.nodes().item(Variant(std::string(key)));
    return true;
  } catch (const platform::Error&) {
    return false;
  }
}

// Turns the item's check mark over and puts the catalog's root back empty and sorted: the
// catalog lists itself again, by path or by name, when the user next opens the root. A tree
// without the root or the node it goes after keeps what it has.
void showPathClick(const CatalogRoot& root) {
  Form& form = layerForm();
  if (MenuItem* item = form.findItem(root.item)) item->setChecked(!item->checked());
  TreeView& tree = form.control<TreeView>("TV1");
  if (!hasNode(tree, root.key) || !hasNode(tree, root.after)) return;
  tree.nodes().remove(Variant(std::string(root.key)));
  auto& node = tree.nodes().add(Variant(std::string(root.after)), platform::controls::kTvwNext,
                                std::string(root.key), std::string(root.text),
                                std::string(root.key));
  node.setSorted(true);
}

// The workspace picked in the tree, one line a row of the grid.
void workspaceOpenselClick() {
  SharedState& s = state;
  if (!LoadWorkspaceView(s.gTreeNode)) return;
  s.gBrowseTable = "~vqWorTemp";
  s.gTableId = static_cast<int32_t>(platform::leadingNumber(
      mapInfo().Eval("TableInfo(" + s.gBrowseTable + "," + " 2" + ")")));
  if (!s.gMapper) platform::raise(platform::err::kObjectNotSet);
  const Variant table[] = {Variant(s.gTableId)};
  s.gBrowseMappable = s.gMapper->get("TableMappable", table).toBool();
  s.gGridKind = kWorkspaceGrid;
  s.gFrameTable = s.gBrowseTable;
  enablegrid();
  InitialiseNewTable();
  setuptablegrid();
}

// The companion orders the layers of the map the grid shows, or of the map picked in the tree;
// the grid of a map is reloaded in the new order.
void optimalOrderClick() {
  SharedState& s = state;
  const bool mapGrid = s.gGridKind == kLayerGrid;
  bool treeMap = false;
  if (!mapGrid) {
    if (!s.gMapper) platform::raise(platform::err::kObjectNotSet);
    const Variant window[] = {Variant(s.gTreeWin)};
    treeMap = s.gMapper->get("wintype", window).toInteger() == kWinTypeMap;
  }
  if (!mapGrid && !treeMap) return;
  companion().Do("remap");
  if (mapGrid) RefreshMap();
}

}  // namespace

Variant ToggleProperty(bool& toggled, bool& newstate) {
  toggled = !toggled;
  newstate = toggled;
  imageon(newstate);
  return Variant();
}

void registerMenuHandlers(Form& form, LayerWindowKind kind) {
  std::vector<Forwarder> forwarders = sharedForwarders();
  if (kind == LayerWindowKind::Docked) {
    for (Forwarder& f : dockedForwarders()) forwarders.push_back(std::move(f));
    for (const CatalogRoot& root : kCatalogRoots)
      form.on(std::string(root.item) + "_Click", [&root] { showPathClick(root); });
    form.on("workspace_opensel_Click", [] { workspaceOpenselClick(); });
    form.on("Optimal_order_Click", [] { optimalOrderClick(); });
  }
  if (kind == LayerWindowKind::Floating) {
    form.on("VQ_on_Top_Click", [] { floatingKeepOnTop(); });
    form.on("Docked_Click", [] { floatingDockedClick(); });
  }
  // The earlier build's floating window has no handler behind "View Entire Selected" beside
  // MapInfo; over a MapX host's view map it zooms as the current build's does.
  const bool viewEntireDoesNothing =
      kind == LayerWindowKind::Floating && platform::App::isEarlierBuild();
  forwarders.push_back({"View_Entire_Click", [viewEntireDoesNothing] {
                          if (!viewEntireDoesNothing || !state.gMapInfoMode) viewentireclick();
                        }});
  for (Forwarder& f : forwarders) form.on(std::string(f.handler), std::move(f.run));

  // ToggleProperty(state, newstate), both by reference: the late-bound call gets the new
  // values back in its arguments.
  form.on("ToggleProperty", platform::controls::Form::Handler([](platform::controls::EventArgs& e) {
            bool toggled = e[0].toBool();
            bool newstate = e[1].toBool();
            Variant result = ToggleProperty(toggled, newstate);
            e[0] = Variant(toggled);
            e[1] = Variant(newstate);
            return result;
          }));
}

}  // namespace tessaly
