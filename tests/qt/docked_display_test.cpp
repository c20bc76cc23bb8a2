// The docked layer window on screen, loaded by the program beside the simulated MapInfo on the
// sample map: the layer grid shows the layers' names, the visible ticks and the style samples
// as cell pictures, and greys the cells that do not apply; the window sits along the bottom of
// MapInfo's main window, whose map follows the layers' settings; a press on another map in
// MapInfo's window brings it to the front, and the refresh attaches the grid to it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "core/codes.h"
#include "core/state.h"
#include "display_fixture.h"
#include "grid/cells.h"
#include "grid/services.h"
#include "host/services.h"
#include "platform/app.h"
#include "platform/automation/factory.h"
#include "platform/controls/colors.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/headless_loop.h"
#include "platform/controls/input.h"
#include "platform/controls/text_box.h"
#include "platform/controls/treeview.h"
#include "platform/mbtext.h"
#include "platform/os/dialogs.h"
#include "platform/os/window_manager.h"
#include "platform/qt/display.h"
#include "platform/qt/event_loop.h"
#include "platform/qt/grid_widget.h"
#include "platform/qt/pictures.h"
#include "platform/qt/record_window.h"
#include "platform/qt/tree_widget.h"
#include "platform/qt/screenshot.h"
#include "server/registration.h"
#include "standins/companion/companion.h"
#include "standins/mapinfo/application.h"
#include "standins/mapinfo/frame_draw.h"
#include "standins/mapinfo/session.h"
#include "standins/mapinfo/transcript.h"
#include "standins/mapinfo/windows.h"
#include "support/sample_map.h"
#include "windows/services.h"

namespace tessaly::testing {
namespace {

namespace fs = std::filesystem;
namespace os = platform::os;
namespace qt = platform::qt;

// The longest a test waits for a state the program reaches by its own work (a timer's layout,
// a reload, the picker shown): generous for a busy machine; a state never reached still ends in
// a failure that names it.
constexpr int kStateWaitMs = 120'000;
// How long after the person's act elsewhere an editor still open counts as left open (then
// closed by Esc so that the test ends): the act ends it at once on an idle machine.
constexpr int kEditorEndWaitMs = 30'000;
using platform::controls::FlexGrid;
using platform::controls::Form;

constexpr QRgb kArandel = 16768458;  // the brush of one of States' regions
// The sample map's rows: the cosmetic layer, then States, Roads and Cities.
constexpr int32_t kCosmeticRow = 1, kStatesRow = 2, kRoadsRow = 3, kCitiesRow = 4;

class DockedDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tessaly-qt-docked-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    savedPath_ = platform::App::path();
    platform::App::setPath(folder_);
    platform::App::setBuild(platform::Build::Tessaly);
    platform::headlessLoop().reset();
    platform::controls::input::reset();
    os::windowManager().reset();
    os::scriptedDialogs().reset();
    os::scriptedDialogs().setDefaultAnswer(os::DialogKind::MessageBox, "ok");
    platform::resetObjectTables();
    resetState();
    registerServerClasses();
    setLayerWindowSources({}, {});
    display_ = std::make_unique<qt::QtDisplay>();
  }

  void TearDown() override {
    if (ztLayerDocked().loaded()) ztLayerDocked().unload();
    resetState();
    frame_.reset();
    session_.reset();
    display_.reset();
    platform::resetObjectTables();
    os::scriptedDialogs().reset();
    platform::controls::input::reset();
    platform::headlessLoop().reset();
    os::windowManager().reset();
    platform::App::setPath(savedPath_);
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  // MapInfo with the companion, the sample tables mapped, and its main window on screen.
  void startMapInfo() {
    auto config = standins::companion::defaultConfig();
    config.programFolder = folder_;
    config.startFolder = folder_;
    config.tempRoot = folder_;
    session_ = std::make_unique<standins::mapinfo::Session>(std::move(config));
    openSampleTables(*session_, folder_);
    namespace mi = standins::mapinfo;
    frame_ = std::make_unique<qt::RecordWindow>(
        session_->frameHandle(),
        qt::WindowChrome{mi::kFrameBorder, mi::kCaptionHeight, mi::kStatusBarHeight},
        [this](QPainter& p, QSize size) { mi::drawFrameClient(*session_, p, size); });
    // As the program's frame has them: MapInfo's own user actions.
    frame_->setUserActions({[this](const os::Rect& r) { session_->userMoveFrame(r); },
                            [this](os::WindowState s) { session_->userSetFrameState(s); },
                            [this](QPoint at) { mi::userPressClient(*session_, at); }});
  }

  // Runs the program's docked window; `look` runs once it is shown modally with its grid
  // filled, after which the window is closed.
  void whileShown(const std::function<void()>& look) {
    bool looked = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      Form& form = ztLayerDocked();
      if (looked || !form.loaded() || !form.isModal() || !state.gGridReady) return;
      // Qt draws (and runs this poll) in the middle of the program's calls into MapInfo: the
      // look waits, as a person's input does, until the program waits for the user.
      if (qt::QtEventLoop::drawingDuringWork()) return;
      looked = true;
      qt::QtEventLoop::guard([&] {
        look();
        form.hide();
      });
    });
    poll.start();
    standins::companion::find(*session_)->startProgram();
    EXPECT_TRUE(looked) << "the docked window was never shown";
  }

  // Whether the docked window lies along the bottom edge of MapInfo's main window.
  bool alongTheBottom() {
    const QRect f = frame_->geometry(), d = qt::windowOf(window())->geometry();
    return d.left() == f.left() && d.right() == f.right() && d.bottom() == f.bottom();
  }
  // The program lays its window out from its timer: it lies there once the timer has run.
  void expectAlongTheBottomSoon() {
    const bool along = QTest::qWaitFor([&] { return alongTheBottom(); }, kStateWaitMs);
    const QRect d = qt::windowOf(window())->geometry();
    EXPECT_TRUE(along) << "the docked window stayed at " << d.x() << ", " << d.y()
                                  << " " << d.width() << " x " << d.height();
  }

  // What became of the person's edit in editWhileOpen.
  struct EditOutcome {
    bool editorOpen = false;  // the click opened the cell editor
    bool endedByTheAct = true;  // the act ended it (else Esc did, well after the act)
  };
  // The person clicks Cities' zoom max cell; once its editor shows, types `typed` into it and
  // does `act` elsewhere. An editor still open well after that is closed by Esc, so that the
  // test ends. `after` runs once the click is over.
  EditOutcome editWhileOpen(const char* typed, const std::function<void()>& act,
                            const std::function<void()>& after) {
    EditOutcome outcome;
    FlexGrid& g = grid();
    const int16_t col = getcolnum("zoom max");
    if (g.colWidth(col) == 0) g.setColWidth(col, 900);
    g.setLeftCol(col);
    const QRect cell = gridWidget().cellRect(kCitiesRow, col);
    EXPECT_FALSE(cell.isEmpty());
    if (cell.isEmpty()) return outcome;
    QElapsedTimer sinceActed;
    QTimer person;
    person.setInterval(20);
    QObject::connect(&person, &QTimer::timeout, [&] {
      if (qt::QtEventLoop::drawingDuringWork()) return;
      if (!outcome.editorOpen) {
        if (!EditCell().loaded() || !EditCell().visible()) return;
        outcome.editorOpen = true;
        auto& box = EditCell().control<platform::controls::TextBox>("ecell");
        qt::QtEventLoop::guard([&] { box.setText(typed); });
        act();
        sinceActed.start();
      } else if (sinceActed.isValid() && sinceActed.elapsed() >= kEditorEndWaitMs) {
        sinceActed.invalidate();
        person.stop();
        if (!EditCell().loaded() || !EditCell().visible()) return;
        outcome.endedByTheAct = false;
        auto& box = EditCell().control<platform::controls::TextBox>("ecell");
        auto* edit = qobject_cast<QLineEdit*>(qt::widgetOf(box));
        if (edit) platform::qt::testing_support::sendKey(edit, Qt::Key_Escape, "\x1b");
      }
    });
    person.start();
    platform::qt::testing_support::clickAt(&gridWidget(), cell.center());
    after();
    person.stop();
    return outcome;
  }

  Form& window() { return ztLayerDocked(); }
  FlexGrid& grid() { return window().control<FlexGrid>("LyrGrid"); }
  qt::GridWidget& gridWidget() {
    auto* w = dynamic_cast<qt::GridWidget*>(qt::widgetOf(grid()));
    if (!w) throw std::logic_error("the grid has no widget");
    return *w;
  }
  platform::controls::TreeView& tree() {
    return window().control<platform::controls::TreeView>("TV1");
  }
  qt::TreeWidget& treeWidget() {
    auto* w = dynamic_cast<qt::TreeWidget*>(qt::widgetOf(tree()));
    if (!w) throw std::logic_error("the tree has no widget");
    return *w;
  }
  // The node of the open table `text` under "Tables", expanded into sight; null when none.
  platform::controls::Node* tableNode(const std::string& text) {
    platform::controls::Node& tables = tree().nodes().item(platform::Variant(std::string("Tables")));
    tables.setExpanded(true);
    for (platform::controls::Node* node : tables.childNodes())
      if (node->text() == text) return node;
    return nullptr;
  }

  std::unique_ptr<qt::RecordWindow> frame_;
  std::unique_ptr<standins::mapinfo::Session> session_;

 private:
  fs::path folder_;
  fs::path savedPath_;
  std::unique_ptr<qt::QtDisplay> display_;
};

