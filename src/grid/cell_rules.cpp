// The cell setter's rules as a table, one row a column of the layer grid or the layout grid,
// the tests, Gets, Lets and steps the rows name, and the one procedure that runs a row.
#include "grid/cell_rules.h"

#include <array>
#include <charconv>
#include <cmath>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/codes.h"
#include "core/failure.h"
#include "core/log.h"
#include "core/shared_functions.h"
#include "core/state.h"
#include "grid/cells.h"
#include "grid/column_tables.h"
#include "grid/services.h"
#include "platform/automation/error.h"
#include "platform/controls/event_loop.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/map_control.h"
#include "platform/mapx.h"
#include "platform/text.h"

namespace tessaly {
namespace {

using platform::Variant;
using platform::mapx::LabelProps;
using platform::mapx::LayerProps;

// A label count above this means no limit.
constexpr int32_t kNoLabelLimit = 2000000000;

const platform::controls::Control& picture(std::string_view name) {
  return layerControl(name);
}

// The grey tick or grey blank of a value that cannot be changed here; the cell is locked.
void greyValue(const CellCall& c, bool on) {
  imageonpics(on, picture("Image1gray"), picture("Image2Gray"));
  setCellEnabled(c.row, c.col, false);
}

void showAgain(const CellRule& r) {
  for (const ShownCell& cell : r.refresh) setpropandcell(cell.colname, cell.get(), true);
}

// --- Values ---

// A number column's value: a number as it is, a text only when the whole of it (blanks around
// it aside) is a number in the C locale.
double strictNumber(const Variant& v) {
  if (v.isNumeric() && v.kind() != Variant::Kind::Boolean) return v.toDouble();
  if (!v.isString()) platform::raise(platform::err::kTypeMismatch);
  const std::string text = v.toString();
  size_t first = text.find_first_not_of(' ');
  size_t last = text.find_last_not_of(' ');
  if (first == std::string::npos) platform::raise(platform::err::kTypeMismatch);
  const char* begin = text.data() + first;
  const char* end = text.data() + last + 1;
  double number = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, number);
  if (ec != std::errc{} || ptr != end || !std::isfinite(number))
    platform::raise(platform::err::kTypeMismatch);
  return number;
}

int32_t strictLong(const Variant& v) {
  const double number = strictNumber(v);
  const double rounded = std::nearbyint(number);
  if (rounded < -2147483648.0 || rounded > 2147483647.0) platform::raise(platform::err::kOverflow);
  return static_cast<int32_t>(rounded);
}

// --- Tests ---

bool never(const CellCall&) {
  return false;
}
bool cosmeticLayer(const CellCall&) {
  return state.gCurLayer == 0;
}
bool cosmeticBesideMapInfo(const CellCall&) {
  return state.gMapInfoMode && state.gCurLayer == 0;
}
bool besideMapInfo(const CellCall&) {
  return state.gMapInfoMode;
}
bool notBesideMapInfo(const CellCall&) {
  return !state.gMapInfoMode;
}
bool notBesideMapInfoOrReadonly(const CellCall&) {
  return !state.gMapInfoMode || IsLayerReadonly();
}
bool readonlyLayer(const CellCall&) {
  return IsLayerReadonly();
}
bool rasterOrAbove(const CellCall&) {
  return state.gLayerKind >= kLayerKindRaster;
}
bool notNormalLayer(const CellCall&) {
  return state.gLayerKind != kLayerKindNormal;
}
bool rasterLayer(const CellCall&) {
  return state.gLayerKind == kLayerKindRaster;
}
bool cosmeticRow(const CellCall& c) {
  return rowtolayer(c.row) == 0;
}
bool notALine(const CellCall&) {
  return state.gFeatureType != kFeatureLine;
}
// The row's "Type" cell, as the loader wrote it.
bool typeCellNotLine(const CellCall& c) {
  return c.grid.textMatrix(c.row, getcolnum("type")) != "Line";
}

// iscelldisabled: the cosmetic-layer rule or a layer kind from raster on; the layer's own
// display state where the column depends on it.
bool lockedByLayer(const CellCall& c) {
  return iscelldisabled(true, c.colname);
}
bool lockedOrNoLine(const CellCall& c) {
  return iscelldisabled(true, c.colname) || state.gFeatureType != kFeatureLine;
}
bool lockedOrNoCentroid(const CellCall& c) {
  return iscelldisabled(true, c.colname) ||
         (state.gFeatureType != kFeatureRegion && state.gFeatureType != kFeatureSymbol);
}
bool lockedOrHidden(const CellCall& c) {
  return iscelldisabled(currentProps().visible(), c.colname);
}
bool lockedHiddenOrReadonly(const CellCall& c) {
  return iscelldisabled(currentProps().visible(), c.colname) || IsLayerReadonly();
}

// The layout frame's object type: "Window" is compared with case, the rest without.
bool notAFrame(const CellCall&) {
  return state.gFrameType != "Frame";
}
bool notAFrameAnyCase(const CellCall&) {
  return !platform::iequals(state.gFrameType, "Frame");
}
template <const auto& Types>
bool frameTypeOutside(const CellCall&) {
  for (std::string_view t : Types)
    if (platform::iequals(state.gFrameType, t)) return false;
  return true;
}
constexpr std::array<std::string_view, 7> kFirstCornerTypes = {
    "frame", "point", "text", "line", "arc", "rectangle", "rounded rectangle"};
constexpr std::array<std::string_view, 6> kSecondCornerTypes = {
    "frame", "text", "line", "arc", "rectangle", "rounded rectangle"};
constexpr std::array<std::string_view, 7> kCentreTypes = {
    "frame", "point", "text", "rectangle", "rounded rectangle", "arc", "region"};

// --- Gets ---

Variant on() {
  return Variant(true);
}
template <auto Get>
Variant layerGet() {
  return Variant((currentProps().*Get)());
}
template <auto Get>
Variant labelGet() {
  return Variant((currentLabels().*Get)());
}
// The label line as the loaders show it, an Integer.
Variant labelLineGet() {
  return Variant(static_cast<int16_t>(currentLabels().lineType()));
}
// A member of the property object by name (beside MapInfo).
template <const char* Member>
Variant memberGet() {
  return currentProps().get(Member);
}
template <const char* Member>
Variant labelMemberGet() {
  return currentLabels().get(Member);
}

constexpr char kFastedit[] = "Fastedit";
constexpr char kUndo[] = "Undo";
constexpr char kReadonly[] = "Readonly";
constexpr char kFillFrame[] = "FillFrame";
constexpr char kBoundsX1[] = "BoundsX1";
constexpr char kBoundsX2[] = "BoundsX2";
constexpr char kBoundsY1[] = "BoundsY1";
constexpr char kBoundsY2[] = "BoundsY2";
constexpr char kCenterX[] = "CenterX";
constexpr char kCenterY[] = "CenterY";
constexpr char kDatafield[] = "Datafield";

// --- Lets ---

template <void (LayerProps::*Set)(bool)>
void layerFlag(CellCall&, const Variant& v) {
  (currentProps().*Set)(v.toBool());
}
template <void (LayerProps::*Set)(double)>
void layerWidth(CellCall&, const Variant& v) {
  (currentProps().*Set)(strictNumber(v));
}
template <void (LabelProps::*Set)(bool)>
void labelFlag(CellCall&, const Variant& v) {
  (currentLabels().*Set)(v.toBool());
}
template <void (LabelProps::*Set)(double)>
void labelWidth(CellCall&, const Variant& v) {
  (currentLabels().*Set)(strictNumber(v));
}
template <void (LabelProps::*Set)(int32_t)>
void labelLong(CellCall&, const Variant& v) {
  (currentLabels().*Set)(strictLong(v));
}
template <void (LabelProps::*Set)(int32_t)>
void labelInteger(CellCall&, const Variant& v) {
  (currentLabels().*Set)(v.toInteger());
}
template <const char* Member>
void memberFlag(CellCall&, const Variant& v) {
  currentProps().let(Member, Variant(v.toBool()));
}
// A layout position: a typed text that is no number is refused before anything is sent.
template <const char* Member>
void memberSingle(CellCall&, const Variant& v) {
  currentProps().let(Member, Variant(static_cast<float>(strictNumber(v))));
}

// Beside MapInfo the label expression is the cell's text; a MapX host's field is picked by
// labelFieldPick.
void datafieldBesideMapInfo(CellCall& c, const Variant&) {
  if (state.gMapInfoMode) currentLabels().let(kDatafield, Variant(c.text));
}

// "center x" and "center y" of a layout object other than a region: both bounds move, the far
// one first so that the first bound never passes the second.
void moveCentre(CellCall& c, bool xAxis) {
  const auto centre = static_cast<float>(strictNumber(c.value));
  const float low = currentProps().get(xAxis ? kBoundsX1 : kBoundsY1).toSingle();
  const float high = currentProps().get(xAxis ? kBoundsX2 : kBoundsY2).toSingle();
  const float w = high - low;
  const Variant newLow(centre - w / 2);
  const Variant newHigh(centre + w / 2);
  const std::string lowKey = xAxis ? "X1" : "Y1";
  const std::string highKey = xAxis ? "X2" : "Y2";
  if (newLow.toSingle() > low) {
    setpropandcell(highKey, newHigh, true);
    setpropandcell(lowKey, newLow, true);
  } else {
    setpropandcell(lowKey, newLow, true);
    setpropandcell(highKey, newHigh, true);
  }
  c.grid.setCol(c.col);
}

// A region has a centre of its own; other objects move.
template <bool XAxis>
void centre(CellCall& c, const Variant& v) {
  if (platform::iequals(state.gFrameType, "region"))
    currentProps().let(XAxis ? "CenterX" : "CenterY",
                       Variant(static_cast<float>(strictNumber(v))));
  else
    moveCentre(c, XAxis);
}

// --- Steps after the write ---

// While applying, the cells that depend on the layer's display are shown again from the layer,
// unwritten; a raster layer has none. The column is set back to "visible".
bool showDependentsUnwritten(const CellRule& r, CellCall& c) {
  if (!c.apply) return false;
  state.gApplyEdits = false;
  if (state.gLayerKind != kLayerKindRaster) showAgain(r);
  c.grid.setCol(c.col);
  state.gApplyEdits = true;
  return false;
}

// MapInfo lets one layer at a time be editable: a tick shown clears every row's "editable"
// cell first, a blank where the row's layer is visible and a grey blank where not.
bool clearEditableColumn(const CellRule&, CellCall& c) {
  if (!c.show || !currentProps().editable()) return false;
  for (int32_t r = 1; r < c.grid.rows(); ++r) {
    c.grid.setRow(r);
    c.grid.setCol(c.col);
    bool visible = false;
    if (state.gMapInfoMode) {
      state.gCurLayer = rowtolayer(r);
      visible = currentProps().visible();
    } else {
      const auto& display = layerForm().control<platform::controls::MapControl>("MapDisplay");
      auto map = std::dynamic_pointer_cast<platform::mapx::Map>(display.map());
      if (!map) platform::raise(platform::err::kObjectNotSet);
      visible = map->layers()->item(rowtolayer(r))->visible();
    }
    if (visible)
      imageon(false);
    else
      imageonpics(false, picture("Image1gray"), picture("Image2Gray"));
  }
  c.grid.setRow(c.row);
  c.grid.setCol(c.col);
  if (state.gMapInfoMode) state.gCurLayer = rowtolayer(c.row);
  return false;
}

// A write MapInfo refused (the member reads back otherwise) keeps the old picture.
bool refusedWriteStops(const CellRule& r, CellCall& c) {
  return c.apply && r.get().toBool() != c.value.toBool();
}

// For a MapX host, during a user's click, a field name picks the field of the layer's first
// dataset, applying or not.
bool labelFieldPick(const CellRule&, CellCall& c) {
  if (state.gMapInfoMode || c.text.empty() || !state.gInGridClick) return false;
  auto layer = std::dynamic_pointer_cast<platform::mapx::Layer>(state.gProps);
  auto labelProps = std::dynamic_pointer_cast<platform::mapx::LabelProperties>(state.gLabelProps);
  if (!layer || !labelProps) platform::raise(platform::err::kMemberNotSupported);
  labelProps->setDataset(layer->datasets()->item(1));
  labelProps->setDataField(labelProps->dataset()->fields()->item(std::string_view(c.text)));
  return false;
}

// The label line's picture: none, a simple line or an arrow.
bool lineTypePicture(const CellRule&, CellCall& c) {
  if (!c.show) return true;
  const int16_t line = c.value.toInteger();
  const char* name = line == 0 ? "Image2" : line == 1 ? "Linestylelinepic" : "Linestylearrowpic";
  c.grid.setCellPicture(holderPicture(picture(name)));
  c.grid.setPictureType(0);
  return false;
}

// The label-zoom cell: labels off, on, or on within their zoom range.
bool labelZoom(const CellRule&, CellCall& c) {
  const bool lv = currentLabels().visible();
  const bool nv = c.value.toBool();
  if (lv && !nv) {
    if (c.apply) currentLabels().setLabelZoom(false);
    if (c.show) c.grid.setCellPicture(holderPicture(picture("LabelVisOnPic")));
  } else if (!lv && !nv) {
    if (c.apply) {
      currentLabels().setVisible(false);
      currentLabels().setLabelZoom(false);
    }
    if (c.show) c.grid.setCellPicture(holderPicture(picture("Image2")));
  } else if (state.gMapInfoMode && !lv && nv) {
    return true;
  } else {
    if (c.apply) {
      currentLabels().setVisible(true);
      currentLabels().setLabelZoom(true);
    }
    if (c.show) c.grid.setCellPicture(holderPicture(picture("LabelVisZmPic")));
  }
  c.grid.setPictureType(0);
  return true;
}

// A count above two thousand million means no limit: the cell stays empty, for a number at
// once and for a text once it is written.
bool noLimitShowsEmpty(const CellRule&, CellCall& c) {
  const Variant& v = c.value;
  const bool number = v.isNumeric() && v.kind() != Variant::Kind::Boolean;
  if ((number && v.toDouble() > kNoLabelLimit) || (c.apply && strictLong(v) > kNoLabelLimit))
    c.text.clear();
  return false;
}

bool objectStyleCell(const CellRule&, CellCall& c) {
  setobjectstylecell(c.apply);
  return true;
}

// --- The table ---

// Shown again, unwritten, once "visible" is written.
constexpr ShownCell kDisplayCells[] = {
    {"selectable", layerGet<&LayerProps::selectable>},
    {"editable", layerGet<&LayerProps::editable>},
    {"show nodes", layerGet<&LayerProps::showNodes>},
    {"show directions", layerGet<&LayerProps::showLineDirection>},
    {"show centroids", layerGet<&LayerProps::showCentroids>},
};
// Shown again when a read-only layer's "readonly" cell locks.
constexpr ShownCell kEditCells[] = {
    {"Editable", layerGet<&LayerProps::editable>},
    {"Fastedit", memberGet<kFastedit>},
    {"Undo", memberGet<kUndo>},
};

constexpr int16_t kLayer = kLayerGrid;
constexpr int16_t kLayout = kLayoutGrid;

// One row a column: the first test and how it greys (with the Get shown grey), the second
// test, white, the Let and the member read back when it fails, the cells shown again, the step
// after the write, then.
// clang-format off
constexpr CellRule kRules[] = {
    // The layer grid.
    {.keyword = "layer", .grid = kLayer, .then = Then::kNoRule},
    {.keyword = "order", .grid = kLayer, .then = Then::kNoRule},
    {.keyword = "group", .grid = kLayer},
    {.keyword = "visible", .grid = kLayer,
     .grey = Grey::kValue, .when = cosmeticLayer, .get = on,
     .let = layerFlag<&LayerProps::setVisible>,
     .back = layerGet<&LayerProps::visible>,
     .refresh = kDisplayCells, .after = showDependentsUnwritten},
    {.keyword = "show nodes", .grid = kLayer,
     .grey = Grey::kValue, .when = lockedByLayer, .get = layerGet<&LayerProps::showNodes>,
     .blank = notNormalLayer,
     .white = true, .let = layerFlag<&LayerProps::setShowNodes>,
     .back = layerGet<&LayerProps::showNodes>},
    {.keyword = "show directions", .grid = kLayer,
     .grey = Grey::kValue, .when = lockedOrNoLine, .get = layerGet<&LayerProps::showLineDirection>,
     .blank = notNormalLayer,
     .white = true, .let = layerFlag<&LayerProps::setShowLineDirection>,
     .back = layerGet<&LayerProps::showLineDirection>},
    {.keyword = "show centroids", .grid = kLayer,
     .grey = Grey::kValue, .when = lockedOrNoCentroid, .get = layerGet<&LayerProps::showCentroids>,
     .blank = notNormalLayer,
     .white = true, .let = layerFlag<&LayerProps::setShowCentroids>,
     .back = layerGet<&LayerProps::showCentroids>},
    {.keyword = "selectable", .grid = kLayer, .enableFirst = true,
     .grey = Grey::kValue, .when = lockedOrHidden, .get = layerGet<&LayerProps::selectable>,
     .blank = rasterLayer,
     .white = true, .let = layerFlag<&LayerProps::setSelectable>,
     .back = layerGet<&LayerProps::selectable>},
    {.keyword = "editable", .grid = kLayer, .enableFirst = true,
     .grey = Grey::kValue, .when = lockedHiddenOrReadonly, .get = layerGet<&LayerProps::editable>,
     .white = true, .let = layerFlag<&LayerProps::setEditable>,
     .back = layerGet<&LayerProps::editable>,
     .after = clearEditableColumn},
    {.keyword = "fastedit", .grid = kLayer,
     .grey = Grey::kDisable, .when = notBesideMapInfoOrReadonly, .get = memberGet<kFastedit>,
     .white = true, .let = memberFlag<kFastedit>,
     .back = memberGet<kFastedit>,
     .after = refusedWriteStops},
    {.keyword = "undo", .grid = kLayer,
     .grey = Grey::kDisable, .when = notBesideMapInfoOrReadonly,
     .lock = Lock::kDisabled, .locked = cosmeticRow,
     .white = true, .let = memberFlag<kUndo>,
     .back = memberGet<kUndo>},
    {.keyword = "readonly", .grid = kLayer,
     .grey = Grey::kDisable, .when = notBesideMapInfo,
     .lock = Lock::kGreyTick, .locked = readonlyLayer,
     .white = true, .let = memberFlag<kReadonly>,
     .back = memberGet<kReadonly>,
     .refresh = kEditCells},
    {.keyword = "autolabel", .grid = kLayer,
     .grey = Grey::kDisable, .when = cosmeticBesideMapInfo,
     .let = layerFlag<&LayerProps::setAutoLabel>,
     .back = layerGet<&LayerProps::autoLabel>},
    {.keyword = "type", .grid = kLayer, .then = Then::kNoRule},
    // The style cells are drawn by the style cell procedures.
    {.keyword = "style", .grid = kLayer,
     .grey = Grey::kDisableGoOn, .when = cosmeticLayer, .then = Then::kStop},
    {.keyword = "override", .grid = kLayer,
     .grey = Grey::kDisableGoOn, .when = cosmeticLayer, .then = Then::kStop},
    {.keyword = "zoom layer", .grid = kLayer,
     .grey = Grey::kDisable, .when = cosmeticLayer,
     .let = layerFlag<&LayerProps::setZoomLayer>,
     .back = layerGet<&LayerProps::zoomLayer>},
    {.keyword = "zoom min", .grid = kLayer,
     .grey = Grey::kDisable, .when = cosmeticLayer,
     .let = layerWidth<&LayerProps::setZoomMin>,
     .back = layerGet<&LayerProps::zoomMin>},
    {.keyword = "zoom max", .grid = kLayer,
     .grey = Grey::kDisable, .when = cosmeticLayer,
     .let = layerWidth<&LayerProps::setZoomMax>,
     .back = layerGet<&LayerProps::zoomMax>},
    // The head of the label columns, switched by the label procedures.
    {.keyword = "label properties", .grid = kLayer, .then = Then::kNoRule},
    {.keyword = "label visible", .grid = kLayer,
     .grey = Grey::kDisable, .when = never,
     .let = labelFlag<&LabelProps::setVisible>,
     .back = labelGet<&LabelProps::visible>},
    {.keyword = "label dataset", .grid = kLayer,
     .grey = Grey::kDisableGoOn, .when = besideMapInfo},
    {.keyword = "label field", .grid = kLayer,
     .grey = Grey::kDisable, .when = cosmeticBesideMapInfo,
     .let = datafieldBesideMapInfo,
     .back = labelMemberGet<kDatafield>,
     .after = labelFieldPick},
    {.keyword = "label overlap", .grid = kLayer,
     .grey = Grey::kDisable, .when = never,
     .let = labelFlag<&LabelProps::setOverlap>,
     .back = labelGet<&LabelProps::overlap>},
    {.keyword = "label duplicate", .grid = kLayer,
     .grey = Grey::kDisable, .when = never,
     .let = labelFlag<&LabelProps::setDuplicate>,
     .back = labelGet<&LabelProps::duplicate>},
    {.keyword = "label partial", .grid = kLayer,
     .grey = Grey::kDisable, .when = never,
     .lock = Lock::kOffGreyedAll, .locked = notALine,
     .let = labelFlag<&LabelProps::setPartialSegments>,
     .back = labelGet<&LabelProps::partialSegments>},
    {.keyword = "label count", .grid = kLayer,
     .grey = Grey::kDisable, .when = never,
     .let = labelLong<&LabelProps::setLabelMax>,
     .back = labelGet<&LabelProps::labelMax>,
     .after = noLimitShowsEmpty},
    // Written by the orientation picker.
    {.keyword = "label orient", .grid = kLayer,
     .grey = Grey::kDisable, .when = never},
    {.keyword = "label rotate", .grid = kLayer,
     .grey = Grey::kDisable, .when = never,
     .lock = Lock::kOffGreyed, .locked = typeCellNotLine,
     .let = labelFlag<&LabelProps::setParallel>,
     .back = labelGet<&LabelProps::parallel>},
    {.keyword = "label offset", .grid = kLayer,
     .grey = Grey::kDisable, .when = never,
     .let = labelLong<&LabelProps::setOffset>,
     .back = labelGet<&LabelProps::offset>},
    {.keyword = "label line", .grid = kLayer,
     .grey = Grey::kDisable, .when = never,
     .let = labelInteger<&LabelProps::setLineType>,
     .back = labelLineGet,
     .after = lineTypePicture},
    {.keyword = "label line style", .grid = kLayer,
     .grey = Grey::kDisable, .when = besideMapInfo},
    // Writes the label visibility and zoom switch itself.
    {.keyword = "label zoom", .grid = kLayer,
     .grey = Grey::kDisable, .when = never,
     .after = labelZoom, .then = Then::kStop},
    {.keyword = "label zoom min", .grid = kLayer,
     .grey = Grey::kDisable, .when = never,
     .let = labelWidth<&LabelProps::setLabelZoomMin>,
     .back = labelGet<&LabelProps::labelZoomMin>},
    {.keyword = "label zoom max", .grid = kLayer,
     .grey = Grey::kDisable, .when = never,
     .let = labelWidth<&LabelProps::setLabelZoomMax>,
     .back = labelGet<&LabelProps::labelZoomMax>},
    {.keyword = "info", .grid = kLayer},
    {.keyword = "table path", .grid = kLayer},
    {.keyword = "coordsys", .grid = kLayer,
     .grey = Grey::kDisableAll, .when = rasterOrAbove},
    {.keyword = "user info", .grid = kLayer},
    {.keyword = "user eval", .grid = kLayer},

    // The layout grid, which TessalyX does not have.
    {.keyword = "frame number", .grid = kLayout, .earlier = Earlier::kUnknown},
    {.keyword = "frame type", .grid = kLayout, .earlier = Earlier::kUnknown},
    {.keyword = "window", .grid = kLayout, .earlier = Earlier::kUnknown,
     .grey = Grey::kDisableAll, .when = notAFrame},
    {.keyword = "x1", .grid = kLayout, .earlier = Earlier::kUnknown,
     .lock = Lock::kDisabledShown, .locked = frameTypeOutside<kFirstCornerTypes>,
     .let = memberSingle<kBoundsX1>,
     .back = memberGet<kBoundsX1>},
    {.keyword = "x2", .grid = kLayout, .earlier = Earlier::kUnknown,
     .lock = Lock::kDisabledShown, .locked = frameTypeOutside<kSecondCornerTypes>,
     .let = memberSingle<kBoundsX2>,
     .back = memberGet<kBoundsX2>},
    {.keyword = "y1", .grid = kLayout, .earlier = Earlier::kUnknown,
     .lock = Lock::kDisabledShown, .locked = frameTypeOutside<kFirstCornerTypes>,
     .let = memberSingle<kBoundsY1>,
     .back = memberGet<kBoundsY1>},
    {.keyword = "y2", .grid = kLayout, .earlier = Earlier::kUnknown,
     .lock = Lock::kDisabledShown, .locked = frameTypeOutside<kSecondCornerTypes>,
     .let = memberSingle<kBoundsY2>,
     .back = memberGet<kBoundsY2>},
    {.keyword = "center x", .grid = kLayout, .earlier = Earlier::kUnknown,
     .lock = Lock::kDisabledShown, .locked = frameTypeOutside<kCentreTypes>,
     .let = centre<true>,
     .back = memberGet<kCenterX>},
    {.keyword = "center y", .grid = kLayout, .earlier = Earlier::kUnknown,
     .lock = Lock::kDisabledShown, .locked = frameTypeOutside<kCentreTypes>,
     .let = centre<false>,
     .back = memberGet<kCenterY>},
    {.keyword = "fill frame", .grid = kLayout, .earlier = Earlier::kUnknown,
     .grey = Grey::kDisable, .when = notAFrameAnyCase,
     .let = memberFlag<kFillFrame>,
     .back = memberGet<kFillFrame>},
    // Drawn, and its style picked, by the object-style cell procedure.
    {.keyword = "object style", .grid = kLayout, .earlier = Earlier::kUnknown,
     .after = objectStyleCell, .then = Then::kStop},
};
// clang-format on

// The first test; true when the rule stops there.
bool firstTestStops(const CellRule& r, CellCall& c) {
  switch (r.grey) {
    case Grey::kNone:
      return false;
    case Grey::kDisable:
      return disablecell(r.when(c), true, c.colname);
    case Grey::kDisableAll:
      return disablecell(r.when(c), true, "");
    case Grey::kDisableGoOn:
      disablecell(r.when(c), true, c.colname);
      return false;
    case Grey::kValue:
      if (!r.when(c)) return false;
      greyValue(c, !(r.blank && r.blank(c)) && r.get().toBool());
      return true;
  }
  return false;
}

// The second test held; true when the rule stops, false when it goes on to the display step
// without the write.
bool lockCell(const CellRule& r, CellCall& c) {
  switch (r.lock) {
    case Lock::kNone:
      return false;
    case Lock::kDisabled:
      disablecell(true, true, "");
      return true;
    case Lock::kGreyTick:
      c.grid.setCellBackColor(kCellGrey);
      greyValue(c, true);
      showAgain(r);
      return true;
    case Lock::kOffGreyed:
    case Lock::kOffGreyedAll:
      if (c.apply) r.let(c, Variant(false));
      disablecell(c.show, true, r.lock == Lock::kOffGreyed ? c.colname : "");
      return true;
    case Lock::kDisabledShown:
      disablecell(true, true, "");
      return false;
  }
  return false;
}

// The member's value shown in the cell again, unwritten: the grid shows only what the layer
// or frame has. A read that fails is logged as the setter's own failure.
void showReadBack(const CellRule& r, const CellCall& c) {
  if (!c.show || !r.back) return;
  Variant value;
  const std::string prefix = "Error from setpropandcell " + std::string(c.colname) + " ";
  if (!leaveOnError(prefix, [&] { value = r.back(); })) return;
  const bool apply = state.gApplyEdits;
  state.gApplyEdits = false;
  setpropandcell(c.colname, value, true);
  state.gApplyEdits = apply;
}

// The Let with the call's value; false when it failed, the cell then showing the member read
// back. A value the Let refuses by raising still reaches the caller, after the read.
bool letTaken(const CellRule& r, CellCall& c) {
  const FailuresSince failures;
  std::exception_ptr refused;
  try {
    r.let(c, c.value);
  } catch (const platform::ModalWaitFailure&) {
    throw;
  } catch (const std::exception&) {
    refused = std::current_exception();
  }
  if (!refused && !failures.any()) return true;
  showReadBack(r, c);
  if (refused) std::rethrow_exception(refused);
  return false;
}

}  // namespace

