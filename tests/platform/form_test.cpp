// Forms: load, modal show (also from inside Form_Load), hide and unload ending the modal
// loop, members of unloaded forms, the handler table, control arrays, popup menus, input
// gating under a modal form, double clicks and manual drags through the input router.
#include "platform/controls/form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls/frame.h"
#include "platform/controls/headless_loop.h"
#include "platform/controls/input.h"
#include "platform/controls/picture_box.h"

namespace platform::controls {
namespace {

using Events = std::vector<std::string>;

// Builds the shared test design. Box is a single picture box and Bar is a frame. Cell is a control
// array whose elements carry indexes 0 and 1. The find cases below show that -1 in the third field
// marks a control that is no array element.
FormDesign twoBoxes(std::string name) {
  FormDesign d;
  d.name = std::move(name);
  d.caption = d.name;
  d.width = 6000, d.height = 4000;
  d.controls.push_back({Kind::PictureBox, "Box", -1, "", 0, 0, 1500, 1500});
  d.controls.push_back({Kind::Frame, "Bar", -1, "", 2000, 0, 60, 3000});
  d.controls.push_back({Kind::Frame, "Cell", 0, "", 0, 2000, 500, 500});
  d.controls.push_back({Kind::Frame, "Cell", 1, "", 600, 2000, 500, 500});
  // The popup test shows what these flags do: only First, the "-" separator and Off are shown from
  // "popup", Hidden is left out, and Off is shown but cannot be chosen.
  d.menus.push_back({"popup", "Popup", false, true, false,
                     {{"First", "First"}, {"Sep", "-"}, {"Hidden", "Hidden", false, true, false},
                      {"Off", "Off", false, false, true}}});
  // "empty" holds only an item with the same flags as Hidden, so it has nothing to show and
  // popupMenu returns at once.
  d.menus.push_back({"empty", "Empty", false, true, false, {{"Gone", "Gone", false, true, false}}});
  return d;
}

class FormTest : public testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  // The headless loop and the input router are process-wide. Clearing both before and after each
  // test keeps queued actions, drags and click timing from leaking into the next test.
  static void reset() {
    headlessLoop().reset();
    input::reset();
  }
  // Registers a handler that logs the handler name, then each argument as text, then " from " and
  // the source control's name when the event has one. For example, a press on Cell element 1 logs
  // "Cell_MouseDown 1 1 0 30 45".
  void record(Form& f, const std::string& handler) {
    f.on(handler, [this, handler](EventArgs& a) {
      std::string s = handler;
      for (const Variant& v : a.args) s += " " + v.toString();
      if (a.source) s += " from " + a.source->name();
      events.push_back(s);
    });
  }
  // Tests queue actions here, and a modal show or a popup runs them in order while it waits.
  HeadlessLoop& loop = headlessLoop();
  Events events;
};

// load raises Form_Load, whose modal show runs the queued "user closes" action. The hide ends the
// modal loop, so the handler carries on, and load returns with the form loaded but neither visible
// nor modal.
TEST_F(FormTest, ModalShowInsideFormLoadReturnsFromLoadOnceHidden) {
  Form f(twoBoxes("Docked"));
  f.on("Form_Load", [&] {
    events.push_back("load");
    f.show(true);
    events.push_back("after show");
  });
  loop.enqueueAction("user closes", [&] { f.hide(); });
  f.load();
  EXPECT_EQ(events, (Events{"load", "after show"}));
  EXPECT_TRUE(f.loaded());
  EXPECT_FALSE(f.visible());
  EXPECT_FALSE(f.isModal());
}

// The queued unload runs inside the modal loop started by show(true). Unloading ends that loop and
// raises Form_Unload with the single argument 0.
TEST_F(FormTest, UnloadEndsTheModalLoopAndRaisesFormUnload) {
  Form f(twoBoxes("Docked"));
  record(f, "Form_Unload");
  loop.enqueueAction("unload", [&] { f.unload(); });
  f.show(true);
  EXPECT_FALSE(f.loaded());
  EXPECT_EQ(events, (Events{"Form_Unload 0"}));
}

// show loads the form first. When Form_Load has already unloaded it, show raises
// err::kObjectUnloaded instead of returning.
TEST_F(FormTest, ShowAfterFormLoadUnloadedTheFormRaises364) {
  Form f(twoBoxes("EditCell"));
  f.on("Form_Load", [&] { f.unload(); });
  try {
    f.show(true);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::kObjectUnloaded);
  }
}

