// Changing the layer list: beside the simulated MapInfo on the sample map, a drop placed by the
// row under the mouse (scrolled, under a collapsed group), the switch, the insert and its
// recount, the removal and its refusals, and the layer groups following their layers through
// each of them; for a MapX host, the view map's changes and their replay on the host's map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/state.h"
#include "grid/groups.h"
#include "grid/services.h"
#include "platform/app.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/headless_loop.h"
#include "platform/controls/input.h"
#include "platform/mapx.h"
#include "platform/os/dialogs.h"
#include "sample_map_grid.h"
#include "standins/mapinfo/transcript.h"
#include "standins/mapx/map.h"
#include "windows/services.h"

namespace tessaly::testing {
namespace {

using platform::controls::FlexGrid;
using standins::mapinfo::Channel;
using standins::mapinfo::Injections;
using standins::mapinfo::OriginKind;

class LayerOrderTest : public SampleMapGridTest {
 protected:
  void SetUp() override {
    SampleMapGridTest::SetUp();
    startSampleMap();
  }
  void TearDown() override {
    EditCell().unload();
    SampleMapGridTest::TearDown();
  }
  // More layers on the sample map: empty mapped tables added on top, in the order given.
  void addLayers(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      const std::string file = (folder() / (name + ".tab")).string();
      session().doStatements("Create Table " + name + " (Name Char(10)) File \"" + file + "\"");
      session().doStatements("Create Map For " + name + " CoordSys Earth");
      session().doStatements("Add Map Window 4101 Layer " + name);
      ++state.gLayerCount;
    }
  }
  void openTable(const std::string& name) {
    const std::string file = (folder() / (name + ".tab")).string();
    session().doStatements("Create Table " + name + " (Name Char(10)) File \"" + file + "\"");
    session().doStatements("Create Map For " + name + " CoordSys Earth");
  }
  void loadGrid() {
    setMapcolatts();
    labelgrid();
    LoadMapGrid(false);
    session().transcript().clear();
  }
  // The layers' names top first, as MapInfo holds them and as the grid shows them.
  std::string mapInfoOrder() {
    std::string names;
    const int32_t n = std::stoi(session().eval("MapperInfo(4101, 9)"));
    for (int32_t layer = 1; layer <= n; ++layer)
      names += (layer > 1 ? "," : "") +
               session().eval("LayerInfo(4101, " + std::to_string(layer) + ", 1)");
    return names;
  }
  std::string gridOrder() const {
    std::string names;
    for (int32_t layer = 1; layer <= state.gLayerCount; ++layer)
      names += (layer > 1 ? "," : "") + grid().textMatrix(layertorow(layer), 0);
    return names;
  }
  std::string groups() const {
    std::string names;
    for (int32_t layer = 1; layer <= state.gLayerCount; ++layer)
      names += (layer > 1 ? "," : "") + state.gGroupNames[layer];
    return names;
  }
  std::vector<std::string> does() const {
    return session().transcript().texts(Channel::Do, OriginKind::Program);
  }
  std::vector<std::string> layerListStatements() const {
    std::vector<std::string> sent;
    for (const std::string& s : does())
      for (const char* start :
           {"Set Map Window  4101 Order ", "Add map window  4101 ", "Remove map window  4101 "})
        if (s.rfind(start, 0) == 0) sent.push_back(s);
    return sent;
  }
  // A drop on the grid at a share of the row's height, the drag begun on `layer`.
  void drop(int32_t layer, int32_t row, double share) {
    state.gDragLayer = layer;
    const auto y = static_cast<float>(grid().rowPos(row) + grid().rowHeight(row) * share);
    lyrgridDragdrop(grid(), 100, y);
  }
  void select(const std::vector<int32_t>& layers) {
    std::vector<int32_t> rows;
    for (const int32_t layer : layers) rows.push_back(layertorow(layer));
    selectgridrows(rows);
  }
  void collapse(int32_t head) {
    grid().setRow(layertorow(head));
    grid().setCol(0);
    state.gClickX = 10;
    state.gClickY = static_cast<float>(grid().rowPos(layertorow(head)) + 10);
    group_ungroup();
  }
};

// The sample map holds States, Roads, Cities (layers 1 to 3; rows 2 to 4 under the cosmetic
// row). A drop goes to the row boundary nearest the mouse.
TEST_F(LayerOrderTest, ADropMovesTheLayerToTheNearestRowBoundary) {
  struct Case {
    const char* what;
    int32_t dragged;
    int32_t row;
    double share;
    const char* order;
  } cases[] = {
      {"Cities onto the upper half of States", 3, 2, 0.25, "Cities,States,Roads"},
      {"States onto the lower half of Cities", 1, 4, 0.75, "Roads,Cities,States"},
      {"Cities onto the lower half of the cosmetic row", 3, 1, 0.75, "Cities,States,Roads"},
      {"Roads onto its own row", 2, 3, 0.75, "States,Roads,Cities"},
      {"Roads onto the upper half of its own row", 2, 3, 0.25, "States,Roads,Cities"},
      {"Roads onto the header", 2, 0, 0.5, "States,Roads,Cities"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    startSampleMap();
    loadGrid();
    drop(c.dragged, c.row, c.share);
    EXPECT_EQ(mapInfoOrder(), c.order);
    EXPECT_EQ(gridOrder(), c.order);
  }
  // Below the last row nothing is hit.
  state.gDragLayer = 1;
  lyrgridDragdrop(grid(), 100, static_cast<float>(grid().rowPos(4) + 3 * grid().rowHeight(4)));
  EXPECT_EQ(mapInfoOrder(), "States,Roads,Cities");
  EXPECT_TRUE(layerListStatements().empty());
}

// Scrolled so that States and Roads are above the grid's top: the row under the mouse still
// decides, and the group goes with its layer.
TEST_F(LayerOrderTest, ADropOnAScrolledGridTakesTheRowUnderTheMouse) {
  addLayers({"Lakes", "Parks"});  // Parks, Lakes, States, Roads, Cities
  loadGrid();
  state.gGroupNames[1] = "Green";
  grid().setTopRow(4);
  drop(1, layertorow(5), 0.25);
  EXPECT_EQ(mapInfoOrder(), "Lakes,States,Roads,Parks,Cities");
  EXPECT_EQ(groups(), ",,,Green,");
  EXPECT_EQ(grid().textMatrix(layertorow(4), getcolnum("group")), "Green");
}

// Under a collapsed group, a drop below its head lands after the whole group.
TEST_F(LayerOrderTest, ADropBelowACollapsedGroupLandsAfterTheGroup) {
  loadGrid();
  state.gGroupNames[2] = state.gGroupNames[3] = "Lines";
  collapse(2);
  ASSERT_EQ(grid().rowHeight(layertorow(3)), 0);
  drop(1, layertorow(2), 0.75);
  EXPECT_EQ(mapInfoOrder(), "Roads,Cities,States");
  EXPECT_EQ(groups(), "Lines,Lines,");
  // Still collapsed under its top-most member after the rebuild.
  EXPECT_GT(grid().rowHeight(layertorow(1)), 0);
  EXPECT_EQ(grid().rowHeight(layertorow(2)), 0);
  EXPECT_GT(grid().rowHeight(layertorow(3)), 0);
}

TEST_F(LayerOrderTest, SwitchSwapsTwoLayersKeepsBothSelectedAndMovesTheirGroups) {
  loadGrid();
  state.gGroupNames[1] = "A";
  select({1, 3});
  switchlayers();
  EXPECT_EQ(layerListStatements(), (std::vector<std::string>{"Set Map Window  4101 Order 3,1,2",
                                                             "Set Map Window  4101 Order 1,3,2"}));
  EXPECT_EQ(mapInfoOrder(), "Cities,Roads,States");
  EXPECT_EQ(groups(), ",,A");
  ASSERT_EQ(state.gSelCount, 2);
  EXPECT_EQ(state.gSelRows[1], layertorow(1));
  EXPECT_EQ(state.gSelRows[2], layertorow(3));

  session().transcript().clear();
  select({1, 2, 3});
  switchlayers();
  EXPECT_TRUE(layerListStatements().empty());
}

TEST_F(LayerOrderTest, RemovalSendsTheListAndDropsOnlyTheRemovedLayersGroups) {
  addLayers({"Lakes", "Parks"});  // Parks, Lakes, States, Roads, Cities
  loadGrid();
  state.gGroupNames[1] = state.gGroupNames[3] = "P";
  state.gGroupNames[5] = "C";
  select({2, 4});
  removelayerclick();
  EXPECT_EQ(layerListStatements(), std::vector<std::string>{"Remove map window  4101 layer 2,4"});
  EXPECT_EQ(state.gLayerCount, 3);
  EXPECT_EQ(mapInfoOrder(), "Parks,States,Cities");
  EXPECT_EQ(gridOrder(), "Parks,States,Cities");
  EXPECT_EQ(groups(), "P,P,C");
}

TEST_F(LayerOrderTest, RemovalRefusals) {
  loadGrid();
  // The cosmetic row in the list: nothing removed, the error logged.
  select({0, 2});
  removelayerclick();
  EXPECT_TRUE(layerListStatements().empty());
  ASSERT_FALSE(logLines().empty());
  EXPECT_NE(logLines().back().find("Error from removelayerclick 1 "), std::string::npos)
      << logLines().back();
  // MapInfo refusing the statement: its log line, the grid as MapInfo stands.
  session().injections().fail(Channel::Do, Injections::Match::Prefix, "Remove map", 1234,
                              "refused");
  select({2});
  removelayerclick();
  EXPECT_NE(logLines().back().find("Error from removelayerclick 2 refused"), std::string::npos)
      << logLines().back();
  EXPECT_EQ(gridOrder(), "States,Roads,Cities");
  EXPECT_TRUE(state.gGridReady);
  // The only layer.
  session().doStatements("Remove Map Window 4101 Layer 2,3");
  state.gLayerCount = 1;
  loadGrid();
  select({1});
  platform::os::scriptedDialogs().answer("ok");
  removelayerclick();
  EXPECT_EQ(messages().back(), "Close map to remove last layer");
  EXPECT_TRUE(layerListStatements().empty());
}

// The insert picks one of MapInfo's open tables in the cell editor's list.
class LayerInsertTest : public LayerOrderTest {
 protected:
  void pickTable(const std::string& name) {
    platform::headlessLoop().enqueueAction("pick " + name, [name] {
      auto& list = EditCell().control<platform::controls::ComboBox>("EditList");
      for (int32_t i = 0; i < list.listCount(); ++i)
        if (list.list(i) == name) return list.userPick(i);
      FAIL() << name << " is not in the list";
    });
  }
  void cancelPick() {
    platform::headlessLoop().enqueueAction("Esc", [] {
      auto& list = EditCell().control<platform::controls::ComboBox>("EditList");
      platform::controls::input::key(list, 27);
    });
  }
  void insertAt(int32_t layer) {
    grid().setRow(layertorow(layer));
    grid().setRowSel(layertorow(layer));
    addlayerclick();
  }
};

// The new layer comes on top and moves just above the current row's layer; from the cosmetic
// row or the top layer's row it stays on top.
TEST_F(LayerInsertTest, TheTableGoesJustAboveTheCurrentRowsLayerWithTheGroupsFollowing) {
  struct Case {
    int32_t layer;
    const char* order;
    const char* move;  // the order statement, "" when none
    const char* groups;
  } cases[] = {
      {2, "States,Extra,Roads,Cities", "Set Map Window  4101 Order 2,1,3,4", ",,Lines,Lines"},
      {3, "States,Roads,Extra,Cities", "Set Map Window  4101 Order 2,3,1,4", ",Lines,,Lines"},
      {1, "Extra,States,Roads,Cities", "", ",,Lines,Lines"},
      {0, "Extra,States,Roads,Cities", "", ",,Lines,Lines"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layer);
    startSampleMap();
    openTable("Extra");
    loadGrid();
    state.gGroupNames.assign(state.gGroupNames.size(), "");
    state.gGroupNames[2] = state.gGroupNames[3] = "Lines";
    pickTable("Extra");
    insertAt(c.layer);
    std::vector<std::string> sent{"Add map window  4101 layer Extra"};
    if (*c.move) sent.push_back(c.move);
    EXPECT_EQ(layerListStatements(), sent);
    EXPECT_EQ(state.gLayerCount, 4);
    EXPECT_EQ(mapInfoOrder(), c.order);
    EXPECT_EQ(gridOrder(), c.order);
    EXPECT_EQ(groups(), c.groups);
    EXPECT_TRUE(messages().empty());
  }
}

TEST_F(LayerInsertTest, CancelledSendsNothing) {
  openTable("Extra");
  loadGrid();
  cancelPick();
  insertAt(2);
  EXPECT_TRUE(layerListStatements().empty());
  EXPECT_EQ(gridOrder(), "States,Roads,Cities");
}

// MapInfo refusing the add: no message, no log line, no move, and the grid as it was and ready.
TEST_F(LayerInsertTest, ARefusedAddEndsInSilence) {
  openTable("Extra");
  loadGrid();
  session().injections().fail(Channel::Do, Injections::Match::Prefix, "Add map window", 1234,
                              "refused");
  pickTable("Extra");
  insertAt(2);
  for (const std::string& s : does()) EXPECT_EQ(s.find(" Order "), std::string::npos) << s;
  EXPECT_TRUE(messages().empty());
  EXPECT_TRUE(logLines().empty());
  EXPECT_EQ(mapInfoOrder(), "States,Roads,Cities");
  EXPECT_EQ(gridOrder(), "States,Roads,Cities");
  EXPECT_EQ(state.gLayerCount, 3);
  EXPECT_TRUE(state.gGridReady);
}

// MapInfo takes the statement but its count of layers does not grow: no layer moved, and the
// current build says so (the earlier build says nothing).
TEST_F(LayerInsertTest, AnAddThatAddsNothingMovesNoLayer) {
  struct Case {
    platform::Build build;
    std::vector<std::string> messages;
  } cases[] = {
      {platform::Build::Tessaly, {"Layer could not be added: Extra"}},
      {platform::Build::TessalyX, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.messages.size());
    platform::App::setBuild(c.build);
    startSampleMap();
    openTable("Extra");
    loadGrid();
    session().injections().answer(Channel::Eval, Injections::Match::Exact, "Mapperinfo( 4101, 9)",
                                  "3");
    pickTable("Extra");
    if (!c.messages.empty()) platform::os::scriptedDialogs().answer("ok");
    const auto before = static_cast<ptrdiff_t>(messages().size());
    insertAt(2);
    platform::App::setBuild(platform::Build::Tessaly);
    const std::vector<std::string> shown = messages();
    EXPECT_EQ(std::vector<std::string>(shown.begin() + before, shown.end()), c.messages);
    for (const std::string& s : does()) EXPECT_EQ(s.find(" Order "), std::string::npos) << s;
    EXPECT_EQ(state.gLayerCount, 3);
    EXPECT_EQ(mapInfoOrder(), "Extra,States,Roads,Cities");
  }
}

// A MapX host: each change goes to the view map and into the change log, and OK's replay on the
// host's map leaves the host with the view map's layers.
class MapXLayerListTest : public MapXViewTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MapXViewTest::SetUp());
    host = std::make_shared<standins::mapx::MapObject>("Map 1");
    state.gMapper = host;
    for (const char* table : {"States", "Roads", "Cities"})
      host->layers()->add(std::string_view(sampleTable(table)), host->layers()->count() + 1);
    state.gLayerCount = host->layers()->count();
    setMapcolatts();
    labelgrid();
    clearViewChanges();
    LoadMapGrid(true);
  }
  void TearDown() override {
    host.reset();
    MapXViewTest::TearDown();
  }
  static std::string sampleTable(const char* table) {
    return (std::filesystem::path(TESSALY_SAMPLE_DIR) / (std::string(table) + ".tab")).string();
  }
  static std::string layerNames(const platform::mapx::Map& map) {
    std::string out;
    for (int32_t i = 1; i <= map.layers()->count(); ++i)
      out += (i > 1 ? "," : "") + map.layers()->item(i)->name();
    return out;
  }
  std::string changes() const {
    std::string out;
    for (int32_t i = 1; i <= state.gViewChangeCount; ++i)
      out += (i > 1 ? ";" : "") + state.gViewChangeOp[i] + " " +
             std::to_string(state.gViewChangeLayer[i]);
    return out;
  }
  std::string groupNames() const {
    std::string out;
    for (int32_t layer = 1; layer <= state.gLayerCount; ++layer)
      out += (layer > 1 ? "," : "") + state.gGroupNames[layer];
    return out;
  }
  std::shared_ptr<standins::mapx::MapObject> host;
};

