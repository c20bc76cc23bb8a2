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
      if (orientation(a, m, c) == 0 && (m.x - a.x) * (c.x - m.x) + (m.y - a.y) * (c.y - m.y) < 0) {
        f.singular_[k] = f.singular_[j] = true;
        f.contacts_.emplace_back(k, j);
      }
      return true;
    }
    if (segmentsMeet(p[0], p[1], q[0], q[1])) {
      f.singular_[k] = f.singular_[j] = true;
      f.contacts_.emplace_back(k, j);
    }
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
         contacts_.capacity() * sizeof(std::pair<uint32_t, uint32_t>) +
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

namespace {

// An end of a segment at a node, as GEOS's relate labels it: the point it runs to from the node,
// the quadrant of its direction, and whether the region lies on its left and on its right.
struct EdgeEnd {
  OutlinePoint to;
  int quadrant;
  bool leftInside, rightInside;
};

int quadrantOf(double dx, double dy) {
  if (dx >= 0) return dy >= 0 ? 0 : 3;
  return dy >= 0 ? 1 : 2;
}

// GEOS's order of the ends around node v: by quadrant counter-clockwise from east, then by
// turn; 0 for ends of one direction.
int compareEnds(const OutlinePoint& v, const EdgeEnd& e1, const EdgeEnd& e2) {
  if (e1.to.x - v.x == e2.to.x - v.x && e1.to.y - v.y == e2.to.y - v.y) return 0;
  if (e1.quadrant != e2.quadrant) return e1.quadrant > e2.quadrant ? 1 : -1;
  return orientation(v, e2.to, e1.to);
}

// The region with itself as GEOS's full relate takes it: each ring's segments are split at
// every point of the region that lies on them, and where two rings cross; at each such node
// the ends of the segments through it are bundled by direction (a side of a bundle inside
// where a side of any of its ends is) and, taken counter-clockwise, each bundle's right side
// has to be the left side of the one before, else the relate fails. Only the nodes where
// segments meet beyond the point consecutive ones share can fail it: there the region's ends
// are worked out here; where two rings cross the two segments' four ends always disagree.
class ItselfRelate {
 public:
  ItselfRelate(const Outline& o, const RingFacts& f,
               const std::vector<std::pair<uint32_t, uint32_t>>& contacts)
      : o_(o), f_(f), contacts_(contacts), ccw_(o.curveStarts().size(), -1) {}

  std::optional<RelateAnswer> answer() {
    std::vector<OutlinePoint> nodes;
    const std::vector<OutlinePoint>& p = o_.points();
    for (const auto& contact : contacts_) {
      // Plain copies: the segment numbers are used inside a lambda below.
      const uint32_t k = contact.first, j = contact.second;
      const OutlinePoint &a1 = p[k], &a2 = p[k + 1], &b1 = p[j], &b2 = p[j + 1];
      const int ab1 = orientation(a1, a2, b1), ab2 = orientation(a1, a2, b2);
      const int ba1 = orientation(b1, b2, a1), ba2 = orientation(b1, b2, a2);
      if (ab1 != 0 && ab2 != 0 && ba1 != 0 && ba2 != 0) {
        // Crossing: a node only between two rings (GEOS nodes a ring's crossings of itself
        // in neither graph).
        if (f_.curveOf(k) == f_.curveOf(j)) continue;
        const std::optional<OutlinePoint> x = crossing(k, j);
        if (!x) return std::nullopt;
        // Another segment through the crossing, or meeting one of the two there, would join
        // its ends to the node.
        bool alone = true;
        o_.query(OutlineBox{x->x, x->y, x->x, x->y}, 0, [&](uint32_t s) {
          if (s == k || s == j || pointLike(o_, s)) return true;
          const OutlinePoint &c1 = p[s], &c2 = p[s + 1];
          for (uint32_t t : {k, j}) {
            if (!segmentsMeet(c1, c2, p[t], p[t + 1])) continue;
            const std::optional<OutlinePoint> y = crossing(s, t);
            if (!y || samePoint(*x, *y)) alone = false;
          }
          if (orientation(c1, c2, *x) == 0) alone = false;
          return alone;
        });
        if (!alone) return std::nullopt;
        return RelateAnswer{true, false};
      }
      // Touching or along each other: the nodes are the ends of each lying on the other.
      for (const OutlinePoint* e : {&a1, &a2})
        if (on(b1, b2, *e)) nodes.push_back(*e);
      for (const OutlinePoint* e : {&b1, &b2})
        if (on(a1, a2, *e)) nodes.push_back(*e);
    }
    std::sort(nodes.begin(), nodes.end(), [](const OutlinePoint& u, const OutlinePoint& w) {
      return u.x < w.x || (u.x == w.x && u.y < w.y);
    });
    nodes.erase(std::unique(nodes.begin(), nodes.end(), samePoint), nodes.end());
    for (const OutlinePoint& v : nodes) {
      const std::optional<bool> conflict = sidesConflict(v);
      if (!conflict) return std::nullopt;
      if (*conflict) return RelateAnswer{true, false};
    }
    return RelateAnswer{false, true};
  }

