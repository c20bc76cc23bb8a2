// The sizing border of the windows the display draws itself (a form's window, a window record's
// window): which edges a point lies on, and the mouse cursor that offers to drag them.
#pragma once

#include <QPoint>
#include <QSize>
#include <QWidget>

namespace platform::qt {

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
