// Drawing a map into an image: layers from the bottom up (features with their own styles or
// the layer's, node, direction and centroid marks, raster images), then labels over all
// layers, the selection highlight, and the title.
#include <ogr_geometry.h>
#include <ogr_spatialref.h>

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "standins/mapx/map.h"
#include "standins/mapx/map_geometry.h"
#include "standins/mapx/painter.h"

namespace standins::mapx {

namespace px = platform::mapx;

namespace {

// Canvas pins one image size to the map, so every display-to-pixel conversion in a single render
// uses the same width and height that MapObject::toPixel scales by.
struct Canvas {
  const MapObject& map;
  int width, height;
  QPointF at(double x, double y) const { return map.toPixel(x, y, width, height); }
};

// Areas, lines and points of a geometry in pixels; rings and lines also as vertex lists for
// node and direction marks.
struct Shapes {
  QPainterPath areas;
  QPainterPath lines;
  std::vector<QPointF> points;
  // runs and runIsLine are parallel vectors, with one flag for each run: true for a line string
  // and false for a polygon ring. drawMarks indexes both with the same r.
  std::vector<std::vector<QPointF>> runs;  // rings and lines
  std::vector<bool> runIsLine;
};

// Vertices keep their order, because direction marks depend on it. A curve with no points gives an
// empty run.
std::vector<QPointF> runOf(const OGRSimpleCurve& c, const Canvas& canvas) {
  std::vector<QPointF> run;
  for (int i = 0; i < c.getNumPoints(); ++i) run.push_back(canvas.at(c.getX(i), c.getY(i)));
  return run;
}

// An empty run adds nothing, so the path never gets a lone moveTo. Polygon rings are closed and
// line strings are left open.
void addRun(QPainterPath& path, const std::vector<QPointF>& run, bool close) {
  if (run.empty()) return;
  path.moveTo(run.front());
  for (size_t i = 1; i < run.size(); ++i) path.lineTo(run[i]);
  if (close) path.closeSubpath();
}

// A null or empty geometry adds nothing. Collections recurse into their parts, so a multipolygon's
// rings all land in one areas path.
void collect(const OGRGeometry* g, const Canvas& canvas, Shapes& out) {
  if (!g || g->IsEmpty()) return;
  switch (wkbFlatten(g->getGeometryType())) {
    case wkbPoint: {
      const auto* p = g->toPoint();
      out.points.push_back(canvas.at(p->getX(), p->getY()));
      break;
    }
    case wkbLineString: {
      auto run = runOf(*g->toLineString(), canvas);
      addRun(out.lines, run, false);
      out.runs.push_back(std::move(run));
      out.runIsLine.push_back(true);
      break;
    }
    case wkbPolygon: {
      // Outer rings and holes go into the same path. The odd-even fill in drawFeatures then leaves
      // the holes unpainted.
      for (const OGRLinearRing* ring : *g->toPolygon()) {
        auto run = runOf(*ring, canvas);
        addRun(out.areas, run, true);
        out.runs.push_back(std::move(run));
        out.runIsLine.push_back(false);
      }
      break;
    }
    case wkbMultiPoint:
    case wkbMultiLineString:
    case wkbMultiPolygon:
    case wkbGeometryCollection:
      for (const OGRGeometry* part : *g->toGeometryCollection()) collect(part, canvas, out);
      break;
    default: {
      // Curved types are drawn through their linear approximation. The recursion runs only when
      // the type actually changed; otherwise a type that linearises to itself would land in this
      // default case again forever.
      std::unique_ptr<OGRGeometry> linear(g->getLinearGeometry());
      if (linear && wkbFlatten(linear->getGeometryType()) != wkbFlatten(g->getGeometryType()))
        collect(linear.get(), canvas, out);
      break;
    }
  }
}

// When the layer's zoom limit is off, every zoom passes. Otherwise both bounds are inclusive: with
// min 10 and max 50, a zoom of 50 passes and 50.1 fails.
bool zoomPasses(bool on, double min, double max, double zoom) {
  return !on || (min <= zoom && zoom <= max);
}

// The thematic fill of a value between the layer's smallest and largest: pale yellow to
// dark red.
Color thematicColor(double t) {
  // t is clamped to 0..1 and each channel falls linearly. At t=0 the colour is (255,240,170), at
  // t=1 it is (160,20,20), and at t=0.5 it is (207,130,95). Red sits in the low byte and blue in
  // bits 16-23.
  t = std::clamp(t, 0.0, 1.0);
  const int r = static_cast<int>(255 - 95 * t), g = static_cast<int>(240 - 220 * t),
            b = static_cast<int>(170 - 150 * t);
  return static_cast<Color>(b << 16 | g << 8 | r);
}

// Returns -1 when the table has no numeric column. A thematic layer then draws with plain styles.
int firstNumericColumn(const LayerObject& layer) {
  const auto& columns = layer.table()->columns();
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i].type == px::kFieldTypeNumber) return static_cast<int>(i);
  return -1;
}

