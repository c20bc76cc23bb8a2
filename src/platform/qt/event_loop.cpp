// The Qt event loop: nested loops, posted events, timers and the guard around model code.
#include "platform/qt/event_loop.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace platform::qt {
namespace {

struct Frame {
  std::function<void()> quit;
  std::function<bool()> done;  // empty: the loop ends on its own
};

// The nested loops running, innermost last.
std::vector<Frame>& frames() {
  static std::vector<Frame> stack;
  return stack;
}

// keepDisplayCurrent is letting Qt draw: input, the loop's ticks and posted events wait.
bool drawing = false;

// Input the bridge held while Qt drew during long work, for its target once the work is over.
struct HeldInput {
  QPointer<QObject> target;
  std::unique_ptr<QEvent> event;
};
std::vector<HeldInput>& heldInput() {
  static std::vector<HeldInput> held;
  return held;
}

// Hands the held input on in its order, unless Qt is still drawing during the work (then the
// next pass queues this again).
void releaseHeldInput() {
  if (drawing) return;
  std::vector<HeldInput> held;
  held.swap(heldInput());
  for (HeldInput& h : held)
    if (h.target) QCoreApplication::sendEvent(h.target, h.event.get());
}

std::exception_ptr& pending() {
  static std::exception_ptr error;
  return error;
}

// Keeps a nested loop on the stack while it runs.
class FrameScope {
 public:
  FrameScope(std::function<void()> quit, std::function<bool()> done) {
    frames().push_back({std::move(quit), std::move(done)});
    depth_ = frames().size();
  }
  ~FrameScope() { frames().resize(depth_ - 1); }
  FrameScope(const FrameScope&) = delete;
  FrameScope& operator=(const FrameScope&) = delete;

 private:
  size_t depth_;
};

}  // namespace

QtEventLoop::Nested::Nested(std::function<void()> quit, std::function<bool()> done) {
  frames().push_back({std::move(quit), std::move(done)});
}

QtEventLoop::Nested::~Nested() {
  frames().pop_back();
}

QtEventLoop::QtEventLoop() : context_(std::make_unique<QObject>()) {
  clock_.start();
}

QtEventLoop::~QtEventLoop() {
  for (auto& [id, t] : timers_) delete t.qtimer;
  timers_.clear();
}

void QtEventLoop::guard(const std::function<void()>& code) {
  try {
    code();
  } catch (...) {
    if (!pending()) pending() = std::current_exception();
    if (!frames().empty()) {
      frames().back().quit();
    } else {
      // No loop of the program runs to carry the error on: report it here.
      try {
        rethrowPending();
      } catch (const std::exception& e) {
        std::fprintf(stderr, "tessaly: unhandled error in an event: %s\n", e.what());
      } catch (...) {
        std::fprintf(stderr, "tessaly: unhandled error in an event\n");
      }
    }
  }
  checkLoops();
}

void QtEventLoop::rethrowPending() {
  if (std::exception_ptr e = std::exchange(pending(), nullptr)) std::rethrow_exception(e);
}

void QtEventLoop::checkLoops() {
  // A copy: quitting changes nothing on the stack, but done() runs model code.
  const std::vector<Frame> running = frames();
  for (const Frame& f : running)
    if (f.done && f.done()) f.quit();
}

void QtEventLoop::runModal(const std::function<bool()>& done, std::string_view) {
  if (done()) return;
  QEventLoop loop;
  FrameScope scope([&loop] { loop.quit(); }, done);
  // A catch-all for changes made outside guard(): look again whenever Qt is about to wait.
  QMetaObject::Connection idle;
  if (auto* dispatcher = QAbstractEventDispatcher::instance())
    idle = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &loop,
                            [&loop, &done] {
                              if (done()) loop.quit();
                            });
  loop.exec();
  QObject::disconnect(idle);
  rethrowPending();
}

void QtEventLoop::post(std::string description, std::function<void()> event) {
  posted_.push_back({std::move(description), std::move(event)});
  QMetaObject::invokeMethod(
      context_.get(), [this] { runPosted(); }, Qt::QueuedConnection);
}

void QtEventLoop::runPosted() {
  if (drawing) {
    ++heldPosted_;
    return;
  }
  if (posted_.empty()) return;
  Posted item = std::move(posted_.front());
  posted_.pop_front();
  guard(item.run);
}

