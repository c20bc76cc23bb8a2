// The headless loop and the loop accessor.
#include "platform/controls/headless_loop.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace platform {
namespace {
EventLoop* gLoop = nullptr;

// The clock's end: a pause that would pass it ends there, and a tick due past it never comes.
constexpr int64_t kEndOfClock = std::numeric_limits<int64_t>::max();

// The time `ms` (0 or more) after `at`, or the clock's end.
int64_t after(int64_t at, int64_t ms) { return ms >= kEndOfClock - at ? kEndOfClock : at + ms; }
}  // namespace

HeadlessLoop& headlessLoop() {
  static HeadlessLoop loop;
  return loop;
}

EventLoop& eventLoop() { return gLoop ? *gLoop : headlessLoop(); }
void setEventLoop(EventLoop* loop) { gLoop = loop; }

void HeadlessLoop::post(std::string description, std::function<void()> event) {
  posted_.push_back({std::move(description), std::move(event)});
}

void HeadlessLoop::enqueueAction(std::string description, std::function<void()> action) {
  actions_.push_back({std::move(description), std::move(action)});
}

void HeadlessLoop::enqueueWait(int64_t ms) {
  enqueueAction("wait " + std::to_string(ms), [this, ms] { waitMs(ms); });
}

void HeadlessLoop::note(std::string line) {
  if (record_.size() >= 2 * kRecordKept)
    record_.erase(record_.begin(), record_.begin() + static_cast<std::ptrdiff_t>(kRecordKept));
  record_.push_back(std::move(line));
}

bool HeadlessLoop::dispatchPosted() {
  if (posted_.empty()) return false;
  Item item = std::move(posted_.front());
  posted_.pop_front();
  note("posted: " + item.description);
  item.run();
  return true;
}

// Fires the earliest timer due at or before `until` (ties in creation order).
bool HeadlessLoop::dispatchDueTimer(int64_t until) {
  TimerId best = 0;
  int64_t bestDue = 0;
  for (auto& [id, t] : timers_) {
    if (!t.enabled || t.interval <= 0 || t.running || t.due > until || t.due == kEndOfClock)
      continue;
    if (best == 0 || t.due < bestDue) best = id, bestDue = t.due;
  }
  if (best == 0) return false;
  now_ = std::max(now_, bestDue);
  fire(best);
  return true;
}

void HeadlessLoop::fire(TimerId id) {
  auto it = timers_.find(id);
  Timer& t = it->second;
  const int64_t start = now_;
  t.running = true;
  note("timer: " + t.name);
  auto tick = t.tick;  // the handler may remove or reset its own timer
  try {
    tick();
  } catch (...) {
    if (auto again = timers_.find(id); again != timers_.end()) again->second.running = false;
    throw;
  }
  it = timers_.find(id);
  if (it == timers_.end()) return;
  it->second.running = false;
  // Ticks that fell due while the handler ran merge into one.
  if (it->second.due <= start) it->second.due = std::max(after(start, it->second.interval), now_);
}

bool HeadlessLoop::dispatchOne() {
  if (dispatchPosted()) return true;
  if (dispatchDueTimer(now_)) return true;
  if (actions_.empty()) return false;
  Item item = std::move(actions_.front());
  actions_.pop_front();
  note("action: " + item.description);
  item.run();
  return true;
}

void HeadlessLoop::runModal(const std::function<bool()>& done, std::string_view waiting) {
  while (!done()) {
    if (!dispatchOne())
      throw ModalWaitFailure("the script ended while " + std::string(waiting) +
                             " was waiting for the user");
  }
}

void HeadlessLoop::runActions() {
  while (dispatchOne()) {
  }
}

void HeadlessLoop::doEvents() {
  // Only what is pending now: events posted by these handlers wait for the next dispatch.
  for (size_t n = posted_.size(); n > 0 && dispatchPosted(); --n) {
  }
  while (dispatchDueTimer(now_)) {
  }
}

void HeadlessLoop::waitMs(int64_t ms) {
  const int64_t target = after(now_, std::max<int64_t>(ms, 0));
  for (;;) {
    if (dispatchPosted()) continue;
    if (dispatchDueTimer(target)) continue;
    break;
  }
  now_ = std::max(now_, target);
}

TimerId HeadlessLoop::addTimer(std::string name, std::function<void()> tick) {
  const TimerId id = nextTimer_++;
  timers_[id] = Timer{std::move(name), std::move(tick)};
  return id;
}

void HeadlessLoop::setTimer(TimerId id, bool enabled, int32_t intervalMs) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  Timer& t = it->second;
  const bool restart = enabled && (!t.enabled || t.interval != intervalMs);
  t.enabled = enabled;
  t.interval = std::clamp(intervalMs, 0, 65535);
  if (restart) t.due = after(now_, t.interval);
}

void HeadlessLoop::removeTimer(TimerId id) { timers_.erase(id); }

void HeadlessLoop::reset() {
  now_ = 0;
  timers_.clear();
  posted_.clear();
  actions_.clear();
  record_.clear();
}

}  // namespace platform
