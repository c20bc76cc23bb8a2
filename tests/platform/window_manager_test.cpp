// The window-manager stand-in: z-order bands under SetWindowPos, the minimum tracking size,
// placements and states, owned windows following their owner, focus, foreground and cursor.
#include "platform/os/window_manager.h"

#include <gtest/gtest.h>

#include "platform/controls/form.h"

#include <algorithm>
#include <string>
#include <vector>

namespace platform::os {
namespace {

// kKeep leaves position and size alone, so only the z-order and activation are in play; kQuiet
// also suppresses activation.
constexpr uint32_t kKeep = SWP_NOMOVE | SWP_NOSIZE;
constexpr uint32_t kQuiet = kKeep | SWP_NOACTIVATE;

// Every test starts from a reset of the shared window manager, and every WindowChange heard by the
// observer is appended to changes in order. TearDown resets again so windows do not carry over
// into the next test.
class WindowManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    wm().reset();
    observer_ = wm().addObserver([this](const WindowChange& c) { changes.push_back(c); });
  }
  void TearDown() override { wm().reset(); }

  static WindowManager& wm() { return windowManager(); }

  // Creates a visible Form window at the given rectangle. The sizable flag decides whether the
  // minimum tracking size applies to it in SetWindowPos.
  HWND topLevel(const char* title, Rect rect = {100, 100, 500, 400}, bool sizable = true) {
    const HWND h = wm().create(WindowKind::Form, title, rect);
    wm().findMutable(h)->sizable = sizable;
    wm().setVisible(h, true);
    return h;
  }

  // Keeps only the notifications for one handle, so a test can count what a single window heard.
  std::vector<WindowChange> changesOf(HWND h) const {
    std::vector<WindowChange> out;
    for (const WindowChange& c : changes)
      if (c.handle == h) out.push_back(c);
    return out;
  }

  std::vector<WindowChange> changes;
  int32_t observer_ = 0;
};

// Indices into ZOrderBands::w, in creation order.
enum Window { kT, kA, kB, kC };

// Four top-level windows: T in the top-most band, then C, B, A in the ordinary band.
class ZOrderBands : public WindowManagerTest {
 protected:
  // Each new window goes in front, so creating T, A, B, C leaves the order C B A T. Making T
  // top-most without activating it moves it ahead into its own band, which gives "tCBA". Clearing
  // changes means only the tested call's notifications are counted.
  void SetUp() override {
    WindowManagerTest::SetUp();
    for (const char* name : {"T", "A", "B", "C"}) w.push_back(topLevel(name));
    wm().SetWindowPos(w[kT], HWND_TOPMOST, 0, 0, 0, 0, kKeep | SWP_NOACTIVATE);
    changes.clear();
  }

  std::vector<HWND> w;
};

struct ZCase {
  const char* name;
  int window;
  // The test turns any value of 100 or more into the handle w[value - 100]; smaller values are
  // passed through as the HWND_* constant.
  int64_t insertAfter;  // HWND_* or 100 + index of the reference window
  uint32_t flags;
  const char* order;  // front first; lower case: top-most
  bool activated;
};

void PrintTo(const ZCase& c, std::ostream* os) {
  *os << c.name;
}

class SetWindowPosZOrder : public ZOrderBands, public testing::WithParamInterface<ZCase> {
 protected:
  // Writes each window's title initial, front to back, and lower-cases it when the window is
  // top-most; T top-most ahead of ordinary C, B and A gives "tCBA". The arithmetic assumes
  // one-letter upper-case titles.
  std::string orderText() const {
    std::string out;
    for (HWND h : wm().zOrder()) {
      const WindowRecord* r = wm().find(h);
      out += r->topMost ? static_cast<char>(r->title[0] - 'A' + 'a') : r->title[0];
    }
    return out;
  }
};

TEST_P(SetWindowPosZOrder, PlacesTheWindowInItsBand) {
  const ZCase& c = GetParam();
  ASSERT_EQ(orderText(), "tCBA");
  const int64_t after = c.insertAfter >= 100 ? w[c.insertAfter - 100] : c.insertAfter;
  EXPECT_NE(wm().SetWindowPos(w[c.window], after, 0, 0, 0, 0, c.flags), 0);
  EXPECT_EQ(orderText(), c.order);
  // Setup activated nothing, so an active window of 0 means the call did not activate.
  EXPECT_EQ(wm().activeWindow(), c.activated ? w[c.window] : 0);
  // Observers hear of a z-order change exactly when the order or a band changed.
  bool heard = false;
  for (const WindowChange& ch : changesOf(w[c.window])) heard |= ch.zorder;
  EXPECT_EQ(heard, std::string(c.order) != "tCBA");
}

