// A MapX layer: its display members, its Style and LabelProperties (live parts), its table
// (AllFeatures with columns and coordinate system, or a raster image), and its view of the
// map's datasets bound to it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/mapx.h"
#include "standins/mapx/datasets.h"
#include "standins/mapx/features.h"
#include "standins/mapx/members.h"
#include "standins/mapx/style.h"
#include "standins/mapx/transcript.h"

namespace standins::mapx {

class LayerObject;
class LayersObject;

// Layer.LabelProperties.
class LabelObject final : public platform::mapx::LabelProperties, public Site {
 public:
  // Takes a non-owning pointer to the layer whose labels these are; that layer holds this object
  // through its labels_ shared pointer.
  explicit LabelObject(const LayerObject* layer);
  ~LabelObject() override;

  std::string className() const override { return "LabelProperties"; }
  platform::Variant get(std::string_view member, Args args) override;
  void let(std::string_view member, const platform::Variant& value, Args args) override;
  platform::Variant call(std::string_view method, Args args) override;

  bool visible() const override { return visible_; }
  void setVisible(bool visible) override;
  void setStyle(const platform::mapx::StyleProps& style) override;
  bool duplicate() const override { return duplicate_; }
  void setDuplicate(bool duplicate) override;
  bool overlap() const override { return overlap_; }
  void setOverlap(bool overlap) override;
  int32_t labelMax() const override { return labelMax_; }
  void setLabelMax(int32_t labelMax) override;
  bool labelZoom() const override { return labelZoom_; }
  void setLabelZoom(bool labelZoom) override;
  double labelZoomMin() const override { return labelZoomMin_; }
  void setLabelZoomMin(double width) override;
  double labelZoomMax() const override { return labelZoomMax_; }
  void setLabelZoomMax(double width) override;
  int32_t lineType() const override { return lineType_; }
  void setLineType(int32_t lineType) override;
  int32_t offset() const override { return offset_; }
  void setOffset(int32_t points) override;
  bool parallel() const override { return parallel_; }
  void setParallel(bool parallel) override;
  bool partialSegments() const override { return partialSegments_; }
  void setPartialSegments(bool partialSegments) override;
  int32_t position() const override { return position_; }
  void setPosition(int32_t position) override;
  // Hands out the stored DatasetObject through the platform's Dataset interface, which needs
  // DatasetObject to derive from platform::mapx::Dataset; ownDataset returns the same object
  // without the upcast.
  std::shared_ptr<platform::mapx::Dataset> dataset() const override { return dataset_; }
  void setDataset(std::shared_ptr<platform::mapx::Dataset> dataset) override;
  std::shared_ptr<platform::mapx::Field> dataField() const override { return field_; }
  void setDataField(std::shared_ptr<platform::mapx::Field> field) override;

  // The own* accessors return the same objects that labelStyle, dataset and dataField expose, but
  // keep their concrete types.
  std::shared_ptr<StyleObject> ownStyle() const { return style_; }
  std::shared_ptr<DatasetObject> ownDataset() const { return dataset_; }
  std::shared_ptr<FieldObject> ownField() const { return field_; }

  std::string sitePath() const override;
  MapObject* siteMap() const override;
  // Sets the back-pointer to null, so any code that reads layer_ has to allow for a detached
  // object.
  void detach() { layer_ = nullptr; }

 protected:
  // Gives the platform base class the same StyleObject that ownStyle returns, typed as its Style
  // interface.
  std::shared_ptr<platform::mapx::Style> labelStyle() const override { return style_; }

 private:
  static const Members<LabelObject>& members();
  // One template serves the bool, int32_t and double setters alike; it takes the field itself by
  // reference, the new value and the member's name.
  template <class V>
  void put(V& field, V value, std::string_view member);

  // Non-owning; null after detach.
  const LayerObject* layer_;
  std::shared_ptr<StyleObject> style_;
  bool visible_ = true;
  bool duplicate_ = false;
  bool overlap_ = false;
  // 2147483647 is the largest int32_t, the top of labelMax's range.
  int32_t labelMax_ = 2147483647;
  bool labelZoom_ = false;
  double labelZoomMin_ = 0;
  double labelZoomMax_ = 0;
  int32_t lineType_ = platform::mapx::kLabelLineNone;
  int32_t offset_ = 2;
  bool parallel_ = false;
  bool partialSegments_ = false;
  int32_t position_ = platform::mapx::kLabelCenter;
  // Stored with concrete types, while dataset() and dataField() expose them through the platform
  // interfaces; both start empty.
  std::shared_ptr<DatasetObject> dataset_;
  std::shared_ptr<FieldObject> field_;
};

// Layer.Datasets: the map's datasets bound to the layer, read-only.
class LayerDatasetsObject final : public platform::mapx::LayerDatasets {
 public:
  // Holds only a non-owning pointer to the layer and no list of its own, so what it reports
  // depends on that layer at the time of each call; detach nulls the pointer.
  explicit LayerDatasetsObject(const LayerObject* layer) : layer_(layer) {}
  std::string className() const override { return "Datasets"; }
  // Overrides get and call but not let, in keeping with a read-only collection.
  platform::Variant get(std::string_view member, Args args) override;
  platform::Variant call(std::string_view method, Args args) override;
  int32_t count() const override;
  std::shared_ptr<platform::mapx::Dataset> item(int32_t index) const override;
  void detach() { layer_ = nullptr; }

