// Label_Orientation: the small top-most window in which the user picks where a layer's labels
// sit around their anchor. Nine graphical option buttons, indexed by the label position code,
// stand in a 3 x 3 block; a double click writes the position to the labels of the layer the
// picker was opened on, shows its picture in that layer's cell and hides the picker. The grid's
// rows are checked against MapInfo first: a layer no longer at its number gets nothing, and
// the user is told. Esc hides it unchanged.
#include <algorithm>
#include <string>

#include "core/failure.h"
#include "core/shared_functions.h"
#include "core/state.h"
#include "grid/services.h"
#include "platform/automation/error.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/option_button.h"
#include "platform/os/screen.h"
#include "platform/os/window_manager.h"
#include "resources/pictures.h"
#include "windows/pending_windows.h"
#include "windows/services.h"

namespace tessaly {
namespace {

using platform::controls::Control;
using platform::controls::ControlDesign;
using platform::controls::EventArgs;
using platform::controls::FlexGrid;
using platform::controls::Form;
using platform::controls::FormDesign;
using platform::controls::Kind;
using platform::controls::OptionButton;

constexpr int32_t kPositions = 9;
constexpr int32_t kOptionSize = 495;
using platform::controls::kKeyEsc;
// The position the automatic (self-test) mode applies.
constexpr int32_t kAutoPosition = 2;

FormDesign labelOrientationDesign() {
  // The cell of each position code in the 3 x 3 block, by code: column and row from 0.
  struct Place {
    int32_t col, row;
  };
  constexpr Place kPlaces[kPositions] = {{1, 1}, {0, 0}, {1, 0}, {2, 0}, {0, 1},
                                         {2, 1}, {0, 2}, {1, 2}, {2, 2}};
  constexpr int32_t kEdges[] = {120, 720, 1320};
  FormDesign d;
  d.name = "Label_Orientation";
  d.border = platform::controls::BorderStyle::None;
  d.captionBar = false;
  d.keyPreview = true;  // Esc reaches Form_KeyDown while an option has the focus
  d.width = 1935;
  d.height = 1935;
  for (int32_t i = 0; i < kPositions; ++i) {
    d.controls.push_back(ControlDesign{Kind::OptionButton, "LabOrient", i, "",
                                       kEdges[kPlaces[i].col], kEdges[kPlaces[i].row], kOptionSize,
                                       kOptionSize}
                             .with("Style", int32_t{1})
                             .with("Picture", std::string("LabOrient"))
                             .withToolTip("Double click to select option"));
  }
  return d;
}

OptionButton& option(const Form& form, int32_t index) {
  return form.control<OptionButton>("LabOrient", index);
}

// The layer whose labels the picker was last opened for, as its row stood then.
KeptLayer orientedLayer;

// Writes position `index` to the labels of the layer the picker was opened on and shows it in
// that layer's cell, then hides the picker. Acts only while the picker is seen, or in automatic
// mode.
void applyPosition(Form& form, int32_t index) {
  if (!form.visible() && !state.gAutoOrient) return;
  leaveOnError("Error from labOrient_click ", [&] {
    // The click before the double click selected the option; the double click clears it.
    OptionButton& chosen = option(form, index);
    chosen.setValue(!chosen.value());
    // MapInfo may have changed the map, or the user clicked elsewhere, while the picker was
    // open: the position goes to the layer it was opened on, or nowhere.
    if (!keptLayerHolds(orientedLayer)) {
      form.hide();
      return;
    }
    SharedState& s = state;
    s.gCurLayer = orientedLayer.layer;
    s.gClickedLayer = orientedLayer.layer;
    FlexGrid& grid = layerForm().control<FlexGrid>("LyrGrid");
    grid.setRow(layertorow(orientedLayer.layer));
    grid.setCol(getcolnum("label orient"));
    s.gLabelOrient = static_cast<int16_t>(index);
    if (!s.gLabelProps) platform::raise(platform::err::kObjectNotSet);
    s.gLabelProps->setPosition(index);
    const Form& layer = layerForm();
    imageonpics(true, layer.control<Control>("LabelOrient", index),
                layer.control<Control>("Image2"));
    form.hide();
  });
}

// Over the clicked cell of the layer grid, the whole picker on the screen.
void placeAtClickedCell(Form& form) {
  const Form& layer = layerForm();
  const FlexGrid& grid = layer.control<FlexGrid>("LyrGrid");
  const int32_t left = layer.left() + grid.colPos(grid.mouseCol()) + 300;
  const int32_t top = layer.top() + grid.rowPos(grid.mouseRow()) - 300;
  using platform::os::Screen;
  form.move(std::clamp(left, 0, std::max(0, Screen::Width() - form.width())),
            std::clamp(top, 0, std::max(0, Screen::Height() - form.height())), form.width(),
            form.height());
}

void orientationFormLoad(Form& form) {
  leaveOnError("Error from label_orientation ", [&] {
    loadResourcePictures(form);
    platform::os::windowManager().SetWindowPos(form.hWnd(), platform::os::HWND_TOPMOST, 0, 0, 0, 0,
                                               platform::os::SWP_NOSIZE | platform::os::SWP_NOMOVE);
    placeAtClickedCell(form);
    for (int32_t i = 0; i < kPositions; ++i) {
      option(form, i).setVisible(true);
      option(form, i).setEnabled(true);
    }
    option(form, state.gLabelOrient).setValue(true);
  });
  if (!state.gAutoOrient) return;
  applyPosition(form, kAutoPosition);
  form.unload();
}

void registerLabelOrientationHandlers(Form& form) {
  form.on("Form_Load", [&form] { orientationFormLoad(form); });
  form.on("LabOrient_DblClick", [&form](EventArgs& e) { applyPosition(form, e[0].toLong()); });
  // Esc on the picker or on any option hides it without a change.
  form.on("Form_KeyDown", [&form](EventArgs& e) {
    leaveOnError("Error from label_orientation ", [&] {
      if (e[0].toInteger() == kKeyEsc) form.hide();
    });
  });
  form.on("LabOrient_KeyPress", [&form](EventArgs& e) {
    leaveOnError("Error from label_orientation ", [&] {
      if (e[1].toLong() == kKeyEsc) form.hide();
    });
  });
}

Form* labelOrientation = nullptr;

}  // namespace

void placeLabelOrientation(int32_t layer) {
  orientedLayer = keepLayer(layer);
  if (labelOrientation && labelOrientation->loaded())
    leaveOnError("Error from label_orientation ", [] { placeAtClickedCell(*labelOrientation); });
}

Form& Label_Orientation() {
  return defaultInstance(labelOrientation, labelOrientationDesign,
                         registerLabelOrientationHandlers);
}

}  // namespace tessaly