// Whether the picture is drawn pixel for pixel somewhere inside the rectangle: every opaque
// pixel of it, at one place where it fits.
bool showsPicture(const QImage& shown, const QRect& area, const platform::Picture& picture) {
  const QImage image = qt::toImage(picture);
  if (image.isNull() || image.width() > area.width() || image.height() > area.height())
    return false;
  for (int dy = 0; dy + image.height() <= area.height(); ++dy)
    for (int dx = 0; dx + image.width() <= area.width(); ++dx) {
      bool same = true;
      for (int y = 0; same && y < image.height(); ++y)
        for (int x = 0; same && x < image.width(); ++x) {
          const QRgb p = image.pixel(x, y);
          if (qAlpha(p) == 255)
            same = (shown.pixel(area.left() + dx + x, area.top() + dy + y) & 0xFFFFFF) ==
                   (p & 0xFFFFFF);
        }
      if (same) return true;
    }
  return false;
}

// Pixels dark enough to be text.
bool hasText(const QImage& shown, const QRect& area) {
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (shown.pixelColor(x, y).lightness() < 80) return true;
  return false;
}

int countColour(const QImage& image, QRgb rgb) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == rgb) ++n;
  return n;
}


TEST_F(DockedDisplayTest, LayerGridShowsNamesTicksStyleSamplesAndGreyedCells) {
  startMapInfo();
  whileShown([&] {
    FlexGrid& g = grid();
    qt::GridWidget& w = gridWidget();
    const QImage shown = w.grab().toImage();
    const QColor grey = qt::modelColor(kCellGrey);

    // Every cell on screen shows its picture and its grey as the model has them.
    for (int32_t r = 1; r < g.rows(); ++r)
      for (int32_t c = 0; c < g.cols(); ++c) {
        const QRect rect = w.cellRect(r, c);
        if (rect.isEmpty() || (r == g.row() && c == g.col())) continue;  // the focus frame
        const FlexGrid::Cell& cell = g.cell(r, c);
        if (cell.picture && cell.picture->width <= rect.width() &&
            cell.picture->height <= rect.height()) {
          EXPECT_TRUE(showsPicture(shown, rect, cell.picture)) << "picture of " << r << ", " << c;
        }
        if (cell.backColor == kCellGrey) {
          EXPECT_EQ(shown.pixelColor(rect.topLeft()), grey) << "grey of " << r << ", " << c;
        }
      }

    for (int32_t r : {kStatesRow, kRoadsRow, kCitiesRow})
      EXPECT_TRUE(hasText(shown, w.cellRect(r, 0))) << g.textMatrix(r, 0);
    EXPECT_EQ(g.textMatrix(kStatesRow, 0), "States");

    // The ticks of the visible column: the layers' alike, the cosmetic layer's greyed.
    const int32_t visible = getcolnum("visible");
    const platform::Picture tick = g.cell(kStatesRow, visible).picture;
    ASSERT_TRUE(tick);
    EXPECT_TRUE(showsPicture(shown, w.cellRect(kRoadsRow, visible), tick));
    EXPECT_FALSE(showsPicture(shown, w.cellRect(kCosmeticRow, visible), tick));
    // One style sample a kind of layer: the region, the line and the symbol differ.
    const int32_t style = getcolnum("style");
    const platform::Picture region = g.cell(kStatesRow, style).picture;
    ASSERT_TRUE(region);
    EXPECT_TRUE(showsPicture(shown, w.cellRect(kStatesRow, style), region));
    EXPECT_FALSE(showsPicture(shown, w.cellRect(kRoadsRow, style), region));
    EXPECT_FALSE(showsPicture(shown, w.cellRect(kCitiesRow, style), region));
    // The cosmetic layer has no group: its cell is greyed, the layers' are not.
    const int32_t group = getcolnum("group");
    EXPECT_EQ(shown.pixelColor(w.cellRect(kCosmeticRow, group).topLeft()), grey);
    EXPECT_NE(shown.pixelColor(w.cellRect(kStatesRow, group).topLeft()), grey);
  });
}

