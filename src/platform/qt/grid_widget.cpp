// The flexible grid's widget: painting, scroll bars and Redraw.
#include "platform/qt/grid_widget.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/controls/colors.h"
#include "platform/controls/image.h"
#include "platform/qt/event_loop.h"
#include "platform/qt/form_view.h"
#include "platform/qt/pictures.h"
#include "platform/symbol_art/symbol_fonts.h"

namespace platform::qt {
namespace {

using controls::FlexGrid;

const QColor kGridLine{192, 192, 192};    // the grid's GridColor
const QColor kBackground{128, 128, 128};  // the grid's BackColorBkg, right of and below the cells
constexpr int kTextIndent = 2;            // pixels between a cell's left edge and its text
constexpr qreal kGreyedOpacity = 0.4;     // the pictures of a greyed grid

// A shown row or column and its pixel edges [from, to).
struct Band {
  // The model's row or column number, not the band's place in the list; [from, to) are pixel edges
  // where `to` is one past the last pixel.
  int32_t index;
  int from, to;
};

// Shown columns, left to right: column 0 frozen at the left, then from LeftCol on, until the
// client width is passed. Hidden columns (width 0) are not listed.
std::vector<Band> columnBands(const FlexGrid& g, int widthPixels) {
  // Edges are rounded from a running twip total, so rounding does not build up across columns; the
  // total is 64-bit so long grids cannot overflow it.
  std::vector<Band> out;
  const int32_t w0 = g.colWidth(0);
  if (w0 > 0) out.push_back({0, 0, ceilPixels(w0)});
  int64_t pos = w0;
  for (int32_t c = g.leftCol(); c < g.cols(); ++c) {
    const int32_t w = g.colWidth(c);
    const int from = ceilPixels(pos), to = ceilPixels(pos + w);
    pos += w;
    // A column that starts at or past the right edge ends the list; one that is only partly
    // visible is still listed.
    if (from >= widthPixels) break;
    // A zero-width column adds nothing to `pos`, so skipping it leaves no gap.
    if (w > 0) out.push_back({c, from, to});
  }
  return out;
}

std::vector<Band> rowBands(const FlexGrid& g, int heightPixels) {
  // The same walk as columnBands, with row 0 as the frozen header and scrolling starting at
  // TopRow.
  std::vector<Band> out;
  const int32_t h0 = g.rowHeight(0);
  if (h0 > 0) out.push_back({0, 0, ceilPixels(h0)});
  int64_t pos = h0;
  for (int32_t r = g.topRow(); r < g.rows(); ++r) {
    const int32_t h = g.rowHeight(r);
    const int from = ceilPixels(pos), to = ceilPixels(pos + h);
    pos += h;
    if (from >= heightPixels) break;
    if (h > 0) out.push_back({r, from, to});
  }
  return out;
}

// Places a picture in a cell by its CellPictureAlignment code.
void paintPicture(QPainter& painter, const QRect& inner, const QPixmap& pixmap, int16_t alignment) {
  // A missing picture or an empty cell draws nothing.
  if (pixmap.isNull() || inner.isEmpty()) return;
  painter.save();
  // The clip keeps a picture larger than the cell from spilling into its neighbours.
  painter.setClipRect(inner);
  // Code 9 stretches the picture over the whole inner rectangle.
  if (alignment == 9) {
    painter.drawPixmap(inner, pixmap);
  } else if (alignment == FlexGrid::kPictureTile) {
    painter.drawTiledPixmap(inner, pixmap);
  } else {
    // Other codes split into a column and a row of a 3×3 grid of positions; for example, code 4
    // gives 1 and 1 (centred both ways), and code 2 gives 0 and 2 (left, bottom).
    const int horizontal = alignment / 3,
              vertical = alignment % 3;  // 0 left/top ... 2 right/bottom
    const int pw = pixmap.width(), ph = pixmap.height();
    // QRect::right() is the last pixel inside the rectangle, hence the +1 for right and bottom
    // alignment. A centred picture wider than the cell starts left of it and is clipped.
    const int x = horizontal == 0   ? inner.left()
                  : horizontal == 1 ? inner.left() + (inner.width() - pw) / 2
                                    : inner.right() + 1 - pw;
    const int y = vertical == 0   ? inner.top()
                  : vertical == 1 ? inner.top() + (inner.height() - ph) / 2
                                  : inner.bottom() + 1 - ph;
    painter.drawPixmap(x, y, pixmap);
  }
  painter.restore();
}

}  // namespace

GridWidget::GridWidget(QtFormView& view, FlexGrid& grid, QWidget* parent)
    : QWidget(parent),
      ControlHost(view, grid),
      grid_(grid),
      vbar_(new QScrollBar(Qt::Vertical, this)),
      hbar_(new QScrollBar(Qt::Horizontal, this)) {
  // Every branch of paintEvent fills the whole widget, so Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  // The bars never take keyboard focus, which stays with the grid.
  vbar_->setFocusPolicy(Qt::NoFocus);
  hbar_->setFocusPolicy(Qt::NoFocus);
  // They stay hidden until updateScrollBars finds that the cells overflow.
  vbar_->hide();
  hbar_->hide();
  // The user scrolls: the model's TopRow (LeftCol) changes and raises Scroll.
  connect(vbar_, &QScrollBar::valueChanged, this, [this](int value) {
    // syncingBars_ is set while updateScrollBars moves the bars itself, so those moves are not
    // sent back to the model as scrolling.
    if (syncingBars_ || detached()) return;
    if (grid_.takesInput()) QtEventLoop::guard([&] { grid_.setTopRow(value); });
    // When the grid takes no input, or the model keeps another TopRow, this puts the bar back at
    // the model's value. The second detached() check covers model code under guard that unloaded
    // the form.
    if (!detached()) updateScrollBars();
  });
  connect(hbar_, &QScrollBar::valueChanged, this, [this](int value) {
    if (syncingBars_ || detached()) return;
    if (grid_.takesInput()) QtEventLoop::guard([&] { grid_.setLeftCol(value); });
    if (!detached()) updateScrollBars();
  });
}

void GridWidget::modelChanged(std::string_view property) {
  if (detached()) return;
  if (property == "Redraw") {
    // Redraw turned off: the grid is painted once into a pixmap at the screen's pixel ratio, and
    // paintEvent shows that snapshot until Redraw returns.
    if (!grid_.redraw()) {
      // Keep showing the grid as it is now, whatever the model does next.
      const qreal ratio = devicePixelRatioF();
      frozen_ = QPixmap(size() * ratio);
      frozen_.setDevicePixelRatio(ratio);
      QPainter painter(&frozen_);
      paintGrid(painter);
      return;
    }
    // Redraw turned on: the snapshot is dropped and the grid is repainted below.
    frozen_ = QPixmap();
  }
  // While Redraw is off, other changes neither repaint nor move the bars; they show once Redraw is
  // turned on.
  if (!grid_.redraw()) return;
  updateScrollBars();
  update();
}

void GridWidget::resizeEvent(QResizeEvent*) {
  if (!detached() && grid_.redraw()) updateScrollBars();
}

void GridWidget::wheelEvent(QWheelEvent* event) {
  // Shift, or a sideways wheel, scrolls the columns.
  const QPoint delta = event->angleDelta();
  // The column bar is used when the horizontal delta is larger or Shift is held.
  const bool sideways =
      std::abs(delta.x()) > std::abs(delta.y()) || (event->modifiers() & Qt::ShiftModifier);
  QScrollBar* bar = sideways ? hbar_ : vbar_;
  // An ignored event goes on to the parent widget.
  if (detached() || !bar->isVisible() || !grid_.takesInput()) {
    event->ignore();
    return;
  }
  // Shift with an upright wheel: the copy swaps x and y of both deltas, so (0, 120) becomes (120,
  // 0), and Shift is taken off the copy.
  if (sideways && delta.x() == 0) {
    // Shift turns the wheel's steps into sideways ones.
    QWheelEvent turned(event->position(), event->globalPosition(), event->pixelDelta().transposed(),
                       delta.transposed(), event->buttons(),
                       event->modifiers() & ~Qt::ShiftModifier, event->phase(), event->inverted());
    // The bar's valueChanged handler then carries the new value to the model.
    QCoreApplication::sendEvent(bar, &turned);
  } else {
    QCoreApplication::sendEvent(bar, event);
  }
  event->accept();
}

void GridWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (detached()) {
    painter.fillRect(rect(), kBackground);
    return;
  }
  // With Redraw off and no snapshot taken, only the background shows.
  if (!grid_.redraw()) {
    painter.fillRect(rect(), kBackground);
    if (!frozen_.isNull()) painter.drawPixmap(0, 0, frozen_);
    return;
  }
  paintGrid(painter);
}

