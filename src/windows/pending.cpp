// Window procedures that the host link already calls and that are built with the window
// options and the map tools. Until then they change nothing.
#include "windows/services.h"

namespace tessaly {

void vq_on_top() {}

void Unitclick(const std::string&) {}

}  // namespace tessaly
