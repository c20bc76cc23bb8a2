// The common open dialog (to be built).
#pragma once

#include "platform/controls/control.h"
#include "platform/controls/form.h"

namespace platform::controls {

class CommonDialog : public Control {
 public:
  CommonDialog(Form& form, const ControlDesign& design) : Control(form, Kind::CommonDialog, design.name, design.index) {
    applyDesign(design);
  }
};

}  // namespace platform::controls