// Node marks are 3 px squares on every vertex of rings and lines. Direction marks go only on
// lines: one chevron per segment at its midpoint, with 5 px arms at ±2.6 rad from the segment's
// angle, so the tip points from a toward b.
void drawMarks(QPainter& painter, const Shapes& shapes, const LayerObject& layer) {
  const QColor mark(0, 0, 0);
  if (layer.showNodes())
    for (const auto& run : shapes.runs)
      for (const QPointF& p : run) painter.fillRect(QRectF(p.x() - 1.5, p.y() - 1.5, 3, 3), mark);
  if (layer.showLineDirection())
    for (size_t r = 0; r < shapes.runs.size(); ++r) {
      if (!shapes.runIsLine[r]) continue;
      const auto& run = shapes.runs[r];
      for (size_t i = 1; i < run.size(); ++i) {
        const QPointF a = run[i - 1], b = run[i], mid = (a + b) / 2;
        const double angle = std::atan2(b.y() - a.y(), b.x() - a.x());
        QPainterPath head;
        head.moveTo(mid + QPointF(std::cos(angle + 2.6) * 5, std::sin(angle + 2.6) * 5));
        head.lineTo(mid);
        head.lineTo(mid + QPointF(std::cos(angle - 2.6) * 5, std::sin(angle - 2.6) * 5));
        painter.strokePath(head, QPen(mark, 1));
      }
    }
}

void drawFeatures(QPainter& painter, const Canvas& canvas, const LayerObject& layer,
                  const Projector& project) {
  // The layer's own style is read once and reused for every feature when overrideStyle applies.
  const StyleValues layerStyle = layer.ownStyle()->values();
  // A grid or seamless layer keeps its display members but draws by visibility and zoom only.
  const bool display = !layer.isImageLayer();
  const bool thematic = layer.type() == px::kLayerTypeThematic;
  const int column = thematic ? firstNumericColumn(layer) : -1;
  double low = 0, high = 0;
  // Only numeric values set the range, and the first one seeds both low and high. Non-numeric rows
  // are skipped here and drawn with their normal style.
  if (column >= 0) {
    bool first = true;
    for (const auto& f : layer.drawn()->rows()) {
      const platform::Variant& v = f->values()[column];
      if (!v.isNumeric()) continue;
      low = first ? v.toDouble() : std::min(low, v.toDouble());
      high = first ? v.toDouble() : std::max(high, v.toDouble());
      first = false;
    }
  }
  for (const auto& f : layer.drawn()->rows()) {
    // keep lives for the whole loop body, because g, which is also used for the centroid, comes
    // from the projector together with it.
    GeometryPtr keep;
    const OGRGeometry* g = project(f->geometry(), keep);
    Shapes shapes;
    collect(g, canvas, shapes);
    // overrideStyle is honoured only on display layers. Grid and seamless layers always use each
    // feature's own style.
    StyleValues s = display && layer.overrideStyle() ? layerStyle : f->styleValues();
    // For a thematic feature, the solid thematic fill replaces the region pattern and colour. For
    // example, with low 10 and high 30, a value of 20 gives t=0.5. When all values are equal, t is
    // 0 and every feature gets the palest colour.
    if (column >= 0 && f->values()[column].isNumeric()) {
      s.regionPattern = px::kBrushSolid;
      s.regionColor =
          thematicColor(high > low ? (f->values()[column].toDouble() - low) / (high - low) : 0);
    }
    if (!shapes.areas.isEmpty()) {
      shapes.areas.setFillRule(Qt::OddEvenFill);
      drawRegion(painter, shapes.areas, s);
    }
    if (!shapes.lines.isEmpty()) drawLine(painter, shapes.lines, s);
    for (const QPointF& p : shapes.points) {
      // A text feature's point is the bottom-left corner of its text. Other points get the style's
      // symbol.
      if (f->type() == px::kFeatureTypeText)
        drawText(painter, p, f->text(), s, Qt::AlignLeft | Qt::AlignBottom);
      else
        drawSymbol(painter, p, s);
    }
    // Image layers stop after their fill and strokes, with no node, direction or centroid marks.
    if (!display) continue;
    drawMarks(painter, shapes, layer);
    // The centroid cross, 6 px wide, is only for region features. It is skipped when the geometry
    // is missing or OGR cannot compute a centroid.
    if (layer.showCentroids() && f->type() == px::kFeatureTypeRegion && g) {
      OGRPoint c;
      if (g->Centroid(&c) == OGRERR_NONE) {
        const QPointF p = canvas.at(c.getX(), c.getY());
        painter.setPen(QPen(Qt::black, 1));
        painter.drawLine(p + QPointF(-3, 0), p + QPointF(3, 0));
        painter.drawLine(p + QPointF(0, -3), p + QPointF(0, 3));
      }
    }
  }
}

