// Features, Feature, Rectangle and CoordSys.
#include "standins/mapx/features.h"

#include <ogr_geometry.h>

#include <algorithm>

namespace standins::mapx {

using platform::Variant;
namespace px = platform::mapx;

// ---------------------------------------------------------------------------------------------
// Rectangle

void RectangleObject::set(double x1, double y1, double x2, double y2) {
  // Corners may come in any order: Set 10, 5, 2, 8 stores XMin 2, XMax 10, YMin 5, YMax 8.
  xMin_ = std::min(x1, x2);
  xMax_ = std::max(x1, x2);
  yMin_ = std::min(y1, y2);
  yMax_ = std::max(y1, y2);
}

const Members<RectangleObject>& RectangleObject::members() {
  static const Members<RectangleObject> table = [] {
    Members<RectangleObject> m;
    // The four edges are read-write, each set from a strictly converted number; Width and Height
    // are read-only.
    m.property(
         "XMin", [](RectangleObject& r, Args) { return Variant(r.xMin()); },
         [](RectangleObject& r, const Variant& v, Args) { r.setXMin(toDouble(v)); })
        .property(
            "YMin", [](RectangleObject& r, Args) { return Variant(r.yMin()); },
            [](RectangleObject& r, const Variant& v, Args) { r.setYMin(toDouble(v)); })
        .property(
            "XMax", [](RectangleObject& r, Args) { return Variant(r.xMax()); },
            [](RectangleObject& r, const Variant& v, Args) { r.setXMax(toDouble(v)); })
        .property(
            "YMax", [](RectangleObject& r, Args) { return Variant(r.yMax()); },
            [](RectangleObject& r, const Variant& v, Args) { r.setYMax(toDouble(v)); })
        .property("Width", [](RectangleObject& r, Args) { return Variant(r.width()); })
        .property("Height", [](RectangleObject& r, Args) { return Variant(r.height()); })
        .method("Set", [](RectangleObject& r, Args a) {
          // All four arguments are required; a missing one raises "invalid argument", and so does
          // text that is not a number.
          r.set(toDouble(required(a, 0)), toDouble(required(a, 1)), toDouble(required(a, 2)),
                toDouble(required(a, 3)));
          return Variant();
        });
    return m;
  }();
  return table;
}

Variant RectangleObject::get(std::string_view member, Args args) {
  return members().get(*this, member, args);
}
void RectangleObject::let(std::string_view member, const Variant& value, Args args) {
  members().let(*this, member, value, args);
}
Variant RectangleObject::call(std::string_view method, Args args) {
  return members().call(*this, method, args);
}

// ---------------------------------------------------------------------------------------------
// CoordSys

namespace {

const Members<CoordSysObject>& coordSysMembers() {
  static const Members<CoordSysObject> table = [] {
    Members<CoordSysObject> m;
    // CoordSys is read-only, with just Type and Units.
    m.property("Type", [](CoordSysObject& c, Args) {
       return Variant(c.type());
     }).property("Units", [](CoordSysObject& c, Args) { return Variant(c.units()); });
    return m;
  }();
  return table;
}

}  // namespace

Variant CoordSysObject::get(std::string_view member, Args args) {
  return coordSysMembers().get(*this, member, args);
}
Variant CoordSysObject::call(std::string_view method, Args args) {
  return coordSysMembers().call(*this, method, args);
}

// ---------------------------------------------------------------------------------------------
// Feature

FeatureObject::FeatureObject() : style_(std::make_shared<StyleObject>(this, "Style")) {}

// Builds a feature from a loaded row: its geometry, stored style, column values, label text and
// id. The feature type is derived from the geometry and from whether the row was loaded as text.
FeatureObject::FeatureObject(LoadedFeature&& loaded)
    : geometry_(std::move(loaded.geometry)),
      style_(std::make_shared<StyleObject>(this, "Style", loaded.look.style)),
      values_(std::move(loaded.values)),
      text_(std::move(loaded.look.text)),
      type_(featureTypeOf(geometry_.get(), loaded.look.isText)),
      id_(loaded.id) {}

FeatureObject::~FeatureObject() {
  // A script may still hold the style after this feature goes; detaching it cuts its link back to
  // this feature.
  style_->detach();
}

std::shared_ptr<px::Rectangle> FeatureObject::bounds() const {
  // No geometry, or an empty one, gives a default-constructed Rectangle rather than failing.
  if (!geometry_ || geometry_->IsEmpty()) return std::make_shared<RectangleObject>();
  OGREnvelope e;
  geometry_->getEnvelope(&e);
  return std::make_shared<RectangleObject>(e.MinX, e.MinY, e.MaxX, e.MaxY);
}

double FeatureObject::centerX() const {
  const auto b = bounds();
  // Centres come from the envelope, not from the shape: a feature spanning x 2 to 10 has CenterX 6
  // whatever its outline.
  return (b->xMin() + b->xMax()) / 2;
}

double FeatureObject::centerY() const {
  const auto b = bounds();
  return (b->yMin() + b->yMax()) / 2;
}

std::shared_ptr<FeatureObject> FeatureObject::copy() const {
  // A deep copy: the geometry is cloned and the style's values are copied into the new feature's
  // own style, so changing one never changes the other. The copy has no owner until it is
  // appended.
  auto f = std::make_shared<FeatureObject>();
  f->geometry_ = cloneGeometry(geometry_.get());
  f->style_->assign(style_->values());
  f->values_ = values_;
  f->text_ = text_;
  f->type_ = type_;
  f->id_ = id_;
  return f;
}

std::string FeatureObject::sitePath() const {
  // A feature outside any collection is just "Feature". One inside gets its collection's path
  // followed by its 1-based position, such as "(3)" for the third row.
  if (!owner_) return "Feature";
  return owner_->sitePath() + "(" + std::to_string(owner_->indexOf(this)) + ")";
}

MapObject* FeatureObject::siteMap() const {
  // A feature with no owner belongs to no map.
  return owner_ ? owner_->siteMap() : nullptr;
}

const Members<FeatureObject>& FeatureObject::members() {
  static const Members<FeatureObject> table = [] {
    Members<FeatureObject> m;
    m.property("Type", [](FeatureObject& f, Args) { return Variant(f.type()); })
        .property("Style", [](FeatureObject& f, Args) { return objectValue(f.style()); })
        .property("FeatureID", [](FeatureObject& f, Args) { return Variant(f.featureId()); })
        .property("Bounds", [](FeatureObject& f, Args) { return objectValue(f.bounds()); })
        .property("CenterX", [](FeatureObject& f, Args) { return Variant(f.centerX()); })
        .property("CenterY", [](FeatureObject& f, Args) { return Variant(f.centerY()); });
    return m;
  }();
  return table;
}

Variant FeatureObject::get(std::string_view member, Args args) {
  return members().get(*this, member, args);
}
Variant FeatureObject::call(std::string_view method, Args args) {
  return members().call(*this, method, args);
}

// ---------------------------------------------------------------------------------------------
// Features

FeaturesObject::FeaturesObject(const Site* owner, std::vector<Column> columns, Srs srs)
    : place_(owner, "AllFeatures"), columns_(std::move(columns)), srs_(std::move(srs)) {}

FeaturesObject::~FeaturesObject() {
  // Features can outlive their collection; clearing their owner keeps their sitePath and siteMap
  // from reaching a destroyed collection.
  for (const auto& f : rows_) f->attach(nullptr);
}

std::shared_ptr<px::Feature> FeaturesObject::item(int32_t index) const {
  if (index < 1 || index > count()) fail(px::kErrorInvalidIndex);
  return rows_[index - 1];
}

void FeaturesObject::append(std::shared_ptr<FeatureObject> feature) {
  // The owner is set before the feature is stored, so its sitePath and siteMap resolve through
  // this collection from then on.
  feature->attach(this);
  rows_.push_back(std::move(feature));
}

void FeaturesObject::add(std::shared_ptr<px::Feature> feature) {
  // The call is recorded before any check, so a rejected argument still appears in the transcript.
  recordCall(*this, "Add", std::vector<Variant>{objectValue(feature)});
  const auto* own = dynamic_cast<const FeatureObject*>(feature.get());
  if (!own) fail(px::kErrorInvalidArgument);
  // The collection stores a copy, never the object passed in, so the caller's feature stays
  // unowned and unchanged.
  std::shared_ptr<FeatureObject> f = own->copy();
  int32_t last = 0;
  // The new id is one more than the largest present: ids 1, 4, 2 give 5, and an empty collection
  // gives 1. Gaps are never filled.
  for (const auto& r : rows_) last = std::max(last, r->featureId());
  f->setId(last + 1);
  // The copy's values are sized to this collection's columns, whatever table the original came
  // from.
  f->resizeValues(columns_.size());
  append(std::move(f));
}

int32_t FeaturesObject::indexOf(const FeatureObject* feature) const {
  // Position is found by address and is 1-based; a feature not in the list gives 0.
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].get() == feature) return static_cast<int32_t>(i + 1);
  return 0;
}

const Members<FeaturesObject>& FeaturesObject::members() {
  static const Members<FeaturesObject> table = [] {
    Members<FeaturesObject> m;
    m.property("Count", [](FeaturesObject& f, Args) { return Variant(f.count()); })
        .property("Item", [](FeaturesObject& f,
                             Args a) { return objectValue(f.item(toLong(required(a, 0)))); })
        .method("Add",
                [](FeaturesObject& f, Args a) {
                  // An Empty argument or an object that is not a Feature raises "invalid
                  // argument". A Feature that is not a FeatureObject gets past this check and
                  // fails in add instead.
                  auto feature =
                      std::dynamic_pointer_cast<px::Feature>(toObjectArg(required(a, 0)));
                  if (!feature) fail(px::kErrorInvalidArgument);
                  f.add(feature);
                  return Variant();
                })
        .defaultMember("Item");
    return m;
  }();
  return table;
}

Variant FeaturesObject::get(std::string_view member, Args args) {
  return members().get(*this, member, args);
}
Variant FeaturesObject::call(std::string_view method, Args args) {
  return members().call(*this, method, args);
}

}  // namespace standins::mapx
