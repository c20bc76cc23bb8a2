// Layers (add from files and LayerInfo recipes, create, move, remove) and LayerInfo.
#include "standins/mapx/layers.h"

#include <filesystem>

#include "platform/text.h"
#include "standins/mapx/map.h"

namespace standins::mapx {

using platform::Variant;
namespace px = platform::mapx;
namespace fs = std::filesystem;

// Uses the error_code overload, so an unavailable temp directory falls back to /tmp instead of
// throwing; with that fallback the name Pins gives /tmp/~Pins.tab. No file is created.
std::string temporaryFileSpec(std::string_view name) {
  std::error_code ec;
  fs::path temp = fs::temp_directory_path(ec);
  if (ec) temp = "/tmp";
  return (temp / ("~" + std::string(name) + ".tab")).string();
}

// ---------------------------------------------------------------------------------------------
// LayerInfo

void LayerInfoObject::addParameter(std::string_view name, const Variant& value) {
  // Parameter names match without regard to case, and giving the same name again replaces the
  // earlier value.
  if (platform::iequals(name, "Name")) {
    name_ = toText(value);
  } else if (platform::iequals(name, "FileSpec")) {
    fileSpec_ = toText(value);
  } else if (platform::iequals(name, "Features")) {
    // Only a FeaturesObject is accepted; any other object type raises kErrorInvalidArgument.
    auto source = std::dynamic_pointer_cast<FeaturesObject>(toObjectArg(value));
    if (!source) fail(px::kErrorInvalidArgument);
    // Builds a separate collection with the source's columns and coordinate system and appends
    // each row's copy(), so later edits to the caller's collection do not reach the recipe.
    auto copy = std::make_shared<FeaturesObject>(nullptr, source->columns(), source->srs());
    for (const auto& f : source->rows()) copy->append(f->copy());
    features_ = std::move(copy);
  } else {
    fail(px::kErrorInvalidArgument);
  }
}

std::string LayerInfoObject::sitePath() const {
  // Unset parameters are left out, so a recipe of type 1 with only a file gives LayerInfo(1,
  // FileSpec="a.tab"); Features shows the copied row count.
  std::string s = "LayerInfo(" + std::to_string(type_);
  if (name_) s += ", Name=\"" + *name_ + "\"";
  if (fileSpec_) s += ", FileSpec=\"" + *fileSpec_ + "\"";
  if (features_) s += ", Features=" + std::to_string(features_->count());
  return s + ")";
}

namespace {

const Members<LayerInfoObject>& layerInfoMembers() {
  // Built once, on first use, by an immediately invoked lambda; C++ runs a local static's
  // initialization only once, even across threads.
  static const Members<LayerInfoObject> table = [] {
    Members<LayerInfoObject> m;
    // Type takes any number; an unknown type is rejected only later, when Layers.Add switches on
    // the recipe's type.
    m.property(
         "Type", [](LayerInfoObject& i, Args) { return Variant(i.type()); },
         [](LayerInfoObject& i, const Variant& v, Args) { i.setType(toLong(v)); })
        .method("AddParameter", [](LayerInfoObject& i, Args a) {
          i.addParameter(toText(required(a, 0)), required(a, 1));
          return Variant();
        });
    return m;
  }();
  return table;
}

}  // namespace

Variant LayerInfoObject::get(std::string_view member, Args args) {
  return layerInfoMembers().get(*this, member, args);
}
void LayerInfoObject::let(std::string_view member, const Variant& value, Args args) {
  layerInfoMembers().let(*this, member, value, args);
}
Variant LayerInfoObject::call(std::string_view method, Args args) {
  return layerInfoMembers().call(*this, method, args);
}

// ---------------------------------------------------------------------------------------------
// Layers

namespace {

std::string fullPath(std::string_view file) {
  // If absolute() fails, the given path is only normalized, so relative input stays relative;
  // otherwise data/../roads.tab with /work as the current directory becomes /work/roads.tab.
  std::error_code ec;
  const fs::path p = fs::absolute(fs::path(file), ec);
  return (ec ? fs::path(file) : p).lexically_normal().string();
}

// A layer from a table file read as `kind`; its type follows the kind unless given.
LayerSource fileSource(std::string_view file, FileKind kind, int32_t type) {
  // Moves the table's parts into the source instead of copying them; the layer keeps the full path
  // of the file, not the spelling the caller used.
  TableFile t = readTable(fs::path(file), kind);
  LayerSource s;
  s.name = std::move(t.name);
  s.type = type;
  s.fileSpec = fullPath(file);
  s.columns = std::move(t.columns);
  for (LoadedFeature& f : t.features)
    s.features.push_back(std::make_shared<FeatureObject>(std::move(f)));
  s.srs = std::move(t.srs);
  s.raster = std::move(t.raster);
  s.featuresHidden = type == px::kLayerTypeGrid;
  return s;
}

int32_t typeOfKind(FileKind kind) {
  // Grid and seamless files both become grid layers; the return after the switch covers values
  // outside the enumerators.
  switch (kind) {
    case FileKind::Vector:
      return px::kLayerTypeNormal;
    case FileKind::Raster:
      return px::kLayerTypeRaster;
    case FileKind::Grid:
    case FileKind::Seamless:
      return px::kLayerTypeGrid;
  }
  return px::kLayerTypeNormal;
}

// A temporary layer: an in-memory table with the given rows (copied), or an empty one in the
// map's coordinate system.
LayerSource temporarySource(std::string_view name, const FeaturesObject* rows, const Srs& mapSrs) {
  LayerSource s;
  s.name = name;
  s.type = px::kLayerTypeNormal;
  s.fileSpec = temporaryFileSpec(name);
  s.srs = mapSrs;
  // Without rows the source is an empty table in the map's coordinate system; with rows, the rows'
  // own system wins unless it is null.
  if (rows) {
    s.columns = rows->columns();
    s.srs = rows->srs() ? rows->srs() : mapSrs;
    for (const auto& f : rows->rows()) s.features.push_back(f->copy());
  }
  return s;
}

// Only the lower bound is checked, because insert turns a position past the end into an append.
void checkPosition(int32_t position) {
  if (position < 1) fail(px::kErrorInvalidArgument);
}

}  // namespace

LayersObject::~LayersObject() {
  // Layers can outlive the list through other shared pointers, so the back-pointer of each one is
  // cleared here.
  for (const auto& l : list_) l->setList(nullptr);
}

std::shared_ptr<LayerObject> LayersObject::at(int32_t index) const {
  // Positions are 1-based: with 3 layers, 1 to 3 are valid and 0 or 4 raise kErrorInvalidIndex.
  if (index < 1 || index > count()) fail(px::kErrorInvalidIndex);
  return list_[index - 1];
}

std::shared_ptr<px::Layer> LayersObject::item(int32_t index) const {
  return at(index);
}

int32_t LayersObject::indexOfName(std::string_view name) const {
  // Names match without regard to case, and the first match wins when two layers share a name.
  for (size_t i = 0; i < list_.size(); ++i)
    if (platform::iequals(list_[i]->name(), name)) return static_cast<int32_t>(i + 1);
  // fail raises, so control never reaches the end of this non-void function.
  fail(px::kErrorLayerNotFound);
}

std::shared_ptr<px::Layer> LayersObject::item(std::string_view name) const {
  return list_[indexOfName(name) - 1];
}

int32_t LayersObject::positionOf(const LayerObject* layer) const {
  for (size_t i = 0; i < list_.size(); ++i)
    if (list_[i].get() == layer) return static_cast<int32_t>(i + 1);
  return 0;
}

std::shared_ptr<LayerObject> LayersObject::insert(LayerSource source, int32_t position) {
  auto layer = std::make_shared<LayerObject>(std::move(source));
  // Taken before the insert, so only a layer that fills an empty list counts as the map's first
  // layer.
  const bool first = list_.empty();
  // checkPosition has ensured position is at least 1, so position - 1 cannot wrap; with 3 layers,
  // position 1 inserts at the front and position 9 clamps to 3 and appends.
  const size_t at = std::min(static_cast<size_t>(position - 1), list_.size());
  list_.insert(list_.begin() + static_cast<ptrdiff_t>(at), layer);
  // The layer is linked to this list before the map is told, and the map hears of it only when
  // this list belongs to one.
  layer->setList(this);
  if (MapObject* map = siteMap()) map->layerAdded(*layer, first);
  return layer;
}

std::shared_ptr<px::Layer> LayersObject::add(std::shared_ptr<px::LayerInfo> info,
                                             int32_t position) {
  // These checks run before anything is built, so a bad position, a recipe of the wrong class or a
  // forced failure leaves the list unchanged; the forced failure is matched against the recipe's
  // sitePath text.
  checkPosition(position);
  auto recipe = std::dynamic_pointer_cast<LayerInfoObject>(info);
  if (!recipe) fail(px::kErrorInvalidArgument);
  if (MapObject* map = siteMap()) map->checkForcedFailure("Layers.Add", recipe->sitePath());
  const int32_t type = recipe->type();
  LayerSource source;
  switch (type) {
    case px::kLayerInfoTypeTable:
    case px::kLayerInfoTypeRaster:
    case px::kLayerInfoTypeThematic:
    case px::kLayerInfoTypeGrid: {
      if (!recipe->fileSpec()) fail(px::kErrorMissingLayerInfoParameter);
      const std::string& file = *recipe->fileSpec();
      // Raster recipes read the file as raster; grid recipes take the kind the file itself gives,
      // reading a vector file as seamless; all other recipes read as vector.
      FileKind kind = type == px::kLayerInfoTypeRaster ? FileKind::Raster : FileKind::Vector;
      if (type == px::kLayerInfoTypeGrid) {
        kind = fileKind(fs::path(file));
        if (kind == FileKind::Vector) kind = FileKind::Seamless;
      }
      // The recipe's type is passed on as the layer type, and a Name parameter replaces the name
      // read from the table.
      source = fileSource(file, kind, type);
      if (recipe->name()) source.name = *recipe->name();
      break;
    }
    case px::kLayerInfoTypeTemporary: {
      if (!recipe->name()) fail(px::kErrorMissingLayerInfoParameter);
      const MapObject* map = siteMap();
      // Without a Features parameter the pointer is null and the layer starts empty; without a map
      // the coordinate system is null.
      source = temporarySource(*recipe->name(), recipe->features().get(),
                               map ? map->displaySrs() : nullptr);
      break;
    }
    default:
      fail(px::kErrorInvalidLayerInfoType);
  }
  // Recorded only after the layer is in place, so a call that raises leaves no transcript entry.
  auto layer = insert(std::move(source), position);
  recordCall(*this, "Add", std::vector<Variant>{objectValue(info), Variant(position)});
  return layer;
}

std::shared_ptr<px::Layer> LayersObject::add(std::string_view fileSpec, int32_t position) {
  checkPosition(position);
  if (MapObject* map = siteMap()) map->checkForcedFailure("Layers.Add", fileSpec);
  const FileKind kind = fileKind(fs::path(fileSpec));
  auto layer = insert(fileSource(fileSpec, kind, typeOfKind(kind)), position);
  recordCall(*this, "Add", std::vector<Variant>{Variant(fileSpec), Variant(position)});
  return layer;
}

std::shared_ptr<px::Layer> LayersObject::createLayer(std::string_view name,
                                                     std::string_view fileSpec, int32_t position) {
  checkPosition(position);
  if (MapObject* map = siteMap()) map->checkForcedFailure("Layers.CreateLayer", name);
  const MapObject* map = siteMap();
  const Srs srs = map ? map->displaySrs() : nullptr;
  LayerSource source = temporarySource(name, nullptr, srs);
  // An empty file spec keeps the virtual temporary path and writes nothing; otherwise the empty
  // table is written first, so if writing raises, no layer is added.
  if (!fileSpec.empty()) {
    createEmptyTable(fs::path(fileSpec), srs.get());
    source.fileSpec = fullPath(fileSpec);
  }
  auto layer = insert(std::move(source), position);
  recordCall(*this, "CreateLayer",
             std::vector<Variant>{Variant(name), Variant(fileSpec), Variant(position)});
  return layer;
}

std::shared_ptr<LayerObject> LayersObject::addUserDrawLayer(std::string_view name,
                                                            int32_t position) {
  // Unlike the script-facing methods, this checks no forced failure and records nothing in the
  // transcript.
  checkPosition(position);
  LayerSource source;
  source.name = name;
  source.type = px::kLayerTypeUserDraw;
  const MapObject* map = siteMap();
  source.srs = map ? map->displaySrs() : nullptr;
  return insert(std::move(source), position);
}

void LayersObject::move(int32_t from, int32_t to) {
  if (MapObject* map = siteMap())
    map->checkForcedFailure("Layers.Move", std::to_string(from) + ", " + std::to_string(to));
  // The forced failure is checked before the indices, so it fires even for out-of-range arguments.
  if (from < 1 || from > count() || to < 1 || to > count()) fail(px::kErrorInvalidIndex);
  if (from != to) {
    // Erase, then insert: with a,b,c,d, Move(1,3) leaves b,c,d, then inserts at index 2, giving
    // b,c,a,d, so a ends at position 3.
    auto layer = list_[from - 1];
    list_.erase(list_.begin() + (from - 1));
    list_.insert(list_.begin() + (to - 1), std::move(layer));
  }
  recordCall(*this, "Move", std::vector<Variant>{Variant(from), Variant(to)});
}

void LayersObject::removeAt(size_t i) {
  // The local shared pointer keeps the layer alive through the map's layerRemoved, which still
  // needs it after the list has dropped its reference.
  std::shared_ptr<LayerObject> layer = list_[i];
  list_.erase(list_.begin() + static_cast<ptrdiff_t>(i));
  if (MapObject* map = siteMap()) map->layerRemoved(*layer);
  // Cleared only after the map is told, so the layer is still linked to this list during
  // layerRemoved.
  layer->setList(nullptr);
}

void LayersObject::remove(int32_t index) {
  if (MapObject* map = siteMap()) map->checkForcedFailure("Layers.Remove", std::to_string(index));
  if (index < 1 || index > count()) fail(px::kErrorInvalidIndex);
  removeAt(static_cast<size_t>(index - 1));
  recordCall(*this, "Remove", std::vector<Variant>{Variant(index)});
}

void LayersObject::remove(std::string_view name) {
  if (MapObject* map = siteMap()) map->checkForcedFailure("Layers.Remove", name);
  removeAt(static_cast<size_t>(indexOfName(name) - 1));
  recordCall(*this, "Remove", std::vector<Variant>{Variant(name)});
}

void LayersObject::removeAll() {
  while (!list_.empty()) removeAt(list_.size() - 1);
  recordCall(*this, "RemoveAll");
}

const Members<LayersObject>& LayersObject::members() {
  static const Members<LayersObject> table = [] {
    Members<LayersObject> m;
    m.property("Count", [](LayersObject& l, Args) { return Variant(l.count()); })
        .property(
            "Item",
            [](LayersObject& l, Args a) {
              const Variant& key = required(a, 0);
              // A string key looks the layer up by name; any other value is converted to a 1-based
              // index.
              return objectValue(key.isString() ? l.item(key.toString()) : l.item(toLong(key)));
            })
        .method("Add",
                [](LayersObject& l, Args a) {
                  const Variant& source = required(a, 0);
                  const Variant& at = argAt(a, 1);
                  const int32_t position = at.isEmpty() ? 1 : toLong(at);
                  // A string source is a file path; otherwise the argument must be a LayerInfo
                  // object, and an omitted position means the top.
                  if (source.isString()) return objectValue(l.add(source.toString(), position));
                  auto info = std::dynamic_pointer_cast<px::LayerInfo>(toObjectArg(source));
                  if (!info) fail(px::kErrorInvalidArgument);
                  return objectValue(l.add(info, position));
                })
        .method("CreateLayer",
                [](LayersObject& l, Args a) {
                  const Variant& file = argAt(a, 1);
                  const Variant& at = argAt(a, 2);
                  // An omitted file spec becomes empty, which createLayer treats as a temporary
                  // layer.
                  return objectValue(l.createLayer(toText(required(a, 0)),
                                                   file.isEmpty() ? std::string() : toText(file),
                                                   at.isEmpty() ? 1 : toLong(at)));
                })
        .method("Move",
                [](LayersObject& l, Args a) {
                  l.move(toLong(required(a, 0)), toLong(required(a, 1)));
                  return Variant();
                })
        .method("Remove",
                [](LayersObject& l, Args a) {
                  const Variant& key = required(a, 0);
                  if (key.isString())
                    l.remove(key.toString());
                  else
                    l.remove(toLong(key));
                  return Variant();
                })
        .method("RemoveAll",
                [](LayersObject& l, Args) {
                  l.removeAll();
                  return Variant();
                })
        .defaultMember("Item");
    return m;
  }();
  return table;
}

Variant LayersObject::get(std::string_view member, Args args) {
  return members().get(*this, member, args);
}
Variant LayersObject::call(std::string_view method, Args args) {
  return members().call(*this, method, args);
}

}  // namespace standins::mapx
