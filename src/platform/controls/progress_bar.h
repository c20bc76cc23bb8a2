// The progress bar (to be built).
#pragma once

#include "platform/controls/control.h"
#include "platform/controls/form.h"

namespace platform::controls {

class ProgressBar : public Control {
 public:
  ProgressBar(Form& form, const ControlDesign& design) : Control(form, Kind::ProgressBar, design.name, design.index) {
    applyDesign(design);
  }
};

}  // namespace platform::controls
