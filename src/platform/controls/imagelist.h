// The image list (to be built).
#pragma once

#include "platform/controls/control.h"
#include "platform/controls/form.h"

namespace platform::controls {

class ImageList : public Control {
 public:
  ImageList(Form& form, const ControlDesign& design) : Control(form, Kind::ImageList, design.name, design.index) {
    applyDesign(design);
  }
};

}  // namespace platform::controls
