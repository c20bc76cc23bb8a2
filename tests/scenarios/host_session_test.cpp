// Starting a host session on tables named on the command line: a file name goes into MapInfo's
// statements as a string literal whatever characters it holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "session/host_session.h"
#include "session/script.h"
#include "session/script_runner.h"
#include "standins/mapinfo/session.h"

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

// A script session keeps of MapInfo's transcript only what `print transcript` can still show:
// nothing printed already, and of a long run without a print the last entries, the print
// saying how many went before it.
TEST_F(HostSessionFiles, ScriptSessionKeepsTheTranscriptBounded) {
  SessionOptions options;
  options.programFolder = folder_ / "program";
  options.tempRoot = folder_;
  options.files.push_back(sampleWorkspace());
  HostSession session(options);
  constexpr size_t kKept = 5;
  std::string text = "print transcript\n";
  for (int k = 0; k < 3; ++k) text += "print eval \"1 + " + std::to_string(k) + "\"\n";
  text += "print transcript Eval\n";  // before the cut: all three
  for (int k = 0; k < 12; ++k) text += "print eval \"2 + " + std::to_string(k) + "\"\n";
  text += "print transcript\n";  // after it: the last ones, and how many went
  for (int k = 0; k < 40; ++k) text += "print eval \"3 + " + std::to_string(k) + "\"\n";
  text += "start\npress OK\n";
  std::ostringstream out;
  ScriptRunner runner(session, parseScript(text, "bound.tvs"), out, nullptr, kKept);
  const std::vector<std::string> failures = runner.run();
  EXPECT_TRUE(failures.empty()) << failures.front();
  // Forty calls without a print keep no more than twice the bound.
  EXPECT_LE(session.mapInfo().transcript().size(), 2 * kKept + 1);

  std::vector<std::string> headings;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("# bound.tvs")) headings.push_back(line);
  ASSERT_EQ(headings.size(), 3u) << out.str();
  EXPECT_EQ(headings[0], "# bound.tvs:1: print transcript, 0 entries");
  EXPECT_EQ(headings[1], "# bound.tvs:5: print transcript Eval, 3 entries");
  // 12 entries since: between 5 and 10 kept, the rest dropped.
  const std::string& cut = headings[2];
  const size_t comma = cut.find(", "), open = cut.find(" (");
  ASSERT_NE(open, std::string::npos) << cut;
  const int shown = std::stoi(cut.substr(comma + 2));
  const int dropped = std::stoi(cut.substr(open + 2));
  EXPECT_EQ(shown + dropped, 12) << cut;
  EXPECT_GE(shown, static_cast<int>(kKept)) << cut;
  EXPECT_NE(cut.find(" earlier entries dropped: a script session keeps the last 5)"),
            std::string::npos)
      << cut;
  // The entries printed after the cut are the last calls.
  EXPECT_NE(out.str().find("test Eval \"2 + 11\" -> 13"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace tessaly::apps
