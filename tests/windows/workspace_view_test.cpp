// The workspace view beside the simulated MapInfo: a workspace read into ~vqWorTemp and
// written back with every line the user left alone byte for byte, an edit of a line the view
// holds in part refused with the file left as it was, a save that fails part-way leaving the
// old file, a failed load leaving the view it found, and doublequotes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogs/services.h"
#include "core/state.h"
#include "model/mi_props.h"
#include "model/property_classes.h"
#include "platform/automation/error.h"
#include "platform/automation/variant.h"
#include "platform/controls/treeview.h"
#include "platform/os/dialogs.h"
#include "platform/os/files.h"
#include "shown_window_test.h"
#include "standins/mapinfo/transcript.h"

namespace tessaly::testing {
namespace {

namespace fs = std::filesystem;
using platform::Variant;
using platform::controls::Node;
using platform::controls::TreeView;
using standins::mapinfo::Channel;
using standins::mapinfo::Injections;

class WorkspaceViewTest : public ShownWindowTest {
 protected:
  // A workspace catalog entry for the file, as the catalog lists it (name shown, path in the
  // tag).
  Node& entryFor(const fs::path& file) {
    TreeView& tv = window().control<TreeView>("TV1");
    Node& node = tv.nodes().add(Variant(std::string("Workspace")),
                                platform::controls::kTvwChild, "W" + std::to_string(++entries_),
                                file.stem().string(), "1workspace");
    node.setTag(file.string());
    return node;
  }
  fs::path workspace(const std::string& name, std::string_view bytes) {
    const fs::path file = folder() / name;
    writeBytes(file, bytes);
    return file;
  }
  std::vector<std::string> viewLines() {
    std::vector<std::string> lines;
    session().doStatements("Fetch first from ~vqWorTemp");
    while (session().eval("Eot(~vqWorTemp)") != "T") {
      lines.push_back(session().eval("~vqWorTemp.WorLine"));
      session().doStatements("Fetch next from ~vqWorTemp");
    }
    return lines;
  }
  std::vector<std::string> filesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  bool asked(const std::string& prompt) {
    for (const auto& r : platform::os::scriptedDialogs().requests())
      if (r.prompt == prompt) return true;
    return false;
  }

 private:
  int entries_ = 0;
};

// Whatever its bytes, every line comes back as it was read, with the file's own line ends:
// lines ending in blanks, lines longer than the view's width, bytes a row cannot hold and
// lines past the view's 2000 included. Saving asks nothing.
TEST_F(WorkspaceViewTest, LoadThenSaveGivesTheFileBackByteForByte) {
  const std::string longest(256, 'x');
  std::string many;
  for (int i = 1; i <= 2500; ++i) many += "' line " + std::to_string(i) + "\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    size_t viewRows;
  } cases[] = {
      {"CR LF lines, quotes, blank lines",
       "!Workspace\r\n\r\nOpen Table \"States\" As States Interactive\r\n"
       "Set Window FrontWindow() Title \"A \"\"quoted\"\" title\"\r\n\r\n",
       5},
      {"LF lines, no end on the last", "!Workspace\nMap From States\n  Position (1,1)", 3},
      {"a Windows-1252 byte and a UTF-8 word",
       "' Caf\xe9 map\r\n' \xe6\x97\xa5\xe6\x9c\xac \xc3\xa9t\xc3\xa9\r\n", 2},
      {"every byte but NUL, CR and LF",
       [] {
         std::string all;
         for (int b = 1; b < 256; ++b)
           if (b != '\r' && b != '\n') all += static_cast<char>(b);
         return all.substr(0, 120) + "\r\n" + all.substr(120) + "\r\n";
       }(),
       2},
      {"tabs", "Map From States\t\r\n\t\r\n", 2},
      {"a line of 256 characters", longest + "\r\n", 1},
      {"a line of 254 characters", std::string(254, 'w') + "\r\n", 1},
      {"an empty file", "", 0},
      {"a CR inside a line", "' one\rtwo\r\n", 1},
      {"lines ending in blanks", "!Workspace \r\nMap From States  \r\n   \r\n", 3},
      {"a line of 300 characters", "!Workspace\r\n" + std::string(300, 'y') + "\r\n", 2},
      {"a NUL", std::string("!Workspace\r\n' a\0b\r\nMap From A\r\n", 28), 3},
      {"2500 lines", many, 2000},
      {"mixed line ends", "!Workspace\r\nMap From A\n' c\r\n", 3},
  };
  whileShown([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const fs::path file = workspace("round.wor", c.bytes);
      ASSERT_TRUE(LoadWorkspaceView(&entryFor(file)));
      EXPECT_EQ(viewLines().size(), c.viewRows);
      platform::os::scriptedDialogs().reset();
      SaveWorkspaceView();
      EXPECT_TRUE(platform::os::scriptedDialogs().requests().empty());
      EXPECT_EQ(readBytes(file), c.bytes);
    }
  });
}

