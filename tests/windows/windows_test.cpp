// The docked-window tests' shared set-up.
#include "windows_test.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>

#include "core/state.h"
#include "platform/app.h"
#include "platform/automation/factory.h"
#include "platform/controls/form.h"
#include "platform/controls/headless_loop.h"
#include "platform/controls/input.h"
#include "platform/os/dialogs.h"
#include "platform/os/window_manager.h"
#include "server/registration.h"
#include "support/sample_map.h"
#include "windows/services.h"

namespace tessaly::testing {

namespace fs = std::filesystem;
using standins::mapinfo::Channel;
using standins::mapinfo::OriginKind;

void DockedWindowTest::SetUp() {
  std::string pattern = (fs::temp_directory_path() / "tessaly-docked-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  folder_ = pattern;
  savedPath_ = platform::App::path();
  platform::App::setPath(folder_);
  platform::App::setBuild(platform::Build::Tessaly);
  platform::headlessLoop().reset();
  platform::controls::input::reset();
  platform::os::scriptedDialogs().reset();
  platform::os::scriptedDialogs().setDefaultAnswer(platform::os::DialogKind::MessageBox, "ok");
  platform::resetObjectTables();
  resetState();
  registerServerClasses();
  setLayerWindowSources({}, {});
}

void DockedWindowTest::TearDown() {
  if (ztLayerDocked().loaded()) ztLayerDocked().unload();
  resetState();
  session_.reset();
  platform::resetObjectTables();
  platform::os::scriptedDialogs().reset();
  platform::controls::input::reset();
  platform::headlessLoop().reset();
  platform::os::windowManager().reset();
  platform::App::setPath(savedPath_);
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

void DockedWindowTest::startMapInfo(bool withMap, standins::companion::Options options) {
  auto config = standins::companion::defaultConfig(options);
  config.programFolder = folder_;
  config.startFolder = folder_;
  config.tempRoot = folder_;
  session_ = std::make_unique<standins::mapinfo::Session>(std::move(config));
  if (!withMap) return;
  openSampleTables(*session_, folder_);
  session_->transcript().clear();
}

standins::companion::Companion& DockedWindowTest::companion() {
  auto c = standins::companion::find(*session_);
  if (!c) throw std::logic_error("the companion is not loaded");
  return *c;
}

std::vector<std::string> DockedWindowTest::programDos() const {
  return session_->transcript().texts(Channel::Do, OriginKind::Program);
}

std::vector<std::string> DockedWindowTest::logLines() const {
  std::ifstream in(folder_ / "Orvane.log", std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t end; (end = text.find("\r\n", from)) != std::string::npos; from = end + 2)
    lines.push_back(text.substr(from, end - from));
  if (from < text.size()) lines.push_back(text.substr(from));
  return lines;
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
