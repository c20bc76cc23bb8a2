// The docked layer window's placement under MapInfo's main window and its control layout.
// Lengths are twips; MapInfo's rectangle comes in pixels at 15 twips each.
#include "windows/docked_layout.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/codes.h"
#include "core/failure.h"
#include "core/prefs_file.h"
#include "core/state.h"
#include "platform/app.h"
#include "platform/controls/form.h"
#include "platform/controls/line.h"
#include "platform/os/screen.h"
#include "platform/os/window_manager.h"
#include "windows/services.h"

namespace tessaly {
namespace {

using platform::controls::Control;
using platform::controls::Form;
using platform::os::Screen;

constexpr int32_t kStatusBarOffset = 300;

Control& part(Form& form, const char* name, int32_t index = -1) {
  Control* c = form.find(name, index);
  if (!c) platform::raise(platform::err::kMemberNotSupported);
  return *c;
}

int32_t statusBarOffset() {
  return state.gShowStatusBar ? kStatusBarOffset : 0;
}

// Keep-on-top is turned over and back: the item shows the opposite of gOnTop and the
// window's click procedure sets it again from the item.
// MapInfo's main window as the layer window was last placed along it.
std::optional<MapInfoPlacement> placedAlong;

void reapplyKeepOnTop(Form& form) {
  if (auto* item = form.findItem("VQ_on_top")) item->setChecked(!state.gOnTop);
  form.call("vq_on_top_click");
}

}  // namespace

void dockedHeightMemory(Form& form) {
  if (state.gRelayout) {
    state.gDockedHeight = form.height();
  } else if (state.gSaveUserPos) {
    form.setHeight(state.gDockedHeight);
  }
  if (form.height() < kMinDockedHeight) form.setHeight(kMinDockedHeight);
  Control& grid = part(form, "LyrGrid");
  grid.setHeight(form.height() - 40);
  grid.setTop(20);
}

MapInfoPlacement mapInfoPlacement() {
  platform::os::WindowPlacement wp;
  wp.length = sizeof(wp);
  platform::os::windowManager().GetWindowPlacement(state.gMIFrameHwnd, wp);
  return {wp.showCmd, wp.rcNormalLeft, wp.rcNormalTop, wp.rcNormalRight, wp.rcNormalBottom};
}

bool mapInfoFrameMovedSincePlaced() {
  return placedAlong && !(*placedAlong == mapInfoPlacement());
}

bool placeDocked(Form& form, int32_t showCmd, const MapInfoPlacement& placement,
                 bool reapplyOnTop) {
  placedAlong = placement;
  const int32_t height = form.height();
  switch (showCmd) {
    case kShowNormal:
    case kShowRestore:
      if (reapplyOnTop) reapplyKeepOnTop(form);
      form.move(placement.left * Screen::TwipsPerPixelX(),
                placement.bottom * Screen::TwipsPerPixelY() - height - statusBarOffset(),
                (placement.right - placement.left) * Screen::TwipsPerPixelX(), height);
      return true;
    case kShowMaximized:
      if (reapplyOnTop) reapplyKeepOnTop(form);
      form.move(0, Screen::Height() - height - statusBarOffset(), Screen::Width(), height);
      return true;
    case kShowMinimized:
    case kShowMinNoActive:
      platform::os::windowManager().SetWindowPos(
          form.hWnd(), platform::os::HWND_BOTTOM, 0, 0, 0, 0,
          platform::os::SWP_NOMOVE | platform::os::SWP_NOSIZE);
      return false;
    default:
      writelog("Orvane: unhandled MI window position  " + std::to_string(showCmd));
      return true;
  }
}

void layDockedControls(Form& form, bool symbolPreview) {
  Control& grid = part(form, "LyrGrid");
  Control& buttons = part(form, "Buttonframe");
  // The earlier build's window has no tree, splitter, progress bar, record count or symbol
  // preview: the steps that place them fall away there.
  const bool full = !platform::App::isEarlierBuild();
  Control* tree = full ? &part(form, "TV1") : nullptr;
  Control* dragBar = full ? &part(form, "DragBar") : nullptr;

  int32_t gridLeft = part(form, "ToggleStatusPic", 0).width();
  if (tree && tree->visible()) {
    tree->setLeft(gridLeft);
    gridLeft = tree->left() + tree->width() + 60;
    dragBar->setLeft(tree->left() + tree->width() + 10);
  }
  state.gRelayout = form.width() != state.gFormWidth || form.height() != state.gFormHeight;
  grid.move(gridLeft, 20, form.width() - buttons.width() - 25 - gridLeft, grid.height());
  for (const char* frame : {"Mapframe", "MapPropsFrame", "MapButtonFrame"}) {
    part(form, frame).setVisible(false);
  }
  buttons.move(form.width() - buttons.width() - 25, 20, buttons.width(), buttons.height());
  Control& notice = part(form, "msg");
  notice.move(buttons.left(), buttons.top() + buttons.height() + 50, buttons.width(),
              notice.height());
  if (full) {
    Control& progress = part(form, "ProgressBar1");
    Control& info = part(form, "Info1");
    progress.move(buttons.left(), buttons.top() + buttons.height() + 50, buttons.width(),
                  progress.height());
    progress.setVisible(false);
    info.move(buttons.left(), buttons.top() + buttons.height() + progress.height() + 50,
              buttons.width(), info.height());
    // In a window too short for that place the record count rises, no higher than the
    // buttons' bottom, so that both its lines show.
    if (const int32_t room = form.scaleHeight() - info.height(); info.top() > room)
      info.setTop(std::max(buttons.top() + buttons.height(), room));
    // The record count belongs to a table-like grid, which shows it (InitialiseNewTable): a
    // layout keeps it there, and hides it under any other grid.
    if (!isTableGrid(state.gGridKind)) info.setVisible(false);
    if (symbolPreview) {
      Control& sym = part(form, "SymPic");
      sym.move(buttons.left(), info.top(), buttons.width(), sym.height());
      sym.setVisible(false);
    }
  }
  if (tree && tree->visible()) {
    tree->move(tree->left(), grid.top(), tree->width(), grid.height());
    dragBar->move(dragBar->left(), tree->top(), 60, tree->height());
  }
  auto& line = form.control<platform::controls::Line>("TopLine");
  line.setEnds(0, 0, form.width(), 0);
  line.zOrder(0);
  state.gFormWidth = form.width();
  state.gFormHeight = form.height();
}

void Resize_LayerForm(Form& form) {
  if (!state.gGridReady) return;
  // The layout stops where it failed, silently; what was placed keeps its place.
  leaveOnError([&] {
    dockedHeightMemory(form);
    const MapInfoPlacement placement = mapInfoPlacement();
    if (!placeDocked(form, placement.showCmd, placement, true)) return;
    layDockedControls(form, true);
  });
}

}  // namespace tessaly
