// The layer grid of a MapX host loaded from the stand-in MapX: the view map's layers read into
// the grid without writing them back (no copy from the host's map).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/state.h"
#include "grid/cells.h"
#include "grid/column_tables.h"
#include "grid/services.h"
#include "grid_test.h"
#include "platform/automation/factory.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/map_control.h"
#include "platform/mapx.h"
#include "platform/os/dialogs.h"
#include "standins/mapx/install.h"

namespace tessaly::testing {
namespace {

class MapXGridTest : public MapXViewTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MapXViewTest::SetUp());
    addSampleLayers();
    setMapcolatts();
    labelgrid();
  }

};

TEST_F(MapXGridTest, ViewMapLayersLoadOneRowEach) {
  // Layer 2 labels from a dataset of its own, by its first field.
  auto roads = view->layers()->item(2);
  auto dataset = view->datasets()->add(platform::mapx::kDatasetTypeLayer, roads);
  const std::string field = dataset->fields()->item(1)->name();
  roads->labelProperties()->setDataset(dataset);
  roads->labelProperties()->setDataField(dataset->fields()->item(1));
  roads->labelProperties()->setPosition(6);

  LoadMapGrid(false);
  auto& g = grid();
  EXPECT_EQ(state.gColCount, 39);
  ASSERT_EQ(g.rows(), 4);
  const char* names[] = {"States", "Roads", "Cities"};
  const char* types[] = {"Region", "Line", "Symbol"};
  for (int32_t layer = 1; layer <= 3; ++layer) {
    SCOPED_TRACE(names[layer - 1]);
    const int32_t row = layertorow(layer);
    EXPECT_EQ(row, layer);
    EXPECT_EQ(g.textMatrix(row, 0), names[layer - 1]);
    EXPECT_EQ(g.textMatrix(row, 1), " " + std::to_string(layer));
    EXPECT_EQ(g.textMatrix(row, getcolnum("type")), types[layer - 1]);
    EXPECT_EQ(g.textMatrix(row, getcolnum("coordsys")), "Type:  1, Units: Degree");
    // MapInfo's table settings do not exist for a MapX layer; a label line style does.
    for (const char* key : {"fastedit", "undo", "readonly"})
      EXPECT_FALSE(cellEnabled(row, getcolnum(key))) << key;
    EXPECT_TRUE(cellEnabled(row, getcolnum("label orient")));
    g.setRow(row);
    g.setCol(getcolnum("label properties"));
    EXPECT_TRUE(g.cellPicture());
    g.setCol(getcolnum("label line style"));
    EXPECT_EQ(g.cellPicture(), holderPicture(holder("Image2")));
  }
  EXPECT_EQ(g.textMatrix(2, getcolnum("label dataset")), dataset->name());
  EXPECT_EQ(g.textMatrix(2, getcolnum("label field")), field);
  EXPECT_EQ(g.textMatrix(1, getcolnum("label dataset")), "");
  g.setRow(2);
  g.setCol(getcolnum("label orient"));
  EXPECT_EQ(g.cellPicture(), holderPicture(holder("LabelOrient", 6)));
  EXPECT_TRUE(state.gGridReady);
  EXPECT_FALSE(state.gApplyEdits);
  const auto lines = logLines();
  for (const std::string& line : lines) ADD_FAILURE() << line;
}

TEST_F(MapXGridTest, LoadWithoutApplyLeavesTheViewMapAsItWas) {
  auto roads = view->layers()->item(2);
  roads->labelProperties()->setOffset(9);
  roads->setZoomMin(5);
  LoadMapGrid(false);
  EXPECT_EQ(view->layers()->count(), 3);
  EXPECT_EQ(view->datasets()->count(), 0);
  EXPECT_EQ(roads->labelProperties()->offset(), 9);
  EXPECT_EQ(grid().textMatrix(2, getcolnum("label offset")), "9");
  EXPECT_EQ(grid().textMatrix(2, getcolnum("zoom min")), "5");
}

