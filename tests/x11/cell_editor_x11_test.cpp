// The docked layer window on a real X server, the mouse and keys sent from outside the process
// with xdotool as a person's are: a click opens the cell editor on a zoom cell, and selecting
// the old value and typing writes the new one to MapInfo; one Left moves the caret one
// character; Ctrl+A selects all; keys typed onto a closed cell, back to back or at a person's
// pace, all reach the one editor the first of them opens. The value is read back from MapInfo.
// Run under xvfb-run (tests/CMakeLists.txt), with QT_QPA_PLATFORM=xcb.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/state.h"
#include "grid/services.h"
#include "host/services.h"
#include "platform/app.h"
#include "platform/automation/factory.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/headless_loop.h"
#include "platform/controls/treeview.h"
#include "platform/controls/input.h"
#include "platform/controls/text_box.h"
#include "platform/os/dialogs.h"
#include "platform/os/window_manager.h"
#include "platform/qt/display.h"
#include "platform/qt/event_loop.h"
#include "platform/qt/grid_widget.h"
#include "platform/qt/record_window.h"
#include "platform/qt/tree_widget.h"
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
using platform::controls::FlexGrid;
using platform::controls::Form;

// The sample map's Roads row: the cosmetic layer, States, then Roads.
constexpr int32_t kRoadsRow = 3;
constexpr int32_t kRoadsLayer = 2;

