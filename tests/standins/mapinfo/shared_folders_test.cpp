// Tables in folders that move, are copied or linked, or are shared with another user: a commit
// stopped midway is finished (or left) beside the table it was made for, wherever its folder
// went; another user's links, files and journals never make a commit write the first user's
// other files, never stop an open, and are named in the message; two processes on one table
// never mix their sets; and the files of a private table stay private.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/files.h"
#include "sql_fixture.h"

namespace standins::mapinfo {
namespace {

namespace fs = std::filesystem;
using testing_support::fileText;
using testing_support::QuerySession;

constexpr int kStopped = 77;
int gStopAt = 0;
int gStepsTaken = 0;

// Stops the process at its gStopAt-th step that puts files in place (the journal, each rename).
void stopAtRename(std::string_view step) {
  if ((step == "rename" || step == "journal") && ++gStepsTaken == gStopAt) ::_exit(kStopped);
}

// The contents of the files of a folder tree, by path relative to it (links by their target).
std::map<std::string, std::string> contents(const fs::path& dir) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const std::string name = fs::relative(it->path(), dir).string();
    if (it->is_symlink(ec))
      out[name] = "-> " + fs::read_symlink(it->path(), ec).string();
    else if (it->is_regular_file(ec))
      out[name] = fileText(it->path());
    else if (it->is_directory(ec))
      out[name] = "<folder>";
    else
      out[name] = "<other>";
  }
  return out;
}

// A user of the machine for the tests, made once (tests run as root).
struct User {
  uid_t uid = 0;
  gid_t gid = 0;
  std::string name;
};

std::optional<User> testUser(const std::string& name) {
  for (int tries = 0; tries < 2; ++tries) {
    if (const passwd* pw = ::getpwnam(name.c_str())) return User{pw->pw_uid, pw->pw_gid, name};
    const std::string command = "useradd -M -N -s /usr/sbin/nologin " + name + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 && !::getpwnam(name.c_str())) return std::nullopt;
  }
  return std::nullopt;
}

// What a child process answers, and how long it took.
struct Answer {
  std::string text;
  bool hung = false;
  double seconds = 0;
};