// The setter applying a user's edit to a view-map layer of a MapX host.
TEST_F(MapXGridTest, SetterWritesLabelSettingsToTheViewLayer) {
  LoadMapGrid(false);
  auto roads = view->layers()->item(2);
  auto dataset = view->datasets()->add(platform::mapx::kDatasetTypeLayer, roads);
  const std::string field = dataset->fields()->item(2)->name();
  state.gCurLayer = 2;
  getlayerobjects(2, false);
  grid().setRow(2);
  state.gApplyEdits = true;
  state.gInGridClick = true;
  setpropandcell("label offset", platform::Variant("7"), true);
  setpropandcell("label overlap", platform::Variant(true), true);
  setpropandcell("label partial", platform::Variant(true), true);
  setpropandcell("label count", platform::Variant("40"), true);
  setpropandcell("label field", platform::Variant(field), true);
  setpropandcell("label offset", platform::Variant("x7"), true);  // refused, logged
  state.gApplyEdits = false;
  state.gInGridClick = false;

  auto labels = roads->labelProperties();
  EXPECT_EQ(labels->offset(), 7);
  EXPECT_TRUE(labels->overlap());
  EXPECT_TRUE(labels->partialSegments());
  EXPECT_EQ(labels->labelMax(), 40);
  ASSERT_TRUE(labels->dataField());
  EXPECT_EQ(labels->dataField()->name(), field);
  EXPECT_EQ(grid().textMatrix(2, getcolnum("label offset")), "7");
  const auto lines = logLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("\"Error from setpropandcell label offset ", 0), 0u) << lines[0];
}

// A MapX host's label switch: turning labels on picks their text style at once and draws the
// "Ab" sample in that font into the row's cell; turning them off shows the off picture.
TEST_F(MapXGridTest, LabelSwitchPicksTheFontAtOnceAndDrawsItsSample) {
  LoadMapGrid(false);
  auto roads = view->layers()->item(2);
  auto labels = roads->labelProperties();
  labels->setVisible(false);
  std::shared_ptr<platform::mapx::LabelProps> labelObj = labels;
  state.gCurLayer = 2;
  grid().setRow(2);
  platform::os::scriptedDialogs().answer("ok TextFont.Size=20");
  int32_t layer = 2;
  bool toggle = true;
  setlabelprops(labelObj, layer, toggle);

  EXPECT_TRUE(labels->visible());
  EXPECT_EQ(labels->style()->textFont()->size(), 20);
  const int16_t col = getcolnum("label properties");
  EXPECT_EQ(grid().col(), col);
  const platform::Picture sample = grid().cellPicture();
  ASSERT_TRUE(sample);
  EXPECT_NE(sample, holderPicture(holder("TxtStyleOffPic")));
  // The cell was made room for a 20-point sample: 400 twips high, 800 wide.
  EXPECT_GE(grid().rowHeight(2), 400);
  EXPECT_GE(grid().colWidth(col), 800);

  setlabelprops(labelObj, layer, toggle);
  EXPECT_FALSE(labels->visible());
  EXPECT_EQ(grid().cellPicture(), holderPicture(holder("TxtStyleOffPic")));
  EXPECT_EQ(platform::os::scriptedDialogs().requests().size(), 1u);
  for (const std::string& line : logLines()) ADD_FAILURE() << line;
}

