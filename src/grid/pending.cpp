// Grid procedures that other subsystems already call and that are built with the grid's
// click handling. Until then they change nothing.
#include "grid/services.h"

namespace tessaly {

void dblclick(bool) {}

}  // namespace tessaly
