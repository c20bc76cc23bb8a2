// OK's question about the views whose edits only the program holds: a metadata view's rows
// not yet written to its table's keys and a workspace view's lines not yet written to its
// file. The view tables go with the layer window, so their edits would go without a word.
#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/picked_tables.h"
#include "catalogs/services.h"
#include "core/state.h"
#include "platform/os/dialogs.h"

namespace tessaly {
namespace {

namespace os = platform::os;

// The question MapInfo asks of an edited table it closes, for a view: Yes saves, No drops,
// Cancel keeps. False when the window is to stay.
bool settled(const std::string& what, const auto& save) {
  const int32_t answer =
      os::dialogs().MsgBox("Do you want to save the changes to " + what + "?", os::kMbYesNoCancel);
  if (answer == os::kIdNo) return true;
  if (answer != os::kIdYes) return false;
  return save();
}

}  // namespace

bool viewEditsSettled() {
  for (const std::string& view : editedMetadataViews()) {
    const std::string table = view.substr(3, view.size() - 7);
    if (!settled("the metadata of " + table, [&] { return saveMetadataView(view); })) return false;
  }
  if (workspaceViewEdited() &&
      !settled("workspace " + state.gWorPath, [] { return SaveWorkspaceView(); }))
    return false;
  return true;
}

}  // namespace tessaly