TEST_F(DockedDisplayTest, ClickOnAVisibleTickTakesTheLayerOffTheMapOnScreen) {
  startMapInfo();
  whileShown([&] {
    EXPECT_GT(countColour(frame_->grab().toImage(), kArandel), 1000);
    qt::GridWidget& w = gridWidget();
    const int32_t visible = getcolnum("visible");
    const platform::Picture tick = grid().cell(kStatesRow, visible).picture;
    platform::qt::testing_support::clickAt(&w, w.cellRect(kStatesRow, visible).center());
    platform::eventLoop().doEvents();
    EXPECT_EQ(countColour(frame_->grab().toImage(), kArandel), 0);
    EXPECT_FALSE(showsPicture(w.grab().toImage(), w.cellRect(kStatesRow, visible), tick));
  });
}

TEST_F(DockedDisplayTest, PressOnAnotherMapFrontsItAndTheRefreshAttachesTheGridToIt) {
  startMapInfo();
  standins::mapinfo::Windows& windows = session_->windows();
  const int32_t first = windows.frontId();
  session_->doStatements("Set Window " + std::to_string(first) +
                         " Position (0, 0) Width 3 Height 2");
  session_->doStatements("Map From Roads");
  const int32_t second = windows.frontId();
  ASSERT_NE(second, first);
  session_->doStatements("Set Window " + std::to_string(second) +
                         " Position (4, 0) Width 3 Height 2");
  session_->doStatements("Set Window " + std::to_string(first) + " Front");
  whileShown([&] {
    ASSERT_EQ(state.gMapWin, first);
    const QPoint client = frame_->clientRect().topLeft();
    const QRect secondPlace = standins::mapinfo::documentPlace(*session_, *windows.find(second))
                                  .contents.translated(client);
    ASSERT_FALSE(secondPlace.isEmpty());
    // The document area between the two maps.
    const QPoint between(secondPlace.left() - 20, secondPlace.center().y());
    platform::qt::testing_support::clickAt(frame_.get(), between);
    EXPECT_EQ(windows.frontId(), first);

    platform::qt::testing_support::clickAt(frame_.get(), secondPlace.center());
    EXPECT_EQ(windows.frontId(), second);
    EXPECT_EQ(state.gMapWin, first);  // the grid stays on its map until the refresh

    // The person presses the layer window's refresh button.
    QWidget* refresh = qt::widgetOf(*window().find("RedrawNOW"));
    ASSERT_NE(refresh, nullptr);
    platform::qt::testing_support::clickAt(refresh, refresh->rect().center());
    EXPECT_EQ(state.gMapWin, second);
    EXPECT_EQ(grid().textMatrix(2, 0), "Roads");  // the second map's only layer
  });
}

TEST_F(DockedDisplayTest, DockedWindowFollowsWhenThePersonSizesMapInfosMainWindow) {
  startMapInfo();
  whileShown([&] {
    EXPECT_TRUE(alongTheBottom());
    frame_->setGeometry(frame_->geometry().adjusted(20, 10, -300, -200));
    const os::WindowRecord* record = os::windowManager().find(session_->frameHandle());
    EXPECT_EQ(record->rect, (os::Rect{100, 50, 1060, 800}));
    // The program lays its window out from its timer.
    expectAlongTheBottomSoon();
  });
}

// A resize of MapInfo's main window while the cell editor is open: the person went to MapInfo's
// frame, which ends the editor as a click elsewhere does (its text committed to MapInfo), and
// the layer window follows the frame at once, without waiting for the window's timer.
TEST_F(DockedDisplayTest, AResizeOfMapInfosFrameWhileTheCellEditorIsOpenEndsItAndIsFollowed) {
  startMapInfo();
  const std::string map = session_->application()->Eval("FrontWindow()");
  session_->application()->Do("Set Distance Units \"km\"");
  session_->application()->Do("Set Map Window " + map + " Distance Units \"km\"");
  session_->application()->Do("Set Map Window " + map + " Layer 3 Zoom (0, 5000) Units \"km\" On");
  const std::string zoomMax = "LayerInfo(" + map + ", 3, 6)";
  whileShown([&] {
    // The window's first re-layout, from its timer, comes before the person's click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return alongTheBottom(); }, kStateWaitMs));
    bool followedAtOnce = false;
    const EditOutcome edit = editWhileOpen(
        "2500", [&] { frame_->setGeometry(frame_->geometry().adjusted(20, 10, -300, -200)); },
        [&] {
          // What the resize brought has run once the click is over: no tick of the window's
          // timer.
          platform::eventLoop().doEvents();
          followedAtOnce = alongTheBottom();
        });
    EXPECT_TRUE(edit.editorOpen) << "the click opened no editor";
    EXPECT_TRUE(edit.endedByTheAct);
    EXPECT_TRUE(followedAtOnce);
    EXPECT_EQ(session_->application()->Eval(zoomMax), "2500");
    EXPECT_FALSE(EditCell().loaded() && EditCell().visible());
  });
}

// A click on the tree while the cell editor is open, as in any item view: the editor commits
// its text to MapInfo and closes, and the click then acts on the tree (a table's node greys the
// grid, which no longer edits the map). A value MapInfo cannot use is refused with its message
// instead, and the click acts all the same.
TEST_F(DockedDisplayTest, AClickOnTheTreeWhileTheCellEditorIsOpenEndsTheEditorAndActs) {
  startMapInfo();
  const std::string map = session_->application()->Eval("FrontWindow()");
  session_->application()->Do("Set Distance Units \"km\"");
  session_->application()->Do("Set Map Window " + map + " Distance Units \"km\"");
  session_->application()->Do("Set Map Window " + map + " Layer 3 Zoom (0, 5000) Units \"km\" On");
  whileShown([&] {
    auto& tv = tree();
    platform::controls::Node* states = tableNode("States");
    ASSERT_NE(states, nullptr);
    qt::TreeWidget* treeWidget = &this->treeWidget();
    FlexGrid& g = grid();
    const int16_t col = getcolnum("zoom max");
    if (g.colWidth(col) == 0) g.setColWidth(col, 900);
    g.setLeftCol(col);
    platform::eventLoop().doEvents();
    const QRect cell = gridWidget().cellRect(kCitiesRow, col);
    ASSERT_FALSE(cell.isEmpty());
    const std::string zoomMax = "LayerInfo(" + map + ", 3, 6)";

    for (const char* typed : {"2500", "nan"}) {
      SCOPED_TRACE(typed);
      enablegrid();
      const std::string before = session_->application()->Eval(zoomMax);
      // Once the editor shows, the person types the value and clicks States in the tree, and
      // answers with OK the message box the click may bring.
      bool clicked = false;
      // The box opens inside the click, so another timer than the click's own answers it.
      QStringList told;
      QTimer reader;
      reader.setInterval(20);
      QObject::connect(&reader, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          told << box->text();
          platform::qt::testing_support::sendKey(box, Qt::Key_Return, "\r");
        }
      });
      reader.start();
      QTimer person;
      person.setInterval(20);
      QObject::connect(&person, &QTimer::timeout, [&] {
        if (clicked || qt::QtEventLoop::drawingDuringWork()) return;
        if (!EditCell().loaded() || !EditCell().visible()) return;
        clicked = true;
        auto& box = EditCell().control<platform::controls::TextBox>("ecell");
        qt::QtEventLoop::guard([&] { box.setText(typed); });
        platform::qt::testing_support::clickAt(treeWidget, treeWidget->rowRect(*states).center());
      });
      person.start();
      platform::eventLoop().waitMs(700);  // no double click with the click before
      platform::qt::testing_support::clickAt(&gridWidget(), cell.center());
      for (int k = 0; k < 40 && (EditCell().loaded() && EditCell().visible()); ++k)
        platform::eventLoop().waitMs(50);
      platform::eventLoop().waitMs(100);
      person.stop();
      reader.stop();
      ASSERT_TRUE(clicked) << "the click opened no editor";
      EXPECT_FALSE(EditCell().loaded() && EditCell().visible());
      EXPECT_FALSE(grid().enabled()) << "the tree's click did not act";
      EXPECT_EQ(tv.selectedItem(), states);
      if (std::string(typed) == "2500") {
        EXPECT_EQ(session_->application()->Eval(zoomMax), "2500");
        EXPECT_TRUE(told.isEmpty()) << told.join("|").toStdString();
      } else {
        EXPECT_EQ(session_->application()->Eval(zoomMax), before);
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told.front().contains("\"nan\"")) << told.front().toStdString();
      }
    }
    enablegrid();
  });
}

