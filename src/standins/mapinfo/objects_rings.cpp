// What GEOS's full relate makes of regions as their rings stand, valid or not: the facts of one
// region's rings, worked out once, and Intersects of two regions from them.
#include <algorithm>
#include <cmath>
#include <limits>

#include "standins/mapinfo/objects_cache.h"

namespace standins::mapinfo {

namespace {

int signOf(double x) {
  return (x > 0) - (x < 0);
}

// GEOS's orientation of q to the line from p1 to p2 (1 left, -1 right, 0 on it): worked out here
// where a double's rounding cannot change its sign (GEOS's own first test), else by GEOS.
int orientation(const OutlinePoint& p1, const OutlinePoint& p2, const OutlinePoint& q) {
  const double left = (p1.x - q.x) * (p2.y - q.y);
  const double right = (p1.y - q.y) * (p2.x - q.x);
  const double det = left - right;
  double sum = 0;
  if (left > 0) {
    if (right <= 0) return signOf(det);
    sum = left + right;
  } else if (left < 0) {
    if (right >= 0) return signOf(det);
    sum = -left - right;
  } else {
    return signOf(det);
  }
  if (std::abs(det) >= 1e-15 * sum) return signOf(det);
  const int index = GEOSOrientationIndex_r(geosContext(), p1.x, p1.y, p2.x, p2.y, q.x, q.y);
  return index == 2 ? 0 : index;
}

// Whether segments p1 p2 and q1 q2, whose boxes meet, have a point in common, as GEOS's line
// intersector decides it.
bool segmentsMeet(const OutlinePoint& p1, const OutlinePoint& p2, const OutlinePoint& q1,
                  const OutlinePoint& q2) {
  const int pq1 = orientation(p1, p2, q1), pq2 = orientation(p1, p2, q2);
  if ((pq1 > 0 && pq2 > 0) || (pq1 < 0 && pq2 < 0)) return false;
  const int qp1 = orientation(q1, q2, p1), qp2 = orientation(q1, q2, p2);
  return !((qp1 > 0 && qp2 > 0) || (qp1 < 0 && qp2 < 0));
}

bool samePoint(const OutlinePoint& p, const OutlinePoint& q) {
  return p.x == q.x && p.y == q.y;
}

// A segment of no length: GEOS drops its repeated point.
bool pointLike(const Outline& o, uint32_t k) {
  return samePoint(o.points()[k], o.points()[k + 1]);
}

// GEOS's test for a rectangle, which it tests Intersects with by another way than the relate.
bool geosRectangle(const OGRGeometry& g) {
  if (wkbFlatten(g.getGeometryType()) != wkbPolygon) return false;
  const OGRPolygon* poly = g.toPolygon();
  if (poly->getNumInteriorRings() != 0 || !poly->getExteriorRing()) return false;
  const OGRLinearRing* ring = poly->getExteriorRing();
  if (ring->getNumPoints() != 5) return false;
  OGREnvelope e;
  ring->getEnvelope(&e);
  for (int k = 0; k < 5; ++k) {
    const double x = ring->getX(k), y = ring->getY(k);
    if ((x != e.MinX && x != e.MaxX) || (y != e.MinY && y != e.MaxY)) return false;
  }
  for (int k = 1; k < 5; ++k)
    if ((ring->getX(k) != ring->getX(k - 1)) == (ring->getY(k) != ring->getY(k - 1))) return false;
  return true;
}

// The polygon of each ring of g in the order the outline takes them, and whether it is the
// shell; false when a ring is not one GEOS tests as it stands (empty, open, fewer than four
// distinct points, a coordinate not finite).
bool ringsOf(const OGRGeometry& g, int32_t& polygons, std::vector<int32_t>& polygon,
             std::vector<bool>& shell) {
  switch (wkbFlatten(g.getGeometryType())) {
    case wkbPolygon: {
      const int32_t p = polygons++;
      bool first = true;
      for (const OGRLinearRing* r : *g.toPolygon()) {
        const int n = r->getNumPoints();
        if (n < 4 || r->getX(0) != r->getX(n - 1) || r->getY(0) != r->getY(n - 1)) return false;
        int distinct = 1;
        for (int k = 0; k < n; ++k) {
          if (!std::isfinite(r->getX(k)) || !std::isfinite(r->getY(k))) return false;
          if (k > 0 && (r->getX(k) != r->getX(k - 1) || r->getY(k) != r->getY(k - 1))) ++distinct;
        }
        if (distinct < 4) return false;
        polygon.push_back(p);
        shell.push_back(first);
        first = false;
      }
      return !first;
    }
    case wkbMultiPolygon:
      for (const OGRGeometry* part : *g.toGeometryCollection())
        if (!ringsOf(*part, polygons, polygon, shell)) return false;
      return true;
    default:
      return false;
  }
}

}  // namespace

std::unique_ptr<RingFacts> RingFacts::make(const OGRGeometry& g, const Outline& o,
                                           const GEOSGeometry* geos, bool valid) {
  auto facts = std::unique_ptr<RingFacts>(new RingFacts());
  RingFacts& f = *facts;
  if (!geos || geosRectangle(g) || !o.loneNodes().empty() ||
      !ringsOf(g, f.polygons_, f.polygon_, f.shell_) || f.polygon_.size() != o.curveStarts().size())
    return nullptr;
  f.starts_ = o.curveStarts();
  if (valid) return facts;
  const auto segments = static_cast<uint32_t>(o.points().size());
  f.singular_.assign(segments, false);
  // The segment after each along its ring, the first after the last, past segments of no
  // length: the pairs that share a point as any ring's segments do.
  std::vector<uint32_t> next(segments, std::numeric_limits<uint32_t>::max());
  for (size_t c = 0; c < f.starts_.size(); ++c) {
    const uint32_t first = f.starts_[c];
    const uint32_t end = c + 1 < f.starts_.size() ? f.starts_[c + 1] - 1 : segments - 1;
    uint32_t previous = std::numeric_limits<uint32_t>::max(), firstReal = previous;
    for (uint32_t k = first; k < end; ++k) {
      if (pointLike(o, k)) continue;
      if (previous == std::numeric_limits<uint32_t>::max())
        firstReal = k;
      else
        next[previous] = k;
      previous = k;
    }
    next[previous] = firstReal;
  }
  o.join(o, 0, [&](uint32_t k, uint32_t j) {
    if (k >= j || pointLike(o, k) || pointLike(o, j)) return true;
    const OutlinePoint* p = &o.points()[k];
    const OutlinePoint* q = &o.points()[j];
    if (next[k] == j || next[j] == k) {
      // Consecutive: singular when the second runs back along the first.
      const uint32_t s = next[k] == j ? k : j, t = s == k ? j : k;
      const OutlinePoint& a = o.points()[s];
      const OutlinePoint& m = o.points()[s + 1];
      const OutlinePoint& c = o.points()[t + 1];
      if (orientation(a, m, c) == 0 && (m.x - a.x) * (c.x - m.x) + (m.y - a.y) * (c.y - m.y) < 0)
        f.singular_[k] = f.singular_[j] = true;
      return true;
    }
    if (segmentsMeet(p[0], p[1], q[0], q[1])) f.singular_[k] = f.singular_[j] = true;
    return true;
  });
  for (uint32_t k = 0; k < segments; ++k)
    if (f.singular_[k]) f.singularBoxes_.push_back(o.segmentBox(k));
  if (f.singularBoxes_.empty()) f.singular_.clear();
  // The relate with a triangle that only touches the corner of the region's bounds: it meets
  // none of the region's segments, so it fails only where the region's own nodes fail it.
  OGREnvelope e;
  g.getEnvelope(&e);
  const double d =
      std::max({std::abs(e.MinX), std::abs(e.MinY), e.MaxX - e.MinX, e.MaxY - e.MinY, 1.0});
  GEOSContextHandle_t ctx = geosContext();
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, 4, 2);
  const double corners[4][2] = {
      {e.MinX, e.MinY - d}, {e.MinX - d, e.MinY}, {e.MinX - d, e.MinY - d}, {e.MinX, e.MinY - d}};
  for (unsigned k = 0; k < 4; ++k) GEOSCoordSeq_setXY_r(ctx, seq, k, corners[k][0], corners[k][1]);
  GEOSGeometry* probe =
      GEOSGeom_createPolygon_r(ctx, GEOSGeom_createLinearRing_r(ctx, seq), nullptr, 0);
  if (!probe) return nullptr;
  const char answer = GEOSIntersects_r(ctx, geos, probe);
  GEOSGeom_destroy_r(ctx, probe);
  if (answer == 1) return nullptr;  // not as the rings tell
  f.failsAlone_ = answer == 2;
  return facts;
}