class CellEditorX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "this test needs a real X server";
    std::string pattern = (fs::temp_directory_path() / "tessaly-x11-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    savedPath_ = platform::App::path();
    platform::App::setPath(folder_);
    platform::App::setBuild(platform::Build::Tessaly);
    platform::headlessLoop().reset();
    platform::controls::input::reset();
    os::windowManager().reset();
    os::scriptedDialogs().reset();
    platform::resetObjectTables();
    resetState();
    registerServerClasses();
    setLayerWindowSources({}, {});
    display_ = std::make_unique<qt::QtDisplay>();

    auto config = standins::companion::defaultConfig();
    config.programFolder = config.startFolder = config.tempRoot = folder_;
    session_ = std::make_unique<standins::mapinfo::Session>(std::move(config));
    openSampleTables(*session_, folder_);
    mapWindow_ = session_->application()->Eval("FrontWindow()");
    // Distances in km in the map and in the answers; Roads drawn in a zoom range, so that its
    // zoom cells take edits.
    session_->application()->Do("Set Distance Units \"km\"");
    session_->application()->Do("Set Map Window " + mapWindow_ + " Distance Units \"km\"");
    session_->application()->Do("Set Map Window " + mapWindow_ + " Layer " +
                                std::to_string(kRoadsLayer) + " Zoom (0, 5000) Units \"km\" On");
    namespace mi = standins::mapinfo;
    frame_ = std::make_unique<qt::RecordWindow>(
        session_->frameHandle(),
        qt::WindowChrome{mi::kFrameBorder, mi::kCaptionHeight, mi::kStatusBarHeight},
        [this](QPainter& p, QSize size) { mi::drawFrameClient(*session_, p, size); });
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

  // Runs the docked window; `act` runs once it waits for the person with its grid filled,
  // after which the window is closed.
  void whileShown(const std::function<void()>& act) {
    bool acted = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      Form& form = ztLayerDocked();
      if (acted || !form.loaded() || !form.isModal() || !state.gGridReady) return;
      if (qt::QtEventLoop::drawingDuringWork()) return;
      acted = true;
      qt::QtEventLoop::guard([&] {
        act();
        form.hide();
      });
    });
    poll.start();
    standins::companion::find(*session_)->startProgram();
    EXPECT_TRUE(acted) << "the docked window was never shown";
  }

  // xdotool with these arguments, the program going on meanwhile as it does for a person.
  void xdotool(const QStringList& arguments) {
    QProcess process;
    process.start("xdotool", arguments);
    ASSERT_TRUE(process.waitForStarted(5000)) << "xdotool did not start";
    // An editor the keys did not close would hold the loop below: it is closed after a while,
    // and the test fails.
    bool stuck = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
      if (process.state() != QProcess::NotRunning || !EditCell().visible()) return;
      stuck = true;
      if (const char* shot = std::getenv("TESSALY_X11_SHOT"))
        QGuiApplication::primaryScreen()->grabWindow(0).save(shot);
      qt::QtEventLoop::guard([] { EditCell().hide(); });
    });
    watchdog.start(15000);
    for (int k = 0; k < 800 && process.state() != QProcess::NotRunning; ++k)
      platform::eventLoop().waitMs(25);
    EXPECT_FALSE(stuck) << "the cell editor stayed open after the keys";
    ASSERT_EQ(process.state(), QProcess::NotRunning) << "xdotool did not end";
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // What the keys set off settles.
    platform::eventLoop().waitMs(300);
  }

  // The zoom max cell of Roads on the screen, its column unfolded and scrolled into sight.
  QPoint zoomMaxCell() {
    FlexGrid& grid = ztLayerDocked().control<FlexGrid>("LyrGrid");
    auto* widget = dynamic_cast<qt::GridWidget*>(qt::widgetOf(grid));
    EXPECT_NE(widget, nullptr);
    if (!widget) return {};
    const int16_t col = getcolnum("zoom max");
    if (grid.colWidth(col) == 0) grid.setColWidth(col, 1200);
    if (widget->cellRect(kRoadsRow, col).isEmpty()) grid.setLeftCol(col);
    platform::eventLoop().waitMs(100);
    const QRect cell = widget->cellRect(kRoadsRow, col);
    EXPECT_FALSE(cell.isEmpty()) << "the zoom max cell is not in sight";
    return widget->mapToGlobal(cell.center());
  }

  // The cell of Roads in a column, on the screen, its column unfolded and scrolled into sight.
  QPoint roadsCell(std::string_view column) {
    FlexGrid& grid = ztLayerDocked().control<FlexGrid>("LyrGrid");
    auto* widget = dynamic_cast<qt::GridWidget*>(qt::widgetOf(grid));
    EXPECT_NE(widget, nullptr);
    if (!widget) return {};
    const int16_t col = getcolnum(column);
    if (grid.colWidth(col) == 0) grid.setColWidth(col, 1200);
    grid.setLeftCol(col);
    platform::eventLoop().waitMs(100);
    const QRect cell = widget->cellRect(kRoadsRow, col);
    EXPECT_FALSE(cell.isEmpty()) << "the cell is not in sight";
    return widget->mapToGlobal(cell.center());
  }

  // The node of the table under "Tables" in the tree, expanded into sight, and where it is on
  // the screen.
  std::pair<platform::controls::Node*, QPoint> tableNode(const std::string& table) {
    auto& tv = ztLayerDocked().control<platform::controls::TreeView>("TV1");
    platform::controls::Node& tables = tv.nodes().item(platform::Variant(std::string("Tables")));
    tables.setExpanded(true);
    platform::eventLoop().waitMs(100);
    for (platform::controls::Node* node : tables.childNodes()) {
      if (node->text() != table) continue;
      auto* widget = dynamic_cast<qt::TreeWidget*>(qt::widgetOf(tv));
      if (!widget) break;
      return {node, widget->mapToGlobal(widget->rowRect(*node).center())};
    }
    ADD_FAILURE() << "no node of " << table;
    return {nullptr, {}};
  }

  // What MapInfo holds as Roads' largest zoom.
  std::string zoomMax() {
    return session_->application()->Eval("LayerInfo(" + mapWindow_ + ", " +
                                         std::to_string(kRoadsLayer) + ", 6)");
  }

  std::unique_ptr<qt::RecordWindow> frame_;
  std::unique_ptr<standins::mapinfo::Session> session_;
  std::string mapWindow_;

 private:
  fs::path folder_;
  fs::path savedPath_;
  std::unique_ptr<qt::QtDisplay> display_;
};

