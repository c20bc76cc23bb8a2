// The shared module state's single instance and its reset.
#include "core/state.h"

#include "platform/automation/error.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/map_control.h"

namespace tessaly {

void resetState() {
  // The assignment replaces every member at once: each host object is dropped here and freed once
  // no other holder keeps it.
  state = SharedState{};
}

platform::controls::Form& layerForm() {
  // Every accessor below raises before it dereferences, so callers get a reference and never need
  // to check for null.
  if (!state.gLayerForm) platform::raise(platform::err::kObjectNotSet);
  return *state.gLayerForm;
}

platform::mapinfo::MBApplication& companion() {
  if (!state.gMBApp) platform::raise(platform::err::kObjectNotSet);
  return *state.gMBApp;
}

std::shared_ptr<platform::mapinfo::MBGlobal> companionGlobal(std::string_view name) {
  if (!state.gMBGlobals) platform::raise(platform::err::kObjectNotSet);
  return state.gMBGlobals->Item(name);
}

platform::controls::FlexGrid& lyrGrid() {
  // Asked for at nearly every cell.
  static platform::controls::KeptControl<platform::controls::FlexGrid> grid("LyrGrid");
  return grid.in(layerForm());
}

platform::mapinfo::Application& mapInfo() {
  if (!state.gMapInfo) platform::raise(platform::err::kObjectNotSet);
  return *state.gMapInfo;
}

std::shared_ptr<platform::mapx::Map> viewMap() {
  // The cast gives null both when the control holds no map and when it holds a map of another
  // kind; both raise 91 here, unlike setredraw.
  auto map = std::dynamic_pointer_cast<platform::mapx::Map>(
      layerForm().control<platform::controls::MapControl>("MapDisplay").map());
  if (!map) platform::raise(platform::err::kObjectNotSet);
  return map;
}

platform::mapx::LayerProps& currentProps() {
  if (!state.gProps) platform::raise(platform::err::kObjectNotSet);
  return *state.gProps;
}

platform::mapx::LayerProps& currentLayerObject() {
  if (!state.gLayer) platform::raise(platform::err::kObjectNotSet);
  return *state.gLayer;
}

platform::mapx::LabelProps& currentLabels() {
  if (!state.gLabelProps) platform::raise(platform::err::kObjectNotSet);
  return *state.gLabelProps;
}

}  // namespace tessaly
