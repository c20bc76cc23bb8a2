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
#include <functional>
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
  // The move the host took is taken back: its layers stand as before the OK, and the window
  // stays open with the whole log, so that OK again makes every change.
  EXPECT_EQ(names(*host), (std::vector<std::string>{"States", "Roads", "Cities"}));
  EXPECT_EQ(state.gViewChangeCount, 2);
  host->clearForcedFailures();
  ASSERT_TRUE(copytomap2());
  EXPECT_EQ(names(*host), names(*view));
}

// Every member of a layer the grid shows, changed on the view map of a Roads layer, reaches the
// host's layer on OK: with the grid's columns shown, and with every column group folded (a
// folded column is copied like a shown one).
struct MemberCase {
  const char* member;
  std::function<void(px::Layer&)> change;
  std::function<bool(const px::Layer&)> copied;
};

px::LabelProps& labelsOf(const px::Layer& layer) {
  return *layer.labelProperties();
}

const MemberCase kMemberCases[] = {
    {"Visible", [](px::Layer& l) { l.setVisible(false); },
     [](const px::Layer& l) { return !l.visible(); }},
    {"Selectable", [](px::Layer& l) { l.setSelectable(false); },
     [](const px::Layer& l) { return !l.selectable(); }},
    {"AutoLabel", [](px::Layer& l) { l.setAutoLabel(true); },
     [](const px::Layer& l) { return l.autoLabel(); }},
    {"ShowNodes", [](px::Layer& l) { l.setShowNodes(true); },
     [](const px::Layer& l) { return l.showNodes(); }},
    {"ShowLineDirection", [](px::Layer& l) { l.setShowLineDirection(true); },
     [](const px::Layer& l) { return l.showLineDirection(); }},
    {"ShowCentroids", [](px::Layer& l) { l.setShowCentroids(true); },
     [](const px::Layer& l) { return l.showCentroids(); }},
    {"Editable", [](px::Layer& l) { l.setEditable(true); },
     [](const px::Layer& l) { return l.editable(); }},
    {"OverrideStyle", [](px::Layer& l) { l.setOverrideStyle(true); },
     [](const px::Layer& l) { return l.overrideStyle(); }},
    {"ZoomLayer", [](px::Layer& l) {
       l.setZoomLayer(true);
       l.setZoomMin(10);
       l.setZoomMax(900);
     },
     [](const px::Layer& l) { return l.zoomLayer() && l.zoomMin() == 10 && l.zoomMax() == 900; }},
    {"Style.LineWidth", [](px::Layer& l) { l.style()->setLineWidth(4); },
     [](const px::Layer& l) { return l.style()->lineWidth() == 4; }},
    {"Labels.Visible", [](px::Layer& l) { labelsOf(l).setVisible(false); },
     [](const px::Layer& l) { return !labelsOf(l).visible(); }},
    {"Labels.Overlap", [](px::Layer& l) { labelsOf(l).setOverlap(true); },
     [](const px::Layer& l) { return labelsOf(l).overlap(); }},
    {"Labels.Duplicate", [](px::Layer& l) { labelsOf(l).setDuplicate(true); },
     [](const px::Layer& l) { return labelsOf(l).duplicate(); }},
    {"Labels.LabelMax", [](px::Layer& l) { labelsOf(l).setLabelMax(25); },
     [](const px::Layer& l) { return labelsOf(l).labelMax() == 25; }},
    {"Labels.LabelZoom", [](px::Layer& l) {
       labelsOf(l).setLabelZoom(true);
       labelsOf(l).setLabelZoomMin(5);
       labelsOf(l).setLabelZoomMax(700);
     },
     [](const px::Layer& l) {
       return labelsOf(l).labelZoom() && labelsOf(l).labelZoomMin() == 5 &&
              labelsOf(l).labelZoomMax() == 700;
     }},
    {"Labels.Offset", [](px::Layer& l) { labelsOf(l).setOffset(9); },
     [](const px::Layer& l) { return labelsOf(l).offset() == 9; }},
    {"Labels.Position", [](px::Layer& l) { labelsOf(l).setPosition(px::kLabelBelowRight); },
     [](const px::Layer& l) { return labelsOf(l).position() == px::kLabelBelowRight; }},
    {"Labels.LineType", [](px::Layer& l) { labelsOf(l).setLineType(px::kLabelLineArrow); },
     [](const px::Layer& l) { return labelsOf(l).lineType() == px::kLabelLineArrow; }},
    {"Labels.Parallel", [](px::Layer& l) { labelsOf(l).setParallel(true); },
     [](const px::Layer& l) { return labelsOf(l).parallel(); }},
    {"Labels.PartialSegments", [](px::Layer& l) { labelsOf(l).setPartialSegments(true); },
     [](const px::Layer& l) { return labelsOf(l).partialSegments(); }},
};

