// Frame (to be built).
#pragma once

#include "platform/controls/control.h"
#include "platform/controls/form.h"

namespace platform::controls {

class Frame : public Control {
 public:
  Frame(Form& form, const ControlDesign& design) : Control(form, Kind::Frame, design.name, design.index) {
    applyDesign(design);
  }
};

}  // namespace platform::controls
