// The floating layer window ztLayerControl: its design and the handlers and public procedures
// it registers by name. ztLayerControl() answers its default instance. It is the modal window
// of a MapX host (the grid over the view map MapDisplay) and, in TessalyX, the window of a
// MapInfo user who does not dock (the working copy of the user's map in MapInfoFrame).
#pragma once

#include <string_view>

#include "platform/controls/form.h"

namespace tessaly {

// The design: every control, picture holder and the popup menu of the window.
platform::controls::FormDesign floatingWindowDesign();
// Registers the load, unload and timer handlers, the button clicks and the public procedures.
void registerFloatingHandlers(platform::controls::Form& form);

// The window's layout (Resize_LayerForm): the grid as tall as its rows and as wide as its
// columns (no wider than the screen allows), the map, settings and button frames in one row
// below it, the window sized around them and kept on the screen. Beside MapInfo it does
// nothing while no MapInfo window is edited (TessalyX lays out even then).
void layFloatingWindow(platform::controls::Form& form);
// The edited map's drawing: beside MapInfo "Set Map Window <id> redraw <onoff>"; for a MapX
// host the view map's AutoRedraw, True for exactly "on", False for exactly "off".
void MapRedraw(std::string_view onoff);

}  // namespace tessaly
