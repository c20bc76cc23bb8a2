// The tree view: Nodes.Add and Remove, Index, sorting, expansion, selection, the order of its
// mouse and key events, and the image list that supplies node icons.
#include "platform/controls/treeview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/automation/error.h"
#include "platform/controls/headless_loop.h"
#include "platform/controls/imagelist.h"
#include "platform/controls/input.h"

namespace platform::controls {
namespace {

// Runs f and returns the number of the Error it throws, or 0 when it returns normally; exceptions
// of any other type propagate to the test.
int32_t errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

// The tree in display order by Text, children in brackets: "A B(B1 B2) C".
std::string shape(const std::vector<Node*>& nodes) {
  std::string out;
  for (const Node* n : nodes) {
    if (!out.empty()) out += ' ';
    out += n->text();
    // The recursion reads childNodes without looking at expansion, so a collapsed node still shows
    // its children in brackets.
    if (n->children() > 0) out += "(" + shape(n->childNodes()) + ")";
  }
  return out;
}

// A null node gives an empty key, so a missing parent or an empty selection compares equal to "".
std::string keyOf(const Node* n) {
  return n ? n->key() : std::string();
}

// A position on the tree in the same units as TreeView::kIndentTwips and kRowTwips.
struct Point {
  int32_t x, y;
};

// Each test gets a fresh form holding the tree view TV1 and an ImageList1, with the tree's events
// recorded as text in log_.
class TreeTest : public testing::Test {
 protected:
  // The headless loop, input state and window manager are reset first, so timing and pressed
  // buttons left by an earlier test cannot join this test's presses.
  void SetUp() override {
    headlessLoop().reset();
    input::reset();
    os::windowManager().reset();
    FormDesign d;
    d.name = "F";
    ControlDesign tv{Kind::TreeView, "TV1"};
    tv.width = 2295;
    tv.height = 2400;
    d.controls.push_back(tv);
    d.controls.push_back({Kind::ImageList, "ImageList1"});
    form_ = std::make_unique<Form>(std::move(d));
    // Handlers are bound by the name "TV1_<event>"; each one appends describe()'s line to log_.
    for (const char* event : {"MouseDown", "MouseUp", "Click", "DblClick", "NodeClick", "Expand",
                              "Collapse", "KeyPress"}) {
      form_->on(std::string("TV1_") + event,
                [this, event](EventArgs& a) { log_.push_back(describe(event, a)); });
    }
    form_->load();
    form_->show();
    // tree_ points into form_, so it is valid only until TearDown resets form_.
    tree_ = &form_->control<TreeView>("TV1");
  }

  void TearDown() override {
    form_.reset();
    input::reset();
  }

  // An event as "<name> <node or button> [<selected key>]".
  std::string describe(const std::string& event, const EventArgs& a) {
    std::string text = event;
    // Node events also check that their first argument equals the event node's Index; a null event
    // node fails the test and logs only the name.
    if (event == "NodeClick" || event == "Expand" || event == "Collapse") {
      Node* node = tree_->eventNode();
      EXPECT_NE(node, nullptr);
      if (!node) return text;
      EXPECT_EQ(a[0].toLong(), node->index());
      text += " " + node->key();
    } else if (event == "MouseDown" || event == "MouseUp" || event == "KeyPress") {
      // For these events a[0] is the button or the key code, as the expected logs show.
      text += " " + std::to_string(a[0].toLong());
    } else if (event == "DblClick") {
      Node* sel = tree_->selectedItem();
      // DblClick records whether the selected node is expanded at the moment it is raised, which
      // shows whether the toggle came first.
      text += sel && sel->expanded() ? " expanded" : " collapsed";
    }
    // The brackets stay empty when nothing is selected.
    return text + " [" + keyOf(tree_->selectedItem()) + "]";
  }

  Nodes& nodes() { return tree_->nodes(); }

