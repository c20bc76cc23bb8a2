// What the geographic functions work out of an object's geometry, kept with the object: objects
// never change (a changed object is a new one), so nothing kept goes stale, and it goes when the
// last object holding it goes (a row edited, a table closed). A restyled copy keeps the same
// geometry and shares what was worked out. Each part is made on first use:
// - the outline: the segments of the object's lines and rings, with a tree of boxes over runs
//   of consecutive segments, through which two outlines find the segments that meet;
// - the geometry as GEOS holds it, prepared for repeated tests, and whether GEOS finds it valid;
// - the repaired copy (OGR's MakeValid) GEOS works on when it fails on the object itself;
// - the centroid CentroidX/Y answer.
#pragma once

#include <geos_c.h>
#include <ogr_geometry.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace standins::mapinfo {

class MapObject;

struct OutlinePoint {
  double x, y;
};

struct OutlineBox {
  double minX, minY, maxX, maxY;
  // Whether the two boxes meet once this one is grown by tol on every side.
  bool meets(const OutlineBox& o, double tol) const noexcept {
    return maxX >= o.minX - tol && o.maxX >= minX - tol && maxY >= o.minY - tol &&
           o.maxY >= minY - tol;
  }
};

// Segment k joins points()[k] and points()[k + 1]; the segments of one curve have consecutive
// numbers, and the number after a curve's last segment is no segment. Every point of a curve
// is the start of one of its segments but the last.
class Outline {
 public:
  explicit Outline(const OGRGeometry& g);

  const std::vector<OutlinePoint>& points() const noexcept { return points_; }
  // Points and one-point curves: nodes on no segment.
  const std::vector<OutlinePoint>& loneNodes() const noexcept { return lone_; }
  bool hasSegments() const noexcept { return !leaves_.empty(); }
  // The box of all its segments (with segments only).
  const OutlineBox& bounds() const noexcept { return levels_.back().front(); }
  // The first point of every curve with segments.
  const std::vector<uint32_t>& curveStarts() const noexcept { return starts_; }
  // Whether point k is the last of its curve (the end of no segment's start).
  bool endsCurve(uint32_t k) const noexcept { return ends_[k]; }
  OutlineBox segmentBox(uint32_t k) const noexcept {
    const OutlinePoint& a = points_[k];
    const OutlinePoint& b = points_[k + 1];
    return OutlineBox{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                      std::max(a.y, b.y)};
  }

  // Calls visit(k, j) for each segment k of this outline and j of other whose boxes meet within
  // tol; visit returns false to stop. False when stopped.
  template <class Visit>
  bool join(const Outline& other, double tol, Visit visit) const {
    if (leaves_.empty() || other.leaves_.empty()) return true;
    if (!bounds().meets(other.bounds(), tol)) return true;
    return joinNodes(other, levels_.size() - 1, 0, other.levels_.size() - 1, 0, tol, visit);
  }
  // Calls visit(k) for each segment whose box meets box within tol; visit returns false to stop.
  template <class Visit>
  bool query(const OutlineBox& box, double tol, Visit visit) const {
    if (leaves_.empty()) return true;
    return queryNode(levels_.size() - 1, 0, box, tol, visit);
  }

  size_t bytes() const noexcept;

 private:
  static constexpr uint32_t kRun = 8;  // segments a leaf, nodes a node above

  struct Leaf {
    uint32_t first;  // its first segment
    uint32_t count;
  };

  // The children of node i of a level above the leaves: nodes i * kRun ... of the level below.
  std::pair<uint32_t, uint32_t> children(size_t level, uint32_t i) const noexcept {
    const uint32_t first = i * kRun;
    const auto below = static_cast<uint32_t>(levels_[level - 1].size());
    return {first, std::min(below, first + kRun)};
  }

