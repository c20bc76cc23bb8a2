// The layer window fixture's window and tear-down.
#include "support/layer_window.h"

#include "core/state.h"
#include "platform/controls/check_box.h"
#include "platform/controls/image.h"
#include "platform/controls/menu.h"
#include "platform/controls/picture.h"

namespace tessaly::testing {

using namespace platform::controls;

// gLayerForm is cleared before the form is unloaded and destroyed, so the shared state never
// points at a freed form. The base TearDown runs last, once the window is gone.
void LayerWindowTest::TearDown() {
  state.gLayerForm = nullptr;
  if (form_) {
    form_->unload();
    form_.reset();
  }
  ProgramFolderTest::TearDown();
}

// Builds the design first: LyrGrid at 0,0 sized 6000 by 3000 with the given Rows and Cols, then
// the other controls and the Options menu. The click handler is registered before load and show,
// and the pictures are set afterwards.
Form& LayerWindowTest::loadLayerForm(int32_t rows, int32_t cols) {
  FormDesign d;
  d.name = "ztLayerTest";
  d.controls.push_back(ControlDesign{Kind::FlexGrid, "LyrGrid", -1, "", 0, 0, 6000, 3000}
                           .with("Rows", platform::Variant(rows))
                           .with("Cols", platform::Variant(cols)));
  d.controls.push_back({Kind::Image, "Image1"});
  d.controls.push_back({Kind::Image, "Image2"});
  d.controls.push_back({Kind::CheckBox, "MapImmediate"});
  d.controls.push_back(
      ControlDesign{Kind::CheckBox, "Docked"}.with("Style", platform::Variant(int16_t{1})));
  d.controls.push_back({Kind::CheckBox, "map_bounds"});
  d.controls.push_back({Kind::CommandButton, "Cancel"});
  d.controls.push_back({Kind::MapControl, "MapDisplay"});
  d.menus.push_back(MenuDesign{"Options",
                               "Options",
                               false,
                               true,
                               false,
                               {MenuDesign{"Save_user_position", "Save user position"},
                                MenuDesign{"VQ_on_top", "Keep Orvane on top"}}});
  form_ = std::make_unique<Form>(d);
  Form& form = *form_;
  // Reads the item's checked mark, stores its negation in gSaveUserPos and writes that back, so
  // item and flag agree after each click. The form is captured by reference; it lives in form_
  // until TearDown.
  form.on("save_user_position_click", [&form] {
    MenuItem& item = *form.findItem("Save_user_position");
    state.gSaveUserPos = !item.checked();
    item.setChecked(state.gSaveUserPos);
  });
  form.load();
  form.show();
  // Image1 gets a 2x2 picture named "tick". Image2 gets an all-zero 2x2 picture named "blank".
  form.control<Image>("Image1").setPicture(
      platform::makePicture(2, 2, {0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00}, "tick"));
  form.control<Image>("Image2").setPicture(platform::makePicture(2, 2, {0, 0, 0, 0}, "blank"));
  // Published as the window in use only once it is loaded, shown and holds its pictures.
  state.gLayerForm = &form;
  return form;
}

// Dereferences form_, so this is valid only after loadLayerForm and before TearDown.
FlexGrid& LayerWindowTest::grid() const {
  return form_->control<FlexGrid>("LyrGrid");
}

}  // namespace tessaly::testing
