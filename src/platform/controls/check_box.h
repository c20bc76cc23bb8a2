// Check box (to be built).
#pragma once

#include "platform/controls/control.h"
#include "platform/controls/form.h"

namespace platform::controls {

class CheckBox : public Control {
 public:
  CheckBox(Form& form, const ControlDesign& design) : Control(form, Kind::CheckBox, design.name, design.index) {
    applyDesign(design);
  }
};

}  // namespace platform::controls
