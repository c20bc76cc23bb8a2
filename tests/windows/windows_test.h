// Shared set-up of the docked-window tests: the test's own program folder and fresh shared
// state, the server's classes registered, and a simulated MapInfo with the companion whose front
// window is the sample map (States, Roads, Cities). The program's own docked window is used.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "standins/companion/companion.h"
#include "standins/mapinfo/session.h"
#include "support/program_folder.h"

namespace tessaly::testing {

class DockedWindowTest : public ProgramFolderTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts MapInfo with the companion; `withMap` opens the sample tables and maps them.
  // `options` choose the build the companion starts.
  void startMapInfo(bool withMap = true, standins::companion::Options options = {});
  // After the program ended: MapInfo's events, progress bars and status bar on, its dialogs
  // owned by its own frame, the pad and the callback gone, and the program holding nothing.
  void expectMapInfoAsFound() const;
  standins::companion::Companion& companion();
  // The program's statements to MapInfo (Do), in order.
  std::vector<std::string> programDos() const;
};

}  // namespace tessaly::testing
