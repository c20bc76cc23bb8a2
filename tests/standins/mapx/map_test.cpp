// The map: its view in the distance unit, the first layer's extent, repaints of a map with a
// widget, the drawing, and the mouse tools.
#include "mapx_fixture.h"
#include "platform/mapx.h"
#include "standins/mapx/layer.h"

namespace standins::mapx {
namespace {

using namespace testing_support;
namespace px = platform::mapx;
using platform::Variant;

// The number of pixels that differ between two images of one size.
int difference(const QImage& a, const QImage& b) {
  // Compares pixel by pixel over the size of a, so b must be at least as large.
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

// Counts the pixels that are not pure white; a render with nothing visible counts 0.
int inked(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) != qRgb(255, 255, 255);
  return n;
}

class MapTest : public MapxTest {};

TEST_F(MapTest, FirstLayerOfAnEmptyMapSetsTheViewToItsExtent) {
  const auto map = sampleMap({"States", "Cities"});
  // The assertions place the States extent at longitude 140 to 153.2 and latitude -38.4 to -29.6,
  // and the view centres on the middle of it.
  EXPECT_NEAR(map->centerX(), (140 + 153.2) / 2, 1e-9);
  EXPECT_NEAR(map->centerY(), (-38.4 + -29.6) / 2, 1e-9);
  // The view is 13.2 degrees wide (400 x 300 px shows the 8.8 degrees of height) ...
  EXPECT_NEAR(map->viewWidth(), 13.2, 1e-9);
  EXPECT_NEAR(map->bounds()->width(), 13.2, 1e-9);
  // ... and Zoom tells it in miles along the centre's parallel.
  const double miles = 13.2 * 111319.49079327357 * std::cos(map->centerY() * M_PI / 180) / 1609.344;
  EXPECT_NEAR(map->zoom(), miles, 1e-6);
  // A view set before the first layer stays.
  auto set = std::make_shared<MapObject>();
  set->setZoom(50);
  set->setCenterX(1);
  set->layers()->add(sampleTable("States.tab").string(), 1);
  EXPECT_EQ(set->zoom(), 50);
  EXPECT_EQ(set->centerX(), 1);
}

TEST_F(MapTest, ZoomKeepsTheCentreAndMapUnitReexpressesIt) {
  const auto map = sampleMap({"States"});
  map->setCenterX(146);
  map->setCenterY(-33);
  map->setZoom(300);
  EXPECT_EQ(map->centerX(), 146);
  EXPECT_EQ(map->zoom(), 300);
  const double width = map->viewWidth();
  // Changing the unit re-expresses Zoom, so 300 miles becomes about 482.8 km, while the view width
  // in degrees stays the same.
  map->setMapUnit(px::kUnitKilometer);
  EXPECT_NEAR(map->zoom(), 300 * 1.609344, 1e-9);
  EXPECT_NEAR(map->viewWidth(), width, 1e-12);
  map->setMapUnit(px::kUnitDegree);
  // In degrees, Zoom is the view width itself.
  EXPECT_NEAR(map->zoom(), width, 1e-9);
  const platform::ObjectRef late = map;
  // Zero and negative zooms are refused through the late-bound setter.
  for (const Variant& bad : {Variant(0), Variant(-3.5)}) {
    EXPECT_EQ(errorOf([&] { late->let("Zoom", bad); }), px::kErrorInvalidArgument);
  }
  // An unknown unit raises and leaves the unit at degrees.
  EXPECT_EQ(errorOf([&] { late->let("MapUnit", Variant(14)); }), px::kErrorInvalidArgument);
  EXPECT_EQ(map->mapUnit(), px::kUnitDegree);
  map->setCurrentTool(1234);  // stored, behaves as the arrow
  EXPECT_EQ(map->currentTool(), 1234);
  EXPECT_EQ(map->cursor(), "arrow");
}

TEST_F(MapTest, WidgetRepaintsOnceAfterChangesWhileAutoRedrawIsOn) {
  const auto map = sampleMap({"States"});
  // Setting a widget size is what makes the map post repaints; the windowless test below shows the
  // other case.
  map->setWidgetSize(200, 150);
  int heard = 0;
  map->setRepaintListener([&] { ++heard; });
  const auto layer = map->layers()->item(1);
  layer->setVisible(false);
  layer->style()->setRegionColor(1);
  EXPECT_EQ(map->repaintCount(), 0);  // posted, not yet run
  // The two changes above were merged into one posted repaint, which runs here and reaches the
  // listener once.
  platform::headlessLoop().doEvents();
  EXPECT_EQ(map->repaintCount(), 1);
  EXPECT_EQ(heard, 1);

  map->setAutoRedraw(false);
  layer->setVisible(true);
  // With AutoRedraw off, neither change posts a repaint.
  map->layers()->move(1, 1);
  platform::headlessLoop().doEvents();
  EXPECT_EQ(map->repaintCount(), 1);
  map->refresh();  // even while off
  EXPECT_EQ(map->repaintCount(), 2);
  map->setAutoRedraw(true);  // repaints once, at once
  EXPECT_EQ(map->repaintCount(), 3);
  platform::headlessLoop().doEvents();
  // Switching AutoRedraw on repainted directly and left nothing posted.
  EXPECT_EQ(map->repaintCount(), 3);
}

TEST_F(MapTest, WindowlessMapPostsNoRepaints) {
  const auto map = sampleMap({"States"});
  map->layers()->item(1)->setVisible(false);
  // Without setWidgetSize the change posts nothing to the loop.
  EXPECT_EQ(platform::headlessLoop().pendingPosted(), 0u);
}

TEST_F(MapTest, DrawingHonoursVisibilityZoomLayersAndOverride) {
  const auto map = sampleMap({"States"});
  const auto states = map->layers()->item(1);
  const QImage drawn = map->render(200, 150);
  EXPECT_GT(inked(drawn), 1000);
  states->setVisible(false);
  EXPECT_EQ(inked(map->render(200, 150)), 0);
  states->setVisible(true);
  states->setZoomLayer(true);
  states->setZoomMin(0);
  // With ZoomLayer on, the layer shows only while the map's zoom lies within ZoomMin and ZoomMax.
  // A maximum of half the current zoom hides it; twice the zoom gives back an identical image.
  states->setZoomMax(map->zoom() / 2);
  EXPECT_EQ(inked(map->render(200, 150)), 0);
  states->setZoomMax(map->zoom() * 2);
  EXPECT_EQ(difference(map->render(200, 150), drawn), 0);
  // OverrideStyle makes the layer's style replace each feature's own style, so the fill turns
  // green.
  states->setOverrideStyle(true);
  states->style()->setRegionColor(0x00FF00);
  // Inside Arandel, whose own fill is pale orange.
  const QPointF inside = map->toPixel(142, -32, 200, 150);
  const QImage green = map->render(200, 150);
  EXPECT_EQ(green.pixelColor(inside.toPoint()), QColor(0, 255, 0));
  states->setOverrideStyle(false);
  EXPECT_EQ(map->render(200, 150).pixelColor(inside.toPoint()), QColor(0xFF, 0xDD, 0xCA));
}

TEST_F(MapTest, MarksLabelsAndTitleAddInk) {
  const auto map = sampleMap({"Roads", "States"});
  const auto roads = map->layers()->item(1), states = map->layers()->item(2);
  const QImage plain = map->render(300, 200);
  roads->setShowNodes(true);
  EXPECT_GT(difference(map->render(300, 200), plain), 0);
  roads->setShowNodes(false);
  states->setShowCentroids(true);
  EXPECT_GT(difference(map->render(300, 200), plain), 0);
  states->setShowCentroids(false);

  // Labels need AutoLabel and a field (or a bound dataset, whose first field serves).
  states->setAutoLabel(true);
  EXPECT_EQ(difference(map->render(300, 200), plain), 0);
  // Adding a dataset on the layer supplies the label text from its first field.
  map->datasets()->add(6, states, {});
  const QImage labelled = map->render(300, 200);
  EXPECT_GT(difference(labelled, plain), 0);
  states->labelProperties()->setVisible(false);
  EXPECT_EQ(difference(map->render(300, 200), plain), 0);
  states->labelProperties()->setVisible(true);
  // A LabelMax of 0 allows no labels at all.
  states->labelProperties()->setLabelMax(0);
  EXPECT_EQ(difference(map->render(300, 200), plain), 0);
  states->labelProperties()->setLabelMax(100);

  map->title()->setCaption("Region");
  const QImage titled = map->render(300, 200);
  // Compared with the labelled image, because the labels are still on.
  EXPECT_GT(difference(titled, labelled), 0);
  map->title()->setVisible(false);
  EXPECT_EQ(difference(map->render(300, 200), labelled), 0);
}

TEST_F(MapTest, ZoomToolsWorkAboutThePointClicked) {
  const auto map = sampleMap({"States"});
  map->setCenterX(146);
  map->setCenterY(-34);
  map->setZoom(400);
  double x = 0, y = 0;
  // The world point under pixel (300, 150), about which the zoom tools act.
  map->toWorld(300, 150, x, y);  // right of the centre
  map->setCurrentTool(px::kToolZoomIn);
  EXPECT_EQ(map->cursor(), "zoom in");
  map->press(300, 150);
  map->release(300, 150);
  // A click with ZoomIn halves the zoom and moves the centre halfway toward the clicked point,
  // which keeps that point under the same pixel.
  EXPECT_NEAR(map->zoom(), 200, 1e-9);
  EXPECT_NEAR(map->centerX(), x + (146 - x) / 2, 1e-9);
  map->setCurrentTool(px::kToolZoomOut);
  map->press(300, 150);
  map->release(300, 150);
  // ZoomOut doubles the zoom back to 400.
  EXPECT_NEAR(map->zoom(), 400, 1e-9);
  // A dragged box on the zoom-in tool zooms to the box.
  map->setCurrentTool(px::kToolZoomIn);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  map->toWorld(100, 75, x0, y0);
  map->toWorld(300, 225, x1, y1);
  map->press(100, 75);
  map->dragTo(200, 150);
  // The press and release points set the box; the drag in between does not.
  map->release(300, 225);
  EXPECT_NEAR(map->centerX(), (x0 + x1) / 2, 1e-9);
  EXPECT_NEAR(map->viewWidth(), x1 - x0, 1e-9);
}

TEST_F(MapTest, PanDragMovesTheCentre) {
  const auto map = sampleMap({"States"});
  const double cx = map->centerX(), cy = map->centerY();
  // Degrees per pixel at the current view, used to turn pixel moves into world moves.
  const double perPixel = map->viewWidth() / map->pixelWidth();
  map->setCurrentTool(px::kToolPan);
  map->press(100, 100);
  map->dragTo(120, 100);
  // The release point, not the last drag point, decides the move: 20 px right and 10 px up, so
  // CenterX drops by 20 pixels' worth and CenterY by 10.
  map->release(120, 90);
  EXPECT_NEAR(map->centerX(), cx - 20 * perPixel, 1e-9);
  EXPECT_NEAR(map->centerY(), cy - 10 * perPixel, 1e-9);
}

TEST_F(MapTest, SelectToolPicksTheNearestSelectableFeature) {
  const auto map = sampleMap({"Cities", "States"});
  map->setCurrentTool(px::kToolSelect);
  const QPointF portArlen = map->toPixel(142.2, -31.9, map->pixelWidth(), map->pixelHeight());
  // Two pixels off the city still picks it. values()[0] is the first column, which holds the name.
  map->press(portArlen.x() + 2, portArlen.y());
  map->release(portArlen.x() + 2, portArlen.y());
  ASSERT_EQ(map->selection().size(), 1u);
  EXPECT_EQ(map->selection()[0]->values()[0].toString(), "Port Arlen");
  // Shift adds a region picked inside it (no city is near); a plain click replaces the
  // selection.
  const QPointF estival = map->toPixel(146, -36, map->pixelWidth(), map->pixelHeight());
  // The third argument holds Shift, so the region is added to the selection instead of replacing
  // it.
  map->press(estival.x(), estival.y(), true);
  map->release(estival.x(), estival.y());
  ASSERT_EQ(map->selection().size(), 2u);
  EXPECT_EQ(map->selection()[1]->values()[0].toString(), "Estival");
  map->layers()->item(2)->setSelectable(false);
  // With States no longer selectable, a plain click finds nothing and replaces the selection with
  // none.
  map->press(estival.x(), estival.y());
  map->release(estival.x(), estival.y());
  EXPECT_TRUE(map->selection().empty());
}

}  // namespace
}  // namespace standins::mapx
