// Datasets, Dataset, Fields and Field.
#include "standins/mapx/datasets.h"

#include "platform/text.h"
#include "standins/mapx/layer.h"
#include "standins/mapx/map.h"

namespace standins::mapx {

using platform::Variant;
namespace px = platform::mapx;

// ---------------------------------------------------------------------------------------------
// Field, Fields

namespace {

// Members tables are built once, on first use, as function-local statics; Field exposes only
// read-only properties taken from the column it was made from.
const Members<FieldObject>& fieldMembers() {
  static const Members<FieldObject> table = [] {
    Members<FieldObject> m;
    m.property("Name", [](FieldObject& f, Args) { return Variant(f.name()); })
        .property("Type", [](FieldObject& f, Args) { return Variant(f.type()); })
        .property("Width", [](FieldObject& f, Args) { return Variant(f.width()); });
    return m;
  }();
  return table;
}

const Members<FieldsObject>& fieldsMembers() {
  static const Members<FieldsObject> table = [] {
    Members<FieldsObject> m;
    m.property("Count", [](FieldsObject& f, Args) { return Variant(f.count()); })
        .property(
            "Item",
            [](FieldsObject& f, Args a) {
              // Item needs one argument, and a missing one raises "invalid argument". A string key
              // is a name lookup that ignores case, and anything else is a 1-based index, so
              // Item("2") looks for a field named "2" rather than the second field.
              const Variant& key = required(a, 0);
              return objectValue(key.isString() ? f.item(key.toString()) : f.item(toLong(key)));
            })
        .defaultMember("Item");
    return m;
  }();
  return table;
}

}  // namespace

Variant FieldObject::get(std::string_view member, Args args) {
  return fieldMembers().get(*this, member, args);
}
Variant FieldObject::call(std::string_view method, Args args) {
  return fieldMembers().call(*this, method, args);
}

// One Field per column, in the columns' order, each pointing back at the dataset that owns this
// collection.
FieldsObject::FieldsObject(const DatasetObject* dataset, const std::vector<Column>& columns) {
  for (const Column& c : columns) fields_.push_back(std::make_shared<FieldObject>(dataset, c));
}

// A script can still hold fields after this collection is destroyed; detaching them makes their
// dataset() return nullptr instead of pointing at a dataset that may be gone.
FieldsObject::~FieldsObject() {
  for (const auto& f : fields_) f->detach();
}

std::shared_ptr<px::Field> FieldsObject::item(int32_t index) const {
  // Indexes are 1-based: with three fields, 1 to 3 are valid and 0 or 4 raise "invalid index".
  if (index < 1 || index > count()) fail(px::kErrorInvalidIndex);
  return fields_[index - 1];
}

std::shared_ptr<px::Field> FieldsObject::item(std::string_view name) const {
  auto f = find(name);
  if (!f) fail(px::kErrorFieldNotFound);
  return f;
}

// The first field whose name matches, ignoring case, wins.
std::shared_ptr<FieldObject> FieldsObject::find(std::string_view name) const {
  for (const auto& f : fields_)
    if (platform::iequals(f->name(), name)) return f;
  return nullptr;
}

Variant FieldsObject::get(std::string_view member, Args args) {
  return fieldsMembers().get(*this, member, args);
}
Variant FieldsObject::call(std::string_view method, Args args) {
  return fieldsMembers().call(*this, method, args);
}

// ---------------------------------------------------------------------------------------------
// Dataset

DatasetObject::DatasetObject(std::string name, const std::shared_ptr<LayerObject>& layer)
    : name_(std::move(name)),
      layer_(layer),
      fields_(std::make_shared<FieldsObject>(this, layer->table()->columns())) {}

// The dataset only watches its layer; once the layer is destroyed this yields nullptr, which the
// Layer property turns into Nothing.
std::shared_ptr<px::Layer> DatasetObject::layer() const {
  return layer_.lock();
}

int32_t DatasetObject::rowCount() const {
  // A dataset whose layer is gone reports 0 rows rather than failing.
  const auto layer = layer_.lock();
  return layer ? layer->allFeatures()->count() : 0;
}

bool DatasetObject::boundTo(const LayerObject* layer) const {
  // True only while all three hold: the dataset has not been unbound by removal, its layer still
  // exists, and that layer is the very object given. A null layer never matches.
  return bound_ && layer && layer_.lock().get() == layer;
}

namespace {

const Members<DatasetObject>& datasetMembers() {
  static const Members<DatasetObject> table = [] {
    Members<DatasetObject> m;
    m.property("Name", [](DatasetObject& d, Args) { return Variant(d.name()); })
        .property("Type", [](DatasetObject& d, Args) { return Variant(d.type()); })
        .property("Layer", [](DatasetObject& d, Args) { return objectValue(d.layer()); })
        .property("Fields", [](DatasetObject& d, Args) { return objectValue(d.fields()); })
        .property("RowCount", [](DatasetObject& d, Args) { return Variant(d.rowCount()); });
    return m;
  }();
  return table;
}

}  // namespace

Variant DatasetObject::get(std::string_view member, Args args) {
  return datasetMembers().get(*this, member, args);
}
Variant DatasetObject::call(std::string_view method, Args args) {
  return datasetMembers().call(*this, method, args);
}

// ---------------------------------------------------------------------------------------------
// Datasets

std::shared_ptr<px::Dataset> DatasetsObject::item(int32_t index) const {
  // Same 1-based rule as Fields.Item.
  if (index < 1 || index > count()) fail(px::kErrorInvalidIndex);
  return list_[index - 1];
}

std::shared_ptr<px::Dataset> DatasetsObject::item(std::string_view name) const {
  // Names are compared ignoring case, and a name that matches no dataset raises "invalid index",
  // not a not-found error.
  for (const auto& d : list_)
    if (platform::iequals(d->name(), name)) return d;
  fail(px::kErrorInvalidIndex);
}

std::shared_ptr<px::Dataset> DatasetsObject::add(int32_t type,
                                                 std::shared_ptr<px::Layer> sourceLayer,
                                                 std::string_view name) {
  // Only layer datasets can be made, and the layer must be a LayerObject on the same map as this
  // collection; otherwise "layer not found".
  if (type != px::kDatasetTypeLayer) fail(px::kErrorInvalidDatasetType);
  auto layer = std::dynamic_pointer_cast<LayerObject>(sourceLayer);
  if (!layer || !siteMap() || layer->siteMap() != siteMap()) fail(px::kErrorLayerNotFound);
  // This check runs before a name is chosen or anything is added, so if it throws the collection
  // is unchanged.
  siteMap()->checkForcedFailure("Datasets.Add", layer->sitePath());
  // An explicit name is used as given, even if another dataset already has it; only a defaulted
  // name is made unique.
  std::string unique(name.empty() ? layer->name() : std::string(name));
  if (name.empty()) {
    const std::string base = unique;
    // Tries the layer name, then appends " 2", " 3" and so on, comparing names while ignoring
    // case. With "Roads" and "Roads 2" already present, a new dataset on layer Roads becomes
    // "Roads 3".
    for (int n = 2;; ++n) {
      bool taken = false;
      for (const auto& d : list_) taken = taken || platform::iequals(d->name(), unique);
      if (!taken) break;
      unique = base + " " + std::to_string(n);
    }
  }
  auto dataset = std::make_shared<DatasetObject>(std::move(unique), layer);
  list_.push_back(dataset);
  // The transcript gets the arguments as passed, so an omitted name is recorded as empty, not as
  // the chosen name.
  recordCall(*this, "Add",
             std::vector<Variant>{Variant(type), objectValue(sourceLayer), Variant(name)});
  return dataset;
}

void DatasetsObject::removeAt(size_t i) {
  // Unbinding before erasing means anyone still holding this dataset sees boundTo return false
  // from now on.
  list_[i]->unbind();
  list_.erase(list_.begin() + static_cast<ptrdiff_t>(i));
}

void DatasetsObject::remove(int32_t index) {
  if (index < 1 || index > count()) fail(px::kErrorInvalidIndex);
  removeAt(static_cast<size_t>(index - 1));
  recordCall(*this, "Remove", std::vector<Variant>{Variant(index)});
}

void DatasetsObject::remove(std::string_view name) {
  for (size_t i = 0; i < list_.size(); ++i)
    if (platform::iequals(list_[i]->name(), name)) {
      removeAt(i);
      recordCall(*this, "Remove", std::vector<Variant>{Variant(name)});
      return;
    }
  fail(px::kErrorInvalidIndex);
}

std::vector<std::shared_ptr<DatasetObject>> DatasetsObject::boundTo(
    const LayerObject* layer) const {
  std::vector<std::shared_ptr<DatasetObject>> out;
  for (const auto& d : list_)
    if (d->boundTo(layer)) out.push_back(d);
  return out;
}

void DatasetsObject::removeBoundTo(const LayerObject* layer) {
  // Walks backwards so that erasing an entry does not shift the entries not yet visited.
  for (size_t i = list_.size(); i-- > 0;)
    if (list_[i]->boundTo(layer)) removeAt(i);
}

const Members<DatasetsObject>& DatasetsObject::members() {
  static const Members<DatasetsObject> table = [] {
    Members<DatasetsObject> m;
    m.property("Count", [](DatasetsObject& d, Args) { return Variant(d.count()); })
        .property(
            "Item",
            [](DatasetsObject& d, Args a) {
              const Variant& key = required(a, 0);
              return objectValue(key.isString() ? d.item(key.toString()) : d.item(toLong(key)));
            })
        .method("Add",
                [](DatasetsObject& d, Args a) {
                  // Arguments are type, layer and an optional name. An Empty layer argument or an
                  // object that is not a Layer raises "invalid argument". An omitted or Empty name
                  // becomes the empty string, which makes add choose a default name.
                  auto layer = std::dynamic_pointer_cast<px::Layer>(toObjectArg(required(a, 1)));
                  if (!layer) fail(px::kErrorInvalidArgument);
                  const Variant& name = argAt(a, 2);
                  return objectValue(d.add(toLong(required(a, 0)), layer,
                                           name.isEmpty() ? std::string() : toText(name)));
                })
        .method("Remove",
                [](DatasetsObject& d, Args a) {
                  const Variant& key = required(a, 0);
                  // Same key rule as Item: a string removes by name, anything else by 1-based
                  // index.
                  if (key.isString())
                    d.remove(key.toString());
                  else
                    d.remove(toLong(key));
                  return Variant();
                })
        .defaultMember("Item");
    return m;
  }();
  return table;
}

Variant DatasetsObject::get(std::string_view member, Args args) {
  return members().get(*this, member, args);
}
Variant DatasetsObject::call(std::string_view method, Args args) {
  return members().call(*this, method, args);
}

}  // namespace standins::mapx
