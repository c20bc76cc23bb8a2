// Check box: Value 0 unchecked, 1 checked, 2 greyed; Caption; Click. A user click moves
// 0 to 1 and 1 or 2 to 0, then raises Click. Setting Value from code raises Click at once
// when the value changes (a Click handler may assign it again, nested); assigning the value
// the box holds raises nothing. The graphical style (Style 1) shows Picture, or DownPicture
// while checked. The box has no DblClick: each click of a quick pair is a click.
#pragma once

#include <cstdint>
#include <string>

#include "platform/controls/control.h"
#include "platform/controls/form.h"
#include "platform/controls/picture.h"

namespace platform::controls {

class CheckBox : public Control {
 public:
  static constexpr int16_t kUnchecked = 0, kChecked = 1, kGrayed = 2;

  // Design values: the caption, "Value" and "Style" (1 graphical).
  CheckBox(Form& form, const ControlDesign& design);

  bool isWindowed() const override { return true; }

  int16_t value() const { return value_; }
  // 0..2 (380 outside).
  void setValue(int16_t value);

  const std::string& caption() const { return caption_; }
  void setCaption(std::string caption);

  bool graphical() const { return graphical_; }
  const Picture& picture() const { return picture_; }
  void setPicture(Picture picture);
  const Picture& downPicture() const { return downPicture_; }
  void setDownPicture(Picture picture);
  // What a graphical box shows: DownPicture while checked (when it has one), else Picture.
  const Picture& shownPicture() const;

  void onMouseUp(int16_t button, int16_t shift, int32_t x, int32_t y,
                 bool endsDoubleClick) override;
  void onDblClick(int16_t shift, int32_t x, int32_t y) override;

 private:
  int16_t value_ = kUnchecked;
  std::string caption_;
  bool graphical_ = false;
  Picture picture_;
  Picture downPicture_;
};

}  // namespace platform::controls
