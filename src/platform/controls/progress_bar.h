// Progress bar: Value between Min (0) and Max (100). A Value outside the range, or a Min not
// below Max, raises 380 as the toolkit's bar does.
#pragma once

#include "platform/controls/control.h"
#include "platform/controls/form.h"

namespace platform::controls {

class ProgressBar : public Control {
 public:
  ProgressBar(Form& form, const ControlDesign& design)
      : Control(form, Kind::ProgressBar, design.name, design.index) {
    applyDesign(design);
  }

  float min() const { return min_; }
  float max() const { return max_; }
  float value() const { return value_; }
  // A new range keeps Value inside it.
  void setMin(float min);
  void setMax(float max);
  void setValue(float value);

 private:
  void setRange(float min, float max);

  float min_ = 0;
  float max_ = 100;
  float value_ = 0;
};

}  // namespace platform::controls
