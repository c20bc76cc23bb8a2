// The ProgIDs of the stand-in and the binding of map controls to maps.
#include "standins/mapx/install.h"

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

bool gInstalled = false;

// A control's map hears when the control lets it go, installed or not.
void releaseMap(platform::Object& object, MapControl& control) {
  if (auto* map = dynamic_cast<MapObject*>(&object); map && map->control() == &control)
    map->setControl(nullptr);
}

}  // namespace

void install() {
  platform::registerClass(px::kMapProgId, [] { return std::make_shared<MapObject>(); });
  platform::registerClass(px::kLayerInfoProgId, [] { return std::make_shared<LayerInfoObject>(); });
  platform::registerClass(px::kFeatureProgId, [] { return std::make_shared<FeatureObject>(); });
  platform::registerClass(px::kRectangleProgId, [] { return std::make_shared<RectangleObject>(); });
  platform::registerClass(px::kStyleProgId, [] { return std::make_shared<StyleObject>(); });
  MapControl::setMapBinding({[](MapControl& control) {
                               auto map = std::make_shared<MapObject>(control.name());
                               map->setControl(&control);
                               return std::static_pointer_cast<platform::Object>(map);
                             },
                             releaseMap});
  gInstalled = true;
}

void uninstall() {
  for (std::string_view progId : {px::kMapProgId, px::kLayerInfoProgId, px::kFeatureProgId,
                                  px::kRectangleProgId, px::kStyleProgId})
    platform::unregisterClass(progId);
  MapControl::setMapBinding({nullptr, releaseMap});
  gInstalled = false;
}

bool isInstalled() {
  return gInstalled && platform::isClassRegistered(px::kMapProgId);
}

}  // namespace standins::mapx
