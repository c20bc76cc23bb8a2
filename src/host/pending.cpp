// The log line of procedures that are not built yet, and the host link's own procedures still
// to come (window attach, OK and Cancel, shut-down, docked placement): each logs that it is
// not yet available and changes nothing.
#include "host/pending.h"

#include <string>

#include "core/log.h"
#include "host/window_attach.h"

namespace tessaly {

void notYetAvailable(std::string_view procedure) noexcept {
  try {
    writelog(std::string(procedure) + ": not yet available");
  } catch (...) {
    // Building the line failed; there is nothing to report it to.
  }
}

void setuplayoutgrid() {
  notYetAvailable("setuplayoutgrid");
}
void setuptablegrid() {
  notYetAvailable("setuptablegrid");
}

}  // namespace tessaly
