// IntersectNodes: the points where the outlines of two objects cross or touch, and the nodes
// of either that lie on the other's outline. Neighbouring regions find their shared edges this
// way, again and again for the same objects: each object keeps its outline with a tree of boxes
// over its segments (objects_cache.h), and two trees walked together hand over only the
// segments that come near each other.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "standins/mapinfo/objects.h"
#include "standins/mapinfo/objects_cache.h"

namespace standins::mapinfo {

namespace {

using Pt = OutlinePoint;

struct Segment {
  Pt a, b;
  double minX, minY, maxX, maxY;
};

Segment segmentOf(const Outline& o, uint32_t k) {
  const Pt& a = o.points()[k];
  const Pt& b = o.points()[k + 1];
  return Segment{
      a, b, std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

double cross(double ax, double ay, double bx, double by) {
  return ax * by - ay * bx;
}

// The distance from p to the segment s.
double distanceToSegment(const Pt& p, const Segment& s) {
  const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (s.a.x + t * dx), p.y - (s.a.y + t * dy));
}

// The same point to the last bit (0 and -0 told apart).
bool identicalPoints(const Pt& p, const Pt& q) {
  return p.x == q.x && p.y == q.y && std::signbit(p.x) == std::signbit(q.x) &&
         std::signbit(p.y) == std::signbit(q.y);
}

// Adds p to the points found, but where it repeats one of the last few exactly (as the segments
// either side of a shared node, and the stretches they share, find it again and again): sorted,
// a repeat lands beside its twin and goes as a duplicate anyway, so dropping it early changes
// nothing but the sort's work.
inline void add(std::vector<Pt>& out, const Pt& p) {
  constexpr size_t kLast = 4;
  const size_t n = out.size();
  for (size_t i = n; i > 0 && i + kLast > n; --i)
    if (identicalPoints(out[i - 1], p)) return;
  out.push_back(p);
}

bool boxesMeet(const Segment& s, const Segment& t, double tol) {
  return s.maxX >= t.minX - tol && t.maxX >= s.minX - tol && s.maxY >= t.minY - tol &&
         t.maxY >= s.minY - tol;
}

// Where two segments cross or touch: one point, or the two ends of a common stretch.
void meet(const Segment& s, const Segment& t, double tol, std::vector<Pt>& out) {
  if (!boxesMeet(s, t, tol)) return;
  const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
  const double ex = t.b.x - t.a.x, ey = t.b.y - t.a.y;
  const double len = std::hypot(dx, dy), len2 = std::hypot(ex, ey);
  if (len == 0 || len2 == 0) {
    // A degenerate segment meets the other where its point lies on it.
    const Pt& p = len == 0 ? s.a : t.a;
    const Segment& other = len == 0 ? t : s;
    if (distanceToSegment(p, other) <= tol) add(out, p);
    return;
  }
  const double da = cross(dx, dy, t.a.x - s.a.x, t.a.y - s.a.y) / len;
  const double db = cross(dx, dy, t.b.x - s.a.x, t.b.y - s.a.y) / len;
  if (std::abs(da) <= tol && std::abs(db) <= tol) {
    // Along the same line: the common stretch, in s's own parameter.
    const double ta = ((t.a.x - s.a.x) * dx + (t.a.y - s.a.y) * dy) / (len * len);
    const double tb = ((t.b.x - s.a.x) * dx + (t.b.y - s.a.y) * dy) / (len * len);
    const double eps = tol / len;
    const double lo = std::max(0.0, std::min(ta, tb)), hi = std::min(1.0, std::max(ta, tb));
    if (lo > hi + eps) return;
    add(out, Pt{s.a.x + lo * dx, s.a.y + lo * dy});
    if (hi > lo) add(out, Pt{s.a.x + hi * dx, s.a.y + hi * dy});
    return;
  }
  const double denom = cross(dx, dy, ex, ey);
  if (denom == 0) return;  // parallel, apart
  const double u = cross(t.a.x - s.a.x, t.a.y - s.a.y, ex, ey) / denom;
  const double v = cross(t.a.x - s.a.x, t.a.y - s.a.y, dx, dy) / denom;
  const double eu = tol / len, ev = tol / len2;
  if (u < -eu || u > 1 + eu || v < -ev || v > 1 + ev) return;
  add(out, Pt{s.a.x + std::clamp(u, 0.0, 1.0) * dx, s.a.y + std::clamp(u, 0.0, 1.0) * dy});
}

// Whether the node p lies on the segment s (within tol).
bool nodeOnSegment(const Pt& p, const Segment& s, double tol) {
  return p.x >= s.minX - tol && p.x <= s.maxX + tol && p.y >= s.minY - tol && p.y <= s.maxY + tol &&
         distanceToSegment(p, s) <= tol;
}

// The nodes of `nodes` that are points and one-point curves lying on a segment of `segments`.
void loneNodesOn(const Outline& nodes, const Outline& segments, double tol, std::vector<Pt>& out) {
  for (const Pt& p : nodes.loneNodes())
    segments.query(OutlineBox{p.x, p.y, p.x, p.y}, tol, [&](uint32_t k) {
      if (!nodeOnSegment(p, segmentOf(segments, k), tol)) return true;
      add(out, p);
      return false;
    });
}

bool hasOutline(ObjectKind k) {
  return k != ObjectKind::Text && k != ObjectKind::Frame;
}

}  // namespace

// Every point found lies where a segment of one object comes within tol of a segment of the
// other (a node lies on the segments it starts and ends): the outlines' trees hand over just
// those pairs. The shading asks the same pairs again and again: the first object keeps the
// answer.
std::vector<std::pair<double, double>> intersectNodes(const GeometryObject& a,
                                                      const GeometryObject& b, int32_t mode) {
  std::vector<std::pair<double, double>> result;
  if (!hasOutline(a.kind()) || !hasOutline(b.kind())) return result;
  const OGREnvelope& ea = a.envelope();
  const OGREnvelope& eb = b.envelope();
  OGREnvelope all = ea;
  all.Merge(eb);
  const double tol = 1e-9 * std::max(all.MaxX - all.MinX, all.MaxY - all.MinY);
  if (ea.MaxX < eb.MinX - tol || eb.MaxX < ea.MinX - tol || ea.MaxY < eb.MinY - tol ||
      eb.MaxY < ea.MinY - tol)
    return result;

  GeometryCache& ca = a.cache();
  const uint64_t other = b.cache().serial();
  if (const GeometryCache::Points* kept = ca.nodesWith(other, mode)) return *kept;
  const Outline& oa = ca.outline(a.geometry());
  const Outline& ob = b.cache().outline(b.geometry());
  std::vector<Pt> found;
  oa.join(ob, tol, [&](uint32_t k, uint32_t j) {
    const Segment s = segmentOf(oa, k), t = segmentOf(ob, j);
    if (mode & 1) meet(s, t, tol, found);
    if (mode & 6) {
      // Each node as the start of its segment, a curve's last as the end of its last.
      if (nodeOnSegment(s.a, t, tol)) add(found, s.a);
      if (oa.endsCurve(k + 1) && nodeOnSegment(s.b, t, tol)) add(found, s.b);
      if (nodeOnSegment(t.a, s, tol)) add(found, t.a);
      if (ob.endsCurve(j + 1) && nodeOnSegment(t.b, s, tol)) add(found, t.b);
    }
    return true;
  });
  if (mode & 6) {
    loneNodesOn(oa, ob, tol, found);
    loneNodesOn(ob, oa, tol, found);
  }

  std::sort(found.begin(), found.end(),
            [](const Pt& p, const Pt& q) { return p.x < q.x || (p.x == q.x && p.y < q.y); });
  std::vector<Pt> kept;
  kept.reserve(found.size());
  for (const Pt& p : found) {
    bool dup = false;
    for (auto it = kept.rbegin(); it != kept.rend() && p.x - it->x <= tol; ++it)
      if (std::abs(p.y - it->y) <= tol) {
        dup = true;
        break;
      }
    if (!dup) kept.push_back(p);
  }
  result.reserve(kept.size());
  for (const Pt& p : kept) result.emplace_back(p.x, p.y);
  ca.keepNodes(other, mode, result);
  return result;
}

// The shading asks the same pairs again and again: a kept answer keeps its object too.
ObjectPtr intersectNodesObject(const GeometryObject* a, const GeometryObject* b, int32_t mode,
                               const Symbol& symbol) {
  if (!a || !b) return makeMultipoint({}, symbol);
  const std::vector<std::pair<double, double>> points = intersectNodes(*a, *b, mode);
  // No points: no answer may have been kept (nor caches made).
  if (points.empty()) return makeMultipoint(points, symbol);
  GeometryCache& ca = a->cache();
  const uint64_t other = b->cache().serial();
  std::string style = styleText(symbol);
  if (ObjectPtr kept = ca.nodesObject(other, mode, style)) return kept;
  ObjectPtr made = makeMultipoint(points, symbol);
  ca.keepNodesObject(other, mode, std::move(style), made);
  return made;
}

}  // namespace standins::mapinfo
