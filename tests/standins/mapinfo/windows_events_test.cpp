// What the windows tell the program and the companion: WindowContentsChanged once per window
// per call after the call (new windows, layer settings, edits of shown tables, not closed
// windows), and the companion's "close" and "focus" advice with its gates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maps_fixture.h"
#include "platform/os/window_manager.h"
#include "standins/companion/companion.h"

namespace standins::mapinfo {
namespace {

namespace os = platform::os;
using testing_support::MapsTest;
using testing_support::RecordingCallback;
using Events = std::vector<std::string>;

// Records each event the application sends through the callback, and separately the advice word
// the program held when each button command arrived.
class WindowEventsTest : public MapsTest {
 protected:
  // The callback is set before the hidden button pad is created, so that its two "RunCommand"
  // buttons report through it. The setup's events are dispatched and then cleared, so each test
  // sees only events from its own calls. The advice hook is installed only when Orvane.mbx is
  // running.
  void attach(SessionConfig base = {}) {
    startWithMap(std::move(base));
    app().SetCallback(callback_);
    app().Do(
        "Create Buttonpad \"Callback\" As Pushbutton ID 2001 Calling OLE \"RunCommand\" "
        "Pushbutton ID 2002 Calling OLE \"RunCommand\" hide ");
    dispatch();
    callback_->events.clear();
    // The program reads the advice from VQadvice when a button runs.
    if (session().programIndex("Orvane.mbx"))
      callback_->onEvent = [this](const std::string& event) {
        // rfind with position 0 is a prefix test. VQadvice is read at delivery, because the
        // program sets it just before the button runs.
        if (event.rfind("RunCommand", 0) == 0) advice_.push_back(global("VQadvice"));
      };
  }
  // The advice words the program read, in delivery order.
  const Events& advice() const { return advice_; }
  // Walks the automation objects down to one Orvane.mbx global and returns it as text; it expects
  // that program to be loaded.
  std::string global(std::string_view name) const {
    return session_->application()
        ->MBApplications()
        ->Item("Orvane.mbx")
        ->MBGlobals()
        ->Item(name)
        ->Value()
        .toString();
  }
  const Events& events() const { return callback_->events; }