bool RingFacts::singularWithin(const OutlineBox& box) const noexcept {
  return std::any_of(singularBoxes_.begin(), singularBoxes_.end(),
                     [&](const OutlineBox& s) { return s.meets(box, 0); });
}

uint32_t RingFacts::curveOf(uint32_t segment) const noexcept {
  return static_cast<uint32_t>(std::upper_bound(starts_.begin(), starts_.end(), segment) -
                               starts_.begin()) -
         1;
}

size_t RingFacts::bytes() const noexcept {
  return sizeof(RingFacts) + singular_.capacity() / 8 +
         singularBoxes_.capacity() * sizeof(OutlineBox) + polygon_.capacity() * sizeof(int32_t) +
         shell_.capacity() / 8 + starts_.capacity() * sizeof(uint32_t);
}

namespace {

// Where p lies in the region as GEOS's point locator finds it, p on none of its segments: inside
// when a polygon's shell holds it (by the crossings of a ray, odd) and none of that polygon's
// holes. None when p lies on a segment after all.
std::optional<bool> regionHolds(const Outline& o, const RingFacts& f, const OutlinePoint& p) {
  const OutlineBox ray{p.x, p.y, std::numeric_limits<double>::infinity(), p.y};
  std::vector<uint32_t> crossed;  // a curve once a crossing
  bool on = false;
  o.query(ray, 0, [&](uint32_t k) {
    const OutlinePoint& a = o.points()[k];
    const OutlinePoint& b = o.points()[k + 1];
    if ((a.y > p.y) == (b.y > p.y)) return true;
    if (std::min(a.x, b.x) <= p.x) {
      int side = orientation(a, b, p);
      if (side == 0) {
        on = true;
        return false;
      }
      if (b.y < a.y) side = -side;
      if (side < 0) return true;
    }
    crossed.push_back(f.curveOf(k));
    return true;
  });
  if (on) return std::nullopt;
  std::sort(crossed.begin(), crossed.end());
  // The polygons whose shell holds p, and those with a hole that holds it.
  std::vector<int32_t> shells, holes;
  for (size_t k = 0; k < crossed.size();) {
    size_t n = k;
    while (n < crossed.size() && crossed[n] == crossed[k]) ++n;
    if ((n - k) % 2 == 1) (f.shell(crossed[k]) ? shells : holes).push_back(f.polygonOf(crossed[k]));
    k = n;
  }
  for (int32_t s : shells)
    if (std::find(holes.begin(), holes.end(), s) == holes.end()) return true;
  return false;
}

}  // namespace

