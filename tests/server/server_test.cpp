// The entry and callback tests' shared set-up.
#include "server_test.h"

#include <stdexcept>

#include "core/state.h"
#include "host/services.h"
#include "platform/automation/factory.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/headless_loop.h"
#include "platform/controls/treeview.h"
#include "platform/os/dialogs.h"
#include "server/registration.h"
#include "windows/services.h"

namespace tessaly::testing {

using namespace platform::controls;
using standins::mapinfo::Channel;
using standins::mapinfo::OriginKind;

// Builds a form with the tree, a six-row by five-column grid and a label, then hooks load and
// unload. Both handlers capture this, so the object must outlive every event its form raises.
TestLayerWindow::TestLayerWindow(std::string name) {
  FormDesign d;
  d.name = std::move(name);
  d.controls.push_back({Kind::TreeView, "TV1", -1, "", 0, 0, 2000, 3000});
  d.controls.push_back(ControlDesign{Kind::FlexGrid, "LyrGrid", -1, "", 2100, 0, 6000, 3000}
                           .with("Rows", platform::Variant(int32_t{6}))
                           .with("Cols", platform::Variant(int32_t{5})));
  d.controls.push_back({Kind::Label, "msg", -1, "", 8200, 0, 1500, 240});
  form_ = std::make_unique<Form>(d);
  // The handle is stored before onLoad runs, so hwndAtLoad is set the same way whether a test's
  // onLoad or attachAndShow handles the load.
  form_->on("Form_Load", [this] {
    ++loads;
    hwndAtLoad = form_->hWnd();
    if (onLoad) {
      onLoad(*form_);
    } else {
      attachAndShow();
    }
  });
  form_->on("Form_Unload", [this] {
    ++unloads;
    // Each unload runs the shut-down, so the count of unloadform calls follows `unloads`.
    unloadform();
  });
}

TestLayerWindow::~TestLayerWindow() {
  // The form is unloaded while this object still exists, because the unload handler captures this
  // and calls unloadform.
  if (form_->loaded()) form_->unload();
}

void TestLayerWindow::attachAndShow() {
  // `attached` holds whatever mapinfo_init answers. The grid is marked ready on either answer.
  attached = mapinfo_init();
  state.gGridReady = true;
  // Shows the form modally, as the header says. Closing it depends on actions queued beforehand,
  // such as queueCloseDocked.
  form_->show(true);
}

void ServerTest::SetUp() {
  // The base runs first so that the program folder exists before anything else. The object tables
  // are reset before the server classes are registered, so each test registers them into empty
  // tables.
  ProgramFolderTest::SetUp();
  platform::os::scriptedDialogs().setDefaultAnswer(platform::os::DialogKind::MessageBox, "ok");
  platform::resetObjectTables();
  registerServerClasses();
  // The program's docked and floating sources now return this test's two windows.
  setLayerWindowSources([this]() -> Form& { return docked.form(); },
                        [this]() -> Form& { return floating.form(); });
}

void ServerTest::TearDown() {
  // The windows are unloaded before their sources are cleared and before the base tears the folder
  // down.
  if (docked.form().loaded()) docked.form().unload();
  if (floating.form().loaded()) floating.form().unload();
  setLayerWindowSources({}, {});
  ProgramFolderTest::TearDown();
}

standins::mapinfo::Session& ServerTest::startMapInfo(standins::mapinfo::SessionConfig config) {
  // strictDialogs is forced on, whatever configuration the caller passes.
  config.strictDialogs = true;
  return openSession(std::move(config));
}

standins::companion::Companion& ServerTest::companion() {
  auto c = standins::companion::find(session());
  // find returns null when the session has no companion, for example after startMapInfo with a
  // configuration that leaves it out.
  if (!c) throw std::logic_error("the companion is not loaded");
  return *c;
}

std::vector<std::string> ServerTest::programTexts(Channel channel) const {
  return session().transcript().texts(channel, OriginKind::Program);
}

std::vector<std::string> ServerTest::programCalls() const {
  std::vector<std::string> calls;
  // With std::nullopt as the channel, the filter takes entries on every channel. The switch then
  // keeps five of them, in transcript order.
  for (const auto* e : session().transcript().filter(std::nullopt, OriginKind::Program)) {
    switch (e->channel) {
      case Channel::Do:
      case Channel::Eval:
      case Channel::AppDo:
      case Channel::GlobalWrite:
      case Channel::SetCallback:
        calls.push_back(std::string(standins::mapinfo::channelName(e->channel)) + ": " + e->text);
        break;
      default:
        break;
    }
  }
  return calls;
}

void ServerTest::queueCloseDocked() {
  // This only queues the hide. It runs when the headless loop runs its actions, for example while
  // the docked window's modal show is waiting.
  platform::headlessLoop().enqueueAction("the user closes the docked window",
                                         [this] { docked.form().hide(); });
}

}  // namespace tessaly::testing