void GridWidget::paintGrid(QPainter& painter) const {
  const int w = width(), h = height();
  // The background is filled first, so the area right of and below the last cells shows
  // BackColorBkg.
  painter.fillRect(QRect(0, 0, w, h), kBackground);
  const std::vector<Band> cols = columnBands(grid_, w), rows = rowBands(grid_, h);
  for (const Band& r : rows)
    for (const Band& c : cols)
      paintCell(painter, QRect(c.from, r.from, c.to - c.from, r.to - r.from), r.index, c.index);
  // Glyphs go over the header cells, and the focus frame is drawn last so it lies over everything.
  paintGlyphs(painter);

  // The focus frame of the current cell: a dotted rectangle that inverts what lies below.
  const QRect current = cellRect(grid_.row(), grid_.col());
  // A current cell that is scrolled out or hidden gets an empty rectangle and no frame; the size
  // test also keeps the inset rectangle non-empty.
  if (current.width() > 3 && current.height() > 3) {
    painter.save();
    // XOR inverts the pixels below, so the dotted frame shows on any back colour.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QPen pen(Qt::white);
    pen.setWidth(0);
    pen.setDashPattern({1, 1});
    painter.setPen(pen);
    painter.drawRect(current.adjusted(1, 1, -3, -3));
    painter.restore();
  }
}

