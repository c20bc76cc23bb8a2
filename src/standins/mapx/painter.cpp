// The style painter: pens, brushes, vector, font and bitmap symbols, text effects, and the
// sample pictures.
#include "standins/mapx/painter.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "platform/app.h"
#include "platform/symbol_art/symbol_fonts.h"
#include "platform/text.h"

namespace standins::mapx {

namespace px = platform::mapx;

namespace {

// Made by ensureGui, and destroyed at exit before Qt's own globals are, so that Qt lets go of
// its font configuration.
QGuiApplication* gApplication = nullptr;
// argc and argv live in statics because QGuiApplication holds on to them for its whole life;
// locals would dangle once ensureGui returned.
int gArgc = 1;
char gName[] = "tessaly";
char* gArgv[] = {gName, nullptr};

}  // namespace

void ensureGui() {
  // An application object that already exists, made by the host or by an earlier call, is left as
  // it is, and no second one is made.
  if (QCoreApplication::instance()) return;
  // A platform the caller put in the environment is kept; only an unset or empty variable becomes
  // offscreen, so no display is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  gApplication = new QGuiApplication(gArgc, gArgv);
  std::atexit([] {
    delete gApplication;
    gApplication = nullptr;
  });
}

// The low byte is red: 0x000000FF gives pure red and 0x00FF0000 pure blue; the top byte is
// ignored.
QColor qColor(Color bgr) {
  const auto c = static_cast<uint32_t>(bgr);
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>(c >> 8 & 0xFF),
                static_cast<int>(c >> 16 & 0xFF));
}

namespace {

double points(double pt) {
  return pt * kPixelsPerPoint;
}

// A width in pixels: unit 1 is tenths of a point.
double widthPixels(int32_t width, int32_t unit) {
  // Tenths of a point go through points: 30 tenths is 3 pt, which is 4 px. Any result under 1 px,
  // zero and negative widths included, is drawn 1 px wide.
  const double w = unit == px::kWidthUnitTenthsOfPoint ? points(width / 10.0) : width;
  return std::max(1.0, w);
}

}  // namespace

QPen stylePen(int32_t pattern, Color color, int32_t width, int32_t unit) {
  if (pattern == px::kPenNone) return QPen(Qt::NoPen);
  QPen pen(qColor(color), widthPixels(width, unit), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  // Numbers below 1 also come out solid.
  if (pattern == px::kPenSolid || pattern < 1) return pen;
  // The numbered dashes and dots of the other pen numbers, by the number.
  static const QList<qreal> kDashes[] = {{1, 2}, {4, 2},  {4, 2, 1, 2}, {4, 2, 1, 2, 1, 2},
                                         {8, 3}, {12, 4}, {2, 1},       {8, 2, 2, 2}};
  // Flat caps keep the dash lengths as set; round caps would lengthen each dash at both ends.
  pen.setCapStyle(Qt::FlatCap);
  // From pattern 3 on, the table repeats every eight numbers: 3 and 11 both give {1, 2}, and 4
  // gives {4, 2}.
  pen.setDashPattern(kDashes[(pattern - 3) % std::size(kDashes)]);
  return pen;
}

QBrush styleBrush(int32_t pattern, Color color) {
  if (pattern == px::kBrushNone) return QBrush(Qt::NoBrush);
  static const Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                            Qt::FDiagPattern, Qt::BDiagPattern,
                                            Qt::CrossPattern, Qt::DiagCrossPattern};
  static const Qt::BrushStyle kFills[] = {Qt::Dense4Pattern,   Qt::Dense5Pattern, Qt::Dense6Pattern,
                                          Qt::Dense7Pattern,   Qt::Dense3Pattern, Qt::Dense2Pattern,
                                          Qt::Dense1Pattern,   Qt::HorPattern,    Qt::VerPattern,
                                          Qt::FDiagPattern,    Qt::BDiagPattern,  Qt::CrossPattern,
                                          Qt::DiagCrossPattern};
  Qt::BrushStyle style = Qt::SolidPattern;
  // Patterns from kBrushHorizontal to kBrushDiagonalCross index the hatch table in order; patterns
  // above that use the fill table from its start, repeating every 13 numbers. Anything else keeps
  // SolidPattern.
  if (pattern >= px::kBrushHorizontal && pattern <= px::kBrushDiagonalCross)
    style = kHatches[pattern - px::kBrushHorizontal];
  else if (pattern > px::kBrushDiagonalCross)
    style = kFills[(pattern - px::kBrushDiagonalCross - 1) % std::size(kFills)];
  return QBrush(qColor(color), style);
}

