// How a layer window ends beside MapInfo or a MapX host: OK and Cancel hide the window, and the
// shut-down its unload runs undoes the attach statement by statement and releases every
// shared object, going on past each statement that fails.
#include "host/shutdown.h"

#include "core/codes.h"
#include "core/log.h"
#include "core/prefs_file.h"
#include "core/query_functions.h"
#include "core/state.h"
#include "grid/services.h"
#include "host/window_attach.h"
#include "platform/app.h"
#include "platform/controls/event_loop.h"
#include "platform/controls/form.h"
#include "platform/mbtext.h"
#include "windows/services.h"

namespace tessaly {
namespace {

// Runs one statement of a procedure whose statements each run even when an earlier one
// failed; the failure itself is not reported.
template <typename Body>
void skipOnError(Body&& body) {
  try {
    body();
  } catch (const platform::ModalWaitFailure&) {
    throw;
  } catch (const std::exception&) {
  }
}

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

}  // namespace

void okclick() {
  if (state.gGridKind == kLayerGrid) {
    saveclosemap();
  } else {
    writeprefs();
  }
  hideLayerForm();
}

void cancelclick() {
  // The editors are hidden only when loaded: hiding one would otherwise load it.
  skipOnError([] { hideIfLoaded(EditCell()); });
  skipOnError([] { hideIfLoaded(Label_Orientation()); });
  skipOnError([] { DiscardCloseMap(); });
  skipOnError([] { hideLayerForm(); });
}

void unloadform() {
  state.gClosing = true;
  if (state.gMapInfoMode) {
    state.gGridReady = false;
    skipOnError([] { dropstyletable(); });
    // The earlier build closes no temporary tables.
    if (!platform::App::isEarlierBuild()) skipOnError([] { closetemptables(); });
    skipOnError([] { mapInfoDo("statusbar Show"); });
    skipOnError([] { mapInfoDo("Alter Buttonpad \"Callback\" Destroy"); });
    skipOnError([] {
      if (windowexists(state.gMapWin) && !state.gImmediate && state.gMapWin != 0)
        mapInfoDo("Close window " + platform::mbSigned(int64_t{state.gMapWin}));
    });
    skipOnError([] {
      if (windowexists(state.gSpareWin) && !state.gDocked && state.gSpareWin != 0)
        mapInfoDo("Close window " + platform::mbSigned(int64_t{state.gSpareWin}));
    });
    skipOnError([] { mapInfoDo("Set progressbars on"); });
    skipOnError([] { mapInfoDo("Set event processing on"); });
    skipOnError([] { mapInfoDo("Set Application Window 0"); });
    skipOnError([] {
      if (!state.gMapInfo) platform::raise(platform::err::kObjectNotSet);
      state.gMapInfo->SetCallback(nullptr);
    });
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
  skipOnError([] { EditCell().unload(); });
  skipOnError([] { VQInfo().unload(); });
  skipOnError([] { Label_Orientation().unload(); });
  skipOnError([] { hideLayerForm(); });
}

}  // namespace tessaly
