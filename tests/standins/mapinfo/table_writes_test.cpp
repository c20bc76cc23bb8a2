// Writes of users' table files: a write stopped at any of its steps leaves the table with its
// old rows or its new ones, and the next open removes what the write left; the files keep their
// mode and links; a name planted where a write could put a temporary is never written through.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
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
using testing_support::folderContents;
using testing_support::QuerySession;

// The step at which the child process stops, and the steps it has taken.
int gStopAt = 0;
int gStepsTaken = 0;
constexpr int kStopped = 77;

void stopAtStep(std::string_view) {
  if (++gStepsTaken == gStopAt) ::_exit(kStopped);
}

// The same, counting only the steps that put files in place: the journal and the renames.
void stopAtRename(std::string_view step) {
  if ((step == "rename" || step == "journal") && ++gStepsTaken == gStopAt) ::_exit(kStopped);
}

// The names in a folder that begin with a point: what a write leaves behind.
std::set<std::string> hiddenNames(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().starts_with(".")) names.insert(e.path().filename().string());
  return names;
}

class TableWrites : public QuerySession {
 protected:
  // Runs `write` in a child process stopped at its write step `step`; true when it stopped
  // there, false when the write ran to its end first.
  bool stoppedAt(int step, const std::function<void()>& write,
                 platform::os::WriteStepHook hook = stopAtStep) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      gStopAt = step;
      gStepsTaken = 0;
      platform::os::setWriteStepHook(hook);
      try {
        write();
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 1) << "the write failed at step " << step;
    return WEXITSTATUS(status) == kStopped;
  }

  void sites(int rows, const std::string& file = "sites") {
    run("Create Table Sites (Name Char(12), N Integer) File \"" + file + "\"");
    for (int k = 1; k <= rows; ++k)
      run("Insert Into Sites (Name, N) Values (\"s" + std::to_string(k) + "\", " +
          std::to_string(k) + ")");
    run("Commit Table Sites");
  }
};

