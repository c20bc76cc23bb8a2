// Option button (to be built).
#pragma once

#include "platform/controls/control.h"
#include "platform/controls/form.h"

namespace platform::controls {

class OptionButton : public Control {
 public:
  OptionButton(Form& form, const ControlDesign& design) : Control(form, Kind::OptionButton, design.name, design.index) {
    applyDesign(design);
  }
};

}  // namespace platform::controls
