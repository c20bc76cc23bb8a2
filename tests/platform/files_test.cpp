// Files and folders: listings as FindFirstFile gives them, text files with CR LF, temporary
// names, the read-only attribute, the current folder, and paths with either separator and
// names in any case.
#include "platform/os/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/automation/error.h"

namespace platform::os {
namespace {

namespace fs = std::filesystem;

class FilesTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tessaly-files-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    setTempFolder({});
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(dir, ec))
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
  }

  void touch(const fs::path& rel, const std::string& content = "x") {
    fs::create_directories((dir / rel).parent_path());
    std::ofstream(dir / rel, std::ios::binary) << content;
  }
  std::string bytesOf(const fs::path& rel) {
    std::ifstream in(dir / rel, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The program writes "\" between folders.
  std::string backslashed(const fs::path& p) {
    std::string s = p.string();
    for (char& c : s)
      if (c == '/') c = '\\';
    return s;
  }
  static int32_t errorOf(const std::function<void()>& call) {
    try {
      call();
    } catch (const Error& e) {
      return e.number();
    }
    return 0;
  }

  fs::path dir;
};

TEST_F(FilesTest, ListingHasDotEntriesThenNamesInOrderWithFolderAttributes) {
  touch("b.txt");
  touch("A.tab");
  touch("c.wor");
  fs::create_directory(dir / "sub");
  setReadOnly((dir / "c.wor").string(), true);
  const std::vector<FindEntry> expected{{".", kAttrDirectory},    {"..", kAttrDirectory},
                                        {"A.tab", kAttrNormal},   {"b.txt", kAttrNormal},
                                        {"c.wor", kAttrReadOnly}, {"sub", kAttrDirectory}};
  EXPECT_EQ(findFiles(backslashed(dir) + "\\*.*"), expected);
  EXPECT_EQ(findFiles((dir / "*.*").string()), expected);
}

// A link is marked as one beside its target's attributes, so that a scan can leave links to
// folders alone; a link that leads nowhere is a link and nothing else.
TEST_F(FilesTest, ListingMarksLinks) {
  touch("target.wor");
  fs::create_directory(dir / "sub");
  fs::create_directory_symlink(dir, dir / "sub" / "up");
  fs::create_symlink(dir / "target.wor", dir / "sub" / "file.wor");
  fs::create_symlink(dir / "gone.wor", dir / "sub" / "nowhere.wor");
  const std::vector<FindEntry> expected{{".", kAttrDirectory},
                                        {"..", kAttrDirectory},
                                        {"file.wor", kAttrReparsePoint},
                                        {"nowhere.wor", kAttrReparsePoint},
                                        {"up", kAttrDirectory | kAttrReparsePoint}};
  EXPECT_EQ(findFiles((dir / "sub" / "*.*").string()), expected);
}

// A walk of a tree takes each entry's kind from the listing: files and folders are not looked
// at one by one, only links (for their targets); the read-only bit is not asked for.
TEST_F(FilesTest, KindsListingLooksOnlyAtLinks) {
  touch("a.wor");
  touch("b.tab");
  touch("locked.mbx");
  setReadOnly((dir / "locked.mbx").string(), true);
  fs::create_directory(dir / "sub");
  fs::create_directory_symlink(dir / "sub", dir / "up");
  fs::create_symlink(dir / "a.wor", dir / "file.wor");
  fs::create_symlink(dir / "gone.wor", dir / "nowhere.wor");
  // A file system whose listing gives no kinds has every entry looked at.
  bool typed = true;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d))
      if (e->d_type == DT_UNKNOWN) typed = false;
    ::closedir(d);
  }
  if (!typed) GTEST_SKIP() << "the listing of " << dir << " gives no kinds";

  const uint64_t before = listingLooks();
  const std::vector<FindEntry> kinds = findFileKinds((dir / "*.*").string());
  EXPECT_EQ(listingLooks() - before, 3u);
  const std::vector<FindEntry> expected{{".", kAttrDirectory},
                                        {"..", kAttrDirectory},
                                        {"a.wor", kAttrNormal},
                                        {"b.tab", kAttrNormal},
                                        {"file.wor", kAttrReparsePoint},
                                        {"locked.mbx", kAttrNormal},
                                        {"nowhere.wor", kAttrReparsePoint},
                                        {"sub", kAttrDirectory},
                                        {"up", kAttrDirectory | kAttrReparsePoint}};
  EXPECT_EQ(kinds, expected);
  // The full listing gives the same kinds, with the read-only bit.
  std::vector<FindEntry> full = findFiles((dir / "*.*").string());
  for (FindEntry& e : full)
    if (e.attributes == kAttrReadOnly) e.attributes = kAttrNormal;
  EXPECT_EQ(full, expected);
  EXPECT_EQ(findFileKinds((dir / "LOCKED.MBX").string()),
            (std::vector<FindEntry>{{"locked.mbx", kAttrNormal}}));
  EXPECT_TRUE(findFileKinds((dir / "missing" / "*.*").string()).empty());
  EXPECT_TRUE(findFileKinds((dir / "a.wor" / "*.*").string()).empty());
}

