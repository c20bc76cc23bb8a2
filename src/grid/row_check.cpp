// The grid's rows against what MapInfo holds now. A layer row stands for the layer whose table
// name and file it showed at that position of the map when the grid was loaded; a layout row for
// the frame of that row id. MapInfo may change either behind the program's back (a person in
// MapInfo's own windows, a MapBasic program), so every row command asks MapInfo before it acts,
// and a grid that no longer shows MapInfo's map or layout is loaded again, the layer groups,
// user info, picked rows and scroll position kept with the layers that are still there.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogs/services.h"
#include "core/checked_index.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/query_functions.h"
#include "core/shared_functions.h"
#include "core/state.h"
#include "grid/groups.h"
#include "grid/services.h"
#include "model/mapper.h"
#include "model/property_classes.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/automation/variant.h"
#include "platform/controls/flexgrid.h"
#include "platform/mapx.h"
#include "platform/mapinfo.h"
#include "platform/mbtext.h"
#include "platform/os/dialogs.h"
#include "windows/services.h"

namespace tessaly {
namespace {

using platform::controls::FlexGrid;

// Layers asked about in one expression, so that a long map never makes one too long.
constexpr int32_t kLayersPerLook = 50;
constexpr char kFieldEnd = '\t';
constexpr std::string_view kReloaded = "; the grid was reloaded";

using LayerId = MapLayer;

// The position (from 1) of the layer `id` among `ids`, 0 when it is not there.
size_t positionOf(const std::vector<LayerId>& ids, const LayerId& id) {
  for (size_t k = 1; k < ids.size(); ++k)
    if (ids[k] == id) return k;
  return 0;
}

std::vector<LayerId> recordedLayers() {
  const SharedState& s = state;
  std::vector<LayerId> ids(s.gRowNames.size());
  for (size_t k = 0; k < ids.size(); ++k)
    ids[k] = {s.gRowNames[k], k < s.gRowFiles.size() ? s.gRowFiles[k] : std::string()};
  return ids;
}

std::string layerInfoOf(int32_t win, int32_t layer, int64_t code) {
  return "LayerInfo(" + sig(win) + "," + sig(layer) + "," + sig(code) + ")";
}

// The names and table files of the map's layers 0 to `count` as MapInfo holds them now, a
// few dozen layers an expression. MapInfo's failures reach the caller.
std::vector<LayerId> layersUpTo(int32_t win, int32_t count) {
  std::vector<LayerId> ids;
  for (int32_t first = 0; first <= count; first += kLayersPerLook) {
    const int32_t last = std::min(count, first + kLayersPerLook - 1);
    std::string expression;
    for (int32_t layer = first; layer <= last; ++layer) {
      if (!expression.empty()) expression += " + ";
      // The cosmetic layer has no table file.
      const std::string file = layer == 0 ? "\"\"" : layerInfoOf(win, layer, kLayerInfoPath);
      expression += layerInfoOf(win, layer, kLayerInfoName) + " + Chr$(9) + " + file + " + Chr$(9)";
    }
    const std::string answer = mapInfo().Eval(expression);
    std::vector<std::string> fields;
    size_t from = 0;
    for (size_t end = answer.find(kFieldEnd); end != std::string::npos;
         end = answer.find(kFieldEnd, from)) {
      fields.push_back(answer.substr(from, end - from));
      from = end + 1;
    }
    if (from != answer.size() || fields.size() != 2 * static_cast<size_t>(last - first + 1))
      platform::raise(platform::err::kTypeMismatch);
    for (size_t k = 0; k < fields.size(); k += 2) ids.push_back({fields[k], fields[k + 1]});
  }
  return ids;
}

// The number of layers of map window `win` (the cosmetic layer not counted).
int32_t layerCount(int32_t win) {
  const auto count = static_cast<int32_t>(platform::leadingNumber(
      mapInfo().Eval("MapperInfo(" + sig(win) + "," + sig(kMapperInfoLayers) + ")")));
  if (count < 0) platform::raise(platform::err::kInvalidProcedureCall);
  return count;
}

enum class Verdict { kHolds, kChanged, kGone, kNotAsked };

struct Look {
  Verdict verdict = Verdict::kHolds;
  std::vector<LayerId> now;
};

// The layer grid's rows against the map MapInfo holds now.
Look lookAtLayers() {
  const SharedState& s = state;
  Look look;
  const int32_t win = s.gMapWin;
  int32_t count = 0;
  if (!goOn([&] { count = layerCount(win); })) {
    look.verdict = windowexists(win) ? Verdict::kNotAsked : Verdict::kGone;
    return look;
  }
  if (!goOn([&] { look.now = layersUpTo(win, count); })) {
    look.verdict = Verdict::kNotAsked;
    return look;
  }
  const bool same = s.gRowsWin == win && look.now == recordedLayers();
  look.verdict = same ? Verdict::kHolds : Verdict::kChanged;
  return look;
}

// The map as the user knows it: its title as the preferences keep it.
std::string mapName() {
  return state.gMapKey.empty() ? std::string("of the layer window") : state.gMapKey;
}

// The position (from 1) of a layer of the name of `id` whose table is another file, 0 when
// there is none: the table was closed and one of its name opened from another folder.
size_t sameNameElsewhere(const std::vector<LayerId>& ids, const LayerId& id) {
  for (size_t k = 1; k < ids.size(); ++k)
    if (ids[k].name == id.name && ids[k].file != id.file) return k;
  return 0;
}

// What became of the layer `id` the grid showed: gone, another table's file under its name, or
// at another position of the map.
std::string whereLayerWent(const LayerId& id, const std::vector<LayerId>& now) {
  const std::string map = mapName();
  const size_t at = positionOf(now, id);
  if (at > 0)
    return "Layer " + id.name + " is now layer " + platform::mbPlain(static_cast<int64_t>(at)) +
           " in map " + map;
  if (sameNameElsewhere(now, id) > 0)
    return "Layer " + id.name + " in map " + map + " is now another table's file";
  return "Layer " + id.name + " is no longer in map " + map;
}

// One line on what changed: a layer gone from the map first, then a layer at another position,
// each time the layers the command is about before the others; then a layer added.
std::string whatChanged(const std::vector<LayerId>& now) {
  const std::vector<LayerId> was = recordedLayers();
  const std::string map = mapName();
  std::vector<int32_t> order = pickedLayers();
  for (int32_t layer = 1; static_cast<size_t>(layer) < was.size(); ++layer) order.push_back(layer);
  const auto describe = [&](int32_t layer, bool gone) -> std::string {
    if (layer < 1 || static_cast<size_t>(layer) >= was.size()) return {};
    const LayerId& id = was[static_cast<size_t>(layer)];
    // A row the load never read names no layer to tell of.
    if (id.name == "\t") return {};
    if (static_cast<size_t>(layer) < now.size() && now[static_cast<size_t>(layer)] == id) return {};
    if (gone != (positionOf(now, id) == 0)) return {};
    return whereLayerWent(id, now);
  };
  for (const bool gone : {true, false})
    for (const int32_t layer : order)
      if (std::string line = describe(layer, gone); !line.empty()) return line;
  for (size_t layer = 1; layer < now.size(); ++layer)
    if (positionOf(was, now[layer]) == 0)
      return "Layer " + now[layer].name + " was added to map " + map;
  return "The layers of map " + map + " changed in MapInfo";
}

void tell(const std::string& text) {
  platform::os::dialogs().MsgBox(text, platform::os::kMbOk);
}

// The layer grid loaded again for `now`, the layers MapInfo holds: what belongs to a layer that
// is still in the map goes with it to its new row (the picked ones stay picked), and the grid
// keeps its scroll position as far as it still has the rows.
void reloadLayerRows(const std::vector<LayerId>& now) {
  SharedState& s = state;
  FlexGrid& grid = lyrGrid();
  const std::vector<LayerId> was = recordedLayers();
  LayerValues values;
  std::vector<int32_t> earlier(now.size(), 0);
  for (size_t layer = 1; layer < now.size(); ++layer)
    earlier[layer] = static_cast<int32_t>(positionOf(was, now[layer]));
  values.follow(earlier);
  const int32_t top = grid.topRow();
  s.gLayerCount = static_cast<int32_t>(now.size()) - 1;
  s.gToggleState = 0;
  rebuildlayergrid(values);
  if (grid.rows() > 1) grid.setTopRow(std::clamp(top, 1, grid.rows() - 1));
}

// The map is gone from MapInfo: the grid greys, as when the tree finds it gone.
void mapGone() {
  tell("Map " + mapName() + " is no longer open in MapInfo");
  goOn([] { greyGridWhenGone(); });
}

bool layerRowsHold() {
  const Look look = lookAtLayers();
  switch (look.verdict) {
    case Verdict::kHolds:
      return true;
    case Verdict::kGone:
      mapGone();
      return false;
    case Verdict::kNotAsked:
      tell("MapInfo did not answer about map " + mapName() + "; nothing was changed");
      return false;
    case Verdict::kChanged:
      break;
  }
  const std::string line = whatChanged(look.now);
  goOn("Error from reloadLayerRows ", [&] { reloadLayerRows(look.now); });
  tell(line + std::string(kReloaded));
  return false;
}

std::string layoutName() {
  std::string title;
  goOn([&] { title = getwindowtitle(); });
  return title.empty() ? state.gFrameTable : title;
}

// The rows of the layout's table, deleted frames included: row r of the grid shows frame r.
int32_t frameRows() {
  return static_cast<int32_t>(platform::leadingNumber(
      mapInfo().Eval("TableInfo(" + state.gFrameTable + "," + sig(kTableInfoRows) + ")")));
}

// The frames the layout grid showed in place when it was loaded.
int32_t framesShown() {
  const SharedState& s = state;
  int32_t shown = 0;
  for (size_t frame = 1; frame < s.gRowNames.size(); ++frame)
    if (s.gRowNames[frame] != "DELETED" && s.gRowNames[frame] != "\t") ++shown;
  return shown;
}

// The layout grid loaded again from the layout as MapInfo holds it now.
void reloadFrames() {
  SharedState& s = state;
  FlexGrid& grid = lyrGrid();
  const int32_t top = grid.topRow();
  UpdateGridSelection(-1);
  s.gToggleState = 0;
  s.gLayerCount = frameRows();
  LoadLayoutGrid(false);
  if (grid.rows() > 1) grid.setTopRow(std::clamp(top, 1, grid.rows() - 1));
}

bool frameRowsHold() {
  SharedState& s = state;
  if (!windowexists(s.gMapWin)) {
    tell("Layout " + s.gFrameTable + " is no longer open in MapInfo");
    goOn([] { greyGridWhenGone(); });
    return false;
  }
  const std::vector<int32_t> frames = pickedLayers();
  // Whatever the question fetched, the click fetches its rows again.
  s.gRowFetched = false;
  for (const int32_t frame : frames) {
    if (frame < 1) continue;
    bool inPlace = false;
    const bool asked = goOn([&] {
      mapInfo().Do("Select * from " + s.gFrameTable + " where rowid = " + sig(frame) +
                   " into ~vqtemp noselect");
      inPlace = platform::leadingNumber(mapInfo().Eval("TableInfo(~vqtemp," +
                                                       sig(kTableInfoRows) + ")")) > 0;
    });
    if (!asked) {
      tell("MapInfo did not answer about layout " + layoutName() + "; nothing was changed");
      return false;
    }
    if (inPlace) continue;
    const std::string line = "Frame " + platform::mbPlain(int64_t{frame}) +
                             " is no longer in layout " + layoutName();
    goOn("Error from reloadFrames ", [] { reloadFrames(); });
    tell(line + std::string(kReloaded));
    return false;
  }
  return true;
}

}  // namespace

std::vector<MapLayer> mapLayersNow(int32_t win) {
  return layersUpTo(win, layerCount(win));
}

void forgetLayerRows(int32_t count) {
  SharedState& s = state;
  const auto rows = static_cast<size_t>(std::max(count, 0)) + 1;
  s.gRowsWin = s.gMapWin;
  s.gRowNames.assign(rows, std::string("\t"));
  s.gRowFiles.assign(rows, std::string("\t"));
}

void recordLayerRow(int32_t layer, const std::string& name, const std::string& file) {
  SharedState& s = state;
  if (layer < 0 || static_cast<size_t>(layer) >= s.gRowNames.size()) return;
  s.gRowNames[static_cast<size_t>(layer)] = name;
  s.gRowFiles[static_cast<size_t>(layer)] = file;
}

bool rowsStillHold() {
  const SharedState& s = state;
  if (!s.gMapInfoMode) return true;
  if (s.gGridKind == kLayerGrid || platform::App::isEarlierBuild()) return layerRowsHold();
  if (s.gGridKind == kLayoutGrid) return frameRowsHold();
  return true;
}

KeptLayer keepLayer(int32_t layer) {
  const SharedState& s = state;
  KeptLayer kept{layer, {}};
  if (layer >= 0 && static_cast<size_t>(layer) < s.gRowNames.size())
    kept.id = {s.gRowNames[static_cast<size_t>(layer)],
               static_cast<size_t>(layer) < s.gRowFiles.size() ? s.gRowFiles[static_cast<size_t>(layer)]
                                                               : std::string()};
  return kept;
}

bool keptLayerHolds(const KeptLayer& kept) {
  const SharedState& s = state;
  if (!s.gMapInfoMode || kept.layer < 1) return rowsStillHold();
  if (!rowsStillHold()) return false;
  const std::vector<LayerId> rows = recordedLayers();
  if (static_cast<size_t>(kept.layer) < rows.size() && rows[static_cast<size_t>(kept.layer)] == kept.id)
    return true;
  // The grid followed MapInfo while the command waited: its rows hold, but the number is
  // another layer's now.
  tell(whereLayerWent(kept.id, rows) + "; nothing was changed");
  return false;
}

void reloadLayerGrid(int32_t count) {
  SharedState& s = state;
  std::vector<LayerId> now;
  if (s.gMapInfoMode && s.gRowsWin == s.gMapWin &&
      goOn([&] { now = layersUpTo(s.gMapWin, count); }))
    return reloadLayerRows(now);
  LayerValues values;
  std::vector<int32_t> same(static_cast<size_t>(std::max(count, 0)) + 1);
  for (size_t layer = 0; layer < same.size(); ++layer) same[layer] = static_cast<int32_t>(layer);
  values.follow(same);
  s.gLayerCount = count;
  rebuildlayergrid(values);
}

void gridFollowsMapInfo() {
  SharedState& s = state;
  if (!s.gMapInfoMode || !s.gGridReady || s.gMapWin == 0 || !s.gLayerForm) return;
  // A question MapInfo fails leaves the grid as it is; the next notice or command asks again.
  goOn("Error from gridFollowsMapInfo ", [&] {
    if (!lyrGrid().enabled()) return;
    if (s.gGridKind == kLayerGrid || platform::App::isEarlierBuild()) {
      const Look look = lookAtLayers();
      if (look.verdict == Verdict::kChanged) reloadLayerRows(look.now);
    } else if (s.gGridKind == kLayoutGrid && !s.gSorted) {
      // Frames added (rows of the layout's table) or deleted (frames in place) in MapInfo.
      if (frameRows() == s.gLayerCount && boundMapper().FrameCount() == framesShown()) return;
      reloadFrames();
    }
  });
}

void rebuildlayergrid(const LayerValues& values) {
  FlexGrid& grid = lyrGrid();
  grid.setVisible(false);
  grid.setRedraw(false);
  setredraw("off");
  values.placeGroups();
  LoadMapGrid(false);
  showlayergroups();
  values.placeCells();
  setredraw("on");
  grid.setRedraw(true);
  grid.setVisible(true);
}

}  // namespace tessaly
