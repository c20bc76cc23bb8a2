// The tree TV1 of the docked window, built afresh from MapInfo's state: the document windows
// with their layers or frames, the running applications, the open tables, a separator and the
// four catalog roots. The other procedures dispatch on the node keys written here.
#include <algorithm>
#include <functional>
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

void addFrames(TreeView& tv, const std::string& windowKey, const std::string& table) {
  const int32_t frames = boundMapper().FrameCount(table);
  if (frames <= 0) return;
  mapInfo().Do("Fetch first from ~vqtemp");
  for (int32_t k = 1; k <= frames; ++k) {
    goOn([&] {
      tv.nodes().add(Variant(windowKey), kTvwChild, table + "/" + std::to_string(k),
                     mapInfo().Eval("~vqtemp.obj"), "Frame");
    });
    goOn([] { mapInfo().Do("Fetch next from ~vqtemp"); });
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
  const bool gone = isTableGrid(s.gGridKind)
                        ? !s.gFrameTable.empty() && !tableOpen(s.gFrameTable)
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
