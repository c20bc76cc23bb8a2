// The program's own default instances of the two layer windows, behind ztLayerDocked and
// ztLayerControl.
#pragma once

#include <string>

namespace platform::controls {
class Form;
}

namespace tessaly {

platform::controls::Form& dockedDefaultInstance();
platform::controls::Form& floatingDefaultInstance();

// An empty window of that name whose load logs that it is not yet available, made once and
// kept to the end of the process (a default instance is never destroyed, so no window
// outlives the window manager at exit).
platform::controls::Form& placeholder(platform::controls::Form*& slot, const std::string& name);

}  // namespace tessaly
