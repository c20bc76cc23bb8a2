// The companion's advice words and MapInfo's window-change notice.
#include "server/micallback.h"

#include <memory>
#include <string>
#include <vector>

#include "catalogs/services.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/query_functions.h"
#include "core/state.h"
#include "grid/services.h"
#include "host/services.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/controls/event_loop.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/input.h"
#include "platform/controls/treeview.h"
#include "platform/mbtext.h"
#include "platform/os/dialogs.h"
#include "platform/os/window_manager.h"
#include "platform/text.h"
#include "server/ztlayer.h"
#include "windows/services.h"

namespace tessaly {
namespace {

using platform::Variant;
using platform::controls::FlexGrid;
using platform::controls::TreeView;

constexpr size_t kCloseIdFrom = 7;  // "close <id>" and "focus <id>": the id from character 7
constexpr size_t kSelIdFrom = 5;    // "sel <id>": from character 5
constexpr size_t kIdMaxLength = 100;
constexpr std::string_view kSymbolCatalog = "~vqSymCat";
constexpr std::string_view kUnknownAdvice = "Unknown update advice from Orvane.mbx";

// The window id of an advice: the leading number of its text from character `from` (counted
// from 1), at most 100 characters long; 0 when no number stands there.
int32_t adviceWindowId(const std::string& advice, size_t from) {
  if (advice.size() < from) return 0;
  const std::string_view text = std::string_view(advice).substr(from - 1, kIdMaxLength);
  return Variant(platform::leadingNumber(text)).toLong();
}

// The tree key of a MapInfo window: "K" and the id, without a blank.
std::string windowKey(int32_t windowId) {
  return "K" + platform::mbPlain(int64_t{windowId});
}

TreeView& tree() {
  return layerForm().control<TreeView>("TV1");
}

platform::mapx::MapProps& mapper() {
  if (!state.gMapper) platform::raise(platform::err::kObjectNotSet);
  return *state.gMapper;
}

// A late-bound Get with one argument (the members only the MapInfo classes have).
Variant getOf(platform::Object& object, std::string_view member, const Variant& arg) {
  const Variant args[] = {arg};
  return object.get(member, args);
}

// The tree takes the keys as an advice has it, unless the grid holds them: what MapInfo tells
// the program (a selection the grid's own click made there, a window closed or brought to the
// front) never takes the keys from the grid the user works in.
void treeTakesKeys(TreeView& tv) {
  if (!lyrGrid().hasFocus()) tv.setFocus();
}

void giveMapInfoFocus() {
  platform::os::windowManager().SetFocus(static_cast<platform::os::HWND>(state.gMIFrameHwnd));
}

// Sets the ready flag again however the scope is left, so that a failure in the middle of a
// callback cannot leave every later advice dropped.
struct GridReadyAgain {
  GridReadyAgain() = default;
  GridReadyAgain(const GridReadyAgain&) = delete;
  GridReadyAgain& operator=(const GridReadyAgain&) = delete;
  ~GridReadyAgain() { state.gGridReady = true; }
};

void closeAdvice(const std::string& advice) {
  state.gTreeWin = adviceWindowId(advice, kCloseIdFrom);
  std::string key = windowKey(state.gTreeWin);
  if (IsNode(key)) {
    TreeView& tv = tree();
    tv.nodes().remove(Variant(state.gNodeIndex));
    tv.refresh();
    treeTakesKeys(tv);
  }
  // The grid's own map or layout closed in MapInfo: the grid greys.
  if (state.gTreeWin != 0 && state.gTreeWin == state.gMapWin && !isTableGrid(state.gGridKind))
    goOn([] { disablegrid(); });
  giveMapInfoFocus();
}

void focusAdvice(const std::string& advice) {
  state.gTreeWin = adviceWindowId(advice, kCloseIdFrom);
  std::string key = windowKey(state.gTreeWin);
  if (IsNode(key)) {
    TreeView& tv = tree();
    tv.nodes().item(Variant(state.gNodeIndex)).setSelected(true);
    tv1click();
    tv.refresh();
    treeTakesKeys(tv);
  }
  MapInfoHandlers("on");
  giveMapInfoFocus();
}

// Mirrors MapInfo's selection in the frames or rows of the window's table: each selected row
// whose node the tree holds is selected there, and the grid row showing that record (wherever a
// sort put it) becomes the grid's current row.
void mirrorSelection() {
  TreeView& tv = tree();
  if (!tv.nodes().item(Variant(state.gNodeIndex)).expanded()) return;
  if (currentProps().get("SelectionTable").toString() != state.gFrameTable) return;
  const int32_t count = currentProps().get("SelectionRows").toLong();
  if (count < 1) return;
  for (state.gLoopIndex = 1; state.gLoopIndex <= count; ++state.gLoopIndex) {
    const int32_t rowid =
        getOf(currentProps(), "SelectionRowid", Variant(state.gLoopIndex)).toLong();
    std::string rowKey = state.gFrameTable + "/" + platform::mbPlain(int64_t{rowid});
    if (IsNode(rowKey)) {
      tv.nodes().item(Variant(state.gNodeIndex)).setSelected(true);
      FlexGrid& grid = lyrGrid();
      const std::vector<int32_t> rows = rowsOfRecords(grid, {rowid});
      if (rows.empty()) continue;
      grid.setRow(rows.front());
      grid.setRowSel(rows.front());
      grid.setCol(0);
      grid.setColSel(grid.cols() - 1);
    }
  }
  currentProps().get("SelectionRestore");
}

void selAdvice(const std::string& advice) {
  state.gTreeWin = adviceWindowId(advice, kSelIdFrom);
  MapInfoHandlers("off");
  state.gGridReady = false;
  GridReadyAgain readyAgain;
  std::string key = windowKey(state.gTreeWin);
  if (IsNode(key)) {
    if (state.gBrowseTable == kSymbolCatalog) {
      // The docked window's next timer tick shows the selected symbol.
      state.gSymPending = true;
    } else {
      mirrorSelection();
    }
  }
  TreeView& tv = tree();
  tv.refresh();
  treeTakesKeys(tv);
  MapInfoHandlers("on");
}

void styleAdvice() {
  mapInfo().Do("Set Application Window 0");
  state.gGridReady = true;
  updateMicellfromPick();
}

// MapInfo is closing: every link to it goes, and nothing more is sent to it.
void exitMapInfo() {
  state.gMapInfo = nullptr;
  releasePassObjects();
  state.gFSO = nullptr;
  layerForm().hide();
}

// MapInfo's frame resized, minimised, maximised or restored: the layer window follows it (the
// earlier build knows "resize" only). False for any other advice.
bool followFrame(const std::string& advice, bool earlier) {
  if (earlier) {
    if (advice != "resize") return false;
    layerForm().call("Resize_LayerForm");
    return true;
  }
  if (advice != "resize" && advice != "restore") return false;
  state.gRelayout = false;
  PositionDocked(false, advice == "restore");
  return true;
}

void dispatch(const std::string& advice, const std::string& msg, bool& handlersDone) {
  const bool button2002 = msg.find("2002") != std::string::npos;
  if (followFrame(advice, false)) {
  } else if (advice.starts_with("getdir")) {
    // Accepted; nothing further.
  } else if (advice == "style") {
    styleAdvice();
  } else if (advice.starts_with("close")) {
    closeAdvice(advice);
  } else if (advice.starts_with("focus")) {
    focusAdvice(advice);
    handlersDone = true;
  } else if (advice.starts_with("sel")) {
    selAdvice(advice);
  } else if (advice == "exit vq" || button2002) {
    cancelclick();
  } else if (advice == "exit mapinfo") {
    exitMapInfo();
  } else {
    platform::os::dialogs().MsgBox(kUnknownAdvice, platform::os::kMbOk);
  }
}

// The earlier build's advice words.
void dispatchEarlier(const std::string& advice, const std::string& msg) {
  if (followFrame(advice, true)) {
  } else if (advice == "style") {
    styleAdvice();
  } else if (advice == "exit vq" || msg.find("2002") != std::string::npos) {
    DiscardCloseMap();
    layerForm().hide();
  } else if (advice == "exit mapinfo") {
    exitMapInfo();
  } else {
    platform::os::dialogs().MsgBox(kUnknownAdvice, platform::os::kMbOk);
  }
}

// "   :" with MapInfo's last error code and message, as the error lines of the window-change
// notice (and of the earlier build's RunCommand) carry them; empty when MapInfo cannot tell.
std::string mapInfoLastError() {
  std::string text;
  leaveOnError([&] {
    const int32_t code = mapInfo().LastErrorCode();
    text = "\r\n   :" + platform::mbPlain(int64_t{code}) + " = " + mapInfo().LastErrorMessage();
  });
  return text;
}

}  // namespace

namespace {

std::string currentAdvice() {
  return platform::lower(companionGlobal("VQadvice")->Value().toString());
}

void logRunCommandError(const std::string& error, bool earlier) {
  writelog("Error from RunCommand " + error + (earlier ? mapInfoLastError() : ""));
}

// An advice that came while the grid is at work is passed over, but for a change of MapInfo's
// frame while a cell editor is open: the user went to MapInfo's frame, which ends the editor
// as a click elsewhere ends it, and once the edit is done the layer window follows the frame at
// once.
void frameChangedUnderEditor(bool earlier) {
  if (!platform::controls::input::editingForm()) return;
  trapped(
      [&] {
        const std::string advice = currentAdvice();
        if (advice != "resize" && (earlier || advice != "restore")) return;
        platform::controls::input::endEditingFormFirst(nullptr, "MapInfo's " + advice,
                                                       [advice, earlier] {
          trapped([&] { followFrame(advice, earlier); },
                  [&](const std::string& error) { logRunCommandError(error, earlier); });
        });
      },
      [&](const std::string& error) { logRunCommandError(error, earlier); });
}

}  // namespace

void MICallback::RunCommand(std::string msg) {
  const bool earlier = platform::App::isEarlierBuild();
  if (!state.gGridReady) return frameChangedUnderEditor(earlier);
  // "exit mapinfo" releases the shared reference to this object while it runs.
  const auto self = weak_from_this().lock();
  bool handlersDone = false;
  trapped(
      [&] {
        const std::string advice = currentAdvice();
        if (earlier) {
          dispatchEarlier(advice, msg);
        } else {
          dispatch(advice, msg, handlersDone);
        }
      },
      [&](const std::string& error) {
        logRunCommandError(error, earlier);
        handlersDone = false;
      });
  if (!handlersDone) MapInfoHandlers("on");
}

void MICallback::WindowContentsChanged(int32_t winId) {
  if (!state.gGridReady) return;
  bool shownInGrid = false;
  const auto body = [&] {
    if (platform::App::isEarlierBuild()) {
      // Only the floating window shows the scale captions.
      if (winId == state.gOrigWin && !state.gDocked)
        setmapcaptions(static_cast<float>(mapper().zoom()));
      return;
    }
    if (!windowexists(winId)) return;
    const std::string title =
        platform::lower(getOf(mapper(), "titletext", Variant(winId)).toString());
    if (title.starts_with("~vq") || title == "message") return;

    state.gGridReady = false;
    GridReadyAgain readyAgain;
    std::string key = windowKey(winId);
    if (!IsNode(key)) {
      buildtree();
      return;
    }
    const int16_t type = getOf(mapper(), "wintype", Variant(winId)).toInteger();
    if (type == kWinTypeMap && winId == state.gOrigWin && !state.gDocked)
      setmapcaptions(static_cast<float>(mapper().zoom()));
    shownInGrid = winId == state.gMapWin;
  };
  trapped(body, [](const std::string& error) {
    writelog("Error from Windowcontentschanged " + error + mapInfoLastError());
  });
  // The grid follows a change of the map or layout it shows, once it is ready again.
  if (shownInGrid) gridFollowsMapInfo();
}

platform::Variant MICallback::call(std::string_view method, std::span<const Variant> args) {
  if (platform::iequals(method, "RunCommand")) {
    RunCommand(args.empty() ? std::string() : args[0].toString());
    return {};
  }
  if (platform::iequals(method, "WindowContentsChanged")) {
    if (args.empty()) platform::raise(platform::err::kInvalidProcedureCall);
    WindowContentsChanged(args[0].toLong());
    return {};
  }
  return Callback::call(method, args);
}

}  // namespace tessaly
