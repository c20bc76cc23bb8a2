// Pictures shown beside and over the grid (the toggle indicator, the column groups' folders),
// the toolbar buttons of the layer windows, and the information window's picture buttons.
#include <cmath>
#include <numbers>

#include "resources/picture_table.h"

namespace tessaly {
namespace {

using motif::arrowHead;

// Canvas sides of the toolbar buttons, the information window's buttons and the logo.
constexpr int32_t kButton = 24;
constexpr int32_t kInfoButton = 32;
constexpr int32_t kLogo = 48;

// The four steps of the multi-row toggle: a dark disc, a light disc, a disc lit on its right
// half, a disc lit on its left half.
PixelCanvas toggleStatus(int32_t step) {
  PixelCanvas c(11, 16);
  const Point centre{5.5, 8.0};
  const double r = 4.4;
  // Step 1 fills the whole disc in yellow; steps 0, 2 and 3 start from a dark disc.
  c.fillCircle(centre, r, step == 1 ? ink::kYellow : ink::kDark);
  if (step >= 2) {
    for (int32_t y = 0; y < c.height(); ++y)
      for (int32_t x = 0; x < c.width(); ++x) {
        // Each pixel is judged by its centre (x + 0.5). The test is true for right-hand pixels in
        // step 2 and left-hand pixels in step 3, and only inside the radius.
        const bool right = x + 0.5 > centre.x;
        if ((step == 2) == right && std::hypot(x + 0.5 - centre.x, y + 0.5 - centre.y) <= r)
          c.set(x, y, ink::kYellow);
      }
  }
  // The ring sits 0.4 outside the disc so it borders the filled edge.
  c.circle(centre, r + 0.4, ink::kBlack, 1.1);
  return c;
}

PixelCanvas groupFolder(bool open) {
  PixelCanvas c(19, 19);
  // The folder is drawn at 17 × 15, leaving a 1-pixel margin at the sides and a 2-pixel margin at
  // the top.
  motif::folder(c, 1, 2, 17, 15, open);
  return c;
}

PixelCanvas selectTool() {
  PixelCanvas c(kButton, kButton);
  // At scale 1.35 the 9 × 14 arrow becomes about 12 × 19, with its tip at (7.5, 2.5).
  motif::cursorArrow(c, 7.5, 2.5, 1.35);
  return c;
}

PixelCanvas zoomTool(bool in) {
  PixelCanvas c(kButton, kButton);
  const Point centre{9.5, 9.5};
  motif::magnifier(c, centre, 7.2);
  // The minus bar is always drawn; zooming in adds the vertical bar to make a plus.
  c.stroke({6.0, 9.5}, {13.0, 9.5}, 2.0, ink::kBlack);
  if (in) c.stroke({9.5, 6.0}, {9.5, 13.0}, 2.0, ink::kBlack);
  return c;
}

PixelCanvas pan() {
  PixelCanvas c(kButton, kButton);
  // A dark stroke 1.6 wider is overdrawn by tan, which leaves a 0.8-pixel outline on each side.
  auto finger = [&](Point from, Point to, double width) {
    c.stroke(from, to, width + 1.6, ink::kDark);
    c.stroke(from, to, width, ink::kTan);
  };
  // The fingertip heights differ so the four fingers are uneven.
  const double tops[] = {5.0, 3.5, 4.0, 6.5};
  for (int i = 0; i < 4; ++i) finger({8.5 + i * 3.0, tops[i]}, {8.5 + i * 3.0, 13.0}, 2.2);
  finger({6.5, 17.0}, {3.0, 11.0}, 2.4);
  // The palm is filled dark and then tan one pixel inside. This covers the fingers' lower ends, so
  // the finger bases and thumb are restroked in tan to erase the outline where they join the palm.
  c.fillRect(6, 11, 14, 9, ink::kDark);
  c.fillRect(7, 12, 12, 8, ink::kTan);
  for (int i = 0; i < 4; ++i) c.stroke({8.5 + i * 3.0, 9.0}, {8.5 + i * 3.0, 13.0}, 2.2, ink::kTan);
  c.stroke({6.5, 17.0}, {4.0, 12.5}, 2.4, ink::kTan);
  // The tan fill reaches row 19 and covers the dark bottom edge, so row 20 closes the outline.
  c.line(7, 20, 18, 20, ink::kDark);
  return c;
}

// The clockwise tangent of a circle at `degrees`, in picture coordinates.
Point clockwise(double degrees) {
  // With y pointing down, a point at angle a is (cos a, −sin a). Moving clockwise means decreasing
  // a, which gives the direction (sin a, cos a).
  const double a = degrees * std::numbers::pi / 180;
  return {std::sin(a), std::cos(a)};
}

Point onCircle(Point centre, double r, double degrees) {
  const double a = degrees * std::numbers::pi / 180;
  // Angles run counter-clockwise from the right; y is subtracted because picture y grows downward.
  return {centre.x + r * std::cos(a), centre.y - r * std::sin(a)};
}

PixelCanvas redraw() {
  PixelCanvas c(kButton, kButton);
  const Point centre{12.0, 12.0};
  const double r = 7.5;
  // Two arcs leave gaps between 345° and 35° and between 165° and 215°.
  c.arc(centre, r, 35, 165, ink::kBlue, 2.4);
  c.arc(centre, r, 215, 345, ink::kBlue, 2.4);
  for (const double end : {35.0, 215.0}) {
    const Point t = clockwise(end);
    const Point p = onCircle(centre, r, end);
    // Each arrowhead's tip is 3.5 pixels past the arc's end along the clockwise tangent, and it
    // points clockwise. At 35° the tangent is about (0.57, 0.82).
    arrowHead(c, {p.x + t.x * 3.5, p.y + t.y * 3.5}, t, 6.0, 3.8, ink::kBlue);
  }
  return c;
}

void window(PixelCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h) {
  // A white window with a 3-row navy title bar and a dark frame.
  c.fillRect(x, y, w, h, ink::kWhite);
  c.fillRect(x, y, w, 3, ink::kNavy);
  c.rect(x, y, w, h, ink::kDark);
}

// Value 0 of the dock switch: a free window; value 1: a window glued under a bar.
PixelCanvas dockState(int32_t value) {
  PixelCanvas c(kButton, kButton);
  if (value == 0) {
    // The shadow is offset by 4 pixels on both axes and drawn first, so the window covers most of
    // it.
    c.fillRect(7, 8, 15, 13, ink::kSilver);  // its shadow
    window(c, 3, 4, 15, 13);
  } else {
    // The bar covers rows 2 to 6, and the window starts at row 7, directly under it.
    c.fillRect(1, 2, 22, 5, ink::kGrey);
    c.rect(1, 2, 22, 5, ink::kDark);
    window(c, 4, 7, 16, 14);
  }
  return c;
}

PixelCanvas cancel() {
  PixelCanvas c(kButton, kButton);
  motif::cross(c, ink::kRed, 3.4, 5.0);
  return c;
}

PixelCanvas ok() {
  PixelCanvas c(kButton, kButton);
  motif::tick(c, ink::kGreen, 3.4, 3.0);
  return c;
}

PixelCanvas infoButton() {
  PixelCanvas c(kButton, kButton);
  c.fillCircle({12.0, 12.0}, 10.5, ink::kBlue);
  c.fillCircle({12.0, 6.5}, 1.8, ink::kWhite);
  c.fillRect(11, 10, 3, 8, ink::kWhite);
  c.fillRect(9, 10, 2, 2, ink::kWhite);
  c.fillRect(9, 17, 7, 2, ink::kWhite);
  return c;
}

PixelCanvas document() {
  PixelCanvas c(kInfoButton, kInfoButton);
  // The fill polygon reaches one pixel further right and down than the outline, so the outline's
  // right and bottom edges fall inside it. The silver triangle is the folded corner.
  const std::vector<Point> page = {{5, 1}, {21, 1}, {27, 7}, {27, 31}, {5, 31}};
  c.fillPolygon(page, ink::kWhite);
  c.polygon({{5, 1}, {21, 1}, {26, 6}, {26, 30}, {5, 30}}, ink::kDark);
  c.fillPolygon({{21, 1}, {21, 7}, {27, 7}}, ink::kSilver);
  c.line(21, 1, 21, 6, ink::kDark);
  c.line(21, 6, 26, 6, ink::kDark);
  // Grey text lines every third row from row 10.
  for (int32_t y = 10; y <= 26; y += 3) c.line(8, y, y == 26 ? 16 : 23, y, ink::kGrey);
  c.fillRect(8, 5, 9, 2, ink::kBlue);
  return c;
}

PixelCanvas cellClick() {
  PixelCanvas c(kInfoButton, kInfoButton);
  // Lines every 10 columns and every 8 rows divide the white area into 3 × 3 cells. The pale
  // yellow fill and the navy outline mark the middle cell, where the pointer rests.
  c.fillRect(1, 4, 30, 24, ink::kWhite);
  c.fillRect(11, 12, 10, 8, ink::kPaleYellow);
  for (int32_t x = 1; x <= 31; x += 10) c.line(x, 4, x, 27, ink::kGrey);
  for (int32_t y = 4; y <= 28; y += 8) c.line(1, y, 30, y, ink::kGrey);
  c.rect(11, 12, 11, 9, ink::kNavy);
  motif::cursorArrow(c, 16.5, 15.5, 1.0);
  return c;
}

PixelCanvas symbolGrid() {
  PixelCanvas c(kInfoButton, kInfoButton);
  c.fillRect(1, 1, 30, 30, ink::kWhite);
  // The grid lines fall at 1, 11, 21 and 31, making nine 10-pixel cells. Each cell then gets one
  // symbol.
  for (int32_t i = 1; i <= 31; i += 10) {
    c.line(i, 1, i, 30, ink::kSilver);
    c.line(1, i, 30, i, ink::kSilver);
  }
  motif::star(c, {6.0, 6.0}, 4.0, 1.7, ink::kYellow, ink::kRed);
  c.fillCircle({16.0, 6.0}, 3.5, ink::kBlue);
  c.fillRect(23, 3, 6, 6, ink::kGreen);
  c.fillPolygon({{6, 12.5}, {9.5, 19.5}, {2.5, 19.5}}, ink::kOrange);
  c.fillPolygon({{16, 12}, {19.5, 16}, {16, 20}, {12.5, 16}}, ink::kPurple);
  c.stroke({23, 13}, {29, 19}, 1.6, ink::kRed);
  c.stroke({29, 13}, {23, 19}, 1.6, ink::kRed);
  c.circle({6.0, 26.0}, 3.6, ink::kBlack, 1.2);
  c.fillRect(13, 25, 6, 2, ink::kDark);
  c.fillRect(15, 23, 2, 6, ink::kDark);
  // The inner radius is 0.42 of the outer, about 1.60.
  motif::star(c, {26.0, 26.0}, 3.8, 3.8 * 0.42, ink::kBlue, ink::kNavy);
  return c;
}

// The earlier build's logo: three stacked map layers.
PixelCanvas logo() {
  PixelCanvas c(kLogo, kLogo);
  const Argb fills[] = {ink::kGreen, ink::kSky, ink::kOrange};
  // The layers are drawn bottom first, 9 pixels apart, so each higher layer overlaps the one below
  // it. Each diamond is 44 wide and 18 tall.
  const double tops[] = {24, 15, 6};
  for (int i = 0; i < 3; ++i) {
    const double y = tops[i];
    const std::vector<Point> layer = {{24, y}, {46, y + 9}, {24, y + 18}, {2, y + 9}};
    c.fillPolygon(layer, fills[i]);
    for (size_t k = 0; k < layer.size(); ++k)
      c.stroke(layer[k], layer[(k + 1) % layer.size()], 1.2, ink::kDark);
  }
  // The brown cross is centred at (24, 15), the middle of the top layer.
  c.stroke({13, 10.5}, {35, 19.5}, 1.0, ink::kBrown);
  c.stroke({35, 10.5}, {13, 19.5}, 1.0, ink::kBrown);
  return c;
}

}  // namespace

std::vector<PictureEntry> overlayPictures() {
  // `one` adapts a drawing that takes no index to the entry's callback, with 0 elements, so any
  // index gives the same picture.
  auto one = [](std::string_view name, PixelCanvas (*draw)()) {
    return PictureEntry{name, 0, [draw](int32_t) { return draw(); }};
  };
  // The two array entries pass their index straight to the drawing: 0 to 3 for the toggle and 0 to
  // 1 for the dock switch.
  return {
      {"ToggleStatusPic", 4, toggleStatus},
      {"CollapseColsPic", 0, [](int32_t) { return groupFolder(true); }},
      {"ExpandColsPic", 0, [](int32_t) { return groupFolder(false); }},
      one("SelectTool", selectTool),
      {"ZoomOut", 0, [](int32_t) { return zoomTool(false); }},
      {"ZoomIn", 0, [](int32_t) { return zoomTool(true); }},
      one("Pan", pan),
      one("RedrawNOW", redraw),
      {"Docked", 2, dockState},
      one("Cancel", cancel),
      one("OK", ok),
      one("Info", infoButton),
      one("ProdBrief", document),
      one("cell", cellClick),
      one("SymCatInfo", symbolGrid),
      one("Picture1", logo),
  };
}

}  // namespace tessaly