  // Node ia of level la and node ib of other's level lb, whose boxes meet within tol.
  template <class Visit>
  bool joinNodes(const Outline& other, size_t la, uint32_t ia, size_t lb, uint32_t ib, double tol,
                 Visit& visit) const {
    if (la == 0 && lb == 0) {
      const Leaf& a = leaves_[ia];
      const Leaf& b = other.leaves_[ib];
      const OutlineBox& leafB = other.levels_[0][ib];
      // The other leaf's segment boxes, made once for all of this leaf's segments near it.
      OutlineBox boxesB[kRun];
      bool made = false;
      for (uint32_t k = a.first; k < a.first + a.count; ++k) {
        const OutlineBox s = segmentBox(k);
        if (!s.meets(leafB, tol)) continue;
        if (!made) {
          for (uint32_t j = 0; j < b.count; ++j) boxesB[j] = other.segmentBox(b.first + j);
          made = true;
        }
        for (uint32_t j = 0; j < b.count; ++j)
          if (s.meets(boxesB[j], tol) && !visit(k, b.first + j)) return false;
      }
      return true;
    }
    if (la >= lb && la > 0) {
      const OutlineBox& boxB = other.levels_[lb][ib];
      const std::vector<OutlineBox>& below = levels_[la - 1];
      const auto [from, to] = children(la, ia);
      for (uint32_t c = from; c < to; ++c)
        if (below[c].meets(boxB, tol) && !joinNodes(other, la - 1, c, lb, ib, tol, visit))
          return false;
    } else {
      const OutlineBox& boxA = levels_[la][ia];
      const std::vector<OutlineBox>& below = other.levels_[lb - 1];
      const auto [from, to] = other.children(lb, ib);
      for (uint32_t c = from; c < to; ++c)
        if (boxA.meets(below[c], tol) && !joinNodes(other, la, ia, lb - 1, c, tol, visit))
          return false;
    }
    return true;
  }

  template <class Visit>
  bool queryNode(size_t level, uint32_t i, const OutlineBox& box, double tol, Visit& visit) const {
    if (!box.meets(levels_[level][i], tol)) return true;
    if (level == 0) {
      const Leaf& leaf = leaves_[i];
      for (uint32_t k = leaf.first; k < leaf.first + leaf.count; ++k)
        if (box.meets(segmentBox(k), tol) && !visit(k)) return false;
      return true;
    }
    const auto [from, to] = children(level, i);
    for (uint32_t c = from; c < to; ++c)
      if (!queryNode(level - 1, c, box, tol, visit)) return false;
    return true;
  }

  void addCurve(const OGRSimpleCurve& c);
  void collect(const OGRGeometry& g);

  std::vector<OutlinePoint> points_;
  std::vector<OutlinePoint> lone_;
  std::vector<uint32_t> starts_;
  std::vector<bool> ends_;
  std::vector<Leaf> leaves_;
  // levels_[0]: the leaves' boxes; each level above: a box over kRun boxes of the one below;
  // the last: the root's.
  std::vector<std::vector<OutlineBox>> levels_;
};

// The GEOS context of this thread's geographic tests. Its messages are dropped: a test knows
// GEOS failed from its answer.
GEOSContextHandle_t geosContext();

// Whether two polygonal geometries GEOS finds valid meet, where their outlines settle it: they
// meet when the outlines share a node; with no segments near each other, when one holds a
// curve of the other. None when only an exact test can tell (segments near each other, none
// sharing a node).
std::optional<bool> polygonsMeetByOutline(const Outline& a, const Outline& b);

// What GEOS's full relate of two regions answers: whether it fails, else whether they meet.
struct RelateAnswer {
  bool fails;
  bool meet;
};

