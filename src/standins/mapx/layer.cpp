// Layer, LabelProperties and a layer's view of its datasets.
#include "standins/mapx/layer.h"

#include <ogr_geometry.h>

#include <array>

#include "standins/mapx/layers.h"
#include "standins/mapx/map.h"

namespace standins::mapx {

using platform::Variant;
namespace px = platform::mapx;

namespace {

// An object argument as the transcript names it: a part of a map by its path.
std::string objectText(const platform::Object& o) {
  // A part of a map is named by its site path; any other object by its class name.
  if (const auto* site = dynamic_cast<const Site*>(&o)) return site->sitePath();
  return o.className();
}

std::shared_ptr<px::StyleProps> styleArg(const Variant& v) {
  // Anything that is not a StyleProps object raises invalid argument.
  auto style = std::dynamic_pointer_cast<px::StyleProps>(toObjectArg(v));
  if (!style) fail(px::kErrorInvalidArgument);
  return style;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// LabelProperties

LabelObject::LabelObject(const LayerObject* layer)
    : layer_(layer), style_(std::make_shared<StyleObject>(this, "Style")) {}

// Stops the style from reaching this label once the label is gone.
LabelObject::~LabelObject() {
  style_->detach();
}

std::string LabelObject::sitePath() const {
  // A label without a layer has the bare path.
  return layer_ ? layer_->sitePath() + ".LabelProperties" : "LabelProperties";
}

MapObject* LabelObject::siteMap() const {
  return layer_ ? layer_->siteMap() : nullptr;
}

// The order matters. The forced-failure check runs first, so a failing set leaves the field
// unchanged and records nothing; the value is recorded only after it is stored.
template <class V>
void LabelObject::put(V& field, V value, std::string_view member) {
  if (MapObject* map = siteMap()) map->checkForcedFailure(member, sitePath());
  field = value;
  recordSet(*this, member, Variant(value));
}

void LabelObject::setVisible(bool v) {
  put(visible_, v, "Visible");
}
void LabelObject::setDuplicate(bool v) {
  put(duplicate_, v, "Duplicate");
}
void LabelObject::setOverlap(bool v) {
  put(overlap_, v, "Overlap");
}
void LabelObject::setLabelMax(int32_t v) {
  put(labelMax_, v, "LabelMax");
}
void LabelObject::setLabelZoom(bool v) {
  put(labelZoom_, v, "LabelZoom");
}
void LabelObject::setLabelZoomMin(double v) {
  put(labelZoomMin_, v, "LabelZoomMin");
}
void LabelObject::setLabelZoomMax(double v) {
  put(labelZoomMax_, v, "LabelZoomMax");
}
void LabelObject::setLineType(int32_t v) {
  put(lineType_, v, "LineType");
}
void LabelObject::setOffset(int32_t v) {
  put(offset_, v, "Offset");
}
void LabelObject::setParallel(bool v) {
  put(parallel_, v, "Parallel");
}
void LabelObject::setPartialSegments(bool v) {
  put(partialSegments_, v, "PartialSegments");
}
void LabelObject::setPosition(int32_t v) {
  put(position_, v, "Position");
}

// Copies the argument's values into the label's own style, so later changes to the argument do not
// reach the label. The transcript names the argument by its path.
void LabelObject::setStyle(const px::StyleProps& style) {
  style_->assign(valuesOf(style));
  recordSetText(*this, "Style", objectText(style));
}

void LabelObject::setDataset(std::shared_ptr<px::Dataset> dataset) {
  // Nothing clears both the dataset and the field.
  if (!dataset) {
    dataset_ = nullptr;
    field_ = nullptr;
    recordSetText(*this, "Dataset", "Nothing");
    return;
  }
  auto own = std::dynamic_pointer_cast<DatasetObject>(dataset);
  // Only a DatasetObject bound to this label's own layer is accepted.
  if (!own || !layer_ || !own->boundTo(layer_)) fail(px::kErrorDatasetNotBound);
  // The field stays when the new dataset has one of its name.
  if (own != dataset_ && field_) field_ = own->ownFields()->find(field_->name());
  dataset_ = std::move(own);
  recordSetText(*this, "Dataset", "\"" + dataset_->name() + "\"");
}

void LabelObject::setDataField(std::shared_ptr<px::Field> field) {
  if (!field) {
    field_ = nullptr;
    recordSetText(*this, "DataField", "Nothing");
    return;
  }
  auto own = std::dynamic_pointer_cast<FieldObject>(field);
  // The field must come from the current dataset, so the Dataset must be set before the DataField.
  if (!own || !dataset_ || own->dataset() != dataset_.get()) fail(px::kErrorFieldNotFound);
  field_ = std::move(own);
  recordSetText(*this, "DataField", "\"" + field_->name() + "\"");
}

// Expands to a property whose getter wraps the value in a Variant and whose setter converts the
// Variant with conv.
#define LABEL_VALUE(Name, get, set, conv)                          \
  property(                                                        \
      Name, [](LabelObject& l, Args) { return Variant(l.get()); }, \
      [](LabelObject& l, const Variant& v, Args) { l.set(conv(v)); })

const Members<LabelObject>& LabelObject::members() {
  // Built once, on the first call, and shared by every label.
  static const Members<LabelObject> table = [] {
    Members<LabelObject> m;
    m.LABEL_VALUE("Visible", visible, setVisible, toBool)
        .LABEL_VALUE("Duplicate", duplicate, setDuplicate, toBool)
        .LABEL_VALUE("Overlap", overlap, setOverlap, toBool)
        .LABEL_VALUE("LabelMax", labelMax, setLabelMax, toLong)
        .LABEL_VALUE("LabelZoom", labelZoom, setLabelZoom, toBool)
        .LABEL_VALUE("LabelZoomMin", labelZoomMin, setLabelZoomMin, toDouble)
        .LABEL_VALUE("LabelZoomMax", labelZoomMax, setLabelZoomMax, toDouble)
        .LABEL_VALUE("LineType", lineType, setLineType, toLong)
        .LABEL_VALUE("Offset", offset, setOffset, toLong)
        .LABEL_VALUE("Parallel", parallel, setParallel, toBool)
        .LABEL_VALUE("PartialSegments", partialSegments, setPartialSegments, toBool)
        .LABEL_VALUE("Position", position, setPosition, toLong)
        .property(
            "Style", [](LabelObject& l, Args) { return objectValue(l.ownStyle()); },
            [](LabelObject& l, const Variant& v, Args) { l.setStyle(*styleArg(v)); })
        .property(
            "Dataset", [](LabelObject& l, Args) { return objectValue(l.dataset()); },
            [](LabelObject& l, const Variant& v, Args) {
              const platform::ObjectRef o = toObjectArg(v);
              auto dataset = std::dynamic_pointer_cast<px::Dataset>(o);
              // Nothing clears the dataset; an object of any other type raises.
              if (o && !dataset) fail(px::kErrorDatasetNotBound);
              l.setDataset(dataset);
            })
        .property(
            "DataField", [](LabelObject& l, Args) { return objectValue(l.dataField()); },
            [](LabelObject& l, const Variant& v, Args) {
              const platform::ObjectRef o = toObjectArg(v);
              auto field = std::dynamic_pointer_cast<px::Field>(o);
              if (o && !field) fail(px::kErrorFieldNotFound);
              l.setDataField(field);
            });
    return m;
  }();
  return table;
}

#undef LABEL_VALUE

Variant LabelObject::get(std::string_view member, Args args) {
  return members().get(*this, member, args);
}
void LabelObject::let(std::string_view member, const Variant& value, Args args) {
  members().let(*this, member, value, args);
}
Variant LabelObject::call(std::string_view method, Args args) {
  return members().call(*this, method, args);
}

// ---------------------------------------------------------------------------------------------
// Layer.Datasets

std::vector<std::shared_ptr<DatasetObject>> LayerDatasetsObject::list() const {
  // Recomputed on every call from the map's datasets; a layer with no map has none.
  MapObject* map = layer_ ? layer_->siteMap() : nullptr;
  if (!map) return {};
  return map->ownDatasets()->boundTo(layer_);
}

int32_t LayerDatasetsObject::count() const {
  return static_cast<int32_t>(list().size());
}

std::shared_ptr<px::Dataset> LayerDatasetsObject::item(int32_t index) const {
  const auto all = list();
  // 1-based: an index of 0, or above the count, raises.
  if (index < 1 || index > static_cast<int32_t>(all.size())) fail(px::kErrorInvalidIndex);
  return all[index - 1];
}

namespace {

const Members<LayerDatasetsObject>& layerDatasetsMembers() {
  static const Members<LayerDatasetsObject> table = [] {
    Members<LayerDatasetsObject> m;
    m.property("Count", [](LayerDatasetsObject& d, Args) { return Variant(d.count()); })
        .property("Item", [](LayerDatasetsObject& d,
                             Args a) { return objectValue(d.item(toLong(required(a, 0)))); })
        .defaultMember("Item");
    return m;
  }();
  return table;
}

}  // namespace

Variant LayerDatasetsObject::get(std::string_view member, Args args) {
  return layerDatasetsMembers().get(*this, member, args);
}
Variant LayerDatasetsObject::call(std::string_view method, Args args) {
  return layerDatasetsMembers().call(*this, method, args);
}

// ---------------------------------------------------------------------------------------------
// Layer

namespace {

// The style of the first feature of the most frequent type (the lowest code on a tie).
StyleValues initialStyle(const std::vector<std::shared_ptr<FeatureObject>>& features,
                         int32_t predominant) {
  // The first feature of that type supplies the style; with no match the default StyleValues are
  // used.
  for (const auto& f : features)
    if (f->type() == predominant) return f->styleValues();
  return {};
}

}  // namespace

LayerObject::LayerObject(LayerSource source)
    : name_(std::move(source.name)),
      type_(source.type),
      fileSpec_(std::move(source.fileSpec)),
      labels_(std::make_shared<LabelObject>(this)),
      coordSys_(std::make_shared<CoordSysObject>(coordSysCodes(source.srs.get()))),
      datasets_(std::make_shared<LayerDatasetsObject>(this)),
      raster_(std::move(source.raster)) {
  // The rows must be in place before the style below is chosen, because initialStyle and
  // predominantFeatureType read drawn_.
  auto table = std::make_shared<FeaturesObject>(this, source.columns, source.srs);
  for (auto& f : source.features) table->append(std::move(f));
  drawn_ = table;
  // When features are hidden, AllFeatures is an empty table with the same columns and SRS, while
  // drawing still uses the loaded rows.
  features_ = source.featuresHidden
                  ? std::make_shared<FeaturesObject>(this, source.columns, source.srs)
                  : table;
  style_ = std::make_shared<StyleObject>(this, "Style",
                                         initialStyle(drawn_->rows(), predominantFeatureType()));
}

LayerObject::~LayerObject() {
  // Detaches every child so that any still held elsewhere stops reaching this layer.
  style_->detach();
  labels_->detach();
  features_->detach();
  drawn_->detach();
  datasets_->detach();
}

bool LayerObject::isImageLayer() const {
  return type_ == px::kLayerTypeRaster || type_ == px::kLayerTypeGrid;
}

std::string LayerObject::sitePath() const {
  // A layer in a list reads as the list's path plus its position and name, for example (2
  // "States").
  if (!list_) return "Layer(\"" + name_ + "\")";
  return list_->sitePath() + "(" + std::to_string(list_->positionOf(this)) + " \"" + name_ + "\")";
}

MapObject* LayerObject::siteMap() const {
  return list_ ? list_->siteMap() : nullptr;
}

template <class V>
void LayerObject::put(V& field, V value, std::string_view member) {
  if (MapObject* map = siteMap()) map->checkForcedFailure(member, sitePath());
  field = value;
  recordSet(*this, member, Variant(value));
}

void LayerObject::setVisible(bool v) {
  put(visible_, v, "Visible");
}
void LayerObject::setSelectable(bool v) {
  put(selectable_, v, "Selectable");
}
void LayerObject::setEditable(bool v) {
  put(editable_, v, "Editable");
}
void LayerObject::setShowNodes(bool v) {
  put(showNodes_, v, "ShowNodes");
}
void LayerObject::setShowLineDirection(bool v) {
  put(showLineDirection_, v, "ShowLineDirection");
}
void LayerObject::setShowCentroids(bool v) {
  put(showCentroids_, v, "ShowCentroids");
}
void LayerObject::setAutoLabel(bool v) {
  put(autoLabel_, v, "AutoLabel");
}
void LayerObject::setZoomLayer(bool v) {
  put(zoomLayer_, v, "ZoomLayer");
}
void LayerObject::setZoomMin(double v) {
  put(zoomMin_, v, "ZoomMin");
}
void LayerObject::setZoomMax(double v) {
  put(zoomMax_, v, "ZoomMax");
}
void LayerObject::setOverrideStyle(bool v) {
  put(overrideStyle_, v, "OverrideStyle");
}

void LayerObject::setStyle(const px::StyleProps& style) {
  style_->assign(valuesOf(style));
  recordSetText(*this, "Style", objectText(style));
}

int32_t LayerObject::predominantFeatureType() const {
  // Raster and grid layers report the unknown type and have no features counted.
  if (isImageLayer()) return px::kFeatureTypeUnknown;
  std::array<int32_t, 7> counts{};
  for (const auto& f : drawn_->rows())
    if (f->type() >= 0 && f->type() < 7) ++counts[f->type()];
  int32_t best = px::kFeatureTypeNull;
  for (int32_t t = 0; t < 7; ++t)
    if (counts[t] > 0 && (best == px::kFeatureTypeNull || counts[t] > counts[best])) best = t;
  return best;
}

Extent LayerObject::extent() const {
  Extent e;
  // The raster's bounds count together with every feature's envelope.
  if (raster_) e.add(raster_->xMin, raster_->yMin, raster_->xMax, raster_->yMax);
  for (const auto& f : drawn_->rows()) {
    const OGRGeometry* g = f->geometry();
    // Features with no geometry or an empty one add nothing.
    if (!g || g->IsEmpty()) continue;
    OGREnvelope env;
    g->getEnvelope(&env);
    e.add(env.MinX, env.MinY, env.MaxX, env.MaxY);
  }
  return e;
}

std::shared_ptr<px::Rectangle> LayerObject::bounds() const {
  // The forced-failure check runs before anything is computed. Each call returns a new rectangle,
  // so changing it does not move the layer.
  if (MapObject* map = siteMap()) map->checkForcedFailure("Bounds", sitePath());
  const Extent e = extent();
  return std::make_shared<RectangleObject>(e.xMin, e.yMin, e.xMax, e.yMax);
}

#define LAYER_VALUE(Name, get, set, conv)                          \
  property(                                                        \
      Name, [](LayerObject& l, Args) { return Variant(l.get()); }, \
      [](LayerObject& l, const Variant& v, Args) { l.set(conv(v)); })

const Members<LayerObject>& LayerObject::members() {
  static const Members<LayerObject> table = [] {
    Members<LayerObject> m;
    // Name, Type and FileSpec have getters only, so they cannot be assigned.
    m.property("Name", [](LayerObject& l, Args) { return Variant(l.name()); })
        .property("Type", [](LayerObject& l, Args) { return Variant(l.type()); })
        .property("FileSpec", [](LayerObject& l, Args) { return Variant(l.fileSpec()); })
        .LAYER_VALUE("Visible", visible, setVisible, toBool)
        .LAYER_VALUE("Selectable", selectable, setSelectable, toBool)
        .LAYER_VALUE("Editable", editable, setEditable, toBool)
        .LAYER_VALUE("ShowNodes", showNodes, setShowNodes, toBool)
        .LAYER_VALUE("ShowLineDirection", showLineDirection, setShowLineDirection, toBool)
        .LAYER_VALUE("ShowCentroids", showCentroids, setShowCentroids, toBool)
        .LAYER_VALUE("AutoLabel", autoLabel, setAutoLabel, toBool)
        .LAYER_VALUE("ZoomLayer", zoomLayer, setZoomLayer, toBool)
        .LAYER_VALUE("ZoomMin", zoomMin, setZoomMin, toDouble)
        .LAYER_VALUE("ZoomMax", zoomMax, setZoomMax, toDouble)
        .LAYER_VALUE("OverrideStyle", overrideStyle, setOverrideStyle, toBool)
        .property(
            "Style", [](LayerObject& l, Args) { return objectValue(l.ownStyle()); },
            [](LayerObject& l, const Variant& v, Args) { l.setStyle(*styleArg(v)); })
        .property("LabelProperties",
                  [](LayerObject& l, Args) { return objectValue(l.ownLabels()); })
        .property("Datasets", [](LayerObject& l, Args) { return objectValue(l.datasets()); })
        .property("AllFeatures", [](LayerObject& l, Args) { return objectValue(l.allFeatures()); })
        .property("CoordSys", [](LayerObject& l, Args) { return objectValue(l.coordSys()); })
        .property("PredominantFeatureType",
                  [](LayerObject& l, Args) { return Variant(l.predominantFeatureType()); })
        .property("Bounds", [](LayerObject& l, Args) { return objectValue(l.bounds()); });
    return m;
  }();
  return table;
}

#undef LAYER_VALUE

Variant LayerObject::get(std::string_view member, Args args) {
  return members().get(*this, member, args);
}
void LayerObject::let(std::string_view member, const Variant& value, Args args) {
  members().let(*this, member, value, args);
}
Variant LayerObject::call(std::string_view method, Args args) {
  return members().call(*this, method, args);
}

}  // namespace standins::mapx
