// GridWidget: draws a flexible grid model as the classic grid does. Grey raised fixed cells
// (the header row and the frozen name column), data cells in the grid's back colour with thin
// grey lines, 16-px default rows, cell text, pictures by their alignment codes, colours and
// fonts, a dotted focus frame on the current cell, TopRow/LeftCol scrolling with scroll bars,
// and the group glyphs of the header. While the model's Redraw is False it shows what it
// showed last. Cell edges follow the model's twip geometry exactly (see ceilPixels), so a
// pixel under the pointer and the model's hit test name the same cell.
#pragma once

#include <QPixmap>
#include <QScrollBar>
#include <QWidget>

#include "platform/controls/flexgrid.h"
#include "platform/qt/control_host.h"

namespace platform::qt {

class GridWidget : public QWidget, public ControlHost {
 public:
  GridWidget(QtFormView& view, controls::FlexGrid& grid, QWidget* parent);

  QWidget* widget() override { return this; }
  void modelChanged(std::string_view property) override;

  controls::FlexGrid& grid() const { return grid_; }
  // A cell's rectangle in the widget as it is drawn now; empty when it is not shown.
  QRect cellRect(int32_t row, int32_t col) const;

  static constexpr int kScrollBarPixels = 16;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // The wheel scrolls as the scroll bar does, a few rows a notch.
  void wheelEvent(QWheelEvent* event) override;

 private:
  void paintGrid(QPainter& painter) const;
  void paintCell(QPainter& painter, const QRect& rect, int32_t row, int32_t col) const;
  void paintGlyphs(QPainter& painter) const;
  void updateScrollBars();
  // The largest TopRow (LeftCol) that still fills the client area, at least 1.
  int32_t lastTopRow(int availableTwips) const;
  int32_t lastLeftCol(int availableTwips) const;

  controls::FlexGrid& grid_;
  QScrollBar* vbar_;
  QScrollBar* hbar_;
  QPixmap frozen_;  // what the grid showed when Redraw went False
  bool syncingBars_ = false;
};

}  // namespace platform::qt
