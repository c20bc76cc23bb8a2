// mapinfo_init and the companion protocol's small procedures; the earlier build's attach,
// which its InitialiseNewMap runs.
#include "host/services.h"

#include <exception>
#include <string>

#include "core/codes.h"
#include "core/failure.h"
#include "core/state.h"
#include "grid/services.h"
#include "model/property_classes.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/automation/factory.h"
#include "platform/automation/variant.h"
#include "platform/controls/event_loop.h"
#include "platform/controls/form.h"
#include "platform/controls/treeview.h"
#include "platform/mbtext.h"
#include "platform/os/dialogs.h"
#include "platform/text.h"
#include "server/micallback.h"

namespace tessaly {
namespace {

using platform::mbSigned;
namespace mapx = platform::mapx;

constexpr std::string_view kNoMapInfo = "Please start MapInfo (Professional or runtime) first";
constexpr std::string_view kNoCompanion =
    "orvane.mbx not found in MapInfo. Grid edits are disabled.";

// The button pad through which the companion calls RunCommand; it ends with one blank.
constexpr std::string_view kButtonPad =
    "Create Buttonpad \"Callback\" As "
    "Pushbutton ID 2001 Calling OLE \"RunCommand\" "
    "Pushbutton ID 2002 Calling OLE \"RunCommand\" hide ";
// The earlier build's pad has button 2001 only.
constexpr std::string_view kEarlierButtonPad =
    "Create Buttonpad \"Callback\" As Pushbutton ID 2001 "
    "Calling OLE \"RunCommand\" hide ";
// The earlier build's refusals: no window in front, and a front window that is no map.
constexpr std::string_view kNoFrontWindow = "Please bring the desired Map window to the front ";
constexpr std::string_view kFrontNotMap = "Must have a Mapper as front window.";

// An object of the interface T, or 13 (Type mismatch) for an object of another class.
template <typename T>
std::shared_ptr<T> as(const platform::ObjectRef& object) {
  auto typed = std::dynamic_pointer_cast<T>(object);
  if (object && !typed) platform::raise(platform::err::kTypeMismatch);
  return typed;
}

std::shared_ptr<platform::mapinfo::Application> runningMapInfo(std::string_view progId) {
  return as<platform::mapinfo::Application>(platform::getObject(progId));
}

// MapInfo must not stay without event processing for the rest of the session: both
// statements are sent whatever becomes of the other.
void eventsBackOn() {
  goOn([] { mapInfo().Do("set event processing on"); });
  goOn([] { mapInfo().Do("set progressbars on"); });
}

// Binds the running MapInfo: its application object, else its runtime; never starts one.
// False when neither runs. The first binding's failure goes to the log in both builds.
bool bindRunningMapInfo() {
  const bool bound =
      trapped([] { state.gMapInfo = runningMapInfo(platform::mapinfo::kApplicationProgId); },
              [](const std::string& error) { writelog("error from mapinfo_init " + error); });
  return bound ||
         leaveOnError([] { state.gMapInfo = runningMapInfo(platform::mapinfo::kRuntimeProgId); });
}

// MapInfo's frame window handle, and one instance of each property class by its ProgID.
void bindFrameAndPropertyObjects() {
  state.gMIFrameHwnd = platform::Variant(platform::leadingNumber(mapInfo().Eval(
                                             "systeminfo(" + mbSigned(kSysInfoFrameHandle) + ")")))
                           .toLong();
  state.gMapper = as<mapx::MapProps>(platform::createObject(platform::App::progId("Mapper")));
  state.gProps = as<mapx::LayerProps>(platform::createObject(platform::App::progId("MIProps")));
  state.gStyle =
      as<mapx::StyleProps>(platform::createObject(platform::App::progId("MIPropsStyle")));
  state.gLabelProps =
      as<mapx::LabelProps>(platform::createObject(platform::App::progId("MIPropsLabelProps")));
  state.gLabelStyle =
      as<mapx::StyleProps>(platform::createObject(platform::App::progId("MIPropsLabelStyle")));
}

int32_t frontWindow() {
  return platform::Variant(platform::leadingNumber(mapInfo().Eval("Frontwindow()"))).toLong();
}

bool isMapWindow(int32_t window) {
  const std::string type = mapInfo().Eval("WIndowInfo(" + mbSigned(int64_t{window}) + "," +
                                          mbSigned(kWinInfoType) + ")");
  return platform::leadingNumber(type) == kWinTypeMap;
}

// The companion and its globals; the layer window's handle goes into its global "hwnd".
void findCompanion() {
  state.gMBAppIndex = findmbapp(std::string(kCompanionName));
  state.gMBApp = mapInfo().MBApplications()->Item(int32_t{state.gMBAppIndex});
  state.gMBGlobals = companion().MBGlobals();
  companionGlobal("hwnd")->SetValue(platform::Variant(static_cast<int32_t>(layerForm().hWnd())));
}

}  // namespace

bool mapinfo_init() {
  bool result = false;
  ShowMouseCursor(0);
  state.gMapWin = 0;
  state.gSpareWin = 0;

  if (!bindRunningMapInfo()) {
    if (state.gMapInfoMode) ShowMouseCursor(1);
    platform::os::dialogs().MsgBox(kNoMapInfo, platform::os::kMbOk);
    return false;
  }

  bool eventsOff = false;
  bool companionMissing = false;
  const bool ran = leaveOnError("Other init error ", [&] {
    bindFrameAndPropertyObjects();

    const int32_t front = frontWindow();
    if (front > 0 && isMapWindow(front)) {
      InitialiseNewMap();
      result = true;
    }

    state.gMBAppIndex = findmbapp(std::string(kCompanionName));
    companionMissing = state.gMBAppIndex == 0;
    state.gMBApp = mapInfo().MBApplications()->Item(int32_t{state.gMBAppIndex});
    state.gMBGlobals = companion().MBGlobals();
    companionMissing = false;

    companionGlobal("hwnd")->SetValue(platform::Variant(static_cast<int32_t>(layerForm().hWnd())));
    companion().Do("selhandler off");

    mapInfo().Do("set event processing off");
    eventsOff = true;
    mapInfo().Do("set progressbars off");

    initstylewin(true);

    auto callback = std::make_shared<MICallback>();
    state.gCallback = callback;
    mapInfo().SetCallback(callback);

    mapInfo().Do(kButtonPad);

    mapInfo().Do("set event processing on");
    mapInfo().Do("set progressbars on");
    eventsOff = false;
  });
  if (!ran) {
    if (eventsOff) eventsBackOn();
    if (state.gMapInfoMode) ShowMouseCursor(1);
    if (companionMissing) platform::os::dialogs().MsgBox(kNoCompanion, platform::os::kMbOk);
    return result;
  }

  ShowMouseCursor(1);
  return result;
}

bool earlierBindMapInfo() {
  state.gMapWin = 0;
  state.gSpareWin = 0;
  if (!bindRunningMapInfo()) {
    platform::os::dialogs().MsgBox(kNoMapInfo, platform::os::kMbOk);
    return false;
  }
  bindFrameAndPropertyObjects();
  const int32_t front = frontWindow();
  if (front <= 0) {
    platform::os::dialogs().MsgBox(kNoFrontWindow, platform::os::kMbOk);
    return false;
  }
  if (!isMapWindow(front)) {
    platform::os::dialogs().MsgBox(kFrontNotMap, platform::os::kMbOk);
    return false;
  }
  return true;
}

void earlierRegisterCallback() {
  findCompanion();
  mapInfo().Do("set event processing off");
  try {
    mapInfo().Do("set progressbars off");
    initstylewin(true);
    auto callback = std::make_shared<MICallback>();
    state.gCallback = callback;
    mapInfo().SetCallback(callback);
    mapInfo().Do(kEarlierButtonPad);
  } catch (const platform::ModalWaitFailure&) {
    throw;
  } catch (const std::exception&) {
    eventsBackOn();
    throw;
  }
  mapInfo().Do("set event processing on");
  mapInfo().Do("set progressbars on");
}

int16_t findmbapp(const std::string& name) {
  const auto apps = mapInfo().MBApplications();
  const int32_t count = apps->Count();
  for (int32_t i = 1; i <= count; ++i) {
    if (platform::iequals(apps->Item(i)->Name(), name)) return static_cast<int16_t>(i);
  }
  return 0;
}

void listmbapps() {
  const auto apps = mapInfo().MBApplications();
  const int32_t count = apps->Count();
  auto& nodes = layerForm().control<platform::controls::TreeView>("TV1").nodes();
  for (int32_t i = 1; i <= count; ++i) {
    platform::controls::Node& node =
        nodes.add(platform::Variant("Appactive"), platform::controls::kTvwChild,
                  "A" + platform::mbPlain(int64_t{i}), apps->Item(i)->Name(), "Appactive");
    node.setTag("");
  }
}

void MapInfoHandlers(std::string_view onoff) {
  if (!state.gMapInfoMode) return;
  leaveOnError("Error from MapInfoHandlers ", [&] {
    if (onoff == "off") {
      companionGlobal("gcmdprocess")->SetValue(platform::Variant(int16_t{1}));
    } else if (onoff == "on") {
      companionGlobal("gcmdprocess")->SetValue(platform::Variant(int16_t{0}));
    } else {
      writelog("Unknown handler instruction " + std::string(onoff));
    }
  });
}

bool MIactive(std::string_view msg) {
  bool answered = false;
  // When the companion cannot be reached, MapInfo counts as busy and nothing is shown.
  if (!leaveOnError([&] {
        companion().Do("active");
        answered = platform::lower(companionGlobal("VQactive")->Value().toString()) == "active";
      }))
    return false;
  if (!answered && !msg.empty()) platform::os::dialogs().MsgBox(msg, platform::os::kMbOk);
  return answered;
}

}  // namespace tessaly