void GridWidget::paintCell(QPainter& painter, const QRect& rect, int32_t row, int32_t col) const {
  const FlexGrid::Cell& cell = grid_.cell(row, col);
  // The header row and the frozen name column are drawn in the fixed style.
  const bool fixed = row < FlexGrid::kFixedRows || col == 0;
  // A grid that takes no input is drawn greyed: its cells in the grid's own back colour (the
  // program greys it through that colour), whatever colour a cell has, and its text and
  // pictures dimmed.
  const bool greyed = !grid_.enabled();
  // Order of choice: a greyed ordinary cell takes the grid's colour, then the cell's own colour (0
  // counts as none), then button face for fixed cells, then the grid's colour.
  const QColor back = greyed && !fixed ? modelColor(grid_.backColor())
                      : cell.backColor ? modelColor(cell.backColor)
                      : fixed          ? modelColor(controls::kSysButtonFace)
                                       : modelColor(grid_.backColor());
  // Greyed text is shadow-coloured in fixed cells too.
  const QColor fore = greyed           ? kButtonShadow
                      : cell.foreColor ? modelColor(cell.foreColor)
                      : fixed          ? modelColor(controls::kSysWindowText)
                                       : modelColor(grid_.foreColor());
  painter.fillRect(rect, back);
  const int x0 = rect.left(), y0 = rect.top(), x1 = rect.right(), y1 = rect.bottom();
  QRect inner;
  // A fixed cell draws all four of its edges and insets its content by one pixel on every side.
  if (fixed) {
    // Raised: light top and left edges, shadowed right and bottom edges.
    painter.setPen(kButtonHighlight);
    painter.drawLine(x0, y0, x1 - 1, y0);
    painter.drawLine(x0, y0, x0, y1 - 1);
    painter.setPen(kButtonShadow);
    painter.drawLine(x1, y0, x1, y1);
    painter.drawLine(x0, y1, x1, y1);
    inner = rect.adjusted(1, 1, -1, -1);
  } else {
    painter.setPen(kGridLine);
    painter.drawLine(x1, y0, x1, y1);
    painter.drawLine(x0, y1, x1, y1);
    inner = rect.adjusted(0, 0, -1, -1);
  }
  // Only pictures are dimmed through opacity; greyed text gets its dimming from `fore`, so the
  // opacity is reset first.
  painter.setOpacity(greyed ? kGreyedOpacity : 1.0);
  paintPicture(painter, inner, toPixmap(cell.picture), cell.pictureAlignment);
  painter.setOpacity(1.0);
  if (cell.text.empty() || inner.width() <= kTextIndent) return;
  painter.save();
  painter.setClipRect(inner);
  const QFont font = modelFont(cell.fontName, cell.fontSize, cell.fontBold);
  // Symbol fonts are drawn by the symbol_art helper at the font's pixel size; the restore before
  // returning drops the clip.
  if (symbol_art::isSymbolFont(cell.fontName)) {
    symbol_art::drawSymbolText(painter, QRectF(inner.adjusted(kTextIndent, 0, 0, 0)),
                               cell.fontName, QString::fromStdString(cell.text),
                               font.pixelSize(), fore, Qt::AlignLeft | Qt::AlignVCenter);
    painter.restore();
    return;
  }
  painter.setFont(font);
  painter.setPen(fore);
  painter.drawText(inner.adjusted(kTextIndent, 0, 0, 0),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QString::fromStdString(cell.text));
  painter.restore();
}