// Before load, member reads and control lookups throw, but find only returns nullptr, and hide and
// unload return without effect.
TEST_F(FormTest, AnUnloadedFormAnswersNoMemberAndIgnoresHideAndUnload) {
  Form f(twoBoxes("Info"));
  EXPECT_THROW((void)f.caption(), Error);
  EXPECT_THROW((void)f.hWnd(), Error);
  EXPECT_THROW(f.control<PictureBox>("Box"), Error);
  EXPECT_EQ(f.find("Box"), nullptr);
  f.hide();
  f.unload();
  EXPECT_FALSE(f.loaded());
}

// The lookup with "box" shows that control names match without regard to case. After the reload,
// both the caption and the control's visibility are back to the design values.
TEST_F(FormTest, LoadStartsFromTheDesignAgainAfterUnload) {
  Form f(twoBoxes("Docked"));
  f.load();
  f.setCaption("changed");
  f.control<PictureBox>("box").setVisible(false);
  f.unload();
  f.load();
  EXPECT_EQ(f.caption(), "Docked");
  EXPECT_TRUE(f.control<PictureBox>("Box").visible());
}

TEST_F(FormTest, ControlsAreFoundByNameWithoutRegardToCaseAndByElement) {
  Form f(twoBoxes("Docked"));
  f.load();
  // found holds "" when no control is expected, and otherwise the name and index as the control
  // reports them, so the design's spelling is checked too.
  struct Case {
    std::string name;
    int32_t index;
    std::string found;  // name and index of the control found, "" for none
  };
  // A control array name needs an element index. "Cell" with -1, or with an index past the last
  // element, finds nothing, and a plain control is not found under index 0.
  const Case cases[] = {
      {"Box", -1, "Box -1"},  {"bOX", -1, "Box -1"},  {"CELL", 1, "Cell 1"}, {"cell", 0, "Cell 0"},
      {"Cell", -1, ""},       {"Cell", 2, ""},        {"Box", 0, ""},        {"Boxes", -1, ""},
      {"", -1, ""},
  };
  for (const Case& c : cases) {
    const Control* control = f.find(c.name, c.index);
    const std::string found =
        control ? control->name() + " " + std::to_string(control->index()) : "";
    EXPECT_EQ(found, c.found) << c.name << " " << c.index;
  }
  f.unload();
  EXPECT_EQ(f.find("Box"), nullptr);  // an unloaded form has no controls to give
}

// The two forms share one design yet get different ids. Unloading keeps the id, and a reload gets
// an id different from both earlier ones.
TEST_F(FormTest, EachLoadMakesControlsUnderANewId) {
  Form f(twoBoxes("Docked")), other(twoBoxes("Docked"));
  f.load();
  other.load();
  const uint64_t first = f.controlsId();
  EXPECT_NE(other.controlsId(), first);
  f.unload();
  EXPECT_EQ(f.controlsId(), first);  // the controls stay until the next load
  f.load();
  EXPECT_NE(f.controlsId(), first);
  EXPECT_NE(f.controlsId(), other.controlsId());
}

// Whichever modal loop is innermost drains the queue in order. The outer show runs "open editor",
// whose inner modal show runs "commit". Only after that hide returns does the outer loop run
// "close".
TEST_F(FormTest, NestedModalLoopsEndInnermostFirst) {
  Form outer(twoBoxes("Docked")), inner(twoBoxes("EditCell"));
  loop.enqueueAction("open editor", [&] {
    events.push_back("editor opens");
    inner.show(true, &outer);
    events.push_back("editor closed");
  });
  loop.enqueueAction("commit", [&] { inner.hide(); });
  loop.enqueueAction("close", [&] { outer.hide(); });
  outer.show(true);
  EXPECT_EQ(events, (Events{"editor opens", "editor closed"}));
  EXPECT_EQ(inner.owner(), &outer);
}

