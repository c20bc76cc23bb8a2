// Label (to be built).
#pragma once

#include "platform/controls/control.h"
#include "platform/controls/form.h"

namespace platform::controls {

class Label : public Control {
 public:
  Label(Form& form, const ControlDesign& design) : Control(form, Kind::Label, design.name, design.index) {
    applyDesign(design);
  }
};

}  // namespace platform::controls
