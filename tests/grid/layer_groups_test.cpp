// Layer groups on a small layer grid: the name grouping picks, ungrouping a range, the group
// toggle's rows and tint, the state put back when the toggle fails, the names and the rest a
// layer keeps in the grid moving with their layers, and the earlier build's range grouping.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/state.h"
#include "grid/column_tables.h"
#include "grid/groups.h"
#include "grid/services.h"
#include "grid_test.h"
#include "platform/app.h"
#include "platform/controls/flexgrid.h"

namespace tessaly::testing {
namespace {

constexpr int32_t kLayers = 5;

class LayerGroupsTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    forMapX();
    state.gLayerCount = kLayers;
    setMapcolatts();
    labelgrid();
    for (int32_t layer = 1; layer <= kLayers; ++layer)
      grid().setTextMatrix(layer, 0, "L" + std::to_string(layer));
  }
  int32_t groupCol() const { return getcolnum("group"); }
  // Names on rows 1.. (MapX: row = layer), in the grid and in gGroupNames.
  void name(const std::vector<std::string>& names) {
    for (size_t i = 0; i < names.size(); ++i) {
      const auto layer = static_cast<int32_t>(i + 1);
      state.gGroupNames[layer] = names[i];
      grid().setTextMatrix(layer, groupCol(), names[i]);
    }
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (int32_t layer = 1; layer <= kLayers; ++layer) {
      EXPECT_EQ(grid().textMatrix(layer, groupCol()), state.gGroupNames[layer]) << layer;
      out.push_back(state.gGroupNames[layer]);
    }
    return out;
  }

 public:
  void selectRows(const std::vector<int32_t>& rows) {
    state.gSelCount = static_cast<int32_t>(rows.size());
    state.gSelRows.assign(rows.size() + 1, 0);
    for (size_t i = 0; i < rows.size(); ++i) state.gSelRows[i + 1] = rows[i];
  }
  void range(int32_t row, int32_t rowSel) {
    grid().setRow(row);
    grid().setRowSel(rowSel);
  }
 protected:
  // True when a log line written since line `from` is `text` whole (a line is its text in
  // double quotes), or with `start` begins with it.
  bool loggedSince(size_t from, std::string_view text, bool start = false) const {
    const auto lines = logLines();
    for (size_t i = from; i < lines.size(); ++i) {
      const std::string quoted = "\"" + std::string(text);
      if (start ? lines[i].starts_with(quoted) : lines[i] == quoted + "\"") return true;
    }
    return false;
  }
  // The group toggle from a press in the name cell of `row`.
  void toggle(int32_t row) {
    grid().setRow(row);
    grid().setCol(0);
    state.gClickX = 10;
    state.gClickY = static_cast<float>(kHeaderRowHeight + 10);
    group_ungroup();
  }
};

TEST_F(LayerGroupsTest, GroupingAndUngroupingByTheirCases) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* what;
    Names before;
    void (*act)(LayerGroupsTest&);
    Names after;
    const char* logged;
  } cases[] = {
      {"rows 3 and 5 without names: Group 5", {"", "", "", "", ""},
       [](LayerGroupsTest& t) {
         t.selectRows({3, 5});
         groupselected();
       },
       {"", "", "Group 5", "", "Group 5"}, nullptr},
      {"the first name in list order, its leading blanks gone", {"", "  Rivers", "Roads", "", ""},
       [](LayerGroupsTest& t) {
         t.selectRows({4, 2, 3});
         groupselected();
       },
       {"", "Rivers", "Rivers", "Rivers", ""}, nullptr},
      {"nothing selected", {"A", "", "", "", ""},
       [](LayerGroupsTest& t) {
         t.selectRows({});
         groupselected();
       },
       {"A", "", "", "", ""}, "Select multiple layers to group"},
      {"ungroup from an A row: both A rows, B stays", {"A", "B", "A", "", ""},
       [](LayerGroupsTest& t) {
         t.range(1, 3);
         ungrouplayers();
       },
       {"", "B", "", "", ""}, nullptr},
      {"ungroup from the B row: only B", {"A", "B", "A", "", ""},
       [](LayerGroupsTest& t) {
         t.range(2, 3);
         ungrouplayers();
       },
       {"A", "", "A", "", ""}, nullptr},
      {"ungroup upwards, members outside the range stay", {"A", "A", "", "A", ""},
       [](LayerGroupsTest& t) {
         t.range(2, 1);
         ungrouplayers();
       },
       {"", "", "", "A", ""}, nullptr},
      {"ungroup over rows without a name", {"A", "", "", "", ""},
       [](LayerGroupsTest& t) {
         t.range(2, 4);
         ungrouplayers();
       },
       {"A", "", "", "", ""}, "No group name in selected layers"},
      {"ungroup from the header row", {"A", "", "", "", ""},
       [](LayerGroupsTest& t) {
         t.range(0, 1);
         ungrouplayers();
       },
       {"A", "", "", "", ""}, "No group name in selected layer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t from = logLines().size();
    name(c.before);
    c.act(*this);
    EXPECT_EQ(names(), c.after);
    if (c.logged)
      EXPECT_TRUE(loggedSince(from, c.logged));
    else
      EXPECT_EQ(logLines().size(), from);
  }
}