// A workspace as MapInfo writes it: most lines end in a blank, one is longer than the view's
// width.
const std::string kWorkspaceAsMapInfoWritesIt =
    "!Workspace\r\n"
    "!Version 950\r\n"
    "!Charset WindowsLatin1\r\n"
    "Open Table \"States\" As States Interactive \r\n"
    "Open Table \"Roads\" As Roads Interactive \r\n"
    "Map From Roads,States \r\n"
    "  Position (0.0520833,0.0520833) Units \"in\"\r\n"
    "  Width 6.625 Units \"in\" Height 4.34375 Units \"in\" \r\n"
    "Set Window FrontWindow() ScrollBars Off Autoscroll On\r\n"
    "Set Map\r\n"
    "  CoordSys Earth Projection 1, 104\r\n"
    "  Center (-96.0,38.0)\r\n"
    "  Zoom 3000 Units \"mi\"\r\n"
    "' " + std::string(290, 'n') + "\r\n"
    "Set Map\r\n"
    "  Layer 1\r\n"
    "    Display Graphic\r\n"
    "    Label Line None Position Right Font (\"Arial\",0,9,0) Pen (1,2,0) \r\n"
    "      With Name\r\n";

// The save writes every line the user left alone byte for byte, blanks at their ends and line
// ends included, and the view's row for a line edited or added; a line deleted leaves the
// file. The whole file is compared.
TEST_F(WorkspaceViewTest, ASaveWritesTheEditedLinesAndEveryOtherByteAsItWas) {
  const std::string& w = kWorkspaceAsMapInfoWritesIt;
  const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  struct Case {
    const char* name;
    std::vector<std::string> statements;  // the user's edits of the view
    std::string saved;
  } cases[] = {
      {"a line ending in a blank edited",
       {"Update ~vqWorTemp Set WorLine = \"Open Table \"\"Rivers\"\" As Roads Interactive\" "
        "where rowid = 5"},
       replaced(w, "Open Table \"Roads\" As Roads Interactive \r\n",
                "Open Table \"Rivers\" As Roads Interactive\r\n")},
      {"a line edited, the long line left alone",
       {"Update ~vqWorTemp Set WorLine = \"  Zoom 500 Units \"\"mi\"\"\" where rowid = 13"},
       replaced(w, "  Zoom 3000 Units", "  Zoom 500 Units")},
      {"the long line deleted", {"Delete from ~vqWorTemp where rowid = 14"},
       replaced(w, "' " + std::string(290, 'n') + "\r\n", "")},
      {"a line deleted and one added at the end",
       {"Delete from ~vqWorTemp where rowid = 9",
        "Insert into ~vqWorTemp (WorLine) Values (\"Set Window FrontWindow() Max\")"},
       replaced(w, "Set Window FrontWindow() ScrollBars Off Autoscroll On\r\n", "") +
           "Set Window FrontWindow() Max\r\n"},
      {"an edit typed back as it was",
       {"Update ~vqWorTemp Set WorLine = \"Map From Roads,States\" where rowid = 6"}, w},
  };
  whileShown([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const fs::path file = workspace("mapinfo.wor", w);
      ASSERT_TRUE(LoadWorkspaceView(&entryFor(file)));
      for (const std::string& statement : c.statements) session().doStatements(statement);
      platform::os::scriptedDialogs().reset();
      SaveWorkspaceView();
      EXPECT_TRUE(platform::os::scriptedDialogs().requests().empty());
      EXPECT_EQ(readBytes(file), c.saved);
    }
  });
}

// A row inserted in the middle (the table packed and its rows renumbered) and lines past the
// view's 2000: the rows around it keep their lines' bytes, the lines past the view follow.
TEST_F(WorkspaceViewTest, ARowInsertedAndTheLinesPastTheViewKeepTheirBytes) {
  std::string many;
  for (int i = 1; i <= 2100; ++i) many += "' line " + std::to_string(i) + " \n";
  whileShown([&] {
    const fs::path file = workspace("many.wor", many);
    ASSERT_TRUE(LoadWorkspaceView(&entryFor(file)));
    state.gBrowseTable = "~vqWorTemp";
    ASSERT_TRUE(boundMIProps().InsertTableRow(3));
    session().doStatements("Update ~vqWorTemp Set WorLine = \"' new\" where rowid = 3");
    SaveWorkspaceView();
    const size_t third = many.find("' line 3 ");
    EXPECT_EQ(readBytes(file), many.substr(0, third) + "' new\n" + many.substr(third));
  });
}

// An edit of a line whose row holds only part of it is not saved: the message names the line
// and what to do, and the file keeps every byte.
TEST_F(WorkspaceViewTest, AnEditOfALineTheViewHoldsInPartIsRefused) {
  const std::string nul = std::string("!Workspace\r\n' a\0b\r\nMap From A\r\n", 28);
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> statements;
    std::string message;
  } cases[] = {
      {"the long line edited", kWorkspaceAsMapInfoWritesIt,
       {"Update ~vqWorTemp Set WorLine = \"' short\" where rowid = 14"},
       "line 14 is longer than 254 characters, and its row holds the first 254 alone; it was "
       "edited, and the save would lose the rest of it. Open the workspace again to drop the "
       "edit and change line 14 in a text editor, or delete its row to remove the line."},
      {"a line with a NUL edited", nul,
       {"Update ~vqWorTemp Set WorLine = \"' abc\" where rowid = 2"},
       "line 2 holds bytes its row cannot keep; it was edited, and the save would lose the rest "
       "of it. Open the workspace again to drop the edit and change line 2 in a text editor, or "
       "delete its row to remove the line."},
  };
  whileShown([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const fs::path file = workspace("part.wor", c.bytes);
      ASSERT_TRUE(LoadWorkspaceView(&entryFor(file)));
      for (const std::string& statement : c.statements) session().doStatements(statement);
      const std::string message = "Workspace " + file.string() + " was not saved: " + c.message;
      platform::os::scriptedDialogs().reset();
      platform::os::scriptedDialogs().answer("ok", message);
      SaveWorkspaceView();
      EXPECT_TRUE(asked(message));
      EXPECT_EQ(readBytes(file), c.bytes);
    }
  });
}

