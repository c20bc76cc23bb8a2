// The docked window's tree and splitter on a scene of three maps and a layout framing the
// first: the release flags, what a click on each kind of node does to the grid and to the
// picks, the context menus of the right button, the double-click's loads, and the splitter's
// drops.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "catalogs/services.h"
#include "catalogs/tree_nodes.h"
#include "core/state.h"
#include "grid/services.h"
#include "host/services.h"
#include "platform/automation/error.h"
#include "platform/automation/variant.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/headless_loop.h"
#include "platform/controls/input.h"
#include "platform/controls/menu.h"
#include "platform/controls/treeview.h"
#include "platform/os/dialogs.h"
#include "shown_window_test.h"
#include "standins/mapinfo/windows.h"

namespace tessaly::testing {
namespace {

using namespace platform::controls;
using platform::Variant;

class TreeClickTest : public ShownWindowTest {
 protected:
  // The sample map (the grid's, in front when the program starts), a map of Roads, a map of
  // Cities and a layout with one frame of the first map.
  void onScene(std::function<void()> body) {
    startMapInfo();
    gridMap_ = session().windows().zOrder().front();
    session().doStatements("Map From Roads");
    second_ = session().windows().zOrder().front();
    session().doStatements("Map From Cities");
    third_ = session().windows().zOrder().front();
    session().doStatements("Layout");
    layout_ = session().windows().zOrder().front();
    session().doStatements("Create Frame (0.5,0.5) (4.5,3.5) From Window " +
                           std::to_string(gridMap_));
    session().doStatements("Set Window " + std::to_string(gridMap_) + " Front");
    platform::headlessLoop().enqueueAction("the test acts on the tree", [this, body] {
      body();
      window().hide();
    });
    companion().startProgram();
  }

  TreeView& tv() { return window().control<TreeView>("TV1"); }
  Node& node(const std::string& key) { return tv().nodes().item(Variant(key)); }
  static std::string K(int32_t id) { return "K" + std::to_string(id); }
  // The node of a table by its name.
  Node& table(const std::string& name) {
    for (Node* t : node("Tables").childNodes())
      if (t->text() == name) return *t;
    throw std::logic_error("no table node " + name);
  }

  // A press on the node and its release with the button and keys: the tree selects the node,
  // then raises MouseUp and Click.
  void click(Node& n, int16_t button = kLeftButton, int16_t shift = 0) {
    tv().setSelectedItem(&n);
    EventArgs up{{Variant(button), Variant(shift), Variant(0.0f), Variant(0.0f)}};
    window().raise("TV1_MouseUp", up);
    EventArgs none;
    window().raise("TV1_Click", none);
  }
  // A right click whose menu the user closes; answers the menu's visible captions.
  std::vector<std::string> rightClick(Node& n) {
    std::vector<std::string> shown;
    thenUser("the menu is read and closed", [&] {
      shown = headlessPopups().visibleCaptions();
      menuShown_ = headlessPopups().open()->name();
      headlessPopups().dismiss();
    });
    menuShown_.clear();
    click(n, kRightButton);
    return shown;
  }
  void dblClick(Node& n) {
    tv().setSelectedItem(&n);
    EventArgs none;
    window().raise("TV1_DblClick", none);
  }
  bool gridEnabled() { return grid().enabled(); }
  std::vector<std::string> picked(const Node& parent) {
    std::vector<std::string> out;
    for (const Node* c : parent.childNodes())
      if (c->backColor() == kPickedBack) out.push_back(c->text());
    return out;
  }

