// Check box: value, the user's click cycle, and the graphical style's pictures.
#include "platform/controls/check_box.h"

#include "platform/automation/error.h"

namespace platform::controls {

// Design values are applied first, then Value and Style override the defaults; Style makes the box
// graphical only when it equals 1.
CheckBox::CheckBox(Form& form, const ControlDesign& design)
    : Control(form, Kind::CheckBox, design.name, design.index), caption_(design.caption) {
  applyDesign(design);
  if (auto it = design.props.find("Value"); it != design.props.end())
    value_ = it->second.toInteger();
  if (auto it = design.props.find("Style"); it != design.props.end())
    graphical_ = it->second.toInteger() == 1;
}

void CheckBox::setValue(int16_t value) {
  // The range check comes before the equality test, so an out-of-range value raises even when the
  // value would otherwise stay the same.
  if (value < kUnchecked || value > kGrayed) platform::raise(err::kInvalidPropertyValue);
  if (value == value_) return;
  // value_ is stored and the change announced before Click, so a Click handler reads the new value
  // and may assign again, nesting another Click.
  value_ = value;
  changed("Value");
  raiseEvent("Click");
}

void CheckBox::setCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  changed("Caption");
}

void CheckBox::setPicture(Picture picture) {
  picture_ = std::move(picture);
  // Notifies even when the same picture is assigned again.
  changed("Picture");
}

void CheckBox::setDownPicture(Picture picture) {
  downPicture_ = std::move(picture);
  // DownPicture changes what shownPicture returns, so it reports a Picture change.
  changed("Picture");
}

const Picture& CheckBox::shownPicture() const {
  return value_ == kChecked && downPicture_ ? downPicture_ : picture_;
}

void CheckBox::onMouseUp(int16_t button, int16_t shift, int32_t x, int32_t y, bool) {
  raiseEvent("MouseUp", {Variant(button), Variant(shift), Variant(float(x)), Variant(float(y))});
  // MouseUp is raised for every button, with the coordinates as Single; only the left button
  // toggles.
  if (button != kLeftButton) return;
  // The user's click: 0 -> 1, 1 -> 0, 2 -> 0; the Click comes from setValue.
  setValue(value_ == kUnchecked ? kChecked : kUnchecked);
}

void CheckBox::onDblClick(int16_t shift, int32_t x, int32_t y) {
  // Handles the second press of a quick pair as a plain left-button press, in keeping with the box
  // having no DblClick.
  onMouseDown(kLeftButton, shift, x, y);
}

}  // namespace platform::controls
