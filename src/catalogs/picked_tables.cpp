// Mapping and opening the tables picked in the tree in the order of the table catalog
// vqTableClass: the picked tables are collected in the work table TempPaths, joined with the
// catalog into ~temp1 and mapped (or opened) in the catalog's order. Also what the operations
// on picks share (picked_tables.h).
//
// However a run ends, MapInfo's progress bars come back on and the work tables TempPaths, ~temp1
// and ~temp2 are closed, their files deleted; tables the run opened stay open.
#include "catalogs/picked_tables.h"

#include <string>
#include <vector>

#include "catalogs/services.h"
#include "catalogs/tree_nodes.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/program_files.h"
#include "core/query_functions.h"
#include "core/state.h"
#include "platform/automation/error.h"
#include "platform/automation/variant.h"
#include "platform/controls/form.h"
#include "platform/controls/menu.h"
#include "platform/controls/treeview.h"
#include "platform/mbtext.h"
#include "platform/os/dialogs.h"
#include "platform/os/files.h"
#include "platform/os/window_manager.h"
#include "platform/text.h"

namespace tessaly {
namespace {

using platform::mbQuote;
using platform::controls::Node;

constexpr size_t kTableNameLimit = 31;
constexpr std::string_view kCatalog = "vqTableClass";

void focusMapInfo() {
  platform::os::windowManager().SetFocus(static_cast<platform::os::HWND>(state.gMIFrameHwnd));
}

// The work tables of a run, closed and their files deleted at its start and however it ends.
class WorkTables {
 public:
  WorkTables() { clear(); }
  WorkTables(const WorkTables&) = delete;
  WorkTables& operator=(const WorkTables&) = delete;
  ~WorkTables() {
    goOn([] { clear(); });
  }
  static void clear() {
    closedeltemp("~temp1");
    closedeltemp("~temp2");
    closedeltemp("TempPaths");
  }
};

// The catalog open, or False after the message that there is none.
bool catalogOpen() {
  if (platform::os::FileExists(programFile("vqTableClass.tab").string()) &&
      !tableOpen(std::string(kCatalog)))
    mapInfo().Do("Open table " + mbQuote(programFile("vqTableClass").string()) +
                 " as vqTableClass");
  if (state.gFileExts.empty()) setfileexts();
  if (tableOpen(std::string(kCatalog))) return true;
  okMessage("no Catalog entries - Run Orvane Build");
  return false;
}

void createTempPaths() {
  mapInfo().Do(
      "Create Table \"TempPaths\" (TableName Char(40), LyrOrder char(20), TablePath Char(256), "
      "OStyle Char(61))  File TempFileName$(\"\")");
  rememberscratch(
      mapInfo().Eval("TableInfo(TempPaths," + platform::mbSigned(kTableInfoFile) + ")"));
}

// Adds the open table to TempPaths when it is mappable; True when it was added. A path
// TablePath cannot hold (a table file's Char field keeps 254 bytes) is refused by MapInfo: the
// table is left out, the refusal logged, and the other picks go on.
bool collect(const std::string& name) {
  if (mapInfo().Eval("tableinfo(" + name + "," + platform::mbSigned(kTableInfoMappable) + ")") !=
      "T")
    return false;
  const std::string path =
      mapInfo().Eval("TableInfo(" + name + "," + platform::mbSigned(kTableInfoFile) + ")");
  return goOn("Error Reported (collect) - ", [&] {
    mapInfo().Do("Insert into TempPaths (Tablename, TablePath) Values (" + mbQuote(name) + ", " +
                 mbQuote(path) + ")");
  });
}

// ~temp1, the catalog's rows of the collected tables in catalog order, made a base table; its
// row count.
int32_t joinWithCatalog(const std::string& join) {
  closedeltemp("~temp1");
  mapInfo().Do(join);
  if (!saveopentemp("~temp1"))
    throw platform::Error(platform::err::kInvalidProcedureCall,
                          "the catalog's rows of the picked tables could not be kept");
  return evalLong("TableInfo(~temp1, " + platform::mbSigned(int64_t{8}) + ")");
}

// The picked tables whose path no catalog row holds, as "name: path" lines.
std::string missingFromCatalog() {
  closedeltemp("~temp2");
  mapInfo().Do(
      "select Tablename, tablepath from Temppaths where not tablepath in (select tablepath "
      "from vqTableClass) into ~temp2");
  const int32_t count = evalLong("TableInfo(~temp2, " + platform::mbSigned(int64_t{8}) + ")");
  std::string list;
  for (int32_t i = 1; i <= count; ++i) {
    mapInfo().Do("Fetch rec " + platform::mbSigned(int64_t{i}) + " from ~temp2");
    list += mapInfo().Eval("~temp2.tablename") + ": " + mapInfo().Eval("~temp2.tablepath") + "\r\n";
  }
  return list;
}

// The name the table of `path` is open under after its Open: MapInfo gives the file another
// name ("States_2") when a table of another file holds the one asked for.
std::string openedAs(const std::string& path, const std::string& asked) {
  std::string name = tableOfFile(path);
  return name.empty() ? asked : name;
}

// The table of the catalog row at ~temp1's cursor: the open table of its file, else the file
// opened under the row's name (or the free name MapInfo gives it). "" when the name is no
// table name (logged).
std::string openCatalogRow(const std::string& name, const std::string& path) {
  if (std::string open = tableOfFile(path); !open.empty()) return open;
  if (!isTableName(name)) {
    writelog("Catalog entry skipped: " + name + " is no MapInfo table name");
    return {};
  }
  mapInfo().Do("Open table ~temp1.tablepath as " + name);
  focusMapInfo();
  return openedAs(path, name);
}

// The image of a catalog entry whose file is gone.
std::string notAvailable(const std::string& image) {
  if (image.ends_with("notavail")) return image;
  if (image == "TableMeta") return "TableMeta_notavail";
  return "Table_notavail";
}

}  // namespace

std::string tableCharset(const std::string& table) {
  const std::string file =
      mapInfo().Eval("TableInfo(" + table + "," + platform::mbSigned(kTableInfoFile) + ")");
  if (file.empty()) return {};
  platform::os::TextReader reader(file);
  constexpr int kHeaderLines = 200;
  constexpr size_t kLineBound = 1024;
  for (int n = 0; n < kHeaderLines && !reader.AtEndOfStream(); ++n) {
    const std::string line(platform::trim(reader.ReadLine(kLineBound)));
    if (platform::istartsWith(line, "!charset"))
      return std::string(platform::trim(std::string_view(line).substr(8)));
    if (platform::istartsWith(line, "Definition Table")) break;
  }
  return {};
}

ProgressBarsBack::~ProgressBarsBack() {
  if (off_) goOn([] { mapInfo().Do("set progressbars on"); });
}

void ProgressBarsBack::off() {
  mapInfo().Do("set progressbars off");
  off_ = true;
}

PickedTable pickedTable(const Node& node, PickedRoots roots) {
  const Node* parent = node.parent();
  if (roots == PickedRoots::kTablesOrCatalog && parent && parent->text() == "Tables")
    return {node.text(), node.tag()};
  const size_t semi = node.tag().find(';');
  if (semi == std::string::npos) platform::raise(platform::err::kInvalidProcedureCall);
  const std::string before = node.tag().substr(0, semi);
  const platform::controls::MenuItem* byPath = layerForm().findItem("tabcat_show_path");
  if (byPath && byPath->checked()) return {before, node.text()};
  return {node.text(), before};
}

std::string openTableOfPick(const Node& node) {
  const int32_t number = openTableNumber(node.text(), node.tag());
  if (number == 0) {
    okMessage(tableGoneText(node.text(), node.tag()));
    return {};
  }
  return mapInfo().Eval("TableInfo(" + platform::mbPlain(int64_t{number}) + "," +
                        platform::mbSigned(kTableInfoName) + ")");
}

bool isTableName(std::string_view name) {
  if (name.empty()) return false;
  size_t characters = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if ((c & 0xC0) != 0x80) ++characters;
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
    const bool digit = c >= '0' && c <= '9';
    if (!(letter || c == '_' || (i == 0 && c == '~') || (digit && i > 0))) return false;
  }
  return characters <= kTableNameLimit;
}

