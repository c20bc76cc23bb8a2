// Screenshots of a session's windows as PNG files in one folder: each shown form under its
// name, the host's main window as "MapInfo" or "MapX", and all of them together as they lie on the screen
// as "screen". A window taken again gets its step number ("ztLayerDocked-2.png"); a named
// shot puts its name first ("toggled-ztLayerDocked.png").
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

class QWidget;

namespace tessaly::apps {

class Screenshots {
 public:
  // The folder is made when missing. Needs a QApplication and the forms' Qt views.
  explicit Screenshots(std::filesystem::path folder);

  // The host's main window, taken with the forms under its name: MapInfo's ("MapInfo") or a
  // MapX host application's ("MapX"); nullptr: none.
  void setHostWindow(QWidget* window, std::string name) {
    host_ = window;
    hostName_ = std::move(name);
  }
  void setMapInfoWindow(QWidget* window) { setHostWindow(window, "MapInfo"); }
  // Writes a picture of every shown window and answers the files written.
  std::vector<std::filesystem::path> take(const std::string& name = {});

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path file(const std::string& window, const std::string& name);

  std::filesystem::path folder_;
  QWidget* host_ = nullptr;
  std::string hostName_;
  std::map<std::string, int> taken_;  // shots so far, by window
};

}  // namespace tessaly::apps
