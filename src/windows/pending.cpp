// How the program's windows are made: a default instance from its design.
#include "windows/services.h"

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

}  // namespace tessaly
