// Map control: the windowed host of a MapX Map object. The form holds it for Visible and
// geometry; the program reaches the map through map() and handles none of its events.
#pragma once

#include <memory>

#include "platform/automation/object.h"
#include "platform/controls/control.h"
#include "platform/controls/form.h"

namespace platform::controls {

class MapControl : public Control {
 public:
  MapControl(Form& form, const ControlDesign& design)
      : Control(form, Kind::MapControl, design.name, design.index) {
    applyDesign(design);
  }

  bool isWindowed() const override { return true; }

  const std::shared_ptr<Object>& map() const { return map_; }
  void setMap(std::shared_ptr<Object> map) {
    map_ = std::move(map);
    changed("Map");
  }

 private:
  std::shared_ptr<Object> map_;
};

}  // namespace platform::controls
