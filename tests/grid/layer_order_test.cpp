// MoveLayers: the order statement MapInfo receives for a move, and the moves it refuses; for a
// MapX host the view map's order and the change log each move appends.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/state.h"
#include "grid/services.h"
#include "grid_test.h"
#include "map_fakes.h"
#include "platform/automation/factory.h"
#include "platform/controls/form.h"
#include "platform/controls/map_control.h"
#include "platform/mapx.h"
#include "standins/mapx/install.h"

namespace tessaly::testing {
namespace {

// Points the grid at a recording MapInfo with map window 7, so every expected statement names
// window 7.
class MoveLayersBesideMapInfo : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    besideMapInfo();
    state.gMapInfo = mapinfo;
    state.gMapWin = 7;
  }
  std::shared_ptr<RecordingMapInfo> mapinfo = std::make_shared<RecordingMapInfo>();
};

TEST_F(MoveLayersBesideMapInfo, SendsTheNewOrderOfEveryLayer) {
  struct Case {
    int32_t layers, from, to;
    const char* sent;  // "" when the move is refused and nothing is sent
  };
  // Each order lists, for positions top to bottom, the layer that ends there: moving 2 to 4 among
  // five lifts 3 and 4 up one and puts 2 fourth, giving 1,3,4,2,5. A move onto its own position or
  // from or to zero sends nothing.
  const Case cases[] = {
      {5, 2, 4, "Do Set Map Window  7 Order 1,3,4,2,5"},
      {5, 4, 2, "Do Set Map Window  7 Order 1,4,2,3,5"},
      {3, 1, 3, "Do Set Map Window  7 Order 2,3,1"},
      {3, 3, 1, "Do Set Map Window  7 Order 3,1,2"},
      {5, 2, 2, ""},
      {5, 0, 2, ""},
      {5, 2, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    // The transcript is cleared per case so each case's expectation covers only its own statement.
    mapinfo->transcript.clear();
    state.gLayerCount = c.layers;
    const bool moved = MoveLayers(c.from, c.to);
    // MoveLayers reports true exactly when a statement was expected.
    EXPECT_EQ(moved, *c.sent != '\0');
    EXPECT_EQ(mapinfo->transcript,
              *c.sent ? std::vector<std::string>{c.sent} : std::vector<std::string>{});
  }
}

TEST_F(MoveLayersBesideMapInfo, RefusesOtherGridsAndLogsARefusedStatement) {
  state.gLayerCount = 3;
  // With grid kind 3 the move is refused before anything reaches MapInfo.
  state.gGridKind = 3;
  EXPECT_FALSE(MoveLayers(1, 2));
  EXPECT_TRUE(mapinfo->transcript.empty());

  state.gGridKind = 1;
  // Once the order statement fails, MoveLayers returns false, writes one quoted log line with
  // MapInfo's message and appends no view change.
  mapinfo->failOn = "Order";
  EXPECT_FALSE(MoveLayers(1, 2));
  ASSERT_EQ(logLines().size(), 1u);
  EXPECT_EQ(logLines()[0], "\"Error from MoveLayers: refused\"");
  EXPECT_EQ(state.gViewChangeCount, 0);
}

class MoveLayersForMapX : public MapXViewTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MapXViewTest::SetUp());
    addSampleLayers();
  }
  // Layer names of the view map, top first, read through its 1-based layer list.
  std::vector<std::string> order() const {
    std::vector<std::string> names;
    for (int32_t i = 1; i <= view->layers()->count(); ++i)
      names.push_back(view->layers()->item(i)->name());
    return names;
  }
};

TEST_F(MoveLayersForMapX, MovesTheViewLayerAndLogsEachMove) {
  // From States,Roads,Cities, moving 1 to 3 gives Roads,Cities,States, and then moving 2 to 1
  // gives Cities,Roads,States.
  EXPECT_TRUE(MoveLayers(1, 3));
  EXPECT_TRUE(MoveLayers(2, 1));
  // A move onto its own position returns false and adds no log entry, so the count stays at two.
  EXPECT_FALSE(MoveLayers(2, 2));
  EXPECT_EQ(order(), (std::vector<std::string>{"Cities", "Roads", "States"}));
  ASSERT_EQ(state.gViewChangeCount, 2);
  EXPECT_EQ(state.gViewChangeOp[1], "move");
  EXPECT_EQ(state.gViewChangeLayer[1], 1);
  EXPECT_EQ(state.gViewChangeTo[1], 3);
  EXPECT_EQ(state.gViewChangeOp[2], "move");
  EXPECT_EQ(state.gViewChangeLayer[2], 2);
  EXPECT_EQ(state.gViewChangeTo[2], 1);
}

// The log has no fixed size: a long session keeps every change for the replay.
TEST_F(MoveLayersForMapX, TheLogKeepsEveryChangePastTwoHundred) {
  // 201 moves run one past two hundred, and the last entry sits at index 201 because the log
  // counts from 1.
  for (int32_t i = 0; i < 201; ++i) ASSERT_TRUE(MoveLayers(1, 2));
  ASSERT_EQ(state.gViewChangeCount, 201);
  EXPECT_EQ(state.gViewChangeOp[201], "move");
  // Clearing resets the count, so the next append lands at index 1.
  clearViewChanges();
  EXPECT_EQ(state.gViewChangeCount, 0);
  appendViewChange("add", 2, 0, "Roads.tab");
  EXPECT_EQ(state.gViewChangeCount, 1);
  EXPECT_EQ(state.gViewChangeOp[1], "add");
  EXPECT_EQ(state.gViewChangeFile[1], "Roads.tab");
}

}  // namespace
}  // namespace tessaly::testing