// A greyed grid is drawn greyed, whatever colours its cells hold: after a click on a table
// node of the tree (the grid no longer edits the map it shows) and whenever the program greys
// it. A click on it changes nothing, as in the model; the map's grid drawn again once the
// person goes back to its node.
TEST_F(DockedDisplayTest, AGreyedGridIsDrawnGreyedAndAClickOnItChangesNothing) {
  startMapInfo();
  whileShown([&] {
    const QRect nameCell = gridWidget().cellRect(kStatesRow, getcolnum("selectable"));
    ASSERT_FALSE(nameCell.isEmpty());
    const QColor face = qt::modelColor(platform::controls::kSysButtonFace);
    // A point of the cell off its picture and text: its bottom-right inner corner.
    const QPoint spot = nameCell.bottomRight() - QPoint(2, 2);
    auto shownAt = [&](QPoint p) { return gridWidget().grab().toImage().pixelColor(p); };
    ASSERT_NE(shownAt(spot), face);

    platform::controls::Node* states = tableNode("States");
    ASSERT_NE(states, nullptr);
    qt::TreeWidget* treeWidget = &this->treeWidget();
    const QRect row = treeWidget->rowRect(*states);
    ASSERT_FALSE(row.isEmpty());
    platform::qt::testing_support::clickAt(treeWidget, row.center());
    platform::eventLoop().waitMs(50);
    ASSERT_FALSE(grid().enabled()) << "the table node's click left the grid enabled";
    EXPECT_EQ(shownAt(spot), face);

    // A click on States' visible tick in the greyed grid: the layer stays on the map.
    const size_t calls = session_->transcript().size();
    const QRect visible = gridWidget().cellRect(kStatesRow, getcolnum("visible"));
    platform::qt::testing_support::clickAt(&gridWidget(), visible.center());
    platform::eventLoop().waitMs(50);
    const auto& entries = session_->transcript().entries();
    for (size_t i = calls; i < entries.size(); ++i)
      EXPECT_EQ(entries[i].text.find(" Display "), std::string::npos) << entries[i].text;

    enablegrid();
    platform::eventLoop().waitMs(50);
    EXPECT_NE(shownAt(spot), face);
    disablegrid();
    platform::eventLoop().waitMs(50);
    EXPECT_EQ(shownAt(spot), face);
  });
}

// A click anywhere in a table grid gives it the keys: on a record's row header (which selects
// the record in MapInfo, whose selection comes back to the program), on a column header, on the
// fixed corner and on a cell. Down then Return then act on the grid, never on the tree, where
// they would pick the next node and show it in the grid.
TEST_F(DockedDisplayTest, AClickAnywhereInATableGridGivesItTheKeys) {
  startMapInfo();
  whileShown([&] {
    auto& tv = window().control<platform::controls::TreeView>("TV1");
    platform::controls::Node& tables = tv.nodes().item(platform::Variant(std::string("Tables")));
    tables.setExpanded(true);
    platform::controls::Node* cities = nullptr;
    for (platform::controls::Node* node : tables.childNodes())
      if (node->text() == "Cities") cities = node;
    ASSERT_NE(cities, nullptr);
    auto* treeWidget = dynamic_cast<qt::TreeWidget*>(qt::widgetOf(tv));
    ASSERT_NE(treeWidget, nullptr);
    platform::eventLoop().doEvents();
    const QPoint node = treeWidget->rowRect(*cities).center();
    platform::qt::testing_support::clickAt(treeWidget, node);
    platform::qt::testing_support::clickAt(treeWidget, node);
    platform::eventLoop().waitMs(50);
    ASSERT_EQ(state.gBrowseTable, "Cities");
    ASSERT_EQ(grid().textMatrix(1, 1), "Port Arlen");

    // A cell's click, and Return on an editable cell, open its editor: the person closes it
    // with Esc, from a timer of its own, as the editor waits inside the click or the key.
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (qt::QtEventLoop::drawingDuringWork() || !EditCell().loaded() || !EditCell().visible())
        return;
      auto& box = EditCell().control<platform::controls::TextBox>("ecell");
      if (auto* edit = qobject_cast<QLineEdit*>(qt::widgetOf(box)); edit && box.visible())
        platform::qt::testing_support::sendKey(edit, Qt::Key_Escape, "\x1b");
    });
    closer.start();
    struct Case {
      const char* where;
      int32_t row, col;
    } cases[] = {{"row header", 2, 0}, {"column header", 0, 1}, {"corner", 0, 0}, {"cell", 3, 2}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.where);
      platform::eventLoop().waitMs(600);  // no double click with the click before
      qt::GridWidget& w = gridWidget();
      const QRect rect = w.cellRect(c.row, c.col);
      ASSERT_FALSE(rect.isEmpty());
      platform::qt::testing_support::clickAt(&w, rect.center());
      for (int k = 0; k < 10; ++k) platform::eventLoop().waitMs(20);
      // An editor that closed gives the activation back to its owner, as a window manager
      // does for a transient window (offscreen, nothing does).
      QWidget* docked = qt::windowOf(window());
      if (!docked->isActiveWindow()) {
        docked->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return docked->isActiveWindow(); }, kStateWaitMs));
      }
      // Keys that went to the tree would show another table: the case stops here then.
      ASSERT_EQ(QApplication::focusWidget(), &w);
      EXPECT_TRUE(grid().hasFocus());
      const platform::controls::Node* selected = tv.selectedItem();
      for (int key : {int(Qt::Key_Down), int(Qt::Key_Return)}) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        platform::qt::testing_support::sendKey(focus, key, key == Qt::Key_Return ? "\r" : "");
        platform::eventLoop().waitMs(20);
      }
      EXPECT_EQ(tv.selectedItem(), selected);
      EXPECT_EQ(state.gBrowseTable, "Cities");
      EXPECT_EQ(grid().textMatrix(1, 1), "Port Arlen");
    }
  });
}

