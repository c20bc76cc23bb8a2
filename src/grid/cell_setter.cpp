// setpropandcell: the one way a layer's or a layout frame's property reaches its grid cell and,
// while gApplyEdits is on, the map. Each column keyword has its rule: when the cell applies,
// what is written, and whether the value is then shown. TessalyX knows the layer columns only.
#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "grid/cells.h"
#include "grid/column_tables.h"
#include "grid/services.h"
#include "core/log.h"
#include "core/shared_functions.h"
#include "core/state.h"
#include "platform/app.h"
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

constexpr int16_t kFeatureRegion = 0;
constexpr int16_t kFeatureLine = 1;
constexpr int16_t kFeatureSymbol = 2;
constexpr int16_t kToggleFlag = 1;
constexpr int32_t kNoLabelLimit = 2000000000;

// The call being served.
struct Cell {
  FlexGrid& grid;
  std::string_view colname;
  std::string key;  // lower-cased keyword
  const Variant& value;
  bool show;
  int32_t row;
  int16_t col;
  std::string text;  // what the display step shows
};

// The text a value shows: numbers in their shortest round-trip form, strings as they are.
std::string valueText(const Variant& v) {
  switch (v.kind()) {
    case Variant::Kind::Integer:
    case Variant::Kind::Long:
    case Variant::Kind::Single:
    case Variant::Kind::Double:
    case Variant::Kind::String:
      return v.toString();
    default:
      return {};
  }
}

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

const platform::controls::Control& picture(std::string_view name) {
  return layerControl(name);
}

// D(cond): greys the cell when cond or the layer rules say it does not apply.
bool D(const Cell& c, bool cond) {
  return disablecell(cond, true, c.colname);
}
// D0(cond): the same with the cosmetic-layer rule holding for every column.
bool D0(bool cond) {
  return disablecell(cond, true, "");
}

void white(Cell& c) {
  c.grid.setCellBackColor(kCellWhite);
}

// The grey tick or grey blank of a value that cannot be changed here; the cell is locked.
void greyValue(Cell& c, bool on) {
  imageonpics(on, picture("Image1gray"), picture("Image2Gray"));
  setCellEnabled(c.row, c.col, false);
}

bool isRaster() {
  return state.gLayerKind == kKindRaster;
}

// "show nodes", "show directions", "show centroids": answers true when the rule stops.
template <typename Get, typename Set>
bool displayToggle(Cell& c, bool notApplicable, Get get, Set set) {
  if (iscelldisabled(true, c.colname) || notApplicable) {
    greyValue(c, state.gLayerKind == kKindNormal ? get() : false);
    return true;
  }
  white(c);
  if (state.gApplyEdits) set(c.value.toBool());
  return false;
}

// Every row's "editable" cell cleared: MapInfo lets one layer at a time be editable.
void clearEditableColumn(Cell& c) {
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
}

// The label-zoom cell: labels off, on, or on within their zoom range.
void labelZoom(Cell& c) {
  const bool lv = currentLabels().visible();
  const bool nv = c.value.toBool();
  const bool apply = state.gApplyEdits;
  if (lv && !nv) {
    if (apply) currentLabels().setLabelZoom(false);
    if (c.show) c.grid.setCellPicture(holderPicture(picture("LabelVisOnPic")));
  } else if (!lv && !nv) {
    if (apply) {
      currentLabels().setVisible(false);
      currentLabels().setLabelZoom(false);
    }
    if (c.show) c.grid.setCellPicture(holderPicture(picture("Image2")));
  } else if (state.gMapInfoMode && !lv && nv) {
    return;
  } else {
    if (apply) {
      currentLabels().setVisible(true);
      currentLabels().setLabelZoom(true);
    }
    if (c.show) c.grid.setCellPicture(holderPicture(picture("LabelVisZmPic")));
  }
  c.grid.setPictureType(0);
}

bool frameTypeIn(std::initializer_list<std::string_view> types) {
  for (std::string_view t : types)
    if (platform::iequals(state.gFrameType, t)) return true;
  return false;
}

void setCell(Cell& c);

