// The layer windows' procedures that the host link, the grid and the catalogs call: the
// default instances of the program's windows, keep-on-top, units and scale captions, and the
// grid menus' refresh after the selection changed.
#pragma once

#include <functional>
#include <string>

namespace platform::controls {
class Form;
}

namespace tessaly {

// --- The program's windows, each one default instance created on first use and kept for
// the session (loading and unloading it is up to the caller) ---
// The docked layer window beside MapInfo.
platform::controls::Form& ztLayerDocked();
// The floating layer window (a MapX host; TessalyX beside MapInfo when not docked).
platform::controls::Form& ztLayerControl();
// The in-place cell editor, the label-orientation picker and the information window.
platform::controls::Form& EditCell();
platform::controls::Form& Label_Orientation();
platform::controls::Form& VQInfo();

// Tests put windows of their own in place of the two layer windows' default instances; an
// empty function gives the program's window back.
using LayerWindowSource = std::function<platform::controls::Form&()>;
void setLayerWindowSources(LayerWindowSource docked, LayerWindowSource floating);

// --- Procedures of the layer windows ---
// Turns keep-on-top over from the state the menu item VQ_on_top shows.
void vq_on_top();
// Ticks the units item of `unit` and sends the layout and paper units to MapInfo.
void Unitclick(const std::string& unit);
// Shows the map's zoom width, scale and units in the map frame's captions.
void setmapcaptions(float zoom);
// Enables the grid menu items by the number of selected rows and resets the toggle cycle.
void lyrgridselchange();

}  // namespace tessaly
