// The launchers: the real one starts programs from an argument vector without a shell, hidden
// or shown, opens documents through the opener it was given, and leaves no child a zombie; the
// headless one records each request and answers its scripted token.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/files.h"
#include "platform/os/process.h"

namespace platform::os {
namespace {

namespace fs = std::filesystem;

class SpawnLauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tessaly-spawn-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Waits (at most ten seconds) until `done` holds.
  static bool eventually(const std::function<bool()>& done) {
    for (int k = 0; k < 1000; ++k) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }
  static std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A process that ended and was reaped has no /proc entry left; a zombie keeps one.
  static bool reaped(int32_t pid) { return !fs::exists("/proc/" + std::to_string(pid)); }

  // A small program that writes its argument count, its arguments a line each, the display it
  // sees and where its standard output goes into record.<its process id>.
  fs::path recorder() {
    const fs::path script = dir_ / "recorder";
    std::ofstream(script) << "#!/bin/sh\n"
                          << "out=\"" << (dir_ / "record").string() << ".$$\"\n"
                          << "so=$(readlink /proc/$$/fd/1)\n"
                          << "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done;\n"
                          << "  echo \"display=${DISPLAY:-none}\"; echo \"stdout=$so\"; } > \"$out.tmp\"\n"
                          << "mv \"$out.tmp\" \"$out\"\n";
    fs::permissions(script, fs::perms::owner_all);
    return script;
  }
  // The record the recorder with process id `pid` wrote.
  fs::path recordOf(int32_t pid) const { return dir_ / ("record." + std::to_string(pid)); }

  fs::path dir_;
};

// A started program lists its open descriptors: the program's files are not among them, the
// ones opened without close-on-exec included, hidden or shown.
TEST_F(SpawnLauncherTest, TheChildGetsNoneOfTheProgramsFiles) {
  const fs::path held = dir_ / "held.log";
  const int fd = ::open(held.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  ASSERT_GE(fd, 0);
  AppendFile log;
  ASSERT_TRUE(log.open(dir_ / "own.log"));
  const fs::path script = dir_ / "lister";
  std::ofstream(script) << "#!/bin/sh\n"
                        << "out=\"" << (dir_ / "fds").string() << ".$$\"\n"
                        << "ls -l /proc/$$/fd > \"$out.tmp\"\n"
                        << "mv \"$out.tmp\" \"$out\"\n";
  fs::permissions(script, fs::perms::owner_all);
  SpawnLauncher launcher;
  for (const bool hide : {false, true}) {
    SCOPED_TRACE(hide ? "hidden" : "shown");
    const int32_t pid = launcher.start({script.string()}, hide);
    ASSERT_NE(pid, 0);
    const fs::path listing = dir_ / ("fds." + std::to_string(pid));
    ASSERT_TRUE(eventually([&] { return fs::exists(listing); }));
    const std::string fds = read(listing);
    EXPECT_NE(fds.find(" 0 -> "), std::string::npos) << fds;
    EXPECT_EQ(fds.find("held.log"), std::string::npos) << fds;
    EXPECT_EQ(fds.find("own.log"), std::string::npos) << fds;
  }
  ::close(fd);
}

TEST_F(SpawnLauncherTest, StartsTheProgramWithEachArgumentAsItCameAndReapsIt) {
  setenv("DISPLAY", ":42", 1);
  const fs::path program = recorder();
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool hide;
    const char* display;
  } cases[] = {
      {"blanks, a semicolon and a command substitution", {"a b;c", "$(touch pwned)", "`id`"},
       false, ":42"},
      {"quotes and a line break", {"say \"hi\"", "two\nlines"}, false, ":42"},
      {"hidden: no display", {"x"}, true, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> argv = {program.string()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    SpawnLauncher launcher;
    const int32_t pid = launcher.start(argv, c.hide);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(eventually([&] { return fs::exists(recordOf(pid)); }));
    std::string expected = std::to_string(c.args.size()) + "\n";
    for (const std::string& a : c.args) expected += a + "\n";
    expected += "display=" + std::string(c.display) + "\n";
    const std::string record = read(recordOf(pid));
    EXPECT_EQ(record.substr(0, expected.size()), expected);
    EXPECT_EQ(record.substr(expected.size()) == "stdout=/dev/null\n", c.hide) << record;
    EXPECT_TRUE(eventually([&] { return reaped(pid); })) << "left a zombie";
  }
  EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
  EXPECT_FALSE(fs::exists(dir_ / "pwned"));
  unsetenv("DISPLAY");
}

TEST_F(SpawnLauncherTest, AProgramThatCannotStartAnswersZero) {
  SpawnLauncher launcher;
  for (const std::vector<std::string>& argv :
       {std::vector<std::string>{}, {""}, {(dir_ / "no such program").string()},
        {"tessaly-no-such-program-on-path", "x"}}) {
    SCOPED_TRACE(argv.empty() ? "(empty)" : argv[0]);
    EXPECT_EQ(launcher.start(argv, false), 0);
  }
}

// The opener gets the document as its one argument; five opens start five openers, each reaped.
TEST_F(SpawnLauncherTest, OpensADocumentThroughTheOpenerAsOneArgument) {
  const fs::path folder = dir_ / "with blanks \"quoted\"; $(touch pwned)\nand a line";
  fs::create_directories(folder);
  const fs::path document = folder / "tessalypb.pdf";
  std::ofstream(document) << "%PDF-1.4\n";
  SpawnLauncher launcher(recorder().string());
  std::vector<int32_t> pids;
  for (int k = 0; k < 5; ++k) pids.push_back(launcher.open(document));
  for (int32_t pid : pids) {
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(eventually([&] { return fs::exists(recordOf(pid)); }));
    EXPECT_TRUE(read(recordOf(pid)).starts_with("1\n" + document.string() + "\ndisplay="));
    EXPECT_TRUE(eventually([&] { return reaped(pid); })) << "left a zombie";
  }
  EXPECT_FALSE(fs::exists(dir_ / "pwned"));
  EXPECT_EQ(SpawnLauncher((dir_ / "no opener").string()).open(document), 0);
}

TEST(ScriptedLauncherTest, RecordsEachRequestAndAnswersTheScriptedToken) {
  ScriptedLauncher launcher;
  EXPECT_EQ(launcher.start({"viewer", "a b"}, true), 1);
  launcher.setResult(0);
  EXPECT_EQ(launcher.open("/opt/x y/tessalypb.pdf"), 0);
  const auto first = launcher.take();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].argv, (std::vector<std::string>{"viewer", "a b"}));
  EXPECT_TRUE(first[0].hide);
  EXPECT_TRUE(first[0].document.empty());
  EXPECT_TRUE(first[1].argv.empty());
  EXPECT_EQ(first[1].document, "/opt/x y/tessalypb.pdf");
  // take gives only what came since the last take.
  launcher.start({"second"}, false);
  const auto second = launcher.take();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].argv, (std::vector<std::string>{"second"}));
  EXPECT_TRUE(launcher.take().empty());
  EXPECT_EQ(launcher.launches().size(), 3u);
}

}  // namespace
}  // namespace platform::os