  // A B(B1 B2(B21)) C, every key the same as its text.
  void buildStandard() {
    // Indexes follow the order of these calls: A 1, B 2, C 3, B1 4, B2 5, B21 6.
    nodes().add({}, kTvwNext, "A", "A");
    nodes().add({}, kTvwNext, "B", "B");
    nodes().add({}, kTvwNext, "C", "C");
    nodes().add("B", kTvwChild, "B1", "B1");
    nodes().add("B", kTvwChild, "B2", "B2");
    nodes().add("B2", kTvwChild, "B21", "B21");
  }

  // Where a displayed node's text is, or its expander.
  Point textOf(const Node& n) const { return at(n, (n.level() + 1) * TreeView::kIndentTwips + 60); }
  // The expander sits in the node's own indent column, left of its text; for a top-level node that
  // is x = 100, its text at kIndentTwips + 60.
  Point expanderOf(const Node& n) const { return at(n, n.level() * TreeView::kIndentTwips + 100); }
  // Finds the node's row among displayed nodes and returns a point 120 inside that row counted
  // from topRow; for B1 with rows A B B1, topRow 0, y = 2 * kRowTwips + 120.
  Point at(const Node& n, int32_t x) const {
    const auto shown = tree_->displayedNodes();
    const auto row = std::find(shown.begin(), shown.end(), &n) - shown.begin();
    // A node that is not displayed fails here, and the returned point then lies past the last row.
    EXPECT_LT(row, static_cast<ptrdiff_t>(shown.size())) << n.key() << " is not displayed";
    return {x, static_cast<int32_t>((row - tree_->topRow()) * TreeView::kRowTwips + 120)};
  }

  // A press and release well apart from any earlier press, so it never ends a double click.
  void clickAt(Point p, int16_t button = kLeftButton) {
    headlessLoop().waitMs(1000);
    // Press and release land on the same point with no shift keys.
    input::press(*tree_, button, 0, p.x, p.y);
    input::release(*tree_, button, 0, p.x, p.y);
  }

  // Returns everything logged so far and empties the log, so each check sees only the events since
  // the last call.
  std::vector<std::string> takeLog() { return std::exchange(log_, {}); }

