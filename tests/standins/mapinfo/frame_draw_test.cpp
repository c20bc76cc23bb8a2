// MapInfo's frame as a person sees it: the document windows drawn at their places in the
// document area, back to front with the front one's caption active; a map's contents follow
// its layers (a layer turned off leaves the picture); minimised windows as bars along the
// bottom, maximised ones over the whole area; windows made inside an outside parent left out.
// A point of the client area finds the document window drawn on top there.
#include <gtest/gtest.h>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cstdlib>
#include <memory>
#include <string>

#include "maps_fixture.h"
#include "platform/os/window_manager.h"
#include "standins/mapinfo/frame_draw.h"

namespace standins::mapinfo {
namespace {

namespace os = platform::os;
using testing_support::MapsTest;

const QColor kWorkspace{128, 128, 128};
const QColor kFace{212, 208, 200};
const QColor kActiveCaption{10, 36, 106};
const QColor kInactiveCaption{128, 128, 128};
constexpr QRgb kArandel = 16768458;  // the brush of one of States' regions

// Text needs a GUI application; the offscreen one serves when none is made yet.
void ensureGuiApplication() {
  if (QCoreApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "frame_draw";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<QGuiApplication> app = std::make_unique<QGuiApplication>(argc, argv);
}

// A caption's colour at its left end (its gradient starts there).
bool captionAt(const QImage& image, QPoint at, const QColor& start) {
  const QColor c = image.pixelColor(at);
  return std::abs(c.red() - start.red()) <= 4 && std::abs(c.green() - start.green()) <= 4 &&
         std::abs(c.blue() - start.blue()) <= 4;
}

int countColour(const QImage& image, const QRect& area, QRgb rgb) {
  int n = 0;
  const QRect r = area & image.rect();
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == rgb) ++n;
  return n;
}

class FrameDrawTest : public MapsTest {
 protected:
  void SetUp() override { ensureGuiApplication(); }

