// Shared set-up of the docked-window tests: a fresh program folder and shared state, the
// server's classes registered, and a simulated MapInfo with the companion whose front window
// is the sample map (States, Roads, Cities). The program's own docked window is used.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "standins/companion/companion.h"
#include "standins/mapinfo/session.h"

namespace tessaly::testing {

class DockedWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts MapInfo with the companion; `withMap` opens the sample tables and maps them.
  // `options` choose the build the companion starts.
  void startMapInfo(bool withMap = true, standins::companion::Options options = {});
  standins::mapinfo::Session& session() const { return *session_; }
  // After the program ended: MapInfo's events, progress bars and status bar on, its dialogs
  // owned by its own frame, the pad and the callback gone, and the program holding nothing.
  void expectMapInfoAsFound() const;
  standins::companion::Companion& companion();
  // The program's statements to MapInfo (Do), in order.
  std::vector<std::string> programDos() const;
  std::vector<std::string> logLines() const;
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path savedPath_;
  std::unique_ptr<standins::mapinfo::Session> session_;
};

}  // namespace tessaly::testing
