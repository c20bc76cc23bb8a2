// A top-level window kept in step with a window-manager record, both ways.
#include "platform/qt/record_window.h"

#include <QCloseEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <map>

#include "platform/qt/event_loop.h"
#include "platform/qt/frame_edges.h"
#include "platform/qt/pictures.h"

namespace platform::qt {
namespace {

const QColor kActiveCaption{10, 36, 106}, kActiveCaptionEnd{166, 202, 240};
const QColor kInactiveCaption{128, 128, 128}, kInactiveCaptionEnd{192, 192, 192};
const QColor kInactiveCaptionText{212, 208, 200};
// The caption bar's buttons: 16 x 14 pixels, 2 pixels from the bar's right end and apart.
constexpr int kButtonWidth = 16, kButtonHeight = 14, kButtonGap = 2;

// Handles to their windows: the constructor registers, and the destructor erases only an entry
// that still points at itself, so a newer window for the same handle keeps its entry.
std::map<os::HWND, RecordWindow*>& windows() {
  static std::map<os::HWND, RecordWindow*> all;
  return all;
}

// Whether `handle` lies inside `ancestor` (is it, or a child of a child ... of it).
bool inside(os::HWND handle, os::HWND ancestor) {
  // Walks up the parent chain from handle, the handle itself included; it stops at a record
  // without a parent or at a handle the window manager no longer knows.
  const os::WindowManager& wm = os::windowManager();
  for (const os::WindowRecord* r = wm.find(handle); r; r = wm.find(r->parent)) {
    if (r->handle == ancestor) return true;
    if (r->parent == 0) break;
  }
  return false;
}

// A raised button face with a glyph drawn by `glyph` in its middle.
void drawCaptionButton(QPainter& p, const QRect& box, const std::function<void(QRect)>& glyph) {
  // Highlight on the top and left edges and dark shadow on the bottom and right make the face look
  // raised; the glyph gets the box inset 4 pixels across and 3 down, so a 16 x 14 button leaves an
  // 8 x 8 glyph area.
  p.fillRect(box, kButtonFace);
  p.setPen(kButtonHighlight);
  p.drawLine(box.topLeft(), box.topRight());
  p.drawLine(box.topLeft(), box.bottomLeft());
  p.setPen(kButtonDarkShadow);
  p.drawLine(box.bottomLeft(), box.bottomRight());
  p.drawLine(box.topRight(), box.bottomRight());
  p.setPen(Qt::black);
  glyph(box.adjusted(4, 3, -4, -3));
}

}  // namespace

RecordWindow::RecordWindow(os::HWND handle, WindowChrome chrome, ClientPainter paintClient)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      handle_(handle),
      chrome_(chrome),
      paintClient_(std::move(paintClient)) {
  // The window paints every pixel itself, and mouse tracking brings move events without a button
  // pressed so the sizing cursor can follow the pointer.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFont(modelFont("Arial", 8));
  // An empty set installs the default actions that write moves and state changes straight to the
  // record.
  setUserActions({});
  windows()[handle_] = this;
  observer_ = os::windowManager().addObserver([this](const os::WindowChange& c) { follow(c); });
  // Runs after registering and observing, so the window starts with the record's title, state,
  // geometry and visibility.
  applyRecord();
}

RecordWindow::~RecordWindow() {
  os::windowManager().removeObserver(observer_);
  auto it = windows().find(handle_);
  if (it != windows().end() && it->second == this) windows().erase(it);
}

void RecordWindow::setUserActions(UserActions actions) {
  const os::HWND handle = handle_;
  // The defaults capture the handle rather than this, and fill only the actions the caller left
  // empty.
  if (!actions.moved)
    actions.moved = [handle](const os::Rect& r) { os::windowManager().setRect(handle, r); };
  if (!actions.stateChanged)
    actions.stateChanged = [handle](os::WindowState s) { os::windowManager().setState(handle, s); };
  actions_ = std::move(actions);
}

const os::WindowRecord* RecordWindow::record() const {
  return os::windowManager().find(handle_);
}

QRect RecordWindow::clientRect() const {
  const os::WindowRecord* r = record();
  // With border 4, top 23, status bar 20 shown, and a 200 x 150 window, the client is 192 x 103 at
  // (4, 23); sizes never drop below zero.
  const int status = r && r->statusBar ? chrome_.statusBar : 0;
  return QRect(chrome_.border, chrome_.top, std::max(0, width() - 2 * chrome_.border),
               std::max(0, height() - chrome_.top - chrome_.border - status));
}

QRect RecordWindow::statusBarRect() const {
  const os::WindowRecord* r = record();
  if (!r || !r->statusBar || chrome_.statusBar <= 0) return {};
  const QRect client = clientRect();
  return QRect(client.left(), client.bottom() + 1, client.width(), chrome_.statusBar);
}

QRect RecordWindow::captionBar() const {
  // The bar leaves one pixel row between itself and the client area; with top 23 and border 4 it
  // is 18 pixels high.
  const int h = chrome_.top - chrome_.border - 1;
  if (h <= 0) return {};
  return QRect(chrome_.border, chrome_.border, std::max(0, width() - 2 * chrome_.border), h);
}

QRect RecordWindow::maximiseButton() const {
  const QRect bar = captionBar();
  if (bar.isEmpty()) return {};
  // The button ends kButtonGap pixels before the bar's right end and is centred vertically: an
  // 18-pixel bar puts it 2 pixels down.
  return QRect(bar.right() + 1 - kButtonGap - kButtonWidth,
               bar.top() + (bar.height() - kButtonHeight) / 2, kButtonWidth, kButtonHeight);
}

QRect RecordWindow::minimiseButton() const {
  const QRect max = maximiseButton();
  // The minimise button sits one button width and gap to the left of maximise; without a caption
  // bar neither exists.
  return max.isEmpty() ? QRect() : max.translated(-kButtonWidth - kButtonGap, 0);
}

// --- The record to the window ---

void RecordWindow::follow(const os::WindowChange& change) {
  if (change.handle == handle_) {
    if (change.destroyed) {
      // Hiding under applying_ keeps the resulting change events from being reported back to a
      // record that is gone.
      applying_ = true;
      hide();
      applying_ = false;
      return;
    }
    applyRecord();
  } else if (inside(change.handle, handle_)) {
    update();  // a window inside the client area moved, was sized, shown or hidden
  }
}

void RecordWindow::applyRecord() {
  const os::WindowRecord* r = record();
  // While applying_ is set, the move, resize and state events this causes are not reported back,
  // so the record is not rewritten with its own values.
  applying_ = true;
  if (!r) {
    hide();
  } else {
    setWindowTitle(QString::fromStdString(r->title));
    if (r->state == os::WindowState::Minimised) {
      if (r->visible)
        showMinimized();
      else
        hide();
    } else {
      // The minimised flag is cleared first so the restored window takes the record's rectangle.
      if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
      setGeometry(r->rect.left, r->rect.top, r->rect.width(), r->rect.height());
      setVisible(r->visible);
    }
  }
  applying_ = false;
  update();
}

// --- The person to the record ---

void RecordWindow::reportGeometry() {
  // During long work the report is queued and this method runs again later.
  if (QtEventLoop::deferDuringWork(this, [this] { reportGeometry(); })) return;
  const os::WindowRecord* r = record();
  // A minimised window's geometry is not the record's rectangle, so it is never reported.
  if (applying_ || !r || r->state == os::WindowState::Minimised || isMinimized()) return;
  const QRect g = geometry();
  // The record's rectangle holds right and bottom edges, not a size: a window at (10, 20) of 100 x
  // 50 reports (10, 20, 110, 70).
  const os::Rect rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
  if (r->rect == rect) return;
  QtEventLoop::guard([&] { actions_.moved(rect); });
  // The record has the last word: a rectangle it refused or changed shows as it has it.
  if (const os::WindowRecord* now = record(); now && now->rect != rect) applyRecord();
}

void RecordWindow::reportState(os::WindowState state) {
  const os::WindowRecord* r = record();
  if (!r || r->state == state) return;
  QtEventLoop::guard([&] { actions_.stateChanged(state); });
  // Reapplying shows whatever state the record ended with, whether or not it accepted the change.
  applyRecord();
}

void RecordWindow::resizeEvent(QResizeEvent*) {
  reportGeometry();
}

void RecordWindow::moveEvent(QMoveEvent*) {
  reportGeometry();
}

void RecordWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange || event->type() == QEvent::WindowTitleChange) {
    update();
  } else if (event->type() == QEvent::WindowStateChange && !applying_) {
    // Minimised or brought back by the window system (a task bar, a key).
    const os::WindowRecord* r = record();
    if (!r) return;
    // Only changes that disagree with the record are reported, so state changes the record already
    // holds raise nothing.
    if (isMinimized() && r->state != os::WindowState::Minimised)
      reportState(os::WindowState::Minimised);
    else if (!isMinimized() && r->state == os::WindowState::Minimised)
      reportState(isMaximized() ? os::WindowState::Maximised : os::WindowState::Normal);
  }
}

