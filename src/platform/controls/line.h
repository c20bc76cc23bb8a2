// Line (to be built).
#pragma once

#include "platform/controls/control.h"
#include "platform/controls/form.h"

namespace platform::controls {

class Line : public Control {
 public:
  Line(Form& form, const ControlDesign& design) : Control(form, Kind::Line, design.name, design.index) {
    applyDesign(design);
  }
};

}  // namespace platform::controls
