// The object model of the session: style clauses as values, the extras of each kind, the
// makers, centroids and the measures on the session's coordsys.
#include "standins/mapinfo/objects.h"

#include <ogr_api.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>

#include "platform/automation/variant.h"
#include "platform/text.h"
#include "standins/mapinfo/errors.h"
#include "standins/mapinfo/geometry_faults.h"
#include "standins/mapinfo/layouts.h"
#include "standins/mapinfo/objects_cache.h"
#include "standins/mapinfo/session.h"
#include "standins/mapinfo/table_storage.h"
#include "standins/mapinfo/units.h"

namespace standins::mapinfo {

namespace {

// Mean Earth radius used both by the great-circle distance and by the spherical ring area, so
// distances come out in metres and areas in square metres.
constexpr double kEarthRadius = 6371000.0;  // metres
// Degrees to radians: 90 * kDegree is pi/2.
constexpr double kDegree = std::numbers::pi / 180.0;

// ---------------------------------------------------------------------------------------------
// Style clauses: Word (arg, ...) ... with numbers and "quoted" texts ("" for a quote).

struct ClauseArgs {
  // One entry per argument in order: the text as written, with its quotes removed and each doubled
  // quote made one quote.
  std::vector<std::string> text;
  // Parallel to text and always the same length, because nextClause pushes to both together; true
  // where the argument was written in quotes.
  std::vector<bool> quoted;

