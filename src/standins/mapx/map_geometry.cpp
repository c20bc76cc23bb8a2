// Reprojection into the map's display coordinates, label anchors and distances.
#include "standins/mapx/map_geometry.h"

#include <ogr_api.h>
#include <ogr_geometry.h>
#include <ogr_spatialref.h>

namespace standins::mapx {

// A transformation is made only when both systems are known and differ; otherwise transform_ stays
// null, and operator() and point pass coordinates through unchanged.
Projector::Projector(const Srs& from, const Srs& to) {
  if (from && to && !from->IsSame(to.get()))
    transform_.reset(OGRCreateCoordinateTransformation(from.get(), to.get()));
}

Projector::~Projector() = default;

// Without a transform, g comes back as it is and keep is left untouched. With one, keep owns the
// transformed copy, so the caller must keep keep alive while using the returned pointer. A failed
// transform empties keep, so the answer is nullptr rather than a half-moved copy.
const OGRGeometry* Projector::operator()(const OGRGeometry* g, GeometryPtr& keep) const {
  if (!g || !transform_) return g;
  keep = cloneGeometry(g);
  if (keep->transform(transform_.get()) != OGRERR_NONE) keep.reset();
  return keep.get();
}

bool Projector::point(double& x, double& y) const {
  return !transform_ || transform_->Transform(1, &x, &y);
}

namespace {

// The point halfway along a line.
bool middleOf(const OGRLineString& line, double& x, double& y) {
  const double length = line.get_Length();
  if (line.getNumPoints() == 0) return false;
  OGRPoint p;
  // Value walks the line by distance, so a line of total length 10 gives the point 5 units along
  // it, not its middle vertex.
  line.Value(length / 2, &p);
  x = p.getX();
  y = p.getY();
  return true;
}

}  // namespace

bool labelAnchor(const OGRGeometry* g, double& x, double& y) {
  if (!g || g->IsEmpty()) return false;
  switch (wkbFlatten(g->getGeometryType())) {
    case wkbPoint:
      x = g->toPoint()->getX();
      y = g->toPoint()->getY();
      return true;
    case wkbLineString:
      return middleOf(*g->toLineString(), x, y);
    case wkbMultiLineString:
      return middleOf(*g->toMultiLineString()->getGeometryRef(0), x, y);
    case wkbMultiPoint:
    case wkbGeometryCollection:
      return labelAnchor(g->toGeometryCollection()->getGeometryRef(0), x, y);
    default: {
      OGRPoint c;
      if (g->Centroid(&c) != OGRERR_NONE) return false;
      // A centroid can fall outside a concave or holed region, such as the centre of a ring; the
      // point on the surface is used then, and the centroid is kept if that fails.
      if (!g->Contains(&c)) {
        std::unique_ptr<OGRGeometry> inside(OGRGeometry::FromHandle(
            OGR_G_PointOnSurface(OGRGeometry::ToHandle(const_cast<OGRGeometry*>(g)))));
        if (inside && wkbFlatten(inside->getGeometryType()) == wkbPoint) {
          x = inside->toPoint()->getX();
          y = inside->toPoint()->getY();
          return true;
        }
      }
      x = c.getX();
      y = c.getY();
      return true;
    }
  }
}

double distanceTo(const OGRGeometry* g, double x, double y) {
  if (!g || g->IsEmpty()) return -1;
  const OGRPoint p(x, y);
  return g->Distance(&p);
}

}  // namespace standins::mapx