// Every write of a table, stopped at each of its steps in turn: the next open finds the old
// rows or the new ones, never a table it cannot open, and no file the write left.
TEST_F(TableWrites, AWriteStoppedAtAnyStepLeavesTheOldOrTheNewTable) {
  struct Case {
    const char* write;
    const char* statements;  // run in the child, the table Sites open
    const char* file;        // the table the next open reads
    const char* before;      // its rows before the write ("" for no table yet)
    const char* after;       // and after it
  } cases[] = {
      {"commit", "Insert Into Sites (Name) Values (\"new\") Delete From Sites Where RowID = 1 "
                 "Commit Table Sites",
       "sites", "s1;s2;s3;", "s2;s3;new;"},
      {"pack", "Delete From Sites Where RowID = 2 Commit Table Sites Pack Table Sites Data",
       "sites", "s1;s2;s3;", "s1;s3;"},
      {"alter", "Alter Table Sites (Add Extra Char(4)) Update Sites Set Name = \"x\" "
                "Commit Table Sites",
       "sites", "s1;s2;s3;", "x;x;x;"},
      {"commit as a new table", "Commit Table Sites As \"copy\"", "copy", "", "s1;s2;s3;"},
      {"commit as over a table", "Commit Table Sites As \"other\"", "other", "o;", "s1;s2;s3;"},
      {"metadata key", "Metadata Table Sites SetKey \"\\k\" To \"v\"", "sites", "s1;s2;s3;",
       "s1;s2;s3;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.write);
    // The tables as each run finds them, copied back before each run.
    run("Close All");
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    run("Create Table Other (Name Char(12)) File \"other\" Insert Into Other (Name) Values "
        "(\"o\") Commit Table Other Close Table Other");
    sites(3);
    run("Close All");
    const fs::path pristine = dir_.string() + "-pristine";
    fs::remove_all(pristine);
    fs::copy(dir_, pristine);
    int step = 1;
    for (;; ++step) {
      SCOPED_TRACE("stopped at step " + std::to_string(step));
      run("Close All");
      fs::remove_all(dir_);
      fs::copy(pristine, dir_);
      run("Open Table \"sites\"");
      const bool stopped = stoppedAt(step, [&] { run(c.statements); });
      const std::string found = rowsOf(c.file);
      if (!stopped) {
        EXPECT_EQ(found, c.after);
        break;
      }
      if (std::string(c.before).empty()) {
        EXPECT_TRUE(found == c.after || found.starts_with("unopenable")) << found;
      } else {
        EXPECT_TRUE(found == c.before || found == c.after) << found;
      }
      EXPECT_EQ(hiddenNames(dir_), std::set<std::string>{});
      ASSERT_LT(step, 60);
    }
    EXPECT_GT(step, 3);  // the write has its steps: files, flushes, renames
    fs::remove_all(pristine);
  }
}

std::vector<std::string> gSteps;
void noteStep(std::string_view step) { gSteps.emplace_back(step); }

// A process that throws its files away may have the writes skip their flushes: a table is
// written in the same steps, in the same order, to the same rows.
TEST_F(TableWrites, WritesThatDoNotWaitForTheDiskTakeTheSameSteps) {
  std::map<bool, std::vector<std::string>> steps;
  for (const bool durable : {true, false}) {
    run("Close All");
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    platform::os::setWritesDurable(durable);
    gSteps.clear();
    platform::os::setWriteStepHook(noteStep);
    sites(2);
    run("Update Sites Set Name = \"x\" Where RowID = 1 Commit Table Sites");
    platform::os::setWriteStepHook(nullptr);
    platform::os::setWritesDurable(true);
    steps[durable] = gSteps;
    EXPECT_EQ(rowsOf("sites"), "x;s2;") << (durable ? "durable" : "not durable");
  }
  EXPECT_EQ(steps[false], steps[true]);
  EXPECT_NE(std::find(steps[true].begin(), steps[true].end(), "sync"), steps[true].end());
}

// A big table's commit stopped once its journal is written and at its second and third
// renames (where a table of new and old files would no longer open): the same.
TEST_F(TableWrites, ABigTableStoppedMidCommitOpensWhole) {
  sites(1);
  for (int k = 0; k < 14; ++k) run("Insert Into Sites (Name, N) Select Name, N From Sites");
  run("Insert Into Sites (Name, N) Select Name, N From Sites Where RowID <= 3616");
  run("Commit Table Sites");
  const std::string rows = eval("TableInfo(Sites, 8)");
  ASSERT_EQ(rows, "20000");
  for (int step : {1, 3, 4}) {
    SCOPED_TRACE("stopped at step " + std::to_string(step));
    EXPECT_TRUE(stoppedAt(
        step, [&] { run("Update Sites Set Name = \"big\" Commit Table Sites"); }, stopAtRename));
    run("Close All");
    run("Open Table \"sites\"");
    EXPECT_EQ(eval("TableInfo(Sites, 8)"), rows);
    run("Fetch first from Sites");
    const std::string name = eval("Sites.Name");
    run("Fetch last from Sites");
    EXPECT_EQ(eval("Sites.Name"), name);  // every row old, or every row new
    EXPECT_EQ(name, step == 1 ? "s1" : "big");  // past the journal the commit is finished
    EXPECT_EQ(hiddenNames(dir_), std::set<std::string>{});
  }
}

// A journal whose new files are gone, both from the private folder and from their places:
// the old table stays and the journal goes.
TEST_F(TableWrites, AJournalNamingFilesThatAreGoneLeavesTheOldTable) {
  sites(2);
  // Stopped once the journal is written, before the first rename.
  int journalStep = 0;
  for (int step = 1; step < 60 && !journalStep; ++step) {
    ASSERT_TRUE(stoppedAt(step, [&] {
      run("Insert Into Sites (Name) Values (\"new\") Commit Table Sites");
    }));
    if (fs::exists(dir_ / ".sites.tab.~journal")) journalStep = step;
  }
  ASSERT_NE(journalStep, 0);
  for (const auto& e : fs::directory_iterator(dir_))
    if (e.is_directory()) fs::remove_all(e.path());
  EXPECT_EQ(rowsOf("sites"), "s1;s2;");
  EXPECT_EQ(hiddenNames(dir_), std::set<std::string>{});
}

// Mode, owner and links of the table's files, and names planted where a write could put its
// temporaries or its journal: the files keep their mode and links, the planted names are never
// written through, and what is not the process owner's is left where it is.
TEST_F(TableWrites, WritesKeepModeAndLinksAndNeverFollowPlantedNames) {
  struct Case {
    const char* name;
    const char* statements;
    mode_t mode;
    bool linkedFiles;   // each file of the table a link into another folder
    bool plantedLinks;  // links to a victim at the names a write could use
  } cases[] = {
      {"commit of a 0600 table", "Insert Into Sites (Name) Values (\"new\") Commit Table Sites",
       0600, false, false},
      {"pack of a 0640 table", "Delete From Sites Where RowID = 1 Commit Table Sites "
                               "Pack Table Sites Data",
       0640, false, false},
      {"metadata of a 0600 table", "Metadata Table Sites SetKey \"\\k\" To \"v\"", 0600, false,
       false},
      {"commit through links", "Insert Into Sites (Name) Values (\"new\") Commit Table Sites",
       0640, true, false},
      {"metadata through links", "Metadata Table Sites SetKey \"\\k\" To \"v\"", 0600, true,
       false},
      {"commit with planted links",
       "Insert Into Sites (Name) Values (\"new\") Commit Table Sites", 0644, false, true},
      {"metadata with planted links", "Metadata Table Sites SetKey \"\\k\" To \"v\"", 0644, false,
       true},
  };
  const std::vector<std::string> parts = {"tab", "dat", "map", "id"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run("Close All");
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    sites(2);
    run("Close All");
    const fs::path real = dir_ / "real";
    fs::create_directories(real);
    for (const std::string& e : parts) {
      const fs::path file = dir_ / ("sites." + e);
      ::chmod(file.c_str(), c.mode);
      if (c.linkedFiles) {
        fs::rename(file, real / file.filename());
        fs::create_symlink(real / file.filename(), file);
      }
    }
    const fs::path victim = dir_ / "victim.txt";
    std::ofstream(victim) << "the user's own text";
    if (c.plantedLinks) {
      for (int n = 1; n <= 200; ++n)
        for (const std::string& e : parts)
          fs::create_symlink(victim, dir_ / (".~w" + std::to_string(::getpid()) + "_" +
                                             std::to_string(n) + "." + e));
      fs::create_symlink(victim, dir_ / ".sites.tab.~journal");
      // A leftover of another owner with a temporary's name.
      std::ofstream(dir_ / ".sites.tab.~wABCdef") << "not ours";
      if (::geteuid() == 0) {
        ASSERT_EQ(::chown((dir_ / ".sites.tab.~wABCdef").c_str(), 4242, 4242), 0);
      }
    }
    run("Open Table \"sites\"");
    run(c.statements);
    run("Close All");
    EXPECT_EQ(fileText(victim), "the user's own text");
    for (const std::string& e : parts) {
      SCOPED_TRACE(e);
      const fs::path file = dir_ / ("sites." + e);
      struct stat st {};
      ASSERT_EQ(::lstat(file.c_str(), &st), 0);
      EXPECT_EQ(S_ISLNK(st.st_mode), c.linkedFiles);
      ASSERT_EQ(::stat(file.c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_mode & 07777, c.mode);
    }
    const bool metadata = std::string(c.statements).starts_with("Metadata");
    EXPECT_EQ(rowsOf("sites"), metadata ? "s1;s2;" : std::string(c.name).starts_with("pack")
                                                         ? "s2;"
                                                         : "s1;s2;new;");
    if (metadata) {
      EXPECT_NE(fileText(c.linkedFiles ? real / "sites.tab" : dir_ / "sites.tab").find("\"\\k\""),
                std::string::npos);
    }
    if (c.plantedLinks) {
      if (::geteuid() == 0) {
        EXPECT_TRUE(fs::exists(dir_ / ".sites.tab.~wABCdef"));
      }
    }
    if (c.linkedFiles) {
      EXPECT_EQ(hiddenNames(real), std::set<std::string>{});
    }
  }
}

// A Pack of a table whose files this process wrote without a deleted record, and has not seen
// change since, leaves them as they are: they hold what the Pack would write (a packed copy of
// the table holds the same bytes). Files with deleted records, or changed since they were
// written (by another process, or a metadata key written into the .tab), are written again.
TEST_F(TableWrites, APackOfFilesAlreadyPackedLeavesThemAsTheyAre) {
  const auto stamps = [&](const std::string& stem) {
    std::string all;
    for (const char* e : {".tab", ".dat", ".map", ".id"})
      all += platform::os::fileStamp((dir_ / (stem + e)).string()) + " ";
    return all;
  };
  const auto bytes = [&](const std::string& stem) {
    std::string all;
    for (const char* e : {".dat", ".map", ".id"}) all += fileText(dir_ / (stem + e)) + "|";
    return all;
  };
  struct Case {
    const char* name;
    const char* pack;
    std::function<void()> before;  // once the table is open again
    bool written;                  // the Pack writes the files
    int rows;                      // as the files hold them after
  };
  const Case cases[] = {
      {"written packed", "Graphic Data", [] {}, false, 6},
      {"graphic only", "Graphic", [] {}, false, 6},
      {"a deleted record", "Graphic Data",
       [&] { run("Delete From Sites Where RowID = 2 Commit Table Sites"); }, true, 5},
      {"changed by another process", "Graphic Data",
       [&] {
         const fs::path map = dir_ / "sites.map";
         const std::string text = fileText(map);
         fs::remove(map);
         std::ofstream(map, std::ios::binary) << text;
         // Read again: a table read before the change would be refused as changed on disk.
         run("Close All Open Table \"" + path("sites.tab") + "\" as Sites");
       },
       true, 6},
      {"a metadata key written", "Graphic Data",
       [&] { run("Metadata Table Sites SetKey \"\\Author\" to \"J. Smith\""); }, true, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run("Close All");
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    writeSamples();
    run("Open Table \"" + path("States.tab") + "\"");
    run("Commit Table States As \"" + path("sites.tab") + "\"");
    run("Close All");
    run("Open Table \"" + path("sites.tab") + "\" as Sites");
    c.before();
    const std::string before = stamps("sites");
    run(std::string("Pack Table Sites ") + c.pack);
    EXPECT_EQ(stamps("sites") != before, c.written);
    // Whatever the Pack did, the table's files hold what a packed copy of it holds.
    run("Commit Table Sites As \"" + path("copy.tab") + "\"");
    EXPECT_EQ(bytes("sites"), bytes("copy"));
    const std::string rows = rowsOf(path("sites.tab"));
    EXPECT_EQ(std::count(rows.begin(), rows.end(), ';'), c.rows) << rows;
  }
}

// Files of the table's name in another letter case than either the table's or its upper case
// (left by another program): a new table written over them takes their names, each one, and
// leaves no second file beside it; so does a second write of the same files.
TEST_F(TableWrites, FilesInAnotherLetterCaseAreReplacedUnderTheirOwnNames) {
  const std::set<std::string> names{"Mixed.Dat", "Mixed.Map", "Mixed.Id", "mixed.tab"};
  for (const char* name : {"Mixed.Dat", "Mixed.Map", "Mixed.Id"})
    std::ofstream(dir_ / name, std::ios::binary) << "left by another program";
  run("Create Table Mixed (Name Char(10)) File \"" + path("mixed.tab") + "\"");
  const auto listed = [&] {
    std::set<std::string> found;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().stem() == "Mixed" || e.path().stem() == "mixed")
        found.insert(e.path().filename().string());
    return found;
  };
  EXPECT_EQ(listed(), names);
  const std::string empty = fileText(dir_ / "Mixed.Dat");
  EXPECT_NE(empty, "left by another program");
  run("Insert Into Mixed (Name) Values (\"one\") Commit Table Mixed");
  EXPECT_EQ(listed(), names);
  // The record went into the file of the other letter case.
  EXPECT_GT(fileText(dir_ / "Mixed.Dat").size(), empty.size());
}

// A disk that takes no more (a file size limit): the commit fails with MapInfo's message, the
// old files stay and nothing is left beside them.
TEST_F(TableWrites, AFullDiskFailsTheCommitAndKeepsTheOldTable) {
  sites(2);
  run("Close All");
  const std::set<std::string> before = [&] {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
    return names;
  }();
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    run("Open Table \"sites\"");
    for (int k = 0; k < 1000; ++k) run("Insert Into Sites (Name) Values (\"row\")");
    const std::string error = doError("Commit Table Sites");
    // The reason follows MapInfo's words.
    ::_exit(error == "Unable to write file " + path("sites.tab") + ". File too large." ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::set<std::string> after;
  for (const auto& e : fs::directory_iterator(dir_)) after.insert(e.path().filename().string());
  EXPECT_EQ(after, before);
  EXPECT_EQ(rowsOf("sites"), "s1;s2;");
}

// ---------------------------------------------------------------------------------------------
// Tables in folders that move, are copied or linked, or are shared with another user: a commit
// stopped midway is finished (or left) beside the table it was made for, wherever its folder
// went; another user's links, files and journals never make a commit write the first user's
// other files, never stop an open, and are named in the message; two processes on one table
// never mix their sets; and the files of a private table stay private.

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

// The pipes of a child of runAs that waits for its parent: it tells, the parent answers.
int gPauseTell = -1, gPauseAnswer = -1;

// In a child of runAs: lets the parent run its `midway` and waits until it has.
void pauseForParent() {
  (void)!::write(gPauseTell, "p", 1);
  char byte;
  (void)!::read(gPauseAnswer, &byte, 1);
}

// Runs `work` in a child process as `user` (root when none) and answers the text it gives; a
// child that does not answer within `bound` seconds is stopped ("hung"). When the child calls
// pauseForParent, `midway` runs in the parent meanwhile.
Answer runAs(const std::optional<User>& user, const std::function<std::string()>& work,
             double bound = 20, const std::function<void()>& midway = {}) {
  int fds[2], tell[2], answerPipe[2];
  if (::pipe(fds) != 0 || ::pipe(tell) != 0 || ::pipe(answerPipe) != 0) return {"no pipe"};
  std::fflush(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    gPauseTell = tell[1];
    gPauseAnswer = answerPipe[0];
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
  ::close(tell[1]);
  ::close(answerPipe[0]);
  Answer answer;
  pollfd p[2] = {{fds[0], POLLIN, 0}, {tell[0], POLLIN, 0}};
  char buffer[4096];
  for (;;) {
    const double spent =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (spent > bound) {
      answer.hung = true;
      ::kill(child, SIGKILL);
      break;
    }
    if (::poll(p, 2, 50) <= 0) continue;
    if (p[1].revents & POLLIN) {
      char byte;
      if (::read(tell[0], &byte, 1) == 1) {
        if (midway) midway();
        (void)!::write(answerPipe[1], "g", 1);
      }
      continue;
    }
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    answer.text.append(buffer, static_cast<size_t>(n));
  }
  for (int fd : {fds[0], tell[0], answerPipe[1]}) ::close(fd);
  ::waitpid(child, nullptr, 0);
  answer.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return answer;
}

class SharedFolders : public TableWrites {
 protected:
  void SetUp() override {
    platform::os::setLockWait(std::chrono::milliseconds(300));
    tables_.setNoticeListener([this](const std::string& text) { notices_ += text + "\n"; });
  }
  void TearDown() override { platform::os::setLockWait(std::chrono::milliseconds(5000)); }

  // A table Sites of rows "s1".."sn" at `file`, closed.
  void sites(const std::string& file, int rows) {
    TableWrites::sites(rows, file);
    run("Close All");
  }

  std::string notices_;
};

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
        ASSERT_TRUE(stoppedAt(stop, [&] { run(op.statements); }, stopAtRename));
        run("Close All");
        if (fate == Fate::Moved) {
          fs::rename(real, there);
          EXPECT_EQ(rowsOf((there / "sites.tab").string()), op.after);
          EXPECT_EQ(hiddenNames(there), std::set<std::string>{});
        } else if (fate == Fate::Copied) {
          fs::copy(real, there, fs::copy_options::recursive);
          const auto original = folderContents(real);
          const std::string found = rowsOf((there / "sites.tab").string());
          EXPECT_EQ(found, op.after);
          EXPECT_EQ(hiddenNames(there), std::set<std::string>{});
          EXPECT_EQ(folderContents(real), original);  // the original folder untouched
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
    bool beforeOpen = false;  // planted before her open, else while her table is open
    bool reopens = true;      // false: the second user took a file of hers away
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
       "is a link of user tessaly-second", "", false, 0777, false, false},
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
       "is not this user's journal (it is user tessaly-second's)", true, 01777, true},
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
    // The second user plants while the first user's table is open (before, for a journal).
    std::string planted;
    std::map<std::string, std::string> homeBefore, sharedBefore;
    Answer done = runAs(
        first,
        [&] {
          if (c.beforeOpen) pauseForParent();
          run("Open Table \"shared/sites\"");
          if (!c.beforeOpen) pauseForParent();
          const std::string error = doError(c.statements);
          run("Close All");
          const std::string told = notices_;
          return error + "|" + told + "|" + rowsOf((shared / "sites.tab").string());
        },
        20,
        [&] {
          planted = runAs(second, [&] {
                      c.plant(shared, home);
                      return std::string("planted");
                    }).text;
          homeBefore = folderContents(home);
          sharedBefore = folderContents(shared);
        });
    ASSERT_EQ(planted, "planted");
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
    EXPECT_EQ(folderContents(home), homeBefore);
    if (!c.sharedChanges) {
      EXPECT_EQ(folderContents(shared), sharedBefore);
    }
    // Her table still opens, with its rows (the new one where her commit went on).
    if (c.reopens) {
      EXPECT_TRUE(done.text.ends_with(c.sharedChanges ? "|s1;s2;new;" : "|s1;s2;"))
          << done.text;
    }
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