// Worked: BelowAWindow puts A directly after C, giving tCAB. With activation allowed, A also moves
// to the top of its band, giving tACB. Placing a top-most window at the bottom or after an
// ordinary window drops it to the ordinary band, while placing after a top-most window joins that
// band.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetWindowPosZOrder,
    testing::Values(
        ZCase{"TopWithoutActivation", kA, HWND_TOP, kQuiet, "tACB", false},
        ZCase{"TopActivates", kA, HWND_TOP, kKeep, "tACB", true},
        ZCase{"BottomOfOrdinary", kC, HWND_BOTTOM, kQuiet, "tBAC", false},
        ZCase{"BottomLosesTopMost", kT, HWND_BOTTOM, kQuiet, "CBAT", false},
        // Activation after the placement brings it back to the top of the ordinary band.
        ZCase{"BottomThenActivated", kT, HWND_BOTTOM, SWP_NOMOVE, "TCBA", true},
        ZCase{"TopMostJoinsBandInFront", kA, HWND_TOPMOST, kQuiet, "atCB", false},
        ZCase{"NoTopMostToTopOfOrdinary", kT, HWND_NOTOPMOST, kQuiet, "TCBA", false},
        ZCase{"NoTopMostOnOrdinaryDoesNothing", kB, HWND_NOTOPMOST, kQuiet, "tCBA", false},
        ZCase{"BelowAWindow", kA, 100 + kC, kQuiet, "tCAB", false},
        ZCase{"BelowAWindowThenActivated", kA, 100 + kC, kKeep, "tACB", true},
        ZCase{"BelowATopMostWindowJoinsItsBand", kA, 100 + kT, kQuiet, "taCB", false},
        ZCase{"BelowAnOrdinaryWindowLeavesTopMost", kT, 100 + kB, kQuiet, "CBTA", false},
        ZCase{"NoZOrderKeepsBandAndActivation", kA, HWND_TOPMOST, kKeep | SWP_NOZORDER, "tCBA",
              false}),
    [](const testing::TestParamInfo<ZCase>& info) { return std::string(info.param.name); });

// An unknown insert-after handle fails the whole call: A keeps both its place in the order and its
// rectangle, even though a move and a size were requested.
TEST_F(ZOrderBands, InsertAfterAnUnknownWindowFailsAndChangesNothing) {
  const auto before = wm().zOrder();
  EXPECT_EQ(wm().SetWindowPos(w[kA], 0x7FFF0000, 5, 5, 10, 10, 0), 0);
  EXPECT_EQ(wm().zOrder(), before);
  EXPECT_EQ(wm().find(w[kA])->rect, (Rect{100, 100, 500, 400}));
}

TEST_F(ZOrderBands, ShowAndHideFlagsChangeVisibility) {
  wm().SetWindowPos(w[kB], HWND_TOP, 0, 0, 0, 0, kKeep | SWP_HIDEWINDOW);
  EXPECT_FALSE(wm().find(w[kB])->visible);
  wm().SetWindowPos(w[kB], HWND_TOP, 0, 0, 0, 0, kKeep | SWP_SHOWWINDOW);
  EXPECT_TRUE(wm().find(w[kB])->visible);
  int shown = 0, hidden = 0;
  // Each flag must raise exactly one notification of its kind for B.
  for (const WindowChange& c : changesOf(w[kB])) shown += c.shown, hidden += c.hidden;
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(hidden, 1);
}

// Once A is top-most, the order is a t C B. Bringing T to the foreground puts it ahead of A, but
// it stays within the top-most band, so C and B remain behind both.
TEST_F(ZOrderBands, ForegroundBringsTheWindowToTheTopOfItsOwnBand) {
  wm().SetWindowPos(w[kA], HWND_TOPMOST, 0, 0, 0, 0, kQuiet);
  EXPECT_NE(wm().SetForegroundWindow(w[kT]), 0);
  EXPECT_EQ(wm().zOrder(), (std::vector<HWND>{w[kT], w[kA], w[kC], w[kB]}));
  EXPECT_EQ(wm().activeWindow(), w[kT]);
  // A handle that names no window is refused with 0.
  EXPECT_EQ(wm().SetForegroundWindow(0x7FFF0000), 0);
}

