// The options of the layer windows that their popup menus and buttons turn over: MapInfo's
// status bar, expanded rows, forgetting the stored maps and immediate mode. Keep-on-top, save
// position, tooltips and the dock switch live with each window's handlers.
#include <string>

#include "core/failure.h"
#include "core/state.h"
#include "host/services.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/controls/check_box.h"
#include "platform/controls/form.h"
#include "platform/controls/menu.h"
#include "platform/mbtext.h"
#include "platform/os/dialogs.h"
#include "platform/os/window_manager.h"
#include "windows/layer_handlers.h"
#include "windows/services.h"

namespace tessaly {
namespace {

using platform::controls::CheckBox;
using platform::controls::Form;
using platform::controls::MenuItem;

MenuItem& item(const Form& form, std::string_view name) {
  MenuItem* found = form.findItem(name);
  if (!found) platform::raise(platform::err::kObjectNotSet);
  return *found;
}

}  // namespace

void showMIstatusbar() {
  SharedState& s = state;
  const bool earlier = platform::App::isEarlierBuild();
  leaveOnError(earlier ? "Error from show_MI_statusbar " : "Error from showMIstatusbar ", [&] {
    // A MapX host has no MapInfo whose status bar could show; the earlier build does not ask.
    if (!earlier && !s.gMapInfoMode) return;
    Form& form = layerForm();
    MenuItem& shown = item(form, "show_MI_statusbar");
    if (shown.checked()) {
      s.gShowStatusBar = false;
      shown.setChecked(false);
      mapInfo().Do("Statusbar hide");
    } else {
      s.gShowStatusBar = true;
      shown.setChecked(true);
      mapInfo().Do("Statusbar show");
    }
    // The docked layout leaves room for the status bar while it shows.
    form.call("Resize_LayerForm");
  });
}

void Expand_Row_Click() {
  MenuItem& expand = item(layerForm(), "Expand_Row");
  expand.setChecked(!expand.checked());
}

void removegroupprefsclick() {
  SharedState& s = state;
  const std::string prompt = "Your current stored map preferences count is " +
                             platform::mbSigned(int64_t{s.gMapSlotCount}) + "\r\n" +
                             "Do you wish to remove these references?";
  if (platform::os::dialogs().MsgBox(prompt, platform::os::kMbYesNo) != platform::os::kIdYes)
    return;
  // The file keeps its map records; the count written at the next OK no longer reaches them.
  s.gMapSlotCount = 0;
  s.gMapSlot = 0;
}

void mapimmediateclick() {
  SharedState& s = state;
  const int16_t value = layerForm().control<CheckBox>("MapImmediate").value();
  // The new mode waits for the next start: this session keeps its working copy (or none), and
  // with it Cancel and the bounds box, for every attach, close and discard.
  const bool next = s.gImmediateNext.value_or(s.gImmediate);
  if (value == CheckBox::kChecked && !next) {
    if (s.gGridReady)
      platform::os::dialogs().MsgBox(
          "Warning: Map changes are made immediately with no undo.\r"
          "You will need to exit Tessaly and restart for this setting to take effect.",
          platform::os::kMbOk);
    s.gImmediateNext = true;
  } else if (value == CheckBox::kUnchecked && next) {
    if (s.gGridReady)
      platform::os::dialogs().MsgBox(
          "You will need to exit Tessaly and restart for this setting to take effect.",
          platform::os::kMbOk);
    s.gImmediateNext = false;
  }
}

void floatingKeepOnTop() {
  SharedState& s = state;
  leaveOnError("Error from vq_on_top ", [&] {
    Form& form = layerForm();
    MenuItem& onTop = item(form, "VQ_on_Top");
    namespace os = platform::os;
    // 67: the window keeps its place and size and is shown.
    constexpr uint32_t kFlags = os::SWP_NOSIZE | os::SWP_NOMOVE | os::SWP_SHOWWINDOW;
    auto& windows = os::windowManager();
    if (onTop.checked()) {
      // Just above MapInfo's frame; a MapX host has none, and inserting after no window would
      // keep a top-most window top-most, so the window leaves the top-most band instead.
      const int64_t after = s.gMIFrameHwnd != 0 ? int64_t{s.gMIFrameHwnd} : os::HWND_NOTOPMOST;
      windows.SetWindowPos(form.hWnd(), after, 0, 0, 0, 0, kFlags);
      onTop.setChecked(false);
      s.gOnTop = false;
    } else {
      windows.SetWindowPos(form.hWnd(), os::HWND_TOPMOST, 0, 0, 0, 0, kFlags);
      onTop.setChecked(true);
      s.gOnTop = true;
    }
  });
}

void floatingDockedClick() {
  // A MapX host has nothing to dock to: its box is disabled and a click does nothing.
  if (!state.gMapInfoMode) return;
  docked_change();
  // The earlier build's floating window only turns the preference over.
  if (platform::App::isEarlierBuild()) return;
  switchDocking();
}

void switchDocking() {
  // The box turned back below raises its Click again, which has nothing to do then.
  static bool turningBack = false;
  if (turningBack || !state.gGridReady) return;
  state.gDockSwitch = true;
  if (okclick()) return;
  // The window stays open (a view's edits kept): so does its docking.
  state.gDockSwitch = false;
  turningBack = true;
  docked_change();
  turningBack = false;
}

}  // namespace tessaly
