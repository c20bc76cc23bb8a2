// Line: end points and colour.
#include "platform/controls/line.h"

namespace platform::controls {

Line::Line(Form& form, const ControlDesign& design)
    : Control(form, Kind::Line, design.name, design.index) {
  applyDesign(design);
  // Answers the design value as a long, or the fallback when the name is absent.
  auto prop = [&](const char* name, int32_t fallback) {
    auto it = design.props.find(name);
    return it == design.props.end() ? fallback : it->second.toLong();
  };
  x1_ = prop("X1", 0), y1_ = prop("Y1", 0), x2_ = prop("X2", 0), y2_ = prop("Y2", 0);
  // The fallback is the member's own initial value, kSysWindowText, so a design without
  // BorderColor keeps that system colour.
  borderColor_ = prop("BorderColor", borderColor_);
}

// setX1 and the others pass the three unchanged ends through here, so all four ends share one
// "Ends" notice, and an unchanged value raises none.
void Line::setEnds(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x1 == x1_ && y1 == y1_ && x2 == x2_ && y2 == y2_) return;
  x1_ = x1, y1_ = y1, x2_ = x2, y2_ = y2;
  changed("Ends");
}

void Line::setBorderColor(int32_t color) {
  if (color == borderColor_) return;
  borderColor_ = color;
  changed("BorderColor");
}

}  // namespace platform::controls
