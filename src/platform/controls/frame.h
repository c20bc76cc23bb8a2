// Frame: a captionless container. Its children's coordinates are relative to it, and hiding
// or disabling it hides or disables them. It serves as the splitter (a manual drag source
// with MouseDown, MouseUp and DragOver from the Control base) and raises Click.
//
// Frames are windowless here: the program never asks for a frame's handle, so a windowed
// child inside a frame gets a window in the frame's own parent, offset by the frame.
#pragma once

#include "platform/controls/control.h"
#include "platform/controls/form.h"

namespace platform::controls {

class Frame : public Control {
 public:
  Frame(Form& form, const ControlDesign& design)
      : Control(form, Kind::Frame, design.name, design.index) {
    applyDesign(design);
  }

  bool isContainer() const override { return true; }
};

}  // namespace platform::controls
