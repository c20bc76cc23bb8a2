// The Qt display of a layer form: the window at the model's place with its border and caption
// metrics and in its z-order band, the flexible grid drawn from its model (colours, system
// colours, hidden columns, pictures by alignment, fore colour, Redraw, scrolling, header
// glyphs), real mouse and key events on the grid turned into the model's events in the
// toolkit's order, a drag from the grid to the tree, popups, the wheel and the context-menu
// keys, and the tooltip following the model.
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <filesystem>

#include "display_fixture.h"
#include "platform/controls/colors.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/image.h"
#include "platform/controls/treeview.h"
#include "platform/qt/grid_widget.h"
#include "platform/qt/screenshot.h"

namespace platform::qt::testing_support {
namespace {

using namespace platform::controls;

// Where things lie in the window, in pixels: the dialog border is 4 px and the caption bar
// 19 px, and the grid sits at (120, 120) twips in the client area.
const QPoint kFormClient{4, 23};
const QPoint kGridAt = kFormClient + QPoint(8, 8);
// Default cells are 64 x 16 px: column c spans x 64c .. 64c + 63, row r spans y 16r .. 16r + 15.
QPoint cellPoint(int row, int col, QPoint inside = {30, 8}) {
  return QPoint(64 * col, 16 * row) + inside;
}

FormDesign layerForm() {
  FormDesign d;
  d.name = "ztLayerControl";
  d.caption = "Tessaly 2.33";
  d.border = BorderStyle::FixedDialog;
  d.left = 1500, d.top = 1500, d.width = 9000, d.height = 6000;
  d.controls.push_back(
      ControlDesign{Kind::FlexGrid, "LyrGrid", -1, "", 120, 120, 6000, 2400}.with("Rows", 6).with(
          "Cols", 5));
  d.controls.push_back({Kind::TreeView, "TV1", -1, "", 120, 2700, 2295, 1800});
  d.controls.push_back({Kind::ImageList, "ImageList1"});
  d.controls.push_back(ControlDesign{Kind::Image, "CollapseColsPic", 1, "", 2040, -735, 0, 0}
                           .withToolTip("Double click the column header to collapse columns")
                           .hidden());
  d.menus.push_back({"popup",
                     "Popup",
                     false,
                     true,
                     false,
                     {{"First", "First"},
                      {"Second", "Second", true},
                      {"Sep", "-"},
                      {"Hidden", "Hidden", false, true, false},
                      {"Off", "Off", false, false, true},
                      {"Sub", "Sub", false, true, true, {{"Deep", "Deep"}}}}});
  return d;
}

class GridDisplayTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    form_ = &makeForm(layerForm());
    form_->load();
    form_->show();
    grid_ = &form_->control<FlexGrid>("LyrGrid");
    gridWidget_ = dynamic_cast<GridWidget*>(widgetOf(*grid_));
    ASSERT_NE(gridWidget_, nullptr);
  }
  QColor pixel(QPoint inWindow) const { return grabForm(*form_).pixelColor(inWindow); }
  QColor gridPixel(QPoint inGrid) const { return pixel(kGridAt + inGrid); }

  Form* form_ = nullptr;
  FlexGrid* grid_ = nullptr;
  GridWidget* gridWidget_ = nullptr;
};

TEST_F(GridDisplayTest, WindowTakesTheModelsPlaceAndFrameMetrics) {
  QWidget* window = windowOf(*form_);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->geometry(), QRect(100, 100, 600, 400));
  EXPECT_EQ(gridWidget_->mapTo(window, QPoint(0, 0)), kGridAt);
  EXPECT_EQ(gridWidget_->size(), QSize(400, 160));
  EXPECT_NE(pixel({6, 10}), QColor(212, 208, 200));   // the caption bar
  EXPECT_EQ(pixel({1, 200}), QColor(255, 255, 255));  // the border's white line

  form_->move(3000, 1500, 6000, 4500);
  EXPECT_EQ(window->geometry(), QRect(200, 100, 400, 300));
}

TEST_F(GridDisplayTest, TopMostBandKeepsTheWindowOnTopWhileShown) {
  QWidget* window = windowOf(*form_);
  auto& wm = os::windowManager();
  const uint32_t keepPlace = os::SWP_NOMOVE | os::SWP_NOSIZE;
  for (const bool topMost : {true, false}) {
    SCOPED_TRACE(topMost);
    wm.SetWindowPos(form_->windowHandle(), topMost ? os::HWND_TOPMOST : os::HWND_NOTOPMOST, 0, 0, 0,
                    0, keepPlace);
    EXPECT_EQ(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint), topMost);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->geometry(), QRect(100, 100, 600, 400));
  }
}

