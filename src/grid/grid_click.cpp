// Layergridclick: a click (or a typed key) on a property cell of the layer grid. It works out
// the rows the click applies to and, row by row, toggles the property, switches the style
// override or the labels with a style pick, or opens the cell editor and writes the value; the
// grid's and the map's redraw stay off meanwhile. togglestyle switches one row's override.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/checked_index.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/prefs_file.h"
#include "core/shared_functions.h"
#include "core/state.h"
#include "grid/cell_rules.h"
#include "grid/cells.h"
#include "grid/clicks.h"
#include "grid/column_tables.h"
#include "grid/services.h"
#include "platform/automation/error.h"
#include "platform/automation/variant.h"
#include "platform/controls/event_loop.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/map_control.h"
#include "platform/controls/menu.h"
#include "platform/mapx.h"
#include "platform/os/dialogs.h"
#include "platform/os/window_manager.h"
#include "platform/text.h"
#include "windows/services.h"

namespace tessaly {
namespace {

using platform::Variant;
using platform::controls::FlexGrid;
using platform::controls::Form;

constexpr int16_t kToggleFlag = 1;
constexpr int16_t kNoClickBit = 16;
constexpr int32_t kToggleSteps = 4;
constexpr int32_t kCollapsedGroupSteps = 3;

const std::string& groupOf(int32_t layer) {
  return checkedAt(state.gGroupNames, layer);
}

bool groupShown(int32_t layer) {
  return checkedAt(state.gGroupExpanded, layer);
}

// Puts back what a click changed, however it ends. A pick left with the companion keeps the
// redraws off and the clicked layer for its answer (updateMicellfromPick).
class ClickEnd {
 public:
  ClickEnd() = default;
  ClickEnd(const ClickEnd&) = delete;
  ClickEnd& operator=(const ClickEnd&) = delete;
  ~ClickEnd() { finish(); }

  // From here on the click has taken the grid: ready flag, redraws, row loop.
  void tookGrid() { tookGrid_ = true; }
  void pickPending() { pickPending_ = true; }

 private:
  void finish() noexcept {
    SharedState& s = state;
    s.gEditValue.clear();
    s.gApplyEdits = false;
    // The layer items the loaders and the click's set-up disable are offered again: they act
    // on the selected rows, or on the clicked row when none is selected.
    goOnQuietly([] { enableLayerMenuItems(); });
    if (!tookGrid_) {
      s.gClickedLayer = 0;
      return;
    }
    s.gInGridClick = false;
    s.gGridReady = true;
    if (pickPending_) return;
    s.gClickedLayer = 0;
    goOnQuietly([] { lyrGrid().setRedraw(true); });
    goOnQuietly([] { setredraw("on"); });
    goOnQuietly([] { closestylewindow(); });
  }

  template <typename Body>
  static void goOnQuietly(Body body) noexcept {
    try {
      goOn("From Layergridclick ", body);
    } catch (...) {
      // A test script that ran out while the click was ending: the failure already travels.
    }
  }

