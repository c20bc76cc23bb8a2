// The symbol fonts of the machine: the nine symbol typefaces MapInfo's symbol classes name
// ("MapInfo Arrows" ... "MapInfo Weather"), drawn here as pictures of our own, one pictogram a
// character code. Every drawing of a font symbol (the grid's cells, labels, both hosts' maps
// and their style samples) goes through drawSymbolText or drawSymbolGlyph for these names.
//
// Codes are Windows-1252 codes: a character of the text maps to its code as Chr$ makes it
// (the five codes the code page leaves free are their C1 control characters). Codes 32 to 255
// each have their own pictogram in each font; other codes draw one plain fallback, a hollow
// square.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <string_view>

namespace platform::symbol_art {

inline constexpr int kFirstGlyphCode = 32;
inline constexpr int kLastGlyphCode = 255;

// True for the nine names, in any letter case.
bool isSymbolFont(std::string_view family);

// The Windows-1252 code of a character; -1 for one the code page has not.
int ansiCode(char32_t c);

// The pictogram of `code` in `family`, centred in the largest square inside `box`, in `colour`.
void drawSymbolGlyph(QPainter& painter, const QRectF& box, std::string_view family, int code,
                     const QColor& colour);

// Text in a symbol font: each character's pictogram in a square of `pixels` (the font's pixel
// size), side by side, placed in `box` by `align` (the horizontal and vertical flags of
// Qt::Alignment).
void drawSymbolText(QPainter& painter, const QRectF& box, std::string_view family,
                    const QString& text, double pixels, const QColor& colour,
                    Qt::Alignment align);

}  // namespace platform::symbol_art
