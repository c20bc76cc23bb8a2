// ShowMouseCursor: the one system call the grid's procedures stand on.
#include "grid/services.h"

#include "platform/os/window_manager.h"

namespace tessaly {

void ShowMouseCursor(int32_t show) {
  platform::os::windowManager().ShowCursor(show != 0);
}

}  // namespace tessaly