// A line MapInfo refuses to take is no row of the view, and stays in the file in its place.
TEST_F(WorkspaceViewTest, ALineMapInfoRefusesIsLeftOutOfTheViewAndKeptInTheFile) {
  whileShown([&] {
    const std::string bytes = "!Workspace\r\n' second \r\nMap From A\r\n";
    const fs::path file = workspace("refused.wor", bytes);
    session().injections().fail(Channel::Do, Injections::Match::Exact, "tstr = \"' second \"",
                                1, "Injected failure.");
    ASSERT_TRUE(LoadWorkspaceView(&entryFor(file)));
    EXPECT_EQ(viewLines(), (std::vector<std::string>{"!Workspace", "Map From A"}));
    session().doStatements("Update ~vqWorTemp Set WorLine = \"Map From B\" where rowid = 2");
    SaveWorkspaceView();
    EXPECT_EQ(readBytes(file), "!Workspace\r\n' second \r\nMap From B\r\n");
  });
}

// A line with a byte its one-byte charset leaves unassigned (0x98 in WindowsCyrillic) is shown,
// the byte as "?": left alone it is saved byte for byte; an edit of it is refused naming it.
TEST_F(WorkspaceViewTest, ALineWithBytesItsCharsetLeavesUnassignedIsShownAndKept) {
  whileShown([&] {
    const std::string bytes =
        "!Workspace\r\n!Charset WindowsCyrillic\r\n' \xca\x98\xe0\r\nMap From A\r\n";
    const fs::path file = workspace("unassigned.wor", bytes);
    ASSERT_TRUE(LoadWorkspaceView(&entryFor(file)));
    EXPECT_EQ(viewLines(), (std::vector<std::string>{"!Workspace", "!Charset WindowsCyrillic",
                                                     "' К?а", "Map From A"}));
    session().doStatements("Update ~vqWorTemp Set WorLine = \"Map From B\" where rowid = 4");
    platform::os::scriptedDialogs().reset();
    SaveWorkspaceView();
    EXPECT_TRUE(platform::os::scriptedDialogs().requests().empty());
    const std::string saved =
        "!Workspace\r\n!Charset WindowsCyrillic\r\n' \xca\x98\xe0\r\nMap From B\r\n";
    EXPECT_EQ(readBytes(file), saved);
    session().doStatements("Update ~vqWorTemp Set WorLine = \"' Ка\" where rowid = 3");
    const std::string message =
        "Workspace " + file.string() + " was not saved: line 3 holds bytes its charset leaves "
        "unassigned, which its row shows as ?; it was edited, and the save would lose the rest "
        "of it. Open the workspace again to drop the edit and change line 3 in a text editor, or "
        "delete its row to remove the line.";
    platform::os::scriptedDialogs().answer("ok", message);
    SaveWorkspaceView();
    EXPECT_TRUE(asked(message));
    EXPECT_EQ(readBytes(file), saved);
  });
}

// A workspace is read, shown, edited and saved in the charset its "!Charset" line names: its
// lines show their own characters, an edit in that charset is written back in it, and what the
// charset cannot hold is refused as it is typed, the file left as it was.
TEST_F(WorkspaceViewTest, EachWorkspaceIsReadShownEditedAndSavedInItsOwnCharset) {
  struct Case {
    const char* charset;
    std::string line;      // line 3 as the file holds it
    const char* shown;     // as the view shows it
    const char* edited;    // the user's edit of it
    std::string saved;     // the edit as the file then holds it
    const char* foreign;   // a text the charset cannot hold
  } cases[] = {
      {"WindowsCyrillic", "' \xca\xe0\xf0\xf2\xe0", "' Карта", "' Новая карта",
       "' \xcd\xee\xe2\xe0\xff \xea\xe0\xf0\xf2\xe0", "' Café"},
      {"WindowsGreek", "' \xd7\xdc\xf1\xf4\xe7\xf2", "' Χάρτης", "' Νέος",
       "' \xcd\xdd\xef\xf2", "' Карта"},
      {"WindowsLatin1", "' Caf\xe9", "' Café", "' Données €", "' Donn\xe9" "es \x80", "' Карта"},
      {"UTF-8", "' Карта Café", "' Карта Café", "' Χάρτης ✓", "' Χάρτης ✓", nullptr},
  };
  whileShown([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.charset);
      const std::string head = "!Workspace\r\n!Charset " + std::string(c.charset) + "\r\n";
      const std::string bytes = head + c.line + "\r\nMap From A\r\n";
      const fs::path file = workspace("charset.wor", bytes);
      ASSERT_TRUE(LoadWorkspaceView(&entryFor(file)));
      EXPECT_EQ(viewLines(), (std::vector<std::string>{"!Workspace", "!Charset " +
                                                       std::string(c.charset), c.shown,
                                                       "Map From A"}));
      EXPECT_EQ(state.gWorCharset, c.charset);
      if (c.foreign) {
        EXPECT_THROW(session().doStatements("Update ~vqWorTemp Set WorLine = \"" +
                                            std::string(c.foreign) + "\" where rowid = 3"),
                     platform::Error);
        platform::os::scriptedDialogs().reset();
        SaveWorkspaceView();
        EXPECT_EQ(readBytes(file), bytes);
      }
      session().doStatements("Update ~vqWorTemp Set WorLine = \"" + std::string(c.edited) +
                             "\" where rowid = 3");
      platform::os::scriptedDialogs().reset();
      SaveWorkspaceView();
      EXPECT_TRUE(platform::os::scriptedDialogs().requests().empty());
      EXPECT_EQ(readBytes(file), head + c.saved + "\r\nMap From A\r\n");
    }
  });
}

