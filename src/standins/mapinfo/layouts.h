// Layout frames: the objects of a layout's table that show another window. A frame keeps the
// framed window's record (its id, and its title while it is open), its fill flag and, once
// Alter Object gave it one, a title of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "standins/mapinfo/tables_object.h"

namespace standins::mapinfo {

// A document window as the frames showing it see it; the window code keeps it current.
struct FramedWindow {
  int32_t id = 0;
  std::string title;
  bool open = true;
};

class FrameObject final : public GeometryObject {
 public:
  // box: the frame's rectangle (a polygon) in layout units. window may be null (an empty frame).
  FrameObject(OGRGeometryUniquePtr box, std::string style,
              std::shared_ptr<const FramedWindow> window, bool fill,
              std::optional<std::string> ownTitle = std::nullopt);

  // ObjectInfo 4: the framed window's id, 0 when none.
  int32_t windowId() const noexcept { return window_ ? window_->id : 0; }
  // ObjectInfo 6: the frame's own title, else the framed window's title while it is open, else "".
  std::string title() const;
  // ObjectInfo 7.
  bool fill() const noexcept { return fill_; }
  const std::shared_ptr<const FramedWindow>& window() const noexcept { return window_; }
  const std::optional<std::string>& ownTitle() const noexcept { return ownTitle_; }

  // Copies with one thing changed (Alter Object, style dialogs).
  std::shared_ptr<const FrameObject> withBox(OGRGeometryUniquePtr box) const;
  std::shared_ptr<const FrameObject> withStyle(std::string style) const;
  std::shared_ptr<const FrameObject> withFill(bool fill) const;
  std::shared_ptr<const FrameObject> withTitle(std::string title) const;
  std::shared_ptr<const FrameObject> withWindow(std::shared_ptr<const FramedWindow> window) const;

 private:
  std::shared_ptr<const FramedWindow> window_;
  bool fill_;
  std::optional<std::string> ownTitle_;
};

// The frame's rectangle as a closed polygon, corners in any order.
OGRGeometryUniquePtr frameBox(double x1, double y1, double x2, double y2);

}  // namespace standins::mapinfo
