// The questions a layer's row asks its property object: the feature type and the read-only test
// trap their own errors, log them and answer 0 and False, so a failing answer does not end the
// click or the cell rule that asked.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "core/codes.h"
#include "core/state.h"
#include "grid/cells.h"
#include "grid/services.h"
#include "grid_test.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Beside MapInfo on a normal layer whose property object supports neither member.
class RowQuestionsTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    besideMapInfo();
    state.gLayerKind = kLayerKindNormal;
    state.gCurLayer = 1;
  }
};

TEST_F(RowQuestionsTest, AFailingFeatureTypeIsLoggedAndAnswersZero) {
  state.gFeatureType = kFeatureText;
  EXPECT_EQ(GetFeatureType(), 0);
  EXPECT_THAT(logLines(), ElementsAre("\"Error from GetFeatureType Object doesn't support this "
                                      "property or method\""));
}

TEST_F(RowQuestionsTest, AFailingReadOnlyTestIsLoggedAndAnswersFalse) {
  EXPECT_FALSE(IsLayerReadonly());
  EXPECT_THAT(logLines(), ElementsAre("\"Error from IsLayerReadonly Object doesn't support this "
                                      "property or method\""));
}

// Inside a cell rule the failing read-only test is logged once and the rule goes on: the
// editable cell of a layer shown is written as the layer has it, not greyed.
TEST_F(RowQuestionsTest, AFailingReadOnlyTestInsideACellRuleLetsTheRuleGoOn) {
  setMapcolatts();
  labelgrid();
  grid().setRows(3);
  state.gCellEnabled.assign(3, std::vector<bool>(static_cast<size_t>(grid().cols()), true));
  grid().setRow(layertorow(1));
  grid().setCol(getcolnum("editable"));
  setpropandcell("editable", platform::Variant(false), true);
  EXPECT_THAT(logLines(), ElementsAre("\"Error from IsLayerReadonly Object doesn't support this "
                                      "property or method\""));
  EXPECT_NE(grid().cell(layertorow(1), getcolnum("editable")).backColor, kCellGrey);
  EXPECT_TRUE(cellEnabled(layertorow(1), getcolnum("editable")));
}

TEST_F(RowQuestionsTest, LayersThatAreNotNormalAskNothing) {
  state.gLayerKind = kLayerKindRaster;
  EXPECT_EQ(GetFeatureType(), kFeatureUnknown);
  EXPECT_TRUE(IsLayerReadonly());
  EXPECT_THAT(logLines(), IsEmpty());
}

}  // namespace
}  // namespace tessaly::testing
