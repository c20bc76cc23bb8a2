// The grid greys whenever the map it shows is gone, whichever way it went and whatever the grid
// showed before (the symbol catalog's name outlives its grid), and the tree drops the map's
// node: a greyed grid takes no clicks, so nothing is sent for a window that does not exist.
#include <gtest/gtest.h>

#include <string>

#include "catalogs/services.h"
#include "core/state.h"
#include "host/services.h"
#include "platform/automation/variant.h"
#include "platform/controls/event_loop.h"
#include "platform/controls/treeview.h"
#include "platform/os/dialogs.h"
#include "shown_window_test.h"
#include "windows/layer_handlers.h"
#include "windows/services.h"

namespace tessaly::testing {
namespace {

using platform::Variant;
using platform::controls::Node;
using platform::controls::TreeView;

enum class Gone { kCatalogBuild, kCloseAllInMapInfo, kClosedInMapInfo, kWindowMenuClose,
                  kWorkspaceCatalogDoubleClicked };

struct Way {
  const char* name;
  Gone gone;
  bool symbolCatalogFirst;
};

const Way kWays[] = {
    {"CatalogBuild", Gone::kCatalogBuild, false},
    {"CatalogBuildAfterSymbolCatalog", Gone::kCatalogBuild, true},
    {"CloseAllInMapInfo", Gone::kCloseAllInMapInfo, true},
    {"ClosedInMapInfo", Gone::kClosedInMapInfo, false},
    {"ClosedInMapInfoAfterSymbolCatalog", Gone::kClosedInMapInfo, true},
    {"WindowMenuClose", Gone::kWindowMenuClose, false},
    {"WindowMenuCloseAfterSymbolCatalog", Gone::kWindowMenuClose, true},
    {"WorkspaceCatalogDoubleClickedAfterSymbolCatalog", Gone::kWorkspaceCatalogDoubleClicked,
     true},
};

class GridGreying : public ShownWindowTest, public ::testing::WithParamInterface<Way> {
 protected:
  TreeView& tv() { return window().control<TreeView>("TV1"); }
  static bool hasNode(const std::string& key) {
    std::string k = key;
    return IsNode(k);
  }
  static void answer(const std::string& text, const std::string& prompt) {
    platform::os::scriptedDialogs().answer(text, prompt);
  }
  // MapInfo's close advice reaches the program on the loop.
  static void adviceArrives() { platform::eventLoop().waitMs(200); }

  void goes(Gone gone, int32_t map) {
    switch (gone) {
      case Gone::kCatalogBuild:
        answer("yes", "All open tables will be closed - continue?");
        answer("cancel", "Locate starting directory");
        BuildTableCat();
        break;
      case Gone::kCloseAllInMapInfo:
        session().doStatements("Close All");
        adviceArrives();
        break;
      case Gone::kClosedInMapInfo:
        session().doStatements("Close Window " + std::to_string(map));
        adviceArrives();
        break;
      case Gone::kWindowMenuClose:
        state.gTreeWin = map;
        Window_Close_Click();
        break;
      case Gone::kWorkspaceCatalogDoubleClicked:
        tv().setSelectedItem(&tv().nodes().item(Variant("Workspace")));
        tv1_dblclick();
        break;
    }
  }
};

TEST_P(GridGreying, GridGreysAndTheMapsNodeGoes) {
  const Way& way = GetParam();
  whileShown([&] {
    const int32_t map = state.gMapWin;
    const std::string key = "K" + std::to_string(map);
    ASSERT_TRUE(grid().enabled());
    ASSERT_TRUE(hasNode(key));
    // The symbol catalog shown and left before the map was shown again: its name stays.
    if (way.symbolCatalogFirst) state.gBrowseTable = "~vqSymCat";
    goes(way.gone, map);
    EXPECT_FALSE(grid().enabled());
    EXPECT_FALSE(grid().takesInput());
    // The double-click leaves the map open; it only puts the grid aside.
    if (way.gone != Gone::kWorkspaceCatalogDoubleClicked) {
      EXPECT_FALSE(hasNode(key));
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Ways, GridGreying, ::testing::ValuesIn(kWays),
                         [](const auto& info) { return std::string(info.param.name); });

class SymbolCatalogGrid : public ShownWindowTest {};

// The symbol catalog's own grid stays usable while the tree is clicked.
TEST_F(SymbolCatalogGrid, StaysUsableWhileItIsShown) {
  whileShown([&] {
    state.gGridKind = 1099;
    state.gFrameTable = state.gBrowseTable = "~vqSymCat";
    disablegrid();
    EXPECT_TRUE(grid().enabled());
  });
}

}  // namespace
}  // namespace tessaly::testing
