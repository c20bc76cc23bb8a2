// The layer windows' module procedures that the host link calls: keep-on-top and the layout
// and paper units.
#pragma once

#include <string>

namespace tessaly {

// Turns keep-on-top over from the state the menu item VQ_on_top shows.
void vq_on_top();
// Ticks the units item of `unit` and sends the layout and paper units to MapInfo.
void Unitclick(const std::string& unit);

}  // namespace tessaly