// The information window dragged off the screen comes back as far as it went over the edge, so
// that its caption and its Exit button stay within reach.
TEST_F(DockedDisplayTest, TheInfoWindowDraggedOffTheScreenStaysOnIt) {
  startMapInfo();
  whileShown([&] {
    // The screen the windows are placed on (offscreen, the model's own).
    const QRect screen(0, 0, os::windowManager().screenWidth(), os::windowManager().screenHeight());
    bool looked = false;
    QRect shown[4];
    QTimer person;
    person.setInterval(20);
    QObject::connect(&person, &QTimer::timeout, [&] {
      if (looked || qt::QtEventLoop::drawingDuringWork()) return;
      if (!VQInfo().loaded() || !VQInfo().visible()) return;
      looked = true;
      person.stop();
      QWidget* info = qt::windowOf(VQInfo());
      ASSERT_NE(info, nullptr);
      const QSize size = info->size();
      // The person drags it past each edge of the screen in turn.
      const QPoint past[] = {{screen.right() - 20, 100},
                             {-size.width() + 20, 100},
                             {100, screen.bottom() - 10},
                             {100, -size.height() + 10}};
      for (int i = 0; i < 4; ++i) {
        info->move(past[i]);
        platform::eventLoop().doEvents();
        shown[i] = info->geometry();
      }
      qt::QtEventLoop::guard([] { VQInfo().hide(); });
    });
    person.start();
    QWidget* button = qt::widgetOf(*window().find("Info"));
    ASSERT_NE(button, nullptr);
    platform::qt::testing_support::clickAt(button, button->rect().center());
    person.stop();
    ASSERT_TRUE(looked) << "the information window never showed";
    for (const QRect& r : shown) EXPECT_TRUE(screen.contains(r)) << r.x() << ", " << r.y();
    EXPECT_EQ(shown[0].right(), screen.right());
    EXPECT_EQ(shown[1].left(), screen.left());
    EXPECT_EQ(shown[2].bottom(), screen.bottom());
    EXPECT_EQ(shown[3].top(), screen.top());
  });
}

// A table closed in MapInfo while the person works there: when the docked window is activated
// again, its tree shows MapInfo's tables as they are, before anything in it is clicked.
TEST_F(DockedDisplayTest, ActivatingTheWindowAgainBringsTheTreeInStepWithMapInfo) {
  startMapInfo();
  whileShown([&] {
    auto& tv = window().control<platform::controls::TreeView>("TV1");
    // Whether the tree lists the table under "Tables".
    const auto listed = [&](const std::string& table) {
      for (const platform::controls::Node* node :
           tv.nodes().item(platform::Variant(std::string("Tables"))).childNodes())
        if (node->text() == table) return true;
      return false;
    };
    ASSERT_TRUE(listed("Roads"));
    QWidget* docked = qt::windowOf(window());
    ASSERT_NE(docked, nullptr);
    // The person goes to MapInfo, closes Roads there and comes back.
    frame_->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !docked->isActiveWindow(); }, kStateWaitMs));
    session_->doStatements("Close Table Roads");
    EXPECT_TRUE(listed("Roads"));
    docked->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return docked->isActiveWindow(); }, kStateWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !listed("Roads"); }, kStateWaitMs))
        << "Roads stayed in the tree";
    EXPECT_TRUE(listed("States"));
  });
}

// The record count a table grid shows stays through the layouts that follow MapInfo's frame as
// the person sizes it, and goes with the table grid.
TEST_F(DockedDisplayTest, RecordCountStaysWhileATableGridShowsAfterMapInfosFrameIsSized) {
  startMapInfo();
  whileShown([&] {
    auto& info = window().control<platform::controls::Label>("Info1");
    state.gGridKind = kTableGrid;
    state.gTableId = 1;
    InitialiseNewTable();
    ASSERT_TRUE(info.visible());
    QWidget* docked = qt::windowOf(window());
    const QRect before = docked->geometry();
    frame_->setGeometry(frame_->geometry().adjusted(20, 10, -300, -200));
    ASSERT_TRUE(QTest::qWaitFor([&] { return docked->geometry() != before; }, kStateWaitMs))
        << "the docked window was not laid out again";
    EXPECT_TRUE(info.visible());
    EXPECT_TRUE(qt::widgetOf(info)->isVisible());

    state.gGridKind = kLayerGrid;
    window().call("Resize_LayerForm");
    EXPECT_FALSE(info.visible());
  });
}

// The label-orientation picker opens at the cell clicked, each time, the whole of it on the
// screen (the docked window lies along the screen's bottom).
TEST_F(DockedDisplayTest, LabelOrientationPickerOpensAtTheClickedCellOnTheScreen) {
  startMapInfo();
  whileShown([&] {
    FlexGrid& g = grid();
    const int16_t col = getcolnum("label orient");
    ASSERT_GT(col, 0);
    if (g.colWidth(col) == 0) g.setColWidth(col, 600);
    g.setLeftCol(col);
    struct Shown {
      QRect picker;
      QRect cell;
    };
    std::vector<Shown> shown;
    for (const int32_t row : {kStatesRow, kCitiesRow}) {
      const QRect cell = gridWidget().cellRect(row, col);
      ASSERT_FALSE(cell.isEmpty());
      // The picker is measured and closed once it shows, however long the click takes to open
      // it: a fixed delay may run out before it shows (leaving it open) or while the program is
      // still at work on the click. Like a person, the poll waits until the program waits for
      // the user, and touches no form the program has not loaded.
      QTimer poll;
      poll.setInterval(10);
      QObject::connect(&poll, &QTimer::timeout, [&] {
        if (qt::QtEventLoop::drawingDuringWork()) return;
        Form& picker = Label_Orientation();
        if (!picker.loaded() || !picker.visible()) return;
        QWidget* window = qt::windowOf(picker);
        if (!window || !window->isVisible()) return;
        poll.stop();
        shown.push_back({window->geometry(),
                         QRect(gridWidget().mapToGlobal(cell.topLeft()), cell.size())});
        picker.hide();
      });
      poll.start();
      platform::qt::testing_support::clickAt(&gridWidget(), cell.center());
      ASSERT_TRUE(QTest::qWaitFor([&] { return !poll.isActive(); }, kStateWaitMs))
          << "the picker did not show after a click on row " << row;
      platform::eventLoop().doEvents();
    }
    ASSERT_EQ(shown.size(), 2u);
    const QRect screen(0, 0, os::windowManager().screenWidth(), os::windowManager().screenHeight());
    for (const Shown& s : shown)
      EXPECT_TRUE(screen.contains(s.picker)) << "the picker lies partly off the screen";
    // Placed again for the second row: lower by the rows between, as far as the screen lets it.
    EXPECT_EQ(shown[1].picker.top() - shown[0].picker.top(),
              std::min(shown[1].cell.top() - shown[0].cell.top(),
                       screen.bottom() - shown[0].picker.bottom()));
  });
}

