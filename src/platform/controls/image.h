// Image (to be built).
#pragma once

#include "platform/controls/control.h"
#include "platform/controls/form.h"

namespace platform::controls {

class Image : public Control {
 public:
  Image(Form& form, const ControlDesign& design) : Control(form, Kind::Image, design.name, design.index) {
    applyDesign(design);
  }
};

}  // namespace platform::controls
