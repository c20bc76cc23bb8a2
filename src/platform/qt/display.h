// The Qt display: installs the Qt implementations of the platform's services for as long as
// it lives, and restores the headless ones afterwards. It needs a QApplication.
//   - the event loop (QtEventLoop) behind platform::eventLoop(): install the display before
//     loading forms, since their timers register with the loop in use;
//   - a QtFormView for every form loaded from then on;
//   - popup menus (QMenu), the dialog service and the clipboard;
//   - the classic look: the "Windows" style with the classic palette and 8-point font.
// Accessors for tests and the apps find the windows and widgets of forms and controls.
#pragma once

#include <QWidget>
#include <memory>

#include "platform/controls/control.h"
#include "platform/controls/form.h"
#include "platform/qt/clipboard.h"
#include "platform/qt/dialogs.h"
#include "platform/qt/event_loop.h"
#include "platform/qt/popup_presenter.h"

namespace platform::qt {

class QtDisplay {
 public:
  QtDisplay();
  ~QtDisplay();
  QtDisplay(const QtDisplay&) = delete;
  QtDisplay& operator=(const QtDisplay&) = delete;

  QtEventLoop& loop() { return loop_; }
  QtPopupPresenter& popups() { return popups_; }
  QtDialogs& dialogs() { return dialogs_; }
  QtClipboard& clipboard() { return clipboard_; }

 private:
  QtEventLoop loop_;
  QtPopupPresenter popups_;
  QtDialogs dialogs_;
  QtClipboard clipboard_;
  QMetaObject::Connection idle_;
};

// The top-level window of a loaded form, and the widget of a control; nullptr when none.
QWidget* windowOf(const controls::Form& form);
QWidget* widgetOf(const controls::Control& control);

}  // namespace platform::qt
