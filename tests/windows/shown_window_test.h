// Tests that act on the docked window while it is shown on the sample map: each test body runs
// as one user action inside the window's modal loop, and the window is hidden afterwards.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/state.h"
#include "host/services.h"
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

  // A layout framing the sample map twice, in the grid in centimetres.
  void showLayout() {
    session().doStatements("Layout");
    session().doStatements("Set CoordSys Layout Units \"in\"");
    session().doStatements("Create Frame (0.5,0.5) (4.5,3.5) From Window 4101 FillFrame On");
    session().doStatements("Create Frame (0.5,3.75) (4.5,6.75) From Window 4101 FillFrame On");
    session().doStatements("Set CoordSys Earth");
    state.gGridKind = 3;
    state.gFrameTable = state.gBrowseTable = "Layout1";
    state.gBrowseMappable = true;
    state.gLayerCount = 2;
    state.gPaperUnits = "cm";
    setuplayoutgrid();
  }
  // An open table of the session in the table grid.
  void showTable(const std::string& name) {
    const int32_t tables = std::stoi(session().eval("NumTables()"));
    for (int32_t i = 1; i <= tables; ++i)
      if (session().eval("TableInfo(" + std::to_string(i) + ", 1)") == name) state.gTableId = i;
    state.gGridKind = 1099;
    state.gFrameTable = state.gBrowseTable = name;
    state.gBrowseMappable = true;
    state.gMapWin = state.gTableId;
    state.gLayerCount = std::stoi(session().eval("TableInfo(" + name + ", 8)"));
    setuptablegrid();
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
