// Starting a host session on tables named on the command line: a file name goes into MapInfo's
// statements as a string literal whatever characters it holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "session/host_session.h"

namespace tessaly::apps {
namespace {

namespace fs = std::filesystem;

class HostSessionFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("host-session-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "program");
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A copy of the sample Rivers table under another name.
  fs::path copyRivers(const std::string& stem) {
    const fs::path from = sampleWorkspace().parent_path();
    for (const char* ext : {".tab", ".dat", ".id", ".map"})
      fs::copy_file(from / ("Rivers" + std::string(ext)), folder_ / (stem + ext));
    return folder_ / (stem + ".tab");
  }

  fs::path folder_;
};

TEST_F(HostSessionFiles, FileNamesWithQuotesAndLineBreaksOpen) {
  const std::vector<std::string> stems = {"quote\"d", "new\nline", "cr\r\nlf"};
  SessionOptions options;
  options.programFolder = folder_ / "program";
  options.tempRoot = folder_;
  for (const std::string& stem : stems) options.files.push_back(copyRivers(stem));

  HostSession session(options);
  auto& mapInfo = session.mapInfo();
  ASSERT_EQ(mapInfo.eval("NumTables()"), std::to_string(stems.size()));
  for (size_t k = 0; k < stems.size(); ++k) {
    SCOPED_TRACE(stems[k]);
    EXPECT_EQ(mapInfo.eval("TableInfo(" + std::to_string(k + 1) + ", 19)"),
              options.files[k].string());
  }
}

}  // namespace
}  // namespace tessaly::apps