TEST_F(FilesTest, ListingFiltersByTheLastComponentsWildcards) {
  touch("a.TAB");
  touch("b.tab");
  touch("c.wor");
  touch("noext");
  std::vector<std::string> names;
  for (const FindEntry& e : findFiles((dir / "*.tab").string())) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"a.TAB", "b.tab"}));
  names.clear();
  for (const FindEntry& e : findFiles((dir / "*.*").string())) names.push_back(e.name);
  EXPECT_EQ(names.size(), 6u);  // "*.*" takes names without a dot too
  EXPECT_TRUE(findFiles((dir / "missing" / "*.*").string()).empty());
  EXPECT_EQ(findFiles((dir / "C.WOR").string()), (std::vector<FindEntry>{{"c.wor", kAttrNormal}}));
}

TEST_F(FilesTest, NamesAreFoundWithEitherSeparatorAndInAnyCase) {
  touch("Tables/States.TAB");
  const std::string written = backslashed(dir) + "\\tables\\states.tab";
  EXPECT_TRUE(FileExists(written));
  EXPECT_EQ(findNoCase(written), dir / "Tables" / "States.TAB");
  EXPECT_FALSE(FileExists(backslashed(dir) + "\\tables"));  // a folder is no file
  EXPECT_FALSE(FileExists(backslashed(dir) + "\\tables\\cities.tab"));
  EXPECT_EQ(findNoCase(backslashed(dir) + "\\tables\\cities.tab"), std::nullopt);
  // A new file in an existing folder keeps its own name but finds the folder.
  EXPECT_EQ(resolvePath(backslashed(dir) + "\\TABLES\\New.txt"), dir / "Tables" / "New.txt");
}

TEST_F(FilesTest, FolderTestsWithBackslashesMatchEitherSeparator) {
  EXPECT_EQ(findInPath("/home/u/temp/x.tab", "\\temp\\"), 7u);
  EXPECT_EQ(findInPath("C:\\data\\temp\\x.tab", "/temp/"), 7u);
  EXPECT_EQ(findInPath("/home/u/tempest/x.tab", "\\temp\\"), std::string::npos);
}

TEST_F(FilesTest, WrittenLinesEndWithCrLfAndReplaceTheOldContent) {
  touch("out.txt", "old content that is longer than the new one\r\n");
  {
    TextWriter w(backslashed(dir) + "\\out.txt");
    w.WriteLine("first");
    w.WriteLine();
    w.WriteLine("third");
    w.Close();
  }
  EXPECT_EQ(bytesOf("out.txt"), "first\r\n\r\nthird\r\n");
  TextReader r((dir / "out.txt").string());
  std::vector<std::string> lines;
  while (!r.AtEndOfStream()) lines.push_back(r.ReadLine());
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "", "third"}));
  EXPECT_EQ(errorOf([&] { r.ReadLine(); }), kErrInputPastEnd);
}

TEST_F(FilesTest, ReadsLinesEndedByLfAndALastLineWithoutEnd) {
  touch("in.txt", "a\nb\r\nc");
  TextReader r((dir / "in.txt").string());
  EXPECT_EQ(r.ReadLine(), "a");
  EXPECT_EQ(r.ReadLine(), "b");
  EXPECT_FALSE(r.AtEndOfStream());
  EXPECT_EQ(r.ReadLine(), "c");
  EXPECT_TRUE(r.AtEndOfStream());
  touch("empty.txt", "");
  EXPECT_TRUE(TextReader((dir / "empty.txt").string()).AtEndOfStream());
}

