// The tree TV1 of the docked window, built afresh from MapInfo's state: the document windows
// with their layers or frames, the running applications, the open tables, a separator and the
// four catalog roots. The other procedures dispatch on the node keys written here.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalogs/picked_tables.h"
#include "catalogs/services.h"
#include "catalogs/tree_nodes.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/query_functions.h"
#include "core/state.h"
#include "core/working_names.h"
#include "host/services.h"
#include "model/mapper.h"
#include "model/mi_props.h"
#include "model/property_classes.h"
#include "platform/automation/error.h"
#include "platform/automation/variant.h"
#include "platform/controls/form.h"
#include "platform/controls/imagelist.h"
#include "platform/controls/treeview.h"
#include "platform/mbtext.h"
#include "platform/os/dialogs.h"
#include "platform/os/files.h"
#include "platform/text.h"

namespace tessaly {
namespace {

using platform::Variant;
using platform::controls::kTvwChild;
using platform::controls::kTvwNext;
using platform::controls::Node;
using platform::controls::TreeView;

// Tries at a unique key for a layer name repeated in one map.
constexpr int kKeyTries = 500;
constexpr int32_t kSysColorMenu = static_cast<int32_t>(0x80000004u);

}  // namespace

int32_t evalLong(const std::string& expression) {
  return Variant(platform::leadingNumber(mapInfo().Eval(expression))).toLong();
}

void okMessage(const std::string& text) {
  platform::os::dialogs().MsgBox(text, platform::os::kMbOk);
}

namespace {

int32_t evalInt(const std::string& expression) {
  return static_cast<int32_t>(platform::leadingNumber(mapInfo().Eval(expression)));
}

bool hasKey(TreeView& tv, const std::string& key) {
  for (int32_t i = 1; i <= tv.nodes().count(); ++i)
    if (tv.nodes().item(Variant(i)).key() == key) return true;
  return false;
}

void addLayers(TreeView& tv, const std::string& windowKey, int32_t n, int32_t id) {
  const int32_t layers = evalInt("Mapperinfo(" + sig(id) + "," + sig(kMapperInfoLayers) + ")");
  for (int32_t j = 0; j <= layers; ++j) {
    goOn([&] {
      const std::string name =
          mapInfo().Eval("LayerInfo(" + sig(id) + "," + sig(j) + "," + sig(kLayerInfoName) + ")");
      const std::string base = sig(n) + "-" + name;
      std::string key = base, text = name;
      for (int tries = 2; hasKey(tv, key) && tries < kKeyTries; ++tries) {
        const std::string suffix = "(" + sig(tries) + ")";
        key = base + suffix;
        text = name + suffix;
      }
      tv.nodes().add(Variant(windowKey), kTvwChild, key, text, "Layer");
    });
  }
}

// The layout's frames, each keyed by its row id in the layout's table: a frame deleted in
// MapInfo leaves a deleted row behind, and the frames after it keep their numbers.
void addFrames(TreeView& tv, const std::string& windowKey, const std::string& table) {
  const int32_t frames = boundMapper().FrameCount(table);
  if (frames <= 0) return;
  mapInfo().Do("Fetch first from " + table);
  for (int32_t k = 1; k <= frames; ++k) {
    goOn([&] {
      const int32_t rowid = evalInt(table + ".rowid");
      tv.nodes().add(Variant(windowKey), kTvwChild, table + "/" + std::to_string(rowid),
                     mapInfo().Eval(table + ".obj"), "Frame");
    });
    goOn([&] { mapInfo().Do("Fetch next from " + table); });
  }
}

void addWindow(TreeView& tv, int32_t n) {
  const std::string name = mapInfo().Eval("WindowInfo(" + sig(n) + "," + sig(kWinInfoName) + ")");
  const std::string table = mapInfo().Eval("WindowInfo(" + sig(n) + "," + sig(kWinInfoTable) + ")");
  const int16_t type = boundMapper().wintype(n);
  const int32_t id = boundMapper().windowID(n);
  const std::string key = "K" + std::to_string(id);
  Node& node = tv.nodes().add({}, kTvwNext, key, name, wintypename(type));
  node.setTag(type == kWinTypeLayout ? table : std::string());
  if (type == kWinTypeMap) goOn([&] { addLayers(tv, key, n, id); });
  if (type == kWinTypeLayout) goOn([&] { addFrames(tv, key, table); });
}

void addRoot(TreeView& tv, const char* key, const char* text, const char* image) {
  goOn([&] { tv.nodes().add({}, kTvwNext, key, text, image).setTag(""); });
}

void addAfter(TreeView& tv, const char* after, const char* key, const char* text,
              const char* image) {
  goOn([&] { tv.nodes().add(Variant(after), kTvwNext, key, text, image).setTag(""); });
}

// A catalog root's entries as the tree showed them, put back under the new root after a
// rebuild: a rebuild shows what MapInfo holds open, and the catalogs are read from their
// files only when the user asks. The picks are not kept.
struct KeptCatalog {
  std::string key;
  bool sorted = false, expanded = false;
  struct Entry {
    std::string key, text, image, tag;
  };
  std::vector<Entry> entries;
};

std::vector<KeptCatalog> keepCatalogs(const TreeView& tv) {
  std::vector<KeptCatalog> kept;
  for (const char* key : {"Catalog", "Workspace", "Appcat"}) {
    const Node* root = nullptr;
    for (const Node* top : tv.nodes().roots())
      if (top->key() == key) root = top;
    if (!root || root->children() == 0) continue;
    KeptCatalog catalog{key, root->sorted(), root->expanded(), {}};
    for (const Node* entry : root->childNodes())
      catalog.entries.push_back({entry->key(), entry->text(), entry->image(), entry->tag()});
    kept.push_back(std::move(catalog));
  }
  return kept;
}

// A table catalog entry shows as open while a table of its file is open.
void showWhetherOpen(Node& entry, const std::vector<std::string>& openFiles) {
  if (entry.image() != "Table" && entry.image() != "TableOpen") return;
  const std::string file =
      platform::os::fileIdentity(pickedTable(entry, PickedRoots::kCatalogOnly).path);
  const bool open =
      !file.empty() && std::find(openFiles.begin(), openFiles.end(), file) != openFiles.end();
  entry.setImage(open ? "TableOpen" : "Table");
}

void restoreCatalogs(TreeView& tv, const std::vector<KeptCatalog>& kept) {
  std::vector<std::string> openFiles;
  if (!kept.empty()) goOn([&] { openFiles = openTableFiles(state.gNumTables); });
  for (const KeptCatalog& catalog : kept) {
    goOn([&] {
      Node& root = tv.nodes().item(Variant(catalog.key));
      root.setSorted(catalog.sorted);
      for (const KeptCatalog::Entry& e : catalog.entries) {
        Node& entry =
            tv.nodes().add(Variant(catalog.key), kTvwChild, e.key, e.text, e.image);
        entry.setTag(e.tag);
        if (catalog.key == "Catalog") goOn([&] { showWhetherOpen(entry, openFiles); });
      }
      root.setExpanded(catalog.expanded);
    });
  }
}

// The program's own tables, which MapInfo lists beside the user's: the working tables "~vq...",
// the catalogs and the scratch table of the operations on picks.
bool programTable(std::string_view table) {
  const std::string name = platform::lower(table);
  for (const char* own : {"vqtableclass", "vqworclass", "vqappclass", "vqsymclass", "temppaths"})
    if (name == own) return true;
  return false;
}

}  // namespace

TreeView& treeView() {
  return layerForm().control<TreeView>("TV1");
}

int32_t numberAfter(std::string_view key, size_t from) {
  if (from >= key.size()) return 0;
  return Variant(platform::leadingNumber(key.substr(from))).toLong();
}

const std::vector<Node*>& siblingsOf(const Node& node) {
  if (const Node* parent = node.parent()) return parent->childNodes();
  return node.treeView().nodes().roots();
}

void pick(Node& node) {
  node.setBackColor(kPickedBack);
  node.setForeColor(kPickedFore);
}

void unpick(Node& node) {
  node.setBackColor(kUnpickedBack);
  node.setForeColor(kUnpickedFore);
}

bool isPicked(const Node& node) {
  return node.backColor() == kPickedBack;
}

Node& pickParent() {
  const Node* selected = treeView().selectedItem();
  if (!selected || !selected->parent()) platform::raise(platform::err::kObjectNotSet);
  return *selected->parent();
}

void forEachPicked(const Node& parent, const std::function<void(Node&)>& handle) {
  const std::vector<Node*> children = parent.childNodes();
  const TreeView& tv = parent.treeView();
  for (Node* child : children) {
    Node* live = liveNode(tv, child);
    if (live && (live->selected() || isPicked(*live))) handle(*live);
  }
}

Node* liveNode(const TreeView& tv, const Node* node) {
  if (!node) return nullptr;
  for (int32_t i = 1; i <= tv.nodes().count(); ++i) {
    Node& candidate = tv.nodes().item(Variant(i));
    if (&candidate == node) return &candidate;
  }
  return nullptr;
}

std::string wintypename(int16_t wintype) {
  switch (wintype) {
    case kWinTypeMap:
      return "Mapper";
    case kWinTypeBrowser:
      return "Browser";
    case kWinTypeLayout:
      return "Layout";
    case kWinTypeGraph:
      return "Graph";
    case kWinTypeLegend:
    case kWinTypeCartoLegend:
      return "Legend";
    case kWinTypePrismMap:
      return "PrismMap";
    default:
      return "";
  }
}

void greyGridWhenGone() {
  const SharedState& s = state;
  // A table grid's table is its name and file: another file opened under the name is not it.
  const bool gone =
      isTableGrid(s.gGridKind)
          ? !s.gFrameTable.empty() &&
                (IsUserTable(s.gFrameTable) && !s.gFrameFile.empty()
                     ? openTableNumber(s.gFrameTable, s.gFrameFile) == 0
                     : !tableOpen(s.gFrameTable))
          : s.gMapWin != 0 && !windowexists(s.gMapWin);
  if (!gone) return;
  // The symbol catalog's grid is kept usable only while the catalog is open.
  const std::string shown = std::exchange(state.gFrameTable, std::string());
  goOn([] { disablegrid(); });
  state.gFrameTable = shown;
}

bool IsUserTable(std::string_view table) {
  const std::string name = platform::lower(table);
  return !name.empty() && !name.starts_with("~vq");
}

bool IsNode(std::string& key) {
  bool found = false;
  state.gNodeIndex = 0;
  leaveOnError("Error from IsNode ", [&] {
    const auto& nodes = treeView().nodes();
    for (state.gLoopIndex = 1; state.gLoopIndex <= nodes.count(); ++state.gLoopIndex) {
      if (nodes.item(Variant(state.gLoopIndex)).key() == key) {
        found = true;
        state.gNodeIndex = state.gLoopIndex;
      }
    }
  });
  return found;
}

namespace {

// What a node stands for, kept across a rebuild: an open table by its name and file (its key's
// number moves when a table before it closes), a layer or frame by its window and text, any
// other node by its key (a window's id, a root, a catalog entry).
struct NodeIdentity {
  std::string parentKey, key, text, tag;
  bool table = false;

