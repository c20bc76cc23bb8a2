// A window-manager record shown as a real window: the window follows the record's place, size,
// state and visibility, not the window system's close request; what the person does (sizing,
// the caption's buttons, a double click on the caption) goes to the record through the user
// actions, whose observers hear it, and the record has the last word; a left press in the
// client area goes to the host at client pixels; the caption, the client painter and the status
// bar are drawn by the record and the metrics given.
#include <QPainter>
#include <memory>
#include <vector>

#include "display_fixture.h"
#include "platform/qt/record_window.h"
#include "platform/qt/screenshot.h"

namespace platform::qt::testing_support {
namespace {

const QColor kClientColour{0, 160, 0};
const QColor kFace{212, 208, 200};
// A 4-px border, a caption bar to 23 px, a 20-px status bar.
const WindowChrome kChrome{4, 23, 20};

class RecordWindowTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    os::WindowManager& wm = os::windowManager();
    handle_ = wm.create(os::WindowKind::HostWindow, "Host", {100, 50, 500, 350});
    wm.findMutable(handle_)->sizable = true;
    wm.setStatusBar(handle_, true);
    wm.setVisible(handle_, true);
    window_ = std::make_unique<RecordWindow>(handle_, kChrome, [this](QPainter& p, QSize size) {
      painted_.push_back(size);
      p.fillRect(QRect(QPoint(0, 0), size), kClientColour);
    });
    window_->setStatusText([] { return QString("Ready"); });
    observer_ = os::windowManager().addObserver([this](const os::WindowChange& c) {
      if (c.handle == handle_ && (c.moved || c.resized || c.stateChanged)) heard_.push_back(c);
    });
  }
  void TearDown() override {
    os::windowManager().removeObserver(observer_);
    window_.reset();
    DisplayTest::TearDown();
  }
  const os::WindowRecord& record() const { return *os::windowManager().find(handle_); }
  QColor pixel(QPoint p) const { return window_->grab().toImage().pixelColor(p); }

  os::HWND handle_ = 0;
  std::unique_ptr<RecordWindow> window_;
  std::vector<QSize> painted_;
  std::vector<os::WindowChange> heard_;
  int32_t observer_ = 0;
};

TEST_F(RecordWindowTest, WindowFollowsTheRecordsPlaceStateAndVisibility) {
  os::WindowManager& wm = os::windowManager();
  EXPECT_TRUE(window_->isVisible());
  EXPECT_EQ(window_->geometry(), QRect(100, 50, 400, 300));
  EXPECT_EQ(window_->windowTitle(), "Host");
  EXPECT_EQ(recordWindowOf(handle_), window_.get());

  wm.setRect(handle_, {200, 100, 800, 500});
  EXPECT_EQ(window_->geometry(), QRect(200, 100, 600, 400));
  wm.setState(handle_, os::WindowState::Minimised);
  EXPECT_TRUE(window_->isMinimized());
  wm.setState(handle_, os::WindowState::Normal);
  EXPECT_FALSE(window_->isMinimized());
  EXPECT_EQ(window_->geometry(), QRect(200, 100, 600, 400));
  wm.setState(handle_, os::WindowState::Maximised);
  EXPECT_EQ(window_->geometry(), QRect(0, 0, wm.screenWidth(), wm.screenHeight()));
  wm.setState(handle_, os::WindowState::Normal);
  EXPECT_EQ(window_->geometry(), QRect(200, 100, 600, 400));
  wm.setVisible(handle_, false);
  EXPECT_FALSE(window_->isVisible());
  wm.setVisible(handle_, true);
  EXPECT_TRUE(window_->isVisible());
  // None of that came back to the record as the person's doing.
  EXPECT_EQ(record().rect, (os::Rect{200, 100, 800, 500}));

  // The window system's close request changes nothing.
  EXPECT_FALSE(window_->close());
  EXPECT_TRUE(window_->isVisible());

  wm.destroy(handle_);
  EXPECT_FALSE(window_->isVisible());
}

TEST_F(RecordWindowTest, PersonSizingTheWindowChangesTheRecordAndItsObserversHearIt) {
  window_->setGeometry(120, 60, 500, 320);
  EXPECT_EQ(record().rect, (os::Rect{120, 60, 620, 380}));
  ASSERT_FALSE(heard_.empty());
  EXPECT_TRUE(heard_.back().resized);
  EXPECT_EQ(window_->geometry(), QRect(120, 60, 500, 320));
}

