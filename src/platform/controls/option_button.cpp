// Option button: values within a group, the user's click and the graphical style.
#include "platform/controls/option_button.h"

namespace platform::controls {

OptionButton::OptionButton(Form& form, const ControlDesign& design)
    : Control(form, Kind::OptionButton, design.name, design.index), caption_(design.caption) {
  applyDesign(design);
  if (auto it = design.props.find("Value"); it != design.props.end()) value_ = it->second.toBool();
  if (auto it = design.props.find("Style"); it != design.props.end())
    graphical_ = it->second.toInteger() == 1;
}

// The group is the other option buttons in the same container; before the form is loaded there is
// none, so select() then sets only this button.
std::vector<OptionButton*> OptionButton::others() const {
  std::vector<OptionButton*> out;
  if (!form().loaded()) return out;
  for (Control* c : form().childrenOf(container()))
    if (c != this && c->kind() == Kind::OptionButton) out.push_back(static_cast<OptionButton*>(c));
  return out;
}

// Sets the value without raising Click or touching the group, and notifies "Value" only on a
// change.
void OptionButton::store(bool value) {
  if (value == value_) return;
  value_ = value;
  changed("Value");
}

// The others are cleared first, so when this button's "Value" notice arrives, no other button in
// the group is still true.
void OptionButton::select() {
  for (OptionButton* other : others()) other->store(false);
  store(true);
}

// False only clears this button; true on a button already set does nothing and raises no Click;
// otherwise it selects and raises Click as the user's click does.
void OptionButton::setValue(bool value) {
  if (!value) {
    store(false);
    return;
  }
  if (value_) return;
  select();
  raiseEvent("Click");
}

void OptionButton::setCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  changed("Caption");
}

void OptionButton::setPicture(Picture picture) {
  picture_ = std::move(picture);
  changed("Picture");
}

// MouseUp comes before Click; only a left release that does not end a double click selects the
// button.
void OptionButton::onMouseUp(int16_t button, int16_t shift, int32_t x, int32_t y,
                             bool endsDoubleClick) {
  raiseEvent("MouseUp", {Variant(button), Variant(shift), Variant(float(x)), Variant(float(y))});
  if (button != kLeftButton || endsDoubleClick) return;
  select();
  raiseEvent("Click");
}

}  // namespace platform::controls