// Layers 1 and 2 chosen in that order: removed from the bottom up, each logged with its number
// at its removal, so the host loses the same two layers.
TEST_F(MapXLayerListTest, ARemovalOfSeveralLayersLeavesTheHostWithTheViewsLayers) {
  state.gGroupNames[3] = "C";
  selectgridrows({1, 2});
  removelayerclick();
  EXPECT_EQ(layerNames(*view), "Cities");
  EXPECT_EQ(changes(), "remove 2;remove 1");
  EXPECT_EQ(state.gLayerCount, 1);
  EXPECT_EQ(grid().textMatrix(1, 0), "Cities");
  EXPECT_EQ(groupNames(), "C");
  ASSERT_TRUE(copytomap2());
  EXPECT_EQ(layerNames(*host), "Cities");
}

// Row 1 is the top layer's: a drop on its lower half puts the layer just below it, a drop on
// its upper half moves the layer to the top (as a drop on the cosmetic layer's row does beside
// MapInfo), in the view map and in the log.
TEST_F(MapXLayerListTest, ADropOnTheFirstRowMovesTheLayerBelowItOrToTheTop) {
  const auto dropAt = [&](int32_t row, double share) {
    state.gDragLayer = 3;
    lyrgridDragdrop(grid(), 100,
                    static_cast<float>(grid().rowPos(row) + grid().rowHeight(row) * share));
  };
  dropAt(1, 0.75);
  EXPECT_EQ(layerNames(*view), "States,Cities,Roads");
  EXPECT_EQ(changes(), "move 3");
  EXPECT_EQ(grid().textMatrix(2, 0), "Cities");
  dropAt(1, 0.25);
  EXPECT_EQ(layerNames(*view), "Roads,States,Cities");
  EXPECT_EQ(changes(), "move 3;move 3");
  EXPECT_EQ(grid().textMatrix(1, 0), "Roads");
  ASSERT_TRUE(copytomap2());
  EXPECT_EQ(layerNames(*host), "Roads,States,Cities");
}

