// Column lookup by keyword on both hosts: the shift after "label dataset", the answers that
// address no column, and the names recorded on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "grid/services.h"
#include "grid_test.h"
#include "core/state.h"

namespace tessaly::testing {
namespace {

struct Lookup {
  const char* name;
  int16_t mapx;     // answer for a MapX host on the layer grid (39 columns)
  int16_t mapinfo;  // answer beside MapInfo on the layer grid (38 columns)
};

// Keywords answer without regard to case; every column from "label field" on sits one place
// further left beside MapInfo, where "label dataset" has no column.
const Lookup kLookups[] = {
    {"Visible", 3, 3},
    {"VISIBLE", 3, 3},
    {"visible", 3, 3},
    {"Layer", 0, 0},
    {"order", 1, 1},
    {"Group", 2, 2},
    {"autolabel", 12, 12},
    {"Label Properties", 19, 19},
    {"label visible", 19, 19},
    {"label dataset", 20, -1},
    {"Label field", 21, 20},
    {"label overlap", 22, 21},
    {"label zoom max", 33, 32},
    {"info", 34, 33},
    {"user info", 37, 36},
    {"user eval", 38, 37},
    {"frame number", 0, 0},
    {"frame type", 1, 1},
    {"center y", 8, 8},
    {"object style", 10, 10},
};

class ColumnNamesTest : public GridTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    if (GetParam())
      besideMapInfo();
    else
      forMapX();
    state.gColCount = GetParam() ? 38 : 39;
  }
  bool mapInfo() const { return GetParam(); }
  bool logged(const std::string& line) const {
    const auto lines = logLines();
    return std::find(lines.begin(), lines.end(), "\"" + line + "\"") != lines.end();
  }
};

TEST_P(ColumnNamesTest, KeywordsGiveTheirHostsIndex) {
  for (const Lookup& lookup : kLookups) {
    SCOPED_TRACE(lookup.name);
    EXPECT_EQ(getcolnum(lookup.name), mapInfo() ? lookup.mapinfo : lookup.mapx);
  }
  EXPECT_TRUE(logLines().empty());
}

TEST_P(ColumnNamesTest, KnownKeywordsAreRecordedLowerCasedAtTheirIndex) {
  getcolnum("Label Field");
  getcolnum("USER EVAL");
  getcolnum("label visible");
  const size_t field = mapInfo() ? 20 : 21, eval = mapInfo() ? 37 : 38;
  EXPECT_EQ(state.gColNames[field], "label field");
  EXPECT_EQ(state.gColNames[eval], "user eval");
  EXPECT_EQ(state.gColNames[19], "label visible");
}

TEST_P(ColumnNamesTest, AnUnknownNameIsLoggedAndGivesTheNameColumnButNoColumnToWriteTo) {
  state.gColNames[0] = "layer";
  EXPECT_EQ(getcolnum("Colour"), 0);
  EXPECT_TRUE(logged("Unknown column name colour"));
  EXPECT_EQ(findcolumn("Colour"), -1);
  // Nothing recorded for it, and the name column keeps its name.
  EXPECT_EQ(std::count(state.gColNames.begin(), state.gColNames.end(), "colour"), 0);
  EXPECT_EQ(state.gColNames[0], "layer");
}

TEST_P(ColumnNamesTest, AnIndexBeyondTheColumnCountGivesZeroUnlogged) {
  state.gColCount = 11;  // the layout grid
  EXPECT_EQ(getcolnum("user info"), 0);
  EXPECT_EQ(findcolumn("user info"), -1);
  EXPECT_EQ(getcolnum("zoom layer"), 0);
  EXPECT_EQ(getcolnum("object style"), 10);
  EXPECT_EQ(findcolumn("frame number"), 0);
  EXPECT_TRUE(logLines().empty());
}

TEST_P(ColumnNamesTest, LabelDatasetAddressesNoColumnBesideMapInfo) {
  EXPECT_EQ(findcolumn("label dataset"), mapInfo() ? -1 : 20);
  // Beside MapInfo slot 20 is the label field's, untouched by the dataset's lookup.
  if (mapInfo()) {
    state.gColNames[20] = "label field";
    getcolnum("label dataset");
    EXPECT_EQ(state.gColNames[20], "label field");
  }
}

INSTANTIATE_TEST_SUITE_P(Hosts, ColumnNamesTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "MapInfo" : "MapX"; });

}  // namespace
}  // namespace tessaly::testing