// A save that fails on its way writes nothing over the old file and leaves no file behind; a
// read-only file is not written either. Each failure is told.
TEST_F(WorkspaceViewTest, AFailedSaveLeavesTheOldFile) {
  whileShown([&] {
    const std::string bytes = "!Workspace\r\nOpen Table \"A\"\r\nMap From A\r\n";
    const fs::path dir = folder() / "w";
    fs::create_directories(dir);
    const fs::path file = dir / "fail.wor";
    writeBytes(file, bytes);
    ASSERT_TRUE(LoadWorkspaceView(&entryFor(file)));
    session().doStatements("Update ~vqWorTemp Set WorLine = \"changed\" where rowid = 1");
    // The third line fails to come out of MapInfo, after two were written.
    session().injections().answer(Channel::Eval, Injections::Match::Exact, "~vqwortemp.worline",
                                  "written", 2);
    session().injections().fail(Channel::Eval, Injections::Match::Exact, "~vqwortemp.worline", 1,
                                "Injected failure.");
    platform::os::scriptedDialogs().answer("ok", "was not saved");
    SaveWorkspaceView();
    EXPECT_EQ(platform::os::scriptedDialogs().pendingAnswers(), 0u);
    EXPECT_EQ(readBytes(file), bytes);
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"fail.wor"});
    EXPECT_TRUE(session().progressBars());

    platform::os::setReadOnly(file.string(), true);
    ASSERT_TRUE(LoadWorkspaceView(&entryFor(file)));
    EXPECT_EQ(session().eval("TableInfo(~vqWorTemp, 6)"), "T");
    platform::os::scriptedDialogs().answer("ok", "was not saved");
    SaveWorkspaceView();
    EXPECT_EQ(platform::os::scriptedDialogs().pendingAnswers(), 0u);
    EXPECT_EQ(readBytes(file), bytes);
    platform::os::setReadOnly(file.string(), false);
  });
}

// The file is read before anything goes: a load that cannot read its file leaves the view and
// the path as they were, with MapInfo's progress bars on.
TEST_F(WorkspaceViewTest, AFailedLoadLeavesTheViewAsItWas) {
  whileShown([&] {
    const fs::path file = workspace("kept.wor", "!Workspace\r\nMap From A\r\n");
    ASSERT_TRUE(LoadWorkspaceView(&entryFor(file)));
    EXPECT_FALSE(LoadWorkspaceView(&entryFor(folder() / "missing.wor")));
    fs::create_directories(folder() / "folder.wor");
    EXPECT_FALSE(LoadWorkspaceView(&entryFor(folder() / "folder.wor")));
    EXPECT_EQ(state.gWorPath, file.string());
    EXPECT_EQ(viewLines(), (std::vector<std::string>{"!Workspace", "Map From A"}));
    EXPECT_TRUE(session().progressBars());
  });
}

// A load that fails once the view has been replaced leaves the earlier workspace's path, and
// the view it leaves (empty or partial) is never saved over that workspace.
TEST_F(WorkspaceViewTest, AViewLeftByAFailedLoadIsNeverSaved) {
  const char* failing[] = {"Commit table ~vqWorTemp",
                           "set table ~vqWorTemp UserMap off Userbrowse Off Userclose Off "
                           "Fastedit on"};
  whileShown([&] {
    const std::string bytes = "!Workspace\r\nOpen Table \"A\"\r\nMap From A\r\n";
    const fs::path earlier = workspace("earlier.wor", bytes);
    const fs::path next = workspace("next.wor", "!Workspace\r\n' next\r\n");
    for (const char* statement : failing) {
      SCOPED_TRACE(statement);
      ASSERT_TRUE(LoadWorkspaceView(&entryFor(earlier)));
      session().injections().fail(Channel::Do, Injections::Match::Exact, statement, 1,
                                  "Injected failure.");
      EXPECT_FALSE(LoadWorkspaceView(&entryFor(next)));
      EXPECT_EQ(state.gWorPath, earlier.string());
      platform::os::scriptedDialogs().reset();
      platform::os::scriptedDialogs().answer("ok", "was not saved");
      SaveWorkspaceView();
      EXPECT_EQ(platform::os::scriptedDialogs().pendingAnswers(), 0u);
      EXPECT_EQ(readBytes(earlier), bytes);
      session().injections().clear();
    }
  });
}