std::span<const CellRule> cellRules() {
  return kRules;
}

std::string refusedTypedValue(std::string_view keyword, std::string_view typed) {
  // The ranges of the layer and the label zoom: a layer or its labels are drawn between two
  // widths from 0 up, the minimum not above the maximum. The other end is the row's own.
  struct ZoomEnd {
    std::string_view keyword, caption, other;
    bool minimum;
  };
  static constexpr ZoomEnd kZoomEnds[] = {
      {"zoom min", "Minimum zoom", "zoom max", true},
      {"zoom max", "Maximum zoom", "zoom min", false},
      {"label zoom min", "Label minimum zoom", "label zoom max", true},
      {"label zoom max", "Label maximum zoom", "label zoom min", false},
  };
  const ZoomEnd* end = nullptr;
  for (const ZoomEnd& e : kZoomEnds)
    if (platform::iequals(keyword, e.keyword)) end = &e;
  if (!end) return {};

  // The other end as the row shows it; a layer that cannot answer leaves the range from 0.
  std::string otherText;
  double other = end->minimum ? HUGE_VAL : 0;
  try {
    const Variant otherValue = findCellRule(end->other)->back();
    other = otherValue.toDouble();
    otherText = otherValue.toString();
  } catch (const std::exception&) {
    other = end->minimum ? HUGE_VAL : 0;
  }
  // A maximum of 0 is a range not yet set (a MapX layer's start): it bounds no minimum.
  const bool knownOther = !otherText.empty() && std::isfinite(other) &&
                          (end->minimum ? other > 0 : other >= 0);
  std::string range;
  if (end->minimum) {
    range = knownOther ? "a number from 0 to " + otherText : "a number from 0 up";
  } else {
    range = knownOther ? "a number from " + otherText + " up" : "a number from 0 up";
  }

  double number = 0;
  bool taken = true;
  try {
    number = strictNumber(Variant(std::string(typed)));
  } catch (const std::exception&) {
    taken = false;
  }
  if (taken && number < 0) taken = false;
  if (taken && knownOther && (end->minimum ? number > other : number < other)) taken = false;
  if (taken) return {};
  return std::string(end->caption) + " \"" + std::string(typed) + "\" cannot be used: enter " + range +
         ".";
}

const CellRule* findCellRule(std::string_view keyword) {
  // Looked up at every cell the setter shows.
  using Rules = std::unordered_map<std::string_view, const CellRule*, platform::IHash,
                                   platform::IEqual>;
  static const Rules byKeyword = [] {
    Rules rules;
    for (const CellRule& r : kRules) rules.emplace(r.keyword, &r);
    return rules;
  }();
  const auto it = byKeyword.find(keyword);
  return it == byKeyword.end() ? nullptr : it->second;
}

bool runCellRule(const CellRule& r, CellCall& c) {
  if (r.enableFirst) setCellEnabled(c.row, c.col, true);
  if (firstTestStops(r, c)) return true;
  if (r.lock != Lock::kNone && r.locked(c)) return lockCell(r, c);
  if (r.white) c.grid.setCellBackColor(kCellWhite);
  if (c.apply && r.let && !letTaken(r, c)) return true;
  if (r.after && r.after(r, c)) return true;
  return r.then == Then::kStop;
}

}  // namespace tessaly
