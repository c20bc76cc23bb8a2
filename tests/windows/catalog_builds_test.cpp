// The catalog builds by folder scan and the catalog nodes of the tree, on the docked window
// beside the simulated MapInfo: which files a scan catalogues, the exact statements of one
// build, a rebuild, a failure in the middle of the sort, the table build's closing of edited
// tables, and the entries the tree shows under its catalog roots.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalogs/services.h"
#include "core/state.h"
#include "platform/automation/variant.h"
#include "platform/controls/form.h"
#include "platform/controls/menu.h"
#include "platform/controls/treeview.h"
#include "platform/os/dialogs.h"
#include "platform/os/files.h"
#include "platform/text.h"
#include "shown_window_test.h"
#include "standins/mapinfo/tables.h"
#include "standins/mapinfo/transcript.h"

namespace tessaly::testing {
namespace {

namespace fs = std::filesystem;
using platform::Variant;
using platform::controls::Node;
using platform::controls::TreeView;
using standins::mapinfo::Channel;
using standins::mapinfo::Injections;
using Strings = std::vector<std::string>;

class CatalogBuilds : public ShownWindowTest {
 protected:
  fs::path share() const { return folder() / "share"; }
  void file(const fs::path& path, const std::string& text = "!Workspace\n") {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  // The user picks a file in `dir` in "Locate starting directory".
  static void pickIn(const fs::path& dir) {
    std::error_code ec;
    fs::path any = dir / "any.file";
    for (const auto& e : fs::directory_iterator(dir, ec))
      if (e.is_regular_file()) any = e.path();
    platform::os::scriptedDialogs().answer(any.string(), "Locate starting directory");
  }
  static void answer(const std::string& text, const std::string& prompt = {}) {
    platform::os::scriptedDialogs().answer(text, prompt);
  }
  // A column of the open table's live rows, in row order (a deleted row reads "").
  Strings column(const std::string& table, const std::string& col) {
    Strings values;
    const int rows = std::stoi(session().eval("TableInfo(" + table + ", 8)"));
    for (int i = 1; i <= rows; ++i) {
      session().doStatements("Fetch rec " + std::to_string(i) + " from " + table);
      if (std::string value = session().eval(table + "." + col); !value.empty())
        values.push_back(std::move(value));
    }
    return values;
  }
  static Strings sorted(Strings v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  // The program's statements since `from`, with the program's folder written "<dir>" and the
  // temporary file names "<tmp>".
  Strings shownDos(size_t from) const {
    Strings out;
    for (std::string d : dosSince(from)) {
      // A quoted temporary name ("<temp root>/temp/~mi0007").
      for (size_t at = d.find("~mi"); at != std::string::npos; at = d.find("~mi", at + 1)) {
        const size_t open = d.rfind('"', at), close = d.find('"', at);
        if (open == std::string::npos || close == std::string::npos) break;
        d.replace(open, close - open + 1, "\"<tmp>\"");
        at = open;
      }
      for (size_t at = d.find(folder().string()); at != std::string::npos;
           at = d.find(folder().string()))
        d.replace(at, folder().string().size(), "<dir>");
      out.push_back(std::move(d));
    }
    return out;
  }
  TreeView& tv() { return window().control<TreeView>("TV1"); }
  Node& node(const std::string& key) { return tv().nodes().item(Variant(key)); }
  Strings childTexts(const std::string& key) {
    Strings texts;
    for (const Node* n : node(key).childNodes()) texts.push_back(n->text());
    return texts;
  }
};

// Every ".wor" below the folder at any depth, its extension in any case, is catalogued as the
// disk spells it; a name that would come back changed from the catalog is logged and counted
// instead; links to folders are not entered, a link to a file is a file.
TEST_F(CatalogBuilds, ScanCataloguesEveryWorkspaceThatFitsTheCatalog) {
  struct Case {
    std::string path;  // below share()
    bool catalogued;
  };
  const std::string wide(60, 'w');
  const std::vector<Case> cases = {
      {"top.wor", true},
      {"UPPER.WOR", true},
      {"d1/Mixed.Wor", true},
      {"d1/d2/d3/deep.wor", true},
      {"d1/with \"quote\".wor", true},
      {"d1/with  blanks.wor", true},
      {"d1/caf\xc3\xa9.wor", true},
      {"d1/lat\xe9.wor", true},  // Windows-1252 bytes, as the table build takes them
      {"d1/" + std::string(40, 'a') + ".wor", true},
      {"d1/x.wor/inside.wor", true},
      {"d1/back\\slash.wor", false},
      {"d1/\xe6\x97\xa5\xe6\x9c\xac.wor", false},
      {"d1/" + std::string(41, 'b') + ".wor", false},
      {"long/" + wide + "/" + wide + "/" + wide + "/" + wide + "/w.wor", false},
      {"notes.txt", false},
      {"tool.mbx", false},
  };
  for (const Case& c : cases) file(share() / c.path);
  file(folder() / "outside" / "far.wor");
  fs::create_directory_symlink(folder(), share() / "up");
  fs::create_directory_symlink(folder() / "outside", share() / "out");
  fs::create_symlink(folder() / "outside" / "far.wor", share() / "linked.wor");

  Strings want = {"linked"};
  for (const Case& c : cases) {
    if (!c.catalogued) continue;
    const std::string name = platform::os::nameText(fs::path(c.path).filename().string());
    want.push_back(name.substr(0, name.size() - 4));
  }
  whileShown([&] {
    pickIn(share());
    answer("ok");
    workspacebuild();
    EXPECT_EQ(sorted(column("vqWorClass", "WorName")), sorted(want));
    // Each path the catalog holds names its file again.
    for (const std::string& path : column("vqWorClass", "WorPath")) {
      EXPECT_TRUE(path.starts_with(share().string() + "/")) << path;
      EXPECT_TRUE(platform::os::FileExists(path)) << path;
    }
    EXPECT_EQ(messages().back(),
              "Added  " + std::to_string(want.size()) +
                  " entries\r\n4 files not catalogued: their names do not fit the catalog (see "
                  "the log)");
    EXPECT_TRUE(logHas("Error Reported (buildwor) - " + share().string() +
                       "/d1/back\\slash.wor not catalogued: its name holds a \\"));
    EXPECT_TRUE(session().progressBars());
    EXPECT_EQ(platform::controls::Forms::screenMousePointer(), 0);
  });
}

TEST_F(CatalogBuilds, OneBuildAndItsRebuildSendTheseStatements) {
  file(share() / "only.wor");
  whileShown([&] {
    pickIn(share());
    answer("ok");
    const size_t from = programDos().size();
    workspacebuild();
    const std::string only = "\"<dir>/share/only.wor\"";
    EXPECT_EQ(shownDos(from),
              (Strings{"Set ProgressBars Off",
                       "Create Table \"vqWorClass\"(WorName Char(40), WorPath Char(256))  File "
                       "\"<dir>/vqWorClass\"",
                       "create index on vqWorClass (Worpath)",
                       "create index on vqWorClass (Worname)",
                       "select * from vqWorClass where worpath = " + only +
                           " and worname = \"only\" into ~temp1 noselect",
                       "Insert into vqWorClass (WorName , Worpath)  Values (\"only\"," + only +
                           ") ",
                       "Commit table vqWorClass",
                       "Close Table ~temp1",
                       "select * from vqWorClass order by WorName into ~temp1",
                       "Commit Table \"~temp1\" as \"<tmp>\"",
                       "Close Table ~temp1",
                       "Open Table \"<tmp>\" as ~temp1",
                       "Set Table ~temp1 Fastedit on Undo Off",
                       "Delete from vqWorClass",
                       "insert into vqWorClass select * from ~temp1",
                       "Commit table vqWorClass",
                       "Pack Table vqWorClass Data",
                       "Close Table ~temp1",
                       "Set ProgressBars On"}));
    EXPECT_EQ(messages().back(), "Added  1 entries");
    EXPECT_TRUE(state.gScratchFiles.empty());

    // A rebuild that finds the file as the catalog spells it writes nothing.
    pickIn(share());
    answer("ok");
    const size_t again = programDos().size();
    workspacebuild();
    EXPECT_EQ(shownDos(again),
              (Strings{"Set ProgressBars Off", "close table vqWorClass",
                       "Open table \"<dir>/vqWorClass\" as vqWorClass ",
                       "select * from vqWorClass where worpath = " + only +
                           " and worname = \"only\" into ~temp1 noselect",
                       "Fetch first from ~temp1", "Close Table ~temp1", "Set ProgressBars On"}));
    EXPECT_EQ(messages().back(), "Added  0 entries");
  });
}

// A second build finds every file known; a file renamed only in letter case updates its row.
TEST_F(CatalogBuilds, RebuildAddsNothingAndFollowsACaseOnlyRename) {
  for (const char* name : {"b.wor", "a.wor", "c/x.mbx", "c/y.MBX"}) file(share() / name);
  whileShown([&] {
    pickIn(share());
    answer("ok");
    workspacebuild();
    fs::rename(share() / "b.wor", share() / "B.wor");
    pickIn(share());
    answer("ok");
    workspacebuild();
    EXPECT_EQ(column("vqWorClass", "WorName"), (Strings{"a", "B"}));
    EXPECT_EQ(messages().back(), "Added  0 entries");
    for (int pass = 0; pass < 2; ++pass) {
      pickIn(share());
      answer("ok");
      AppCatbuild();
    }
    EXPECT_EQ(column("vqAppClass", "AppName"), (Strings{"x", "y"}));
    EXPECT_EQ(messages(), (Strings{"Added  2 entries", "Added  0 entries", "Added  2 entries",
                                   "Added  0 entries"}));
    // Each build counts its catalog's rows before and after the scan in these words.
    Strings counts;
    for (const std::string& e :
         session().transcript().texts(Channel::Eval, standins::mapinfo::OriginKind::Program))
      if (platform::lower(e).starts_with("tableinfo(vq")) counts.push_back(e);
    const std::string wor = "tableinfo(vqworclass, 8)", app = "tableinfo(vqappclass, 8)";
    EXPECT_EQ(counts, (Strings{wor, wor, wor, wor, app, app, app, app}));
  });
}

// Names as MapInfo stores them are found again: a name ending in blanks (stored without them),
// quotes and apostrophes are catalogued once, however often the catalog is built.
TEST_F(CatalogBuilds, OddNamesAreCataloguedOnce) {
  const Strings workspaces = {"ends in a blank .wor", "two blanks  .wor", "with \"quotes\".wor",
                              "it's.wor"};
  for (const std::string& name : workspaces) file(share() / name);
  file(share() / "tool .mbx");
  whileShown([&] {
    for (int pass = 0; pass < 3; ++pass) {
      pickIn(share());
      answer("ok");
      workspacebuild();
      pickIn(share());
      answer("ok");
      AppCatbuild();
    }
    EXPECT_EQ(sorted(column("vqWorClass", "WorName")),
              sorted({"ends in a blank", "two blanks", "with \"quotes\"", "it's"}));
    EXPECT_EQ(column("vqAppClass", "AppName"), Strings{"tool"});
    EXPECT_EQ(messages(), (Strings{"Added  4 entries", "Added  1 entries", "Added  0 entries",
                                   "Added  0 entries", "Added  0 entries", "Added  0 entries"}));
  });
}

namespace {
// Removes a folder tree deeper than a path can name, level by level through descriptors.
void removeDeep(int parent, const char* name) {
  const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    std::vector<std::string> names;
    if (DIR* dir = ::fdopendir(::dup(fd))) {
      while (const dirent* e = ::readdir(dir))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
          names.emplace_back(e->d_name);
      ::closedir(dir);
    }
    for (const std::string& n : names)
      if (::unlinkat(fd, n.c_str(), 0) != 0) removeDeep(fd, n.c_str());
    ::close(fd);
  }
  ::unlinkat(parent, name, AT_REMOVEDIR);
}
}  // namespace

// A tree deeper than a path can name: the folder the scan cannot list is logged, and every
// workspace it can reach is catalogued.
TEST_F(CatalogBuilds, FoldersTheScanCannotListAreLogged) {
  file(share() / "top.wor");
  const std::string level(200, 'd');
  std::string deepest = share().string();
  int fd = ::open(share().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  while (deepest.size() < 4300) {
    ASSERT_EQ(::mkdirat(fd, level.c_str(), 0755), 0);
    const int next = ::openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    ASSERT_GE(next, 0);
    fd = next;
    deepest += "/" + level;
  }
  const int w = ::openat(fd, "deep.wor", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(w, 0);
  ::close(w);
  ::close(fd);
  whileShown([&] {
    pickIn(share());
    answer("ok");
    workspacebuild();
    EXPECT_EQ(column("vqWorClass", "WorName"), Strings{"top"});
    bool logged = false;
    for (const std::string& line : logLines())
      logged = logged || (line.starts_with("\"Error Reported (buildwor) - " + share().string()) &&
                          line.ends_with(" not scanned: the folder cannot be listed\""));
    EXPECT_TRUE(logged);
  });
  const int top = ::open(share().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  removeDeep(top, level.c_str());
  ::close(top);
}

// A cancelled pick ends the build with its log line before MapInfo is told anything.
TEST_F(CatalogBuilds, CancelledPickIsLoggedAndChangesNothing) {
  whileShown([&] {
    const size_t from = programDos().size();
    for (const char* procedure : {"workspacebuild", "AppCatbuild"}) {
      answer("cancel", "Locate starting directory");
      std::string(procedure) == "workspacebuild" ? workspacebuild() : AppCatbuild();
      EXPECT_TRUE(logHas(std::string("Error Reported (") + procedure + ") - Cancel was selected."))
          << procedure;
    }
    EXPECT_EQ(dosSince(from), Strings{});
    EXPECT_FALSE(fs::exists(folder() / "vqWorClass.tab"));
    EXPECT_TRUE(session().progressBars());
  });
}

// A failure anywhere in the sort leaves the catalog holding every entry, on disk and open, and
// no scratch table behind.
TEST_F(CatalogBuilds, FailureMidSortLeavesTheCatalogWhole) {
  whileShown([&] {
    Strings want;
    for (const char* failing : {"Commit Table \"~temp1\" as ", "Delete from vqWorClass",
                                "insert into vqWorClass select", "Pack Table vqWorClass"}) {
      SCOPED_TRACE(failing);
      want.push_back("n" + std::to_string(want.size()));
      file(share() / (want.back() + ".wor"));
      session().injections().fail(Channel::Do, Injections::Match::Prefix, failing, 1234,
                                  "Injected.", Injections::kAlways);
      pickIn(share());
      workspacebuild();
      session().injections().clear();
      EXPECT_EQ(sorted(column("vqWorClass", "WorName")), want);
      EXPECT_EQ(session().eval("TableInfo(vqWorClass, 9)"), "F");
      session().doStatements("Close Table vqWorClass");
      session().doStatements("Open Table \"" + (folder() / "vqWorClass").string() +
                             "\" as vqWorClass");
      EXPECT_EQ(sorted(column("vqWorClass", "WorName")), want);
      EXPECT_TRUE(session().progressBars());
      EXPECT_EQ(platform::controls::Forms::screenMousePointer(), 0);
      // No scratch table of the build is left open.
      EXPECT_EQ(session().tables().find("~temp1"), nullptr);
    }
    EXPECT_TRUE(logHas("Error Reported (workspacebuild) - Injected."));
  });
}

// The table build closes the tables, asking about edited ones: discarded, saved, or kept open
// by a cancel, which ends the build before the folder is asked for.
TEST_F(CatalogBuilds, TableBuildAsksAboutEditedTables) {
  whileShown([&] {
    const std::string states = session().eval("TableInfo(States, 19)");
    fs::create_directories(share());
    for (const auto& e : fs::directory_iterator(fs::path(states).parent_path()))
      if (e.path().stem() == fs::path(states).stem())
        fs::copy_file(e.path(), (share() / "Towns").replace_extension(e.path().extension()));
    // A table MapInfo refuses is passed over.
    file(share() / "Broken.tab", "not a table");
    struct Case {
      const char* answer;
      bool built;
    };
    for (const Case& c : {Case{"cancel", false}, Case{"discard", true}, Case{"save", true}}) {
      SCOPED_TRACE(c.answer);
      if (!session().tables().find("States"))
        session().doStatements("Open Table \"" + states + "\" as States");
      session().doStatements("Update States Set Name = \"" + std::string(c.answer) +
                             "\" where rowid = 1");
      answer("yes", "All open tables will be closed - continue?");
      answer(c.answer, "Do you want to save the changes to States?");
      if (c.built) {
        pickIn(share());
        answer("ok", "Now doing build in MapInfo");
      } else {
        answer("ok", "Table catalog build abandoned");
      }
      const size_t from = programDos().size();
      BuildTableCat();
      const Strings sent = dosSince(from);
      EXPECT_NE(std::find(sent.begin(), sent.end(), "Close All Interactive"), sent.end());
      EXPECT_EQ(std::count(sent.begin(), sent.end(), "Set ProgressBars Off"), c.built ? 1 : 0);
      EXPECT_EQ(!companionMessages().empty() && companionMessages().back() == "BuildCat",
                c.built);
      EXPECT_EQ(session().tables().find("States") != nullptr, !c.built);
      EXPECT_EQ(session().tables().find("Towns") != nullptr, c.built);
      EXPECT_TRUE(session().progressBars());
      EXPECT_EQ(platform::os::scriptedDialogs().pendingAnswers(), 0u);
      // The map the grid showed went with Close All: the grid is greyed and takes no click.
      EXPECT_FALSE(grid().enabled());
      EXPECT_EQ(grid().backColor(), static_cast<int32_t>(0x8000000Fu));
    }
    session().doStatements("Open Table \"" + states + "\" as States");
    session().doStatements("Fetch first from States");
    EXPECT_EQ(session().eval("States.Name"), "save");
  });
}

// The entries of the workspace and table catalogs: texts and tags swapped by the show-path
// options, no node for a file gone or a name of the program's own, keys by row with gaps.
TEST_F(CatalogBuilds, CatalogNodesFollowTheirRowsAndOptions) {
  file(share() / "a.wor");
  file(share() / "b.wor");
  whileShown([&] {
    const std::string dir = folder().string();
    session().doStatements("Create Table vqWorClass (WorName Char(40), WorPath Char(256)) File \"" +
                           dir + "/vqWorClass\"");
    for (const char* name : {"b", "gone", "a"})
      session().doStatements("Insert into vqWorClass (WorName, WorPath) Values (\"" +
                             std::string(name) + "\", \"" + share().string() + "/" + name +
                             ".wor\")");
    session().doStatements("Commit table vqWorClass");
    session().doStatements("Close table vqWorClass");
    session().doStatements(
        "Create Table vqTableClass (Tablename Char(31), Tablepath Char(254), ObjectType "
        "Char(10), OrideStyle Char(61), ObjStyle Char(61), Geomcontig Char(1), GeomAvgSize "
        "Float) File \"" +
        dir + "/vqTableClass\"");
    // States is the open States' file; the others lie in /maps.
    const std::string states = session().eval("TableInfo(States, 19)");
    for (const char* name : {"States", "~vqstyle", "", "Elsewhere"})
      session().doStatements(
          "Insert into vqTableClass (Tablename, Tablepath, ObjectType, ObjStyle, Geomcontig) "
          "Values (\"" +
          std::string(name) + "\", \"" +
          (std::string(name) == "States" ? states : "/maps/" + std::string(name) + ".tab") +
          "\", \"4 Region\", \"Brush (2,255,0)\", \"T\")");
    session().doStatements("Commit table vqTableClass");
    session().doStatements("Close table vqTableClass");
    for (bool byPath : {false, true}) {
      SCOPED_TRACE(byPath);
      for (const char* option : {"worcat_show_path", "tabcat_show_path"})
        window().findItem(option)->setChecked(byPath);
      // A rebuilt tree keeps the catalogs' entries; the option's change shows them anew.
      buildtree();
      for (const char* root : {"Workspace", "Catalog"})
        while (node(root).children() > 0) tv().nodes().remove(Variant(node(root).child()->key()));
      buildworkspacecatalog();
      buildtablecatalog(false);
      const std::string a = share().string() + "/a.wor", b = share().string() + "/b.wor";
      EXPECT_EQ(node("W1").tag(), byPath ? "b" : b);
      EXPECT_EQ(node("W3").text(), byPath ? a : "a");
      EXPECT_EQ(node("W3").image(), "1workspace");
      EXPECT_EQ(childTexts("Workspace"), byPath ? (Strings{a, b}) : (Strings{"a", "b"}));
      EXPECT_TRUE(node("Workspace").expanded());
      EXPECT_EQ(node("Catalog").children(), 2);
      EXPECT_FALSE(node("Catalog").expanded());
      EXPECT_EQ(node("C1").image(), "TableOpen");
      EXPECT_EQ(node("C4").image(), "Table");
      EXPECT_EQ(node("C4").tag(), byPath ? "Elsewhere; T; Brush (2,255,0); 4 Region; "
                                         : "/maps/Elsewhere.tab; T; Brush (2,255,0); 4 Region; ");
      // A filled root gains nothing from a second fill.
      buildworkspacecatalog();
      EXPECT_EQ(node("Workspace").children(), 2);
    }
  });
}

}  // namespace
}  // namespace tessaly::testing
