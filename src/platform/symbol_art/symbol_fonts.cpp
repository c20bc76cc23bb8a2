// The nine symbol fonts as pictograms: each font has its own eight outlines and eight marks,
// and a code picks one outline, one mark and one of four ways of drawing them (filled or hollow,
// with or without a bar at the foot), so that codes 32 to 255 (224 codes, 8 x 8 x 4 = 256
// pictures) never share a picture within a font.
#include "platform/symbol_art/symbol_fonts.h"

#include <QPainterPath>
#include <QPen>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/text.h"

namespace platform::symbol_art {
namespace {

// Outlines, drawn in the square [-1, 1] x [-1, 1], y down.
enum class Outline {
  // The font tables below each pick eight of these outlines, and outlinePath turns each one into a
  // single closed area.
  Circle, Square, Diamond, TriangleUp, TriangleDown, Hexagon, Octagon, Star, Shield, House,
  Cloud, Drop, Flag, Plus, Rounded, Arrow, Sun, Snowflake, Bolt, Tent, Tree, Crescent,
  Ellipse, Derrick, Barrel, Keystone, Pennant, Car
};

// Marks, drawn inside an outline within [-0.45, 0.45].
enum class Mark {
  // None must stay the first enumerator: marks() fills unused slots with the value-initialised
  // Mark, which is None, and markPath returns an empty path for it.
  None, Dot, Ring, HBar, VBar, Plus, Cross, Triangle, TwoDots, ThreeDots, Chevron, Wave,
  Square, Tick, ArrowRight, Slash
};

// drawSymbolGlyph applies this turn about the square's centre before scaling into the box, so with
// y down a positive angle turns the outline clockwise on screen.
struct OutlineAt {
  Outline outline;
  double degrees = 0;  // turned clockwise
};

// A code's offset from kFirstGlyphCode picks outlines[offset % 8] and marks[(offset / 8) % 8], so
// the two arrays give 64 outline-mark pairs for each way of drawing.
struct FontArt {
  // fontArt matches a requested family against this without regard to case.
  const char* family;
  std::array<OutlineAt, 8> outlines;
  std::array<Mark, 8> marks;
};

// Every set starts with None, so the first eight codes of each way show a bare outline. No mark
// repeats within a set, which keeps a font's 64 outline-mark pairs apart.
constexpr Mark kMarksA[8] = {Mark::None, Mark::Dot,   Mark::HBar,     Mark::VBar,
                             Mark::Plus, Mark::Cross, Mark::Triangle, Mark::Ring};
constexpr Mark kMarksB[8] = {Mark::None,    Mark::TwoDots,    Mark::ThreeDots, Mark::Chevron,
                             Mark::Wave,    Mark::Square,     Mark::Tick,      Mark::ArrowRight};
constexpr Mark kMarksC[8] = {Mark::None,  Mark::Ring,  Mark::Slash,  Mark::Dot,
                             Mark::Wave,  Mark::Cross, Mark::Square, Mark::Chevron};

// Copies a C array into the eight-slot array FontArt holds. With fewer than eight marks, the
// remaining slots stay value-initialised, which is Mark::None.
template <size_t N>
std::array<Mark, 8> marks(const Mark (&m)[N]) {
  std::array<Mark, 8> out{};
  std::copy(std::begin(m), std::end(m), out.begin());
  return out;
}

// Built once, on first call, as a function-local static and returned by reference. An outline
// given without an angle keeps degrees 0. "MapInfo Arrows" uses one outline at eight turns 45
// degrees apart, so its outline index is a direction.
const std::array<FontArt, 9>& fonts() {
  using O = Outline;
  static const std::array<FontArt, 9> table = {{
      {"MapInfo Arrows",
       {{{O::Arrow, 0}, {O::Arrow, 45}, {O::Arrow, 90}, {O::Arrow, 135}, {O::Arrow, 180},
         {O::Arrow, 225}, {O::Arrow, 270}, {O::Arrow, 315}}},
       marks(kMarksA)},
      {"MapInfo Cartographic",
       {{{O::Circle}, {O::Square}, {O::Diamond}, {O::TriangleUp}, {O::Star}, {O::Hexagon},
         {O::Flag}, {O::Plus}}},
       marks(kMarksA)},
      {"MapInfo Miscellaneous",
       {{{O::House}, {O::Tree}, {O::Tent}, {O::Flag}, {O::Rounded}, {O::Crescent}, {O::Car},
         {O::Pennant}}},
       marks(kMarksB)},
      {"MapInfo Oil&Gas",
       {{{O::Derrick}, {O::Drop}, {O::Barrel}, {O::Circle}, {O::TriangleDown}, {O::Octagon},
         {O::Diamond}, {O::Square}}},
       marks(kMarksC)},
      {"MapInfo Real Estate",
       {{{O::House}, {O::Square}, {O::Rounded}, {O::Pennant}, {O::TriangleUp}, {O::Ellipse},
         {O::Keystone}, {O::Tree}}},
       marks(kMarksB)},
      {"MapInfo Shields",
       {{{O::Shield}, {O::Keystone}, {O::Ellipse}, {O::Rounded}, {O::Octagon}, {O::Hexagon},
         {O::Circle}, {O::Square}}},
       marks(kMarksA)},
      {"MapInfo Symbols",
       {{{O::Square}, {O::Circle}, {O::Diamond}, {O::TriangleUp}, {O::TriangleDown},
         {O::Star}, {O::Hexagon}, {O::Plus}}},
       marks(kMarksC)},
      {"MapInfo Transportation",
       {{{O::Octagon}, {O::TriangleDown}, {O::Circle}, {O::Diamond}, {O::Car}, {O::Rounded},
         {O::Arrow, 90}, {O::Square}}},
       marks(kMarksB)},
      {"MapInfo Weather",
       {{{O::Sun}, {O::Cloud}, {O::Drop}, {O::Snowflake}, {O::Bolt}, {O::Crescent},
         {O::Circle}, {O::Ellipse}}},
       marks(kMarksC)},
  }};
  return table;
}

// Linear search over the nine entries. It returns nullptr for any other family, which makes
// isSymbolFont false and makes drawSymbolGlyph draw the fallback.
const FontArt* fontArt(std::string_view family) {
  for (const FontArt& f : fonts())
    if (platform::iequals(family, f.family)) return &f;
  return nullptr;
}

// The first point starts the subpath and each later point adds an edge. closeSubpath adds the last
// edge back to the start.
QPainterPath polygon(std::initializer_list<QPointF> points) {
  QPainterPath path;
  bool first = true;
  for (const QPointF& p : points) {
    first ? path.moveTo(p) : path.lineTo(p);
    first = false;
  }
  path.closeSubpath();
  return path;
}

// The first vertex sits at startDegrees on a circle of radius r, and with y down the angles grow
// clockwise. Example: the octagon's start of 22.5 puts vertices at 247.5 and 292.5 degrees, both
// at y = 0.95 × sin(247.5°) ≈ -0.88, so its top edge is flat.
QPainterPath regular(int sides, double r, double startDegrees) {
  QPainterPath path;
  for (int k = 0; k < sides; ++k) {
    const double a = (startDegrees + 360.0 * k / sides) * M_PI / 180.0;
    const QPointF p(r * std::cos(a), r * std::sin(a));
    k ? path.lineTo(p) : path.moveTo(p);
  }
  path.closeSubpath();
  return path;
}

// Vertices alternate between outer and inner radius every 180/points degrees, starting at -90
// degrees, which with y down is straight up. Example: star(5, ...) puts outer tips at -90, -18,
// 54, 126 and 198 degrees.
QPainterPath star(int points, double outer, double inner) {
  QPainterPath path;
  for (int k = 0; k < 2 * points; ++k) {
    const double a = -M_PI / 2 + k * M_PI / points;
    const double r = k % 2 ? inner : outer;
    const QPointF p(r * std::cos(a), r * std::sin(a));
    k ? path.lineTo(p) : path.moveTo(p);
  }
  path.closeSubpath();
  return path;
}

// A closed area for every outline (what a filled drawing fills and an outlined one strokes).
QPainterPath outlinePath(Outline o) {
  QPainterPath p;
  switch (o) {
    case Outline::Circle: p.addEllipse(QPointF(0, 0), 0.9, 0.9); break;
    case Outline::Square: p.addRect(-0.8, -0.8, 1.6, 1.6); break;
    case Outline::Diamond: p = polygon({{0, -0.95}, {0.95, 0}, {0, 0.95}, {-0.95, 0}}); break;
    case Outline::TriangleUp: p = polygon({{0, -0.95}, {0.95, 0.8}, {-0.95, 0.8}}); break;
    case Outline::TriangleDown: p = polygon({{-0.95, -0.8}, {0.95, -0.8}, {0, 0.95}}); break;
    case Outline::Hexagon: p = regular(6, 0.92, 0); break;
    case Outline::Octagon: p = regular(8, 0.95, 22.5); break;
    case Outline::Star: p = star(5, 0.98, 0.45); break;
    case Outline::Shield:
      // Straight top and sides run down to y = 0.1, then two quadratic curves meet in a point at
      // the foot.
      p.moveTo(-0.8, -0.85);
      p.lineTo(0.8, -0.85);
      p.lineTo(0.8, 0.1);
      p.quadTo(0.75, 0.7, 0, 0.98);
      p.quadTo(-0.75, 0.7, -0.8, 0.1);
      p.closeSubpath();
      break;
    case Outline::House:
      p = polygon({{0, -0.95}, {0.9, -0.15}, {0.65, -0.15}, {0.65, 0.85}, {-0.65, 0.85},
                   {-0.65, -0.15}, {-0.9, -0.15}});
      break;
    case Outline::Cloud:
      p.addEllipse(QPointF(-0.4, 0.15), 0.45, 0.4);
      p.addEllipse(QPointF(0.1, -0.15), 0.55, 0.55);
      p.addEllipse(QPointF(0.5, 0.2), 0.42, 0.38);
      p.addRect(-0.4, 0.1, 0.9, 0.45);
      // simplified() merges the overlapping ellipses and rectangle into one outline. Without it,
      // the default odd-even fill would leave holes where they overlap, and the hollow way would
      // stroke the inner edges.
      p = p.simplified();
      break;
    case Outline::Drop:
      // Four cubic curves run from the tip at the top round the bulb and back, mirror-symmetric
      // about x = 0.
      p.moveTo(0, -0.98);
      p.cubicTo(0.35, -0.45, 0.75, -0.05, 0.75, 0.3);
      p.cubicTo(0.75, 0.75, 0.4, 0.95, 0, 0.95);
      p.cubicTo(-0.4, 0.95, -0.75, 0.75, -0.75, 0.3);
      p.cubicTo(-0.75, -0.05, -0.35, -0.45, 0, -0.98);
      break;
    case Outline::Flag:
      p = polygon({{-0.75, -0.95}, {0.85, -0.6}, {-0.55, -0.2}, {-0.55, 0.95}, {-0.75, 0.95}});
      break;
    case Outline::Plus:
      p = polygon({{-0.3, -0.95}, {0.3, -0.95}, {0.3, -0.3}, {0.95, -0.3}, {0.95, 0.3},
                   {0.3, 0.3},    {0.3, 0.95},  {-0.3, 0.95}, {-0.3, 0.3}, {-0.95, 0.3},
                   {-0.95, -0.3}, {-0.3, -0.3}});
      break;
    case Outline::Rounded: p.addRoundedRect(-0.9, -0.65, 1.8, 1.3, 0.35, 0.35); break;
    case Outline::Arrow:
      p = polygon({{0, -0.98}, {0.75, -0.2}, {0.3, -0.2}, {0.3, 0.95}, {-0.3, 0.95},
                   {-0.3, -0.2}, {-0.75, -0.2}});
      break;
    case Outline::Sun:
      p = star(12, 0.98, 0.62);
      break;
    case Outline::Snowflake:
      for (int k = 0; k < 3; ++k) {
        QPainterPath bar;
        bar.addRect(-0.12, -0.95, 0.24, 1.9);
        // Three copies of one vertical bar, turned 0, 60 and 120 degrees about the centre, give
        // six arms.
        p.addPath(QTransform().rotate(60.0 * k).map(bar));
      }
      p = p.simplified();
      break;
    case Outline::Bolt:
      p = polygon({{0.15, -0.98}, {0.7, -0.98}, {0.2, -0.15}, {0.65, -0.15}, {-0.4, 0.98},
                   {-0.05, 0.1}, {-0.5, 0.1}});
      break;
    case Outline::Tent:
      p = polygon({{0, -0.95}, {0.95, 0.85}, {0.15, 0.85}, {0, 0.35}, {-0.15, 0.85},
                   {-0.95, 0.85}});
      break;
    case Outline::Tree:
      p = polygon({{0, -0.98}, {0.75, 0.4}, {0.15, 0.4}, {0.15, 0.95}, {-0.15, 0.95},
                   {-0.15, 0.4}, {-0.75, 0.4}});
      break;
    case Outline::Crescent: {
      QPainterPath disc, bite;
      disc.addEllipse(QPointF(0, 0), 0.9, 0.9);
      bite.addEllipse(QPointF(0.4, -0.2), 0.75, 0.75);
      // The full disc minus an offset disc up and to the right, which leaves the crescent on the
      // lower left.
      p = disc.subtracted(bite);
      break;
    }
    case Outline::Ellipse: p.addEllipse(QPointF(0, 0), 0.95, 0.6); break;
    case Outline::Derrick:
      p = polygon({{-0.1, -0.98}, {0.1, -0.98}, {0.7, 0.95}, {0.35, 0.95}, {0, -0.2},
                   {-0.35, 0.95}, {-0.7, 0.95}});
      break;
    case Outline::Barrel:
      p.addRoundedRect(-0.65, -0.9, 1.3, 1.8, 0.3, 0.15);
      break;
    case Outline::Keystone:
      p = polygon({{-0.9, -0.9}, {0.9, -0.9}, {0.6, 0.9}, {-0.6, 0.9}});
      break;
    case Outline::Pennant:
      p = polygon({{-0.8, -0.9}, {0.9, -0.45}, {-0.8, 0}});
      // The triangular flag plus a mast rectangle, merged into one area by simplified below.
      p.addRect(-0.9, -0.95, 0.18, 1.9);
      p = p.simplified();
      break;
    case Outline::Car:
      p.moveTo(-0.95, 0.45);
      p.lineTo(-0.95, -0.05);
      p.lineTo(-0.55, -0.1);
      p.lineTo(-0.35, -0.55);
      p.lineTo(0.35, -0.55);
      p.lineTo(0.6, -0.1);
      p.lineTo(0.95, -0.05);
      p.lineTo(0.95, 0.45);
      p.closeSubpath();
      // The wheels, centred at y = 0.5, overlap the body's lower edge at 0.45, so simplified is
      // needed to merge them with the body.
      p.addEllipse(QPointF(-0.5, 0.5), 0.22, 0.22);
      p.addEllipse(QPointF(0.5, 0.5), 0.22, 0.22);
      p = p.simplified();
      break;
  }
  return p;
}

// A mark as an area to fill.
QPainterPath markPath(Mark m) {
  QPainterPath p;
  switch (m) {
    case Mark::None: break;
    case Mark::Dot: p.addEllipse(QPointF(0, 0), 0.22, 0.22); break;
    case Mark::Ring:
      // The default odd-even fill leaves the inner disc out, so this mark fills as a ring between
      // radius 0.18 and 0.32.
      p.addEllipse(QPointF(0, 0), 0.32, 0.32);
      p.addEllipse(QPointF(0, 0), 0.18, 0.18);
      break;
    case Mark::HBar: p.addRect(-0.4, -0.1, 0.8, 0.2); break;
    case Mark::VBar: p.addRect(-0.1, -0.4, 0.2, 0.8); break;
    case Mark::Plus:
      p.addRect(-0.38, -0.09, 0.76, 0.18);
      p.addRect(-0.09, -0.38, 0.18, 0.76);
      // Merging the bars keeps the odd-even fill from leaving their crossing square empty.
      p = p.simplified();
      break;
    case Mark::Cross:
      // The merged Plus turned 45 degrees. The recursion ends at once because Plus does not
      // recurse.
      p.addPath(QTransform().rotate(45).map(markPath(Mark::Plus)));
      break;
    case Mark::Triangle: p = polygon({{0, -0.32}, {0.32, 0.25}, {-0.32, 0.25}}); break;
    case Mark::TwoDots:
      p.addEllipse(QPointF(-0.2, 0), 0.13, 0.13);
      p.addEllipse(QPointF(0.2, 0), 0.13, 0.13);
      break;
    case Mark::ThreeDots:
      p.addEllipse(QPointF(-0.27, 0.1), 0.11, 0.11);
      p.addEllipse(QPointF(0, -0.2), 0.11, 0.11);
      p.addEllipse(QPointF(0.27, 0.1), 0.11, 0.11);
      break;
    case Mark::Chevron:
      p = polygon({{-0.35, 0.2}, {0, -0.25}, {0.35, 0.2}, {0.2, 0.3}, {0, 0.05}, {-0.2, 0.3}});
      break;
    case Mark::Wave:
      p.moveTo(-0.4, 0.05);
      p.cubicTo(-0.2, -0.3, 0.0, 0.3, 0.4, -0.05);
      p.lineTo(0.4, 0.12);
      p.cubicTo(0.0, 0.47, -0.2, -0.13, -0.4, 0.22);
      p.closeSubpath();
      break;
    case Mark::Square: p.addRect(-0.22, -0.22, 0.44, 0.44); break;
    case Mark::Tick:
      p = polygon({{-0.38, 0}, {-0.25, -0.12}, {-0.08, 0.08}, {0.28, -0.35}, {0.4, -0.22},
                   {-0.08, 0.32}});
      break;
    case Mark::ArrowRight:
      p = polygon({{-0.38, -0.08}, {0.08, -0.08}, {0.08, -0.28}, {0.4, 0}, {0.08, 0.28},
                   {0.08, 0.08}, {-0.38, 0.08}});
      break;
    case Mark::Slash: p = polygon({{0.3, -0.4}, {0.42, -0.3}, {-0.3, 0.4}, {-0.42, 0.3}}); break;
  }
  return p;
}

// A hollow square over the middle 60 percent of the glyph square, with a pen at least one pixel
// wide. It is drawn for unknown families and for codes outside 32 to 255, including -1.
void drawFallback(QPainter& painter, const QTransform& toBox, double unit, const QColor& colour) {
  QPainterPath square;
  square.addRect(-0.6, -0.6, 1.2, 1.2);
  painter.setPen(QPen(colour, std::max(1.0, unit * 0.1)));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(toBox.map(square));
}

}  // namespace

bool isSymbolFont(std::string_view family) {
  return fontArt(family) != nullptr;
}

int ansiCode(char32_t c) {
  // A single '?' from utf8ToAnsi is treated below as a failed conversion, so a real question mark
  // must be answered here or it would come out as -1.
  if (c == '?') return '?';
  std::string utf8;
  const QString one = QString::fromUcs4(&c, 1);
  utf8 = one.toStdString();
  const std::string ansi = platform::utf8ToAnsi(utf8);
  if (ansi.size() != 1 || ansi[0] == '?') return -1;
  // Going through unsigned char keeps codes 128 to 255 positive.
  return static_cast<unsigned char>(ansi[0]);
}

void drawSymbolGlyph(QPainter& painter, const QRectF& box, std::string_view family, int code,
                     const QColor& colour) {
  // Example: a 40 x 30 box at the origin gives side 30 and unit 15, and toBox maps p to 15p + (20,
  // 15). The square's corners (-1, -1) and (1, 1) land at (5, 0) and (35, 30).
  const double side = std::min(box.width(), box.height());
  // The function returns before save, so an empty or inverted box draws nothing and leaves the
  // painter as it was.
  if (side <= 0) return;
  const double unit = side / 2;
  const QTransform toBox = QTransform::fromTranslate(box.center().x(), box.center().y())
                               .scale(unit, unit);
  // Every pen, brush and antialiasing change below is undone by restore. The fallback branch
  // restores before its early return.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  const FontArt* art = fontArt(family);
  if (!art || code < kFirstGlyphCode || code > kLastGlyphCode) {
    drawFallback(painter, toBox, unit, colour);
    painter.restore();
    return;
  }
  // Example: code 200 gives index 168, so outline 168 % 8 = 0, mark 21 % 8 = 5 and way 168 / 64 =
  // 2 (filled, with bar). Index stops at 223, so way 3 only reaches mark indices 0 to 3.
  const int index = code - kFirstGlyphCode;
  const OutlineAt& at = art->outlines[static_cast<size_t>(index % 8)];
  const Mark mark = art->marks[static_cast<size_t>((index / 8) % 8)];
  const int way = index / 64;  // 0 to 3
  // Rotation comes first, about the origin, then the box mapping, so the outline turns about the
  // glyph's centre.
  const QPainterPath outline =
      toBox.map(QTransform().rotate(at.degrees).map(outlinePath(at.outline)));
  const QPainterPath markArea = toBox.map(markPath(mark));
  // The stroke is 12 percent of half the side, at least one pixel. Example: a 32-pixel glyph gets
  // 16 × 0.12 = 1.92.
  const double stroke = std::max(1.0, unit * 0.12);
  // Ways 0 and 2 fill the outline; ways 1 and 3 stroke it.
  const bool filled = way == 0 || way == 2;
  painter.setBrush(Qt::NoBrush);
  if (filled) {
    // The mark knocked out of the filled outline, edged so that it shows where it leaves it.
    painter.fillPath(outline, colour);
    // The mark is knocked out in white, not in the background colour. For Mark::None the path is
    // empty and nothing is painted.
    painter.fillPath(markArea, Qt::white);
    if (mark != Mark::None) {
      painter.setPen(QPen(colour, std::max(1.0, unit * 0.06)));
      painter.drawPath(markArea);
    }
  } else {
    // Square caps and mitre joins keep polygon corners sharp. The pen is centred on the path, so
    // half the stroke lies outside the outline.
    painter.setPen(QPen(colour, stroke, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawPath(outline);
    painter.fillPath(markArea, colour);
  }
  if (way >= 2) {
    // The second two ways stand on a bar across the foot of the square.
    QPainterPath bar;
    // The bar spans the full width from y 0.88 to 1.0, the bottom 6 percent of the square. It is
    // painted last, over any part of the outline there.
    bar.addRect(-1, 0.88, 2, 0.12);
    painter.fillPath(toBox.map(bar), colour);
  }
  painter.restore();
}

void drawSymbolText(QPainter& painter, const QRectF& box, std::string_view family,
                    const QString& text, double pixels, const QColor& colour,
                    Qt::Alignment align) {
  // toUcs4 makes a character outside the Basic Multilingual Plane count as one glyph rather than
  // two UTF-16 units.
  const QList<uint> codes = text.toUcs4();
  if (codes.isEmpty() || pixels <= 0) return;
  // Glyph squares sit edge to edge with no spacing. Example: 3 characters at 20 px, centred in a
  // box from 0 to 100, give width 60 and x = 50 - 30 = 20. Text wider than the box runs past it;
  // nothing here clips.
  const double width = pixels * static_cast<double>(codes.size());
  double x = box.left();
  if (align & Qt::AlignHCenter) x = box.center().x() - width / 2;
  // AlignRight is tested after AlignHCenter, so it wins if both are set. With neither flag, text
  // starts at the left edge.
  if (align & Qt::AlignRight) x = box.right() - width;
  double y = box.center().y() - pixels / 2;
  if (align & Qt::AlignTop) y = box.top();
  // Vertical placement defaults to centred, and AlignBottom overrides AlignTop.
  if (align & Qt::AlignBottom) y = box.bottom() - pixels;
  for (const uint c : codes) {
    drawSymbolGlyph(painter, QRectF(x, y, pixels, pixels), family,
                    ansiCode(static_cast<char32_t>(c)), colour);
    x += pixels;
  }
}

}  // namespace platform::symbol_art
