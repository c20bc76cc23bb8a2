// Small functions the whole program shares: the larger and smaller of two numbers, the on/off
// pictures of a grid cell, the name of a MapX unit code, the edited map's redraw switch and
// the layer the property objects' Gets act on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/automation/variant.h"
#include "platform/mbtext.h"

namespace platform::controls {
class Control;
}

namespace tessaly {

// A number as it stands in a MapBasic statement or expression: mbSigned's form, for every
// integer width.
inline std::string sig(int64_t n) {
  return platform::mbSigned(n);
}

// Ties answer the first argument.
constexpr int32_t Max(int32_t a, int32_t b) {
  return b > a ? b : a;
}
constexpr int32_t Min(int32_t a, int32_t b) {
  return b < a ? b : a;
}
constexpr double dMin(double a, double b) {
  return b < a ? b : a;
}
constexpr double dMax(double a, double b) {
  return b > a ? b : a;
}

// A numeric MapX distance-unit code gives its name ("Kilometer"), a code MapX does not have
// the empty text (TessalyX: "Unknown"); any other value, such as MapInfo's own unit name, is
// answered as its text.
std::string unitname(const platform::Variant& unit);

// Draws the on picture (Image1, a tick) or the off picture (Image2, a blank) of the layer
// window into the current cell of its LyrGrid. Failures are logged.
void imageon(bool on);
// The same with the two picture holders given (Image or PictureBox controls).
void imageonpics(bool on, const platform::controls::Control& picOn,
                 const platform::controls::Control& picOff);

// "on" or "off" (exactly): turns the edited map's redraw on or off; any other word does
// nothing. Failures reach the caller.
void setredraw(std::string_view onoff);

// The layer the property objects' Gets act on: the clicked layer outside a click's row loop
// and a toggle cycle, otherwise the layer being processed; never above gLayerCount.
int32_t currentlayer();

}  // namespace tessaly
