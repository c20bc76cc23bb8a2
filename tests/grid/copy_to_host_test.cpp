// A MapX host's map and the view map: the grid's load copies every host layer into the view
// map (createlayer), and OK carries the view map back (copytomap2): the change log replayed in
// order, then each layer's settings; a log that does not fit and a failing host leave OK
// unanswered.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/state.h"
#include "grid/services.h"
#include "grid_test.h"
#include "platform/automation/error.h"
#include "platform/automation/factory.h"
#include "platform/controls/map_control.h"
#include "platform/mapx.h"
#include "platform/os/dialogs.h"
#include "standins/mapx/install.h"
#include "standins/mapx/map.h"
#include "standins/mapx/transcript.h"

namespace tessaly::testing {
namespace {

namespace px = platform::mapx;

std::string sample(const char* table) {
  return (std::filesystem::path(TESSALY_SAMPLE_DIR) / (std::string(table) + ".tab")).string();
}

std::vector<std::string> names(const px::Map& map) {
  std::vector<std::string> out;
  for (int32_t i = 1; i <= map.layers()->count(); ++i) out.push_back(map.layers()->item(i)->name());
  return out;
}

class CopyToHostTest : public MapXViewTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MapXViewTest::SetUp());
    host = std::make_shared<standins::mapx::MapObject>("Map 1");
    state.gMapper = host;
  }
  void TearDown() override {
    host.reset();
    MapXViewTest::TearDown();
  }
  // The host's map of these tables, and the grid loaded from it as the window's load does.
  void load(std::initializer_list<const char*> tables) {
    for (const char* table : tables)
      host->layers()->add(std::string_view(sample(table)), host->layers()->count() + 1);
    state.gLayerCount = host->layers()->count();
    setMapcolatts();
    labelgrid();
    clearViewChanges();
    LoadMapGrid(true);
    standins::mapx::transcript().clear();
  }
  // A 20 x 10 px image placed by a table of that type ("RASTER" or "GRID") in the test folder.
  std::string imageTable(const std::string& name, const std::string& type) const {
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    image.save(QString::fromStdString((folder() / (name + ".png")).string()));
    const auto tab = folder() / (name + ".tab");
    std::ofstream(tab, std::ios::binary)
        << "!table\n!version 300\n!charset WindowsLatin1\n\nDefinition Table\n  File \""
        << name << ".png\"\n  Type \"" << type
        << "\"\n  (140,-30) (0,0) Label \"Pt 1\",\n  (150,-30) (20,0) Label \"Pt 2\",\n"
           "  (140,-35) (0,10) Label \"Pt 3\"\n  CoordSys Earth Projection 1, 104\n"
           "  Units \"degree\"\n";
    return tab.string();
  }
  std::vector<std::string> hostSets() const {
    return standins::mapx::transcript().textsUnder("Map 1");
  }

  std::shared_ptr<standins::mapx::MapObject> host;
};

TEST_F(CopyToHostTest, TheViewMapStartsAsTheHostsAndOkCopiesAToggleBack) {
  load({"States", "Roads", "Cities"});
  EXPECT_EQ(names(*view), names(*host));
  EXPECT_EQ(view->layers()->item(2)->fileSpec(), host->layers()->item(2)->fileSpec());
  EXPECT_TRUE(logLines().empty()) << logLines().front();

  view->layers()->item(1)->setVisible(false);
  EXPECT_TRUE(host->layers()->item(1)->visible());
  EXPECT_TRUE(hostSets().empty());

  ASSERT_TRUE(copytomap2());
  EXPECT_FALSE(host->layers()->item(1)->visible());
  const auto sets = hostSets();
  ASSERT_FALSE(sets.empty());
  EXPECT_EQ(sets.front(), "Map 1.AutoRedraw = False");
  EXPECT_EQ(sets.back(), "Map 1.AutoRedraw = True");
  EXPECT_NE(std::find(sets.begin(), sets.end(), "Map 1.Layers(1 \"States\").Visible = False"),
            sets.end());
  EXPECT_TRUE(platform::os::scriptedDialogs().requests().empty());
}

TEST_F(CopyToHostTest, MovesAddsAndRemovesReplayInTheirOrder) {
  load({"States", "Roads", "Cities", "Rivers"});
  // Three moves.
  ASSERT_TRUE(MoveLayers(1, 4));
  ASSERT_TRUE(MoveLayers(3, 1));
  ASSERT_TRUE(MoveLayers(2, 3));
  // An add at position 2, then a move of the added layer, as the add procedure records them.
  view->layers()->add(std::string_view(sample("Towns")), 2);
  appendViewChange("add", 2, 0, sample("Towns"));
  ASSERT_TRUE(MoveLayers(2, 5));
  // Layers 2 and 4 removed: each logged under its number at that removal, 4 first.
  const std::string fourth = view->layers()->item(4)->name();
  const std::string second = view->layers()->item(2)->name();
  view->layers()->remove(std::string_view(fourth));
  appendViewChange("remove", 4, 0, {});
  view->layers()->remove(std::string_view(second));
  appendViewChange("remove", 2, 0, {});
  state.gLayerCount = view->layers()->count();

  ASSERT_TRUE(copytomap2());
  EXPECT_EQ(names(*host), names(*view));
}

