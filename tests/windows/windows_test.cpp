// The docked-window tests' shared set-up.
#include "windows_test.h"

#include <stdexcept>

#include "core/state.h"
#include "platform/automation/factory.h"
#include "platform/controls/form.h"
#include "platform/os/dialogs.h"
#include "server/registration.h"
#include "support/sample_map.h"
#include "windows/services.h"

namespace tessaly::testing {

using standins::mapinfo::Channel;
using standins::mapinfo::OriginKind;

void DockedWindowTest::SetUp() {
  ProgramFolderTest::SetUp();
  // Any message box no test scripted an answer for gets "ok".
  platform::os::scriptedDialogs().setDefaultAnswer(platform::os::DialogKind::MessageBox, "ok");
  // The object tables are emptied before the server classes are registered, so each test registers
  // into fresh tables.
  platform::resetObjectTables();
  registerServerClasses();
  setLayerWindowSources({}, {});
}

void DockedWindowTest::TearDown() {
  // The docked layer window is unloaded only if a test loaded it, and before the base tear-down
  // runs.
  if (ztLayerDocked().loaded()) ztLayerDocked().unload();
  ProgramFolderTest::TearDown();
}

void DockedWindowTest::startMapInfo(bool withMap, standins::companion::Options options) {
  auto config = standins::companion::defaultConfig(options);
  config.startFolder = folder();
  // Both the start folder and the temporary root are the test's own folder.
  config.tempRoot = folder();
  openSession(std::move(config));
  if (!withMap) return;
  openSampleTables(session(), folder());
  // Opening the sample tables leaves statements in the transcript; clearing it means later
  // transcript queries, such as programDos, see only what the test itself caused.
  session().transcript().clear();
}

standins::companion::Companion& DockedWindowTest::companion() {
  auto c = standins::companion::find(session());
  // Throws when the session has no companion, rather than handing back a null reference.
  if (!c) throw std::logic_error("the companion is not loaded");
  return *c;
}

std::vector<std::string> DockedWindowTest::programDos() const {
  return session().transcript().texts(Channel::Do, OriginKind::Program);
}

void DockedWindowTest::expectMapInfoAsFound() const {
  EXPECT_TRUE(session().eventProcessing());
  EXPECT_TRUE(session().progressBars());
  EXPECT_TRUE(session().statusBarShown());
  EXPECT_EQ(session().applicationWindow(), 0);
  EXPECT_EQ(session().findPad("Callback"), nullptr);
  EXPECT_EQ(session().callback(), nullptr);
  EXPECT_EQ(state.gMapInfo, nullptr);
  EXPECT_EQ(state.gCallback, nullptr);
}

}  // namespace tessaly::testing