TEST_F(CellEditorX11Test, SelectAndTypeReplacesTheZoomAndEachKeyActsOnce) {
  ASSERT_EQ(zoomMax(), "5000");
  whileShown([&] {
    // The person clicks the cell; the editor opens with its caret after the first character.
    const auto edit = [&](const QStringList& keys) {
      const QPoint at = zoomMaxCell();
      QStringList arguments = {
          "mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1",
          "sleep",     "0.8"};
      arguments << keys;
      xdotool(arguments);
    };
    edit({"key", "--delay", "60", "End", "shift+Home", "2", "5", "0", "0", "Return"});
    EXPECT_EQ(zoomMax(), "2500") << "End, Shift+Home, 2500, Return";
    edit({"key", "--delay", "60", "End", "Left", "BackSpace", "Return"});
    EXPECT_EQ(zoomMax(), "250") << "End, Left, Backspace, Return on 2500";
    edit({"key", "--delay", "60", "ctrl+a", "1", "2", "3", "4", "Return"});
    EXPECT_EQ(zoomMax(), "1234") << "Ctrl+A, 1234, Return on 250";
  });
}

// With the cell editor open, a click on a table in the tree ends the editor as any item view
// does, its value committed to MapInfo, and the click then acts: the tree's node is selected
// and the grid, which no longer edits the map, is greyed.
TEST_F(CellEditorX11Test, AClickOnTheTreeWhileTheEditorIsOpenCommitsAndActs) {
  ASSERT_EQ(zoomMax(), "5000");
  whileShown([&] {
    const QPoint at = zoomMaxCell();
    const auto [states, node] = tableNode("States");
    ASSERT_NE(states, nullptr);
    xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click",
             "1", "sleep", "0.8", "key", "--delay", "60", "ctrl+a", "2", "5", "0", "0", "sleep",
             "0.3", "mousemove", "--sync", QString::number(node.x()), QString::number(node.y()),
             "click", "1", "sleep", "0.5"});
    EXPECT_FALSE(EditCell().loaded() && EditCell().visible()) << "the editor stayed open";
    EXPECT_EQ(zoomMax(), "2500") << "the editor's value was not committed";
    auto& tv = ztLayerDocked().control<platform::controls::TreeView>("TV1");
    EXPECT_EQ(tv.selectedItem(), states) << "the click on the tree did not act";
    EXPECT_FALSE(ztLayerDocked().control<FlexGrid>("LyrGrid").enabled());
    enablegrid();
  });
}

// In a drop-down cell, Up or Down and then Tab pick the entry stepped to, on the display as
// headless: Down, Down, Tab on Roads' user info list stores the list's second entry.
TEST_F(CellEditorX11Test, DownThenTabPicksInADropDownCell) {
  whileShown([&] {
    const QPoint at = roadsCell("user info");
    xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click",
             "1", "sleep", "0.8", "key", "--delay", "80", "Down", "Down", "Tab"});
    EXPECT_FALSE(EditCell().loaded() && EditCell().visible()) << "Tab left the list open";
    FlexGrid& grid = ztLayerDocked().control<FlexGrid>("LyrGrid");
    EXPECT_EQ(grid.textMatrix(kRoadsRow, getcolnum("user info")), "TableInfo(%LAYERNAME%, 1)");
  });
}

// Until `done` holds, the program going on meanwhile, for at most `ms`: the test waits on what
// the program shows, never on a fixed pause.
bool waitFor(const std::function<bool()>& done, int ms = 5000) {
  for (int k = 0; k < ms / 20 && !done(); ++k) platform::eventLoop().waitMs(20);
  return done();
}

bool editorOpen() { return EditCell().loaded() && EditCell().visible(); }

// xdotool runs, each started once the one before has ended and the program shows the state its
// step waits for. The program may wait inside an editor a step opened meanwhile: the steps go
// on from a timer of their own. The index of the step that never came, or -1 when all ran.
struct Step {
  std::function<bool()> ready;
  QStringList arguments;
};
int runSteps(const std::vector<Step>& steps, const std::function<bool()>& settled) {
  size_t next = 0;
  QProcess process;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (next >= steps.size() || process.state() != QProcess::NotRunning) return;
    if (!steps[next].ready()) return;
    process.start("xdotool", steps[next].arguments);
    process.waitForStarted(5000);
    ++next;
  });
  poll.start();
  // An editor the keys did not close would hold the loop below: it is closed after a while,
  // and the caller finds the steps' state not reached.
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    if (!editorOpen()) return;
    ADD_FAILURE() << "the editor stayed open, holding \""
                  << EditCell().control<platform::controls::TextBox>("ecell").text() << "\"";
    qt::QtEventLoop::guard([] { EditCell().hide(); });
  });
  watchdog.start(15000);
  waitFor([&] {
    return next == steps.size() && process.state() == QProcess::NotRunning && settled();
  }, 20000);
  poll.stop();
  if (process.state() != QProcess::NotRunning) process.waitForFinished(5000);
  return next == steps.size() ? -1 : static_cast<int>(next);
}