TEST_F(RecordWindowTest, CaptionButtonsAndDoubleClickGoThroughTheUserActions) {
  std::vector<os::WindowState> asked;
  std::vector<QPoint> pressed;
  window_->setUserActions({{},
                           [&](os::WindowState s) {
                             asked.push_back(s);
                             os::windowManager().setState(handle_, s);
                           },
                           [&](QPoint at) { pressed.push_back(at); }});
  // Where to press, found once the window has its size before the press.
  using Where = QPoint (*)(const RecordWindow&);
  struct Case {
    const char* what;
    bool doubleClick;
    Where at;
    os::WindowState before, after;
  };
  const Where minimise = [](const RecordWindow& w) { return w.minimiseButton().center(); };
  const Where maximise = [](const RecordWindow& w) { return w.maximiseButton().center(); };
  const Where caption = [](const RecordWindow&) { return QPoint(60, 12); };
  const Case cases[] = {
      {"minimise button", false, minimise, os::WindowState::Normal, os::WindowState::Minimised},
      {"maximise button", false, maximise, os::WindowState::Normal, os::WindowState::Maximised},
      {"restore button", false, maximise, os::WindowState::Maximised, os::WindowState::Normal},
      {"double click on the caption", true, caption, os::WindowState::Normal,
       os::WindowState::Maximised},
      {"double click while maximised", true, caption, os::WindowState::Maximised,
       os::WindowState::Normal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    os::windowManager().setState(handle_, c.before);
    asked.clear();
    const QPoint at = c.at(*window_);
    if (c.doubleClick)
      sendMouse(window_.get(), QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    else
      clickAt(window_.get(), at);
    EXPECT_EQ(asked, std::vector<os::WindowState>{c.after});
    EXPECT_EQ(record().state, c.after);
    EXPECT_EQ(window_->isMinimized(), c.after == os::WindowState::Minimised);
  }
  EXPECT_TRUE(pressed.empty());
  // A press in the client area leaves the state alone.
  os::windowManager().setState(handle_, os::WindowState::Normal);
  asked.clear();
  clickAt(window_.get(), {200, 150});
  EXPECT_TRUE(asked.empty());
}

TEST_F(RecordWindowTest, LeftPressInTheClientAreaGoesToTheHostAtClientPixels) {
  // The client area is (4, 23) to (395, 275); the status bar lies below it.
  struct Case {
    const char* what;
    QPoint at;
    Qt::MouseButton button;
    std::vector<QPoint> heard;
  };
  const Case cases[] = {
      {"the client's first pixel", {4, 23}, Qt::LeftButton, {{0, 0}}},
      {"the client's last pixel", {395, 275}, Qt::LeftButton, {{391, 252}}},
      {"inside", {200, 150}, Qt::LeftButton, {{196, 127}}},
      {"a right press", {200, 150}, Qt::RightButton, {}},
      {"the caption bar", {60, 12}, Qt::LeftButton, {}},
      {"the status bar", {200, 285}, Qt::LeftButton, {}},
      {"the left border", {2, 150}, Qt::LeftButton, {}},
  };
  std::vector<QPoint> heard;
  window_->setUserActions({{}, {}, [&](QPoint at) { heard.push_back(at); }});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    heard.clear();
    clickAt(window_.get(), c.at, c.button);
    EXPECT_EQ(heard, c.heard);
  }
  EXPECT_EQ(record().state, os::WindowState::Normal);
  EXPECT_EQ(record().rect, (os::Rect{100, 50, 500, 350}));
}

TEST_F(RecordWindowTest, RecordKeepsTheLastWordOverTheWindowsSize) {
  std::vector<os::Rect> asked;
  window_->setUserActions({[&](const os::Rect& r) { asked.push_back(r); }, {}, {}});
  window_->setGeometry(100, 50, 300, 200);
  EXPECT_EQ(asked, (std::vector<os::Rect>{{100, 50, 400, 250}}));
  // The host did not take it: the window shows the record's size again.
  EXPECT_EQ(record().rect, (os::Rect{100, 50, 500, 350}));
  EXPECT_EQ(window_->geometry(), QRect(100, 50, 400, 300));
}

TEST_F(RecordWindowTest, DrawsCaptionClientAndTheStatusBarTheRecordShows) {
  EXPECT_EQ(window_->clientRect(), QRect(4, 23, 392, 253));
  const QImage shown = window_->grab().toImage();
  ASSERT_FALSE(painted_.empty());
  EXPECT_EQ(painted_.back(), QSize(392, 253));
  EXPECT_NE(shown.pixelColor(20, 12), kFace);            // the caption bar
  EXPECT_EQ(shown.pixelColor(4, 23), kClientColour);     // the client's first pixel
  EXPECT_EQ(shown.pixelColor(395, 275), kClientColour);  // and its last
  EXPECT_EQ(shown.pixelColor(200, 277), kFace);          // the status bar below it
  bool text = false;                                     // "Ready" in the status bar
  for (int x = 4; x < 60; ++x)
    for (int y = 278; y < 294; ++y) text = text || shown.pixelColor(x, y).lightness() < 64;
  EXPECT_TRUE(text);

  os::windowManager().setStatusBar(handle_, false);
  EXPECT_EQ(window_->clientRect(), QRect(4, 23, 392, 273));
  EXPECT_EQ(pixel({200, 290}), kClientColour);
}

TEST_F(RecordWindowTest, ScreenshotOfShownWindowsTakesTheRecordWindow) {
  const QImage all = grabShownForms();
  ASSERT_EQ(all.size(), QSize(400, 300));
  EXPECT_EQ(all.pixelColor(200, 150), kClientColour);
  os::windowManager().setState(handle_, os::WindowState::Minimised);
  EXPECT_TRUE(grabShownForms().isNull());
}

}  // namespace
}  // namespace platform::qt::testing_support
