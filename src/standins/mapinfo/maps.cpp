// Map coordinates (coordsys clauses, units, view bounds, conversions through OGR), object sizes
// on the sphere, and the profiles of tables that give the optimal layer order.
#include "standins/mapinfo/maps.h"

#include <ogr_spatialref.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <unordered_map>
#include <utility>

#include "platform/automation/error.h"
#include "platform/text.h"
#include "standins/mapinfo/errors.h"
#include "standins/mapinfo/evaluator.h"
#include "standins/mapinfo/interpreter.h"
#include "standins/mapinfo/lexer.h"
#include "standins/mapinfo/names.h"
#include "standins/mapinfo/parser.h"
#include "standins/mapinfo/tables.h"
#include "standins/mapinfo/units.h"

namespace standins::mapinfo {

namespace {

// Radians per degree, used by every spherical size below.
constexpr double kDegree = std::numbers::pi / 180.0;

// "CoordSys" is dropped only as a whole word, followed by a blank or the end, and the rest is
// trimmed again.
std::string_view withoutCoordSysWord(std::string_view clause) {
  clause = platform::trim(clause);
  if (platform::istartsWith(clause, "CoordSys") &&
      (clause.size() == 8 || clause[8] == ' ' || clause[8] == '\t'))
    clause = platform::trim(clause.substr(8));
  return clause;
}

// For Earth clauses, projection type 1 (lon/lat) and type 0 return with only earth set, keeping
// CoordFrame's other defaults. Type 1001 reads as lon/lat because 1001 % 1000 is 1. For other
// types, units come from the first string before "Bounds".
CoordFrame readFrame(std::string_view clause) {
  CoordFrame f;
  std::vector<Token> tokens;
  tokenize(clause, tokens);
  auto word = [&](size_t k, std::string_view w) {
    return k < tokens.size() && tokens[k].kind == TokenKind::Name &&
           platform::iequals(clause.substr(tokens[k].pos, tokens[k].len), w);
  };
  // The scan stops at "Bounds", so a string after it is never taken as the unit name.
  auto firstString = [&](size_t from) -> std::string {
    for (size_t k = from; k < tokens.size(); ++k) {
      if (word(k, "Bounds")) break;
      if (tokens[k].kind == TokenKind::String) return stringValue(clause, tokens[k]);
    }
    return {};
  };
  if (word(0, "Earth")) {
    f.earth = true;
    // A bare "Earth", or one with no number after "Projection", keeps type 1 and so reads as
    // lon/lat.
    int64_t type = 1;
    // A projection number beyond any type's (Set Map CoordSys refuses it) reads as projected.
    if (word(1, "Projection") && tokens.size() > 2 &&
        (tokens[2].kind == TokenKind::Integer || tokens[2].kind == TokenKind::Float))
      type = std::fabs(tokens[2].number) < 1e9 ? static_cast<int64_t>(tokens[2].number) : 0;
    // Types above 1000 carry affine or bounds flags on the projection's number.
    if (type % 1000 == 1 || type % 1000 == 0) return f;
    f.lonLat = false;
    // For a projected Earth clause with no quoted unit, metres are assumed.
    f.units = firstString(1);
    if (f.units.empty()) f.units = "m";
  } else {
    f.earth = false;
    f.lonLat = false;
    f.units = firstString(0);
    // A Layout clause's paper unit factor is multiplied by 0.0254, so the factor counts inches per
    // unit; an unknown paper unit falls back to one inch.
    if (word(0, "Layout")) {
      const units::Unit* u = units::paper(f.units);
      f.metresPerUnit = u ? u->factor * 0.0254 : 0.0254;
      return f;
    }
  }
  // An unknown or absent distance unit counts as one metre per unit.
  const units::Unit* u = units::distance(f.units);
  f.metresPerUnit = u ? u->factor : 1.0;
  return f;
}

// OGR's conversion between two clauses, made once per pair.
class Conversions {
 public:
  // The key joins both clauses with a newline. A pair that OGR cannot import or transform is
  // cached as null, so it is not retried on every call. The quiet handler keeps GDAL's import
  // errors from being reported. The returned pointer is owned by the map and stays valid only
  // until a later find clears it; convertPoint uses it at once.
  OGRCoordinateTransformation* find(std::string_view from, std::string_view to) {
    std::string key = std::string(from) + '\n' + std::string(to);
    auto it = made_.find(key);
    if (it != made_.end()) return it->second.get();
    std::unique_ptr<OGRCoordinateTransformation> made;
    OGRSpatialReference a, b;
    CPLPushErrorHandler(CPLQuietErrorHandler);
    if (a.importFromMICoordSys(std::string(from).c_str()) == OGRERR_NONE &&
        b.importFromMICoordSys(std::string(to).c_str()) == OGRERR_NONE) {
      // Traditional GIS order keeps x as longitude or easting and y as latitude or northing,
      // matching MapBasic's (x, y).
      a.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
      b.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
      made.reset(OGRCreateCoordinateTransformation(&a, &b));
    }
    CPLPopErrorHandler();
    // The whole map is cleared before the insert, so it never holds more than 65 conversions.
    if (made_.size() > 64) made_.clear();
    return made_.emplace(std::move(key), std::move(made)).first->second.get();
  }

