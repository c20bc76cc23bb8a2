// The cell setter's rule table against the column tables: every column of the layer grid and
// of the layout grid has one row of its grid, a rule or a row stating it has none, every row
// names a column, and every row that writes reads its member back.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/codes.h"
#include "core/state.h"
#include "grid/cell_rules.h"
#include "grid/services.h"
#include "grid_test.h"

namespace tessaly::testing {
namespace {

struct GridColumns {
  const char* name;
  void (*setUp)();
  int16_t kind;
  const char* firstColumn;  // column 0, whose name the set-up does not record
};

const GridColumns kGrids[] = {
    {"LayerGrid", setMapcolatts, kLayerGrid, "layer"},
    {"LayoutGrid", setLayoutcolatts, kLayoutGrid, "frame number"},
};

// A MapX host: the layer grid with every column, "label dataset" among them.
class CellRulesTest : public GridTest, public ::testing::WithParamInterface<GridColumns> {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    forMapX();
  }

  // The grid's column keywords as its set-up leaves them.
  std::vector<std::string> columnNames() const {
    const GridColumns& g = GetParam();
    g.setUp();
    std::vector<std::string> names{g.firstColumn};
    for (int16_t col = 1; col < state.gColCount; ++col) names.push_back(state.gColNames[col]);
    return names;
  }
};

TEST_P(CellRulesTest, EveryColumnHasOneRowOfItsGrid) {
  const std::vector<std::string> names = columnNames();
  EXPECT_EQ(getcolnum(GetParam().firstColumn), 0);
  EXPECT_TRUE(logLines().empty()) << logLines().front();
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const CellRule* rule = findCellRule(name);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->grid, GetParam().kind);
  }
}

// Callers pass the column name as written: the rule is the same in any case.
TEST(CellRuleLookupTest, AKeywordIsFoundInAnyCase) {
  const CellRule* rule = findCellRule("zoom min");
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->keyword, "zoom min");
  for (std::string_view written : {"Zoom min", "ZOOM MIN", "zoom MIN"}) {
    SCOPED_TRACE(written);
    EXPECT_EQ(findCellRule(written), rule);
  }
  for (std::string_view unknown : {"zoom", "zoom min ", "", "zoom minimum"})
    EXPECT_EQ(findCellRule(unknown), nullptr) << unknown;
}

INSTANTIATE_TEST_SUITE_P(Grids, CellRulesTest, ::testing::ValuesIn(kGrids),
                         [](const auto& info) { return std::string(info.param.name); });

class CellRuleTableTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    forMapX();
    setMapcolatts();
  }
};

TEST_F(CellRuleTableTest, EveryRowNamesAColumnOnce) {
  std::set<std::string_view> seen;
  for (const CellRule& rule : cellRules()) {
    SCOPED_TRACE(rule.keyword);
    EXPECT_TRUE(seen.insert(rule.keyword).second) << "a second row is never reached";
    EXPECT_GE(findcolumn(rule.keyword), 0);
  }
  EXPECT_TRUE(logLines().empty()) << logLines().front();
}

// A failed write shows the member read back, so a row that writes must say what it reads.
TEST_F(CellRuleTableTest, EveryRowThatWritesReadsItsMemberBack) {
  for (const CellRule& rule : cellRules()) {
    SCOPED_TRACE(rule.keyword);
    EXPECT_EQ(rule.let != nullptr, rule.back != nullptr);
  }
}

}  // namespace
}  // namespace tessaly::testing
