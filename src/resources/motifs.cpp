// Motifs that several of the program's pictures share.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "resources/picture_table.h"

namespace tessaly::motif {

void magnifier(PixelCanvas& c, Point centre, double r, Argb frame) {
  // The handle starts 0.72 radii along each axis, which puts it about 1.02 radii (0.72 × √2) from
  // the centre on the lower-right diagonal. It is stroked first, so the lens filled afterwards
  // covers its inner end. For r = 7.2 it runs from centre + 5.18 to centre + 12.6 on both axes and
  // is 3.96 wide; it is never thinner than 2.
  const double reach = r * 0.72;
  c.stroke({centre.x + reach, centre.y + reach}, {centre.x + r * 1.75, centre.y + r * 1.75},
           std::max(2.0, r * 0.55), ink::kBrown);
  c.fillCircle(centre, r, ink::kSky);
  // Small lenses, of radius 5 or less, get a thinner 1.2 frame.
  c.circle(centre, r, frame, r > 5 ? 1.6 : 1.2);
  // A single white highlight pixel sits up and to the left of the centre; the casts truncate
  // toward zero.
  c.set(static_cast<int32_t>(centre.x - r * 0.45), static_cast<int32_t>(centre.y - r * 0.45),
        ink::kWhite);
}

// The parts are filled in order from the tip: wood cone, graphite, body, stripe, eraser. Each part
// lies between the two edges at ±half a width from the axis, so they meet without gaps.
void pencil(PixelCanvas& c, Point tip, Point end, double width) {
  const double dx = end.x - tip.x, dy = end.y - tip.y;
  const double length = std::hypot(dx, dy);
  const double ux = dx / length, uy = dy / length;         // along the pencil, towards its end
  // (-uy, ux) is the unit normal to the axis, scaled to half the width; adding and subtracting it
  // gives the two long edges.
  const double px = -uy * width / 2, py = ux * width / 2;  // half a width across
  // The cone reaches 1.3 widths back from the tip, and the body starts at its base.
  const double cone = width * 1.3;
  const Point base{tip.x + ux * cone, tip.y + uy * cone};
  // Wood cone, graphite point, painted body, eraser.
  c.fillPolygon({tip, {base.x + px, base.y + py}, {base.x - px, base.y - py}}, ink::kTan);
  // The graphite starts half a pixel in front of the tip so the point covers the tip pixel. It
  // reaches 45% of the cone's length and 45% of its width.
  c.fillPolygon({{tip.x - ux * 0.5, tip.y - uy * 0.5},
                 {tip.x + ux * cone * 0.45 + px * 0.45, tip.y + uy * cone * 0.45 + py * 0.45},
                 {tip.x + ux * cone * 0.45 - px * 0.45, tip.y + uy * cone * 0.45 - py * 0.45}},
                ink::kDark);
  // The eraser takes the last 0.9 widths before `end`; the painted body fills the span from the
  // cone's base to it.
  const Point eraser{end.x - ux * width * 0.9, end.y - uy * width * 0.9};
  c.fillPolygon({{base.x + px, base.y + py},
                 {eraser.x + px, eraser.y + py},
                 {eraser.x - px, eraser.y - py},
                 {base.x - px, base.y - py}},
                ink::kYellow);
  // A thin orange line runs along the body at 0.8 of the half width, on one side only.
  c.stroke({base.x + px * 0.8, base.y + py * 0.8}, {eraser.x + px * 0.8, eraser.y + py * 0.8}, 0.8,
           ink::kOrange);
  c.fillPolygon({{eraser.x + px, eraser.y + py},
                 {end.x + px, end.y + py},
                 {end.x - px, end.y - py},
                 {eraser.x - px, eraser.y - py}},
                ink::kRed);
}

// The ferrule spans 35% to 50% of the length from the tip, and the handle spans from 50% to `end`.
// The bristles are a triangle from just behind the tip to the ferrule, with a fixed half width of
// 1.8 pixels at their base.
void brush(PixelCanvas& c, Point tip, Point end, Argb paint) {
  const double dx = end.x - tip.x, dy = end.y - tip.y;
  const double length = std::hypot(dx, dy);
  const double ux = dx / length, uy = dy / length;
  const Point ferrule{tip.x + ux * length * 0.35, tip.y + uy * length * 0.35};
  const Point handle{tip.x + ux * length * 0.5, tip.y + uy * length * 0.5};
  c.stroke(handle, end, 2.2, ink::kBrown);
  c.stroke(ferrule, handle, 3.2, ink::kGrey);
  const double px = -uy * 1.8, py = ux * 1.8;
  c.fillPolygon({{tip.x - ux * 0.3, tip.y - uy * 0.3},
                 {ferrule.x + px, ferrule.y + py},
                 {ferrule.x - px, ferrule.y - py}},
                paint);
}

void folder(PixelCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, bool open) {
  // The tab width uses integer division: w = 17 gives 34 / 5 = 6 pixels.
  const int32_t tab = w * 2 / 5;
  // Tab and back panel.
  c.fillRect(x + 1, y, tab, 3, ink::kOrange);
  // The back panel starts two rows down, so it overlaps the tab's bottom row and the two join.
  c.fillRect(x, y + 2, w, h - 2, ink::kOrange);
  c.rect(x, y + 2, w, h - 2, ink::kBrown);
  c.line(x + 1, y, x + tab, y, ink::kBrown);
  c.line(x, y + 1, x, y + 2, ink::kBrown);
  c.line(x + tab + 1, y + 1, x + tab + 1, y + 2, ink::kBrown);
  if (open) {
    // The front flap falls forward: a sheet of paper shows above it.
    c.fillRect(x + 3, y + 4, w - 6, h / 2, ink::kWhite);
    c.rect(x + 3, y + 4, w - 6, h / 2, ink::kGrey);
    // The flap's top edge is at 0.45 h. Its outline is drawn one pixel inside the fill's right and
    // bottom edges, so it stays within the rectangle.
    const double top = y + h * 0.45;
    const std::vector<Point> flap = {
        {x + 3.5, top}, {x + w + 0.0, top}, {x + w - 3.0, y + h + 0.0}, {x + 0.0, y + h + 0.0}};
    c.fillPolygon(flap, ink::kYellow);
    c.polygon(
        {{x + 3.0, top}, {x + w - 1.0, top}, {x + w - 4.0, y + h - 1.0}, {x + 0.0, y + h - 1.0}},
        ink::kBrown);
  } else {
    // The closed front leaves a 1-pixel border of back panel on the left, right and bottom, and it
    // starts 2 rows below the panel's top.
    c.fillRect(x + 1, y + 4, w - 2, h - 5, ink::kYellow);
    c.line(x + 1, y + 4, x + w - 2, y + 4, ink::kBrown);
  }
}

void tick(PixelCanvas& c, Argb colour, double width, double inset) {
  // Vertices are fractions of the canvas less `inset`. For a 24 canvas with inset 3, w = 18, which
  // gives a = (4.44, 12.36), b = (9.84, 18.3) and d = (19.56, 5.16).
  const double w = c.width() - 2 * inset, h = c.height() - 2 * inset;
  const Point a{inset + w * 0.08, inset + h * 0.52};
  const Point b{inset + w * 0.38, inset + h * 0.85};
  const Point d{inset + w * 0.92, inset + h * 0.12};
  c.stroke(a, b, width, colour);
  c.stroke(b, d, width, colour);
}

void cross(PixelCanvas& c, Argb colour, double width, double inset) {
  // Both diagonals join opposite corners of the inset box; a 24 canvas with inset 5 gives (5, 5)
  // to (19, 19).
  const double right = c.width() - inset, bottom = c.height() - inset;
  c.stroke({inset, inset}, {right, bottom}, width, colour);
  c.stroke({right, inset}, {inset, bottom}, width, colour);
}

void star(PixelCanvas& c, Point centre, double outer, double inner, Argb fill, Argb outline) {
  std::vector<Point> points;
  // There are ten vertices, 36° apart, alternating outer and inner radius. The first is at 90°, so
  // a point faces straight up. Sine is subtracted because picture y grows downward.
  for (int i = 0; i < 10; ++i) {
    const double r = i % 2 == 0 ? outer : inner;
    const double angle = std::numbers::pi / 2 + i * std::numbers::pi / 5;
    points.push_back({centre.x + r * std::cos(angle), centre.y - r * std::sin(angle)});
  }
  c.fillPolygon(points, fill);
  c.polygon(points, outline);
}

void arrowHead(PixelCanvas& c, Point tip, Point direction, double length, double halfWidth,
               Argb colour) {
  // `direction` need not be unit length; it is normalised here.
  const double norm = std::hypot(direction.x, direction.y);
  const double ux = direction.x / norm, uy = direction.y / norm;
  const Point base{tip.x - ux * length, tip.y - uy * length};
  // The two base corners lie `halfWidth` to either side of the axis, `length` behind the tip.
  c.fillPolygon({tip,
                 {base.x - uy * halfWidth, base.y + ux * halfWidth},
                 {base.x + uy * halfWidth, base.y - ux * halfWidth}},
                colour);
}

void cursorArrow(PixelCanvas& c, double x, double y, double scale) {
  // The outline is in unscaled pixels with the tip at (0, 0), 9 wide and 14 tall. It is scaled
  // about the tip and moved to (x, y).
  const Point shape[] = {{0, 0}, {0, 12}, {3, 9}, {5.5, 14}, {7.5, 13}, {5, 8.5}, {9, 8.5}};
  std::vector<Point> points;
  for (const Point p : shape) points.push_back({x + p.x * scale, y + p.y * scale});
  c.fillPolygon(points, ink::kWhite);
  // The modulo wraps the last vertex to the first, so the outline closes.
  for (size_t i = 0; i < points.size(); ++i)
    c.stroke(points[i], points[(i + 1) % points.size()], 1.0, ink::kBlack);
}

void dot(PixelCanvas& c, int32_t x, int32_t y, int32_t size, Argb colour) {
  // A square of `size` pixels with its top-left corner at (x, y).
  c.fillRect(x, y, size, size, colour);
}

}  // namespace tessaly::motif
