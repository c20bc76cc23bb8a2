// The docked layer window's relayout when its size changes: placed along the bottom edge of
// MapInfo's main window and its controls laid out (the steps are in windows/services.h, where
// the host link's docked placement reaches them).
#pragma once

namespace platform::controls {
class Form;
}

namespace tessaly {

// The window's public procedure: placed and laid out for its size, when the grid is ready.
void Resize_LayerForm(platform::controls::Form& form);

}  // namespace tessaly
