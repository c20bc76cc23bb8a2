// Rich-text box (to be built).
#pragma once

#include "platform/controls/control.h"
#include "platform/controls/form.h"

namespace platform::controls {

class RichTextBox : public Control {
 public:
  RichTextBox(Form& form, const ControlDesign& design) : Control(form, Kind::RichTextBox, design.name, design.index) {
    applyDesign(design);
  }
};

}  // namespace platform::controls
