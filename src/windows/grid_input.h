// The layer grid's input handlers, shared by both layer windows.
#pragma once

#include <string_view>

namespace platform::controls {
class Form;
}

namespace tessaly {

// What a grid action says when MapInfo cannot take statements.
inline constexpr std::string_view kBusyMessage =
    "MapInfo currently busy or dialog active. Please wait.";

// The click procedure of the grid in use: the layer, layout or table grid (the earlier build
// has the layer grid alone).
void clickByKind();

// Registers the LyrGrid_* handlers of a layer window.
void registerGridInputHandlers(platform::controls::Form& form);

}  // namespace tessaly
