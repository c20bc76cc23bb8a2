// The earlier build TessalyX on the layer grid: its column lookup without layout keywords and
// past the column count, its attribute tables left to the caller's column count, and its
// header row drawn into the grid as the caller left it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "grid/column_tables.h"
#include "grid/services.h"
#include "grid_test.h"
#include "core/state.h"
#include "platform/app.h"
#include "platform/controls/flexgrid.h"

namespace tessaly::testing {
namespace {

class EarlierBuildTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    saved_ = platform::App::build();
    platform::App::setBuild(platform::Build::TessalyX);
    forMapX();
    state.gColCount = 39;
  }
  void TearDown() override {
    platform::App::setBuild(saved_);
    GridTest::TearDown();
  }
  size_t logged(const std::string& line) const {
    const auto lines = logLines();
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), "\"" + line + "\""));
  }

 private:
  platform::Build saved_ = platform::Build::Tessaly;
};

TEST_F(EarlierBuildTest, LookupKnowsNoLayoutKeywords) {
  EXPECT_EQ(getcolnum("frame type"), 0);
  EXPECT_EQ(getcolnum("object style"), 0);
  EXPECT_EQ(logged("Unknown column name frame type"), 1u);
  EXPECT_EQ(getcolnum("Label Field"), 21);
}

TEST_F(EarlierBuildTest, IndexPastTheColumnCountIsAnsweredAfterALogLine) {
  state.gColCount = 20;
  EXPECT_EQ(getcolnum("user eval"), 38);
  EXPECT_EQ(logged("Max columns exceeded"), 1u);
  EXPECT_EQ(state.gColNames[38], "user eval");
  // A caller about to write still finds no column there.
  EXPECT_EQ(findcolumn("user eval"), -1);
  EXPECT_EQ(getcolnum("label dataset"), 20);
}

TEST_F(EarlierBuildTest, AttributeTablesKeepTheCallersColumnCount) {
  state.gColCount = 39;
  setMapcolatts();
  EXPECT_EQ(state.gColCount, 39);
  EXPECT_EQ(state.gColTips[37], "Pick from layer or table attribute");
  EXPECT_EQ(state.gColGroupNo[37], 7);
  EXPECT_EQ(state.gColGroup[38], 37);
  EXPECT_EQ(logged("Max columns exceeded"), 0u);

  // With a smaller count every slot is filled all the same.
  state.gColFlags[34] = 0;
  state.gColCount = 30;
  setMapcolatts();
  EXPECT_EQ(state.gColCount, 30);
  EXPECT_EQ(state.gColFlags[34], 20);
  EXPECT_EQ(state.gColGroup[35], 34);
  EXPECT_GT(logged("Max columns exceeded"), 0u);
  const auto lines = logLines();
  EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("Error from setMapcolatts") != std::string::npos;
  }));
}

TEST_F(EarlierBuildTest, HeaderRowLeavesCountContentsAndRedrawToTheCaller) {
  setMapcolatts();
  auto& g = grid();
  g.setRows(2);
  g.setCols(39);
  g.setTextMatrix(1, 5, "kept");
  g.setRedraw(false);
  state.gColCount = 39;
  state.gLayerCount = 3;
  labelgrid();
  EXPECT_EQ(state.gColCount, 39);
  EXPECT_EQ(g.cols(), 39);
  EXPECT_FALSE(g.redraw());
  EXPECT_EQ(g.rows(), 4);
  EXPECT_EQ(g.textMatrix(1, 5), "kept");
  const int16_t readonly = getcolnum("readonly");
  EXPECT_EQ(g.textMatrix(0, readonly), "RdOnly");
  g.setRow(0);
  g.setCol(readonly);
  EXPECT_FALSE(g.cellPicture());
  EXPECT_EQ(g.textMatrix(0, getcolnum("label dataset")), "Dataset");
}

TEST_F(EarlierBuildTest, HeaderRowOfTheLaterBuildClearsAndRedraws) {
  platform::App::setBuild(platform::Build::Tessaly);
  setMapcolatts();
  auto& g = grid();
  g.setRows(2);
  g.setCols(39);
  g.setTextMatrix(1, 5, "gone");
  g.setRedraw(false);
  state.gLayerCount = 3;
  labelgrid();
  EXPECT_TRUE(g.redraw());
  EXPECT_EQ(g.textMatrix(1, 5), "");
  EXPECT_EQ(g.textMatrix(0, getcolnum("readonly")), "");
}

}  // namespace
}  // namespace tessaly::testing
