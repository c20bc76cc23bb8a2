// MapInfo objects as the session makes and reads them: what an OGR geometry cannot hold (a
// text's string and box, a region's label point), an object's style clauses
// as values, measures on the session's coordsys, and the object statements and functions.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "standins/mapinfo/ast.h"
#include "standins/mapinfo/tables_object.h"
#include "standins/mapinfo/value.h"

namespace standins::mapinfo {

class Interpreter;
class Table;
struct FramedWindow;
struct SessionCoordSys;
struct SessionStyles;

// The style clauses of an object's style text ("Pen (1,2,0) Brush (2,16777215,0)").
struct ObjectStyles {
  std::optional<Pen> pen;
  std::optional<Brush> brush;
  std::optional<Symbol> symbol;
  std::optional<Font> font;
};
ObjectStyles parseStyles(std::string_view clauses);
std::string styleClauses(const ObjectStyles& styles);

// What an object holds besides its geometry.
struct ObjectExtras {
  // Rectangles, rounded rectangles, ellipses, arcs, text and frames: the corners as last given
  // (x1, y1, x2, y2); box() answers them ordered.
  bool hasBox = false;
  std::array<double, 4> corners{0, 0, 0, 0};
  double radius = 0;                    // rounded rectangle: corner radius
  double beginAngle = 0, endAngle = 0;  // arc, degrees
  // Text.
  std::string text;
  double angle = 0;
  int32_t justify = 0;          // 0 left, 1 centre, 2 right
  double spacing = 1;           // 1, 1.5 or 2 lines
  int32_t labelLine = 0;        // 0 none, 1 simple, 2 arrow
  double lineX = 0, lineY = 0;  // where the label line ends
  // Regions: the label point (Alter Object ... Geography 5); none: worked out from the shape.
  std::optional<std::pair<double, double>> centroid;
  bool smooth = false;  // polylines

  // min x, min y, max x, max y of the corners.
  std::array<double, 4> box() const noexcept;
};

// An object made in the session, with the extras of its kind.
class ShapeObject final : public GeometryObject {
 public:
  ShapeObject(ObjectKind kind, OGRGeometryUniquePtr geometry, std::string style,
              ObjectExtras extras, std::string driverStyle = {});
  const ObjectExtras& extras() const noexcept { return extras_; }

 private:
  ObjectExtras extras_;
};

// The extras of any object: a ShapeObject's own; for other objects (read from a file, layout
// frames) those their geometry and driver style say (a text's string and angle, a box's
// corners).
ObjectExtras extrasOf(const GeometryObject& object);

// An object value's object: Type mismatch when the value is none, "<function>: could not
// fetch object." when it holds no object.
const GeometryObject& objectOf(const Value& value, std::string_view function);

// Makers. Styles are clauses' values; the geometry is built from the corners.
ObjectPtr makePoint(double x, double y, const Symbol& symbol);
ObjectPtr makeLine(double x1, double y1, double x2, double y2, const Pen& pen);
// Rectangle, RoundedRectangle and Ellipse from their corners.
ObjectPtr makeBoxObject(ObjectKind kind, const std::array<double, 4>& corners, const Pen& pen,
                        const Brush& brush, ObjectExtras extras = {});
ObjectPtr makeText(std::string text, const std::array<double, 4>& corners, const Font& font,
                   ObjectExtras extras = {});
// The same object with other extras, geometry rebuilt from the corners where the kind has
// them (a layout frame keeps its window); or with another style text.
ObjectPtr withExtras(const GeometryObject& object, ObjectExtras extras);
ObjectPtr withStyle(const GeometryObject& object, std::string style);
// The same object with every coordinate multiplied by factor: a layout object read or written
// in other paper units than its table's.
ObjectPtr scaledObject(const GeometryObject& object, double factor);

// The point CentroidX/Y answer: points themselves, regions their label point (the centroid
// when inside, else a point on the surface), lines the middle of their length, boxes their
// centre.
std::pair<double, double> centroidOf(const GeometryObject& object);

// How the session measures, in metres and square metres: on Earth coordsys great circles on a
// sphere of radius 6 371 km (projected coordinates taken back to longitude and latitude
// first); otherwise cartesian in the coordsys units.
class Measure {
 public:
  explicit Measure(const SessionCoordSys& coordSys);
  double distance(double x1, double y1, double x2, double y2) const;
  double area(const OGRGeometry& g) const;       // polygons; 0 for other geometries
  double perimeter(const OGRGeometry& g) const;  // polygon rings; 0 for others
  double length(const OGRGeometry& g) const;     // lines; 0 for others

 private:
  double ringLength(const OGRSimpleCurve& ring) const;
  double ringArea(const OGRSimpleCurve& ring) const;
  std::pair<double, double> geographic(double x, double y) const;

  bool spherical_ = true;
  double unit_ = 1;  // metres per coordinate unit (cartesian)
  std::shared_ptr<OGRCoordinateTransformation> toGeographic_;  // projected Earth coordsys
};

// IntersectNodes(a, b, mode): mode bit 1 the points where segments of the two cross or touch,
// bits 2 and 4 the nodes of either lying on the other's boundary. Ordered by x then y, points
// closer than 1e-9 of the extent merged.
std::vector<std::pair<double, double>> intersectNodes(const GeometryObject& a,
                                                      const GeometryObject& b, int32_t mode);
ObjectPtr makeMultipoint(const std::vector<std::pair<double, double>>& points,
                         const Symbol& symbol);
// IntersectNodes' object: the multipoint of intersectNodes in the symbol, empty when either
// object is missing.
ObjectPtr intersectNodesObject(const GeometryObject* a, const GeometryObject* b, int32_t mode,
                               const Symbol& symbol);

// Contains, Within, Intersects ... as MapBasic means them: Contains and Within by the other
// object's centroid, Contains Entire and Entirely Within by the whole object.
bool geographic(GeoOp op, const GeometryObject& a, const GeometryObject& b);

// What the object statements and functions need of the session.
struct ObjectServices {
  // The session coordsys (measures) and current styles (Create ... without a style clause).
  std::function<const SessionCoordSys&()> coordSys;
  std::function<const SessionStyles&()> styles;
  // Create ... Into Window <w> and Create ... without Into (window 0: the front window): the
  // table the window keeps drawn objects in (a map's cosmetic layer, a layout's table).
  std::function<Table&(int32_t window)> windowTable;
  // Alter Object ... Info 4 on a frame: what a frame showing that window shares of it.
  std::function<std::shared_ptr<const FramedWindow>(int64_t window)> framedWindow;

  // Defaults: lon/lat WGS 84, default styles, no windows.
  ObjectServices();
};

// Create Point/Line/Pline/Region/Rect/RoundRect/Ellipse/Text and Alter Object.
void registerObjectStatements(Interpreter& interp, ObjectServices& services);
// ObjectInfo, ObjectGeography, CentroidX/Y, CreatePoint, CreateLine, IntersectNodes, Distance,
// Area, Perimeter, ObjectLen, and the geographic operators.
void registerObjectFunctions(Interpreter& interp, ObjectServices& services);

}  // namespace standins::mapinfo
