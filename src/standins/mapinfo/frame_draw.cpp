// Drawing the client area of MapInfo's frame: the bars' band, the document area and its
// document windows, and the Message window floating over them while it is open.
#include "standins/mapinfo/frame_draw.h"

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

#include <algorithm>
#include <vector>

#include "platform/os/window_manager.h"
#include "standins/mapinfo/session.h"
#include "standins/mapinfo/windows.h"

namespace standins::mapinfo {
namespace {

namespace os = platform::os;

const QColor kFace{212, 208, 200};
const QColor kHighlight{255, 255, 255};
const QColor kShadow{128, 128, 128};
const QColor kDarkShadow{64, 64, 64};
const QColor kWorkspace{128, 128, 128};  // the document area behind the windows
const QColor kActiveCaption{10, 36, 106}, kActiveCaptionEnd{166, 202, 240};
const QColor kInactiveCaption{128, 128, 128}, kInactiveCaptionEnd{192, 192, 192};
const QColor kInactiveCaptionText{212, 208, 200};

QRect toQRect(const os::Rect& r) {
  return QRect(r.left, r.top, r.width(), r.height());
}

const os::WindowRecord* documentArea(const Session& session) {
  return os::windowManager().find(session.documentAreaHandle());
}

// A document window inside MapInfo's document area and shown.
bool shownInArea(const Session& session, const DocumentWindow& w) {
  const os::WindowRecord* r = os::windowManager().find(w.handle);
  return r && r->visible && r->parent == session.documentAreaHandle();
}

// A raised edge around a rectangle: light above and left, dark below and right.
void raised(QPainter& p, const QRect& box) {
  p.setPen(kFace);
  p.drawLine(box.topLeft(), box.topRight());
  p.drawLine(box.topLeft(), box.bottomLeft());
  p.setPen(kDarkShadow);
  p.drawLine(box.bottomLeft(), box.bottomRight());
  p.drawLine(box.topRight(), box.bottomRight());
  const QRect in = box.adjusted(1, 1, -1, -1);
  p.setPen(kHighlight);
  p.drawLine(in.topLeft(), in.topRight());
  p.drawLine(in.topLeft(), in.bottomLeft());
  p.setPen(kShadow);
  p.drawLine(in.bottomLeft(), in.bottomRight());
  p.drawLine(in.topRight(), in.bottomRight());
}

void drawCaption(QPainter& p, const QRect& bar, const std::string& title, bool active) {
  QLinearGradient gradient(bar.topLeft(), bar.topRight());
  gradient.setColorAt(0, active ? kActiveCaption : kInactiveCaption);
  gradient.setColorAt(1, active ? kActiveCaptionEnd : kInactiveCaptionEnd);
  p.fillRect(bar, gradient);
  QFont font("Arial");
  font.setPixelSize(11);
  font.setBold(true);
  p.setFont(font);
  p.setPen(active ? QColor(Qt::white) : kInactiveCaptionText);
  p.drawText(bar.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             QString::fromStdString(title));
}

// The Message window's default size, and the least height of the document area it keeps
// above a window that covers the area from below (its caption and four lines).
constexpr int kMessageWidth = 420;
constexpr int kMessageHeight = 150;
constexpr int kMessageLeast = 80;

// The bottom (exclusive, client pixels) of the part of the document area that no window in
// front of MapInfo's frame covers from below: a window along the frame's bottom edge, as the
// docked layer window lies, hides the area's bottom.
int uncoveredBottom(const Session& session, const QRect& areaRect) {
  const os::WindowManager& wm = os::windowManager();
  const os::WindowRecord* frame = wm.find(session.frameHandle());
  if (!frame) return areaRect.bottom() + 1;
  // The client area's origin on the screen.
  const QPoint origin(frame->rect.left + kFrameBorder, frame->rect.top + kCaptionHeight);
  const QRect onScreen = areaRect.translated(origin);
  int bottom = onScreen.bottom() + 1;
  for (const os::HWND h : wm.zOrder()) {
    if (h == session.frameHandle()) break;  // behind it nothing covers
    const os::WindowRecord* r = wm.find(h);
    if (!r || !r->visible || r->state == os::WindowState::Minimised) continue;
    const QRect covering = toQRect(r->rect);
    if (!covering.intersects(onScreen) || covering.bottom() < onScreen.bottom()) continue;
    bottom = std::min(bottom, covering.top());
  }
  return bottom - origin.y();
}

// The open Message window over the document area: its caption and the last lines that fit.
void drawMessageWindow(Session& session, QPainter& painter, const QRect& areaRect) {
  const UtilityWindow* message = session.utility(kMessageWindow);
  if (!message || !message->open) return;
  const QRect outer = messageWindowPlace(session, areaRect);
  painter.fillRect(outer, kFace);
  raised(painter, outer);
  const QRect bar(outer.left() + kDocumentBorder, outer.top() + kDocumentBorder,
                  outer.width() - 2 * kDocumentBorder, kDocumentCaption - 1);
  drawCaption(painter, bar, message->title.empty() ? "Message" : message->title, false);
  const QRect text = outer.adjusted(kDocumentBorder, kDocumentBorder + kDocumentCaption,
                                    -kDocumentBorder, -kDocumentBorder);
  painter.fillRect(text, Qt::white);
  QFont font("Courier New");
  font.setStyleHint(QFont::Monospace);
  font.setPixelSize(11);
  painter.setFont(font);
  painter.setPen(Qt::black);
  const int lineHeight = 13;
  const auto& lines = session.messageLines();
  const auto fit = static_cast<size_t>(std::max(0, (text.height() - 2) / lineHeight));
  const size_t first = lines.size() > fit ? lines.size() - fit : 0;
  painter.save();
  painter.setClipRect(text);
  int y = text.top() + 1;
  for (size_t k = first; k < lines.size(); ++k, y += lineHeight)
    painter.drawText(QRect(text.left() + 3, y, text.width() - 6, lineHeight),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QString::fromStdString(lines[k]));
  painter.restore();
}

}  // namespace

QRect messageWindowPlace(Session& session, const QRect& areaRect) {
  const UtilityWindow* message = session.utility(kMessageWindow);
  if (message && message->x >= 0 && message->y >= 0 && message->width > 0 && message->height > 0)
    return QRect(areaRect.topLeft() + QPoint(message->x, message->y),
                 QSize(message->width, message->height));
  const int width =
      message && message->width > 0 ? message->width : std::min(kMessageWidth, areaRect.width());
  const int wanted = message && message->height > 0 ? message->height : kMessageHeight;
  // Above a window that covers the area from below; when too little of the area is left
  // there, from the area's top down.
  int bottom = std::min(uncoveredBottom(session, areaRect), areaRect.bottom() + 1);
  if (bottom - areaRect.top() < kMessageLeast)
    bottom = areaRect.top() + std::min(wanted, areaRect.height());
  const int height = std::min(wanted, std::max(0, bottom - areaRect.top()));
  if (message && message->x >= 0 && message->y >= 0)
    return QRect(areaRect.topLeft() + QPoint(message->x, message->y), QSize(width, height));
  return QRect(QPoint(areaRect.right() + 1 - width, bottom - height), QSize(width, height));
}

DocumentPlace documentPlace(Session& session, const DocumentWindow& window) {
  const os::WindowRecord* area = documentArea(session);
  if (!area || !shownInArea(session, window)) return {};
  const QRect areaRect = toQRect(area->rect);
  Windows& windows = session.windows();
  const os::WindowState state = windows.state(window);
  if (state == os::WindowState::Minimised) {
    // Side by side along the bottom in creation order, rows growing upwards.
    int slot = 0;
    for (const DocumentWindow* other : windows.all()) {
      if (other == &window) break;
      if (shownInArea(session, *other) && windows.state(*other) == os::WindowState::Minimised)
        ++slot;
    }
    const int perRow = std::max(1, areaRect.width() / kMinimisedWidth);
    const int height = kDocumentCaption + 2 * kDocumentBorder;
    return {QRect(areaRect.left() + (slot % perRow) * kMinimisedWidth,
                  areaRect.bottom() + 1 - height * (slot / perRow + 1), kMinimisedWidth, height),
            {}};
  }
  const QRect outer = toQRect(windows.rect(window)).translated(areaRect.topLeft());
  // Maximised, the window's frame lies outside the document area: its contents fill it.
  if (state == os::WindowState::Maximised) return {outer, outer};
  return {outer, outer.adjusted(kDocumentBorder, kDocumentBorder + kDocumentCaption,
                                -kDocumentBorder, -kDocumentBorder)};
}

int32_t documentAt(Session& session, QPoint at) {
  const os::WindowRecord* area = documentArea(session);
  if (!area || !area->visible || !toQRect(area->rect).contains(at)) return 0;
  Windows& windows = session.windows();
  for (int32_t id : windows.zOrder()) {  // front first, as the drawing leaves them on top
    const DocumentWindow* w = windows.find(id);
    if (w && documentPlace(session, *w).outer.contains(at)) return id;
  }
  return 0;
}

void userPressClient(Session& session, QPoint at) {
  if (const int32_t id = documentAt(session, at))
    session.windows().userActivate(id);
  else
    session.userPress(session.frameHandle());
}

void drawFrameClient(Session& session, QPainter& painter, QSize size) {
  painter.save();
  const QRect client(QPoint(0, 0), size);
  painter.fillRect(client, kFace);
  // The band of the menu bar and tool bars ends in an etched line.
  const int band = std::min(kToolbarsHeight, size.height());
  painter.setPen(kShadow);
  painter.drawLine(0, band - 2, size.width() - 1, band - 2);
  painter.setPen(kHighlight);
  painter.drawLine(0, band - 1, size.width() - 1, band - 1);

  const os::WindowRecord* area = documentArea(session);
  if (!area || !area->visible) {
    painter.restore();
    return;
  }
  const QRect areaRect = toQRect(area->rect) & client;
  painter.fillRect(areaRect, kWorkspace);
  painter.setClipRect(areaRect);

  Windows& windows = session.windows();
  const std::vector<int32_t>& front = windows.zOrder();  // front first
  const int32_t frontId = windows.frontId();
  for (auto it = front.rbegin(); it != front.rend(); ++it) {
    const DocumentWindow* w = windows.find(*it);
    if (!w) continue;
    const DocumentPlace place = documentPlace(session, *w);
    if (place.outer.isEmpty()) continue;
    const bool framed = place.contents != place.outer;
    if (framed) {
      painter.fillRect(place.outer, kFace);
      raised(painter, place.outer);
      const QRect bar(place.outer.left() + kDocumentBorder, place.outer.top() + kDocumentBorder,
                      place.outer.width() - 2 * kDocumentBorder, kDocumentCaption - 1);
      drawCaption(painter, bar, w->title(), w->id == frontId);
    }
    if (!place.contents.isEmpty()) {
      // Drawn apart first: the window drawing sets its own clip, which must not reach past
      // the document area.
      QImage contents(place.contents.size(), QImage::Format_RGB32);
      contents.fill(Qt::white);
      {
        QPainter inner(&contents);
        drawDocumentWindow(session, *w, inner, QRectF(QPointF(0, 0), place.contents.size()));
      }
      painter.drawImage(place.contents.topLeft(), contents);
    }
  }
  drawMessageWindow(session, painter, areaRect);
  painter.restore();
}

}  // namespace standins::mapinfo
