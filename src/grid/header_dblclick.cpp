// dblclick: the layer grid's double-click. On the header of a column in a column group it folds
// the group's member columns or unfolds them, reading the group's cells from the map again (the
// grid's column-wide refresh); on the name cell of a grouped layer it collapses or expands the
// layer group. The refill only reads: the cell setter writes nothing while it runs.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/checked_index.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/shared_functions.h"
#include "core/state.h"
#include "grid/cells.h"
#include "grid/column_tables.h"
#include "grid/groups.h"
#include "grid/services.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/controls/control.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/mapx.h"
#include "platform/mbtext.h"
#include "platform/text.h"

namespace tessaly {
namespace {

using platform::Variant;
using platform::controls::FlexGrid;
using platform::controls::Forms;

using platform::controls::kPointerDefault;
using platform::controls::kPointerHourglass;
constexpr int16_t kFillSelection = 1;
// An unfolded info or user info head is this many characters wider than its longest text.
constexpr int32_t kWidthMargin = 2;
// For a MapX host the longest count and each user column count at least this many characters.
constexpr int32_t kLeastChars = 4;

// Puts back what the double-click took, however it ends: the ready flag, the grid's and the
// map's redraw, the apply flag and the selected-rows list the refill borrows.
class DblClickEnd {
 public:
  explicit DblClickEnd(bool earlier)
      : earlier_(earlier), applyEdits_(state.gApplyEdits), selCount_(state.gSelCount),
        selRows_(state.gSelRows) {}
  DblClickEnd(const DblClickEnd&) = delete;
  DblClickEnd& operator=(const DblClickEnd&) = delete;
  ~DblClickEnd() {
    SharedState& s = state;
    s.gApplyEdits = applyEdits_;
    s.gSelCount = selCount_;
    s.gSelRows = std::move(selRows_);
    goOn("From dblclick ", [] { lyrGrid().setRedraw(true); });
    s.gGridReady = true;
    if (earlier_ || !tookMap_) return;
    goOn("From dblclick ", [] { setredraw("on"); });
    // An unfolded style or label group drew its samples in the sample window.
    goOn("From dblclick ", [] { closestylewindow(); });
  }
  void tookMap() { tookMap_ = true; }