// "center x" and "center y" of a layout object other than a region: both bounds move, the far
// one first so that the first bound never passes the second.
void moveCentre(Cell& c, bool xAxis) {
  const char* lowName = xAxis ? "BoundsX1" : "BoundsY1";
  const char* highName = xAxis ? "BoundsX2" : "BoundsY2";
  const float low = currentProps().get(lowName).toSingle();
  const float high = currentProps().get(highName).toSingle();
  const float w = high - low;
  const float centre = c.value.toSingle();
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

// The layout grid's columns; false when the keyword is none of them.
bool layoutRule(Cell& c, bool& stop) {
  const std::string& k = c.key;
  const bool apply = state.gApplyEdits;
  const bool corner1 = k == "x1" || k == "y1";
  const bool corner2 = k == "x2" || k == "y2";
  const bool centre = k == "center x" || k == "center y";
  if (corner1 || corner2 || centre) {
    bool applies = false;
    if (corner1)
      applies =
          frameTypeIn({"frame", "point", "text", "line", "arc", "rectangle", "rounded rectangle"});
    else if (corner2)
      applies = frameTypeIn({"frame", "text", "line", "arc", "rectangle", "rounded rectangle"});
    else
      applies = frameTypeIn(
          {"frame", "point", "text", "rectangle", "rounded rectangle", "arc", "region"});
    if (!applies) {
      D0(true);
      return true;
    }
    if (!apply) return true;
    if (corner1 || corner2) {
      const std::string member = std::string("Bounds") + (k[0] == 'x' ? "X" : "Y") + k[1];
      currentProps().let(member, Variant(c.value.toSingle()));
    } else if (platform::iequals(state.gFrameType, "region")) {
      currentProps().let(k == "center x" ? "CenterX" : "CenterY", Variant(c.value.toSingle()));
    } else {
      moveCentre(c, k == "center x");
    }
    return true;
  }
  if (k == "frame number" || k == "frame type") return true;
  if (k == "window") {
    if (D0(state.gFrameType != "Frame")) stop = true;
    return true;
  }
  if (k == "fill frame") {
    if (D(c, !platform::iequals(state.gFrameType, "Frame"))) {
      stop = true;
      return true;
    }
    if (apply) currentProps().let("FillFrame", Variant(c.value.toBool()));
    return true;
  }
  if (k == "object style") {
    setobjectstylecell(apply);
    stop = true;
    return true;
  }
  return false;
}

// The layer grid's columns; answers true when the procedure stops before the display step.
bool layerRule(Cell& c, bool& known) {
  known = true;
  SharedState& s = state;
  const std::string& k = c.key;
  const bool apply = s.gApplyEdits;
  if (k == "visible") {
    if (s.gCurLayer == 0) {
      greyValue(c, true);
      return true;
    }
    if (apply) {
      currentProps().setVisible(c.value.toBool());
      s.gApplyEdits = false;
      if (!isRaster()) {
        setpropandcell("selectable", Variant(currentProps().selectable()), true);
        setpropandcell("editable", Variant(currentProps().editable()), true);
        setpropandcell("show nodes", Variant(currentProps().showNodes()), true);
        setpropandcell("show directions", Variant(currentProps().showLineDirection()), true);
        setpropandcell("show centroids", Variant(currentProps().showCentroids()), true);
      }
      c.grid.setCol(c.col);
      s.gApplyEdits = true;
    }
    return false;
  }
  if (k == "show nodes")
    return displayToggle(
        c, false, [] { return currentProps().showNodes(); },
        [](bool v) { currentProps().setShowNodes(v); });
  if (k == "show directions")
    return displayToggle(
        c, s.gFeatureType != kFeatureLine, [] { return currentProps().showLineDirection(); },
        [](bool v) { currentProps().setShowLineDirection(v); });
  if (k == "show centroids")
    return displayToggle(
        c, s.gFeatureType != kFeatureRegion && s.gFeatureType != kFeatureSymbol,
        [] { return currentProps().showCentroids(); },
        [](bool v) { currentProps().setShowCentroids(v); });
  if (k == "selectable") {
    setCellEnabled(c.row, c.col, true);
    if (iscelldisabled(currentProps().visible(), c.colname)) {
      greyValue(c, isRaster() ? false : currentProps().selectable());
      return true;
    }
    white(c);
    if (apply) currentProps().setSelectable(c.value.toBool());
    return false;
  }
  if (k == "editable") {
    setCellEnabled(c.row, c.col, true);
    if (iscelldisabled(currentProps().visible(), c.colname) || IsLayerReadonly()) {
      greyValue(c, currentProps().editable());
      return true;
    }
    white(c);
    if (apply) currentProps().setEditable(c.value.toBool());
    if (c.show && currentProps().editable()) clearEditableColumn(c);
    return false;
  }
  if (k == "fastedit") {
    if (D(c, !s.gMapInfoMode || IsLayerReadonly())) return true;
    white(c);
    if (apply) {
      currentProps().let("Fastedit", Variant(c.value.toBool()));
      if (currentProps().get("Fastedit").toBool() != c.value.toBool()) return true;
    }
    return false;
  }
  if (k == "undo") {
    if (D(c, !s.gMapInfoMode || IsLayerReadonly())) return true;
    if (rowtolayer(c.row) == 0) {
      D0(true);
      return true;
    }
    white(c);
    if (apply) currentProps().let("Undo", Variant(c.value.toBool()));
    return false;
  }
  if (k == "readonly") {
    if (D(c, !s.gMapInfoMode)) return true;
    if (IsLayerReadonly()) {
      c.grid.setCellBackColor(kCellGrey);
      greyValue(c, true);
      setpropandcell("Editable", Variant(currentProps().editable()), true);
      setpropandcell("Fastedit", currentProps().get("Fastedit"), true);
      setpropandcell("Undo", currentProps().get("Undo"), true);
      return true;
    }
    white(c);
    if (apply) currentProps().let("Readonly", Variant(c.value.toBool()));
    return false;
  }
  if (k == "autolabel") {
    if (D(c, s.gMapInfoMode && s.gCurLayer == 0)) return true;
    if (apply) currentProps().setAutoLabel(c.value.toBool());
    return false;
  }
  if (k == "label dataset") {
    D(c, s.gMapInfoMode);
    return false;
  }
  if (k == "label field") {
    if (D(c, s.gMapInfoMode && s.gCurLayer == 0)) return true;
    if (apply && s.gMapInfoMode) currentLabels().let("Datafield", Variant(c.text));
    if (!s.gMapInfoMode && !c.text.empty() && s.gInGridClick) {
      auto layer = std::dynamic_pointer_cast<platform::mapx::Layer>(s.gProps);
      auto labelProps = std::dynamic_pointer_cast<platform::mapx::LabelProperties>(s.gLabelProps);
      if (!layer || !labelProps) platform::raise(platform::err::kMemberNotSupported);
      labelProps->setDataset(layer->datasets()->item(1));
      labelProps->setDataField(labelProps->dataset()->fields()->item(std::string_view(c.text)));
    }
    return false;
  }
  if (k == "zoom layer") {
    if (D(c, s.gCurLayer == 0)) return true;
    if (apply) currentProps().setZoomLayer(c.value.toBool());
    return false;
  }
  if (k == "zoom min" || k == "zoom max") {
    if (D(c, s.gCurLayer == 0)) return true;
    if (apply) {
      const double width = strictNumber(c.value);
      k == "zoom min" ? currentProps().setZoomMin(width) : currentProps().setZoomMax(width);
    }
    return false;
  }
  if (k == "style" || k == "override") {
    D(c, s.gCurLayer == 0);
    return true;
  }
  if (k == "label visible" || k == "label overlap" || k == "label duplicate") {
    if (D(c, false)) return true;
    if (apply) {
      const bool v = c.value.toBool();
      if (k == "label visible") currentLabels().setVisible(v);
      if (k == "label overlap") currentLabels().setOverlap(v);
      if (k == "label duplicate") currentLabels().setDuplicate(v);
    }
    return false;
  }
  if (k == "label line") {
    if (D(c, false)) return true;
    if (apply) currentLabels().setLineType(c.value.toInteger());
    if (!c.show) return true;
    const int16_t line = c.value.toInteger();
    const char* name = line == 0 ? "Image2" : line == 1 ? "Linestylelinepic" : "Linestylearrowpic";
    c.grid.setCellPicture(holderPicture(picture(name)));
    c.grid.setPictureType(0);
    return false;
  }
  if (k == "label line style") return D(c, s.gMapInfoMode);
  if (k == "label partial") {
    if (D(c, false)) return true;
    if (s.gFeatureType != kFeatureLine) {
      if (apply) currentLabels().setPartialSegments(false);
      D0(c.show);
      return true;
    }
    if (apply) currentLabels().setPartialSegments(c.value.toBool());
    return false;
  }
  if (k == "label orient") return D(c, false);
  if (k == "label zoom") {
    if (D(c, false)) return true;
    labelZoom(c);
    return true;
  }
  if (k == "label zoom min" || k == "label zoom max") {
    if (D(c, false)) return true;
    if (apply) {
      const double width = strictNumber(c.value);
      k == "label zoom min" ? currentLabels().setLabelZoomMin(width)
                            : currentLabels().setLabelZoomMax(width);
    }
    return false;
  }
  if (k == "label count") {
    if (D(c, false)) return true;
    // A count above two thousand million means no limit: the cell stays empty.
    if (c.value.isNumeric() && c.value.kind() != Variant::Kind::Boolean &&
        c.value.toDouble() > kNoLabelLimit)
      c.text.clear();
    if (apply) {
      const int32_t count = strictLong(c.value);
      currentLabels().setLabelMax(count);
      if (count > kNoLabelLimit) c.text.clear();
    }
    return false;
  }
  if (k == "label offset") {
    if (D(c, false)) return true;
    if (apply) currentLabels().setOffset(strictLong(c.value));
    return false;
  }
  if (k == "label rotate") {
    if (D(c, false)) return true;
    if (c.grid.textMatrix(c.row, getcolnum("type")) != "Line") {
      if (apply) currentLabels().setParallel(false);
      D(c, c.show);
      return true;
    }
    if (apply) currentLabels().setParallel(c.value.toBool());
    return false;
  }
  if (k == "info" || k == "table path" || k == "group" || k == "user info" || k == "user eval")
    return false;
  if (k == "coordsys") return D0(s.gLayerKind > 1);
  known = false;
  return false;
}

void setCell(Cell& c) {
  c.col = getcolnum(c.colname);
  c.grid.setCol(c.col);
  if (c.grid.colWidth(c.col) == 0) return;  // a member of a collapsed column group
  c.row = c.grid.row();
  c.text = valueText(c.value);
  c.key = platform::lower(c.colname);

  bool known = false;
  bool stop = layerRule(c, known);
  if (!known) {
    if (!platform::App::isEarlierBuild()) known = layoutRule(c, stop);
    if (!known) writelog("unknown cell " + std::string(c.colname));
  }
  if (stop || !c.show) return;
  if (c.value.kind() == Variant::Kind::Boolean) {
    imageon(c.value.toBool());
    return;
  }
  if ((columnSlot(state.gColFlags, c.col) & kToggleFlag) != 0) return;
  if (!c.value.isNumeric() && !c.value.isString()) return;
  c.grid.setTextMatrix(c.row, c.col, c.text);
  const int32_t length = captionLength(c.text);
  int32_t& stored = columnSlot(state.gColWidths, c.col);
  if (length * kTwipsPerCaptionChar > stored) {
    stored = (length + 2) * kTwipsPerCaptionChar;
    c.grid.setColWidth(c.col, stored);
  }
}

}  // namespace

void setpropandcell(std::string_view colname, const Variant& value, bool showcell) {
  logAndLeave("Error from setpropandcell " + std::string(colname) + " ", [&] {
    Cell c{lyrGrid(), colname, {}, value, showcell, 0, 0, {}};
    setCell(c);
  });
}

}  // namespace tessaly