void GridWidget::paintGlyphs(QPainter& painter) const {
  // Without a form view there are no header glyphs to draw.
  QtFormView* v = view();
  if (!v) return;
  for (const QtFormView::HeaderGlyph& glyph : v->headerGlyphs(grid_)) {
    // Row 0's cell in the glyph's column; it is empty when that column is scrolled out or hidden.
    const QRect header = cellRect(0, glyph.column);
    const QPixmap pixmap = toPixmap(glyph.image->picture());
    if (header.isEmpty() || pixmap.isNull()) continue;
    const QRect inner = header.adjusted(1, 1, -1, -1);
    painter.save();
    painter.setClipRect(inner);
    painter.drawPixmap(inner.right() + 1 - pixmap.width(),
                       inner.top() + (inner.height() - pixmap.height()) / 2, pixmap);
    painter.restore();
  }
}

QRect GridWidget::cellRect(int32_t row, int32_t col) const {
  // Indexes outside the grid give an empty rectangle, as do cells that are not in the shown bands.
  if (row < 0 || row >= grid_.rows() || col < 0 || col >= grid_.cols()) return {};
  for (const Band& r : rowBands(grid_, height())) {
    if (r.index != row) continue;
    for (const Band& c : columnBands(grid_, width()))
      if (c.index == col) return QRect(c.from, r.from, c.to - c.from, r.to - r.from);
  }
  return {};
}

int32_t GridWidget::lastTopRow(int availableTwips) const {
  // Counting up from the last row, this finds the smallest top row whose rows to the end still
  // fit. For example, with 10 rows of 300 twips and 1000 twips free, rows 9, 8 and 7 fit (900),
  // row 6 would make 1200, so the answer is 7. With one row or fewer the answer is 1.
  int32_t last = std::max(1, grid_.rows() - 1);
  int64_t sum = 0;
  for (int32_t r = grid_.rows() - 1; r >= 1; --r) {
    sum += grid_.rowHeight(r);
    if (sum > availableTwips) break;
    last = r;
  }
  return last;
}

int32_t GridWidget::lastLeftCol(int availableTwips) const {
  int32_t last = std::max(1, grid_.cols() - 1);
  int64_t sum = 0;
  for (int32_t c = grid_.cols() - 1; c >= 1; --c) {
    sum += grid_.colWidth(c);
    if (sum > availableTwips) break;
    last = c;
  }
  return last;
}

void GridWidget::updateScrollBars() {
  const int w = width(), h = height();
  int64_t rowsTwips = 0, colsTwips = 0;
  for (int32_t r = 0; r < grid_.rows(); ++r) rowsTwips += grid_.rowHeight(r);
  for (int32_t c = 0; c < grid_.cols(); ++c) colsTwips += grid_.colWidth(c);
  const int64_t rowsPixels = ceilPixels(rowsTwips), colsPixels = ceilPixels(colsTwips);
  // Each bar narrows the room of the other: the vertical bar is decided first, then the horizontal
  // one in the width it leaves, then the vertical one again if a horizontal bar appeared.
  bool needV = rowsPixels > h;
  const bool needH = colsPixels > w - (needV ? kScrollBarPixels : 0);
  if (needH && !needV) needV = rowsPixels > h - kScrollBarPixels;
  const int clientW = w - (needV ? kScrollBarPixels : 0);
  const int clientH = h - (needH ? kScrollBarPixels : 0);

  // The setRange and setValue calls below move the bars without reaching the model.
  syncingBars_ = true;
  vbar_->setVisible(needV);
  hbar_->setVisible(needH);
  if (needV) {
    vbar_->setGeometry(clientW, 0, kScrollBarPixels, clientH);
    // The rows that scroll share the client height, in twips, less the frozen header row.
    const int32_t last = lastTopRow(clientH * 15 - grid_.rowHeight(0));
    // The top end is at least the current TopRow, so a model scrolled past the last full page is
    // not clamped by setValue.
    vbar_->setRange(1, std::max(last, grid_.topRow()));
    // The page step is the number of rows shown on the last page (rows − last; 3 in the example
    // above), or 1 when everything fits.
    vbar_->setPageStep(std::max(1, last > 1 ? grid_.rows() - last : 1));
    vbar_->setValue(grid_.topRow());
  }
  if (needH) {
    hbar_->setGeometry(0, clientH, clientW, kScrollBarPixels);
    // The same for columns, less the frozen column 0.
    const int32_t last = lastLeftCol(clientW * 15 - grid_.colWidth(0));
    hbar_->setRange(1, std::max(last, grid_.leftCol()));
    hbar_->setPageStep(std::max(1, last > 1 ? grid_.cols() - last : 1));
    hbar_->setValue(grid_.leftCol());
  }
  syncingBars_ = false;
}

}  // namespace platform::qt
