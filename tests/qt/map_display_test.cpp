// The map areas of the floating window on screen: MapDisplay draws its map as the MapX stand-in
// draws it and again after each repaint of the map (a toggled layer disappears); MapInfoFrame
// shows a MapInfo document window made inside it.
#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "display_fixture.h"
#include "platform/automation/factory.h"
#include "platform/controls/event_loop.h"
#include "platform/controls/map_control.h"
#include "platform/controls/picture_box.h"
#include "platform/mapx.h"
#include "platform/mbtext.h"
#include "platform/qt/widgets.h"
#include "standins/mapinfo/session.h"
#include "standins/mapinfo/windows.h"
#include "standins/mapx/install.h"
#include "support/sample_map.h"

namespace platform::qt::testing_support {
namespace {

using namespace platform::controls;
namespace fs = std::filesystem;

FormDesign mapForm() {
  FormDesign d;
  d.name = "ztLayerControl";
  d.border = BorderStyle::FixedDialog;
  d.left = 1500, d.top = 1500, d.width = 7000, d.height = 4000;
  d.controls.push_back({Kind::Frame, "Mapframe", -1, "", 120, 120, 3230, 2415});
  d.controls.push_back({Kind::MapControl, "MapDisplay", -1, "Mapframe", 40, 120, 3135, 2280});
  d.controls.push_back({Kind::PictureBox, "MapInfoFrame", -1, "", 3500, 240, 3135, 2280});
  return d;
}

// How many pixels of two pictures of one size differ.
int differing(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) ++n;
  return n;
}

class MapDisplayTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    platform::resetObjectTables();
    standins::mapx::install();
    form_ = &makeForm(mapForm());
    form_->load();
    form_->show();
  }
  void TearDown() override {
    setChildWindowPainter(nullptr);
    DisplayTest::TearDown();
    standins::mapx::uninstall();
  }
  QImage shot(const char* control) {
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return widgetOf(form_->control<Control>(control))->grab().toImage();
  }
  Form* form_ = nullptr;
};

TEST_F(MapDisplayTest, TheMapIsDrawnAndDrawnAgainWhenALayerIsHidden) {
  auto map = std::dynamic_pointer_cast<platform::mapx::Map>(
      form_->control<MapControl>("MapDisplay").map());
  ASSERT_TRUE(map);
  const QImage blank = shot("MapDisplay");
  map->layers()->add(
      std::string_view((fs::path(TESSALY_SAMPLE_DIR) / "States.tab").string()), 1);
  map->setAutoRedraw(true);
  map->refresh();
  const QImage drawn = shot("MapDisplay");
  EXPECT_GT(differing(blank, drawn), 100);

  // While AutoRedraw is off the hidden layer stays on screen; turning it on shows the change.
  map->setAutoRedraw(false);
  map->layers()->item(1)->setVisible(false);
  EXPECT_EQ(differing(drawn, shot("MapDisplay")), 0);
  map->setAutoRedraw(true);
  EXPECT_EQ(differing(blank, shot("MapDisplay")), 0);
}

// A press on the view map while an in-place editor waits over the window (a modal form that
// ends by a click elsewhere) ends the editor first; the map then takes the press and its
// release with its tool, once: the zoom-in tool halves the zoom. Without an editor the same
// click zooms at once, as the model's mouse entry does.
TEST_F(MapDisplayTest, APressOnTheMapWhileAnEditorIsOpenEndsItAndThenActs) {
  auto map = std::dynamic_pointer_cast<platform::mapx::Map>(
      form_->control<MapControl>("MapDisplay").map());
  ASSERT_TRUE(map);
  map->layers()->add(
      std::string_view((fs::path(TESSALY_SAMPLE_DIR) / "States.tab").string()), 1);
  map->setCurrentTool(platform::mapx::kToolZoomIn);
  QWidget* widget = widgetOf(form_->control<Control>("MapDisplay"));
  const QPoint at(widget->width() / 2, widget->height() / 2);

  FormDesign d;
  d.name = "EditCell";
  d.border = BorderStyle::None;
  d.left = 2000, d.top = 2000, d.width = 1500, d.height = 300;
  d.controls.push_back({Kind::TextBox, "ecell", -1, "", 0, 0, 1500, 300});
  Form& editor = makeForm(d);
  std::vector<double> zoomAtEnd;
  editor.on("Form_ClickElsewhere", [&] {
    zoomAtEnd.push_back(map->zoom());
    editor.hide();
  });
  editor.load();

  const double opened = map->zoom();
  bool clicked = false;
  QTimer person;
  person.setInterval(20);
  QObject::connect(&person, &QTimer::timeout, [&] {
    if (clicked || !editor.visible()) return;
    clicked = true;
    clickAt(widget, at);
  });
  person.start();
  // A press the map drops leaves the editor waiting: the deadline ends it for the checks.
  bool timedOut = false;
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, [&] {
    timedOut = true;
    editor.hide();
  });
  deadline.start(5000);
  editor.show(true, form_);
  person.stop();
  deadline.stop();
  eventLoop().doEvents();
  ASSERT_TRUE(clicked);
  EXPECT_FALSE(timedOut) << "the press on the map did not end the editor";
  EXPECT_EQ(zoomAtEnd, std::vector<double>{opened}) << "the map acted before the editor ended";
  EXPECT_FALSE(editor.visible());
  const double halved = map->zoom();
  EXPECT_NEAR(halved, opened / 2, opened * 1e-6);

  clickAt(widget, at);
  EXPECT_NEAR(map->zoom(), halved / 2, opened * 1e-6);
}

TEST_F(MapDisplayTest, APictureBoxShowsTheDocumentWindowMadeInsideIt) {
  const fs::path folder = fs::temp_directory_path() / "tessaly_map_display_frame";
  fs::remove_all(folder);
  fs::create_directories(folder);
  standins::mapinfo::SessionConfig config;
  config.startFolder = folder;
  config.tempRoot = folder;
  auto session = std::make_unique<standins::mapinfo::Session>(std::move(config));
  tessaly::testing::openSampleTables(*session, folder);
  setChildWindowPainter([&](os::HWND child, QPainter& p, const QRect& target) {
    for (const auto* w : session->windows().all())
      if (w->handle == child) {
        standins::mapinfo::drawDocumentWindow(*session, *w, p, QRectF(target));
        return true;
      }
    return false;
  });
  const QImage empty = shot("MapInfoFrame");
  const os::HWND box = form_->control<PictureBox>("MapInfoFrame").hWnd();
  session->doStatements("Set Next Document Parent " + platform::mbPlain(int64_t{box}) +
                        " Style 1");
  session->doStatements("Map From States");
  EXPECT_GT(differing(empty, shot("MapInfoFrame")), 100);
  setChildWindowPainter(nullptr);
  session.reset();
  fs::remove_all(folder);
}

}  // namespace
}  // namespace platform::qt::testing_support
