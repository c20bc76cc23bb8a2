// PixelCanvas: the small ARGB drawing surface the program's own pictures are drawn on, with
// the few strokes they need (lines, rectangles, circles, arcs, polygons) and two tiny bitmap
// fonts. Coordinates are pixels from the top-left; a pixel (x, y) covers [x, x+1) x [y, y+1),
// so shapes given in fractional coordinates test pixel centres. Drawing outside is clipped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls/picture.h"

namespace tessaly {

using Argb = uint32_t;

// The colours of the pictures, opaque unless named clear.
namespace ink {
inline constexpr Argb kClear = 0x00000000;
inline constexpr Argb kBlack = 0xFF000000;
inline constexpr Argb kDark = 0xFF404040;
inline constexpr Argb kGrey = 0xFF808080;
inline constexpr Argb kSilver = 0xFFC0C0C0;
inline constexpr Argb kDisabled = 0xFFD4D0C8;  // the greyed cell's back colour
inline constexpr Argb kWhite = 0xFFFFFFFF;
inline constexpr Argb kRed = 0xFFD01010;
inline constexpr Argb kDarkRed = 0xFF900000;
inline constexpr Argb kGreen = 0xFF10A010;
inline constexpr Argb kDarkGreen = 0xFF006000;
inline constexpr Argb kBlue = 0xFF1050D0;
inline constexpr Argb kNavy = 0xFF002080;
inline constexpr Argb kSky = 0xFF80C0FF;
inline constexpr Argb kYellow = 0xFFFFD820;
inline constexpr Argb kPaleYellow = 0xFFFFF0A0;
inline constexpr Argb kOrange = 0xFFF08020;
inline constexpr Argb kBrown = 0xFF905020;
inline constexpr Argb kTan = 0xFFE0B070;
inline constexpr Argb kPurple = 0xFF8030A0;
}  // namespace ink

// The ink of the words on pictures.
inline constexpr Argb kLabelInk = ink::kNavy;

// The bitmap fonts: 5 x 7 pixels (letters up to 5 wide) and 3 x 5 pixels.
enum class PixelFont { Small5x7, Tiny3x5 };

struct Point {
  double x;
  double y;
};

class PixelCanvas {
 public:
  PixelCanvas(int32_t width, int32_t height, Argb background = ink::kClear);

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  Argb at(int32_t x, int32_t y) const;
  void set(int32_t x, int32_t y, Argb colour);

  // One-pixel lines between pixel positions (Bresenham), every `dash`-th run of dash pixels
  // left out when dash > 0.
  void line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Argb colour, int32_t dash = 0);
  // A line `width` pixels thick between two points with round ends.
  void stroke(Point from, Point to, double width, Argb colour);
  void rect(int32_t x, int32_t y, int32_t w, int32_t h, Argb colour);
  void fillRect(int32_t x, int32_t y, int32_t w, int32_t h, Argb colour);
  // A disc, and a ring of `width` pixels inside radius r.
  void fillCircle(Point centre, double r, Argb colour);
  void circle(Point centre, double r, Argb colour, double width = 1.0);
  // Part of a ring from angle `from` to `to` degrees, counter-clockwise from east.
  void arc(Point centre, double r, double from, double to, Argb colour, double width = 1.0);
  void fillPolygon(const std::vector<Point>& points, Argb colour);
  // The closed outline of a polygon, one pixel wide.
  void polygon(const std::vector<Point>& points, Argb colour);

  // Text at its top-left corner, `spacing` pixels between letters; `scale` repeats every
  // pixel; bold draws each letter twice, one pixel apart.
  void text(int32_t x, int32_t y, std::string_view text, Argb colour,
            PixelFont font = PixelFont::Small5x7, int32_t scale = 1, bool bold = false);
  static int32_t textWidth(std::string_view text, PixelFont font = PixelFont::Small5x7,
                           int32_t scale = 1, bool bold = false);
  static int32_t textHeight(PixelFont font = PixelFont::Small5x7, int32_t scale = 1);

  // Another canvas drawn over this one at (x, y); its clear pixels leave this one's.
  void draw(const PixelCanvas& other, int32_t x, int32_t y);

  platform::Picture picture(std::string source) const;

 private:
  int32_t width_;
  int32_t height_;
  std::vector<Argb> pixels_;
};

}  // namespace tessaly
