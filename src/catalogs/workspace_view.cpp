// The workspace view: a workspace file read line by line into the table ~vqWorTemp in the
// program's folder, which the grid shows as kind 1100 and the user edits; the view written
// back to its file; the picked catalog workspaces run in MapInfo; and doublequotes.
//
// The file's bytes are taken as the system's code page (Windows-1252) holds them, one
// character a byte, so that every line comes back byte for byte on save, with the file's own
// line ends. A view that does not hold its file whole (more than 2000 lines, a line longer
// than WorLine's 256 characters, a line MapInfo could not take) is never saved: the save
// would lose lines. A save writes a new file beside the old one and puts it in its place only
// once it is whole; a file with other names (hard links) is told that they keep the old text.
#include <string>
#include <vector>

#include "catalogs/services.h"
#include "catalogs/tree_nodes.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/program_files.h"
#include "core/query_functions.h"
#include "core/state.h"
#include "platform/automation/error.h"
#include "platform/controls/form.h"
#include "platform/controls/menu.h"
#include "platform/controls/treeview.h"
#include "platform/mbtext.h"
#include "platform/os/dialogs.h"
#include "platform/os/files.h"
#include "platform/text.h"

namespace tessaly {
namespace {

namespace os = platform::os;

constexpr std::string_view kView = "~vqWorTemp";
// The view's limits: the lines it reads, and the width of WorLine.
constexpr size_t kViewLines = 2000;
constexpr size_t kLineWidth = 256;

// The path a workspace catalog node names: its tag, or its text while the catalog shows paths.
std::string workspacePathOf(const platform::controls::Node& node) {
  const platform::controls::MenuItem* byPath = layerForm().findItem("worcat_show_path");
  return byPath && byPath->checked() ? node.text() : node.tag();
}

std::string viewFile() {
  return programFile(kView).string();
}

bool viewOpen() {
  std::string name(kView), noPath;
  return findtable(name, noPath);
}

// A workspace file as read: its lines' bytes, how its lines end, and whether it held more
// lines than the view takes.
struct WorkspaceText {
  std::vector<std::string> lines;
  std::string lineEnd = "\r\n";
  bool lastLineEnded = true;
  bool beyondView = false;
};

WorkspaceText readWorkspace(const std::string& path) {
  WorkspaceText text;
  os::TextReader reader(path);
  while (!reader.AtEndOfStream()) {
    if (text.lines.size() == kViewLines) {
      text.beyondView = true;
      break;
    }
    // A line longer than the view's width is kept only as far as it shows that it is.
    text.lines.push_back(reader.ReadLine(kLineWidth + 1));
    if (text.lines.size() == 1 && !reader.LineEnd().empty()) text.lineEnd = reader.LineEnd();
    text.lastLineEnded = !reader.LineEnd().empty();
  }
  reader.Close();
  return text;
}

// A line the view can give back as it came: MapBasic text holds no NUL, and each other byte
// is one character of the code page.
bool keepsItsBytes(const std::string& bytes) {
  return bytes.find('\0') == std::string::npos &&
         platform::utf8ToAnsi(platform::ansiToUtf8(bytes)) == bytes;
}

// The previous view closed and its files dropped, then the empty view made anew.
void makeEmptyView() {
  platform::mapinfo::Application& mi = mapInfo();
  if (os::FileExists(viewFile() + ".tab")) {
    if (viewOpen()) mi.Do("close Table ~vqWorTemp");
    if (!viewOpen()) mi.Do("Open table " + platform::mbQuote(viewFile()) + " as ~vqWorTemp ");
    mi.Do("drop Table ~vqWorTemp");
  }
  if (!os::FileExists(viewFile() + ".tab")) {
    mi.Do("Create Table " + platform::mbQuote(kView) + "(Flg Char(1), WorLine Char(256)) " +
          " File " + platform::mbQuote(viewFile()));
    mi.Do("set table ~vqWorTemp UserMap off Userbrowse Off Userclose Off Fastedit on");
  }
}

// The first line the view does not hold as read, as a reason a save would lose it.
void noteNotWhole(std::string& reason, std::string text) {
  if (reason.empty()) reason = std::move(text);
}

void tellUser(const std::string& text) {
  os::dialogs().MsgBox(text, os::kMbOk);
}

}  // namespace

bool LoadWorkspaceView(platform::controls::Node* node) {
  SharedState& s = state;
  bool loaded = false;
  const bool ran = leaveOnError([&] {
    mapInfo().Do("set progressbars off");
    if (!node) platform::raise(platform::err::kObjectNotSet);
    const std::string path = workspacePathOf(*node);
    // Temporaries of a save a process left are cleared first.
    os::settleWrites(path);
    if (!os::FileExists(path)) return;
    // The file is read whole before anything of the view it replaces goes.
    const WorkspaceText text = readWorkspace(path);
    // From here the view no longer holds the workspace at gWorPath: until the new one is
    // whole and committed a save is refused.
    s.gWorNotWhole = "the view was being loaded from " + path + " when that load failed";
    makeEmptyView();

    std::string notWhole;
    if (text.beyondView)
      notWhole = "it has more than " + platform::mbPlain(int64_t{kViewLines}) +
                 " lines, and the view holds the first " +
                 platform::mbPlain(int64_t{kViewLines}) + " alone";
    platform::mapinfo::Application& mi = mapInfo();
    for (size_t i = 0; i < text.lines.size(); ++i) {
      const std::string& bytes = text.lines[i];
      const std::string number = platform::mbPlain(static_cast<int64_t>(i + 1));
      if (!keepsItsBytes(bytes)) {
        noteNotWhole(notWhole, "line " + number + " holds bytes the view cannot keep");
        continue;
      }
      // MapInfo gives a character column back without its trailing blanks.
      if (!bytes.empty() && bytes.back() == ' ')
        noteNotWhole(notWhole, "line " + number + " ends in blanks, which the view cannot keep");
      if (bytes.size() > kLineWidth)
        noteNotWhole(notWhole, "line " + number + " is longer than " +
                                   platform::mbPlain(int64_t{kLineWidth}) + " characters");
      // The view shows what its width holds of a longer line.
      const std::string shown = bytes.substr(0, kLineWidth);
      // A row goes in only with its own line: after a refused assignment tstr still holds
      // the line before.
      const bool stored =
          goOn([&] { mi.Do("tstr = " + platform::mbQuote(platform::ansiToUtf8(shown))); }) &&
          goOn([&] { mi.Do("insert into ~vqWorTemp (WorLine) Values (tstr)"); });
      if (!stored) noteNotWhole(notWhole, "MapInfo could not take line " + number);
    }
    mi.Do("Commit table ~vqWorTemp");
    loaded = true;
    s.gWorPath = path;
    s.gWorNotWhole = notWhole;
    s.gWorLineEnd = text.lineEnd;
    s.gWorLastLineEnded = text.lastLineEnded;
    if (os::isReadOnly(path)) mi.Do("set table ~vqWorTemp readonly");
  });
  // The grid's row loading turns the progress bars on after a load; anything else turns them
  // on here.
  if (!ran || !loaded) goOn([] { mapInfo().Do("set progressbars on"); });
  return loaded;
}

void SaveWorkspaceView() {
  SharedState& s = state;
  if (!viewOpen()) return;
  const std::string path = s.gWorPath;
  if (!s.gWorNotWhole.empty()) {
    tellUser("Workspace " + path + " was not saved: " + s.gWorNotWhole + ".");
    return;
  }
  uint64_t otherNames = 0;
  const bool saved = trapped(
      [&] {
        if (os::isReadOnly(path))
          throw platform::Error(os::kErrPermissionDenied, "Permission denied");
        // A new file beside the file (through a link, beside the file it names), with its
        // mode from the first byte, takes its place once whole.
        os::FileReplacement out(path);
        platform::mapinfo::Application& mi = mapInfo();
        mi.Do("Fetch first from ~vqWortemp");
        bool first = true;
        while (mi.Eval("Eot(~vqWorTemp)") != "T") {
          if (!first) out.write(s.gWorLineEnd);
          first = false;
          out.write(platform::utf8ToAnsi(mi.Eval("~vqwortemp.worline")));
          mi.Do("Fetch next from ~vqWortemp");
        }
        if (!first && s.gWorLastLineEnded) out.write(s.gWorLineEnd);
        out.commit();
        otherNames = out.otherNames();
      },
      [&](const std::string& error) {
        tellUser("Workspace " + path + " was not saved: " + error);
      });
  if (!saved) goOn([] { mapInfo().Do("set progressbars on"); });
  // The file's other names (hard links) still name the old file.
  if (saved && otherNames > 0)
    tellUser("Workspace " + path + " was saved as a new file: its " +
             platform::mbPlain(static_cast<int64_t>(otherNames)) +
             (otherNames == 1 ? " other name keeps" : " other names keep") + " the old text.");
}

// Each picked workspace of the catalog runs from its own folder, so that its relative paths
// resolve there; the current folder is given back however the run ends. The first workspace
// MapInfo refuses ends the run.
void RunWorkspace() {
  const std::string home = os::currentFolder();
  struct FolderBack {
    std::string folder;
    ~FolderBack() {
      try {
        os::setCurrentFolder(folder);
      } catch (...) {
        // A folder gone meanwhile: the process keeps the one it has.
      }
    }
  } back{home};
  std::string running;
  trapped(
      [&] {
        forEachPicked(pickParent(), [&](platform::controls::Node& child) {
          const std::string path = workspacePathOf(child);
          if (!os::FileExists(path)) return;
          running = path;
          os::setCurrentFolder(os::resolvePath(path).parent_path().string());
          mapInfo().Do("Run Application " + platform::mbQuote(path));
          os::setCurrentFolder(home);
        });
      },
      [&](const std::string&) {
        std::string message;
        goOn([&] { message = mapInfo().LastErrorMessage(); });
        os::dialogs().MsgBox("Workspace error: \r\nMessage: " + message + "\r\n\r\nLine: " +
                                 running + "\r\n",
                             os::kMbOk, "Error running workspace");
        goOn([] { mapInfo().Do("set progressbars on"); });
      });
}

std::string doublequotes(std::string_view text) {
  // Characters, as the text counts them: UTF-8 sequences are never cut.
  const auto advance = [](const std::string& t, size_t from, size_t chars) {
    size_t at = from;
    while (at < t.size() && chars > 0) {
      ++at;
      while (at < t.size() && (static_cast<unsigned char>(t[at]) & 0xC0) == 0x80) ++at;
      --chars;
    }
    return at;
  };
  std::string t(text);
  size_t p = t.find('"');
  while (p != std::string::npos) {
    const size_t end = advance(t, p, kLineWidth);
    t = t.substr(0, p) + "\"" + t.substr(p, end - p);
    p = t.find('"', p + 2);
  }
  return t;
}

}  // namespace tessaly