TEST_F(DockedDisplayTest, ScreenshotShowsTheDockedWindowInFrontOfMapInfosMainWindow) {
  startMapInfo();
  whileShown([&] {
    QWidget* docked = qt::windowOf(window());
    const QImage all = qt::grabShownForms();
    ASSERT_EQ(all.size(), frame_->size());
    const QRect place = docked->geometry().translated(-frame_->pos());
    EXPECT_EQ(all.copy(place), docked->grab().toImage().convertToFormat(all.format()));
    const QRect above(0, 0, frame_->width(), place.top());
    EXPECT_EQ(all.copy(above), frame_->grab().toImage().convertToFormat(all.format()).copy(above));
  });
}

// Lines printed while the docked window shows: MapInfo's Message window opens above it, in
// MapInfo's client area, and the screenshot shows its lines.
TEST_F(DockedDisplayTest, ScreenshotShowsTheMessageWindowAboveTheDockedWindow) {
  startMapInfo();
  whileShown([&] {
    for (int k = 1; k <= 6; ++k)
      session_->doStatements("Print \"Processing poly " + std::to_string(k) + "\"");
    frame_->repaint();
    QWidget* docked = qt::windowOf(window());
    const QImage all = qt::grabShownForms();
    const QRect dockedPlace = docked->geometry().translated(-frame_->pos());
    const os::Rect area = os::windowManager().find(session_->documentAreaHandle())->rect;
    const QRect areaRect(area.left, area.top, area.width(), area.height());
    const QRect message =
        standins::mapinfo::messageWindowPlace(*session_, areaRect)
            .translated(standins::mapinfo::kFrameBorder, standins::mapinfo::kCaptionHeight);
    EXPECT_LE(message.bottom(), dockedPlace.top()) << "under the docked window";
    EXPECT_GE(message.height(), 80);
    EXPECT_TRUE(hasText(all, message.adjusted(4, 24, -4, -4))) << "its lines";
  });
}

// Picks the item of the popup menu the next right press opens, by its caption, with the keys a
// person would use, once the menu shows; `opened` tells whether a menu opened.
void pickFromNextMenu(QTimer& poll, const QString& caption, bool& opened) {
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&poll, caption, &opened] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    poll.stop();
    opened = true;
    for (QAction* a : menu->actions()) {
      if (a->text() != caption) continue;
      menu->setActiveAction(a);
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(menu, &enter);
      return;
    }
    menu->close();
  });
  poll.start();
}

// On screen as in the model: a left click on States' name, then a right click on Roads' order
// cell makes Roads the current and only selected row before the menu opens; "Remove Layer"
// removes Roads and States stays.
TEST_F(DockedDisplayTest, RightClickOnAnotherRowMakesItTheTargetOfTheMenu) {
  startMapInfo();
  whileShown([&] {
    qt::GridWidget& w = gridWidget();
    platform::qt::testing_support::clickAt(&w, w.cellRect(kStatesRow, 0).center());
    platform::eventLoop().doEvents();
    ASSERT_EQ(state.gSelCount, 1);
    bool opened = false;
    QTimer poll;
    pickFromNextMenu(poll, "Remove Layer", opened);
    const QPoint roads = w.cellRect(kRoadsRow, 1).center();
    platform::qt::testing_support::sendMouse(&w, QEvent::MouseButtonPress, roads,
                                             Qt::RightButton, Qt::RightButton);
    platform::qt::testing_support::sendMouse(&w, QEvent::MouseButtonRelease, roads,
                                             Qt::RightButton, Qt::NoButton);
    platform::eventLoop().doEvents();
    EXPECT_TRUE(opened) << "no menu opened";
    const auto dos = session_->transcript().texts(standins::mapinfo::Channel::Do,
                                                  standins::mapinfo::OriginKind::Program);
    const std::string removed =
        "Remove map window " + platform::mbSigned(int64_t{state.gMapWin}) + " layer 2";
    EXPECT_NE(std::find(dos.begin(), dos.end(), removed), dos.end()) << removed;
    EXPECT_EQ(grid().textMatrix(kStatesRow, 0), "States");
    EXPECT_EQ(grid().textMatrix(kRoadsRow, 0), "Cities");
  });
}

// Down, Down, Enter on the closed user-info list on screen stores what a pick by the mouse
// stores; the list opened again shows the entry the cell holds.
TEST_F(DockedDisplayTest, KeysOnTheClosedUserInfoListPickAsTheMouseDoes) {
  startMapInfo();
  whileShown([&] {
    FlexGrid& g = grid();
    qt::GridWidget& w = gridWidget();
    const int32_t userInfo = getcolnum("user info");
    ASSERT_GT(userInfo, 0);
    g.setLeftCol(userInfo);
    platform::eventLoop().doEvents();
    const QRect cell = w.cellRect(kStatesRow, userInfo);
    ASSERT_FALSE(cell.isEmpty());
    // The polls below run on Qt's timers: an unloaded editor answers no list instead of raising
    // through Qt's event handling.
    const auto list = []() -> QComboBox* {
      if (!EditCell().loaded()) return nullptr;
      auto& combo = EditCell().control<platform::controls::ComboBox>("EditList");
      return dynamic_cast<QComboBox*>(qt::widgetOf(combo));
    };
    // The keys go to the list once it shows, as a person's would.
    bool keyed = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QComboBox* box = list();
      if (keyed || !box || !box->isVisible()) return;
      keyed = true;
      for (int key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return})
        platform::qt::testing_support::sendKey(box, key, key == Qt::Key_Return ? "\r" : "");
    });
    poll.start();
    platform::qt::testing_support::clickAt(&w, cell.center());
    platform::eventLoop().doEvents();
    ASSERT_TRUE(keyed) << "the list never showed";
    EXPECT_EQ(g.textMatrix(kStatesRow, userInfo), "TableInfo(%LAYERNAME%, 1)");
    EXPECT_FALSE(EditCell().loaded());

    poll.stop();
    QString shown;
    QTimer again;
    again.setInterval(10);
    QObject::connect(&again, &QTimer::timeout, [&] {
      QComboBox* box = list();
      if (!shown.isEmpty() || !box || !box->isVisible()) return;
      shown = box->currentText();
      platform::qt::testing_support::sendKey(box, Qt::Key_Escape, "");
    });
    again.start();
    platform::eventLoop().waitMs(700);  // no double click with the click before
    platform::qt::testing_support::clickAt(&w, cell.center());
    platform::eventLoop().doEvents();
    EXPECT_EQ(shown, "TAB_INFO_NAME");
    EXPECT_EQ(g.textMatrix(kStatesRow, userInfo), "TableInfo(%LAYERNAME%, 1)");
  });
}