// A handler registered as a std::function returning Variant gives its value back from call. Here
// 21 goes in as the first argument and comes back doubled as 42.
TEST_F(FormTest, HandlersAndProceduresAreFoundWithoutRegardToCase) {
  Form f(twoBoxes("Docked"));
  f.on("Resize_LayerForm", std::function<Variant(EventArgs&)>([](EventArgs& a) {
         return Variant(a[0].toLong() * 2);
       }));
  EXPECT_EQ(f.call("resize_layerform", {Variant(21)}).toLong(), 42);
  try {
    f.call("MapRedraw");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::kMemberNotSupported);
  }
  EventArgs none;
  EXPECT_FALSE(f.raise("Box_Click", none));  // an event without a handler does nothing
}

// The handler running is kept to its end when it puts another in its place; the next raise
// runs the new one.
TEST_F(FormTest, AHandlerThatReplacesItselfRunsToItsEnd) {
  // first is captured by value in the closure being replaced, and it is read after on() has
  // replaced that closure. The form must therefore keep the running handler alive until it
  // returns.
  Form f(twoBoxes("Docked"));
  const std::string first = "first handler";
  f.on("Box_Click", [&f, first, this] {
    f.on("box_click", [this] { events.push_back("second handler"); });
    events.push_back(first);  // a capture of the handler replaced
  });
  EventArgs none;
  // The raise under a third spelling reaches the handler registered as "Box_Click", and the next
  // raise reaches the one registered as "box_click". Both spellings name one slot.
  EXPECT_TRUE(f.raise("BOX_CLICK", none));
  EXPECT_TRUE(f.raise("Box_Click", none));
  EXPECT_EQ(events, (Events{"first handler", "second handler"}));
}

// A control's container is named without regard to case; array elements of that name are
// never containers.
TEST_F(FormTest, ContainersAreFoundByNameWithoutRegardToCase) {
  // Inner names "BOX" and gets Box. InCell names the array "cell" and Loose names no control at
  // all; both end up with no container and raise no error.
  FormDesign d = twoBoxes("Docked");
  d.controls.push_back({Kind::Frame, "Inner", -1, "BOX", 10, 10, 500, 500});
  d.controls.push_back({Kind::Frame, "InCell", -1, "cell", 10, 10, 100, 100});
  d.controls.push_back({Kind::Frame, "Loose", -1, "Nowhere", 10, 10, 100, 100});
  Form f(std::move(d));
  f.load();
  EXPECT_EQ(f.control<Frame>("Inner").container(), &f.control<PictureBox>("Box"));
  EXPECT_EQ(f.control<Frame>("InCell").container(), nullptr);
  EXPECT_EQ(f.control<Frame>("Loose").container(), nullptr);
  // childrenOf lists only Inner, the one control placed in Box.
  EXPECT_EQ(f.childrenOf(&f.control<PictureBox>("Box")),
            (std::vector<Control*>{&f.control<Frame>("Inner")}));
}

TEST_F(FormTest, ControlArrayElementsPassTheirIndexFirst) {
  Form f(twoBoxes("Picker"));
  record(f, "Cell_MouseDown");
  f.load();
  f.show();
  // The element's index 1 comes first, then the button, the shift state 0 and the position 30, 45.
  input::press(f.control<Frame>("Cell", 1), kLeftButton, 0, 30, 45);
  EXPECT_EQ(events, (Events{"Cell_MouseDown 1 1 0 30 45"}));
}

