// The layer grid's double-click on the sample map beside the simulated MapInfo: folding and
// unfolding each column group from its header, the forced fold, a member's header acting on
// its group, headers that fold nothing, an unfold that reads MapInfo and writes nothing to it,
// the info head's width, and the state put back when MapInfo fails in the middle.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/codes.h"
#include "core/state.h"
#include "grid/column_tables.h"
#include "grid/services.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/automation/factory.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/map_control.h"
#include "platform/mapx.h"
#include "sample_map_grid.h"
#include "standins/mapinfo/transcript.h"
#include "standins/mapx/install.h"

namespace tessaly::testing {
namespace {

using platform::controls::FlexGrid;
using standins::mapinfo::Channel;
using standins::mapinfo::OriginKind;

class HeaderDblClickTest : public SampleMapGridTest {
 protected:
  void SetUp() override {
    SampleMapGridTest::SetUp();
    startSampleMap();
    setMapcolatts();
    labelgrid();
    LoadMapGrid(false);
    // As a finished map grid is left: every group folded from its head.
    FlexGrid& g = grid();
    for (int32_t c = 0; c < g.cols(); ++c) state.gColWidths[c] = g.colWidth(c);
    for (int32_t c = 1; c < g.cols(); ++c)
      if (state.gColGroup[c] == c) headerDblClick(c, true);
    session().transcript().clear();
  }

