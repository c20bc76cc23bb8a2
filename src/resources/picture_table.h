// The drawings behind resourcePicture, one table per family of pictures, and the motifs that
// several pictures share (magnifier, pencil, brush, folder, tick, cross, star).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "resources/canvas.h"

namespace tessaly {

struct PictureEntry {
  std::string_view name;
  // 0: one picture for the name (whatever the index); n: an array of n different pictures.
  int32_t elements;
  std::function<PixelCanvas(int32_t index)> draw;
};

// The layer, layout and table grids' header pictures.
std::vector<PictureEntry> headerPictures();
// The grid's cell pictures and the label-position pictures.
std::vector<PictureEntry> cellPictures();
// The overlays beside the grid, the group glyphs, toolbar buttons and the information window's
// pictures.
std::vector<PictureEntry> overlayPictures();

namespace motif {
// A magnifier: the lens centred at `centre` with radius r, the handle to the lower right.
void magnifier(PixelCanvas& c, Point centre, double r, Argb frame = ink::kDark);
// A pencil from its point `tip` back to `end`, `width` pixels thick.
void pencil(PixelCanvas& c, Point tip, Point end, double width);
// A paint brush from the bristles' tip back to the handle's end, bristles in `paint`.
void brush(PixelCanvas& c, Point tip, Point end, Argb paint);
// A folder filling the rectangle; open shows the front flap tilted back.
void folder(PixelCanvas& c, int32_t x, int32_t y, int32_t w, int32_t h, bool open);
// A check mark and a cross filling the canvas less `inset` pixels, strokes `width` thick.
void tick(PixelCanvas& c, Argb colour, double width, double inset = 1.0);
void cross(PixelCanvas& c, Argb colour, double width, double inset = 2.0);
// A five-pointed star.
void star(PixelCanvas& c, Point centre, double outer, double inner, Argb fill, Argb outline);
// A filled arrowhead with its tip at `tip`, pointing along `direction`.
void arrowHead(PixelCanvas& c, Point tip, Point direction, double length, double halfWidth,
               Argb colour);
// The mouse pointer: a white arrow outlined in black, its tip at (x, y), `scale` times a
// 9 x 14 pixel arrow.
void cursorArrow(PixelCanvas& c, double x, double y, double scale);
// A small filled anchor dot (a map point) of the given size at (x, y).
void dot(PixelCanvas& c, int32_t x, int32_t y, int32_t size, Argb colour);
}  // namespace motif

}  // namespace tessaly