// The First_Click handler checks that the popup is already closed when it runs. The log order
// shows it runs before popupMenu returns.
TEST_F(FormTest, PopupRunsTheChosenItemAfterItClosesAndBeforeItReturns) {
  Form f(twoBoxes("Docked"));
  f.on("First_Click", [&] {
    events.push_back("First clicked, popup open: " +
                     std::string(headlessPopups().open() ? "yes" : "no"));
  });
  f.load();
  f.show();
  loop.enqueueAction("choose", [&] {
    // Only shown items count: the separator appears as "-" and Hidden is missing. Choosing Off or
    // Hidden returns false, while "first" matches First without regard to case.
    EXPECT_EQ(headlessPopups().visibleCaptions(), (std::vector<std::string>{"First", "-", "Off"}));
    EXPECT_FALSE(headlessPopups().choose("Off"));     // disabled
    EXPECT_FALSE(headlessPopups().choose("Hidden"));  // hidden
    EXPECT_TRUE(headlessPopups().choose("first"));
  });
  f.popupMenu(*f.findItem("popup"));
  events.push_back("popup returned");
  EXPECT_EQ(events, (Events{"First clicked, popup open: no", "popup returned"}));
}

TEST_F(FormTest, PopupWithoutVisibleItemsOrDismissedRunsNothing) {
  Form f(twoBoxes("Docked"));
  record(f, "First_Click");
  f.load();
  // No action is queued for this call. The next call returns only once the queued dismiss runs.
  f.popupMenu(*f.findItem("empty"));  // returns at once: no action is needed
  loop.enqueueAction("dismiss", [] { headlessPopups().dismiss(); });
  f.popupMenu(*f.findItem("popup"));
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(f.findItem("nothing"), nullptr);
}

// back is shown without a modal loop, and front's modal show runs the queued clicks. The click on
// back is dropped and the click on front is logged. After front hides, back takes clicks again,
// which gives the second log entry.
TEST_F(FormTest, OnlyTheInnermostModalFormTakesInput) {
  Form back(twoBoxes("Docked")), front(twoBoxes("Info"));
  record(back, "Box_Click");
  record(front, "Box_Click");
  back.load();
  back.show();
  loop.enqueueAction("click both", [&] {
    input::click(back.control<PictureBox>("Box"), 10, 10);
    input::click(front.control<PictureBox>("Box"), 10, 10);
    front.hide();
  });
  front.show(true, &back);
  input::click(back.control<PictureBox>("Box"), 10, 10);
  EXPECT_EQ(events, (Events{"Box_Click", "Box_Click"}));
}

TEST_F(FormTest, DoubleClickGivesTheToolkitsEventOrder) {
  Form f(twoBoxes("Docked"));
  for (const char* e : {"Box_MouseDown", "Box_MouseUp", "Box_Click", "Box_DblClick"}) record(f, e);
  f.load();
  f.show();
  // The second press of a double click raises DblClick in place of MouseDown and Click. The log
  // therefore holds one MouseDown, one Click and two MouseUps.
  input::doubleClick(f.control<PictureBox>("Box"), 15, 15);
  EXPECT_EQ(events, (Events{"Box_MouseDown 1 0 15 15", "Box_MouseUp 1 0 15 15", "Box_Click",
                            "Box_DblClick", "Box_MouseUp 1 0 15 15"}));
}

TEST_F(FormTest, SlowOrDistantSecondPressIsNoDoubleClick) {
  Form f(twoBoxes("Docked"));
  record(f, "Box_DblClick");
  f.load();
  f.show();
  auto& box = f.control<PictureBox>("Box");
  input::click(box, 15, 15);
  // The 501 ms wait breaks the first pair by time. The third click follows the second at once, but
  // it lands one twip beyond kDoubleClickTwips away, so it breaks the second pair by distance.
  loop.waitMs(501);
  input::click(box, 15, 15);
  input::click(box, 15 + input::kDoubleClickTwips + 1, 15);
  EXPECT_TRUE(events.empty());
}

