// Image: a windowless holder of a picture. It does not stretch its picture: setting a
// picture sizes the control to it, 15 twips per pixel. No event of it is handled.
#pragma once

#include "platform/controls/control.h"
#include "platform/controls/form.h"
#include "platform/controls/picture.h"

namespace platform::controls {

class Image : public Control {
 public:
  Image(Form& form, const ControlDesign& design)
      : Control(form, Kind::Image, design.name, design.index) {
    applyDesign(design);
  }

  const Picture& picture() const { return picture_; }
  // A picture resizes the control to its pixel size; no picture keeps the size.
  void setPicture(Picture picture) {
    picture_ = std::move(picture);
    if (picture_)
      move(left(), top(), picture_->width * os::kTwipsPerPixel,
           picture_->height * os::kTwipsPerPixel);
    changed("Picture");
  }

 private:
  Picture picture_;
};

}  // namespace platform::controls