// The save keeps the file's permissions from the first byte of its new file, through a link
// writes the file the link names (the link staying a link), tells the user when the file has
// other names (they keep the old text), and never writes through a name planted where it could
// put its new file; the next load clears what a stopped save left.
TEST_F(WorkspaceViewTest, SaveKeepsModeAndLinksAndNeverFollowsPlantedNames) {
  struct Case {
    const char* name;
    fs::perms mode;
    bool throughLink;
    bool hardLink;
    bool planted;
  } cases[] = {
      {"mode 0600", fs::perms::owner_read | fs::perms::owner_write, false, false, false},
      {"mode 0640 through a link",
       fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read, true, false, false},
      {"a second name", fs::perms::owner_read | fs::perms::owner_write, false, true, false},
      {"planted names", fs::perms::owner_read | fs::perms::owner_write, false, false, true},
  };
  whileShown([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      for (const std::string& f : filesIn(folder()))
        if (f.starts_with(".") || f == "link.wor" || f == "second.wor" || f == "victim.txt")
          fs::remove(folder() / f);
      const fs::path file = workspace("kept.wor", "!Workspace\r\nMap From A\r\n");
      fs::permissions(file, c.mode);
      fs::path opened = file;
      if (c.throughLink) {
        opened = folder() / "link.wor";
        fs::create_symlink(file, opened);
      }
      if (c.hardLink) fs::create_hard_link(file, folder() / "second.wor");
      const fs::path victim = folder() / "victim.txt";
      if (c.planted) {
        // Links to a file yet to be made at the names the save once took in turn, and a
        // leftover of a stopped save.
        platform::os::setTempFolder(folder());
        for (int n = 0; n < 8; ++n)
          fs::create_symlink(victim, folder() / platform::os::tempFileName());
        platform::os::setTempFolder({});
        writeBytes(folder() / ".kept.wor.~wAbC123", "left by a stopped save");
      }
      ASSERT_TRUE(LoadWorkspaceView(&entryFor(opened)));
      session().doStatements("Update ~vqWorTemp Set WorLine = \"Map From B\" where rowid = 2");
      if (c.hardLink)
        platform::os::scriptedDialogs().answer(
            "ok", "Workspace " + opened.string() +
                      " was saved as a new file: its 1 other name keeps the old text.");
      SaveWorkspaceView();
      EXPECT_EQ(platform::os::scriptedDialogs().pendingAnswers(), 0u);
      EXPECT_EQ(readBytes(file), "!Workspace\r\nMap From B\r\n");
      EXPECT_EQ(fs::status(file).permissions(), c.mode);
      if (c.throughLink) {
        EXPECT_TRUE(fs::is_symlink(opened));
        EXPECT_EQ(fs::read_symlink(opened), file);
      }
      if (c.hardLink) {
        EXPECT_EQ(readBytes(folder() / "second.wor"), "!Workspace\r\nMap From A\r\n");
      }
      if (c.planted) {
        EXPECT_FALSE(fs::exists(victim));
        EXPECT_FALSE(fs::exists(folder() / ".kept.wor.~wAbC123"));
      }
      for (const std::string& f : filesIn(folder()))
        EXPECT_FALSE(f.starts_with(".kept.wor.~w")) << f;
    }
  });
}

// A line far wider than the view: MapInfo is never sent more than the view's width of it,
// and the save gives it back whole.
TEST_F(WorkspaceViewTest, AHugeLineIsShownInPartAndSavedWhole) {
  whileShown([&] {
    const std::string bytes = "!Workspace\r\n" + std::string(1 << 20, 'z') + "\r\nMap From A\r\n";
    const fs::path file = workspace("wide.wor", bytes);
    session().transcript().clear();
    ASSERT_TRUE(LoadWorkspaceView(&entryFor(file)));
    size_t longest = 0;
    for (const std::string& text : session().transcript().texts(Channel::Do))
      longest = std::max(longest, text.size());
    EXPECT_LT(longest, 300u);
    EXPECT_EQ(viewLines(),
              (std::vector<std::string>{"!Workspace", std::string(254, 'z'), "Map From A"}));
    session().doStatements("Update ~vqWorTemp Set WorLine = \"Map From B\" where rowid = 3");
    SaveWorkspaceView();
    EXPECT_EQ(readBytes(file), "!Workspace\r\n" + std::string(1 << 20, 'z') + "\r\nMap From B\r\n");
  });
}

