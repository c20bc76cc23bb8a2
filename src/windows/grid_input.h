// The layer grid's input handlers, shared by both layer windows.
#pragma once

namespace platform::controls {
class Form;
}

namespace tessaly {

// Registers the LyrGrid_* handlers of a layer window.
void registerGridInputHandlers(platform::controls::Form& form);

}  // namespace tessaly
