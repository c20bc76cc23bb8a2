// The entry methods and the run loop of the docked window.
//
// One client call runs at a time: while RunLayer or RunMapInfoLayer waits in its window, a
// second call of either reaches the program through the automation layer's re-entrant
// dispatch and is refused at once (answered "" and logged, the open window brought to the
// front with a notice of its own, so that neither the caller nor the user waits on a box);
// ExitLayer is the one method meant to arrive then.
#include "server/ztlayer.h"

#include <memory>
#include <string>

#include "catalogs/services.h"
#include "core/failure.h"
#include "core/prefs_file.h"
#include "core/state.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/automation/factory.h"
#include "platform/controls/form.h"
#include "platform/controls/label.h"
#include "platform/mapx.h"
#include "platform/os/window_manager.h"
#include "platform/text.h"
#include "windows/services.h"

namespace tessaly {
namespace {

bool entryCallRunning = false;

// The open window's notice of a refused second call.
constexpr std::string_view kAlreadyOpen = "Already open";
constexpr std::string_view kAlreadyOpenTip =
    "The layer window was asked for again while open: this is the open window.";

// Marks a RunLayer or RunMapInfoLayer call as running for its whole length.
class EntryCall {
 public:
  EntryCall() { entryCallRunning = true; }
  EntryCall(const EntryCall&) = delete;
  EntryCall& operator=(const EntryCall&) = delete;
  ~EntryCall() { entryCallRunning = false; }
};

// Every pass and call starts with an empty list of selected rows: one slot, no entry.
void clearSelection() {
  state.gSelRows.assign(2, 0);
  state.gSelCount = 0;
}

// The host's map as the shared state holds it; 13 for an object that is no map.
std::shared_ptr<platform::mapx::MapProps> asMap(const platform::ObjectRef& object) {
  auto map = std::dynamic_pointer_cast<platform::mapx::MapProps>(object);
  if (object && !map) platform::raise(platform::err::kTypeMismatch);
  return map;
}

// The user who asked again sees the open window come to the front, its notice label telling
// why nothing else opens; the caller has its answer at once.
std::string refused(std::string_view procedure) {
  writelog("From " + std::string(procedure) + " refused: a layer window is already open");
  goOn([] {
    if (!state.gLayerForm || !layerForm().visible()) return;
    platform::controls::Form& form = layerForm();
    form.zOrder(0);
    platform::os::windowManager().SetForegroundWindow(form.hWnd());
    if (auto* notice = dynamic_cast<platform::controls::Label*>(form.find("msg"))) {
      notice->setCaption(std::string(kAlreadyOpen));
      notice->setToolTipText(std::string(kAlreadyOpenTip));
      notice->setVisible(true);
    }
  });
  return {};
}

}  // namespace

// The shared objects a pass leaves behind, in the order they are let go.
void releasePassObjects() {
  state.gMapper = nullptr;
  state.gLayer = nullptr;
  state.gProps = nullptr;
  state.gStyle = nullptr;
  state.gLabelProps = nullptr;
  state.gLabelPropsSrc = nullptr;
  state.gLabelStyle = nullptr;
  state.gCallback = nullptr;
  state.gMBApp = nullptr;
  state.gMBGlobals = nullptr;
}

std::string ztLayer::RunMapInfoLayer() {
  if (entryCallRunning) return refused("runmapinfolayer");
  EntryCall running;
  const bool earlier = platform::App::isEarlierBuild();
  std::string result;
  const auto run = [&] {
    state.gDockSwitch = true;
    while (state.gDockSwitch) {
      state.gMapInfoMode = true;
      state.gDockSwitch = false;
      state.gSkipTableLoad = false;
      state.gClosing = false;
      clearSelection();
      if (!earlier) setfileexts();
      getotherprefs();
      // Beside MapInfo this build always runs docked, whatever the preference says.
      if (!earlier) state.gDocked = true;
      state.gLayerForm = (earlier && !state.gDocked) ? &ztLayerControl() : &ztLayerDocked();
      // The window's load attaches to MapInfo and shows the window modally: it returns when
      // the window has been hidden.
      layerForm().load();
      result = "ok";
      layerForm().unload();
      state.gLayerForm = nullptr;
      releasePassObjects();
    }
  };
  trapped(run, [&](const std::string& error) {
    if (!earlier) writelog("From runmapinfolayer " + error);
    releasePassObjects();
  });
  return result;
}

std::string ztLayer::RunLayer(platform::ObjectRef Map1) {
  if (entryCallRunning) return refused("runlayer");
  EntryCall running;
  std::string result;
  const auto run = [&] {
    state.gMapInfoMode = false;
    state.gClosing = false;
    state.gOkResult = false;
    clearSelection();
    getotherprefs();
    state.gLayerForm = &ztLayerControl();
    // Creating a map only proves that MapX 4 is installed; the host's map takes its place.
    state.gMapper = asMap(platform::createObject(platform::mapx::kMapProgId));
    state.gMapper = asMap(Map1);
    ztLayerControl().load();
    result = state.gOkResult ? "ok" : "cancel";
    ztLayerControl().unload();
  };
  if (!leaveOnError(run)) state.gMapper = nullptr;
  return result;
}

std::string ztLayer::ExitLayer() {
  return leaveOnError([] { ztLayerControl().unload(); }) ? "OK" : "";
}

platform::Variant ztLayer::call(std::string_view method, std::span<const platform::Variant> args) {
  if (platform::iequals(method, "RunLayer")) {
    if (args.empty()) platform::raise(platform::err::kInvalidProcedureCall);
    return platform::Variant(RunLayer(args[0].toObject()));
  }
  if (platform::iequals(method, "ExitLayer")) return platform::Variant(ExitLayer());
  if (platform::iequals(method, "RunMapInfoLayer")) return platform::Variant(RunMapInfoLayer());
  return Object::call(method, args);
}

}  // namespace tessaly
