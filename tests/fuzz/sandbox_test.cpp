// The fuzz targets' copies of sample files: put back after any change an input can make to
// them, and not copied again after an input that only read them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "sandbox.h"

namespace {

namespace fs = std::filesystem;
using tessaly::fuzz::CopiedFiles;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string, so a missing
// copy fails the comparisons below instead of throwing.
std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A table file and a folder holding another, copied into the process's folder.
class CopiedFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own source folder, named after the test, inside the process's folder, so
    // the sources never clash and are removed at exit.
    source_ = tessaly::fuzz::processFolder() / "sources" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(source_ / "sub");
    std::ofstream(source_ / "a.tab") << "alpha";
    std::ofstream(source_ / "sub" / "b.dat") << "beta";
  }
  CopiedFiles copies(const std::string& name) const {
    // The file lands at the top of the copies, and the folder is copied whole as "sub" with its
    // file inside.
    return CopiedFiles(name, {source_ / "a.tab", source_ / "sub"});
  }
  // The copies hold the source's files, and no other.
  static void expectAsCopied(const fs::path& folder) {
    EXPECT_EQ(contents(folder / "a.tab"), "alpha");
    EXPECT_EQ(contents(folder / "sub" / "b.dat"), "beta");
    size_t files = 0;
    // Two files and no more: a renamed, added or leftover file (such as "A.TAB" or "c.tab") would
    // raise the count.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) files += !entry.is_directory();
    EXPECT_EQ(files, 2u);
  }

  fs::path source_;
};

TEST_F(CopiedFilesTest, ReadsAloneCopyNothing) {
  CopiedFiles files = copies("reads");
  EXPECT_EQ(contents(files.folder() / "a.tab"), "alpha");
  EXPECT_EQ(contents(files.folder() / "sub" / "b.dat"), "beta");
  // Walking the tree and opening the folder are reads and opens, which the watch does not hear and
  // which change no size or time.
  for (const auto& entry : fs::recursive_directory_iterator(files.folder())) (void)entry.is_directory();
  const int fd = ::open(files.folder().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_FALSE(files.restore());
  expectAsCopied(files.folder());
}

TEST_F(CopiedFilesTest, EachChangePutsTheCopiesBack) {
  struct Change {
    const char* what;
    std::function<void(const fs::path&)> make;
  };
  const Change changes[] = {
      {"bytes rewritten in place, the size kept",
       [](const fs::path& f) {
         // Overwrites the same five bytes, so the size stays at 5 and only the write itself or its
         // time shows the change.
         const int fd = ::open((f / "a.tab").c_str(), O_WRONLY);
         ASSERT_EQ(::write(fd, "ALPHA", 5), 5);
         ::close(fd);
       }},
      {"a file cut short", [](const fs::path& f) { fs::resize_file(f / "a.tab", 2); }},
      {"a file in the folder below replaced",
       [](const fs::path& f) { std::ofstream(f / "sub" / "b.dat") << "gamma"; }},
      {"a file added", [](const fs::path& f) { std::ofstream(f / "c.tab") << "c"; }},
      {"a file added in the folder below",
       [](const fs::path& f) { std::ofstream(f / "sub" / "c.id"); }},
      {"a file removed", [](const fs::path& f) { fs::remove(f / "sub" / "b.dat"); }},
      {"a file renamed", [](const fs::path& f) { fs::rename(f / "a.tab", f / "A.TAB"); }},
      {"a file's mode changed",
       [](const fs::path& f) { fs::permissions(f / "a.tab", fs::perms::owner_read); }},
      {"a file's time changed",
       [](const fs::path& f) {
         // Moves the time back a day, with bytes and size unchanged.
         fs::last_write_time(f / "a.tab",
                             fs::last_write_time(f / "a.tab") - std::chrono::hours(24));
       }},
      {"a folder added", [](const fs::path& f) { fs::create_directory(f / "more"); }},
      {"the folder below removed", [](const fs::path& f) { fs::remove_all(f / "sub"); }},
      {"the whole folder removed", [](const fs::path& f) { fs::remove_all(f); }},
  };
  // The restore after each change recopies the folder, so the next change is checked against a
  // freshly made copy and a freshly set watch.
  CopiedFiles files = copies("changes");
  // One after another on the same copies: each copy made anew is watched in turn.
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.make(files.folder());
    EXPECT_TRUE(files.restore());
    expectAsCopied(files.folder());
    // The copy's own writes come before its watch is set, so a second restore finds nothing and
    // copies nothing.
    EXPECT_FALSE(files.restore());
  }
}

}  // namespace
