// The timer control (to be built).
#pragma once

#include "platform/controls/control.h"
#include "platform/controls/form.h"

namespace platform::controls {

class Timer : public Control {
 public:
  Timer(Form& form, const ControlDesign& design) : Control(form, Kind::Timer, design.name, design.index) {
    applyDesign(design);
  }
};

}  // namespace platform::controls
