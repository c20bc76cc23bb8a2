// The property classes' tests run against the simulated MapInfo: a fresh session per test whose
// transcript shows every Eval and Do the members send, answers injected where a test sets
// MapInfo's answer, the test's own program folder (for the log), scripted message boxes, and the
// shared state with one instance of each property class in place.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/mapper.h"
#include "model/mi_props.h"
#include "model/mi_props_label.h"
#include "model/mi_props_style.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "standins/mapinfo/session.h"
#include "support/program_folder.h"

namespace tessaly::testing {

class ModelTest : public ProgramFolderTest {
 protected:
  // A sample map window and layer: window 4101, layer 2 of 3.
  static constexpr int32_t kWindow = 4101;
  static constexpr int32_t kLayer = 2;

  void SetUp() override;
  void TearDown() override;

  // MapInfo answers the exact expression with text, every time it is asked.
  void answer(const std::string& expression, const std::string& text);
  // MapInfo refuses the exact expression (Eval) or statement (Do) with this text, every time.
  void failEval(const std::string& expression, const std::string& text);
  void failDo(const std::string& statement, const std::string& text);
  // MapInfo refuses any statement starting with prefix.
  void failDoStartingWith(const std::string& prefix, const std::string& text);

  // What the program sent, in order.
  std::vector<std::string> evals() const;
  std::vector<std::string> dos() const;
  // Forgets what was sent so far.
  void clearTranscript();

  // The log's lines, each without its quotes and CR LF.
  std::vector<std::string> logTexts() const;
  // The next message box is answered with text ("ok", "yes", "no").
  void expectMessage(std::string answer = "ok");

  // Copies of the sample tables States, Roads and Cities in the test's folder, opened; with
  // map, also a map window 4101 of the three: layer 1 States (regions), 2 Roads (lines),
  // 3 Cities (points). The working variables tobj, tstr and tsym are declared, as the
  // program's working-table set-up does.
  void openSamples(bool map);
  // Statements and expressions of the test itself, not recorded as the program's.
  void run(const std::string& statements);
  std::string ask(const std::string& expression);

  // A layer window whose LyrGrid has rows x cols cells, made the window in use.
  platform::controls::FlexGrid& loadGrid(int32_t rows, int32_t cols);

  std::shared_ptr<MIProps> props = std::make_shared<MIProps>();
  std::shared_ptr<MIPropsLabelProps> labels = std::make_shared<MIPropsLabelProps>();
  std::shared_ptr<Mapper> mapper = std::make_shared<Mapper>();
  std::shared_ptr<MIPropsStyle> style = std::make_shared<MIPropsStyle>();

 private:
  std::unique_ptr<platform::controls::Form> form_;
};

}  // namespace tessaly::testing