// Each row is saved to the line it was loaded from, whatever the texts: of two lines whose
// first 256 characters agree (their rows alike), the one whose row was deleted leaves the file;
// a line edited to read as a deleted one keeps its own line end; a row inserted beside a long
// line leaves that line as it was. Nothing is asked; the whole file is compared.
TEST_F(WorkspaceViewTest, RowsAreSavedToTheirOwnLinesWhateverTheirTexts) {
  const std::string alike(256, 'a');
  const std::string first = "' " + alike + " first", second = "' " + alike + " second";
  const std::string lookAlike = "!Workspace\r\n" + first + "\r\n" + second + "\r\nMap From A\r\n";
  const std::string longLine = "' " + std::string(300, 'b') + " end";
  const std::string fullLine = "' " + std::string(252, 'c');
  struct Case {
    const char* name;
    std::string bytes;
    int32_t insertBefore;  // a row inserted before this row (0 none), its text "' new"
    std::vector<std::string> statements;  // the user's edits of the view after it
    std::string saved;
  } cases[] = {
      {"the first of two look-alike lines deleted", lookAlike, 0,
       {"Delete from ~vqWorTemp where rowid = 2"},
       "!Workspace\r\n" + second + "\r\nMap From A\r\n"},
      {"the second of two look-alike lines deleted", lookAlike, 0,
       {"Delete from ~vqWorTemp where rowid = 3"},
       "!Workspace\r\n" + first + "\r\nMap From A\r\n"},
      // A row inserted (the view packed, its rows renumbered) before the second of two equal
      // lines, the first deleted: the second keeps its own line end.
      {"the first of two equal lines deleted, a row inserted before the second",
       "!Workspace\r\nMap From A\nMap From A\r\nMap From B\r\n", 3,
       {"Delete from ~vqWorTemp where rowid = 2"},
       "!Workspace\r\n' new\r\nMap From A\r\nMap From B\r\n"},
      {"a line edited to read as the line before it, that one deleted",
       "!Workspace\r\nMap From A\nMap From B\r\n", 0,
       {"Update ~vqWorTemp Set WorLine = \"Map From A\" where rowid = 3",
        "Delete from ~vqWorTemp where rowid = 2"},
       "!Workspace\r\nMap From A\r\n"},
      // The rows the insert moves are copied back shorter than the view's width: a line longer
      // than the view holds, or one that fills it, stays as the file holds it, unedited.
      {"a row inserted before a line longer than the view holds",
       "!Workspace\r\nMap From A\r\n" + longLine + "\r\nMap From B\r\n", 3, {},
       "!Workspace\r\nMap From A\r\n' new\r\n" + longLine + "\r\nMap From B\r\n"},
      {"a row inserted before a line that fills the view's width",
       "!Workspace\r\n" + fullLine + "\r\nMap From B\r\n", 2,
       {"Update ~vqWorTemp Set WorLine = \"Map From C\" where rowid = 4"},
       "!Workspace\r\n' new\r\n" + fullLine + "\r\nMap From C\r\n"},
  };
  whileShown([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const fs::path file = workspace("alike.wor", c.bytes);
      ASSERT_TRUE(LoadWorkspaceView(&entryFor(file)));
      if (c.insertBefore > 0) {
        state.gBrowseTable = "~vqWorTemp";
        ASSERT_TRUE(boundMIProps().InsertTableRow(c.insertBefore));
        session().doStatements("Update ~vqWorTemp Set WorLine = \"' new\" where rowid = " +
                               std::to_string(c.insertBefore));
      }
      for (const std::string& statement : c.statements) session().doStatements(statement);
      platform::os::scriptedDialogs().reset();
      platform::os::scriptedDialogs().answer("ok");
      SaveWorkspaceView();
      EXPECT_TRUE(platform::os::scriptedDialogs().requests().empty());
      EXPECT_EQ(readBytes(file), c.saved);
    }
  });
}

// The picked workspaces run one after another from their own folders, a missing one passed
// over; the first MapInfo refuses ends the run with its message. The current folder is the
// one it was before, however the run ends.
TEST_F(WorkspaceViewTest, RunWorkspaceRunsThePickedFilesFromTheirFolders) {
  whileShown([&] {
    const std::string home = platform::os::currentFolder();
    fs::create_directories(folder() / "one");
    fs::create_directories(folder() / "three");
    const fs::path one = workspace("one/first.wor", "!Workspace\r\nDim wsRunOne As Integer\r\n");
    const fs::path missing = folder() / "gone" / "second.wor";
    const fs::path three = workspace("three/third.wor", "!Workspace\r\nDim wsRunThree As Integer\r\n");
    TreeView& tv = window().control<TreeView>("TV1");
    Node* picked[] = {&entryFor(one), &entryFor(missing), &entryFor(three)};
    for (Node* node : picked) {
      node->setBackColor(0xFF0000);
      node->setForeColor(0xFFFFFF);
    }
    tv.setSelectedItem(picked[0]);
    const size_t from = programDos().size();
    RunWorkspace();
    std::vector<std::string> runs;
    for (const std::string& d : dosSince(from))
      if (d.starts_with("Run Application")) runs.push_back(d);
    EXPECT_EQ(runs, (std::vector<std::string>{"Run Application \"" + one.string() + "\"",
                                              "Run Application \"" + three.string() + "\""}));
    EXPECT_EQ(platform::os::currentFolder(), home);

    // The first one now fails: the third is not run.
    writeBytes(one, "!Workspace\r\nFrobnicate\r\n");
    platform::os::scriptedDialogs().answer("ok", "Line: " + one.string());
    const size_t again = programDos().size();
    RunWorkspace();
    runs.clear();
    for (const std::string& d : dosSince(again))
      if (d.starts_with("Run Application")) runs.push_back(d);
    EXPECT_EQ(runs, std::vector<std::string>{"Run Application \"" + one.string() + "\""});
    EXPECT_EQ(platform::os::scriptedDialogs().requests().back().title, "Error running workspace");
    EXPECT_EQ(platform::os::currentFolder(), home);
  });
}

