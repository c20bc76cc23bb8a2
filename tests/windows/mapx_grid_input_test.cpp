// The grid's input in the floating layer window of a MapX host, on a view map of the sample
// layers: clicks without an idle probe, the drag and its tooltips named from the view map,
// the floating window's popup, and the cell editor placed and filled for a MapX host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/state.h"
#include "grid/services.h"
#include "platform/automation/error.h"
#include "platform/automation/factory.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/headless_loop.h"
#include "platform/controls/input.h"
#include "platform/controls/map_control.h"
#include "platform/controls/menu.h"
#include "platform/mapx.h"
#include "platform/os/dialogs.h"
#include "standins/mapx/install.h"
#include "standins/mapx/map.h"
#include "support/program_folder.h"
#include "windows/grid_input.h"
#include "windows/services.h"

namespace tessaly::testing {
namespace {

namespace fs = std::filesystem;
using namespace platform::controls;

constexpr int32_t kMapXOrderCol = 1;

class MapXGridInputTest : public ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    platform::resetObjectTables();
    standins::mapx::install();

    FormDesign d;
    d.name = "ztLayerControl";
    d.border = BorderStyle::FixedDialog;
    d.left = 1500;
    d.top = 1200;
    d.width = 9000;
    d.height = 6000;
    d.controls.push_back(
        ControlDesign{Kind::FlexGrid, "LyrGrid", -1, "", 300, 450, 8000, 1800}.with("Cols",
                                                                                    int32_t{39}));
    d.controls.push_back({Kind::MapControl, "MapDisplay", -1, "", 300, 2400, 4000, 3000});
    d.menus.push_back(MenuDesign{
        "layers_popup", "Layers", false, true, false, {MenuDesign{"Add_Layer", "Insert Layer"}}});
    form_ = std::make_unique<Form>(d);
    registerGridInputHandlers(*form_);
    form_->load();
    form_->show();

    state.gLayerForm = form_.get();
    state.gMapInfoMode = false;
    state.gGridKind = 1;
    state.gShowTooltips = true;
    view = std::dynamic_pointer_cast<platform::mapx::Map>(
        form_->control<MapControl>("MapDisplay").map());
    ASSERT_TRUE(view);
    for (const char* table : {"States", "Roads", "Cities"})
      view->layers()->add((fs::path(TESSALY_SAMPLE_DIR) / (std::string(table) + ".tab")).string(),
                          view->layers()->count() + 1);
    state.gMapper = view;
    state.gLayerCount = view->layers()->count();
    setMapcolatts();
    ASSERT_EQ(state.gColCount, 39);
    grid().setRows(state.gLayerCount + 1);
    for (int32_t row = 1; row <= state.gLayerCount; ++row)
      grid().setTextMatrix(row, 0, view->layers()->item(row)->name());
  }

  void TearDown() override {
    for (auto* editor : {&EditCell(), &Label_Orientation()})
      if (editor->loaded()) editor->unload();
    form_.reset();
    view.reset();
    standins::mapx::uninstall();
    ProgramFolderTest::TearDown();
  }

  FlexGrid& grid() { return form_->control<FlexGrid>("LyrGrid"); }
  int32_t xOf(int32_t col) { return grid().colPos(col) + grid().colWidth(col) / 2; }
  int32_t yOf(int32_t row) { return grid().rowPos(row) + grid().rowHeight(row) / 2; }
  bool logHas(const std::string& text) const {
    const auto lines = logLines();
    return std::find(lines.begin(), lines.end(), "\"" + text + "\"") != lines.end();
  }

  std::shared_ptr<platform::mapx::Map> view;

 private:
  std::unique_ptr<Form> form_;
};

TEST_F(MapXGridInputTest, ClickRunsTheClickProcedureWithoutAnIdleProbe) {
  state.gGridKind = 3;
  input::click(grid(), xOf(2), yOf(2));
  // The layout click's first step is MapInfo's layout units, which a MapX host lacks.
  const auto lines = logLines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.starts_with("\"From Framegridclick ");
  }));
}

// View entire on a MapX host moves the view map only from the bounds MapX gave: with any one
// selected layer's bounds not read, the view stays where it was and the user is told; the
// clean run centres and zooms on the three layers.
TEST_F(MapXGridInputTest, ViewEntireMovesNoViewOnABoundsReadMapXDidNotAnswer) {
  auto map = std::dynamic_pointer_cast<standins::mapx::MapObject>(view);
  ASSERT_TRUE(map);
  const auto look = [&] {
    return std::to_string(view->centerX()) + " " + std::to_string(view->centerY()) + " " +
           std::to_string(view->zoom());
  };
  const double zoom = view->zoom(), x = view->centerX(), y = view->centerY();
  const std::string found = look();
  selectgridrows({1, 2, 3});
  viewentireclick();
  ASSERT_NE(look(), found);
  for (int32_t layer = 1; layer <= 3; ++layer) {
    const std::string name = view->layers()->item(layer)->name();
    SCOPED_TRACE(name);
    view->setZoom(zoom);
    view->setCenterX(x);
    view->setCenterY(y);
    map->forceFailure("Bounds", "\"" + name + "\")", platform::Error(1001, "invalid index"));
    platform::os::scriptedDialogs().answer("ok");
    const size_t shown = messages().size();
    viewentireclick();
    map->clearForcedFailures();
    EXPECT_EQ(look(), found);
    ASSERT_EQ(messages().size(), shown + 1);
    EXPECT_EQ(messages().back(), "MapX did not answer about the extent of the selected layers; "
                                 "no map was moved");
  }
}