void QtEventLoop::doEvents() {
  // Qt dispatches what is pending now; what these handlers post waits for the next dispatch.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  rethrowPending();
}

void QtEventLoop::waitMs(int64_t ms) {
  if (ms <= 0) {
    doEvents();
    return;
  }
  QEventLoop loop;
  QTimer end;
  end.setSingleShot(true);
  end.setTimerType(Qt::PreciseTimer);
  QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
  end.start(static_cast<int>(std::min<int64_t>(ms, std::numeric_limits<int32_t>::max())));
  FrameScope scope([&loop] { loop.quit(); }, {});
  loop.exec();
  rethrowPending();
}

int64_t QtEventLoop::nowMs() const {
  return clock_.elapsed();
}

bool QtEventLoop::drawingDuringWork() {
  return drawing;
}

void QtEventLoop::holdInput(QObject* target, QEvent* event) {
  heldInput().push_back({target, std::unique_ptr<QEvent>(event->clone())});
}

bool QtEventLoop::deferDuringWork(QObject* context, std::function<void()> later) {
  if (!drawing) return false;
  QMetaObject::invokeMethod(
      context,
      [context, later = std::move(later)] {
        // Still at work: wait for the next turn.
        if (!deferDuringWork(context, later)) later();
      },
      Qt::QueuedConnection);
  return true;
}

void QtEventLoop::keepDisplayCurrent(bool now) {
  if (drawing) return;
  // A line the user must see goes out at once, at most one frame after the last drawing.
  const int64_t pace = now ? kPaintPaceMs / 6 : kPaintPaceMs;
  const int64_t at = clock_.elapsed();
  if (at - lastDrawn_ < pace) return;
  lastDrawn_ = at;
  drawing = true;
  // Qt keeps the window system's input for a later dispatch; paint and expose events, and
  // the windows' own polls, run now.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                  QEventLoop::ExcludeSocketNotifiers);
  drawing = false;
  requeueHeld();
}

void QtEventLoop::requeueHeld() {
  for (; heldPosted_ > 0; --heldPosted_)
    QMetaObject::invokeMethod(
        context_.get(), [this] { runPosted(); }, Qt::QueuedConnection);
  for (auto& [id, t] : timers_) {
    if (!t.missed || t.running) continue;
    t.missed = false;
    if (t.enabled && t.interval > 0) t.qtimer->start(0);
  }
  if (!heldInput().empty())
    QMetaObject::invokeMethod(
        context_.get(), [] { releaseHeldInput(); }, Qt::QueuedConnection);
}

TimerId QtEventLoop::addTimer(std::string name, std::function<void()> tick) {
  const TimerId id = nextTimer_++;
  auto* qtimer = new QTimer(context_.get());
  QObject::connect(qtimer, &QTimer::timeout, context_.get(), [this, id] { fire(id); });
  timers_[id] = Timer{std::move(name), std::move(tick), qtimer};
  return id;
}

void QtEventLoop::setTimer(TimerId id, bool enabled, int32_t intervalMs) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  Timer& t = it->second;
  const int32_t interval = std::clamp(intervalMs, 0, 65535);
  const bool restart = enabled && (!t.enabled || t.interval != interval);
  t.enabled = enabled;
  t.interval = interval;
  if (!enabled || interval == 0) {
    t.qtimer->stop();
    t.missed = false;
  } else if (restart || !t.qtimer->isActive()) {
    t.qtimer->start(interval);
  }
}

void QtEventLoop::removeTimer(TimerId id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  QTimer* qtimer = it->second.qtimer;
  qtimer->stop();
  // Removed from inside its own tick: the QTimer is still emitting.
  if (it->second.running)
    qtimer->deleteLater();
  else
    delete qtimer;
  timers_.erase(it);
}

void QtEventLoop::fire(TimerId id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  Timer& t = it->second;
  if (t.running || drawing) {
    t.missed = true;
    return;
  }
  if (t.qtimer->interval() != t.interval) t.qtimer->start(t.interval);  // after a catch-up tick
  t.running = true;
  auto tick = t.tick;  // the handler may remove or reset its own timer
  guard(tick);
  it = timers_.find(id);
  if (it == timers_.end()) return;
  Timer& after = it->second;
  after.running = false;
  // Ticks that fell due while the handler ran merge into one, raised at once.
  if (after.missed && after.enabled && after.interval > 0) after.qtimer->start(0);
  after.missed = false;
}

}  // namespace platform::qt