// What GEOS's full relate makes of a region's rings as they stand, valid or not, worked out once
// for the region: the polygon of each ring and whether it is the shell, the segments that meet
// another of the region's own beyond the point consecutive segments share (where rings cross or
// touch themselves or each other, or a ring runs back along itself), and whether the relate
// fails on the region's own nodes whatever it is tested with (a side of a ring both inside and
// outside where two rings cross).
class RingFacts {
 public:
  // Null where GEOS reads the geometry otherwise than its rings tell: a ring GEOS leaves out or
  // refuses (fewer than four distinct points, empty, open), a lone point, a rectangle (which
  // GEOS tests by another way than the relate), or no GEOS form.
  // A region GEOS finds valid labels every node alike whatever passes it: its segments count as
  // none singular, and the relate never fails on it.
  static std::unique_ptr<RingFacts> make(const OGRGeometry& g, const Outline& o,
                                         const GEOSGeometry* geos, bool valid);

  bool singular(uint32_t segment) const noexcept {
    return !singular_.empty() && singular_[segment];
  }
  // Whether a singular segment's box meets the box.
  bool singularWithin(const OutlineBox& box) const noexcept;
  // The curve (its place among the outline's curve starts) of a segment.
  uint32_t curveOf(uint32_t segment) const noexcept;
  int32_t polygonOf(uint32_t curve) const noexcept { return polygon_[curve]; }
  bool shell(uint32_t curve) const noexcept { return shell_[curve]; }
  bool failsAlone() const noexcept { return failsAlone_; }
  // GEOS's full relate of the region with itself (o: its outline), worked out on first use: it
  // meets itself unless the relate fails at a node. None where the rings do not settle it.
  std::optional<RelateAnswer> withItself(const Outline& o) const;
  size_t bytes() const noexcept;

 private:
  RingFacts() = default;

  std::vector<bool> singular_;             // empty: none
  std::vector<OutlineBox> singularBoxes_;  // of the singular segments
  std::vector<uint32_t> starts_;           // the outline's curve starts
  std::vector<int32_t> polygon_;           // of each curve
  std::vector<bool> shell_;                // of each curve
  // The pairs of the region's segments that meet beyond the point consecutive segments share.
  std::vector<std::pair<uint32_t, uint32_t>> contacts_;
  int32_t polygons_ = 0;
  bool failsAlone_ = false;
  mutable std::optional<std::optional<RelateAnswer>> itself_;
};

// Intersects of two regions as GEOS's full relate of them as they stand answers it, from their
// rings: the relate fails where either region's own nodes fail it; else they meet where their
// segments have a point in common, or where one holds a ring of the other. None where they meet
// at a segment that crosses or touches its own region (there the relate's answer hangs on how
// GEOS labels the node). A region with itself: RingFacts::withItself.
std::optional<RelateAnswer> relateIntersects(const Outline& a, const RingFacts& fa,
                                             const Outline& b, const RingFacts& fb);

class GeometryCache {
 public:
  GeometryCache();
  ~GeometryCache();
  GeometryCache(const GeometryCache&) = delete;
  GeometryCache& operator=(const GeometryCache&) = delete;

  // g: the geometry of an object holding the cache (all of them hold the same).
  const Outline& outline(const OGRGeometry& g);
  // Null when GEOS cannot take the geometry.
  const GEOSGeometry* geos(const OGRGeometry& g);
  const GEOSPreparedGeometry* prepared(const OGRGeometry& g);
  // GEOS's own check, as OGR's IsValid asks it.
  bool valid(const OGRGeometry& g);
  // The repaired copy (OGR's MakeValid), and as GEOS holds it; null when none could be made.
  const OGRGeometry* repaired(const OGRGeometry& g);
  const GEOSGeometry* repairedGeos(const OGRGeometry& g);
  // Prepared, the form GEOS works on of the two above (the object's own or its repaired copy);
  // null for another or when GEOS cannot prepare it.
  const GEOSPreparedGeometry* preparedForm(const OGRGeometry& g, const GEOSGeometry& form);
  // The facts of the geometry's rings (RingFacts); null where they tell nothing.
  const RingFacts* ringFacts(const OGRGeometry& g);
  // The centroid worked out for the object, kept by centroidOf.
  std::optional<std::pair<double, double>> centroid;

