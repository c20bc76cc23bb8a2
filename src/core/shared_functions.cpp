// The small shared functions: cell pictures, unit names, map redraw and the current layer.
#include "core/shared_functions.h"

#include <memory>

#include "core/codes.h"
#include "core/failure.h"
#include "core/query_functions.h"
#include "core/state.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/image.h"
#include "platform/controls/map_control.h"
#include "platform/controls/picture_box.h"
#include "platform/mapx.h"
#include "platform/mbtext.h"

namespace tessaly {
namespace {

using platform::controls::Control;
using platform::controls::FlexGrid;

using platform::controls::kPictureTypeColor;
constexpr int16_t kPictureCenterTop = 3;  // CellPictureAlignment

// Only Image and PictureBox controls hold a picture here; a holder of any other kind raises
// kMemberNotSupported rather than drawing nothing.
const platform::Picture& pictureOf(const Control& holder) {
  if (const auto* image = dynamic_cast<const platform::controls::Image*>(&holder))
    return image->picture();
  if (const auto* box = dynamic_cast<const platform::controls::PictureBox*>(&holder))
    return box->picture();
  platform::raise(platform::err::kMemberNotSupported);
}

// Each step touches the cell at once, so a failure leaves the cell as far as it got.
void showOnOff(bool on, const Control& picOn, const Control& picOff) {
  // Only the on picture sets the picture type, so an off picture keeps the type the cell already
  // had.
  FlexGrid& grid = lyrGrid();
  if (on) {
    grid.setCellPicture(pictureOf(picOn));
    grid.setPictureType(kPictureTypeColor);
  } else {
    grid.setCellPicture(pictureOf(picOff));
  }
  // Earlier builds leave the cell's picture alignment as the grid had it.
  if (!platform::App::isEarlierBuild()) grid.setCellPictureAlignment(kPictureCenterTop);
}

}  // namespace

// A numeric code is matched by exact equality against kDistanceUnits, so 1.0 and 1 find the same
// entry; a text value such as a MapInfo unit name comes back unchanged.
std::string unitname(const platform::Variant& unit) {
  if (!unit.isNumeric()) return unit.toString();
  const double code = unit.toDouble();
  for (const platform::mapx::DistanceUnit& known : platform::mapx::kDistanceUnits)
    if (known.code == code) return std::string(known.name);
  return platform::App::isEarlierBuild() ? "Unknown" : "";
}

void imageon(bool on) {
  leaveOnError("Error from imageon ", [&] {
    // The two pictures, asked for at every switch cell.
    static platform::controls::KeptControl<Control> pictureOn("Image1"), pictureOff("Image2");
    const Control& picture = (on ? pictureOn : pictureOff).in(layerForm());
    // showOnOff draws only the picture that `on` selects, so passing the one chosen picture as
    // both holders is enough.
    showOnOff(on, picture, picture);
  });
}

void imageonpics(bool on, const Control& picOn, const Control& picOff) {
  leaveOnError("Error from imageonpics ", [&] { showOnOff(on, picOn, picOff); });
}

void setredraw(std::string_view onoff) {
  // The words must match exactly: "On" or "ON" does nothing, with no failure.
  if (onoff != "on" && onoff != "off") return;
  const bool on = onoff == "on";
  if (!state.gMapInfoMode) {
    auto& display = layerForm().control<platform::controls::MapControl>("MapDisplay");
    // A MapDisplay without a map raises 91; a map of another kind raises a type mismatch.
    if (!display.map()) platform::raise(platform::err::kObjectNotSet);
    auto map = std::dynamic_pointer_cast<platform::mapx::Map>(display.map());
    if (!map) platform::raise(platform::err::kTypeMismatch);
    map->setAutoRedraw(on);
    return;
  }
  // Beside MapInfo nothing happens, silently, when the map window is gone or the grid is not the
  // layer grid; otherwise MapInfo gets, for example, "Set Map Window 123 redraw off".
  if (windowexists(state.gMapWin) && state.gGridKind == kLayerGrid)
    mapInfo().Do("Set Map Window " + platform::mbSigned(int64_t{state.gMapWin}) + " redraw " +
                 std::string(onoff));
}

int32_t currentlayer() {
  const SharedState& s = state;
  // Earlier builds take any nonzero clicked layer and never clamp; later builds take only a
  // positive one and cap it at gLayerCount, so clicked layer 5 with 3 layers gives 3.
  const bool clickedLayerCounts = !s.gInGridClick && s.gToggleLayer == 0;
  if (platform::App::isEarlierBuild())
    return clickedLayerCounts && s.gClickedLayer != 0 ? s.gClickedLayer : s.gCurLayer;
  const int32_t layer = clickedLayerCounts && s.gClickedLayer > 0 ? s.gClickedLayer : s.gCurLayer;
  return Min(layer, s.gLayerCount);
}

}  // namespace tessaly
