// The grid's cell pictures: on and off ticks, label line and visibility pictures, the nine
// label positions (cell and picker sizes), the style samples of each feature type, the table
// state marks of the name cell and the workspace stepping marks.
#include <cmath>

#include "resources/picture_table.h"

namespace tessaly {
namespace {

using motif::arrowHead;
using motif::dot;

// This is the size of the grid-cell pictures; the name-cell marks below are 10 x 10 and the
// stepping marks 16 x 16.
constexpr int32_t kCellWidth = 16, kCellHeight = 14;

PixelCanvas onTick(Argb colour) {
  PixelCanvas c(kCellWidth, kCellHeight);
  motif::tick(c, colour, 2.2, 2.0);
  return c;
}

PixelCanvas leader(bool arrow) {
  PixelCanvas c(kCellWidth, kCellHeight);
  // The two legs meet at (10, 4): a diagonal up from the lower left, then a level run to the right
  // edge.
  c.line(3, 11, 10, 4, ink::kBlack);
  c.line(10, 4, 15, 4, ink::kBlack);
  // The lower-left end takes an arrowhead or a red dot.
  if (arrow)
    arrowHead(c, {1.5, 12.5}, {-1, 1}, 5.0, 2.8, ink::kBlack);
  else
    dot(c, 1, 11, 3, ink::kRed);
  return c;
}

PixelCanvas labelsVisible(bool inZoomRange) {
  PixelCanvas c(kCellWidth, kCellHeight);
  if (!inZoomRange) {
    // Out of zoom range, "Ab" sits alone nearer the middle. In range it moves to the top left, and
    // the magnifier is drawn on the right.
    c.text(3, 3, "Ab", kLabelInk);
    return c;
  }
  c.text(0, 1, "Ab", kLabelInk);
  motif::magnifier(c, {11.5, 8.0}, 2.8);
  return c;
}

// The anchor dot in the middle and "Ab" at label position `code` (0 on the dot, then above
// left, centre above, above right, centre left, centre right, below left, centre below, below
// right).
PixelCanvas labelPosition(int32_t size, int32_t code) {
  PixelCanvas c(size, size);
  // Under 24 pixels the tiny font, a 2-pixel dot and no gap are used. Worked at size 16: w = 7, h
  // = 5 and mid = 7, so xs = {0, 4, 9} and ys = {2, 5, 9}. At 33: w = 10, h = 7, mid = 15 and gap
  // 2 give xs = {3, 11, 20} and ys = {6, 13, 20}.
  const PixelFont font = size < 24 ? PixelFont::Tiny3x5 : PixelFont::Small5x7;
  const int32_t w = PixelCanvas::textWidth("Ab", font), h = PixelCanvas::textHeight(font);
  const int32_t dotSize = size < 24 ? 2 : 3;
  const int32_t mid = (size - dotSize) / 2;  // the dot's top-left
  const int32_t gap = size < 24 ? 0 : 2;
  // Columns and rows of the text: before the dot, on it, after it.
  const int32_t xs[] = {mid - gap - w, (size - w) / 2, mid + dotSize + gap};
  const int32_t ys[] = {mid - gap - h, (size - h) / 2, mid + dotSize + gap};
  // Both arrays are indexed by code, which must be 0 to 8. Code 0 picks column 1 and row 1,
  // putting the text over the dot; code 1 picks column 0 and row 0, above left.
  static constexpr int32_t kColumn[] = {1, 0, 1, 2, 0, 2, 0, 1, 2};
  static constexpr int32_t kRow[] = {1, 0, 0, 0, 1, 1, 2, 2, 2};
  if (size >= 24) c.rect(0, 0, size, size, ink::kSilver);
  c.text(xs[kColumn[code]], ys[kRow[code]], "Ab", kLabelInk, font);
  // The dot is drawn after the text, so it stays visible when code 0 puts the text on it.
  dot(c, mid, mid, dotSize, ink::kRed);
  return c;
}

PixelCanvas region(bool overridden) {
  PixelCanvas c(kCellWidth, kCellHeight);
  const std::vector<Point> shape = {{0.5, 5.5},  {5.5, 0.5},  {10.5, 3.5}, {15.5, 0.5},
                                    {14.5, 9.5}, {8.5, 13.5}, {1.5, 11.5}};
  // The fill comes before the outline, so the outline stays on top; polygon floors the half-pixel
  // vertices onto the pixels that contain them.
  c.fillPolygon(shape, overridden ? ink::kGreen : ink::kSilver);
  c.polygon(shape, overridden ? ink::kDarkGreen : ink::kGrey);
  return c;
}

PixelCanvas zigzag(bool overridden) {
  PixelCanvas c(kCellWidth, kCellHeight);
  const Point points[] = {{0.5, 11.5}, {4.5, 2.5}, {8.5, 11.5}, {12.5, 2.5}, {15.5, 9}};
  // Four strokes join the five points in turn.
  for (int i = 0; i < 4; ++i)
    c.stroke(points[i], points[i + 1], 1.8, overridden ? ink::kRed : ink::kGrey);
  return c;
}

PixelCanvas symbol(bool overridden) {
  PixelCanvas c(kCellWidth, kCellHeight);
  motif::star(c, {8.0, 7.5}, 6.8, 2.9, overridden ? ink::kYellow : ink::kSilver,
              overridden ? ink::kRed : ink::kGrey);
  return c;
}

PixelCanvas letter(bool overridden) {
  PixelCanvas c(kCellWidth, kCellHeight);
  // At scale 2 the 5 x 7 "A" is 10 x 14, exactly the cell's height from row 0.
  c.text(3, 0, "A", overridden ? ink::kBlue : ink::kGrey, PixelFont::Small5x7, 2);
  return c;
}

PixelCanvas frame() {
  PixelCanvas c(kCellWidth, kCellHeight);
  // The white page, green shape and blue line come first, and the dark border last, so nothing
  // covers it.
  c.fillRect(1, 1, 14, 12, ink::kWhite);
  c.fillPolygon({{4, 10}, {6, 5}, {10, 4}, {12, 8}, {11, 11}, {5, 11}}, ink::kGreen);
  c.stroke({3, 4}, {13, 9}, 1.1, ink::kBlue);
  c.rect(1, 1, 14, 12, ink::kDark);
  return c;
}

PixelCanvas dynamic() {
  PixelCanvas c(kCellWidth, kCellHeight);
  c.fillRect(1, 1, 14, 12, ink::kPaleYellow);
  c.rect(1, 1, 14, 12, ink::kOrange);
  // The red bolt is drawn last, over the fill and the border.
  c.fillPolygon({{9, 1.5}, {4.5, 7.5}, {7.5, 7.5}, {5.5, 12.5}, {11.5, 5.5}, {8.5, 5.5}, {11, 1.5}},
                ink::kRed);
  return c;
}

PixelCanvas edited() {
  PixelCanvas c(10, 10);
  // This is a disc of radius 4.2 about the middle of the 10 x 10 mark.
  c.fillCircle({5, 5}, 4.2, ink::kRed);
  return c;
}

PixelCanvas queryTable(bool edited) {
  PixelCanvas c(10, 10);
  // When edited, the "?" moves left to x = 0, leaving room for the red disc at the lower right;
  // unedited, it sits at x = 2.
  c.text(edited ? 0 : 2, 1, "?", ink::kBlue, PixelFont::Small5x7, 1, true);
  if (edited) c.fillCircle({7.5, 7.5}, 2.5, ink::kRed);
  return c;
}

PixelCanvas found() {
  PixelCanvas c(16, 16);
  motif::tick(c, ink::kGreen, 2.8, 1.5);
  return c;
}

PixelCanvas missing() {
  PixelCanvas c(16, 16);
  motif::cross(c, ink::kRed, 2.8, 2.5);
  return c;
}

PixelCanvas nextStep() {
  PixelCanvas c(16, 16);
  // The shaft and the triangular head make a right-pointing arrow whose apex is at (15.5, 8.5).
  c.fillRect(1, 6, 8, 5, ink::kBlue);
  c.fillPolygon({{7.5, 1}, {15.5, 8.5}, {7.5, 16}}, ink::kBlue);
  return c;
}

PixelCanvas skipped() {
  PixelCanvas c(16, 16);
  // Two right-pointing triangles come first, then a bar at columns 13-14.
  c.fillPolygon({{0.5, 3}, {6.5, 8}, {0.5, 13}}, ink::kOrange);
  c.fillPolygon({{6.5, 3}, {12.5, 8}, {6.5, 13}}, ink::kOrange);
  c.fillRect(13, 3, 2, 10, ink::kOrange);
  return c;
}

}  // namespace

std::vector<PictureEntry> cellPictures() {
  // A plain draw function is wrapped into the entry's callable, and the int argument is ignored.
  auto one = [](std::string_view name, PixelCanvas (*draw)()) {
    return PictureEntry{name, 0, [draw](int32_t) { return draw(); }};
  };
  // The same wrapping, with the flag fixed here and captured by value.
  auto pair = [](std::string_view name, PixelCanvas (*draw)(bool), bool on) {
    return PictureEntry{name, 0, [draw, on](int32_t) { return draw(on); }};
  };
  // The off picture is an empty, fully clear cell, and its greyed form is a cell filled with
  // kDisabled. The two label-position entries hand their int argument to labelPosition as the
  // code, at the cell size and the picker size.
  return {
      {"Image1", 0, [](int32_t) { return onTick(ink::kBlack); }},
      {"Image2", 0, [](int32_t) { return PixelCanvas(kCellWidth, kCellHeight); }},
      {"Image1gray", 0, [](int32_t) { return onTick(ink::kGrey); }},
      {"Image2Gray", 0,
       [](int32_t) { return PixelCanvas(kCellWidth, kCellHeight, ink::kDisabled); }},
      pair("Linestylelinepic", leader, false),
      pair("Linestylearrowpic", leader, true),
      pair("LabelVisOnPic", labelsVisible, false),
      pair("LabelVisZmPic", labelsVisible, true),
      {"LabelOrient", 9, [](int32_t i) { return labelPosition(16, i); }},
      {"LabOrient", 9, [](int32_t i) { return labelPosition(33, i); }},
      pair("RgnStyleOffPic", region, false),
      pair("RgnStylePic", region, true),
      pair("LineStyleOffPic", zigzag, false),
      pair("LinestylePic", zigzag, true),
      pair("SymStyleOffPic", symbol, false),
      pair("SymStylePic", symbol, true),
      pair("TxtStyleOffPic", letter, false),
      pair("TxtStylePic", letter, true),
      one("FrmStylePic", frame),
      one("DynStylePic", dynamic),
      one("EditedPic", edited),
      pair("QueryTabPic", queryTable, false),
      pair("QueryTab_EditedPic", queryTable, true),
      one("Tick", found),
      one("Cross", missing),
      one("ExeStep", nextStep),
      one("Skip", skipped),
  };
}

}  // namespace tessaly
