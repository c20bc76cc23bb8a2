// Map control host (to be built).
#pragma once

#include "platform/controls/control.h"
#include "platform/controls/form.h"

namespace platform::controls {

class MapControl : public Control {
 public:
  MapControl(Form& form, const ControlDesign& design) : Control(form, Kind::MapControl, design.name, design.index) {
    applyDesign(design);
  }
};

}  // namespace platform::controls