// As on Windows, a double click is two presses of the same button: a press of another button
// between two quick left presses makes the second a press of its own.
TEST_F(FormTest, APressOfAnotherButtonBetweenTwoLeftPressesBreaksTheDoubleClick) {
  Form f(twoBoxes("Docked"));
  record(f, "Box_DblClick");
  record(f, "Box_MouseDown");
  f.load();
  f.show();
  auto& box = f.control<PictureBox>("Box");
  input::click(box, 15, 15);
  // The right press logs with button 2 and starts a new sequence, so the next left click raises
  // MouseDown again rather than DblClick.
  input::press(box, kRightButton, 0, 15, 15);
  input::release(box, kRightButton, 0, 15, 15);
  input::click(box, 15, 15);
  EXPECT_EQ(events, (Events{"Box_MouseDown 1 0 15 15", "Box_MouseDown 2 0 15 15",
                            "Box_MouseDown 1 0 15 15"}));
}

TEST_F(FormTest, DragBegunInMouseDownDropsOnTheControlUnderThePointer) {
  Form f(twoBoxes("Docked"));
  // Begins the drag from inside the press handler, so that press's release drops instead of
  // clicking.
  f.on("Bar_MouseDown", [&] { f.control<Frame>("Bar").drag(kDragBegin); });
  for (const char* e : {"Bar_MouseUp", "Bar_Click", "Box_DragDrop", "Bar_DragDrop", "Box_DragOver"})
    record(f, e);
  f.load();
  f.show();
  auto& bar = f.control<Frame>("Bar");
  auto& box = f.control<PictureBox>("Box");
  // Bar's MouseUp and Click are recorded yet never logged, and no DragDrop goes to Bar. The
  // release on Box is the drop, after one DragOver from the move.
  input::press(bar, kLeftButton, 0, 30, 100);
  input::moveTo(box, kLeftButton, 0, 300, 450);
  input::release(box, kLeftButton, 0, 300, 450);
  EXPECT_EQ(events, (Events{"Box_DragOver 300 450 2 from Bar", "Box_DragDrop 300 450 from Bar"}));
  // The drop clears the router's drag source.
  EXPECT_EQ(input::dragSource(), nullptr);
}

TEST_F(FormTest, DragBegunWithoutAButtonDownDropsAtTheNextRelease) {
  Form f(twoBoxes("Docked"));
  record(f, "Box_DragDrop");
  f.load();
  f.show();
  // With no button down the drag waits. The press on Box is not the drop; the release that follows
  // it is.
  f.control<Frame>("Bar").drag(kDragBegin);
  input::press(f.control<PictureBox>("Box"), kLeftButton, 0, 5, 5);
  input::release(f.control<PictureBox>("Box"), kLeftButton, 0, 5, 5);
  EXPECT_EQ(events, (Events{"Box_DragDrop 5 5 from Bar"}));
}

// The expectations say the docked form without a caption bar loses 120 twips from each dimension.
// The fixed-dialog form with its caption loses a further 285 from its height.
TEST_F(FormTest, ClientSizeAllowsForBorderAndCaption) {
  FormDesign docked = twoBoxes("Docked");
  docked.captionBar = false;
  FormDesign floating = twoBoxes("Floating");
  floating.border = BorderStyle::FixedDialog;
  Form d(docked), fl(floating);
  d.load();
  fl.load();
  EXPECT_EQ(d.scaleWidth(), 6000 - 120);
  EXPECT_EQ(d.scaleHeight(), 4000 - 120);
  EXPECT_EQ(fl.scaleHeight(), 4000 - 120 - 285);
}

