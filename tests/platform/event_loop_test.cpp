// The headless event loop: posted events wait for the next dispatch, timers tick on the
// virtual clock without re-entry, overdue ticks merge, and a modal wait with nothing left to
// run fails loudly.
#include "platform/controls/headless_loop.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace platform {
namespace {

class HeadlessLoopTest : public testing::Test {
 protected:
  void SetUp() override { loop.reset(); }
  void TearDown() override { loop.reset(); }
  HeadlessLoop& loop = headlessLoop();
  std::vector<std::string> seen;
};

TEST_F(HeadlessLoopTest, PostedEventsRunOnlyAtTheNextDispatch) {
  loop.post("callback", [&] { seen.push_back("callback"); });
  EXPECT_TRUE(seen.empty());
  loop.doEvents();
  EXPECT_EQ(seen, (std::vector<std::string>{"callback"}));
}

TEST_F(HeadlessLoopTest, DoEventsRunsOnlyWhatWasPendingWhenCalled) {
  loop.post("first", [&] {
    seen.push_back("first");
    loop.post("second", [&] { seen.push_back("second"); });
  });
  loop.doEvents();
  EXPECT_EQ(seen, (std::vector<std::string>{"first"}));
  loop.doEvents();
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
}

TEST_F(HeadlessLoopTest, TimersTickInTimeOrderWhileTheClockMoves) {
  const TimerId slow = loop.addTimer("slow", [&] { seen.push_back("slow@" + std::to_string(loop.nowMs())); });
  const TimerId fast = loop.addTimer("fast", [&] { seen.push_back("fast@" + std::to_string(loop.nowMs())); });
  loop.setTimer(slow, true, 1000);
  loop.setTimer(fast, true, 400);
  loop.waitMs(1000);
  EXPECT_EQ(seen, (std::vector<std::string>{"fast@400", "fast@800", "slow@1000"}));
  EXPECT_EQ(loop.nowMs(), 1000);
}

TEST_F(HeadlessLoopTest, EnablingOrChangingTheIntervalRestartsTheCountdown) {
  const TimerId t = loop.addTimer("t", [&] { seen.push_back(std::to_string(loop.nowMs())); });
  loop.setTimer(t, true, 100);
  loop.waitMs(50);
  loop.setTimer(t, true, 1000);  // a new interval: counts from now
  loop.waitMs(900);
  EXPECT_TRUE(seen.empty());
  loop.waitMs(100);
  EXPECT_EQ(seen, (std::vector<std::string>{"1050"}));
  loop.setTimer(t, false, 1000);
  loop.waitMs(5000);
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(HeadlessLoopTest, ATickNeverReentersItsOwnHandlerAndOverdueTicksMerge) {
  int depth = 0, ticks = 0, maxDepth = 0;
  const TimerId t = loop.addTimer("t", [&] {
    ++ticks;
    maxDepth = std::max(maxDepth, ++depth);
    if (ticks == 1) loop.waitMs(350);  // a nested wait inside the handler
    --depth;
  });
  loop.setTimer(t, true, 100);
  loop.waitMs(100);  // first tick at 100, nested wait to 450
  EXPECT_EQ(maxDepth, 1);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(loop.nowMs(), 450);
  loop.waitMs(50);  // the ticks due at 200..400 merge into one, at 450
  EXPECT_EQ(ticks, 2);
  loop.waitMs(100);  // then every 100 ms again
  EXPECT_EQ(ticks, 3);
}

TEST_F(HeadlessLoopTest, ATimerMayRemoveItselfInItsTick) {
  TimerId t = 0;
  t = loop.addTimer("once", [&] {
    seen.push_back("tick");
    loop.removeTimer(t);
  });
  loop.setTimer(t, true, 10);
  loop.waitMs(100);
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(HeadlessLoopTest, ModalWaitRunsPostedThenTimersThenUserActions) {
  bool closed = false;
  const TimerId t = loop.addTimer("t", [&] { seen.push_back("tick"); });
  loop.setTimer(t, true, 100);
  loop.enqueueAction("user waits", [&] { seen.push_back("wait"); loop.waitMs(100); });
  loop.enqueueAction("user closes", [&] { seen.push_back("close"); closed = true; });
  loop.post("callback", [&] { seen.push_back("callback"); });
  loop.runModal([&] { return closed; }, "the test window");
  EXPECT_EQ(seen, (std::vector<std::string>{"callback", "wait", "tick", "close"}));
  EXPECT_EQ(loop.record().front(), "posted: callback");
}

TEST_F(HeadlessLoopTest, ALongRunKeepsTheLastDispatchedEvents) {
  const size_t events = 2 * HeadlessLoop::kRecordKept + 3;
  for (size_t k = 1; k <= events; ++k) {
    loop.post("event " + std::to_string(k), [] {});
    loop.doEvents();
  }
  EXPECT_GE(loop.record().size(), HeadlessLoop::kRecordKept);
  EXPECT_LE(loop.record().size(), 2 * HeadlessLoop::kRecordKept);
  EXPECT_EQ(loop.record().back(), "posted: event " + std::to_string(events));
  EXPECT_EQ(loop.record()[loop.record().size() - 2],
            "posted: event " + std::to_string(events - 1));
}

TEST_F(HeadlessLoopTest, ModalWaitWithNothingLeftFailsNamingTheWaiter) {
  try {
    loop.runModal([] { return false; }, "the window EditCell");
    FAIL() << "the wait returned";
  } catch (const ModalWaitFailure& e) {
    EXPECT_NE(std::string(e.what()).find("EditCell"), std::string::npos);
  }
}

TEST_F(HeadlessLoopTest, ClockDoesNotMoveWithoutAWait) {
  const TimerId t = loop.addTimer("t", [&] { seen.push_back("tick"); });
  loop.setTimer(t, true, 1);
  loop.doEvents();
  loop.runActions();
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(loop.nowMs(), 0);
}

// A pause longer than the clock can count leaves the clock at its end; a timer whose next tick
// would fall past the end never ticks again, and the waits after it still return.
TEST_F(HeadlessLoopTest, AWaitPastTheClocksEndLeavesItThere) {
  constexpr int64_t kEnd = std::numeric_limits<int64_t>::max();
  const TimerId t = loop.addTimer("t", [&] { seen.push_back(std::to_string(loop.nowMs())); });
  loop.setTimer(t, true, 100);
  loop.waitMs(100);
  loop.setTimer(t, false, 100);
  loop.waitMs(kEnd);
  EXPECT_EQ(loop.nowMs(), kEnd);
  loop.waitMs(kEnd);
  EXPECT_EQ(loop.nowMs(), kEnd);
  loop.setTimer(t, true, 100);
  loop.waitMs(1000);
  EXPECT_EQ(seen, (std::vector<std::string>{"100"}));
  EXPECT_EQ(loop.nowMs(), kEnd);
}

}  // namespace
}  // namespace platform
