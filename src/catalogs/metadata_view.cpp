// The metadata view: the keys and values of a picked table copied into the table
// "~vq<name>Meta" and shown in the grid as kMetadataGrid, and the save that writes the view
// back as the table's metadata. The save checks every row before it drops a key, and puts the
// table's keys back when MapInfo refuses one while they are written.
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
#include "platform/controls/treeview.h"
#include "platform/mbtext.h"
#include "platform/os/dialogs.h"
#include "platform/text.h"

namespace tessaly {
namespace {

using platform::mbQuote;
using platform::mbSigned;
using platform::controls::Node;
using Keys = std::vector<std::pair<std::string, std::string>>;

constexpr std::string_view kReadOnlyKey = "\\IsReadOnly";
// A corrected key keeps at most this many characters after its leading "/".
constexpr size_t kCorrectedKeyWidth = 255;

// The traversal variables of the view build and the save: made at the start, removed however
// the procedure ends, a traversal left open destroyed first.
class TraversalVariables {
 public:
  TraversalVariables() {
    dimWorking("Dim vq_i_traversal As Integer, vq_s_keyname as string, vq_s_keyvalue As String",
               {"vq_i_traversal", "vq_s_keyname", "vq_s_keyvalue"});
  }
  TraversalVariables(const TraversalVariables&) = delete;
  TraversalVariables& operator=(const TraversalVariables&) = delete;
  ~TraversalVariables() {
    if (open_) goOn([] { mapInfo().Do("MetaData Traverse vq_i_traversal Destroy"); });
    goOn([] {
      undimWorking("UnDim vq_i_traversal UnDim  vq_s_keyname UnDim vq_s_keyvalue",
                   {"vq_i_traversal", "vq_s_keyname", "vq_s_keyvalue"});
    });
  }
  // The first key of the table's whole tree in vq_s_keyname and vq_s_keyvalue ("" for none).
  void start(const std::string& table) {
    mapInfo().Do("Metadata Table " + table + " SetTraverse " + mbQuote("\\") +
                 " Hierarchical Into ID vq_i_traversal");
    open_ = true;
  }
  void destroy() {
    mapInfo().Do("MetaData Traverse vq_i_traversal Destroy");
    open_ = false;
  }
  // Every key of the table, in MapInfo's order.
  Keys readAll(const std::string& table) {
    Keys keys;
    start(table);
    for (;;) {
      mapInfo().Do(
          "Metadata Traverse vq_i_traversal Next Into Key vq_s_keyname Into Value vq_s_keyvalue");
      std::string key = mapInfo().Eval("vq_s_keyname");
      if (key.empty()) break;
      keys.emplace_back(std::move(key), mapInfo().Eval("vq_s_keyvalue"));
    }
    destroy();
    return keys;
  }

