// Map control: the windowed host of a MapX Map object. The form holds it for Visible and
// geometry; the program reaches the map through map() and handles none of its events.
#pragma once

#include <functional>
#include <memory>

#include "platform/automation/object.h"
#include "platform/controls/control.h"
#include "platform/controls/form.h"

namespace platform::controls {

class MapControl : public Control {
 public:
  // How a control gets its map. The MapX stand-in, while installed, makes each new control's
  // map (`make`, a Map that reads the control's size and window members) and hears when the
  // control lets a map go (`release`), so no map keeps a dead control. Without a binding a
  // control starts with no map.
  struct MapBinding {
    std::function<std::shared_ptr<Object>(MapControl&)> make;
    std::function<void(Object& map, MapControl& control)> release;
  };
  static void setMapBinding(MapBinding binding) { mapBinding() = std::move(binding); }

  MapControl(Form& form, const ControlDesign& design)
      : Control(form, Kind::MapControl, design.name, design.index) {
    applyDesign(design);
    if (mapBinding().make) map_ = mapBinding().make(*this);
  }
  ~MapControl() override { releaseMap(); }

  bool isWindowed() const override { return true; }

  const std::shared_ptr<Object>& map() const { return map_; }
  void setMap(std::shared_ptr<Object> map) {
    releaseMap();
    map_ = std::move(map);
    changed("Map");
  }

 private:
  static MapBinding& mapBinding() {
    static MapBinding binding;
    return binding;
  }
  void releaseMap() {
    if (map_ && mapBinding().release) mapBinding().release(*map_, *this);
  }

  std::shared_ptr<Object> map_;
};

}  // namespace platform::controls
