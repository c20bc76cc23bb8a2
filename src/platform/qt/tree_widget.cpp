// The tree view's widget: painting and the scroll bar.
#include "platform/qt/tree_widget.h"

#include <QCoreApplication>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <vector>

#include "platform/controls/colors.h"
#include "platform/controls/imagelist.h"
#include "platform/qt/event_loop.h"
#include "platform/qt/pictures.h"

namespace platform::qt {
namespace {

using controls::Node;
using controls::TreeView;

// At 15 twips a pixel, a 240-twip row is 16 px.
constexpr int kRow = TreeView::kRowTwips / 15;        // 16 px
constexpr int kIndent = TreeView::kIndentTwips / 15;  // 19 px
constexpr int kIcon = 16;
constexpr int kScrollBarPixels = 16;
const QColor kLines{128, 128, 128};

// The tree's font (the classic 8-point face).
QFont treeFont() {
  return modelFont("Arial", 8);
}

// x and y each step by one only while they are below their end, so this draws horizontal or
// vertical lines towards larger coordinates. A point is drawn only where x+y is even, so dots line
// up across adjoining lines. For example, (5,0) to (5,3) draws (5,1) and (5,3).
void dottedLine(QPainter& p, int x0, int y0, int x1, int y1) {
  for (int x = x0, y = y0;; x += (x1 > x0), y += (y1 > y0)) {
    if (((x + y) & 1) == 0) p.drawPoint(x, y);
    if (x >= x1 && y >= y1) break;
  }
}

}  // namespace

TreeWidget::TreeWidget(QtFormView& view, TreeView& tree, QWidget* parent)
    : QWidget(parent),
      ControlHost(view, tree),
      tree_(tree),
      vbar_(new QScrollBar(Qt::Vertical, this)) {
  // paintEvent fills the whole rectangle white first, so Qt need not clear behind it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  // The bar never takes focus, so keys stay with the tree.
  vbar_->setFocusPolicy(Qt::NoFocus);
  vbar_->hide();
  connect(vbar_, &QScrollBar::valueChanged, this, [this](int value) {
    // syncingBar_ drops the value changes that updateScrollBar makes itself, so showing the
    // model's TopRow never writes it back.
    if (syncingBar_ || detached()) return;
    if (tree_.takesInput()) QtEventLoop::guard([&] { tree_.setTopRow(value); });
    // The bar is refreshed from the model either way, so when the tree refuses input the bar snaps
    // back to the model's TopRow.
    if (!detached()) updateScrollBar();
  });
}

void TreeWidget::modelChanged(std::string_view) {
  if (detached()) return;
  updateScrollBar();
  update();
}

void TreeWidget::resizeEvent(QResizeEvent*) {
  if (!detached()) updateScrollBar();
}

void TreeWidget::wheelEvent(QWheelEvent* event) {
  // An ignored event goes on to the parent widget.
  if (detached() || !vbar_->isVisible() || !tree_.takesInput()) {
    event->ignore();
    return;
  }
  // The scroll bar steps its value, and its valueChanged handler above moves TopRow.
  QCoreApplication::sendEvent(vbar_, event);
  event->accept();
}

void TreeWidget::focusInEvent(QFocusEvent*) {
  // Repaint, since the selection is highlighted only while the tree has focus.
  update();
}
void TreeWidget::focusOutEvent(QFocusEvent*) {
  update();
}

void TreeWidget::updateScrollBar() {
  const auto rows = static_cast<int>(tree_.displayedNodes().size());
  // fit is at least 1 even when the widget is shorter than a row. A 100-px widget fits 6 rows.
  const int fit = std::max(1, height() / kRow);
  syncingBar_ = true;
  // The bar also shows while scrolled down, so a tree that shrank can still scroll back to the
  // top.
  const bool need = rows > fit || tree_.topRow() > 0;
  vbar_->setVisible(need);
  if (need) {
    vbar_->setGeometry(width() - kScrollBarPixels, 0, kScrollBarPixels, height());
    // The maximum never falls below TopRow, so setValue is not clamped. For example, 20 rows with
    // 6 fitting gives the range 0 to 14.
    vbar_->setRange(0, std::max(rows - fit, tree_.topRow()));
    vbar_->setPageStep(fit);
    vbar_->setValue(tree_.topRow());
  }
  syncingBar_ = false;
}

QRect TreeWidget::rowRect(const Node& node) const {
  const std::vector<Node*> shown = tree_.displayedNodes();
  const auto it = std::find(shown.begin(), shown.end(), &node);
  if (it == shown.end()) return {};
  // The row counts from TopRow; rows above it or past the bottom edge give an empty rect.
  const int row = static_cast<int>(it - shown.begin()) - tree_.topRow();
  if (row < 0 || row * kRow >= height()) return {};
  return {0, row * kRow, width(), kRow};
}

void TreeWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  if (detached()) return;
  painter.setFont(treeFont());
  const QFontMetrics metrics(painter.font());
  const std::vector<Node*> shown = tree_.displayedNodes();
  const bool focused = hasFocus();
  const bool enabled = isEnabled();
  const controls::ImageList* images = tree_.imageList();