 private:
  std::unordered_map<std::string, std::unique_ptr<OGRCoordinateTransformation>> made_;
};

// ---------------------------------------------------------------------------------------------
// Object classes and sizes.

int32_t objectClassOf(ObjectKind kind) {
  // Kinds not listed, such as frames, give 0. profileTable counts them in counts[0], but only
  // classes 1 to 4 can win the majority.
  switch (kind) {
    case ObjectKind::Text:
      return 1;
    case ObjectKind::Point:
    case ObjectKind::Multipoint:
      return 2;
    case ObjectKind::Line:
    case ObjectKind::Polyline:
    case ObjectKind::Arc:
      return 3;
    case ObjectKind::Region:
    case ObjectKind::Rectangle:
    case ObjectKind::RoundedRectangle:
    case ObjectKind::Ellipse:
      return 4;
    default:
      return 0;
  }
}

// Indexed by class number: 1 to 4 come from objectClassOf, 5 is a mix with no majority, 6 an image
// table, 7 a table with no objects.
constexpr std::string_view kClassNames[] = {"",         "1 Text",  "2 Point", "3 Line",
                                            "4 Region", "5 Mixed", "6 Image", "7 None"};

// The clause of a style text that an object of that class is drawn with ("Brush (...)").
std::string mainClause(std::string_view style, int32_t objectClass) {
  // Classes other than 1 to 3, including 0 and 5, look for "Brush". For example, style "Pen
  // (1,2,0) Brush (2,255,0)" with class 4 gives "Brush (2,255,0)". An empty result means no such
  // clause was found.
  const std::string_view word = objectClass == 1   ? "Font"
                                : objectClass == 2 ? "Symbol"
                                : objectClass == 3 ? "Pen"
                                                   : "Brush";
  for (size_t i = 0; i + word.size() <= style.size(); ++i) {
    if (!platform::iequals(style.substr(i, word.size()), word)) continue;
    // A letter or digit before the word means it is part of a longer name, so it is not this
    // clause.
    if (i > 0 && std::isalnum(static_cast<unsigned char>(style[i - 1]))) continue;
    size_t j = i + word.size();
    while (j < style.size() && style[j] == ' ') ++j;
    if (j >= style.size() || style[j] != '(') continue;
    bool quoted = false;
    for (size_t k = j; k < style.size(); ++k) {
      // Quotes toggle, so a ")" inside a quoted font name does not end the clause. If no closing
      // parenthesis is found, the search moves on to the next occurrence of the word.
      if (style[k] == '"') quoted = !quoted;
      if (!quoted && style[k] == ')') return std::string(style.substr(i, k + 1 - i));
    }
  }
  return {};
}

// x is read as longitude and y as latitude, both in degrees. Each edge adds (λ2−λ1)(2 + sin φ1 +
// sin φ2), and the sum times R²/2 gives the area. Only consecutive points are paired, so the
// closing edge comes from the ring's repeated last point. The absolute value makes either winding
// positive.
double ringAreaOnSphere(const OGRLinearRing& ring) {
  const int n = ring.getNumPoints();
  double total = 0;
  for (int i = 0; i + 1 < n; ++i) {
    const double x1 = ring.getX(i), y1 = ring.getY(i);
    const double x2 = ring.getX(i + 1), y2 = ring.getY(i + 1);
    total += (x2 - x1) * kDegree * (2 + std::sin(y1 * kDegree) + std::sin(y2 * kDegree));
  }
  return std::abs(total * kEarthRadiusMetres * kEarthRadiusMetres / 2);
}

double polygonArea(const OGRPolygon& p, const CoordFrame& frame) {
  // In a projected frame, the planar area is scaled by the square of metres per unit; a 2 × 3
  // square in a 1000 m/unit frame gives 6e6 m².
  if (!frame.lonLat) return p.get_Area() * frame.metresPerUnit * frame.metresPerUnit;
  double area = 0;
  if (const OGRLinearRing* outer = p.getExteriorRing()) area = ringAreaOnSphere(*outer);
  // Holes are subtracted from the outer ring, and rounding can never make the result negative.
  for (int k = 0; k < p.getNumInteriorRings(); ++k) area -= ringAreaOnSphere(*p.getInteriorRing(k));
  return std::max(0.0, area);
}

// This is the haversine distance in metres. Clamping to 1 keeps asin defined when rounding pushes
// √a just past 1.
double greatCircle(double x1, double y1, double x2, double y2) {
  const double dLat = (y2 - y1) * kDegree, dLon = (x2 - x1) * kDegree;
  const double a =
      std::sin(dLat / 2) * std::sin(dLat / 2) +
      std::cos(y1 * kDegree) * std::cos(y2 * kDegree) * std::sin(dLon / 2) * std::sin(dLon / 2);
  return 2 * kEarthRadiusMetres * std::asin(std::min(1.0, std::sqrt(a)));
}

double lineLength(const OGRLineString& l, const CoordFrame& frame) {
  // In a projected frame, the planar length is scaled by metres per unit; in lon/lat, the
  // great-circle distance of each segment is summed.
  if (!frame.lonLat) return l.get_Length() * frame.metresPerUnit;
  double total = 0;
  for (int i = 0; i + 1 < l.getNumPoints(); ++i)
    total += greatCircle(l.getX(i), l.getY(i), l.getX(i + 1), l.getY(i + 1));
  return total;
}

// The points and segments of an object's outline, for the coverage test.
struct Outline {
  // The envelope lets shareEdge skip any vertex that lies outside the other outline's box widened
  // by tol.
  OGREnvelope envelope;
  std::vector<std::pair<double, double>> points;
  std::vector<std::array<double, 4>> segments;
};

void addLine(Outline& o, const OGRLineString& l) {
  for (int i = 0; i < l.getNumPoints(); ++i) {
    o.points.emplace_back(l.getX(i), l.getY(i));
    if (i + 1 < l.getNumPoints())
      o.segments.push_back({l.getX(i), l.getY(i), l.getX(i + 1), l.getY(i + 1)});
  }
}

// All rings, holes included, add points and segments. Geometries other than polygons and
// multipolygons give only an envelope, so they never share an edge.
Outline outlineOf(const OGRGeometry& g) {
  Outline o;
  g.getEnvelope(&o.envelope);
  const OGRwkbGeometryType type = wkbFlatten(g.getGeometryType());
  auto addPolygon = [&](const OGRPolygon& p) {
    for (const OGRLinearRing* ring : p) addLine(o, *ring);
  };
  if (type == wkbPolygon) {
    addPolygon(*g.toPolygon());
  } else if (type == wkbMultiPolygon) {
    for (const OGRPolygon* p : *g.toMultiPolygon()) addPolygon(*p);
  }
  return o;
}

// The point is projected onto the segment, and clamping t to [0, 1] keeps the nearest point
// between the ends. A zero-length segment is measured from its start. The test compares squared
// distances to avoid a square root.
bool onSegment(double px, double py, const std::array<double, 4>& s, double tol) {
  const double dx = s[2] - s[0], dy = s[3] - s[1];
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((px - s[0]) * dx + (py - s[1]) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double qx = s[0] + t * dx - px, qy = s[1] + t * dy - py;
  return qx * qx + qy * qy <= tol * tol;
}

// Two regions share an edge: at least two vertices of one lie on the other's outline.
bool shareEdge(const Outline& a, const Outline& b, double tol) {
  // shared and seen persist across both count calls. One vertex of a lying on b and another of b
  // lying on a also make two. A vertex within tol of one already counted counts only once, so two
  // coinciding corners are not two.
  int shared = 0;
  std::vector<std::pair<double, double>> seen;
  auto count = [&](const Outline& from, const Outline& on) {
    for (const auto& [x, y] : from.points) {
      if (x < on.envelope.MinX - tol || x > on.envelope.MaxX + tol || y < on.envelope.MinY - tol ||
          y > on.envelope.MaxY + tol)
        continue;
      bool duplicate = false;
      for (const auto& [sx, sy] : seen)
        duplicate = duplicate || (std::abs(sx - x) <= tol && std::abs(sy - y) <= tol);
      if (duplicate) continue;
      for (const auto& s : on.segments)
        if (onSegment(x, y, s, tol)) {
          seen.emplace_back(x, y);
          if (++shared >= 2) return true;
          break;
        }
    }
    return false;
  };
  return count(a, b) || count(b, a);
}

// Outlines are swept in order of MinX. Once b starts right of a's MaxX plus tol, every later one
// does too, so the inner loop stops. The tables form a coverage when at least half share an edge
// with some neighbour: with 5 regions, 3 sharing gives 6 ≥ 5 and is true, while 2 sharing gives 4
// < 5 and is false.
bool regionsAreCoverage(std::vector<Outline> outlines, double tol) {
  const size_t n = outlines.size();
  if (n < 2) return false;
  std::vector<size_t> order(n);
  for (size_t k = 0; k < n; ++k) order[k] = k;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return outlines[a].envelope.MinX < outlines[b].envelope.MinX;
  });
  std::vector<bool> sharing(n, false);
  for (size_t i = 0; i < n; ++i) {
    const Outline& a = outlines[order[i]];
    for (size_t j = i + 1; j < n; ++j) {
      const Outline& b = outlines[order[j]];
      if (b.envelope.MinX > a.envelope.MaxX + tol) break;
      // When both regions are already known to share an edge, testing them again cannot change the
      // count.
      if (sharing[order[i]] && sharing[order[j]]) continue;
      if (b.envelope.MinY > a.envelope.MaxY + tol || b.envelope.MaxY < a.envelope.MinY - tol)
        continue;
      if (shareEdge(a, b, tol)) sharing[order[i]] = sharing[order[j]] = true;
    }
  }
  return 2 * static_cast<size_t>(std::count(sharing.begin(), sharing.end(), true)) >= n;
}

// Lines joined end to end: an end of one on an end of another.
bool linesAreCoverage(const std::vector<std::array<double, 4>>& ends, double tol) {
  const size_t n = ends.size();
  if (n < 2) return false;
  size_t joined = 0;
  for (size_t i = 0; i < n; ++i) {
    bool found = false;
    for (size_t j = 0; j < n && !found; ++j) {
      if (i == j) continue;
      for (int a = 0; a < 2 && !found; ++a)
        for (int b = 0; b < 2 && !found; ++b)
          found = std::abs(ends[i][2 * a] - ends[j][2 * b]) <= tol &&
                  std::abs(ends[i][2 * a + 1] - ends[j][2 * b + 1]) <= tol;
    }
    joined += found ? 1 : 0;
  }
  return 2 * joined >= n;
}

// For a multi-line, the ends are the start of its first part and the end of its last. Other
// geometry types, empty collections and empty parts return false and leave out unchanged.
bool lineEnds(const OGRGeometry& g, std::array<double, 4>& out) {
  const OGRwkbGeometryType type = wkbFlatten(g.getGeometryType());
  const OGRLineString* first = nullptr;
  const OGRLineString* last = nullptr;
  if (type == wkbLineString) {
    first = last = g.toLineString();
  } else if (type == wkbMultiLineString) {
    const OGRMultiLineString& m = *g.toMultiLineString();
    if (m.getNumGeometries() == 0) return false;
    first = m.getGeometryRef(0);
    last = m.getGeometryRef(m.getNumGeometries() - 1);
  }
  if (!first || first->getNumPoints() == 0 || last->getNumPoints() == 0) return false;
  out = {first->getX(0), first->getY(0), last->getX(last->getNumPoints() - 1),
         last->getY(last->getNumPoints() - 1)};
  return true;
}

// The key a layer sorts by in the optimal order.
struct OrderKey {
  // Keys sort by class first, then by average size, so text sorts before points, points before
  // lines, and lines before regions; within a class, smaller sorts first.
  int32_t objectClass;
  double size;
  bool operator<(const OrderKey& o) const {
    return objectClass != o.objectClass ? objectClass < o.objectClass : size < o.size;
  }
};

// Tables are found by address with a linear search, so each table is profiled once per cache
// object. The profile is light (full false), with no styles or coverage, and lives only for one
// optimalOrder or autoPosition call.
class ProfileCache {
 public:
  OrderKey key(const Table& t) {
    for (const auto& [table, k] : keys_)
      if (table == &t) return k;
    const TableProfile p = profileTable(t, false);
    keys_.emplace_back(&t, OrderKey{p.objectClass, p.averageSize});
    return keys_.back().second;
  }

