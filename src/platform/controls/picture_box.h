// Picture box (to be built).
#pragma once

#include "platform/controls/control.h"
#include "platform/controls/form.h"

namespace platform::controls {

class PictureBox : public Control {
 public:
  PictureBox(Form& form, const ControlDesign& design) : Control(form, Kind::PictureBox, design.name, design.index) {
    applyDesign(design);
  }
};

}  // namespace platform::controls