TEST(DoubleQuotes, DoublesEachQuoteAndCutsTheRestAtEachQuote) {
  const std::string wide(300, 'a');
  struct Case {
    std::string text, doubled;
  } cases[] = {
      {"", ""},
      {"no quote", "no quote"},
      {wide, wide},
      {"\"", "\"\""},
      {"a \"b\" c", "a \"\"b\"\" c"},
      // From each quote on at most 256 characters stay.
      {"x\"" + wide, "x\"\"" + std::string(255, 'a')},
  };
  for (const Case& c : cases) EXPECT_EQ(doublequotes(c.text), c.doubled) << c.text;
}


// A workspace file another writer changed, replaced or removed after the view read it is not
// written over: the save is refused naming the file, the view keeps the user's edits, and
// they may be saved as another file instead.
TEST_F(WorkspaceViewTest, ASaveOverAFileChangedOnDiskIsRefused) {
  const std::string ours = "!Workspace\r\nOpen Table \"States\" As States Interactive\r\n"
                           "Map From States\r\n";
  const std::string edited = "!Workspace\r\nOpen Table \"States\" As States Interactive\r\n"
                             "Map From States, Roads\r\n";
  struct Case {
    const char* name;
    std::optional<std::string> theirs;  // the file afterwards; none: removed
    bool replaced;                      // a new file put in its place
  } cases[] = {
      {"a line edited by another writer",
       "!Workspace\r\nOpen Table \"States\" As States Interactive\r\nMap From Cities\r\n", false},
      {"a line deleted by another writer", "!Workspace\r\nMap From States\r\n", false},
      {"a file MapInfo wrote at that path", "!Workspace\r\n!Version 950\r\n", true},
      {"the file removed", std::nullopt, false},
  };
  whileShown([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const fs::path file = workspace("changed.wor", ours);
      const fs::path copy = folder() / "changed (edited).wor";
      fs::remove(copy);
      ASSERT_TRUE(LoadWorkspaceView(&entryFor(file)));
      session().doStatements(
          "Update ~vqWorTemp Set WorLine = \"Map From States, Roads\" where rowid = 3");
      if (!c.theirs) {
        fs::remove(file);
      } else if (c.replaced) {
        writeBytes(folder() / "new.wor", *c.theirs);
        fs::rename(folder() / "new.wor", file);
      } else {
        writeBytes(file, *c.theirs);
      }
      const std::string refusal = "Workspace " + file.string() +
                                  " was not saved: The workspace changed on disk since it was "
                                  "read. The view keeps your edits.\r\nSave them as another file?";
      platform::os::scriptedDialogs().reset();
      platform::os::scriptedDialogs().answer("no", "The workspace changed on disk");
      EXPECT_FALSE(SaveWorkspaceView());
      EXPECT_TRUE(asked(refusal));
      if (c.theirs) {
        EXPECT_EQ(readBytes(file), *c.theirs);
      } else {
        EXPECT_FALSE(fs::exists(file));
      }
      EXPECT_EQ(viewLines().back(), "Map From States, Roads");
      EXPECT_TRUE(workspaceViewEdited());

      // Saved as another file: the view then shows that file.
      platform::os::scriptedDialogs().answer("yes", "The workspace changed on disk");
      platform::os::scriptedDialogs().answer(copy.string(), "Save the workspace as:");
      EXPECT_TRUE(SaveWorkspaceView());
      EXPECT_EQ(readBytes(copy), edited);
      if (c.theirs) {
        EXPECT_EQ(readBytes(file), *c.theirs);
      }
      EXPECT_EQ(state.gWorPath, copy.string());
      EXPECT_FALSE(workspaceViewEdited());
      session().doStatements("Update ~vqWorTemp Set WorLine = \"Map From Roads\" where rowid = 3");
      platform::os::scriptedDialogs().reset();
      EXPECT_TRUE(SaveWorkspaceView());
      EXPECT_TRUE(platform::os::scriptedDialogs().requests().empty());
      EXPECT_EQ(readBytes(copy), ours.substr(0, ours.size() - 8) + "Roads\r\n");
    }
  });
}

// What the test does when the load has read the file: the hook is a plain function.
std::function<void()> gAfterRead;
void afterRead(std::string_view step) {
  if (step == "read" && gAfterRead) std::exchange(gAfterRead, nullptr)();
}

