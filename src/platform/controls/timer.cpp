// Timer: registration with the event loop and the Timer event.
#include "platform/controls/timer.h"

#include "platform/automation/error.h"

namespace platform::controls {

// Design values are read after applyDesign, so a given Enabled replaces the common one, and
// Interval is stored as designed without the range check that setInterval makes.
Timer::Timer(Form& form, const ControlDesign& design)
    : Control(form, Kind::Timer, design.name, design.index) {
  applyDesign(design);
  if (auto it = design.props.find("Interval"); it != design.props.end())
    interval_ = it->second.toLong();
  if (auto it = design.props.find("Enabled"); it != design.props.end())
    Control::setEnabled(it->second.toBool());
  loop_ = &eventLoop();
  // The loop is remembered so removal goes to the loop that registered the timer; each tick raises
  // this control's Timer event.
  id_ = loop_->addTimer(name(), [this] { raiseEvent("Timer"); });
  sync();
}

Timer::~Timer() {
  detachWindow();
}

void Timer::setInterval(int32_t ms) {
  if (ms < 0 || ms > 65535) platform::raise(err::kInvalidPropertyValue);
  // An unchanged value returns early, so it neither restarts the countdown nor reports a change.
  if (ms == interval_) return;
  interval_ = ms;
  sync();
  changed("Interval");
}

void Timer::setEnabled(bool enabled) {
  Control::setEnabled(enabled);
  sync();
}

// The form unloads: no more ticks from this control.
void Timer::detachWindow() {
  if (id_) loop_->removeTimer(id_);
  // With id_ at 0, sync and a second detachWindow (the destructor calls it too) do nothing.
  id_ = 0;
  Control::detachWindow();
}

void Timer::sync() {
  if (id_) loop_->setTimer(id_, enabled(), interval_);
}

}  // namespace platform::controls