 private:
  // Returns a new vector by value on each call, so a caller's copy does not follow later changes
  // to the map's datasets.
  std::vector<std::shared_ptr<DatasetObject>> list() const;
  const LayerObject* layer_;
};

// What a new layer is made of.
struct LayerSource {
  std::string name;
  // Defaults to a normal layer; fileSource overwrites it with the type it is given.
  int32_t type = platform::mapx::kLayerTypeNormal;
  // A full path for file layers and a temporary path for in-memory ones; addUserDrawLayer leaves
  // it empty.
  std::string fileSpec;
  std::vector<Column> columns;
  std::vector<std::shared_ptr<FeatureObject>> features;
  // May be null: temporary and user-draw sources take the map's display coordinate system, which
  // is null when there is no map.
  Srs srs;
  // The pointee is const and shared, so the layer can keep the same image without the image itself
  // being copied.
  std::shared_ptr<const RasterImage> raster;
  // A seamless table's sheets are drawn but not listed in AllFeatures.
  bool featuresHidden = false;
};

class LayerObject final : public platform::mapx::Layer, public Site {
 public:
  // Takes the source by value; LayersObject::insert moves its source in, so the columns, features
  // and image pointer are moved rather than copied.
  explicit LayerObject(LayerSource source);
  ~LayerObject() override;

  std::string className() const override { return "Layer"; }
  platform::Variant get(std::string_view member, Args args) override;
  void let(std::string_view member, const platform::Variant& value, Args args) override;
  platform::Variant call(std::string_view method, Args args) override;

  // --- LayerProps ---
  std::string name() const override { return name_; }
  int32_t type() const override { return type_; }
  std::string fileSpec() const override { return fileSpec_; }
  bool visible() const override { return visible_; }
  void setVisible(bool visible) override;
  bool selectable() const override { return selectable_; }
  void setSelectable(bool selectable) override;
  bool editable() const override { return editable_; }
  void setEditable(bool editable) override;
  bool showNodes() const override { return showNodes_; }
  void setShowNodes(bool show) override;
  bool showLineDirection() const override { return showLineDirection_; }
  void setShowLineDirection(bool show) override;
  bool showCentroids() const override { return showCentroids_; }
  void setShowCentroids(bool show) override;
  bool autoLabel() const override { return autoLabel_; }
  void setAutoLabel(bool autoLabel) override;
  bool zoomLayer() const override { return zoomLayer_; }
  void setZoomLayer(bool zoomLayer) override;
  double zoomMin() const override { return zoomMin_; }
  void setZoomMin(double width) override;
  double zoomMax() const override { return zoomMax_; }
  void setZoomMax(double width) override;
  bool overrideStyle() const override { return overrideStyle_; }
  void setOverrideStyle(bool overrideStyle) override;
  void setStyle(const platform::mapx::StyleProps& style) override;

  // --- Layer ---
  std::shared_ptr<platform::mapx::LayerDatasets> datasets() const override { return datasets_; }
  std::shared_ptr<platform::mapx::Features> allFeatures() const override { return features_; }
  std::shared_ptr<platform::mapx::CoordSys> coordSys() const override { return coordSys_; }
  int32_t predominantFeatureType() const override;
  std::shared_ptr<platform::mapx::Rectangle> bounds() const override;

  // --- the stand-in's own ---
  std::shared_ptr<StyleObject> ownStyle() const { return style_; }
  std::shared_ptr<LabelObject> ownLabels() const { return labels_; }
  std::shared_ptr<FeaturesObject> table() const { return features_; }
  // Reads the coordinate system from the table, so features_ must be set whenever this is called;
  // the map adopts it as its display system when this is the first layer of an empty list.
  const Srs& srs() const { return features_->srs(); }
  // Returned by reference, so reading it leaves the shared count untouched.
  const std::shared_ptr<const RasterImage>& raster() const { return raster_; }
  // The features drawn: AllFeatures, or a seamless table's sheets.
  std::shared_ptr<FeaturesObject> drawn() const { return drawn_; }
  // The layer's extent in its own coordinates; empty without features or image.
  Extent extent() const;
  // Raster and grid layers (types 2 and 4): no features listed, no labels.
  bool isImageLayer() const;

  // LayersObject::insert sets this to itself, and removeAt and the list's destructor set it back
  // to null, so a layer still held elsewhere after removal sees no list.
  void setList(const LayersObject* list) { list_ = list; }
  const LayersObject* list() const { return list_; }
  std::string sitePath() const override;
  MapObject* siteMap() const override;

 protected:
  // Both hooks hand the platform base the same objects that ownStyle and ownLabels return, typed
  // as the platform interfaces.
  std::shared_ptr<platform::mapx::Style> layerStyle() const override { return style_; }
  std::shared_ptr<platform::mapx::LabelProperties> layerLabelProperties() const override {
    return labels_;
  }

 private:
  static const Members<LayerObject>& members();
  template <class V>
  void put(V& field, V value, std::string_view member);

  const LayersObject* list_ = nullptr;
  std::string name_;
  int32_t type_;
  std::string fileSpec_;
  bool visible_ = true;
  bool selectable_ = true;
  bool editable_ = false;
  bool showNodes_ = false;
  bool showLineDirection_ = false;
  bool showCentroids_ = false;
  bool autoLabel_ = false;
  bool zoomLayer_ = false;
  double zoomMin_ = 0;
  double zoomMax_ = 0;
  bool overrideStyle_ = false;
  std::shared_ptr<StyleObject> style_;
  std::shared_ptr<LabelObject> labels_;
  std::shared_ptr<FeaturesObject> features_;
  std::shared_ptr<FeaturesObject> drawn_;
  std::shared_ptr<CoordSysObject> coordSys_;
  std::shared_ptr<LayerDatasetsObject> datasets_;
  std::shared_ptr<const RasterImage> raster_;
};

}  // namespace standins::mapx
