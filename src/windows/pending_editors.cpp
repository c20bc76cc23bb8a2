// The cell editor, the label-orientation picker and the grid's selection-change procedure,
// which come with the grid's click handling. Until then each is a placeholder.
#include "host/pending.h"
#include "platform/controls/form.h"
#include "windows/pending_windows.h"
#include "windows/services.h"

namespace tessaly {
namespace {
platform::controls::Form* editCell = nullptr;
platform::controls::Form* labelOrientation = nullptr;
}  // namespace

platform::controls::Form& EditCell() {
  return placeholder(editCell, "EditCell");
}
platform::controls::Form& Label_Orientation() {
  return placeholder(labelOrientation, "Label_Orientation");
}

void lyrgridselchange() {
  notYetAvailable("lyrgridselchange");
}

}  // namespace tessaly