TEST_F(MapXLayerListTest, AnInsertAddsTheFileAtTheRowAndOkAddsItToTheHost) {
  state.gGroupNames[2] = "R";
  grid().setRow(2);
  platform::os::scriptedDialogs().answer(sampleTable("Cities"));
  addlayerclick();
  EXPECT_EQ(layerNames(*view), "States,Cities,Roads,Cities");
  EXPECT_EQ(changes(), "add 2");
  EXPECT_EQ(state.gViewChangeFile[1], sampleTable("Cities"));
  EXPECT_EQ(state.gLayerCount, 4);
  EXPECT_EQ(groupNames(), ",,R,");
  ASSERT_EQ(platform::os::scriptedDialogs().requests().size(), 1u);
  EXPECT_EQ(platform::os::scriptedDialogs().requests()[0].filter, "MapInfo tables (*.tab)|*.tab");
  ASSERT_TRUE(copytomap2());
  EXPECT_EQ(layerNames(*host), layerNames(*view));
  // The host's map has had the change: another OK would not make it again.
  EXPECT_EQ(changes(), "");

  // Cancelled: nothing added, nothing logged.
  platform::os::scriptedDialogs().answer("cancel");
  addlayerclick();
  EXPECT_EQ(layerNames(*view), "States,Cities,Roads,Cities");
  EXPECT_EQ(changes(), "");
}

}  // namespace
}  // namespace tessaly::testing
