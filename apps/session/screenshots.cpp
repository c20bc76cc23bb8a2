// Writing the screenshots of a session's windows.
#include "session/screenshots.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QWidget>

#include "platform/controls/form.h"
#include "platform/qt/screenshot.h"

namespace tessaly::apps {

// create_directories does nothing when the folder already exists; a failure to make it raises
// std::filesystem::filesystem_error out of the constructor.
Screenshots::Screenshots(std::filesystem::path folder) : folder_(std::move(folder)) {
  std::filesystem::create_directories(folder_);
}

std::filesystem::path Screenshots::file(const std::string& window, const std::string& name) {
  // Every call counts toward the window's step, named or not, so the first unnamed shot of
  // ztLayerDocked is "ztLayerDocked.png", the second "ztLayerDocked-2.png", while a shot named
  // "toggled" always gives "toggled-ztLayerDocked.png" and a second one writes over it.
  const int step = ++taken_[window];
  std::string stem = name.empty() ? window : name + "-" + window;
  if (name.empty() && step > 1) stem += "-" + std::to_string(step);
  return folder_ / (stem + ".png");
}

std::vector<std::filesystem::path> Screenshots::take(const std::string& name) {
  // Geometry and repaints the models asked for reach the widgets first; the person's input
  // has no part in a scripted run.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  std::vector<std::filesystem::path> written;
  if (host_ && host_->isVisible()) {
    const std::filesystem::path png = file(hostName_, name);
    // A grab that fails to save lists no file, but its step is already spent.
    if (host_->grab().toImage().save(QString::fromStdString(png.string()), "PNG"))
      written.push_back(png);
  }
  for (const platform::controls::Form* form : platform::controls::Forms::loaded()) {
    if (!form->visible()) continue;
    const std::filesystem::path png = file(form->name(), name);
    if (platform::qt::saveScreenshot(*form, png)) written.push_back(png);
  }
  // The whole screen is taken only when some window was, and its steps count under "screen".
  if (!written.empty()) {
    const std::filesystem::path png = file("screen", name);
    if (platform::qt::saveScreenshot(png)) written.push_back(png);
  }
  return written;
}

}  // namespace tessaly::apps
