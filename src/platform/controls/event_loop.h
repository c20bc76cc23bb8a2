// The event-loop contract: one thread, one queue. The loop dispatches user input, due timer
// ticks and posted events (MapInfo's callbacks, the button pad's runs, SendKeys keystrokes)
// one at a time. Modal shows, message boxes, popup menus and pick dialogs run nested loops
// that dispatch exactly the same kinds of events. Posted events never run inside the call
// that posted them; they wait for the next dispatch.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// Raised by the headless loop when a modal wait has nothing left to run: a script ended
// while a window or box was still waiting for the user. It is deliberately not a
// platform::Error, so the program's own error traps cannot swallow it.
class ModalWaitFailure : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

using TimerId = int32_t;

class EventLoop {
 public:
  virtual ~EventLoop() = default;

  // Runs a nested loop until done() answers true. `waiting` names what waits.
  virtual void runModal(const std::function<bool()>& done, std::string_view waiting) = 0;
  // Queues an event for the next dispatch.
  virtual void post(std::string description, std::function<void()> event) = 0;
  // Dispatches everything pending and due once, then returns.
  virtual void doEvents() = 0;
  // Runs the loop for ms milliseconds.
  virtual void waitMs(int64_t ms) = 0;
  // Milliseconds since the loop started (virtual time when headless).
  virtual int64_t nowMs() const = 0;
  // Long work on the loop's thread (a run of calls into the host) calls this between its
  // steps: a display draws what changed since (at a steady pace, about every 100 ms, or at
  // once with `now`, for a line the user must see) and runs nothing else meanwhile: no input,
  // timer tick or posted event, which all wait until the work is over. Headless: nothing.
  virtual void keepDisplayCurrent(bool /*now*/ = false) {}

  // Timers. A timer ticks every interval ms while enabled (interval 0 gives no ticks);
  // enabling it or changing the interval while enabled restarts the countdown. A tick is
  // never raised while the same timer's handler runs, and overdue ticks merge into one.
  virtual TimerId addTimer(std::string name, std::function<void()> tick) = 0;
  virtual void setTimer(TimerId id, bool enabled, int32_t intervalMs) = 0;
  virtual void removeTimer(TimerId id) = 0;
};

// The loop in use. Headless by default; the Qt display installs its own.
EventLoop& eventLoop();
void setEventLoop(EventLoop* loop);  // nullptr restores the default headless loop

}  // namespace platform
