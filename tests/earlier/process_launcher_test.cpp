// RunProcess: a Windows command line split by its own quoting rules into the argument vector
// the launcher starts, the hide flag passed on, the command line given back as it came; a line
// that names no program starts nothing. Then the same through the real launcher, on a program
// that touches the file its one argument names.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "earlier/process_launcher.h"
#include "platform/os/process.h"

namespace tessaly {
namespace {

namespace fs = std::filesystem;
using platform::os::scriptedLauncher;

TEST(RunProcess, SplitsTheCommandLineByItsQuotingRulesAndStartsNoShell) {
  struct Case {
    const char* cmdline;
    int16_t hide;
    std::vector<std::string> argv;  // empty: nothing is started
  } cases[] = {
      {R"("C:\Program Files\viewer.exe" "C:\My Docs\brief.pdf")", 0,
       {R"(C:\Program Files\viewer.exe)", R"(C:\My Docs\brief.pdf)"}},
      {"viewer a;b $(rm -rf x) `id` | more", 1,
       {"viewer", "a;b", "$(rm", "-rf", "x)", "`id`", "|", "more"}},
      {"  viewer\t  spaced   out  ", -1, {"viewer", "spaced", "out"}},
      {R"(viewer "say ""hi""" a\"b c\\"d e" f\\\"g h\x)", 0,
       {"viewer", R"(say "hi")", R"(a"b)", R"(c\d e)", R"(f\"g)", R"(h\x)"}},
      {R"(viewer "" "unclosed tail)", 0, {"viewer", "", "unclosed tail"}},
      // The program's name takes no escapes and ends at its closing quote.
      {R"("C:\dir\"rest of line)", 0, {R"(C:\dir\)", "rest", "of", "line"}},
      {"", 0, {}},
      {"   \t ", 1, {}},
      {R"("" viewer)", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cmdline);
    scriptedLauncher().reset();
    std::string cmdline = c.cmdline;
    int16_t hide = c.hide;
    const int32_t token = RunProcess(cmdline, hide);
    EXPECT_EQ(cmdline, c.cmdline);
    const auto& launches = scriptedLauncher().launches();
    if (c.argv.empty()) {
      EXPECT_EQ(token, 0);
      EXPECT_TRUE(launches.empty());
      continue;
    }
    EXPECT_NE(token, 0);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].argv, c.argv);
    EXPECT_EQ(launches[0].hide, c.hide != 0);
  }
  scriptedLauncher().reset();
}

TEST(RunProcess, ThroughTheRealLauncherAPathWithBlanksIsOneArgumentAndAMissingProgramIsZero) {
  std::string pattern = (fs::temp_directory_path() / "tessaly-run-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  platform::os::SpawnLauncher launcher;
  platform::os::setProcessLauncher(&launcher);

  const fs::path made = dir / "a b;c $(touch pwned)";
  std::string cmdline = "/usr/bin/touch \"" + made.string() + "\"";
  int16_t hide = 1;
  EXPECT_GT(RunProcess(cmdline, hide), 0);
  bool there = false;
  for (int k = 0; k < 1000 && !there; ++k) {
    there = fs::exists(made);
    if (!there) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(there);
  // The touched file is the only one: no word of the path ran as a command.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

  std::string missing = "\"" + (dir / "no such program").string() + "\" x";
  hide = 0;
  EXPECT_EQ(RunProcess(missing, hide), 0);

  platform::os::setProcessLauncher(nullptr);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tessaly