  std::unique_ptr<Form> form_;
  TreeView* tree_ = nullptr;
  std::vector<std::string> log_;
};

// --- Nodes.Add, Remove, Index ---

TEST_F(TreeTest, AddPlacesNodeByRelationship) {
  // relative is empty, a key, or an Index; parent is the expected parent key of X, "" for a
  // top-level node.
  struct Case {
    Variant relative;
    int16_t relationship;
    std::string shape;
    std::string parent;
  };
  // Each case starts from A B(B1 B2) C, created in that order, so Index 2 is B and Index 5 is B2.
  const Case cases[] = {
      {{}, kTvwNext, "A B(B1 B2) C X", ""},
      {{}, kTvwChild, "A B(B1 B2) C X", ""},  // no Relative: the relationship is not used
      {"B", kTvwFirst, "X A B(B1 B2) C", ""},
      {"B", kTvwLast, "A B(B1 B2) C X", ""},
      {"B", kTvwNext, "A B(B1 B2) X C", ""},
      {"B", kTvwPrevious, "A X B(B1 B2) C", ""},
      {"B", kTvwChild, "A B(B1 B2 X) C", "B"},
      {"B2", kTvwFirst, "A B(X B1 B2) C", "B"},
      {"B1", kTvwNext, "A B(B1 X B2) C", "B"},
      {"B2", kTvwPrevious, "A B(B1 X B2) C", "B"},
      {"B1", kTvwLast, "A B(B1 B2 X) C", "B"},
      {int32_t{2}, kTvwPrevious, "A X B(B1 B2) C", ""},  // Relative by Index: B
      {int32_t{5}, kTvwChild, "A B(B1 B2(X)) C", "B2"},
  };
  // The tree is cleared and rebuilt for each case, so every case starts from the same five nodes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape + " from " + c.relative.toString());
    nodes().clear();
    nodes().add({}, kTvwNext, "A", "A");
    nodes().add({}, kTvwNext, "B", "B");
    nodes().add({}, kTvwNext, "C", "C");
    nodes().add("B", kTvwChild, "B1", "B1");
    nodes().add("B", kTvwChild, "B2", "B2");
    // X is always the sixth node created, so its Index is 6 whatever its place.
    Node& x = nodes().add(c.relative, c.relationship, "X", "X");
    EXPECT_EQ(shape(nodes().roots()), c.shape);
    EXPECT_EQ(keyOf(x.parent()), c.parent);
    EXPECT_EQ(x.index(), 6);
    EXPECT_EQ(&nodes().item("X"), &x);
    EXPECT_EQ(&nodes().item(6), &x);
  }
}

TEST_F(TreeTest, FailedAddAddsNothing) {
  auto& images = form_->control<ImageList>("ImageList1");
  // The image is added before the tree has an image list, so the first add below fails even with a
  // matching key.
  images.listImages().add("Layer", makePicture(16, 16, {}));
  buildStandard();
  // Without an image list every image key is unknown.
  EXPECT_EQ(errorOf([&] { nodes().add({}, kTvwNext, "X", "X", "Layer"); }), err::kElementNotFound);
  // From here image keys resolve against ImageList1.
  tree_->setImageList(&images);

  struct Case {
    const char* what;
    std::function<void()> add;
    int32_t error;
  };
  // Each case must fail and leave the tree exactly as built: six nodes, the same shape, and no key
  // X.
  const Case cases[] = {
      {"duplicate key", [&] { nodes().add({}, kTvwNext, "B1", "X"); }, err::kKeyNotUnique},
      {"relative key of another case", [&] { nodes().add("b", kTvwNext, "X"); },
       err::kElementNotFound},
      {"relative index past the end", [&] { nodes().add(int32_t{7}, kTvwNext, "X"); },
       err::kElementNotFound},
      {"relative index 0", [&] { nodes().add(int32_t{0}, kTvwNext, "X"); }, err::kElementNotFound},
      {"relationship 5", [&] { nodes().add("B", 5, "X"); }, err::kInvalidProcedureCall},
      {"image key of another case", [&] { nodes().add({}, kTvwNext, "X", "X", "layer"); },
       err::kElementNotFound},
      {"unknown image key", [&] { nodes().add("B", kTvwChild, "X", "X", "Nope"); },
       err::kElementNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(errorOf(c.add), c.error);
    EXPECT_EQ(nodes().count(), 6);
    EXPECT_EQ(shape(nodes().roots()), "A B(B1 B2(B21)) C");
    EXPECT_EQ(errorOf([&] { nodes().item("X"); }), err::kElementNotFound);
  }

  // Keys differ by case alone; a known image key is taken.
  Node& lower = nodes().add({}, kTvwNext, "b", "lower b", "Layer");
  EXPECT_EQ(&nodes().item("b"), &lower);
  EXPECT_EQ(nodes().item("B").text(), "B");
  EXPECT_EQ(lower.image(), "Layer");
  // A failed setImage leaves the old image in place.
  EXPECT_EQ(errorOf([&] { lower.setImage("Table"); }), err::kElementNotFound);
  EXPECT_EQ(lower.image(), "Layer");
}

TEST_F(TreeTest, RemoveTakesDescendantsAndShiftsLaterIndexes) {
  buildStandard();
  // D becomes the first top-level node on display but is the seventh created.
  Node& d = nodes().add("A", kTvwFirst, "D", "D");
  // Index follows creation, not display.
  EXPECT_EQ(d.index(), 7);
  EXPECT_EQ(tree_->displayedNodes().front(), &d);

  EXPECT_EQ(errorOf([&] { nodes().remove("Nope"); }), err::kElementNotFound);
  EXPECT_EQ(nodes().count(), 7);

  // Removing B also removes B1, B2 and B21; the remaining A, C and D keep creation order and are
  // renumbered 1, 2, 3.
  nodes().remove("B");
  EXPECT_EQ(shape(nodes().roots()), "D A C");
  EXPECT_EQ(nodes().count(), 3);
  EXPECT_EQ(nodes().item("A").index(), 1);
  EXPECT_EQ(nodes().item("C").index(), 2);
  EXPECT_EQ(d.index(), 3);
  EXPECT_EQ(&nodes().item(3), &d);
  for (const char* gone : {"B", "B1", "B2", "B21"})
    EXPECT_EQ(errorOf([&] { nodes().item(gone); }), err::kElementNotFound) << gone;
  EXPECT_EQ(errorOf([&] { nodes().item(4); }), err::kElementNotFound);

  // The removed keys are free again.
  EXPECT_EQ(nodes().add({}, kTvwNext, "B1", "B1").index(), 4);

  // Removing by Index 1 removes A; C moves to 1, D to 2 and the new B1 to 3.
  nodes().remove(1);
  EXPECT_EQ(shape(nodes().roots()), "D C B1");
  EXPECT_EQ(nodes().item("C").index(), 1);
}

TEST_F(TreeTest, NavigationFollowsDisplayOrder) {
  buildStandard();
  // B0 goes before B1 under B, so B's children are B0 B1 B2 and child() returns the first one
  // displayed.
  nodes().add("B1", kTvwPrevious, "B0", "B0");
  Node& b = nodes().item("B");
  Node& b1 = nodes().item("B1");
  EXPECT_EQ(b.children(), 3);
  EXPECT_EQ(keyOf(b.child()), "B0");
  EXPECT_EQ(keyOf(b1.parent()), "B");
  EXPECT_EQ(nodes().item("A").parent(), nullptr);
  EXPECT_EQ(keyOf(b1.firstSibling()), "B0");
  EXPECT_EQ(keyOf(b1.lastSibling()), "B2");
  EXPECT_EQ(keyOf(b1.next()), "B2");
  // next() stops at the last sibling rather than moving on to the parent's sibling.
  EXPECT_EQ(nodes().item("B2").next(), nullptr);
  EXPECT_EQ(keyOf(b.firstSibling()), "A");
  EXPECT_EQ(keyOf(b.lastSibling()), "C");
  EXPECT_EQ(nodes().item("B21").level(), 2);
}

TEST_F(TreeTest, SortedChildrenFollowTextWithoutCaseAndKeepIndex) {
  Node& p = nodes().add({}, kTvwNext, "P", "P");
  nodes().add("P", kTvwChild, "kb", "b");
  nodes().add("P", kTvwChild, "kC", "C");
  nodes().add("P", kTvwChild, "ka", "a");
  // Sorting changes display order only: Index still follows creation, P 1, kb 2, kC 3, ka 4.
  p.setSorted(true);
  EXPECT_EQ(shape(nodes().roots()), "P(a b C)");
  EXPECT_EQ(nodes().item("ka").index(), 4);
  EXPECT_EQ(&nodes().item(2), &nodes().item("kb"));

  // Later children go to their place whatever the relationship; equal texts keep their order.
  nodes().add("P", kTvwChild, "kB", "B");
  nodes().add("kC", kTvwFirst, "kAa", "Aa");
  nodes().add("ka", kTvwPrevious, "kz", "z");
  EXPECT_EQ(shape(nodes().roots()), "P(a Aa b B C z)");

  // Top-level nodes are not sorted, and unsorting keeps the order but inserts as asked.
  nodes().add("P", kTvwPrevious, "Z", "Z");
  // Unsorting keeps the current order; the next add is placed by its relationship, so 0 goes right
  // before a.
  p.setSorted(false);
  nodes().add("ka", kTvwPrevious, "k0", "0");
  EXPECT_EQ(shape(nodes().roots()), "Z P(0 a Aa b B C z)");
}

TEST_F(TreeTest, ExpandedNeedsChildren) {
  Node& p = nodes().add({}, kTvwNext, "P", "P");
  // On a node without children the call is ignored and raises no Expand.
  p.setExpanded(true);
  EXPECT_FALSE(p.expanded());
  nodes().add("P", kTvwChild, "C1", "C1");
  EXPECT_FALSE(p.expanded());  // setting it earlier had no effect
  p.setExpanded(true);
  EXPECT_TRUE(p.expanded());
  // Only the second setExpanded raised Expand, and it did not select P.
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"Expand P []"}));

  // Removing the last child collapses the parent.
  nodes().remove("C1");
  EXPECT_FALSE(p.expanded());
  nodes().add("P", kTvwChild, "C2", "C2");
  EXPECT_FALSE(p.expanded());  // children come back collapsed
  EXPECT_EQ(shape(tree_->displayedNodes()), "P(C2)");
}