  bool tookGrid_ = false;
  bool pickPending_ = false;
};

// The rows a click works on, from the selected-rows list; sets gClickedLayer and, outside a
// collapsed layer group with at most one row selected, resets the toggle cycle's step.
std::vector<int32_t> clickRows(FlexGrid& grid) {
  SharedState& s = state;
  const int32_t clickedRow = grid.row();
  if (s.gSelRows.size() < 2) s.gSelRows.resize(2);
  if (s.gSelCount == 0) s.gSelRows[1] = clickedRow;
  const int32_t first = s.gSelRows[1];
  if (s.gSelCount <= 1) {
    const int32_t layer = rowtolayer(clickedRow);
    if (layer >= 0 && !groupOf(layer).empty() && !groupShown(layer)) {
      s.gGroupClick = true;
      s.gClickedLayer = layer;
      return {first};
    }
    s.gClickedLayer = rowtolayer(first);
    s.gToggleState = 0;
    return {first};
  }
  s.gClickedLayer = rowtolayer(first);
  const std::vector<int32_t> rows = selectedRows();
  // The step pictures stand beside the clicked row; the first one stays at the grid's top.
  for (int32_t i = 1; i <= 3; ++i) {
    platform::controls::Control& picture = layerControl("ToggleStatusPic", i);
    picture.setLeft(grid.left() - picture.width());
    picture.setTop(grid.top() + grid.rowPos(grid.row()));
    picture.setVisible(false);
  }
  return rows;
}

// The row's layer objects: for a MapX host the view map's layer and its labels.
void takeRowObjects() {
  SharedState& s = state;
  if (!s.gMapInfoMode && s.gEditLayer > 0) {
    std::shared_ptr<platform::mapx::Layer> layer = viewMap()->layers()->item(s.gEditLayer);
    s.gProps = layer;
    s.gLayer = layer;
    if (layer->type() == kLayerKindNormal) s.gLabelProps = layer->labelProperties();
  }
  s.gLayerKind = s.gMapInfoMode ? currentProps().get("ltype").toInteger()
                                : static_cast<int16_t>(currentProps().type());
  s.gFeatureType = GetFeatureType();
}

// "label properties": labels on or off, with a text-style pick when they go on. Answers false
// when the click ends here: beside MapInfo, with several rows, at the first row (the
// companion's answer, when a pick was asked for, completes it for every selected row).
bool labelPropertiesClick(bool firstRow, bool several, ClickEnd& end) {
  SharedState& s = state;
  if (!s.gLabelPropsSrc || !s.gLabelProps) platform::raise(platform::err::kObjectNotSet);
  s.gCurLayer = s.gClickedLayer;
  const bool anchorVisible = s.gLabelPropsSrc->visible();
  s.gCurLayer = s.gEditLayer;
  const int16_t labelColumn = getcolnum("label properties");
  bool toggle = true;
  if (firstRow && several) {
    // The setter's toggle turns the visibility back: the anchor keeps it, and a pick starts
    // when its labels are shown.
    s.gLabelProps->setVisible(!anchorVisible);
    s.gPickRows.clear();
    int32_t anchor = s.gClickedLayer;
    setlabelprops(s.gLabelPropsSrc, anchor, toggle);
    if (s.gMapInfoMode) {
      s.gPickFeatureType = kFeatureText;
      lyrGrid().setCol(labelColumn);
      if (!s.gPickRows.empty()) end.pickPending();
      return false;
    }
    copylabelprops(s.gLayer, s.gLabelPropsSrc, s.gProps, s.gLabelProps, s.gEditLayer, true);
  } else if (several) {
    if (s.gMapInfoMode) return true;
    s.gLabelProps->setVisible(s.gLabelPropsSrc->visible());
    copylabelprops(s.gLayer, s.gLabelPropsSrc, s.gProps, s.gLabelProps, s.gEditLayer, true);
  } else {
    int32_t layer = s.gEditLayer;
    setlabelprops(s.gLabelProps, layer, toggle);
    // The click ends as usual; the companion's answer draws the sample later.
    if (s.gMapInfoMode) {
      s.gPickFeatureType = kFeatureText;
      lyrGrid().setCol(labelColumn);
    }
  }
  return true;
}

// For a MapX host the override picked on the anchor row goes to the other selected rows at
// once: its style is copied to each normal layer among them.
void applyPickedStyle(const std::vector<int32_t>& rows, size_t from) {
  SharedState& s = state;
  const std::shared_ptr<platform::mapx::StyleProps> picked = currentProps().style();
  if (!picked) platform::raise(platform::err::kObjectNotSet);
  const int16_t styleColumn = getcolnum("style");
  for (size_t k = from; k < rows.size(); ++k) {
    s.gEditLayer = rowtolayer(rows[k]);
    s.gCurLayer = s.gEditLayer;
    lyrGrid().setRow(layertorow(s.gEditLayer));
    takeRowObjects();
    if (s.gGroupClick && groupOf(s.gEditLayer) != groupOf(s.gClickedLayer)) continue;
    if (s.gEditLayer < 1 || s.gLayerKind != kLayerKindNormal) continue;
    if (!cellEnabled(rows[k], styleColumn)) continue;
    currentProps().setStyle(*picked);
    currentProps().setOverrideStyle(true);
    checkedAt(s.gOverrideFlags, s.gCurLayer) = true;
    setoridestylecell(s.gFeatureType, true, false);
  }
  viewMap()->setAutoRedraw(true);
}

// A group name or a user info entry comes back from the preferences file at the next start as
// it was typed, or is refused here, the user told why; other columns keep nothing there.
bool keptAsTyped(int16_t col, const std::string& value) {
  const bool group = col == getcolnum("group");
  if (!group && col != getcolnum("user info")) return true;
  const std::string refusal =
      unstorableText(group ? "The group name" : "The user info", value, !group);
  if (refusal.empty()) return true;
  platform::os::dialogs().MsgBox(refusal, platform::os::kMbOk);
  return false;
}

// The value edit: the editor opens once, for the first row that gets here; the other rows take
// its value. Answers false when the user left the editor without a value. A value a row cannot
// take is refused with a message, shown once however many rows refuse it.
bool valueEdit(FlexGrid& grid, bool& editorShown, bool& refusalShown) {
  SharedState& s = state;
  const int32_t row = grid.row();
  const int16_t col = s.gEditCol;
  if (editorShown) {
    grid.setTextMatrix(row, col, s.gEditValue);
  } else {
    editorShown = true;
    const int32_t clickedRow = layertorow(s.gClickedLayer);
    s.gEditValue += grid.textMatrix(clickedRow, col);
    grid.setCol(col);
    s.gEditCancelled = true;  // an editor that cannot open leaves the value alone
    showOverLayerWindow(EditCell, true);
    if (s.gEditCancelled) return false;
    // MapInfo may have changed the map while the editor was open.
    if (!rowsStillHold()) return false;
    if (!keptAsTyped(col, s.gEditValue)) return false;
    grid.setTextMatrix(clickedRow, col, s.gEditValue);
    grid.setTextMatrix(row, col, s.gEditValue);
  }
  const std::string& colname = checkedAt(s.gColNames, col);
  // A value out of the column's range (a pasted one, or one a row of several cannot take) is
  // refused with its message, once for the edit; the row shows what its layer holds.
  const std::string refusal =
      s.gEditValue.empty() ? std::string() : refusedTypedValue(colname, s.gEditValue);
  if (!refusal.empty() && !refusalShown) {
    refusalShown = true;
    platform::os::dialogs().MsgBox(refusal);
  }
  if (!s.gEditValue.empty() && refusal.empty()) {
    setpropandcell(colname, Variant(s.gEditValue), true);
  } else if (const CellRule* r = findCellRule(colname); r && r->let && r->back) {
    // An empty entry (a text the list does not hold) sends nothing: a cell of a member of the
    // layer shows what the layer holds, as after a refused value.
    const bool apply = s.gApplyEdits;
    s.gApplyEdits = false;
    setpropandcell(colname, r->back(), true);
    s.gApplyEdits = apply;
  }
  if (col == getcolnum("group")) checkedAt(s.gGroupNames, s.gEditLayer) = grid.textMatrix(row, col);
  return true;
}

void click(ClickEnd& end) {
  SharedState& s = state;
  s.gGroupClick = false;
  FlexGrid& grid = lyrGrid();
  if (s.gClickY <= grid.rowHeight(0)) {
    s.gEditLayer = 0;
    return;
  }
  if (grid.row() == 0) return;
  const int32_t lastRow = grid.rows() - 1;
  if (s.gClickY > grid.rowPos(lastRow) + grid.rowHeight(lastRow)) return;

  const std::vector<int32_t> rows = clickRows(grid);
  const bool several = s.gSelCount >= 2;
  const int32_t lastCol = grid.cols() - 1;
  if (s.gClickX <= grid.colWidth(0) || s.gClickX > grid.colPos(lastCol) + grid.colWidth(lastCol)) {
    s.gEditCol = 0;
    return;
  }

  s.gEditCol = static_cast<int16_t>(grid.col());
  // Rows that no longer name MapInfo's layers are loaded again instead.
  if (!rowsStillHold()) return;
  s.gGridReady = false;
  end.tookGrid();
  disableLayerMenuItems();
  s.gApplyEdits = true;
  grid.setRedraw(false);
  if (s.gMapInfoMode) {
    s.gLabelPropsSrc = s.gLabelProps;
  } else if (s.gClickedLayer > 0) {
    // An anchor without labels leaves no source: an earlier click's would be another layer's.
    std::shared_ptr<platform::mapx::Layer> anchor = viewMap()->layers()->item(s.gClickedLayer);
    s.gLabelPropsSrc = anchor->type() == kLayerKindNormal ? anchor->labelProperties() : nullptr;
  }
  s.gInGridClick = true;
  if (s.gClickedLayer < 0) {
    writelog("select error");
    return;
  }
  setredraw("off");

  const int16_t flags = checkedAt(s.gColFlags, s.gEditCol);
  const int16_t labelColumn = getcolnum("label properties");
  const int16_t styleColumn = getcolnum("style");
  // Known only once the first row is reached; a first row without a style leaves it off.
  s.gAnchorOverride = false;
  bool editorShown = false, refusalShown = false;
  for (size_t k = 0; k < rows.size(); ++k) {
    s.gEditLayer = rowtolayer(rows[k]);
    grid.setRow(layertorow(s.gEditLayer));
    s.gCurLayer = s.gEditLayer;
    takeRowObjects();
    if (s.gGroupClick && groupOf(s.gEditLayer) != groupOf(s.gClickedLayer)) continue;
    if (s.gEditLayer < 0 || !cellEnabled(grid.row(), s.gEditCol) || (flags & kNoClickBit) != 0)
      continue;
    if (flags == kToggleFlag) {
      dotoggles();
      showRowAsHeld();
      continue;
    }
    const bool normal = s.gLayerKind == kLayerKindNormal;
    if (s.gEditCol == labelColumn) {
      if (normal && !labelPropertiesClick(k == 0, several, end)) return;
      continue;
    }
    if (s.gEditCol == styleColumn) {
      if (!normal) continue;
      s.gPickRows.clear();
      const bool carryOn = togglestyle();
      // Switching the override off shows a hidden layer again; switched on beside MapInfo, the
      // companion's answer applies it and its row follows then.
      if (!checkedAt(s.gOverrideFlags, s.gCurLayer)) showRowAsHeld();
      if (carryOn) continue;
      if (s.gMapInfoMode) {
        // The companion's answer completes the pick; without one the click ends as usual.
        if (!s.gPickRows.empty()) end.pickPending();
        return;
      }
      if (currentProps().overrideStyle()) applyPickedStyle(rows, k + 1);
      break;
    }
    if (!valueEdit(grid, editorShown, refusalShown)) break;
    showRowAsHeld();
  }

  if (grid.colPos(grid.cols() - 1) != s.gLastLeftCol) setcolglyph(0, false);
  // A collapsed group's row stands for the whole group, so its clicks walk the cycle as a
  // selection of several rows does; left where it is, every later click would repeat a step.
  if (several || s.gGroupClick) {
    const int32_t steps = groupShown(s.gClickedLayer) ? kToggleSteps : kCollapsedGroupSteps;
    s.gToggleState = static_cast<int16_t>((s.gToggleState + 1) % steps);
  }
}

}  // namespace

void showOverLayerWindow(Form& (*window)(), bool unloadAfter) {
  Form& owner = layerForm();
  auto& windows = platform::os::windowManager();
  constexpr uint32_t kKeepPlace = platform::os::SWP_NOMOVE | platform::os::SWP_NOSIZE;
  Form* shown = nullptr;
  // A window that cannot open, or unloads itself while it loads, shows nothing.
  goOn([&] {
    shown = &window();
    shown->load();
    // A window that unloaded itself while it loaded (the editor when it cannot prepare) stays
    // closed: showing it would load it, and prepare it, a second time.
    if (!shown->loaded()) return;
    // The layer window leaves the top band for the window shown over it, unless that window is
    // top-most itself (the cell editor): then both stay there, the shown window above, so that
    // a click on MapInfo meanwhile never puts the layer window under MapInfo's.
    const platform::os::WindowRecord* record = windows.find(shown->hWnd());
    if (!record || !record->topMost)
      windows.SetWindowPos(owner.hWnd(), platform::os::HWND_NOTOPMOST, 0, 0, 0, 0, kKeepPlace);
    shown->show(true, &owner);
  });
  // A window already gone is passed over.
  if (unloadAfter && shown) goOn([&] { shown->unload(); });
  if (state.gOnTop)
    windows.SetWindowPos(owner.hWnd(), platform::os::HWND_TOPMOST, 0, 0, 0, 0, kKeepPlace);
}

void Layergridclick() {
  SharedState& s = state;
  // A loader or another click still holds the grid.
  if (!s.gGridReady) {
    s.gEditValue.clear();
    return;
  }
  ClickEnd end;
  leaveOnError("From Layergridclick ", [&] { click(end); });
}

bool togglestyle() {
  SharedState& s = state;
  bool carryOn = false;
  leaveOnError("Error from togglestyle ", [&] {
    const bool several = s.gSelCount >= 2;
    if (several && s.gEditLayer == rowtolayer(checkedAt(s.gSelRows, 1))) {
      s.gCurLayer = s.gClickedLayer;
      s.gAnchorOverride = currentProps().overrideStyle();
      s.gCurLayer = s.gEditLayer;
    }
    bool cur = currentProps().overrideStyle();
    s.gPickFeatureType = GetFeatureType();
    // With the anchor's override on, every selected row is switched off.
    if (several && s.gAnchorOverride) cur = true;
    setoridestylecell(s.gPickFeatureType, !cur, true);
    if (cur) {
      currentProps().setOverrideStyle(false);
    } else {
      // Beside MapInfo the companion's answer switches the override on.
      if (!s.gMapInfoMode) currentProps().setOverrideStyle(true);
      lyrGrid().setCol(getcolnum("Override"));
    }
    checkedAt(s.gOverrideFlags, s.gCurLayer) = !cur;
    if (!s.gMapInfoMode) viewMap()->setAutoRedraw(true);
    carryOn = !(several && !cur);
  });
  return carryOn;
}

}  // namespace tessaly
