// Command button (to be built).
#pragma once

#include "platform/controls/control.h"
#include "platform/controls/form.h"

namespace platform::controls {

class CommandButton : public Control {
 public:
  CommandButton(Form& form, const ControlDesign& design) : Control(form, Kind::CommandButton, design.name, design.index) {
    applyDesign(design);
  }
};

}  // namespace platform::controls
