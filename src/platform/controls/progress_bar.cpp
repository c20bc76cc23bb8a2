// Progress bar: range and value.
#include "platform/controls/progress_bar.h"

#include <algorithm>

#include "platform/automation/error.h"

namespace platform::controls {

// setMin and setMax both go through setRange, so each new bound is checked against the other
// before anything changes; for example setMin(150) while Max is 100 raises and keeps 0..100.
void ProgressBar::setMin(float min) {
  setRange(min, max_);
}
void ProgressBar::setMax(float max) {
  setRange(min_, max);
}

void ProgressBar::setRange(float min, float max) {
  if (!(min < max)) platform::raise(err::kInvalidPropertyValue);
  min_ = min, max_ = max;
  value_ = std::clamp(value_, min_, max_);
  changed("Range");
}

void ProgressBar::setValue(float value) {
  // The negated test also rejects NaN, which fails every comparison.
  if (!(value >= min_ && value <= max_)) platform::raise(err::kInvalidPropertyValue);
  if (value == value_) return;
  value_ = value;
  changed("Value");
}

}  // namespace platform::controls
