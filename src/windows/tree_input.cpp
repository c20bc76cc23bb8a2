// The tree TV1 and the splitter DragBar of the docked window. A release on the tree records
// its button and keys for the click that follows it; clicks, double-clicks and Enter go to
// the tree procedures; the splitter is dragged by hand and dropped on the tree or the grid.
// The window activated again brings the tree and the grid in step with MapInfo.
#include "windows/tree_input.h"

#include "catalogs/services.h"
#include "catalogs/tree_nodes.h"
#include "core/state.h"
#include "grid/services.h"
#include "platform/controls/control.h"
#include "platform/controls/form.h"
#include "platform/text.h"

namespace tessaly {
namespace {

using platform::controls::Control;
using platform::controls::EventArgs;
using platform::controls::Form;

constexpr int16_t kEnter = 13;

// The right button sets its flag alone; otherwise Shift and Ctrl each set theirs.
void treeMouseUp(const EventArgs& e) {
  SharedState& s = state;
  s.gTreeRightButton = s.gTreeShift = s.gTreeCtrl = false;
  const int16_t button = e[0].toInteger(), shift = e[1].toInteger();
  if (button == platform::controls::kRightButton) {
    s.gTreeRightButton = true;
    return;
  }
  s.gTreeShift = (shift & platform::controls::kShiftMask) != 0;
  s.gTreeCtrl = (shift & platform::controls::kCtrlMask) != 0;
}

bool isSplitter(const Control* source) {
  return source && platform::iequals(source->name(), "DragBar");
}

}  // namespace

void registerFloatingTreeHandlers(Form& form) {
  form.on("TV1_Click", [] { tv1click(); });
  form.on("TV1_DblClick", [] { tv1_dblclick(); });
}

void registerDockedTreeHandlers(Form& form) {
  registerFloatingTreeHandlers(form);
  form.on("TV1_KeyPress", [](EventArgs& e) {
    if (e[0].toLong() == kEnter) tv1_dblclick();
  });
  form.on("TV1_MouseUp", [](EventArgs& e) { treeMouseUp(e); });
  // The drop is placed in the window, as the grid's drop is: from the tree's left edge.
  form.on("TV1_DragDrop", [&form](EventArgs& e) {
    if (!isSplitter(e.source)) return;
    const Control* tree = form.find("TV1");
    const float left = tree ? static_cast<float>(tree->left()) : 0.0f;
    dragbardrop(left + e[0].toSingle(), e[1].toSingle());
  });
  form.on("DragBar_MouseDown", [&form] {
    if (Control* bar = form.find("DragBar")) bar->drag(platform::controls::kDragBegin);
  });
  form.on("DragBar_MouseUp", [&form] {
    if (Control* bar = form.find("DragBar")) bar->drag(platform::controls::kDragEnd);
  });
  form.on("DragBar_DragOver", [] {});
  // The user comes back to the window, perhaps after closing or opening tables and windows in
  // MapInfo: the tree shows what MapInfo holds before anything is clicked, and a table grid
  // whose table MapInfo closed, replaced or packed is greyed or read again. A window still
  // loading, or at work, follows MapInfo itself.
  form.on("Form_Activate", [] {
    if (!state.gGridReady || !state.gMapInfo) return;
    followMapInfo(nullptr);
    followTableOnActivate();
    gridFollowsMapInfo();
  });
}

}  // namespace tessaly