void drawRaster(QPainter& painter, const Canvas& canvas, const RasterImage& raster,
                const Projector& project) {
  // The top-left corner (xMin, yMax) and the bottom-right corner (xMax, yMin) are projected
  // separately. If either projection fails, the raster is not drawn at all. Otherwise the image is
  // stretched over the rectangle between the two corners.
  double x0 = raster.xMin, y0 = raster.yMax, x1 = raster.xMax, y1 = raster.yMin;
  if (!project.point(x0, y0) || !project.point(x1, y1)) return;
  painter.drawImage(QRectF(canvas.at(x0, y0), canvas.at(x1, y1)), raster.image);
}

// Where a label goes for its position code: Qt alignment of the text box about the anchor,
// and the direction of the offset.
struct Placement {
  // dx and dy are unit directions that get multiplied by the label offset. Pixel y grows downward,
  // so dy -1 shifts the label up.
  int alignment;
  double dx, dy;
};

// Each case aligns the text box on the side away from the anchor. For example, AboveLeft aligns
// the box's right-bottom to a point shifted up and left. Unknown codes centre the box on the
// anchor with no shift.
Placement placement(int32_t position) {
  switch (position) {
    case px::kLabelAboveLeft:
      return {Qt::AlignRight | Qt::AlignBottom, -1, -1};
    case px::kLabelCenterAbove:
      return {Qt::AlignHCenter | Qt::AlignBottom, 0, -1};
    case px::kLabelAboveRight:
      return {Qt::AlignLeft | Qt::AlignBottom, 1, -1};
    case px::kLabelCenterLeft:
      return {Qt::AlignRight | Qt::AlignVCenter, -1, 0};
    case px::kLabelCenterRight:
      return {Qt::AlignLeft | Qt::AlignVCenter, 1, 0};
    case px::kLabelBelowLeft:
      return {Qt::AlignRight | Qt::AlignTop, -1, 1};
    case px::kLabelCenterBelow:
      return {Qt::AlignHCenter | Qt::AlignTop, 0, 1};
    case px::kLabelBelowRight:
      return {Qt::AlignLeft | Qt::AlignTop, 1, 1};
    default:
      return {Qt::AlignCenter, 0, 0};
  }
}

// The column a layer's labels read, or -1 when it has none to read.
int labelColumn(const LayerObject& layer, const MapObject& map) {
  // The labels' own field wins. Otherwise the name comes from field item(1) of the first dataset
  // bound to the layer. The name must also match a column of the layer's table, or the result is
  // -1.
  const auto labels = layer.ownLabels();
  std::string name;
  if (const auto field = labels->ownField()) {
    name = field->name();
  } else {
    const auto bound = map.ownDatasets()->boundTo(&layer);
    if (bound.empty() || bound.front()->ownFields()->count() == 0) return -1;
    name = bound.front()->ownFields()->item(1)->name();
  }
  const auto& columns = layer.table()->columns();
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i].name == name) return static_cast<int>(i);
  return -1;
}

// One LabelState is shared by all layers in a render. Duplicate and overlap checks therefore work
// across layers, and labels placed earlier keep their space.
struct LabelState {
  std::vector<QRectF> taken;
  std::set<std::string> shown;
};

