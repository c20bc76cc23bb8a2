// A test's own program folder: a fresh temporary folder made the program's path (its
// preferences, log and working tables go there), the build, the headless loop, the user's input,
// the scripted dialogs and the shared state reset for the test, and a simulated MapInfo opened
// on that folder when the test asks. The tear-down puts everything back and removes the folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "standins/mapinfo/session.h"

namespace tessaly::testing {

class ProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // Fixtures first let go of their own windows (their unload reaches the shared state), then
  // call this: the shared state is reset before the session ends, the session ends before the
  // object tables are emptied, and the folder goes last.
  void TearDown() override;

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path prefsPath() const { return folder_ / "Orvane.prf"; }
  std::filesystem::path logPath() const { return folder_ / "Orvane.log"; }
  std::string readBytes(const std::filesystem::path& path) const;
  void writeBytes(const std::filesystem::path& path, std::string_view bytes) const;
  // The log's lines without their CR LF; a last line without one is marked "<no CR LF>".
  std::vector<std::string> logLines() const;
  // The prompts of the message boxes shown so far.
  std::vector<std::string> messages() const;

  // Starts the simulated MapInfo with this folder as its program folder; one started before is
  // ended after the new one has started.
  standins::mapinfo::Session& openSession(standins::mapinfo::SessionConfig config = {});
  standins::mapinfo::Session& session() const;

 private:
  std::filesystem::path folder_;
  std::filesystem::path savedPath_;
  std::unique_ptr<standins::mapinfo::Session> session_;
};

}  // namespace tessaly::testing
