// MIProps' layer display members: the eight on/off settings of a layer, its zoom range, table
// file, override style, table and layer type, predominant feature type and style clauses.
#include <string>

#include "core/codes.h"
#include "core/failure.h"
#include "core/shared_functions.h"
#include "core/state.h"
#include "model/mb_syntax.h"
#include "model/mi_props.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/text.h"

namespace tessaly {
namespace {

using namespace props;

// The object type taken for a layer whose first row has no object.
constexpr int32_t kNoObject = 99;

int16_t featureOfObject(int32_t objectType) {
  // MapInfo object type codes are grouped into feature kinds. For example, an ellipse counts as a
  // line, kNoObject gives unknown, and any code not listed gives mixed.
  switch (objectType) {
    case kObjTypeArc:
    case kObjTypeEllipse:
    case kObjTypeLine:
    case kObjTypePolyline:
      return kFeatureLine;
    case kObjTypePoint:
      return kFeatureSymbol;
    case kObjTypeRegion:
    case kObjTypeRectangle:
    case kObjTypeRoundedRectangle:
      return kFeatureRegion;
    case kObjTypeText:
      return kFeatureText;
    case kNoObject:
      return kFeatureUnknown;
    default:  // frame, multipoint, collection
      return kFeatureMixed;
  }
}

std::string layerAnswer(int32_t window, int code) {
  // The window is a parameter, so the same read serves both the edited window gMapWin and the
  // original window gOrigWin.
  return eval(layerInfo(window, currentlayer(), code));
}

bool layerFlag(int code) {
  return isTrue(layerAnswer(state.gMapWin, code));
}

// A Let of one on/off layer clause, e.g. " Selectable " and On or Off.
void letLayerClause(std::string_view clause, Flag value, std::string_view failurePrefix) {
  // For example, (" Nodes ", true) sends layerStatement() + " Nodes " + onOff(true).
  shown(failurePrefix, [&] { send(layerStatement() + std::string(clause) + onOff(value)); });
}

// The display mode of the current layer in a window, as a whole number.
int32_t displayMode(int32_t window) {
  return integerOf(layerAnswer(window, kLayerInfoDisplay));
}

}  // namespace

bool MIProps::visible() const {
  const double mode = number(layerAnswer(state.gMapWin, kLayerInfoDisplay));
  // Graphic, global and value display modes all count as visible; any other mode gives false.
  return mode == kDisplayGraphic || mode == kDisplayGlobal || mode == kDisplayValue;
}

void MIProps::letVisible(Flag value) {
  std::string word;
  // True always sends Graphic, which also drops a Global override style. False sends Off. An empty
  // Flag sends " Display " with no word.
  if (value) word = *value ? "Graphic" : "Off";
  shown("Visible: ", [&] { send(layerStatement() + " Display " + word); });
}

bool MIProps::selectable() const {
  return layerFlag(kLayerInfoSelectable);
}

void MIProps::letSelectable(Flag value) {
  letLayerClause(" Selectable ", value, "Selectable: ");
}

bool MIProps::showNodes() const {
  bool on = false;
  // Unlike selectable, autoLabel and editable, this read runs under leaveOnError, so a failure
  // gives false.
  leaveOnError("Error from get Shownodes ", [&] { on = layerFlag(kLayerInfoNodes); });
  return on;
}

void MIProps::letShownodes(Flag value) {
  letLayerClause(" Nodes ", value, "Shownodes: ");
}

bool MIProps::showLineDirection() const {
  bool on = false;
  leaveOnError("Error from get Showlinedirection ", [&] { on = layerFlag(kLayerInfoArrows); });
  return on;
}

void MIProps::letShowlinedirection(Flag value) {
  letLayerClause(" Arrows ", value, "Showlinedirection: ");
}

bool MIProps::showCentroids() const {
  bool on = false;
  leaveOnError("Error from get ShowCentroids ", [&] { on = layerFlag(kLayerInfoCentroids); });
  return on;
}

void MIProps::letShowCentroids(Flag value) {
  letLayerClause(" Centroids ", value, "ShowCentroids: ");
}

bool MIProps::autoLabel() const {
  return layerFlag(kLayerInfoAutoLabel);
}

void MIProps::letAutolabel(Flag value) {
  letLayerClause(" Label Auto ", value, "Autolabel: ");
}

bool MIProps::editable() const {
  return layerFlag(kLayerInfoEditable);
}

void MIProps::leteditable(Flag value) {
  letLayerClause(" Editable ", value, "Editable: ");
}

bool MIProps::zoomLayer() const {
  return layerFlag(kLayerInfoZoomLayered);
}

void MIProps::letZoomLayer(Flag value) {
  shown("Zoomlayer: ", [&] {
    // The range is read through the shared object, so it comes from `currentlayer`.
    const std::string min = S(sharedProps().zoomMin());
    const std::string max = S(sharedProps().zoomMax());
    // Both ends of the current range are sent again, followed by On or Off from value.
    send(layerStatement() + " Zoom (" + min + "," + max + ") " + onOff(value));
  });
}

double MIProps::zoomMin() const {
  return number(layerAnswer(state.gMapWin, kLayerInfoZoomMin));
}

double MIProps::zoomMax() const {
  return number(layerAnswer(state.gMapWin, kLayerInfoZoomMax));
}

// Setting one end of the range keeps the other end and the layer's zoom-layering state.
void MIProps::setZoomMin(double width) {
  shown("Zoommin: ", [&] {
    // The layer's present zoom-layering state is stored in gZoomLayerOnOff and sent again, so
    // changing an end does not switch zoom layering.
    state.gZoomLayerOnOff = sharedProps().zoomLayer() ? "On" : "Off";
    const std::string max = S(sharedProps().zoomMax());
    send(layerStatement() + " Zoom (" + S(width) + "," + max + ") " + state.gZoomLayerOnOff);
  });
}

void MIProps::setZoomMax(double width) {
  shown("Zoommax: ", [&] {
    state.gZoomLayerOnOff = sharedProps().zoomLayer() ? "On" : "Off";
    const std::string min = S(sharedProps().zoomMin());
    send(layerStatement() + " Zoom (" + min + "," + S(width) + ") " + state.gZoomLayerOnOff);
  });
}

std::string MIProps::fileSpec() const {
  // Layer 0 has no table file, so the result is an empty path.
  if (currentlayer() == 0) return {};
  // On an earlier build, the read runs without leaveOnError, so a failure is not caught here.
  if (platform::App::isEarlierBuild()) return layerAnswer(state.gMapWin, kLayerInfoPath);
  std::string path;
  leaveOnError("fielspec: ", [&] { path = layerAnswer(state.gMapWin, kLayerInfoPath); });
  return path;
}

bool MIProps::overrideStyle() const {
  bool on = false;
  leaveOnError("Error from get overridestyle prop ", [&] {
    const int32_t mode = displayMode(state.gMapWin);
    // Only the Global mode means an override style. Off, graphic and value modes give false
    // silently, and any other mode is logged.
    if (mode == kDisplayGlobal) {
      on = true;
    } else if (mode != kDisplayOff && mode != kDisplayGraphic && mode != kDisplayValue) {
      writelog("style type " + S(int64_t{mode}) + " not yet supported");
    }
  });
  return on;
}

bool MIProps::overridestyleOrig() {
  bool on = false;
  leaveOnError("Error from get overridestyle prop ", [&] {
    // This reads the original window, not the edited one.
    const int32_t mode = displayMode(state.gOrigWin);
    if (mode == kDisplayGlobal) {
      on = true;
    } else if (mode == kDisplayValue) {
      // A value display cannot be carried over: the edited window shows the layer's own styles.
      letOverridestyle(false);
    } else if (mode != kDisplayOff && mode != kDisplayGraphic) {
      writelog("style type " + S(int64_t{mode}) + " not yet supported");
    }
  });
  return on;
}

void MIProps::letOverridestyle(Flag value) {
  leaveOnError("overridestyle:", [&] {
    std::string clause;
    // True with no stored gOverrideStyle sends "Global ". True with a style sends "Global Global
    // <style>" after checking it. False sends Graphic. An empty Flag sends " Display " alone.
    if (value && *value) {
      const std::string style = state.gOverrideStyle.toString();
      if (style.empty()) {
        clause = "Global ";
      } else {
        if (!isStyleClause(style)) refuse("Not a style clause: " + style);
        clause = "Global Global " + style;
      }
    } else if (value) {
      clause = "Graphic";
    }
    send(layerStatement() + " Display " + clause);
  });
}

bool MIProps::QueryTab() const {
  bool query = false;
  // The table type is read through the shared object's "ttype".
  leaveOnError("get querytab:", [&] { query = propsGet("ttype").toInteger() == kTableTypeQuery; });
  return query;
}

int16_t MIProps::ttype(std::string_view tname) const {
  int16_t type = 0;
  leaveOnError("get table type:", [&] {
    // On an earlier build, tname is ignored. An empty name falls back to the shared object's table
    // name.
    std::string table(platform::App::isEarlierBuild() ? std::string_view{} : tname);
    if (table.empty()) table = sharedProps().name();
    // This reads TableInfo attribute 3 of that table.
    type = integerOf(eval("TableInfo(" + platform::mbQuote(table) + "," + S(int64_t{3}) + ")"));
  });
  return type;
}

int16_t MIProps::ltype() const {
  auto evaluate = [] {
    const int16_t type = integerOf(layerAnswer(state.gMapWin, kLayerInfoType));
    // Grid layers are reported as raster layers.
    return type == kLayerKindGrid ? kLayerKindRaster : type;
  };
  if (platform::App::isEarlierBuild()) return evaluate();
  const int32_t layer = currentlayer();
  // A layer number outside 0..gLayerCount, or no map window, gives kLayerKindThematic without any
  // Eval.
  if (layer < 0 || layer > state.gLayerCount || state.gMapWin <= 0) return kLayerKindThematic;
  int16_t type = 0;
  // On failure, the layer count and the error text are logged, and the result is 0.
  if (const auto error = failureOf([&] { type = evaluate(); })) {
    writelog("get layer type: " + S(int64_t{state.gLayerCount}) + " " + *error);
    return 0;
  }
  return type;
}

int16_t MIProps::PredominantFeatureType() const {
  int32_t code = 0;
  int16_t feature = kFeatureUnknown;
  const auto error = failureOf([&] {
    const std::string t = sharedProps().name();
    // A layer type above 1 is taken as regions without reading any object.
    if (propsGet("ltype").toInteger() > 1) {
      feature = kFeatureRegion;
      return;
    }
    // An empty table, or a first row with no object, ends up as kNoObject and so gives
    // kFeatureUnknown.
    if (propsGet("count").toLong() <= 0) {
      code = kNoObject;
    } else {
      // Only the first row's object decides the feature kind.
      send("Fetch first from " + t);
      if (eval(t + ".obj").empty()) {
        code = kNoObject;
      } else {
        code = longOf(eval("ObjectInfo(" + t + ".obj," + S(kObjInfoType) + ")"));
      }
    }
    feature = featureOfObject(code);
  });
  if (error) {
    // A first row without an object is no failure worth a line.
    if (!platform::istartsWith(*error, "objectinfo: could not fetch"))
      writelog("Error from predominantfeaturetype property, " + S(int64_t{code}) + " " + *error);
    return kFeatureUnknown;
  }
  return feature;
}

std::string MIProps::styleOf(int32_t window) const {
  std::string clause;
  int code = 0;
  const auto error = failureOf([&] {
    switch (propsGet("PredominantFeatureType").toInteger()) {
      case kFeatureRegion:
        code = kLayerInfoOverridePen;
        // For regions, the border pen is stored in gBorderPen first, and then the brush clause is
        // returned.
        state.gBorderPen = layerAnswer(window, code);
        code = kLayerInfoOverrideBrush;
        break;
      case kFeatureLine:
        code = kLayerInfoOverrideLine;
        break;
      case kFeatureSymbol:
        code = kLayerInfoOverrideSymbol;
        break;
      case kFeatureText:
        code = kLayerInfoOverrideFont;
        break;
      default:
        // Mixed or unknown features return an empty clause without logging anything.
        return;
    }
    clause = layerAnswer(window, code);
  });
  if (error) {
    // The code being read when the failure happened is appended to the log line.
    writelog("Error from style prop " + *error + S(int64_t{code}));
    return {};
  }
  return clause;
}

std::string MIProps::Style() const {
  return styleOf(state.gMapWin);
}

std::string MIProps::StyleOrig() const {
  // This is the same read as Style(), but against the original window gOrigWin.
  return styleOf(state.gOrigWin);
}

int32_t MIProps::type() const {
  // This always raises kMemberNotSupported.
  platform::raise(platform::err::kMemberNotSupported);
}

void MIProps::setStyle(const platform::mapx::StyleProps&) {
  platform::raise(platform::err::kMemberNotSupported);
}

std::shared_ptr<platform::mapx::StyleProps> MIProps::styleProps() const {
  platform::raise(platform::err::kMemberNotSupported);
}

std::shared_ptr<platform::mapx::LabelProps> MIProps::labelProps() const {
  platform::raise(platform::err::kMemberNotSupported);
}

}  // namespace tessaly
