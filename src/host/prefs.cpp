// The stored options and map slots of the preferences file applied to the layer window: the
// layer groups and user info restored into the grid and stored from it, and the options shown
// in the window's controls.
#include "host/services.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/checked_index.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/prefs_file.h"
#include "core/shared_functions.h"
#include "core/state.h"
#include "grid/services.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/automation/variant.h"
#include "platform/controls/check_box.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/menu.h"
#include "platform/mapinfo.h"
#include "platform/os/dialogs.h"
#include "windows/services.h"

namespace tessaly {
namespace {

using platform::controls::CheckBox;
using platform::controls::FlexGrid;
using platform::controls::Form;

constexpr int32_t kNameCol = 0;
constexpr int32_t kGroupCol = 2;
// Where getmapprefs "clicks" to fold a restored group: this far inside the name column.
constexpr float kClickInset = 10;

platform::controls::MenuItem& menuItem(const Form& form, std::string_view name) {
  platform::controls::MenuItem* item = form.findItem(name);
  if (!item)
    throw platform::Error(platform::err::kMemberNotSupported, "no menu item " + std::string(name));
  return *item;
}

// One layer's three records in a map slot: its name as stored (storedKey), its group name and
// its user info.
struct StoredLayer {
  std::string name;
  std::string group;
  std::string userInfo;
  bool holdsNothing() const { return group.empty() && userInfo.empty(); }
};

// The layer records of slot `slot` as the file holds them, those that name no layer left out.
std::vector<StoredLayer> storedLayers(PrefsFile& file, int32_t slot) {
  const int32_t count = std::min<int32_t>(file.getInteger(slotRecord(slot, kSlotCount)), kMaxStoredLayers);
  std::vector<StoredLayer> layers;
  for (int32_t i = 1; i <= count; ++i) {
    const int32_t record = layerRecord(slot, i);
    if (record + 2 > kLastPrefsRecord) break;
    StoredLayer layer{trimRight(file.getText(record)), trimRight(file.getText(record + 1)),
                      trimBoth(file.getText(record + 2))};
    if (!layer.name.empty()) layers.push_back(std::move(layer));
  }
  return layers;
}

// The stored names of the grid's layers 1 to gLayerCount, by layer from 1.
std::vector<std::string> layerKeys() {
  const FlexGrid& grid = lyrGrid();
  std::vector<std::string> keys(1);
  for (int32_t layer = 1; layer <= state.gLayerCount; ++layer)
    keys.push_back(storedKey(grid.textMatrix(layertorow(layer), kNameCol)));
  return keys;
}

// The layer each stored record belongs to (0: none): the k-th record of a name goes to the
// k-th layer of that name from the top, whatever the map's order and count now.
std::vector<int32_t> layersOfRecords(const std::vector<StoredLayer>& stored,
                                     const std::vector<std::string>& keys) {
  std::vector<int32_t> layers;
  std::vector<bool> taken(keys.size(), false);
  for (const StoredLayer& record : stored) {
    int32_t found = 0;
    for (size_t layer = 1; layer < keys.size() && found == 0; ++layer)
      if (!taken[layer] && keys[layer] == record.name) found = static_cast<int32_t>(layer);
    if (found > 0) taken[static_cast<size_t>(found)] = true;
    layers.push_back(found);
  }
  return layers;
}

// Writes the slot of the map: its key, then the records of the layers the grid shows (when it
// shows the map's layers) followed by the records the slot held of layers the map does not
// show now, but those the user removed in the grid. A slot of more than 30 records drops those
// that hold neither group nor user info.
void writeMapSlot(const std::string& mapkey) {
  SharedState& s = state;
  FlexGrid& grid = lyrGrid();
  // The header row, beside MapInfo the cosmetic layer's row, and the layers.
  const bool withLayers = grid.rows() == s.gLayerCount + (s.gMapInfoMode ? 2 : 1);
  const bool newSlot = s.gMapSlot == 0;
  const int32_t slot = newSlot ? s.gMapSlotCount + 1 : s.gMapSlot;
  const int16_t userInfoCol = getcolnum("user info");

  PrefsFile file;
  std::vector<StoredLayer> layers;
  if (withLayers) {
    const std::vector<std::string> keys = layerKeys();
    for (int32_t layer = 1; layer <= s.gLayerCount; ++layer) {
      const int32_t row = layertorow(layer);
      layers.push_back({keys[static_cast<size_t>(layer)], checkedAt(s.gGroupNames, layer),
                        userInfoCol > 0 ? grid.textMatrix(row, userInfoCol) : std::string()});
    }
  }
  if (!newSlot) {
    const std::vector<StoredLayer> stored = storedLayers(file, slot);
    std::vector<std::string> keys(1);
    for (const StoredLayer& layer : layers) keys.push_back(layer.name);
    const std::vector<int32_t> shown = layersOfRecords(stored, keys);
    std::vector<std::string> removed;
    for (const std::string& name : s.gLayersRemoved) removed.push_back(storedKey(name));
    for (size_t k = 0; k < stored.size(); ++k) {
      if (shown[k] > 0) continue;
      if (const auto gone = std::find(removed.begin(), removed.end(), stored[k].name); gone != removed.end()) {
        removed.erase(gone);
        continue;
      }
      layers.push_back(stored[k]);
    }
  }
  if (layers.size() > static_cast<size_t>(kMaxStoredLayers))
    std::erase_if(layers, [](const StoredLayer& layer) { return layer.holdsNothing(); });
  if (layers.size() > static_cast<size_t>(kMaxStoredLayers)) {
    writelog("From writemapprefs " + std::to_string(layers.size() - kMaxStoredLayers) +
             " layers of map " + mapkey + " with a group or user info do not fit in its slot");
    layers.resize(kMaxStoredLayers);
  }
  const auto n = static_cast<int32_t>(layers.size());
  // A slot that does not fit below record 32767 is refused before anything is written.
  checkRecord(n > 0 ? layerRecord(slot, n) + 2 : slotRecord(slot, kSlotCount));

  if (newSlot) s.gMapSlotCount = static_cast<int16_t>(slot);
  file.putText(slotRecord(slot, kSlotKey), storedKey(mapkey));
  file.putInteger(slotRecord(slot, kSlotCount), static_cast<int16_t>(n));
  for (int32_t i = 1; i <= n; ++i) {
    const StoredLayer& layer = layers[static_cast<size_t>(i - 1)];
    const int32_t record = layerRecord(slot, i);
    file.putText(record, layer.name);
    file.putText(record + 1, layer.group);
    file.putText(record + 2, layer.userInfo);
  }
  file.close();
}

}  // namespace

void getmapprefs(const std::string& mapkey) {
  SharedState& s = state;
  leaveOnError("Error from getmapprefs ", [&] {
    s.gMapKey = mapkey;
    s.gLayersRemoved.clear();
    if (mapkey.empty()) return;
    PrefsFile file;
    s.gMapSlot = 0;
    const std::string key = storedKey(mapkey);
    for (int32_t slot = 1; slot <= s.gMapSlotCount; ++slot) {
      if (trimRight(file.getText(slotRecord(slot, kSlotKey))) != key) continue;
      s.gMapSlot = static_cast<int16_t>(slot);
      // A slot of the map's layer count is taken before another of the same key.
      if (s.gGridKind == kLayerGrid && file.getInteger(slotRecord(slot, kSlotCount)) == s.gLayerCount)
        break;
    }
    if (s.gMapSlot == 0 || s.gGridKind != kLayerGrid) return;

    FlexGrid& grid = lyrGrid();
    const int16_t userInfoCol = getcolnum("user info");
    const std::vector<StoredLayer> stored = storedLayers(file, s.gMapSlot);
    const std::vector<int32_t> layers = layersOfRecords(stored, layerKeys());
    for (size_t k = 0; k < stored.size(); ++k) {
      const int32_t layer = layers[k];
      if (layer < 1) continue;
      const int32_t row = layertorow(layer);
      if (!stored[k].group.empty()) {
        checkedAt(s.gGroupNames, layer) = stored[k].group;
        grid.setTextMatrix(row, kGroupCol, stored[k].group);
      }
      if (userInfoCol > 0) grid.setTextMatrix(row, userInfoCol, stored[k].userInfo);
    }

    s.gClickY = static_cast<float>(grid.rowHeight(0)) + kClickInset;
    s.gClickX = static_cast<float>(grid.colWidth(kNameCol)) + kClickInset;
    // Each restored group starts collapsed under its first row.
    std::string previous;
    for (int32_t layer = 1; layer <= s.gLayerCount; ++layer) {
      const std::string group = checkedAt(s.gGroupNames, layer);
      if (group.empty() || group == previous || !checkedAt(s.gGroupExpanded, layer)) continue;
      grid.setCol(kNameCol);
      grid.setRow(layertorow(layer));
      dblclick(false);
      previous = group;
    }
  });
}

void writemapprefs(const std::string& mapkey) {
  SharedState& s = state;
  if (s.gGridKind != kLayerGrid) return;
  leaveOnError("Error from writemapprefs ", [&] {
    // An empty key is the title of a window that is gone: its slot must not be overwritten.
    if (!mapkey.empty()) writeMapSlot(mapkey);
    std::fill(s.gGroupNames.begin() + 1,
              s.gGroupNames.begin() + std::min<size_t>(s.gGroupNames.size(), kGroupSlots), "");
  });
}

void updatecontrolsfromprefs() {
  SharedState& s = state;
  leaveOnError("Error from updatecontrolsfromprefs ", [&] {
    Form& form = layerForm();
    if (s.gImmediate) {
      if (s.gMapInfoMode) form.control<CheckBox>("MapImmediate").setValue(CheckBox::kChecked);
      form.control<platform::controls::Control>("map_bounds").setEnabled(false);
      form.control<platform::controls::Control>("Cancel").setEnabled(false);
    }
    // docked_change turns the flag back and shows it.
    s.gDocked = !s.gDocked;
    docked_change();
    // Each procedure turns its item and flag over from the opposite state, and so applies it.
    if (s.gDocked) {
      menuItem(form, "Save_user_position").setChecked(!s.gSaveUserPos);
      form.call("save_user_position_click");
    }
    if (platform::App::isEarlierBuild()) return;
    menuItem(form, "VQ_on_top").setChecked(!s.gOnTop);
    vq_on_top();
    Unitclick(s.gPaperUnits);
  });
}

void docked_change() {
  SharedState& s = state;
  leaveOnError("Error from docked_change ", [&] {
    auto& box = layerForm().control<CheckBox>("Docked");
    // The box changes first: its Click handler calls this procedure again, and that nested
    // call, finding the box already at the new value, ends in the same state.
    if (s.gDocked) {
      box.setValue(CheckBox::kUnchecked);
      s.gDocked = false;
      box.setToolTipText("Orvane is floating");
    } else {
      box.setValue(CheckBox::kChecked);
      s.gDocked = true;
      box.setToolTipText("Orvane is docked");
    }
  });
}

}  // namespace tessaly
