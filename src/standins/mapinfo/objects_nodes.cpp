// IntersectNodes: the points where the outlines of two objects cross or touch, and the nodes
// of either that lie on the other's outline. Neighbouring regions find their shared edges this
// way, so both objects' segments are first cut down to those near the other object.
#include <algorithm>
#include <cmath>
#include <vector>

#include "standins/mapinfo/objects.h"

namespace standins::mapinfo {

namespace {

struct Pt {
  double x, y;
};

struct Segment {
  Pt a, b;
  double minX, minY, maxX, maxY;
};

struct Outline {
  std::vector<Segment> segments;
  std::vector<Pt> nodes;
};

void addCurve(const OGRSimpleCurve& c, Outline& out) {
  const int n = c.getNumPoints();
  for (int k = 0; k < n; ++k) {
    const Pt p{c.getX(k), c.getY(k)};
    out.nodes.push_back(p);
    if (k == 0) continue;
    const Pt q{c.getX(k - 1), c.getY(k - 1)};
    out.segments.push_back(Segment{q, p, std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x),
                                   std::max(p.y, q.y)});
  }
}

void collect(const OGRGeometry& g, Outline& out) {
  switch (wkbFlatten(g.getGeometryType())) {
    case wkbPoint: {
      const OGRPoint* p = g.toPoint();
      if (!p->IsEmpty()) out.nodes.push_back(Pt{p->getX(), p->getY()});
      return;
    }
    case wkbLineString:
    case wkbLinearRing:
      addCurve(*g.toLineString(), out);
      return;
    case wkbPolygon:
      for (const OGRLinearRing* r : *g.toPolygon()) addCurve(*r, out);
      return;
    case wkbMultiPoint:
    case wkbMultiLineString:
    case wkbMultiPolygon:
    case wkbGeometryCollection:
      for (const OGRGeometry* part : *g.toGeometryCollection()) collect(*part, out);
      return;
    default:
      return;
  }
}

// The parts of an outline within the box (grown by tol) of another object.
Outline near(const Outline& o, const OGREnvelope& box, double tol) {
  Outline out;
  for (const Segment& s : o.segments)
    if (s.maxX >= box.MinX - tol && s.minX <= box.MaxX + tol && s.maxY >= box.MinY - tol &&
        s.minY <= box.MaxY + tol)
      out.segments.push_back(s);
  for (const Pt& p : o.nodes)
    if (p.x >= box.MinX - tol && p.x <= box.MaxX + tol && p.y >= box.MinY - tol &&
        p.y <= box.MaxY + tol)
      out.nodes.push_back(p);
  return out;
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
    if (distanceToSegment(p, other) <= tol) out.push_back(p);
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
    out.push_back(Pt{s.a.x + lo * dx, s.a.y + lo * dy});
    if (hi > lo) out.push_back(Pt{s.a.x + hi * dx, s.a.y + hi * dy});
    return;
  }
  const double denom = cross(dx, dy, ex, ey);
  if (denom == 0) return;  // parallel, apart
  const double u = cross(t.a.x - s.a.x, t.a.y - s.a.y, ex, ey) / denom;
  const double v = cross(t.a.x - s.a.x, t.a.y - s.a.y, dx, dy) / denom;
  const double eu = tol / len, ev = tol / len2;
  if (u < -eu || u > 1 + eu || v < -ev || v > 1 + ev) return;
  out.push_back(Pt{s.a.x + std::clamp(u, 0.0, 1.0) * dx, s.a.y + std::clamp(u, 0.0, 1.0) * dy});
}

void nodesOn(const Outline& nodesOf, const Outline& segmentsOf, double tol, std::vector<Pt>& out) {
  for (const Pt& p : nodesOf.nodes)
    for (const Segment& s : segmentsOf.segments)
      if (p.x >= s.minX - tol && p.x <= s.maxX + tol && p.y >= s.minY - tol &&
          p.y <= s.maxY + tol && distanceToSegment(p, s) <= tol) {
        out.push_back(p);
        break;
      }
}

bool hasOutline(ObjectKind k) {
  return k != ObjectKind::Text && k != ObjectKind::Frame;
}

}  // namespace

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

  Outline oa, ob;
  collect(a.geometry(), oa);
  collect(b.geometry(), ob);
  const Outline na = near(oa, eb, tol), nb = near(ob, ea, tol);

  std::vector<Pt> found;
  if (mode & 1)
    for (const Segment& s : na.segments)
      for (const Segment& t : nb.segments) meet(s, t, tol, found);
  if (mode & 6) {
    nodesOn(na, nb, tol, found);
    nodesOn(nb, na, tol, found);
  }

  std::sort(found.begin(), found.end(),
            [](const Pt& p, const Pt& q) { return p.x < q.x || (p.x == q.x && p.y < q.y); });
  std::vector<Pt> kept;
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
  return result;
}

}  // namespace standins::mapinfo
