// The map: its members, view arithmetic (zoom in the distance unit, centre and width in
// display units), repaints, window members of a control's map, and forced failures.
#include "standins/mapx/map.h"

#include <ogr_spatialref.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/controls/event_loop.h"
#include "platform/controls/map_control.h"
#include "platform/text.h"
#include "standins/mapx/features.h"

namespace standins::mapx {

using platform::Variant;
namespace px = platform::mapx;

namespace {

// Metres in a degree of longitude at the equator (WGS 84).
constexpr double kMetresPerDegree = 111319.49079327357;
// Pixels per twip at 96 dpi.
constexpr int kTwipsPerPixel = 15;

}  // namespace

double metresPerUnit(int32_t unit) {
  // Returns 0 for any unit not listed, which setMapUnit uses to reject it; a degree counts as the
  // equatorial length of a degree of longitude, and a survey foot is 1200/3937, about 0.3048006 m.
  switch (unit) {
    case px::kUnitMile:
      return 1609.344;
    case px::kUnitKilometer:
      return 1000;
    case px::kUnitInch:
      return 0.0254;
    case px::kUnitFoot:
      return 0.3048;
    case px::kUnitYard:
      return 0.9144;
    case px::kUnitMillimeter:
      return 0.001;
    case px::kUnitCentimeter:
      return 0.01;
    case px::kUnitMeter:
      return 1;
    case px::kUnitSurveyFoot:
      return 1200.0 / 3937.0;
    case px::kUnitNauticalMile:
      return 1852;
    case px::kUnitTwip:
      return 0.0254 / 1440;
    case px::kUnitPoint:
      return 0.0254 / 72;
    case px::kUnitPica:
      return 0.0254 / 6;
    case px::kUnitDegree:
      return kMetresPerDegree;
    case px::kUnitLink:
      return 0.201168;
    case px::kUnitChain:
      return 20.1168;
    case px::kUnitRod:
      return 5.0292;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------------------------
// Title

void TitleObject::setCaption(std::string_view caption) {
  caption_ = caption;
  recordSet(*this, "Caption", Variant(caption));
}

void TitleObject::setVisible(bool visible) {
  visible_ = visible;
  recordSet(*this, "Visible", Variant(visible));
}

namespace {

const Members<TitleObject>& titleMembers() {
  // Both Title members can be read and assigned; the table is built once, on first use.
  static const Members<TitleObject> table = [] {
    Members<TitleObject> m;
    m.property(
         "Caption", [](TitleObject& t, Args) { return Variant(t.caption()); },
         [](TitleObject& t, const Variant& v, Args) { t.setCaption(toText(v)); })
        .property(
            "Visible", [](TitleObject& t, Args) { return Variant(t.visible()); },
            [](TitleObject& t, const Variant& v, Args) { t.setVisible(toBool(v)); });
    return m;
  }();
  return table;
}

}  // namespace

Variant TitleObject::get(std::string_view member, Args args) {
  return titleMembers().get(*this, member, args);
}
void TitleObject::let(std::string_view member, const Variant& value, Args args) {
  titleMembers().let(*this, member, value, args);
}
Variant TitleObject::call(std::string_view method, Args args) {
  return titleMembers().call(*this, method, args);
}

// ---------------------------------------------------------------------------------------------
// Map

MapObject::MapObject(std::string name)
    : name_(std::move(name)),
      layers_(std::make_shared<LayersObject>(this)),
      datasets_(std::make_shared<DatasetsObject>(this)),
      title_(std::make_shared<TitleObject>(this)) {}

MapObject::~MapObject() {
  // The children may be held elsewhere through shared pointers, so each is detached from this map
  // before the map goes away.
  layers_->detach();
  datasets_->detach();
  title_->detach();
}

double MapObject::metresPerDisplayUnit() const {
  // Without a display coordinate system the map unit itself is the display unit, so viewWidth
  // equals the zoom.
  if (!displaySrs_) return metresPerUnit(mapUnit_);
  if (displaySrs_->IsGeographic()) {
    // Latitude is clamped to ±89° so the cosine never reaches zero; at centre latitude 60 a
    // display degree is 111319.49 × 0.5, about 55660 m.
    const double lat = std::clamp(centerY_, -89.0, 89.0) * std::numbers::pi / 180;
    return kMetresPerDegree * std::cos(lat);
  }
  const double m = displaySrs_->GetLinearUnits();
  // A non-positive linear unit from the projection is treated as metres.
  return m > 0 ? m : 1;
}

double MapObject::viewWidth() const {
  // Degrees over a geographic display need no conversion, so the latitude factor is bypassed;
  // otherwise, for example, zoom 10 in kilometres over a metre projection gives 10 × 1000 / 1 =
  // 10000.
  if (displaySrs_ && displaySrs_->IsGeographic() && mapUnit_ == px::kUnitDegree) return zoom_;
  return zoom_ * metresPerUnit(mapUnit_) / metresPerDisplayUnit();
}

double MapObject::zoomOfWidth(double width) const {
  // The inverse of viewWidth, so zoomOfWidth(viewWidth()) gives back the zoom.
  if (displaySrs_ && displaySrs_->IsGeographic() && mapUnit_ == px::kUnitDegree) return width;
  return width * metresPerDisplayUnit() / metresPerUnit(mapUnit_);
}

void MapObject::setZoom(double width) {
  // !(width > 0) also rejects NaN, and isfinite rejects infinity; setting viewSet_ stops the first
  // layer added from refitting the view.
  if (!(width > 0) || !std::isfinite(width)) fail(px::kErrorInvalidArgument);
  zoom_ = width;
  viewSet_ = true;
  recordSet(*this, "Zoom", Variant(width));
}

void MapObject::setCenterX(double x) {
  if (!std::isfinite(x)) fail(px::kErrorInvalidArgument);
  centerX_ = x;
  viewSet_ = true;
  recordSet(*this, "CenterX", Variant(x));
}

void MapObject::setCenterY(double y) {
  if (!std::isfinite(y)) fail(px::kErrorInvalidArgument);
  centerY_ = y;
  viewSet_ = true;
  recordSet(*this, "CenterY", Variant(y));
}

void MapObject::setMapUnit(int32_t unit) {
  if (metresPerUnit(unit) <= 0) fail(px::kErrorInvalidArgument);
  // Over a metre projection, a 10-kilometre zoom changed to miles keeps width 10000 and gets a new
  // zoom of 10000 / 1609.344, about 6.214; viewSet_ is left as it was.
  const double width = viewWidth();  // the view stays; the zoom is re-expressed
  mapUnit_ = unit;
  zoom_ = zoomOfWidth(width);
  recordSet(*this, "MapUnit", Variant(unit));
}

void MapObject::setAutoRedraw(bool on) {
  if (on) {
    // When turning on, the set is recorded before the flag changes and the repaint runs, so it
    // precedes anything the repaint's listener does; when turning off, the flag is cleared first.
    recordSet(*this, "AutoRedraw", Variant(true));
    autoRedraw_ = true;
    repaint();
  } else {
    autoRedraw_ = false;
    recordSet(*this, "AutoRedraw", Variant(false));
  }
}

void MapObject::refresh() {
  // Repaints at once, whatever AutoRedraw is.
  recordCall(*this, "Refresh", {}, Effect::Reads);
  repaint();
}

void MapObject::setCurrentTool(int32_t tool) {
  currentTool_ = tool;
  // Clears any drag in progress so it does not carry over to the new tool.
  drag_ = {};
  recordSet(*this, "CurrentTool", Variant(tool));
}

void MapObject::setGeoset(std::string_view geoset) {
  // An empty name skips reading but is still stored and recorded; a read that raises leaves
  // geoset_ and the transcript unchanged.
  if (!geoset.empty()) readGeoset(std::string(geoset));
  geoset_ = geoset;
  recordSet(*this, "Geoset", Variant(geoset));
}

std::shared_ptr<px::Rectangle> MapObject::bounds() const {
  const double w = viewWidth();
  // Height follows the pixel aspect: width 10 on a 400×300 view gives height 7.5, so the bounds
  // are the centre ±5 by ±3.75; max(1, …) guards a zero pixel width.
  const double h = w * pixelHeight() / std::max(1, pixelWidth());
  return std::make_shared<RectangleObject>(centerX_ - w / 2, centerY_ - h / 2, centerX_ + w / 2,
                                           centerY_ + h / 2);
}

void MapObject::zoomTo(const Extent& e) {
  centerX_ = (e.xMin + e.xMax) / 2;
  centerY_ = (e.yMin + e.yMax) / 2;
  const double aspect = static_cast<double>(pixelWidth()) / std::max(1, pixelHeight());
  // The width must fit both axes: a 10×2 extent in a 400×300 view needs max(10, 2 × 1.333) = 10,
  // and a 2×6 extent needs max(2, 8) = 8.
  const double width = std::max(e.xMax - e.xMin, (e.yMax - e.yMin) * aspect);
  // A zero-width result, as for a single point, recentres but keeps the zoom; nothing here sets
  // viewSet_ or records.
  if (width > 0) zoom_ = zoomOfWidth(width);
}

void MapObject::layerAdded(const LayerObject& layer, bool firstOfEmptyMap) {
  // Only the first layer of an empty list sets the display coordinate system; later layers change
  // neither it nor the view.
  if (!firstOfEmptyMap) return;
  displaySrs_ = layer.srs();
  const Extent e = layer.extent();
  // The view is fitted only if no Zoom, CenterX or CenterY was set earlier and the layer has an
  // extent.
  if (!viewSet_ && !e.empty) {
    zoomTo(e);
    viewSet_ = true;
  }
}

void MapObject::layerRemoved(const LayerObject& layer) {
  datasets_->removeBoundTo(&layer);
  // Drops the selection entries of this layer, and also any whose layer has already expired.
  std::erase_if(selection_, [&](const Selected& s) {
    const auto l = s.layer.lock();
    return !l || l.get() == &layer;
  });
}

// ---------------------------------------------------------------------------------------------
// Widget and repaints

void MapObject::setWidgetSize(int width, int height) {
  // Calling this at all marks the map as having a widget; both sizes are kept at least 1.
  widget_ = true;
  widgetWidth_ = std::max(1, width);
  widgetHeight_ = std::max(1, height);
}

int MapObject::pixelWidth() const {
  // A control's size, in twips, takes precedence over the widget size: 6000 twips wide gives 400
  // pixels.
  if (control_) return std::max(1, control_->width() / kTwipsPerPixel);
  return widgetWidth_;
}

int MapObject::pixelHeight() const {
  if (control_) return std::max(1, control_->height() / kTwipsPerPixel);
  return widgetHeight_;
}

void MapObject::changed() {
  // At most one repaint is posted at a time, so a run of changes collapses into one repaint.
  if (!hasWidget() || !autoRedraw_ || repaintPosted_) return;
  // The weak pointer lets the task skip a map destroyed before the loop runs it; it is empty when
  // no shared_ptr owns the map, and then nothing is posted.
  std::weak_ptr<platform::Object> self = weak_from_this();
  if (self.expired()) return;
  repaintPosted_ = true;
  platform::eventLoop().post("repaint " + name_, [self] {
    const auto object = self.lock();
    auto* map = dynamic_cast<MapObject*>(object.get());
    if (!map) return;
    // The flag is cleared before repainting so that changes made during the repaint can post
    // again, and AutoRedraw is checked again since it may have been turned off meanwhile.
    map->repaintPosted_ = false;
    if (map->autoRedraw_) map->repaint();
  });
}

void MapObject::repaint() {
  if (!hasWidget()) return;
  // Counts only repaints of a map that has a widget.
  ++repaints_;
  if (listener_) listener_();
}

// ---------------------------------------------------------------------------------------------
// Forced failures

void MapObject::forceFailure(std::string member, std::string argument, platform::Error error) {
  forced_.push_back({std::move(member), std::move(argument), std::move(error)});
}

void MapObject::forceFailureAfter(std::string member, std::string argument, int32_t passing,
                                  platform::Error error) {
  forced_.push_back({std::move(member), std::move(argument), std::move(error), passing});
}

void MapObject::checkForcedFailure(std::string_view member, std::string_view argument) const {
  // Entries are tried in order: the member must match without regard to case, and the entry's
  // argument must appear, case-insensitively, inside the actual one.
  for (const Forced& f : forced_) {
    if (!platform::iequals(f.member, member) ||
        platform::ifind(argument, f.argument) == std::string_view::npos)
      continue;
    // Counts down inside a const method, so passing must be mutable: with passing 2 the first two
    // matching calls go on and the third raises; entries are never removed, so every later match
    // raises too, and a counting entry lets later entries still match the same call.
    if (f.passing > 0) {
      --f.passing;
      continue;
    }
    throw f.error;
  }
}

// ---------------------------------------------------------------------------------------------
// Late binding

namespace {

platform::controls::MapControl& controlOf(MapObject& m) {
  // Window members exist only for a map hosted in a control; otherwise they raise
  // kMemberNotSupported.
  if (!m.control()) platform::raise(platform::err::kMemberNotSupported);
  return *m.control();
}

}  // namespace

const Members<MapObject>& MapObject::members() {
  static const Members<MapObject> table = [] {
    Members<MapObject> m;
    // Layers, Datasets, Title and Bounds have no setter, and Bounds builds a new rectangle on each
    // read.
    m.property("Layers", [](MapObject& map, Args) { return objectValue(map.layers()); })
        .property("Datasets", [](MapObject& map, Args) { return objectValue(map.datasets()); })
        .property(
            "AutoRedraw", [](MapObject& map, Args) { return Variant(map.autoRedraw()); },
            [](MapObject& map, const Variant& v, Args) { map.setAutoRedraw(toBool(v)); })
        .method("Refresh",
                [](MapObject& map, Args) {
                  map.refresh();
                  return Variant();
                })
        .property(
            "Zoom", [](MapObject& map, Args) { return Variant(map.zoom()); },
            [](MapObject& map, const Variant& v, Args) { map.setZoom(toDouble(v)); })
        .property(
            "CenterX", [](MapObject& map, Args) { return Variant(map.centerX()); },
            [](MapObject& map, const Variant& v, Args) { map.setCenterX(toDouble(v)); })
        .property(
            "CenterY", [](MapObject& map, Args) { return Variant(map.centerY()); },
            [](MapObject& map, const Variant& v, Args) { map.setCenterY(toDouble(v)); })
        .property(
            "MapUnit", [](MapObject& map, Args) { return Variant(map.mapUnit()); },
            [](MapObject& map, const Variant& v, Args) { map.setMapUnit(toLong(v)); })
        .property(
            "CurrentTool", [](MapObject& map, Args) { return Variant(map.currentTool()); },
            [](MapObject& map, const Variant& v, Args) { map.setCurrentTool(toLong(v)); })
        .property(
            "Geoset", [](MapObject& map, Args) { return Variant(map.geoset()); },
            [](MapObject& map, const Variant& v, Args) { map.setGeoset(toText(v)); })
        .property("Title", [](MapObject& map, Args) { return objectValue(map.title()); })
        .property("Bounds", [](MapObject& map, Args) { return objectValue(map.bounds()); })
        .property(
            "Visible", [](MapObject& map, Args) { return Variant(controlOf(map).visible()); },
            [](MapObject& map, const Variant& v, Args) { controlOf(map).setVisible(toBool(v)); })
        .property(
            "Enabled", [](MapObject& map, Args) { return Variant(controlOf(map).enabled()); },
            [](MapObject& map, const Variant& v, Args) { controlOf(map).setEnabled(toBool(v)); })
        .property(
            "Left", [](MapObject& map, Args) { return Variant(controlOf(map).left()); },
            [](MapObject& map, const Variant& v, Args) { controlOf(map).setLeft(toLong(v)); })
        .property(
            "Top", [](MapObject& map, Args) { return Variant(controlOf(map).top()); },
            [](MapObject& map, const Variant& v, Args) { controlOf(map).setTop(toLong(v)); })
        .property(
            "Width", [](MapObject& map, Args) { return Variant(controlOf(map).width()); },
            [](MapObject& map, const Variant& v, Args) { controlOf(map).setWidth(toLong(v)); })
        .property(
            "Height", [](MapObject& map, Args) { return Variant(controlOf(map).height()); },
            [](MapObject& map, const Variant& v, Args) { controlOf(map).setHeight(toLong(v)); })
        .property("hWnd", [](MapObject& map, Args) {
          return Variant(static_cast<int32_t>(controlOf(map).hWnd()));
        });
    return m;
  }();
  return table;
}

Variant MapObject::get(std::string_view member, Args args) {
  return members().get(*this, member, args);
}
void MapObject::let(std::string_view member, const Variant& value, Args args) {
  members().let(*this, member, value, args);
}
Variant MapObject::call(std::string_view method, Args args) {
  return members().call(*this, method, args);
}

}  // namespace standins::mapx
