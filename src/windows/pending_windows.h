// The default instances of the program's windows: the two layer windows behind ztLayerDocked and
// ztLayerControl, and how a default instance is made.
#pragma once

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

}  // namespace tessaly
