// Fit Windows and the tree's Window menu, beside MapInfo only: MapInfo's document windows fitted
// into its document area above the layer grid, and the window last picked in the tree closed,
// minimised, maximised, restored or given the optimal layer order by the companion.
#include <cstdint>
#include <string>
#include <string_view>

#include "catalogs/services.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/query_functions.h"
#include "core/state.h"
#include "host/services.h"
#include "platform/automation/error.h"
#include "platform/automation/variant.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/treeview.h"
#include "platform/mapinfo.h"
#include "platform/mbtext.h"
#include "platform/os/screen.h"
#include "platform/os/window_manager.h"
#include "windows/layer_handlers.h"

namespace tessaly {
namespace {

using platform::mbSigned;

// Window types Fit Windows passes over: a button pad and MapInfo's own main window.
constexpr int32_t kWinTypeButtonPad = 19;
constexpr int32_t kWinTypeMapInfo = 1011;
constexpr int64_t kWinInfoState = 9;
constexpr int32_t kWinStateMaximised = 2;

// Pixels of the document area that no document window may take: 30 in height, 10 in width.
constexpr int32_t kAreaHeightMargin = 30;
constexpr int32_t kAreaWidthMargin = 10;

// Twips in one paper unit of MapInfo: the units MapInfo reads and answers window sizes in.
struct PaperUnitTwips {
  std::string_view unit;
  double twips;
};
constexpr PaperUnitTwips kPaperUnitTwips[] = {
    {"cm", 567.0}, {"in", 1440.0}, {"mm", 56.7}, {"pt", 20.0}, {"pica", 240.0}};

// Twips in one of the paper units gPaperUnits names (centimetres when it names none).
double twipsPerPaperUnit() {
  for (const PaperUnitTwips& u : kPaperUnitTwips)
    if (u.unit == state.gPaperUnits) return u.twips;
  return kPaperUnitTwips[0].twips;
}

double evalNumber(const std::string& expression) {
  return platform::leadingNumber(mapInfo().Eval(expression));
}

double windowInfo(int32_t id, int64_t code) {
  return evalNumber("WindowInfo(" + mbSigned(int64_t{id}) + "," + mbSigned(code) + ")");
}

// The room MapInfo's document area leaves above the layer grid, in paper units: H high and W
// wide.
struct Room {
  double height = 0, width = 0;
};

Room documentRoom() {
  namespace os = platform::os;
  const os::HWND area =
      os::windowManager().GetWindow(static_cast<os::HWND>(state.gMIFrameHwnd), os::GW_CHILD);
  os::WindowPlacement placement;
  placement.length = sizeof(placement);
  os::windowManager().GetWindowPlacement(area, placement);
  const double unit = twipsPerPaperUnit();
  const auto& grid = layerForm().control<platform::controls::FlexGrid>("LyrGrid");
  Room room;
  room.height = (placement.rcNormalBottom - placement.rcNormalTop - kAreaHeightMargin) *
                    double(os::Screen::TwipsPerPixelY()) / unit -
                grid.height() / unit;
  room.width = (placement.rcNormalRight - placement.rcNormalLeft - kAreaWidthMargin) *
               double(os::Screen::TwipsPerPixelX()) / unit;
  return room;
}

// Fits one of MapInfo's windows into the room: a maximised window is restored and takes the
// whole room; one that reaches below it moves up, or to the top and shortened when taller.
void fitWindow(int32_t id, const Room& room) {
  const std::string window = "Set window " + mbSigned(int64_t{id});
  const auto winState = static_cast<int32_t>(windowInfo(id, kWinInfoState));
  const auto type = static_cast<int32_t>(windowInfo(id, kWinInfoType));
  if (type == kWinTypeButtonPad || type == kWinTypeMapInfo) return;
  if (winState == kWinStateMaximised) {
    mapInfo().Do(window + " position (0,0) RESTORE");
    mapInfo().Do(window + " height " + mbSigned(room.height) + " width " + mbSigned(room.width));
    return;
  }
  const double y = windowInfo(id, kWinInfoY);
  const double x = windowInfo(id, kWinInfoX);
  const double h = windowInfo(id, kWinInfoHeight);
  if (h <= room.height && y + h > room.height)
    mapInfo().Do(window + " Position (" + mbSigned(x) + "," + mbSigned(room.height - h) + ")");
  else if (h > room.height)
    mapInfo().Do(window + " Position (" + mbSigned(x) + ",0) height " + mbSigned(room.height));
}

// The window picked in the tree, when MapInfo still has it.
bool treeWindowExists() {
  return windowexists(state.gTreeWin);
}

void setTreeWindow(std::string_view clause) {
  if (!treeWindowExists()) return;
  mapInfo().Do("Set window " + mbSigned(int64_t{state.gTreeWin}) + " " + std::string(clause));
}

}  // namespace

void fit_windows() {
  leaveOnError("Error from fit_windows ", [] {
    const Room room = documentRoom();
    // A layer grid as tall or as wide as the document area leaves no room to fit anything in.
    if (room.height <= 0 || room.width <= 0) return;
    const auto n = static_cast<int32_t>(evalNumber("NumAllwindows()"));
    for (int32_t i = -1; i >= -n; --i) {
      const auto id =
          static_cast<int32_t>(evalNumber("WindowId(" + mbSigned(int64_t{i}) + ")"));
      fitWindow(id, room);
    }
  });
}

// The closed window's node leaves the tree; the grid greys when it showed that window.
void Window_Close_Click() {
  if (!treeWindowExists()) return;
  const int32_t id = state.gTreeWin;
  mapInfo().Do("Close window " + mbSigned(int64_t{id}));
  if (windowexists(id)) return;
  std::string key = "K" + std::to_string(id);
  goOn([&] {
    if (!IsNode(key)) return;
    auto& tv = layerForm().control<platform::controls::TreeView>("TV1");
    tv.nodes().remove(platform::Variant(state.gNodeIndex));
    tv.refresh();
  });
  if (id == state.gMapWin && !isTableGrid(state.gGridKind)) goOn([] { disablegrid(); });
}

void Window_minimise_Click() {
  setTreeWindow("Min");
}

void Window_maximise_Click() {
  setTreeWindow("Max");
}

void Window_Restore_Click() {
  setTreeWindow("Restore");
}

// The companion orders the layers of MapInfo's front map: the map picked in the tree, looked up
// now, comes to the front first. A window closed since the pick, or one that is no map, is
// passed over.
void Window_Optimal_order_Click() {
  SharedState& s = state;
  if (!s.gMapper) platform::raise(platform::err::kObjectNotSet);
  if (!treeWindowExists()) return;
  const platform::Variant window[] = {platform::Variant(s.gTreeWin)};
  if (s.gMapper->get("wintype", window).toInteger() != kWinTypeMap) return;
  if (static_cast<int32_t>(evalNumber("Frontwindow()")) != s.gTreeWin) setTreeWindow("front");
  companion().Do("remap");
}

}  // namespace tessaly
