// The header pictures of the layer grid (one per property column), of the layout grid (frame
// bounds, centre, fill, style) and of the table grid's object column.
#include <cmath>
#include <numbers>

#include "resources/picture_table.h"

namespace tessaly {
namespace {

using motif::arrowHead;
using motif::cursorArrow;
using motif::dot;
using motif::magnifier;
using motif::pencil;


// Forty chords are stroked; at i + 1 = 40 the angle is 2π, back at the start, so the outline
// closes.
void ellipse(PixelCanvas& c, Point centre, double rx, double ry, Argb colour) {
  constexpr int kSteps = 40;
  auto at = [&](int i) {
    const double a = 2 * std::numbers::pi * i / kSteps;
    return Point{centre.x + rx * std::cos(a), centre.y + ry * std::sin(a)};
  };
  for (int i = 0; i < kSteps; ++i) c.stroke(at(i), at(i + 1), 0.9, colour);
}

PixelCanvas dragLayer() {
  PixelCanvas c(19, 19);
  // Up and down triangles are joined by a shaft three pixels wide (columns 8-10, rows 6-12),
  // forming a two-headed vertical arrow.
  c.fillPolygon({{9.5, 0.5}, {3.5, 6.5}, {15.5, 6.5}}, ink::kNavy);
  c.fillPolygon({{9.5, 18.5}, {3.5, 12.5}, {15.5, 12.5}}, ink::kNavy);
  c.fillRect(8, 6, 3, 7, ink::kNavy);
  return c;
}

PixelCanvas visible() {
  PixelCanvas c(23, 15);
  std::vector<Point> almond;
  // For the upper lid, t = (x - 11) / 11 runs from -1 at x = 0 to 10/11 at x = 21 and lifts the
  // curve by up to 6.5 pixels: (1, 7.5) at x = 0 and (12, 1.0) at x = 11.
  for (int x = 0; x <= 21; ++x) {
    const double t = (x + 0.5 - 11.5) / 11.0;
    almond.push_back({x + 1.0, 7.5 - 6.5 * (1 - t * t)});
  }
  // The lower lid is walked back from right to left with a 5.5 bulge, passing (12, 13.0) at x =
  // 11. It ends at (1, 7.5), the first point again, so the outline closes.
  for (int x = 21; x >= 0; --x) {
    const double t = (x + 0.5 - 11.5) / 11.0;
    almond.push_back({x + 1.0, 7.5 + 5.5 * (1 - t * t)});
  }
  // The white eye, blue iris and black pupil come first, then the single white pixel (10, 5),
  // which lies on the iris above and left of the pupil.
  c.fillPolygon(almond, ink::kWhite);
  c.fillCircle({11.5, 7.5}, 4.3, ink::kBlue);
  c.fillCircle({11.5, 7.5}, 2.0, ink::kBlack);
  c.set(10, 5, ink::kWhite);
  // The outline is drawn last, over the fills; the loop stops one point short because the last
  // point already repeats the first.
  for (size_t i = 0; i + 1 < almond.size(); ++i)
    c.stroke(almond[i], almond[i + 1], 1.1, ink::kBlack);
  return c;
}

PixelCanvas showNodes() {
  PixelCanvas c(17, 14);
  const Point nodes[] = {{1.5, 11.5}, {6.5, 2.5}, {11.5, 9.5}, {15.5, 2.5}};
  // Three strokes run through the four nodes.
  for (int i = 0; i < 3; ++i) c.stroke(nodes[i], nodes[i + 1], 1.2, ink::kBlack);
  for (const Point p : nodes) {
    // Truncating 1.5 to 1 and taking away 1 gives a 3 x 3 square over pixels 0-2, centred on the
    // node's pixel.
    const int32_t x = static_cast<int32_t>(p.x) - 1, y = static_cast<int32_t>(p.y) - 1;
    c.fillRect(x, y, 3, 3, ink::kRed);
  }
  return c;
}

PixelCanvas showLines() {
  PixelCanvas c(15, 14);
  c.stroke({1, 13}, {14, 1}, 1.3, ink::kBlack);
  arrowHead(c, {11.0, 3.8}, {13, -12}, 6.0, 3.2, ink::kRed);
  return c;
}

PixelCanvas showCentroids() {
  PixelCanvas c(15, 14);
  // The fill uses half-pixel vertices and the outline whole ones, since polygon floors its points
  // to pixels. The red 3 x 3 square at pixels 6-8 goes on last, inside the shape.
  const std::vector<Point> shape = {{7.5, 0.5}, {14.5, 5.0}, {12.0, 13.5}, {3.0, 13.5}, {0.5, 5.0}};
  c.fillPolygon(shape, ink::kPaleYellow);
  c.polygon({{7, 0}, {14, 5}, {11, 13}, {3, 13}, {0, 5}}, ink::kDark);
  c.fillRect(6, 6, 3, 3, ink::kRed);
  return c;
}

PixelCanvas selectable() {
  PixelCanvas c(19, 18);
  // The sky box with its blue border goes under the cursor arrow, which is drawn last.
  c.fillRect(1, 2, 12, 10, ink::kSky);
  c.rect(1, 2, 12, 10, ink::kBlue);
  cursorArrow(c, 8.5, 4.5, 0.95);
  return c;
}

PixelCanvas editable() {
  PixelCanvas c(19, 17);
  pencil(c, {1.5, 15.5}, {17.5, 1.5}, 4.2);
  return c;
}

PixelCanvas fastedit() {
  PixelCanvas c(32, 32);
  pencil(c, {2.5, 29.5}, {22.5, 9.5}, 6.5);
  // The bolt is filled and then outlined with strokes; the modulo joins its last vertex to the
  // first.
  const std::vector<Point> bolt = {{21, 0.5}, {13, 14}, {18.5, 14}, {14, 25.5},
                                   {29, 9},   {23, 9},  {28, 0.5}};
  c.fillPolygon(bolt, ink::kYellow);
  for (size_t i = 0; i < bolt.size(); ++i)
    c.stroke(bolt[i], bolt[(i + 1) % bolt.size()], 1.0, ink::kOrange);
  return c;
}

PixelCanvas undo() {
  PixelCanvas c(19, 17);
  // The arc runs from -60 degrees round over the top to 180, ending at x = 10.5 - 5.8 = 4.7, the x
  // where the arrowhead is placed.
  c.arc({10.5, 10.0}, 5.8, -60, 180, ink::kNavy, 2.2);
  arrowHead(c, {4.7, 15.0}, {0, 1}, 5.0, 3.6, ink::kNavy);
  return c;
}

PixelCanvas readOnly() {
  PixelCanvas c(19, 17);
  // The shackle is the upper half-ring, ending at x = 9.5 ± 4.2, that is 5.3 and 13.7. The 2 x 3
  // rects at columns 4-5 and 13-14 carry its legs down to the body at row 8.
  c.arc({9.5, 6.5}, 4.2, 0, 180, ink::kDark, 2.0);
  c.fillRect(4, 6, 2, 3, ink::kDark);
  c.fillRect(13, 6, 2, 3, ink::kDark);
  // The body and border come first, then the keyhole: a disc with a one-pixel slot below it.
  c.fillRect(2, 8, 15, 9, ink::kYellow);
  c.rect(2, 8, 15, 9, ink::kBrown);
  c.fillCircle({9.5, 11.5}, 1.6, ink::kBlack);
  c.fillRect(9, 12, 1, 3, ink::kBlack);
  return c;
}

PixelCanvas autolabel() {
  PixelCanvas c(20, 18);
  const std::vector<Point> shape = {{0.5, 17.5}, {3.5, 8.5}, {11.0, 10.0}, {13.5, 17.5}};
  c.fillPolygon(shape, ink::kSky);
  // As in showCentroids, the fill uses half-pixel points and the outline whole pixels; the bold
  // "A" sits at the top right.
  c.polygon({{0, 17}, {3, 8}, {11, 10}, {13, 17}}, ink::kBlue);
  c.text(13, 0, "A", kLabelInk, PixelFont::Small5x7, 1, true);
  return c;
}

PixelCanvas style() {
  PixelCanvas c(16, 15);
  c.stroke({0.5, 14}, {5, 14}, 1.6, ink::kRed);
  motif::brush(c, {1.5, 12.5}, {15.0, 0.5}, ink::kRed);
  return c;
}

PixelCanvas styleOverride() {
  PixelCanvas c(16, 15);
  c.fillRect(0, 6, 10, 9, ink::kGreen);
  c.rect(0, 6, 10, 9, ink::kDarkGreen);
  motif::brush(c, {5.5, 10.5}, {15.5, 0.5}, ink::kBlue);
  return c;
}

void rangeBar(PixelCanvas& c, int32_t x, int32_t top, int32_t bottom) {
  // A vertical line gets five-pixel caps at its top and bottom.
  c.line(x, top, x, bottom, ink::kDark);
  c.line(x - 2, top, x + 2, top, ink::kDark);
  c.line(x - 2, bottom, x + 2, bottom, ink::kDark);
  // The blue inset starts 4 pixels below the top and is bottom - top - 7 tall: for top 1 and
  // bottom 15 it fills rows 5-12 in columns 14-16.
  c.fillRect(x - 1, top + 4, 3, bottom - top - 7, ink::kBlue);
}

PixelCanvas zoomLayer() {
  PixelCanvas c(18, 17);
  magnifier(c, {5.5, 5.5}, 4.6);
  rangeBar(c, 15, 1, 15);
  return c;
}

PixelCanvas zoomLayerLimit(std::string_view word) {
  // The canvas is 37 wide so the word fits after the magnifier. "min" is (5+1) + (1+1) + (4+1) - 1
  // = 12 pixels, columns 19-30; "max" is 16, columns 19-34.
  PixelCanvas c(37, 18);
  magnifier(c, {6.5, 6.5}, 5.2);
  c.text(19, 6, word, kLabelInk);
  return c;
}

PixelCanvas labelProperties() {
  PixelCanvas c(20, 18);
  c.text(0, 1, "Ab", kLabelInk, PixelFont::Small5x7, 1, true);
  pencil(c, {8.5, 16.5}, {19.0, 6.0}, 3.4);
  return c;
}

void labelBox(PixelCanvas& c, int32_t x, int32_t y, Argb fill, Argb frame) {
  // The box is 11 x 8, and the tiny "Ab" is 7 x 5, so at (x+2, y+2) it fits inside the one-pixel
  // frame.
  c.fillRect(x, y, 11, 8, fill);
  c.rect(x, y, 11, 8, frame);
  c.text(x + 2, y + 2, "Ab", frame, PixelFont::Tiny3x5);
}

PixelCanvas labelOverlap() {
  PixelCanvas c(16, 15);
  labelBox(c, 0, 0, ink::kWhite, ink::kNavy);
  // The second box is drawn over the first and hides its lower-right corner.
  labelBox(c, 5, 6, ink::kPaleYellow, ink::kRed);
  return c;
}

PixelCanvas labelDuplicate() {
  PixelCanvas c(16, 15);
  c.text(0, 0, "Ab", kLabelInk);
  c.text(6, 8, "Ab", kLabelInk);
  return c;
}

PixelCanvas labelPartial() {
  PixelCanvas c(16, 15);
  c.text(0, 1, "Ab", kLabelInk);
  // A thick bar goes under the text, then two red slants at the right.
  c.stroke({0, 12.5}, {9.0, 12.5}, 2.0, ink::kDark);
  c.stroke({9.5, 15.5}, {11.5, 9.5}, 1.1, ink::kRed);
  c.stroke({12.5, 15.5}, {14.5, 9.5}, 1.1, ink::kRed);
  return c;
}

PixelCanvas labelCount() {
  PixelCanvas c(16, 15);
  // Two near-vertical and two level strokes cross like a grid.
  c.stroke({5.5, 1.5}, {4.5, 13.5}, 1.7, kLabelInk);
  c.stroke({11.0, 1.5}, {10.0, 13.5}, 1.7, kLabelInk);
  c.stroke({1.5, 5.0}, {14.5, 5.0}, 1.7, kLabelInk);
  c.stroke({1.0, 10.0}, {14.0, 10.0}, 1.7, kLabelInk);
  return c;
}

PixelCanvas labelOrient() {
  PixelCanvas c(16, 15);
  dot(c, 0, 11, 3, ink::kRed);
  c.text(5, 1, "Ab", kLabelInk);
  return c;
}

// The letters climb with the line they label.
PixelCanvas labelRotate() {
  PixelCanvas c(15, 16);
  // The line rises one pixel for each pixel to the right; "b" is placed higher and further right
  // than "A", along it.
  c.stroke({2.5, 15.5}, {14.5, 3.5}, 1.2, ink::kGrey);
  c.text(0, 4, "A", kLabelInk);
  c.text(6, 0, "b", kLabelInk);
  return c;
}

PixelCanvas labelOffset() {
  PixelCanvas c(16, 15);
  dot(c, 0, 12, 3, ink::kRed);
  c.text(6, 0, "Ab", kLabelInk);
  // The offset: a bracket from the point across and up to the label.
  c.line(4, 13, 10, 13, ink::kBlue);
  // The bracket stops at row 10, and the arrowhead above it points up toward the text.
  c.line(10, 13, 10, 10, ink::kBlue);
  arrowHead(c, {10.5, 7.5}, {0, -1}, 3.0, 2.2, ink::kBlue);
  return c;
}

PixelCanvas labelLine(bool dashed) {
  PixelCanvas c(16, 15);
  dot(c, 0, 12, 3, ink::kRed);
  c.text(6, 0, "Ab", kLabelInk);
  // Dash 1 leaves out every other pixel. Each leg restarts the count at 0, so both legs draw their
  // shared point (8, 8).
  c.line(3, 11, 8, 8, ink::kBlack, dashed ? 1 : 0);
  c.line(8, 8, 15, 8, ink::kBlack, dashed ? 1 : 0);
  return c;
}

PixelCanvas labelZoom() {
  PixelCanvas c(20, 18);
  c.text(0, 0, "Ab", kLabelInk, PixelFont::Small5x7, 1, true);
  magnifier(c, {11.5, 10.5}, 3.8);
  return c;
}

PixelCanvas labelZoomLimit(std::string_view word) {
  PixelCanvas c(37, 18);
  // Only labelZoom's inked pixels are copied; the rest of the wider canvas stays clear.
  c.draw(labelZoom(), 0, 0);
  // The word starts at column 21: "min" ends at 32, and "max" at 36, the last column of the 37.
  c.text(21, 6, word, kLabelInk);
  return c;
}

PixelCanvas infoPic() {
  PixelCanvas c(16, 16);
  // This draws a top bar, a diagonal in to (8.5, 8) and back out, and a bottom bar. Short ticks
  // follow, down from the top bar's right end and up from the bottom bar's.
  c.stroke({3.0, 2.5}, {13.0, 2.5}, 1.8, kLabelInk);
  c.stroke({3.5, 3.0}, {8.5, 8.0}, 1.8, kLabelInk);
  c.stroke({8.5, 8.0}, {3.5, 13.0}, 1.8, kLabelInk);
  c.stroke({3.0, 13.5}, {13.0, 13.5}, 1.8, kLabelInk);
  c.stroke({12.5, 2.0}, {12.5, 4.5}, 1.2, kLabelInk);
  c.stroke({12.5, 11.5}, {12.5, 14.0}, 1.2, kLabelInk);
  return c;
}

PixelCanvas fileSpec() {
  PixelCanvas c(21, 19);
  c.fillRect(9, 0, 11, 13, ink::kWhite);
  c.rect(9, 0, 11, 13, ink::kGrey);
  // Four silver text lines go at rows 3, 5, 7 and 9 of the page, and the folder drawn after lies
  // over the page.
  for (int32_t y = 3; y <= 9; y += 2) c.line(11, y, 17, y, ink::kSilver);
  motif::folder(c, 0, 6, 17, 13, false);
  return c;
}

PixelCanvas coordsys() {
  PixelCanvas c(18, 17);
  const Point centre{9.0, 8.5};
  // The disc comes first, then the meridian ellipse, the central meridian and equator, the two
  // parallels, and the rim last.
  c.fillCircle(centre, 7.6, ink::kSky);
  ellipse(c, centre, 3.4, 7.3, ink::kBlue);
  c.line(9, 1, 9, 16, ink::kBlue);
  c.line(2, 8, 16, 8, ink::kBlue);
  c.line(3, 4, 15, 4, ink::kBlue);
  c.line(3, 12, 15, 12, ink::kBlue);
  // circle draws inside the given radius: 7.8 with width 1.2 inks distances 6.6 to 7.8 from the
  // centre.
  c.circle(centre, 7.8, ink::kNavy, 1.2);
  return c;
}

PixelCanvas userInfo() {
  PixelCanvas c(26, 19);
  c.fillCircle({8.0, 9.5}, 7.6, ink::kBlue);
  // This puts a white "i" on the disc: a 2 x 2 dot at rows 4-5, a stem at rows 7-13, one serif
  // pixel on the left at the stem's top and a foot along row 13.
  c.fillRect(7, 4, 2, 2, ink::kWhite);
  c.fillRect(7, 7, 2, 7, ink::kWhite);
  c.fillRect(6, 7, 1, 1, ink::kWhite);
  c.fillRect(6, 13, 4, 1, ink::kWhite);
  pencil(c, {12.5, 17.5}, {25.0, 4.0}, 3.6);
  return c;
}

PixelCanvas userEval() {
  PixelCanvas c(28, 19);
  // With bold, the advances are f 3+2, ( 2+2, x 5+2 and ) 2+2, which sum to 20; less 1 that is 19,
  // so the text starts at (28 - 19) / 2 = 4.
  const int32_t w = PixelCanvas::textWidth("f(x)", PixelFont::Small5x7, 1, true);
  c.text((28 - w) / 2, 6, "f(x)", kLabelInk, PixelFont::Small5x7, 1, true);
  return c;
}

// The layout grid's bounds: a frame with the named edge bold.
enum class Edge { Left, Right, Bottom, Top };

PixelCanvas bounds(Edge edge) {
  PixelCanvas c(19, 17);
  c.fillRect(2, 2, 15, 13, ink::kWhite);
  c.rect(2, 2, 15, 13, ink::kGrey);
  // The red band is three pixels deep along the named edge of the 15 x 13 frame. Right covers
  // columns 14-16, the frame's last three, and Bottom covers rows 12-14.
  switch (edge) {
    case Edge::Left:
      c.fillRect(2, 2, 3, 13, ink::kRed);
      break;
    case Edge::Right:
      c.fillRect(14, 2, 3, 13, ink::kRed);
      break;
    case Edge::Bottom:
      c.fillRect(2, 12, 15, 3, ink::kRed);
      break;
    case Edge::Top:
      c.fillRect(2, 2, 15, 3, ink::kRed);
      break;
  }
  return c;
}

PixelCanvas centre(std::string_view axis) {
  PixelCanvas c(19, 17);
  c.fillRect(0, 4, 13, 13, ink::kWhite);
  c.rect(0, 4, 13, 13, ink::kGrey);
  // The red cross centres on (6, 10), the middle pixel of the 13 x 13 frame at (0, 4); the axis
  // letter goes at the top right.
  c.line(3, 10, 9, 10, ink::kRed);
  c.line(6, 7, 6, 13, ink::kRed);
  c.text(13, 0, axis, kLabelInk);
  return c;
}

PixelCanvas fillFrame() {
  PixelCanvas c(19, 17);
  c.fillRect(1, 1, 17, 15, ink::kPaleYellow);
  // The pale fill, green ground and blue line come first, and the dark border last.
  c.fillPolygon({{2, 9}, {6, 4}, {12, 5}, {17, 10}, {17, 15}, {2, 15}}, ink::kGreen);
  c.stroke({2, 6}, {17, 12}, 1.3, ink::kBlue);
  c.rect(1, 1, 17, 15, ink::kDark);
  return c;
}

PixelCanvas style1() {
  PixelCanvas c(16, 15);
  // This uses the same half-pixel fill and whole-pixel outline as the other shapes, and the brush
  // is drawn over them last.
  c.fillPolygon({{0.5, 14.5}, {5.0, 6.0}, {10.5, 14.5}}, ink::kSky);
  c.polygon({{0, 14}, {5, 6}, {10, 14}}, ink::kBlue);
  motif::brush(c, {7.0, 9.0}, {15.5, 0.5}, ink::kRed);
  return c;
}

}  // namespace

std::vector<PictureEntry> headerPictures() {
  // A no-argument draw function is wrapped into the entry's callable. Entries that need arguments
  // use their own lambdas, which also ignore the int.
  auto one = [](std::string_view name, PixelCanvas (*draw)()) {
    return PictureEntry{name, 0, [draw](int32_t) { return draw(); }};
  };
  return {
      one("DragLayerPic", dragLayer),
      one("VisiblePic", visible),
      one("ShowNodesPic", showNodes),
      one("ShowLinesPic", showLines),
      one("ShowCentroidsPic", showCentroids),
      one("SelectablePic", selectable),
      one("EditablePic", editable),
      one("FasteditPic", fastedit),
      one("UndoPic", undo),
      one("RdOnlyPic", readOnly),
      one("AutolabelPic", autolabel),
      one("StylePic", style),
      one("StyleOridePic", styleOverride),
      one("zoomlayerPic", zoomLayer),
      {"ZoomLayerMinPic", 0, [](int32_t) { return zoomLayerLimit("min"); }},
      {"ZoomLayerMaxPic", 0, [](int32_t) { return zoomLayerLimit("max"); }},
      one("LabelPropPic", labelProperties),
      one("Labeloverlappic", labelOverlap),
      one("LabelDuplicatepic", labelDuplicate),
      one("Labelpartialpic", labelPartial),
      one("LabelCountPic", labelCount),
      one("Labelorientpic", labelOrient),
      one("LabelRotatePic", labelRotate),
      one("Labeloffsetpic", labelOffset),
      {"Labellinepic", 0, [](int32_t) { return labelLine(false); }},
      {"LabelLineStylePic", 0, [](int32_t) { return labelLine(true); }},
      one("LabelZoomPic", labelZoom),
      {"LabelZoomMinPic", 0, [](int32_t) { return labelZoomLimit("min"); }},
      {"LabelZoomMaxPic", 0, [](int32_t) { return labelZoomLimit("max"); }},
      one("InfoPic", infoPic),
      one("FileSpecPic", fileSpec),
      one("CoordsysPic", coordsys),
      one("UserInfoPic", userInfo),
      one("UserEvalPic", userEval),
      {"X1BndsPic", 0, [](int32_t) { return bounds(Edge::Left); }},
      {"X2BndsPic", 0, [](int32_t) { return bounds(Edge::Right); }},
      {"Y1BndsPic", 0, [](int32_t) { return bounds(Edge::Bottom); }},
      {"Y2BndsPic", 0, [](int32_t) { return bounds(Edge::Top); }},
      {"CXBndsPic", 0, [](int32_t) { return centre("X"); }},
      {"CYBndsPic", 0, [](int32_t) { return centre("Y"); }},
      one("FillFramePic", fillFrame),
      one("Style1Pic", style1),
  };
}

}  // namespace tessaly
