// Long work on the loop's thread (a run of calls into MapInfo) keeps the windows drawn: while
// it calls keepDisplayCurrent, Qt paints at a steady pace; a click that arrives meanwhile, the
// loop's timer ticks and its posted events wait until the work is over, then run in order.
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>

#include "display_fixture.h"
#include "platform/controls/timer.h"

namespace platform::qt::testing_support {
namespace {

using namespace platform::controls;

// Counts the paint events of every widget.
class PaintCounter : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
};

FormDesign workForm() {
  FormDesign d;
  d.name = "Work";
  d.caption = "Work";
  d.border = BorderStyle::FixedDialog;
  d.left = 1500, d.top = 1500, d.width = 4500, d.height = 3000;
  d.controls.push_back(
      ControlDesign{Kind::CommandButton, "Go", -1, "", 600, 600, 1200, 450}.withCaption("Go"));
  d.controls.push_back(
      ControlDesign{Kind::Timer, "Timer1"}.with("Interval", 20).with("Enabled", false));
  return d;
}

using LongWorkTest = DisplayTest;

TEST_F(LongWorkTest, PaintsAtASteadyPaceAndHoldsInputUntilTheWorkEnds) {
  Form& form = makeForm(workForm());
  record(form, "Go_Click");
  form.on("Timer1_Timer", [&] { events.push_back("tick"); });
  form.load();
  form.show();
  QCoreApplication::processEvents();
  QWidget* button = widgetOf(form.control<CommandButton>("Go"));
  ASSERT_NE(button, nullptr);

  PaintCounter counter;
  qApp->installEventFilter(&counter);
  form.control<Timer>("Timer1").setEnabled(true);
  eventLoop().post("callback", [&] { events.push_back("posted"); });
  // The user clicks the button 100 ms into the work, as the window system delivers it.
  QTimer::singleShot(100, [&] { clickAt(button, QPoint(10, 10)); });

  // The work: 400 ms of steps, each changing what the window shows.
  QElapsedTimer clock;
  clock.start();
  int steps = 0;
  while (clock.elapsed() < 400) {
    button->update();
    eventLoop().keepDisplayCurrent();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ++steps;
  }
  const int paintsDuring = counter.paints;
  const Events during = events;

  // About every 100 ms: not at every step, and more than once.
  EXPECT_GE(paintsDuring, 3) << steps << " steps";
  EXPECT_LE(paintsDuring, 20) << steps << " steps";
  EXPECT_TRUE(during.empty()) << during.front();

  // Once the work is over the loop hands on what waited.
  QElapsedTimer after;
  after.start();
  while (after.elapsed() < 200) eventLoop().doEvents();
  qApp->removeEventFilter(&counter);
  form.control<Timer>("Timer1").setEnabled(false);
  ASSERT_FALSE(events.empty());
  EXPECT_NE(std::find(events.begin(), events.end(), "Go_Click"), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "posted"), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "tick"), events.end());
}

// A line that must show at once is drawn at the next step, whatever the pace.
TEST_F(LongWorkTest, ALineThatMustShowIsDrawnAtOnce) {
  Form& form = makeForm(workForm());
  form.load();
  form.show();
  QCoreApplication::processEvents();
  QWidget* button = widgetOf(form.control<CommandButton>("Go"));
  PaintCounter counter;
  qApp->installEventFilter(&counter);
  eventLoop().keepDisplayCurrent();  // a drawing pass now: the pace starts again
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  button->update();
  eventLoop().keepDisplayCurrent();
  const int paced = counter.paints;
  eventLoop().keepDisplayCurrent(true);
  qApp->removeEventFilter(&counter);
  EXPECT_EQ(paced, 0);
  EXPECT_GE(counter.paints, 1);
}

}  // namespace
}  // namespace platform::qt::testing_support