 private:
  std::vector<std::pair<const Table*, OrderKey>> keys_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Coordsys clauses.

std::string plainCoordSys(std::string_view clause) {
  // Everything from a "Bounds" word at the start or after a space is cut: "CoordSys Earth
  // Projection 1, 104 Bounds (0,0) (1,1)" becomes "Earth Projection 1, 104".
  clause = withoutCoordSysWord(clause);
  // " Bounds (" ends the clause proper.
  for (size_t i = 0; i + 6 <= clause.size(); ++i)
    if (platform::iequals(clause.substr(i, 6), "Bounds") && (i == 0 || clause[i - 1] == ' '))
      return std::string(platform::trim(clause.substr(0, i)));
  return std::string(clause);
}

// After the first "Bounds" name, the next four numbers are taken. A minus sign applies only to the
// number right after it, and parentheses and commas are passed over. "Bounds (-10, 5) (20, -3)"
// gives {-10, -3, 20, 5}; fewer than four numbers return false.
bool clauseBounds(std::string_view clause, std::array<double, 4>& out) {
  std::vector<Token> tokens;
  tokenize(clause, tokens);
  for (size_t k = 0; k < tokens.size(); ++k) {
    if (tokens[k].kind != TokenKind::Name ||
        !platform::iequals(clause.substr(tokens[k].pos, tokens[k].len), "Bounds"))
      continue;
    // ( x1 , y1 ) ( x2 , y2 ), signs allowed.
    std::vector<double> numbers;
    double sign = 1;
    for (size_t j = k + 1; j < tokens.size() && numbers.size() < 4; ++j) {
      if (tokens[j].kind == TokenKind::Symbol && tokens[j].sym == Sym::Minus) {
        sign = -1;
      } else if (tokens[j].kind == TokenKind::Integer || tokens[j].kind == TokenKind::Float) {
        numbers.push_back(sign * tokens[j].number);
        sign = 1;
      }
    }
    if (numbers.size() != 4) return false;
    out = {std::min(numbers[0], numbers[2]), std::min(numbers[1], numbers[3]),
           std::max(numbers[0], numbers[2]), std::max(numbers[1], numbers[3])};
    return true;
  }
  return false;
}

CoordFrame coordFrame(std::string_view clause) {
  // The cache is per thread and keyed by the clause without "CoordSys", Bounds included. The
  // transparent hash and equality let a hit use the string_view without building a string. The
  // cache is cleared past 64 entries, and the frame is returned by copy.
  thread_local std::unordered_map<std::string, CoordFrame, TextHash, std::equal_to<>> frames;
  const std::string_view plain = withoutCoordSysWord(clause);
  auto it = frames.find(plain);
  if (it != frames.end()) return it->second;
  if (frames.size() > 64) frames.clear();
  return frames.emplace(std::string(plain), readFrame(plain)).first->second;
}

double metresPerUnit(const CoordFrame& frame, double y) {
  if (!frame.lonLat) return frame.metresPerUnit;
  // In a lon/lat frame, this is metres per degree of longitude at latitude y, so 60° gives half
  // the equator's value. The 1e-6 floor keeps it above zero at the poles, since viewBounds divides
  // by it.
  const double c = std::max(1e-6, std::cos(y * kDegree));
  return kEarthRadiusMetres * kDegree * c;
}

std::array<double, 4> viewBounds(const MapView& view, int32_t width, int32_t height) {
  // zoom is the view's width in metres, so dividing by metres per unit gives its width in map
  // units. The height follows the window's aspect, or the view is square when a size is not
  // positive: zoom 1000 in a metre frame and 800 × 600 gives 1000 × 750.
  const double perUnit = metresPerUnit(coordFrame(view.coordSys), view.centerY);
  const double w = view.zoom / perUnit;
  const double h = width > 0 && height > 0 ? w * height / width : w;
  return {view.centerX - w / 2, view.centerY - h / 2, view.centerX + w / 2, view.centerY + h / 2};
}

void convertPoint(std::string_view from, std::string_view to, double& x, double& y) {
  // Clauses equal apart from case and the CoordSys word, empty clauses, and clauses that differ
  // only in Bounds are all left unchanged.
  if (platform::iequals(withoutCoordSysWord(from), withoutCoordSysWord(to))) return;
  const std::string a = plainCoordSys(from), b = plainCoordSys(to);
  if (a.empty() || b.empty() || platform::iequals(a, b)) return;
  const CoordFrame fa = coordFrame(a), fb = coordFrame(b);
  if (!fa.earth || !fb.earth) {
    // Layout and NonEarth coordinates: the same origin, other units.
    const bool layoutA = platform::istartsWith(a, "Layout"),
               layoutB = platform::istartsWith(b, "Layout");
    // Two non-earth frames on the same side (both Layout or both not) are scaled through metres
    // per unit about a shared origin. An Earth frame paired with a non-earth one, or Layout paired
    // with NonEarth, leaves the point unchanged.
    if (!fa.earth && !fb.earth && layoutA == layoutB && fb.metresPerUnit > 0) {
      x = x * fa.metresPerUnit / fb.metresPerUnit;
      y = y * fa.metresPerUnit / fb.metresPerUnit;
    }
    return;
  }
  thread_local Conversions conversions;
  OGRCoordinateTransformation* t = conversions.find(a, b);
  if (!t) return;
  double px = x, py = y;
  // Transform works on copies, so a failed transform leaves x and y as they were.
  if (t->Transform(1, &px, &py)) {
    x = px;
    y = py;
  }
}

void sessionToMap(std::string_view sessionClause, std::string_view mapClause, double& x,
                  double& y) {
  convertPoint(sessionClause, mapClause, x, y);
}

void mapToSession(std::string_view sessionClause, std::string_view mapClause, double& x,
                  double& y) {
  convertPoint(mapClause, sessionClause, x, y);
}

bool entireView(const std::vector<Layer>& layers, std::optional<int32_t> only, double aspect,
                MapView& view) {
  // Bounds are merged from each layer with a table that has objects. When only is set, it is
  // compared with the index into layers. Only the two corners of each box are converted to the
  // map's coordsys.
  OGREnvelope all;
  bool any = false;
  for (size_t k = 0; k < layers.size(); ++k) {
    if (only && static_cast<int32_t>(k) != *only) continue;
    const Layer& l = layers[k];
    if (!l.table) continue;
    std::array<double, 4> b{};
    if (!l.table->objectBounds(b)) continue;
    // The table's coordinates in the map's coordsys.
    double x1 = b[0], y1 = b[1], x2 = b[2], y2 = b[3];
    const std::string& tableCs = l.table->mapTable().coordSys();
    if (!tableCs.empty()) {
      convertPoint(tableCs, view.coordSys, x1, y1);
      convertPoint(tableCs, view.coordSys, x2, y2);
    }
    OGREnvelope e;
    e.MinX = std::min(x1, x2);
    e.MaxX = std::max(x1, x2);
    e.MinY = std::min(y1, y2);
    e.MaxY = std::max(y1, y2);
    all.Merge(e);
    any = true;
  }
  if (!any) return false;
  view.centerX = (all.MinX + all.MaxX) / 2;
  view.centerY = (all.MinY + all.MaxY) / 2;
  // The wider of the width and the height times the aspect is padded by 5%. A box 100 wide and 50
  // high with aspect 1.5 gives max(100, 75) × 1.05 = 105.
  const double width =
      std::max(all.MaxX - all.MinX, (all.MaxY - all.MinY) * (aspect > 0 ? aspect : 1.0)) * 1.05;
  // A box of zero size moves the centre but keeps the old zoom. When no layer has bounds, the
  // function returns false and the view is untouched.
  if (width > 0) view.zoom = width * metresPerUnit(coordFrame(view.coordSys), view.centerY);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Styles.

StyleSet readStyles(Interpreter& in, std::string_view text) {
  // Each clause is parsed and evaluated in turn, and a later clause of the same kind replaces an
  // earlier one. A clause that fails to parse or evaluate costs one token, and the reading goes on
  // from there.
  StyleSet out;
  std::vector<Token> tokens;
  tokenize(text, tokens);
  Parser p(text, tokens, in.registry());
  while (!p.atEnd()) {
    try {
      ExprPtr e = p.parseStyleClause();
      EvalContext ctx{in};
      const Value v = e->eval(ctx);
      if (v.is(Type::Pen)) out.pen = v.pen();
      if (v.is(Type::Brush)) out.brush = v.brush();
      if (v.is(Type::Symbol)) out.symbol = v.symbol();
      if (v.is(Type::Font)) out.font = v.font();
    } catch (const platform::Error&) {
      // Not a clause: skip a token and read on.
      p.advance();
    }
  }
  return out;
}

// The clauses come in the order pen, brush, symbol, font, joined by single spaces; an empty set
// gives "".
std::string styleSetText(const StyleSet& styles) {
  std::string out;
  auto add = [&](std::string clause) {
    if (!out.empty()) out += ' ';
    out += clause;
  };
  if (styles.pen) add(styleText(*styles.pen));
  if (styles.brush) add(styleText(*styles.brush));
  if (styles.symbol) add(styleText(*styles.symbol));
  if (styles.font) add(styleText(*styles.font));
  return out;
}

// ---------------------------------------------------------------------------------------------
// Sizes.

double geometryArea(const OGRGeometry& g, const CoordFrame& frame) {
  // Only polygons and multipolygons have area here; every other type gives 0, as geometryLength
  // does for non-lines.
  const OGRwkbGeometryType type = wkbFlatten(g.getGeometryType());
  if (type == wkbPolygon) return polygonArea(*g.toPolygon(), frame);
  if (type == wkbMultiPolygon) {
    double area = 0;
    for (const OGRPolygon* p : *g.toMultiPolygon()) area += polygonArea(*p, frame);
    return area;
  }
  return 0;
}

double geometryLength(const OGRGeometry& g, const CoordFrame& frame) {
  const OGRwkbGeometryType type = wkbFlatten(g.getGeometryType());
  if (type == wkbLineString) return lineLength(*g.toLineString(), frame);
  if (type == wkbMultiLineString) {
    double length = 0;
    for (const OGRLineString* l : *g.toMultiLineString()) length += lineLength(*l, frame);
    return length;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Profiles and the optimal order.

TableProfile profileTable(const Table& table, bool full) {
  TableProfile p;
  // An image table is classed 6 without scanning any rows.
  if (table.kind() == Table::Kind::Image) {
    p.objectClass = 6;
    p.objectType = std::string(kClassNames[6]);
    return p;
  }
  const CoordFrame frame = coordFrame(table.mapTable().coordSys());
  std::array<int32_t, 5> counts{};
  int32_t total = 0;
  std::vector<std::shared_ptr<const GeometryObject>> objects;
  const int32_t n = table.rowCount();
  // Row ids run from firstLiveRow to rowCount, skipping deleted rows and rows without a geometry
  // object.
  for (int32_t id = table.firstLiveRow(); id <= n; ++id) {
    if (!table.isLive(id)) continue;
    auto g = std::dynamic_pointer_cast<const GeometryObject>(table.object(id));
    if (!g) continue;
    ++total;
    ++counts[static_cast<size_t>(objectClassOf(g->kind()))];
    objects.push_back(std::move(g));
  }
  if (total == 0) {
    p.objectClass = 7;
    p.objectType = std::string(kClassNames[7]);
    return p;
  }
  p.objectClass = 5;
  // A class wins only with more than half of the objects. With 10 objects, 6 regions give class 4,
  // while 5 regions and 5 lines give 5 (Mixed), which returns without sizes or styles.
  for (int32_t c = 1; c <= 4; ++c)
    if (2 * counts[static_cast<size_t>(c)] > total) p.objectClass = c;
  p.objectType = std::string(kClassNames[static_cast<size_t>(p.objectClass)]);
  if (p.objectClass == 5) return p;

  // Sizes are measured in square kilometres for regions and kilometres for lines. Text and point
  // classes leave averageSize at its default.
  double size = 0;
  int32_t sized = 0;
  std::vector<std::pair<std::string, int32_t>> styles;  // in first-seen order, with counts
  std::vector<Outline> outlines;
  std::vector<std::array<double, 4>> ends;
  OGREnvelope extent;
  for (const auto& g : objects) {
    if (objectClassOf(g->kind()) != p.objectClass) continue;
    if (p.objectClass == 4) {
      size += geometryArea(g->geometry(), frame) / 1e6;
      ++sized;
    } else if (p.objectClass == 3) {
      size += geometryLength(g->geometry(), frame) / 1e3;
      ++sized;
    }
    // A light profile stops after the size, sparing the style, extent and outline work.
    if (!full) continue;
    const std::string clause = mainClause(g->style(), p.objectClass);
    auto it = std::find_if(styles.begin(), styles.end(),
                           [&](const auto& s) { return s.first == clause; });
    if (it == styles.end())
      styles.emplace_back(clause, 1);
    else
      ++it->second;
    OGREnvelope e;
    g->geometry().getEnvelope(&e);
    extent.Merge(e);
    if (p.objectClass == 4) {
      outlines.push_back(outlineOf(g->geometry()));
    } else if (p.objectClass == 3) {
      std::array<double, 4> end;
      if (lineEnds(g->geometry(), end)) ends.push_back(end);
    }
  }
  if (sized > 0) p.averageSize = size / sized;
  if (!full) return p;
  // overrideStyle is set only when every object of the class draws with one clause. objectStyle is
  // the most frequent clause, and ties go to the first seen because of the strict comparison.
  if (styles.size() == 1) p.overrideStyle = styles.front().first;
  int32_t best = 0;
  for (const auto& [clause, count] : styles)
    if (count > best) {
      best = count;
      p.objectStyle = clause;
    }
  const double span = std::max(extent.MaxX - extent.MinX, extent.MaxY - extent.MinY);
  // The tolerance is a billionth of the larger side of the extent, and at least 1e-9, so a
  // 1000-unit extent gives 1e-6.
  const double tol = std::max(span, 1.0) * 1e-9;
  if (p.objectClass == 4) p.coverage = regionsAreCoverage(std::move(outlines), tol);
  if (p.objectClass == 3) p.coverage = linesAreCoverage(ends, tol);
  return p;
}

// Layers run from 1 to layerCount. Thematic layers wait in pending until the next non-thematic
// layer: those on its table join its unit ahead of it, and the rest become units of their own. The
// stable sort keeps the original order among equal keys. With layer 1 thematic on region table A,
// layer 2 on A and layer 3 on point table B, the units {1, 2} and {3} give the order 3, 1, 2.
std::vector<int32_t> optimalOrder(const MapWindow& map) {
  // Thematic layers travel with the base layer below them.
  struct Unit {
    std::vector<int32_t> numbers;
    OrderKey key;
  };
  ProfileCache cache;
  std::vector<Unit> units;
  std::vector<int32_t> pending;
  const int32_t n = map.layerCount();
  for (int32_t k = 1; k <= n; ++k) {
    const Layer& l = map.layers[static_cast<size_t>(k)];
    if (l.type == Layer::Type::Thematic) {
      pending.push_back(k);
      continue;
    }
    Unit u;
    for (auto it = pending.begin(); it != pending.end();) {
      if (map.layers[static_cast<size_t>(*it)].table == l.table) {
        u.numbers.push_back(*it);
        it = pending.erase(it);
      } else {
        ++it;
      }
    }
    for (int32_t t : pending) {
      const Table& table = *map.layers[static_cast<size_t>(t)].table;
      units.push_back({{t}, cache.key(table)});
    }
    pending.clear();
    u.numbers.push_back(k);
    u.key = cache.key(*l.table);
    units.push_back(std::move(u));
  }
  // Thematic layers with no base layer below them are sorted alone, keyed by their own table.
  for (int32_t t : pending)
    units.push_back({{t}, cache.key(*map.layers[static_cast<size_t>(t)].table)});
  std::stable_sort(units.begin(), units.end(),
                   [](const Unit& a, const Unit& b) { return a.key < b.key; });
  std::vector<int32_t> order;
  for (const Unit& u : units) order.insert(order.end(), u.numbers.begin(), u.numbers.end());
  return order;
}

// The new table goes above the first layer whose key is greater, so it lands below layers with an
// equal key. When no key is greater, it goes to the bottom at layerCount + 1.
int32_t autoPosition(const MapWindow& map, const Table& table) {
  ProfileCache cache;
  const OrderKey key = cache.key(table);
  for (int32_t k = 1; k <= map.layerCount(); ++k)
    if (key < cache.key(*map.layers[static_cast<size_t>(k)].table)) return k;
  return map.layerCount() + 1;
}

void reorderLayers(MapWindow& map, const std::vector<int32_t>& order) {
  const int32_t n = map.layerCount();
  std::vector<bool> listed(static_cast<size_t>(n) + 1, false);
  // Each number must lie in 1..n and appear once; otherwise errors::invalidLayer is called before
  // any layer moves.
  for (int32_t k : order) {
    if (k < 1 || k > n || listed[static_cast<size_t>(k)])
      errors::invalidLayer(std::to_string(k), std::to_string(map.id));
    listed[static_cast<size_t>(k)] = true;
  }
  std::vector<Layer> layers;
  layers.reserve(map.layers.size());
  // Slot 0 stays first, the listed layers follow in the given order, and unlisted layers keep
  // their relative order at the end: with n = 4, order {3, 1} gives 3, 1, 2, 4.
  layers.push_back(std::move(map.layers[0]));
  for (int32_t k : order) layers.push_back(std::move(map.layers[static_cast<size_t>(k)]));
  for (int32_t k = 1; k <= n; ++k)
    if (!listed[static_cast<size_t>(k)])
      layers.push_back(std::move(map.layers[static_cast<size_t>(k)]));
  map.layers = std::move(layers);
}

}  // namespace standins::mapinfo
