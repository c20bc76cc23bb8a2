// The docked layer window beside MapInfo: its design and the handlers and public procedures
// it registers by name. ztLayerDocked() answers its default instance.
#pragma once

#include "platform/controls/form.h"

namespace tessaly {

// The design: every control, picture holder and popup menu of the window.
platform::controls::FormDesign dockedWindowDesign();
// Registers the load, unload and timer handlers, the button clicks and the public procedures.
void registerDockedHandlers(platform::controls::Form& form);

// Procedures both layer windows register under the same names.
// The "Show tool tips" item turned over: tooltips on with the check mark, off without.
void showTooltipsClick(platform::controls::Form& form);
// The "Save user position" item and option turned over together.
void saveUserPositionClick(platform::controls::Form& form);
// The dock switch: the docked preference turned over; with the grid ready the window accepts
// and hides, and the entry call's loop loads the other window.
void dockedClick();

}  // namespace tessaly
