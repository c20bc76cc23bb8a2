// Text box (to be built).
#pragma once

#include "platform/controls/control.h"
#include "platform/controls/form.h"

namespace platform::controls {

class TextBox : public Control {
 public:
  TextBox(Form& form, const ControlDesign& design) : Control(form, Kind::TextBox, design.name, design.index) {
    applyDesign(design);
  }
};

}  // namespace platform::controls
