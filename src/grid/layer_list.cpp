// Changes to the layer list of the map in the layer grid: inserting a layer, removing the
// selected layers, dragging a layer to another place and swapping two layers. Beside MapInfo
// each is one statement on the map window; for a MapX host a call on the view map's layers,
// recorded in the view-map change log for OK. Every change ends with the grid rebuilt from the
// map, the layer groups following their layers.
#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogs/services.h"
#include "core/checked_index.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/shared_functions.h"
#include "core/state.h"
#include "grid/clicks.h"
#include "grid/groups.h"
#include "grid/services.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/controls/common_dialog.h"
#include "platform/controls/control.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/mapx.h"
#include "platform/mbtext.h"
#include "platform/os/dialogs.h"
#include "platform/text.h"
#include "windows/services.h"

namespace tessaly {
namespace {

using platform::controls::FlexGrid;

constexpr int32_t kOpenFileMustExist = 4;
constexpr int32_t kTablesFilterIndex = 2;
constexpr int32_t kHiddenHeight = 0;

// A table name as MapBasic takes it unquoted in "Add Map ... Layer": letters, digits, "_",
// "~" and characters beyond ASCII; anything else would end the name or the statement.
bool isTableName(std::string_view name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || std::isalnum(u) || c == '_' || c == '~';
  });
}

// The number of layers MapInfo's map window holds now.
int32_t mapInfoLayerCount() {
  return static_cast<int32_t>(platform::leadingNumber(
      mapInfo().Eval("Mapperinfo(" + sig(state.gMapWin) + "," + sig(kMapperInfoLayers) + ")")));
}

// Moves a layer, its values following it; True when it moved.
bool moveLayer(LayerValues& values, int32_t from, int32_t to) {
  if (!MoveLayers(from, to)) return false;
  values.moved(from, to);
  return true;
}

// The drop's row boundary: the shown row just above the boundary nearest to y, taking in the
// hidden rows after it that belong to its collapsed group, so that a layer dropped below a
// collapsed group lands after the whole group. -1 when y is on the header or below the rows.
int32_t dropRow(const FlexGrid& grid, float y) {
  const int32_t under = grid.rowAt(static_cast<int32_t>(y));
  if (under < 1) return -1;
  int32_t t = under;
  const float middle =
      static_cast<float>(grid.rowPos(under)) + static_cast<float>(grid.rowHeight(under)) / 2.0f;
  if (y < middle) {
    // The boundary above the row: the shown row before it.
    t = under - 1;
    while (t >= 1 && grid.rowHeight(t) == kHiddenHeight) --t;
  }
  if (t < 1) return t;
  const int32_t layer = rowtolayer(t);
  const std::string group = layer >= 1 ? checkedAt(state.gGroupNames, layer) : std::string();
  while (!group.empty() && t + 1 < grid.rows() && grid.rowHeight(t + 1) == kHiddenHeight &&
         checkedAt(state.gGroupNames, rowtolayer(t + 1)) == group)
    ++t;
  return t;
}

// The cosmetic layer cannot be removed.
[[noreturn]] void refuseCosmetic() {
  throw platform::Error(platform::err::kInvalidProcedureCall,
                        "The cosmetic layer cannot be removed");
}

// Inserts the table picked from MapInfo's open tables above the current row's layer. False
// when nothing was sent.
bool insertBesideMapInfo(LayerValues& values) {
  SharedState& s = state;
  const KeptLayer above = keepLayer(s.gEditLayer);
  s.gEditValue.clear();
  showOverLayerWindow(EditCell, true);
  // The picked name is the insert's alone: the next cell editor starts without it.
  const std::string table = std::exchange(s.gEditValue, std::string());
  if (s.gEditCancelled || table.empty() || !isTableName(table)) return false;
  // MapInfo may have changed the map while the list of its tables was open.
  if (!keptLayerHolds(above)) return false;
  const int32_t before = s.gLayerCount;
  mapInfo().Do("Add map window " + sig(s.gMapWin) + " layer " + table);
  s.gLayerCount = mapInfoLayerCount();
  if (s.gLayerCount == before + 1) {
    // MapInfo puts the new layer on top; it goes to the insert position.
    values.inserted(1);
    moveLayer(values, 1, s.gEditLayer);
  } else if (!platform::App::isEarlierBuild()) {
    platform::os::dialogs().MsgBox("Layer could not be added: " + table);
  }
  return true;
}

// Inserts a table file picked by the user into the view map above the current row's layer (at
// the top from the header row). A cancelled dialog raises (CancelError).
bool insertForMapX(LayerValues& values) {
  SharedState& s = state;
  auto& dialog = layerForm().control<platform::controls::CommonDialog>("CommonDialog1");
  dialog.setCancelError(true);
  dialog.setFlags(kOpenFileMustExist);
  dialog.setFilter("MapInfo tables (*.tab)|*.tab");
  dialog.setFilterIndex(kTablesFilterIndex);
  dialog.showOpen();
  const std::string file = dialog.fileName();
  if (file.empty()) return false;
  // MapX counts positions from 1; the log keeps the position used, for the replay on OK.
  const int32_t position = Max(s.gEditLayer, 1);
  auto layers = viewMap()->layers();
  const int32_t before = layers->count();
  // A file the view map cannot open as a table is told, as a table MapInfo does not add is.
  const bool added = trapped([&] { layers->add(file, position); }, [](const std::string&) {});
  if (!added) {
    platform::os::dialogs().MsgBox("Layer could not be added: " + file);
    return false;
  }
  const int32_t after = layers->count();
  s.gLayerCount = after;
  if (after != before + 1) return true;
  appendViewChange("add", position, 0, file);
  values.inserted(Min(position, after));
  return true;
}

}  // namespace