  // Painting starts at TopRow and stops at the first row below the widget.
  for (size_t i = static_cast<size_t>(tree_.topRow()); i < shown.size(); ++i) {
    const int y = static_cast<int>(i - static_cast<size_t>(tree_.topRow())) * kRow;
    if (y >= height()) break;
    const Node& node = *shown[i];
    const int level = node.level();
    const int cy = y + kRow / 2;
    // cx is the middle of the node's own indent column: 9 px for level 0.
    const int cx = level * kIndent + kIndent / 2;

    // Lines: through the ancestors' columns where their siblings continue, and this node's own.
    painter.setPen(kLines);
    // k follows each ancestor's column outwards. An ancestor with a later sibling gets a
    // full-height line through this row.
    int k = level - 1;
    for (const Node* a = node.parent(); a; a = a->parent(), --k)
      if (a->next())
        dottedLine(painter, k * kIndent + kIndent / 2, y, k * kIndent + kIndent / 2, y + kRow - 1);
    const bool first = !node.parent() && &node == node.firstSibling();
    // The very first root's line starts at the row's middle, and a last sibling's line ends there.
    dottedLine(painter, cx, first ? cy : y, cx, node.next() ? y + kRow - 1 : cy);
    // The horizontal stub reaches to where the icon or text column begins.
    dottedLine(painter, cx, cy, (level + 1) * kIndent - 1, cy);

    // The expander of a node with children.
    if (node.children() > 0) {
      // An 8×8 box at the node's centre. The horizontal stroke is always drawn, and the vertical
      // one only when collapsed, which makes a plus.
      const QRect box(cx - 4, cy - 4, 8, 8);
      painter.fillRect(box, Qt::white);
      painter.setPen(kButtonShadow);
      painter.drawRect(box);
      painter.setPen(Qt::black);
      painter.drawLine(cx - 2, cy, cx + 2, cy);
      if (!node.expanded()) painter.drawLine(cx, cy - 2, cx, cy + 2);
    }

    // The icon, when the node names one of the image list's pictures.
    int x = (level + 1) * kIndent;
    if (images && !node.image().empty() && images->listImages().contains(node.image())) {
      const QPixmap icon = toPixmap(images->listImages().item(Variant(node.image())).picture);
      if (!icon.isNull()) painter.drawPixmap(x, y + (kRow - icon.height()) / 2, icon);
      // The icon slot is kept even when the picture converts to a null pixmap.
      x += kIcon + 1;
    }

    // The text on its own back colour; the selection is highlighted while the tree has focus.
    const QString text = QString::fromStdString(node.text());
    // The text box is the text's advance plus 4 px, centred within it.
    const QRect textRect(x, y, metrics.horizontalAdvance(text) + 4, kRow);
    QColor back = modelColor(node.backColor()), fore = modelColor(node.foreColor());
    if (node.selected() && focused) {
      back = modelColor(controls::kSysHighlight);
      fore = modelColor(controls::kSysHighlightText);
    }
    // A disabled tree draws every text in the shadow colour, the selected one too.
    if (!enabled) fore = kButtonShadow;
    // A white back is not filled, as the widget is white already.
    if (back != Qt::white) painter.fillRect(textRect, back);
    painter.setPen(fore);
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, text);
    if (node.selected() && focused) {
      QPen pen(Qt::white);
      pen.setDashPattern({1, 1});
      painter.save();
      // The dotted focus rectangle is XORed onto the highlight; save and restore put the normal
      // composition back for the next row.
      painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      painter.setPen(pen);
      painter.drawRect(textRect.adjusted(0, 0, -1, -1));
      painter.restore();
    }
  }
}

}  // namespace platform::qt