// Runs `work` in a child process as `user` (root when none) and answers the text it gives; a
// child that does not answer within `bound` seconds is stopped ("hung").
Answer runAs(const std::optional<User>& user, const std::function<std::string()>& work,
             double bound = 20) {
  int fds[2];
  if (::pipe(fds) != 0) return {"no pipe"};
  std::fflush(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    if (user && (::setgroups(0, nullptr) != 0 || ::setresgid(user->gid, user->gid, user->gid) != 0 ||
                 ::setresuid(user->uid, user->uid, user->uid) != 0))
      ::_exit(2);
    std::string text;
    try {
      text = work();
    } catch (const std::exception& e) {
      text = std::string("threw: ") + e.what();
    }
    (void)!::write(fds[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  Answer answer;
  pollfd p{fds[0], POLLIN, 0};
  char buffer[4096];
  for (;;) {
    const double spent =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (spent > bound) {
      answer.hung = true;
      ::kill(child, SIGKILL);
      break;
    }
    if (::poll(&p, 1, 50) <= 0) continue;
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    answer.text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  ::waitpid(child, nullptr, 0);
  answer.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return answer;
}

class SharedFolders : public QuerySession {
 protected:
  void SetUp() override {
    platform::os::setLockWait(std::chrono::milliseconds(300));
    tables_.setNoticeListener([this](const std::string& text) { notices_ += text + "\n"; });
  }
  void TearDown() override { platform::os::setLockWait(std::chrono::milliseconds(5000)); }

  // The names of the table's rows, as a fresh open reads them; "unopenable: ..." when it fails.
  std::string rowsOf(const std::string& file) {
    if (!doError("Close All").empty()) return "close failed";
    const std::string error = doError("Open Table \"" + file + "\" as Probe");
    if (!error.empty()) return "unopenable: " + error;
    std::string rows;
    run("Fetch first from Probe");
    while (eval("EOT(Probe)") != "T") {
      rows += eval("Probe.Name") + ";";
      run("Fetch next from Probe");
    }
    run("Close Table Probe");
    return rows;
  }

  // A table Sites of rows "s1".."sn" at `file`, closed.
  void sites(const std::string& file, int rows) {
    run("Create Table Sites (Name Char(12), N Integer) File \"" + file + "\"");
    for (int k = 1; k <= rows; ++k)
      run("Insert Into Sites (Name, N) Values (\"s" + std::to_string(k) + "\", " +
          std::to_string(k) + ")");
    run("Commit Table Sites");
    run("Close All");
  }

  std::string notices_;
};

std::set<std::string> hiddenNames(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().starts_with(".")) names.insert(e.path().filename().string());
  return names;
}

// A commit stopped once its journal is written, or before its third rename, then its folder
// moved, copied, or reached through a folder of links whose real files are opened first: the
// table opens there with its old rows or its new ones, whole, and nothing outside that folder
// changes.
TEST_F(SharedFolders, AStoppedCommitIsFinishedBesideTheTableWhereverItsFolderWent) {
  struct Operation {
    const char* name;
    const char* statements;
    const char* before;
    const char* after;
  } operations[] = {
      {"commit", "Insert Into Sites (Name) Values (\"new\") Delete From Sites Where RowID = 1 "
                 "Commit Table Sites",
       "s1;s2;s3;", "s2;s3;new;"},
      {"create index", "Create Index On Sites (Name)", "s1;s2;s3;", "s1;s2;s3;"},
  };
  enum class Fate { Moved, Copied, Linked };
  const std::pair<Fate, const char*> fates[] = {
      {Fate::Moved, "moved"}, {Fate::Copied, "copied"}, {Fate::Linked, "linked"}};
  const std::pair<int, const char*> stops[] = {{2, "after the journal"},
                                               {4, "before the third rename"}};
  for (const Operation& op : operations) {
    for (const auto& [fate, fateName] : fates) {
      for (const auto& [stop, stopName] : stops) {
        SCOPED_TRACE(std::string(op.name) + ", stopped " + stopName + ", folder " + fateName);
        // A file new to a set made through links goes beside the links: not this case.
        if (fate == Fate::Linked && std::string(op.name) == "create index") continue;
        run("Close All");
        const fs::path real = dir_ / "real", links = dir_ / "links", there = dir_ / "there";
        for (const fs::path& d : {real, links, there}) fs::remove_all(d);
        fs::create_directories(real);
        sites((real / "sites").string(), 3);
        // The table the commit is made on: the real one, or a folder of links to its files.
        fs::path table = real / "sites.tab";
        if (fate == Fate::Linked) {
          fs::create_directories(links);
          for (const char* e : {"tab", "dat", "map", "id"})
            fs::create_symlink(real / (std::string("sites.") + e),
                               links / (std::string("sites.") + e));
          table = links / "sites.tab";
        }
        run("Open Table \"" + table.string() + "\"");
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
          gStopAt = stop;
          gStepsTaken = 0;
          platform::os::setWriteStepHook(stopAtRename);
          try {
            run(op.statements);
          } catch (...) {
            ::_exit(1);
          }
          ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), kStopped);
        run("Close All");
        if (fate == Fate::Moved) {
          fs::rename(real, there);
          EXPECT_EQ(rowsOf((there / "sites.tab").string()), op.after);
          EXPECT_EQ(hiddenNames(there), std::set<std::string>{});
        } else if (fate == Fate::Copied) {
          fs::copy(real, there, fs::copy_options::recursive);
          const auto original = contents(real);
          const std::string found = rowsOf((there / "sites.tab").string());
          EXPECT_EQ(found, op.after);
          EXPECT_EQ(hiddenNames(there), std::set<std::string>{});
          EXPECT_EQ(contents(real), original);  // the original folder untouched
        } else {
          // The real files opened first, then the table through its links.
          EXPECT_EQ(rowsOf((real / "sites.tab").string()), op.after);
          const std::string linked = rowsOf((links / "sites.tab").string());
          EXPECT_EQ(linked, op.after);
          EXPECT_EQ(rowsOf((real / "sites.tab").string()), op.after);
          EXPECT_EQ(hiddenNames(links), std::set<std::string>{});
          EXPECT_EQ(hiddenNames(real), std::set<std::string>{});
        }
      }
    }
  }
}

// What another user plants in a shared folder where the first user's table stands: the first
// user's files stay as they were, her commit is refused naming what is in the way (or goes on
// beside a journal that is not hers), and nothing waits without end.
TEST_F(SharedFolders, AnotherUsersPlantingsNeverWriteTheFirstUsersFiles) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  const auto first = testUser("tessaly-first");
  const auto second = testUser("tessaly-second");
  if (!first || !second) GTEST_SKIP() << "no second user can be made";
  struct Case {
    const char* name;
    // What the second user plants, in the shared folder `shared` (the first user's private
    // folder is `home`).
    std::function<void(const fs::path& shared, const fs::path& home)> plant;
    const char* statements;  // the first user's, the table Sites of the shared folder open
    const char* error;       // a part of the message, "" when the statements run
    const char* notice;      // a part of what she is told, "" for nothing
    bool sharedChanges;      // the first user's files in the shared folder may change
    mode_t folderMode = 01777;
  } cases[] = {
      {"link to a private file",
       [](const fs::path& shared, const fs::path& home) {
         fs::create_symlink(home / "secret.txt", shared / "Copy.dat");
       },
       "Commit Table Sites As \"shared/Copy.tab\"", "is a link of user tessaly-second", "",
       false},
      {"link that leads nowhere",
       [](const fs::path& shared, const fs::path& home) {
         fs::create_symlink(home / "made.txt", shared / "Copy.map");
       },
       "Commit Table Sites As \"shared/Copy.tab\"", "is a link of user tessaly-second", "",
       false},
      {"link replacing a file of the open table",
       [](const fs::path& shared, const fs::path& home) {
         fs::remove(shared / "sites.dat");
         fs::create_symlink(home / "secret.txt", shared / "sites.dat");
       },
       "Insert Into Sites (Name) Values (\"new\") Commit Table Sites",
       "is a link of user tessaly-second", "", false, 0777},
      {"index file in the way",
       [](const fs::path& shared, const fs::path&) {
         std::ofstream(shared / "sites.ind") << "not an index";
       },
       "Create Index On Sites (Name)",
       "sites.ind is in the way: it belongs to user tessaly-second.", "", false},
      {"file in the way of a copy",
       [](const fs::path& shared, const fs::path&) {
         std::ofstream(shared / "Copy.map") << "the second user's";
       },
       "Commit Table Sites As \"shared/Copy.tab\"",
       "Copy.map is in the way: it belongs to user tessaly-second.", "", false},
      {"FIFO in the way",
       [](const fs::path& shared, const fs::path&) {
         ::mkfifo((shared / "Copy.map").c_str(), 0666);
       },
       "Commit Table Sites As \"shared/Copy.tab\"", "Copy.map is in the way: it is not a file",
       "", false},
      {"journal",
       [](const fs::path& shared, const fs::path&) {
         std::ofstream(shared / ".sites.tab.~journal") << "tessaly write journal 2\n";
       },
       "Insert Into Sites (Name) Values (\"new\") Commit Table Sites", "",
       "is not this user's journal (it is user tessaly-second's)", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run("Close All");
    notices_.clear();
    const fs::path shared = dir_ / "shared", home = dir_ / "home";
    fs::remove_all(shared);
    fs::remove_all(home);
    ::chmod(dir_.c_str(), 0755);
    fs::create_directories(shared);
    ::chmod(shared.c_str(), c.folderMode);
    fs::create_directories(home);
    std::ofstream(home / "secret.txt") << "the first user's secret";
    ASSERT_EQ(::chown(home.c_str(), first->uid, first->gid), 0);
    ASSERT_EQ(::chown((home / "secret.txt").c_str(), first->uid, first->gid), 0);
    ::chmod(home.c_str(), 0700);
    ::chmod((home / "secret.txt").c_str(), 0600);
    Answer made = runAs(first, [&] {
      sites((shared / "sites").string(), 2);
      return std::string("made");
    });
    ASSERT_EQ(made.text, "made");
    Answer planted = runAs(second, [&] {
      c.plant(shared, home);
      return std::string("planted");
    });
    ASSERT_EQ(planted.text, "planted");
    const auto homeBefore = contents(home);
    const auto sharedBefore = contents(shared);
    Answer done = runAs(first, [&] {
      run("Open Table \"shared/sites\"");
      const std::string error = doError(c.statements);
      run("Close All");
      return error + "|" + notices_ + "|" + rowsOf((shared / "sites.tab").string());
    });
    EXPECT_FALSE(done.hung);
    const std::string error = done.text.substr(0, done.text.find('|'));
    if (std::string(c.error).empty()) {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_TRUE(error.starts_with("Unable to")) << error;
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    if (!std::string(c.notice).empty()) {
      EXPECT_NE(done.text.find(c.notice), std::string::npos) << done.text;
    }
    EXPECT_EQ(contents(home), homeBefore);
    if (!c.sharedChanges) {
      EXPECT_EQ(contents(shared), sharedBefore);
    }
    // Her table still opens, with its rows (the new one where her commit went on).
    EXPECT_TRUE(done.text.ends_with(c.sharedChanges ? "|s1;s2;new;" : "|s1;s2;"))
        << done.text;
  }
}

// Another user's journal beside the table, held locked: the open returns at once with the
// table and a message naming the journal and its owner.
TEST_F(SharedFolders, ALockedJournalOfAnotherUserNeverStopsAnOpen) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  const auto first = testUser("tessaly-first");
  const auto second = testUser("tessaly-second");
  if (!first || !second) GTEST_SKIP() << "no second user can be made";
  const fs::path shared = dir_ / "shared";
  ::chmod(dir_.c_str(), 0755);
  fs::create_directories(shared);
  ::chmod(shared.c_str(), 01777);
  ASSERT_EQ(runAs(first, [&] {
              sites((shared / "sites").string(), 2);
              return std::string("made");
            }).text,
            "made");
  // The second user holds a lock on her journal until told to stop.
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  std::fflush(nullptr);
  const pid_t holder = ::fork();
  if (holder == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setresgid(second->gid, second->gid, second->gid) != 0 ||
        ::setresuid(second->uid, second->uid, second->uid) != 0)
      ::_exit(2);
    const fs::path journal = shared / ".sites.tab.~journal";
    const int fd = ::open(journal.c_str(), O_RDWR | O_CREAT, 0644);
    ::flock(fd, LOCK_SH);
    ::close(go[1]);
    char byte;
    (void)!::read(go[0], &byte, 1);  // until the pipe closes
    ::_exit(0);
  }
  ::close(go[0]);
  while (!fs::exists(shared / ".sites.tab.~journal"))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  Answer opened = runAs(first, [&] {
    const std::string error = doError("Open Table \"shared/sites\"");
    return error + "|" + notices_;
  }, 10);
  ::close(go[1]);
  ::waitpid(holder, nullptr, 0);
  EXPECT_FALSE(opened.hung);
  EXPECT_LT(opened.seconds, 5);
  EXPECT_EQ(opened.text,
            "|" + (shared / ".sites.tab.~journal").string() +
                " is not this user's journal (it is user tessaly-second's): it is left as it "
                "is.\n");
}