  // A number no other cache of the process has: others name this one by it.
  uint64_t serial() const noexcept { return serial_; }
  // IntersectNodes' answers with other objects (by their caches' serials) and modes, for the
  // pairs asked again: at most kNodeAnswers, the oldest going first, holding together at most
  // twice the points of the outline and kNodeAnswerPoints more (a region's answers with its
  // neighbours hold about its own points). Null when not kept.
  static constexpr size_t kNodeAnswers = 64;
  static constexpr size_t kNodeAnswerPoints = 4096;
  using Points = std::vector<std::pair<double, double>>;
  const Points* nodesWith(uint64_t other, int32_t mode) const noexcept;
  void keepNodes(uint64_t other, int32_t mode, const Points& points);
  // The multipoint object IntersectNodes made of a kept answer in the style given (objects never
  // change: the same one serves every ask); null when none was made in it.
  std::shared_ptr<const MapObject> nodesObject(uint64_t other, int32_t mode,
                                               std::string_view style) const noexcept;
  // Keeps it with the answer, when that is kept and of kNodeObjectLeast points or more (a
  // smaller object costs less to make again than to keep): the newest made keep theirs, at most
  // kNodeObjects holding together at most kNodeObjectPoints.
  static constexpr size_t kNodeObjectLeast = 16;
  static constexpr size_t kNodeObjects = 8;
  static constexpr size_t kNodeObjectPoints = 2048;
  void keepNodesObject(uint64_t other, int32_t mode, std::string style,
                       std::shared_ptr<const MapObject> object);

  // Counts a test of this object's geometry with other's handed to GEOS as they stand
  // (fullRelateUse).
  void countFullRelate(GeometryCache& other);

 private:
  void account(std::ptrdiff_t bytes) noexcept;

  struct NodeAnswer {
    uint64_t other;
    int32_t mode;
    Points points;
    struct Made {
      std::string style;
      std::shared_ptr<const MapObject> object;
    };
    std::unique_ptr<Made> made;  // the object made of the points, null none
  };
  NodeAnswer* findNodes(uint64_t other, int32_t mode) noexcept;
  static std::ptrdiff_t bytesOf(const NodeAnswer& a) noexcept;
  uint64_t serial_;
  std::deque<NodeAnswer> nodeAnswers_;  // the oldest first
  size_t answerPoints_ = 0;

  std::unique_ptr<Outline> outline_;
  GEOSGeometry* geos_ = nullptr;
  bool geosTried_ = false;
  const GEOSPreparedGeometry* prepared_ = nullptr;
  std::optional<bool> valid_;
  std::unique_ptr<OGRGeometry> repaired_;
  bool repairTried_ = false;
  GEOSGeometry* repairedGeos_ = nullptr;
  bool repairedGeosTried_ = false;
  const GEOSPreparedGeometry* repairedPrepared_ = nullptr;
  std::unique_ptr<RingFacts> ringFacts_;
  bool ringFactsTried_ = false;
  size_t bytes_ = 0;
  std::vector<uint64_t> relatedWith_;  // the serials of the partners of its full relates
  bool related_ = false;               // counted among fullRelateUse's objects
};

// The caches alive in this process and roughly the memory they hold beside their objects.
struct GeometryCacheUse {
  int64_t caches = 0;
  int64_t bytes = 0;
};
GeometryCacheUse geometryCacheUse() noexcept;

// The Intersects tests handed to GEOS on two geometries as they stand, unprepared (its full
// relate, the slowest way it has, but where one is a rectangle), since the process began: the
// tests, the pairs of objects and the objects they took.
struct FullRelateUse {
  int64_t tests = 0;
  int64_t pairs = 0;
  int64_t objects = 0;
};
FullRelateUse fullRelateUse() noexcept;

}  // namespace standins::mapinfo
