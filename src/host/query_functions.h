// Questions about MapInfo's windows answered through MapBasic expressions sent to gMapInfo.
#pragma once

#include <cstdint>

namespace tessaly {

// True when a MapInfo window with this id exists; False for 0 without asking MapInfo. A
// failing Eval ends the search with False, silently.
bool windowexists(int32_t windowID);

}  // namespace tessaly
