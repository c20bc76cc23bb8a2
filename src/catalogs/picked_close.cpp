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
      buildtree();
      treeView().nodes().item(platform::Variant("Tables")).setExpanded(true);
    });
    goOn([] {
      const SharedState& s = state;
      const std::string& shown = s.gGridPickKept ? s.gGridBrowseTable : s.gBrowseTable;
      const bool gone = s.gGridKind >= kTableGrid ? !shown.empty() && !tableOpen(shown)
                                                  : s.gMapWin != 0 && !windowexists(s.gMapWin);
      if (gone) disablegrid();
    });
  }
};

// Runs `act` on each picked open table under "Tables"; a refusal is shown with MapInfo's
// message and the table's name, and ends the walk.
template <typename Act>
void walkOpenTables(const char* failed, Act act) {
  Node& tables = treeView().nodes().item(platform::Variant("Tables"));
  if (tables.children() == 0) {
    platform::os::dialogs().MsgBox("no Table entries", platform::os::kMbOk);
    return;
  }
  forEachPicked(tables, [&](Node& node) {
    const std::string name = node.text();
    if (!tableOpen(name)) return;
    trapped([&] { act(name); },
            [&](const std::string& error) {
              platform::os::dialogs().MsgBox(std::string(failed) + name + ":\r\n" + error,
                                             platform::os::kMbOk);
              throw platform::Error(platform::err::kInvalidProcedureCall, error);
            });
  });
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
  if (state.gGridKind == kMetadataGrid) {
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
      if (tableOpen(node.text())) fourcolour(node.text());
    });
  });
}

}  // namespace tessaly