// A bound keeps that many bytes of a line and reads past the rest: a huge line never comes
// whole into memory, and the lines after it read as before.
TEST_F(FilesTest, ReadsALineWithABound) {
  struct Case {
    const char* name;
    std::string content;
    size_t bound;
    std::vector<std::string> lines;
    std::vector<bool> cut;
  } cases[] = {
      {"wide line then more",
       std::string(1000, 'w') + "\r\nnext\n",
       4,
       {"wwww", "next"},
       {true, false}},
      {"exactly the bound", "abcd\r\n", 4, {"abcd"}, {false}},
      {"a CR inside the line", "a\rb\r\n", 10, {"a\rb"}, {false}},
      {"last line without end", "abc", 2, {"ab"}, {true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    touch("bound.txt", c.content);
    TextReader r((dir / "bound.txt").string());
    for (size_t k = 0; k < c.lines.size(); ++k) {
      EXPECT_EQ(r.ReadLine(c.bound), c.lines[k]);
      EXPECT_EQ(r.LineCut(), c.cut[k]);
    }
    EXPECT_TRUE(r.AtEndOfStream());
  }
}

// The log and the files a program holds open for appending are never handed to a program it
// starts: their descriptors are close-on-exec.
TEST_F(FilesTest, AppendFilesAreCloseOnExec) {
  AppendFile log;
  ASSERT_TRUE(log.open(dir / "append.log"));
  EXPECT_TRUE(log.write("one\r\n"));
  EXPECT_TRUE(log.write("two\r\n"));
  int flags = -1;
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (fs::read_symlink(e.path(), ec) == dir / "append.log")
      flags = ::fcntl(std::stoi(e.path().filename().string()), F_GETFD);
  }
  ASSERT_NE(flags, -1);
  EXPECT_TRUE(flags & FD_CLOEXEC);
  log.close();
  EXPECT_EQ(bytesOf("append.log"), "one\r\ntwo\r\n");
  EXPECT_FALSE(log.write("three"));
}

TEST_F(FilesTest, MissingFilesRaise53) {
  const std::string missing = (dir / "missing.txt").string();
  EXPECT_EQ(errorOf([&] { TextReader r(missing); }), err::kFileNotFound);
  EXPECT_EQ(errorOf([&] { deleteFile(missing); }), err::kFileNotFound);
  EXPECT_EQ(errorOf([&] { isReadOnly(missing); }), err::kFileNotFound);
  EXPECT_EQ(errorOf([&] { TextWriter w((dir / "no" / "such" / "x.txt").string()); }),
            kErrPathNotFound);
}

TEST_F(FilesTest, DeletesAFileFoundWithoutCase) {
  touch("Sample.bmp");
  deleteFile((dir / "sample.BMP").string());
  EXPECT_FALSE(fs::exists(dir / "Sample.bmp"));
}

TEST_F(FilesTest, ReadOnlyAttributeRoundTrips) {
  touch("States.tab");
  const std::string path = (dir / "States.tab").string();
  EXPECT_FALSE(isReadOnly(path));
  setReadOnly(path, true);
  EXPECT_TRUE(isReadOnly(path));
  setReadOnly(path, false);
  EXPECT_FALSE(isReadOnly(path));
}

TEST_F(FilesTest, HeldReadOnlyLooksAnswerFromTheFirstLookAndSeeTheProgramsChanges) {
  touch("States.tab");
  const std::string path = (dir / "States.tab").string();
  {
    const ReadOnlyLooksHeld held;
    EXPECT_FALSE(isReadOnly(path));
    // Changed behind the program's back: the held look still answers.
    fs::permissions(dir / "States.tab", fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_FALSE(isReadOnly(path));
    // Changed through the program: seen at once, whatever spelling was looked at.
    setReadOnly((dir / "STATES.TAB").string(), false);
    EXPECT_FALSE(isReadOnly(path));
    setReadOnly(path, true);
    EXPECT_TRUE(isReadOnly(path));
    EXPECT_EQ(errorOf([&] { isReadOnly((dir / "missing.tab").string()); }), err::kFileNotFound);
  }
  // Out of the scope every call looks again.
  fs::permissions(dir / "States.tab", fs::perms::owner_write, fs::perm_options::add);
  EXPECT_FALSE(isReadOnly(path));
}

TEST_F(FilesTest, DeletingAFolderRaises53AndLeavesIt) {
  fs::create_directory(dir / "sub");
  EXPECT_EQ(errorOf([&] { deleteFile((dir / "sub").string()); }), err::kFileNotFound);
  EXPECT_TRUE(fs::is_directory(dir / "sub"));
}

TEST_F(FilesTest, TemporaryNamesAreFreshAndUnique) {
  setTempFolder(dir);
  EXPECT_EQ(tempFolder(), dir);
  std::set<std::string> names;
  for (int i = 0; i < 200; ++i) {
    const std::string name = tempFileName();
    EXPECT_EQ(name.size(), 12u);
    EXPECT_TRUE(name.starts_with("rad") && name.ends_with(".tmp")) << name;
    EXPECT_FALSE(fs::exists(dir / name));
    names.insert(name);
    if (i % 2 == 0) touch(name);  // a name taken on disk is never given again
  }
  EXPECT_EQ(names.size(), 200u);
}

// Once every name is given or present, a fresh name fails with a message instead of looking
// for ever.
TEST_F(FilesTest, TemporaryNamesRunOutWithAnError) {
  TempNames names(16);
  touch("rad0000F.tmp");  // one name present on disk
  std::set<std::string> given;
  for (int i = 0; i < 15; ++i) given.insert(names.next(dir));
  EXPECT_EQ(given.size(), 15u);
  EXPECT_FALSE(given.contains("rad0000F.tmp"));
  std::string text;
  try {
    names.next(dir);
  } catch (const Error& e) {
    text = e.text();
  }
  EXPECT_EQ(text, "No temporary file name is free in " + dir.string());
}

// The folder a private path lies in, checked to be the process's own inside `base`.
fs::path privateFolderOf(const std::string& path, const fs::path& base) {
  const fs::path folder = fs::path(path).parent_path();
  EXPECT_EQ(folder.parent_path(), base) << path;
  EXPECT_TRUE(folder.filename().string().starts_with("tessaly-")) << path;
  EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << path;
  return folder;
}

TEST_F(FilesTest, PrivateTemporaryPathsAreFreshInTheProcesssOwnFolder) {
  setTempFolder(dir);
  std::set<std::string> paths;
  fs::path folder;
  for (int i = 0; i < 200; ++i) {
    const std::string path = privateTempPath(".bmp");
    const std::string name = fs::path(path).filename().string();
    EXPECT_TRUE(name.starts_with("rad") && name.ends_with(".tmp.bmp")) << name;
    EXPECT_FALSE(fs::exists(path));
    if (i == 0) folder = privateFolderOf(path, dir);
    EXPECT_EQ(fs::path(path).parent_path(), folder);
    paths.insert(path);
    std::ofstream(path) << "x";  // left behind: the folder goes at exit with it
  }
  EXPECT_EQ(paths.size(), 200u);

  // A temporary folder set again may be a new one of the same name: the private folder is
  // made afresh, not assumed.
  fs::remove_all(dir);
  fs::create_directories(dir);
  setTempFolder(dir);
  const std::string again = privateTempPath(".bmp");
  EXPECT_NE(privateFolderOf(again, dir), folder);
  EXPECT_FALSE(paths.contains(again));
}

TEST_F(FilesTest, PrivateTemporaryFolderGoesWhenTheProcessEnds) {
  const fs::path base = dir / "child";
  fs::create_directories(base);
  EXPECT_EXIT(
      {
        setTempFolder(base);
        std::ofstream(privateTempPath(".bmp")) << "x";
        std::exit(fs::is_empty(base) ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_TRUE(fs::is_empty(base));
}

TEST_F(FilesTest, CurrentFolderChangesAndRefusesAMissingFolder) {
  const std::string before = currentFolder();
  fs::create_directory(dir / "Work");
  setCurrentFolder(backslashed(dir) + "\\work");
  EXPECT_TRUE(fs::equivalent(currentFolder(), dir / "Work"));
  EXPECT_EQ(errorOf([&] { setCurrentFolder((dir / "missing").string()); }), kErrPathNotFound);
  EXPECT_TRUE(fs::equivalent(currentFolder(), dir / "Work"));
  setCurrentFolder(before);
  EXPECT_EQ(currentFolder(), before);
}

}  // namespace
}  // namespace platform::os
