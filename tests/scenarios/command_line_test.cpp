// The command lines of the programs: what each says about a command line it cannot take
// (naming the word it did not understand, the file it cannot open) and its help, with the
// exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// status stays -1 when the pipe cannot be opened or the child did not exit normally.
struct Outcome {
  int status = -1;
  std::string output;  // standard output and error together
};

// Appending 2>&1 makes the shell merge standard error into the pipe. The output is read in
// 4096-byte chunks until fread returns 0.
Outcome run(const std::string& command) {
  Outcome r;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.output.append(buffer, n);
  const int status = ::pclose(pipe);
  // pclose returns a wait status. Only a normal exit yields its code, and a child ended by a
  // signal gives -1.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(CommandLine, EachProgramSaysWhatItCannotTakeAndWhatItOffers) {
  // The process id keeps concurrent runs apart. remove_all clears anything left behind by an
  // earlier run with the same id.
  const fs::path folder =
      fs::temp_directory_path() / ("tessaly-command-line-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  // These are a JSON file that is not a table, a one-line script and a .tab file holding text.
  // Nope.tab is never created.
  std::ofstream(folder / "places.json") << "{\"type\": \"FeatureCollection\"}\n";
  std::ofstream(folder / "empty.tvs") << "press OK\n";
  std::ofstream(folder / "Garbage.tab") << "this is no table\n";
  const std::string json = (folder / "places.json").string();
  const std::string garbage = (folder / "Garbage.tab").string();
  const std::string missing = (folder / "Nope.tab").string();
  const std::string script = (folder / "empty.tvs").string();
  const std::string tessaly = TESSALY_PROGRAM;
  const std::string console = MAPINFO_CONSOLE;

  struct Case {
    std::string command;
    int status;
    std::string says;
  };
  // Exit status 2 marks an unusable command line, 0 help and 3 a file that cannot be opened. says
  // only needs to appear somewhere in the output.
  const Case cases[] = {
      {tessaly + " mapinfo --bogus", 2, "tessaly: unknown option --bogus\nusage: tessaly mapinfo"},
      {tessaly + " --bogus", 2, "tessaly: unknown option --bogus\n"},
      {tessaly + " mapinfi", 2, "tessaly: unknown host mapinfi (mapinfo or mapx)\n"},
      {tessaly + " mapinfo --script", 2, "tessaly: --script needs a value\n"},
      {tessaly + " mapinfo --geoset a.gst", 2, "tessaly: --geoset is for mapx only\n"},
      {tessaly + " mapinfo --screenshot out", 2, "tessaly: --screenshot needs --script\n"},
      {tessaly, 2, "usage: tessaly mapinfo"},
      {tessaly + " --help", 0,
       "tessaly mapx [--geoset FILE.gst] [TABLE.tab ...] [--program-folder DIR]\n"},
      {tessaly + " mapinfo " + json + " --script " + script, 3,
       "tessaly: " + json +
           ": not a MapInfo table; only MapInfo .TAB tables and workspaces (.WOR) open\n"},
      {tessaly + " mapx " + json + " --script " + script, 3,
       "tessaly: " + json + ": not a MapInfo table; only MapInfo .TAB tables and geosets"},
      // A table that is not there is named; one that is there but does not read is told so.
      {tessaly + " mapx " + missing + " --script " + script, 3, "tessaly: " + missing + ": "},
      {tessaly + " mapinfo " + missing + " --script " + script, 3, "tessaly: " + missing + ": "},
      {tessaly + " mapx " + garbage + " --script " + script, 3,
       "tessaly: " + garbage + ": not a readable MapInfo table (cannot open table file)\n"},
      {tessaly + " mapinfo " + garbage + " --script " + script, 3,
       "tessaly: " + garbage + ": not a readable MapInfo table (Unable to open file "},
      {console + " --help", 0,
       "  do <statements>     runs MapBasic statements: \"ok\" or \"error <code> <text>\"\n"},
      {console + " --help", 0, "  eval <expression>   MapInfo's answer to an expression"},
      {console + " --help", 0, "  menu <number>       runs a menu command"},
      {console + " --bogus", 2, "mapinfo-console: unknown option --bogus\nusage: mapinfo-console"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const Outcome r = run(c.command);
    EXPECT_EQ(r.status, c.status) << r.output;
    // Matching a substring lets a case check just a prefix. For example, the missing-table cases
    // check only "tessaly: <path>: ".
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
  fs::remove_all(folder);
}

}  // namespace
