// Which window the program uses as each layer window: its own default instance, or the one a
// test put in its place.
#include "windows/services.h"

#include "platform/controls/form.h"
#include "windows/pending_windows.h"

namespace tessaly {
namespace {
LayerWindowSource dockedSource;
LayerWindowSource floatingSource;
}  // namespace

void setLayerWindowSources(LayerWindowSource docked, LayerWindowSource floating) {
  dockedSource = std::move(docked);
  floatingSource = std::move(floating);
}

platform::controls::Form& ztLayerDocked() {
  return dockedSource ? dockedSource() : dockedDefaultInstance();
}

platform::controls::Form& ztLayerControl() {
  return floatingSource ? floatingSource() : floatingDefaultInstance();
}

}  // namespace tessaly