TEST_F(CopyToHostTest, OkCopiesEveryMemberOfALayerShownOrFolded) {
  for (const bool folded : {false, true}) {
    for (const MemberCase& c : kMemberCases) {
      SCOPED_TRACE(std::string(c.member) + (folded ? " folded" : " shown"));
      host->layers()->removeAll();
      load({"Roads"});
      if (folded)
        for (int32_t col = 1; col < grid().cols(); ++col) grid().setColWidth(col, 0);
      auto v = view->layers()->item(1);
      ASSERT_FALSE(c.copied(*host->layers()->item(1))) << "the host starts with the change";
      c.change(*v);
      ASSERT_TRUE(c.copied(*v));
      ASSERT_TRUE(copytomap2());
      EXPECT_TRUE(c.copied(*host->layers()->item(1)));
      EXPECT_TRUE(platform::os::scriptedDialogs().requests().empty());
      if (folded) {
        for (int32_t col = 1; col < grid().cols(); ++col) EXPECT_EQ(grid().colWidth(col), 0);
      }
    }
  }
}

// A host member that fails, of each kind: the copy goes on with the other members, the answer
// is not complete, one message names the layer and each setting not copied, the log names each.
struct FailureCase {
  const char* member;  // the forced failure's member
  const char* path;    // and the text its object's path holds
  const char* told;    // the line of the message
};

const FailureCase kFailureCases[] = {
    {"ShowNodes", "\"Roads\")", "Roads: show nodes"},
    {"LineWidth", "\"Roads\").Style", "Roads: style"},
    {"Overlap", "\"Roads\").LabelProperties", "Roads: label overlap"},
    {"Datasets.Add", "\"Roads\")", "Roads: label dataset"},
};

TEST_F(CopyToHostTest, AHostMemberThatFailsLeavesTheCopyIncompleteAndNamesTheLayer) {
  for (const FailureCase& c : kFailureCases) {
    SCOPED_TRACE(c.member);
    host->layers()->removeAll();
    host->clearForcedFailures();
    load({"States", "Roads"});
    const size_t logged0 = logLines().size();
    auto v = view->layers()->item(2);
    // Roads' labels read from a dataset of its own, as a host's labelled layer's do.
    view->datasets()->add(px::kDatasetTypeLayer, v);
    v->setShowNodes(true);
    v->style()->setLineWidth(3);
    v->labelProperties()->setOverlap(true);
    v->setShowCentroids(true);
    host->forceFailure(c.member, c.path, platform::Error(1005, "the layer is read-only"));
    platform::os::scriptedDialogs().reset();
    platform::os::scriptedDialogs().answer("ok");
    EXPECT_FALSE(copytomap2());
    // The members that were copied are put back: nothing of a copy that is not whole stays.
    EXPECT_FALSE(host->layers()->item(2)->showCentroids());
    EXPECT_FALSE(host->layers()->item(2)->showNodes());
    ASSERT_EQ(platform::os::scriptedDialogs().requests().size(), 1u);
    const std::string told = platform::os::scriptedDialogs().requests()[0].prompt;
    EXPECT_NE(told.find("\r\n" + std::string(c.told) + "\r\n"), std::string::npos) << told;
    EXPECT_EQ(told.find("States"), std::string::npos) << told;
    const std::vector<std::string> log = logLines();
    bool logged = false;
    for (size_t i = logged0; i < log.size(); ++i)
      logged = logged || log[i].find("the layer is read-only") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_TRUE(host->autoRedraw());
    EXPECT_TRUE(grid().redraw());
  }
}

// Every setting of the host's layers that a copy may write, one line a layer, and the map's
// datasets: equal before an OK and after a failed one.
std::vector<std::string> hostLayers(const px::Map& map) {
  std::vector<std::string> out;
  for (int32_t i = 1; i <= map.layers()->count(); ++i) {
    const auto l = map.layers()->item(i);
    std::string line = l->name() + " visible " + std::to_string(l->visible()) + " selectable " +
                       std::to_string(l->selectable()) + " autolabel " +
                       std::to_string(l->autoLabel()) + " nodes " + std::to_string(l->showNodes()) +
                       " directions " + std::to_string(l->showLineDirection()) + " centroids " +
                       std::to_string(l->showCentroids()) + " editable " +
                       std::to_string(l->editable()) + " override " +
                       std::to_string(l->overrideStyle()) + " zoom " +
                       std::to_string(l->zoomLayer()) + " " + std::to_string(l->zoomMin()) + " " +
                       std::to_string(l->zoomMax()) + " line width " +
                       std::to_string(l->style()->lineWidth());
    if (const auto labels = l->labelProperties()) {
      line += " labels " + std::to_string(labels->visible()) + " overlap " +
              std::to_string(labels->overlap()) + " duplicate " +
              std::to_string(labels->duplicate()) + " max " + std::to_string(labels->labelMax()) +
              " position " + std::to_string(labels->position()) + " offset " +
              std::to_string(labels->offset()) + " bold " +
              std::to_string(labels->style()->textFont()->bold()) + " dataset " +
              (labels->dataset() ? labels->dataset()->name() : "none");
    }
    out.push_back(line);
  }
  out.push_back("datasets " + std::to_string(map.datasets()->count()));
  return out;
}