TEST_F(LayerGroupsTest, ToggleHidesTheOtherMembersAndTintsTheHeadThenShowsThemAgain) {
  name({"", "G", "", "G", "G"});
  // The head may be the group's last layer, its members above it.
  for (const int32_t head : {2, 5}) {
    SCOPED_TRACE(head);
    toggle(head);
    for (const int32_t layer : {2, 4, 5}) {
      EXPECT_FALSE(state.gGroupExpanded[layer]);
      EXPECT_EQ(grid().rowHeight(layer) > 0, layer == head);
    }
    for (int32_t c = 1; c < grid().cols(); ++c)
      EXPECT_EQ(grid().cell(head, c).backColor, kGroupHeadColour);
    EXPECT_GT(grid().rowHeight(3), 0);
    EXPECT_TRUE(state.gGridReady);
    EXPECT_TRUE(grid().redraw());
    toggle(head);
    for (const int32_t layer : {2, 4, 5}) {
      EXPECT_TRUE(state.gGroupExpanded[layer]);
      EXPECT_GT(grid().rowHeight(layer), 0);
    }
    EXPECT_EQ(grid().cell(head, 1).backColor, 0);
  }
}

TEST_F(LayerGroupsTest, ToggleOutsideAGroupedNameCellChangesNoRow) {
  name({"", "G", "", "G", ""});
  toggle(3);  // a layer in no group
  EXPECT_EQ(state.gClickedLayer, 3);
  grid().setRow(2);
  grid().setCol(4);
  state.gClickX = 2000;  // the last press fell right of the name column
  state.gClickY = static_cast<float>(kHeaderRowHeight + 10);
  group_ungroup();
  for (int32_t layer = 1; layer <= kLayers; ++layer) {
    EXPECT_TRUE(state.gGroupExpanded[layer]);
    EXPECT_GT(grid().rowHeight(layer), 0);
  }
}

// A member beyond the grid's rows makes the toggle fail: logged, and the grid usable again.
TEST_F(LayerGroupsTest, AFailedTogglePutsTheReadyFlagAndTheRedrawBack) {
  name({"G", "G", "", "", ""});
  state.gGroupNames[7] = "G";
  state.gLayerCount = 7;
  toggle(1);
  EXPECT_TRUE(loggedSince(0, "From group_ungroup ", true));
  EXPECT_TRUE(state.gGridReady);
  EXPECT_TRUE(grid().redraw());
}

TEST_F(LayerGroupsTest, NamesAndStatesFollowTheBoundsOverlay) {
  const auto set = [&](std::vector<std::string> names, std::vector<bool> shown) {
    for (int32_t i = 1; i <= kLayers; ++i) {
      state.gGroupNames[i] = names[i - 1];
      state.gGroupExpanded[i] = shown[i - 1];
    }
  };
  const auto got = [&](int32_t count) {
    std::string text;
    for (int32_t i = 1; i <= count; ++i)
      text += (state.gGroupNames[i].empty() ? "-" : state.gGroupNames[i]) +
              (state.gGroupExpanded[i] ? "" : "*") + " ";
    return text;
  };
  // A layer on top (the bounds overlay) comes in no group and goes again: the names and the
  // collapsed states stay with their layers.
  set({"A", "B", "C", "", ""}, {true, false, true, true, true});
  state.gLayerCount = 4;
  shiftgroupnames("add");
  EXPECT_EQ(got(4), "- A B* C ");
  state.gLayerCount = 3;
  shiftgroupnames("Sub");
  EXPECT_EQ(got(4), "A B* C - ");
}

