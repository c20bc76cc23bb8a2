// The default instances of the program's windows: the two layer windows behind ztLayerDocked and
// ztLayerControl, how a default instance is made, and the placeholder of a window not built yet.
#pragma once

#include <string>

namespace platform::controls {
class Form;
struct FormDesign;
}  // namespace platform::controls

namespace tessaly {

platform::controls::Form& dockedDefaultInstance();
platform::controls::Form& floatingDefaultInstance();

// A window's default instance: made on first use from its design, with its handlers, and kept
// to the end of the process like every default instance.
platform::controls::Form& defaultInstance(platform::controls::Form*& slot,
                                          platform::controls::FormDesign (*design)(),
                                          void (*handlers)(platform::controls::Form&));

// An empty window of that name whose load logs that it is not yet available, made once and
// kept to the end of the process (a default instance is never destroyed, so no window
// outlives the window manager at exit).
platform::controls::Form& placeholder(platform::controls::Form*& slot, const std::string& name);

}  // namespace tessaly
