// The cells of one layer row: fetching the row's layer objects, the edited marker, the display,
// edit, style and type cells, and the rule that greys a cell that does not apply to its layer.
#include <memory>
#include <string>

#include "core/checked_index.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/state.h"
#include "grid/cells.h"
#include "grid/column_tables.h"
#include "grid/services.h"
#include "platform/automation/error.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/map_control.h"
#include "platform/mapx.h"
#include "platform/text.h"

namespace tessaly {
namespace {

using platform::Variant;
using platform::controls::FlexGrid;

// Picture alignment applied to the edited marker in setEditedcell.
constexpr int16_t kPictureRightCenter = 7;

// The host map is state.gMapper seen as a MapX map; anything else, null included, raises
// kObjectNotSet, so callers never get a null map back.
std::shared_ptr<platform::mapx::Map> hostMap() {
  auto map = std::dynamic_pointer_cast<platform::mapx::Map>(state.gMapper);
  if (!map) platform::raise(platform::err::kObjectNotSet);
  return map;
}

// The predominant feature type of a layer object: MapX's member, or the property class's.
int16_t predominantType(platform::mapx::LayerProps& obj) {
  // A MapX layer answers through its typed member; any other layer object is asked for the
  // property by name.
  if (auto* mapxLayer = dynamic_cast<platform::mapx::Layer*>(&obj))
    return static_cast<int16_t>(mapxLayer->predominantFeatureType());
  return obj.get("PredominantFeatureType").toInteger();
}

// On layer 0 every column except editable and selectable (compared case-insensitively) counts as
// not applying.
bool cosmeticRule(std::string_view colname) {
  return state.gCurLayer == 0 && !platform::iequals(colname, "editable") &&
         !platform::iequals(colname, "selectable");
}

}  // namespace

// gCellEnabled is indexed by row first, then column.
bool cellEnabled(int32_t row, int32_t col) {
  return checkedAt(checkedAt(state.gCellEnabled, row), col);
}

void setCellEnabled(int32_t row, int32_t col, bool enabled) {
  checkedAt(checkedAt(state.gCellEnabled, row), col) = enabled;
}

// A cell is disabled when the caller passes enable false, when the cosmetic rule holds, or for any
// layer kind from kLayerKindRaster up.
bool iscelldisabled(bool enable, std::string_view colname) {
  return !enable || cosmeticRule(colname) || state.gLayerKind >= kLayerKindRaster;
}

// cond forces the greying. Otherwise the current cell is greyed only when iscelldisabled agrees.
// The cell is the grid's current row and column, and the return says whether it was greyed.
bool disablecell(bool cond, bool enable, std::string_view colname) {
  if (!cond && !iscelldisabled(enable, colname)) return false;
  FlexGrid& grid = lyrGrid();
  grid.setCellPicture(platform::Picture{});
  grid.setCellBackColor(kCellGrey);
  setCellEnabled(grid.row(), grid.col(), false);
  return true;
}

// Outside MapInfo mode the answer is false. Raster and later kinds are read-only without reading a
// property. A failure leaves readOnly at false.
bool IsLayerReadonly() {
  bool readOnly = false;
  leaveOnError("Error from IsLayerReadonly ", [&] {
    if (!state.gMapInfoMode) return;
    readOnly = state.gLayerKind >= kLayerKindRaster || currentProps().get("Readonly").toBool();
  });
  return readOnly;
}

int16_t GetFeatureType() {
  // A failure answers 0.
  int16_t type = 0;
  // Any kind other than a normal layer answers kFeatureUnknown without reading the layer object.
  leaveOnError("Error from GetFeatureType ", [&] {
    type = state.gLayerKind != kLayerKindNormal ? kFeatureUnknown : predominantType(currentProps());
  });
  return type;
}

// Loads the row's layer objects into shared state and returns the feature type. In MapInfo mode
// gLayer is the same object as gProps. Otherwise the layer is read from the host or view map,
// copied into the view when fromHost, and gProps is the view's layer. The gErrMark values mark how
// far the load got.
int16_t getlayerobjects(int32_t layerNo, bool fromHost) {
  SharedState& s = state;
  s.gEditLayer = layerNo;
  // For the duration of the call the selection list holds this one row.
  s.gSelCount = 1;
  // Slot 0 of gSelRows is not used, so the list needs at least two entries before slot 1 is
  // written.
  if (s.gSelRows.size() < 2) s.gSelRows.resize(2);
  s.gSelRows[1] = layertorow(layerNo);
  if (s.gMapInfoMode) {
    s.gLayer = s.gProps;
    s.gLayerKind = currentLayerObject().get("ltype").toInteger();
    s.gErrMark = ".0055 ";
    s.gLabelObj = s.gLabelProps;
  } else {
    const auto read = fromHost ? hostMap() : viewMap();
    std::shared_ptr<platform::mapx::Layer> source = read->layers()->item(layerNo);
    s.gLayer = source;
    s.gLayerKind = static_cast<int16_t>(source->type());
    if (s.gLayerKind == kLayerKindNormal) s.gLabelObj = source->labelProperties();
    s.gErrMark = "0.01";
    // The copy must exist in the view before the view's layer of this number is fetched below.
    if (fromHost) createlayer(viewMap(), layerNo, source);
    std::shared_ptr<platform::mapx::Layer> view = viewMap()->layers()->item(layerNo);
    s.gProps = view;
    s.gErrMark = "0.02 ";
    if (s.gLayerKind == kLayerKindNormal) {
      s.gStyle = view->style();
      s.gLabelProps = view->labelProperties();
    }
    s.gErrMark = "0.03";
    if (s.gLayerKind == kLayerKindNormal) s.gLabelStyle = view->labelProperties()->style();
  }
  // The feature type is read only once gProps and the kind are set, since GetFeatureType reads
  // them.
  s.gFeatureType = GetFeatureType();
  s.gSelCount = 0;
  return s.gFeatureType;
}

// Edited and QueryTab pick the marker. Both give QueryTab_EditedPic, Edited alone gives EditedPic,
// QueryTab alone gives QueryTabPic, and neither clears the picture.
void setEditedcell() {
  if (!state.gMapInfoMode || state.gLayerKind > 1) return;
  state.gErrMark = ".0056 ";
  FlexGrid& grid = lyrGrid();
  const bool edited = currentProps().get("Edited").toBool();
  const bool query = currentProps().get("QueryTab").toBool();
  const char* picture = nullptr;
  if (edited)
    picture = query ? "QueryTab_EditedPic" : "EditedPic";
  else if (query)
    picture = "QueryTabPic";
  if (!picture) {
    grid.setCellPicture(platform::Picture{});
    return;
  }
  grid.setCellPicture(holderPicture(layerControl(picture)));
  grid.setCellPictureAlignment(kPictureRightCenter);
}

void setdisplaycells() {
  platform::mapx::LayerProps& l = currentLayerObject();
  setpropandcell("Visible", Variant(l.visible()), true);
  // A raster layer outside MapInfo mode shows only its Visible cell.
  if (!state.gMapInfoMode && state.gLayerKind == kLayerKindRaster) return;
  setpropandcell("show nodes", Variant(l.showNodes()), true);
  setpropandcell("show directions", Variant(l.showLineDirection()), true);
  setpropandcell("show centroids", Variant(l.showCentroids()), true);
  setpropandcell("Selectable", Variant(l.selectable()), true);
}

// Redraws the current row's display cells from the layer's own properties, then restores the edit
// flags, kind, feature type and grid position it found. The restore happens even when a step
// fails, since leaveOnError catches the failure first.
void showRowAsHeld() {
  SharedState& s = state;
  if (!s.gMapInfoMode || s.gGridKind != kLayerGrid || s.gCurLayer < 0) return;
  FlexGrid& grid = lyrGrid();
  const int32_t row = grid.row();
  const int32_t col = grid.col();
  const bool apply = s.gApplyEdits;
  const bool inClick = s.gInGridClick;
  const int16_t kind = s.gLayerKind;
  const int16_t featureType = s.gFeatureType;
  // The Gets answer for the row's own layer, never for a clicked layer a pick keeps.
  s.gApplyEdits = false;
  s.gInGridClick = true;
  leaveOnError("Error from showRowAsHeld ", [&] {
    s.gLayerKind = currentProps().get("ltype").toInteger();
    setdisplaycells();
    // A hidden layer keeps its override with the program, which shows it again with the layer.
    if (s.gLayerKind != kLayerKindNormal || s.gCurLayer < 1 || !currentProps().visible()) return;
    const bool overridden = currentProps().overrideStyle();
    // The style glyph is redrawn only when the override flag differs from the one recorded for
    // this layer.
    if (overridden == checkedAt(s.gOverrideFlags, s.gCurLayer)) return;
    checkedAt(s.gOverrideFlags, s.gCurLayer) = overridden;
    // Sets the held row again so the glyph lands on it.
    grid.setRow(row);
    showStyleGlyph(GetFeatureType(), overridden);
  });
  s.gApplyEdits = apply;
  s.gInGridClick = inClick;
  s.gLayerKind = kind;
  s.gFeatureType = featureType;
  grid.setRow(row);
  grid.setCol(col);
}

void seteditcells() {
  if (state.gLayerKind != kLayerKindNormal) return;
  platform::mapx::LayerProps& l = currentLayerObject();
  setpropandcell("Editable", Variant(l.editable()), true);
  if (state.gMapInfoMode) {
    setpropandcell("Fastedit", l.get("Fastedit"), true);
    setpropandcell("Undo", l.get("Undo"), true);
    setpropandcell("Readonly", l.get("Readonly"), true);
  } else {
    setpropandcell("Fastedit", Variant(false), true);
    setpropandcell("Undo", Variant(false), true);
    setpropandcell("Readonly", Variant(false), true);
  }
}

// Layer 0 gets false style and override cells. For a normal layer outside MapInfo mode, the
// override flag and style are copied from gLayer to gProps when they are different objects. The
// flag is then recorded in gOverrideFlags.
void setstylecells() {
  SharedState& s = state;
  if (s.gCurLayer == 0) {
    setpropandcell("style", Variant(false), true);
    setpropandcell("override", Variant(false), true);
  }
  FlexGrid& grid = lyrGrid();
  grid.setCol(getcolnum("type"));
  bool ov = false;
  if (s.gLayerKind == kLayerKindNormal) {
    ov = currentLayerObject().overrideStyle();
    if (!s.gMapInfoMode) {
      currentProps().setOverrideStyle(ov);
      if (s.gProps != s.gLayer) {
        if (auto style = currentLayerObject().style()) currentProps().setStyle(*style);
      }
    }
    checkedAt(s.gOverrideFlags, s.gCurLayer) = ov;
  }
  const std::string text = setlayertypecell(s.gLayerKind, s.gFeatureType, ov);
  grid.setText(text);
}

// Kinds 2, 3 and 4 are named directly. Otherwise feature types 0 to 3 are named, and Mixed shows
// no glyph. Any other type falls back to the layer's predominant type: 5 is Text, 6 is Empty, and
// anything else is Unknown. For example, kind 1 with type 2 gives "Symbol" and draws the type-2
// glyph.
std::string setlayertypecell(int16_t kind, int16_t featureType, bool on) {
  std::string text;
  int16_t sample = -1;  // the feature type whose style glyph the row shows
  if (kind == 2) {
    text = "Raster";
  } else if (kind == 3) {
    text = "Thematic";
  } else if (kind == 4) {
    text = "Grid";
  } else if (featureType >= 0 && featureType <= 3) {
    static constexpr const char* kNames[] = {"Region", "Line", "Symbol", "Mixed"};
    text = kNames[featureType];
    if (featureType != 3) sample = featureType;
  } else {
    switch (predominantType(currentProps())) {
      case 5:
        text = "Text";
        sample = 5;
        break;
      case 6:
        text = "Empty";
        break;
      default:
        text = "Unknown";
        break;
    }
  }
  if (sample >= 0) setoridestylecell(sample, on, false);
  // Leaves the grid on the type column so the caller's setText writes the returned name there.
  lyrGrid().setCol(getcolnum("type"));
  return text;
}

}  // namespace tessaly