void drawRegion(QPainter& painter, const QPainterPath& path, const StyleValues& s) {
  if (s.regionPattern != px::kBrushNone) {
    // A patterned fill first paints the back colour under the pattern unless it is transparent; a
    // solid fill covers everything, so it needs no back.
    if (s.regionPattern != px::kBrushSolid && !s.regionTransparent)
      painter.fillPath(path, qColor(s.regionBackColor));
    painter.fillPath(path, styleBrush(s.regionPattern, s.regionColor));
  }
  // The border is stroked even without a fill; a border style of none gives Qt::NoPen, which draws
  // nothing.
  painter.strokePath(path, stylePen(s.regionBorderStyle, s.regionBorderColor, s.regionBorderWidth,
                                    s.regionBorderWidthUnit));
}

void drawLine(QPainter& painter, const QPainterPath& path, const StyleValues& s) {
  painter.strokePath(path, stylePen(s.lineStyle, s.lineColor, s.lineWidth, s.lineWidthUnit));
}

// ---------------------------------------------------------------------------------------------
// Symbols

namespace {

enum class Shape { Square, Diamond, Circle, Star, Triangle, InvertedTriangle };
enum class Fill { Filled, Hollow, Shadowed, Marked, Dotted, Crossed };

QPainterPath shapePath(Shape shape, QPointF c, double size) {
  const double r = size / 2;
  QPainterPath p;
  switch (shape) {
    case Shape::Square:
      p.addRect(QRectF(c.x() - r, c.y() - r, size, size));
      break;
    case Shape::Circle:
      p.addEllipse(c, r, r);
      break;
    case Shape::Diamond:
      p.moveTo(c.x(), c.y() - r);
      p.lineTo(c.x() + r, c.y());
      p.lineTo(c.x(), c.y() + r);
      p.lineTo(c.x() - r, c.y());
      p.closeSubpath();
      break;
    case Shape::Triangle:
    case Shape::InvertedTriangle: {
      // d flips the apex: up for Triangle, since y grows downward, and down for InvertedTriangle.
      const double d = shape == Shape::Triangle ? 1 : -1;
      p.moveTo(c.x(), c.y() - d * r);
      p.lineTo(c.x() + r, c.y() + d * r);
      p.lineTo(c.x() - r, c.y() + d * r);
      p.closeSubpath();
      break;
    }
    case Shape::Star:
      // Ten points alternate between the outer radius r and the inner radius 0.4 r, 36 degrees
      // apart, starting straight up, which gives a five-pointed star.
      for (int k = 0; k < 10; ++k) {
        const double radius = k % 2 ? r * 0.4 : r;
        const double a = -std::numbers::pi / 2 + k * std::numbers::pi / 5;
        const QPointF q(c.x() + radius * std::cos(a), c.y() + radius * std::sin(a));
        if (k == 0)
          p.moveTo(q);
        else
          p.lineTo(q);
      }
      p.closeSubpath();
      break;
  }
  return p;
}

// MapInfo 3.0 symbols: 31 is blank; from 32 on, six shapes in rows of six: filled, hollow,
// shadowed, marks (plus, cross, asterisk, dot ...), dotted and crossed.
void drawVectorSymbol(QPainter& painter, QPointF c, int32_t code, Color color, double size) {
  // Codes outside 32..67 draw nothing. Code 45, for example, is shape (45 - 32) % 6 = 1, a
  // diamond, in row 13 / 6 = 2, shadowed.
  if (code < 32 || code > 67) return;
  const auto shape = static_cast<Shape>((code - 32) % 6);
  const auto fill = static_cast<Fill>((code - 32) / 6);
  const QColor colour = qColor(color);
  const QPainterPath path = shapePath(shape, c, size);
  const QPen outline(colour, std::max(1.0, size / 12));
  const double r = size / 2;
  switch (fill) {
    case Fill::Filled:
      painter.fillPath(path, colour);
      break;
    case Fill::Hollow:
      painter.strokePath(path, outline);
      break;
    case Fill::Shadowed:
      // The shadow is the shape shifted down and right by an eighth of its size, at least 1 px. It
      // is drawn first so the shape covers it.
      painter.fillPath(path.translated(std::max(1.0, size / 8), std::max(1.0, size / 8)),
                       Qt::darkGray);
      painter.fillPath(path, colour);
      break;
    case Fill::Marked: {
      QPainterPath mark;
      // In the marks row the shape index picks the mark instead: 0 is a plus, 1 a cross, 2 both,
      // and 3 to 5 are dots of radius r/2, r/3 and r/4.
      const int kind = (code - 32) % 6;
      if (kind == 0 || kind == 2) {  // plus
        mark.moveTo(c.x() - r, c.y());
        mark.lineTo(c.x() + r, c.y());
        mark.moveTo(c.x(), c.y() - r);
        mark.lineTo(c.x(), c.y() + r);
      }
      if (kind == 1 || kind == 2) {  // cross
        mark.moveTo(c.x() - r, c.y() - r);
        mark.lineTo(c.x() + r, c.y() + r);
        mark.moveTo(c.x() - r, c.y() + r);
        mark.lineTo(c.x() + r, c.y() - r);
      }
      if (kind >= 3) mark.addEllipse(c, r / (kind - 1), r / (kind - 1));
      // Dots are filled; the plus and cross are made of lines, so they are stroked.
      if (kind >= 3)
        painter.fillPath(mark, colour);
      else
        painter.strokePath(mark, outline);
      break;
    }
    case Fill::Dotted:
      painter.strokePath(path, outline);
      // The dot is a quarter of the size across, at least 2 px.
      painter.fillPath(shapePath(Shape::Circle, c, std::max(2.0, size / 4)), colour);
      break;
    case Fill::Crossed: {
      painter.strokePath(path, outline);
      QPainterPath plus;
      plus.moveTo(c.x() - r / 2, c.y());
      plus.lineTo(c.x() + r / 2, c.y());
      plus.moveTo(c.x(), c.y() - r / 2);
      plus.lineTo(c.x(), c.y() + r / 2);
      painter.strokePath(plus, outline);
      break;
    }
  }
}

// Text or a font symbol with its effects: a box in back when opaque, a 1 px outline in back
// for the halo, a grey copy 1 px down and right for the shadow.
struct TextLook {
  QFont font;
  QColor color;
  QColor back;
  bool halo = false;
  bool opaque = false;
  bool shadow = false;
  double rotation = 0;  // degrees, counter-clockwise
};

// The box is centred on anchor by default. A left or right flag moves the box's horizontal edge
// onto the anchor, and top or bottom does the same for the vertical edge; with both left and right
// set, right wins.
QRectF placedBox(const QFont& font, const QString& text, QPointF anchor, int alignment) {
  const QFontMetricsF fm(font);
  const double w = fm.horizontalAdvance(text), h = fm.height();
  double x = anchor.x() - w / 2, y = anchor.y() - h / 2;
  if (alignment & Qt::AlignLeft) x = anchor.x();
  if (alignment & Qt::AlignRight) x = anchor.x() - w;
  if (alignment & Qt::AlignTop) y = anchor.y();
  if (alignment & Qt::AlignBottom) y = anchor.y() - h;
  return QRectF(x, y, w, h);
}

QRectF paintText(QPainter& painter, QPointF anchor, const QString& text, const TextLook& look,
                 int alignment) {
  const QRectF box = placedBox(look.font, text, anchor, alignment);
  const QFontMetricsF fm(look.font);
  // drawText takes a baseline point, so the box's top is moved down by the ascent.
  const QPointF baseline(box.left(), box.top() + fm.ascent());
  painter.save();
  // The turn is about the anchor: move it to the origin, rotate, move back. Qt's rotate turns
  // clockwise on a y-down surface, so the counter-clockwise degrees are negated.
  painter.translate(anchor);
  painter.rotate(-look.rotation);
  painter.translate(-anchor);
  // The layers are drawn back to front: box, halo, shadow, then the text over them.
  if (look.opaque) painter.fillRect(box, look.back);
  if (look.halo) {
    QPainterPath path;
    path.addText(baseline, look.font, text);
    // A 2 px pen centred on the glyph outline reaches 1 px outside it, which forms the halo.
    painter.strokePath(path, QPen(look.back, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  }
  painter.setFont(look.font);
  if (look.shadow) {
    painter.setPen(Qt::gray);
    painter.drawText(baseline + QPointF(1, 1), text);
  }
  painter.setPen(look.color);
  painter.drawText(baseline, text);
  // restore undoes the transform, pen and font, so the caller's painter state is as it was before.
  painter.restore();
  return box;
}

QImage customSymbol(const StyleValues& s) {
  // No name, or a file that does not load, gives a null image, and drawSymbol then draws nothing.
  if (s.symbolBitmapName.empty()) return {};
  QImage image(QString::fromStdString((customSymbolFolder() / s.symbolBitmapName).string()));
  if (image.isNull()) return {};
  image = image.convertToFormat(QImage::Format_ARGB32);
  const QRgb over = qColor(s.symbolBitmapColor).rgb();
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // Only the colour bits are tested, so white at any alpha counts. Transparent white becomes
      // 0; other pixels keep their alpha and take the override colour's RGB.
      const bool white = (line[x] & 0xFFFFFF) == 0xFFFFFF;
      if (white && s.symbolBitmapTransparent)
        line[x] = 0;
      else if (!white && s.symbolBitmapOverrideColor)
        line[x] = (line[x] & 0xFF000000) | (over & 0xFFFFFF);
    }
  }
  // The height comes from the size in points, so 12 pt gives 16 px, with at least 1 px; the width
  // follows in proportion.
  const int height = std::max(1, static_cast<int>(std::lround(points(s.symbolBitmapSize))));
  return image.scaledToHeight(height, Qt::SmoothTransformation);
}

std::filesystem::path& symbolFolderSetting() {
  // A function-local static, made on first use; an empty path means the default folder.
  static std::filesystem::path folder;
  return folder;
}

}  // namespace