TEST_F(GridDisplayTest, CellsShowFixedStyleBackColoursAndGridLines) {
  grid_->setRow(2);
  grid_->setCol(1);
  grid_->setCellBackColor(0xFFFFC0);  // light cyan, BGR
  grid_->setRow(1);
  grid_->setCol(4);
  grid_->setCellBackColor(kSysHighlight);
  grid_->setRow(3);  // the focus frame away from the cells looked at
  grid_->setCol(3);

  EXPECT_EQ(gridPixel(cellPoint(0, 1)), QColor(212, 208, 200));  // header: button face
  EXPECT_EQ(gridPixel(cellPoint(2, 0)), QColor(212, 208, 200));  // frozen name column
  EXPECT_EQ(gridPixel(cellPoint(1, 1)), QColor(255, 255, 255));  // data: window colour
  EXPECT_EQ(gridPixel(cellPoint(2, 1)), QColor(192, 255, 255));
  EXPECT_EQ(gridPixel(cellPoint(1, 4)), QColor(10, 36, 106));
  EXPECT_EQ(gridPixel(cellPoint(1, 1, {63, 8})), QColor(192, 192, 192));  // a thin grid line
  EXPECT_EQ(gridPixel({400 - 5, 16 * 6 + 20}), QColor(128, 128, 128));    // below the last row
}

TEST_F(GridDisplayTest, HiddenColumnTakesNoWidth) {
  grid_->setRow(1);
  grid_->setCol(3);
  grid_->setCellBackColor(0x0000FF);  // red
  grid_->setRow(4);
  grid_->setCol(4);
  EXPECT_EQ(gridPixel(cellPoint(1, 3)), QColor(255, 0, 0));
  EXPECT_EQ(gridPixel(cellPoint(1, 2)), QColor(255, 255, 255));

  grid_->setColWidth(2, 0);
  // Column 3 moves into column 2's place; the mouse finds it there too.
  EXPECT_EQ(gridPixel(cellPoint(1, 2)), QColor(255, 0, 0));
  EXPECT_EQ(gridWidget_->cellRect(1, 3), QRect(128, 16, 64, 16));
  EXPECT_TRUE(gridWidget_->cellRect(1, 2).isEmpty());
  clickAt(gridWidget_, cellPoint(1, 2));
  EXPECT_EQ(grid_->col(), 3);
}

TEST_F(GridDisplayTest, EachPixelShowsTheCellTheModelHitsThere) {
  // Picture columns are 290 twips (19 1/3 px) wide: edges fall inside pixels.
  grid_->setColWidth(1, 290);
  grid_->setColWidth(2, 290);
  grid_->setRow(1);
  grid_->setCol(1);
  grid_->setCellBackColor(0x0000FF);  // red
  grid_->setCol(2);
  grid_->setCellBackColor(0xFF0000);  // blue
  grid_->setRow(3);
  grid_->setCol(0);
  const QImage image = grabForm(*form_);
  for (int x : {64, 82, 83, 84, 101, 102, 103}) {
    const int32_t col = grid_->colAt(x * 15);
    const QColor expected = col == 1 ? QColor(255, 0, 0) : col == 2 ? QColor(0, 0, 255) : Qt::white;
    const QColor shown = image.pixelColor(kGridAt + QPoint(x, 20));
    // The cell's right edge carries its grid line.
    if (shown != QColor(192, 192, 192)) {
      EXPECT_EQ(shown, expected) << "x " << x;
    }
    clickAt(gridWidget_, {x, 20});
    EXPECT_EQ(grid_->col(), col) << "x " << x;
  }
}

TEST_F(GridDisplayTest, PictureSitsByItsAlignmentAndTextTakesTheForeColour) {
  grid_->setForeColor(0xFF0000);  // blue
  grid_->setRow(3);
  grid_->setCol(1);
  grid_->setCellPicture(solidPicture(10, 10, 0xFF00FF00));
  grid_->setCellPictureAlignment(7);  // right, centred
  grid_->setTextMatrix(1, 1, "WWWW");
  grid_->setRow(5);

  // Cell (3, 1) spans x 64..127 (line at 127) and y 48..63 (line at 63).
  EXPECT_EQ(gridPixel({122, 55}), QColor(0, 255, 0));
  EXPECT_EQ(gridPixel({70, 55}), QColor(255, 255, 255));
  const QImage image = grabForm(*form_);
  bool blueText = false;
  for (int x = 64; x < 100; ++x)
    for (int y = 16; y < 31; ++y) {
      const QColor c = image.pixelColor(kGridAt + QPoint(x, y));
      blueText = blueText || (c.blue() > 150 && c.red() < 100 && c.green() < 100);
    }
  EXPECT_TRUE(blueText);
}

