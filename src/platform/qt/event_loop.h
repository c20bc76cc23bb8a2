// The Qt event loop behind platform::EventLoop: nested loops are QEventLoops, timers QTimers,
// and posted events are queued to the Qt loop, so they never run inside the posting call.
// Model code that Qt calls (input, ticks, posted events) runs under guard(): an exception it
// throws closes the innermost nested loop (modal show, wait, popup, box) and is thrown again
// from the call that opened that loop, as the headless loop lets it propagate.
#pragma once

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/event_loop.h"

namespace platform::qt {

class QtEventLoop : public EventLoop {
 public:
  QtEventLoop();  // a QCoreApplication must exist
  ~QtEventLoop() override;

  void runModal(const std::function<bool()>& done, std::string_view waiting) override;
  void post(std::string description, std::function<void()> event) override;
  void doEvents() override;
  void waitMs(int64_t ms) override;
  int64_t nowMs() const override;
  // Lets Qt draw (paint, expose and the windows' own polls) while long work runs; holds back
  // user input (Qt's own and what reaches the input bridge), the loop's timers and posted
  // events until the work is over.
  void keepDisplayCurrent(bool now = false) override;
  // The pace of the drawing during long work, milliseconds.
  static constexpr int64_t kPaintPaceMs = 100;
  // True while keepDisplayCurrent lets Qt draw: input that arrives then is held.
  static bool drawingDuringWork();
  // Keeps an input event for its target until the long work is over.
  static void holdInput(QObject* target, QEvent* event);
  // While Qt draws during long work, queues `later` for the context (it runs once the work is
  // over) and answers true: what the window system reports then (a window moved or sized)
  // reaches the models after the work, as input does.
  static bool deferDuringWork(QObject* context, std::function<void()> later);
  TimerId addTimer(std::string name, std::function<void()> tick) override;
  void setTimer(TimerId id, bool enabled, int32_t intervalMs) override;
  void removeTimer(TimerId id) override;

  // Runs model code on behalf of a Qt event (see the file comment), then ends every nested
  // loop whose wait is over.
  static void guard(const std::function<void()>& code);
  // Throws the exception guard() kept, if any.
  static void rethrowPending();
  // Ends the nested loops whose wait is over (a modal form hidden or unloaded).
  static void checkLoops();

  // A nested loop another part of the display runs (a popup menu's or a dialog's exec): quit
  // ends it when model code inside it failed.
  class Nested {
   public:
    explicit Nested(std::function<void()> quit, std::function<bool()> done = {});
    ~Nested();
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;
  };

 private:
  struct Posted {
    std::string description;
    std::function<void()> run;
  };
  struct Timer {
    std::string name;
    std::function<void()> tick;
    QTimer* qtimer = nullptr;
    bool enabled = false;
    int32_t interval = 0;
    bool running = false;  // the handler runs: no tick re-enters it
    bool missed = false;   // ticks fell due while it ran: one follows at once
  };

  void runPosted();
  void fire(TimerId id);
  // After a drawing pass: the held posted events and timer ticks, and the held input, are
  // queued again for when the long work is over.
  void requeueHeld();

  int64_t lastDrawn_ = -kPaintPaceMs;
  int heldPosted_ = 0;

  std::unique_ptr<QObject> context_;  // owns the QTimers and receives the posted calls
  QElapsedTimer clock_;
  std::deque<Posted> posted_;
  std::map<TimerId, Timer> timers_;
  TimerId nextTimer_ = 1;
};

}  // namespace platform::qt