void addlayerclick() {
  SharedState& s = state;
  if (isTableGrid(s.gGridKind)) return AppendRowClick();
  if (s.gGridKind != kLayerGrid || !rowsStillHold()) return;
  // A cancelled pick and a refused statement end it without a word.
  leaveOnError([&] {
    FlexGrid& grid = lyrGrid();
    s.gEditCol = 0;
    grid.setCol(0);
    s.gEditLayer = rowtolayer(grid.row());
    LayerValues values;
    if (s.gMapInfoMode ? insertBesideMapInfo(values) : insertForMapX(values))
      rebuildlayergrid(values);
  });
}

void removelayerclick() {
  SharedState& s = state;
  if (s.gGridKind == kLayoutGrid && !rowsStillHold()) return;
  if (s.gGridKind == kLayoutGrid || isTableGrid(s.gGridKind)) return deleterowclick();
  if (s.gGridKind != kLayerGrid || !rowsStillHold()) return;
  // The view map's layers removed so far, should a later removal fail.
  std::vector<int32_t> removed;
  LayerValues values;
  const auto remove = [&] {
    FlexGrid& grid = lyrGrid();
    s.gErrMark = "1";
    if (rowtolayer(grid.row()) < 1 || s.gLayerCount < 2) {
      if (s.gLayerCount == 1) platform::os::dialogs().MsgBox("Close map to remove last layer");
      return;
    }
    std::vector<int32_t> layers = pickedLayers();
    std::string list;
    for (const int32_t layer : layers) {
      if (layer < 1) refuseCosmetic();
      list += (list.empty() ? "" : ",") + std::to_string(layer);
    }
    std::sort(layers.begin(), layers.end(), std::greater<>());
    layers.erase(std::unique(layers.begin(), layers.end()), layers.end());
    s.gErrMark = "2";
    if (s.gMapInfoMode) {
      mapInfo().Do("Remove map window " + sig(s.gMapWin) + " layer " + list);
      removed = layers;
    } else {
      s.gErrMark = "3";
      // From the bottom up, so that each number is the layer's number when it goes and the
      // replay on the host's map removes the same layers.
      auto view = viewMap()->layers();
      for (const int32_t layer : layers) {
        view->remove(layer);
        removed.push_back(layer);
        appendViewChange("remove", layer, 0, {});
      }
    }
    s.gErrMark = "5";
  };
  const auto showRemoved = [&] {
    if (removed.empty()) return;
    // The user removed them: what the preferences file kept for them goes too.
    for (const int32_t layer : removed)
      s.gLayersRemoved.push_back(lyrGrid().textMatrix(layertorow(layer), 0));
    values.removed(removed);
    s.gLayerCount -= static_cast<int32_t>(removed.size());
    rebuildlayergrid(values);
  };
  trapped(remove, [&](const std::string& error) {
    writelog("Error from removelayerclick " + s.gErrMark + " " + error);
  });
  // Also after a failure: a view map left with some of the layers gone is shown as it stands.
  leaveOnError("Error from removelayerclick ", showRemoved);
}

void lyrgridDragdrop(platform::controls::Control&, float, float y) {
  SharedState& s = state;
  leaveOnError("From lyrgridDragdrop ", [&] {
    FlexGrid& grid = lyrGrid();
    const int32_t t = dropRow(grid, y);
    if (t < 0 || t >= grid.rows()) return;
    // A drop on the upper part of the first row goes before the top layer, as a drop on the
    // cosmetic layer's row does beside MapInfo.
    grid.setRow(t < 1 ? 1 : t);
    const int32_t layer = t < 1 ? 0 : rowtolayer(t);
    const int32_t target = s.gDragLayer > layer ? layer + 1 : layer;
    grid.drag(platform::controls::kDragEnd);
    if (s.gDragLayer == layer || s.gDragLayer <= 0) return;
    if (!rowsStillHold()) return;
    LayerValues values;
    if (moveLayer(values, s.gDragLayer, target)) rebuildlayergrid(values);
  });
}

void switchlayers() {
  SharedState& s = state;
  if (s.gGridKind != kLayerGrid || s.gSelCount != 2) return;
  const int32_t first = checkedAt(s.gSelRows, 1), second = checkedAt(s.gSelRows, 2);
  const int32_t a = rowtolayer(Min(first, second));
  const int32_t b = rowtolayer(Max(first, second));
  if (a < 1 || !rowsStillHold()) return;
  LayerValues values;
  if (moveLayer(values, b, a)) moveLayer(values, a + 1, b);
  rebuildlayergrid(values);
  // The two rows stay picked, top first.
  selectgridrows({layertorow(a), layertorow(b)});
}

}  // namespace tessaly
