// The host link's procedures still to come: each logs that it is not yet available and
// changes nothing.
#include "core/log.h"
#include "host/services.h"

namespace tessaly {

void setuplayoutgrid() {
  notYetAvailable("setuplayoutgrid");
}
void setuptablegrid() {
  notYetAvailable("setuptablegrid");
}

}  // namespace tessaly
