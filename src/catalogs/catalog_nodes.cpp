// The catalog roots of the tree filled from their catalog tables in the program's folder: the
// table catalog vqTableClass under "Catalog", the workspace catalog vqWorClass under "Workspace"
// and the application catalog vqAppClass under "Appcat". A root is filled once, while it is
// empty; a filled root is only sorted again. Every step that fails is passed over in silence.
#include <algorithm>
#include <string>
#include <vector>

#include "catalogs/services.h"
#include "catalogs/tree_nodes.h"
#include "core/failure.h"
#include "core/program_files.h"
#include "core/query_functions.h"
#include "core/state.h"
#include "platform/automation/variant.h"
#include "platform/controls/form.h"
#include "platform/controls/menu.h"
#include "platform/controls/treeview.h"
#include "platform/mbtext.h"
#include "platform/os/files.h"

namespace tessaly {
namespace {

using platform::Variant;
using platform::controls::Forms;
using platform::controls::kTvwChild;
using platform::controls::Node;
using platform::controls::TreeView;

using platform::controls::kPointerDefault;
using platform::controls::kPointerHourglass;

// What tells the three catalogs apart. The statements keep the letter case MapInfo was always
// sent them in.
struct CatalogNodes {
  const char* table;      // the catalog table, opened under this name
  const char* root;       // the root's key
  const char* keyPrefix;  // the entries' keys: prefix and row number
  const char* image;      // "" for the table catalog: open or not decides
  const char* option;     // the menu item "Show by ... path"
  const char* fetchFirst;
  const char* fetchNext;
  const char* nameField;
  const char* pathField;
};

constexpr CatalogNodes kTables{"vqTableClass",
                               "Catalog",
                               "C",
                               "",
                               "tabcat_show_path",
                               "Fetch first from vqtableclass",
                               "Fetch next from vqtableclass",
                               "vqtableclass.TableName",
                               "vqtableclass.Tablepath"};
constexpr CatalogNodes kWorkspaces{"vqWorClass",
                                   "Workspace",
                                   "W",
                                   "1workspace",
                                   "worcat_show_path",
                                   "Fetch first from vqWorclass",
                                   "Fetch next from vqWorClass",
                                   "vqWorClass.WorName",
                                   "vqWorClass.Worpath"};
constexpr CatalogNodes kApplications{"vqAppClass",
                                     "Appcat",
                                     "AC",
                                     "Appactive",
                                     "appcat_show_path",
                                     "Fetch first from vqAppclass",
                                     "Fetch next from vqAppClass",
                                     "vqAppClass.appname",
                                     "vqAppClass.apppath"};

bool showsPath(const char* option) {
  const platform::controls::MenuItem* item = layerForm().findItem(option);
  return item && item->checked();
}

std::string evalQuietly(const std::string& expression) {
  std::string value;
  goOn([&] { value = mapInfo().Eval(expression); });
  return value;
}

// The busy pointer from the first entry on, the default one back however the fill ends.
struct BusyPointer {
  BusyPointer() { Forms::setScreenMousePointer(kPointerHourglass); }
  ~BusyPointer() { Forms::setScreenMousePointer(kPointerDefault); }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;
};

// One row of the table catalog: the name and the path, the one shown and the other leading
// the tag, the table's geometry, style and object type after it. A value that cannot be read
// stays empty; the tag keeps its form, so its readers still find the path or the name.
// The entry shows as open when a table of its file is open, whatever name that table has: a
// table of the entry's name from another folder is another table.
void addTableEntry(TreeView& tv, int32_t row, const std::vector<std::string>& openFiles,
                   bool byPath) {
  std::string name = evalQuietly("vqtableclass.TableName");
  if (!IsUserTable(name)) return;
  const std::string path = evalQuietly("vqtableclass.Tablepath");
  const std::string file = platform::os::fileIdentity(path);
  const bool open =
      !file.empty() && std::find(openFiles.begin(), openFiles.end(), file) != openFiles.end();
  const char* image = open ? "TableOpen" : "Table";
  const std::string& text = byPath ? path : name;
  const std::string& other = byPath ? name : path;
  Node* node = nullptr;
  goOn([&] {
    node = &tv.nodes().add(Variant(kTables.root), kTvwChild,
                           kTables.keyPrefix + std::to_string(row), text, image);
  });
  if (!node) return;
  node->setTag(other + "; " + evalQuietly("vqtableclass.GeomContig") + "; " +
               evalQuietly("vqtableclass.ObjStyle") + "; " +
               evalQuietly("vqtableclass.ObjectType") + "; ");
}

// One row of the workspace or application catalog; a file gone from disk gets no node.
void addFileEntry(TreeView& tv, const CatalogNodes& c, int32_t row, bool byPath) {
  const std::string name = evalQuietly(c.nameField);
  const std::string path = evalQuietly(c.pathField);
  if (!platform::os::FileExists(path)) return;
  goOn([&] {
    Node& node = tv.nodes().add(Variant(c.root), kTvwChild, c.keyPrefix + std::to_string(row),
                                byPath ? path : name, c.image);
    node.setTag(byPath ? name : path);
  });
}

void fillCatalog(const CatalogNodes& c, bool expand) {
  const std::string table = c.table;
  goOn([&] {
    if (platform::os::FileExists(programFile(table + ".tab").string()) && !tableOpen(table))
      mapInfo().Do("Open table " + platform::mbQuote(programFile(table).string()) + " as " + table);
  });
  if (!tableOpen(table)) return;
  int32_t rows = 0;
  goOn([&] {
    rows = Variant(platform::leadingNumber(mapInfo().Eval("TableInfo(" + table + "," +
                                                          platform::mbSigned(int64_t{8}) + ")")))
               .toLong();
  });
  goOn([&] { mapInfo().Do(c.fetchFirst); });
  Node* root = nullptr;
  goOn([&] { root = &treeView().nodes().item(Variant(c.root)); });
  if (!root) return;
  if (root->children() == 0) {
    BusyPointer busy;
    TreeView& tv = treeView();
    std::vector<std::string> openFiles;
    bool byPath = false;
    const bool tables = &c == &kTables;
    if (tables)
      goOn([&] {
        openFiles = openTableFiles(
            static_cast<int32_t>(platform::leadingNumber(mapInfo().Eval("NumTables()"))));
      });
    goOn([&] { byPath = showsPath(c.option); });
    const std::string eot = "Eot(" + table + ")";
    for (int32_t i = 1; i <= rows; ++i) {
      bool atEnd = false;
      goOn([&] { atEnd = mapInfo().Eval(eot) == "T"; });
      if (!atEnd) {
        if (tables)
          addTableEntry(tv, i, openFiles, byPath);
        else
          addFileEntry(tv, c, i, byPath);
      }
      goOn([&] { mapInfo().Do(c.fetchNext); });
    }
    if (expand) goOn([&] { root->setExpanded(true); });
  }
  goOn([&] { root->setSorted(true); });
}

}  // namespace

void buildtablecatalog(bool expand) {
  fillCatalog(kTables, expand);
}

void buildworkspacecatalog() {
  fillCatalog(kWorkspaces, true);
}

void buildappcatalog() {
  fillCatalog(kApplications, true);
}

}  // namespace tessaly