void openCatalogued(PickedTable& table) {
  // A table is its file: an open table of the entry's name from another folder is not it.
  if (table.path.empty()) {
    std::string noPath;
    if (findtable(table.name, noPath)) return;
  } else if (std::string open = tableOfFile(table.path); !open.empty()) {
    table.name = open;
    return;
  }
  if (!isTableName(table.name)) {
    writelog("Catalog entry skipped: " + table.name + " is no MapInfo table name");
    table.name.clear();
    return;
  }
  // The catalog's row of the entry's own file; by name when the entry gives no path.
  if (table.path.empty())
    mapInfo().Do("Select tablepath from vqTableClass where tablename = " + mbQuote(table.name) +
                 " into ~temp2");
  else
    mapInfo().Do("Select tablepath from vqTableClass where tablepath = " + mbQuote(table.path) +
                 " into ~temp2");
  mapInfo().Do("Fetch first from ~temp2");
  const std::string file =
      evalLong("TableInfo(~temp2," + platform::mbSigned(int64_t{8}) + ")") > 0
          ? mapInfo().Eval("~temp2.tablepath")
          : std::string();
  if (!file.empty() && platform::os::FileExists(file)) {
    mapInfo().Do("Open table ~temp2.tablepath as " + table.name);
    table.name = openedAs(file, table.name);
  } else {
    table.name.clear();
  }
}

