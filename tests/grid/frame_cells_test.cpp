// The layout grid's centre cells through the cell setter: a frame or object other than a region
// moves by both of its bounds, and the bounds never cross on the way.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "grid/cells.h"
#include "grid/services.h"
#include "grid_test.h"
#include "core/state.h"
#include "platform/automation/error.h"
#include "platform/mapx.h"
#include "platform/text.h"

namespace tessaly::testing {
namespace {

using platform::Variant;

// A layout object's bounds as the frame members read and write them; every write recorded, and
// a write that leaves the first bound beyond the second counted.
class FrameBounds final : public QuietLayerProps {
 public:
  double x1 = 10, x2 = 20, y1 = 100, y2 = 140;
  std::vector<std::string> writes;
  int crossings = 0;

  Variant get(std::string_view m, std::span<const Variant> = {}) override {
    if (platform::iequals(m, "BoundsX1")) return Variant(static_cast<float>(x1));
    if (platform::iequals(m, "BoundsX2")) return Variant(static_cast<float>(x2));
    if (platform::iequals(m, "BoundsY1")) return Variant(static_cast<float>(y1));
    if (platform::iequals(m, "BoundsY2")) return Variant(static_cast<float>(y2));
    platform::raise(platform::err::kMemberNotSupported);
  }
  void let(std::string_view m, const Variant& v, std::span<const Variant> = {}) override {
    writes.push_back(std::string(m) + " " + v.toString());
    const double value = v.toDouble();
    if (platform::iequals(m, "BoundsX1")) x1 = value;
    if (platform::iequals(m, "BoundsX2")) x2 = value;
    if (platform::iequals(m, "BoundsY1")) y1 = value;
    if (platform::iequals(m, "BoundsY2")) y2 = value;
    if (x1 > x2 || y1 > y2) ++crossings;
  }
};

struct CentreMove {
  const char* name;
  const char* column;
  float centre;
  std::vector<std::string> writes;  // in order
};

class FrameCentreTest : public GridTest, public ::testing::WithParamInterface<CentreMove> {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    besideMapInfo();
    state.gProps = bounds;
    state.gGridKind = 3;
    state.gLayerCount = 1;
    setLayoutcolatts();
    labelLayoutgrid();
    grid().setRows(2);
    grid().setRow(1);
    state.gFrameType = "Rectangle";
  }

  std::shared_ptr<FrameBounds> bounds = std::make_shared<FrameBounds>();
};

TEST_P(FrameCentreTest, FarBoundMovesFirst) {
  const CentreMove& m = GetParam();
  state.gApplyEdits = true;
  setpropandcell(m.column, Variant(m.centre), true);
  state.gApplyEdits = false;
  EXPECT_EQ(bounds->writes, m.writes);
  EXPECT_EQ(bounds->crossings, 0);
  for (const std::string& line : logLines()) ADD_FAILURE() << line;
}

INSTANTIATE_TEST_SUITE_P(Moves, FrameCentreTest,
                         ::testing::Values(
                             // 10..20 centred on 30 becomes 25..35: X2 goes first, past the old X2.
                             CentreMove{"Right", "center x", 30.0f, {"BoundsX2 35", "BoundsX1 25"}},
                             CentreMove{"Left", "center x", 0.0f, {"BoundsX1 -5", "BoundsX2 5"}},
                             CentreMove{"Up", "center y", 200.0f, {"BoundsY2 220", "BoundsY1 180"}},
                             CentreMove{"Down", "center y", 50.0f, {"BoundsY1 30", "BoundsY2 70"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessaly::testing
