// Closing, saving and shading the tables picked in the tree. Closing asks MapInfo to ask the
// user about an edited table; a cancelled close leaves that table open and the walk goes on. A
// refused close or commit is shown with MapInfo's message and ends the walk. Closing and saving
// end, however they end, with MapInfo's progress bars on and the tree rebuilt to show what is
// open; a grid left showing a table or window that is gone is greyed.
#include <string>

#include "catalogs/picked_tables.h"
#include "catalogs/services.h"
#include "catalogs/tree_nodes.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/query_functions.h"
#include "core/state.h"
#include "host/services.h"
#include "platform/automation/variant.h"
#include "platform/controls/treeview.h"
#include "platform/mbtext.h"
#include "platform/os/dialogs.h"
#include "platform/text.h"

namespace tessaly {
namespace {

using platform::mbQuote;
using platform::controls::Node;
using platform::controls::TreeView;

// The end of a close or a save: progress bars on, the tree rebuilt with "Tables" open, and the
// grid greyed when what it shows is gone.
class TablesWalkEnd {
 public:
  TablesWalkEnd() = default;
  TablesWalkEnd(const TablesWalkEnd&) = delete;
  TablesWalkEnd& operator=(const TablesWalkEnd&) = delete;
  ~TablesWalkEnd() {
    goOn([] { mapInfo().Do("set progressbars on"); });
    goOn([] {
      rebuildTreeAsShown();
      treeView().nodes().item(platform::Variant("Tables")).setExpanded(true);
    });
    goOn([] { greyGridWhenGone(); });
  }
};

// Runs `act` on each picked open table under "Tables", or, for the menu opened on a
// table-catalog entry, on the open table of each picked entry; a refusal is shown with
// MapInfo's message and the table's name, and ends the walk.
template <typename Act>
void walkOpenTables(const char* failed, Act act) {
  const Node* entry = tablesMenuNode();
  const bool entries = entry && entry->parent() && entry->parent()->key().starts_with("C");
  const Node& tables =
      entries ? *entry->parent() : treeView().nodes().item(platform::Variant("Tables"));
  if (tables.children() == 0) {
    platform::os::dialogs().MsgBox("no Table entries", platform::os::kMbOk);
    return;
  }
  bool any = false;
  forEachPicked(tables, [&](Node& node) {
    // An open table is found by its name and file as it acts: another file opened under its
    // name meanwhile is not the table picked.
    const std::string name = entries ? openTableOfEntry(node) : openTableOfPick(node);
    if (name.empty() || !tableOpen(name)) return;
    any = true;
    trapped([&] { act(name); },
            [&](const std::string& error) {
              platform::os::dialogs().MsgBox(std::string(failed) + name + ":\r\n" + error,
                                             platform::os::kMbOk);
              throw platform::Error(platform::err::kInvalidProcedureCall, error);
            });
  });
  if (entries && !any)
    platform::os::dialogs().MsgBox("The picked catalog tables are not open", platform::os::kMbOk);
}

// Whether "Save Table" saves the metadata view the grid shows: chosen for the view's own table
// (the view "~vq<table>Meta"), or from no table's menu. Chosen on another table, it commits
// that table.
bool menuOnShownMetadata() {
  const Node* node = tablesMenuNode();
  if (!node) return true;
  const std::string& view = state.gFrameTable;
  const std::string table = view.size() > 7 ? view.substr(3, view.size() - 7) : std::string();
  const bool entry = node->parent() && node->parent()->key().starts_with("C");
  return platform::iequals(entry ? openTableOfEntry(*node) : node->text(), table);
}

}  // namespace

void TablesCloseSelected() {
  TablesWalkEnd end;
  leaveOnError([] {
    walkOpenTables("Could not close table ", [](const std::string& name) {
      mapInfo().Do("Close Table " + mbQuote(name) + " Interactive");
    });
  });
}

void TableSaveSelected() {
  if (state.gGridKind == kMetadataGrid && menuOnShownMetadata()) {
    SaveMetadata();
    return;
  }
  TablesWalkEnd end;
  leaveOnError([] {
    walkOpenTables("Could not save table ", [](const std::string& name) {
      mapInfo().Do("set progressbars off");
      mapInfo().Do("Commit Table " + mbQuote(name));
      mapInfo().Do("set progressbars on");
    });
  });
}

void TablesShadeSelected() {
  ProgressBarsBack bars;
  leaveOnError([&] {
    bars.off();
    forEachPicked(pickParent(), [](Node& node) {
      const Node* parent = node.parent();
      if (parent && parent->key() == "Tables") {
        if (const std::string name = openTableOfPick(node); !name.empty()) fourcolour(name);
      } else if (tableOpen(node.text())) {
        fourcolour(node.text());
      }
    });
  });
}

}  // namespace tessaly
