// Command button (plain or graphical): Caption, Picture and Click. Click comes from a left
// click or from Space or Enter typed while the button has the focus. The button has no
// DblClick: the second press of a quick pair is another press, so each click raises Click.
#pragma once

#include <string>

#include "platform/controls/control.h"
#include "platform/controls/form.h"
#include "platform/controls/picture.h"

namespace platform::controls {

class CommandButton : public Control {
 public:
  CommandButton(Form& form, const ControlDesign& design);

  bool isWindowed() const override { return true; }

  const std::string& caption() const { return caption_; }
  void setCaption(std::string caption);
  const Picture& picture() const { return picture_; }
  void setPicture(Picture picture);

  void onMouseUp(int16_t button, int16_t shift, int32_t x, int32_t y,
                 bool endsDoubleClick) override;
  void onDblClick(int16_t shift, int32_t x, int32_t y) override;
  void onKeyPress(int32_t& keyAscii) override;

 private:
  std::string caption_;
  Picture picture_;
};

}  // namespace platform::controls