// Two processes on one table: the one whose table changed on disk since it read it refuses to
// save over it and keeps its edits; a reader slowed while another commits reads one set whole.
TEST_F(SharedFolders, ReadersAndWritersOfOneTableExcludeEachOther) {
  sites(path("sites"), 3);
  run("Open Table \"sites\"");
  // Another process deletes s2 and commits.
  const Answer other = runAs(std::nullopt, [&] {
    run("Delete From Sites Where RowID = 2 Commit Table Sites");
    return std::string("committed");
  });
  ASSERT_EQ(other.text, "committed");
  run("Insert Into Sites (Name) Values (\"mine\")");
  EXPECT_EQ(doError("Commit Table Sites"), "Unable to write file " + path("sites.tab") +
                                               ". The table changed on disk since it was read.");
  EXPECT_EQ(eval("TableInfo(Sites, 8)"), "4");  // her edit stays in the session
  EXPECT_EQ(rowsOf("sites"), "s1;s3;");
}

int gToWriter = -1, gFromWriter = -1;

// The reader's hook: once it holds the set, it lets the writer go and waits until the writer
// waits for its lock (at most a few seconds).
void letWriterGo(std::string_view step) {
  if (step != "read" || gToWriter < 0) return;
  (void)!::write(gToWriter, "r", 1);
  pollfd p{gFromWriter, POLLIN, 0};
  if (::poll(&p, 1, 3000) > 0) {
    char byte;
    (void)!::read(gFromWriter, &byte, 1);
  }
  gToWriter = -1;
}