TEST_F(TreeTest, SelectionIsSingleAndFollowsRemoval) {
  buildStandard();
  Node& a = nodes().item("A");
  Node& b21 = nodes().item("B21");
  a.setSelected(true);
  // Selecting B21 deselects A: at most one node is selected.
  b21.setSelected(true);
  EXPECT_EQ(tree_->selectedItem(), &b21);
  EXPECT_FALSE(a.selected());
  a.setSelected(false);  // not the selected node: nothing changes
  EXPECT_EQ(tree_->selectedItem(), &b21);
  b21.setSelected(false);
  EXPECT_EQ(tree_->selectedItem(), nullptr);

  tree_->setSelectedItem(&b21);
  EXPECT_TRUE(b21.selected());
  // Removing B2 also removes B21, which clears the selection.
  nodes().remove("B2");
  EXPECT_EQ(tree_->selectedItem(), nullptr);
  EXPECT_TRUE(takeLog().empty());  // selection by code raises no NodeClick

  tree_->setSelectedItem(&a);
  // clear empties the tree and the selection together.
  nodes().clear();
  EXPECT_EQ(tree_->selectedItem(), nullptr);
  EXPECT_EQ(nodes().count(), 0);
  EXPECT_TRUE(nodes().roots().empty());
}

// --- Mouse ---