QFont textQFont(const FontValues& f) {
  ensureGui();
  QFont font(QString::fromStdString(f.name));
  // Sizes are in points but set as pixels at 96 dpi: 9 pt gives 12 px, with at least 1 px.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(points(f.size)))));
  // Weights are clamped to 100..900 and cast straight to QFont::Weight.
  font.setWeight(static_cast<QFont::Weight>(std::clamp(f.weight, 100, 900)));
  font.setItalic(f.italic);
  font.setUnderline(f.underline);
  font.setStrikeOut(f.strikethrough);
  return font;
}

void drawSymbol(QPainter& painter, QPointF centre, const StyleValues& s) {
  switch (s.symbolType) {
    case px::kSymbolTypeFont: {
      TextLook look{textQFont(s.symbolFont),
                    qColor(s.symbolFontColor),
                    qColor(s.symbolFontBackColor),
                    s.symbolFontHalo,
                    s.symbolFontOpaque,
                    s.symbolFontShadow,
                    static_cast<double>(s.symbolFontRotation)};
      // Fonts that symbol_art knows are drawn as art in a square as wide as the font size, turned
      // about the centre. The halo, opaque and shadow settings in look are not used on this path.
      if (platform::symbol_art::isSymbolFont(s.symbolFont.name)) {
        const double side = std::max(1.0, points(s.symbolFont.size));
        painter.save();
        painter.translate(centre);
        painter.rotate(-static_cast<double>(s.symbolFontRotation));
        platform::symbol_art::drawSymbolGlyph(painter, QRectF(-side / 2, -side / 2, side, side),
                                              s.symbolFont.name, s.symbolCharacter,
                                              qColor(s.symbolFontColor));
        painter.restore();
        break;
      }
      // The character Chr$ gives the code (Windows-1252).
      const QString glyph =
          s.symbolCharacter > 0 && s.symbolCharacter <= 255
              ? QString::fromStdString(
                    platform::ansiToUtf8(static_cast<unsigned char>(s.symbolCharacter)))
              : QString();
      // Codes outside 1..255 give empty text, so no glyph is drawn.
      paintText(painter, centre, glyph, look, Qt::AlignCenter);
      break;
    }
    case px::kSymbolTypeBitmap: {
      const QImage image = customSymbol(s);
      if (!image.isNull())
        painter.drawImage(
            QPointF(centre.x() - image.width() / 2.0, centre.y() - image.height() / 2.0), image);
      break;
    }
    default:
      // Any type other than font or bitmap draws a vector symbol, with its size in points turned
      // into pixels.
      drawVectorSymbol(painter, centre, s.symbolCharacter, s.symbolVectorColor,
                       points(s.symbolVectorSize));
      break;
  }
}

