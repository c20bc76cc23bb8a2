// The drawing surface of the program's pictures and its two bitmap fonts.
#include "resources/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>

namespace tessaly {
namespace {

// A glyph: rows of '#' (ink) and '.' (nothing), all of one length, the font's height in rows.
using Glyph = std::vector<std::string_view>;

// The map is built once, on the first call, and shared after that. Letters differ in width ('i' is
// one column, 'f' three, 'A' five), and every glyph has seven rows, which textHeight assumes.
const std::map<char, Glyph>& small5x7() {
  static const std::map<char, Glyph> glyphs = {
      {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
      {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
      {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
      {'a', {"....", "....", ".##.", "...#", ".###", "#..#", ".###"}},
      {'b', {"#...", "#...", "###.", "#..#", "#..#", "#..#", "###."}},
      {'f', {".##", "#..", "###", "#..", "#..", "#..", "#.."}},
      {'i', {"#", ".", "#", "#", "#", "#", "#"}},
      {'m', {".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#.#.#"}},
      {'n', {"....", "....", "###.", "#..#", "#..#", "#..#", "#..#"}},
      {'x', {".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},
      {'#', {".#.#.", ".#.#.", "#####", ".#.#.", "#####", ".#.#.", ".#.#."}},
      {'?', {".###.", "#...#", "....#", "..##.", "..#..", ".....", "..#.."}},
      {'(', {".#", "#.", "#.", "#.", "#.", "#.", ".#"}},
      {')', {"#.", ".#", ".#", ".#", ".#", ".#", "#."}},
      {' ', {"..", "..", "..", "..", "..", "..", ".."}},
  };
  return glyphs;
}

// Every glyph here is five rows of three columns.
const std::map<char, Glyph>& tiny3x5() {
  static const std::map<char, Glyph> glyphs = {
      {'A', {".#.", "#.#", "###", "#.#", "#.#"}},
      {'b', {"#..", "##.", "#.#", "#.#", "##."}},
  };
  return glyphs;
}

const std::map<char, Glyph>& glyphsOf(PixelFont font) {
  // Any font other than Tiny3x5 uses the 5 x 7 set.
  return font == PixelFont::Tiny3x5 ? tiny3x5() : small5x7();
}

// A letter the font lacks is drawn as a blank of the font's widest letter.
const Glyph* glyph(PixelFont font, char c) {
  const auto& glyphs = glyphsOf(font);
  const auto it = glyphs.find(c);
  return it == glyphs.end() ? nullptr : &it->second;
}

int32_t glyphWidth(PixelFont font, char c) {
  const Glyph* g = glyph(font, c);
  // A glyph's width is the length of its first row, and its other rows are that long too.
  if (g) return static_cast<int32_t>(g->front().size());
  return font == PixelFont::Tiny3x5 ? 3 : 5;
}

double distanceToSegment(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  // t is the projection of p onto the segment, as a fraction of the segment's length. A
  // zero-length segment uses t = 0, so the distance is measured to a.
  double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
  // Clamping makes points beyond either end measure to the nearest end, which rounds the stroke's
  // caps. Worked: a = (0, 0), b = (10, 0) and p = (12, 3) give t = 1.2, clamped to 1, so the
  // distance is hypot(2, 3) ≈ 3.61.
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

Point centreOf(int32_t x, int32_t y) {
  return {x + 0.5, y + 0.5};
}

}  // namespace

// Pixels are stored row by row at y * width + x, and each starts as the background.
PixelCanvas::PixelCanvas(int32_t width, int32_t height, Argb background)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width * height), background) {}

Argb PixelCanvas::at(int32_t x, int32_t y) const {
  // Off-canvas reads give kClear, which draw treats as nothing to copy.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return ink::kClear;
  return pixels_[static_cast<size_t>(y * width_ + x)];
}

void PixelCanvas::set(int32_t x, int32_t y, Argb colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y * width_ + x)] = colour;
}

void PixelCanvas::line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Argb colour, int32_t dash) {
  // This is Bresenham with dy kept negative, so err = dx + dy balances both axes and one step may
  // move x, y or both.
  const int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int32_t err = dx + dy;
  for (int32_t step = 0;; ++step) {
    // Plotting before the end test draws both endpoints, and identical endpoints give one pixel.
    // With dash 2, steps 0-1 are drawn, 2-3 left out, 4-5 drawn and so on; dash 1 draws every
    // other pixel.
    if (dash <= 0 || (step / dash) % 2 == 0) set(x0, y0, colour);
    if (x0 == x1 && y0 == y1) break;
    const int32_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void PixelCanvas::stroke(Point from, Point to, double width, Argb colour) {
  // The centre of every pixel on the canvas is tested, so the cost grows with the canvas area
  // whatever the segment's length.
  for (int32_t y = 0; y < height_; ++y)
    for (int32_t x = 0; x < width_; ++x)
      if (distanceToSegment(centreOf(x, y), from, to) <= width / 2) set(x, y, colour);
}

void PixelCanvas::rect(int32_t x, int32_t y, int32_t w, int32_t h, Argb colour) {
  // The outline lies on pixels x..x+w-1 and y..y+h-1, the same cells fillRect(x, y, w, h) covers;
  // the corners are set twice.
  line(x, y, x + w - 1, y, colour);
  line(x, y + h - 1, x + w - 1, y + h - 1, colour);
  line(x, y, x, y + h - 1, colour);
  line(x + w - 1, y, x + w - 1, y + h - 1, colour);
}

void PixelCanvas::fillRect(int32_t x, int32_t y, int32_t w, int32_t h, Argb colour) {
  // A zero or negative w or h draws nothing.
  for (int32_t j = y; j < y + h; ++j)
    for (int32_t i = x; i < x + w; ++i) set(i, j, colour);
}

void PixelCanvas::fillCircle(Point centre, double r, Argb colour) {
  for (int32_t y = 0; y < height_; ++y)
    for (int32_t x = 0; x < width_; ++x) {
      const Point p = centreOf(x, y);
      if (std::hypot(p.x - centre.x, p.y - centre.y) <= r) set(x, y, colour);
    }
}

void PixelCanvas::circle(Point centre, double r, Argb colour, double width) {
  // Shifting the radius by half the width puts the ring's outer edge on r: r = 7.8 with width 1.2
  // inks distances 6.6 to 7.8. The 0..360 span accepts every angle.
  arc(centre, r - width / 2, 0, 360, colour, width);
}

void PixelCanvas::arc(Point centre, double r, double from, double to, Argb colour, double width) {
  for (int32_t y = 0; y < height_; ++y)
    for (int32_t x = 0; x < width_; ++x) {
      const Point p = centreOf(x, y);
      const double d = std::hypot(p.x - centre.x, p.y - centre.y);
      // Only pixel centres within half the width of radius r go on to the angle test.
      if (d < r - width / 2 || d > r + width / 2) continue;
      // y is flipped because screen rows grow downward, so positive angles turn counter-clockwise
      // as seen.
      double angle = std::atan2(centre.y - p.y, p.x - centre.x) * 180 / std::numbers::pi;
      while (angle < from) angle += 360;
      while (angle >= from + 360) angle -= 360;
      // The two loops bring the angle into [from, from + 360), and the pixel is drawn when the
      // angle does not pass `to`. With from -60 and to 180, a pixel straight below comes out of
      // atan2 as -90, is lifted to 270 and is left out.
      if (angle <= to) set(x, y, colour);
    }
}

void PixelCanvas::fillPolygon(const std::vector<Point>& points, Argb colour) {
  const size_t n = points.size();
  for (int32_t y = 0; y < height_; ++y)
    for (int32_t x = 0; x < width_; ++x) {
      const Point p = centreOf(x, y);
      bool inside = false;
      // This is the even-odd rule: a ray to the right of the pixel centre flips `inside` once per
      // edge it crosses. j starts at the last vertex so the closing edge is tested, and with no
      // points the loop body never runs.
      for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Point a = points[i], b = points[j];
        // The division runs only when the edge straddles the centre's y, so a.y and b.y differ
        // there.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
          inside = !inside;
      }
      if (inside) set(x, y, colour);
    }
}

void PixelCanvas::polygon(const std::vector<Point>& points, Argb colour) {
  for (size_t i = 0; i < points.size(); ++i) {
    // The modulo joins the last point back to the first.
    const Point a = points[i], b = points[(i + 1) % points.size()];
    // Flooring makes a half-pixel point land on the pixel that contains it, e.g. (0.5, 5.5) draws
    // from (0, 5).
    line(static_cast<int32_t>(std::floor(a.x)), static_cast<int32_t>(std::floor(a.y)),
         static_cast<int32_t>(std::floor(b.x)), static_cast<int32_t>(std::floor(b.y)), colour);
  }
}

void PixelCanvas::text(int32_t x, int32_t y, std::string_view text, Argb colour, PixelFont font,
                       int32_t scale, bool bold) {
  // Bold makes each ink cell one scaled pixel wider to the right and adds that pixel to every
  // advance.
  const int32_t extra = bold ? 1 : 0;
  for (const char c : text) {
    // A character with no glyph draws nothing but still advances.
    if (const Glyph* g = glyph(font, c)) {
      for (size_t row = 0; row < g->size(); ++row)
        for (size_t col = 0; col < (*g)[row].size(); ++col)
          if ((*g)[row][col] == '#')
            fillRect(x + static_cast<int32_t>(col) * scale, y + static_cast<int32_t>(row) * scale,
                     scale * (1 + extra), scale, colour);
    }
    // The advance is the glyph width, one gap column and the bold column, all times scale.
    x += (glyphWidth(font, c) + 1 + extra) * scale;
  }
}

int32_t PixelCanvas::textWidth(std::string_view text, PixelFont font, int32_t scale, bool bold) {
  const int32_t extra = bold ? 1 : 0;
  int32_t width = 0;
  for (const char c : text) width += (glyphWidth(font, c) + 1 + extra) * scale;
  // The trailing gap is taken off but not the bold column, which the last letter inks. Worked:
  // "Ab" in 5 x 7 is (5+1) + (4+1) - 1 = 10; bold, it is (5+2) + (4+2) - 1 = 12.
  return text.empty() ? 0 : width - scale;
}

int32_t PixelCanvas::textHeight(PixelFont font, int32_t scale) {
  // The heights are the row counts of the two glyph sets.
  return (font == PixelFont::Tiny3x5 ? 5 : 7) * scale;
}

// Any pixel whose alpha byte is not zero replaces this canvas's pixel outright, with no blending;
// off-canvas targets are dropped by set.
void PixelCanvas::draw(const PixelCanvas& other, int32_t x, int32_t y) {
  for (int32_t j = 0; j < other.height_; ++j)
    for (int32_t i = 0; i < other.width_; ++i)
      if (const Argb c = other.at(i, j); (c >> 24) != 0) set(x + i, y + j, c);
}

platform::Picture PixelCanvas::picture(std::string source) const {
  // The canvas keeps its pixels, and source is moved into the call.
  return platform::makePicture(width_, height_, pixels_, std::move(source));
}

}  // namespace tessaly