std::optional<RelateAnswer> relateIntersects(const Outline& a, const RingFacts& fa,
                                             const Outline& b, const RingFacts& fb) {
  bool contact = false, unsure = false;
  // Past the first contact only singular segments near the other matter.
  const bool anySingular = fa.singularWithin(b.bounds()) || fb.singularWithin(a.bounds());
  a.join(b, 0, [&](uint32_t k, uint32_t j) {
    if (pointLike(a, k) || pointLike(b, j)) return true;
    if (!segmentsMeet(a.points()[k], a.points()[k + 1], b.points()[j], b.points()[j + 1]))
      return true;
    // Where one of them crosses or touches itself the relate's answer depends on how GEOS
    // labels the node: the relate has to tell.
    if (fa.singular(k) || fb.singular(j)) {
      unsure = true;
      return false;
    }
    contact = true;
    return anySingular;
  });
  if (unsure) return std::nullopt;
  if (fa.failsAlone() || fb.failsAlone()) return RelateAnswer{true, false};
  if (contact) return RelateAnswer{false, true};
  // Apart: one holds a ring of the other wholly, tested at the ring's first point.
  for (uint32_t start : a.curveStarts()) {
    const std::optional<bool> held = regionHolds(b, fb, a.points()[start]);
    if (!held) return std::nullopt;
    if (*held) return RelateAnswer{false, true};
  }
  for (uint32_t start : b.curveStarts()) {
    const std::optional<bool> held = regionHolds(a, fa, b.points()[start]);
    if (!held) return std::nullopt;
    if (*held) return RelateAnswer{false, true};
  }
  return RelateAnswer{false, false};
}

}  // namespace standins::mapinfo
