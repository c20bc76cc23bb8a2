// The Qt view of a form: its top-level window and the widgets of its controls.
#include "platform/qt/form_view.h"

#include <QCloseEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>

#include "platform/controls/flexgrid.h"
#include "platform/controls/image.h"
#include "platform/os/window_manager.h"
#include "platform/qt/control_host.h"
#include "platform/qt/event_loop.h"
#include "platform/qt/frame_edges.h"
#include "platform/qt/pictures.h"
#include "platform/qt/widgets.h"

namespace platform::qt {
namespace {

using controls::Control;
using controls::Kind;

// The classic caption bar: a gradient, brighter to the right, dimmed while inactive.
const QColor kActiveCaption{10, 36, 106}, kActiveCaptionEnd{166, 202, 240};
const QColor kInactiveCaption{128, 128, 128}, kInactiveCaptionEnd{192, 192, 192};
const QColor kInactiveCaptionText{212, 208, 200};

bool isWindowless(Kind kind) {
  return kind == Kind::Label || kind == Kind::Image || kind == Kind::Line;
}

int depth(const Control* c) {
  int d = 0;
  for (; c->container(); c = c->container()) ++d;
  return d;
}

// A model rectangle in twips as whole pixels, edges rounded down as window records have them.
QRect pixelRect(int32_t left, int32_t top, int32_t width, int32_t height) {
  const int l = toPixels(left), t = toPixels(top);
  return {l, t, toPixels(left + width) - l, toPixels(top + height) - t};
}

}  // namespace

// --- FormWindow ---

FormWindow::FormWindow(QtFormView& view, const controls::Form& form)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      view_(&view),
      client_(new QWidget(this)),
      border_(toPixels(form.borderTwips())),
      caption_(toPixels(form.captionTwips())),
      sizable_(form.design().border == controls::BorderStyle::Sizable) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  QPalette palette;
  palette.setColor(QPalette::Window, kButtonFace);
  palette.setColor(QPalette::Button, kButtonFace);
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Light, kButtonHighlight);
  palette.setColor(QPalette::Midlight, kButtonFace);
  palette.setColor(QPalette::Mid, kButtonShadow);
  palette.setColor(QPalette::Dark, kButtonShadow);
  palette.setColor(QPalette::Shadow, kButtonDarkShadow);
  palette.setColor(QPalette::Highlight, kHighlight);
  palette.setColor(QPalette::HighlightedText, Qt::white);
  setPalette(palette);
  setFont(modelFont("Arial", 8));
  client_->setAutoFillBackground(true);
  client_->setGeometry(border_, border_ + caption_, 0, 0);
}

Qt::Edges FormWindow::edgesAt(const QPoint& p) const {
  return sizable_ ? frameEdgesAt(size(), border_, p) : Qt::Edges();
}

void FormWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int w = width();
  p.fillRect(rect(), kButtonFace);
  if (border_ > 0) drawRaisedBorder(p, size());
  if (caption_ > 0) {
    // The bar leaves one line of button face above the client area.
    const QRect bar(border_, border_, w - 2 * border_, caption_ - 1);
    const bool active = isActiveWindow();
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    gradient.setColorAt(0, active ? kActiveCaption : kInactiveCaption);
    gradient.setColorAt(1, active ? kActiveCaptionEnd : kInactiveCaptionEnd);
    p.fillRect(bar, gradient);
    QFont font = modelFont("Arial", 8, true);
    p.setFont(font);
    p.setPen(active ? QColor(Qt::white) : kInactiveCaptionText);
    p.drawText(bar.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               windowTitle());
  }
  // The form hears of each drawing of its window.
  if (view_) QtEventLoop::guard([this] { view_->form().paint(); });
}

void FormWindow::resizeEvent(QResizeEvent*) {
  client_->setGeometry(border_, border_ + caption_, std::max(0, width() - 2 * border_),
                       std::max(0, height() - 2 * border_ - caption_));
  reportGeometry();
}

void FormWindow::moveEvent(QMoveEvent*) {
  reportGeometry();
}

void FormWindow::applyGeometry(const QRect& outer) {
  applying_ = true;
  setGeometry(outer);
  applying_ = false;
}

