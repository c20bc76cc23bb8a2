// Command button: caption, picture, and Click from the mouse and the keyboard.
#include "platform/controls/command_button.h"

namespace platform::controls {

CommandButton::CommandButton(Form& form, const ControlDesign& design)
    : Control(form, Kind::CommandButton, design.name, design.index), caption_(design.caption) {
  applyDesign(design);
}

void CommandButton::setCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  changed("Caption");
}

void CommandButton::setPicture(Picture picture) {
  picture_ = std::move(picture);
  changed("Picture");
}

void CommandButton::onMouseUp(int16_t button, int16_t shift, int32_t x, int32_t y, bool) {
  Control::onMouseUp(button, shift, x, y, false);
}

void CommandButton::onDblClick(int16_t shift, int32_t x, int32_t y) {
  onMouseDown(kLeftButton, shift, x, y);
}

// Keys reach the control that has the focus. A KeyPress handler that sets KeyAscii to 0
// swallows the key.
void CommandButton::onKeyPress(int32_t& keyAscii) {
  Control::onKeyPress(keyAscii);
  if (keyAscii == 32 || keyAscii == 13) raiseEvent("Click");
}

}  // namespace platform::controls
