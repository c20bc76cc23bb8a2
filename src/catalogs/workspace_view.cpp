// The workspace view: a workspace file read line by line into the table ~vqWorTemp in the
// program's folder, which the grid shows as kind 1100 and the user edits; the view written
// back to its file; the picked catalog workspaces run in MapInfo; and doublequotes.
//
// The file's bytes are taken as the system's code page (Windows-1252) holds them, one
// character a byte. The load keeps the file's lines as read beside the view; a save lines the
// view's rows up with them and writes every line the user left alone byte for byte, with its
// own line end, and the row only for a line edited or added. Lines the view does not hold
// (past its 2000, a line MapInfo could not take) stay in the file as they are. A row that
// shows only part of its line (longer than WorLine's 256 characters, bytes a row cannot hold)
// is saved while unchanged or deleted; an edit of it would lose the rest, and the save is
// refused, naming the line. A save writes a new file beside the old one and puts it in its
// place only once it is whole.
#include <algorithm>
#include <cstdint>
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

// A workspace file as read: its lines with their line ends, as far as the view takes them,
// and the bytes after them.
struct WorkspaceText {
  std::vector<SharedState::WorkspaceLine> lines;
  std::string lineEnd = "\r\n";
  std::string rest;
};

WorkspaceText readWorkspace(const std::string& path) {
  WorkspaceText text;
  os::TextReader reader(path);
  while (!reader.AtEndOfStream()) {
    std::string bytes = reader.ReadLine();
    std::string end(reader.LineEnd());
    if (text.lines.size() == kViewLines) {
      text.rest += bytes + end;
      continue;
    }
    if (text.lines.empty() && !end.empty()) text.lineEnd = end;
    SharedState::WorkspaceLine& line = text.lines.emplace_back();
    line.bytes = std::move(bytes);
    line.end = std::move(end);
  }
  reader.Close();
  return text;
}

