// Attaching the layer grid to one MapInfo window (a map, a layout or a table), setting the
// grid up for it, and leaving it again with the user's changes kept or dropped; the refresh
// that follows MapInfo's front window; switching the grid on and off.
#pragma once

namespace tessaly {

// Attaches MapInfo's front map window (gOrigWin, gMapWin, the working copy when one is used).
void InitialiseNewMap();
// Attaches MapInfo's front layout window; gLayerCount becomes its frame count.
void InitialiseNewLayout();
// Shows the record count of the browsed table gBrowseTable (number gTableId).
void InitialiseNewTable();

// The grid set-ups: column tables, grid menus, header row and rows.
void setupmapgrid();
void setuplayoutgrid();
void setuptablegrid();
// After a map grid is built: stored widths, and every column group folded.
void LoadMapGrid2();

// Keeps the map's groups, user info and options and ends the attach (sets the OK result).
void saveclosemap();
void savecloseLayout();
// Drops the working copy and the second window, if any; the OK result becomes False.
void DiscardCloseMap();
// Follows MapInfo's front window and rebuilds the tree.
void RefreshMap();

void enablegrid();
void disablegrid();

}  // namespace tessaly
