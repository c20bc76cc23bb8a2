// Writes of users' table files: a write stopped at any of its steps leaves the table with its
// old rows or its new ones, and the next open removes what the write left; the files keep their
// mode and links; a name planted where a write could put a temporary is never written through.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/os/files.h"
#include "sql_fixture.h"

namespace standins::mapinfo {
namespace {

namespace fs = std::filesystem;
using testing_support::fileText;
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

  // The names of the table's rows, as a fresh open reads them; "unopenable" when it fails.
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

  void sites(int rows) {
    run("Create Table Sites (Name Char(12), N Integer) File \"sites\"");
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

}  // namespace
}  // namespace standins::mapinfo
