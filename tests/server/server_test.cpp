// The entry and callback tests' shared set-up.
#include "server_test.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>

#include "host/attach.h"
#include "host/shutdown.h"
#include "core/state.h"
#include "platform/app.h"
#include "platform/automation/factory.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/headless_loop.h"
#include "platform/controls/input.h"
#include "platform/controls/treeview.h"
#include "platform/os/dialogs.h"
#include "platform/os/window_manager.h"
#include "server/registration.h"
#include "windows/services.h"

namespace tessaly::testing {

using namespace platform::controls;
using standins::mapinfo::Channel;
using standins::mapinfo::OriginKind;

TestLayerWindow::TestLayerWindow(std::string name) {
  FormDesign d;
  d.name = std::move(name);
  d.controls.push_back({Kind::TreeView, "TV1", -1, "", 0, 0, 2000, 3000});
  d.controls.push_back(ControlDesign{Kind::FlexGrid, "LyrGrid", -1, "", 2100, 0, 6000, 3000}
                           .with("Rows", platform::Variant(int32_t{6}))
                           .with("Cols", platform::Variant(int32_t{5})));
  form_ = std::make_unique<Form>(d);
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
    unloadform();
  });
}

TestLayerWindow::~TestLayerWindow() {
  if (form_->loaded()) form_->unload();
}

void TestLayerWindow::attachAndShow() {
  attached = mapinfo_init();
  state.gGridReady = true;
  form_->show(true);
}

void ServerTest::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tessaly-server-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  folder_ = pattern;
  savedPath_ = platform::App::path();
  platform::App::setPath(folder_);
  platform::App::setBuild(platform::Build::Tessaly);
  platform::headlessLoop().reset();
  input::reset();
  platform::os::scriptedDialogs().reset();
  platform::os::scriptedDialogs().setDefaultAnswer(platform::os::DialogKind::MessageBox, "ok");
  platform::resetObjectTables();
  resetState();
  registerServerClasses();
  setLayerWindowSources([this]() -> Form& { return docked.form(); },
                        [this]() -> Form& { return floating.form(); });
}

void ServerTest::TearDown() {
  if (docked.form().loaded()) docked.form().unload();
  if (floating.form().loaded()) floating.form().unload();
  setLayerWindowSources({}, {});
  resetState();
  session_.reset();
  platform::resetObjectTables();
  platform::os::scriptedDialogs().reset();
  input::reset();
  platform::headlessLoop().reset();
  platform::os::windowManager().reset();
  platform::App::setBuild(platform::Build::Tessaly);
  platform::App::setPath(savedPath_);
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

standins::mapinfo::Session& ServerTest::startMapInfo(standins::mapinfo::SessionConfig config) {
  config.programFolder = folder_;
  config.strictDialogs = true;
  session_ = std::make_unique<standins::mapinfo::Session>(std::move(config));
  return *session_;
}

standins::companion::Companion& ServerTest::companion() {
  auto c = standins::companion::find(*session_);
  if (!c) throw std::logic_error("the companion is not loaded");
  return *c;
}

std::vector<std::string> ServerTest::programTexts(Channel channel) const {
  return session_->transcript().texts(channel, OriginKind::Program);
}

std::vector<std::string> ServerTest::programCalls() const {
  std::vector<std::string> calls;
  for (const auto* e : session_->transcript().filter(std::nullopt, OriginKind::Program)) {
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

std::vector<std::string> ServerTest::logLines() const {
  std::ifstream in(folder_ / "Orvane.log", std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t end; (end = text.find("\r\n", from)) != std::string::npos; from = end + 2)
    lines.push_back(text.substr(from, end - from));
  if (from < text.size()) lines.push_back(text.substr(from));
  return lines;
}

std::vector<std::string> ServerTest::messages() const {
  std::vector<std::string> shown;
  for (const auto& r : platform::os::scriptedDialogs().requests())
    if (r.kind == platform::os::DialogKind::MessageBox) shown.push_back(r.prompt);
  return shown;
}

void ServerTest::queueCloseDocked() {
  platform::headlessLoop().enqueueAction("the user closes the docked window",
                                         [this] { docked.form().hide(); });
}

}  // namespace tessaly::testing