  explicit NodeIdentity(const Node& node) : key(node.key()), text(node.text()), tag(node.tag()) {
    if (const Node* parent = node.parent()) parentKey = parent->key();
    table = parentKey == "Tables";
  }
  bool matches(const Node& node) const {
    const Node* parent = node.parent();
    if (std::string(parent ? parent->key() : std::string()) != parentKey) return false;
    if (table) return platform::iequals(node.text(), text) && node.tag() == tag;
    if (parentKey.starts_with("K")) return node.text() == text;
    return node.key() == key;
  }
};

Node* nodeOf(const TreeView& tv, const NodeIdentity& identity) {
  for (int32_t i = 1; i <= tv.nodes().count(); ++i) {
    Node& candidate = tv.nodes().item(Variant(i));
    if (identity.matches(candidate)) return &candidate;
  }
  return nullptr;
}

// The window nodes as buildtree makes them: one a document window in MapInfo's order, keyed
// by its id and named as MapInfo names it, a map with a node for each of its layers.
bool windowsShown(const TreeView& tv) {
  std::vector<const Node*> shown;
  for (const Node* top : tv.nodes().roots())
    if (top->key().starts_with("K")) shown.push_back(top);
  const int32_t windows = evalInt("Numwindows()");
  if (windows != static_cast<int32_t>(shown.size())) return false;
  for (int32_t n = 1; n <= windows; ++n) {
    const Node& node = *shown[static_cast<size_t>(n - 1)];
    const int32_t id = boundMapper().windowID(n);
    if (node.key() != "K" + std::to_string(id)) return false;
    if (node.text() != mapInfo().Eval("WindowInfo(" + sig(n) + "," + sig(kWinInfoName) + ")"))
      return false;
    if (node.image() == "Mapper" &&
        node.children() !=
            evalInt("Mapperinfo(" + sig(id) + "," + sig(kMapperInfoLayers) + ")") + 1)
      return false;
  }
  return true;
}

// The table nodes as buildtree makes them: the user's open tables in MapInfo's order, each by
// its name and file.
bool tablesShown(const TreeView& tv) {
  const Node* root = nullptr;
  for (const Node* top : tv.nodes().roots())
    if (top->key() == "Tables") root = top;
  if (!root) return false;
  const std::vector<Node*>& shown = root->childNodes();
  size_t next = 0;
  const auto tables = static_cast<int16_t>(evalInt("Numtables()"));
  for (int16_t i = 1; i <= tables; ++i) {
    const std::string name = boundMIProps().tablename(i);
    if (!IsUserTable(name) || programTable(name)) continue;
    if (next >= shown.size() || shown[next]->text() != name ||
        shown[next]->tag() != boundMIProps().tablepath(i))
      return false;
    ++next;
  }
  return next == shown.size();
}

}  // namespace

bool treeShowsMapInfo() {
  const TreeView& tv = treeView();
  return windowsShown(tv) && tablesShown(tv);
}

namespace {

// The tree built again, showing what it showed before as far as MapInfo still holds it (the
// nodes expanded, picked and selected stay so); answers `node` found again by what it stands
// for, or nullptr.
Node* rebuildKeeping(TreeView& tv, Node* node) {
  std::vector<NodeIdentity> expanded, picked;
  for (int32_t i = 1; i <= tv.nodes().count(); ++i) {
    const Node& n = tv.nodes().item(Variant(i));
    if (n.expanded()) expanded.emplace_back(n);
    if (isPicked(n)) picked.emplace_back(n);
  }
  std::optional<NodeIdentity> wanted, selected;
  if (node) wanted.emplace(*node);
  if (const Node* shown = tv.selectedItem()) selected.emplace(*shown);
  buildtree();
  // The tree shows what it showed before, as far as MapInfo still holds it.
  for (const NodeIdentity& identity : expanded)
    if (Node* n = nodeOf(tv, identity)) n->setExpanded(true);
  for (const NodeIdentity& identity : picked)
    if (Node* n = nodeOf(tv, identity)) pick(*n);
  // The selection only shows where the user was: a table's node keeps it by the table's name
  // when its tag changed with the rebuild.
  if (selected) {
    Node* n = nodeOf(tv, *selected);
    for (int32_t i = 1; !n && selected->table && i <= tv.nodes().count(); ++i) {
      Node& candidate = tv.nodes().item(Variant(i));
      const Node* parent = candidate.parent();
      if (parent && parent->key() == "Tables" && platform::iequals(candidate.text(), selected->text))
        n = &candidate;
    }
    if (n) tv.setSelectedItem(n);
  }
  return wanted ? nodeOf(tv, *wanted) : nullptr;
}

}  // namespace

Node* followMapInfo(Node* node) {
  TreeView* tvp = nullptr;
  goOn([&] { tvp = &treeView(); });
  if (!tvp) return node;
  TreeView& tv = *tvp;
  node = liveNode(tv, node);
  // A look that MapInfo failed leaves the tree as it is: the action finds its object by name.
  bool shows = true;
  goOn([&] { shows = treeShowsMapInfo(); });
  if (shows) return node;
  return rebuildKeeping(tv, node);
}

void rebuildTreeAsShown() {
  TreeView* tvp = nullptr;
  goOn([&] { tvp = &treeView(); });
  if (tvp) rebuildKeeping(*tvp, tvp->selectedItem());
}

Node* nodeToActOn(Node* node) {
  if (!node) return nullptr;
  const std::string text = node->text();
  const std::string file = node->tag();
  const Node* parent = node->parent();
  const bool table = parent && parent->key() == "Tables";
  const bool window = !parent && node->key().starts_with("K");
  Node* found = followMapInfo(node);
  if (found) return found;
  if (table) okMessage(tableGoneText(text, file));
  if (window) okMessage("Window " + text + " is no longer open in MapInfo");
  return nullptr;
}

bool gridShowsTable(const std::string& name, const std::string& file) {
  const SharedState& s = state;
  if (!isTableGrid(s.gGridKind) || !platform::iequals(s.gFrameTable, name)) return false;
  if (!IsUserTable(name) || s.gFrameFile.empty() || file.empty()) return true;
  return platform::os::fileIdentity(s.gFrameFile) == platform::os::fileIdentity(file);
}

int32_t tableOfNode(const Node& node) {
  return openTableNumber(node.text(), node.tag());
}

void buildtree() {
  TreeView* tvp = nullptr;
  goOn([&] { tvp = &treeView(); });
  if (!tvp) return;
  TreeView& tv = *tvp;
  int32_t windows = 0;
  goOn([&] { tv.setVisible(true); });
  goOn([&] { windows = evalInt("Numwindows()"); });
  goOn([] { state.gNumTables = static_cast<int16_t>(evalInt("Numtables()")); });
  goOn([&] { tv.setImageList(&layerForm().control<platform::controls::ImageList>("ImageList1")); });
  goOn([&] { tv.setToolTipText(""); });
  std::vector<KeptCatalog> catalogs;
  goOn([&] { catalogs = keepCatalogs(tv); });
  goOn([&] { tv.nodes().clear(); });
  state.gTreeNode = nullptr;
  for (int32_t n = 1; n <= windows; ++n) goOn([&] { addWindow(tv, n); });
  addRoot(tv, "Appactive", "Applications", "Appactive");
  addRoot(tv, "Tables", "Tables", "Tables");
  goOn([] { listmbapps(); });
  goOn([] { state.gNumTables = static_cast<int16_t>(evalInt("Numtables()")); });
  goOn([] {
    dimWorking("Dim vq_i_traversal As Integer, vq_s_keyname as string, vq_s_keyvalue As String",
               {"vq_i_traversal", "vq_s_keyname", "vq_s_keyvalue"});
  });
  for (int16_t i = 1; i <= state.gNumTables; ++i) {
    goOn([&] {
      const std::string name = boundMIProps().tablename(i);
      if (!IsUserTable(name) || programTable(name)) return;
      Node& node = tv.nodes().add(Variant("Tables"), kTvwChild, "T" + std::to_string(i), name,
                                  hasmetadata(name, i) ? "TableMeta" : "Table");
      node.setTag(boundMIProps().tablepath(i));
      if (boundMIProps().Readonly(i)) node.setBackColor(kSysColorMenu);
    });
  }
  goOn([] {
    undimWorking("UnDim vq_i_traversal UnDim  vq_s_keyname UnDim vq_s_keyvalue",
                 {"vq_i_traversal", "vq_s_keyname", "vq_s_keyvalue"});
  });
  addAfter(tv, "Tables", "Sep", "________________", "");
  addAfter(tv, "Sep", "Catalog", "Table Catalog", "Catalog");
  addAfter(tv, "Catalog", "Workspace", "Workspace Catalog", "Workspace");
  addAfter(tv, "Workspace", "Appcat", "Application Catalog", "Appcat");
  addAfter(tv, "Appcat", "Symcat", "Symbol Catalog", "Symcat");
  restoreCatalogs(tv, catalogs);
  goOn([&] { tv.setToolTipText(""); });
}

}  // namespace tessaly
