// The stored options and map slots of the preferences file applied to the layer window: the
// layer groups and user info restored into the grid and stored from it, and the options shown
// in the window's controls.
#include "host/services.h"

#include <algorithm>
#include <string_view>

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

// The key of another open map window whose title differs from mapkey's but is stored as the
// same text ("" when none): their groups would land in one record. Only a key the file cannot
// hold as it is can share its stored form with another, so only then is MapInfo asked.
std::string keySharingStoredForm(const std::string& mapkey) {
  if (!state.gMapInfoMode) return {};
  const std::string stored = storedText(mapkey);
  if (stored == mapkey) return {};
  platform::mapinfo::Application& mi = mapInfo();
  const auto number = [&](const std::string& expression) {
    return static_cast<int32_t>(platform::leadingNumber(mi.Eval(expression)));
  };
  const int32_t windows = number("NumWindows()");
  for (int32_t w = 1; w <= windows; ++w) {
    const std::string id = sig(number("WindowInfo(" + sig(w) + "," + sig(kWinInfoId) + ")"));
    if (number("WindowInfo(" + id + "," + sig(kWinInfoType) + ")") != kWinTypeMap) continue;
    const std::string title = mi.Eval("WindowInfo(" + id + "," + sig(kWinInfoName) + ")");
    const std::string key = trimmapname(title);
    if (key != mapkey && storedText(key) == stored) return key;
  }
  return {};
}

// Tells the user, once for the map, that its groups are neither restored nor stored.
void tellKeyShared(const std::string& mapkey, const std::string& other) {
  SharedState& s = state;
  if (s.gMapKeyShared == mapkey) return;
  s.gMapKeyShared = mapkey;
  platform::os::dialogs().MsgBox(
      "The layer groups and user info of the map \"" + mapkey +
          "\" are not kept: Orvane.prf stores its title as it stores that of the open map \"" +
          other + "\", and the two would share one record. Give one of the maps another title "
          "to keep its groups.",
      platform::os::kMbOk);
}

// Writes the slot of the map: its key and layer count, and the layers' records when the grid
// shows exactly the stored layers.
void writeMapSlot(const std::string& mapkey) {
  SharedState& s = state;
  FlexGrid& grid = lyrGrid();
  const int32_t n = Min(s.gLayerCount, kMaxStoredLayers);
  // The header row, beside MapInfo the cosmetic layer's row, and the n layers.
  const bool withLayers = grid.rows() == n + (s.gMapInfoMode ? 2 : 1);
  const bool newSlot = s.gMapSlot == 0;
  const int32_t slot = newSlot ? s.gMapSlotCount + 1 : s.gMapSlot;
  // A slot that does not fit below record 32767 is refused before anything is written.
  checkRecord(withLayers && n > 0 ? layerRecord(slot, n) + 2 : slotRecord(slot, kSlotCount));

  PrefsFile file;
  if (newSlot) s.gMapSlotCount = static_cast<int16_t>(slot);
  file.putText(slotRecord(slot, kSlotKey), mapkey);
  file.putInteger(slotRecord(slot, kSlotCount), static_cast<int16_t>(n));
  if (withLayers) {
    const int16_t userInfoCol = getcolnum("user info");
    for (s.gCurLayer = 1; s.gCurLayer <= n; ++s.gCurLayer) {
      const int32_t row = layertorow(s.gCurLayer);
      const int32_t record = layerRecord(slot, s.gCurLayer);
      file.putText(record, grid.textMatrix(row, kNameCol));
      file.putText(record + 1, checkedAt(s.gGroupNames, s.gCurLayer));
      file.putText(record + 2, userInfoCol > 0 ? grid.textMatrix(row, userInfoCol) : "");
    }
  }
  file.close();
}

}  // namespace

void getmapprefs(const std::string& mapkey) {
  SharedState& s = state;
  leaveOnError("Error from getmapprefs ", [&] {
    s.gMapKey = mapkey;
    if (mapkey.empty()) return;
    PrefsFile file;
    s.gMapSlot = 0;
    int32_t n = 0;
    bool found = false;
    const std::string other = keySharingStoredForm(mapkey);
    if (!other.empty()) {
      tellKeyShared(mapkey, other);
      return;
    }
    s.gMapKeyShared.clear();
    // The key as the file holds it: a title it cannot hold as it is finds its record again.
    const std::string stored = storedText(mapkey);
    for (int32_t slot = 1; slot <= s.gMapSlotCount && !found; ++slot) {
      if (trimRight(file.getText(slotRecord(slot, kSlotKey))) != stored) continue;
      s.gMapSlot = static_cast<int16_t>(slot);
      n = file.getInteger(slotRecord(slot, kSlotCount));
      found = s.gGridKind == kLayerGrid && n == s.gLayerCount;
    }
    if (!found) return;

    FlexGrid& grid = lyrGrid();
    const int16_t userInfoCol = getcolnum("user info");
    for (s.gCurLayer = 1; s.gCurLayer <= n; ++s.gCurLayer) {
      const int32_t row = layertorow(s.gCurLayer);
      const int32_t record = layerRecord(s.gMapSlot, s.gCurLayer);
      // A stored layer whose name is not its row's any more restores nothing into that row.
      if (trimRight(file.getText(record)) != storedText(grid.textMatrix(row, kNameCol))) continue;
      const std::string group = trimRight(file.getText(record + 1));
      if (!group.empty()) {
        checkedAt(s.gGroupNames, s.gCurLayer) = group;
        grid.setTextMatrix(row, kGroupCol, group);
      }
      if (userInfoCol > 0) grid.setTextMatrix(row, userInfoCol, trimBoth(file.getText(record + 2)));
    }

    s.gClickY = static_cast<float>(grid.rowHeight(0)) + kClickInset;
    s.gClickX = static_cast<float>(grid.colWidth(kNameCol)) + kClickInset;
    // Each restored group starts collapsed under its first row.
    std::string previous;
    for (int32_t layer = 1; layer <= n; ++layer) {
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
    // Nor is the record of another map whose title the file stores alike.
    if (!mapkey.empty()) {
      const std::string other = keySharingStoredForm(mapkey);
      if (other.empty())
        writeMapSlot(mapkey);
      else
        tellKeyShared(mapkey, other);
    }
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
