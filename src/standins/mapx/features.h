// A layer's table as MapX shows it: Features (the rows, with the table's columns and
// coordinate system), Feature (geometry, style, values), and the small value objects
// Rectangle and CoordSys.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/mapx.h"
#include "standins/mapx/members.h"
#include "standins/mapx/style.h"
#include "standins/mapx/table_files.h"
#include "standins/mapx/transcript.h"

namespace standins::mapx {

// Declared ahead so FeatureObject can hold a pointer to the table it belongs to before that class
// is defined.
class FeaturesObject;

// An axis-aligned box held as four plain coordinates. Each setter moves one side and never
// reorders, so width() and height() are simple differences: (2,1)-(5,4) gives width 3 and height
// 3, and a later setXMin(7) makes the width -2.
class RectangleObject final : public platform::mapx::Rectangle {
 public:
  RectangleObject() = default;
  // Goes through set(), so corners passed here are handled exactly as a later Set call would
  // handle them.
  RectangleObject(double x1, double y1, double x2, double y2) { set(x1, y1, x2, y2); }

  std::string className() const override { return "Rectangle"; }
  platform::Variant get(std::string_view member, Args args) override;
  void let(std::string_view member, const platform::Variant& value, Args args) override;
  platform::Variant call(std::string_view method, Args args) override;

  double xMin() const override { return xMin_; }
  void setXMin(double x) override { xMin_ = x; }
  double yMin() const override { return yMin_; }
  void setYMin(double y) override { yMin_ = y; }
  double xMax() const override { return xMax_; }
  void setXMax(double x) override { xMax_ = x; }
  double yMax() const override { return yMax_; }
  void setYMax(double y) override { yMax_ = y; }
  double width() const override { return xMax_ - xMin_; }
  double height() const override { return yMax_ - yMin_; }
  void set(double x1, double y1, double x2, double y2) override;

 private:
  static const Members<RectangleObject>& members();
  // A default-built rectangle is the zero-sized box at the origin, with width and height 0.
  double xMin_ = 0, yMin_ = 0, xMax_ = 0, yMax_ = 0;
};

// Holds the coordinate-system codes fixed at construction; type() and units() return them
// unchanged, and let is not overridden here.
class CoordSysObject final : public platform::mapx::CoordSys {
 public:
  explicit CoordSysObject(CoordSysCodes codes) : codes_(codes) {}
  std::string className() const override { return "CoordSys"; }
  platform::Variant get(std::string_view member, Args args) override;
  platform::Variant call(std::string_view method, Args args) override;
  int32_t type() const override { return codes_.type; }
  int32_t units() const override { return codes_.units; }

 private:
  // A copy of the codes, so it does not depend on the spatial reference it was derived from.
  CoordSysCodes codes_;
};

// Also a Site, so a feature's transcript path and map come from the table it is attached to.
class FeatureObject final : public platform::mapx::Feature, public Site {
 public:
  // A free feature ("MapX.Feature.4"): no geometry, the default style.
  FeatureObject();
  // Takes the loaded row's parts by rvalue.
  FeatureObject(LoadedFeature&& loaded);
  ~FeatureObject() override;

  std::string className() const override { return "Feature"; }
  platform::Variant get(std::string_view member, Args args) override;
  platform::Variant call(std::string_view method, Args args) override;

  int32_t type() const override { return type_; }
  std::shared_ptr<platform::mapx::Style> style() const override { return style_; }
  int32_t featureId() const override { return id_; }
  std::shared_ptr<platform::mapx::Rectangle> bounds() const override;
  double centerX() const override;
  double centerY() const override;

  // Null for a free feature. The pointer is valid only while this feature still owns its geometry.
  const OGRGeometry* geometry() const { return geometry_.get(); }
  const std::vector<platform::Variant>& values() const { return values_; }
  // The text of a text object.
  const std::string& text() const { return text_; }
  // Returned by value, as a snapshot of the current style.
  StyleValues styleValues() const { return style_->values(); }

  // A free deep copy: geometry, style, values and text.
  std::shared_ptr<FeatureObject> copy() const;
  void setId(int32_t id) { id_ = id; }
  // Pads with empty Variants, or drops trailing values, to match the table's column count.
  void resizeValues(size_t columns) { values_.resize(columns); }
  // Non-owning: the feature does not keep the table alive, and sitePath and siteMap go through
  // this pointer.
  void attach(const FeaturesObject* owner) { owner_ = owner; }

  std::string sitePath() const override;
  MapObject* siteMap() const override;

 private:
  static const Members<FeatureObject>& members();

  // Null for a free feature that is in no table.
  const FeaturesObject* owner_ = nullptr;
  GeometryPtr geometry_;
  std::shared_ptr<StyleObject> style_;
  std::vector<platform::Variant> values_;
  std::string text_;
  // Stays the null feature type until a loaded feature supplies its own type.
  int32_t type_ = platform::mapx::kFeatureTypeNull;
  int32_t id_ = 0;
};

// The rows of a layer's table with its columns and coordinate system: Layer.AllFeatures. A
// raster or grid layer's is empty.
class FeaturesObject final : public platform::mapx::Features, public Site {
 public:
  // The owner is the site whose path this table extends; the columns and the SRS apply to every
  // row.
  FeaturesObject(const Site* owner, std::vector<Column> columns, Srs srs);
  ~FeaturesObject() override;

  std::string className() const override { return "Features"; }
  platform::Variant get(std::string_view member, Args args) override;
  platform::Variant call(std::string_view method, Args args) override;

  int32_t count() const override { return static_cast<int32_t>(rows_.size()); }
  std::shared_ptr<platform::mapx::Feature> item(int32_t index) const override;
  // Adds a copy of the feature, numbered after the last one.
  void add(std::shared_ptr<platform::mapx::Feature> feature) override;

  // Takes a feature as it is (loading).
  void append(std::shared_ptr<FeatureObject> feature);
  // Rows in table order. The same FeatureObject may also be held outside the table, because rows
  // are shared pointers.
  const std::vector<std::shared_ptr<FeatureObject>>& rows() const { return rows_; }
  const std::vector<Column>& columns() const { return columns_; }
  const Srs& srs() const { return srs_; }
  int32_t indexOf(const FeatureObject* feature) const;  // 1-based; 0 when absent

  // The owner's path with "Features" appended.
  std::string sitePath() const override { return place_.path("Features"); }
  MapObject* siteMap() const override { return place_.map(); }
  // Drops the link to the owner. The layer's destructor calls this so a table still held elsewhere
  // stops reaching a destroyed layer.
  void detach() { place_.detach(); }

 private:
  static const Members<FeaturesObject>& members();

  // The link to the owning site that sitePath and siteMap go through.
  Place place_;
  std::vector<Column> columns_;
  Srs srs_;
  std::vector<std::shared_ptr<FeatureObject>> rows_;
};

}  // namespace standins::mapx
