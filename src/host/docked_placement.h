// Placing the docked layer window along the bottom edge of MapInfo's main window.
#pragma once

namespace tessaly {

// Places the docked window under MapInfo's main window; useLastState places it as it was last
// laid out (after MapInfo's window comes back from minimised).
void PositionDocked(bool reapplyOnTop, bool useLastState);

}  // namespace tessaly