TEST_F(GridDisplayTest, RedrawFalseKeepsShowingTheGridUntilTrue) {
  grid_->setRow(2);
  grid_->setCol(1);
  grid_->setCellBackColor(0xFFFFC0);
  grid_->setRow(4);
  EXPECT_EQ(gridPixel(cellPoint(2, 1)), QColor(192, 255, 255));

  grid_->setRedraw(false);
  grid_->setRow(2);
  grid_->setCellBackColor(0x0000FF);
  grid_->setRow(4);
  EXPECT_EQ(gridPixel(cellPoint(2, 1)), QColor(192, 255, 255));

  grid_->setRedraw(true);
  EXPECT_EQ(gridPixel(cellPoint(2, 1)), QColor(255, 0, 0));
}

TEST_F(GridDisplayTest, ScrollBarMovesTopRowAndTheDrawing) {
  record(*form_, "LyrGrid_Scroll");
  grid_->setRows(30);
  grid_->setTextMatrix(5, 1, "five");
  QScrollBar* bar = nullptr;
  for (QScrollBar* b : gridWidget_->findChildren<QScrollBar*>())
    if (b->orientation() == Qt::Vertical) bar = b;
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->value(), 1);

  bar->setValue(5);  // as the user drags the thumb
  EXPECT_EQ(grid_->topRow(), 5);
  EXPECT_EQ(events, (Events{"LyrGrid_Scroll"}));
  EXPECT_EQ(gridWidget_->cellRect(5, 1), QRect(64, 16, 64, 16));
  EXPECT_TRUE(gridWidget_->cellRect(4, 1).isEmpty());

  grid_->setTopRow(2);  // by code
  EXPECT_EQ(bar->value(), 2);
}

TEST_F(GridDisplayTest, GroupGlyphAboveTheGridIsDrawnInItsHeaderCell) {
  auto& glyph = form_->control<Image>("CollapseColsPic", 1);
  glyph.setPicture(solidPicture(19, 19, 0xFFFF00FF));
  glyph.setVisible(true);
  // Its centre lies over column 2 (x 128..191): the glyph ends at the header cell's right.
  EXPECT_EQ(gridPixel({180, 8}), QColor(255, 0, 255));
  EXPECT_EQ(gridPixel({150, 8}), QColor(212, 208, 200));
  EXPECT_FALSE(widgetOf(glyph)->isVisible());

  glyph.setVisible(false);
  EXPECT_EQ(gridPixel({180, 8}), QColor(212, 208, 200));
}

// The program puts its glyphs a little above the grid, their lower part over the header row:
// the centre above the grid's top edge makes the glyph; below it, the image is an image.
TEST_F(GridDisplayTest, GlyphOverlappingTheHeaderIsAGlyphWhileItsCentreIsAboveTheGrid) {
  auto& glyph = form_->control<Image>("CollapseColsPic", 1);
  glyph.setPicture(solidPicture(19, 19, 0xFFFF00FF));
  glyph.setVisible(true);
  struct Case {
    int32_t top;  // twips; the grid's top edge is at 120 and the glyph 285 high
    bool glyph;
  };
  for (const Case& c : {Case{120 - 245, true}, Case{120 - 143, true}, Case{120 - 142, false},
                        Case{120 + 30, false}}) {
    SCOPED_TRACE(c.top);
    glyph.setTop(c.top);
    EXPECT_EQ(widgetOf(glyph)->isVisible(), !c.glyph);
    EXPECT_EQ(gridPixel({180, 8}) == QColor(255, 0, 255), c.glyph);
  }
}

TEST_F(GridDisplayTest, LeftClickOnCellSelectsItWithEventsInToolkitOrder) {
  for (const char* h : {"LyrGrid_SelChange", "LyrGrid_MouseDown", "LyrGrid_MouseUp",
                        "LyrGrid_Click", "LyrGrid_DblClick"})
    record(*form_, h);
  clickAt(gridWidget_, {74, 37});  // cell (2, 1); twips (1110, 555)
  EXPECT_EQ(grid_->row(), 2);
  EXPECT_EQ(grid_->col(), 1);
  EXPECT_EQ(events, (Events{"LyrGrid_SelChange", "LyrGrid_MouseDown 1 0 1110 555",
                            "LyrGrid_MouseUp 1 0 1110 555", "LyrGrid_Click"}));

  events.clear();
  clickAt(gridWidget_, {75, 37});  // the second press of a double click
  EXPECT_EQ(events, (Events{"LyrGrid_DblClick", "LyrGrid_MouseUp 1 0 1125 555"}));
}

