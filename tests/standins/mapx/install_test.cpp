// Installing the stand-in: objects by ProgID, and none once uninstalled (429); the maps of
// map controls, bound to their control's size and window members.
#include "mapx_fixture.h"
#include "platform/controls/form.h"
#include "platform/controls/map_control.h"
#include "platform/mapx.h"
#include "platform/os/window_manager.h"
#include "standins/mapx/features.h"

namespace standins::mapx {
namespace {

using namespace testing_support;
namespace px = platform::mapx;
using platform::Variant;
using platform::controls::ControlDesign;
using platform::controls::Form;
using platform::controls::FormDesign;
using platform::controls::Kind;
using platform::controls::MapControl;

// Each ProgID paired with the class name its object reports.
const std::pair<std::string_view, const char*> kProgIds[] = {
    {px::kMapProgId, "Map"},         {px::kLayerInfoProgId, "LayerInfo"},
    {px::kFeatureProgId, "Feature"}, {px::kRectangleProgId, "Rectangle"},
    {px::kStyleProgId, "Style"},
};

class InstallTest : public MapxTest {};

TEST_F(InstallTest, ProgIdsCreateNewObjectsWhileInstalled) {
  EXPECT_TRUE(isInstalled());
  for (const auto& [progId, className] : kProgIds) {
    SCOPED_TRACE(progId);
    // Each creation yields a new object, and the lower-cased ProgID also creates one.
    const platform::ObjectRef a = platform::createObject(progId);
    EXPECT_EQ(a->className(), className);
    EXPECT_NE(platform::createObject(platform::lower(progId)), a);
  }
  // The map ProgID's object is a px::Map.
  EXPECT_NE(std::dynamic_pointer_cast<px::Map>(platform::createObject(px::kMapProgId)), nullptr);
}

TEST_F(InstallTest, UninstalledCreationRaises429AndReinstallingRestoresIt) {
  uninstall();
  EXPECT_FALSE(isInstalled());
  for (const auto& [progId, className] : kProgIds) {
    SCOPED_TRACE(progId);
    // While uninstalled, every ProgID fails with the cannot-create-object error.
    EXPECT_EQ(errorOf([&] { platform::createObject(progId); }), platform::err::kCantCreateObject);
  }
  install();
  EXPECT_EQ(platform::createObject(px::kStyleProgId)->className(), "Style");
}

TEST_F(InstallTest, FreeFeatureAddsToALayerAsACopyNumberedLast) {
  const auto map = sampleMap({"Cities"});
  const auto feature =
      std::dynamic_pointer_cast<px::Feature>(platform::createObject(px::kFeatureProgId));
  // A freshly created feature has the null type until it is added.
  EXPECT_EQ(feature->type(), px::kFeatureTypeNull);
  feature->style()->setSymbolCharacter(50);
  const platform::ObjectRef features = map->layers()->item(1)->allFeatures();
  call(features, "Add", {Variant(platform::ObjectRef(feature))});
  // Cities has five features, so the added one makes six.
  EXPECT_EQ(get(features, "Count"), Variant(6));
  const auto added =
      std::dynamic_pointer_cast<FeatureObject>(map->layers()->item(1)->allFeatures()->item(6));
  // The layer keeps a copy rather than the object passed in. The copy is numbered 6 and carries
  // the feature's style.
  EXPECT_NE(added, feature);
  EXPECT_EQ(added->featureId(), 6);
  EXPECT_EQ(added->style()->symbolCharacter(), 50);
  EXPECT_EQ(added->values().size(), 4u);
}

class MapControlTest : public MapxTest {
 protected:
  void SetUp() override {
    MapxTest::SetUp();
    // Resets the window manager so that each test starts with no windows.
    platform::os::windowManager().reset();
    design_.name = "ztLayerControl";
    // A frame with a map control inside it, sized in the form's own units.
    design_.controls.push_back({Kind::Frame, "Mapframe", -1, {}, 100, 100, 4000, 3000});
    design_.controls.push_back(
        {Kind::MapControl, "MapDisplay", -1, "Mapframe", 40, 120, 3135, 2280});
  }
  FormDesign design_;
};

TEST_F(MapControlTest, ControlGetsAMapThatReadsItsWindowMembers) {
  auto form = std::make_unique<Form>(design_);
  form->load();
  auto& control = form->control<MapControl>("MapDisplay");
  const auto map = std::dynamic_pointer_cast<MapObject>(control.map());
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->name(), "MapDisplay");
  EXPECT_TRUE(map->hasWidget());
  // The pixel size is 15 units a pixel: 3135/15 = 209 and 2280/15 = 152.
  EXPECT_EQ(map->pixelWidth(), 209);
  EXPECT_EQ(map->pixelHeight(), 152);
  EXPECT_EQ(get(map, "Left"), Variant(40));
  EXPECT_EQ(get(map, "Width"), Variant(3135));
  EXPECT_EQ(get(map, "hWnd"), Variant(static_cast<int32_t>(control.hWnd())));
  // Window members written through the map reach the control. The new height of 1500 units is 100
  // pixels.
  platform::ObjectRef(map)->let("Visible", Variant(false));
  EXPECT_FALSE(control.visible());
  platform::ObjectRef(map)->let("Height", Variant(1500));
  EXPECT_EQ(map->pixelHeight(), 100);
  // Changes to the view map repaint its widget.
  map->layers()->add(sampleTable("States.tab").string(), 1);
  // The repaint comes through the event loop, so it counts only after doEvents.
  platform::headlessLoop().doEvents();
  EXPECT_EQ(map->repaintCount(), 1);
  form->unload();
  form.reset();
  // The map outlives its control without reaching for it.
  EXPECT_EQ(map->control(), nullptr);
  EXPECT_EQ(errorOf([&] { get(map, "Width"); }), platform::err::kMemberNotSupported);
  EXPECT_EQ(map->layers()->count(), 1);
}

TEST_F(MapControlTest, NoMapForControlsWhileUninstalled) {
  uninstall();
  Form form(design_);
  form.load();
  EXPECT_EQ(form.control<MapControl>("MapDisplay").map(), nullptr);
  form.unload();
}

}  // namespace
}  // namespace standins::mapx
