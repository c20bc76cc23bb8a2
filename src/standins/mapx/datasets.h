// A map's datasets: Datasets (Map.Datasets), Dataset (a view of one layer's table), Fields and
// Field (the table's columns, in table order). A dataset stays bound to its layer until it is
// removed from the map or its layer goes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/mapx.h"
#include "standins/mapx/members.h"
#include "standins/mapx/table_files.h"
#include "standins/mapx/transcript.h"

namespace standins::mapx {

class DatasetObject;
class LayerObject;

class FieldObject final : public platform::mapx::Field {
 public:
  FieldObject(const DatasetObject* dataset, Column column)
      : dataset_(dataset), column_(std::move(column)) {}
  std::string className() const override { return "Field"; }
  platform::Variant get(std::string_view member, Args args) override;
  platform::Variant call(std::string_view method, Args args) override;

  std::string name() const override { return column_.name; }
  int32_t type() const override { return column_.type; }
  int32_t width() const override { return column_.width; }
  // The dataset whose Fields hold this field; nullptr once that dataset is gone.
  const DatasetObject* dataset() const { return dataset_; }
  void detach() { dataset_ = nullptr; }

 private:
  const DatasetObject* dataset_;
  Column column_;
};

class FieldsObject final : public platform::mapx::Fields {
 public:
  FieldsObject(const DatasetObject* dataset, const std::vector<Column>& columns);
  ~FieldsObject() override;
  std::string className() const override { return "Fields"; }
  platform::Variant get(std::string_view member, Args args) override;
  platform::Variant call(std::string_view method, Args args) override;

  int32_t count() const override { return static_cast<int32_t>(fields_.size()); }
  std::shared_ptr<platform::mapx::Field> item(int32_t index) const override;
  std::shared_ptr<platform::mapx::Field> item(std::string_view name) const override;
  std::shared_ptr<FieldObject> find(std::string_view name) const;  // nullptr on a miss

 private:
  std::vector<std::shared_ptr<FieldObject>> fields_;
};

class DatasetObject final : public platform::mapx::Dataset {
 public:
  DatasetObject(std::string name, const std::shared_ptr<LayerObject>& layer);
  std::string className() const override { return "Dataset"; }
  platform::Variant get(std::string_view member, Args args) override;
  platform::Variant call(std::string_view method, Args args) override;

  std::string name() const override { return name_; }
  int32_t type() const override { return platform::mapx::kDatasetTypeLayer; }
  std::shared_ptr<platform::mapx::Layer> layer() const override;
  std::shared_ptr<platform::mapx::Fields> fields() const override { return fields_; }
  int32_t rowCount() const override;

  std::shared_ptr<FieldsObject> ownFields() const { return fields_; }
  // Bound to layer: made on it and not removed since.
  bool boundTo(const LayerObject* layer) const;
  void unbind() { bound_ = false; }

 private:
  std::string name_;
  std::weak_ptr<LayerObject> layer_;
  std::shared_ptr<FieldsObject> fields_;
  bool bound_ = true;
};

class DatasetsObject final : public platform::mapx::Datasets, public Site {
 public:
  explicit DatasetsObject(const Site* owner) : place_(owner, "Datasets") {}
  std::string className() const override { return "Datasets"; }
  platform::Variant get(std::string_view member, Args args) override;
  platform::Variant call(std::string_view method, Args args) override;

  int32_t count() const override { return static_cast<int32_t>(list_.size()); }
  std::shared_ptr<platform::mapx::Dataset> item(int32_t index) const override;
  std::shared_ptr<platform::mapx::Dataset> item(std::string_view name) const override;
  std::shared_ptr<platform::mapx::Dataset> add(int32_t type,
                                               std::shared_ptr<platform::mapx::Layer> sourceLayer,
                                               std::string_view name) override;
  void remove(int32_t index) override;
  void remove(std::string_view name) override;

  // The datasets bound to layer, in creation order.
  std::vector<std::shared_ptr<DatasetObject>> boundTo(const LayerObject* layer) const;
  // Drops the datasets bound to layer (its removal from the map).
  void removeBoundTo(const LayerObject* layer);

  std::string sitePath() const override { return place_.path("Datasets"); }
  MapObject* siteMap() const override { return place_.map(); }
  void detach() { place_.detach(); }

 private:
  static const Members<DatasetsObject>& members();
  void removeAt(size_t i);

  Place place_;
  std::vector<std::shared_ptr<DatasetObject>> list_;
};

}  // namespace standins::mapx