  // The client area as the frame's window draws it: its width, and its height down to the
  // document area's bottom edge.
  QImage client() {
    const os::WindowRecord* area = os::windowManager().find(session().documentAreaHandle());
    QImage image(area->rect.right, area->rect.bottom, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    drawFrameClient(session(), painter, image.size());
    return image;
  }
  DocumentPlace place(int32_t id) {
    return documentPlace(session(), *session().windows().find(id));
  }
  QRect areaRect() {
    const os::Rect r = os::windowManager().find(session().documentAreaHandle())->rect;
    return QRect(r.left, r.top, r.width(), r.height());
  }
};

TEST_F(FrameDrawTest, MapIsDrawnInItsFrameAtItsPlaceAndFollowsItsLayers) {
  Session& s = startWithMap();
  s.doStatements("Set Window 4101 Position (0.5, 0.25) Width 4 Height 3");
  const DocumentPlace map = place(4101);
  // 96 dpi: half an inch in and a quarter down from the document area's corner.
  EXPECT_EQ(map.outer, QRect(areaRect().topLeft() + QPoint(48, 24), QSize(384, 288)));
  EXPECT_EQ(map.contents, map.outer.adjusted(kDocumentBorder, kDocumentBorder + kDocumentCaption,
                                             -kDocumentBorder, -kDocumentBorder));

  const QImage shown = client();
  EXPECT_EQ(shown.pixelColor(5, 5), kFace);  // the band of the menu bar and tool bars
  EXPECT_EQ(shown.pixelColor(areaRect().topLeft() + QPoint(10, 10)), kWorkspace);
  EXPECT_TRUE(captionAt(shown, map.outer.topLeft() + QPoint(4, 6), kActiveCaption));
  EXPECT_GT(countColour(shown, map.contents, kArandel), 1000);
  EXPECT_EQ(countColour(shown, map.contents.adjusted(-2, -2, 2, 2), kArandel),
            countColour(shown, shown.rect(), kArandel));

  s.doStatements("Set Map Window 4101 Layer 3 Display Off");
  const QImage off = client();
  EXPECT_EQ(countColour(off, off.rect(), kArandel), 0);
  // Only the map's contents changed.
  EXPECT_EQ(off.copy(QRect(0, 0, off.width(), map.contents.top())),
            shown.copy(QRect(0, 0, shown.width(), map.contents.top())));
}

TEST_F(FrameDrawTest, WindowsOverlapBackToFrontAndOnlyTheFrontOneIsActive) {
  Session& s = startWithMap();
  s.doStatements("Set Window 4101 Position (0, 0) Width 4 Height 3");
  s.doStatements("Browse * From States Position (2, 1) Width 4 Height 3");
  const DocumentPlace map = place(4101), browser = place(4102);
  const QRect overlap = map.contents & browser.outer;
  ASSERT_FALSE(overlap.isEmpty());
  const QPoint mapCaption = map.outer.topLeft() + QPoint(4, 6);
  const QPoint browserCaption = browser.outer.topLeft() + QPoint(4, 6);

  const QImage browserInFront = client();
  EXPECT_TRUE(captionAt(browserInFront, browserCaption, kActiveCaption));
  EXPECT_TRUE(captionAt(browserInFront, mapCaption, kInactiveCaption));
  EXPECT_EQ(countColour(browserInFront, overlap, kArandel), 0);

  s.doStatements("Set Window 4101 Front");
  const QImage mapInFront = client();
  EXPECT_TRUE(captionAt(mapInFront, mapCaption, kActiveCaption));
  EXPECT_FALSE(captionAt(mapInFront, browserCaption, kActiveCaption));
  EXPECT_FALSE(captionAt(mapInFront, browserCaption, kInactiveCaption));
  // The overlap shows the map as it looks with the browser out of the way.
  s.doStatements("Set Window 4102 Min");
  EXPECT_EQ(mapInFront.copy(overlap), client().copy(overlap));
}

TEST_F(FrameDrawTest, MinimisedWindowsLineTheBottomAndAMaximisedOneFillsTheArea) {
  Session& s = startWithMap();
  s.doStatements("Map From States");
  s.doStatements("Set Window 4101 Min");
  s.doStatements("Set Window 4102 Min");
  const QRect area = areaRect();
  const int bar = kDocumentCaption + 2 * kDocumentBorder;
  EXPECT_EQ(place(4101).outer, QRect(area.left(), area.bottom() + 1 - bar, kMinimisedWidth, bar));
  EXPECT_EQ(place(4102).outer, place(4101).outer.translated(kMinimisedWidth, 0));
  EXPECT_TRUE(place(4101).contents.isEmpty());
  EXPECT_EQ(countColour(client(), QRect(0, 0, 5000, 5000), kArandel), 0);

  s.doStatements("Set Window 4102 Max");
  EXPECT_EQ(place(4102).contents, area);
  const QImage maximised = client();
  EXPECT_GT(countColour(maximised, area, kArandel), 10000);
  EXPECT_EQ(maximised.pixelColor(5, 5), kFace);  // the bars' band stays
}

TEST_F(FrameDrawTest, WindowInsideAnOutsideParentIsNotDrawnInTheFrame) {
  Session& s = start();
  s.doStatements("Open Table \"States\"");
  const os::HWND box =
      os::windowManager().create(os::WindowKind::Form, "outside", {0, 0, 300, 200});
  s.doStatements("Set Next Document Parent " + std::to_string(box) + " Style 1");
  s.doStatements("Map From States");
  EXPECT_TRUE(place(4101).outer.isEmpty());
  EXPECT_EQ(countColour(client(), QRect(0, 0, 5000, 5000), kArandel), 0);
  EXPECT_EQ(documentAt(s, areaRect().topLeft() + QPoint(10, 30)), 0);
}

TEST_F(FrameDrawTest, PointFindsTheWindowDrawnOnTopThere) {
  Session& s = startWithMap();
  s.doStatements("Set Window 4101 Position (0, 0) Width 4 Height 3");
  s.doStatements("Browse * From States Position (2, 1) Width 4 Height 3");
  const DocumentPlace map = place(4101), browser = place(4102);
  const QPoint overlap = (map.outer & browser.outer).center();
  const QPoint mapAlone = map.outer.topLeft() + QPoint(3, 3);
  const QPoint browserAlone = browser.outer.bottomRight() - QPoint(3, 3);
  ASSERT_FALSE(browser.outer.contains(mapAlone));
  ASSERT_FALSE(map.outer.contains(browserAlone));
  struct Case {
    const char* what;
    QPoint at;
    int32_t id;
  };
  const Case browserInFront[] = {
      {"the overlap, the browser in front", overlap, 4102},
      {"the map alone", mapAlone, 4101},
      {"the map's first pixel", map.outer.topLeft(), 4101},
      {"the browser alone", browserAlone, 4102},
      {"the browser's last pixel", browser.outer.bottomRight(), 4102},
      {"just right of the browser", browser.outer.bottomRight() + QPoint(1, 0), 0},
      {"just below the browser", browser.outer.bottomRight() + QPoint(0, 1), 0},
      {"the empty document area", areaRect().bottomRight() - QPoint(2, 2), 0},
      {"the bars' band", QPoint(5, 5), 0},
  };
  for (const Case& c : browserInFront) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(documentAt(s, c.at), c.id);
  }

