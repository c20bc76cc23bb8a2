// The layer grid's click for a MapX host on the stand-in view map: toggles reach the view
// map's layers, a style override picked on the first of several rows reaches them all, and a
// first row without labels or style lends the others nothing from an earlier click.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "grid/cells.h"
#include "grid/services.h"
#include "grid_test.h"
#include "core/state.h"
#include "platform/automation/factory.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/map_control.h"
#include "platform/mapx.h"
#include "platform/os/dialogs.h"
#include "standins/mapx/install.h"
#include "standins/mapx/layers.h"

namespace tessaly::testing {
namespace {

class MapXClickTest : public MapXViewTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MapXViewTest::SetUp());
    addSampleLayers();
    setMapcolatts();
    labelgrid();
    LoadMapGrid(false);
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

// A first selected row that has no labels of its own gives the other rows nothing to copy: the
// label source an earlier click took from another layer must not reach them.
TEST_F(MapXClickTest, LabelClickWithoutLabelledFirstRowCopiesNothing) {
  auto* layers = dynamic_cast<standins::mapx::LayersObject*>(view->layers().get());
  ASSERT_NE(layers, nullptr);
  layers->addUserDrawLayer("Drawing", 1);
  state.gLayerCount = view->layers()->count();
  LoadMapGrid(false);
  ASSERT_EQ(view->layers()->item(1)->type(), platform::mapx::kLayerTypeUserDraw);

  // An earlier click on the last layer's row leaves its labels as the click's label source.
  view->layers()->item(4)->labelProperties()->setVisible(true);
  clickCell(4, "visible");
  clickCell(4, "visible");
  for (int32_t layer : {2, 3}) view->layers()->item(layer)->labelProperties()->setVisible(false);

  grid().setRow(layertorow(1));
  grid().setRowSel(layertorow(3));
  UpdateGridSelection(1);
  ASSERT_EQ(state.gSelCount, 3);
  clickCell(1, "label properties");
  for (int32_t layer : {2, 3})
    EXPECT_FALSE(view->layers()->item(layer)->labelProperties()->visible()) << layer;
  expectClickEnded();
}

// The override state of an earlier click's first row does not decide for a later selection
// whose first row has no style: the rows' own overrides go on with one pick.
TEST_F(MapXClickTest, OverrideClickWithoutStyledFirstRowStillPicks) {
  grid().setRow(1);
  grid().setRowSel(3);
  UpdateGridSelection(1);
  view->layers()->item(1)->setOverrideStyle(true);
  clickCell(1, "style");  // the first row's override on: every row switched off
  ASSERT_FALSE(view->layers()->item(1)->overrideStyle());
  UpdateGridSelection(-1);

  auto* layers = dynamic_cast<standins::mapx::LayersObject*>(view->layers().get());
  ASSERT_NE(layers, nullptr);
  layers->addUserDrawLayer("Drawing", 1);
  state.gLayerCount = view->layers()->count();
  LoadMapGrid(false);
  grid().setRow(layertorow(1));
  grid().setRowSel(layertorow(3));
  UpdateGridSelection(1);
  ASSERT_EQ(state.gSelCount, 3);
  platform::os::scriptedDialogs().answer("ok RegionColor=&H0000FF");
  clickCell(1, "style");
  for (int32_t layer : {2, 3}) EXPECT_TRUE(view->layers()->item(layer)->overrideStyle()) << layer;
  EXPECT_EQ(platform::os::scriptedDialogs().requests().size(), 1u);
  expectClickEnded();
}

}  // namespace
}  // namespace tessaly::testing
