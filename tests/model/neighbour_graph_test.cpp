// The colour choice over hand-made neighbour graphs: members with their stored colours, the
// pairs that share an edge, the ring rows that touch a member, and the colours that come out
// for the region and its neighbours.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "catalogs/shading.h"

namespace tessaly::testing {
namespace {

struct RingRow {
  int32_t prid;
  int16_t colour;
  std::vector<int32_t> touches;  // member indices
};

struct GraphCase {
  const char* name;
  std::vector<int16_t> colours;  // members 1..m (prid = 10 * index), the region first
  std::vector<std::pair<int32_t, int32_t>> edges;  // members sharing more than one node
  std::vector<RingRow> ring;
  int32_t self;                   // the region's member index; 0 when not among them
  std::vector<int16_t> expected;  // members' colours afterwards
};

// Loads the case into the shared state as ColourFromNeighbours and getadjmap leave it.
void loadGraph(const GraphCase& c) {
  ClearShadeArrays();
  auto& s = shading;
  const auto m = static_cast<int32_t>(c.colours.size());
  s.gMemberCount = m;
  s.gMemberPrid.assign(static_cast<size_t>(m) + 1, 0);
  s.gMemberColour.assign(static_cast<size_t>(m) + 1, 0);
  s.gMemberIndex.assign(static_cast<size_t>(m) + 1, 0);
  s.gNeighbourList.assign(1, 0);
  s.gMemberAdj.assign(static_cast<size_t>(m) + 1, {});
  for (int32_t i = 1; i <= m; ++i) {
    const auto k = static_cast<size_t>(i);
    s.gMemberPrid[k] = 10 * i;
    s.gMemberIndex[k] = i;
    s.gMemberColour[k] = c.colours[k - 1];
    s.gMemberAdj[k].flags.assign(static_cast<size_t>(m) + 1, 0);
    if (i != c.self) s.gNeighbourList.push_back(i);
  }
  // Every neighbour shares more than one node with the region.
  auto edges = c.edges;
  if (c.self > 0)
    for (int32_t i = 1; i <= m; ++i)
      if (i != c.self) edges.emplace_back(c.self, i);
  for (const auto& [a, b] : edges) {
    s.gMemberAdj[static_cast<size_t>(a)].flags[static_cast<size_t>(b)] = 1;
    s.gMemberAdj[static_cast<size_t>(b)].flags[static_cast<size_t>(a)] = 1;
    ++s.gMemberAdj[static_cast<size_t>(a)].count;
    ++s.gMemberAdj[static_cast<size_t>(b)].count;
  }
  s.gRingAdj.assign(static_cast<size_t>(m) + 1, {});
  for (const RingRow& r : c.ring) {
    const int32_t k = ++s.gRingCount;
    s.gRingPrid.push_back(r.prid);
    s.gRingColour.push_back(r.colour);
    for (int32_t j : r.touches) {
      auto& rec = s.gRingAdj[static_cast<size_t>(j)];
      rec.flags.resize(static_cast<size_t>(k) + 1, 0);
      rec.flags[static_cast<size_t>(k)] = 1;
      ++rec.count;
    }
  }
}

class ColourChoice : public ::testing::TestWithParam<GraphCase> {
 protected:
  void SetUp() override { shading = ShadingState{}; }
  void TearDown() override { shading = ShadingState{}; }
};

TEST_P(ColourChoice, MembersEndWithTheseColours) {
  const GraphCase& c = GetParam();
  loadGraph(c);
  ColourFromGraph(c.self);
  std::vector<int16_t> got(shading.gMemberColour.begin() + 1, shading.gMemberColour.end());
  EXPECT_EQ(got, c.expected);
}

// Members are numbered as MapInfo returns them; "R" is the region being coloured.
INSTANTIATE_TEST_SUITE_P(
    HandMadeGraphs, ColourChoice,
    ::testing::Values(
        GraphCase{"AloneTakesTheFirstColour", {0}, {}, {}, 1, {1}},
        GraphCase{"ThreeColoursAroundGiveTheFourth", {0, 1, 2, 3}, {}, {}, 1, {4, 1, 2, 3}},
        GraphCase{"FullNeighbourhoodLeavesNoColour", {0, 1, 2, 3, 4}, {}, {}, 1, {0, 1, 2, 3, 4}},
        // Neighbours 2 and 3 share an edge; 4 touches 3 at a corner only, and carried colour 2
        // when the ring was read: 3 avoids it, 2 may reuse it as 4 does not touch 2.
        GraphCase{"CornerColourAvoidedAndReusedApart",
                  {0, 0, 0, 2},
                  {{2, 3}},
                  {{40, 2, {3}}},
                  1,
                  {3, 2, 1, 2}},
        // Neighbour 2 shares edges with 3 and 4, which are apart: the second level colours 3 and
        // 4 alike, then 2 takes the next.
        GraphCase{"TwoApartNeighboursShareAColour",
                  {0, 0, 0, 0},
                  {{2, 3}, {2, 4}},
                  {},
                  1,
                  {3, 2, 1, 1}},
        // A lone neighbour at the first level is reached by no rule.
        GraphCase{"UnreachedNeighbourKeepsNone", {0, 0}, {}, {}, 1, {1, 0}},
        // The region not among the members: its neighbours are still resolved, 2 reusing the
        // colour of 3, which it does not touch.
        GraphCase{"RegionNotFoundColoursNeighboursOnly", {0, 0, 3}, {{1, 2}}, {}, 0, {1, 3, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// A region with 120 neighbours in a ring, each sharing edges with the two beside it.
TEST(ColourChoiceLimits, HundredAndTwentyNeighboursAreAllReached) {
  shading = ShadingState{};
  GraphCase c{"ring", std::vector<int16_t>(121, 0), {}, {}, 1, {}};
  for (int32_t i = 2; i <= 121; ++i) c.edges.emplace_back(i, i == 121 ? 2 : i + 1);
  loadGraph(c);
  ColourFromGraph(1);
  const auto& colour = shading.gMemberColour;
  for (int32_t i = 2; i <= 121; ++i) {
    const int32_t next = i == 121 ? 2 : i + 1;
    const int16_t here = colour[static_cast<size_t>(i)];
    EXPECT_NE(here, 0) << "every neighbour of the ring is reached: " << i;
    EXPECT_NE(here, colour[static_cast<size_t>(next)]) << i;
    if (colour[1] != 0) {
      EXPECT_NE(here, colour[1]) << i;
    }
  }
  shading = ShadingState{};
}

}  // namespace
}  // namespace tessaly::testing
