// Keeping the docked layer window along the bottom edge of MapInfo's main window when MapInfo's
// window is resized, minimised, maximised or restored; while MapInfo is minimised the window's
// timer lays nothing out and the companion's "gvqMinimised" is 1.
#include "host/services.h"

#include "core/codes.h"
#include "core/failure.h"
#include "core/state.h"
#include "platform/controls/form.h"
#include "windows/services.h"

namespace tessaly {

namespace {

void setMinimisedGlobal(int32_t value) {
  companionGlobal("gvqMinimised")->SetValue(platform::Variant(value));
}

}  // namespace

void PositionDocked(bool reapplyOnTop, bool useLastState) {
  if (!state.gGridReady) return;
  // Placement fails silently; the next advice places the window again.
  leaveOnError([&] {
    platform::controls::Form& form = layerForm();
    dockedHeightMemory(form);
    const MapInfoPlacement placement = mapInfoPlacement();
    int32_t showCmd = placement.showCmd;
    if (useLastState && state.gLastMIState > 0) showCmd = state.gLastMIState;

    if (!placeDocked(form, showCmd, placement, reapplyOnTop)) {
      state.gNoRelayout = true;
      setMinimisedGlobal(1);
      return;
    }
    const bool known =
        showCmd == kShowNormal || showCmd == kShowRestore || showCmd == kShowMaximized;
    if (known) {
      if (state.gNoRelayout) {
        // Back from minimised: this call only moves the window; the next one lays it out.
        state.gNoRelayout = false;
        setMinimisedGlobal(0);
        return;
      }
      state.gLastMIState = showCmd == kShowMaximized ? kShowMaximized : kShowRestore;
    }
    layDockedControls(form, false);
  });
}

}  // namespace tessaly