  // Returns the fallback when k is past the last argument, when the argument was quoted, or when
  // no number starts its text. Otherwise the number is rounded, so "2.6" gives 3, and "12abc"
  // gives 12 because from_chars stops at the first character that is not part of a number.
  int32_t integer(size_t k, int32_t fallback = 0) const {
    if (k >= text.size() || quoted[k]) return fallback;
    double x = 0;
    const auto r = std::from_chars(text[k].data(), text[k].data() + text[k].size(), x);
    return r.ec == std::errc() ? static_cast<int32_t>(std::lround(x)) : fallback;
  }
  // Unlike integer there is no fallback and no quote check: a missing or unreadable argument gives
  // 0, since from_chars leaves x untouched when it fails.
  double number(size_t k) const {
    double x = 0;
    if (k < text.size()) std::from_chars(text[k].data(), text[k].data() + text[k].size(), x);
    return x;
  }
};

// Reads "Word (args)" at i; false at the end or when no clause follows.
bool nextClause(std::string_view s, size_t& i, std::string_view& word, ClauseArgs& args) {
  // Skips spaces and tabs by moving the caller's i, which every step below shares.
  const auto blanks = [&] {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  };
  blanks();
  const size_t start = i;
  while (i < s.size() && s[i] != '(' && s[i] != ' ') ++i;
  // The word runs up to a '(' or a space, so both "Pen(" and "Pen (" give "Pen".
  word = s.substr(start, i - start);
  blanks();
  // A missing word or a missing '(' ends the scan, so parseStyles ignores everything after the
  // first text that is not a clause.
  if (word.empty() || i >= s.size() || s[i] != '(') return false;
  ++i;
  args.text.clear();
  args.quoted.clear();
  for (;;) {
    blanks();
    // An argument list with no ')' makes the whole clause fail, which also ends the scan.
    if (i >= s.size()) return false;
    if (s[i] == ')') break;
    std::string arg;
    bool quoted = false;
    // In a quoted argument "" adds one quote and a lone quote closes it. Without a closing quote
    // the loop runs to the end of s, and the check at the loop's top then returns false.
    if (s[i] == '"') {
      quoted = true;
      for (++i; i < s.size(); ++i) {
        if (s[i] == '"') {
          if (i + 1 < s.size() && s[i + 1] == '"') {
            arg += '"';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        arg += s[i];
      }
    } else {
      while (i < s.size() && s[i] != ',' && s[i] != ')' && s[i] != ' ') arg += s[i++];
    }
    args.text.push_back(std::move(arg));
    args.quoted.push_back(quoted);
    blanks();
    if (i < s.size() && s[i] == ',') ++i;
  }
  // Moves past the ')' so that the next call starts after this clause.
  ++i;  // )
  return true;
}

// ---------------------------------------------------------------------------------------------
// Geometry.

OGRGeometryUniquePtr ringPolygon(std::vector<std::pair<double, double>> points) {
  // The points are taken by value. closeRings appends the first point when the last one differs,
  // so four corners become a ring of five points.
  auto ring = std::make_unique<OGRLinearRing>();
  for (const auto& [x, y] : points) ring->addPoint(x, y);
  ring->closeRings();
  auto poly = std::make_unique<OGRPolygon>();
  // The polygon takes ownership of the ring, hence the release.
  poly->addRingDirectly(ring.release());
  return OGRGeometryUniquePtr(poly.release());
}

// The outline of a box kind: rectangles and frames their corners, rounded rectangles with
// quarter circles of the radius, ellipses as 72 points.
OGRGeometryUniquePtr boxGeometry(ObjectKind kind, const std::array<double, 4>& b, double radius) {
  // b is the box with its corners in order (min x, min y, max x, max y), as ObjectExtras::box
  // gives it.
  const double x1 = b[0], y1 = b[1], x2 = b[2], y2 = b[3];
  std::vector<std::pair<double, double>> pts;
  switch (kind) {
    case ObjectKind::Ellipse: {
      // Seventy-two steps of 5 degrees. For example, k = 18 gives t = 90 degrees and the point
      // (cx, cy + ry).
      const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, rx = (x2 - x1) / 2, ry = (y2 - y1) / 2;
      for (int k = 0; k < 72; ++k) {
        const double t = k * 5 * kDegree;
        pts.emplace_back(cx + rx * std::cos(t), cy + ry * std::sin(t));
      }
      break;
    }
    case ObjectKind::RoundedRectangle: {
      // The radius is clamped to half the shorter side. A 10 by 4 box with radius 5 gets r = 2, so
      // the arcs meet in the middle of the short sides.
      const double r = std::clamp(radius, 0.0, std::min(x2 - x1, y2 - y1) / 2);
      // A zero or negative radius gives a plain rectangle.
      if (r <= 0) {
        pts = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
        break;
      }
      // Each entry is an arc's centre and its start angle in degrees. The corners run bottom right
      // (270), top right (0), top left (90) and bottom left (180), each arc sweeping 90 degrees
      // counter-clockwise.
      const std::array<std::array<double, 3>, 4> corners{{{x2 - r, y1 + r, 270},
                                                          {x2 - r, y2 - r, 0},
                                                          {x1 + r, y2 - r, 90},
                                                          {x1 + r, y1 + r, 180}}};
      for (const auto& c : corners)
        for (int k = 0; k <= 8; ++k) {
          const double t = (c[2] + k * 90.0 / 8) * kDegree;
          pts.emplace_back(c[0] + r * std::cos(t), c[1] + r * std::sin(t));
        }
      break;
    }
    // Rectangles, frames and every other kind get their four corners.
    default:
      pts = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
      break;
  }
  return ringPolygon(std::move(pts));
}

// The kinds whose extras carry a box. extrasOf fills the box from the envelope for these, and
// centroidOf uses the box centre for them.
bool boxKind(ObjectKind kind) noexcept {
  switch (kind) {
    case ObjectKind::Rectangle:
    case ObjectKind::RoundedRectangle:
    case ObjectKind::Ellipse:
    case ObjectKind::Arc:
    case ObjectKind::Text:
    case ObjectKind::Frame:
      return true;
    default:
      return false;
  }
}

// A backslash goes before each quote and each backslash, which is the form labelParam reads back
// by skipping a backslash.
void appendQuotedStyle(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

// The driver's style text of a text object: its string, angle and height in ground units, so
// that a written table keeps them; the font comes from the Font clause when written.
std::string textDriverStyle(const ObjectExtras& e) {
  // For example, text Hi with its box from y 2 to y 7 gives a LABEL with t:"Hi", a: the angle, and
  // s: 5 followed by g. The max only guards the height, since box() already puts the corners in
  // order.
  const auto b = e.box();
  std::string s = "LABEL(t:";
  appendQuotedStyle(s, e.text);
  s += ",a:";
  appendNumber(s, e.angle);
  s += ",s:";
  appendNumber(s, std::max(b[3] - b[1], 0.0));
  s += "g)";
  return s;
}

// The value of a parameter of the driver's LABEL tool ("t", "a"); none when absent.
std::optional<std::string> labelParam(std::string_view style, std::string_view key) {
  // Finds "label(" without regard to case by searching a lowercased copy.
  const size_t label = platform::lower(style).find("label(");
  if (label == std::string::npos) return std::nullopt;
  size_t i = label + 6;
  // Walks the comma-separated key:value pairs until a ')' that is not inside quotes.
  while (i < style.size() && style[i] != ')') {
    while (i < style.size() && (style[i] == ',' || style[i] == ' ')) ++i;
    const size_t keyStart = i;
    while (i < style.size() && style[i] != ':' && style[i] != ',' && style[i] != ')') ++i;
    const std::string_view k = style.substr(keyStart, i - keyStart);
    // A key with no ':' after it is skipped: the loop goes on from where that key ended.
    if (i >= style.size() || style[i] != ':') continue;
    ++i;
    std::string value;
    // In a quoted value a backslash takes the next character literally, undoing appendQuotedStyle.
    if (i < style.size() && style[i] == '"') {
      for (++i; i < style.size() && style[i] != '"'; ++i) {
        if (style[i] == '\\' && i + 1 < style.size()) ++i;
        value += style[i];
      }
      if (i < style.size()) ++i;
    } else {
      while (i < style.size() && style[i] != ',' && style[i] != ')') value += style[i++];
    }
    // The first key that matches without regard to case wins.
    if (platform::iequals(k, key)) return value;
  }
  return std::nullopt;
}

// Points along a geometry's lines, each part in order.
template <class Visit>
void forEachCurve(const OGRGeometry& g, Visit visit) {
  // wkbFlatten drops the Z and M flags, so 3D lines and polygons take the same cases.
  switch (wkbFlatten(g.getGeometryType())) {
    case wkbLineString:
    case wkbLinearRing:
      visit(*g.toLineString());
      return;
    case wkbPolygon:
      // Each ring of a polygon, exterior first, then its holes.
      for (const OGRLinearRing* r : *g.toPolygon()) visit(*r);
      return;
    case wkbMultiLineString:
    case wkbMultiPolygon:
    case wkbGeometryCollection:
      // Collections recurse into their parts. Points and other types give no curves.
      for (const OGRGeometry* part : *g.toGeometryCollection()) forEachCurve(*part, visit);
      return;
    default:
      return;
  }
}

// The point half way along the lines of g.
std::pair<double, double> midpointOfLength(const OGRGeometry& g) {
  // Two passes: the first adds up the length of every part, and the second walks the segments to
  // the half of that total.
  double total = 0;
  forEachCurve(g, [&](const OGRSimpleCurve& c) { total += c.get_Length(); });
  double left = total / 2;
  std::optional<std::pair<double, double>> found;
  forEachCurve(g, [&](const OGRSimpleCurve& c) {
    // The parts are walked as one path in order. For (0,0)-(10,0)-(10,10) the total is 20 and left
    // is 10; the first segment has length 10 >= 10, so t = 1 and the result is (10,0).
    for (int k = 1; !found && k < c.getNumPoints(); ++k) {
      const double x1 = c.getX(k - 1), y1 = c.getY(k - 1), x2 = c.getX(k), y2 = c.getY(k);
      const double len = std::hypot(x2 - x1, y2 - y1);
      if (len >= left) {
        // A zero-length segment reached with left at 0 yields its start point.
        const double t = len > 0 ? left / len : 0;
        found = std::make_pair(x1 + t * (x2 - x1), y1 + t * (y2 - y1));
      }
      left -= len;
    }
  });
  // When no segment is reached, for example for lines with no points, the centre of the envelope
  // is used.
  if (found) return *found;
  OGREnvelope e;
  g.getEnvelope(&e);
  return {(e.MinX + e.MaxX) / 2, (e.MinY + e.MaxY) / 2};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Styles.

ObjectStyles parseStyles(std::string_view clauses) {
  // Unknown words are skipped. A later clause of the same kind replaces an earlier one, and
  // parsing stops at the first text that is not a clause.
  ObjectStyles out;
  size_t i = 0;
  std::string_view word;
  ClauseArgs a;
  while (nextClause(clauses, i, word, a)) {
    // Pen and Line read alike; a missing first, second or third argument defaults to 1, 2 and 0.
    if (platform::iequals(word, "Pen") || platform::iequals(word, "Line")) {
      out.pen = Pen{a.integer(0, 1), a.integer(1, 2), a.integer(2)};
    } else if (platform::iequals(word, "Brush")) {
      // The third argument is read only when present, and falls back to Brush::kTransparent when
      // it cannot be read.
      out.brush =
          Brush{a.integer(0, 2), a.integer(1),
                a.text.size() > 2 ? a.integer(2, Brush::kTransparent) : Brush::kTransparent};
    } else if (platform::iequals(word, "Symbol")) {
      Symbol s;
      // The form is chosen by argument count: four with a quoted first argument is custom, six is
      // a font symbol, and any other count reads the first three with defaults 35, 0 and 12.
      if (a.text.size() == 4 && a.quoted[0]) {
        s.kind = Symbol::Kind::Custom;
        s.name = a.text[0];
        s.shape = 0;
        s.color = a.integer(1);
        s.size = a.integer(2, 12);
        s.style = a.integer(3);
      } else if (a.text.size() == 6) {
        s.kind = Symbol::Kind::Font;
        s.shape = a.integer(0);
        s.color = a.integer(1);
        s.size = a.integer(2, 12);
        s.name = a.text[3];
        s.style = a.integer(4);
        s.rotation = a.number(5);
      } else {
        s.shape = a.integer(0, 35);
        s.color = a.integer(1);
        s.size = a.integer(2, 12);
      }
      out.symbol = std::move(s);
    } else if (platform::iequals(word, "Font")) {
      // Missing arguments give an empty name and zeros. The fifth argument, when absent or
      // unreadable, is Font::kNoBackground.
      Font f;
      if (!a.text.empty()) f.name = a.text[0];
      f.style = a.integer(1);
      f.size = a.integer(2);
      f.fore = a.integer(3);
      f.back = a.text.size() > 4 ? a.integer(4, Font::kNoBackground) : Font::kNoBackground;
      out.font = std::move(f);
    }
  }
  return out;
}

// Always writes in the order pen, brush, symbol, font, separated by single spaces, whatever order
// the clauses were parsed in.
std::string styleClauses(const ObjectStyles& s) {
  std::string out;
  const auto add = [&](const std::string& clause) {
    if (!out.empty()) out += ' ';
    out += clause;
  };
  if (s.pen) add(styleText(*s.pen));
  if (s.brush) add(styleText(*s.brush));
  if (s.symbol) add(styleText(*s.symbol));
  if (s.font) add(styleText(*s.font));
  return out;
}

// ---------------------------------------------------------------------------------------------
// Objects.

std::array<double, 4> ObjectExtras::box() const noexcept {
  // Puts two corners given in any order into order: (5,1,2,4) gives (2,1,5,4).
  return {std::min(corners[0], corners[2]), std::min(corners[1], corners[3]),
          std::max(corners[0], corners[2]), std::max(corners[1], corners[3])};
}

ShapeObject::ShapeObject(ObjectKind kind, OGRGeometryUniquePtr geometry, std::string style,
                         ObjectExtras extras, std::string driverStyle)
    : GeometryObject(kind, std::move(geometry), std::move(style), std::move(driverStyle)),
      extras_(std::move(extras)) {}

// A ShapeObject returns its own extras. Any other object has them rebuilt: box kinds take their
// envelope as the box, and text objects recover their string and angle from the driver's LABEL
// parameters, with "" for a missing string.
ObjectExtras extrasOf(const GeometryObject& object) {
  if (const auto* shape = dynamic_cast<const ShapeObject*>(&object)) return shape->extras();
  ObjectExtras e;
  OGREnvelope env;
  object.geometry().getEnvelope(&env);
  if (boxKind(object.kind())) {
    e.hasBox = true;
    e.corners = {env.MinX, env.MinY, env.MaxX, env.MaxY};
  }
  if (object.kind() == ObjectKind::Text) {
    e.text = labelParam(object.driverStyle(), "t").value_or("");
    if (auto a = labelParam(object.driverStyle(), "a")) e.angle = platform::leadingNumber(*a);
  }
  return e;
}

// Raises a type mismatch for a value that is not an object, and noObject, naming the function, for
// an object that is not a GeometryObject.
const GeometryObject& objectOf(const Value& value, std::string_view function) {
  if (!value.is(Type::Object)) errors::typeMismatch();
  const auto* g = dynamic_cast<const GeometryObject*>(value.object().get());
  if (!g) errors::noObject(function);
  return *g;
}

// Points carry no extras; the symbol becomes the object's style clause.
ObjectPtr makePoint(double x, double y, const Symbol& symbol) {
  OGRGeometryUniquePtr g(new OGRPoint(x, y));
  return std::make_shared<ShapeObject>(ObjectKind::Point, std::move(g), styleText(symbol),
                                       ObjectExtras{});
}

ObjectPtr makeLine(double x1, double y1, double x2, double y2, const Pen& pen) {
  auto line = std::make_unique<OGRLineString>();
  line->addPoint(x1, y1);
  line->addPoint(x2, y2);
  return std::make_shared<ShapeObject>(ObjectKind::Line, OGRGeometryUniquePtr(line.release()),
                                       styleText(pen), ObjectExtras{});
}

// The given corners replace any in extras. The outline is built from the ordered box and the
// extras' radius, and the style is the pen clause followed by the brush clause.
ObjectPtr makeBoxObject(ObjectKind kind, const std::array<double, 4>& corners, const Pen& pen,
                        const Brush& brush, ObjectExtras extras) {
  extras.hasBox = true;
  extras.corners = corners;
  auto g = boxGeometry(kind, extras.box(), extras.radius);
  return std::make_shared<ShapeObject>(kind, std::move(g), styleText(pen) + " " + styleText(brush),
                                       std::move(extras));
}

// The geometry is only a point at the box's lower-left corner (min x, min y). The box and the
// string live in the extras and in the driver style.
ObjectPtr makeText(std::string text, const std::array<double, 4>& corners, const Font& font,
                   ObjectExtras extras) {
  extras.hasBox = true;
  extras.corners = corners;
  extras.text = std::move(text);
  const auto b = extras.box();
  OGRGeometryUniquePtr g(new OGRPoint(b[0], b[1]));
  std::string style = styleText(font);
  // A nonzero labelLine puts a Pen clause before the Font clause.
  if (extras.labelLine != 0) style = "Pen (1,2,0) " + style;
  std::string driver = textDriverStyle(extras);
  return std::make_shared<ShapeObject>(ObjectKind::Text, std::move(g), std::move(style),
                                       std::move(extras), std::move(driver));
}

// Frames are rebuilt from the new box. A text object with a box gets a new anchor point and a new
// driver style. Other kinds with a box, except arcs, get their outline rebuilt. Arcs and objects
// without a box keep a clone of their geometry. The style clauses are kept throughout.
ObjectPtr withExtras(const GeometryObject& object, ObjectExtras extras) {
  if (const auto* frame = dynamic_cast<const FrameObject*>(&object)) {
    const auto b = extras.box();
    return frame->withBox(frameBox(b[0], b[1], b[2], b[3]));
  }
  OGRGeometryUniquePtr g;
  std::string driver = object.driverStyle();
  if (extras.hasBox && object.kind() == ObjectKind::Text) {
    const auto b = extras.box();
    g.reset(new OGRPoint(b[0], b[1]));
    driver = textDriverStyle(extras);
  } else if (extras.hasBox && object.kind() != ObjectKind::Arc) {
    g = boxGeometry(object.kind(), extras.box(), extras.radius);
  } else {
    g.reset(object.geometry().clone());
  }
  return std::make_shared<ShapeObject>(object.kind(), std::move(g), object.style(),
                                       std::move(extras), std::move(driver));
}

// The geometry is cloned unchanged, the extras come through extrasOf, and a non-empty driver style
// is rebuilt from the new clauses.
ObjectPtr withStyle(const GeometryObject& object, std::string style) {
  if (const auto* frame = dynamic_cast<const FrameObject*>(&object))
    return frame->withStyle(std::move(style));
  OGRGeometryUniquePtr g(object.geometry().clone());
  std::string driver = object.driverStyle();
  if (!driver.empty()) driver = storage::driverStyleFromClauses(style, driver);
  auto copy = std::make_shared<ShapeObject>(object.kind(), std::move(g), std::move(style),
                                            extrasOf(object), std::move(driver));
  // The geometry is unchanged, so the cached forms of the original are shared rather than worked
  // out again.
  copy->shareCache(object);  // the same geometry
  return copy;
}

namespace {

// The multipoint read from its well-known binary form: OGR then sizes its list of points once,
// where adding them one at a time grows (and copies) the list a point at a time. Null for
// points OGR would read otherwise (a missing coordinate reads as an empty point).
std::unique_ptr<OGRMultiPoint> multipointFromWkb(
    const std::vector<std::pair<double, double>>& points) {
  // A NaN coordinate returns null, so that makeMultipoint adds the points one at a time instead.
  for (const auto& [x, y] : points)
    if (std::isnan(x) || std::isnan(y)) return nullptr;
  // The byte-order flag is the machine's own, so the doubles can be copied in as they lie in
  // memory.
  const auto order = static_cast<unsigned char>(std::endian::native == std::endian::little ? wkbNDR
                                                                                           : wkbXDR);
  // Sized once and filled in place: a multipoint of hundreds of nodes is made for each pair
  // of neighbours the shading asks about.
  std::vector<unsigned char> wkb(9 + 21 * points.size());
  // The size is 9 bytes (order, type, count) plus 21 per point (order, type, x, y): 3 points take
  // 72 bytes.
  size_t at = 0;
  // Copies the value's bytes at the cursor and advances it. memcpy avoids writing to unaligned
  // addresses.
  const auto put = [&](const auto& value) {
    std::memcpy(wkb.data() + at, &value, sizeof(value));
    at += sizeof(value);
  };
  wkb[at++] = order;
  put(static_cast<uint32_t>(wkbMultiPoint));
  put(static_cast<uint32_t>(points.size()));
  for (const auto& [x, y] : points) {
    wkb[at++] = order;
    put(static_cast<uint32_t>(wkbPoint));
    put(x);
    put(y);
  }
  auto mp = std::make_unique<OGRMultiPoint>();
  size_t read = 0;
  // A failed import also returns null, which leads to the one-at-a-time fallback.
  if (mp->importFromWkb(wkb.data(), wkb.size(), wkbVariantIso, read) != OGRERR_NONE) return nullptr;
  return mp;
}

}  // namespace

ObjectPtr makeMultipoint(const std::vector<std::pair<double, double>>& points,
                         const Symbol& symbol) {
  std::unique_ptr<OGRMultiPoint> mp = multipointFromWkb(points);
  // The fallback path: each point is added as a new OGRPoint owned by the multipoint.
  if (!mp) {
    mp = std::make_unique<OGRMultiPoint>();
    for (const auto& [x, y] : points) mp->addGeometryDirectly(new OGRPoint(x, y));
  }
  return std::make_shared<ShapeObject>(ObjectKind::Multipoint, OGRGeometryUniquePtr(mp.release()),
                                       styleText(symbol), ObjectExtras{});
}

namespace {

// The centroid of any geometry; the centre of its bounds when it has none.
std::pair<double, double> plainCentroid(const OGRGeometry& g) {
  OGRPoint c;
  // OGR's centroid when it succeeds and is not empty, otherwise the centre of the envelope.
  if (g.Centroid(&c) == OGRERR_NONE && !c.IsEmpty()) return {c.getX(), c.getY()};
  OGREnvelope e;
  g.getEnvelope(&e);
  return {(e.MinX + e.MaxX) / 2, (e.MinY + e.MaxY) / 2};
}

// The x and y of a GEOS point, taken and destroyed; none when it is no point or empty.
std::optional<std::pair<double, double>> takePoint(GEOSContextHandle_t ctx, GEOSGeometry* point) {
  // Takes ownership: every path past a null point destroys it.
  if (!point) return std::nullopt;
  double x = 0, y = 0;
  // Read only when the point is not empty and both of its coordinates come back with GEOS's
  // success value 1.
  const bool read = GEOSisEmpty_r(ctx, point) == 0 && GEOSGeomGetX_r(ctx, point, &x) == 1 &&
                    GEOSGeomGetY_r(ctx, point, &y) == 1;
  GEOSGeom_destroy_r(ctx, point);
  if (!read) return std::nullopt;
  return std::pair<double, double>{x, y};
}

// A region's centroid when inside it, else a point on its surface. A region GEOS cannot work
// on (an invalid polygon) takes the centre of its bounds. GEOS works on the form of the region
// its cache keeps for the geographic tests, the point tested on the prepared form of a region
// GEOS finds valid (where the full relate of an invalid one may fail, as OGR's Intersects asks
// it): the same answers as OGR's Centroid, Intersects and PointOnSurface give, without making
// GEOS's form of the region again for each. Where GEOS fails, OGR is asked as before.
std::pair<double, double> regionCentroid(const OGRGeometry& g, GeometryCache& cache) {
  // With no GEOS form in the cache, the region goes straight to the OGR path below.
  if (const GEOSGeometry* form = cache.geos(g)) {
    GEOSContextHandle_t ctx = geosContext();
    GEOSGeometry* centroid = GEOSGetCentroid_r(ctx, form);
    // GEOS predicates return 1 or 0, and 2 on error. The value 2 here also stands for a centroid
    // that is missing or empty.
    char inside = 2;
    if (centroid && GEOSisEmpty_r(ctx, centroid) == 0) {
      // The prepared form is used only for a region GEOS finds valid; otherwise the plain
      // intersects runs on the cached form.
      const GEOSPreparedGeometry* prepared = cache.valid(g) ? cache.prepared(g) : nullptr;
      inside = prepared ? GEOSPreparedIntersects_r(ctx, prepared, centroid)
                        : GEOSIntersects_r(ctx, form, centroid);
    }
    // The centroid lies in the region and is the answer; takePoint frees it.
    if (inside == 1) {
      if (const auto xy = takePoint(ctx, centroid)) return *xy;
    } else {
      // Otherwise the centroid is freed. Only a clear 0 (outside) asks GEOS for a point on the
      // surface; on an error (2) the OGR path is taken.
      if (centroid) GEOSGeom_destroy_r(ctx, centroid);
      if (inside == 0)
        if (const auto xy = takePoint(ctx, GEOSPointOnSurface_r(ctx, form))) return *xy;
    }
  }
  // From here OGR's answers are used only while attempt.failed() is false.
  const GeosAttempt attempt;
  OGRPoint c;
  if (g.Centroid(&c) == OGRERR_NONE && !c.IsEmpty() && g.Intersects(&c) && !attempt.failed())
    return {c.getX(), c.getY()};
  // PointOnSurface is reached through the C API, whose handle takes a non-const geometry.
  OGRGeometryH inside =
      attempt.failed() ? nullptr
                       : OGR_G_PointOnSurface(OGRGeometry::ToHandle(const_cast<OGRGeometry*>(&g)));
  if (inside) {
    const OGRPoint* p = OGRGeometry::FromHandle(inside)->toPoint();
    const std::pair<double, double> xy{p->getX(), p->getY()};
    const bool found = !p->IsEmpty() && !attempt.failed();
    // The returned geometry is freed before its coordinates are returned.
    OGR_G_DestroyGeometry(inside);
    if (found) return xy;
  }
  // Falls back to OGR's centroid and then the envelope centre; once the attempt has failed, it
  // goes straight to the envelope centre.
  if (!attempt.failed()) return plainCentroid(g);
  OGREnvelope e;
  g.getEnvelope(&e);
  return {(e.MinX + e.MaxX) / 2, (e.MinY + e.MaxY) / 2};
}

}  // namespace

// The answer depends on the kind: a point's own coordinates, the half-length point of lines, a
// region's stored or cached centroid, the centre of a box kind's box, and otherwise the plain
// centroid.
std::pair<double, double> centroidOf(const GeometryObject& object) {
  const OGRGeometry& g = object.geometry();
  switch (object.kind()) {
    case ObjectKind::Point: {
      // A Point-kind object is taken to hold an OGRPoint.
      const OGRPoint* p = g.toPoint();
      return {p->getX(), p->getY()};
    }
    case ObjectKind::Line:
    case ObjectKind::Polyline:
      return midpointOfLength(g);
    case ObjectKind::Region: {
      // A centroid set in a shape's extras overrides the worked-out one.
      if (const auto* shape = dynamic_cast<const ShapeObject*>(&object))
        if (shape->extras().centroid) return *shape->extras().centroid;
      // Worked out once for the geometry: the shading orders every region by its distance from
      // one of them.
      GeometryCache& cache = object.cache();
      // Worked out once per geometry and kept in its cache, which withStyle copies share.
      if (!cache.centroid) cache.centroid = regionCentroid(g, cache);
      return *cache.centroid;
    }
    default:
      if (boxKind(object.kind())) {
        // The box centre: the box (0,0,4,2) gives (2,1).
        const auto b = extrasOf(object).box();
        return {(b[0] + b[2]) / 2, (b[1] + b[3]) / 2};
      }
      return plainCentroid(g);
  }
}

// ---------------------------------------------------------------------------------------------
// Measures.

namespace {

// The way back to longitude and latitude of a projected Earth coordsys; null when the clause
// is already geographic or OGR does not read it.
std::shared_ptr<OGRCoordinateTransformation> geographicTransform(const std::string& clause) {
  // Keyed by the full clause text. Null entries are kept as well, so a clause that is geographic
  // or unreadable is not parsed again.
  static std::map<std::string, std::shared_ptr<OGRCoordinateTransformation>> cache;
  if (auto it = cache.find(clause); it != cache.end()) return it->second;
  std::shared_ptr<OGRCoordinateTransformation> t;
  std::string_view body = clause;
  // Removes a leading "CoordSys " (nine characters, matched without regard to case) before OGR
  // reads the rest.
  if (platform::istartsWith(body, "CoordSys ")) body.remove_prefix(9);
  OGRSpatialReference srs;
  // The quiet handler keeps OGR's parse errors from being reported; it is popped after both the
  // parse and the transform are made.
  CPLPushErrorHandler(CPLQuietErrorHandler);
  if (srs.importFromMICoordSys(std::string(body).c_str()) == OGRERR_NONE && srs.IsProjected()) {
    // Traditional GIS order puts x as easting or longitude and y as northing or latitude on both
    // sides.
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    OGRSpatialReference geo;
    // The target is the geographic coordinate system of the same clause.
    geo.CopyGeogCSFrom(&srs);
    geo.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    t.reset(OGRCreateCoordinateTransformation(&srs, &geo));
  }
  CPLPopErrorHandler();
  // The whole cache is cleared once it holds more than 64 entries, before the new one goes in.
  if (cache.size() > 64) cache.clear();
  cache.emplace(clause, t);
  return t;
}

}  // namespace

// Earth coordsys measure on the sphere, through a transform back to longitude and latitude, or on
// the coordinates as they are when the transform is null. NonEarth uses its distance unit's
// factor, or 1 for an unknown unit. Layout uses the paper unit's factor times 0.0254, the metres
// in an inch.
Measure::Measure(const SessionCoordSys& cs) {
  switch (cs.kind) {
    case SessionCoordSys::Kind::Earth:
      spherical_ = true;
      toGeographic_ = geographicTransform(cs.clause);
      break;
    case SessionCoordSys::Kind::NonEarth: {
      spherical_ = false;
      const units::Unit* u = units::distance(cs.units);
      unit_ = u ? u->factor : 1;
      break;
    }
    case SessionCoordSys::Kind::Layout: {
      spherical_ = false;
      const units::Unit* u = units::paper(cs.units);
      unit_ = (u ? u->factor : 1) * 0.0254;
      break;
    }
  }
}

// Without a transform the coordinates are returned as they are, taken as longitude and latitude.
std::pair<double, double> Measure::geographic(double x, double y) const {
  if (toGeographic_) toGeographic_->Transform(1, &x, &y);
  return {x, y};
}

double Measure::distance(double x1, double y1, double x2, double y2) const {
  // Planar distance is the straight line times the unit factor.
  if (!spherical_) return std::hypot(x2 - x1, y2 - y1) * unit_;
  const auto [lon1, lat1] = geographic(x1, y1);
  const auto [lon2, lat2] = geographic(x2, y2);
  // Haversine. Two points on the equator one degree apart give about 6371000 * 0.01745, roughly
  // 111195 metres.
  const double p1 = lat1 * kDegree, p2 = lat2 * kDegree;
  const double dp = p2 - p1, dl = (lon2 - lon1) * kDegree;
  const double h = std::sin(dp / 2) * std::sin(dp / 2) +
                   std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
  // The min keeps rounding from handing asin a value above 1 for nearly antipodal points.
  return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

// Sums the distances between consecutive vertices; fewer than two points give 0.
double Measure::ringLength(const OGRSimpleCurve& c) const {
  double total = 0;
  for (int k = 1; k < c.getNumPoints(); ++k)
    total += distance(c.getX(k - 1), c.getY(k - 1), c.getX(k), c.getY(k));
  return total;
}

// The area a ring encloses: on the sphere by the sum of (dλ)(2 + sin φ1 + sin φ2) over its
// edges, which is exact for edges along parallels and close for short edges.
double Measure::ringArea(const OGRSimpleCurve& c) const {
  const int n = c.getNumPoints();
  // Fewer than three points enclose nothing.
  if (n < 3) return 0;
  double sum = 0;
  if (!spherical_) {
    // Shoelace formula over the stored vertices, taking the ring as closed (last point equal to
    // first). The square (0,0),(2,0),(2,2),(0,2),(0,0) gives a sum of 8 and an area of 4, times
    // the unit squared. The abs makes either orientation give a positive area.
    for (int k = 1; k < n; ++k) sum += c.getX(k - 1) * c.getY(k) - c.getX(k) * c.getY(k - 1);
    return std::abs(sum) / 2 * unit_ * unit_;
  }
  // Each edge is taken in longitude and latitude. The abs of the sum times R squared over 2 gives
  // square metres.
  auto prev = geographic(c.getX(0), c.getY(0));
  for (int k = 1; k < n; ++k) {
    const auto cur = geographic(c.getX(k), c.getY(k));
    sum += (cur.first - prev.first) * kDegree *
           (2 + std::sin(prev.second * kDegree) + std::sin(cur.second * kDegree));
    prev = cur;
  }
  return std::abs(sum) * kEarthRadius * kEarthRadius / 2;
}

// A polygon is its first (outer) ring less its holes, clamped at zero. Multipolygons and
// collections add up their parts. Every other type has no area.
double Measure::area(const OGRGeometry& g) const {
  switch (wkbFlatten(g.getGeometryType())) {
    case wkbPolygon: {
      double a = 0;
      bool outer = true;
      for (const OGRLinearRing* r : *g.toPolygon()) {
        a += outer ? ringArea(*r) : -ringArea(*r);
        outer = false;
      }
      return std::max(a, 0.0);
    }
    case wkbMultiPolygon:
    case wkbGeometryCollection: {
      double a = 0;
      for (const OGRGeometry* part : *g.toGeometryCollection()) a += area(*part);
      return a;
    }
    default:
      return 0;
  }
}

// Includes the rings of holes. Line parts inside a collection add nothing.
double Measure::perimeter(const OGRGeometry& g) const {
  switch (wkbFlatten(g.getGeometryType())) {
    case wkbPolygon:
    case wkbMultiPolygon: {
      double total = 0;
      forEachCurve(g, [&](const OGRSimpleCurve& c) { total += ringLength(c); });
      return total;
    }
    case wkbGeometryCollection: {
      double total = 0;
      for (const OGRGeometry* part : *g.toGeometryCollection()) total += perimeter(*part);
      return total;
    }
    default:
      return 0;
  }
}

// Lines only: the rings of polygons add nothing to the length.
double Measure::length(const OGRGeometry& g) const {
  switch (wkbFlatten(g.getGeometryType())) {
    case wkbLineString:
    case wkbMultiLineString: {
      double total = 0;
      forEachCurve(g, [&](const OGRSimpleCurve& c) { total += ringLength(c); });
      return total;
    }
    case wkbGeometryCollection: {
      double total = 0;
      for (const OGRGeometry* part : *g.toGeometryCollection()) total += length(*part);
      return total;
    }
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------------------------
// Geographic operators.

namespace {

// Only non-empty polygons and multipolygons take the outline and GEOS paths in objectsIntersect.
bool polygonal(const OGRGeometry& g) {
  const OGRwkbGeometryType type = wkbFlatten(g.getGeometryType());
  return (type == wkbPolygon || type == wkbMultiPolygon) && !g.IsEmpty();
}

// Intersects on the forms the objects keep of their geometry. Regions GEOS finds valid are
// settled by their outlines where those tell (the shading asks it of every region near a
// neighbour: most share a node or lie apart), else by GEOS on the one with more points
// prepared. Regions one of which GEOS finds invalid get the answer of GEOS's full relate of
// them as they stand, worked out from their rings where those tell (relateIntersects); where
// that relate fails, the repaired copies are tested, the one with more points prepared.
// Anything else is GEOS's to answer as it stands, and on repaired copies when GEOS fails on it.
bool objectsIntersect(const GeometryObject& a, const GeometryObject& b) {
  const OGRGeometry& ga = a.geometry();
  const OGRGeometry& gb = b.geometry();
  GeometryCache& ca = a.cache();
  GeometryCache& cb = b.cache();
  if (polygonal(ga) && polygonal(gb)) {
    const Outline& oa = ca.outline(ga);
    const Outline& ob = cb.outline(gb);
    // The side with more outline points is the one prepared; on a tie it is a.
    const bool aLarger = oa.points().size() >= ob.points().size();
    if (ca.valid(ga) && cb.valid(gb)) {
      // The outline test gives an answer or nothing when it cannot decide.
      if (const std::optional<bool> settled = polygonsMeetByOutline(oa, ob)) return *settled;
      const GEOSPreparedGeometry* prepared = aLarger ? ca.prepared(ga) : cb.prepared(gb);
      const GEOSGeometry* other = aLarger ? cb.geos(gb) : ca.geos(ga);
      // 2 when either form is missing or GEOS fails, which falls through to tolerantGeosTest
      // below.
      const char answer =
          prepared && other ? GEOSPreparedIntersects_r(geosContext(), prepared, other) : 2;
      if (answer != 2) return answer == 1;
    } else if (const RingFacts* fa = ca.ringFacts(ga)) {
      const RingFacts* fb = cb.ringFacts(gb);
      if (const std::optional<RelateAnswer> r = fb ? relateIntersects(oa, *fa, ob, *fb)
                                                   : std::nullopt) {
        // Only a relate that failed goes on to the repaired copies.
        if (!r->fails) return r->meet;
        return repairedGeosTest(a, b, [&](GEOSContextHandle_t ctx, const GEOSGeometry& x,
                                          const GEOSGeometry& y) {
          const GEOSPreparedGeometry* prepared =
              aLarger ? ca.preparedForm(ga, x) : cb.preparedForm(gb, y);
          return prepared ? GEOSPreparedIntersects_r(ctx, prepared, aLarger ? &y : &x)
                          : GEOSIntersects_r(ctx, &x, &y);
        });
      }
    }
  }
  return tolerantGeosTest(a, b, [&](GEOSContextHandle_t ctx, const GEOSGeometry& x,
                                    const GEOSGeometry& y) {
    // Each full relate is counted on the caches before GEOS runs it.
    ca.countFullRelate(cb);
    return GEOSIntersects_r(ctx, &x, &y);
  });
}

}  // namespace

// Intersects first rejects on the envelopes. Contains tests b's centroid against a's envelope and
// then its geometry. Within tests a's centroid against b's geometry with no envelope check. The
// two Entire tests require envelope containment before the tolerant OGR test.
bool geographic(GeoOp op, const GeometryObject& a, const GeometryObject& b) {
  const OGREnvelope& ea = a.envelope();
  const OGREnvelope& eb = b.envelope();
  switch (op) {
    case GeoOp::Intersects:
      return ea.Intersects(eb) && objectsIntersect(a, b);
    case GeoOp::Contains: {
      const auto [x, y] = centroidOf(b);
      const OGRPoint p(x, y);
      return x >= ea.MinX && x <= ea.MaxX && y >= ea.MinY && y <= ea.MaxY &&
             a.geometry().Intersects(&p);
    }
    case GeoOp::Within: {
      const auto [x, y] = centroidOf(a);
      const OGRPoint p(x, y);
      return b.geometry().Intersects(&p);
    }
    case GeoOp::ContainsEntire:
      return ea.Contains(eb) && tolerantTest(a, b, [](const OGRGeometry& x, const OGRGeometry& y) {
               return x.Contains(&y);
             });
    case GeoOp::EntirelyWithin:
      return eb.Contains(ea) && tolerantTest(a, b, [](const OGRGeometry& x, const OGRGeometry& y) {
               return x.Within(&y);
             });
  }
  // Reached only for an op outside the listed cases.
  return false;
}

// ---------------------------------------------------------------------------------------------
// Services.

ObjectServices::ObjectServices() {
  // The defaults: a default-built Earth coordsys and default styles, each one static instance.
  coordSys = []() -> const SessionCoordSys& {
    static const SessionCoordSys earth;
    return earth;
  };
  styles = []() -> const SessionStyles& {
    static const SessionStyles defaults;
    return defaults;
  };
  // Both window defaults raise noWindow with the window's number as text.
  windowTable = [](int32_t window) -> Table& { errors::noWindow(std::to_string(window)); };
  framedWindow = [](int64_t window) -> std::shared_ptr<const FramedWindow> {
    errors::noWindow(std::to_string(window));
  };
}

}  // namespace standins::mapinfo

namespace standins::mapinfo {
namespace {

// Multiplies every coordinate by one factor: paper units to paper units share their origin.
class PaperScale final : public OGRCoordinateTransformation {
 public:
  // Scales about the origin: a point at (2,3) with factor 10 goes to (20,30).
  explicit PaperScale(double factor) : factor_(factor) {}
  // No coordinate systems on either side: this is only a scale.
  OGRSpatialReference* GetSourceCS() override { return nullptr; }
  OGRSpatialReference* GetTargetCS() override { return nullptr; }
  // Only x and y are scaled; any z and t are left as they were. Every point is reported as
  // transformed.
  int Transform(int count, double* x, double* y, double*, double*, int* success) override {
    for (int k = 0; k < count; ++k) {
      x[k] *= factor_;
      y[k] *= factor_;
      if (success) success[k] = TRUE;
    }
    return TRUE;
  }
  OGRCoordinateTransformation* Clone() const override { return new PaperScale(factor_); }
  // The inverse scales by the reciprocal: factor 4 is undone by 0.25.
  OGRCoordinateTransformation* GetInverse() const override { return new PaperScale(1 / factor_); }

 private:
  double factor_;
};

}  // namespace

// The clone is scaled; the original is untouched.
ObjectPtr scaledObject(const GeometryObject& object, double factor) {
  OGRGeometryUniquePtr g(object.geometry().clone());
  PaperScale scale(factor);
  // Scaling is about the origin, so an object away from (0,0) moves as well as growing or
  // shrinking.
  g->transform(&scale);
  // A frame takes the scaled geometry as its new box.
  if (const auto* frame = dynamic_cast<const FrameObject*>(&object))
    return frame->withBox(std::move(g));
  const auto* shape = dynamic_cast<const ShapeObject*>(&object);
  // An object with no extras is rebuilt as a plain GeometryObject with its styles.
  if (!shape)
    return std::make_shared<GeometryObject>(object.kind(), std::move(g), object.style(),
                                            object.driverStyle());
  ObjectExtras e = shape->extras();
  // The extras' lengths and positions are scaled alike. Factor 2 turns corners (1,1,3,2) into
  // (2,2,6,4) and a radius of 0.5 into 1. The angle and text are not changed.
  for (double& c : e.corners) c *= factor;
  e.radius *= factor;
  e.lineX *= factor;
  e.lineY *= factor;
  // A stored centroid is scaled too, so centroidOf still returns a point matching the scaled
  // geometry.
  if (e.centroid) e.centroid = std::pair{e.centroid->first * factor, e.centroid->second * factor};
  return std::make_shared<ShapeObject>(object.kind(), std::move(g), object.style(), std::move(e),
                                       object.driverStyle());
}

}  // namespace standins::mapinfo