  s.doStatements("Set Window 4101 Front");
  EXPECT_EQ(documentAt(s, overlap), 4101);
  EXPECT_EQ(documentAt(s, browserAlone), 4102);
  // The part of a window past the document area's edge is not drawn, so not found.
  s.doStatements("Set Window 4102 Position (-1, 3.5) Width 4 Height 1");
  const QPoint pastTheEdge(areaRect().left() - 1, place(4102).outer.center().y());
  ASSERT_TRUE(place(4102).outer.contains(pastTheEdge));
  EXPECT_EQ(documentAt(s, pastTheEdge), 0);
  EXPECT_EQ(documentAt(s, pastTheEdge + QPoint(1, 0)), 4102);
}

TEST_F(FrameDrawTest, PointFindsMinimisedBarsAndAMaximisedWindow) {
  Session& s = startWithMap();
  s.doStatements("Map From States");
  s.doStatements("Set Window 4101 Min");
  s.doStatements("Set Window 4102 Min");
  const QRect first = place(4101).outer, second = place(4102).outer;
  EXPECT_EQ(documentAt(s, first.center()), 4101);
  EXPECT_EQ(documentAt(s, second.topLeft()), 4102);
  EXPECT_EQ(documentAt(s, second.topRight() + QPoint(1, 0)), 0);
  EXPECT_EQ(documentAt(s, first.topLeft() - QPoint(0, 1)), 0);

  s.doStatements("Set Window 4101 Max");
  s.doStatements("Set Window 4101 Front");
  EXPECT_EQ(documentAt(s, areaRect().center()), 4101);
  EXPECT_EQ(documentAt(s, areaRect().topLeft()), 4101);
}

// The Message window floats at the document area's bottom right while open, its caption and
// its last lines in dark text on white; closed, the map beneath shows again.
TEST_F(FrameDrawTest, OpenMessageWindowShowsItsLastLines) {
  Session& s = startWithMap();
  s.doStatements("Set Window 4101 Max");
  const QRect area = areaRect();
  const QRect outer(area.right() + 1 - std::min(420, area.width()),
                    area.bottom() + 1 - std::min(150, area.height()), std::min(420, area.width()),
                    std::min(150, area.height()));
  const QRect text = outer.adjusted(kDocumentBorder, kDocumentBorder + kDocumentCaption,
                                    -kDocumentBorder, -kDocumentBorder);
  const auto dark = [](const QImage& image, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (qGray(image.pixel(x, y)) < 100) ++n;
    return n;
  };
  for (int k = 1; k <= 30; ++k)
    s.doStatements("Print \"line " + std::to_string(k) + " of the run\"");
  const QImage open = client();
  EXPECT_TRUE(captionAt(open, outer.topLeft() + QPoint(4, 6), kInactiveCaption));
  EXPECT_GT(dark(open, text), 100) << "the text of the last lines";
  s.doStatements("Close Window Message");
  EXPECT_FALSE(captionAt(client(), outer.topLeft() + QPoint(4, 6), kInactiveCaption));
}

// A window in front of MapInfo along its frame's bottom edge (the docked layer window) covers
// the document area's bottom: the Message window opens above it, full height, where its last
// lines can be read; a window behind MapInfo's frame changes nothing.
TEST_F(FrameDrawTest, MessageWindowOpensAboveAWindowCoveringTheAreaFromBelow) {
  Session& s = startWithMap();
  s.doStatements("Print \"line 1\"");
  const QRect area = areaRect();
  const QRect alone = messageWindowPlace(s, area);
  EXPECT_EQ(alone.bottom(), area.bottom());

  os::WindowManager& wm = os::windowManager();
  const os::WindowRecord* frame = wm.find(s.frameHandle());
  const int clientTop = frame->rect.top + kCaptionHeight;
  // Covers the bottom 200 pixels of the area and a little below the frame.
  const int coverTop = clientTop + area.bottom() + 1 - 200;
  const os::HWND docked =
      wm.create(os::WindowKind::Form, "Docked",
                {frame->rect.left, coverTop, frame->rect.right, frame->rect.bottom + 40});
  wm.setVisible(docked, true);
  const QRect above = messageWindowPlace(s, area);
  EXPECT_EQ(above.bottom() + 1, coverTop - clientTop);
  EXPECT_EQ(above.height(), 150);
  EXPECT_EQ(above.right(), area.right());
  const QImage shown = client();
  EXPECT_TRUE(captionAt(shown, above.topLeft() + QPoint(4, 6), kInactiveCaption));

  // Behind the frame it covers nothing.
  wm.SetWindowPos(s.frameHandle(), os::HWND_TOP, 0, 0, 0, 0, os::SWP_NOSIZE | os::SWP_NOMOVE);
  EXPECT_EQ(messageWindowPlace(s, area).bottom(), area.bottom());
  wm.destroy(docked);
}

}  // namespace
}  // namespace standins::mapinfo
