// The tree view model (to be built).
#pragma once

#include "platform/controls/control.h"
#include "platform/controls/form.h"

namespace platform::controls {

class TreeView : public Control {
 public:
  TreeView(Form& form, const ControlDesign& design) : Control(form, Kind::TreeView, design.name, design.index) {
    applyDesign(design);
  }
};

}  // namespace platform::controls