TEST_F(TreeTest, PressOnNodeSelectsBeforeNodeClickAndReleaseRaisesMouseUpThenClick) {
  buildStandard();
  // The right button selects a node just as the left does.
  for (int16_t button : {kLeftButton, kRightButton}) {
    SCOPED_TRACE(button);
    tree_->setSelectedItem(&nodes().item("A"));
    takeLog();
    clickAt(textOf(nodes().item("B")), button);
    const std::string b = std::to_string(button);
    // MouseDown still sees the old selection A; NodeClick comes after the selection has moved to
    // B.
    EXPECT_EQ(takeLog(), (std::vector<std::string>{"MouseDown " + b + " [A]", "NodeClick B [B]",
                                                   "MouseUp " + b + " [B]", "Click [B]"}));
  }
}

TEST_F(TreeTest, PressOnEmptySpaceKeepsSelection) {
  buildStandard();
  Node& b = nodes().item("B");
  b.setExpanded(true);  // rows: A B B1 B2 C
  tree_->setSelectedItem(&nodes().item("A"));
  takeLog();
  // Points that hit no node: row 5 starts below the five displayed rows, x = 100 is in the level-0
  // column left of B1's expander, and C has no expander.
  const Point empty[] = {
      {1000, 5 * TreeView::kRowTwips + 10},  // below the last row
      {100, textOf(nodes().item("B1")).y},   // left of a child's expander
      expanderOf(nodes().item("C")),         // the expander place of a node without children
  };
  for (const Point& p : empty) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    clickAt(p);
    EXPECT_EQ(takeLog(),
              (std::vector<std::string>{"MouseDown 1 [A]", "MouseUp 1 [A]", "Click [A]"}));
  }
  // A right press on an expander is a press on empty space too.
  clickAt(expanderOf(b), kRightButton);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"MouseDown 2 [A]", "MouseUp 2 [A]", "Click [A]"}));
  // The right press on the expander did not collapse B.
  EXPECT_TRUE(b.expanded());
}

