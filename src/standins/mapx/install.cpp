// The ProgIDs of the stand-in and the binding of map controls to maps.
#include "standins/mapx/install.h"

#include <QImage>
#include <cstdint>
#include <vector>

#include "platform/automation/factory.h"
#include "platform/controls/map_control.h"
#include "platform/mapx.h"
#include "standins/mapx/features.h"
#include "standins/mapx/layers.h"
#include "standins/mapx/map.h"
#include "standins/mapx/style.h"

namespace standins::mapx {

namespace px = platform::mapx;
using platform::controls::MapControl;

namespace {

// Set by install and cleared by uninstall; isInstalled also checks the factory.
bool gInstalled = false;

// A control's map hears when the control lets it go, installed or not.
void releaseMap(platform::Object& object, MapControl& control) {
  // Clears the binding only when the map is still bound to this same control.
  if (auto* map = dynamic_cast<MapObject*>(&object); map && map->control() == &control)
    map->setControl(nullptr);
}

// The map drawn for a display, as the program's pictures hold pixels.
platform::Picture drawMap(platform::Object& object, int32_t width, int32_t height) {
  auto* map = dynamic_cast<MapObject*>(&object);
  // A non-map object or a non-positive size gives an empty picture.
  if (!map || width <= 0 || height <= 0) return {};
  // Converted so that every pixel is one uint32 in ARGB order.
  const QImage image = map->render(width, height).convertToFormat(QImage::Format_ARGB32);
  // The multiplication is done in size_t; 640 by 480 gives 307200 entries.
  std::vector<uint32_t> argb(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    // Copied one row at a time because scan lines can be padded; only width pixels are taken from
    // each.
    const auto* line = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    std::copy(line, line + width, argb.begin() + static_cast<ptrdiff_t>(y) * width);
  }
  return platform::makePicture(width, height, std::move(argb));
}

void listenToMap(platform::Object& object, std::function<void()> repainted) {
  if (auto* map = dynamic_cast<MapObject*>(&object)) map->setRepaintListener(std::move(repainted));
}

void mouseOnMap(platform::Object& object, platform::controls::MapMouse what, double x, double y,
                bool shift) {
  auto* map = dynamic_cast<MapObject*>(&object);
  if (!map) return;
  switch (what) {
    case platform::controls::MapMouse::Press:
      map->press(x, y, shift);
      break;
    case platform::controls::MapMouse::Drag:
      map->dragTo(x, y);
      break;
    case platform::controls::MapMouse::Release:
      map->release(x, y);
      break;
  }
}

}  // namespace

void install() {
  platform::registerClass(px::kMapProgId, [] { return std::make_shared<MapObject>(); });
  platform::registerClass(px::kLayerInfoProgId, [] { return std::make_shared<LayerInfoObject>(); });
  platform::registerClass(px::kFeatureProgId, [] { return std::make_shared<FeatureObject>(); });
  platform::registerClass(px::kRectangleProgId, [] { return std::make_shared<RectangleObject>(); });
  platform::registerClass(px::kStyleProgId, [] { return std::make_shared<StyleObject>(); });
  // Each new control gets its own map, named after the control and bound to it.
  MapControl::setMapBinding({[](MapControl& control) {
                               auto map = std::make_shared<MapObject>(control.name());
                               map->setControl(&control);
                               return std::static_pointer_cast<platform::Object>(map);
                             },
                             releaseMap, drawMap, listenToMap, mouseOnMap});
  gInstalled = true;
}

void uninstall() {
  for (std::string_view progId : {px::kMapProgId, px::kLayerInfoProgId, px::kFeatureProgId,
                                  px::kRectangleProgId, px::kStyleProgId})
    platform::unregisterClass(progId);
  // The creator becomes null, so new controls get no map, while maps that already exist can still
  // be drawn, heard and released.
  MapControl::setMapBinding({nullptr, releaseMap, drawMap, listenToMap, mouseOnMap});
  gInstalled = false;
}

bool isInstalled() {
  // Both are needed: if the Map ProgID was unregistered elsewhere, this reports false.
  return gInstalled && platform::isClassRegistered(px::kMapProgId);
}

}  // namespace standins::mapx