// Everything a layer keeps in the grid follows it through a change of the layer list: its
// group name and state, its user info and user eval cells and whether it is picked. Five
// layers A to E (B collapsed), user info a to e, user eval 1 to 5, rows 2 and 5 picked; each
// case changes the list as the map did and loads the grid again. A layer reads
// "group[*]/user info/user eval[+]" (* collapsed, + picked; a new layer "//").
TEST_F(LayerGroupsTest, ValuesFollowTheirLayers) {
  const int16_t infoCol = getcolnum("user info");
  const int16_t evalCol = getcolnum("user eval");
  struct Case {
    const char* name;
    std::function<void(LayerValues&)> change;
    int32_t count;
    const char* want;
  };
  const Case cases[] = {
      {"drag E above B", [](LayerValues& v) { v.moved(5, 2); }, 5,
       "A/a/1 E/e/5+ B*/b/2+ C/c/3 D/d/4"},
      {"drag B below E", [](LayerValues& v) { v.moved(2, 5); }, 5,
       "A/a/1 C/c/3 D/d/4 E/e/5+ B*/b/2+"},
      {"switch B and D", [](LayerValues& v) { v.moved(4, 2); v.moved(3, 4); }, 5,
       "A/a/1 D/d/4 C/c/3 B*/b/2+ E/e/5+"},
      {"insert at 3", [](LayerValues& v) { v.inserted(3); }, 6,
       "A/a/1 B*/b/2+ // C/c/3 D/d/4 E/e/5+"},
      {"insert on top, then move it to 4", [](LayerValues& v) { v.inserted(1); v.moved(1, 4); }, 6,
       "A/a/1 B*/b/2+ C/c/3 // D/d/4 E/e/5+"},
      {"remove B and D", [](LayerValues& v) { v.removed({2, 4}); }, 3, "A/a/1 C/c/3 E/e/5+"},
      {"MapInfo reordered and added one", [](LayerValues& v) { v.follow({0, 3, 0, 1, 5}); }, 4,
       "C/c/3 // A/a/1 E/e/5+"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.gLayerCount = kLayers;
    grid().setRows(kLayers + 1);
    const char* groups[] = {"A", "B", "C", "D", "E"};
    for (int32_t layer = 1; layer <= kLayers; ++layer) {
      state.gGroupNames[layer] = groups[layer - 1];
      state.gGroupExpanded[layer] = layer != 2;
      grid().setTextMatrix(layer, infoCol, std::string(1, static_cast<char>('a' + layer - 1)));
      grid().setTextMatrix(layer, evalCol, std::to_string(layer));
    }
    selectRows({2, 5});
    LayerValues values;
    c.change(values);
    // The grid loaded again: no cell holds anything of the layers yet, nothing is picked.
    state.gLayerCount = c.count;
    selectRows({});
    grid().setRows(c.count + 1);
    for (int32_t row = 1; row <= c.count; ++row)
      for (const int16_t col : {infoCol, evalCol}) grid().setTextMatrix(row, col, "");
    values.placeGroups();
    values.placeCells();
    std::string got;
    for (int32_t layer = 1; layer <= c.count; ++layer) {
      const bool picked = std::find(state.gSelRows.begin() + 1,
                                    state.gSelRows.begin() + 1 + state.gSelCount,
                                    layer) != state.gSelRows.begin() + 1 + state.gSelCount;
      got += (layer > 1 ? " " : "") + state.gGroupNames[layer] +
             (state.gGroupExpanded[layer] ? "" : "*") + "/" + grid().textMatrix(layer, infoCol) +
             "/" + grid().textMatrix(layer, evalCol) + (picked ? "+" : "");
    }
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(state.gGroupNames[c.count + 1], "");
  }
}

// After a rebuild the group column shows the names again, and a collapsed group its top-most
// member alone, tinted.
TEST_F(LayerGroupsTest, ShowingGroupsAfterARebuildCollapsesUnderTheTopMember) {
  state.gGroupNames[2] = state.gGroupNames[3] = state.gGroupNames[5] = "G";
  state.gGroupExpanded[2] = state.gGroupExpanded[3] = state.gGroupExpanded[5] = false;
  state.gGroupNames[4] = "H";
  grid().setRowHeight(4, 0);  // a row the old grid had hidden
  showlayergroups();
  EXPECT_EQ(grid().textMatrix(3, groupCol()), "G");
  EXPECT_EQ(grid().textMatrix(4, groupCol()), "H");
  EXPECT_GT(grid().rowHeight(2), 0);
  EXPECT_EQ(grid().cell(2, 1).backColor, kGroupHeadColour);
  EXPECT_EQ(grid().rowHeight(3), 0);
  EXPECT_GT(grid().rowHeight(4), 0);
  EXPECT_EQ(grid().rowHeight(5), 0);
}

TEST_F(LayerGroupsTest, TheEarlierBuildGroupsTheRangeUnderTheRowsNumber) {
  platform::App::setBuild(platform::Build::TessalyX);
  name({"", "", "", "", ""});
  range(4, 2);
  groupselected();
  EXPECT_EQ(names(), (std::vector<std::string>{"", "Group 4", "Group 4", "Group 4", ""}));
  range(0, 2);
  groupselected();
  EXPECT_TRUE(loggedSince(0, "Select multiple layers to group"));
}

}  // namespace
}  // namespace tessaly::testing