// A host layer that refuses one member, of each kind (a plain member, the style, a label
// member, the label dataset) after the view map had a layer moved, removed and added and many
// members of two layers changed: OK is told, and every host layer reads back as before it.
struct PutBackCase {
  const char* member;
  const char* path;
  const char* told;
};

const PutBackCase kPutBackCases[] = {
    {"Selectable", "\"States\")", "States: selectable"},
    {"ShowNodes", "\"Roads\")", "Roads: show nodes"},
    {"LineWidth", "\"Roads\").Style", "Roads: style"},
    {"Overlap", "\"Roads\").LabelProperties", "Roads: label overlap"},
    {"Datasets.Add", "\"Roads\")", "Roads: label dataset"},
    {"Layers.Remove", "", "the layer list"},
};

TEST_F(CopyToHostTest, AFailedCopyPutsBackEverythingItWroteOnTheHost) {
  for (const PutBackCase& c : kPutBackCases) {
    SCOPED_TRACE(c.member);
    host->layers()->removeAll();
    host->clearForcedFailures();
    load({"States", "Roads", "Cities", "Rivers"});
    const std::vector<std::string> before = hostLayers(*host);
    // The layer list: Cities to the top, Rivers removed, Rivers added again at the bottom.
    ASSERT_TRUE(MoveLayers(3, 1));
    view->layers()->remove(4);
    appendViewChange("remove", 4, 0, {});
    view->layers()->add(std::string_view(sample("Rivers")), 4);
    appendViewChange("add", 4, 0, sample("Rivers"));
    // Members of States (now 2) and Roads (now 3), Roads' labels from a dataset of its own.
    auto states = view->layers()->item(2);
    auto roads = view->layers()->item(3);
    states->setVisible(false);
    states->setSelectable(false);
    view->datasets()->add(px::kDatasetTypeLayer, roads);
    roads->setShowNodes(true);
    roads->setShowCentroids(true);
    roads->setZoomLayer(true);
    roads->style()->setLineWidth(3);
    roads->labelProperties()->setOverlap(true);
    roads->labelProperties()->setPosition(px::kLabelBelowRight);
    roads->labelProperties()->style()->textFont()->setBold(true);
    host->forceFailure(c.member, c.path, platform::Error(1005, "the layer is read-only"));
    platform::os::scriptedDialogs().reset();
    platform::os::scriptedDialogs().answer("ok");
    EXPECT_FALSE(copytomap2());
    EXPECT_EQ(hostLayers(*host), before);
    ASSERT_EQ(platform::os::scriptedDialogs().requests().size(), 1u);
    const std::string told = platform::os::scriptedDialogs().requests()[0].prompt;
    EXPECT_NE(told.find("the map is left as it was"), std::string::npos) << told;
    EXPECT_NE(told.find(c.told), std::string::npos) << told;
    EXPECT_TRUE(host->autoRedraw());
    // Once the host takes every member, OK again copies the whole log and every member.
    host->clearForcedFailures();
    ASSERT_TRUE(copytomap2());
    EXPECT_EQ(names(*host), names(*view));
    EXPECT_FALSE(host->layers()->item(2)->visible());
    EXPECT_TRUE(host->layers()->item(3)->showNodes());
    EXPECT_TRUE(host->layers()->item(3)->labelProperties()->overlap());
  }
}

// A host that takes a member on the copy and refuses it on the put-back: the message names the
// member the host's map still holds changed, beside the one that was not copied.
TEST_F(CopyToHostTest, APutBackTheHostRefusesIsNamedAsStillChanged) {
  load({"States", "Roads"});
  view->layers()->item(1)->setShowCentroids(true);
  view->layers()->item(2)->setSelectable(false);
  host->forceFailureAfter("ShowCentroids", "\"States\")", 1,
                          platform::Error(1005, "the layer is read-only"));
  host->forceFailure("Selectable", "\"Roads\")", platform::Error(1005, "the layer is read-only"));
  platform::os::scriptedDialogs().answer("ok");
  EXPECT_FALSE(copytomap2());
  EXPECT_TRUE(host->layers()->item(1)->showCentroids());
  EXPECT_TRUE(host->layers()->item(2)->selectable());
  ASSERT_EQ(platform::os::scriptedDialogs().requests().size(), 1u);
  const std::string told = platform::os::scriptedDialogs().requests()[0].prompt;
  EXPECT_NE(told.find("still holds these changes:\r\nStates: show centroids\r\n"),
            std::string::npos)
      << told;
  EXPECT_NE(told.find("Not copied:\r\nRoads: selectable"), std::string::npos) << told;
  bool logged = false;
  for (const std::string& line : logLines())
    logged = logged || line == "\"From copytomap2 put back States: show centroids the layer is "
                               "read-only\"";
  EXPECT_TRUE(logged);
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