 private:
  bool earlier_;
  bool applyEdits_;
  int32_t selCount_;
  std::vector<int32_t> selRows_;
  bool tookMap_ = false;
};

// The width of an info or user info column for its longest text, in characters.
int32_t widthFor(int32_t longest) {
  return (longest + kWidthMargin) * kTwipsPerCaptionChar;
}

// The object count a MapX layer shows in the info head: its features for a normal layer.
int32_t mapxObjectCount(int32_t layer) {
  auto view = viewMap()->layers()->item(layer);
  state.gLayerKind = static_cast<int16_t>(view->type());
  return state.gLayerKind == kLayerKindNormal ? view->allFeatures()->count() : 0;
}

// The "info" group: each layer's object count in the head column, and for the current build
// its table path and coordinate system; the head as wide as the longest count.
void refillInfo(FlexGrid& grid, int16_t head, bool earlier) {
  SharedState& s = state;
  Forms::setScreenMousePointer(kPointerHourglass);
  const int32_t first = s.gMapInfoMode ? 0 : 1;
  int32_t longest = s.gMapInfoMode ? 0 : kLeastChars;
  for (s.gCurLayer = first; s.gCurLayer <= s.gLayerCount; ++s.gCurLayer) {
    const int32_t row = layertorow(s.gCurLayer);
    int64_t count = 0;
    if (s.gMapInfoMode) {
      s.gEditLayer = s.gCurLayer;
      s.gLayerKind = currentProps().get("ltype").toInteger();
      count = currentProps().get("count").toLong();
    } else {
      count = mapxObjectCount(s.gCurLayer);
    }
    const std::string text = platform::mbSigned(count);
    grid.setTextMatrix(row, head, text);
    longest = Max(longest, captionLength(text));
    if (!earlier) {
      if (!s.gMapInfoMode) getlayerobjects(s.gCurLayer, false);
      grid.setRow(row);
      setpropandcell("Table Path", Variant(currentLayerObject().fileSpec()), true);
      if (s.gMapInfoMode) {
        const Variant kind(s.gLayerKind);
        setpropandcell("Coordsys",
                       currentLayerObject().get("coordsys", std::span<const Variant>(&kind, 1)),
                       true);
      } else {
        auto layer = std::dynamic_pointer_cast<platform::mapx::Layer>(s.gLayer);
        if (!layer) platform::raise(platform::err::kMemberNotSupported);
        const auto coordSys = layer->coordSys();
        setpropandcell("Coordsys",
                       Variant("Type: " + platform::mbSigned(int64_t{coordSys->type()}) +
                               ", Units: " + unitname(Variant(coordSys->units()))),
                       true);
      }
    }
    grid.refresh();
  }
  grid.setColWidth(head, widthFor(longest));
  Forms::setScreenMousePointer(kPointerDefault);
}

// The "user info" group: the user info head as wide as its longest text and, beside MapInfo,
// each layer's user eval worked out again. Answers True: the user eval width is its own.
bool refillUserInfo(FlexGrid& grid, int16_t head) {
  SharedState& s = state;
  Forms::setScreenMousePointer(kPointerHourglass);
  int32_t longest = kLeastChars;
  for (int32_t layer = 0; layer <= s.gLayerCount; ++layer)
    longest = Max(longest, captionLength(platform::trim(grid.textMatrix(layertorow(layer), head))));
  grid.setColWidth(head, widthFor(longest));
  const int16_t evalCol = getcolnum("user eval");
  grid.setCol(evalCol);
  longest = kLeastChars;
  if (s.gMapInfoMode) {
    for (s.gCurLayer = 0; s.gCurLayer <= s.gLayerCount; ++s.gCurLayer) {
      getlayerobjects(s.gCurLayer, false);
      const std::string value = runfunction(s.gCurLayer);
      grid.setTextMatrix(layertorow(s.gCurLayer), evalCol, value);
      grid.refresh();
      longest = Max(longest, captionLength(value));
    }
  }
  grid.setColWidth(evalCol, widthFor(longest));
  Forms::setScreenMousePointer(kPointerDefault);
  return true;
}

// Reads the cells of an unfolded group from the map again, by the head column's name. Answers
// whether the user eval column keeps the width worked out here.
bool refillGroup(FlexGrid& grid, int16_t head, bool earlier) {
  SharedState& s = state;
  const auto eachLayer = [&](const auto& fill) {
    for (s.gCurLayer = s.gFirstLayer; s.gCurLayer <= s.gLayerCount; ++s.gCurLayer) {
      getlayerobjects(s.gCurLayer, false);
      grid.setRow(layertorow(s.gCurLayer));
      fill();
    }
  };
  if (head == getcolnum("info")) {
    refillInfo(grid, head, earlier);
    return false;
  }
  if (head == getcolnum("user info")) return refillUserInfo(grid, head);
  // The earlier build gives the other groups their widths back and nothing else.
  if (earlier) return false;
  if (head == getcolnum("visible")) {
    eachLayer(setdisplaycells);
  } else if (head == getcolnum("editable")) {
    eachLayer(seteditcells);
  } else if (head == getcolnum("style")) {
    eachLayer(setstylecells);
  } else if (head == getcolnum("label properties")) {
    eachLayer([&] {
      // A MapX host's raster, thematic and grid layers have no labels to show.
      if (!s.gMapInfoMode && s.gLayerKind >= kLayerKindRaster) return;
      copylabelprops(s.gLayer, s.gLabelObj, s.gProps, s.gLabelProps, s.gCurLayer, true);
    });
  }
  return false;
}

// The earlier build lays its window out again after a double-click, where the window has the
// procedure.
void relayOut() {
  platform::controls::Form& form = layerForm();
  if (form.hasHandler("Resize_LayerForm")) form.call("Resize_LayerForm");
}

// Folds or unfolds the column group of the current column's header.
void foldColumnGroup(FlexGrid& grid, bool forceCollapse, bool earlier) {
  SharedState& s = state;
  s.gClickedLayer = 0;
  const int32_t clickedCol = grid.col();
  const int16_t head = checkedAt(s.gColGroup, clickedCol);
  int32_t first = s.gColCount - 1;
  for (int32_t c = 1; c <= s.gColCount - 1; ++c)
    if (checkedAt(s.gColGroup, c) == head) {
      first = c;
      break;
    }
  const int16_t groupNo = checkedAt(s.gColGroupNo, head);
  const bool unfolded = groupNo > 0 && layerControl("CollapseColsPic", groupNo - 1).visible();
  const bool expand = !unfolded && (earlier || !forceCollapse);

  for (int32_t c = first; c <= s.gColCount - 1; ++c) {
    if (checkedAt(s.gColGroup, c) != head) break;
    if (c == head) continue;
    if (expand) {
      grid.setColWidth(c, checkedAt(s.gColWidths, c));
      continue;
    }
    grid.setColWidth(c, 0);
    if (earlier) {
      grid.setRow(0);
      grid.setCol(c);
      grid.setCellPicture(platform::Picture{});
      continue;
    }
    // The whole column, header included, loses its pictures.
    grid.setCol(c);
    grid.setColSel(c);
    grid.setRow(0);
    grid.setRowSel(grid.rows() - 1);
    grid.setFillStyle(kFillSelection);
    grid.setCellPicture(platform::Picture{});
  }
  grid.setFillStyle(0);
  // The column selections of the fold end on the clicked header cell alone.
  grid.setCol(clickedCol);
  grid.setColSel(clickedCol);
  grid.setRow(0);
  grid.setRowSel(0);

  bool keepUserEvalWidth = false;
  if (expand) {
    // An unfold only reads the map: nothing it shows is written back.
    s.gApplyEdits = false;
    keepUserEvalWidth = refillGroup(grid, head, earlier);
    setgroupcolheaders(head, keepUserEvalWidth);
  }
  if (earlier) relayOut();
  setcolglyph(head, expand);
}

}  // namespace

void dblclick(bool forceCollapse) {
  SharedState& s = state;
  const bool earlier = platform::App::isEarlierBuild();
  DblClickEnd end(earlier);
  leaveOnError("From dblclick ", [&] {
    FlexGrid& grid = lyrGrid();
    if (!earlier) {
      end.tookMap();
      setredraw("off");
    }
    s.gGridReady = false;
    grid.setRedraw(false);
    const bool nameColumn = s.gClickX <= static_cast<float>(grid.colWidth(0));
    if (s.gClickY <= static_cast<float>(grid.rowHeight(0))) {
      grid.setRow(0);
    } else if (nameColumn) {
      // The row pressed on: the click before the double-click may have left Row on another
      // row of its list (a collapsed group's hidden members).
      const int32_t pressed = grid.rowAt(static_cast<int32_t>(s.gClickY));
      if (pressed >= 1) grid.setRow(pressed);
    }
    if (nameColumn) grid.setCol(0);

    if (grid.row() == 0 && checkedAt(s.gColGroup, grid.col()) > 0) {
      foldColumnGroup(grid, forceCollapse, earlier);
    } else if (grid.col() == 0 && s.gGridKind == kLayerGrid && rowtolayer(grid.row()) >= 1) {
      // Names of the last map grid mean nothing on a layout or table grid.
      toggleLayerGroup(rowtolayer(grid.row()));
      if (earlier) relayOut();
    }
  });
  Forms::setScreenMousePointer(kPointerDefault);
}

}  // namespace tessaly
