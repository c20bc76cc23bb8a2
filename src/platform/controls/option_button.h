// Option button (plain or graphical): Value, Caption, Picture; Click, DblClick, KeyPress.
// The option buttons directly inside one container (or the form) form a group: at most one
// of them is True. A user click selects the button, clears the rest of its group and raises
// Click even when it was already selected; a quick second press raises DblClick instead.
// Setting True from code when False clears the rest and raises Click; setting False from
// code raises nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/controls/control.h"
#include "platform/controls/form.h"
#include "platform/controls/picture.h"

namespace platform::controls {

class OptionButton : public Control {
 public:
  // Design values: the caption, "Value" and "Style" (1 graphical).
  OptionButton(Form& form, const ControlDesign& design);

  bool isWindowed() const override { return true; }

  bool value() const { return value_; }
  void setValue(bool value);

  const std::string& caption() const { return caption_; }
  void setCaption(std::string caption);

  bool graphical() const { return graphical_; }
  const Picture& picture() const { return picture_; }
  void setPicture(Picture picture);

  // The other option buttons of this one's group.
  std::vector<OptionButton*> others() const;

  void onMouseUp(int16_t button, int16_t shift, int32_t x, int32_t y,
                 bool endsDoubleClick) override;

 private:
  // Selects this button and clears the rest of the group, without events.
  void select();
  void store(bool value);

  bool value_ = false;
  std::string caption_;
  bool graphical_ = false;
  Picture picture_;
};

}  // namespace platform::controls
