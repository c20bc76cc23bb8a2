// The Qt event loop: posted events run from the loop, never inside the posting call; a modal
// show waits in a nested QEventLoop until the form is hidden (by a QTimer, by a Timer
// control's tick); a timer's tick never re-enters its own handler; an error thrown by model
// code under a nested loop ends that loop and comes out of the call that opened it.
#include <QTimer>

#include "display_fixture.h"
#include "platform/automation/error.h"
#include "platform/controls/timer.h"

namespace platform::qt::testing_support {
namespace {

using namespace platform::controls;

FormDesign modalForm() {
  FormDesign d;
  d.name = "EditCell";
  d.border = BorderStyle::None;
  d.left = 3000, d.top = 3000, d.width = 3000, d.height = 600;
  d.controls.push_back(
      ControlDesign{Kind::Timer, "Timer1"}.with("Interval", 10).with("Enabled", false));
  return d;
}

using LoopTest = DisplayTest;

TEST_F(LoopTest, DisplayInstallsTheQtLoop) {
  EXPECT_EQ(&eventLoop(), &display().loop());
}

TEST_F(LoopTest, PostedEventRunsFromTheLoopNotInsideThePost) {
  EventLoop& loop = eventLoop();
  loop.post("first", [&] {
    events.push_back("first");
    loop.post("second", [&] { events.push_back("second"); });
  });
  EXPECT_TRUE(events.empty());
  loop.doEvents();
  // What a posted event posts waits for the next dispatch.
  EXPECT_EQ(events, (Events{"first"}));
  loop.doEvents();
  EXPECT_EQ(events, (Events{"first", "second"}));
}

TEST_F(LoopTest, ModalShowReturnsOnceATimerHidesTheForm) {
  Form& form = makeForm(modalForm());
  form.on("Form_Load", [&] { events.push_back("load"); });
  eventLoop().post("callback", [&] { events.push_back("posted while modal"); });
  QTimer::singleShot(30, [&] {
    EXPECT_TRUE(form.isModal());
    EXPECT_TRUE(windowOf(form)->isVisible());
    form.hide();
  });
  form.show(true);
  events.push_back("after show");
  EXPECT_EQ(events, (Events{"load", "posted while modal", "after show"}));
  EXPECT_FALSE(form.visible());
  EXPECT_FALSE(windowOf(form)->isVisible());
}

TEST_F(LoopTest, TimerControlTicksInsideTheModalLoopWithoutReentry) {
  Form& form = makeForm(modalForm());
  int ticks = 0;
  bool inside = false, reentered = false;
  form.on("Timer1_Timer", [&] {
    reentered = reentered || inside;
    inside = true;
    ++ticks;
    eventLoop().waitMs(25);  // longer than the interval: due ticks wait and merge
    inside = false;
    if (ticks == 3) form.hide();
  });
  form.load();
  form.control<Timer>("Timer1").setEnabled(true);
  form.show(true);
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(reentered);
}

TEST_F(LoopTest, UnloadFromInsideTheModalLoopEndsIt) {
  Form& form = makeForm(modalForm());
  eventLoop().post("unload", [&] { form.unload(); });
  form.show(true);
  EXPECT_FALSE(form.loaded());
  EXPECT_EQ(windowOf(form), nullptr);
}

TEST_F(LoopTest, ErrorInAPostedEventEndsTheModalWaitAndPropagates) {
  Form& form = makeForm(modalForm());
  eventLoop().post("failing callback", [] { throw Error(err::kInvalidProcedureCall, "boom"); });
  try {
    form.show(true);
    FAIL() << "the error did not come out of the modal show";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::kInvalidProcedureCall);
  }
  EXPECT_FALSE(form.isModal());
}

TEST_F(LoopTest, WaitRunsTheLoopForTheTimeGiven) {
  EventLoop& loop = eventLoop();
  const int64_t start = loop.nowMs();
  bool ran = false;
  loop.post("during the wait", [&] { ran = true; });
  loop.waitMs(40);
  EXPECT_TRUE(ran);
  EXPECT_GE(loop.nowMs() - start, 40);
}

}  // namespace
}  // namespace platform::qt::testing_support
