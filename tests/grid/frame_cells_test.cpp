// The layout grid's cells through the cell setter: which object types each column applies to
// and what it writes, and the centre cells, by which a frame or object other than a region
// moves by both of its bounds without the bounds crossing on the way.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/state.h"
#include "grid/cells.h"
#include "grid/column_tables.h"
#include "grid/services.h"
#include "grid_test.h"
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

// One frame row of a layout grid, a rectangle unless a test says otherwise.
class FrameRowTest : public GridTest {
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
    state.gCellEnabled.assign(2, std::vector<bool>(static_cast<size_t>(grid().cols()), true));
    state.gCurLayer = 1;
    state.gFrameType = "Rectangle";
  }

  std::shared_ptr<FrameBounds> bounds = std::make_shared<FrameBounds>();
};

struct FrameCell {
  const char* name;
  const char* frameType;
  const char* column;
  Variant value;
  std::vector<std::string> writes;
  bool applies;      // else the cell is greyed and locked
  const char* text;  // nullptr: not looked at
};

class FrameCellTest : public FrameRowTest, public ::testing::WithParamInterface<FrameCell> {};

TEST_P(FrameCellTest, AppliesToItsObjectTypes) {
  const FrameCell& f = GetParam();
  state.gFrameType = f.frameType;
  state.gApplyEdits = true;
  setpropandcell(f.column, f.value, true);
  state.gApplyEdits = false;
  EXPECT_EQ(bounds->writes, f.writes);
  const int16_t col = getcolnum(f.column);
  EXPECT_EQ(cellEnabled(1, col), f.applies);
  if (f.text) {
    EXPECT_EQ(grid().textMatrix(1, col), f.text);
  }
  if (f.applies && f.value.kind() == Variant::Kind::Boolean) {
    grid().setCol(col);
    EXPECT_EQ(grid().cellPicture(), holderPicture(holder(f.value.toBool() ? "Image1" : "Image2")));
  }
  for (const std::string& line : logLines()) ADD_FAILURE() << line;
}

// A bound or centre outside its object types is greyed and still shows the value.
INSTANTIATE_TEST_SUITE_P(
    Columns, FrameCellTest,
    ::testing::Values(
        FrameCell{
            "RectangleX1", "Rectangle", "x1", Variant(12.5f), {"BoundsX1 12.5"}, true, "12.5"},
        FrameCell{"PointX1", "Point", "x1", Variant(12.5f), {"BoundsX1 12.5"}, true, "12.5"},
        FrameCell{"RegionX1", "Region", "x1", Variant(12.5f), {}, false, "12.5"},
        FrameCell{"PointX2", "Point", "X2", Variant(12.5f), {}, false, "12.5"},
        FrameCell{"TextX2", "Text", "x2", Variant(3.0f), {"BoundsX2 3"}, true, "3"},
        FrameCell{"PointY1", "point", "Y1", Variant(7.0f), {"BoundsY1 7"}, true, "7"},
        FrameCell{"PointY2", "Point", "y2", Variant(7.0f), {}, false, "7"},
        FrameCell{"ArcY2", "Arc", "y2", Variant(7.0f), {"BoundsY2 7"}, true, "7"},
        FrameCell{"RegionY1", "Region", "y1", Variant(7.0f), {}, false, "7"},
        FrameCell{"LineCenterX", "Line", "center x", Variant(5.0f), {}, false, "5"},
        FrameCell{"LineCenterY", "Line", "center y", Variant(5.0f), {}, false, "5"},
        FrameCell{"RectangleCenterX",
                  "Rectangle",
                  "center x",
                  Variant(15.0f),
                  {"BoundsX1 10", "BoundsX2 20"},
                  true,
                  "15"},
        FrameCell{"RegionCenterY", "Region", "center y", Variant(5.0f), {"CenterY 5"}, true, "5"},
        FrameCell{
            "FrameFill", "Frame", "fill frame", Variant(true), {"FillFrame True"}, true, nullptr},
        FrameCell{"LowerCaseFrameFill",
                  "frame",
                  "fill frame",
                  Variant(false),
                  {"FillFrame False"},
                  true,
                  nullptr},
        FrameCell{"TextFill", "Text", "fill frame", Variant(true), {}, false, nullptr},
        FrameCell{"FrameWindow", "Frame", "window", Variant("Map1"), {}, true, "Map1"},
        // The window column compares the type with case.
        FrameCell{"LowerCaseFrameWindow", "frame", "window", Variant("Map1"), {}, false, nullptr},
        FrameCell{"FrameNumber", "Rectangle", "frame number", Variant(" 1"), {}, true, " 1"},
        FrameCell{
            "FrameType", "Rectangle", "frame type", Variant("Rectangle"), {}, true, "Rectangle"}),
    [](const auto& info) { return std::string(info.param.name); });

// Shown, the object style cell holds the glyph of the object's type, whatever the value.
TEST_F(FrameRowTest, ObjectStyleCellShowsTheTypesGlyph) {
  setpropandcell("object style", Variant(true), true);
  grid().setCol(getcolnum("object style"));
  EXPECT_EQ(grid().cellPicture(), holderPicture(holder("RgnStylePic")));
  for (const std::string& line : logLines()) ADD_FAILURE() << line;
}

class FrameCentreTest : public FrameRowTest, public ::testing::WithParamInterface<CentreMove> {};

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
