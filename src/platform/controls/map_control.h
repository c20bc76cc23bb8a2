// Map control: the windowed host of a MapX Map object. The form holds it for Visible and
// geometry; the program reaches the map through map() and handles none of its events.
#pragma once

#include <functional>
#include <memory>

#include "platform/automation/object.h"
#include "platform/controls/control.h"
#include "platform/controls/form.h"
#include "platform/controls/picture.h"

namespace platform::controls {

// The mouse on a map control's widget, as its tools take it.
enum class MapMouse { Press, Drag, Release };

class MapControl : public Control {
 public:
  // How a control gets its map. The MapX stand-in, while installed, makes each new control's
  // map (`make`, a Map that reads the control's size and window members) and hears when the
  // control lets a map go (`release`), so no map keeps a dead control. Without a binding a
  // control starts with no map.
  // A display reaches the map through the same binding: `draw` answers the map drawn at a
  // size in pixels as its widget shows it, `listen` has `repainted` run after each repaint of
  // the map (nullptr: no more), `mouse` gives the map's current tool a press, drag or
  // release at a point in pixels.
  struct MapBinding {
    std::function<std::shared_ptr<Object>(MapControl&)> make;
    std::function<void(Object& map, MapControl& control)> release;
    std::function<Picture(Object& map, int32_t width, int32_t height)> draw;
    std::function<void(Object& map, std::function<void()> repainted)> listen;
    std::function<void(Object& map, MapMouse what, double x, double y, bool shift)> mouse;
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

  // The display's side: the map drawn (no picture without a map or a drawing binding), the
  // repaints heard, the mouse passed on.
  Picture draw(int32_t width, int32_t height) const {
    return map_ && mapBinding().draw ? mapBinding().draw(*map_, width, height) : Picture{};
  }
  void listen(std::function<void()> repainted) const {
    if (map_ && mapBinding().listen) mapBinding().listen(*map_, std::move(repainted));
  }
  void mouse(MapMouse what, double x, double y, bool shift) const {
    if (map_ && mapBinding().mouse) mapBinding().mouse(*map_, what, x, y, shift);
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
