// A map's layer list (Map.Layers) and the recipe for a new layer (LayerInfo). Positions are
// 1-based from the top and change at once after Add, Move and Remove.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/mapx.h"
#include "standins/mapx/layer.h"
#include "standins/mapx/members.h"
#include "standins/mapx/transcript.h"

namespace standins::mapx {

class LayerInfoObject final : public platform::mapx::LayerInfo, public Site {
 public:
  std::string className() const override { return "LayerInfo"; }
  platform::Variant get(std::string_view member, Args args) override;
  void let(std::string_view member, const platform::Variant& value, Args args) override;
  platform::Variant call(std::string_view method, Args args) override;

  int32_t type() const override { return type_; }
  void setType(int32_t type) override { type_ = type; }
  // "Name" and "FileSpec" take text; "Features" takes a Features collection, copied now.
  void addParameter(std::string_view name, const platform::Variant& value) override;

  const std::optional<std::string>& name() const { return name_; }
  const std::optional<std::string>& fileSpec() const { return fileSpec_; }
  // The copied features (none when the parameter was not given).
  const std::shared_ptr<FeaturesObject>& features() const { return features_; }

  // Describes the recipe in the transcript: LayerInfo(6, Name="x", Features=3).
  std::string sitePath() const override;
  MapObject* siteMap() const override { return nullptr; }

 private:
  int32_t type_ = platform::mapx::kLayerInfoTypeTable;
  std::optional<std::string> name_;
  std::optional<std::string> fileSpec_;
  std::shared_ptr<FeaturesObject> features_;
};

class LayersObject final : public platform::mapx::Layers, public Site {
 public:
  explicit LayersObject(const Site* map) : place_(map, "Layers") {}
  ~LayersObject() override;

  std::string className() const override { return "Layers"; }
  platform::Variant get(std::string_view member, Args args) override;
  platform::Variant call(std::string_view method, Args args) override;

  int32_t count() const override { return static_cast<int32_t>(list_.size()); }
  std::shared_ptr<platform::mapx::Layer> item(int32_t index) const override;
  std::shared_ptr<platform::mapx::Layer> item(std::string_view name) const override;
  std::shared_ptr<platform::mapx::Layer> add(std::shared_ptr<platform::mapx::LayerInfo> info,
                                             int32_t position) override;
  std::shared_ptr<platform::mapx::Layer> add(std::string_view fileSpec, int32_t position) override;
  std::shared_ptr<platform::mapx::Layer> createLayer(std::string_view name,
                                                     std::string_view fileSpec,
                                                     int32_t position) override;
  void move(int32_t from, int32_t to) override;
  void remove(int32_t index) override;
  void remove(std::string_view name) override;
  void removeAll() override;

  // Host fixtures: a user-draw layer (Type 6), with no table file and no features.
  std::shared_ptr<LayerObject> addUserDrawLayer(std::string_view name, int32_t position);

  const std::vector<std::shared_ptr<LayerObject>>& list() const { return list_; }
  std::shared_ptr<LayerObject> at(int32_t index) const;  // raises 1001
  int32_t positionOf(const LayerObject* layer) const;    // 0 when absent

  std::string sitePath() const override { return place_.path("Layers"); }
  MapObject* siteMap() const override { return place_.map(); }
  void detach() { place_.detach(); }

 private:
  static const Members<LayersObject>& members();
  std::shared_ptr<LayerObject> insert(LayerSource source, int32_t position);
  int32_t indexOfName(std::string_view name) const;  // raises 1002
  void removeAt(size_t i);

  Place place_;
  std::vector<std::shared_ptr<LayerObject>> list_;
};

// The virtual path of a temporary layer: <temp>/~<name>.tab (not on disk).
std::string temporaryFileSpec(std::string_view name);

}  // namespace standins::mapx
