// The common part of every control's widget: geometry, visibility, enabling, tooltips.
#include "platform/qt/control_host.h"

#include <QCursor>
#include <QPointer>
#include <QToolTip>

#include "platform/qt/pictures.h"

namespace platform::qt {
namespace {

QPointer<QWidget>& tipOwner() {
  static QPointer<QWidget> owner;
  return owner;
}

}  // namespace

ControlHost::ControlHost(QtFormView& view, controls::Control& control)
    : view_(&view), control_(&control) {}

QRect ControlHost::modelRect() const {
  const controls::Control& c = *control_;
  const int left = toPixels(c.left()), top = toPixels(c.top());
  return {left, top, toPixels(c.left() + c.width()) - left, toPixels(c.top() + c.height()) - top};
}

void ControlHost::syncAll() {
  syncGeometry();
  syncEnabled();
  syncToolTip();
  syncVisible();
}

void ControlHost::syncGeometry() {
  if (!detached()) widget()->setGeometry(modelRect());
}

void ControlHost::syncVisible() {
  if (!detached()) widget()->setVisible(wantsShown());
}

void ControlHost::syncEnabled() {
  if (!detached()) widget()->setEnabled(control_->enabled());
}

void ControlHost::syncToolTip() {
  if (detached()) return;
  QWidget* w = widget();
  const QString text = QString::fromStdString(control_->toolTipText());
  w->setToolTip(text);
  // The program rewrites the tip while the pointer rests on the control (the grid does it on
  // every MouseMove): an open tip follows.
  if (QToolTip::isVisible() && tipOwner() == w) {
    if (text.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(QCursor::pos(), text, w);
  }
}

ControlHost* hostOf(QObject* object) {
  for (QObject* o = object; o; o = o->parent()) {
    if (auto* host = dynamic_cast<ControlHost*>(o)) return host;
    if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow()) break;
  }
  return nullptr;
}

void noteToolTipShown(QWidget* widget) {
  tipOwner() = widget;
}

}  // namespace platform::qt
