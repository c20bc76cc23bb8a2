// Layout frames: the frame object and its copies.
#include "standins/mapinfo/layouts.h"

#include <algorithm>
#include <utility>

namespace standins::mapinfo {

// The framed window is held by shared pointer, so every copy made by the with* methods points at
// the same FramedWindow record, and the window code's later changes to its title or open flag show
// in all of them.
FrameObject::FrameObject(OGRGeometryUniquePtr box, std::string style,
                         std::shared_ptr<const FramedWindow> window, bool fill,
                         std::optional<std::string> ownTitle)
    : GeometryObject(ObjectKind::Frame, std::move(box), std::move(style)),
      window_(std::move(window)),
      fill_(fill),
      ownTitle_(std::move(ownTitle)) {}

std::string FrameObject::title() const {
  // An own title wins even when it is empty, so once withTitle has set one, the framed window's
  // title is never shown again; a missing or closed window gives "".
  if (ownTitle_) return *ownTitle_;
  return window_ && window_->open ? window_->title : std::string();
}

// Only withBox takes a geometry from the caller; the other copies clone this frame's geometry,
// because this object is const and must keep its own. Every copy carries window_, fill_ and
// ownTitle_ across unchanged.
std::shared_ptr<const FrameObject> FrameObject::withBox(OGRGeometryUniquePtr box) const {
  return std::make_shared<FrameObject>(std::move(box), style(), window_, fill_, ownTitle_);
}

std::shared_ptr<const FrameObject> FrameObject::withStyle(std::string style) const {
  return std::make_shared<FrameObject>(OGRGeometryUniquePtr(geometry().clone()), std::move(style),
                                       window_, fill_, ownTitle_);
}

std::shared_ptr<const FrameObject> FrameObject::withFill(bool fill) const {
  return std::make_shared<FrameObject>(OGRGeometryUniquePtr(geometry().clone()), style(), window_,
                                       fill, ownTitle_);
}

std::shared_ptr<const FrameObject> FrameObject::withTitle(std::string title) const {
  return std::make_shared<FrameObject>(OGRGeometryUniquePtr(geometry().clone()), style(), window_,
                                       fill_, std::move(title));
}

std::shared_ptr<const FrameObject> FrameObject::withWindow(
    std::shared_ptr<const FramedWindow> window) const {
  return std::make_shared<FrameObject>(OGRGeometryUniquePtr(geometry().clone()), style(),
                                       std::move(window), fill_, ownTitle_);
}

// Corners are sorted first, so frameBox(5, 1, 2, 4) gives the ring (2,1) (5,1) (5,4) (2,4) (2,1);
// "top" is the smaller y. The fifth point repeats the first to close the ring.
OGRGeometryUniquePtr frameBox(double x1, double y1, double x2, double y2) {
  const double left = std::min(x1, x2), right = std::max(x1, x2);
  const double top = std::min(y1, y2), bottom = std::max(y1, y2);
  auto ring = std::make_unique<OGRLinearRing>();
  ring->addPoint(left, top);
  ring->addPoint(right, top);
  ring->addPoint(right, bottom);
  ring->addPoint(left, bottom);
  ring->addPoint(left, top);
  auto polygon = std::make_unique<OGRPolygon>();
  // addRingDirectly takes ownership of the released ring, and the released polygon passes to the
  // returned pointer.
  polygon->addRingDirectly(ring.release());
  return OGRGeometryUniquePtr(polygon.release());
}

}  // namespace standins::mapinfo
