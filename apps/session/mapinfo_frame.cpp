// MapInfo's frame window: the record view with MapInfo's metrics, the frame drawing, the
// session's user actions and a poll that repaints after calls into the session.
#include "mapinfo_frame.h"

#include <QPainter>
#include <QString>
#include <QTimer>
#include <cstdint>

#include "platform/qt/record_window.h"
#include "standins/mapinfo/frame_draw.h"
#include "standins/mapinfo/session.h"

namespace {

namespace mi = standins::mapinfo;
namespace os = platform::os;

// How often the window looks for calls into the session, in milliseconds.
constexpr int kPollMs = 100;

// Every call, delivery and user action makes a transcript entry: its last sequence number
// tells whether anything happened since the last look.
uint64_t lastEntry(mi::Session& session) {
  return session.transcript().total();
}

}  // namespace

std::unique_ptr<QWidget> showMapInfoFrame(mi::Session& session) {
  const platform::qt::WindowChrome chrome{mi::kFrameBorder, mi::kCaptionHeight,
                                          mi::kStatusBarHeight};
  auto window = std::make_unique<platform::qt::RecordWindow>(
      session.frameHandle(), chrome,
      [&session](QPainter& painter, QSize size) { mi::drawFrameClient(session, painter, size); });
  window->setUserActions({[&session](const os::Rect& r) { session.userMoveFrame(r); },
                          [&session](os::WindowState s) { session.userSetFrameState(s); },
                          [&session](QPoint at) { mi::userPressClient(session, at); }});
  window->setStatusText([&session] { return QString::fromStdString(session.statusBarMessage()); });

  auto* poll = new QTimer(window.get());
  poll->setInterval(kPollMs);
  QObject::connect(poll, &QTimer::timeout, window.get(),
                   [w = window.get(), &session, seen = lastEntry(session)]() mutable {
                     const uint64_t now = lastEntry(session);
                     if (now == seen) return;
                     seen = now;
                     w->update();
                   });
  poll->start();
  // A line printed to the Message window is drawn at once, even in the middle of long work.
  session.setPrintListener([w = window.get()] { w->update(); });
  QObject::connect(window.get(), &QObject::destroyed,
                   [&session] { session.setPrintListener(nullptr); });
  return window;
}