  // A double-click on the header of column `col`, the press just inside the cell.
  void headerDblClick(int32_t col, bool force = false) {
    FlexGrid& g = grid();
    g.setRow(0);
    g.setCol(col);
    state.gClickY = static_cast<float>(g.rowHeight(0)) - 10;
    state.gClickX = static_cast<float>(g.colWidth(0)) + 10;
    dblclick(force);
  }
  std::vector<int32_t> members(int32_t head) const {
    std::vector<int32_t> cols;
    for (int32_t c = 1; c < state.gColCount; ++c)
      if (c != head && state.gColGroup[c] == head) cols.push_back(c);
    return cols;
  }
  bool folded(int32_t head) const {
    for (const int32_t c : members(head))
      if (grid().colWidth(c) != 0 || grid().cell(0, c).picture != nullptr) return false;
    return !holder("CollapseColsPic", state.gColGroupNo[head] - 1).visible() &&
           holder("ExpandColsPic", state.gColGroupNo[head] - 1).visible();
  }
  bool unfolded(int32_t head) const {
    for (const int32_t c : members(head))
      if (grid().colWidth(c) == 0) return false;
    return holder("CollapseColsPic", state.gColGroupNo[head] - 1).visible();
  }
  std::vector<int32_t> heads() const {
    std::vector<int32_t> found;
    for (int32_t c = 1; c < state.gColCount; ++c)
      if (state.gColGroupNo[c] > 0) found.push_back(c);
    return found;
  }
  std::vector<std::string> does() const {
    return session().transcript().texts(Channel::Do, OriginKind::Program);
  }
};

TEST_F(HeaderDblClickTest, EachGroupUnfoldsFromItsHeadAndFoldsAgain) {
  ASSERT_EQ(heads().size(), 7u);
  for (const int32_t head : heads()) {
    SCOPED_TRACE(state.gColNames[head]);
    ASSERT_TRUE(folded(head));
    headerDblClick(head);
    EXPECT_TRUE(unfolded(head));
    // The user eval column takes the width of its values instead.
    for (const int32_t c : members(head))
      if (c != getcolnum("user eval")) {
        EXPECT_EQ(grid().colWidth(c), state.gColWidths[c]);
      }
    headerDblClick(head);
    EXPECT_TRUE(folded(head));
    // A fold leaves no picture anywhere in the member columns.
    for (const int32_t c : members(head))
      for (int32_t r = 0; r < grid().rows(); ++r) EXPECT_EQ(grid().cell(r, c).picture, nullptr);
  }
  EXPECT_TRUE(state.gGridReady);
  EXPECT_TRUE(grid().redraw());
}

TEST_F(HeaderDblClickTest, AForcedFoldFoldsAnUnfoldedGroupAndLeavesAFoldedOne) {
  const int32_t zoom = getcolnum("zoom layer");
  headerDblClick(zoom, true);
  EXPECT_TRUE(folded(zoom));
  headerDblClick(zoom);
  ASSERT_TRUE(unfolded(zoom));
  headerDblClick(zoom, true);
  EXPECT_TRUE(folded(zoom));
}

TEST_F(HeaderDblClickTest, AMembersHeaderActsOnItsWholeGroup) {
  const int32_t labels = getcolnum("label properties");
  headerDblClick(labels);
  ASSERT_TRUE(unfolded(labels));
  headerDblClick(getcolnum("label zoom max"));
  EXPECT_TRUE(folded(labels));
}

TEST_F(HeaderDblClickTest, HeadersInNoGroupAndTheNameHeaderChangeNothing) {
  std::vector<int32_t> widths;
  for (int32_t c = 0; c < grid().cols(); ++c) widths.push_back(grid().colWidth(c));
  for (const char* name : {"order", "group", "selectable"}) {
    SCOPED_TRACE(name);
    headerDblClick(getcolnum(name));
  }
  grid().setRow(0);
  grid().setCol(0);
  state.gClickX = 10;
  state.gClickY = 10;
  dblclick(false);
  for (int32_t c = 0; c < grid().cols(); ++c) EXPECT_EQ(grid().colWidth(c), widths[c]) << c;
  for (const int32_t head : heads()) EXPECT_TRUE(folded(head));
}

// An unfold shows what MapInfo holds and writes none of it back, even when a click left the
// apply flag on: the only statements on the user's map are its redraw off and on (the samples
// are drawn in the program's own sample window).
TEST_F(HeaderDblClickTest, AnUnfoldReadsMapInfoAndWritesNothing) {
  for (const char* group :
       {"visible", "editable", "style", "zoom layer", "label properties", "info"}) {
    SCOPED_TRACE(group);
    session().transcript().clear();
    state.gApplyEdits = true;
    headerDblClick(getcolnum(group));
    EXPECT_TRUE(state.gApplyEdits);
    state.gApplyEdits = false;
    for (const std::string& statement : does())
      if (statement.find(" 4101") != std::string::npos) {
        EXPECT_NE(statement.find("redraw"), std::string::npos) << statement;
      }
  }
  EXPECT_FALSE(grid().textMatrix(layertorow(2), getcolnum("zoom max")).empty());
  EXPECT_EQ(grid().textMatrix(layertorow(3), getcolnum("label field")), "Name");
  EXPECT_TRUE(logLines().empty()) << logLines().front();
}

// The info head shows each layer's object count with its leading blank, and is as wide as the
// longest count and two characters more; the members show the table path and projection.
TEST_F(HeaderDblClickTest, InfoUnfoldCountsObjectsAndSizesTheHead) {
  const int32_t info = getcolnum("info");
  headerDblClick(info);
  int32_t longest = 0;
  for (int32_t layer = 0; layer <= 3; ++layer) {
    const std::string count = grid().textMatrix(layertorow(layer), info);
    ASSERT_FALSE(count.empty());
    EXPECT_EQ(count.front(), ' ');
    longest = std::max(longest, static_cast<int32_t>(count.size()));
  }
  EXPECT_EQ(grid().colWidth(info), (longest + 2) * kTwipsPerCaptionChar);
  EXPECT_NE(grid().textMatrix(layertorow(1), getcolnum("table path")).find("States"),
            std::string::npos);
  EXPECT_FALSE(grid().textMatrix(layertorow(1), getcolnum("coordsys")).empty());
}

// MapInfo refusing a statement of the double-click: the failure is logged, and the grid, the
// ready flag and the map's redraw are back on for the next action.
TEST_F(HeaderDblClickTest, AFailedRefillPutsTheGridAndTheMapRedrawBack) {
  session().injections().fail(Channel::Do, standins::mapinfo::Injections::Match::Contains,
                              "redraw off", 1234, "refused");
  headerDblClick(getcolnum("visible"));
  ASSERT_FALSE(logLines().empty());
  EXPECT_NE(logLines().front().find("From dblclick "), std::string::npos) << logLines().front();
  EXPECT_TRUE(state.gGridReady);
  EXPECT_TRUE(grid().redraw());
  ASSERT_FALSE(does().empty());
  EXPECT_EQ(does().back(), "Set Map Window  4101 redraw on");
}

// A name double-click on the cosmetic row, on an ungrouped layer or on a table grid's rows
// changes no row; on a grouped layer of the layer grid it collapses the group.
TEST_F(HeaderDblClickTest, NameDoubleClickTogglesOnlyAGroupedLayersGroup) {
  state.gGroupNames[1] = "Base";
  state.gGroupNames[2] = "Base";
  const auto heights = [&] {
    std::vector<int32_t> h;
    for (int32_t r = 1; r < grid().rows(); ++r) h.push_back(grid().rowHeight(r));
    return h;
  };
  const auto nameDblClick = [&](int32_t row) {
    grid().setRow(row);
    grid().setCol(0);
    state.gClickX = 10;
    state.gClickY = static_cast<float>(grid().rowPos(row) + 10);
    dblclick(false);
  };
  const auto before = heights();
  nameDblClick(layertorow(0));
  nameDblClick(layertorow(3));
  state.gGridKind = kTableGrid;
  nameDblClick(1);
  nameDblClick(2);
  EXPECT_EQ(heights(), before);
  state.gGridKind = kLayerGrid;
  nameDblClick(layertorow(1));
  EXPECT_EQ(grid().rowHeight(layertorow(2)), 0);
  EXPECT_FALSE(state.gGroupExpanded[1]);
  nameDblClick(layertorow(1));
  EXPECT_EQ(heights(), before);
}

// The earlier build's double-click: no forced fold (every header double-click toggles), the
// map's redraw left alone, a fold clearing the members' header pictures only, an unfold
// reading the map again for the info group alone (object counts, no path or projection), and
// the window laid out again after each double-click.
class EarlierHeaderDblClickTest : public HeaderDblClickTest {
 protected:
  void SetUp() override {
    HeaderDblClickTest::SetUp();
    platform::App::setBuild(platform::Build::TessalyX);
    form().on("Resize_LayerForm", [this] { ++layouts; });
  }
  std::vector<std::string> programCalls() const {
    std::vector<std::string> calls;
    for (const auto& e : session().transcript().entries())
      if (e.origin.kind == OriginKind::Program) calls.push_back(e.text);
    return calls;
  }
  int32_t layouts = 0;
};

TEST_F(EarlierHeaderDblClickTest, EveryDoubleClickTogglesAndOnlyTheInfoUnfoldReadsTheMap) {
  for (const int32_t head : heads()) {
    const std::string group = state.gColNames[head];
    SCOPED_TRACE(group);
    session().transcript().clear();
    layouts = 0;
    headerDblClick(head, true);
    EXPECT_TRUE(unfolded(head));
    // The user eval column takes the width of its values instead.
    for (const int32_t c : members(head))
      if (c != getcolnum("user eval")) {
        EXPECT_EQ(grid().colWidth(c), state.gColWidths[c]);
      }
    if (group == "info" || group == "user info") {
      EXPECT_FALSE(programCalls().empty());
    } else {
      EXPECT_EQ(programCalls(), std::vector<std::string>{});
    }
    for (const std::string& statement : does())
      EXPECT_EQ(statement.find("redraw"), std::string::npos) << statement;
    headerDblClick(head, true);
    EXPECT_FALSE(unfolded(head));
    EXPECT_EQ(layouts, 2);
  }
  // The info unfold counts the objects and leaves the path and projection cells as they were.
  const int32_t info = getcolnum("info");
  for (const char* member : {"table path", "coordsys"})
    grid().setTextMatrix(layertorow(1), getcolnum(member), "");
  headerDblClick(info);
  EXPECT_EQ(grid().textMatrix(layertorow(1), info).front(), ' ');
  EXPECT_EQ(grid().textMatrix(layertorow(1), getcolnum("table path")), "");
  EXPECT_EQ(grid().textMatrix(layertorow(1), getcolnum("coordsys")), "");
  EXPECT_TRUE(state.gGridReady);
  EXPECT_TRUE(grid().redraw());
}

TEST_F(EarlierHeaderDblClickTest, AFoldClearsTheMembersHeaderPicturesOnly) {
  const int32_t visible = getcolnum("visible");
  headerDblClick(visible);
  ASSERT_TRUE(unfolded(visible));
  const int32_t member = members(visible).front();
  ASSERT_NE(grid().cell(0, member).picture, nullptr);
  const platform::Picture header = grid().cell(0, member).picture;
  grid().setRow(layertorow(1));
  grid().setCol(member);
  grid().setCellPicture(header);
  headerDblClick(visible);
  EXPECT_EQ(grid().colWidth(member), 0);
  EXPECT_EQ(grid().cell(0, member).picture, nullptr);
  EXPECT_NE(grid().cell(layertorow(1), member).picture, nullptr);
}

// For a MapX host the info head counts at least four characters and the user info unfold
// works out no user eval: that column takes six characters' width.
class MapXHeaderDblClickTest : public MapXViewTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(MapXViewTest::SetUp());
    addSampleLayers();
    setMapcolatts();
    labelgrid();
    LoadMapGrid(false);
    for (int32_t c = 0; c < grid().cols(); ++c) state.gColWidths[c] = grid().colWidth(c);
  }
  void headerDblClick(int32_t col) {
    grid().setRow(0);
    grid().setCol(col);
    state.gClickY = 10;
    state.gClickX = static_cast<float>(grid().colWidth(0)) + 10;
    dblclick(false);
  }
};

