// The flexible grid model (to be built).
#pragma once

#include "platform/controls/control.h"
#include "platform/controls/form.h"

namespace platform::controls {

class FlexGrid : public Control {
 public:
  FlexGrid(Form& form, const ControlDesign& design) : Control(form, Kind::FlexGrid, design.name, design.index) {
    applyDesign(design);
  }
};

}  // namespace platform::controls
