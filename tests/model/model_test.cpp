// The property classes' shared test set-up.
#include "model_test.h"

#include "core/state.h"
#include "platform/os/dialogs.h"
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
  // The base SetUp must run first, because the session's start and temp folders come from
  // folder().
  ProgramFolderTest::SetUp();
  standins::mapinfo::SessionConfig config;
  config.startFolder = folder();
  config.tempRoot = folder();
  openSession(config);

  // Every global is set again on each test, so the shared state always points at this test's
  // session and property objects.
  state.gMapInfo = session().application();
  state.gMapInfoMode = true;
  state.gProps = props;
  state.gLayer = props;
  state.gLabelProps = labels;
  state.gMapper = mapper;
  state.gStyle = style;
  // gMapWin, gOrigWin and gCurLayer feed the 4101 and the layer 2 that appear in the expressions
  // the tests expect.
  state.gMapWin = kWindow;
  state.gOrigWin = kWindow;
  state.gGridKind = 1;
  state.gLayerCount = 3;
  state.gCurLayer = kLayer;
}

void ModelTest::TearDown() {
  // gLayerForm is cleared before the form is unloaded and reset, so the shared state never points
  // at a destroyed form; the base TearDown runs last.
  state.gLayerForm = nullptr;
  if (form_) {
    form_->unload();
    form_.reset();
  }
  ProgramFolderTest::TearDown();
}

void ModelTest::answer(const std::string& expression, const std::string& text) {
  // With Exact matching and kAlways, only this exact text is answered, and it is answered the same
  // way on every ask.
  session().injections().answer(Channel::Eval, Injections::Match::Exact, expression, text,
                                Injections::kAlways);
}

void ModelTest::failEval(const std::string& expression, const std::string& text) {
  session().injections().fail(Channel::Eval, Injections::Match::Exact, expression, kErrorCode, text,
                              Injections::kAlways);
}

void ModelTest::failDo(const std::string& statement, const std::string& text) {
  session().injections().fail(Channel::Do, Injections::Match::Exact, statement, kErrorCode, text,
                              Injections::kAlways);
}

void ModelTest::failDoStartingWith(const std::string& prefix, const std::string& text) {
  session().injections().fail(Channel::Do, Injections::Match::Prefix, prefix, kErrorCode, text,
                              Injections::kAlways);
}

std::vector<std::string> ModelTest::evals() const {
  return session().transcript().texts(Channel::Eval, OriginKind::Program);
}

std::vector<std::string> ModelTest::dos() const {
  return session().transcript().texts(Channel::Do, OriginKind::Program);
}

void ModelTest::clearTranscript() {
  session().transcript().clear();
}

std::vector<std::string> ModelTest::logTexts() const {
  // Each line loses one pair of enclosing double quotes; lines shorter than two characters, or not
  // quoted at both ends, stay as they are.
  std::vector<std::string> texts = logLines();
  for (std::string& line : texts)
    if (line.size() >= 2 && line.front() == '"' && line.back() == '"')
      line = line.substr(1, line.size() - 2);
  return texts;
}

void ModelTest::expectMessage(std::string answer) {
  platform::os::scriptedDialogs().answer(std::move(answer));
}

void ModelTest::openSamples(bool map) {
  openSampleTables(session(), folder(), map);
  // The Dim goes through run, so it is not recorded among the program's Dos.
  run("Dim tobj as object, tstr as string, tsym as symbol");
}

void ModelTest::run(const std::string& statements) {
  session().doStatements(statements);
}

std::string ModelTest::ask(const std::string& expression) {
  return session().eval(expression);
}

// One FlexGrid named LyrGrid, sized by rows and cols, is loaded, shown and set as gLayerForm;
// form_ owns the form until TearDown unloads it.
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
