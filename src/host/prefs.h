// The preferences file "Orvane.prf" in the program's folder: the window options in records 1
// to 11, and for each map window the user has worked on, its layer groups and user info in a
// slot of 100 records keyed by the map's title. The procedures that read and write it, and the
// two that push the options into the layer window's controls.
//
// The file holds fixed-length records of 256 bytes (TessalyX: 100), numbered from 1 and at
// most 32767: an integer record is a 16-bit little-endian value in its first two bytes, a text
// record Windows-1252 text padded with blanks. Bytes never written read as NUL, which counts as
// padding, so a missing record reads as 0 or as empty text.
#pragma once

#include <string>

namespace tessaly {

// Opens the log and reads records 1 to 11 into the shared state.
void getotherprefs();
// Writes the shared state into records 1 to 11.
void writeprefs();
// Restores the stored layer groups and user info of the map `mapkey` into the layer grid.
void getmapprefs(const std::string& mapkey);
// Stores the layer grid's layer names, groups and user info in the map's slot.
void writemapprefs(const std::string& mapkey);

// Shows the options in the controls of the layer window in use while it loads.
void updatecontrolsfromprefs();
// Turns gDocked over and shows it in the Docked box and its tooltip.
void docked_change();

// The preferences key of a MapInfo window title: the title without the window number that
// MapInfo appends as ":" and one or two digits ("Map1:12" gives "Map1").
std::string trimmapname(const std::string& title);

}  // namespace tessaly