void drawLabels(QPainter& painter, const Canvas& canvas, const LayerObject& layer,
                const Projector& project, LabelState& state) {
  const auto labels = layer.ownLabels();
  const double zoom = canvas.map.zoom();
  if (layer.isImageLayer() || !layer.autoLabel() || !labels->visible()) return;
  if (!zoomPasses(labels->labelZoom(), labels->labelZoomMin(), labels->labelZoomMax(), zoom))
    return;
  const int column = labelColumn(layer, canvas.map);
  if (column < 0) return;
  const StyleValues style = labels->ownStyle()->values();
  const Placement place = placement(labels->position());
  // The label offset is stored in points, and kPixelsPerPoint converts it to pixels.
  const double offset = labels->offset() * kPixelsPerPoint;
  int32_t drawn = 0;
  for (const auto& f : layer.drawn()->rows()) {
    // labelMax counts only labels actually drawn. Labels skipped as empty, duplicate or
    // overlapping do not use up the quota.
    if (drawn >= labels->labelMax()) break;
    const platform::Variant& value = f->values()[column];
    if (value.isEmpty()) continue;
    const std::string text = value.toString();
    if (text.empty()) continue;
    GeometryPtr keep;
    const OGRGeometry* g = project(f->geometry(), keep);
    double ax = 0, ay = 0;
    if (!labelAnchor(g, ax, ay)) continue;
    const QPointF anchor = canvas.at(ax, ay);
    const QPointF at = anchor + QPointF(place.dx * offset, place.dy * offset);
    const QRectF box = textBox(at, text, style, place.alignment);
    // A skipped label reserves no box and records no text, so a later feature can still take that
    // place.
    if (!labels->duplicate() && state.shown.contains(text)) continue;
    if (!labels->overlap() && std::any_of(state.taken.begin(), state.taken.end(),
                                          [&](const QRectF& r) { return r.intersects(box); }))
      continue;
    // A leader line is drawn only when the label is actually moved away from its anchor. The arrow
    // type adds a 3 px square at the anchor.
    if (labels->lineType() != px::kLabelLineNone && offset > 0) {
      painter.setPen(QPen(qColor(style.textFontColor), 1));
      painter.drawLine(anchor, at);
      if (labels->lineType() == px::kLabelLineArrow)
        painter.fillRect(QRectF(anchor.x() - 1.5, anchor.y() - 1.5, 3, 3),
                         qColor(style.textFontColor));
    }
    drawText(painter, at, text, style, place.alignment);
    state.taken.push_back(box);
    state.shown.insert(text);
    ++drawn;
  }
}

}  // namespace

// scale is in pixels per display unit and depends on width alone, so the view's height shows
// height/scale units. For example, with width 400 and a view width of 100, the scale is 4, and a
// point 10 units right of the centre lands at x=240. Pixel y is flipped against display y.
QPointF MapObject::toPixel(double x, double y, int width, int height) const {
  const double scale = width / viewWidth();
  return QPointF(width / 2.0 + (x - centerX_) * scale, height / 2.0 - (y - centerY_) * scale);
}

// This inverts toPixel at the widget's own pixel size, so it matches render() without arguments,
// not a render at another size.
void MapObject::toWorld(double px, double py, double& x, double& y) const {
  const double scale = pixelWidth() / viewWidth();
  x = centerX_ + (px - pixelWidth() / 2.0) / scale;
  y = centerY_ - (py - pixelHeight() / 2.0) / scale;
}

QImage MapObject::render(int width, int height) const {
  ensureGui();
  // Each dimension is at least 1, so a zero or negative size still gives a usable image.
  QImage image(std::max(1, width), std::max(1, height), QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const Canvas canvas{*this, image.width(), image.height()};
  const auto& list = layers_->list();
  const auto shown = [&](const LayerObject& l) {
    return l.visible() && zoomPasses(l.zoomLayer(), l.zoomMin(), l.zoomMax(), zoom_);
  };
  // Layers are drawn from the back of the list forward, so the first layer ends up on top. Each
  // layer's raster goes under its features.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const LayerObject& layer = **it;
    if (!shown(layer)) continue;
    const Projector project(layer.srs(), displaySrs_);
    if (layer.raster()) drawRaster(painter, canvas, *layer.raster(), project);
    drawFeatures(painter, canvas, layer, project);
  }
  // Labels of upper layers are placed first.
  LabelState labels;
  // Labels loop front to back, and each uses a fresh projector from the layer's coordinate system
  // to the display one.
  for (const auto& layer : list)
    if (shown(*layer))
      drawLabels(painter, canvas, *layer, Projector(layer->srs(), displaySrs_), labels);
  for (const Selected& s : selection_) {
    const auto layer = s.layer.lock();
    const auto feature = s.feature.lock();
    // Selected entries whose layer or feature has been released are skipped.
    if (!layer || !feature) continue;
    GeometryPtr keep;
    Shapes shapes;
    collect(Projector(layer->srs(), displaySrs_)(feature->geometry(), keep), canvas, shapes);
    // The highlight is outline only: areas and lines are stroked, and points get an unfilled 12 px
    // square.
    const QPen highlight(QColor(0, 160, 255), 2);
    painter.strokePath(shapes.areas, highlight);
    painter.strokePath(shapes.lines, highlight);
    for (const QPointF& p : shapes.points) {
      painter.setPen(highlight);
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(QRectF(p.x() - 6, p.y() - 6, 12, 12));
    }
  }
  // The title is drawn last, in bold 12, centred 4 px below the top edge, so it covers anything
  // under it.
  if (title_->visible() && !title_->caption().empty()) {
    StyleValues s;
    s.textFont.size = 12;
    s.textFont.bold = true;
    s.textFont.weight = px::kFontWeightBold;
    drawText(painter, QPointF(image.width() / 2.0, 4), title_->caption(), s,
             Qt::AlignHCenter | Qt::AlignTop);
  }
  return image;
}

}  // namespace standins::mapx
