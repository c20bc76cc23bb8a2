// Turning a layer's labels on or off with a text-style pick. Until it is built it logs that
// it is not yet available.
#include <memory>

#include "grid/services.h"

#include "host/pending.h"

namespace tessaly {

void setlabelprops(std::shared_ptr<platform::mapx::LabelProps>&, int32_t&, bool&) {
  notYetAvailable("setlabelprops");
}

}  // namespace tessaly
