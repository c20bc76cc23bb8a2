// Window procedures and windows that the host link already calls and that are built with the
// layer windows, the editors and the map tools. Until then the procedures log that they are
// not yet available, and each window is an empty one whose load says the same.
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
Form* vqInfo = nullptr;

}  // namespace

Form& floatingDefaultInstance() {
  return placeholder(floating, "ztLayerControl");
}
Form& VQInfo() {
  return placeholder(vqInfo, "VQInfo");
}

}  // namespace tessaly
