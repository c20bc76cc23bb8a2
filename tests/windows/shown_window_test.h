// Tests that act on the docked window while it is shown on the sample map: each test body runs
// as one user action inside the window's modal loop, and the window is hidden afterwards.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/state.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/headless_loop.h"
#include "standins/mapinfo/transcript.h"
#include "windows/services.h"
#include "windows_test.h"

namespace tessaly::testing {

class ShownWindowTest : public DockedWindowTest {
 protected:
  void TearDown() override {
    for (auto* form : {&EditCell(), &Label_Orientation()})
      if (form->loaded()) form->unload();
    DockedWindowTest::TearDown();
  }

  // Starts the program on the sample map and runs `body` while its window is shown.
  void whileShown(std::function<void()> body) {
    startMapInfo();
    platform::headlessLoop().enqueueAction("the test acts on the window", [this, body] {
      body();
      window().hide();
    });
    companion().startProgram();
  }
  // Queues a user action for the next modal wait (a popup, a box, an editor).
  static void thenUser(std::string what, std::function<void()> action) {
    platform::headlessLoop().enqueueAction(std::move(what), std::move(action));
  }

  platform::controls::Form& window() { return ztLayerDocked(); }
  platform::controls::FlexGrid& grid() {
    return window().control<platform::controls::FlexGrid>("LyrGrid");
  }
  // The middle of a cell in the grid's client twips.
  int32_t xOf(int32_t col) { return grid().colPos(col) + grid().colWidth(col) / 2; }
  int32_t yOf(int32_t row) { return grid().rowPos(row) + grid().rowHeight(row) / 2; }

  bool logHas(const std::string& text) const {
    const auto log = logLines();
    return std::find(log.begin(), log.end(), "\"" + text + "\"") != log.end();
  }
  std::vector<std::string> companionMessages() const {
    return session().transcript().texts(standins::mapinfo::Channel::AppDo,
                                        standins::mapinfo::OriginKind::Program);
  }
  // Statements to MapInfo sent since `from` statements had been sent.
  std::vector<std::string> dosSince(size_t from) const {
    auto dos = programDos();
    return {dos.begin() + static_cast<std::ptrdiff_t>(std::min(from, dos.size())), dos.end()};
  }
};

}  // namespace tessaly::testing
