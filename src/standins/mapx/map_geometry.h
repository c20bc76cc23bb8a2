// Geometry helpers of the map's drawing and tools: a layer's geometry in the map's display
// coordinates, and where a feature's label hangs.
#pragma once

#include <memory>

#include "standins/mapx/table_files.h"

class OGRCoordinateTransformation;

namespace standins::mapx {

// Moves geometry from a layer's coordinate system into the map's; the identity when they are
// the same or either is unknown.
class Projector {
 public:
  Projector(const Srs& from, const Srs& to);
  ~Projector();
  // The geometry in display coordinates: g itself, or a transformed copy held in keep
  // (nullptr when it cannot be transformed).
  const OGRGeometry* operator()(const OGRGeometry* g, GeometryPtr& keep) const;
  // One point; false when it cannot be transformed.
  bool point(double& x, double& y) const;

 private:
  std::unique_ptr<OGRCoordinateTransformation> transform_;
};

// The anchor of a feature's label: a point itself, the middle of a line along its length, a
// point inside a region (its centroid when that lies inside). False for no geometry.
bool labelAnchor(const OGRGeometry* g, double& x, double& y);

// Distance from (x, y) to the geometry in its units; 0 inside a region; negative when unknown.
double distanceTo(const OGRGeometry* g, double x, double y);

}  // namespace standins::mapx
