// The layer grid's mouse and keyboard handlers in the layer windows: presses, clicks, double
// clicks, typed keys, drags, scrolling and tooltips, and the menu enabling on a selection change.
#include "windows/grid_input.h"

namespace tessaly {

void registerGridInputHandlers(platform::controls::Form&) {}

}  // namespace tessaly
