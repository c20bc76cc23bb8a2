// The map's mouse tools (pan, zoom in and out, select) and its selection. The tools change
// the view and the selection of this map only; they are the user's, so the transcript does
// not list them.
#include <algorithm>
#include <cmath>

#include "standins/mapx/map.h"
#include "standins/mapx/map_geometry.h"

namespace standins::mapx {

namespace px = platform::mapx;

namespace {

// A press and release closer than this (pixels) is a click, not a drag.
constexpr double kClickSlop = 3;
// A click selects the nearest feature within this many pixels.
constexpr double kPickTolerance = 5;

}  // namespace

std::string MapObject::cursor() const {
  switch (currentTool_) {
    case px::kToolPan:
      return "pan";
    case px::kToolZoomIn:
      return "zoom in";
    case px::kToolZoomOut:
      return "zoom out";
    case px::kToolSelect:
      return "select";
    default:
      return "arrow";
  }
}

std::vector<std::shared_ptr<FeatureObject>> MapObject::selection() const {
  std::vector<std::shared_ptr<FeatureObject>> out;
  for (const Selected& s : selection_)
    if (auto f = s.feature.lock()) out.push_back(std::move(f));
  return out;
}

void MapObject::press(double x, double y, bool shift) {
  drag_ = {true, shift, x, y, x, y};
}

void MapObject::dragTo(double x, double y) {
  if (!drag_.active) return;
  if (currentTool_ == px::kToolPan) {
    const double scale = pixelWidth() / viewWidth();
    centerX_ -= (x - drag_.lastX) / scale;
    centerY_ += (y - drag_.lastY) / scale;
    viewSet_ = true;
    changed();
  }
  drag_.lastX = x;
  drag_.lastY = y;
}

void MapObject::release(double x, double y) {
  if (!drag_.active) return;
  dragTo(x, y);
  const Drag d = drag_;
  drag_ = {};
  const bool click = std::hypot(x - d.startX, y - d.startY) < kClickSlop;
  double wx = 0, wy = 0;
  toWorld(x, y, wx, wy);
  switch (currentTool_) {
    case px::kToolZoomIn:
    case px::kToolZoomOut: {
      if (click) {
        // The point under the cursor stays where it is.
        const double factor = currentTool_ == px::kToolZoomIn ? 0.5 : 2.0;
        centerX_ = wx + (centerX_ - wx) * factor;
        centerY_ = wy + (centerY_ - wy) * factor;
        zoom_ *= factor;
      } else if (currentTool_ == px::kToolZoomIn) {
        double x0 = 0, y0 = 0;
        toWorld(d.startX, d.startY, x0, y0);
        Extent box;
        box.add(std::min(x0, wx), std::min(y0, wy), std::max(x0, wx), std::max(y0, wy));
        zoomTo(box);
      }
      viewSet_ = true;
      changed();
      break;
    }
    case px::kToolSelect: {
      if (!click) break;
      if (!d.shift) selection_.clear();
      // The nearest feature of the uppermost layer that has one within reach.
      const double tolerance = kPickTolerance * viewWidth() / pixelWidth();
      Selected nearest;
      for (const auto& layer : layers_->list()) {
        if (!layer->visible() || !layer->selectable() || layer->isImageLayer()) continue;
        const Projector project(layer->srs(), displaySrs_);
        double best = tolerance;
        for (const auto& f : layer->drawn()->rows()) {
          GeometryPtr keep;
          const double dist = distanceTo(project(f->geometry(), keep), wx, wy);
          if (dist >= 0 && dist <= best) {
            best = dist;
            nearest = {layer, f};
          }
        }
        if (!nearest.feature.expired()) break;
      }
      const auto picked = nearest.feature.lock();
      if (picked && std::none_of(selection_.begin(), selection_.end(),
                                 [&](const Selected& s) { return s.feature.lock() == picked; }))
        selection_.push_back(nearest);
      changed();
      break;
    }
    default:
      break;
  }
}

}  // namespace standins::mapx
