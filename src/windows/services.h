// The layer windows' procedures that the host link, the grid and the catalogs call: the
// default instances of the program's windows, the docked window's placement and layout,
// keep-on-top, units and scale captions, and the grid menus' refresh after the selection
// changed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {
class Variant;
}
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
// The label orientation picker is to write to the labels of `layer` (checked against MapInfo
// when the user picks); the loaded picker is placed again at the clicked cell, inside the
// screen, for its next show.
void placeLabelOrientation(int32_t layer);
platform::controls::Form& VQInfo();

// Tests put windows of their own in place of the two layer windows' default instances; an
// empty function gives the program's window back.
using LayerWindowSource = std::function<platform::controls::Form&()>;
void setLayerWindowSources(LayerWindowSource docked, LayerWindowSource floating);

// --- The docked window's placement and layout ---
// The height memory and the grid's height: with gRelayout set the window's height becomes
// gDockedHeight, otherwise a saved user position gives the window that height back; the
// window is at least 140 high.
void dockedHeightMemory(platform::controls::Form& form);
// The state of MapInfo's main window (showCmd of its placement) and its normal rectangle.
struct MapInfoPlacement {
  int32_t showCmd = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // pixels
  bool operator==(const MapInfoPlacement&) const = default;
};
MapInfoPlacement mapInfoPlacement();
// Whether MapInfo's main window has moved, changed size or state since the layer window was
// last placed along it (false before the first placement).
bool mapInfoFrameMovedSincePlaced();
// Places the window for MapInfo's state. Answers false when MapInfo is minimised: the window
// then only goes to the bottom of the z-order, keeping its size, so that no height measured
// while minimised reaches the stored height.
bool placeDocked(platform::controls::Form& form, int32_t showCmd, const MapInfoPlacement& placement,
                 bool reapplyOnTop);
// Lays the controls out for the window's size and stores that size in gFormWidth and
// gFormHeight. `symbolPreview` places the symbol preview too.
void layDockedControls(platform::controls::Form& form, bool symbolPreview);

// --- Procedures of the layer windows ---
// Turns keep-on-top over from the state the menu item VQ_on_top shows.
void vq_on_top();
// Beside MapInfo: turns MapInfo's status bar over from the state the item show_MI_statusbar
// shows, and lays the window out again. Failures are logged.
void showMIstatusbar();
// Turns the check mark of Expand_Row over: the row heights fit their samples while it is set.
void Expand_Row_Click();
// Asks whether to forget the stored maps; Yes sets the map-slot count to 0 (written at OK).
void removegroupprefsclick();
// The MapImmediate box chose immediate mode for the next start; with the grid ready the user is
// told that it takes effect then. The session keeps the mode it started with.
void mapimmediateclick();
// The window's public ToggleProperty: turns `toggled` over, copies it into newstate and shows
// it in the grid's current cell; answers Empty.
platform::Variant ToggleProperty(bool& toggled, bool& newstate);
// Ticks the units item of `unit` ("in", "mm", "cm", "pt" or "pica"; anything else is "cm") and
// sends the layout and paper units to MapInfo. Failures are logged.
void Unitclick(const std::string& unit);
// Shows the map's zoom width, scale and units in the map frame's captions.
void setmapcaptions(float zoom);
// Enables the grid menu items by the number of selected rows and resets the toggle cycle.
void lyrgridselchange();

}  // namespace tessaly