// The click procedures' copy beside a MapX host: the clicked layer's label settings, its text
// font among them, written to the labels of the row's view layer and shown in its row. Beside
// MapInfo the same procedure writes through the property classes (LabelCellsTest).
TEST_F(MapXGridTest, LabelCopyWritesTheSourceLabelsToTheRowsViewLayer) {
  LoadMapGrid(false);
  std::shared_ptr<platform::mapx::LayerProps> source = view->layers()->item(2);
  std::shared_ptr<platform::mapx::LabelProps> sourceLabels = source->labelProperties();
  sourceLabels->setDuplicate(true);
  sourceLabels->setOverlap(true);
  sourceLabels->setLabelMax(25);
  sourceLabels->setOffset(6);
  sourceLabels->setParallel(true);
  sourceLabels->setPosition(platform::mapx::kLabelBelowRight);
  sourceLabels->style()->textFont()->setName("Courier New");
  sourceLabels->style()->textFont()->setBold(true);
  sourceLabels->style()->setTextFontColor(0x0000FF);
  sourceLabels->style()->setTextFontHalo(true);

  state.gCurLayer = 1;
  getlayerobjects(1, false);
  grid().setRow(layertorow(1));
  std::shared_ptr<platform::mapx::LayerProps> destination = state.gProps;
  std::shared_ptr<platform::mapx::LabelProps> destinationLabels = state.gLabelProps;
  state.gApplyEdits = true;
  copylabelprops(source, sourceLabels, destination, destinationLabels, 1, true);
  state.gApplyEdits = false;

  auto labels = view->layers()->item(1)->labelProperties();
  EXPECT_TRUE(labels->duplicate());
  EXPECT_TRUE(labels->overlap());
  EXPECT_EQ(labels->labelMax(), 25);
  EXPECT_EQ(labels->offset(), 6);
  EXPECT_FALSE(labels->parallel());  // only a line layer's labels follow their lines
  EXPECT_EQ(labels->position(), platform::mapx::kLabelBelowRight);
  EXPECT_EQ(labels->style()->textFont()->name(), "Courier New");
  EXPECT_TRUE(labels->style()->textFont()->bold());
  EXPECT_EQ(labels->style()->textFontColor(), 0x0000FF);
  EXPECT_TRUE(labels->style()->textFontHalo());
  // The values went over, not the style: the view layer keeps its own.
  sourceLabels->style()->textFont()->setName("Arial");
  EXPECT_EQ(labels->style()->textFont()->name(), "Courier New");
  EXPECT_EQ(grid().textMatrix(layertorow(1), getcolnum("label offset")), "6");
  EXPECT_EQ(grid().textMatrix(layertorow(1), getcolnum("label count")), "25");
  for (const std::string& line : logLines()) ADD_FAILURE() << line;
}

// copystyle carries every member; the bitmap symbol's only from a bitmap symbol style.
TEST_F(MapXGridTest, StyleCopyCarriesBitmapMembersOnlyFromABitmapSymbol) {
  std::shared_ptr<platform::mapx::LayerProps> from = view->layers()->item(3);
  std::shared_ptr<platform::mapx::LayerProps> to = view->layers()->item(1);
  auto src = from->style();
  src->setLineWidth(4);
  src->setRegionPattern(5);
  src->textFont()->setName("Courier New");
  src->setSymbolType(0);
  src->setSymbolBitmapName("PIN1-32.BMP");
  to->style()->setSymbolBitmapName("HOUS1-32.BMP");
  copystyle(from, to);
  EXPECT_EQ(to->style()->lineWidth(), 4);
  EXPECT_EQ(to->style()->regionPattern(), 5);
  EXPECT_EQ(to->style()->textFont()->name(), "Courier New");
  EXPECT_EQ(to->style()->symbolBitmapName(), "HOUS1-32.BMP");

  src->setSymbolType(1);
  copystyle(from, to);
  EXPECT_EQ(to->style()->symbolType(), 1);
  EXPECT_EQ(to->style()->symbolBitmapName(), "PIN1-32.BMP");
  const auto lines = logLines();
  for (const std::string& line : lines) ADD_FAILURE() << line;
}

// A copy that cannot go on is logged under its own name, the label copy with the step it
// stopped at: a destination without a style, a source without labels.
TEST_F(MapXGridTest, AStyleOrLabelCopyThatCannotGoOnIsLoggedUnderItsName) {
  std::shared_ptr<platform::mapx::LayerProps> from = view->layers()->item(3);
  std::shared_ptr<platform::mapx::LayerProps> styleless = std::make_shared<FakeProps>();
  copystyle(from, styleless);
  ASSERT_EQ(logLines().size(), 1u);
  EXPECT_TRUE(logLines()[0].starts_with("\"Error from copystyle ")) << logLines()[0];

  LoadMapGrid(false);
  grid().setRow(layertorow(1));
  std::shared_ptr<platform::mapx::LabelProps> noLabels;
  std::shared_ptr<platform::mapx::LayerProps> destination = view->layers()->item(1);
  std::shared_ptr<platform::mapx::LabelProps> destinationLabels = destination->labelProperties();
  state.gErrMark = "before";
  copylabelprops(from, noLabels, destination, destinationLabels, 1, true);
  ASSERT_EQ(logLines().size(), 2u);
  EXPECT_TRUE(logLines()[1].starts_with("\"Error from copylabelprops before ")) << logLines()[1];
}

}  // namespace
}  // namespace tessaly::testing