TEST_F(MapXHeaderDblClickTest, InfoAndUserInfoHeadWidths) {
  const int32_t info = getcolnum("info");
  headerDblClick(info);  // unfolded by labelgrid: this folds
  headerDblClick(info);
  int32_t longest = 4;
  for (int32_t layer = 1; layer <= 3; ++layer) {
    const std::string count = grid().textMatrix(layer, info);
    EXPECT_EQ(count, " " + std::to_string(view->layers()->item(layer)->allFeatures()->count()));
    longest = std::max(longest, static_cast<int32_t>(count.size()));
  }
  EXPECT_EQ(grid().colWidth(info), (longest + 2) * kTwipsPerCaptionChar);
  EXPECT_EQ(grid().textMatrix(1, getcolnum("coordsys")), "Type:  1, Units: Degree");

  const int32_t userInfo = getcolnum("user info");
  grid().setTextMatrix(2, userInfo, "  a longer note  ");
  headerDblClick(userInfo);
  headerDblClick(userInfo);
  EXPECT_EQ(grid().colWidth(userInfo), (13 + 2) * kTwipsPerCaptionChar);
  EXPECT_EQ(grid().colWidth(getcolnum("user eval")), 6 * kTwipsPerCaptionChar);
  for (int32_t layer = 1; layer <= 3; ++layer)
    EXPECT_EQ(grid().textMatrix(layer, getcolnum("user eval")), "");
  EXPECT_TRUE(logLines().empty()) << logLines().front();
}

}  // namespace
}  // namespace tessaly::testing