  int32_t gridMap_ = 0, second_ = 0, third_ = 0, layout_ = 0;
  std::string menuShown_;
};

TEST_F(TreeClickTest, ReleaseSetsTheRightFlagAloneOrShiftAndCtrl) {
  struct Case {
    int16_t button, shift;
    bool right, shiftFlag, ctrl;
  };
  const Case cases[] = {
      {kRightButton, kShiftMask, true, false, false},
      {kLeftButton, kShiftMask | kCtrlMask, false, true, true},
      {kLeftButton, 0, false, false, false},
      {kMiddleButton, kCtrlMask, false, false, true},
  };
  onScene([&] {
    for (const Case& c : cases) {
      EventArgs up{{Variant(c.button), Variant(c.shift), Variant(0.0f), Variant(0.0f)}};
      window().raise("TV1_MouseUp", up);
      EXPECT_EQ(state.gTreeRightButton, c.right) << c.button << "/" << c.shift;
      EXPECT_EQ(state.gTreeShift, c.shiftFlag) << c.button << "/" << c.shift;
      EXPECT_EQ(state.gTreeCtrl, c.ctrl) << c.button << "/" << c.shift;
    }
  });
}

// The grid greys for another window, stays so for a third, and is enabled for its own; a
// table the grid does not show greys it too, and holds its pick only until the grid's own
// window is clicked. No click changes the grid's kind.
TEST_F(TreeClickTest, WindowAndTableClicksGreyAndEnableTheGridWithoutChangingItsKind) {
  onScene([&] {
    ASSERT_EQ(state.gMapWin, gridMap_);
    const std::string gridTable = state.gBrowseTable;
    struct Step {
      std::function<Node&()> node;
      bool enabled;
      int32_t offWin;
    };
    const Step steps[] = {
        {[&]() -> Node& { return node(K(second_)); }, false, second_},
        {[&]() -> Node& { return node(K(third_)); }, false, second_},
        {[&]() -> Node& { return node(K(gridMap_)); }, true, 0},
        // A table records the last window clicked; the next window click greys again.
        {[&]() -> Node& { return table("Roads"); }, false, gridMap_},
        {[&]() -> Node& { return node(K(layout_)); }, false, layout_},
        {[&]() -> Node& { return node(K(gridMap_)); }, true, 0},
    };
    int i = 0;
    for (const Step& s : steps) {
      Node& n = s.node();
      const std::string key = n.key();
      const size_t before = programDos().size();
      click(n);
      EXPECT_EQ(gridEnabled(), s.enabled) << i << " " << key;
      EXPECT_EQ(state.gGridOffWin, s.offWin) << i << " " << key;
      EXPECT_EQ(state.gGridKind, 1) << i << " " << key;
      if (key.starts_with("K")) {
        EXPECT_EQ(dosSince(before).front(), "Set window  " + key.substr(1) + " front") << i;
      }
      ++i;
    }
    // The table click held Roads for the Tables menu; the grid's own click gave back its own.
    EXPECT_EQ(state.gBrowseTable, gridTable);
  });
}

// Each kind of node's plain click: what the companion is told, whether the tree is rebuilt,
// and that the grid keeps its kind and its enabled state where the node is not a window.
TEST_F(TreeClickTest, NodeKindsOfAPlainClick) {
  onScene([&] {
    struct Case {
      std::function<Node&()> node;
      std::vector<std::string> companion;  // after "selhandler off"
      bool rebuilt;
    };
    // A table opened in MapInfo after the tree was built.
    session().doStatements(
        "Open Table \"" + (std::filesystem::path(TESSALY_SAMPLE_DIR) / "Rivers.tab").string() +
        "\"");
    const Case cases[] = {
        {[&]() -> Node& { return node("Tables"); }, {"selhandler on"}, true},
        {[&]() -> Node& { return node("Catalog"); }, {}, false},
        {[&]() -> Node& { return node("Workspace"); }, {}, false},
        {[&]() -> Node& { return node("Appcat"); }, {}, false},
        {[&]() -> Node& { return node("Appactive"); }, {}, false},
        {[&]() -> Node& { return node("Symcat"); }, {"selhandler on"}, false},
        {[&]() -> Node& { return node("Sep"); }, {}, false},
        {[&]() -> Node& { return *node(K(second_)).child(); }, {}, false},
        {[&]() -> Node& { return table("Cities"); }, {"selhandler on"}, false},
    };
    int i = 0;
    for (const Case& c : cases) {
      Node& n = c.node();
      // A rebuilt tree has lost the mark.
      tv().nodes().roots().front()->setTag("mark");
      const size_t messages = companionMessages().size();
      click(n);
      const auto sent = companionMessages();
      std::vector<std::string> after(sent.begin() + static_cast<std::ptrdiff_t>(messages),
                                     sent.end());
      ASSERT_FALSE(after.empty()) << i;
      EXPECT_EQ(after.front(), "selhandler off") << i;
      after.erase(after.begin());
      EXPECT_EQ(after, c.companion) << i;
      EXPECT_EQ(tv().nodes().roots().front()->tag() != "mark", c.rebuilt) << i;
      EXPECT_EQ(state.gGridKind, 1) << i;
      EXPECT_FALSE(state.gTreeRightButton || state.gTreeShift || state.gTreeCtrl) << i;
      ++i;
    }
  });
}

TEST_F(TreeClickTest, TableNodeOfAProgramTableRebuildsTheTreeAndPicksNothing) {
  onScene([&] {
    Node& cities = table("Cities");
    const std::string key = cities.key();
    const std::string kept = state.gBrowseTable;
    // Closing Cities moves the working tables after it down: its number now names one.
    const int32_t number = std::stoi(key.substr(1));
    session().doStatements("Close Table Cities");
    ASSERT_TRUE(state.gMapInfo->Eval("TableInfo(" + std::to_string(number) + ", 1)")
                    .starts_with("~vq"));
    platform::os::scriptedDialogs().answer("ok", "Table Cities is no longer open in MapInfo");
    click(cities);
    ASSERT_FALSE(platform::os::scriptedDialogs().requests().empty());
    EXPECT_EQ(platform::os::scriptedDialogs().requests().back().prompt,
              "Table Cities is no longer open in MapInfo");
    EXPECT_EQ(state.gBrowseTable, kept);
    for (const Node* t : node("Tables").childNodes()) {
      EXPECT_NE(t->text(), "Cities");
      EXPECT_FALSE(t->text().starts_with("~vq"));
    }
  });
}

// Frames of the shown layout select their frame in MapInfo and their row in the grid; a frame
// of a layout the grid does not show only brings its window forward.
TEST_F(TreeClickTest, FrameClickSelectsInTheShownLayoutOnly) {
  onScene([&] {
    Node& frame = *node(K(layout_)).child();
    size_t before = programDos().size();
    click(frame);
    EXPECT_EQ(dosSince(before), std::vector<std::string>{"Set window  " +
                                                         std::to_string(layout_) + " front"});
    EXPECT_EQ(state.gGridKind, 1);

    // The layout shown in the grid: the frame's select statement and its grid row.
    state.gGridKind = 3;
    state.gMapWin = layout_;
    state.gFrameTable = "Layout1";
    before = programDos().size();
    click(frame);
    const auto dos = dosSince(before);
    ASSERT_FALSE(dos.empty());
    EXPECT_EQ(dos.back(), "Select * from Layout1 where rowid =  1 into ~vqtemp");
    EXPECT_EQ(state.gPickRowid, 1);
    EXPECT_EQ(grid().row(), 1);
    EXPECT_EQ(grid().colSel(), grid().cols() - 1);
  });
}

TEST_F(TreeClickTest, PicksWithCtrlAndShiftFollowTheShownOrderOfASortedCatalog) {
  onScene([&] {
    Node& root = node("Catalog");
    root.setSorted(true);
    // Made in one order, shown in another: Alpha, Bravo, Charlie, Delta.
    for (const auto& [key, text] : std::vector<std::pair<std::string, std::string>>{
             {"C1", "Delta"}, {"C2", "Bravo"}, {"C3", "Alpha"}, {"C4", "Charlie"}})
      tv().nodes().add(Variant("Catalog"), kTvwChild, key, text);
    root.setExpanded(true);
    auto entry = [&](const char* key) -> Node& { return node(key); };

    click(entry("C2"));  // plain: Bravo alone, and the anchor
    EXPECT_EQ(picked(root), std::vector<std::string>{"Bravo"});
    click(entry("C3"), kLeftButton, kCtrlMask);  // Ctrl adds Alpha and becomes the anchor
    EXPECT_EQ(picked(root), (std::vector<std::string>{"Alpha", "Bravo"}));
    EXPECT_EQ(tv().selectedItem(), nullptr);
    click(entry("C4"), kLeftButton, kShiftMask);  // Shift down to Charlie
    EXPECT_EQ(picked(root), (std::vector<std::string>{"Alpha", "Bravo", "Charlie"}));
    click(entry("C1"));  // plain again: Delta alone, the anchor
    click(entry("C3"), kLeftButton, kShiftMask);  // above the anchor: nothing
    EXPECT_EQ(picked(root), std::vector<std::string>{"Delta"});
    click(table("Roads"), kLeftButton, kShiftMask);  // another branch: nothing there either
    EXPECT_TRUE(picked(node("Tables")).empty());
    click(entry("C1"), kLeftButton, kCtrlMask);  // Ctrl on a picked node unpicks it
    EXPECT_TRUE(picked(root).empty());
  });
}

// The walk of picks visits the selected node and the marked ones in the order shown, passes
// over a node that an earlier handling removed, and needs a selected node below a root.
TEST_F(TreeClickTest, WalkOfPicksTakesTheSelectedAndTheMarkedInShownOrder) {
  onScene([&] {
    Node& root = node("Catalog");
    root.setSorted(true);
    for (const auto& [key, text] : std::vector<std::pair<std::string, std::string>>{
             {"C1", "Echo"}, {"C2", "Bravo"}, {"C3", "Alpha"}, {"C4", "Delta"}, {"C5", "Charlie"}})
      tv().nodes().add(Variant("Catalog"), kTvwChild, key, text);
    root.setExpanded(true);
    click(node("C1"));
    click(node("C3"), kLeftButton, kCtrlMask);
    click(node("C4"), kLeftButton, kCtrlMask);
    node("C5").setBackColor(0x80000004);  // a read-only table's grey is no pick
    tv().setSelectedItem(&node("C2"));    // selected, not marked
    auto walk = [&](std::function<void(Node&)> also) {
      std::vector<std::string> seen;
      forEachPicked(pickParent(), [&](Node& n) {
        seen.push_back(n.text());
        also(n);
      });
      return seen;
    };
    EXPECT_EQ(walk([](Node&) {}), (std::vector<std::string>{"Alpha", "Bravo", "Delta", "Echo"}));
    EXPECT_EQ(walk([&](Node& n) {
                if (n.key() == "C3") tv().nodes().remove(Variant("C4"));
              }),
              (std::vector<std::string>{"Alpha", "Bravo", "Echo"}));

    tv().setSelectedItem(&root);
    EXPECT_THROW(pickParent(), platform::Error);
    tv().setSelectedItem(nullptr);
    EXPECT_THROW(pickParent(), platform::Error);
  });
}

// The right button's menus by node, with the items each shows; a right click on a node without
// a menu leaves no flag behind for the next "focus" advice.
TEST_F(TreeClickTest, RightClickOpensTheNodesMenu) {
  onScene([&] {
    tv().nodes().add(Variant("Workspace"), kTvwChild, "W1", "sample.wor");
    tv().nodes().add(Variant("Appcat"), kTvwChild, "AC1", "tool.mbx");
    struct Case {
      std::function<Node&()> node;
      std::string menu;
      std::vector<std::string> has, lacks;
    };
    const Case cases[] = {
        {[&]() -> Node& { return node(K(gridMap_)); }, "Window_popup",
         {"Close", "Minimise", "Maximise", "Restore", "Optimal Layer Order"},
         {"Workspace Catalog", "Application Catalog", "Application"}},
        {[&]() -> Node& { return node(K(layout_)); }, "Window_popup", {"Close"},
         {"Optimal Layer Order"}},
        {[&]() -> Node& { return node("Catalog"); }, "Table_catalog_popup",
         {"Build table catalog from network"}, {}},
        {[&]() -> Node& { return node("Workspace"); }, "workspace_catalog_popup",
         {"Build catalog from network"}, {"Run selected workspace", "Open selected workspace"}},
        {[&]() -> Node& { return node("W1"); }, "workspace_catalog_popup",
         {"Build catalog from network", "Run selected workspace", "Open selected workspace"}, {}},
        {[&]() -> Node& { return node("Appcat"); }, "application_catalog_popup",
         {"Build catalog from network", "Run selected application"}, {}},
        {[&]() -> Node& { return node("AC1"); }, "application_catalog_popup",
         {"Run selected application"}, {}},
        {[&]() -> Node& { return node("Appactive"); }, "application_popup",
         {"Interrupt Application", "End Application"}, {}},
        {[&]() -> Node& { return table("Cities"); }, "tables_popup",
         {"Map selected tables", "Close selected tables"}, {}},
    };
    auto has = [](const std::vector<std::string>& shown, const std::string& caption) {
      return std::find(shown.begin(), shown.end(), caption) != shown.end();
    };
    for (const Case& c : cases) {
      Node& n = c.node();
      const std::string key = n.key();
      const auto shown = rightClick(n);
      EXPECT_EQ(menuShown_, c.menu) << key;
      for (const auto& caption : c.has) EXPECT_TRUE(has(shown, caption)) << key << ": " << caption;
      for (const auto& caption : c.lacks)
        EXPECT_FALSE(has(shown, caption)) << key << ": " << caption;
      EXPECT_FALSE(state.gTreeRightButton) << key;
    }
    // No menu on a layer: the flag does not outlive the click.
    menuShown_.clear();
    click(*node(K(second_)).child(), kRightButton);
    EXPECT_FALSE(state.gTreeRightButton);
    EXPECT_EQ(menuShown_, "");
  });
}

// A right click on a table that is not picked picks it alone and makes it the current table
// before the menu opens, as a plain click would; on a picked table the picks stay.
TEST_F(TreeClickTest, RightClickOnATablePicksItUnlessItIsPickedAlready) {
  onScene([&] {
    click(table("Roads"));
    rightClick(table("Cities"));
    EXPECT_EQ(menuShown_, "tables_popup");
    EXPECT_EQ(picked(node("Tables")), std::vector<std::string>{"Cities"});
    EXPECT_EQ(state.gBrowseTable, "Cities");
    click(table("Roads"), kLeftButton, kCtrlMask);
    rightClick(table("Cities"));
    EXPECT_EQ(menuShown_, "tables_popup");
    EXPECT_EQ(picked(node("Tables")), (std::vector<std::string>{"Roads", "Cities"}));
    EXPECT_EQ(state.gBrowseTable, "Cities");
  });
}

// A frame is found in the layout as it is at the click: in a sorted layout grid the row that
// shows it becomes current; a frame deleted in MapInfo since the tree was built selects
// nothing, says so, and the tree is built again without it, the frame after it keeping its
// number.
TEST_F(TreeClickTest, FrameClickFindsItsFrameInTheLayoutAsItIsNow) {
  onScene([&] {
    session().doStatements("Set Window " + std::to_string(layout_) + " Front");
    session().doStatements("Create Frame (0.5,4) (4.5,7) From Window " + std::to_string(second_));
    session().doStatements("Set Window " + std::to_string(gridMap_) + " Front");
    buildtree();
    state.gGridKind = 3;
    state.gMapWin = layout_;
    state.gFrameTable = state.gBrowseTable = "Layout1";
    state.gBrowseMappable = true;
    state.gLayerCount = 2;
    state.gPaperUnits = "cm";
    setuplayoutgrid();
    int32_t y1 = 0;
    for (int32_t c = 0; c < grid().cols(); ++c)
      if (state.gColNames[static_cast<size_t>(c)] == "y1") y1 = c;
    ASSERT_GT(y1, 0);
    // Sorted on y1 descending: the lower frame, frame 2, shows first.
    input::reset();
    input::click(grid(), grid().colPos(y1) + grid().colWidth(y1) / 2, grid().rowHeight(0) / 2);
    SortGrid(2);
    // The frame number a grid row shows.
    const auto frameOf = [&](int32_t row) { return std::stoi(grid().textMatrix(row, 0)); };
    ASSERT_EQ(frameOf(1), 2);

    size_t before = programDos().size();
    click(node("Layout1/1"));
    auto dos = dosSince(before);
    ASSERT_FALSE(dos.empty());
    EXPECT_EQ(dos.back(), "Select * from Layout1 where rowid =  1 into ~vqtemp");
    EXPECT_EQ(frameOf(grid().row()), 1);
    EXPECT_EQ(grid().rowSel(), grid().row());

    session().doStatements("Delete From Layout1 Where rowid = 1");
    const std::string gone = "Frame 1 is no longer in " + node(K(layout_)).text();
    platform::os::scriptedDialogs().answer("ok", gone);
    before = programDos().size();
    click(node("Layout1/1"));
    dos = dosSince(before);
    EXPECT_EQ(std::count(dos.begin(), dos.end(), "Select * from Layout1 where rowid =  1 into ~vqtemp"),
              0);
    ASSERT_FALSE(platform::os::scriptedDialogs().requests().empty());
    EXPECT_EQ(platform::os::scriptedDialogs().requests().back().prompt, gone);
    std::string key = "Layout1/1";
    EXPECT_FALSE(IsNode(key));
    key = "Layout1/2";
    ASSERT_TRUE(IsNode(key));

    before = programDos().size();
    click(node("Layout1/2"));
    dos = dosSince(before);
    ASSERT_FALSE(dos.empty());
    EXPECT_EQ(dos.back(), "Select * from Layout1 where rowid =  2 into ~vqtemp");
    EXPECT_EQ(frameOf(grid().row()), 2);
  });
}

// A window closed behind the program's back: its node goes on the first click, which says so
// and opens no menu for a window that is not there.
TEST_F(TreeClickTest, ClosedWindowsNodeGoesOnItsFirstClickAndSaysSo) {
  onScene([&] {
    const std::string key = K(second_);
    const std::string name = node(key).text();
    session().doStatements("Close Window " + std::to_string(second_));
    platform::os::scriptedDialogs().answer("ok", "Window " + name + " is no longer open in MapInfo");
    // A menu would wait for a user the test does not give it.
    click(node(key), kRightButton);
    EXPECT_EQ(headlessPopups().open(), nullptr);
    EXPECT_EQ(platform::os::scriptedDialogs().requests().back().prompt,
              "Window " + name + " is no longer open in MapInfo");
    std::string k = key;
    EXPECT_FALSE(IsNode(k));
  });
}

TEST_F(TreeClickTest, ClickWithoutASelectedNodeLogsAndEndsAsEveryClickDoes) {
  onScene([&] {
    tv().nodes().clear();
    const size_t messages = companionMessages().size();
    EventArgs none;
    window().raise("TV1_Click", none);
    window().raise("TV1_DblClick", none);
    const auto log = logLines();
    int errors = 0;
    for (const auto& line : log)
      if (line.starts_with("\"Error from tv1click  " + std::to_string(state.gTreeWin) + ";fred") ||
          line.starts_with("\"Error from tv1_dblclick "))
        ++errors;
    EXPECT_EQ(errors, 2);
    EXPECT_EQ(companionMessages().size(), messages + 1);  // "selhandler off" only
  });
}

// --- Double-click ---

// Every double-click while a map is shown saves it first; one that then loads nothing greys
// the grid.
TEST_F(TreeClickTest, DoubleClickLoadsExpandedWindowsAndGreysTheGridWhenItLoadsNothing) {
  onScene([&] {
    struct Case {
      std::function<Node&()> node;
      bool expand;
      int32_t attached;  // gMapWin afterwards
      bool enabled;
    };
    const Case cases[] = {
        {[&]() -> Node& { return node(K(second_)); }, false, 0, false},      // collapsed
        {[&]() -> Node& { return node(K(second_)); }, true, second_, true},  // expanded
        {[&]() -> Node& { return node(K(second_)); }, true, second_, true},  // its own, again
        {[&]() -> Node& { return *node(K(third_)).child(); }, false, 0, false},  // a layer
        {[&]() -> Node& { return node(K(third_)); }, true, third_, true},
        {[&]() -> Node& { return node("Catalog"); }, false, 0, false},
        {[&]() -> Node& { return node("Tables"); }, false, 0, false},
    };
    int i = 0;
    for (const Case& c : cases) {
      if (state.gMapWin == 0) {
        // Attach the grid to a map again so that each case starts from a shown map.
        node(K(gridMap_)).setExpanded(true);
        dblClick(node(K(gridMap_)));
        ASSERT_EQ(state.gMapWin, gridMap_) << i;
      }
      Node& n = c.node();
      n.setExpanded(c.expand);
      const size_t before = programDos().size();
      dblClick(n);
      const auto dos = dosSince(before);
      EXPECT_NE(std::find(dos.begin(), dos.end(), "Set Application Window 0"), dos.end()) << i;
      EXPECT_EQ(state.gMapWin, c.attached) << i;
      EXPECT_EQ(gridEnabled(), c.enabled) << i;
      EXPECT_EQ(state.gGridKind, 1) << i;
      ++i;
    }
  });
}

TEST_F(TreeClickTest, DoubleClickOnALayoutWithoutFramesLoadsNothing) {
  onScene([&] {
    session().doStatements("Layout");
    const int32_t empty = session().windows().zOrder().front();
    buildtree();
    Node& n = node(K(empty));
    n.setExpanded(true);
    EXPECT_FALSE(n.expanded());
    dblClick(n);
    EXPECT_EQ(state.gMapWin, 0);
    EXPECT_FALSE(gridEnabled());

    // The layout with a frame is attached as a layout.
    node(K(layout_)).setExpanded(true);
    dblClick(node(K(layout_)));
    EXPECT_EQ(state.gGridKind, 3);
    EXPECT_EQ(state.gFrameTable, "Layout1");
    EXPECT_EQ(state.gMapWin, layout_);
    EXPECT_TRUE(gridEnabled());
  });
}

// A seamless table opens the sheet the user chooses; a cancelled choice rebuilds the tree and
// leaves the grid as it was.
TEST_F(TreeClickTest, SeamlessTableOpensTheChosenSheetOrNothing) {
  onScene([&] {
    session().doStatements("Open Table \"" +
                           (std::filesystem::path(TESSALY_SAMPLE_DIR) / "ProvinceSheets.tab")
                               .string() +
                           "\"");
    buildtree();
    auto& dialogs = platform::os::scriptedDialogs();

    dialogs.answer("cancel");
    dblClick(table("ProvinceSheets"));
    EXPECT_EQ(state.gGridKind, 1);
    EXPECT_FALSE(gridEnabled());  // the shown map was saved, and nothing loaded
    EXPECT_NO_THROW(table("ProvinceSheets"));

    dialogs.answer("South");
    dblClick(table("ProvinceSheets"));
    EXPECT_EQ(state.gGridKind, 1099);
    EXPECT_EQ(state.gBrowseTable, "ProvincesSouth");
    EXPECT_EQ(state.gMapInfo->Eval("TableInfo(" + std::to_string(state.gTableId) + ", 1)"),
              "ProvincesSouth");
    EXPECT_EQ(state.gMapWin, state.gTableId);
    EXPECT_TRUE(gridEnabled());
  });
}

TEST_F(TreeClickTest, EnterOnTheTreeActsAsADoubleClick) {
  onScene([&] {
    Node& n = node(K(second_));
    click(n);
    n.setExpanded(true);
    tv().setFocus();
    input::key(tv(), 13);
    EXPECT_EQ(state.gMapWin, second_);
  });
}

// --- Splitter ---

TEST_F(TreeClickTest, SplitterDroppedOnTheTreeOrTheGridPutsTheTreesEdgeThere) {
  onScene([&] {
    Control& bar = window().control<Control>("DragBar");
    int32_t pressAt = 30;
    auto drop = [&](Control& target, int32_t x) {
      // Each press a little lower: two presses at one place would make a double click.
      pressAt += 200;
      input::press(bar, kLeftButton, 0, 30, pressAt);
      ASSERT_EQ(input::dragSource(), &bar);
      input::moveTo(target, kLeftButton, 0, x, 30);
      input::release(target, kLeftButton, 0, x, 30);
    };
    // Into the grid: the tree reaches the drop, and the grid follows it.
    const int32_t treeLeft = tv().left();
    const int32_t dropAt = grid().left() + 1000;
    drop(grid(), 1000);
    EXPECT_EQ(tv().left(), treeLeft);
    EXPECT_EQ(tv().left() + tv().width(), dropAt);
    EXPECT_EQ(grid().left(), dropAt + 60);
    // Onto the tree, 500 twips from its edge.
    drop(tv(), 500);
    EXPECT_EQ(tv().width(), 500);
    EXPECT_EQ(grid().left(), treeLeft + 500 + 60);
    // Left of the tree: refused, logged, the layout unchanged.
    EventArgs left{{Variant(-200.0f), Variant(30.0f)}, &bar};
    window().raise("TV1_DragDrop", left);
    EXPECT_EQ(tv().width(), 500);
    EXPECT_EQ(grid().left(), treeLeft + 500 + 60);
    bool logged = false;
    for (const auto& line : logLines()) logged = logged || line.starts_with("\"From dragbardrop ");
    EXPECT_TRUE(logged);
  });
}

}  // namespace
}  // namespace tessaly::testing