// The user moved or sized the window: the window manager's record takes the new rectangle,
// and the form its geometry from there (raising Form_Resize on a new size).
void FormWindow::reportGeometry() {
  if (applying_ || !view_) return;
  if (QtEventLoop::deferDuringWork(this, [this] { reportGeometry(); })) return;
  controls::Form& form = view_->form();
  const os::HWND hwnd = form.windowHandle();
  const os::WindowRecord* record = os::windowManager().find(hwnd);
  if (!record) return;
  const QRect g = geometry();
  const os::Rect r{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
  if (record->rect == r) return;
  QtEventLoop::guard([&] { os::windowManager().setRect(hwnd, r); });
}

void FormWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !windowHandle()) return;
  const QPoint p = event->position().toPoint();
  if (const Qt::Edges edges = edgesAt(p))
    windowHandle()->startSystemResize(edges);
  else if (caption_ > 0 && p.y() < border_ + caption_)
    windowHandle()->startSystemMove();
}

// A release over the client area outside every control is the form's own MouseUp.
void FormWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (!view_) return;
  if (QtEventLoop::drawingDuringWork()) return QtEventLoop::holdInput(this, event);
  const QPoint p = event->position().toPoint() - client_->pos();
  if (!client_->rect().contains(p)) return;
  int16_t button = 0;
  if (event->button() == Qt::LeftButton) button = 1;
  if (event->button() == Qt::RightButton) button = 2;
  if (event->button() == Qt::MiddleButton) button = 4;
  int16_t shift = 0;
  if (event->modifiers() & Qt::ShiftModifier) shift |= 1;
  if (event->modifiers() & Qt::ControlModifier) shift |= 2;
  if (event->modifiers() & Qt::AltModifier) shift |= 4;
  const int32_t x = p.x() * 15, y = p.y() * 15;  // 15 twips a pixel
  QtEventLoop::guard([this, button, shift, x, y] { view_->form().mouseUp(button, shift, x, y); });
}

void FormWindow::mouseMoveEvent(QMouseEvent* event) {
  showSizingCursor(*this, edgesAt(event->position().toPoint()));
}

void FormWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange || event->type() == QEvent::WindowTitleChange)
    update();
  QWidget::changeEvent(event);
  // The window activated: the form hears of it, after any long work under way, as of input.
  if (event->type() != QEvent::ActivationChange || !isActiveWindow() || !view_) return;
  const auto activated = [this] {
    if (view_) QtEventLoop::guard([this] { view_->form().activate(); });
  };
  if (!QtEventLoop::deferDuringWork(this, activated)) activated();
}

// The program's forms close through their own buttons; the window system's close request
// does not unload them.
void FormWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
}

// --- QtFormView ---

QtFormView::QtFormView(controls::Form& form) : form_(form), window_(new FormWindow(*this, form)) {
  build();
  syncForm("Caption");
  syncForm("Geometry");
  syncForm("Enabled");
  observer_ = os::windowManager().addObserver([this](const os::WindowChange& c) {
    if (c.zorder && c.handle == form_.windowHandle()) syncTopMost();
  });
}

QtFormView::~QtFormView() {
  os::windowManager().removeObserver(observer_);
  for (auto& [control, host] : hosts_) host->detach();
  if (window_) {
    window_->detach();
    window_->hide();
    // The unload may come from inside one of the window's own events.
    window_->deleteLater();
  }
}

void QtFormView::build() {
  std::vector<Control*> order;
  for (const auto& c : form_.controls()) order.push_back(c.get());
  std::stable_sort(order.begin(), order.end(),
                   [](const Control* a, const Control* b) { return depth(a) < depth(b); });
  for (Control* c : order) {
    QWidget* parent = window_->client();
    if (c->container())
      if (ControlHost* container = hostOf(*c->container())) parent = container->childArea();
    if (ControlHost* host = createHost(*this, *c, parent)) hosts_[c] = host;
  }
  // Every widget exists before any decides whether it shows (images ask the grids).
  for (auto& [control, host] : hosts_) host->syncAll();
  restack(nullptr);
  for (auto& [control, host] : hosts_)
    if (control->isContainer()) restack(control);
}

ControlHost* QtFormView::hostOf(const Control& control) const {
  auto it = hosts_.find(&control);
  return it == hosts_.end() ? nullptr : it->second;
}

