// The target of the docked grid's menu items: a right press on a row outside the selection
// makes it the one selected row (and the pressed cell the current one) before the menu opens; a
// right press on a selected row keeps the selection. Each case left-clicks a row, right-clicks
// a row, picks an item and reads what MapInfo was told or what the grid holds afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/state.h"
#include "grid/services.h"
#include "host/services.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/input.h"
#include "platform/controls/menu.h"
#include "platform/mbtext.h"
#include "platform/os/clipboard.h"
#include "platform/os/dialogs.h"
#include "shown_window_test.h"
#include "windows/services.h"

namespace tessaly::testing {
namespace {

using namespace platform::controls;

// The sample map's rows beside MapInfo: 1 the cosmetic layer, then States, Roads, Cities
// (layers 1, 2, 3).
constexpr int32_t kStates = 2, kRoads = 3, kCities = 4;
constexpr int32_t kName = 0, kOrder = 1;
// A row past the last one.
constexpr int32_t kPastLast = -1;

enum class Grid { Layers, Layout, Cities };

struct Press {
  int32_t row;
  int32_t col;
  int16_t shift = 0;
};

struct Case {
  const char* name;
  Grid grid;
  std::vector<Press> left;  // left clicks before the right one, in order
  Press right;
  const char* item;
  // A statement MapInfo must have been sent after the right press ("" none), and one it must
  // not have been sent.
  std::string sent;
  std::string notSent;
};

class MenuTargetTest : public ShownWindowTest {
 protected:
  void showGrid(Grid kind) {
    if (kind == Grid::Layout) showLayout();
    if (kind == Grid::Cities) showTable("Cities");
  }
  int32_t yOfRow(int32_t row) {
    if (row != kPastLast) return yOf(row);
    const int32_t last = grid().rows() - 1;
    return grid().rowPos(last) + grid().rowHeight(last) + 40;
  }
  // A right press and release on a cell, with `item` picked from the menu it opens.
  void rightClick(const Press& p, const char* item) {
    thenUser(std::string("the user picks ") + item, [item] {
      ASSERT_NE(headlessPopups().open(), nullptr);
      EXPECT_TRUE(headlessPopups().choose(item)) << item;
    });
    input::reset();
    input::press(grid(), kRightButton, 0, xOf(p.col), yOfRow(p.row));
    input::release(grid(), kRightButton, 0, xOf(p.col), yOfRow(p.row));
  }
  std::string win() const { return platform::mbSigned(int64_t{state.gMapWin}); }
};

TEST_F(MenuTargetTest, TheItemActsOnTheRightClickedRowOrOnTheSelectionItLandsIn) {
  const std::string remove = "Remove map window ";
  const std::vector<Case> cases = {
      {"Remove Layer: another row than the left-clicked one", Grid::Layers,
       {{kStates, kName}}, {kRoads, kOrder}, "Remove_layer", "layer 2", "layer 1"},
      {"Remove Layer: the left-clicked row", Grid::Layers,
       {{kStates, kName}}, {kStates, kOrder}, "Remove_layer", "layer 1", "layer 2"},
      {"Remove Layer: a row of two listed keeps both", Grid::Layers,
       {{kStates, kName}, {kCities, kName, kCtrlMask}}, {kCities, kOrder}, "Remove_layer",
       "layer 1,3", ""},
      {"Remove Layer: a row outside two listed", Grid::Layers,
       {{kStates, kName}, {kCities, kName, kCtrlMask}}, {kRoads, kName}, "Remove_layer",
       "layer 2", "layer 1"},
      {"Remove Layer: the header changes nothing", Grid::Layers,
       {{kStates, kName}}, {0, kOrder}, "Remove_layer", "layer 1", "layer 2"},
      {"Remove Layer: past the last row changes nothing", Grid::Layers,
       {{kStates, kName}}, {kPastLast, kOrder}, "Remove_layer", "layer 1", "layer 3"},
      {"Select Layer: another row", Grid::Layers,
       {{kStates, kName}}, {kCities, kOrder}, "Select_Layer", "Select * from Cities",
       "Select * from States"},
      {"Delete selected frame: another frame", Grid::Layout,
       {{1, kName}}, {2, 1}, "Remove_layer", "rowid =  2  into ~vqtemp\nDelete from ~vqTemp",
       "rowid =  1  into ~vqtemp\nDelete from ~vqTemp"},
      {"Delete selected frame: right click only", Grid::Layout,
       {}, {1, 1}, "Remove_layer", "rowid =  1  into ~vqtemp\nDelete from ~vqTemp",
       "rowid =  2  into ~vqtemp\nDelete from ~vqTemp"},
      {"Delete selected row: another record", Grid::Cities,
       {{2, kName}}, {4, 1}, "Remove_layer", "rowid =  4", "rowid =  2"},
      {"Delete selected row: the record clicked first", Grid::Cities,
       {{2, kName}}, {2, 1}, "Remove_layer", "rowid =  2", "rowid =  4"},
      {"Delete selected row: two listed, a right click on one keeps both", Grid::Cities,
       {{2, kName}, {4, kName, kCtrlMask}}, {4, 1}, "Remove_layer",
       "rowid =  2  into ~vqtemp\nDelete from ~vqTemp", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    whileShown([&] {
      showGrid(c.grid);
      for (const Press& p : c.left) {
        input::reset();
        input::click(grid(), xOf(p.col), yOfRow(p.row), p.shift);
      }
      const size_t mark = programDos().size();
      rightClick(c.right, c.item);
      const std::vector<std::string> sent = dosSince(mark);
      std::string all;
      for (const auto& s : sent) all += s + "\n";
      if (c.grid == Grid::Layers && std::string(c.item) == "Remove_layer") {
        EXPECT_NE(all.find(remove + win() + " " + c.sent + "\n"), std::string::npos) << all;
      } else {
        if (!c.sent.empty()) {
          EXPECT_NE(all.find(c.sent), std::string::npos) << all;
        }
        if (!c.notSent.empty()) {
          EXPECT_EQ(all.find(c.notSent), std::string::npos) << all;
        }
      }
    });
  }
}

// Items that would do nothing say why or are not offered: Insert Row in a sorted table grid
// answers the grid's own "Unsort to edit grid" and sends nothing; Select Layer and Unselect
// Layer are offered over a map's layers, not over a table's rows.
TEST_F(MenuTargetTest, ItemsThatCannotActSaySoOrAreNotOffered) {
  whileShown([&] {
    const auto offered = [&](const char* item) {
      const MenuItem* m = window().findItem(item);
      return m && m->visible();
    };
    EXPECT_TRUE(offered("Select_Layer"));
    EXPECT_TRUE(offered("Unselect_Layer"));
    showGrid(Grid::Cities);
    EXPECT_FALSE(offered("Select_Layer"));
    EXPECT_FALSE(offered("Unselect_Layer"));

    grid().setRow(1);
    SortGrid(1);
    ASSERT_TRUE(state.gSorted);
    platform::os::scriptedDialogs().reset();
    platform::os::scriptedDialogs().answer("ok");
    const size_t mark = programDos().size();
    rightClick({3, 1}, "Insert_row");
    bool told = false;
    for (const auto& r : platform::os::scriptedDialogs().requests())
      told = told || r.prompt == "Unsort to edit grid";
    EXPECT_TRUE(told);
    for (const std::string& d : dosSince(mark)) EXPECT_EQ(d.find("Insert"), std::string::npos) << d;
  });
}

}  // namespace
}  // namespace tessaly::testing