// Characters of any script typed on the screen reach the record's cell: the first on the grid
// opens the editor on it, the rest go into the editor's box as keys of a keyboard of that
// script, or, the last of the first case, as an input method commits it. A table whose charset
// holds them stores them; one whose charset lacks one is refused in MapInfo's words naming it,
// the cell keeping its text.
TEST_F(DockedDisplayTest, CharactersOfAnyScriptTypedOnTheScreenReachTheRecordsCell) {
  struct Case {
    const char* charset;
    const char* typed;
    bool composeLast;     // the last character comes from an input method
    const char* stored;   // the record's field afterwards
    const char* message;  // "" none
  } cases[] = {
      {"WindowsLatin2", "\xc5\x81\xc3\xb3" "d\xc5\xba", true, "\xc5\x81\xc3\xb3" "d\xc5\xba", ""},
      {"WindowsCyrillic", "\xd0\x96\xd1\x83\xd0\xba", false, "\xd0\x96\xd1\x83\xd0\xba", ""},
      {"WindowsGreek", "\xce\xa9mega", false, "\xce\xa9mega", ""},
      {"WindowsLatin2", "\xce\xa9mega", false, "old",
       "Column Word cannot hold \xce\xa9: charset WindowsLatin2 has no such characters."},
  };
  startMapInfo();
  for (size_t n = 0; n < std::size(cases); ++n) {
    const std::string table = "Words" + std::to_string(n + 1);
    session_->doStatements("Create Table " + table +
                           " (Word Char(20)) File TempFileName$(\"\") Charset \"" +
                           cases[n].charset + "\"");
    session_->doStatements("Insert Into " + table + " (Word) Values (\"old\")");
  }
  // A key of a keyboard that types the character: Qt's key is the character's capital.
  const auto keyOf = [](const QString& c) { return static_cast<int>(c.toUpper().toUcs4().front()); };
  whileShown([&] {
    for (size_t n = 0; n < std::size(cases); ++n) {
      const Case& c = cases[n];
      SCOPED_TRACE(std::string(c.charset) + " " + c.typed);
      const std::string table = "Words" + std::to_string(n + 1);
      const int32_t tables = std::stoi(session_->eval("NumTables()"));
      for (int32_t i = 1; i <= tables; ++i)
        if (session_->eval("TableInfo(" + std::to_string(i) + ", 1)") == table)
          state.gTableId = i;
      state.gGridKind = kTableGrid;
      state.gFrameTable = state.gBrowseTable = table;
      state.gBrowseMappable = true;
      state.gMapWin = state.gTableId;
      state.gLayerCount = 1;
      setuptablegrid();
      FlexGrid& g = grid();
      int32_t word = 0;
      for (int32_t col = 0; col < g.cols(); ++col)
        if (g.textMatrix(0, col) == "Word") word = col;
      ASSERT_GT(word, 0);
      // The person has moved to the cell by the keys (a click would open its editor).
      g.setRow(1);
      g.setCol(word);
      state.gClickX = static_cast<float>(g.colPos(word) + g.colWidth(word) / 2);
      state.gClickY = static_cast<float>(g.rowPos(1) + g.rowHeight(1) / 2);
      platform::eventLoop().doEvents();

      const QString typed = QString::fromUtf8(c.typed);
      const QList<uint> chars = typed.toUcs4();
      QString shown;
      QStringList told;  // the message boxes the person read and answered with OK
      bool typedRest = false;
      QTimer person;
      person.setInterval(10);
      QObject::connect(&person, &QTimer::timeout, [&] {
        if (qt::QtEventLoop::drawingDuringWork()) return;
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          told << box->text();
          platform::qt::testing_support::sendKey(box, Qt::Key_Return, "\r");
          return;
        }
        if (typedRest) return;
        if (!EditCell().loaded() || !EditCell().visible()) return;
        auto& box = EditCell().control<platform::controls::TextBox>("ecell");
        auto* edit = qobject_cast<QLineEdit*>(qt::widgetOf(box));
        if (!edit || !edit->isVisible()) return;
        typedRest = true;
        shown = edit->text();
        for (qsizetype k = 1; k < chars.size(); ++k) {
          const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&chars[k]), 1);
          if (c.composeLast && k + 1 == chars.size()) {
            QInputMethodEvent composing(one, {});
            QApplication::sendEvent(edit, &composing);
            QInputMethodEvent committed;
            committed.setCommitString(one);
            QApplication::sendEvent(edit, &committed);
          } else {
            platform::qt::testing_support::sendKey(edit, keyOf(one), one);
          }
        }
        platform::qt::testing_support::sendKey(edit, Qt::Key_End, "", Qt::ShiftModifier);
        platform::qt::testing_support::sendKey(edit, Qt::Key_Delete, "");
        platform::qt::testing_support::sendKey(edit, Qt::Key_Return, "\r");
      });
      person.start();
      const QString first = QString::fromUcs4(reinterpret_cast<const char32_t*>(&chars[0]), 1);
      platform::qt::testing_support::sendKey(&gridWidget(), keyOf(first), first);
      platform::eventLoop().doEvents();
      person.stop();
      ASSERT_TRUE(typedRest) << "the key on the cell opened no editor";
      EXPECT_EQ(shown, first + "old");
      EXPECT_FALSE(EditCell().loaded() && EditCell().visible());
      EXPECT_EQ(g.textMatrix(1, word), c.stored);
      session_->doStatements("Fetch First From " + table);
      EXPECT_EQ(session_->eval(table + ".Word"), c.stored);
      EXPECT_EQ(told, *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
    }
  });
}

}  // namespace
}  // namespace tessaly::testing