// The writer's hook: tells the reader it is waiting for its lock.
void tellWaiting(std::string_view step) {
  if (step == "wait") (void)!::write(gFromWriter, "w", 1);
}

TEST_F(SharedFolders, AReaderSlowedWhileAnotherCommitsReadsOneSet) {
  sites(path("sites"), 3);
  int toWriter[2], fromWriter[2];
  ASSERT_EQ(::pipe(toWriter), 0);
  ASSERT_EQ(::pipe(fromWriter), 0);
  std::fflush(nullptr);
  const pid_t writer = ::fork();
  if (writer == 0) {
    platform::os::setLockWait(std::chrono::milliseconds(5000));
    gFromWriter = fromWriter[1];
    platform::os::setWriteStepHook(tellWaiting);
    // Once the reader reads (at most a few seconds).
    pollfd p{toWriter[0], POLLIN, 0};
    if (::poll(&p, 1, 3000) > 0) {
      char byte;
      (void)!::read(toWriter[0], &byte, 1);
    }
    const std::string error =
        doError("Open Table \"sites\" Delete From Sites Where RowID = 2 Commit Table Sites");
    ::_exit(error.empty() ? 0 : 1);
  }
  gToWriter = toWriter[1];
  gFromWriter = fromWriter[0];
  platform::os::setWriteStepHook(letWriterGo);
  run("Open Table \"sites\"");
  platform::os::setWriteStepHook(nullptr);
  int status = 0;
  ::waitpid(writer, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The reader read the set as it was before the commit, whole.
  std::string rows;
  run("Fetch first from Sites");
  while (eval("EOT(Sites)") != "T") {
    rows += eval("Sites.Name") + ";";
    run("Fetch next from Sites");
  }
  EXPECT_EQ(rows, "s1;s2;s3;");
  // Its commit does not undo the other's delete.
  run("Update Sites Set N = 7 Where RowID = 1");
  EXPECT_NE(doError("Commit Table Sites").find("changed on disk since it was read"),
            std::string::npos);
  EXPECT_EQ(rowsOf("sites"), "s1;s3;");
  for (int fd : {toWriter[0], toWriter[1], fromWriter[0], fromWriter[1]}) ::close(fd);
}

// A private table's new files and copies are as private as it is.
TEST_F(SharedFolders, NewFilesAndCopiesOfAPrivateTableStayPrivate) {
  sites(path("sites"), 2);
  for (const char* e : {"tab", "dat", "map", "id"})
    ::chmod(path(std::string("sites.") + e).c_str(), 0600);
  const auto modeOf = [](const std::string& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  };
  ::umask(022);
  run("Open Table \"sites\"");
  run("Create Index On Sites (Name)");
  ASSERT_TRUE(fs::exists(path("sites.ind")));
  EXPECT_EQ(modeOf(path("sites.ind")), 0600u);
  run("Commit Table Sites As \"copy\"");
  for (const char* e : {"tab", "dat", "map", "id", "ind"}) {
    SCOPED_TRACE(e);
    if (fs::exists(path(std::string("copy.") + e))) {
      EXPECT_EQ(modeOf(path(std::string("copy.") + e)), 0600u);
    }
  }
  EXPECT_EQ(modeOf(path("copy.tab")), 0600u);
}

}  // namespace
}  // namespace standins::mapinfo
