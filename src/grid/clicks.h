// What the layer grid's click and its toggles share: the modal windows they open over the
// layer window (the cell editor, the label-orientation picker) and the toggle indicator.
#pragma once

#include <cstdint>

namespace platform::controls {
class Form;
}

namespace tessaly {

// Shows the window `window` answers modally, owned by the layer window, with the layer window
// out of the top-most band meanwhile and back in it afterwards when keep-on-top is set. Errors
// while loading or showing it are ignored (a window that unloads itself in its load shows
// nothing); with `unloadAfter` the window is unloaded once the modal show returns.
void showOverLayerWindow(platform::controls::Form& (*window)(), bool unloadAfter);

// Hides the four pictures of the toggle indicator.
void hideTogglePictures();

}  // namespace tessaly
