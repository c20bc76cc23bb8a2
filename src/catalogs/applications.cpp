// MapBasic applications picked in the tree: catalogued programs run in MapInfo from their own
// folder, typed messages sent to running ones, and the control commands, which MapInfo cannot
// serve yet. The current folder is the program's own again however a run ends.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "catalogs/services.h"
#include "catalogs/tree_nodes.h"
#include "core/failure.h"
#include "core/state.h"
#include "host/services.h"
#include "platform/app.h"
#include "platform/controls/form.h"
#include "platform/controls/menu.h"
#include "platform/controls/treeview.h"
#include "platform/mapinfo.h"
#include "platform/mbtext.h"
#include "platform/os/dialogs.h"
#include "platform/os/files.h"

namespace tessaly {
namespace {

using platform::controls::Node;

// After a failed run or message: MapInfo's message (the failure's own text when MapInfo has
// none: an application's refusal) with the program's path or name; either answer ends the walk.
void applicationError(const std::string& line, const std::string& failure) {
  std::string error;
  goOn([&] { error = mapInfo().LastErrorMessage(); });
  if (error.empty()) error = failure;
  goOn([&] {
    platform::os::dialogs().MsgBox(
        "Application error: \r\nMessage: " + error + "\r\n\r\nLine: " + line + "\r\n",
        platform::os::kMbOk);
  });
  goOn([] { mapInfo().Do("set progressbars on"); });
}

// The program's own folder as the current folder however a run ends.
class FolderBack {
 public:
  FolderBack() = default;
  FolderBack(const FolderBack&) = delete;
  FolderBack& operator=(const FolderBack&) = delete;
  ~FolderBack() {
    goOn([] { platform::os::setCurrentFolder(platform::App::path().string()); });
  }
};

// The picked entries under `root` (a key's start: "Appcat", "Appactive") that `handle` takes;
// the user is told `none` when the tree's pick is not such an entry or no picked one is taken.
template <typename Handle>
void forEachPickedEntry(std::string_view root, const std::string& none, Handle handle) {
  const Node* selected = treeView().selectedItem();
  bool any = false;
  if (selected && selected->parent() && selected->parent()->key().starts_with(root)) {
    forEachPicked(*selected->parent(), [&](Node& node) {
      if (handle(node)) any = true;
    });
  }
  if (!any) platform::os::dialogs().MsgBox(none, platform::os::kMbOk);
}

// The running application the node names (its position in MBApplications), 0 when none.
int16_t runningApplication(const Node& node) {
  return findmbapp(node.text());
}

}  // namespace

void RunApplication() {
  FolderBack folder;
  std::string path;
  trapped(
      [&] {
        const platform::controls::MenuItem* byPath = layerForm().findItem("appcat_show_path");
        forEachPickedEntry(
            "Appcat", "No application picked: click one under Application Catalog first",
            [&](Node& node) {
              path = byPath && byPath->checked() ? node.text() : node.tag();
              // A catalogued program whose file is gone is passed over.
              if (!platform::os::FileExists(path)) return true;
              platform::os::setCurrentFolder(
                  platform::os::resolvePath(path).parent_path().string());
              mapInfo().Do("Run Application " + platform::mbQuote(path));
              platform::os::setCurrentFolder(platform::App::path().string());
              return true;
            });
      },
      [&](const std::string& failure) { applicationError(path, failure); });
}

void SendAppMessage() {
  std::string name;
  trapped(
      [&] {
        forEachPickedEntry(
            "Appactive", "No running application picked: click one under Applications first",
            [&](Node& node) {
              name = node.text();
              const int16_t n = runningApplication(node);
              if (n == 0) return false;
              const std::optional<std::string> text = platform::os::dialogs().InputBox(
                  "Enter message to send to app RemoteMsgHandler:",
                  "Send Message to Application");
              // Cancel sends nothing.
              if (text) mapInfo().MBApplications()->Item(int32_t{n})->Do(*text);
              return true;
            });
      },
      [&](const std::string& failure) { applicationError(name, failure); });
}

void ControlApplication(const std::string& action) {
  trapped(
      [&] {
        bool found = false;
        forEachPicked(pickParent(), [&](Node& node) {
          if (!found && runningApplication(node) > 0) found = true;
        });
        if (!found) return;
        if (action != "glAppInterrupt" && action != "glAppEnd" && action != "glAppPause") return;
        platform::os::dialogs().MsgBox("Not yet available - awaiting MapInfo multi-threading",
                                       platform::os::kMbOk);
        if (action == "glAppPause")
          platform::os::dialogs().InputBox("Enter length of pause in milliSecs:",
                                           "Pause Application");
      },
      [](const std::string& error) {
        goOn([&] {
          platform::os::dialogs().MsgBox("Application error: " + error, platform::os::kMbOk);
        });
        goOn([] { mapInfo().Do("set progressbars on"); });
      });
}

}  // namespace tessaly