// The view's writes land in the workspace it read, and nowhere else: through a folder link to
// a folder of relative links (work/cur -> ../proj/L, L/My.wor -> ../R/My.wor, which the system
// resolves to proj/R), the save changes proj/R/My.wor and leaves work/R/My.wor, where the
// links' text joined to the path would lead, byte for byte; a journal planted beside a
// workspace deletes nothing when it is opened; a copy saved as another file is no more open
// than the file read.
TEST_F(WorkspaceViewTest, SavesLandInTheWorkspaceReadAndNoMoreOpenThanIt) {
  const fs::perms privateMode = fs::perms::owner_read | fs::perms::owner_write;
  whileShown([&] {
    const fs::path proj = folder() / "proj", work = folder() / "work";
    fs::create_directories(proj / "R");
    fs::create_directories(proj / "L");
    fs::create_directories(work / "R");
    writeBytes(proj / "R" / "My.wor", "!Workspace\r\nMap From A\r\n");
    writeBytes(work / "R" / "My.wor", "!Workspace\r\nMap From Other\r\n");
    fs::create_symlink(fs::path("..") / "R" / "My.wor", proj / "L" / "My.wor");
    fs::create_directory_symlink(fs::path("..") / "proj" / "L", work / "cur");
    ASSERT_TRUE(LoadWorkspaceView(&entryFor(work / "cur" / "My.wor")));
    session().doStatements("Update ~vqWorTemp Set WorLine = \"Map From B\" where rowid = 2");
    platform::os::scriptedDialogs().reset();
    EXPECT_TRUE(SaveWorkspaceView());
    EXPECT_EQ(readBytes(proj / "R" / "My.wor"), "!Workspace\r\nMap From B\r\n");
    EXPECT_EQ(readBytes(work / "R" / "My.wor"), "!Workspace\r\nMap From Other\r\n");

    // A journal beside a workspace, as anyone who may create a file in its folder could
    // plant: the open deletes nothing.
    const fs::path planted = workspace("x.wor", "!Workspace\r\nMap From A\r\n");
    writeBytes(folder() / "notes.txt", "mine");
    writeBytes(folder() / ".x.wor.~journal",
               std::string("tessaly write journal 3\nD\0notes.txt\0", 36));
    EXPECT_TRUE(LoadWorkspaceView(&entryFor(planted)));
    EXPECT_EQ(readBytes(folder() / "notes.txt"), "mine");

    // Saved as another file after the file changed on disk, or after another file (0644) took
    // its name once the load had read it: the copy keeps the mode 0600 of the file read.
    struct Case {
      const char* name;
      bool atRead;  // the change made when the load has read the file, else after the edit
    } cases[] = {{"the file changed on disk", false},
                 {"another file took its name once the load read it", true}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const fs::path file = workspace("private.wor", "!Workspace\r\nMap From A\r\n");
      fs::permissions(file, privateMode);
      const fs::path copy = folder() / "private (edited).wor";
      fs::remove(copy);
      const auto change = [&] {
        if (c.atRead) fs::rename(file, folder() / "private-read.wor");
        writeBytes(file, "!Workspace\r\nMap From C\r\n");
        if (c.atRead)
          fs::permissions(file, privateMode | fs::perms::group_read | fs::perms::others_read);
      };
      if (c.atRead) gAfterRead = change;
      platform::os::setWriteStepHook(afterRead);
      const bool loaded = LoadWorkspaceView(&entryFor(file));
      platform::os::setWriteStepHook(nullptr);
      ASSERT_TRUE(loaded);
      ASSERT_FALSE(gAfterRead) << "the load reached no read step";
      session().doStatements("Update ~vqWorTemp Set WorLine = \"Map From B\" where rowid = 2");
      if (!c.atRead) change();
      platform::os::scriptedDialogs().reset();
      platform::os::scriptedDialogs().answer("yes", "The workspace changed on disk");
      platform::os::scriptedDialogs().answer(copy.string(), "Save the workspace as:");
      EXPECT_TRUE(SaveWorkspaceView());
      EXPECT_EQ(readBytes(copy), "!Workspace\r\nMap From B\r\n");
      EXPECT_EQ(fs::status(copy).permissions(), privateMode);
      EXPECT_EQ(readBytes(file), "!Workspace\r\nMap From C\r\n");
    }
  });
}

// OK asks about a workspace view whose edits are not saved: Cancel keeps the window open and
// the file as it was, Yes saves the view.
TEST_F(WorkspaceViewTest, OkAsksAboutUnsavedWorkspaceEdits) {
  const std::string ours = "!Workspace\r\nMap From States\r\n";
  whileShown([&] {
    const fs::path file = workspace("asked.wor", ours);
    ASSERT_TRUE(LoadWorkspaceView(&entryFor(file)));
    const std::string question = "Do you want to save the changes to workspace " +
                                 file.string() + "?";
    session().doStatements("Update ~vqWorTemp Set WorLine = \"Map From Roads\" where rowid = 2");
    platform::os::scriptedDialogs().reset();
    platform::os::scriptedDialogs().answer("cancel", question);
    okclick();
    EXPECT_TRUE(asked(question));
    EXPECT_TRUE(window().visible());
    EXPECT_EQ(readBytes(file), ours);
    platform::os::scriptedDialogs().answer("yes", question);
    okclick();
    EXPECT_FALSE(window().visible());
    EXPECT_EQ(readBytes(file), "!Workspace\r\nMap From Roads\r\n");
  });
}

}  // namespace
}  // namespace tessaly::testing
