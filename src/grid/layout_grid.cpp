// The layout grid: one row a frame or object of a layout window, with its type, framed window,
// bounds and centre in the layout's paper units, fill and style picture. LoadLayoutGrid fills
// it, LoadFrameRow reads one row again, and Framegridclick edits the clicked cell of every
// listed frame.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "core/checked_index.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/state.h"
#include "grid/cells.h"
#include "grid/click_end.h"
#include "grid/clicks.h"
#include "grid/column_tables.h"
#include "grid/services.h"
#include "platform/automation/variant.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/menu.h"
#include "platform/mapinfo.h"
#include "platform/mbtext.h"
#include "platform/os/dialogs.h"
#include "windows/services.h"

namespace tessaly {
namespace {

using platform::Variant;
using platform::controls::FlexGrid;

constexpr int32_t kFrameGridFore = 0xFF0000;
constexpr int16_t kFrameNoClickBit = 16;
constexpr int32_t kFrameToggleSteps = 4;
constexpr int16_t kFramePictureTop = 3;

// The object types a layout's table holds; any other is logged.
constexpr std::array<std::string_view, 11> kLayoutObjectTypes = {
    "DELETED", "Arc",    "Ellipse", "Line",      "Point",            "Text",
    "Polyline", "Frame", "Region",  "Rectangle", "Rounded Rectangle"};

bool knownObjectType(std::string_view type) {
  return std::find(kLayoutObjectTypes.begin(), kLayoutObjectTypes.end(), type) != kLayoutObjectTypes.end();
}

Variant frameMember(std::string_view name) {
  return currentProps().get(name);
}

// Frame positions are read and written in the layout's paper units.
void sendLayoutUnits() {
  mapInfo().Do("Set coordsys layout units " + platform::mbQuote(state.gPaperUnits));
}

// The cells after the frame number of the current frame's row, from the object fetched once.
void frameCells() {
  setpropandcell("Frame Type", Variant(state.gFrameType), true);
  setpropandcell("Window", frameMember("FrameTitle"), true);
  setpropandcell("X1", frameMember("BoundsX1"), true);
  setpropandcell("X2", frameMember("BoundsX2"), true);
  setpropandcell("Y1", frameMember("BoundsY1"), true);
  setpropandcell("Y2", frameMember("BoundsY2"), true);
  setpropandcell("Center X", frameMember("CenterX"), true);
  setpropandcell("Center Y", frameMember("CenterY"), true);
  setpropandcell("Fill Frame", frameMember("FillFrame"), true);
  setpropandcell("Object Style", Variant(""), true);
}

void layoutEventsAndBars(std::string_view onOff) {
  mapInfo().Do("set event processing " + std::string(onOff));
  mapInfo().Do("set progressbars " + std::string(onOff));
}

// The edit of a position cell: the editor opens once, on the clicked row's text (after a typed
// key); every listed frame takes the value. False when the user left the editor with Esc.
bool positionEdit(FlexGrid& grid, bool& editorShown) {
  SharedState& s = state;
  const int16_t col = s.gEditCol;
  if (!editorShown) {
    editorShown = true;
    const int32_t clickedRow = layertorow(s.gClickedLayer);
    s.gEditValue += grid.textMatrix(clickedRow, col);
    grid.setRow(s.gEditRow);
    grid.setCol(col);
    s.gEditCancelled = true;  // an editor that cannot open leaves the frames alone
    showOverLayerWindow(EditCell, true);
    if (s.gEditCancelled) return false;
    // MapInfo may have changed the layout while the editor was open: a frame gone is told and
    // the grid loaded again, nothing written.
    if (!rowsStillHold()) return false;
    grid.setTextMatrix(clickedRow, col, s.gEditValue);
  }
  grid.setTextMatrix(s.gEditRow, col, s.gEditValue);
  grid.setRow(s.gEditRow);
  if (s.gEditValue.empty()) return true;
  setpropandcell(checkedAt(s.gColNames, col), Variant(s.gEditValue), true);
  // The row shows what MapInfo holds after the edit: a moved corner moves the centre, a value
  // MapInfo refused leaves the position it had. Read only, nothing written back.
  const bool apply = s.gApplyEdits;
  s.gApplyEdits = false;
  LoadFrameRow();
  s.gApplyEdits = apply;
  return true;
}

void frameClick(GridClickEnd& end) {
  SharedState& s = state;
  s.gGroupClick = false;
  s.gRowFetched = false;
  if (s.gGridKind == kLayoutGrid) sendLayoutUnits();
  FlexGrid& grid = lyrGrid();
  if (s.gClickY <= static_cast<float>(grid.rowHeight(0))) {
    s.gEditLayer = 0;
    return;
  }
  if (s.gSelCount <= 1) {
    s.gSelCount = 1;
    if (s.gSelRows.size() < 2) s.gSelRows.resize(2);
    s.gSelRows[1] = grid.row();
  }
  s.gClickedLayer = rowtolayer(grid.row());
  const int32_t lastCol = grid.cols() - 1;
  if (s.gClickX <= static_cast<float>(grid.colWidth(getcolnum("Frame Number"))) ||
      s.gClickX > static_cast<float>(grid.colPos(lastCol) + grid.colWidth(lastCol))) {
    s.gEditCol = 0;
    return;
  }
  s.gEditCol = static_cast<int16_t>(grid.col());
  if (s.gSorted) {
    platform::os::dialogs().MsgBox("Unsort to edit grid", platform::os::kMbOk);
    return;
  }
  // A frame deleted in MapInfo is told, and the grid loaded again, instead of edited.
  if (!rowsStillHold()) return;

  end.tookGrid();
  s.gGridReady = false;
  disableLayerMenuItems();
  for (std::string_view name : {"Select_Layer", "Unselect_Layer"})
    if (auto* item = layerForm().findItem(name)) item->setEnabled(false);
  s.gApplyEdits = true;
  grid.setRedraw(false);
  s.gInGridClick = true;

  const int16_t flags = checkedAt(s.gColFlags, s.gEditCol);
  const int16_t fillColumn = getcolnum("Fill Frame");
  const int16_t styleColumn = getcolnum("Object Style");
  bool editorShown = false;
  for (int32_t i = 1; i <= s.gSelCount; ++i) {
    s.gEditLayer = rowtolayer(checkedAt(s.gSelRows, i));
    grid.setRow(layertorow(s.gEditLayer));
    s.gEditRow = grid.row();
    s.gCurLayer = s.gEditLayer;
    s.gLayerKind = 0;
    const uint64_t failuresBefore = trappedFailures();
    s.gFrameType = frameMember("frametype").toString();
    if (s.gEditLayer < 0 || !cellEnabled(s.gEditRow, s.gEditCol) || (flags & kFrameNoClickBit) != 0)
      continue;
    if (s.gEditCol == fillColumn) {
      const bool fill = frameMember("FillFrame").toBool();
      // A frame MapInfo did not describe keeps its fill: the toggle would act on a guess.
      if (trappedFailures() != failuresBefore) continue;
      togglecell("Fill frame", fill);
    } else if (s.gEditCol == styleColumn) {
      s.gApplyEdits = false;
      setobjectstylecell(true);
      s.gApplyEdits = true;
    } else if (!positionEdit(grid, editorShown)) {
      break;
    }
  }
  if (s.gSelCount > 1) s.gToggleState = static_cast<int16_t>((s.gToggleState + 1) % kFrameToggleSteps);
}

}  // namespace

void LoadLayoutGrid(bool) {
  SharedState& s = state;
  bool cursorHidden = false;
  const auto load = [&] {
    if (s.gMapInfoMode) {
      ShowMouseCursor(0);
      cursorHidden = true;
    }
    s.gSorted = false;
    s.gGridReady = false;
    if (s.gMapInfoMode) sendLayoutUnits();
    s.gErrMark = ".001";
    FlexGrid& grid = lyrGrid();
    grid.setRedraw(false);
    disableLayerMenuItems();

    const int32_t frames = std::max(s.gLayerCount, 0);
    s.gErrMark = platform::mbSigned(int64_t{frames}) + ".002 ";
    grid.setRows(frames + 1);
    s.gErrMark = ".003 ";
    platform::controls::Forms::setScreenMousePointer(platform::controls::kPointerHourglass);
    clearGridRows(grid);
    s.gErrMark = ".004 ";
    s.gCurLayer = 1;
    s.gErrMark = ".0045 ";
    layoutEventsAndBars("off");
    s.gApplyEdits = false;
    s.gClickedLayer = 0;
    forgetLayerRows(frames);

    for (int32_t i = 1; i <= frames; ++i) {
      s.gCurLayer = i;
      s.gEditLayer = i;
      grid.setRow(layertorow(i));
      s.gErrMark = platform::mbSigned(int64_t{i}) + ".0051 ";
      s.gFrameType = frameMember("frametype").toString();
      recordLayerRow(i, s.gFrameType, {});
      s.gRowFetched = true;
      setpropandcell("Frame Number", Variant(platform::mbSigned(int64_t{i})), true);
      grid.setDragMode(0);
      frameCells();
      s.gRowFetched = false;
      if (!knownObjectType(s.gFrameType)) writelog("Unknown object type " + s.gFrameType);
    }

    grid.setRow(0);
    grid.setCol(0);
    grid.setForeColor(kFrameGridFore);
    grid.setCellFontBold(true);
    grid.setEnabled(true);
    grid.setCellPictureAlignment(kFramePictureTop);
    grid.setRedraw(true);
    grid.refresh();
    layoutEventsAndBars("on");
    platform::controls::Forms::setScreenMousePointer(platform::controls::kPointerDefault);
    closestylewindow();
    if (cursorHidden) ShowMouseCursor(1);
    cursorHidden = false;
    s.gGridReady = true;
  };
  // The rows loaded so far stay; the rest is put back on.
  if (trapped(load, [&](const std::string& error) {
        writelog("From LoadLayoutGrid " + s.gErrMark + error);
      }))
    return;
  goOn([] { platform::controls::Forms::setScreenMousePointer(platform::controls::kPointerDefault); });
  if (s.gMapInfoMode) goOn([] { layoutEventsAndBars("on"); });
  if (cursorHidden) ShowMouseCursor(1);
  goOn([] { lyrGrid().setRedraw(true); });
  s.gGridReady = true;
  s.gRowFetched = false;
}

void LoadFrameRow() {
  SharedState& s = state;
  s.gEditLayer = s.gCurLayer;
  lyrGrid().setRow(layertorow(s.gCurLayer));
  s.gLayer = s.gProps;
  s.gFrameType = frameMember("frametype").toString();
  setpropandcell("Frame Number", Variant(platform::mbSigned(int64_t{s.gCurLayer})), true);
  s.gRowFetched = true;
  frameCells();
  s.gRowFetched = false;
}

void Framegridclick() {
  GridClickEnd end;
  leaveOnError("From Framegridclick ", [&] { frameClick(end); });
}

}  // namespace tessaly