void TablesMapSelected() {
  ProgressBarsBack bars;
  leaveOnError([&] {
    bars.off();
    if (!catalogOpen()) return;
    WorkTables work;
    createTempPaths();
    int32_t collected = 0;
    forEachPicked(pickParent(), [&](Node& node) {
      PickedTable table = pickedTable(node, PickedRoots::kTablesOrCatalog);
      openCatalogued(table);
      if (!table.name.empty() && collect(table.name)) ++collected;
    });
    if (collected == 0) {
      okMessage("No mappable tables selected OR do a:\r\nTools > VQ > Check and pack ..");
      return;
    }
    const int32_t rows = joinWithCatalog(
        "select ObjectType, OrideStyle, ObjStyle, Geomcontig, GeomAvgSize, Tablename, Tablepath"
        " from vqTableClass, Temppaths "
        " order by ObjectType, OrideStyle, ObjStyle, Geomcontig, GeomAvgSize "
        " where vqTableClass.Tablepath = TempPaths.tablepath  group by tablepath into ~temp1");
    if (rows < collected) {
      if (const std::string list = missingFromCatalog(); !list.empty())
        okMessage(
            "Tables listed not in table catalog \r\nDo: 'Build catalog from network to "
            "rectify'\r\n" +
            list);
    }
    std::vector<std::string> names;
    for (int32_t i = 1; i <= rows; ++i) {
      mapInfo().Do("Fetch rec " + platform::mbSigned(int64_t{i}) + " from ~temp1");
      const std::string name = mapInfo().Eval("~temp1.tablename");
      const std::string path = mapInfo().Eval("~temp1.tablepath");
      if (name.empty()) continue;
      if (std::string open = openCatalogRow(name, path); !open.empty()) names.push_back(open);
    }
    if (names.empty()) return;
    std::string mapFrom = "Map from ";
    for (size_t i = 0; i < names.size(); ++i) mapFrom += (i == 0 ? "" : ",") + names[i];
    mapInfo().Do(mapFrom);
    focusMapInfo();
  });
}

void TablesOpenSelected() {
  ProgressBarsBack bars;
  leaveOnError([&] {
    bars.off();
    if (!catalogOpen()) return;
    WorkTables work;
    createTempPaths();
    int32_t collected = 0;
    std::vector<std::string> openAlready;
    size_t found = 0;
    forEachPicked(pickParent(), [&](Node& node) {
      PickedTable table = pickedTable(node, PickedRoots::kCatalogOnly);
      if (!platform::os::FileExists(table.path)) {
        node.setImage(notAvailable(node.image()));
        return;
      }
      ++found;
      if (std::string open = tableOfFile(table.path); !open.empty()) {
        table.name = open;
        openAlready.push_back(open);
      } else {
        if (!isTableName(table.name)) {
          writelog("Catalog entry skipped: " + table.name + " is no MapInfo table name");
          return;
        }
        mapInfo().Do("Select tablepath from vqTableClass where tablepath = " + mbQuote(table.path) +
                     " into ~temp2");
        mapInfo().Do("Fetch first from ~temp2");
        if (evalLong("TableInfo(~temp2," + platform::mbSigned(int64_t{8}) + ")") > 0) {
          mapInfo().Do("Open table ~temp2.tablepath as " + table.name);
          table.name = openedAs(table.path, table.name);
        } else {
          table.name.clear();
        }
      }
      if (!table.name.empty() && collect(table.name)) ++collected;
    });
    // When every picked table is open already the run opens nothing: the user is told so.
    if (openAlready.size() == found && openAlready.size() == 1) {
      okMessage("Table " + openAlready.front() + " is already open in MapInfo");
    } else if (openAlready.size() == found && !openAlready.empty()) {
      std::string names;
      for (const std::string& name : openAlready) names += (names.empty() ? "" : ", ") + name;
      okMessage("Tables " + names + " are already open in MapInfo");
    }
    if (collected == 0) {
      okMessage("Selected tables not available or not mappable");
      return;
    }
    // Matched on the file alone: a table opened under a free name ("States_2") because
    // another file's table holds the catalog's name is still the catalog's table.
    const int32_t rows = joinWithCatalog(
        "select ObjectType, OrideStyle, ObjStyle, Geomcontig, GeomAvgSize, Tablename, Tablepath"
        " from vqTableClass, Temppaths "
        " order by ObjectType, OrideStyle, ObjStyle, Geomcontig, GeomAvgSize "
        " where vqTableClass.Tablepath = TempPaths.tablepath  group by tablepath into ~temp1");
    if (rows != collected) {
      okMessage("Some tables missing from the catalog - you should rebuild");
      return;
    }
    for (int32_t i = 1; i <= rows; ++i) {
      mapInfo().Do("Fetch rec " + platform::mbSigned(int64_t{i}) + " from ~temp1");
      const std::string name = mapInfo().Eval("~temp1.tablename");
      if (!name.empty()) openCatalogRow(name, mapInfo().Eval("~temp1.tablepath"));
    }
  });
}

}  // namespace tessaly
