// Line: a windowless line from (X1, Y1) to (X2, Y2) in its container's twips, drawn in
// BorderColor (BGR, or a system colour &H800000nn). It has no events.
#pragma once

#include <cstdint>

#include "platform/controls/colors.h"
#include "platform/controls/control.h"
#include "platform/controls/form.h"

namespace platform::controls {

class Line : public Control {
 public:
  // Design values: "X1", "Y1", "X2", "Y2" and "BorderColor".
  Line(Form& form, const ControlDesign& design);

  int32_t x1() const { return x1_; }
  int32_t y1() const { return y1_; }
  int32_t x2() const { return x2_; }
  int32_t y2() const { return y2_; }
  void setX1(int32_t v) { setEnds(v, y1_, x2_, y2_); }
  void setY1(int32_t v) { setEnds(x1_, v, x2_, y2_); }
  void setX2(int32_t v) { setEnds(x1_, y1_, v, y2_); }
  void setY2(int32_t v) { setEnds(x1_, y1_, x2_, v); }
  void setEnds(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

  int32_t borderColor() const { return borderColor_; }
  void setBorderColor(int32_t color);

 private:
  int32_t x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
  int32_t borderColor_ = kSysWindowText;
};

}  // namespace platform::controls
