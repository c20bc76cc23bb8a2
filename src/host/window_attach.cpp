// Attaching the layer grid to MapInfo's front map window, finishing the map grid, and leaving
// the map with the user's changes kept or dropped; switching the grid on and off. Beside
// MapInfo the docked window edits the user's own window (immediate); otherwise a working copy
// inside the layer window takes the edits until OK puts it in the user's window's place.
#include "host/services.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogs/picked_tables.h"
#include "catalogs/services.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/prefs_file.h"
#include "core/query_functions.h"
#include "core/shared_functions.h"
#include "core/state.h"
#include "grid/services.h"
#include "model/mapper.h"
#include "model/mi_props.h"
#include "model/property_classes.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/automation/variant.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/label.h"
#include "platform/controls/picture_box.h"
#include "platform/mbtext.h"
#include "platform/os/dialogs.h"
#include "platform/os/window_manager.h"
#include "platform/text.h"
#include "windows/services.h"

namespace tessaly {
namespace {

using platform::mbSigned;
using platform::controls::FlexGrid;

// MapInfo's menu command that clones the front map window.
constexpr int32_t kCloneWindow = 811;
constexpr uint32_t kSysColorWindow = 0x80000005u;
constexpr uint32_t kSysColorButtonFace = 0x8000000Fu;

double evalNumber(const std::string& expression) {
  return platform::leadingNumber(mapInfo().Eval(expression));
}

// WindowInfo and MapperInfo of a window, each call site keeping the spelling of the function
// name MapInfo was always sent there.
float windowInfo(int32_t win, int code, const char* function = "windowinfo(") {
  return static_cast<float>(evalNumber(function + sig(win) + "," + sig(code) + ")"));
}

float mapperInfo(int32_t win, int code, const char* function = "mapperinfo(") {
  return static_cast<float>(evalNumber(function + sig(win) + "," + sig(code) + ")"));
}

// The user's window's place and size.
void readOrigRect() {
  state.gOrigLeft = windowInfo(state.gOrigWin, kWinInfoX, "WIndowInfo(");
  state.gOrigTop = windowInfo(state.gOrigWin, kWinInfoY, "WIndowInfo(");
  state.gOrigHeight = windowInfo(state.gOrigWin, kWinInfoHeight, "WIndowInfo(");
  state.gOrigWidth = windowInfo(state.gOrigWin, kWinInfoWidth, "WIndowInfo(");
}

void logMapInfoError() {
  const std::string text = mapInfo().LastErrorMessage();
  if (!text.empty()) writelog(text);
}

// The user's map centre and the widths the "Scale" option zooms by.
void readOrigView() {
  state.gOrigCenterX = mapperInfo(state.gOrigWin, kMapperInfoCenterX, "Mapperinfo(");
  state.gOrigCenterY = mapperInfo(state.gOrigWin, kMapperInfoCenterY, "Mapperinfo(");
  state.gOrigMapWidth = windowInfo(state.gOrigWin, kWinInfoWidth);
  state.gWorkMapWidth = windowInfo(state.gMapWin, kWinInfoWidth);
  state.gOrigZoomWidth = mapperInfo(state.gMapWin, kMapperInfoZoom);
  state.gOrigScaleZoom = state.gOrigZoomWidth * state.gWorkMapWidth / state.gOrigMapWidth;
}

bool usesWorkingCopy() {
  return !state.gDocked || !state.gImmediate;
}

// Sets gGridReady back on whatever way the procedure leaves.
struct ReadyAgain {
  ~ReadyAgain() { state.gGridReady = true; }
};

// The failure report of the procedures that leave a window, which leave on an error: MapInfo
// gone away is not worth a line.
auto leaveReport(const char* procedure) {
  return [procedure](const std::string& error) {
    if (platform::lower(error).starts_with("the remote server machine")) return;
    writelog(std::string("Error from ") + procedure + " " + error);
  };
}

// Closes a window the program leaves behind it (the working copy, the user's window the clone
// replaced, the spare window): a failed Close is sent once more, and a second failure raises.
void closeOwnWindow(int32_t id) {
  const auto close = [id] { mapInfo().Do("Close window " + sig(id)); };
  if (!goOn(close)) close();
}

// The id of the window MapInfo's clone command has just opened. The clone is open whatever the
// answer: a failed question is asked once more, and a clone that cannot be named is closed as
// the front window it is, so that the user's window stays as it was, before the failure goes
// on to the caller.
int32_t cloneOfWorkingCopy() {
  int32_t clone = 0;
  const auto ask = [&clone] { clone = static_cast<int32_t>(evalNumber("WindowID(0)")); };
  if (goOn(ask)) return clone;
  try {
    ask();
  } catch (const platform::ModalWaitFailure&) {
    throw;
  } catch (const std::exception&) {
    goOn([] { mapInfo().Do("Close Window FrontWindow()"); });
    throw;
  }
  return clone;
}

// The window that takes the user's window's place at OK keeps that window's title, which
// MapInfo would make of the copy's layers instead; the map's stored groups and user info are
// found by it again. A title MapInfo does not tell, or does not take, is logged and left.
void keepUsersTitle(int32_t clone) {
  const std::string title = getwindowtitle();
  if (title.empty()) return;
  goOn("Error from saveclosemap ", [&] {
    mapInfo().Do("Set Window " + sig(clone) + " Title " + platform::mbQuote(title));
  });
}

// A frame of one of MapInfo's layouts: the layout's title, its table and the frame's row.
struct LayoutFrame {
  std::string layout;
  std::string table;
  int32_t row = 0;
};

// Every frame of MapInfo's layouts that shows the window `win`. A layout that cannot be read
// is passed over.
std::vector<LayoutFrame> framesShowing(int32_t win) {
  std::vector<LayoutFrame> frames;
  const auto number = [](const std::string& expression) {
    return static_cast<int32_t>(evalNumber(expression));
  };
  const int32_t windows = number("NumWindows()");
  for (int32_t w = 1; w <= windows; ++w) {
    goOn([&] {
      const int32_t id = number("WindowInfo(" + sig(w) + "," + sig(kWinInfoId) + ")");
      if (number("WindowInfo(" + sig(id) + "," + sig(kWinInfoType) + ")") != kWinTypeLayout)
        return;
      const std::string table =
          mapInfo().Eval("WindowInfo(" + sig(id) + "," + sig(kWinInfoTable) + ")");
      const std::string title =
          mapInfo().Eval("WindowInfo(" + sig(id) + "," + sig(kWinInfoName) + ")");
      const int32_t rows = number("TableInfo(" + table + "," + sig(kTableInfoRows) + ")");
      for (int32_t r = 1; r <= rows; ++r) {
        // A deleted row (a frame the user took out) has no object to read.
        goOn([&] {
          mapInfo().Do("Fetch rec " + sig(r) + " from " + table);
          const std::string obj = table + ".obj";
          if (number("ObjectInfo(" + obj + "," + sig(kObjInfoType) + ")") != kObjTypeFrame) return;
          if (number("ObjectInfo(" + obj + "," + sig(kObjInfoFrameWindow) + ")") != win) return;
          frames.push_back({title, table, r});
        });
      }
    });
  }
  return frames;
}

// The frames that showed the user's window show the window that replaced it. Answers the
// titles of the layouts a frame of which could not be pointed at it.
std::vector<std::string> repointFrames(const std::vector<LayoutFrame>& frames, int32_t to) {
  std::vector<std::string> lost;
  for (const LayoutFrame& f : frames) {
    const bool done = goOn("Error from saveclosemap ", [&] {
      mapInfo().Do("Select * from " + f.table + " where rowid = " + sig(f.row) +
                   " into ~vqtemp noselect");
      mapInfo().Do("Fetch first from ~vqTemp");
      mapInfo().Do("tobj = ~vqtemp.obj");
      mapInfo().Do("Alter object tobj Info " + sig(kObjInfoFrameWindow) + ", " + sig(to));
      mapInfo().Do("Update ~vqTemp set obj = tobj where rowid = 1");
    });
    if (!done && std::find(lost.begin(), lost.end(), f.layout) == lost.end())
      lost.push_back(f.layout);
  }
  return lost;
}

// The layer settings OK carries over from the user's map to the working copy, by LayerInfo
// code: editable, selectable, zoom layering and its range, display, arrows, nodes, centroids and
// automatic labels.
constexpr int64_t kCarriedSettings[] = {2, 3, 4, 5, 6, 9, 21, 22, 23, 28};
constexpr int64_t kZoomLayering = 4, kZoomMin = 5, kZoomMax = 6, kDisplay = 9;

// Layer `layer` of map window `win`: the answer for each carried setting, in one question.
// MapInfo's failures reach the caller.
std::map<int64_t, std::string> carriedSettings(int32_t win, int32_t layer) {
  std::string expression;
  for (const int64_t code : kCarriedSettings)
    expression += (expression.empty() ? "" : " + Chr$(9) + ") + std::string("Str$(LayerInfo(") +
                  sig(win) + "," + sig(layer) + "," + sig(code) + "))";
  const std::string answer = mapInfo().Eval(expression) + "\t";
  std::map<int64_t, std::string> settings;
  size_t from = 0;
  for (const int64_t code : kCarriedSettings) {
    const size_t end = answer.find('\t', from);
    if (end == std::string::npos) platform::raise(platform::err::kTypeMismatch);
    settings[code] = answer.substr(from, end - from);
    from = end + 1;
  }
  if (from != answer.size()) platform::raise(platform::err::kTypeMismatch);
  return settings;
}

// The attach of MapInfo's front map window itself.
// The user's map's layers as the working copy was made of it, with their settings (for OK,
// which replaces the map by the copy); a map MapInfo does not tell about is not known.
void recordOrigLayers() {
  SharedState& s = state;
  s.gOrigLayersKnown = false;
  s.gOrigLayerNames.clear();
  s.gOrigLayerFiles.clear();
  s.gOrigLayerSettings.clear();
  if (!usesWorkingCopy() || s.gImmediate) return;
  goOn("Error from recordOrigLayers ", [&] {
    const std::vector<MapLayer> layers = mapLayersNow(s.gOrigWin);
    for (size_t k = 1; k < layers.size(); ++k) {
      s.gOrigLayerNames.push_back(layers[k].name);
      s.gOrigLayerFiles.push_back(layers[k].file);
      s.gOrigLayerSettings.push_back(carriedSettings(s.gOrigWin, static_cast<int32_t>(k)));
    }
    s.gOrigLayersKnown = true;
  });
}

// The position (from 1) of `layer` among `layers`, 0 when it is not there.
size_t positionAmong(const std::vector<MapLayer>& layers, const MapLayer& layer) {
  for (size_t k = 1; k < layers.size(); ++k)
    if (layers[k] == layer) return k;
  return 0;
}

// The clauses that give layer `at` of the copy the user's map's settings `now` where MapInfo
// changed them meanwhile (`now` differs from `then`, the settings the copy was made with) and
// the layer window did not (`copy` as `then`). The zoom range goes as one clause.
std::vector<std::string> settingsChangedMeanwhile(const std::map<int64_t, std::string>& then,
                                                  const std::map<int64_t, std::string>& now,
                                                  const std::map<int64_t, std::string>& copy) {
  const auto meanwhile = [&](int64_t code) {
    return now.at(code) != then.at(code) && copy.at(code) == then.at(code);
  };
  const auto onOff = [&](int64_t code) { return std::string(now.at(code) == "T" ? "On" : "Off"); };
  std::vector<std::string> clauses;
  for (const int64_t code : kCarriedSettings) {
    if (code == kZoomMin || code == kZoomMax || !meanwhile(code)) continue;
    // The settings told as T or F, each by its Set Map clause.
    static constexpr std::pair<int64_t, const char*> kOnOffClauses[] = {
        {2, "Editable"}, {3, "Selectable"}, {21, "Arrows"},
        {22, "Nodes"},   {23, "Centroids"}, {28, "Label Auto"}};
    for (const auto& [onOffCode, clause] : kOnOffClauses)
      if (code == onOffCode) clauses.push_back(std::string(clause) + " " + onOff(code));
    if (code == kDisplay) {
      static constexpr const char* kWords[] = {"Off", "Graphic", "Global", "Value"};
      const auto display = static_cast<int64_t>(platform::leadingNumber(now.at(code)));
      if (display >= 0 && display <= 3) clauses.push_back(std::string("Display ") + kWords[display]);
    }
  }
  const bool rangeMeanwhile = meanwhile(kZoomMin) || meanwhile(kZoomMax);
  const bool rangeTouched = copy.at(kZoomMin) != then.at(kZoomMin) ||
                            copy.at(kZoomMax) != then.at(kZoomMax);
  if ((rangeMeanwhile || meanwhile(kZoomLayering)) && !rangeTouched &&
      copy.at(kZoomLayering) == then.at(kZoomLayering)) {
    const auto number = [](const std::string& text) {
      return mbSigned(platform::leadingNumber(text));
    };
    clauses.push_back("Zoom (" + number(now.at(kZoomMin)) + "," + number(now.at(kZoomMax)) +
                      ") Units " + platform::mbQuote(mapInfo().Eval("SessionInfo(2)")) + " " +
                      onOff(kZoomLayering));
  }
  return clauses;
}

// What the user did in MapInfo to the user's map while its copy was edited goes into the copy
// as well, so that the copy taking the map's place at OK undoes none of it: a layer removed
// from the map meanwhile is removed from the copy, and a setting MapInfo changed meanwhile that
// the layer window left as it was takes MapInfo's value. Each layer is logged and left when
// MapInfo does not answer about it.
void keepChangesMeanwhile() {
  const SharedState& s = state;
  if (!s.gOrigLayersKnown) return;
  const std::string prefix = "Error from keepChangesMeanwhile ";
  for (size_t j = 0; j < s.gOrigLayerNames.size(); ++j) {
    goOn(prefix, [&] {
      const MapLayer layer{s.gOrigLayerNames[j], s.gOrigLayerFiles[j]};
      const std::vector<MapLayer> mine = mapLayersNow(s.gOrigWin);
      const std::vector<MapLayer> copy = mapLayersNow(s.gMapWin);
      // A layer the layer window removed stays removed.
      const size_t at = positionAmong(copy, layer);
      if (at == 0) return;
      const size_t in = positionAmong(mine, layer);
      if (in == 0) {
        mapInfo().Do("Remove Map Window " + sig(s.gMapWin) + " Layer " +
                     sig(static_cast<int64_t>(at)));
        return;
      }
      if (j >= s.gOrigLayerSettings.size()) return;
      const std::vector<std::string> clauses = settingsChangedMeanwhile(
          s.gOrigLayerSettings[j], carriedSettings(s.gOrigWin, static_cast<int32_t>(in)),
          carriedSettings(s.gMapWin, static_cast<int32_t>(at)));
      for (const std::string& clause : clauses)
        mapInfo().Do("Set Map Window " + sig(s.gMapWin) + " Layer " +
                     sig(static_cast<int64_t>(at)) + " " + clause);
    });
  }
}

// The layers the user added in MapInfo to the user's map while its copy was edited go into the
// copy as well, each as MapInfo adds a layer, so that the copy taking the map's place at OK
// keeps them. Layers without a table file of their own (thematic ones) are not carried; a layer
// MapInfo will not add is logged and left.
void keepLayersAddedMeanwhile() {
  const SharedState& s = state;
  if (!s.gOrigLayersKnown) return;
  std::vector<MapLayer> now;
  if (!goOn("Error from keepLayersAddedMeanwhile ", [&] { now = mapLayersNow(s.gOrigWin); }))
    return;
  // From the bottom up: each goes on top, so the added layers keep their order.
  for (size_t k = now.size(); k-- > 1;) {
    const MapLayer& layer = now[k];
    if (layer.file.empty() || !isTableName(layer.name)) continue;
    bool known = false;
    for (size_t j = 0; j < s.gOrigLayerNames.size() && !known; ++j)
      known = s.gOrigLayerNames[j] == layer.name && s.gOrigLayerFiles[j] == layer.file;
    if (known) continue;
    goOn("Error from keepLayersAddedMeanwhile ", [&] {
      mapInfo().Do("Add Map Window " + sig(s.gMapWin) + " Layer " + layer.name);
    });
  }
}

void attachFrontMap() {
  // The window's layers are counted by its attach; until MapInfo answers there are none: a
  // failed read leaves no count of the grid shown before, whose rows the new grid would read,
  // fetch and select.
  state.gLayerCount = 0;
  state.gOrigWin = static_cast<int32_t>(evalNumber("WindowID(frontwindow())"));
  if (usesWorkingCopy()) mapInfo().Do("Set Map Window " + sig(state.gOrigWin) + " redraw off");
  mapInfo().Do("statusbar hide");
  readOrigRect();
  auto* frame = layerForm().find("MapInfoFrame");
  if (usesWorkingCopy()) {
    const int64_t parent = frame ? frame->hWnd() : 0;
    mapInfo().Do("Set Next Document Parent " + platform::mbPlain(parent) + " Style 1");
    logMapInfoError();
    mapInfo().RunMenuCommand(kCloneWindow);
    logMapInfoError();
    // The clone is open whatever the answer: a failed question is asked once more, so that
    // the program knows the window it must close.
    const auto cloneId = [] { state.gMapWin = static_cast<int32_t>(evalNumber("WindowID(0)")); };
    if (!goOn(cloneId)) cloneId();
    mapInfo().Do("Set Map Window " + sig(state.gMapWin) + " redraw off");
    logMapInfoError();
    mapInfo().Do("Set Next Document Style 0");
    logMapInfoError();
  }
  if (state.gImmediate) {
    state.gSpareWin = state.gMapWin;
    state.gMapWin = state.gOrigWin;
  }
  mapInfo().Do("set distance units Mapperinfo(" + sig(state.gMapWin) + "," +
               sig(kMapperInfoDistUnits) + ")");
  if (auto* box = dynamic_cast<platform::controls::PictureBox*>(frame); box && !state.gDocked)
    box->refresh();
  state.gLayerCount =
      static_cast<int32_t>(mapperInfo(state.gMapWin, kMapperInfoLayers, "Mapperinfo("));
  if (frame) frame->setVisible(true);
  readOrigView();
  recordOrigLayers();
}

}  // namespace

void InitialiseNewMap() {
  if (platform::App::isEarlierBuild()) {
    // The earlier build binds MapInfo here and registers the callback after the attach.
    leaveOnError("Error from InitialiseNewMap ", [] {
      if (!earlierBindMapInfo()) return;
      attachFrontMap();
      earlierRegisterCallback();
    });
    return;
  }
  leaveOnError("Error from InitialiseNewMap ", [] { attachFrontMap(); });
}

void InitialiseNewLayout() {
  leaveOnError("Error from InitialiseNewLayout ", [] {
    // No frames until MapInfo counts them (attachFrontMap says why).
    state.gLayerCount = 0;
    state.gOrigWin = static_cast<int32_t>(evalNumber("WindowID(frontwindow())"));
    readOrigRect();
    // Layouts are always edited in place.
    state.gSpareWin = state.gMapWin;
    state.gMapWin = state.gOrigWin;
    state.gLayerCount = boundMapper().FrameCount();
    if (auto* frame = layerForm().find("MapInfoFrame")) frame->setVisible(true);
  });
}

void InitialiseNewTable() {
  leaveOnError("Error from InitialiseNewTable ", [] {
    state.gLayerCount = boundMIProps().count(state.gTableId);
    if (auto* frame = layerForm().find("MapInfoFrame")) frame->setVisible(true);
    auto& info = layerForm().control<platform::controls::Label>("Info1");
    info.setCaption("Record count:\r\n" + mbSigned(int64_t{state.gLayerCount}));
    info.setVisible(true);
  });
}

void setupmapgrid() {
  lyrGrid().setVisible(false);
  setMapcolatts();
  setgridmenus();
  labelgrid();
  LoadMapGrid(false);
  const auto* mapper = state.gMapper.get();
  getmapprefs(trimmapname(mapper ? getwindowtitle() : std::string()));
  LoadMapGrid2();
}

// The layout and table set-ups clear the selected-rows list first: its rows would name other
// frames or records in the new grid.
void setuplayoutgrid() {
  UpdateGridSelection(-1);
  setLayoutcolatts();
  setgridmenus();
  labelLayoutgrid();
  LoadLayoutGrid(false);
}

void setuptablegrid() {
  UpdateGridSelection(-1);
  setTablecolatts();
  setgridmenus();
  labelTablegrid();
  if (!state.gSkipTableLoad) LoadTableGrid(false);
  state.gSkipTableLoad = false;
}

void LoadMapGrid2() {
  ReadyAgain ready;
  leaveOnError("Error from LoadMapGrid2 ", [] {
    FlexGrid& grid = lyrGrid();
    grid.setRedraw(false);
    grid.setVisible(false);
    state.gGridReady = false;
    for (int32_t c = 0; c < grid.cols(); ++c) state.gColWidths.at(c) = grid.colWidth(c);
    grid.setRow(0);
    state.gClickX = static_cast<float>(grid.colWidth(0) + 1);
    for (int32_t c = 1; c < grid.cols(); ++c) {
      if (state.gColGroup.at(c) != c) continue;
      grid.setCol(c);
      dblclick(true);
    }
    setcolglyph(0, false);
    platform::os::windowManager().SetForegroundWindow(layerForm().hWnd());
    if (state.gDocked && state.gMapInfoMode) {
      if (auto* item = layerForm().findItem("show_MI_statusbar"))
        item->setChecked(!state.gShowStatusBar);
      showMIstatusbar();
    }
    if (state.gMapInfoMode && usesWorkingCopy() && state.gMapWin != 0)
      mapInfo().Do("Set Map Window " + sig(state.gMapWin) + " redraw on");
    grid.setRedraw(true);
    grid.setVisible(true);
  });
}

void saveclosemap() {
  ReadyAgain ready;
  trapped(
      [&] {
        // A MapX host's OK stands only once the host's map holds the whole copy.
        state.gOkResult = state.gMapInfoMode;
        state.gGridReady = false;
        // Writing the map's preferences clears the group names; a copy that fails keeps the
        // window open with the user's groups for another OK.
        const std::vector<std::string> groups = state.gGroupNames;
        // The preferences as they were, put back when the host's map does not take the copy.
        std::optional<std::string> prefsBefore;
        if (!state.gMapInfoMode) prefsBefore = prefsFileBytes();
        if (state.gGridKind == kLayerGrid) writemapprefs(trimmapname(getwindowtitle()));
        writeprefs();
        if (!state.gMapInfoMode) {
          state.gOkResult = copytomap2();
          if (!state.gOkResult) {
            state.gGroupNames = groups;
            goOn("Error from saveclosemap ", [&] { restorePrefsFile(prefsBefore); });
          }
          return;
        }
        bool cloned = false;
        std::vector<std::string> lostLayouts;
        if (ownwindowexists(state.gMapWin) && !state.gImmediate) {
          keepChangesMeanwhile();
          keepLayersAddedMeanwhile();
          const std::string win = sig(state.gMapWin);
          mapInfo().Do("Set window " + win + " front");
          mapInfo().Do("Set window " + win + " Position (" + mbSigned(double{state.gOrigLeft}) +
                       "," + mbSigned(double{state.gOrigTop}) + ")");
          mapInfo().Do("Set window " + win + " width " + mbSigned(double{state.gOrigWidth}));
          mapInfo().Do("Set window " + win + " height " + mbSigned(double{state.gOrigHeight}));
          readOrigView();
          mapInfo().Do("Set Map Window " + win + " center ( " +
                       mbSigned(double{state.gOrigCenterX}) + "," +
                       mbSigned(double{state.gOrigCenterY}) + ")" + " zoom " +
                       mbSigned(double{state.gOrigZoomWidth}));
          // The user's layouts that show the user's window follow it to the clone.
          std::vector<LayoutFrame> frames;
          goOn([&] { frames = framesShowing(state.gOrigWin); });
          mapInfo().RunMenuCommand(kCloneWindow);
          const int32_t clone = cloneOfWorkingCopy();
          keepUsersTitle(clone);
          lostLayouts = repointFrames(frames, clone);
          closeOwnWindow(state.gMapWin);
          cloned = true;
        }
        // The user's window goes only when the clone took its place.
        if (cloned && ownwindowexists(state.gOrigWin)) closeOwnWindow(state.gOrigWin);
        if (!lostLayouts.empty()) {
          std::string list;
          for (const std::string& layout : lostLayouts) list += "\r\n" + layout;
          platform::os::dialogs().MsgBox(
              "These layouts no longer show the map, which was replaced by its edited copy:" +
                  list,
              platform::os::kMbOk);
        }
        if (ownwindowexists(state.gSpareWin) && !state.gDocked && state.gSpareWin != 0)
          closeOwnWindow(state.gSpareWin);
        state.gMapWin = state.gOrigWin = state.gSpareWin = 0;
        mapInfo().Do("Set Application Window 0");
      },
      leaveReport("saveclosemap"));
}

void savecloseLayout() {
  ReadyAgain ready;
  trapped(
      [&] {
        state.gOkResult = true;
        state.gGridReady = false;
        writeprefs();
        state.gMapWin = state.gOrigWin = state.gSpareWin = 0;
        mapInfo().Do("Set Application Window 0");
      },
      leaveReport("savecloseLayout"));
}

void DiscardCloseMap() {
  ReadyAgain ready;
  trapped(
      [&] {
        state.gGridReady = false;
        state.gOkResult = false;
        if (state.gMapInfoMode) {
          if (ownwindowexists(state.gMapWin) && !state.gImmediate) {
            closeOwnWindow(state.gMapWin);
            state.gMapWin = state.gOrigWin = 0;
          }
          // Docked, the spare window is the user's previously attached window: it stays.
          if (ownwindowexists(state.gSpareWin) && !state.gDocked && state.gSpareWin != 0)
            closeOwnWindow(state.gSpareWin);
          mapInfo().Do("Set Application Window 0");
        }
        state.gMapWin = state.gOrigWin = state.gSpareWin = 0;
      },
      leaveReport("DiscardCloseMap"));
}

namespace {

// The map grid loaded again for the window it shows, each layer's values kept on its row.
void reloadMapGrid() {
  reloadLayerGrid(static_cast<int32_t>(mapperInfo(state.gMapWin, kMapperInfoLayers, "Mapperinfo(")));
}

// The earlier build follows map windows only, and reopens its window on another map through
// the dock switch rather than attaching it in place.
void refreshEarlier() {
  const int32_t front = boundMIProps().Frontwindow();
  if (!isMapper(front)) {
    platform::os::dialogs().MsgBox("Click on a map first", platform::os::kMbOk);
  } else if (state.gImmediate && front != state.gMapWin) {
    state.gDockSwitch = true;
    if (!okclick()) state.gDockSwitch = false;
    return;
  }
  if (windowexists(state.gMapWin)) reloadMapGrid();
}

}  // namespace

void RefreshMap() {
  if (!state.gMapInfoMode) return;
  if (platform::App::isEarlierBuild()) {
    leaveOnError("Error from RefreshMap ", [] { refreshEarlier(); });
    return;
  }
  leaveOnError("Error from RefreshMap ", [] {
    if (!MIactive("Please wait til MapInfo available")) return;
    initstylewin(false);
    MIProps& props = boundMIProps();
    Mapper& mapper = boundMapper();
    const int32_t front = props.Frontwindow();
    buildtree();
    if (state.gImmediate && front != state.gMapWin) {
      if (state.gGridKind == kLayerGrid && isMapper(front)) {
        if (front != 0) saveclosemap();
        InitialiseNewMap();
        setupmapgrid();
        return;
      }
      // Only a layout in front is attached as a layout, with its table as the tree reads it.
      if (state.gGridKind == kLayoutGrid && mapper.wintype(front) == kWinTypeLayout) {
        InitialiseNewLayout();
        state.gFrameTable = mapInfo().Eval("WindowInfo(" + sig(front) + "," + sig(10) + ")");
        state.gBrowseTable = state.gFrameTable;
        setuplayoutgrid();
      }
    }
    if (!windowexists(state.gMapWin)) return;
    state.gGridKind = mapper.wintype(state.gMapWin);
    FlexGrid& grid = lyrGrid();
    if (state.gGridKind == kLayerGrid) {
      reloadMapGrid();
    } else if (state.gGridKind == kLayoutGrid) {
      LoadLayoutGrid(false);
    }
    grid.setRedraw(true);
    grid.setVisible(true);
  });
}

// What a greyed grid's tooltip says.
constexpr std::string_view kGreyedForOtherNode =
    "Greyed while another window or table is picked in the tree: click this grid's own node to "
    "edit it again, or double-click the picked node to show it here.";
constexpr std::string_view kGreyedForGone =
    "Greyed: what this grid shows is no longer open in MapInfo. Double-click a window or table "
    "in the tree to show it here.";

void enablegrid() {
  FlexGrid& grid = lyrGrid();
  grid.setRow(0);
  grid.setCol(0);
  grid.setRowSel(grid.rows() - 1);
  grid.setColSel(grid.cols() - 1);
  grid.setBackColor(static_cast<int32_t>(kSysColorWindow));
  grid.setRow(0);
  grid.setCol(0);
  grid.setEnabled(true);
  if (grid.toolTipText() == kGreyedForOtherNode || grid.toolTipText() == kGreyedForGone)
    grid.setToolTipText("");
}

void disablegrid(GreyedFor why) {
  // The symbol catalog stays usable while the tree is clicked; the name alone outlives the
  // catalog's grid (nothing resets it when a map is shown), so the grid's own kind and table
  // decide.
  if (isTableGrid(state.gGridKind) && state.gFrameTable == "~vqSymCat") return;
  FlexGrid& grid = lyrGrid();
  grid.setRow(0);
  grid.setCol(0);
  grid.setRowSel(grid.rows() - 1);
  grid.setColSel(grid.cols() - 1);
  grid.setBackColor(static_cast<int32_t>(kSysColorButtonFace));
  grid.setEnabled(false);
  grid.setToolTipText(
      std::string(why == GreyedFor::OtherNodePicked ? kGreyedForOtherNode : kGreyedForGone));
}

}  // namespace tessaly
