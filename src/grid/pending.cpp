// Grid procedures that other subsystems already call and that are built with the layer grid.
// Until then each logs that it is not yet available and changes nothing; ShowMouseCursor is
// the one system call it stands for.
#include "grid/services.h"

#include "core/log.h"
#include "platform/os/window_manager.h"

namespace tessaly {

void filluserinfolist() {
  notYetAvailable("filluserinfolist");
}
std::string AddMapBasicFile() {
  notYetAvailable("AddMapBasicFile");
  return {};
}
std::string runfunction(int32_t) {
  notYetAvailable("runfunction");
  return {};
}

void ShowMouseCursor(int32_t show) {
  platform::os::windowManager().ShowCursor(show != 0);
}

}  // namespace tessaly