TEST_F(GridDisplayTest, ShiftPressAndSweepExtendTheBlock) {
  clickAt(gridWidget_, cellPoint(1, 1));
  sendMouse(gridWidget_, QEvent::MouseButtonPress, cellPoint(2, 1), Qt::LeftButton, Qt::LeftButton,
            Qt::ShiftModifier);
  sendMouse(gridWidget_, QEvent::MouseMove, cellPoint(4, 3), Qt::NoButton, Qt::LeftButton,
            Qt::ShiftModifier);
  sendMouse(gridWidget_, QEvent::MouseButtonRelease, cellPoint(4, 3), Qt::LeftButton, Qt::NoButton,
            Qt::ShiftModifier);
  EXPECT_EQ((std::vector<int32_t>{grid_->row(), grid_->col(), grid_->rowSel(), grid_->colSel()}),
            (std::vector<int32_t>{1, 1, 4, 3}));
}

TEST_F(GridDisplayTest, KeysTypeCharactersAndMoveTheCurrentCell) {
  record(*form_, "LyrGrid_KeyPress");
  grid_->setRow(2);
  grid_->setCol(1);
  // "!" shares its code with PageUp: a real keyboard tells them apart.
  sendKey(gridWidget_, Qt::Key_Exclam, "!", Qt::ShiftModifier);
  sendKey(gridWidget_, Qt::Key_Return, "\r");
  EXPECT_EQ(events, (Events{"LyrGrid_KeyPress 33", "LyrGrid_KeyPress 13"}));
  EXPECT_EQ(grid_->row(), 2);

  sendKey(gridWidget_, Qt::Key_Down, "");
  EXPECT_EQ(grid_->row(), 3);
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(GridDisplayTest, DragFromGridDropsOnTreeWithTheDragPointer) {
  record(*form_, "TV1_DragOver");
  record(*form_, "TV1_DragDrop");
  form_->on("LyrGrid_MouseDown", [this] { grid_->drag(kDragBegin); });
  QWidget* tree = widgetOf(form_->control<TreeView>("TV1"));
  const QPoint overTree = gridWidget_->mapFromGlobal(tree->mapToGlobal(QPoint(30, 20)));

  sendMouse(gridWidget_, QEvent::MouseButtonPress, cellPoint(2, 0), Qt::LeftButton, Qt::LeftButton);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::DragMoveCursor);
  sendMouse(gridWidget_, QEvent::MouseMove, overTree, Qt::NoButton, Qt::LeftButton);
  sendMouse(gridWidget_, QEvent::MouseButtonRelease, overTree, Qt::LeftButton, Qt::NoButton);

  EXPECT_EQ(events,
            (Events{"TV1_DragOver 450 300 2 from LyrGrid", "TV1_DragDrop 450 300 from LyrGrid"}));
  EXPECT_EQ(input::dragSource(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(GridDisplayTest, RightPressPopupRunsTheChosenItemBeforePopupMenuReturns) {
  form_->on("LyrGrid_MouseDown", [this](EventArgs& a) {
    if (a[0].toInteger() != kRightButton) return;
    form_->popupMenu(*form_->findItem("popup"));
    events.push_back("after popup");
  });
  record(*form_, "First_Click");
  record(*form_, "Second_Click");
  record(*form_, "LyrGrid_MouseUp");
  QStringList shown;
  bool secondChecked = false, offEnabled = true;
  QTimer::singleShot(0, [&] {
    QMenu* menu = display().popups().openMenu();
    ASSERT_NE(menu, nullptr);
    QAction* second = nullptr;
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) continue;
      shown << a->text();
      if (a->text() == "Second") second = a, secondChecked = a->isChecked();
      if (a->text() == "Off") offEnabled = a->isEnabled();
    }
    ASSERT_NE(second, nullptr);
    menu->setActiveAction(second);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(menu, &enter);
  });
  grid_->setRow(1);
  sendMouse(gridWidget_, QEvent::MouseButtonPress, cellPoint(3, 2), Qt::RightButton,
            Qt::RightButton);

  EXPECT_EQ(shown, (QStringList{"First", "Second", "Off", "Sub"}));
  EXPECT_TRUE(secondChecked);
  EXPECT_FALSE(offEnabled);
  EXPECT_EQ(events, (Events{"Second_Click", "after popup"}));
  EXPECT_EQ(grid_->row(), 1);  // a right press selects nothing
  // The popup took the release: the grid holds no press.
  EXPECT_EQ(input::captured(), nullptr);
}

TEST_F(GridDisplayTest, OpenToolTipFollowsTheModelsText) {
  grid_->setToolTipText("Visible");
  EXPECT_EQ(gridWidget_->toolTip(), "Visible");
  const QPoint at = cellPoint(0, 1);
  QHelpEvent help(QEvent::ToolTip, at, gridWidget_->mapToGlobal(at));
  QApplication::sendEvent(gridWidget_, &help);
  ASSERT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), "Visible");

  grid_->setToolTipText("Move Roads to before ...");
  EXPECT_EQ(QToolTip::text(), "Move Roads to before ...");
  QToolTip::hideText();
}