TEST_F(MapXGridInputTest, DragAndItsTooltipsNameTheViewMapsLayers) {
  input::press(grid(), kLeftButton, 0, xOf(kMapXOrderCol), yOf(2));
  EXPECT_EQ(state.gDragLayer, 2);
  EXPECT_EQ(input::dragSource(), &grid());
  EXPECT_EQ(grid().toolTipText(), "Move Roads to before ...");
  // Released on its own row: nothing moves.
  input::release(grid(), kLeftButton, 0, xOf(kMapXOrderCol), yOf(2));
  EXPECT_EQ(input::dragSource(), nullptr);
  EXPECT_EQ(state.gDragLayer, 0);
  // While a layer is named for dragging, the order column under the mouse names both layers.
  state.gDragLayer = 2;
  input::moveTo(grid(), 0, 0, xOf(kMapXOrderCol), yOf(3));
  EXPECT_EQ(grid().toolTipText(), "Move Roads to before Cities");
}

TEST_F(MapXGridInputTest, RightPressPopsUpTheFloatingWindowsMenuAndStartsNoDrag) {
  std::string opened;
  platform::headlessLoop().enqueueAction("the user dismisses the popup", [&] {
    if (headlessPopups().open()) opened = headlessPopups().open()->name();
    headlessPopups().dismiss();
  });
  input::press(grid(), kRightButton, 0, xOf(kMapXOrderCol), yOf(2));
  EXPECT_EQ(opened, "layers_popup");
  EXPECT_EQ(input::dragSource(), nullptr);
  EXPECT_EQ(state.gDragLayer, 0);
  input::release(grid(), kRightButton, 0, xOf(kMapXOrderCol), yOf(2));
}

TEST_F(MapXGridInputTest, LabelFieldEditorListsTheLabelDatasetsFieldsBelowTheCell) {
  auto layer = view->layers()->item(1);
  auto labels = layer->labelProperties();
  auto dataset = view->datasets()->add(platform::mapx::kDatasetTypeLayer, layer);
  labels->setDataset(dataset);
  state.gProps = layer;
  state.gLabelProps = labels;
  state.gLayerKind = 0;
  state.gEditCol = getcolnum("label field");
  state.gEditLayer = 1;
  state.gEditValue = "";
  grid().setRow(1);
  grid().setCol(state.gEditCol);
  grid().setColWidth(state.gEditCol, 900);

  std::vector<std::string> entries;
  int32_t top = 0;
  platform::headlessLoop().enqueueAction("the user picks the second field", [&] {
    auto& list = EditCell().control<ComboBox>("EditList");
    for (int32_t i = 0; i < list.listCount(); ++i) entries.push_back(list.list(i));
    top = EditCell().top();
    list.userPick(1);
  });
  EditCell().show(true, state.gLayerForm);
  EditCell().unload();

  std::vector<std::string> fields;
  for (int32_t i = 1; i <= dataset->fields()->count(); ++i)
    fields.push_back(dataset->fields()->item(i)->name());
  ASSERT_GE(fields.size(), 2u);
  EXPECT_EQ(entries, fields);
  EXPECT_EQ(state.gEditValue, fields[1]);
  EXPECT_FALSE(state.gEditCancelled);
  // The floating window's editor sits over its own cell, which lies below the window's caption
  // bar and border, never over the row above.
  const Form& window = *state.gLayerForm;
  EXPECT_EQ(top, window.top() + window.borderTwips() + window.captionTwips() + grid().top() +
                     grid().rowPos(1));
}

TEST_F(MapXGridInputTest, LabelFieldEditorDoesNotOpenOnALayerWithoutADataset) {
  auto layer = view->layers()->item(1);
  state.gProps = layer;
  state.gLabelProps = layer->labelProperties();
  state.gEditCol = getcolnum("label field");
  state.gEditLayer = 1;
  state.gEditValue = "NAME";
  grid().setRow(1);
  grid().setCol(state.gEditCol);
  EXPECT_THROW(EditCell().show(true, state.gLayerForm), platform::Error);
  EXPECT_FALSE(EditCell().loaded());
  EXPECT_EQ(state.gEditValue, "NAME");
  EXPECT_TRUE(state.gEditCancelled);
}

}  // namespace
}  // namespace tessaly::testing