// A record's name typed onto its closed cell, as a machine types (no pause between the keys)
// and as a person does (100 ms): the first key opens the editor with its character and every
// later one goes into that editor in order, whatever reached the grid while it opened; Enter
// sends the one value, which MapInfo's record holds.
TEST_F(CellEditorX11Test, KeysTypedOntoAClosedCellAllReachItsOneEditor) {
  whileShown([&] {
    const auto [cities, node] = tableNode("Cities");
    ASSERT_NE(cities, nullptr);
    xdotool({"mousemove", "--sync", QString::number(node.x()), QString::number(node.y()),
             "click", "--repeat", "2", "--delay", "80", "1"});
    ASSERT_TRUE(waitFor([] { return state.gBrowseTable == "Cities" && state.gGridReady; }));
    FlexGrid& grid = ztLayerDocked().control<FlexGrid>("LyrGrid");
    auto* widget = dynamic_cast<qt::GridWidget*>(qt::widgetOf(grid));
    ASSERT_NE(widget, nullptr);
    int32_t nameCol = 0;
    for (int32_t col = 0; col < grid.cols(); ++col)
      if (grid.textMatrix(0, col) == "Name") nameCol = col;
    ASSERT_GT(nameCol, 0);
    const auto updates = [&] {
      int n = 0;
      for (const std::string& text : session_->transcript().texts(
               standins::mapinfo::Channel::Do, standins::mapinfo::OriginKind::Program))
        n += text.find("Update ") != std::string::npos ? 1 : 0;
      return n;
    };
    const auto name = [&](int32_t record) {
      session_->application()->Do("Fetch Rec " + std::to_string(record) + " From Cities");
      return session_->application()->Eval("Cities.Name");
    };
    struct Case {
      int32_t record;
      const char* delay;  // ms between the keys
    } cases[] = {{2, "0"}, {3, "100"}};
    const QString docked = QString::number(qt::windowOf(ztLayerDocked())->winId());
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string("delay ") + c.delay);
      const std::string old = name(c.record);
      const int before = updates();
      const QPoint cell = widget->mapToGlobal(widget->cellRect(c.record, nameCol).center());
      // The person clicks the cell, closes the editor it opened with Esc, and types.
      const int missed = runSteps(
          {{[] { return true; },
            {"mousemove", "--sync", QString::number(cell.x()), QString::number(cell.y()),
             "click", "1"}},
           {editorOpen, {"key", "Escape"}},
           {[widget] {
              // An editor that closed gives the keyboard back to the grid, as a window manager
              // does for a transient window (a bare X server does not).
              if (editorOpen() || !state.gGridReady) return false;
              if (QApplication::focusWidget() == widget) return true;
              widget->activateWindow();
              widget->setFocus();
              return false;
            },
            {"windowfocus", "--sync", docked, "key", "--delay", c.delay, "1", "9", "9", "0",
             "Return"}}},
          [] {
            return !editorOpen() && state.gGridReady &&
                   platform::controls::input::keysTypedAhead() == 0;
          });
      EXPECT_EQ(missed, -1) << "the step that never came";
      if (editorOpen()) qt::QtEventLoop::guard([] { EditCell().hide(); });
      EXPECT_EQ(name(c.record), "1990" + old);
      EXPECT_EQ(updates() - before, 1) << "one value is sent, at Enter";
      waitFor([] { return state.gGridReady; });
    }
  });
}

}  // namespace
}  // namespace tessaly::testing

// The test's own application on the platform the environment names (xcb under xvfb-run).
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