// What MapInfo gives back of a row holding the text: WorLine keeps 256 characters and drops
// the blanks after them.
std::string asStored(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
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

// The view's rows in their order, deleted rows passed over.
std::vector<std::string> viewRows() {
  platform::mapinfo::Application& mi = mapInfo();
  std::vector<std::string> rows;
  mi.Do("Fetch first from ~vqWortemp");
  while (mi.Eval("Eot(~vqWorTemp)") != "T") {
    rows.push_back(mi.Eval("~vqwortemp.worline"));
    mi.Do("Fetch next from ~vqWortemp");
  }
  return rows;
}

// How the view's rows line up with the lines the load gave them: each row is a line kept (the
// line's index) or a row the user wrote (kNoLine); the lines with a row that no row keeps were
// edited or deleted. The longest run of rows kept in order wins, the rows before and after
// every change compared first.
constexpr size_t kNoLine = SIZE_MAX;

std::vector<size_t> lineOfEachRow(const std::vector<std::string>& loaded,
                                  const std::vector<std::string>& rows) {
  std::vector<size_t> lineOf(rows.size(), kNoLine);
  size_t head = 0;
  while (head < loaded.size() && head < rows.size() && loaded[head] == rows[head]) {
    lineOf[head] = head;
    ++head;
  }
  size_t tail = 0;
  while (tail < loaded.size() - head && tail < rows.size() - head &&
         loaded[loaded.size() - 1 - tail] == rows[rows.size() - 1 - tail]) {
    lineOf[rows.size() - 1 - tail] = loaded.size() - 1 - tail;
    ++tail;
  }
  const size_t n = loaded.size() - head - tail, m = rows.size() - head - tail;
  // A change too wide to compare row by row keeps only the rows around it.
  if (n == 0 || m == 0 || (n + 1) * (m + 1) > (size_t{1} << 24)) return lineOf;
  // longest[i][j]: the most rows kept in order from line head + i and row head + j on.
  std::vector<uint16_t> longest((n + 1) * (m + 1), 0);
  const auto at = [&](size_t i, size_t j) -> uint16_t& { return longest[i * (m + 1) + j]; };
  for (size_t i = n; i-- > 0;)
    for (size_t j = m; j-- > 0;)
      at(i, j) = loaded[head + i] == rows[head + j]
                     ? static_cast<uint16_t>(at(i + 1, j + 1) + 1)
                     : std::max(at(i + 1, j), at(i, j + 1));
  for (size_t i = 0, j = 0; i < n && j < m;) {
    if (loaded[head + i] == rows[head + j]) {
      lineOf[head + j] = head + i;
      ++i, ++j;
    } else if (at(i + 1, j) >= at(i, j + 1)) {
      ++i;
    } else {
      ++j;
    }
  }
  return lineOf;
}

// The file a save writes, or why it is not written.
struct SavedText {
  std::string bytes;
  std::string refusal;
};

// Every line the user left alone as the file holds it, with its own line end; a row the user
// wrote in place of lines takes the line end of the one in its place, a row added the
// file's. The lines MapInfo did not take stay between their neighbours, and the bytes past
// the view after them. Rows written where a line stood that its row did not hold whole may be
// its edit, which the file cannot take.
SavedText savedText(const SharedState& s, const std::vector<std::string>& rows) {
  const std::vector<SharedState::WorkspaceLine>& lines = s.gWorLines;
  std::vector<size_t> withRow;  // the lines with a row, in order
  std::vector<std::string> loaded;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].hasRow) continue;
    withRow.push_back(i);
    loaded.push_back(lines[i].row);
  }
  const std::vector<size_t> lineOf = lineOfEachRow(loaded, rows);

  struct Out {
    std::string bytes, end;
  };
  std::vector<Out> out;
  size_t nextLine = 0;  // the lines before it are written or gone
  // The lines up to `line` (not included): those without a row are written, the others are
  // gone from the view, and the first of them gives its line end to the rows written in
  // their place.
  std::vector<size_t> replaced;
  const auto passLinesTo = [&](size_t line) {
    for (; nextLine < line; ++nextLine) {
      if (!lines[nextLine].hasRow)
        out.push_back({lines[nextLine].bytes, lines[nextLine].end});
      else
        replaced.push_back(nextLine);
    }
  };
  SavedText text;
  for (size_t k = 0; k < rows.size();) {
    if (lineOf[k] != kNoLine) {
      const size_t line = withRow[lineOf[k]];
      passLinesTo(line);
      replaced.clear();
      out.push_back({lines[line].bytes, lines[line].end});
      nextLine = line + 1;
      ++k;
      continue;
    }
    // The rows the user wrote here stand in place of the lines up to the next kept one,
    // first row for first line.
    size_t end = k;
    while (end < rows.size() && lineOf[end] == kNoLine) ++end;
    const size_t upTo = end < rows.size() ? withRow[lineOf[end]] : lines.size();
    passLinesTo(upTo);
    // Which of the lines here the user edited and which deleted the rows do not tell: a line
    // its row did not hold whole among them may be an edited one.
    for (const size_t line : replaced) {
      if (lines[line].notWhole.empty() || !text.refusal.empty()) continue;
      const std::string number = platform::mbPlain(static_cast<int64_t>(line + 1));
      text.refusal = "line " + number + " " + lines[line].notWhole +
                     "; it was edited, and the save would lose the rest of it. Open the "
                     "workspace again to drop the edit and change line " + number +
                     " in a text editor, or delete its row to remove the line.";
    }
    for (size_t r = k; r < end; ++r) {
      const size_t t = r - k;
      const std::string& lineEnd = t < replaced.size() ? lines[replaced[t]].end : s.gWorLineEnd;
      out.push_back({platform::utf8ToAnsi(rows[r]), lineEnd});
    }
    replaced.clear();
    k = end;
  }
  passLinesTo(lines.size());
  if (!text.refusal.empty()) return text;

  // A line that was the file's last without a line end gets one when lines follow it now.
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i].end.empty() && (i + 1 < out.size() || !s.gWorRest.empty()))
      out[i].end = s.gWorLineEnd;
    text.bytes += out[i].bytes + out[i].end;
  }
  text.bytes += s.gWorRest;
  return text;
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
    if (!os::FileExists(path)) return;
    // The file is read whole before anything of the view it replaces goes.
    WorkspaceText text = readWorkspace(path);
    // From here the view no longer holds the workspace at gWorPath: until the new one is
    // whole and committed a save is refused.
    s.gWorNotWhole = "the view was being loaded from " + path + " when that load failed";
    makeEmptyView();

    platform::mapinfo::Application& mi = mapInfo();
    for (SharedState::WorkspaceLine& line : text.lines) {
      // The row shows what its width holds of a longer line, and no NUL: MapBasic text holds
      // none.
      std::string shown = line.bytes.substr(0, kLineWidth);
      std::erase(shown, '\0');
      if (line.bytes.size() > kLineWidth)
        line.notWhole = "is longer than " + platform::mbPlain(int64_t{kLineWidth}) +
                        " characters, and its row holds the first " +
                        platform::mbPlain(int64_t{kLineWidth}) + " alone";
      else if (!keepsItsBytes(line.bytes))
        line.notWhole = "holds bytes its row cannot keep";
      line.row = asStored(platform::ansiToUtf8(shown));
      // A row goes in only with its own line: after a refused assignment tstr still holds
      // the line before. A line MapInfo does not take stays in the file as it is.
      line.hasRow =
          goOn([&] { mi.Do("tstr = " + platform::mbQuote(platform::ansiToUtf8(shown))); }) &&
          goOn([&] { mi.Do("insert into ~vqWorTemp (WorLine) Values (tstr)"); });
    }
    mi.Do("Commit table ~vqWorTemp");
    loaded = true;
    s.gWorPath = path;
    s.gWorNotWhole.clear();
    s.gWorLines = std::move(text.lines);
    s.gWorRest = std::move(text.rest);
    s.gWorLineEnd = text.lineEnd;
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
  std::string refusal;
  std::string written;  // the new file, while it is not yet in the old one's place
  const bool saved = trapped(
      [&] {
        if (os::isReadOnly(path))
          throw platform::Error(os::kErrPermissionDenied, "Permission denied");
        const SavedText text = savedText(s, viewRows());
        if (!text.refusal.empty()) {
          refusal = "Workspace " + path + " was not saved: " + text.refusal;
          return;
        }
        // Through a link to the file it names; the new file takes the old one's mode and owner.
        const std::string target = os::linkTarget(path).string();
        const std::string folder = os::resolvePath(target).parent_path().string();
        written = folder + "/" + os::tempFileName();
        os::TextWriter out(written);
        out.Write(text.bytes);
        out.Close();
        os::copyModeAndOwner(target, written);
        os::renameFile(written, target);
        written.clear();
      },
      [&](const std::string& error) {
        tellUser("Workspace " + path + " was not saved: " + error);
      });
  if (!written.empty()) goOn([&] { os::deleteFile(written); });
  if (!saved) goOn([] { mapInfo().Do("set progressbars on"); });
  if (!refusal.empty()) tellUser(refusal);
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
