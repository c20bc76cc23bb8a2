// The layer grid's click for a MapX host on the stand-in view map: toggles reach the view
// map's layers, and a style override picked on the first of several rows reaches them all.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "grid/cells.h"
#include "grid/services.h"
#include "grid_test.h"
#include "host/state.h"
#include "platform/automation/factory.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/map_control.h"
#include "platform/mapx.h"
#include "platform/os/dialogs.h"
#include "standins/mapx/install.h"

namespace tessaly::testing {
namespace {

class MapXClickTest : public GridTest {
 protected:
  void SetUp() override {
    platform::resetObjectTables();
    standins::mapx::install();
    GridTest::SetUp();
    forMapX();
    platform::os::scriptedDialogs().reset();
    view = std::dynamic_pointer_cast<platform::mapx::Map>(
        form().control<platform::controls::MapControl>("MapDisplay").map());
    ASSERT_TRUE(view);
    for (const char* table : {"States", "Roads", "Cities"})
      view->layers()->add(
          (std::filesystem::path(TESSALY_SAMPLE_DIR) / (std::string(table) + ".tab")).string(),
          view->layers()->count() + 1);
    state.gLayerCount = view->layers()->count();
    setMapcolatts();
    labelgrid();
    LoadMapGrid(false);
  }
  void TearDown() override {
    view.reset();
    platform::os::scriptedDialogs().reset();
    GridTest::TearDown();
    standins::mapx::uninstall();
    platform::resetObjectTables();
  }

  void clickCell(int32_t layer, std::string_view column) {
    auto& g = grid();
    const int32_t row = layertorow(layer);
    const int16_t col = getcolnum(column);
    g.setRow(row);
    g.setCol(col);
    state.gClickX = static_cast<float>(g.colPos(col) + g.colWidth(col) / 2);
    state.gClickY = static_cast<float>(g.rowPos(row) + g.rowHeight(row) / 2);
    Layergridclick();
  }

  void expectClickEnded() {
    EXPECT_TRUE(state.gGridReady);
    EXPECT_FALSE(state.gInGridClick);
    EXPECT_EQ(state.gClickedLayer, 0);
    EXPECT_TRUE(grid().redraw());
    EXPECT_TRUE(view->autoRedraw());
  }

  std::shared_ptr<platform::mapx::Map> view;
};

TEST_F(MapXClickTest, VisibleCellHidesTheViewLayer) {
  clickCell(2, "visible");
  EXPECT_FALSE(view->layers()->item(2)->visible());
  EXPECT_TRUE(view->layers()->item(1)->visible());
  expectClickEnded();
  clickCell(2, "visible");
  EXPECT_TRUE(view->layers()->item(2)->visible());
  const auto lines = logLines();
  EXPECT_TRUE(lines.empty()) << lines.front();
}

TEST_F(MapXClickTest, OverridePickedOnTheFirstRowReachesEverySelectedRow) {
  grid().setRow(1);
  grid().setRowSel(3);
  UpdateGridSelection(1);
  ASSERT_EQ(state.gSelCount, 3);
  platform::os::scriptedDialogs().answer("ok RegionColor=&H0000FF");
  clickCell(1, "style");
  for (int32_t layer = 1; layer <= 3; ++layer) {
    SCOPED_TRACE(layer);
    const auto shown = view->layers()->item(layer);
    EXPECT_TRUE(shown->overrideStyle());
    EXPECT_EQ(shown->style()->regionColor(), 0x0000FF);
    EXPECT_TRUE(state.gOverrideFlags.at(static_cast<size_t>(layer)));
  }
  EXPECT_EQ(platform::os::scriptedDialogs().requests().size(), 1u);
  expectClickEnded();

  // With the first row's override on, the next click switches every row off.
  clickCell(1, "style");
  for (int32_t layer = 1; layer <= 3; ++layer)
    EXPECT_FALSE(view->layers()->item(layer)->overrideStyle()) << layer;
  expectClickEnded();
}

}  // namespace
}  // namespace tessaly::testing
