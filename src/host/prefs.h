// The stored options and map slots of the preferences file applied to the layer window (the
// file itself is read and written in core/prefs_file.h): the procedures that restore a map's
// layer groups and user info into the layer grid and store them from it, and the two that push
// the options into the layer window's controls.
#pragma once

#include <string>

namespace tessaly {

// Restores the stored layer groups and user info of the map `mapkey` into the layer grid.
void getmapprefs(const std::string& mapkey);
// Stores the layer grid's layer names, groups and user info in the map's slot.
void writemapprefs(const std::string& mapkey);

// Shows the options in the controls of the layer window in use while it loads.
void updatecontrolsfromprefs();
// Turns gDocked over and shows it in the Docked box and its tooltip.
void docked_change();

}  // namespace tessaly
