// How the program's windows are made: a default instance from its design, and the placeholder
// of a window not built yet (the floating window), whose load logs that it is not yet
// available.
#include "windows/services.h"

#include <string>

#include "core/log.h"
#include "platform/controls/form.h"
#include "windows/pending_windows.h"

namespace tessaly {

using platform::controls::Form;
using platform::controls::FormDesign;

Form& defaultInstance(Form*& slot, FormDesign (*design)(), void (*handlers)(Form&)) {
  if (!slot) {
    slot = new Form(design());
    handlers(*slot);
  }
  return *slot;
}

Form& placeholder(Form*& slot, const std::string& name) {
  if (!slot) {
    FormDesign design;
    design.name = name;
    slot = new Form(design);
    slot->on("Form_Load", [name] { notYetAvailable(name); });
  }
  return *slot;
}

namespace {

Form* floating = nullptr;

}  // namespace

Form& floatingDefaultInstance() {
  return placeholder(floating, "ztLayerControl");
}

}  // namespace tessaly