Qt::Edges RecordWindow::edgesAt(const QPoint& p) const {
  const os::WindowRecord* r = record();
  // Only a sizable window in the normal state offers sizing edges.
  if (!r || !r->sizable || r->state != os::WindowState::Normal) return {};
  return frameEdgesAt(size(), chrome_.border, p);
}

void RecordWindow::mousePressEvent(QMouseEvent* event) {
  const os::WindowRecord* r = record();
  if (event->button() != Qt::LeftButton || !r) return;
  if (QtEventLoop::drawingDuringWork()) return QtEventLoop::holdInput(this, event);
  const QPoint p = event->position().toPoint();
  // The caption buttons are tested before the frame edges and the caption, so a press on a button
  // never starts a resize or move.
  if (minimiseButton().contains(p)) {
    reportState(os::WindowState::Minimised);
  } else if (maximiseButton().contains(p)) {
    reportState(r->state == os::WindowState::Maximised ? os::WindowState::Normal
                                                       : os::WindowState::Maximised);
  } else if (const Qt::Edges edges = edgesAt(p); edges && windowHandle()) {
    windowHandle()->startSystemResize(edges);
  } else if (captionBar().contains(p) && r->state == os::WindowState::Normal && windowHandle()) {
    windowHandle()->startSystemMove();
  } else if (const QRect client = clientRect(); client.contains(p) && actions_.clientPress) {
    // The client sees the point relative to its own top-left corner.
    QtEventLoop::guard([&] { actions_.clientPress(p - client.topLeft()); });
  }
}

void RecordWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  const os::WindowRecord* r = record();
  const QPoint p = event->position().toPoint();
  // A double click on the caption outside both buttons toggles between maximised and normal.
  if (event->button() != Qt::LeftButton || !r || !captionBar().contains(p) ||
      minimiseButton().contains(p) || maximiseButton().contains(p))
    return;
  reportState(r->state == os::WindowState::Maximised ? os::WindowState::Normal
                                                     : os::WindowState::Maximised);
}

void RecordWindow::mouseMoveEvent(QMouseEvent* event) {
  showSizingCursor(*this, edgesAt(event->position().toPoint()));
}

// The host application's window goes when the host does; the window system's close request
// leaves it where it is.
void RecordWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
}

// --- Drawing ---

void RecordWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The opaque-paint attribute means nothing is cleared beforehand, so the whole window is filled
  // first.
  p.fillRect(rect(), kButtonFace);
  if (chrome_.border > 0) drawRaisedBorder(p, size());
  const os::WindowRecord* r = record();
  if (const QRect bar = captionBar(); !bar.isEmpty()) {
    const bool active = isActiveWindow();
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    gradient.setColorAt(0, active ? kActiveCaption : kInactiveCaption);
    gradient.setColorAt(1, active ? kActiveCaptionEnd : kInactiveCaptionEnd);
    p.fillRect(bar, gradient);
    p.setFont(modelFont("Arial", 8, true));
    p.setPen(active ? QColor(Qt::white) : kInactiveCaptionText);
    // The title stops short of the two buttons: 3 pixels plus two button widths and gaps, 39
    // pixels in all.
    p.drawText(bar.adjusted(3, 0, -(3 + 2 * (kButtonWidth + kButtonGap)), 0),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, windowTitle());
    drawCaptionButton(p, minimiseButton(),
                      [&](QRect g) { p.fillRect(g.left(), g.bottom() - 1, 6, 2, Qt::black); });
    const bool maximised = r && r->state == os::WindowState::Maximised;
    drawCaptionButton(p, maximiseButton(), [&](QRect g) {
      if (maximised) {
        // Restore: two overlapping windows.
        p.drawRect(g.left() + 2, g.top(), g.width() - 3, g.height() - 3);
        // Filling the front window's area covers the part of the back window's outline that lies
        // behind it.
        p.fillRect(g.left(), g.top() + 3, g.width() - 2, g.height() - 3, kButtonFace);
        p.drawRect(g.left(), g.top() + 3, g.width() - 3, g.height() - 4);
      } else {
        p.drawRect(g.adjusted(0, 0, -1, -1));
        // The second line thickens the top edge into a title bar.
        p.drawLine(g.left(), g.top() + 1, g.right(), g.top() + 1);
      }
    });
  }
  if (const QRect client = clientRect(); !client.isEmpty() && paintClient_) {
    p.save();
    p.setClipRect(client);
    // The client painter draws from (0, 0) within the client size and cannot paint over the frame,
    // caption or status bar.
    p.translate(client.topLeft());
    paintClient_(p, client.size());
    p.restore();
  }
  if (const QRect status = statusBarRect(); !status.isEmpty()) {
    p.fillRect(status, kButtonFace);
    // The well uses shadow on top and left and highlight on bottom and right, the reverse of the
    // buttons, so it looks sunken.
    const QRect well = status.adjusted(2, 2, -2, -2);
    p.setPen(kButtonShadow);
    p.drawLine(well.topLeft(), well.topRight());
    p.drawLine(well.topLeft(), well.bottomLeft());
    p.setPen(kButtonHighlight);
    p.drawLine(well.bottomLeft(), well.bottomRight());
    p.drawLine(well.topRight(), well.bottomRight());
    if (statusText_) {
      p.setFont(modelFont("Arial", 8));
      p.setPen(Qt::black);
      p.drawText(well.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                 statusText_());
    }
  }
}

RecordWindow* recordWindowOf(os::HWND handle) {
  // Gives nullptr for a handle with no window.
  auto it = windows().find(handle);
  return it == windows().end() ? nullptr : it->second;
}

}  // namespace platform::qt
