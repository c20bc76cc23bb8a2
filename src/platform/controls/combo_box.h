// Combo box (to be built).
#pragma once

#include "platform/controls/control.h"
#include "platform/controls/form.h"

namespace platform::controls {

class ComboBox : public Control {
 public:
  ComboBox(Form& form, const ControlDesign& design) : Control(form, Kind::ComboBox, design.name, design.index) {
    applyDesign(design);
  }
};

}  // namespace platform::controls
