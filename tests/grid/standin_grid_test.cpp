// The map grid loaded from the simulated MapInfo through the real property objects: the sample
// map's rows, and the expressions MapInfo is asked for one layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "grid/cells.h"
#include "grid/services.h"
#include "grid_test.h"
#include "host/state.h"
#include "map_fakes.h"
#include "model/mapper.h"
#include "model/mi_props.h"
#include "model/mi_props_label.h"
#include "platform/app.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/picture.h"
#include "platform/os/files.h"
#include "standins/mapinfo/application.h"
#include "standins/mapinfo/session.h"
#include "standins/mapinfo/transcript.h"

namespace tessaly::testing {
namespace {

using standins::mapinfo::Channel;
using standins::mapinfo::OriginKind;

class StandinGridTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    namespace fs = std::filesystem;
    const fs::path folder = platform::App::path();
    standins::mapinfo::SessionConfig config;
    config.programFolder = folder;
    config.startFolder = folder;
    config.tempRoot = folder;
    session = std::make_unique<standins::mapinfo::Session>(config);
    const fs::path data = folder / "data";
    fs::create_directories(data);
    for (const char* table : {"States", "Roads", "Cities"}) {
      for (const auto& entry : fs::directory_iterator(TESSALY_SAMPLE_DIR))
        if (entry.path().stem() == table) fs::copy(entry.path(), data / entry.path().filename());
      session->doStatements("Open Table \"" + (data / table).string() + ".tab\"");
    }
    session->doStatements("Map From States, Roads, Cities");

    state.gMapInfo = session->application();
    state.gMapInfoMode = true;
    state.gProps = miProps;
    state.gLayer = miProps;
    state.gLabelProps = miLabels;
    state.gMapper = miMapper;
    state.gGridKind = 1;
    state.gMapWin = 4101;
    state.gOrigWin = 4101;
    state.gLayerCount = 3;
    setMapcolatts();
    labelgrid();
    session->transcript().clear();
  }
  void TearDown() override {
    GridTest::TearDown();
    session.reset();
  }

  std::vector<std::string> evals() const {
    return session->transcript().texts(Channel::Eval, OriginKind::Program);
  }

  std::unique_ptr<standins::mapinfo::Session> session;
  std::shared_ptr<MIProps> miProps = std::make_shared<MIProps>();
  std::shared_ptr<MIPropsLabelProps> miLabels = std::make_shared<MIPropsLabelProps>();
  std::shared_ptr<Mapper> miMapper = std::make_shared<Mapper>();
};

TEST_F(StandinGridTest, SampleMapLoadsOneRowALayer) {
  LoadMapGrid(false);
  const auto& g = grid();
  ASSERT_EQ(g.rows(), 5);
  const char* names[] = {"States", "Roads", "Cities"};
  const char* types[] = {"Region", "Line", "Symbol"};
  for (int32_t layer = 1; layer <= 3; ++layer) {
    EXPECT_EQ(g.textMatrix(layertorow(layer), 0), names[layer - 1]);
    EXPECT_EQ(g.textMatrix(layertorow(layer), getcolnum("type")), types[layer - 1]);
    EXPECT_TRUE(cellEnabled(layertorow(layer), getcolnum("visible")));
  }
  EXPECT_FALSE(cellEnabled(1, getcolnum("group")));
  EXPECT_TRUE(state.gGridReady);
  EXPECT_TRUE(logLines().empty()) << logLines().front();
}

TEST_F(StandinGridTest, OneLayerIsReadLayerByLayerAndNothingIsWritten) {
  state.gLayerCount = 1;
  labelgrid();
  session->transcript().clear();
  LoadMapGrid(false);

  const std::vector<std::string> dos =
      session->transcript().texts(Channel::Do, OriginKind::Program);
  const std::vector<std::string> expectedDos = {
      "Set coordsys earth",      "set event processing off", "set progressbars off",
      "Fetch first from States", "Fetch first from States",  "set event processing on",
      "set progressbars on",
  };
  EXPECT_EQ(dos, expectedDos);

  const std::vector<std::string> asked = evals();
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.front(), "WindowInfo( 1008, 11)");
  // The cosmetic row is read first, then layer 1; each row starts with the layer's type.
  size_t firstOfLayer1 = 0;
  while (firstOfLayer1 < asked.size() && !asked[firstOfLayer1].starts_with("LayerInfo( 4101, 1,"))
    ++firstOfLayer1;
  ASSERT_LT(firstOfLayer1, asked.size());
  EXPECT_EQ(asked[1], "LayerInfo( 4101, 0, 24)");
  EXPECT_EQ(asked[firstOfLayer1], "LayerInfo( 4101, 1, 24)");
  for (size_t i = firstOfLayer1; i < asked.size(); ++i)
    EXPECT_EQ(asked[i].find("LayerInfo( 4101, 0,"), std::string::npos) << asked[i];
  EXPECT_TRUE(logLines().empty()) << logLines().front();
}

TEST_F(StandinGridTest, MapInfoDrawsASampleOfEachStyleKind) {
  state.gMBApp = std::make_shared<FakeCompanion>();
  const std::pair<int16_t, const char*> samples[] = {
      {0, "Brush (2,255,0)"},
      {1, "Pen (2,2,16711680)"},
      {2, "Symbol (35,0,12)"},
      {5, "Font (\"Arial\",0,9,0)"},
  };
  for (const auto& [ftype, clause] : samples) {
    exportfeaturesample(ftype, clause, ftype == 5 ? 9 : 12);
    ASSERT_TRUE(platform::os::FileExists(state.gSamplePath)) << clause;
    const platform::Picture sample = platform::loadPicture(state.gSamplePath);
    ASSERT_TRUE(sample) << clause;
    EXPECT_GT(sample->width, 0);
    platform::os::deleteFile(state.gSamplePath);
  }
  closestylewindow();
  EXPECT_TRUE(logLines().empty()) << logLines().front();
}

}  // namespace
}  // namespace tessaly::testing
