// How a layer window ends beside MapInfo or a MapX host: OK and Cancel hide the window, and the
// shut-down its unload runs undoes the attach statement by statement and releases every
// shared object, going on past each statement that fails.
#include "host/services.h"

#include <functional>
#include <string_view>
#include <vector>

#include "catalogs/services.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/prefs_file.h"
#include "core/query_functions.h"
#include "core/state.h"
#include "grid/services.h"
#include "platform/app.h"
#include "platform/controls/form.h"
#include "platform/mbtext.h"
#include "windows/services.h"

namespace tessaly {
namespace {

constexpr std::string_view kFrom = "Error from unloadform ";

void hideLayerForm() {
  if (state.gLayerForm) state.gLayerForm->hide();
}

void hideIfLoaded(platform::controls::Form& form) {
  if (form.loaded()) form.hide();
}

void mapInfoDo(const std::string& statement) {
  if (!state.gMapInfo) platform::raise(platform::err::kObjectNotSet);
  state.gMapInfo->Do(statement);
}

// Undoes the attach statement by statement. The statements that give MapInfo back its pad,
// callback and settings are tried once more after the others when they fail, and the failure
// is logged only when the second try fails too.
void undoAttach() {
  std::vector<std::function<void()>> again;
  const auto restore = [&again](std::function<void()> statement) {
    if (!goOn(statement)) again.push_back(std::move(statement));
  };
  goOn(kFrom, [] { dropstyletable(); });
  // The earlier build closes no temporary tables: its bounds table stays open, in fast-edit
  // mode, so nothing of it waits to be saved.
  if (!platform::App::isEarlierBuild()) goOn(kFrom, [] { closetemptables(); });
  restore([] { mapInfoDo("statusbar Show"); });
  restore([] { mapInfoDo("Alter Buttonpad \"Callback\" Destroy"); });
  goOn(kFrom, [] {
    if (ownwindowexists(state.gMapWin) && !state.gImmediate && state.gMapWin != 0)
      mapInfoDo("Close window " + platform::mbSigned(int64_t{state.gMapWin}));
  });
  goOn(kFrom, [] {
    if (ownwindowexists(state.gSpareWin) && !state.gDocked && state.gSpareWin != 0)
      mapInfoDo("Close window " + platform::mbSigned(int64_t{state.gSpareWin}));
  });
  restore([] { mapInfoDo("Set progressbars on"); });
  restore([] { mapInfoDo("Set event processing on"); });
  restore([] { mapInfoDo("Set Application Window 0"); });
  restore([] { state.gMapInfo->SetCallback(nullptr); });
  for (const auto& statement : again) goOn(kFrom, statement);
}

}  // namespace

bool okclick() {
  // The view tables go with the window (the earlier build leaves them open): edits only a
  // view holds are asked about first, and a Cancel (or a save that did not go through) keeps
  // the window open.
  if (state.gMapInfoMode && !platform::App::isEarlierBuild() && !viewEditsSettled()) return false;
  if (state.gGridKind == kLayerGrid) {
    saveclosemap();
    // A MapX host's copy that did not go through whole leaves the window open with the user's
    // edits, for OK once the cause is put right, or Cancel.
    if (!state.gMapInfoMode && !state.gOkResult) return false;
  } else {
    writeprefs();
  }
  hideLayerForm();
  return true;
}

void cancelclick() {
  // The editors are hidden only when loaded: hiding one would otherwise load it.
  goOn([] { hideIfLoaded(EditCell()); });
  goOn([] { hideIfLoaded(Label_Orientation()); });
  goOn([] { DiscardCloseMap(); });
  goOn([] { hideLayerForm(); });
}

void unloadform() {
  state.gClosing = true;
  if (state.gMapInfoMode) {
    state.gGridReady = false;
    if (state.gMapInfo) undoAttach();
    state.gMapInfo.reset();
  }
  state.gMapper.reset();
  state.gLayer.reset();
  state.gProps.reset();
  state.gStyle.reset();
  state.gLabelProps.reset();
  state.gLabelPropsSrc.reset();
  state.gLabelStyle.reset();
  state.gMBApp.reset();
  state.gCallback.reset();
  state.gMBGlobals.reset();
  state.gFSO.reset();
  closeLog();
  goOn([] { EditCell().unload(); });
  goOn([] { VQInfo().unload(); });
  goOn([] { Label_Orientation().unload(); });
  goOn([] { hideLayerForm(); });
}

}  // namespace tessaly
