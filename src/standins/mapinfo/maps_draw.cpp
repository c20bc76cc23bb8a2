// Drawing document windows into pictures (Save Window): maps layer by layer from the bottom
// with their objects' or their global styles, thematic bins, nodes, centroids and labels;
// browsers as a grid of their rows; layouts with their frames and drawn objects.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <QtCore/QString>
#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/automation/error.h"
#include "platform/symbol_art/symbol_fonts.h"
#include "platform/text.h"
#include "standins/mapinfo/errors.h"
#include "standins/mapinfo/maps.h"
#include "standins/mapinfo/objects.h"
#include "standins/mapinfo/tables.h"
#include "standins/mapinfo/windows.h"
#include "standins/mapinfo/windows_internal.h"

namespace standins::mapinfo {

namespace {

namespace fs = std::filesystem;
namespace os = platform::os;
using namespace windows_detail;

constexpr double kPointsPerInch = 72.0;

// Text needs Qt's font database, which needs a GUI application: without one (the headless
// stand-in), one is made once for the offscreen platform.
void ensureGuiApplication() {
  // An application that already exists, whether GUI or not, is used as it is, and nothing is
  // created.
  if (QCoreApplication::instance()) return;
  // A platform the environment already names is left in place, so offscreen is only the default.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt keeps references to argc and argv for the application's lifetime, so both are static rather
  // than locals of this call.
  static int argc = 1;
  static char name[] = "mapinfo";
  static char* argv[] = {name, nullptr};
  // Destroyed at exit, which lets Qt release its font caches.
  static std::unique_ptr<QGuiApplication> app = std::make_unique<QGuiApplication>(argc, argv);
}

// Splits a 0xRRGGBB integer into its channels; for example 0xFF8000 gives red 255, green 128, blue
// 0.
QColor colour(int32_t rgb) {
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

QPen qtPen(const Pen& pen) {
  // Patterns 0 and 1 draw no line at all. Pattern 2 is solid, and every higher pattern cycles
  // through the four dash styles by pattern % 4, so 3 gives DashDotDotLine and 4 gives DashLine.
  if (pen.pattern <= 1) return QPen(Qt::NoPen);
  QPen out(colour(pen.color));
  // Widths below one pixel are raised to one, so a pen of width 0 still shows.
  out.setWidthF(std::max(1, pen.width));
  static constexpr Qt::PenStyle kDashes[] = {Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                             Qt::DashDotDotLine};
  out.setStyle(pen.pattern == 2 ? Qt::SolidLine : kDashes[pen.pattern % 4]);
  return out;
}

// Fills a path with a brush: hollow, solid, or a hatch over the background colour.
void fillPath(QPainter& p, const QPainterPath& path, const Brush& brush) {
  // Patterns 0 and 1 are hollow, so the path is left unfilled.
  if (brush.pattern <= 1) return;
  if (brush.pattern == 2) {
    p.fillPath(path, colour(brush.fore));
    return;
  }
  // A hatch is drawn over the back colour only when that colour is set; a transparent back lets
  // whatever lies beneath show between the hatch lines.
  if (brush.back != Brush::kTransparent) p.fillPath(path, colour(brush.back));
  static constexpr Qt::BrushStyle kHatches[] = {
      Qt::HorPattern,   Qt::VerPattern,       Qt::BDiagPattern,  Qt::FDiagPattern,
      Qt::CrossPattern, Qt::DiagCrossPattern, Qt::Dense4Pattern, Qt::Dense6Pattern};
  // Patterns from 3 upward cycle through the eight Qt hatches, so 3 and 11 both give HorPattern
  // and 10 gives Dense6Pattern.
  p.fillPath(path, QBrush(colour(brush.fore), kHatches[(brush.pattern - 3) % 8]));
}

QFont qtFont(const Font& font, double pixels) {
  QFont f(QString::fromStdString(font.name));
  // The pixel size is rounded and kept at least 1, because Qt does not accept a pixel size of
  // zero.
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
  // Style bits: 1 bold, 2 italic, 4 underline; bit 256 is the halo, which drawText handles.
  f.setBold(font.style & 1);
  f.setItalic(font.style & 2);
  f.setUnderline(font.style & 4);
  return f;
}

void drawText(QPainter& p, const QString& text, const QRectF& box, const Font& font, double pixels,
              int flags = Qt::AlignCenter) {
  p.setFont(qtFont(font, pixels));
  if (font.style & 256) {
    // Halo: the text outlined in the background colour first.
    p.setPen(colour(font.back == Font::kNoBackground ? 0xFFFFFF : font.back));
    // The eight one-pixel offsets around the text, with the centre skipped, give a one-pixel
    // outline.
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (dx || dy) p.drawText(box.translated(dx, dy), flags, text);
  } else if (font.back != Font::kNoBackground) {
    // A background without a halo fills only the text's measured bounds inside the box, not the
    // whole box.
    p.fillRect(QFontMetricsF(p.font()).boundingRect(box, flags, text), colour(font.back));
  }
  p.setPen(colour(font.fore));
  p.drawText(box, flags, text);
}

// MapInfo 3.0 symbols 31-67 as simple shapes: squares, diamonds, circles, stars and
// triangles, filled and outlined.
void drawVectorSymbol(QPainter& p, QPointF at, const Symbol& s, double size) {
  if (s.shape <= 31) return;
  // Shapes 32 to 43 and 44 to 55 repeat six forms. The first six of each twelve are filled and the
  // rest are outlined, so 34 is a filled circle and 40 an outlined one.
  const int form = (s.shape - 32) % 12;
  const bool filled = form < 6;
  const double r = size / 2;
  QPainterPath path;
  switch (form % 6) {
    case 0:
      path.addRect(at.x() - r, at.y() - r, size, size);
      break;
    case 1:
      path.moveTo(at.x(), at.y() - r);
      path.lineTo(at.x() + r, at.y());
      path.lineTo(at.x(), at.y() + r);
      path.lineTo(at.x() - r, at.y());
      path.closeSubpath();
      break;
    case 2:
      path.addEllipse(at, r, r);
      break;
    case 3:
      // A ten-point star: even k lie on the outer radius and odd k on 0.45 of it, starting
      // straight up at -90 degrees.
      for (int k = 0; k < 10; ++k) {
        const double a = -M_PI / 2 + k * M_PI / 5;
        const double rr = k % 2 ? r * 0.45 : r;
        const QPointF q(at.x() + rr * std::cos(a), at.y() + rr * std::sin(a));
        k ? path.lineTo(q) : path.moveTo(q);
      }
      path.closeSubpath();
      break;
    case 4:
      path.moveTo(at.x(), at.y() - r);
      path.lineTo(at.x() + r, at.y() + r);
      path.lineTo(at.x() - r, at.y() + r);
      path.closeSubpath();
      break;
    default:
      // The last form is a triangle with its point down, the mirror image of case 4.
      path.moveTo(at.x(), at.y() + r);
      path.lineTo(at.x() + r, at.y() - r);
      path.lineTo(at.x() - r, at.y() - r);
      path.closeSubpath();
      break;
  }
  // Filled forms are filled before they are outlined, so the one-pixel outline stays visible.
  if (filled) p.fillPath(path, colour(s.color));
  p.setPen(QPen(colour(s.color), 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
}

// ---------------------------------------------------------------------------------------------
// A canvas: where map or layout coordinates land in the picture, and the session's services.

struct Canvas {
  Session& session;
  QPainter& painter;
  QRectF target;
  double dpi;
  // Map or layout coordinates to picture pixels.
  std::function<QPointF(double, double)> place;
  // Pixels per unit of the coordinates (text boxes, sizes).
  double scale = 1;
  // Parsed style sets keyed by their style text, so objects that share a style string are read
  // only once per drawing.
  std::unordered_map<std::string, StyleSet> styles;

  // References into an unordered_map stay valid when it grows, so returning one here is stable
  // while further styles are added.
  const StyleSet& stylesOf(const std::string& text) {
    auto it = styles.find(text);
    if (it == styles.end())
      it = styles.emplace(text, readStyles(session.interpreter(), text)).first;
    return it->second;
  }

  // Points to pixels at the canvas's resolution; for example 12 pt at 96 dpi is 16 pixels.
  double points(double pt) const { return pt * dpi / kPointsPerInch; }

  void symbol(QPointF at, const Symbol& s) {
    // Symbols are never smaller than two pixels.
    const double size = std::max(2.0, points(s.size));
    switch (s.kind) {
      case Symbol::Kind::Vector:
        drawVectorSymbol(painter, at, s, size);
        return;
      case Symbol::Kind::Font: {
        // The box is twice the symbol size on each side, which leaves room for glyphs that run
        // past their nominal size.
        const QRectF box(at.x() - size, at.y() - size, 2 * size, 2 * size);
        if (platform::symbol_art::isSymbolFont(s.name)) {
          // Symbol-art fonts are drawn in the box inset by half the size on every side, which is a
          // square exactly size wide centred on the point.
          platform::symbol_art::drawSymbolGlyph(
              painter, box.adjusted(size / 2, size / 2, -size / 2, -size / 2), s.name, s.shape,
              colour(s.color));
          return;
        }
        Font f;
        f.name = s.name;
        f.fore = s.color;
        // The character Chr$ gives the code (Windows-1252).
        const std::string character =
            s.shape > 0 && s.shape <= 255
                ? platform::ansiToUtf8(static_cast<unsigned char>(s.shape))
                : std::string();
        // A code outside 1..255 draws an empty string, so only the background or halo can show.
        drawText(painter, QString::fromStdString(character), box, f, size);
        return;
      }
      case Symbol::Kind::Custom: {
        const fs::path folder = session.config().customSymbolFolder;
        QImage picture;
        // The image is loaded again on each call. With no folder configured, or a file that does
        // not load, the image stays null.
        if (!folder.empty()) picture.load(QString::fromStdString((folder / s.name).string()));
        const QRectF box(at.x() - size / 2, at.y() - size / 2, size, size);
        // A missing picture is drawn as an outlined square in the symbol's colour, so the point
        // still shows.
        if (picture.isNull()) {
          painter.setPen(QPen(colour(s.color), 1));
          painter.setBrush(Qt::NoBrush);
          painter.drawRect(box);
        } else {
          painter.drawImage(box, picture);
        }
        return;
      }
    }
  }
};

// How one object is drawn: its styles, or a layer's global ones.
struct ObjectStyle {
  Pen linePen, regionPen;
  Brush brush;
  Symbol symbol;
  Font font;
};

ObjectStyle styleOf(Canvas& c, const GeometryObject& g) {
  const StyleSet& set = c.stylesOf(g.style());
  ObjectStyle s;
  const SessionStyles& session = c.session.styles();
  // Clauses the object's style text lacks fall back to the session's current styles, and one pen
  // serves both lines and region borders.
  s.linePen = s.regionPen = set.pen.value_or(session.pen);
  s.brush = set.brush.value_or(session.brush);
  s.symbol = set.symbol.value_or(session.symbol);
  s.font = set.font.value_or(session.font);
  return s;
}

// The first vertex starts a subpath and the rest extend it; closing the subpath is left to the
// caller.
void addRing(QPainterPath& path, const OGRLineString& ring, Canvas& c) {
  for (int i = 0; i < ring.getNumPoints(); ++i) {
    const QPointF q = c.place(ring.getX(i), ring.getY(i));
    i ? path.lineTo(q) : path.moveTo(q);
  }
}

void drawGeometry(Canvas& c, const OGRGeometry& geometry, const ObjectStyle& s) {
  QPainter& p = c.painter;
  switch (wkbFlatten(geometry.getGeometryType())) {
    case wkbPoint: {
      const OGRPoint& pt = *geometry.toPoint();
      c.symbol(c.place(pt.getX(), pt.getY()), s.symbol);
      return;
    }
    case wkbLineString: {
      QPainterPath path;
      addRing(path, *geometry.toLineString(), c);
      p.setBrush(Qt::NoBrush);
      p.setPen(qtPen(s.linePen));
      p.drawPath(path);
      return;
    }
    case wkbPolygon: {
      QPainterPath path;
      // Odd-even filling with every ring as its own subpath leaves the holes of a polygon
      // unfilled.
      path.setFillRule(Qt::OddEvenFill);
      for (const OGRLinearRing* ring : *geometry.toPolygon()) {
        addRing(path, *ring, c);
        path.closeSubpath();
      }
      // The fill goes first and the border is drawn over it.
      fillPath(p, path, s.brush);
      p.setBrush(Qt::NoBrush);
      p.setPen(qtPen(s.regionPen));
      p.drawPath(path);
      return;
    }
    case wkbMultiPoint:
    case wkbMultiLineString:
    case wkbMultiPolygon:
    case wkbGeometryCollection:
      // Collections draw each part with the whole object's style, recursing for nested
      // collections.
      for (const OGRGeometry* part : *geometry.toGeometryCollection()) drawGeometry(c, *part, s);
      return;
    default:
      return;
  }
}

QRectF boxOf(Canvas& c, const OGRGeometry& g) {
  OGREnvelope e;
  g.getEnvelope(&e);
  const QPointF a = c.place(e.MinX, e.MinY), b = c.place(e.MaxX, e.MaxY);
  // Normalised because place flips y, so the max corner of the envelope lands above the min corner
  // in pixels.
  return QRectF(a, b).normalized();
}

void drawObject(Canvas& c, const GeometryObject& g, const ObjectStyle& s) {
  if (g.kind() == ObjectKind::Text) {
    // In its box, at the box's height; a text read from a file without a box: at its point,
    // at the font's size.
    const ObjectExtras extras = extrasOf(g);
    QRectF box = boxOf(c, g.geometry());
    if (extras.hasBox) {
      const auto b = extras.box();
      box = QRectF(c.place(b[0], b[1]), c.place(b[2], b[3])).normalized();
    }
    // A box at most one pixel tall counts as having no box, and then the font's point size is used
    // instead.
    const double pixels = box.height() > 1 ? box.height() : c.points(s.font.size);
    if (box.height() <= 1)
      box = QRectF(box.center() - QPointF(200, pixels), QSizeF(400, 2 * pixels));
    static constexpr int kJustify[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    drawText(c.painter, QString::fromStdString(extras.text), box, s.font, pixels,
             kJustify[std::clamp(extras.justify, 0, 2)] | Qt::AlignVCenter);
    return;
  }
  drawGeometry(c, g.geometry(), s);
}

void drawNodesAndCentroid(Canvas& c, const GeometryObject& g, bool nodes, bool centroid) {
  QPainter& p = c.painter;
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::NoBrush);
  if (nodes) {
    // Marks each vertex with a 4x4 square, descending into polygon rings and collection parts.
    std::function<void(const OGRGeometry&)> visit = [&](const OGRGeometry& geom) {
      const OGRwkbGeometryType type = wkbFlatten(geom.getGeometryType());
      if (type == wkbLineString) {
        const OGRLineString& l = *geom.toLineString();
        for (int i = 0; i < l.getNumPoints(); ++i)
          p.drawRect(QRectF(c.place(l.getX(i), l.getY(i)) - QPointF(2, 2), QSizeF(4, 4)));
      } else if (type == wkbPolygon) {
        for (const OGRLinearRing* ring : *geom.toPolygon()) visit(*ring);
      } else if (OGR_GT_IsSubClassOf(type, wkbGeometryCollection)) {
        for (const OGRGeometry* part : *geom.toGeometryCollection()) visit(*part);
      }
    };
    visit(g.geometry());
  }
  if (centroid) {
    // The cross marks the centre of the object's envelope, with arms three pixels long.
    const QPointF at = boxOf(c, g.geometry()).center();
    p.drawLine(at - QPointF(3, 0), at + QPointF(3, 0));
    p.drawLine(at - QPointF(0, 3), at + QPointF(0, 3));
  }
}

// ---------------------------------------------------------------------------------------------
// Maps.

// The bin of a thematic layer a row falls in.
const Thematic::Bin* binOf(const Thematic& t, const Value& v) {
  // Bins are tried in order and the first match wins.
  for (const Thematic::Bin& bin : t.bins) {
    try {
      // Individual-value themes match a value equal to the bin's low value; range themes match low
      // <= v <= high, inclusive at both ends.
      if (t.kind == Thematic::Kind::Values) {
        if (equal(v, bin.low)) return &bin;
      } else if (compare(v, bin.low) >= 0 && compare(v, bin.high) <= 0) {
        return &bin;
      }
    } catch (const platform::Error&) {
      // Values that do not compare fall in no bin.
    }
  }
  return nullptr;
}

bool inZoom(double zoom, double low, double high) {
  return zoom >= low && zoom <= high;
}

void drawLabels(Canvas& c, const Layer& l, double zoom, std::vector<QRectF>& taken) {
  const LabelSettings& label = l.label;
  // Visibility 1 hides labels. Visibility 2 shows them only when the zoom lies within the label
  // zoom range.
  if (!label.autoLabel || label.visibility == 1) return;
  if (label.visibility == 2 && !inZoom(zoom, label.zoomMin, label.zoomMax)) return;
  std::string expressionText = label.expression.value_or(
      l.table->columns().empty() ? std::string() : l.table->columns().front().name);
  if (expressionText.empty()) return;
  Interpreter& in = c.session.interpreter();
  ExprPtr expr;
  try {
    // An expression that does not parse leaves the layer without labels rather than failing the
    // drawing.
    expr = parseExpressionText(expressionText, in.registry());
  } catch (const platform::Error&) {
    return;
  }
  std::vector<std::string> shown;
  int32_t count = 0;
  const double pixels = c.points(label.font.size);
  const double offset = c.points(label.offset);
  const Table& t = *l.table;
  // At most label.max labels are drawn. Rows whose expression fails, gives empty text, or repeats
  // a shown text with duplicates off are skipped and do not count.
  for (int32_t id = t.firstLiveRow(); id <= t.rowCount() && count < label.max; ++id) {
    if (!t.isLive(id)) continue;
    auto g = std::dynamic_pointer_cast<const GeometryObject>(t.object(id));
    if (!g) continue;
    std::string text;
    try {
      RowScope scope(t, id);
      EvalContext ctx{in, &scope};
      text = expr->eval(ctx).text();
    } catch (const platform::Error&) {
      continue;
    }
    if (text.empty()) continue;
    if (!label.duplicates && std::find(shown.begin(), shown.end(), text) != shown.end()) continue;
    // Text is measured in the label font at its pixel size to get the box the label needs.
    QFontMetricsF metrics(qtFont(label.font, pixels));
    const QSizeF size = metrics.size(0, QString::fromStdString(text));
    const QPointF anchor = boxOf(c, g->geometry()).center();
    // Position codes: rows above / centre / below, columns left / centre / right.
    static constexpr int kRow[] = {0, -1, -1, -1, 0, 0, 1, 1, 1};
    static constexpr int kColumn[] = {0, -1, 0, 1, -1, 1, -1, 0, 1};
    const int row = kRow[std::clamp(label.position, 0, 8)];
    const int column = kColumn[std::clamp(label.position, 0, 8)];
    QPointF centre = anchor;
    // The shift is half the label's size plus the offset. For a 40x12 label with offset 4 at
    // position 3, the centre moves 24 px right and 10 px up.
    centre.rx() += column * (size.width() / 2 + offset);
    centre.ry() += row * (size.height() / 2 + offset);
    const QRectF box(centre - QPointF(size.width() / 2, size.height() / 2), size);
    // taken is shared by every layer of the map, so with overlap off a label yields to any label
    // already placed, including labels of layers drawn earlier.
    if (!label.overlap &&
        std::any_of(taken.begin(), taken.end(), [&](const QRectF& r) { return r.intersects(box); }))
      continue;
    taken.push_back(box);
    shown.push_back(text);
    drawText(c.painter, QString::fromStdString(text), box, label.font, pixels);
    ++count;
  }
}

void drawMap(Session& s, const MapWindow& map, QPainter& painter, const QRectF& target,
             double dpi) {
  const std::array<double, 4> b = viewBounds(map.view, static_cast<int32_t>(target.width()),
                                             static_cast<int32_t>(target.height()));
  // Pixels per map unit, taken from the width. A view with zero or negative width uses 1 so the
  // division is avoided.
  const double scale = b[2] > b[0] ? target.width() / (b[2] - b[0]) : 1.0;
  painter.save();
  painter.setClipRect(target);
  painter.fillRect(target, Qt::white);
  painter.setRenderHint(QPainter::Antialiasing);
  // place starts empty and is assigned below, once the bounds and the coordsys state it reads
  // exist.
  Canvas c{s, painter, target, dpi, {}, scale, {}};
  const std::string& mapCs = map.view.coordSys;
  std::vector<QRectF> taken;

  // Bottom-up: layers n..1, then the cosmetic layer on top.
  std::vector<size_t> order;
  // Yields n-1 down to 1 and then 0, so layer 0, the cosmetic layer, is drawn last and on top.
  for (size_t k = map.layers.size(); k-- > 1;) order.push_back(k);
  order.push_back(0);
  auto shown = [&](const Layer& l) {
    // A layer is skipped when it is off, has no table, or has zoom layering with the zoom outside
    // its range.
    return l.display != kDisplayOff && l.table &&
           (!l.zoomLayering || inZoom(map.view.zoom, l.zoomMin, l.zoomMax));
  };
  // Places the coordinates of a layer's table.
  const std::string* tableCs = nullptr;
  bool convert = false;
  // Reads tableCs and convert by reference, so placeFor must be called for a layer before any of
  // its coordinates are placed.
  c.place = [&](double x, double y) {
    if (convert) convertPoint(*tableCs, mapCs, x, y);
    // For example, bounds 0..10 in x and top 20, with a 500-pixel width, give scale 50; the point
    // (2, 19) lands 100 px right and 50 px down from the target's corner.
    return QPointF(target.left() + (x - b[0]) * scale, target.top() + (b[3] - y) * scale);
  };
  // Whether a layer's table lies in another coordinate system than the map, worked out once a
  // layer for the objects and the labels both.
  const std::string plainMapCs = plainCoordSys(mapCs);
  // Per layer: -1 means not yet worked out, 0 means same coordsys, 1 means convert. The result is
  // kept for the label pass.
  std::vector<signed char> converts(map.layers.size(), -1);
  auto placeFor = [&](size_t k) {
    tableCs = &map.layers[k].table->mapTable().coordSys();
    if (converts[k] < 0)
      converts[k] = !tableCs->empty() && !platform::iequals(plainCoordSys(*tableCs), plainMapCs);
    convert = converts[k] != 0;
  };
  for (size_t k : order) {
    const Layer& l = map.layers[k];
    if (!shown(l)) continue;
    const Table& t = *l.table;
    placeFor(k);
    Interpreter& in = s.interpreter();
    // A layer shown in its global styles draws every object in them: the objects' own styles
    // are not read.
    const bool global = l.type != Layer::Type::Thematic && l.display == kDisplayGlobal;
    for (int32_t id = t.firstLiveRow(); id <= t.rowCount(); ++id) {
      if (!t.isLive(id)) continue;
      auto g = std::dynamic_pointer_cast<const GeometryObject>(t.object(id));
      if (!g) continue;
      // Under global display the object's own style text is never parsed; the layer's styles are
      // filled in below.
      ObjectStyle style = global ? ObjectStyle{} : styleOf(c, *g);
      if (l.type == Layer::Type::Thematic) {
        Value v;
        try {
          RowScope scope(t, id);
          EvalContext ctx{in, &scope};
          v = l.thematic->expr->eval(ctx);
        } catch (const platform::Error&) {
          // A row whose theme expression fails is not drawn at all, and neither is one that falls
          // in no bin.
          continue;
        }
        const Thematic::Bin* bin = binOf(*l.thematic, v);
        if (!bin) continue;
        // A bin overrides only the styles it has, and the rest stay the object's own.
        if (bin->brush) style.brush = *bin->brush;
        if (bin->pen) style.linePen = style.regionPen = *bin->pen;
        if (bin->symbol) style.symbol = *bin->symbol;
      } else if (l.display == kDisplayGlobal) {
        style.linePen = l.linePen;
        style.regionPen = l.regionPen;
        style.brush = l.brush;
        style.symbol = l.symbol;
        style.font = l.font;
      }
      drawObject(c, *g, style);
      if (l.nodes || l.centroids) drawNodesAndCentroid(c, *g, l.nodes, l.centroids);
    }
  }
  // Labels over everything, the upper layers' first.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const Layer& l = map.layers[*it];
    if (!shown(l) || l.type == Layer::Type::Thematic) continue;
    placeFor(*it);
    drawLabels(c, l, map.view.zoom, taken);
  }
  painter.restore();
}

// ---------------------------------------------------------------------------------------------
// Browsers and layouts.

void drawBrowser(Session& s, const BrowserWindow& browser, QPainter& painter, const QRectF& target,
                 double dpi) {
  painter.save();
  painter.setClipRect(target);
  painter.fillRect(target, Qt::white);
  const Table& t = *browser.table;
  std::vector<int> columns;
  // No column list shows every column. Named columns the table lacks are dropped.
  if (browser.columns.empty()) {
    for (size_t k = 0; k < t.columns().size(); ++k) columns.push_back(static_cast<int>(k));
  } else {
    for (const std::string& name : browser.columns)
      if (const int k = t.columnIndex(name); k >= 0) columns.push_back(k);
  }
  Font font;
  // A fixed 9-point font in the default Font, for example 12 pixels at 96 dpi, with rows 1.6 times
  // as tall, giving 19.2 pixels.
  const double pixels = 9 * dpi / kPointsPerInch;
  const double rowHeight = pixels * 1.6;
  const double columnWidth =
      columns.empty() ? target.width() : std::max(40.0, target.width() / columns.size());
  painter.setPen(QPen(Qt::gray, 1));
  double y = target.top();
  auto drawRow = [&](const std::vector<std::string>& cells, bool header) {
    for (size_t k = 0; k < cells.size(); ++k) {
      const QRectF cell(target.left() + k * columnWidth, y, columnWidth, rowHeight);
      if (header) painter.fillRect(cell, QColor(0xE0, 0xE0, 0xE0));
      painter.setPen(QPen(Qt::gray, 1));
      painter.drawRect(cell);
      drawText(painter, QString::fromStdString(cells[k]), cell.adjusted(3, 0, -3, 0), font, pixels,
               Qt::AlignLeft | Qt::AlignVCenter);
    }
    y += rowHeight;
  };
  std::vector<std::string> header;
  for (int k : columns) header.push_back(t.columns()[static_cast<size_t>(k)].name);
  drawRow(header, true);
  // Rows stop once the next row would start at or below the target's bottom; deleted rows are
  // skipped.
  for (int32_t id = 1; id <= t.rowCount() && y < target.bottom(); ++id) {
    if (!t.isLive(id)) continue;
    std::vector<std::string> cells;
    for (int k : columns) cells.push_back(t.value(id, static_cast<size_t>(k)).text());
    drawRow(cells, false);
  }
  (void)s;
  painter.restore();
}

void drawWindow(Session& s, const DocumentWindow& w, QPainter& painter, const QRectF& target,
                double dpi, int depth);

void drawLayout(Session& s, const LayoutWindow& layout, QPainter& painter, const QRectF& target,
                double dpi, int depth) {
  painter.save();
  painter.setClipRect(target);
  painter.fillRect(target, Qt::white);
  painter.setRenderHint(QPainter::Antialiasing);
  // Layout coordinates are inches from the page's top-left corner.
  Canvas c{s, painter, target, dpi, {}, dpi, {}};
  c.place = [&](double x, double y) {
    return QPointF(target.left() + x * dpi, target.top() + y * dpi);
  };
  const Table& t = *layout.table;
  for (int32_t id = 1; id <= t.rowCount(); ++id) {
    if (!t.isLive(id)) continue;
    auto g = std::dynamic_pointer_cast<const GeometryObject>(t.object(id));
    if (!g) continue;
    const ObjectStyle style = styleOf(c, *g);
    if (auto frame = std::dynamic_pointer_cast<const FrameObject>(g)) {
      const QRectF box = boxOf(c, frame->geometry());
      QPainterPath path;
      path.addRect(box);
      fillPath(painter, path, style.brush);
      // A frame shows its window only while that window is open and still found in the session.
      const DocumentWindow* shown = frame->window() && frame->window()->open
                                        ? s.windows().find(frame->window()->id)
                                        : nullptr;
      // Depth 0 is the saved window. Frame contents are drawn at depths 1 and 2, and frames inside
      // those show only their brush and border.
      if (shown && depth < 2) drawWindow(s, *shown, painter, box, dpi, depth + 1);
      // The border is drawn after the framed window so the window's drawing cannot cover it.
      painter.setBrush(Qt::NoBrush);
      painter.setPen(qtPen(style.regionPen));
      painter.drawRect(box);
      continue;
    }
    drawObject(c, *g, style);
  }
  painter.restore();
}

void drawWindow(Session& s, const DocumentWindow& w, QPainter& painter, const QRectF& target,
                double dpi, int depth) {
  // Any type other than map or browser is drawn as a layout.
  if (w.type == kMapWindow)
    drawMap(s, static_cast<const MapWindow&>(w), painter, target, dpi);
  else if (w.type == kBrowserWindow)
    drawBrowser(s, static_cast<const BrowserWindow&>(w), painter, target, dpi);
  else
    drawLayout(s, static_cast<const LayoutWindow&>(w), painter, target, dpi, depth);
}

// ---------------------------------------------------------------------------------------------
// Save Window <w> As <f> Type <s> [Width <n> [Units <u>]] [Height <n> [Units <u>]]
// [Resolution <i>]

// A 24-bit BMP as MapInfo writes it: a 40-byte header, rows bottom-up in blue, green, red,
// each padded to four bytes. Written in one go (the samples the program asks for are many
// and small); false when the file cannot be written.
bool writeBmp(const QImage& image, const fs::path& path) {
  const auto width = static_cast<uint32_t>(image.width());
  const auto height = static_cast<uint32_t>(image.height());
  // Each row is padded up to a multiple of four bytes; for example width 5 gives 15 bytes, padded
  // to 16.
  const uint32_t rowBytes = (width * 3 + 3) & ~3u;
  constexpr uint32_t kOffset = 14 + 40;
  std::string out;
  out.reserve(kOffset + size_t{rowBytes} * height);
  auto put16 = [&](uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
  };
  auto put32 = [&](uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  out += "BM";
  // File size: the 54 bytes of the two headers plus the padded rows.
  put32(kOffset + rowBytes * height);
  put32(0);
  put32(kOffset);
  put32(40);
  put32(width);
  put32(height);
  put16(1);   // planes
  put16(24);  // bits a pixel
  put32(0);   // no compression
  put32(rowBytes * height);
  // Qt's dots per metre go into the header, with negative values written as 0.
  put32(static_cast<uint32_t>(std::max(image.dotsPerMeterX(), 0)));
  put32(static_cast<uint32_t>(std::max(image.dotsPerMeterY(), 0)));
  put32(0);  // colours used
  put32(0);  // colours important
  // The rows go straight into their place, their padding zeroed with them.
  const size_t pixelsAt = out.size();
  out.resize(pixelsAt + size_t{rowBytes} * height, '\0');
  auto* row = reinterpret_cast<unsigned char*>(out.data() + pixelsAt);
  // y runs from height-1 down to 0, so the bottom image row is written first, as BMP expects.
  for (uint32_t y = height; y-- > 0; row += rowBytes) {
    // Reading scanlines as QRgb relies on the 32-bit format canvas creates.
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(static_cast<int>(y)));
    unsigned char* at = row;
    for (const QRgb* pixel = line; pixel != line + width; ++pixel, at += 3) {
      at[0] = static_cast<unsigned char>(qBlue(*pixel));
      at[1] = static_cast<unsigned char>(qGreen(*pixel));
      at[2] = static_cast<unsigned char>(qRed(*pixel));
    }
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool written = true;
  // Writes are retried after EINTR. A write of zero bytes or an error stops the loop and reports
  // failure.
  for (size_t at = 0; written && at < out.size();) {
    const ssize_t n = ::write(fd, out.data() + at, out.size() - at);
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) at += static_cast<size_t>(n);
  }
  // A failed close also counts as failure.
  return ::close(fd) == 0 && written;
}

// The picture Save Window draws into, kept for the next save of the same size: the program
// asks for many small samples of one size, which then share one canvas and its paint engine.
QImage& canvas(int32_t width, int32_t height) {
  static QImage image;
  // A new image is made only when the size changes; otherwise the previous picture is reused and
  // the caller repaints it white.
  if (image.width() != width || image.height() != height)
    image = QImage(width, height, QImage::Format_RGB32);
  return image;
}

struct SaveClauses {
  SharedExpr window, file, type, width, widthUnits, height, heightUnits, resolution;
};

// The optional clauses may come in any order. A repeated or unknown clause ends the clause list,
// and Type is required.
StatementPtr parseSaveWindow(Parser& p, Session* s) {
  auto c = std::make_shared<SaveClauses>();
  c->window = expression(p);
  p.expectWord("As");
  c->file = expression(p);
  for (;;) {
    if (!c->type && p.acceptWord("Type")) {
      c->type = expression(p);
    } else if (!c->width && p.acceptWord("Width")) {
      c->width = expression(p);
      if (p.acceptWord("Units")) c->widthUnits = expression(p);
    } else if (!c->height && p.acceptWord("Height")) {
      c->height = expression(p);
      if (p.acceptWord("Units")) c->heightUnits = expression(p);
    } else if (!c->resolution && p.acceptWord("Resolution")) {
      c->resolution = expression(p);
    } else {
      break;
    }
  }
  if (!c->type) p.fail("Type");
  return statement([s, c](Interpreter& in) {
    const int64_t n = windowNumber(*c->window, in);
    // Numbers outside 1..INT32_MAX resolve to id 0, which finds no window, so they report the
    // usual missing-window error.
    const int32_t id = n >= 1 && n <= INT32_MAX ? s->resolveWindow(static_cast<int32_t>(n)) : 0;
    const DocumentWindow* w = s->windows().find(id);
    if (!w) errors::noWindow(std::to_string(n));
    // The type is matched without regard to case; only BMP and PNG are written.
    const std::string type = platform::upper(text(*c->type, in));
    if (type != "BMP" && type != "PNG")
      throw platform::Error(errors::kArgument, "Save Window: type " + type + " is not supported.");
    // Resolution defaults to the configured dpi and must lie within 1..2400.
    const int64_t resolution = c->resolution ? whole(*c->resolution, in) : s->config().dpi;
    if (resolution < 1 || resolution > 2400)
      throw platform::Error(errors::kArgument, "Save Window: argument Resolution out of range.");
    const auto dpi = static_cast<int32_t>(resolution);
    const os::Rect r = s->windows().rect(*w);
    // Without Width or Height the window's own pixel size is used. Given sizes are paper lengths
    // in their units, converted at the chosen resolution.
    int32_t width = r.width(), height = r.height();
    if (c->width)
      width = paperToPixels(number(*c->width, in), inchesPerUnit(in, *s, c->widthUnits), dpi);
    if (c->height)
      height = paperToPixels(number(*c->height, in), inchesPerUnit(in, *s, c->heightUnits), dpi);
    // Either side is kept within 1..20000 pixels.
    width = std::clamp(width, 1, 20000);
    height = std::clamp(height, 1, 20000);

    std::string name = text(*c->file, in);
    // Backslashes become slashes, and a relative name is taken from the session's current folder.
    std::replace(name.begin(), name.end(), '\\', '/');
    fs::path path(name);
    if (path.is_relative()) path = s->currentFolder() / path;

    ensureGuiApplication();
    QImage& image = canvas(width, height);
    image.fill(Qt::white);
    {
      // The painter is scoped so it finishes painting before the image is saved.
      QPainter painter(&image);
      drawWindow(*s, *w, painter, QRectF(0, 0, width, height), dpi, 0);
    }
    const bool saved = type == "BMP" ? writeBmp(image, path)
                                     : image.save(QString::fromStdString(path.string()), "PNG");
    if (!saved) errors::cannotWrite(path.string());
  });
}

}  // namespace

void drawDocumentWindow(Session& session, const DocumentWindow& window, QPainter& painter,
                        const QRectF& target) {
  // Draws at the configured resolution and at depth 0, as Save Window does.
  drawWindow(session, window, painter, target, session.config().dpi, 0);
}

void registerSaveWindow(Session& session) {
  // The statement keeps this pointer, so the session must outlive the registered statement.
  Session* s = &session;
  session.interpreter().registry().addStatement("Save Window",
                                                [s](Parser& p) { return parseSaveWindow(p, s); });
}

}  // namespace standins::mapinfo
