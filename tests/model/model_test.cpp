// The property classes' shared test set-up.
#include "model_test.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>

#include "core/state.h"
#include "platform/app.h"
#include "platform/automation/factory.h"
#include "platform/controls/headless_loop.h"
#include "platform/controls/input.h"
#include "platform/os/dialogs.h"
#include "platform/os/window_manager.h"
#include "standins/mapinfo/application.h"
#include "support/sample_map.h"

namespace tessaly::testing {

using standins::mapinfo::Channel;
using standins::mapinfo::Injections;
using standins::mapinfo::OriginKind;

namespace {
constexpr int32_t kErrorCode = 1234;  // the code of injected refusals
}

void ModelTest::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tessaly-model-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  folder_ = pattern;
  savedPath_ = platform::App::path();
  platform::App::setPath(folder_);
  platform::App::setBuild(platform::Build::Tessaly);
  platform::headlessLoop().reset();
  platform::controls::input::reset();
  platform::os::scriptedDialogs().reset();
  resetState();

  standins::mapinfo::SessionConfig config;
  config.programFolder = folder_;
  config.startFolder = folder_;
  config.tempRoot = folder_;
  session_ = std::make_unique<standins::mapinfo::Session>(config);

  state.gMapInfo = session_->application();
  state.gMapInfoMode = true;
  state.gProps = props;
  state.gLayer = props;
  state.gLabelProps = labels;
  state.gMapper = mapper;
  state.gStyle = style;
  state.gMapWin = kWindow;
  state.gOrigWin = kWindow;
  state.gGridKind = 1;
  state.gLayerCount = 3;
  state.gCurLayer = kLayer;
}

void ModelTest::TearDown() {
  state.gLayerForm = nullptr;
  if (form_) {
    form_->unload();
    form_.reset();
  }
  resetState();
  session_.reset();
  platform::resetObjectTables();
  platform::os::scriptedDialogs().reset();
  platform::controls::input::reset();
  platform::headlessLoop().reset();
  platform::os::windowManager().reset();
  platform::App::setBuild(platform::Build::Tessaly);
  platform::App::setPath(savedPath_);
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

void ModelTest::answer(const std::string& expression, const std::string& text) {
  session_->injections().answer(Channel::Eval, Injections::Match::Exact, expression, text,
                                Injections::kAlways);
}

void ModelTest::failEval(const std::string& expression, const std::string& text) {
  session_->injections().fail(Channel::Eval, Injections::Match::Exact, expression, kErrorCode, text,
                              Injections::kAlways);
}

void ModelTest::failDo(const std::string& statement, const std::string& text) {
  session_->injections().fail(Channel::Do, Injections::Match::Exact, statement, kErrorCode, text,
                              Injections::kAlways);
}

void ModelTest::failDoStartingWith(const std::string& prefix, const std::string& text) {
  session_->injections().fail(Channel::Do, Injections::Match::Prefix, prefix, kErrorCode, text,
                              Injections::kAlways);
}

std::vector<std::string> ModelTest::evals() const {
  return session_->transcript().texts(Channel::Eval, OriginKind::Program);
}

std::vector<std::string> ModelTest::dos() const {
  return session_->transcript().texts(Channel::Do, OriginKind::Program);
}

void ModelTest::clearTranscript() {
  session_->transcript().clear();
}

std::vector<std::string> ModelTest::logLines() const {
  std::ifstream in(folder_ / "Orvane.log", std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t end; (end = text.find("\r\n", from)) != std::string::npos; from = end + 2) {
    std::string line = text.substr(from, end - from);
    if (line.size() >= 2 && line.front() == '"' && line.back() == '"')
      line = line.substr(1, line.size() - 2);
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> ModelTest::messages() const {
  std::vector<std::string> prompts;
  for (const platform::os::DialogRecord& r : platform::os::scriptedDialogs().requests())
    if (r.kind == platform::os::DialogKind::MessageBox) prompts.push_back(r.prompt);
  return prompts;
}

void ModelTest::expectMessage(std::string answer) {
  platform::os::scriptedDialogs().answer(std::move(answer));
}

void ModelTest::openSamples(bool map) {
  openSampleTables(*session_, folder_, map);
  run("Dim tobj as object, tstr as string, tsym as symbol");
}

void ModelTest::run(const std::string& statements) {
  session_->doStatements(statements);
}

std::string ModelTest::ask(const std::string& expression) {
  return session_->eval(expression);
}

platform::controls::FlexGrid& ModelTest::loadGrid(int32_t rows, int32_t cols) {
  using namespace platform::controls;
  FormDesign d;
  d.name = "ztLayerTest";
  d.controls.push_back(ControlDesign{Kind::FlexGrid, "LyrGrid", -1, "", 0, 0, 6000, 3000}
                           .with("Rows", platform::Variant(rows))
                           .with("Cols", platform::Variant(cols)));
  form_ = std::make_unique<Form>(d);
  form_->load();
  form_->show();
  state.gLayerForm = form_.get();
  return form_->control<FlexGrid>("LyrGrid");
}

}  // namespace tessaly::testing