namespace {

TextLook textLook(const StyleValues& s) {
  QFont font = textQFont(s.textFont);
  // Double spacing sets the letter spacing to 200 percent of normal.
  if (s.textFontDblSpace) font.setLetterSpacing(QFont::PercentageSpacing, 200);
  return {font,
          qColor(s.textFontColor),
          qColor(s.textFontBackColor),
          s.textFontHalo,
          s.textFontOpaque,
          s.textFontShadow,
          static_cast<double>(s.textFontRotation)};
}

QString shownText(std::string_view text, const StyleValues& s) {
  const QString t = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // Capitals are applied before measuring, so textBox and drawText agree on the box.
  return s.textFontAllCaps ? t.toUpper() : t;
}

}  // namespace

QRectF drawText(QPainter& painter, QPointF anchor, std::string_view text, const StyleValues& s,
                int alignment) {
  return paintText(painter, anchor, shownText(text, s), textLook(s), alignment);
}

QRectF textBox(QPointF anchor, std::string_view text, const StyleValues& s, int alignment) {
  // It uses the same font and the same shown text as drawText, so the box matches without painting
  // anything.
  return placedBox(textLook(s).font, shownText(text, s), anchor, alignment);
}

QImage drawSample(px::SampleKind kind, const StyleValues& s, int width, int height,
                  std::string_view text, Color back) {
  ensureGui();
  QImage image(std::max(1, width), std::max(1, height), QImage::Format_ARGB32);
  // Only the text sample takes the back colour; the others start white.
  image.fill(kind == px::SampleKind::Text ? qColor(back) : QColor(Qt::white));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const double w = image.width(), h = image.height();
  switch (kind) {
    case px::SampleKind::Region: {
      QPainterPath path;
      // The region is inset 2 px on each side so its border shows whole; a tiny image gives an
      // empty rectangle rather than a negative one.
      path.addRect(QRectF(2, 2, std::max(0.0, w - 4), std::max(0.0, h - 4)));
      drawRegion(painter, path, s);
      break;
    }
    case px::SampleKind::Line: {
      QPainterPath path;
      // A horizontal line across the middle, from 10 to 90 percent of the width.
      path.moveTo(w * 0.1, h / 2);
      path.lineTo(w * 0.9, h / 2);
      drawLine(painter, path, s);
      break;
    }
    case px::SampleKind::Symbol:
      drawSymbol(painter, QPointF(w / 2, h / 2), s);
      break;
    case px::SampleKind::Text:
      drawText(painter, QPointF(w / 2, h / 2), text, s);
      break;
  }
  return image;
}

platform::Picture toPicture(const QImage& image, std::string source) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  // Pixels are copied row by row through scanLine into a packed width x height vector, one uint32
  // for each ARGB32 pixel.
  std::vector<uint32_t> pixels(static_cast<size_t>(argb.width()) * argb.height());
  for (int y = 0; y < argb.height(); ++y) {
    const auto* line = reinterpret_cast<const uint32_t*>(argb.constScanLine(y));
    std::copy(line, line + argb.width(), pixels.begin() + static_cast<ptrdiff_t>(y) * argb.width());
  }
  return platform::makePicture(argb.width(), argb.height(), std::move(pixels), std::move(source));
}

std::filesystem::path customSymbolFolder() {
  const std::filesystem::path& set = symbolFolderSetting();
  return set.empty() ? platform::App::path() / "CUSTSYMB" : set;
}

void setCustomSymbolFolder(std::filesystem::path folder) {
  symbolFolderSetting() = std::move(folder);
}

}  // namespace standins::mapx
