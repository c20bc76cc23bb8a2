// Shared set-up of the entry and callback tests: the test's own program folder and fresh shared
// state, the server's classes registered, a simulated MapInfo with the companion, and small layer
// windows of the tests' own in place of the program's docked and floating windows.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/controls/form.h"
#include "standins/companion/companion.h"
#include "standins/mapinfo/session.h"
#include "support/program_folder.h"

namespace tessaly::testing {

// A layer window for the tests: the tree TV1 and the grid LyrGrid. Its load runs `onLoad`,
// by default what the docked window does with the host: attach (mapinfo_init), set the grid
// ready and show itself modally; its unload runs the shut-down (unloadform).
class TestLayerWindow {
 public:
  explicit TestLayerWindow(std::string name);
  ~TestLayerWindow();

  platform::controls::Form& form() { return *form_; }
  // Replaces what the load does after counting it.
  std::function<void(platform::controls::Form&)> onLoad;
  // The default load: attach, ready, modal show.
  void attachAndShow();

  int loads = 0;
  int unloads = 0;
  std::optional<bool> attached;       // mapinfo_init's answer on the last load
  platform::os::HWND hwndAtLoad = 0;  // the window's handle while loaded

 private:
  std::unique_ptr<platform::controls::Form> form_;
};

class ServerTest : public ProgramFolderTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the simulated MapInfo with the companion loaded (unless the configuration says
  // otherwise) and registered in the running-object table.
  standins::mapinfo::Session& startMapInfo(
      standins::mapinfo::SessionConfig config = standins::companion::defaultConfig());
  standins::companion::Companion& companion();

  // The program's calls of one channel, in order.
  std::vector<std::string> programTexts(standins::mapinfo::Channel channel) const;
  // The program's calls to MapInfo and the companion (Do, Eval, App.Do, global writes,
  // SetCallback) as "<channel>: <text>", in order.
  std::vector<std::string> programCalls() const;

  // Queues the user closing the docked test window.
  void queueCloseDocked();

  TestLayerWindow docked{"ztLayerDocked"};
  TestLayerWindow floating{"ztLayerControl"};
};

}  // namespace tessaly::testing
