// The border of the windows the display draws itself (a form's window, a window record's
// window): its raised look, which edges a point lies on, and the cursor that offers to drag them.
#pragma once

#include <QPainter>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include "platform/qt/pictures.h"

namespace platform::qt {

// A raised window border of `size`: a light then a white line above and left, a dark then a
// grey line below and right.
inline void drawRaisedBorder(QPainter& p, const QSize& size) {
  const int w = size.width(), h = size.height();
  p.setPen(kButtonFace);
  p.drawLine(0, 0, w - 1, 0);
  p.drawLine(0, 0, 0, h - 1);
  p.setPen(kButtonDarkShadow);
  p.drawLine(0, h - 1, w - 1, h - 1);
  p.drawLine(w - 1, 0, w - 1, h - 1);
  p.setPen(kButtonHighlight);
  p.drawLine(1, 1, w - 3, 1);
  p.drawLine(1, 1, 1, h - 3);
  p.setPen(kButtonShadow);
  p.drawLine(1, h - 2, w - 2, h - 2);
  p.drawLine(w - 2, 1, w - 2, h - 2);
}

// The edges of a window of `size` within `border` pixels of `p`; none when border <= 0.
inline Qt::Edges frameEdgesAt(const QSize& size, int border, const QPoint& p) {
  Qt::Edges edges;
  if (border <= 0) return edges;
  if (p.x() < border) edges |= Qt::LeftEdge;
  if (p.x() >= size.width() - border) edges |= Qt::RightEdge;
  if (p.y() < border) edges |= Qt::TopEdge;
  if (p.y() >= size.height() - border) edges |= Qt::BottomEdge;
  return edges;
}

// The sizing cursor for those edges, or the widget's own cursor when there are none.
inline void showSizingCursor(QWidget& widget, Qt::Edges edges) {
  const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
  const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
  if (horizontal && vertical)
    widget.setCursor(
        (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
            ? Qt::SizeFDiagCursor
            : Qt::SizeBDiagCursor);
  else if (horizontal)
    widget.setCursor(Qt::SizeHorCursor);
  else if (vertical)
    widget.setCursor(Qt::SizeVerCursor);
  else
    widget.unsetCursor();
}

}  // namespace platform::qt