TEST_F(CopyToHostTest, ALayerThatIsNotNormalPassesOnlyVisibilityAndZoom) {
  host->layers()->add(std::string_view(imageTable("photo", "RASTER")), 1);
  state.gLayerCount = 1;
  setMapcolatts();
  labelgrid();
  LoadMapGrid(true);
  auto v = view->layers()->item(1);
  ASSERT_EQ(v->type(), px::kLayerTypeRaster);
  v->setVisible(false);
  v->setZoomLayer(true);
  v->setZoomMax(500);
  v->setSelectable(false);
  v->setEditable(true);

  ASSERT_TRUE(copytomap2());
  auto h = host->layers()->item(1);
  EXPECT_FALSE(h->visible());
  EXPECT_TRUE(h->zoomLayer());
  EXPECT_EQ(h->zoomMax(), 500);
  EXPECT_TRUE(h->selectable());
  EXPECT_FALSE(h->editable());
}

TEST_F(CopyToHostTest, ALogThatDoesNotFitLeavesTheHostUntouched) {
  load({"States", "Roads", "Cities"});
  // A layer gone from the view map with no entry in the log.
  view->layers()->remove(2);
  state.gLayerCount = 2;
  platform::os::scriptedDialogs().answer("ok");
  EXPECT_FALSE(copytomap2());
  EXPECT_TRUE(hostSets().empty());
  ASSERT_EQ(platform::os::scriptedDialogs().requests().size(), 1u);
  EXPECT_EQ(platform::os::scriptedDialogs().requests()[0].prompt,
            "Orvane error: Layer mismatch on save (changes too complex) 3 2");
}

TEST_F(CopyToHostTest, AFailingHostIsToldAndRedrawsWhatChanged) {
  load({"States", "Roads", "Cities"});
  ASSERT_TRUE(MoveLayers(1, 2));
  ASSERT_TRUE(MoveLayers(1, 3));
  host->forceFailure("Layers.Move", "1, 3", platform::Error(1001, "invalid index"));
  platform::os::scriptedDialogs().answer("ok");
  EXPECT_FALSE(copytomap2());
  ASSERT_EQ(logLines().size(), 1u);
  EXPECT_EQ(logLines()[0], "\"From copytomap2 2 invalid index\"");
  EXPECT_EQ(platform::os::scriptedDialogs().requests().size(), 1u);
  EXPECT_TRUE(host->autoRedraw());
}

TEST_F(CopyToHostTest, CreatelayerCopiesEachKindOfHostLayer) {
  // A host map of: a table file, a temporary layer with features, an empty temporary one, a
  // grid image.
  host->layers()->add(std::string_view(sample("States")), 1);
  auto temp = host->layers()->createLayer("Marks", "", 2);
  auto states = host->layers()->item(1);
  temp->allFeatures()->add(states->allFeatures()->item(1));
  host->layers()->createLayer("Empty", "", 3);
  host->layers()->add(std::string_view(imageTable("heights", "GRID")), 4);
  view->layers()->removeAll();
  for (int32_t i = 1; i <= 4; ++i) createlayer(view, i, host->layers()->item(i));
  ASSERT_EQ(names(*view), names(*host));
  EXPECT_EQ(view->layers()->item(4)->type(), host->layers()->item(4)->type());
  EXPECT_EQ(view->layers()->item(1)->fileSpec(), states->fileSpec());
  EXPECT_EQ(view->layers()->item(2)->allFeatures()->count(), 1);
  EXPECT_EQ(view->layers()->item(3)->allFeatures()->count(), 0);
  EXPECT_NE(view->layers()->item(3)->fileSpec().find('~'), std::string::npos);

  // A file that cannot be read: logged, the view map lacks the layer.
  host->layers()->add(std::string_view(sample("Roads")), 5);
  auto viewObject = std::dynamic_pointer_cast<standins::mapx::MapObject>(view);
  ASSERT_TRUE(viewObject);
  viewObject->forceFailure("Layers.Add", "", platform::Error(1003, "cannot open table file"));
  createlayer(view, 5, host->layers()->item(5));
  EXPECT_EQ(view->layers()->count(), 4);
  ASSERT_EQ(logLines().size(), 1u);
  EXPECT_EQ(logLines()[0], "\"Error from createlayer: cannot open table file\"");
}

}  // namespace
}  // namespace tessaly::testing
