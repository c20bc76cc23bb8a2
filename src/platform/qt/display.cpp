// Installing and removing the Qt display.
#include "platform/qt/display.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QScreen>
#include <QStyleFactory>

#include "platform/controls/menu.h"
#include "platform/os/clipboard.h"
#include "platform/os/dialogs.h"
#include "platform/os/window_manager.h"
#include "platform/qt/control_host.h"
#include "platform/qt/form_view.h"
#include "platform/qt/input_bridge.h"
#include "platform/qt/pictures.h"

namespace platform::qt {

QtDisplay::QtDisplay() {
  if (QStyle* classic = QStyleFactory::create("Windows")) QApplication::setStyle(classic);
  QPalette palette = QApplication::palette();
  palette.setColor(QPalette::Window, kButtonFace);
  palette.setColor(QPalette::Button, kButtonFace);
  palette.setColor(QPalette::Highlight, kHighlight);
  palette.setColor(QPalette::HighlightedText, Qt::white);
  QApplication::setPalette(palette);
  // On a real display the windows are placed on its screen (offscreen, the model's stays).
  const QString platformName = QGuiApplication::platformName();
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen && platformName != "offscreen" && platformName != "minimal")
    os::windowManager().setScreenSize(screen->geometry().width(), screen->geometry().height());
  setEventLoop(&loop_);
  controls::setFormViewFactory(
      [](controls::Form& form) { return std::make_unique<QtFormView>(form); });
  controls::setPopupPresenter(&popups_);
  os::setDialogService(&dialogs_);
  os::setClipboard(&clipboard_);
  // Cursors follow the models whenever Qt is about to wait for the user.
  if (auto* dispatcher = QAbstractEventDispatcher::instance())
    idle_ =
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [] { syncCursor(); });
}

QtDisplay::~QtDisplay() {
  QObject::disconnect(idle_);
  releaseCursor();
  os::setClipboard(nullptr);
  os::setDialogService(nullptr);
  controls::setPopupPresenter(nullptr);
  controls::setFormViewFactory({});
  setEventLoop(nullptr);
  // The windows of unloaded forms wait for deletion.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QWidget* windowOf(const controls::Form& form) {
  QtFormView* view = viewOf(form);
  return view ? view->window() : nullptr;
}

QWidget* widgetOf(const controls::Control& control) {
  ControlHost* host = hostFor(control);
  return host ? host->widget() : nullptr;
}

}  // namespace platform::qt