TEST_F(TreeTest, DoubleClickTogglesBeforeDblClickThenMouseUp) {
  buildStandard();
  Node& b = nodes().item("B");
  const Point p = textOf(b);
  // The first press selects and clicks B; the second toggles B before DblClick and raises only a
  // MouseUp, with no second MouseDown.
  input::doubleClick(*tree_, p.x, p.y);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"MouseDown 1 []", "NodeClick B [B]",
                                                 "MouseUp 1 [B]", "Click [B]", "Expand B [B]",
                                                 "DblClick expanded [B]", "MouseUp 1 [B]"}));
  // Waiting keeps this double click from joining the presses of the last one.
  headlessLoop().waitMs(1000);
  input::doubleClick(*tree_, p.x, p.y);
  EXPECT_FALSE(b.expanded());
  // The fifth event is the toggle, now a collapse.
  EXPECT_EQ(takeLog()[4], "Collapse B [B]");

  // A node without children only raises DblClick.
  headlessLoop().waitMs(1000);
  const Point c = textOf(nodes().item("C"));
  input::doubleClick(*tree_, c.x, c.y);
  EXPECT_EQ(takeLog(),
            (std::vector<std::string>{"MouseDown 1 [B]", "NodeClick C [C]", "MouseUp 1 [C]",
                                      "Click [C]", "DblClick collapsed [C]", "MouseUp 1 [C]"}));
}

TEST_F(TreeTest, ExpanderPressTogglesWithoutClick) {
  buildStandard();
  Node& b = nodes().item("B");
  const Point p = expanderOf(b);
  // A press on the expander toggles without selecting, so no NodeClick or Click is raised.
  input::click(*tree_, p.x, p.y);
  EXPECT_TRUE(b.expanded());
  EXPECT_EQ(tree_->selectedItem(), nullptr);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"MouseDown 1 []", "Expand B []", "MouseUp 1 []"}));
  // A quick second press on the expander toggles again rather than double clicking.
  input::click(*tree_, p.x, p.y);
  EXPECT_FALSE(b.expanded());
  EXPECT_EQ(takeLog(),
            (std::vector<std::string>{"MouseDown 1 []", "Collapse B []", "MouseUp 1 []"}));
}

TEST_F(TreeTest, HitTestingStartsAtTopRow) {
  buildStandard();
  // With topRow 1 the first visible row is B, so y = 10 hits B.
  tree_->setTopRow(1);
  clickAt({400, 10});
  EXPECT_EQ(keyOf(tree_->selectedItem()), "B");
  tree_->setTopRow(99);  // clamped to the last displayed row
  // Three rows A B C are displayed, so the last row is 2.
  EXPECT_EQ(tree_->topRow(), 2);
}

// --- Keys ---

TEST_F(TreeTest, ArrowKeysMoveOverDisplayedNodes) {
  buildStandard();
  nodes().item("B").setExpanded(true);  // rows: A B B1 B2 C
  takeLog();
  // As the steps show, 40 moves down a row, 38 up, 39 expands or goes to the first child, and 37
  // collapses or goes to the parent.
  struct Step {
    int16_t key;
    std::string selected;
    std::vector<std::string> events;
  };
  const Step steps[] = {
      {40, "A", {"NodeClick A [A]"}},  // no selection: the first row
      {38, "A", {}},                   // nothing above the first row
      {40, "B", {"NodeClick B [B]"}},
      {39, "B1", {"NodeClick B1 [B1]"}},  // expanded: to the first child
      {40, "B2", {"NodeClick B2 [B2]"}},
      {39, "B2", {"Expand B2 [B2]"}},  // collapsed: expands and stays
      {39, "B21", {"NodeClick B21 [B21]"}},
      {40, "C", {"NodeClick C [C]"}},
      {40, "C", {}},  // nothing below the last row
      {37, "C", {}},  // a top-level node without children has nowhere to go
      {38, "B21", {"NodeClick B21 [B21]"}},
      {37, "B2", {"NodeClick B2 [B2]"}},  // a leaf goes to its parent
      {37, "B2", {"Collapse B2 [B2]"}},
      {38, "B1", {"NodeClick B1 [B1]"}},
  };
  // Each step checks the selection and exactly the events it raised; selection by arrow raises
  // NodeClick, unlike selection by code.
  for (const Step& s : steps) {
    SCOPED_TRACE("key " + std::to_string(s.key) + " to " + s.selected);
    input::specialKey(*tree_, s.key);
    EXPECT_EQ(keyOf(tree_->selectedItem()), s.selected);
    EXPECT_EQ(takeLog(), s.events);
  }
}

