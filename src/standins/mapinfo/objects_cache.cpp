// What the geographic functions keep of an object's geometry: its outline with a tree of
// boxes, its GEOS forms, its repaired copy and its centroid.
#include "standins/mapinfo/objects_cache.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "standins/mapinfo/tables_object.h"

namespace standins::mapinfo {

namespace {

// Process-wide counters. Serials come from a pre-increment, so the first cache gets 1. liveCaches
// and liveBytes feed geometryCacheUse, and the three relate counters feed fullRelateUse.
std::atomic<uint64_t> lastSerial{0};
std::atomic<int64_t> liveCaches{0};
std::atomic<int64_t> liveBytes{0};
std::atomic<int64_t> relateTests{0};
std::atomic<int64_t> relatePairs{0};
std::atomic<int64_t> relateObjects{0};

// GEOS notices and errors are discarded; a failing GEOS call shows up only as a null or failed
// result.
void dropGeosMessage(const char*, void*) {}

// Counts coordinates: rings of a polygon are summed and collections recurse. A point, an empty
// point and any other type count as 1.
size_t pointCount(const OGRGeometry& g) {
  switch (wkbFlatten(g.getGeometryType())) {
    case wkbLineString:
    case wkbLinearRing:
      return static_cast<size_t>(g.toLineString()->getNumPoints());
    case wkbPolygon: {
      size_t n = 0;
      for (const OGRLinearRing* r : *g.toPolygon()) n += static_cast<size_t>(r->getNumPoints());
      return n;
    }
    case wkbMultiPoint:
    case wkbMultiLineString:
    case wkbMultiPolygon:
    case wkbGeometryCollection: {
      size_t n = 0;
      for (const OGRGeometry* part : *g.toGeometryCollection()) n += pointCount(*part);
      return n;
    }
    default:
      return 1;
  }
}

// Roughly what GEOS holds for a geometry: its coordinates (three numbers a point) and the
// objects around them; prepared, the indexes it builds on its first tests as well.
size_t geosBytes(const OGRGeometry& g, bool prepared) {
  // For a 100-point polygon: 100 * 32 + 256 = 3456 bytes unprepared, and 100 * 96 + 256 = 9856
  // prepared.
  return pointCount(g) * (prepared ? 96 : 32) + 256;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Outline.

Outline::Outline(const OGRGeometry& g) {
  // collect fills points_ and the leaf boxes in levels_[0]. Shrinking afterwards keeps bytes(),
  // which counts capacity, close to what is really held.
  collect(g);
  points_.shrink_to_fit();
  // Each level above the leaves boxes runs of kRun boxes of the one below, up to one root.
  while (!levels_.empty() && levels_.back().size() > 1) {
    // Taken afresh each round, because the push_back below may reallocate levels_ and leave an old
    // reference dangling.
    const std::vector<OutlineBox>& below = levels_.back();
    std::vector<OutlineBox> level;
    level.reserve((below.size() + kRun - 1) / kRun);
    for (size_t i = 0; i < below.size(); i += kRun) {
      // A run starts from its first box and widens over the rest; the last run may be shorter than
      // kRun.
      OutlineBox b = below[i];
      for (size_t k = i + 1; k < std::min(below.size(), i + kRun); ++k) {
        b.minX = std::min(b.minX, below[k].minX);
        b.minY = std::min(b.minY, below[k].minY);
        b.maxX = std::max(b.maxX, below[k].maxX);
        b.maxY = std::max(b.maxY, below[k].maxY);
      }
      level.push_back(b);
    }
    levels_.push_back(std::move(level));
  }
}

// Empty curves add nothing, and a one-point curve becomes a lone node with no segments.
void Outline::addCurve(const OGRSimpleCurve& c) {
  const int n = c.getNumPoints();
  if (n == 0) return;
  if (n == 1) {
    lone_.push_back(OutlinePoint{c.getX(0), c.getY(0)});
    return;
  }
  // The first curve with segments creates the leaf level.
  if (levels_.empty()) levels_.emplace_back();
  const auto first = static_cast<uint32_t>(points_.size());
  starts_.push_back(first);
  for (int k = 0; k < n; ++k) points_.push_back(OutlinePoint{c.getX(k), c.getY(k)});
  // ends_ flags each curve's last point. Segment k runs from point k to point k + 1, and leaves
  // never reach past a curve's last segment.
  ends_.resize(points_.size(), false);
  ends_.back() = true;
  // n points give n - 1 segments, grouped into leaves of up to kRun consecutive segments. Leaf i
  // and levels_[0][i] describe the same run.
  const auto segments = static_cast<uint32_t>(n - 1);
  for (uint32_t s = 0; s < segments; s += kRun) {
    const Leaf leaf{first + s, std::min(kRun, segments - s)};
    OutlineBox box = segmentBox(leaf.first);
    for (uint32_t k = leaf.first + 1; k < leaf.first + leaf.count; ++k) {
      const OutlineBox b = segmentBox(k);
      box.minX = std::min(box.minX, b.minX);
      box.minY = std::min(box.minY, b.minY);
      box.maxX = std::max(box.maxX, b.maxX);
      box.maxY = std::max(box.maxY, b.maxY);
    }
    leaves_.push_back(leaf);
    levels_[0].push_back(box);
  }
}

// Every ring of a polygon, holes included, becomes its own curve. Geometry types not listed add
// nothing.
void Outline::collect(const OGRGeometry& g) {
  switch (wkbFlatten(g.getGeometryType())) {
    case wkbPoint: {
      const OGRPoint* p = g.toPoint();
      if (!p->IsEmpty()) lone_.push_back(OutlinePoint{p->getX(), p->getY()});
      return;
    }
    case wkbLineString:
    case wkbLinearRing:
      addCurve(*g.toLineString());
      return;
    case wkbPolygon:
      for (const OGRLinearRing* r : *g.toPolygon()) addCurve(*r);
      return;
    case wkbMultiPoint:
    case wkbMultiLineString:
    case wkbMultiPolygon:
    case wkbGeometryCollection:
      for (const OGRGeometry* part : *g.toGeometryCollection()) collect(*part);
      return;
    default:
      return;
  }
}

// An estimate: ends_ is a vector<bool>, so its capacity is counted as bits.
size_t Outline::bytes() const noexcept {
  size_t n = sizeof(Outline) + points_.capacity() * sizeof(OutlinePoint) +
             lone_.capacity() * sizeof(OutlinePoint) + starts_.capacity() * sizeof(uint32_t) +
             ends_.capacity() / 8 + leaves_.capacity() * sizeof(Leaf);
  for (const auto& level : levels_) n += level.capacity() * sizeof(OutlineBox);
  return n;
}

namespace {

// Whether p lies inside the rings of o, when it lies in no segment's box: the segments a ray
// from p to the right crosses (half-open at their ends) all lie wholly to its right, so their
// count is exact.
bool ringsHold(const Outline& o, const OutlinePoint& p) {
  const OutlineBox ray{p.x, p.y, std::numeric_limits<double>::infinity(), p.y};
  int crossings = 0;
  o.query(ray, 0, [&](uint32_t k) {
    // Only the y-range is tested: a segment counts when exactly one end lies strictly above p.y. A
    // vertex on the ray is therefore counted once, and an odd count means inside.
    if ((o.points()[k].y > p.y) != (o.points()[k + 1].y > p.y)) ++crossings;
    return true;
  });
  return crossings % 2 == 1;
}

bool sameNode(const OutlinePoint& p, const OutlinePoint& q) {
  return p.x == q.x && p.y == q.y;
}

}  // namespace

// true when the outlines surely meet; false when they surely don't; nullopt when only a fuller
// test can tell. Lone nodes, or an outline without segments, always give nullopt.
std::optional<bool> polygonsMeetByOutline(const Outline& a, const Outline& b) {
  if (!a.hasSegments() || !b.hasSegments() || !a.loneNodes().empty() || !b.loneNodes().empty())
    return std::nullopt;
  bool near = false, shared = false;
  // Stopping at the first shared node is enough for true. A box-overlapping pair without a shared
  // node may still cross, so it makes the answer undecided.
  a.join(b, 0, [&](uint32_t k, uint32_t j) {
    const OutlinePoint* ends[] = {&a.points()[k], &a.points()[k + 1]};
    for (const OutlinePoint* p : ends)
      if (sameNode(*p, b.points()[j]) || sameNode(*p, b.points()[j + 1])) {
        shared = true;
        return false;
      }
    near = true;
    return true;
  });
  if (shared) return true;
  // No segment boxes overlap at all here. The outlines either nest or lie apart, and one first
  // point per curve is enough to tell which.
  if (near) return std::nullopt;
  // Each curve's first point lies in no segment's box of the other outline.
  for (uint32_t start : a.curveStarts())
    if (ringsHold(b, a.points()[start])) return true;
  for (uint32_t start : b.curveStarts())
    if (ringsHold(a, b.points()[start])) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// GEOS.

GEOSContextHandle_t geosContext() {
  // Never finished: caches may go after the thread's other objects, even at the process's end.
  thread_local GEOSContextHandle_t handle = nullptr;
  // One context per thread, made on first use, with both message handlers set to drop GEOS output.
  if (!handle) {
    handle = GEOS_init_r();
    GEOSContext_setNoticeMessageHandler_r(handle, dropGeosMessage, nullptr);
    GEOSContext_setErrorMessageHandler_r(handle, dropGeosMessage, nullptr);
  }
  return handle;
}

// ---------------------------------------------------------------------------------------------
// The cache.

GeometryCache::GeometryCache() : serial_(++lastSerial) { ++liveCaches; }

GeometryCache::~GeometryCache() {
  // Each prepared form is destroyed before the geometry it was prepared from, since a GEOS
  // prepared geometry refers to its base.
  GEOSContextHandle_t ctx = geosContext();
  if (prepared_) GEOSPreparedGeom_destroy_r(ctx, prepared_);
  if (geos_) GEOSGeom_destroy_r(ctx, geos_);
  if (repairedPrepared_) GEOSPreparedGeom_destroy_r(ctx, repairedPrepared_);
  if (repairedGeos_) GEOSGeom_destroy_r(ctx, repairedGeos_);
  --liveCaches;
  // Gives back everything this cache accounted, including node answers and relate serials.
  liveBytes -= static_cast<int64_t>(bytes_);
}

void GeometryCache::account(std::ptrdiff_t bytes) noexcept {
  // bytes may be negative. The cast wraps, and unsigned addition modulo 2^64 then subtracts
  // correctly.
  bytes_ += static_cast<size_t>(bytes);
  liveBytes += bytes;
}

// Built from the geometry given on the first call and kept. Later calls ignore g, so callers must
// always pass the same geometry. The same holds for every form below.
const Outline& GeometryCache::outline(const OGRGeometry& g) {
  if (!outline_) {
    outline_ = std::make_unique<Outline>(g);
    account(static_cast<std::ptrdiff_t>(outline_->bytes()));
  }
  return *outline_;
}

const GEOSGeometry* GeometryCache::geos(const OGRGeometry& g) {
  // The flag makes a failed export answer null from then on, without trying again.
  if (!geosTried_) {
    geosTried_ = true;
    geos_ = g.exportToGEOS(geosContext());
    if (geos_) account(static_cast<std::ptrdiff_t>(geosBytes(g, false)));
  }
  return geos_;
}

const GEOSPreparedGeometry* GeometryCache::prepared(const OGRGeometry& g) {
  // Preparing needs the plain GEOS form, which this call builds if needed.
  if (!prepared_ && geos(g)) {
    prepared_ = GEOSPrepare_r(geosContext(), geos_);
    if (prepared_) account(static_cast<std::ptrdiff_t>(geosBytes(g, true)));
  }
  return prepared_;
}

bool GeometryCache::valid(const OGRGeometry& g) {
  // valid_ holds the answer once computed. A geometry that cannot be exported counts as invalid.
  if (!valid_) valid_ = geos(g) && GEOSisValid_r(geosContext(), geos_) == 1;
  return *valid_;
}

const OGRGeometry* GeometryCache::repaired(const OGRGeometry& g) {
  if (!repairTried_) {
    repairTried_ = true;
    // repaired_ owns the geometry MakeValid returns. Its size is estimated as an unprepared GEOS
    // form.
    repaired_.reset(g.MakeValid());
    if (repaired_) account(static_cast<std::ptrdiff_t>(geosBytes(*repaired_, false)));
  }
  return repaired_.get();
}

const GEOSGeometry* GeometryCache::repairedGeos(const OGRGeometry& g) {
  if (!repairedGeosTried_) {
    repairedGeosTried_ = true;
    if (const OGRGeometry* r = repaired(g)) {
      repairedGeos_ = r->exportToGEOS(geosContext());
      if (repairedGeos_) account(static_cast<std::ptrdiff_t>(geosBytes(*r, false)));
    }
  }
  return repairedGeos_;
}

const GEOSPreparedGeometry* GeometryCache::preparedForm(const OGRGeometry& g,
                                                        const GEOSGeometry& form) {
  // form is matched by address against the two GEOS forms, which this may build. Any other pointer
  // answers null.
  if (&form == geos(g)) return prepared(g);
  if (&form != repairedGeos(g)) return nullptr;
  if (!repairedPrepared_) {
    repairedPrepared_ = GEOSPrepare_r(geosContext(), repairedGeos_);
    if (repairedPrepared_) account(static_cast<std::ptrdiff_t>(geosBytes(*repaired_, true)));
  }
  return repairedPrepared_;
}

const RingFacts* GeometryCache::ringFacts(const OGRGeometry& g) {
  if (!ringFactsTried_) {
    ringFactsTried_ = true;
    // Making ring facts also builds the outline and the GEOS form and computes validity, so each
    // of those is accounted separately.
    ringFacts_ = RingFacts::make(g, outline(g), geos(g), valid(g));
    if (ringFacts_) account(static_cast<std::ptrdiff_t>(ringFacts_->bytes()));
  }
  return ringFacts_.get();
}

// A linear search over the bounded list of kept answers, keyed by the other cache's serial and the
// mode.
GeometryCache::NodeAnswer* GeometryCache::findNodes(uint64_t other, int32_t mode) noexcept {
  for (NodeAnswer& a : nodeAnswers_)
    if (a.other == other && a.mode == mode) return &a;
  return nullptr;
}

const GeometryCache::Points* GeometryCache::nodesWith(uint64_t other, int32_t mode) const noexcept {
  // const_cast only to share the lookup; nothing is changed.
  const NodeAnswer* a = const_cast<GeometryCache*>(this)->findNodes(other, mode);
  return a ? &a->points : nullptr;
}

std::shared_ptr<const MapObject> GeometryCache::nodesObject(uint64_t other, int32_t mode,
                                                            std::string_view style) const noexcept {
  const NodeAnswer* a = const_cast<GeometryCache*>(this)->findNodes(other, mode);
  // A kept object is reused only when its style text is exactly the one asked for.
  return a && a->made && a->made->style == style ? a->made->object : nullptr;
}

// The answer's points, and roughly what OGR holds of its object: a point object a point.
std::ptrdiff_t GeometryCache::bytesOf(const NodeAnswer& a) noexcept {
  constexpr size_t kObjectPoint = sizeof(OGRPoint) + sizeof(void*);
  const size_t made = a.made ? sizeof(NodeAnswer::Made) + a.points.size() * kObjectPoint : 0;
  return static_cast<std::ptrdiff_t>(sizeof(NodeAnswer) +
                                     a.points.capacity() * sizeof(Points::value_type) + made);
}

void GeometryCache::keepNodes(uint64_t other, int32_t mode, const Points& points) {
  // The outline is not built here; without one it counts as 0 points. The same limit caps a single
  // answer and the total kept.
  const size_t limit = 2 * (outline_ ? outline_->points().size() : 0) + kNodeAnswerPoints;
  if (points.size() > limit) return;
  // Oldest answers go first, until there is room both in count and in points.
  while (!nodeAnswers_.empty() &&
         (nodeAnswers_.size() >= kNodeAnswers || answerPoints_ + points.size() > limit)) {
    answerPoints_ -= nodeAnswers_.front().points.size();
    account(-bytesOf(nodeAnswers_.front()));
    nodeAnswers_.pop_front();
  }
  nodeAnswers_.push_back(NodeAnswer{other, mode, points, nullptr});
  answerPoints_ += points.size();
  account(bytesOf(nodeAnswers_.back()));
}

void GeometryCache::keepNodesObject(uint64_t other, int32_t mode, std::string style,
                                    std::shared_ptr<const MapObject> object) {
  NodeAnswer* a = findNodes(other, mode);
  // Only an answer already kept, and within the point bounds, gets its object.
  if (!a || a->points.size() < kNodeObjectLeast || a->points.size() > kNodeObjectPoints) return;
  // Only the newest few keep theirs: an object holds several times its points' memory.
  size_t objects = 1, points = a->points.size();
  // Walks from newest to oldest, counting the answer receiving the object as the first. Any other
  // object past kNodeObjects or the point budget is dropped, while its points stay.
  for (auto it = nodeAnswers_.rbegin(); it != nodeAnswers_.rend(); ++it) {
    if (!it->made || &*it == a) continue;
    points += it->points.size();
    if (++objects <= kNodeObjects && points <= kNodeObjectPoints) continue;
    // Each answer is un-accounted, changed and re-accounted, so liveBytes follows its new size.
    account(-bytesOf(*it));
    it->made.reset();
    account(bytesOf(*it));
  }
  account(-bytesOf(*a));
  a->made = std::make_unique<NodeAnswer::Made>(
      NodeAnswer::Made{std::move(style), std::move(object)});
  account(bytesOf(*a));
}

void GeometryCache::countFullRelate(GeometryCache& other) {
  // relateTests counts every call. relateObjects counts each cache the first time it takes part.
  // relatePairs counts each distinct pair once.
  ++relateTests;
  for (GeometryCache* c : {this, &other})
    if (!std::exchange(c->related_, true)) ++relateObjects;
  // A pair once, whichever way round it was asked.
  const auto knows = [](const GeometryCache& c, uint64_t serial) {
    return std::find(c.relatedWith_.begin(), c.relatedWith_.end(), serial) != c.relatedWith_.end();
  };
  if (knows(*this, other.serial_) || knows(other, serial_)) return;
  ++relatePairs;
  // Only this cache records the pair, which is why both lists are searched above. Each recorded
  // serial is accounted as eight bytes.
  relatedWith_.push_back(other.serial_);
  account(static_cast<std::ptrdiff_t>(sizeof(uint64_t)));
}

FullRelateUse fullRelateUse() noexcept {
  return FullRelateUse{relateTests.load(), relatePairs.load(), relateObjects.load()};
}

GeometryCacheUse geometryCacheUse() noexcept {
  return GeometryCacheUse{liveCaches.load(), liveBytes.load()};
}

GeometryCache& GeometryObject::cache() const {
  // Made on first request, even through a const object.
  if (!cache_) cache_ = std::make_shared<GeometryCache>();
  return *cache_;
}

}  // namespace standins::mapinfo
