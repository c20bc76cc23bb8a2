// The docked layer window beside MapInfo: its design and the handlers and public procedures
// it registers by name. ztLayerDocked() answers its default instance.
#pragma once

#include "platform/controls/form.h"

namespace tessaly {

// The design: every control, picture holder and popup menu of the window.
platform::controls::FormDesign dockedWindowDesign();
// Registers the load, unload and timer handlers, the button clicks and the public procedures.
void registerDockedHandlers(platform::controls::Form& form);

}  // namespace tessaly
