// Screenshots of forms.
#include "platform/qt/screenshot.h"

#include <QPainter>
#include <vector>

#include "platform/os/window_manager.h"
#include "platform/qt/form_view.h"
#include "platform/qt/record_window.h"

namespace platform::qt {
namespace {

// The backdrop where no window covers the combined picture.
const QColor kDesktop{58, 110, 165};

bool save(const QImage& image, const std::filesystem::path& png) {
  // A null image returns false without touching the file.
  return !image.isNull() && image.save(QString::fromStdString(png.string()), "PNG");
}

}  // namespace

QImage grabForm(const controls::Form& form) {
  QtFormView* view = viewOf(form);
  // A null image when the form has no view, or the view has no window.
  if (!view || !view->window()) return {};
  return view->window()->grab().toImage();
}

QImage grabShownForms() {
  // Back to front: the window manager lists its windows front first.
  std::vector<QWidget*> windows;
  const std::vector<os::HWND> order = os::windowManager().zOrder();
  // Going from the back of zOrder to the front pushes rear windows first, so later drawPixmap
  // calls paint nearer windows over them.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    // Hidden or minimised record windows are left out; visible forms sharing the handle follow
    // after it.
    if (RecordWindow* host = recordWindowOf(*it); host && host->isVisible() && !host->isMinimized())
      windows.push_back(host);
    for (controls::Form* form : controls::Forms::loaded())
      if (form->windowHandle() == *it)
        if (QtFormView* view = viewOf(*form); view && view->window() && view->window()->isVisible())
          windows.push_back(view->window());
  }
  if (windows.empty()) return {};
  QRect bounds;
  // The picture covers only the union of the windows' geometries.
  for (QWidget* w : windows) bounds |= w->geometry();
  QImage image(bounds.size(), QImage::Format_ARGB32);
  image.fill(kDesktop);
  QPainter painter(&image);
  for (QWidget* w : windows)
    painter.drawPixmap(w->geometry().topLeft() - bounds.topLeft(), w->grab());
  return image;
}

bool saveScreenshot(const controls::Form& form, const std::filesystem::path& png) {
  return save(grabForm(form), png);
}

bool saveScreenshot(const std::filesystem::path& png) {
  return save(grabShownForms(), png);
}

}  // namespace platform::qt