namespace tessaly::testing {
namespace {

// Keys typed onto a closed cell as fast as a machine types them, every one posted before the
// first is handled: the first opens the cell's editor with its character, and every later one,
// though it was posted to the grid, goes into that one editor in the order typed; Enter sends
// the one value. On a record's field (one Update to MapInfo) and on a layer's group cell.
TEST_F(DockedDisplayTest, KeysPostedBackToBackOntoAClosedCellAllReachItsOneEditor) {
  startMapInfo();
  whileShown([&] {
    struct Case {
      const char* where;
      std::function<void()> show;  // shows the grid and makes the cell current
      const char* typed;
      std::function<std::string()> stored;
      const char* expected;
      int updates;  // the value's Updates sent to MapInfo
    };
    int32_t nameCol = 0;
    const int16_t groupCol = getcolnum("group");
    const Case cases[] = {
        {"Roads' group",
         [&] {
           grid().setRow(kRoadsRow);
           grid().setCol(groupCol);
           state.gClickX = static_cast<float>(grid().colPos(groupCol) + 100);
           state.gClickY = static_cast<float>(grid().rowPos(kRoadsRow) + 100);
         },
         "ab", [&] { return grid().textMatrix(kRoadsRow, groupCol); }, "ab", 0},
        {"Cities' Name of record 2",
         [&] {
           platform::controls::Node* cities = tableNode("Cities");
           ASSERT_NE(cities, nullptr);
           platform::eventLoop().doEvents();
           const QPoint node = treeWidget().rowRect(*cities).center();
           platform::qt::testing_support::clickAt(&treeWidget(), node);
           platform::qt::testing_support::clickAt(&treeWidget(), node);
           platform::eventLoop().waitMs(50);
           ASSERT_EQ(state.gBrowseTable, "Cities");
           for (int32_t col = 0; col < grid().cols(); ++col)
             if (grid().textMatrix(0, col) == "Name") nameCol = col;
           ASSERT_GT(nameCol, 0);
           grid().setRow(2);
           grid().setCol(nameCol);
           state.gClickX = static_cast<float>(grid().colPos(nameCol) + 100);
           state.gClickY = static_cast<float>(grid().rowPos(2) + 100);
         },
         "1990",
         [&] {
           session_->doStatements("Fetch Rec 2 From Cities");
           return session_->eval("Cities.Name");
         },
         "1990Belmora City", 1},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.where);
      c.show();
      if (::testing::Test::HasFatalFailure()) return;
      QWidget* docked = qt::windowOf(window());
      docked->activateWindow();
      EXPECT_TRUE(QTest::qWaitFor([&] { return docked->isActiveWindow(); }, kStateWaitMs));
      gridWidget().setFocus();
      platform::eventLoop().waitMs(50);
      const size_t before = session_->transcript().texts(standins::mapinfo::Channel::Do,
                                                         standins::mapinfo::OriginKind::Program).size();
      QString keys = QString::fromUtf8(c.typed) + "\r";
      for (const QChar ch : keys) {
        const int key = ch == '\r' ? int(Qt::Key_Return) : ch.toUpper().unicode();
        QCoreApplication::postEvent(&gridWidget(),
                                    new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, ch));
        QCoreApplication::postEvent(&gridWidget(),
                                    new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, ch));
      }
      for (int k = 0; k < 100 && (platform::controls::input::keysTypedAhead() > 0 ||
                                  (EditCell().loaded() && EditCell().visible()) || k < 5);
           ++k)
        platform::eventLoop().waitMs(20);
      EXPECT_FALSE(EditCell().loaded() && EditCell().visible()) << "Enter left the editor open";
      EXPECT_EQ(c.stored(), c.expected);
      const auto dos = session_->transcript().texts(standins::mapinfo::Channel::Do,
                                                    standins::mapinfo::OriginKind::Program);
      int updates = 0;
      for (size_t i = before; i < dos.size(); ++i)
        updates += dos[i].find("Update ") != std::string::npos ? 1 : 0;
      EXPECT_EQ(updates, c.updates) << "one value is sent, at Enter";
    }
  });
}

}  // namespace
}  // namespace tessaly::testing

namespace tessaly::testing {
namespace {

// The person types into the cell editor of a layer's zoom and then presses in MapInfo's main
// window: on its map, or on the frame away from any document window. Either press is on
// another program's window: the editor ends first, its text committed to MapInfo, and MapInfo
// acts on the press (its map comes to the front) only after that.
TEST_F(DockedDisplayTest, APressInMapInfosWindowWhileTheCellEditorIsOpenEndsItFirst) {
  startMapInfo();
  namespace mi = standins::mapinfo;
  const std::string map = session_->application()->Eval("FrontWindow()");
  session_->application()->Do("Set Distance Units \"km\"");
  session_->application()->Do("Set Map Window " + map + " Distance Units \"km\"");
  session_->application()->Do("Set Map Window " + map + " Layer 3 Zoom (0, 5000) Units \"km\" On");
  const std::string zoomMax = "LayerInfo(" + map + ", 3, 6)";
  // A second map in front, so that a press on the first one has something to do.
  session_->doStatements("Set Window " + map + " Position (0, 0) Width 3 Height 2");
  session_->doStatements("Map From Roads");
  const int32_t second = session_->windows().frontId();
  session_->doStatements("Set Window " + std::to_string(second) +
                         " Position (4, 0) Width 3 Height 2");
  // The program starts on the first map, and its grid stays on it.
  session_->doStatements("Set Window " + map + " Front");
  const int32_t first = std::stoi(map);
  // The sequence number of the last transcript entry that holds the text; 0 for none.
  const auto lastEntryWith = [&](const std::string& text) -> uint64_t {
    const auto& entries = session_->transcript().entries();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
      if (it->text.find(text) != std::string::npos) return it->sequence;
    return 0;
  };
  whileShown([&] {
    // The window's first re-layout, from its timer, comes before the person's presses.
    ASSERT_TRUE(QTest::qWaitFor([&] { return alongTheBottom(); }, kStateWaitMs));
    struct Case {
      const char* where;
      std::function<QPoint()> point;  // in the frame's client area
      const char* typed;
      int32_t front;  // MapInfo's front window once the press is over
    };
    const QPoint client = frame_->clientRect().topLeft();
    const Case cases[] = {
        {"MapInfo's map",
         [&] {
           return mi::documentPlace(*session_, *session_->windows().find(first))
               .contents.center();
         },
         "2500", first},
        {"MapInfo's frame, away from its documents", [] { return QPoint(5, 5); }, "3000",
         second},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.where);
      session_->doStatements("Set Window " + std::to_string(second) + " Front");
      const EditOutcome edit = editWhileOpen(
          c.typed,
          [&] { platform::qt::testing_support::clickAt(frame_.get(), client + c.point()); },
          [&] {
            for (int k = 0; k < 20 && session_->windows().frontId() != c.front; ++k)
              platform::eventLoop().waitMs(20);
          });
      EXPECT_TRUE(edit.editorOpen) << "the click opened no editor";
      EXPECT_TRUE(edit.endedByTheAct);
      EXPECT_EQ(session_->application()->Eval(zoomMax), c.typed);
      EXPECT_EQ(session_->windows().frontId(), c.front);
      // MapInfo fronted its map (the companion's advice of it) after the zoom was stored.
      if (c.front == first) {
        EXPECT_LT(lastEntryWith("Zoom ("), lastEntryWith("advice focus " + map))
            << "MapInfo acted on the press before the edit was over";
      }
      platform::eventLoop().waitMs(600);
    }
  });
}

}  // namespace
}  // namespace tessaly::testing
