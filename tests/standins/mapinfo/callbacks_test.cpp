// MapInfo's callbacks: WindowContentsChanged once per window per call, only after the call
// returns and in FIFO order, held while event processing is off and released coalesced; pad
// buttons calling the callback's OLE method; deliveries without a callback or to one that
// fails.
#include <gtest/gtest.h>

#include "session_fixture.h"

namespace standins::mapinfo {
namespace {

using testing_support::addTouchStatement;
using testing_support::FakeDocuments;
using testing_support::RecordingCallback;
using testing_support::SessionTest;
using Events = std::vector<std::string>;

// Three fake document windows, with 4103 in front. Touch marks a window as changed, and
// RecordingCallback stores each delivery in events.
class CallbackTest : public SessionTest {
 protected:
  CallbackTest() {
    docs_.ids = {4101, 4102, 4103};
    docs_.front = 4103;
    session().setDocumentWindows(&docs_);
    addTouchStatement(session());
    app().SetCallback(callback_);
  }
  // The session keeps a pointer to docs_ and outlives it, because session_ belongs to the base
  // fixture, so the pointer is cleared here.
  ~CallbackTest() override { session().setDocumentWindows(nullptr); }

  const Events& events() const { return callback_->events; }

  FakeDocuments docs_;
  std::shared_ptr<RecordingCallback> callback_ = std::make_shared<RecordingCallback>();
};

// Nothing is delivered during Do; dispatch delivers. The second Touch 4102 joins the pending
// event, which keeps the order of first change, and the Print statements add one event for the
// window they write to.
TEST_F(CallbackTest, ChangesArriveOnlyAfterTheCallOncePerWindowFirstChangeFirst) {
  app().Do("Touch 4102 Touch 4101 Print \"x\" Touch 4102 Print \"y\"");
  EXPECT_TRUE(events().empty());
  dispatch();
  EXPECT_EQ(events(), (Events{"WindowContentsChanged 4102", "WindowContentsChanged 4101",
                              "WindowContentsChanged 1003"}));
  // Once a window's event has been delivered, a new change posts again, so merging happens only
  // among pending events.
  app().Do("Touch 4102");
  dispatch();
  EXPECT_EQ(events().back(), "WindowContentsChanged 4102");
  EXPECT_EQ(events().size(), 4u);
}

// Events from Do calls and from a button run by the test are delivered in the order they were
// posted. A button message is its OLE method name followed by "MI:", eight commas and the button
// ID.
TEST_F(CallbackTest, EachCallPostsItsOwnAndDeliveriesKeepPostingOrder) {
  app().Do("Touch 4101");
  session().doStatements(
      "Create ButtonPad \"Callback\" As PushButton ID 2002 Calling OLE \"RunCommand\" Hide");
  session().runButton(2002);
  app().Do("Touch 4101");
  EXPECT_TRUE(events().empty());
  dispatch();
  EXPECT_EQ(events(), (Events{"WindowContentsChanged 4101", "RunCommand MI:,,,,,,,,2002",
                              "WindowContentsChanged 4101"}));
}

// The Touch before the failing Close Window still posts its change.
TEST_F(CallbackTest, AFailedDoStillPostsWhatItsEarlierStatementsChanged) {
  EXPECT_THROW(app().Do("Touch 4103 Close Window 9999"), platform::Error);
  dispatch();
  EXPECT_EQ(events(), (Events{"WindowContentsChanged 4103"}));
}

// While event processing is off, changes from several calls are held and merged. Turning it on
// releases them together with the new changes in first-change order: 4102 and 4101 were held, 4103
// is new, and 4101 is merged. Repeating "on" posts nothing.
TEST_F(CallbackTest, HeldWhileEventProcessingIsOffAndReleasedCoalesced) {
  app().Do("set event processing off");
  app().Do("Touch 4102");
  app().Do("Touch 4101 Touch 4102");
  dispatch();
  EXPECT_TRUE(events().empty());
  app().Do("Set event processing on Touch 4103 Touch 4101");
  EXPECT_TRUE(events().empty());
  dispatch();
  EXPECT_EQ(events(), (Events{"WindowContentsChanged 4102", "WindowContentsChanged 4101",
                              "WindowContentsChanged 4103"}));
  for (int k = 0; k < 5; ++k) app().Do("set event processing on");
  dispatch();
  EXPECT_EQ(events().size(), 3u);
}

// Windows closed while events are held lose their events. Closing the Message window removes the
// event the Print would have caused.
TEST_F(CallbackTest, ClosedWindowsAreNotPosted) {
  app().Do("set event processing off");
  app().Do("Touch 4101 Touch 4102 Print \"x\"");
  app().Do("Close Window 4101 Close Window Message");
  app().Do("set event processing on");
  dispatch();
  EXPECT_EQ(events(), (Events{"WindowContentsChanged 4102"}));
}

// The callback may call MapInfo. Its Touch 4102 queues behind the events already being delivered,
// so it arrives only on the next dispatch. The count of 1 inside the handler shows that an event
// is recorded before onEvent runs.
TEST_F(CallbackTest, CallbackMayCallMapInfoAndNewEventsQueueBehind) {
  std::vector<std::string> answers;
  callback_->onEvent = [&](const std::string& event) {
    if (event == "WindowContentsChanged 4101") {
      answers.push_back(app().Eval("NumWindows()"));
      app().Do("Touch 4102");
      answers.push_back(std::to_string(callback_->events.size()));
    }
  };
  app().Do("Touch 4101 Touch 4103");
  dispatch();
  EXPECT_EQ(answers, (std::vector<std::string>{"3", "1"}));
  EXPECT_EQ(events(), (Events{"WindowContentsChanged 4101", "WindowContentsChanged 4103"}));
  dispatch();
  EXPECT_EQ(events().back(), "WindowContentsChanged 4102");
}

// Whether a callback exists is decided at delivery, so clearing it also drops the 4101 event
// posted before. Each dropped delivery is recorded with the answer "no callback".
TEST_F(CallbackTest, WithoutACallbackDeliveriesAreDroppedAndRecorded) {
  app().Do("Touch 4101");
  app().SetCallback(nullptr);  // drops nothing already posted
  app().Do("Touch 4102");
  dispatch();
  EXPECT_TRUE(events().empty());
  const auto deliveries = session().transcript().filter(Channel::Callback);
  ASSERT_EQ(deliveries.size(), 2u);
  EXPECT_EQ(deliveries[0]->text, "WindowContentsChanged 4101");
  EXPECT_EQ(deliveries[0]->outcome, Outcome::Dropped);
  EXPECT_EQ(deliveries[0]->answer, "no callback");
  EXPECT_EQ(deliveries[1]->text, "WindowContentsChanged 4102");
}

// A throwing callback's code and text are recorded, and the next delivery goes on. Both events
// appear because each is recorded before onEvent throws.
TEST_F(CallbackTest, ACallbackThatThrowsIsRecordedAndMapInfoCarriesOn) {
  callback_->onEvent = [](const std::string& event) {
    if (event == "WindowContentsChanged 4101") throw platform::Error(91, "Object variable not set");
  };
  app().Do("Touch 4101 Touch 4102");
  dispatch();
  EXPECT_EQ(events().size(), 2u);
  const auto deliveries = session().transcript().filter(Channel::Callback);
  EXPECT_EQ(deliveries[0]->outcome, Outcome::Failed);
  EXPECT_EQ(deliveries[0]->errorCode, 91);
  EXPECT_EQ(deliveries[0]->errorText, "Object variable not set");
  EXPECT_EQ(deliveries[1]->outcome, Outcome::Done);
}

using ButtonTest = CallbackTest;

// runButton returns true for an existing button and posts its OLE method without calling it at
// once. Buttons on different pads keep their own method names.
TEST_F(ButtonTest, ButtonRunCallsTheOleMethodWithTheButtonIdInMsg) {
  app().Do(
      "Create Buttonpad \"Callback\" As Pushbutton ID 2001 Calling OLE \"RunCommand\" Pushbutton "
      "ID 2002 Calling OLE \"RunCommand\" hide ");
  app().Do("Create ButtonPad \"Other\" As PushButton ID 7 Calling OLE \"Picked\"");
  EXPECT_TRUE(session().runButton(2002));
  EXPECT_TRUE(session().runButton(7));
  EXPECT_TRUE(events().empty());
  dispatch();
  ASSERT_EQ(events().size(), 2u);
  EXPECT_NE(events()[0].find("2002"), std::string::npos);
  EXPECT_EQ(events()[0], "RunCommand MI:,,,,,,,,2002");
  EXPECT_EQ(events()[1], "Picked MI:,,,,,,,,7");
  EXPECT_EQ(session().transcript().texts(Channel::Callback),
            (std::vector<std::string>{"RunCommand MI:,,,,,,,,2002", "Picked MI:,,,,,,,,7"}));
}

// The run before the destroy is dropped when it is delivered, and the run after it returns false.
// Both are recorded as Dropped with "no button 2001".
TEST_F(ButtonTest, ADestroyedPadsButtonsCannotRun) {
  app().Do("Create Buttonpad \"Callback\" As Pushbutton ID 2001 Calling OLE \"RunCommand\" hide ");
  EXPECT_TRUE(session().runButton(2001));
  app().Do("Alter Buttonpad \"Callback\" Destroy");
  EXPECT_FALSE(session().runButton(2001));
  dispatch();
  EXPECT_TRUE(events().empty());
  const auto deliveries = session().transcript().filter(Channel::Callback);
  ASSERT_EQ(deliveries.size(), 2u);
  for (const TranscriptEntry* e : deliveries) {
    EXPECT_EQ(e->outcome, Outcome::Dropped);
    EXPECT_EQ(e->answer, "no button 2001");
  }
}

}  // namespace
}  // namespace standins::mapinfo
