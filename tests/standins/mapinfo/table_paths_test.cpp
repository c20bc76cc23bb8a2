// One table reached by several paths: its own folder, a link to that folder, a folder of links
// to its files. Writers through any of them meet one lock and one stamp, a folder swapped or a
// link changed while a commit runs never makes the commit write another file, a metadata key
// saved beside a commit keeps both or is refused, a commit stopped midway is finished beside
// the real files wherever the folders went, and a reopened table is never an earlier read of
// files that changed.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/os/files.h"
#include "platform/text.h"
#include "sql_fixture.h"

namespace standins::mapinfo::table_paths {
namespace {

namespace fs = std::filesystem;
using testing_support::fileText;
using testing_support::folderContents;
using testing_support::QuerySession;

// What the test does at a write step: the hook is a plain function, the action a closure.
std::function<void(std::string_view)> gOnStep;
void onStep(std::string_view step) {
  if (gOnStep) gOnStep(step);
}

// All a child process writes to the pipe's end `fd` until it ends; the end closed, the child
// waited for.
std::string readFromChild(int fd, pid_t child) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  ::waitpid(child, nullptr, 0);
  return text;
}

// What `act` answers in a child process; "no pipe" when none could be made.
std::string childAnswer(const std::function<std::string()>& act) {
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    const std::string answer = act();
    (void)!::write(fds[1], answer.data(), answer.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  return readFromChild(fds[0], child);
}

// How a session names the table.
enum class PathKind { Plain, FolderLink, FileLinks };
const char* nameOf(PathKind k) {
  switch (k) {
    case PathKind::Plain: return "its folder";
    case PathKind::FolderLink: return "a link to its folder";
    case PathKind::FileLinks: return "a folder of links to its files";
  }
  return "";
}

constexpr const char* kParts[] = {"tab", "dat", "map", "id"};

// Stops the process at the n-th step that puts files in place (the journal, each rename).
int gStopAt = 0, gStepsTaken = 0;
constexpr int kStopped = 77;
void stopAtRename(std::string_view step) {
  if ((step == "rename" || step == "journal") && ++gStepsTaken == gStopAt) ::_exit(kStopped);
}

class TablePaths : public QuerySession {
 protected:
  void SetUp() override { platform::os::setLockWait(std::chrono::milliseconds(300)); }
  void TearDown() override {
    platform::os::setWriteStepHook(nullptr);
    gOnStep = nullptr;
    platform::os::setLockWait(std::chrono::milliseconds(5000));
  }

  fs::path real() const { return dir_ / "proj" / "real"; }

  // A table Sites of rows s1..sn in real(), closed, with the other paths to it made.
  void makeTable(int rows) {
    run("Close All");
    fs::remove_all(dir_ / "proj");
    fs::create_directories(real());
    run("Create Table Sites (Name Char(12), N Integer) File \"" + (real() / "sites").string() +
        "\"");
    for (int k = 1; k <= rows; ++k)
      run("Insert Into Sites (Name, N) Values (\"s" + std::to_string(k) + "\", " +
          std::to_string(k) + ")");
    run("Commit Table Sites Close All");
    fs::create_directory_symlink("real", dir_ / "proj" / "folderlink");
    fs::create_directories(dir_ / "proj" / "links");
    for (const char* e : kParts)
      fs::create_symlink(fs::path("..") / "real" / (std::string("sites.") + e),
                         dir_ / "proj" / "links" / (std::string("sites.") + e));
  }

  std::string tableAt(PathKind k) const {
    switch (k) {
      case PathKind::Plain: return (real() / "sites.tab").string();
      case PathKind::FolderLink: return (dir_ / "proj" / "folderlink" / "sites.tab").string();
      case PathKind::FileLinks: return (dir_ / "proj" / "links" / "sites.tab").string();
    }
    return {};
  }

  // The table reached through a folder link to its folder of relative links: work/cur leads to
  // proj/links, whose sites.* lead to ../real/sites.*, which the system resolves from
  // proj/links, so to proj/real. Beside it, work/real holds another table of that name, where
  // the links' text joined to the path as written would lead. The path through work/cur.
  fs::path linkedThroughCur() {
    fs::remove_all(dir_ / "work");
    fs::create_directories(dir_ / "work" / "real");
    fs::create_directory_symlink(fs::path("..") / "proj" / "links", dir_ / "work" / "cur");
    run("Create Table Other (Name Char(12), N Integer) File \"" +
        (dir_ / "work" / "real" / "sites").string() +
        "\" Insert Into Other (Name) Values (\"other\") Commit Table Other Close All");
    return dir_ / "work" / "cur" / "sites.tab";
  }

  // Her table Sites (one row, s1) in the group folder g (2775, her group) as g/R, her links to
  // its files in g/L, and her private file home/secret.txt (0600): all hers. False when a file
  // could not be given to her.
  bool makeGroupTable(const std::pair<uid_t, gid_t>& her) {
    run("Close All");
    const fs::path group = dir_ / "g", home = dir_ / "home", secret = home / "secret.txt";
    fs::remove_all(group);
    fs::remove_all(home);
    fs::create_directories(group / "R");
    fs::create_directories(home);
    run("Create Table Sites (Name Char(12)) File \"" + (group / "R" / "sites").string() +
        "\" Insert Into Sites (Name) Values (\"s1\") Commit Table Sites Close All");
    fs::create_directories(group / "L");
    for (const char* e : kParts)
      fs::create_symlink(fs::path("..") / "R" / (std::string("sites.") + e),
                         group / "L" / (std::string("sites.") + e));
    { std::ofstream(secret) << "private"; }
    bool given = ::chmod(secret.c_str(), 0600) == 0 &&
                 ::chown(group.c_str(), 0, her.second) == 0 && ::chmod(group.c_str(), 02775) == 0;
    for (const auto& e : fs::recursive_directory_iterator(group))
      given = given && ::lchown(e.path().c_str(), her.first, her.second) == 0;
    given = given && ::chown(home.c_str(), her.first, her.second) == 0 &&
            ::chown(secret.c_str(), her.first, her.second) == 0;
    std::fflush(nullptr);
    return given;
  }

  // A row "new" committed to the table through `kind` by a child process stopped at its first
  // rename, once its journal stands; the table closed here.
  void commitStoppedOnceItsJournalStands(PathKind kind) {
    run("Open Table \"" + tableAt(kind) + "\"");
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      gStopAt = 2;
      gStepsTaken = 0;
      platform::os::setWriteStepHook(stopAtRename);
      const std::string error =
          doError("Insert Into Sites (Name) Values (\"new\") Commit Table Sites");
      ::_exit(error.empty() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    run("Close All");
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), kStopped);
  }

  // The error `statements` raise ("" for none), run with gOnStep acting at each write step; the
  // action cleared after.
  std::string doErrorActingAtSteps(const std::string& statements) {
    platform::os::setWriteStepHook(onStep);
    const std::string error = doError(statements);
    platform::os::setWriteStepHook(nullptr);
    gOnStep = nullptr;
    return error;
  }

  // Runs `statements` in a child process (a second session on the same files, no step hook):
  // "" when they ran, else the error they raised.
  std::string inOtherProcess(const std::string& statements) {
    const std::string text = childAnswer([&] {
      platform::os::setWriteStepHook(nullptr);
      gOnStep = nullptr;
      std::string answer = doError("Close All");
      if (answer.empty()) answer = doError(statements);
      return answer.empty() ? std::string("ran") : answer;
    });
    return text == "ran" ? std::string() : (text.empty() ? "no answer" : text);
  }
};

// A commit through one path while another process commits through another, the other
// process's commit run at each step of the first: every commit that answered "ok" keeps its
// row, and the table opens whole.
TEST_F(TablePaths, TwoWritersThroughTwoPathsLoseNoRow) {
  const PathKind kinds[] = {PathKind::Plain, PathKind::FolderLink, PathKind::FileLinks};
  const char* steps[] = {"resolved", "written", "journal", "rename"};
  for (const PathKind mine : kinds)
    for (const PathKind theirs : kinds)
      for (const char* step : steps) {
        SCOPED_TRACE(std::string("mine through ") + nameOf(mine) + ", theirs through " +
                     nameOf(theirs) + ", at " + step);
        makeTable(2);
        run("Open Table \"" + tableAt(mine) + "\" Insert Into Sites (Name) Values (\"mine\")");
        std::string theirError = "not run";
        gOnStep = [&](std::string_view s) {
          if (s != step || theirError != "not run") return;
          theirError = inOtherProcess("Open Table \"" + tableAt(theirs) +
                                      "\" Insert Into Sites (Name) Values (\"theirs\") "
                                      "Commit Table Sites");
        };
        platform::os::setWriteStepHook(onStep);
        const std::string myError = doError("Commit Table Sites");
        platform::os::setWriteStepHook(nullptr);
        gOnStep = nullptr;
        EXPECT_NE(theirError, "not run");
        const std::string rows = rowsOf(tableAt(PathKind::Plain));
        EXPECT_TRUE(rows.starts_with("s1;s2;")) << rows;
        if (myError.empty()) {
          EXPECT_NE(rows.find("mine;"), std::string::npos) << rows;
        }
        if (theirError.empty()) {
          EXPECT_NE(rows.find("theirs;"), std::string::npos) << rows;
        }
        EXPECT_EQ(rowsOf(tableAt(PathKind::FileLinks)), rows);
      }
}

// Two processes committing in turn through two paths, each many times: no commit that answered
// "ok" loses its row, and the set stays whole.
TEST_F(TablePaths, TwoProcessesCommittingThroughTwoPathsKeepEveryCommittedRow) {
  platform::os::setLockWait(std::chrono::milliseconds(5000));
  makeTable(1);
  constexpr int kCommits = 12;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::fflush(nullptr);
  const pid_t child = ::fork();
  const bool other = child == 0;
  const std::string table = tableAt(other ? PathKind::FileLinks : PathKind::Plain);
  std::string kept;
  for (int k = 0; k < kCommits; ++k) {
    const std::string name = (other ? "b" : "a") + std::to_string(k);
    const std::string error =
        doError("Open Table \"" + table + "\" Insert Into Sites (Name) Values (\"" + name +
                "\") Commit Table Sites Close All");
    if (error.empty()) {
      kept += name + ";";
    } else {
      doError("Close All");
    }
  }
  if (other) {
    (void)!::write(fds[1], kept.data(), kept.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  const std::string theirs = readFromChild(fds[0], child);
  const std::string rows = rowsOf(tableAt(PathKind::Plain));
  ASSERT_FALSE(rows.starts_with("unopenable")) << rows;
  std::set<std::string> found;
  for (size_t at = 0, end; (end = rows.find(';', at)) != std::string::npos; at = end + 1)
    found.insert(rows.substr(at, end - at));
  for (const std::string& list : {kept, theirs})
    for (size_t at = 0, end; (end = list.find(';', at)) != std::string::npos; at = end + 1)
      EXPECT_TRUE(found.count(list.substr(at, end - at))) << list.substr(at, end - at) << " in "
                                                          << rows;
  EXPECT_FALSE(kept.empty());
  EXPECT_FALSE(theirs.empty());
}

// A metadata key saved beside another process's commit, either way round and through either
// path: both the key and the other's change are kept, or the later save is refused; the table
// always opens.
TEST_F(TablePaths, AMetadataSaveBesideACommitKeepsBothOrIsRefused) {
  for (const PathKind mine : {PathKind::Plain, PathKind::FileLinks})
    for (const PathKind theirs : {PathKind::Plain, PathKind::FileLinks}) {
      SCOPED_TRACE(std::string("mine through ") + nameOf(mine) + ", theirs through " +
                   nameOf(theirs));
      // Another process adds a column; then this one saves a key.
      makeTable(2);
      run("Open Table \"" + tableAt(mine) + "\"");
      ASSERT_EQ(inOtherProcess("Open Table \"" + tableAt(theirs) +
                               "\" Alter Table Sites (Add Extra Char(4)) Commit Table Sites"),
                "");
      const std::string keyError = doError("Metadata Table Sites SetKey \"\\k\" To \"v\"");
      EXPECT_EQ(rowsOf(tableAt(PathKind::Plain)), "s1;s2;");
      run("Open Table \"" + tableAt(PathKind::Plain) + "\" as Probe");
      EXPECT_EQ(eval("TableInfo(Probe, 4)"), "3");
      if (keyError.empty()) {
        EXPECT_EQ(eval("GetMetadata$(Probe, \"\\k\")"), "v");
      } else {
        EXPECT_NE(keyError.find("changed on disk"), std::string::npos) << keyError;
      }
      run("Close All");

      // Another process saves a key; then this one commits a row.
      makeTable(2);
      run("Open Table \"" + tableAt(mine) + "\" Insert Into Sites (Name) Values (\"mine\")");
      ASSERT_EQ(inOtherProcess("Open Table \"" + tableAt(theirs) +
                               "\" Metadata Table Sites SetKey \"\\k\" To \"theirs\""),
                "");
      const std::string commitError = doError("Commit Table Sites");
      const std::string rows = rowsOf(tableAt(PathKind::Plain));
      run("Open Table \"" + tableAt(PathKind::Plain) + "\" as Probe");
      EXPECT_EQ(eval("GetMetadata$(Probe, \"\\k\")"), "theirs");
      run("Close All");
      if (commitError.empty()) {
        EXPECT_EQ(rows, "s1;s2;mine;");
      } else {
        EXPECT_EQ(rows, "s1;s2;") << commitError;
      }
    }
}

// A key this session saved is no change of another's: its own commit afterwards goes ahead.
TEST_F(TablePaths, AKeyThisSessionSavedDoesNotStopItsOwnCommit) {
  makeTable(2);
  run("Open Table \"" + tableAt(PathKind::FileLinks) + "\"");
  run("Metadata Table Sites SetKey \"\\k\" To \"v\"");
  run("Insert Into Sites (Name) Values (\"mine\")");
  EXPECT_EQ(doError("Commit Table Sites"), "");
  EXPECT_EQ(rowsOf(tableAt(PathKind::Plain)), "s1;s2;mine;");
  run("Open Table \"" + tableAt(PathKind::Plain) + "\" as Probe");
  EXPECT_EQ(eval("GetMetadata$(Probe, \"\\k\")"), "v");
}

// At each step of a commit through each path, the table's folder is swapped for another whose
// .dat is a link to a private file, or the links are pointed at another table: the private
// file and the other table are never written; the commit lands in the files it opened or is
// refused.
TEST_F(TablePaths, AFolderSwappedMidCommitNeverRedirectsAWrite) {
  enum class Swap { Folder, Links };
  const char* steps[] = {"resolved", "written", "journal", "rename"};
  for (const PathKind kind : {PathKind::Plain, PathKind::FolderLink, PathKind::FileLinks})
    for (const Swap swap : {Swap::Folder, Swap::Links})
      for (const char* step : steps) {
        if (swap == Swap::Links && kind != PathKind::FileLinks) continue;
        SCOPED_TRACE(std::string("through ") + nameOf(kind) + ", " +
                     (swap == Swap::Folder ? "folder swapped" : "links changed") + " at " +
                     step);
        makeTable(2);
        const fs::path proj = dir_ / "proj", moved = proj / "moved", planted = proj / "planted";
        const fs::path secret = dir_ / "secret.txt";
        { std::ofstream(secret) << "private"; }
        ::chmod(secret.c_str(), 0600);
        // Another table the links may be pointed at.
        fs::create_directories(planted);
        for (const char* e : kParts)
          fs::copy_file(real() / (std::string("sites.") + e),
                        planted / (std::string("sites.") + e));
        const auto plantedBefore = fileText(planted / "sites.dat");
        run("Open Table \"" + tableAt(kind) + "\" Insert Into Sites (Name) Values (\"mine\")");
        bool swapped = false;
        gOnStep = [&](std::string_view s) {
          if (s != step || swapped) return;
          swapped = true;
          if (swap == Swap::Folder) {
            fs::rename(real(), moved);
            fs::create_directories(real());
            for (const char* e : kParts)
              fs::copy_file(planted / (std::string("sites.") + e),
                            real() / (std::string("sites.") + e));
            fs::remove(real() / "sites.dat");
            fs::create_symlink(secret, real() / "sites.dat");
          } else {
            for (const char* e : kParts) {
              const fs::path link = proj / "links" / (std::string("sites.") + e);
              fs::remove(link);
              fs::create_symlink(fs::path("..") / "planted" / (std::string("sites.") + e), link);
            }
          }
        };
        const std::string error = doErrorActingAtSteps("Commit Table Sites");
        run("Close All");
        EXPECT_TRUE(swapped);
        EXPECT_EQ(fileText(secret), "private");
        EXPECT_EQ(fileText(planted / "sites.dat"), plantedBefore);
        // The table the session opened: where its folder went, or where it stands.
        const fs::path opened = swap == Swap::Folder ? moved : real();
        const std::string rows = rowsOf((opened / "sites.tab").string());
        if (error.empty()) {
          EXPECT_EQ(rows, "s1;s2;mine;");
        } else {
          EXPECT_EQ(rows, "s1;s2;") << error;
        }
      }
}

// A user of the machine for the tests, made when missing (tests run as root); none when it
// cannot be made.
std::optional<std::pair<uid_t, gid_t>> testUser(const std::string& name) {
  for (int tries = 0; tries < 2; ++tries) {
    if (const passwd* pw = ::getpwnam(name.c_str())) return std::pair(pw->pw_uid, pw->pw_gid);
    const std::string command = "useradd -M -N -s /usr/sbin/nologin " + name + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 && !::getpwnam(name.c_str())) return std::nullopt;
  }
  return std::nullopt;
}

// Becomes the user (in a child process).
bool become(const std::pair<uid_t, gid_t>& user) {
  return ::setgroups(0, nullptr) == 0 && ::setresgid(user.second, user.second, user.second) == 0 &&
         ::setresuid(user.first, user.first, user.first) == 0;
}

// Two users of one group the tests act as, made when missing, removed with the object.
struct GroupUsers {
  std::optional<std::pair<uid_t, gid_t>> her = testUser("tessaly-her");
  std::optional<std::pair<uid_t, gid_t>> him = testUser("tessaly-him");
  GroupUsers() = default;
  GroupUsers(const GroupUsers&) = delete;
  GroupUsers& operator=(const GroupUsers&) = delete;
  ~GroupUsers() {
    (void)!std::system("userdel tessaly-her >/dev/null 2>&1");
    (void)!std::system("userdel tessaly-him >/dev/null 2>&1");
  }
  bool ready() const { return her && him && her->second == him->second; }
};

// What `act` answers run as `user` in a child process; "could not become the user" when the
// child could not.
std::string answerAs(const std::pair<uid_t, gid_t>& user, const std::function<std::string()>& act) {
  return childAnswer([&] { return become(user) ? act() : "could not become the user"; });
}

// Two users of one group: her table in a folder R of a group folder G (2775), her links to its
// files in G/L. While her commit through L runs, he renames R away and puts his own folder in
// its place, whose sites.dat is a link to her private file: her private file is never written,
// and her commit lands in her own files (where R went) or is refused.
TEST_F(TablePaths, AnotherUsersSwapOfTheFolderNeverWritesHerPrivateFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make and act as two users";
  const GroupUsers users;
  if (!users.ready()) GTEST_SKIP() << "two users of one group cannot be made here";
  const auto &her = users.her, &him = users.him;
  for (const char* step : {"resolved", "written", "journal", "rename"}) {
    SCOPED_TRACE(std::string("swapped at ") + step);
    const fs::path group = dir_ / "g", home = dir_ / "home", secret = home / "secret.txt";
    ASSERT_TRUE(makeGroupTable(*her));
    // He swaps the folder when she tells him (go), and tells her when he is done.
    int go[2], done[2], fds[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(done), 0);
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t swapper = ::fork();
    if (swapper == 0) {
      ::close(go[1]);
      ::close(done[0]);
      char byte = 0;
      bool ok = ::read(go[0], &byte, 1) == 1 && become(*him);
      if (ok) {
        std::error_code ec;
        fs::rename(group / "R", group / "R-hers", ec);
        if (!ec) fs::create_directories(group / "R", ec);
        for (const char* e : {"tab", "map", "id"})
          if (!ec)
            fs::copy_file(group / "R-hers" / (std::string("sites.") + e),
                          group / "R" / (std::string("sites.") + e), ec);
        if (!ec) fs::create_symlink(secret, group / "R" / "sites.dat", ec);
        ok = !ec;
      }
      (void)!::write(done[1], ok ? "y" : "n", 1);
      ::_exit(0);
    }
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(fds[0]);
      std::string answer = "could not become her";
      if (become(*her)) {
        bool swapped = false;
        gOnStep = [&](std::string_view s) {
          if (s != step || swapped) return;
          char byte = 0;
          swapped = ::write(go[1], "g", 1) == 1 && ::read(done[0], &byte, 1) == 1 && byte == 'y';
        };
        platform::os::setWriteStepHook(onStep);
        const std::string error =
            doError("Open Table \"" + (group / "L" / "sites.tab").string() +
                    "\" Insert Into Sites (Name) Values (\"mine\") Commit Table Sites");
        platform::os::setWriteStepHook(nullptr);
        answer = std::string(swapped ? "swapped;" : "not swapped;") + error;
      }
      (void)!::write(fds[1], answer.data(), answer.size());
      ::_exit(0);
    }
    for (int fd : {go[0], go[1], done[0], done[1]}) ::close(fd);
    ::close(fds[1]);
    std::string answer;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
      answer.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    ::waitpid(swapper, nullptr, 0);
    ASSERT_TRUE(answer.starts_with("swapped;")) << answer;
    const std::string error = answer.substr(std::string("swapped;").size());
    EXPECT_EQ(fileText(secret), "private");
    const std::string rows = rowsOf((group / "R-hers" / "sites.tab").string());
    if (error.empty()) {
      EXPECT_EQ(rows, "s1;mine;");
    } else {
      EXPECT_EQ(rows, "s1;") << error;
    }
  }
}

// A commit through a folder of links stopped after its journal or between its renames, then
// the project folder moved or copied, or the folder of links renamed: the table opens with its
// old rows or its new ones through either path, whichever is opened first, and a copy's
// recovery leaves the original as it was.
TEST_F(TablePaths, ACommitStoppedThroughLinksIsFinishedWhereverTheFoldersWent) {
  enum class Fate { Moved, Copied, LinksRenamed };
  const std::pair<Fate, const char*> fates[] = {{Fate::Moved, "project moved"},
                                                {Fate::Copied, "project copied"},
                                                {Fate::LinksRenamed, "links renamed"}};
  for (const auto& [fate, fateName] : fates)
    for (const int stop : {1, 2, 3, 4})
      for (const bool realFirst : {true, false}) {
        SCOPED_TRACE(std::string(fateName) + ", stopped at " + std::to_string(stop) + ", " +
                     (realFirst ? "real folder" : "links") + " opened first");
        makeTable(3);
        run("Open Table \"" + tableAt(PathKind::FileLinks) + "\"");
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
          gStopAt = stop;
          gStepsTaken = 0;
          platform::os::setWriteStepHook(stopAtRename);
          const std::string error = doError(
              "Insert Into Sites (Name) Values (\"new\") Delete From Sites Where RowID = 1 "
              "Commit Table Sites");
          ::_exit(error.empty() ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 1);
        run("Close All");
        fs::path proj = dir_ / "proj";
        fs::path links = proj / "links";
        std::map<std::string, std::string> original;
        if (fate == Fate::Moved) {
          fs::rename(proj, dir_ / "proj2");
          proj = dir_ / "proj2";
          links = proj / "links";
        } else if (fate == Fate::Copied) {
          fs::remove_all(dir_ / "proj2");
          fs::copy(proj, dir_ / "proj2",
                   fs::copy_options::recursive | fs::copy_options::copy_symlinks);
          original = folderContents(proj);
          proj = dir_ / "proj2";
          links = proj / "links";
        } else {
          fs::rename(links, proj / "links2");
          links = proj / "links2";
        }
        const std::string realTab = (proj / "real" / "sites.tab").string();
        const std::string linkTab = (links / "sites.tab").string();
        const std::string first = rowsOf(realFirst ? realTab : linkTab);
        const std::string second = rowsOf(realFirst ? linkTab : realTab);
        EXPECT_TRUE(first == "s1;s2;s3;" || first == "s2;s3;new;") << first;
        EXPECT_EQ(second, first);
        EXPECT_EQ(rowsOf(realTab), first);
        if (fate == Fate::Copied) {
          EXPECT_EQ(folderContents(dir_ / "proj"), original);  // the original untouched
          fs::remove_all(dir_ / "proj2");
        }
        if (fate == Fate::Moved) fs::rename(dir_ / "proj2", dir_ / "proj");
      }
}

// A companion in another letter case than the two the program writes ("Dat"): a table opened
// again after another process changed it reads the files as they are now.
TEST_F(TablePaths, AReopenedTableReadsACompanionInAnyLetterCaseAsItIsNow) {
  // A charset the driver reads from the disk itself, finding a companion in any letter case.
  run("Create Table T (Name Char(12)) File \"" + path("t") + "\" Charset \"Neutral\"");
  run("Insert Into T (Name) Values (\"old\") Commit Table T Close All");
  const std::string oldDat = fileText(path("t.dat"));
  run("Open Table \"" + path("t") + "\" Update T Set Name = \"new\" Commit Table T Close All");
  fs::rename(path("t.dat"), path("T.Dat"));
  // Read once, kept for the next open.
  EXPECT_EQ(doError("Open Table \"" + path("t") + "\" as Probe Fetch First From Probe"), "");
  EXPECT_EQ(eval("Probe.Name"), "new");
  run("Close All");
  // Another process writes the old bytes back into T.Dat, same size.
  {
    std::ofstream out(path("T.Dat"), std::ios::binary | std::ios::trunc);
    out << oldDat;
  }
  EXPECT_EQ(doError("Open Table \"" + path("t") + "\" as Probe Fetch First From Probe"), "");
  EXPECT_EQ(eval("Probe.Name"), "old");
}

// A .MAP whose header holds a scale so small that bounds worked out of it are not finite: an
// edit and a commit keep a table that opens, with the edit, or fail and keep the old files.
TEST_F(TablePaths, ACommitOfATableWithBoundsThatAreNotFiniteKeepsATableThatOpens) {
  // A copy of the sample Cities (points) as p.
  for (const char* e : kParts)
    fs::copy_file(fs::path(TESSALY_SAMPLE_DIR) / (std::string("Cities.") + e),
                  path(std::string("p.") + e));
  // The scale in the header (x at 0x170, y at 0x178) made tiny.
  {
    std::fstream map(path("p.map"), std::ios::binary | std::ios::in | std::ios::out);
    const double tiny = 1e-300;
    map.seekp(0x170);
    map.write(reinterpret_cast<const char*>(&tiny), sizeof tiny);
    map.seekp(0x178);
    map.write(reinterpret_cast<const char*>(&tiny), sizeof tiny);
  }
  const std::string before = rowsOf(path("p.tab"));
  if (before.starts_with("unopenable")) GTEST_SKIP() << "the odd file does not open: " << before;
  run("Open Table \"" + path("p") + "\" as P Update P Set Name = \"b\" Where RowID = 1");
  const std::string error = doError("Commit Table P");
  const std::string after = rowsOf(path("p.tab"));
  if (error.empty()) {
    EXPECT_EQ(after, "b;" + before.substr(before.find(';') + 1));
  } else {
    EXPECT_EQ(after, before) << error;
  }
}

// Every write through that path, a key or a commit, lands in the table's own folder; the
// same-named table beside stays byte for byte.
TEST_F(TablePaths, ThroughAFolderLinkToRelativeFileLinksEveryWriteLandsInTheTablesFolder) {
  struct Case {
    const char* name;
    const char* statements;
    const char* key;   // the key's value afterwards
    const char* rows;  // the rows afterwards
  } cases[] = {
      {"a metadata key", "Metadata Table Sites SetKey \"\\k\" To \"v\"", "v", "s1;s2;"},
      {"a commit", "Insert Into Sites (Name) Values (\"mine\") Commit Table Sites", "",
       "s1;s2;mine;"},
      {"a key and a commit",
       "Metadata Table Sites SetKey \"\\k\" To \"v\" Insert Into Sites (Name) Values (\"mine\") "
       "Commit Table Sites",
       "v", "s1;s2;mine;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeTable(2);
    const fs::path cur = linkedThroughCur();
    const auto besideBefore = folderContents(dir_ / "work" / "real");
    run("Open Table \"" + cur.string() + "\"");
    EXPECT_EQ(doError(c.statements), "");
    run("Close All");
    EXPECT_EQ(folderContents(dir_ / "work" / "real"), besideBefore);
    EXPECT_EQ(rowsOf(tableAt(PathKind::Plain)), c.rows);
    EXPECT_EQ(rowsOf((dir_ / "work" / "real" / "sites.tab").string()), "other;");
    run("Open Table \"" + tableAt(PathKind::Plain) + "\" as Probe");
    EXPECT_EQ(eval("GetMetadata$(Probe, \"\\k\")"), c.key);
    run("Close All");
  }
}

// A writer refused by a lock on the table's folder names the folder it waited for, the one the
// links lead to, not the folder as written.
TEST_F(TablePaths, ALockRefusalNamesTheFolderLocked) {
  makeTable(2);
  const fs::path cur = linkedThroughCur();
  run("Open Table \"" + cur.string() + "\" Insert Into Sites (Name) Values (\"mine\")");
  const platform::os::FolderLock held(tableAt(PathKind::Plain), true);
  ASSERT_TRUE(held.held());
  const std::string locked = fs::canonical(real()).string();
  for (const char* statements :
       {"Metadata Table Sites SetKey \"\\k\" To \"v\"", "Commit Table Sites"}) {
    SCOPED_TRACE(statements);
    const std::string error = doError(statements);
    EXPECT_NE(error.find("Its folder is locked by another process: " + locked + "."),
              std::string::npos)
        << error;
  }
}

// Journals planted beside a table, as anyone who may create a file in its folder could: a
// delete alone, a delete of another file beside a set's records, a staged file put over
// another file. Opening the table deletes and replaces nothing; the journal is left as it is.
TEST_F(TablePaths, AJournalPlantedBesideATableDeletesNothing) {
  const std::string head = "tessaly write journal 3\n";
  const std::string priv = ".sites.tab.~wAbC123";
  const auto field = [](const std::string& f) { return f + std::string(1, '\0'); };
  struct Case {
    const char* name;
    std::string journal;
  } cases[] = {
      {"a delete alone", head + field("D") + field("notes.txt")},
      {"a delete beside a set's records",
       head + field("F") + field(priv) + field("P") + field("5") + field(priv) +
           field("sites.tab") + field("sites.tab") + field("D") + field("notes.txt")},
      {"a staged file put over another file",
       head + field("F") + field(priv) + field("P") + field("5") + field(priv) +
           field("staged") + field("notes.txt")},
      {"a delete of a set's file without the set",
       head + field("F") + field(priv) + field("D") + field("sites.map")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeTable(2);
    { std::ofstream(real() / "notes.txt") << "mine"; }
    fs::create_directories(real() / priv);
    { std::ofstream(real() / priv / "staged") << "theirs"; }
    fs::copy_file(real() / "sites.tab", real() / priv / "sites.tab");
    { std::ofstream(real() / ".sites.tab.~journal", std::ios::binary) << c.journal; }
    const auto before = folderContents(real());
    EXPECT_EQ(rowsOf(tableAt(PathKind::Plain)), "s1;s2;");
    EXPECT_EQ(fileText(real() / "notes.txt"), "mine");
    const auto after = folderContents(real());
    for (const auto& [name, bytes] : before) {
      const auto it = after.find(name);
      EXPECT_TRUE(it != after.end() && it->second == bytes) << name << " changed or gone";
    }
    EXPECT_EQ(after.size(), before.size());
  }
}

// Two users of one group: her table in G/R, her links to its files in G/L. Before she opens the
// table through G/L, he renames R away and makes his own folder R (not writable by others)
// whose links lead to her files where R went, and .dat to her private file. His links, in a
// folder under a folder others may write, are not followed for her writes: her private file is
// never written.
TEST_F(TablePaths, AnotherUsersLinksUnderAGroupFolderAreNeverWrittenThrough) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make and act as two users";
  const GroupUsers users;
  if (!users.ready()) GTEST_SKIP() << "two users of one group cannot be made here";
  const auto &her = users.her, &him = users.him;
  for (const char* statements :
       {"Insert Into Sites (Name) Values (\"mine\") Commit Table Sites",
        "Metadata Table Sites SetKey \"\\k\" To \"v\""}) {
    SCOPED_TRACE(statements);
    const fs::path group = dir_ / "g", home = dir_ / "home", secret = home / "secret.txt";
    ASSERT_TRUE(makeGroupTable(*her));
    const pid_t swapper = ::fork();
    if (swapper == 0) {
      bool ok = become(*him);
      std::error_code ec;
      if (ok) fs::rename(group / "R", group / "R-hers", ec);
      if (ok && !ec) ::mkdir((group / "R").c_str(), 0755);
      for (const char* e : {"tab", "map", "id"})
        if (ok && !ec)
          fs::create_symlink(fs::path("..") / "R-hers" / (std::string("sites.") + e),
                             group / "R" / (std::string("sites.") + e), ec);
      if (ok && !ec) fs::create_symlink(secret, group / "R" / "sites.dat", ec);
      ::_exit(ok && !ec ? 0 : 1);
    }
    int status = 0;
    ::waitpid(swapper, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string answer = answerAs(*her, [&] {
      return "as her;" + doError("Open Table \"" + (group / "L" / "sites.tab").string() + "\" " +
                                 statements);
    });
    ASSERT_TRUE(answer.starts_with("as her;")) << answer;
    EXPECT_EQ(fileText(secret), "private") << answer;
    EXPECT_NE(answer, "as her;") << "a write through his links answered ok";
  }
}

// A key saved where the folder may not be written gives the system's reason.
TEST_F(TablePaths, AKeyThatCannotBeWrittenGivesTheSystemsReason) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  const GroupUsers users;
  if (!users.her) GTEST_SKIP() << "no user can be made here";
  const auto& her = users.her;
  makeTable(2);
  for (const auto& e : fs::recursive_directory_iterator(dir_ / "proj"))
    ASSERT_EQ(::lchown(e.path().c_str(), her->first, her->second), 0);
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(real().c_str(), 0555), 0);
  const std::string answer = answerAs(*her, [&] {
    return doError("Open Table \"" + tableAt(PathKind::Plain) +
                   "\" Metadata Table Sites SetKey \"\\k\" To \"v\"");
  });
  ::chmod(real().c_str(), 0755);
  EXPECT_NE(answer.find("Permission denied"), std::string::npos) << answer;
}

// A table whose folder (or folder of links) is swapped for another holding another table of
// that name, between the read's lock and its read: the read gives the rows of the folder it
// locked, never the other table's.
TEST_F(TablePaths, AFolderSwappedBetweenTheLockAndTheReadNeverGivesAnotherFoldersRows) {
  for (const PathKind kind : {PathKind::Plain, PathKind::FolderLink, PathKind::FileLinks}) {
    SCOPED_TRACE(std::string("through ") + nameOf(kind));
    // Another table of the same name, of three rows.
    makeTable(3);
    const fs::path planted = dir_ / "planted";
    fs::remove_all(planted);
    fs::copy(real(), planted, fs::copy_options::recursive);
    makeTable(2);
    const fs::path proj = dir_ / "proj";
    const fs::path swappedFolder = kind == PathKind::FileLinks ? proj / "links" : real();
    bool swapped = false;
    gOnStep = [&](std::string_view step) {
      if (step != "read" || swapped) return;
      swapped = true;
      fs::rename(swappedFolder, proj / "moved");
      fs::copy(planted, swappedFolder, fs::copy_options::recursive);
    };
    platform::os::setWriteStepHook(onStep);
    const std::string rows = rowsOf(tableAt(kind));
    platform::os::setWriteStepHook(nullptr);
    gOnStep = nullptr;
    EXPECT_TRUE(swapped);
    EXPECT_EQ(rows, "s1;s2;");
    run("Close All");
    fs::remove_all(proj / "moved");
  }
}

// The names of a folder that another of its names matches without regard to case.
std::set<std::string> namesTwiceInAnyCase(const fs::path& folder) {
  std::map<std::string, std::vector<std::string>> byLower;
  for (const auto& e : fs::directory_iterator(folder)) {
    std::string name = e.path().filename().string(), lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    byLower[lower].push_back(name);
  }
  std::set<std::string> twice;
  for (const auto& [lower, names] : byLower)
    if (names.size() > 1) twice.insert(names.begin(), names.end());
  return twice;
}

// Between a commit's lock and the look for the old files it replaces, the table's folder (or
// its folder of links) is swapped for one whose table of that name has its companions in
// capitals: the commit replaces and drops the files of the folder it locked, as they are named
// there, never by the names the swapped-in folder gives (which would put a second .dat beside
// the old one); the other table keeps every byte.
TEST_F(TablePaths, AFolderSwappedBetweenTheLockAndTheLookForTheOldFilesNeverNamesAnothersFiles) {
  for (const PathKind kind : {PathKind::Plain, PathKind::FolderLink, PathKind::FileLinks}) {
    SCOPED_TRACE(std::string("through ") + nameOf(kind));
    makeTable(2);
    const fs::path proj = dir_ / "proj", moved = proj / "moved", planted = dir_ / "planted";
    fs::remove_all(planted);
    fs::create_directories(planted);
    for (const char* e : kParts) {
      const std::string ext = e == std::string("tab") ? "tab" : platform::upper(e);
      fs::copy_file(real() / (std::string("sites.") + e), planted / ("sites." + ext));
    }
    const auto plantedBefore = folderContents(planted);
    const fs::path swappedFolder = kind == PathKind::FileLinks ? proj / "links" : real();
    run("Open Table \"" + tableAt(kind) + "\" Insert Into Sites (Name) Values (\"mine\")");
    bool swapped = false;
    gOnStep = [&](std::string_view step) {
      if (step != "locked" || swapped) return;
      swapped = true;
      fs::rename(swappedFolder, moved);
      fs::copy(planted, swappedFolder, fs::copy_options::recursive);
    };
    const std::string error = doErrorActingAtSteps("Commit Table Sites");
    run("Close All");
    EXPECT_TRUE(swapped);
    // The folder the commit locked: where the swapped folder went (or, through links, the
    // table's own folder).
    const fs::path opened = kind == PathKind::FileLinks ? real() : moved;
    EXPECT_EQ(namesTwiceInAnyCase(moved), std::set<std::string>{}) << error;
    EXPECT_EQ(namesTwiceInAnyCase(real()), std::set<std::string>{}) << error;
    const std::string rows = rowsOf((opened / "sites.tab").string());
    if (error.empty()) {
      EXPECT_EQ(rows, "s1;s2;mine;");
    } else {
      EXPECT_EQ(rows, "s1;s2;") << error;
    }
    EXPECT_TRUE(folderContents(planted) == plantedBefore) << "the other table changed";
    fs::remove_all(moved);
  }
}

// A commit stopped after its journal, then finished by the next open; while the open renames
// the staged files into place, the folder is swapped for a copy of itself (journal, private
// folder and all): the renames and the journal's removal go to the folder the open read the
// journal in, and the copy keeps every byte.
TEST_F(TablePaths, ARecoverySwappedForACopyOfItsFolderFinishesTheFolderItOpened) {
  for (const PathKind kind : {PathKind::Plain, PathKind::FolderLink}) {
    SCOPED_TRACE(std::string("through ") + nameOf(kind));
    makeTable(2);
    ASSERT_NO_FATAL_FAILURE(commitStoppedOnceItsJournalStands(kind));
    const fs::path moved = dir_ / "proj" / "moved";
    std::map<std::string, std::string> copy;
    bool swapped = false;
    gOnStep = [&](std::string_view step) {
      if (step != "rename" || swapped) return;
      swapped = true;
      fs::rename(real(), moved);
      fs::copy(moved, real(), fs::copy_options::recursive);
      copy = folderContents(real());
    };
    platform::os::setWriteStepHook(onStep);
    const std::string error = doError("Open Table \"" + tableAt(kind) + "\" as Probe");
    platform::os::setWriteStepHook(nullptr);
    gOnStep = nullptr;
    run("Close All");
    ASSERT_TRUE(swapped) << error;
    EXPECT_TRUE(folderContents(real()) == copy) << "the copy in the folder's place changed";
    // The folder opened: finished, nothing of the commit left in it.
    for (const auto& [name, text] : folderContents(moved))
      EXPECT_FALSE(name.starts_with(".")) << name;
    EXPECT_EQ(rowsOf((moved / "sites.tab").string()), "s1;s2;new;");
    fs::remove_all(moved);
  }
}

// A commit of a table whose .dat lives in another folder (data), stopped once its journal
// stands: data holds its private folder, with a pointer to the journal beside the table. A copy
// of the table whose .dat leads to the same file is opened; while the open looks through data,
// data is swapped for a copy whose pointer leads to another stopped commit's journal (real2).
// The open finishes the set the folder it listed points to; the other set keeps every byte.
TEST_F(TablePaths, APointerReadAfterItsFolderWasSwappedIsReadFromTheFolderListed) {
  makeTable(2);
  const fs::path proj = dir_ / "proj", data = proj / "data", real2 = proj / "real2";
  const fs::path swapIn = proj / "data-swap", moved = proj / "data-moved", copy = proj / "copy";
  fs::create_directories(data);
  fs::rename(real() / "sites.dat", data / "sites.dat");
  fs::create_symlink(fs::path("..") / "data" / "sites.dat", real() / "sites.dat");
  ASSERT_NO_FATAL_FAILURE(commitStoppedOnceItsJournalStands(PathKind::Plain));
  ASSERT_TRUE(fs::exists(real() / ".sites.tab.~journal"));
  // The other stopped commit: the table's folder copied, journal and all.
  fs::copy(real(), real2, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  // The folder swapped in: data as it is, its private folder's pointer led to real2's journal.
  fs::copy(data, swapIn, fs::copy_options::recursive);
  std::string privateName;
  for (const auto& e : fs::directory_iterator(swapIn))
    if (e.is_directory()) privateName = e.path().filename().string();
  ASSERT_FALSE(privateName.empty());
  { std::ofstream(swapIn / privateName / "journal-at") << "../real2/.sites.tab.~journal\n"; }
  // The copy of the table, its .dat leading into data.
  fs::create_directories(copy);
  for (const char* e : {"tab", "map", "id"})
    fs::copy_file(real() / (std::string("sites.") + e), copy / (std::string("sites.") + e));
  fs::create_symlink(fs::path("..") / "data" / "sites.dat", copy / "sites.dat");
  const auto real2Before = folderContents(real2);
  bool swapped = false;
  gOnStep = [&](std::string_view step) {
    if (step != "listed" || swapped) return;
    swapped = true;
    fs::rename(data, moved);
    fs::rename(swapIn, data);
  };
  platform::os::setWriteStepHook(onStep);
  rowsOf((copy / "sites.tab").string());
  platform::os::setWriteStepHook(nullptr);
  gOnStep = nullptr;
  ASSERT_TRUE(swapped);
  EXPECT_TRUE(folderContents(real2) == real2Before) << "the other stopped commit was acted on";
  EXPECT_FALSE(fs::exists(real() / ".sites.tab.~journal"))
      << "the journal the listed folder points to was not finished";
}

// Between a write's lock and the recovery it runs before it writes, the table's folder is
// swapped for a copy of itself that holds a commit stopped once its journal stood: the recovery
// works in the folder locked, and the swapped-in folder (its journal, its private folder, its
// files) keeps every byte; the write lands in the folder locked or is refused.
TEST_F(TablePaths, ARecoveryBeforeAWriteWorksInTheFolderLockedNotTheOneSwappedIn) {
  struct Case {
    const char* name;
    const char* statements;
    const char* rows;  // the rows of the folder locked when the write answers ok
  } cases[] = {
      {"a commit", "Insert Into Sites (Name) Values (\"mine\") Commit Table Sites",
       "s1;s2;new;mine;"},
      {"a metadata key", "Metadata Table Sites SetKey \"\\k\" To \"v\"", "s1;s2;new;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeTable(2);
    const fs::path proj = dir_ / "proj", moved = proj / "moved", stopped = proj / "stopped";
    ASSERT_NO_FATAL_FAILURE(commitStoppedOnceItsJournalStands(PathKind::Plain));
    ASSERT_TRUE(fs::exists(real() / ".sites.tab.~journal"));
    fs::remove_all(stopped);
    fs::copy(real(), stopped, fs::copy_options::recursive);
    const auto stoppedBefore = folderContents(stopped);
    // The session's open finishes the commit in the table's own folder.
    run("Open Table \"" + tableAt(PathKind::Plain) + "\"");
    bool swapped = false;
    gOnStep = [&](std::string_view step) {
      if (step != "locked" || swapped) return;
      swapped = true;
      fs::rename(real(), moved);
      fs::rename(stopped, real());
    };
    const std::string error = doErrorActingAtSteps(c.statements);
    run("Close All");
    ASSERT_TRUE(swapped) << error;
    EXPECT_TRUE(folderContents(real()) == stoppedBefore) << "the swapped-in folder changed";
    const std::string rows = rowsOf((moved / "sites.tab").string());
    EXPECT_EQ(rows, error.empty() ? c.rows : "s1;s2;new;") << error;
    fs::remove_all(moved);
  }
}

// A key saved on a full disk gives the system's reason, and the .TAB keeps its keys. The disk
// is a small file system mounted for the test (root alone may mount one).
TEST_F(TablePaths, AKeyOnAFullDiskGivesTheSystemsReason) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a small file system";
  const fs::path disk = dir_ / "disk";
  fs::create_directories(disk);
  const std::string mount = "mount -t tmpfs -o size=256k tmpfs '" + disk.string() + "'";
  if (std::system(mount.c_str()) != 0) GTEST_SKIP() << "no file system can be mounted here";
  struct Unmount {
    fs::path at;
    ~Unmount() { (void)!std::system(("umount '" + at.string() + "'").c_str()); }
  } unmount{disk};
  run("Close All");
  run("Create Table Sites (Name Char(12)) File \"" + (disk / "sites").string() +
      "\" Insert Into Sites (Name) Values (\"s1\") Commit Table Sites");
  run("Metadata Table Sites SetKey \"\\k\" To \"before\"");
  const std::string tab = fileText(disk / "sites.tab");
  // The rest of the disk filled.
  {
    std::ofstream filler(disk / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
           filler.flush()) {
    }
  }
  const std::string error =
      doError("Metadata Table Sites SetKey \"\\k\" To \"" + std::string(3000, 'v') + "\"");
  EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
  EXPECT_EQ(fileText(disk / "sites.tab"), tab);
  EXPECT_EQ(eval("GetMetadata$(Sites, \"\\k\")"), "before");
  run("Close All");
}

}  // namespace
}  // namespace standins::mapinfo::table_paths