 private:
  // The point GEOS's line intersector finds for two segments that meet.
  std::optional<OutlinePoint> crossing(uint32_t k, uint32_t j) const {
    const OutlinePoint &a1 = o_.points()[k], &a2 = o_.points()[k + 1];
    const OutlinePoint &b1 = o_.points()[j], &b2 = o_.points()[j + 1];
    OutlinePoint x{0, 0};
    if (GEOSSegmentIntersection_r(geosContext(), a1.x, a1.y, a2.x, a2.y, b1.x, b1.y, b2.x, b2.y,
                                  &x.x, &x.y) != 1)
      return std::nullopt;
    return x;
  }

  // Whether q lies on the segment from s1 to s2, its ends included.
  static bool on(const OutlinePoint& s1, const OutlinePoint& s2, const OutlinePoint& q) {
    return q.x >= std::min(s1.x, s2.x) && q.x <= std::max(s1.x, s2.x) &&
           q.y >= std::min(s1.y, s2.y) && q.y <= std::max(s1.y, s2.y) &&
           orientation(s1, s2, q) == 0;
  }

  // Whether the region lies left of the segments of a curve, as GEOS labels its ring: a
  // shell's inside is left of a counter-clockwise ring, a hole's right. None when GEOS cannot
  // tell the ring's orientation.
  std::optional<bool> insideLeft(uint32_t curve) {
    if (ccw_[curve] < 0) {
      const std::vector<uint32_t>& starts = o_.curveStarts();
      const uint32_t first = starts[curve];
      const auto last = static_cast<uint32_t>(curve + 1 < starts.size() ? starts[curve + 1] - 1
                                                                        : o_.points().size() - 1);
      std::vector<OutlinePoint> ring;  // its repeated points dropped, as GEOS drops them
      for (uint32_t k = first; k <= last; ++k)
        if (ring.empty() || !samePoint(ring.back(), o_.points()[k])) ring.push_back(o_.points()[k]);
      GEOSContextHandle_t ctx = geosContext();
      GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, static_cast<unsigned>(ring.size()), 2);
      if (!seq) return std::nullopt;
      for (unsigned k = 0; k < ring.size(); ++k)
        GEOSCoordSeq_setXY_r(ctx, seq, k, ring[k].x, ring[k].y);
      char ccw = 0;
      const int ok = GEOSCoordSeq_isCCW_r(ctx, seq, &ccw);
      GEOSCoordSeq_destroy_r(ctx, seq);
      if (!ok) return std::nullopt;
      ccw_[curve] = ccw ? 1 : 0;
    }
    return (ccw_[curve] == 1) == f_.shell(curve);
  }

  // Whether the ends at node v disagree on a side; none when a ring's orientation is unknown.
  std::optional<bool> sidesConflict(const OutlinePoint& v) {
    std::vector<EdgeEnd> ends;
    bool known = true;
    const auto add = [&](const OutlinePoint& to, bool leftInside) {
      ends.push_back(EdgeEnd{to, quadrantOf(to.x - v.x, to.y - v.y), leftInside, !leftInside});
    };
    o_.query(OutlineBox{v.x, v.y, v.x, v.y}, 0, [&](uint32_t s) {
      if (pointLike(o_, s)) return true;
      const OutlinePoint& a = o_.points()[s];
      const OutlinePoint& b = o_.points()[s + 1];
      const bool atA = samePoint(v, a), atB = samePoint(v, b);
      if (!atA && !atB && orientation(a, b, v) != 0) return true;
      const std::optional<bool> left = insideLeft(f_.curveOf(s));
      if (!left) {
        known = false;
        return false;
      }
      if (!atA) add(a, !*left);  // back along the segment: its sides swap
      if (!atB) add(b, *left);
      return true;
    });
    if (!known) return std::nullopt;
    std::sort(ends.begin(), ends.end(),
              [&](const EdgeEnd& e1, const EdgeEnd& e2) { return compareEnds(v, e1, e2) < 0; });
    // The bundles' sides, counter-clockwise.
    std::vector<std::pair<bool, bool>> bundles;  // left inside, right inside
    for (size_t k = 0; k < ends.size(); ++k) {
      if (k > 0 && compareEnds(v, ends[k - 1], ends[k]) == 0) {
        bundles.back().first = bundles.back().first || ends[k].leftInside;
        bundles.back().second = bundles.back().second || ends[k].rightInside;
      } else {
        bundles.emplace_back(ends[k].leftInside, ends[k].rightInside);
      }
    }
    for (size_t k = 0; k < bundles.size(); ++k)
      if (bundles[(k + 1) % bundles.size()].second != bundles[k].first) return true;
    return false;
  }

  const Outline& o_;
  const RingFacts& f_;
  const std::vector<std::pair<uint32_t, uint32_t>>& contacts_;
  std::vector<int8_t> ccw_;  // of each curve: 1 counter-clockwise, 0 not, -1 not worked out
};

}  // namespace

std::optional<RelateAnswer> RingFacts::withItself(const Outline& o) const {
  if (!itself_) itself_ = ItselfRelate(o, *this, contacts_).answer();
  return *itself_;
}

std::optional<RelateAnswer> relateIntersects(const Outline& a, const RingFacts& fa,
                                             const Outline& b, const RingFacts& fb) {
  if (&a == &b && &fa == &fb) return fa.withItself(a);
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