TEST_F(TreeTest, ArrowKeyFromHiddenSelectionStartsAtItsDisplayedAncestor) {
  buildStandard();
  // B21 is hidden, so the move starts from B's row and goes down to C.
  tree_->setSelectedItem(&nodes().item("B21"));  // B is collapsed
  input::specialKey(*tree_, 40);
  EXPECT_EQ(keyOf(tree_->selectedItem()), "C");
}

TEST_F(TreeTest, ArrowKeysKeepSelectionInView) {
  buildStandard();
  // Two rows fit, so of A B C only two show at a time.
  tree_->setHeight(2 * TreeView::kRowTwips);  // two rows: A B C scroll
  input::specialKey(*tree_, 40);
  input::specialKey(*tree_, 40);
  EXPECT_EQ(tree_->topRow(), 0);
  // The third down selects C on row 2, and topRow becomes 1 so C is the last visible row.
  input::specialKey(*tree_, 40);
  EXPECT_EQ(keyOf(tree_->selectedItem()), "C");
  EXPECT_EQ(tree_->topRow(), 1);
  input::specialKey(*tree_, 38);
  // Moving up to A scrolls back to row 0.
  input::specialKey(*tree_, 38);
  EXPECT_EQ(tree_->topRow(), 0);
}

TEST_F(TreeTest, EnterRaisesKeyPress13WithoutToggling) {
  buildStandard();
  Node& b = nodes().item("B");
  tree_->setSelectedItem(&b);
  // Enter on a selected node with children raises only KeyPress with 13, and B stays collapsed.
  input::key(*tree_, 13);
  EXPECT_FALSE(b.expanded());
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"KeyPress 13 [B]"}));
}

// --- Image list ---

TEST(ImageListTest, KeysAreCaseSensitiveAndUnique) {
  FormDesign d;
  d.name = "F";
  d.controls.push_back({Kind::ImageList, "ImageList1"});
  // This form is loaded but never shown; the image list needs no window.
  Form form(d);
  form.load();
  auto& list = form.control<ImageList>("ImageList1");
  EXPECT_EQ(list.imageWidth(), 16);
  EXPECT_EQ(list.imageHeight(), 16);
  EXPECT_FALSE(list.isWindowed());

  ListImages& images = list.listImages();
  const Picture layer = makePicture(16, 16, {}, "layer.bmp");
  images.add("Layer", layer);
  images.add("layer", makePicture(16, 16, {}));
  // A duplicate key fails even with a null picture, and the count stays at 2.
  EXPECT_EQ(errorOf([&] { images.add("Layer", nullptr); }), err::kKeyNotUnique);
  EXPECT_EQ(images.count(), 2);
  EXPECT_EQ(images.item("Layer").picture, layer);
  // Indexes count from 1 in the order of addition.
  EXPECT_EQ(images.item("Layer").index, 1);
  EXPECT_EQ(images.item(int32_t{2}).key, "layer");
  EXPECT_EQ(errorOf([&] { images.item("LAYER"); }), err::kElementNotFound);
  EXPECT_EQ(errorOf([&] { images.item(int32_t{3}); }), err::kElementNotFound);
  // Index 0 names no image, just as Index 3 past the end does.
  EXPECT_EQ(errorOf([&] { images.item(int32_t{0}); }), err::kElementNotFound);
  form.unload();
}

}  // namespace
}  // namespace platform::controls