TEST_F(GridDisplayTest, ScreenshotsAreWrittenAsPngFiles) {
  const std::filesystem::path folder =
      std::filesystem::path(testing::TempDir()) / "tessaly_qt_shots";
  std::filesystem::create_directories(folder);
  grid_->setTextMatrix(0, 0, "Layer");
  grid_->setTextMatrix(1, 0, "Roads");
  ASSERT_TRUE(saveScreenshot(*form_, folder / "grid.png"));
  EXPECT_EQ(QImage(QString::fromStdString((folder / "grid.png").string())).size(), QSize(600, 400));

  FormDesign other;
  other.name = "Other";
  other.left = 15000, other.top = 1500, other.width = 1500, other.height = 1500;
  Form& second = makeForm(other);
  second.show();
  ASSERT_TRUE(saveScreenshot(folder / "all.png"));
  // From the first window's left to the second's right edge.
  EXPECT_EQ(QImage(QString::fromStdString((folder / "all.png").string())).size(), QSize(1000, 400));
}

// The wheel over the grid and the tree scrolls them as their scroll bars do, a few rows a
// notch, and the grid raises Scroll (a table grid loads its rows there).
TEST_F(GridDisplayTest, WheelScrollsTheGridAndTheTree) {
  record(*form_, "LyrGrid_Scroll");
  grid_->setRows(30);
  const auto wheel = [](QWidget* widget, int notches) {
    const QPointF at(20, 20);
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
  };
  wheel(gridWidget_, 1);
  EXPECT_EQ(grid_->topRow(), 1 + QApplication::wheelScrollLines());
  EXPECT_EQ(events, (Events{"LyrGrid_Scroll"}));
  wheel(gridWidget_, -1);
  EXPECT_EQ(grid_->topRow(), 1);

  auto& tree = form_->control<TreeView>("TV1");
  for (int i = 0; i < 20; ++i) tree.nodes().add({}, kTvwNext, "n" + std::to_string(i), "Node");
  wheel(widgetOf(tree), 1);
  EXPECT_EQ(tree.topRow(), QApplication::wheelScrollLines());
}

// Shift+F10 and the Menu key act as a right click on the grid's current cell and on the tree's
// selected node, which open their context menus; F10 alone does not.
TEST_F(GridDisplayTest, MenuKeysRightClickTheCurrentCellAndTheSelectedNode) {
  record(*form_, "LyrGrid_MouseDown");
  grid_->setRow(2);
  grid_->setCol(1);
  sendKey(gridWidget_, Qt::Key_F10, "");
  EXPECT_EQ(events, Events{});
  sendKey(gridWidget_, Qt::Key_F10, "", Qt::ShiftModifier);
  sendKey(gridWidget_, Qt::Key_Menu, "");
  // Column 1 spans 960-1920 twips, row 2 480-720.
  EXPECT_EQ(events, (Events{"LyrGrid_MouseDown 2 0 1440 600", "LyrGrid_MouseDown 2 0 1440 600"}));
  EXPECT_EQ(grid_->row(), 2);

  events.clear();
  for (const char* h : {"TV1_MouseUp", "TV1_Click"}) record(*form_, h);
  auto& tree = form_->control<TreeView>("TV1");
  Node& root = tree.nodes().add({}, kTvwNext, "root", "Map 1");
  Node& roads = tree.nodes().add(Variant("root"), kTvwChild, "a", "Roads");
  root.setExpanded(true);
  roads.setSelected(true);
  sendKey(widgetOf(tree), Qt::Key_Menu, "");
  EXPECT_EQ(events, (Events{"TV1_MouseUp 2 0 712 360", "TV1_Click"}));
  EXPECT_EQ(tree.selectedItem(), &roads);
}

}  // namespace
}  // namespace platform::qt::testing_support