void QtFormView::changed(Control* control, std::string_view property) {
  if (!window_) return;
  if (!control) {
    syncForm(property);
    return;
  }
  ControlHost* host = hostOf(*control);
  if (!host) return;
  const bool glyphs = control->kind() == Kind::Image || control->kind() == Kind::FlexGrid;
  if (property == "Visible") {
    host->syncVisible();
    if (glyphs) refreshGlyphs();
  } else if (property == "Enabled") {
    host->syncEnabled();
  } else if (property == "Geometry") {
    host->syncGeometry();
    host->modelChanged(property);
    if (glyphs) refreshGlyphs();
  } else if (property == "ToolTipText") {
    host->syncToolTip();
  } else if (property == "ZOrder") {
    restack(control->container());
  } else if (property == "Focus") {
    QWidget* w = host->widget();
    if (w->focusPolicy() != Qt::NoFocus && !w->hasFocus()) w->setFocus();
  } else {
    host->modelChanged(property);
    if (glyphs) refreshGlyphs();
  }
}

void QtFormView::syncForm(std::string_view property) {
  if (property == "Visible") {
    if (form_.visible()) {
      // An owned form stays above its owner.
      if (controls::Form* owner = form_.owner(); owner && owner->loaded()) {
        if (QtFormView* ownerView = viewOf(*owner); ownerView && ownerView->window()) {
          window_->winId();
          ownerView->window()->winId();
          window_->windowHandle()->setTransientParent(ownerView->window()->windowHandle());
        }
      }
      window_->show();
      window_->raise();
      window_->activateWindow();
    } else {
      window_->hide();
    }
  } else if (property == "Caption") {
    window_->setWindowTitle(QString::fromStdString(form_.caption()));
  } else if (property == "Geometry") {
    window_->applyGeometry(pixelRect(form_.left(), form_.top(), form_.width(), form_.height()));
  } else if (property == "Enabled") {
    window_->setEnabled(form_.enabled());
  } else if (property == "Refresh") {
    window_->update();
  }
}

void QtFormView::syncTopMost() {
  if (!window_) return;
  const os::WindowRecord* record = os::windowManager().find(form_.windowHandle());
  const bool topMost = record && record->topMost;
  if (window_->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == topMost) return;
  // A new flag takes the window off the screen: it comes back at once if it was shown.
  const bool shown = window_->isVisible();
  window_->setWindowFlag(Qt::WindowStaysOnTopHint, topMost);
  if (shown) window_->show();
}

void QtFormView::restack(const Control* container) {
  const std::vector<Control*> order = form_.childrenOf(container);  // back to front
  for (bool windowless : {true, false})
    for (Control* c : order)
      if (isWindowless(c->kind()) == windowless)
        if (ControlHost* host = hostOf(*c)) host->widget()->raise();
}

void QtFormView::refreshGlyphs() {
  for (auto& [control, host] : hosts_) {
    if (control->kind() == Kind::Image) host->syncVisible();
    if (control->kind() == Kind::FlexGrid) host->widget()->update();
  }
}

namespace {

// The header column an image heads as a group glyph of the grid, or -1.
int32_t glyphColumn(const controls::Image& image, const controls::FlexGrid& grid) {
  if (image.container() != grid.container()) return -1;
  // The program puts a glyph a little above the grid; its lower part may overlap the header.
  if (image.top() + image.height() / 2 >= grid.top()) return -1;
  const int32_t centre = image.left() + image.width() / 2;
  if (centre < grid.left() || centre >= grid.left() + grid.width()) return -1;
  return grid.colAt(centre - grid.left());
}

}  // namespace

std::vector<QtFormView::HeaderGlyph> QtFormView::headerGlyphs(
    const controls::FlexGrid& grid) const {
  std::vector<HeaderGlyph> out;
  for (const auto& c : form_.controls()) {
    if (c->kind() != Kind::Image || !c->visible()) continue;
    const auto& image = static_cast<const controls::Image&>(*c);
    if (!image.picture()) continue;
    if (const int32_t column = glyphColumn(image, grid); column >= 0)
      out.push_back({&image, column});
  }
  return out;
}

bool QtFormView::isHeaderGlyph(const controls::Image& image) const {
  for (const auto& c : form_.controls())
    if (c->kind() == Kind::FlexGrid &&
        glyphColumn(image, static_cast<const controls::FlexGrid&>(*c)) >= 0)
      return true;
  return false;
}

QtFormView* viewOf(const controls::Form& form) {
  return dynamic_cast<QtFormView*>(form.view());
}

ControlHost* hostFor(const Control& control) {
  QtFormView* view = viewOf(control.form());
  return view ? view->hostOf(control) : nullptr;
}

}  // namespace platform::qt
