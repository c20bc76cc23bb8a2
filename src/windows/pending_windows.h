// The program's own default instances of the two layer windows, behind ztLayerDocked and
// ztLayerControl.
#pragma once

namespace platform::controls {
class Form;
}

namespace tessaly {

platform::controls::Form& dockedDefaultInstance();
platform::controls::Form& floatingDefaultInstance();

}  // namespace tessaly
