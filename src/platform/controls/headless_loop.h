// The headless event loop, for tests and scripts: a virtual clock that moves only when a
// script waits, a queue of scripted user actions, posted events and timers. Inside every
// modal wait it runs posted events first, then due ticks, then the next user action; a modal
// wait with nothing left to run fails loudly, naming what waits. Every dispatched event is
// recorded.
#pragma once

#include <deque>
#include <map>
#include <vector>

#include "platform/controls/event_loop.h"

namespace platform {

class HeadlessLoop : public EventLoop {
 public:
  void runModal(const std::function<bool()>& done, std::string_view waiting) override;
  void post(std::string description, std::function<void()> event) override;
  void doEvents() override;
  void waitMs(int64_t ms) override;
  int64_t nowMs() const override { return now_; }
  TimerId addTimer(std::string name, std::function<void()> tick) override;
  void setTimer(TimerId id, bool enabled, int32_t intervalMs) override;
  void removeTimer(TimerId id) override;

  // Queues a user action, run by a modal wait (or by runActions) in its turn.
  void enqueueAction(std::string description, std::function<void()> action);
  // Queues a pause of the user: the clock moves on by ms, firing due ticks in time order.
  void enqueueWait(int64_t ms);
  // Runs queued actions (and what they cause) until none is left outside a modal wait.
  void runActions();
  size_t pendingActions() const { return actions_.size(); }
  size_t pendingPosted() const { return posted_.size(); }

  // What was dispatched, in order: "action: ...", "posted: ...", "timer: ...". A long run
  // keeps its last kRecordKept entries or more (the oldest go kRecordKept at a time).
  static constexpr size_t kRecordKept = 10000;
  const std::vector<std::string>& record() const { return record_; }
  void clearRecord() { record_.clear(); }
  // Drops every queued action, posted event and timer, and sets the clock to 0.
  void reset();

 private:
  struct Timer {
    std::string name;
    std::function<void()> tick;
    bool enabled = false;
    int32_t interval = 0;
    int64_t due = 0;
    bool running = false;
  };
  struct Item {
    std::string description;
    std::function<void()> run;
  };

  void note(std::string line);
  bool dispatchPosted();
  bool dispatchDueTimer(int64_t until);
  bool dispatchOne();
  void fire(TimerId id);

  int64_t now_ = 0;
  TimerId nextTimer_ = 1;
  std::map<TimerId, Timer> timers_;
  std::deque<Item> posted_;
  std::deque<Item> actions_;
  std::vector<std::string> record_;
};

// The default loop, headless.
HeadlessLoop& headlessLoop();

}  // namespace platform
