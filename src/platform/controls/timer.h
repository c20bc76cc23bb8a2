// Timer: a non-visual control that raises "<Name>_Timer" every Interval milliseconds while
// Enabled. The ticks come from the event loop in use; the timer is registered there while its
// form is loaded and removed when the form unloads or the control goes away.
#pragma once

#include "platform/controls/control.h"
#include "platform/controls/event_loop.h"
#include "platform/controls/form.h"

namespace platform::controls {

class Timer : public Control {
 public:
  // Design values: "Interval" (ms) and "Enabled" (overrides the common Enabled when given).
  Timer(Form& form, const ControlDesign& design);
  ~Timer() override;

  // Milliseconds between ticks, 0..65535 (380 outside); 0 gives no ticks. Changing it while
  // enabled restarts the countdown, as does enabling the timer.
  int32_t interval() const { return interval_; }
  void setInterval(int32_t ms);
  void setEnabled(bool enabled) override;

  void detachWindow() override;

 private:
  void sync();

  int32_t interval_ = 0;
  EventLoop* loop_ = nullptr;  // the loop holding the registration
  TimerId id_ = 0;             // 0 once removed
};

}  // namespace platform::controls
