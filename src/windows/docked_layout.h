// Placing the docked layer window along the bottom edge of MapInfo's main window and laying
// out its controls: the tree and splitter on the left, the grid, the button column on the right.
#pragma once

#include <cstdint>

namespace platform::controls {
class Form;
}

namespace tessaly {

// MapInfo's main-window states as the window functions report them.
inline constexpr int32_t kShowNormal = 1;
inline constexpr int32_t kShowMinimized = 2;
inline constexpr int32_t kShowMaximized = 3;
inline constexpr int32_t kShowMinNoActive = 6;
inline constexpr int32_t kShowRestore = 9;

// The height memory and the grid's height: with gRelayout set the window's height becomes
// gDockedHeight, otherwise a saved user position gives the window that height back; the
// window is at least 140 high.
void dockedHeightMemory(platform::controls::Form& form);
// The state of MapInfo's main window (showCmd of its placement) and its normal rectangle.
struct MapInfoPlacement {
  int32_t showCmd = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // pixels
};
MapInfoPlacement mapInfoPlacement();
// Places the window for MapInfo's state. Answers false when MapInfo is minimised: the window
// then only goes to the bottom of the z-order, keeping its size, so that no height measured
// while minimised reaches the stored height.
bool placeDocked(platform::controls::Form& form, int32_t showCmd, const MapInfoPlacement& placement,
                 bool reapplyOnTop);
// Lays the controls out for the window's size and stores that size in gFormWidth and
// gFormHeight. `symbolPreview` places the symbol preview too.
void layDockedControls(platform::controls::Form& form, bool symbolPreview);

// The window's public procedure: all of the above for the window, when the grid is ready.
void Resize_LayerForm(platform::controls::Form& form);

}  // namespace tessaly
