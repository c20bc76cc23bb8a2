// What the operations on tables picked in the tree share: a picked node's table name and path,
// the test of a name MapInfo takes as a table name, the opening of a catalogued table by its
// name, and the progress bars given back however an operation ends.
#pragma once

#include <string>
#include <string_view>

namespace platform::controls {
class Node;
}

namespace tessaly {

// A picked node's table: its MapInfo name and the path of its ".tab" file.
struct PickedTable {
  std::string name;
  std::string path;
};

// Which nodes count as open tables when the name and path are read.
enum class PickedRoots {
  kTablesOrCatalog,  // a child of the root "Tables" is an open table, any other a catalog entry
  kCatalogOnly,      // every node is read as a catalog entry
};

// The name and path of a picked node. An open table under "Tables" gives its Text and Tag; a
// catalog entry gives its Text and the Tag before the first ";", the two swapped while "Show by
// table path" is checked. Raises 5 for a catalog entry whose tag holds no ";".
PickedTable pickedTable(const platform::controls::Node& node, PickedRoots roots);

// The open table a picked node under "Tables" stands for, found as it acts by the node's name
// and file as MapInfo holds them now: its name, or "" once the user was told that it is no
// longer open (closed, or another file opened under its name meanwhile).
std::string openTableOfPick(const platform::controls::Node& node);

// True for a name MapInfo takes as a table name: a letter, "_" or "~" first, then letters,
// digits and "_", 31 characters at most.
bool isTableName(std::string_view name);

// Opens a catalogued table unless a table of its file is open already (without a path: of its
// name); `table.name` becomes the name the table is open under, which MapInfo makes free
// ("States_2") when a table of another file holds the catalog's name. The file is the one the
// catalog's row of `table.path` names (of the name, without a path). The catalog vqTableClass
// must be open. `table.name` comes back empty when the table cannot be opened: the catalog has
// no such row, the row's file is gone, or the name is no table name (logged). MapInfo's
// refusals reach the caller.
void openCatalogued(PickedTable& table);

// The charset a table's file names ("!charset" in its .TAB header); "" when it names none
// (MapInfo then keeps its texts' bytes as they are) or the table has no file.
std::string tableCharset(const std::string& table);

// Gives MapInfo's progress bars back on however the operation ends, once it turned them off.
class ProgressBarsBack {
 public:
  ProgressBarsBack() = default;
  ProgressBarsBack(const ProgressBarsBack&) = delete;
  ProgressBarsBack& operator=(const ProgressBarsBack&) = delete;
  ~ProgressBarsBack();
  void off();

 private:
  bool off_ = false;
};

// Writes the metadata view the grid shows back as its table's metadata (the grid's "Save Table"
// while it shows a metadata view).
void SaveMetadata();
// Writes what the user changed in the metadata view `view` onto its table's keys as they are
// now; False when nothing was saved (refused, declined or failed, each told).
bool saveMetadataView(const std::string& view);

}  // namespace tessaly
