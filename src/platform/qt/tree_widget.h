// TreeWidget: draws a tree view model by its own display geometry (treeview.h): rows of
// 240 twips from the model's TopRow, a node of level L with its +/- expander in the L-th
// indent and its icon (from the tree's image list) and text after it, dotted lines between
// siblings, the selection highlighted while the tree has the focus, and nodes in their own
// back and fore colours (the program marks picked nodes so). A vertical scroll bar moves
// the model's TopRow.
#pragma once

#include <QScrollBar>
#include <QWidget>

#include "platform/controls/treeview.h"
#include "platform/qt/control_host.h"

namespace platform::qt {

class TreeWidget : public QWidget, public ControlHost {
 public:
  TreeWidget(QtFormView& view, controls::TreeView& tree, QWidget* parent);

  QWidget* widget() override { return this; }
  void modelChanged(std::string_view property) override;

  // Where a displayed node's row lies in the widget; empty when it is scrolled out or hidden.
  QRect rowRect(const controls::Node& node) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // The wheel scrolls as the scroll bar does, a few rows a notch.
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void updateScrollBar();

  controls::TreeView& tree_;
  QScrollBar* vbar_;
  bool syncingBar_ = false;
};

}  // namespace platform::qt
