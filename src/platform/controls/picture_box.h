// Picture box: a windowed container showing a picture at its top-left, unscaled. Its window
// handle can parent MapInfo's windows. Raises Click.
#pragma once

#include "platform/controls/control.h"
#include "platform/controls/form.h"
#include "platform/controls/picture.h"

namespace platform::controls {

class PictureBox : public Control {
 public:
  PictureBox(Form& form, const ControlDesign& design)
      : Control(form, Kind::PictureBox, design.name, design.index) {
    applyDesign(design);
  }

  bool isContainer() const override { return true; }
  bool isWindowed() const override { return true; }

  const Picture& picture() const { return picture_; }
  void setPicture(Picture picture) {
    picture_ = std::move(picture);
    changed("Picture");
  }
  // Repaints now.
  void refresh() { changed("Refresh"); }

 private:
  Picture picture_;
};

}  // namespace platform::controls
