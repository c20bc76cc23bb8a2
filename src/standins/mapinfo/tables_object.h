// The objects a table's object column holds: an OGR geometry with its MapInfo object kind, its
// style clauses ("Pen (1,2,0) Brush (2,16777215,0)") and the driver's style text it was read
// with, which keeps what the clauses cannot say (a text's string and angle, pen caps).
#pragma once

#include <ogr_geometry.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "standins/mapinfo/value.h"

namespace standins::mapinfo {

class GeometryCache;

// MapInfo's object kinds, numbered as ObjectInfo(o, 1) answers them.
enum class ObjectKind : uint8_t {
  Arc = 1,
  Ellipse = 2,
  Line = 3,
  Polyline = 4,
  Point = 5,
  Frame = 6,
  Region = 7,
  Rectangle = 8,
  RoundedRectangle = 9,
  Text = 10,
  Multipoint = 11,
  Collection = 12
};

// "Region", "Rounded Rectangle" ...: the answer text of an object of that kind.
std::string_view objectKindName(ObjectKind kind) noexcept;

// The kind of a geometry read from a table file: points carrying a label style are text,
// two-point lines are lines, polygons regions.
ObjectKind objectKindOf(const OGRGeometry& geometry, std::string_view driverStyle) noexcept;

// Immutable once made (values share it); a changed object is a new one.
class GeometryObject : public MapObject {
 public:
  // geometry must not be null. driverStyle: the OGR style string read from the file, "" for an
  // object made in the session.
  GeometryObject(ObjectKind kind, OGRGeometryUniquePtr geometry, std::string style,
                 std::string driverStyle = {});

  std::string_view typeName() const override { return objectKindName(kind_); }
  ObjectKind kind() const noexcept { return kind_; }
  const OGRGeometry& geometry() const noexcept { return *geometry_; }
  const std::string& style() const noexcept { return style_; }
  const std::string& driverStyle() const noexcept { return driverStyle_; }
  // The geometry's bounds, worked out once: queries test them before any exact test.
  const OGREnvelope& envelope() const noexcept { return envelope_; }
  // What the geographic functions worked out of the geometry (objects_cache.h), made on first
  // use and gone with the last object holding it. A copy with the same geometry (a restyled
  // object) takes the original's with shareCache before anyone else sees it.
  GeometryCache& cache() const;
  void shareCache(const GeometryObject& from) const noexcept { cache_ = from.cache_; }

 private:
  ObjectKind kind_;
  OGRGeometryUniquePtr geometry_;
  std::string style_;
  std::string driverStyle_;
  OGREnvelope envelope_;
  mutable std::shared_ptr<GeometryCache> cache_;
};

}  // namespace standins::mapinfo
