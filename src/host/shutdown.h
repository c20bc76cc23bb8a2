// How a layer window ends: OK keeps the changes, Cancel drops them, and the shut-down that
// the window's unload runs undoes the attach and releases every shared object.
#pragma once

namespace tessaly {

// OK: stores the map's groups and user info or the options, then hides the layer window.
void okclick();
// Cancel: drops the working copy and hides the layer window; every step runs even when an
// earlier one fails.
void cancelclick();
// The shut-down: drops the working tables, destroys the button pad, turns MapInfo's event
// processing and progress bars on, unregisters the callback, releases every object and
// closes the log.
void unloadform();

}  // namespace tessaly