struct SizeCase {
  const char* name;
  bool sizable;
  uint32_t flags;
  int32_t cx, cy;
  Rect expected;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << c.name;
}

class SetWindowPosSize : public WindowManagerTest, public testing::WithParamInterface<SizeCase> {};

// Rectangles are left, top, right, bottom. Worked: moving to (30, 40) with SWP_NOSIZE keeps the
// 400 by 300 size, which gives {30, 40, 430, 340}.
TEST_P(SetWindowPosSize, AppliesMoveSizeAndMinimumTrackingSize) {
  const SizeCase& c = GetParam();
  const HWND h = topLevel("W", {100, 100, 500, 400}, c.sizable);
  wm().SetWindowPos(h, HWND_BOTTOM, 30, 40, c.cx, c.cy, c.flags);
  EXPECT_EQ(wm().find(h)->rect, c.expected);
}

// A sizable top-level window is held to at least 136 by 39 px. Asking for 0 by 0 from (100, 100)
// gives right 236 and bottom 139, and 300 by 10 keeps the width and raises only the height. A
// fixed window takes 0 by 0 as given.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetWindowPosSize,
    testing::Values(
        SizeCase{"ZeroSizeOfASizableWindowIsRaised", true, SWP_NOMOVE, 0, 0, {100, 100, 236, 139}},
        SizeCase{"EachSideIsRaisedOnItsOwn", true, SWP_NOMOVE, 300, 10, {100, 100, 400, 139}},
        SizeCase{"NoSizeKeepsTheSize",
                 true,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE,
                 0,
                 0,
                 {100, 100, 500, 400}},
        SizeCase{"FixedWindowTakesZeroSize", false, SWP_NOMOVE, 0, 0, {100, 100, 100, 100}},
        SizeCase{"MoveKeepsTheSizeWithNoSize", true, SWP_NOSIZE, 0, 0, {30, 40, 430, 340}},
        SizeCase{"MoveAndSize", true, 0, 200, 100, {30, 40, 230, 140}}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

TEST_F(WindowManagerTest, ChildWindowsOrderAmongSiblingsAndHaveNoMinimumSize) {
  const HWND frame = topLevel("MapInfo");
  const HWND doc = wm().create(WindowKind::DocumentArea, "MDIClient", {0, 0, 400, 280}, frame);
  EXPECT_EQ(wm().GetWindow(frame, GW_CHILD), doc);
  const HWND form = topLevel("Form");
  const HWND grid = wm().create(WindowKind::Child, "Grid", {0, 0, 50, 50}, form);
  // Marking the child sizable shows that even then it gets no minimum size.
  wm().findMutable(grid)->sizable = true;  // the minimum size is for top-level windows only
  const HWND tree = wm().create(WindowKind::Child, "Tree", {0, 0, 50, 50}, form);
  EXPECT_EQ(wm().GetWindow(form, GW_CHILD), tree);  // the newest child is in front
  wm().SetWindowPos(grid, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE);
  EXPECT_EQ(wm().GetWindow(form, GW_CHILD), grid);
  EXPECT_EQ(wm().find(grid)->rect, (Rect{0, 0, 0, 0}));
  EXPECT_EQ(wm().activeWindow(), 0u);  // child windows are placed, never activated
  // Inserting after a sibling puts grid directly behind tree.
  wm().SetWindowPos(grid, tree, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(wm().children(form), (std::vector<HWND>{tree, grid}));
  // doc belongs to frame, not to form, so it cannot serve as grid's insert-after window, and the
  // call returns 0.
  EXPECT_EQ(wm().SetWindowPos(grid, doc, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE), 0);
  EXPECT_EQ(wm().GetWindow(form, 2), 0);  // other relations are not modelled
}

// Asks with length 44, the only length GetWindowPlacement accepts, and fails the test if the call
// does not succeed.
class Placement : public WindowManagerTest {
 protected:
  WindowPlacement placementOf(HWND h) {
    WindowPlacement wp;
    wp.length = 44;
    EXPECT_NE(wm().GetWindowPlacement(h, wp), 0);
    return wp;
  }
  static Rect normalOf(const WindowPlacement& wp) {
    return {wp.rcNormalLeft, wp.rcNormalTop, wp.rcNormalRight, wp.rcNormalBottom};
  }
};

// Maximising a top-level window fills the default 1920 by 1080 screen. The rcNormal rectangle
// keeps the pre-maximise rect through both maximise and minimise, and returning to Normal restores
// it.
TEST_F(Placement, ReportsTheStateAndTheRestoredRectangle) {
  const HWND frame = topLevel("MapInfo", {10, 20, 810, 620});
  EXPECT_EQ(placementOf(frame).showCmd, SW_SHOWNORMAL);
  EXPECT_EQ(normalOf(placementOf(frame)), (Rect{10, 20, 810, 620}));

  wm().setState(frame, WindowState::Maximised);
  EXPECT_EQ(wm().find(frame)->rect, (Rect{0, 0, 1920, 1080}));
  EXPECT_EQ(placementOf(frame).showCmd, SW_SHOWMAXIMIZED);
  EXPECT_EQ(normalOf(placementOf(frame)), (Rect{10, 20, 810, 620}));

  wm().setState(frame, WindowState::Minimised);
  EXPECT_EQ(placementOf(frame).showCmd, SW_SHOWMINIMIZED);
  EXPECT_EQ(normalOf(placementOf(frame)), (Rect{10, 20, 810, 620}));

  wm().setState(frame, WindowState::Normal);
  EXPECT_EQ(wm().find(frame)->rect, (Rect{10, 20, 810, 620}));
  EXPECT_EQ(placementOf(frame).showCmd, SW_SHOWNORMAL);
}

// A setRect made while maximised changes only the current rectangle. The rectangle from before
// maximising comes back on Normal.
TEST_F(Placement, MovingAMaximisedWindowKeepsItsRestoreRectangle) {
  const HWND frame = topLevel("MapInfo", {10, 20, 810, 620});
  wm().setState(frame, WindowState::Maximised);
  wm().setRect(frame, {-4, -4, 1924, 1084});
  wm().setState(frame, WindowState::Normal);
  EXPECT_EQ(wm().find(frame)->rect, (Rect{10, 20, 810, 620}));
}

// A maximised child fills its parent's client area, here the document area's 780 by 540, and keeps
// its own 5..105 rectangle as the one to restore.
TEST_F(Placement, MaximisedChildFillsItsParentsClient) {
  const HWND frame = topLevel("MapInfo", {10, 20, 810, 620});
  const HWND doc = wm().create(WindowKind::DocumentArea, "MDIClient", {0, 0, 780, 540}, frame);
  const HWND map = wm().create(WindowKind::MapInfoDocument, "Map", {5, 5, 105, 105}, doc);
  wm().setState(map, WindowState::Maximised);
  EXPECT_EQ(wm().find(map)->rect, (Rect{0, 0, 780, 540}));
  EXPECT_EQ(normalOf(placementOf(map)), (Rect{5, 5, 105, 105}));
}

// A forced value replaces the reported showCmd, whatever the window's real state.
TEST_F(Placement, ForcedShowCmdIsReportedUntilCleared) {
  const HWND frame = topLevel("MapInfo");
  for (int32_t forced : {6, 9, 7}) {
    wm().forceShowCmd(frame, forced);
    EXPECT_EQ(placementOf(frame).showCmd, forced);
  }
  // Forcing 0 clears the override, so the command follows the window's state again.
  wm().forceShowCmd(frame, 0);
  EXPECT_EQ(placementOf(frame).showCmd, SW_SHOWNORMAL);
}

// A wrong length is refused without touching the structure, as the unchanged showCmd of -5 shows.
TEST_F(Placement, LengthOtherThan44Fails) {
  const HWND frame = topLevel("MapInfo");
  for (int32_t length : {0, 40, 48}) {
    WindowPlacement wp;
    wp.length = length;
    wp.showCmd = -5;
    EXPECT_EQ(wm().GetWindowPlacement(frame, wp), 0) << length;
    EXPECT_EQ(wp.showCmd, -5);
  }
  WindowPlacement wp;
  wp.length = 44;
  // An unknown handle is also refused, even with the right length.
  EXPECT_EQ(wm().GetWindowPlacement(0x7FFF0000, wp), 0);
}

// A single notification must carry the state change, the move and the resize together.
TEST_F(Placement, StateChangesReachObserversWithTheResize) {
  const HWND frame = topLevel("MapInfo", {10, 20, 810, 620});
  changes.clear();
  wm().setState(frame, WindowState::Maximised);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_TRUE(changes[0].stateChanged);
  EXPECT_TRUE(changes[0].moved);
  EXPECT_TRUE(changes[0].resized);
  changes.clear();
  // Setting the state the window already has raises no notification.
  wm().setState(frame, WindowState::Maximised);
  EXPECT_TRUE(changes.empty());
}

// The layer window owns its modal child; the child owns a box of its own.
class OwnedWindows : public WindowManagerTest {
 protected:
  // Ownership is set after all four windows exist, making the chain layer → child → box. Box was
  // created last, so it starts in front.
  void SetUp() override {
    WindowManagerTest::SetUp();
    layer = topLevel("Layer");
    other = topLevel("Other");
    child = topLevel("EditCell");
    box = topLevel("Box");
    wm().setOwner(child, layer);
    wm().setOwner(box, child);
    changes.clear();
  }
  HWND layer = 0, other = 0, child = 0, box = 0;
};

// Minimising the owner takes the whole chain down with it, while the unowned window is untouched.
// Restoring the owner returns each owned window to its own earlier state, so box goes back to
// Maximised, not Normal.
TEST_F(OwnedWindows, MinimisedWithTheOwnerAndBackInTheirOwnState) {
  wm().setState(box, WindowState::Maximised);
  wm().setState(layer, WindowState::Minimised);
  for (HWND h : {layer, child, box}) EXPECT_EQ(wm().find(h)->state, WindowState::Minimised);
  EXPECT_EQ(wm().find(other)->state, WindowState::Normal);
  wm().setState(layer, WindowState::Normal);
  EXPECT_EQ(wm().find(child)->state, WindowState::Normal);
  EXPECT_EQ(wm().find(box)->state, WindowState::Maximised);
}

// The child was minimised before its owner was, so restoring the owner leaves it minimised.
TEST_F(OwnedWindows, AWindowMinimisedOnItsOwnStaysMinimised) {
  wm().setState(child, WindowState::Minimised);
  wm().setState(layer, WindowState::Minimised);
  wm().setState(layer, WindowState::Normal);
  EXPECT_EQ(wm().find(child)->state, WindowState::Minimised);
}

TEST_F(OwnedWindows, HiddenWithTheOwnerAndShownAgainWithIt) {
  wm().setVisible(layer, false);
  for (HWND h : {layer, child, box}) EXPECT_FALSE(wm().find(h)->visible);
  EXPECT_TRUE(wm().find(other)->visible);
  // The child is hidden by its owner in exactly one notification.
  EXPECT_EQ(changesOf(child).size(), 1u);
  EXPECT_TRUE(changesOf(child)[0].hidden);
  wm().setVisible(layer, true);
  for (HWND h : {layer, child, box}) EXPECT_TRUE(wm().find(h)->visible);
}

// Box follows child here: since child stays hidden, the window it owns stays hidden too.
TEST_F(OwnedWindows, AWindowHiddenOnItsOwnStaysHidden) {
  wm().setVisible(layer, false);
  wm().setVisible(child, false);  // the program hides it while the owner is hidden
  wm().setVisible(layer, true);
  EXPECT_FALSE(wm().find(child)->visible);
  EXPECT_FALSE(wm().find(box)->visible);
}

TEST_F(OwnedWindows, StayInFrontOfTheirOwner) {
  // Created last, the box was in front; the owners' activation must not pass their windows.
  EXPECT_NE(wm().SetForegroundWindow(layer), 0);
  EXPECT_EQ(wm().zOrder(), (std::vector<HWND>{box, child, layer, other}));
  // Sending an owned window to the bottom cannot put it behind its owner, so the order does not
  // change.
  wm().SetWindowPos(child, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(wm().zOrder(), (std::vector<HWND>{box, child, layer, other}));
}

TEST_F(OwnedWindows, TakingAnOwnerPutsTheWindowInFrontOfIt) {
  // info is created with no owner and sent to the bottom. Taking an owner must then move it to
  // directly in front of other.
  const HWND info = wm().create(WindowKind::Form, "VQInfo", {0, 0, 10, 10});
  wm().SetWindowPos(info, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  wm().setOwner(info, other);
  const auto order = wm().zOrder();
  const auto at = [&](HWND h) { return std::find(order.begin(), order.end(), h) - order.begin(); };
  EXPECT_EQ(at(info) + 1, at(other));
}

// Loading and showing the Form gives it a window in the manager. zOrder(0) brings that window to
// the front, and zOrder(1) sends it behind the other window.
TEST_F(WindowManagerTest, FormZOrderOneSendsTheFormBehindTheOthers) {
  controls::FormDesign d;
  d.name = "ztLayerControl";
  controls::Form f(d);
  f.load();
  f.show();
  const HWND other = topLevel("MapInfo");
  f.zOrder(0);
  EXPECT_EQ(wm().zOrder().front(), f.hWnd());
  f.zOrder(1);
  EXPECT_EQ(wm().zOrder(), (std::vector<HWND>{other, f.hWnd()}));
}

// The first SetFocus returns 0 because nothing had focus. Destroying the focused window leaves no
// focus at all.
TEST_F(WindowManagerTest, SetFocusReturnsThePreviousFocus) {
  const HWND a = topLevel("A");
  const HWND b = topLevel("B");
  EXPECT_EQ(wm().SetFocus(a), 0u);
  EXPECT_EQ(wm().SetFocus(b), a);
  EXPECT_EQ(wm().SetFocus(0x7FFF0000), 0u);  // no such window: the focus stays
  EXPECT_EQ(wm().focus(), b);
  wm().destroy(b);
  EXPECT_EQ(wm().focus(), 0u);
}

// The counter starts at 0, and each call returns its new value; the cursor is visible only while
// the count is 0 or more.
TEST_F(WindowManagerTest, CursorIsVisibleWhileTheCounterIsNotNegative) {
  EXPECT_EQ(wm().ShowCursor(false), -1);
  EXPECT_FALSE(wm().cursorVisible());
  EXPECT_EQ(wm().ShowCursor(false), -2);
  EXPECT_EQ(wm().ShowCursor(true), -1);
  EXPECT_FALSE(wm().cursorVisible());
  EXPECT_EQ(wm().ShowCursor(true), 0);
  EXPECT_TRUE(wm().cursorVisible());
}

// Reset restores the 1920-wide screen, the visible cursor and no active window. The handle counter
// keeps running, so later handles differ from earlier ones.
TEST_F(WindowManagerTest, ResetForgetsWindowsAndRestoresTheScreen) {
  const HWND a = topLevel("A");
  wm().SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  wm().setScreenSize(800, 600);
  wm().ShowCursor(false);
  wm().reset();
  EXPECT_TRUE(wm().zOrder().empty());
  EXPECT_FALSE(wm().exists(a));
  EXPECT_EQ(wm().screenWidth(), 1920);
  EXPECT_TRUE(wm().cursorVisible());
  EXPECT_EQ(wm().activeWindow(), 0u);
  const HWND b = topLevel("B");
  EXPECT_NE(b, a);  // handles are never reused
}

// A rectangle put on the screen moves the least way it can: over an edge it comes back as far
// as it went over; wider or higher than the screen, it lies at the left or top edge.
TEST_F(WindowManagerTest, OnScreenMovesARectangleBackOverTheEdgeItPassed) {
  wm().setScreenSize(800, 600);
  struct Case {
    Rect given, kept;
  } cases[] = {
      {{100, 100, 500, 400}, {100, 100, 500, 400}},     // on the screen already
      {{700, 100, 1100, 400}, {400, 100, 800, 400}},    // past the right edge
      {{-380, 100, 20, 400}, {0, 100, 400, 400}},       // past the left edge
      {{100, 590, 500, 890}, {100, 300, 500, 600}},     // past the bottom edge
      {{100, -290, 500, 10}, {100, 0, 500, 300}},       // past the top edge
      {{-50, 550, 350, 850}, {0, 300, 400, 600}},       // past two edges
      {{300, -10, 1300, 700}, {0, 0, 1000, 710}},       // larger than the screen
  };
  // Worked on the 800 by 600 screen: {700, 100, 1100, 400} is 300 past the right edge, so it moves
  // left by 300 to {400, 100, 800, 400}. The last case is 1000 wide and 710 high, so it sits at
  // left 0 and top 0 and keeps its size.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.given.left) + ", " + std::to_string(c.given.top));
    EXPECT_EQ(wm().onScreen(c.given), c.kept);
  }
}

}  // namespace
}  // namespace platform::os
