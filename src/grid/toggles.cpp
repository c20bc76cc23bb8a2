// The toggle columns of the layer grid: dotoggles picks the clicked column's property and hands
// its present value to togglecell, which applies the step of the multi-row toggle cycle; the
// indicator beside the grid shows the step that follows. A selection change resets the cycle.
#include <memory>
#include <string_view>

#include "core/checked_index.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/shared_functions.h"
#include "core/state.h"
#include "grid/cells.h"
#include "grid/clicks.h"
#include "grid/column_tables.h"
#include "grid/services.h"
#include "platform/automation/error.h"
#include "platform/automation/variant.h"
#include "platform/controls/control.h"
#include "platform/controls/flexgrid.h"
#include "platform/mapx.h"
#include "windows/services.h"

namespace tessaly {
namespace {

using platform::Variant;

constexpr int32_t kTogglePictures = 4;
constexpr int32_t kLineTypes = 3;  // none, simple, arrow

// Beside MapInfo the labels go from shown within their zoom range, to shown at every zoom, to
// hidden and back; for a MapX host only the zoom range of visible labels flips.
void labelVisibilityCycle() {
  platform::mapx::LabelProps& l = currentLabels();
  const bool v = l.visible();
  const bool z = l.labelZoom();
  if (v && z) {
    l.setLabelZoom(false);
  } else if (v) {
    if (state.gMapInfoMode)
      l.setVisible(false);
    else
      l.setLabelZoom(true);
  } else if (!z && state.gMapInfoMode) {
    l.setVisible(true);
    l.setLabelZoom(true);
  }
  setpropandcell("Label zoom", Variant(l.labelZoom()), true);
}

void nextLineType() {
  platform::mapx::LabelProps& l = currentLabels();
  l.setLineType((l.lineType() + 1) % kLineTypes);
  setpropandcell("Label line", Variant(static_cast<int16_t>(l.lineType())), true);
}

void pickOrientation() {
  state.gLabelOrient = static_cast<int16_t>(currentLabels().position());
  // The picker is only hidden after a choice; it stays loaded for the next use, shown at the
  // cell clicked then.
  placeLabelOrientation(currentlayer());
  showOverLayerWindow(Label_Orientation, false);
}

// A new selection starts the cycle afresh: step 0, no anchor, nothing unread.
void startToggleCycle() {
  SharedState& s = state;
  s.gToggleState = 0;
  s.gToggleLayer = 0;
  s.gToggleUnread.clear();
  s.gToggleAnchorUnread = false;
}

// Toggles the cell from its value read now. A value MapInfo did not give (the getter answered
// a default and logged why) changes nothing: the row is left out of the cycle.
template <typename Read>
void toggleRead(std::string_view colname, Read&& read) {
  SharedState& s = state;
  const FailuresSince failures;
  const bool current = read();
  const bool unread = failures.any();
  if (s.gToggleState == 0) {
    if (unread)
      s.gToggleUnread.insert(s.gEditLayer);
    else
      s.gToggleUnread.erase(s.gEditLayer);
    const int32_t clicked = s.gToggleLayer == 0 ? s.gClickedLayer : s.gToggleLayer;
    if (s.gEditLayer == clicked) s.gToggleAnchorUnread = unread;
  }
  if (unread || s.gToggleUnread.contains(s.gEditLayer)) return;
  if ((s.gToggleState == 1 || s.gToggleState == 2) && s.gToggleAnchorUnread) return;
  togglecell(colname, current);
}

// A show-nodes style toggle: only on normal and cosmetic layers.
void toggleEditKind(std::string_view colname, bool (platform::mapx::LayerProps::*get)() const) {
  if (state.gLayerKind == kLayerKindNormal || state.gLayerKind == kLayerKindCosmetic)
    toggleRead(colname, [get] { return (currentProps().*get)(); });
}

// A toggle of the table the layer shows, beside MapInfo and on a normal layer only.
void toggleTableSetting(std::string_view member) {
  if (state.gLayerKind == kLayerKindNormal && state.gMapInfoMode)
    toggleRead(member, [member] { return currentProps().get(member).toBool(); });
}

// A label toggle: normal layers only.
void toggleLabel(std::string_view colname, bool (platform::mapx::LabelProps::*get)() const) {
  if (state.gLayerKind == kLayerKindNormal)
    toggleRead(colname, [get] { return (currentLabels().*get)(); });
}

void toggleVisible() {
  SharedState& s = state;
  toggleRead("Visible", [] { return currentProps().visible(); });
  // MapInfo drops a layer's override when it shows the layer again; it is put back.
  if (s.gMapInfoMode && currentProps().visible() && checkedAt(s.gOverrideFlags, s.gCurLayer)) {
    s.gOverrideStyle = Variant("");
    currentProps().setOverrideStyle(true);
  }
}

}  // namespace

void hideTogglePictures() {
  for (int32_t i = 0; i < kTogglePictures; ++i)
    layerControl("ToggleStatusPic", i).setVisible(false);
}

void togglecell(std::string_view colname, bool current) {
  SharedState& s = state;
  leaveOnError("Error from togglecell ", [&] {
    if (s.gToggleState == 0) {
      if (s.gToggleLayer == 0) s.gToggleLayer = static_cast<int16_t>(s.gClickedLayer);
      checkedAt(s.gToggleOrig, s.gEditLayer) = current;
      if (s.gEditLayer == s.gToggleLayer) s.gToggleAnchor = current;
    }
    // The head of a collapsed layer group alternates between steps 1 and 2.
    if (s.gGridKind == kLayerGrid && !checkedAt(s.gGroupExpanded, s.gClickedLayer) &&
        s.gToggleState == 0)
      s.gToggleState = 1;
    hideTogglePictures();
    if (s.gSelCount >= 2)
      layerControl("ToggleStatusPic", (s.gToggleState + 1) & 3).setVisible(true);
    bool value = false;
    switch (s.gToggleState) {
      case 0:
        value = !current;
        break;
      case 1:
        value = !s.gToggleAnchor;
        break;
      case 2:
        value = s.gToggleAnchor;
        break;
      default:
        value = checkedAt(s.gToggleOrig, s.gEditLayer);
        break;
    }
    setpropandcell(colname, Variant(value), true);
  });
}

void dotoggles() {
  SharedState& s = state;
  leaveOnError("dotoggles ", [&] {
    if (s.gEditLayer < 0 || s.gEditLayer > s.gLayerCount) return;
    const int16_t col = s.gEditCol;
    const auto is = [col](std::string_view name) { return col == getcolnum(name); };
    using Layer = platform::mapx::LayerProps;
    using Labels = platform::mapx::LabelProps;
    const bool normal = s.gLayerKind == kLayerKindNormal;
    if (is("Visible")) return toggleVisible();
    if (is("show nodes")) return toggleEditKind("show nodes", &Layer::showNodes);
    if (is("show directions")) return toggleEditKind("show directions", &Layer::showLineDirection);
    if (is("show centroids")) return toggleEditKind("show centroids", &Layer::showCentroids);
    if (is("Selectable")) return toggleEditKind("Selectable", &Layer::selectable);
    if (is("Editable")) return toggleEditKind("Editable", &Layer::editable);
    if (is("Fastedit")) return toggleTableSetting("Fastedit");
    if (is("Undo")) return toggleTableSetting("Undo");
    if (is("Readonly")) return toggleTableSetting("Readonly");
    if (is("Autolabel")) {
      if (normal) toggleRead("Autolabel", [] { return currentProps().autoLabel(); });
      return;
    }
    if (is("Zoom layer"))
      return toggleRead("Zoom layer", [] { return currentProps().zoomLayer(); });
    if (is("Label overlap")) return toggleLabel("Label overlap", &Labels::overlap);
    if (is("Label duplicate")) return toggleLabel("Label duplicate", &Labels::duplicate);
    if (is("Label partial")) return toggleLabel("Label partial", &Labels::partialSegments);
    if (!normal) return;
    if (is("Label orient")) return pickOrientation();
    if (is("Label zoom")) return labelVisibilityCycle();
    if (is("Label rotate")) return toggleLabel("Label rotate", &Labels::parallel);
    if (is("Label line")) return nextLineType();
  });
}

void placetogglepic() {
  startToggleCycle();
  const auto& grid = lyrGrid();
  platform::controls::Control& first = layerControl("ToggleStatusPic", 0);
  first.setLeft(grid.left() - first.width());
  first.setTop(grid.top());
  first.setVisible(true);
}

void showtogglepic() {
  startToggleCycle();
  hideTogglePictures();
}

}  // namespace tessaly