 private:
  bool open_ = false;
};

// Builds the view of one picked node's table and shows it in the grid.
void buildView(Node& node, TraversalVariables& traversal) {
  SharedState& s = state;
  PickedTable table = pickedTable(node, PickedRoots::kTablesOrCatalog);
  openCatalogued(table);
  const std::string& name = table.name;
  if (name.empty()) return;
  const std::string view = "~vq" + name + "Meta";
  if (!isTableName(view)) {
    okMessage("The name of table " + name + " is too long for a metadata view");
    return;
  }
  closedeltemp(view);
  mapInfo().Do("Create Table " + mbQuote(view) + " (Key Char(256), KeyValue Char(256))  File " +
               "TempFileName$(\"\")");
  rememberscratch(mapInfo().Eval("TableInfo(" + view + "," + mbSigned(kTableInfoFile) + ")"));
  mapInfo().Do("set table " + view +
               " fastedit on undo off usermap off userbrowse off userdisplaymap off "
               "userremovemap off userclose off");
  if (boundMIProps().ttype(name) != kTableTypeBase) return;

  traversal.start(name);
  mapInfo().Do(
      "Metadata Traverse vq_i_traversal Next Into Key vq_s_keyname Into Value vq_s_keyvalue");
  if (mapInfo().Eval("vq_s_keyname").empty()) {
    okMessage("No metadata for " + name +
              "\r\nRight click on table header and 'Append table row' to add meta data\r\nRight "
              "Click on table name in tree view and 'Save table' to save meta data");
  }
  for (std::string key = mapInfo().Eval("vq_s_keyname"); !key.empty();
       key = mapInfo().Eval("vq_s_keyname")) {
    const std::string value = mapInfo().Eval("vq_s_keyvalue");
    mapInfo().Do("Insert into " + view + " (Key, KeyValue) Values (" + mbQuote(key) + ", " +
                 mbQuote(value) + ")");
    mapInfo().Do(
        "Metadata Traverse vq_i_traversal Next Into Key vq_s_keyname  Into Value vq_s_keyvalue");
  }

  // The view of a read-only table is read-only too.
  const int32_t tableId = evalLong("TableInfo(" + name + "," + mbSigned(kTableInfoNumber) + ")");
  if (boundMIProps().Readonly(tableId)) mapInfo().Do("set table " + view + " readonly");
  // The map the grid showed keeps its groups and user info, as when the tree loads a table.
  if (s.gMapWin != 0 && s.gGridKind == kLayerGrid) saveclosemap();
  s.gBrowseTable = view;
  s.gTableId = evalLong("TableInfo(" + view + "," + mbSigned(kTableInfoNumber) + ")");
  s.gMapWin = s.gTableId;
  s.gBrowseMappable = boundMapper().TableMappable(static_cast<int16_t>(s.gTableId));
  s.gGridKind = kMetadataGrid;
  s.gFrameTable = s.gBrowseTable;
  s.gGridOffWin = 0;
  s.gGridPickKept = false;
  enablegrid();
  InitialiseNewTable();
  setuptablegrid();
  traversal.destroy();
}

// One row of the view as it is written: its key after the corrections, or a refusal.
struct ViewRow {
  std::string key, value;
};

// The key a row is written under: a leading "\" given, a leading "/" taken for it (with the
// user told of the correction). Empty when no key can be made of it.
std::string correctedKey(std::string key) {
  if (key.starts_with("\\")) return key;
  std::string corrected = key.starts_with("/") ? key.substr(1, kCorrectedKeyWidth) : key;
  const std::string written = "\\" + corrected;
  if (written == "\\" || written.ends_with("\\")) return {};
  okMessage("Invalid Meta key '" + corrected + "' corrected to '\\" + corrected + "'");
  return written;
}

bool keyRefused(const std::string& key) {
  return key.empty() || key == "\\" || key.ends_with("\\");
}

void writeKeys(const std::string& table, const Keys& keys) {
  for (const auto& [key, value] : keys)
    mapInfo().Do("Metadata Table " + table + " SetKey " + mbQuote(key) + " to " + mbQuote(value));
}

}  // namespace

void TablesMetaSelected() {
  // The traversal variables are removed after the progress bars are back on.
  std::optional<TraversalVariables> traversal;
  ProgressBarsBack bars;
  leaveOnError([&] {
    bars.off();
    traversal.emplace();
    forEachPicked(pickParent(), [&](Node& node) { buildView(node, *traversal); });
  });
}

void SaveMetadata() {
  ProgressBarsBack bars;
  leaveOnError([&] {
    bars.off();
    const std::string view = state.gBrowseTable;
    const std::string table = view.size() > 7 ? view.substr(3, view.size() - 7) : std::string();
    if (table.empty() || !tableOpen(view) || boundMIProps().ttype(table) != kTableTypeBase) return;

    // Every row is checked before anything is written.
    Keys rows;
    mapInfo().Do("Fetch first from " + view);
    while (mapInfo().Eval("Eot(" + view + ")") != "T") {
      const std::string given = mapInfo().Eval(view + ".key");
      if (given != kReadOnlyKey) {
        const std::string key = correctedKey(given);
        if (keyRefused(key)) {
          okMessage("Row " + mapInfo().Eval(view + ".rowid") + " of the metadata of " + table +
                    ": '" + given + "' is no metadata key. Nothing was saved.");
          return;
        }
        rows.emplace_back(key, mapInfo().Eval(view + ".keyvalue"));
      }
      mapInfo().Do("Fetch next from " + view);
    }

    TraversalVariables traversal;
    Keys stored = traversal.readAll(table);
    std::erase_if(stored, [](const auto& kv) { return kv.first == kReadOnlyKey; });
    const std::string dropAll =
        "Metadata table " + table + " DropKey " + mbQuote("\\") + " Hierarchical";
    mapInfo().Do(dropAll);
    trapped([&] { writeKeys(table, rows); },
            [&](const std::string& error) {
              goOn([&] {
                mapInfo().Do(dropAll);
                writeKeys(table, stored);
              });
              okMessage("The metadata of " + table + " could not be saved: " + error +
                        "\r\nIts keys were put back as they were.");
            });
  });
}

}  // namespace tessaly