TEST_F(FormTest, WindowFunctionMovesReachTheFormInWholeTwips) {
  Form f(twoBoxes("Docked"));
  int resizes = 0;
  f.on("Form_Resize", [&] { ++resizes; });
  f.load();
  // 1501 is no multiple of the 15 twips per pixel, yet left reads back unchanged, and the size
  // change raises one Form_Resize.
  f.move(1501, 3001, 6001, 4001);  // twips that are no whole pixel stay as set
  EXPECT_EQ(f.left(), 1501);
  EXPECT_EQ(resizes, 1);
  // Moving the window to 0, 100 pixels through the window manager puts the form at 0 and 1500
  // twips (100 × 15). SWP_NOSIZE keeps the size, so the width keeps its odd 6001 and no Resize is
  // raised.
  os::windowManager().SetWindowPos(f.hWnd(), os::HWND_TOP, 0, 100, 0, 0,
                                   os::SWP_NOSIZE | os::SWP_NOZORDER);
  EXPECT_EQ(f.left(), 0);
  EXPECT_EQ(f.top(), 1500);
  EXPECT_EQ(f.width(), 6001);  // the size did not change: the twips stay
  EXPECT_EQ(resizes, 1);
}

// The user drags a window by its caption bar past the screen's edge (the window system moves
// it): it comes back as far as it went over, so that its caption and buttons stay in reach. A
// window without a caption bar, which only the program places, stays where it was put.
TEST_F(FormTest, AWindowMovedByItsCaptionBarStaysOnTheScreen) {
  // Resetting the window manager at the start and end gives the clamp its starting screen and
  // keeps this test's windows from lingering.
  os::windowManager().reset();
  for (const bool caption : {true, false}) {
    SCOPED_TRACE(caption ? "caption bar" : "no caption bar");
    FormDesign d = twoBoxes("Info");
    d.captionBar = caption;
    Form f(d);
    f.load();
    // w and h are the form's size in whole pixels. The rect placed at x 1900, y -50 hangs past the
    // right and top edges.
    const int32_t w = f.width() / os::kTwipsPerPixel, h = f.height() / os::kTwipsPerPixel;
    os::windowManager().setRect(f.hWnd(), {1900, -50, 1900 + w, -50 + h});
    // With a caption bar the window is pulled back so its right edge sits at pixel 1920 and its
    // top at 0, both in the form's twips and in the window manager's own rect. Without one it
    // keeps 1900 and -50.
    EXPECT_EQ(f.left(), (caption ? 1920 - w : 1900) * os::kTwipsPerPixel);
    EXPECT_EQ(f.top(), (caption ? 0 : -50) * os::kTwipsPerPixel);
    EXPECT_EQ(os::windowManager().find(f.hWnd())->rect.left, caption ? 1920 - w : 1900);
  }
  os::windowManager().reset();
}

// A move of the window an in-place editor waits over ends the editor as a click elsewhere
// does, once the window system has done with the move.
TEST_F(FormTest, AMoveOfTheWindowBehindAnEditorEndsItAsAClickElsewhere) {
  // The inner form hides itself from Form_ClickElsewhere, and that hide ends its modal show.
  Form outer(twoBoxes("Docked")), inner(twoBoxes("EditCell"));
  inner.on("Form_ClickElsewhere", [&] {
    events.push_back("click elsewhere");
    inner.hide();
  });
  loop.enqueueAction("open editor", [&] {
    events.push_back("editor opens");
    inner.show(true, &outer);
    events.push_back("editor closed");
  });
  loop.enqueueAction("user moves the window", [&] {
    // The log shows "moved" before "click elsewhere", so the event is raised after this action
    // returns, not from inside setRect.
    os::windowManager().setRect(outer.hWnd(), {10, 20, 410, 287});
    events.push_back("moved");
  });
  loop.enqueueAction("close", [&] { outer.hide(); });
  outer.show(true);
  EXPECT_EQ(events, (Events{"editor opens", "moved", "click elsewhere", "editor closed"}));
}

TEST_F(FormTest, WindowedControlsLiveInsideTheFormsWindow) {
  Form f(twoBoxes("Docked"));
  f.load();
  // The picture box has a window of its own parented to the form's window, and unloading the form
  // destroys it.
  const os::HWND box = f.control<PictureBox>("Box").hWnd();
  ASSERT_NE(box, 0u);
  EXPECT_EQ(os::windowManager().find(box)->parent, f.hWnd());
  f.unload();
  EXPECT_FALSE(os::windowManager().exists(box));
}

}  // namespace
}  // namespace platform::controls