  std::shared_ptr<RecordingCallback> callback_ = std::make_shared<RecordingCallback>();
  Events advice_;
};

// Nothing arrives before dispatch. "Map From States" opens 4102, which gives one event. The second
// call touches 4101, then 4102, then 4101 again, yet yields one event per window in order of first
// touch.
TEST_F(WindowEventsTest, ContentsChangedOncePerWindowPerCallAfterTheCall) {
  attach();
  app().Do("Map From States");
  app().Do(
      "set map window  4101 Layer  2 Display Off set map window  4101 Layer 1 Selectable Off "
      "Set Map Window 4102 zoom 12 Set map window 4101 center (147,-33)");
  EXPECT_TRUE(events().empty());
  dispatch();
  EXPECT_EQ(events(), (Events{"WindowContentsChanged 4102", "WindowContentsChanged 4101",
                              "WindowContentsChanged 4102"}));
}

// Roads opens 4102; States appears only in 4101, so only 4101 is noted. The Fetch edits nothing
// and adds no event.
TEST_F(WindowEventsTest, EditsOfAShownTableChangeTheWindowsShowingIt) {
  attach();
  app().Do("Map From Roads");
  dispatch();
  callback_->events.clear();
  app().Do("Update States Set Name = \"Arandel North\" Where rowid = 1");
  app().Do("Fetch First From States");  // no edit, no change
  dispatch();
  EXPECT_EQ(events(), (Events{"WindowContentsChanged 4101"}));
}

// Edits in one call and the windows they change: 4101 shows Cities, Roads and States, 4102
// Roads, and 4103 the query Near (two rows of States).
struct EditCase {
  const char* name;
  const char* statements;
  Events events;
};

class EditedTablesTest : public WindowEventsTest, public testing::WithParamInterface<EditCase> {};

// Setup: Roads in 4102, query Near in 4103, and a table Loose that no window shows. Setup events
// are dispatched and cleared so only the edit's events are compared.
TEST_P(EditedTablesTest, WindowsShowingAnEditedTableAreNotedOnce) {
  attach();
  app().Do("Map From Roads");
  app().Do("Select * From States Where rowid <= 2 Into Near");
  app().Do("Map From Near");
  app().Do("Create Table Loose (Name Char(10)) File \"" + path("Loose") + "\"");
  dispatch();
  callback_->events.clear();
  app().Do(GetParam().statements);
  dispatch();
  EXPECT_EQ(events(), GetParam().events);
}

// Edits reach windows showing the table, its queries or the base of an edited query. Events follow
// window number, not statement order: in TwoTablesInWindowOrder, States is edited first, yet 4102
// (Roads) precedes 4103. Repeated edits of one table give one event.
INSTANTIATE_TEST_SUITE_P(
    Edits, EditedTablesTest,
    testing::Values(
        EditCase{"ATableOfOneMap", "Update Cities Set Name = \"Oswin\" Where rowid = 1",
                 {"WindowContentsChanged 4101"}},
        EditCase{"ATableOfTwoMaps", "Update Roads Set Name = \"Coast Road\" Where rowid = 1",
                 {"WindowContentsChanged 4101", "WindowContentsChanged 4102"}},
        EditCase{"TheBaseOfAQueryLayer", "Update States Set Name = \"Arandel\" Where rowid = 1",
                 {"WindowContentsChanged 4101", "WindowContentsChanged 4103"}},
        EditCase{"ThroughAQueryLayer", "Update Near Set Name = \"Arandel\" Where rowid = 1",
                 {"WindowContentsChanged 4101", "WindowContentsChanged 4103"}},
        EditCase{"TwoTablesInWindowOrder",
                 "Update States Set Name = \"Arandel\" Where rowid = 1 "
                 "Update Roads Set Name = \"Coast Road\" Where rowid = 1",
                 {"WindowContentsChanged 4101", "WindowContentsChanged 4102",
                  "WindowContentsChanged 4103"}},
        EditCase{"ATableNoWindowShows", "Insert Into Loose (Name) Values (\"x\")", {}},
        EditCase{"ATableClosedInTheSameCall",
                 "Insert Into Loose (Name) Values (\"x\") Close Table Loose", {}},
        EditCase{"ThreeEditsOfOneTable",
                 "Update Cities Set Name = \"A\" Where rowid = 1 "
                 "Update Cities Set Name = \"B\" Where rowid = 2 "
                 "Delete From Cities Where rowid = 3",
                 {"WindowContentsChanged 4101"}}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// Zooming 4101 in the call that closes it posts nothing for it. Moving 4102 posts nothing, but
// changing its width notes 4102.
TEST_F(WindowEventsTest, ClosedWindowsAndMereMovesPostNothing) {
  attach();
  app().Do("Set Map Window 4101 Zoom 40 Close Window 4101");
  app().Do("Map From States");
  dispatch();
  callback_->events.clear();
  app().Do("Set Window 4102 Position (1, 1)");
  dispatch();
  EXPECT_TRUE(events().empty());
  app().Do("Set Window 4102 Width 2");
  dispatch();
  EXPECT_EQ(events(), (Events{"WindowContentsChanged 4102"}));
}

// Both changes made while processing is off are held, then delivered as one 4101 event once it is
// back on and dispatched.
TEST_F(WindowEventsTest, HeldWhileEventProcessingIsOff) {
  attach();
  app().Do("set event processing off");
  app().Do("Set Map Window 4101 Layer 1 Display Off");
  app().Do("Set Map Window 4101 Layer 2 Display Off");
  dispatch();
  EXPECT_TRUE(events().empty());
  app().Do("set event processing on");
  dispatch();
  EXPECT_EQ(events(), (Events{"WindowContentsChanged 4101"}));
}

// Opening 4102 advises "focus 4102". The first Front gives "focus 4101" and the repeat adds
// nothing. Closing 4101 advises "close 4101", then "focus 4102" for the window left in front.
TEST_F(WindowEventsTest, CompanionAdvisesCloseAndFocusOfDocumentWindows) {
  attach(companion::defaultConfig());
  app().Do("Map From States");
  dispatch();
  app().Do("Set Window 4101 Front");
  app().Do("Set Window 4101 Front");  // already in front: nothing
  dispatch();
  app().Do("Close Window 4101");
  dispatch();
  EXPECT_EQ(advice(), (Events{"focus 4102", "focus 4101", "close 4101", "focus 4102"}));
}

// While gcmdprocess is 1 no advice is delivered, even for opening and closing 4102. Once it is 0,
// 4103 opens minimized inside an outside form window, and closing it gives no "close 4103" advice.
TEST_F(WindowEventsTest, NoAdviceWhileTheProgramHoldsHandlersOrInsideAnOutsideParent) {
  attach(companion::defaultConfig());
  auto orvane = app().MBApplications()->Item("Orvane.mbx");
  orvane->MBGlobals()->Item("gcmdprocess")->SetValue(platform::Variant(1));
  app().Do("Map From States");
  app().Do("Close Window 4102");
  dispatch();
  EXPECT_TRUE(advice().empty());
  orvane->MBGlobals()->Item("gcmdprocess")->SetValue(platform::Variant(0));
  const os::HWND box = os::windowManager().create(os::WindowKind::Form, "sample", {0, 0, 90, 60});
  app().Do("Set Next Document Parent " + std::to_string(box) + " Style 1");
  app().Do("map from States min");
  app().Do("Close Window 4103");
  dispatch();
  EXPECT_EQ(advice(), (Events{"focus 4101"}));  // 4101 fronted again when 4103 closed
}

}  // namespace
}  // namespace standins::mapinfo
