// The workspace view: a workspace file read line by line into the table ~vqWorTemp in the
// program's folder, which the grid shows as kind 1100 and the user edits; the view written
// back to its file; the picked catalog workspaces run in MapInfo; and doublequotes.
//
// The file's bytes are read in the charset its "!Charset" line names (MapInfo's system charset
// when none does), and the view table is made in that charset, so that it takes what the file
// can hold and refuses, naming them, the characters the file cannot. The load keeps the file's lines as read beside the view, and for each row
// (by its row id, followed through the packs that renumber the rows) the line it came from and
// the text MapInfo holds for it while nobody edits it (a pack copies the rows back at the
// width MapInfo's files keep); a save writes each row to its own line, whatever the texts:
// every line the user left alone byte for byte, with its own line end, and the row only for a
// line edited or added. Lines the view does not hold (past its 2000, a line MapInfo could not
// take) stay in the file as they are. A row that shows only part of its line (longer than the
// 254 bytes WorLine holds, bytes a row cannot hold) is saved while unchanged or deleted; an
// edit of it would lose the rest, and the save is refused, naming the line. A save writes a new file beside the old one and puts
// it in its place only once it is whole; a file with other names (hard links) is told that
// they keep the old text.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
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
#include "platform/charsets.h"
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
// The view's limits: the lines it reads, and the width of WorLine as declared (doublequotes
// keeps as much after each quote).
constexpr size_t kViewLines = 2000;
constexpr size_t kLineWidth = 256;
// The bytes a row of the view holds: MapInfo's table file keeps a Char field of at most 254
// bytes, however wide the column is declared, and MapInfo refuses a longer text.
constexpr size_t kRowBytes = 254;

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
// the bytes after them, and the charset its lines are in.
struct WorkspaceText {
  std::vector<SharedState::WorkspaceLine> lines;
  std::string lineEnd = "\r\n";
  std::string rest;
  std::string charset;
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
  std::vector<std::string> lines;
  lines.reserve(text.lines.size());
  for (const SharedState::WorkspaceLine& line : text.lines) lines.push_back(line.bytes);
  text.charset = platform::workspaceCharset(lines);
  return text;
}

// What MapInfo gives back of a row holding the text: WorLine drops the blanks at its end.
std::string asStored(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A line the view can give back as it came: MapBasic text holds no NUL, and the workspace's
// charset reads each other byte as a character it writes back alike.
bool keepsItsBytes(const std::string& bytes, const platform::TextCharset& charset) {
  return bytes.find('\0') == std::string::npos && charset.keeps(bytes);
}

// The text of bytes with each byte the charset's code page leaves unassigned shown as "?":
// such a byte stands for no character MapInfo's table of that charset holds. "" when the
// bytes hold none.
std::string unassignedShown(const std::string& bytes, const platform::TextCharset& charset) {
  const platform::CodePage* page = charset.codePage();
  if (!page || std::all_of(bytes.begin(), bytes.end(),
                           [&](char b) { return page->defined(static_cast<unsigned char>(b)); }))
    return {};
  std::string shown;
  for (const char b : bytes)
    shown += page->defined(static_cast<unsigned char>(b)) ? page->decode(std::string(1, b)) : "?";
  return shown;
}

// The bytes of a line a row shows: those WorLine holds, whole characters of a charset of
// several bytes a character.
std::string shownBytes(const std::string& bytes, const platform::TextCharset& charset) {
  size_t end = std::min(bytes.size(), kRowBytes);
  if (!charset.codePage())
    while (end > 0 && end < bytes.size() && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
      --end;
  std::string shown = bytes.substr(0, end);
  std::erase(shown, '\0');
  return shown;
}

// The previous view closed and its files dropped, then the empty view made anew in the
// workspace's charset (MapInfo makes a table in its system charset unless told another).
void makeEmptyView(const std::string& charset) {
  platform::mapinfo::Application& mi = mapInfo();
  if (os::FileExists(viewFile() + ".tab")) {
    if (viewOpen()) mi.Do("close Table ~vqWorTemp");
    if (!viewOpen()) mi.Do("Open table " + platform::mbQuote(viewFile()) + " as ~vqWorTemp ");
    mi.Do("drop Table ~vqWorTemp");
  }
  if (!os::FileExists(viewFile() + ".tab")) {
    const std::string inCharset = platform::iequals(charset, platform::kSystemCharset)
                                      ? std::string()
                                      : " Charset " + platform::mbQuote(charset);
    mi.Do("Create Table " + platform::mbQuote(kView) + "(Flg Char(1), WorLine Char(256)) " +
          " File " + platform::mbQuote(viewFile()) + inCharset);
    mi.Do("set table ~vqWorTemp UserMap off Userbrowse Off Userclose Off Fastedit on");
  }
}

// A row of the view: the line it was loaded from (kNoLine for a row the user added) and its
// text.
constexpr size_t kNoLine = SIZE_MAX;

struct ViewRow {
  size_t line = kNoLine;
  std::string text;
  std::string held;  // its text while nobody edits it
};

// The view's rows in their order, deleted rows passed over: each row id and text.
std::vector<WorkspaceViewRow> rowsInView() {
  platform::mapinfo::Application& mi = mapInfo();
  std::vector<WorkspaceViewRow> rows;
  mi.Do("Fetch first from ~vqWortemp");
  while (mi.Eval("Eot(~vqWorTemp)") != "T") {
    WorkspaceViewRow& row = rows.emplace_back();
    row.rowid = static_cast<int32_t>(platform::leadingNumber(mi.Eval("~vqwortemp.rowid")));
    row.text = mi.Eval("~vqwortemp.worline");
    mi.Do("Fetch next from ~vqWortemp");
  }
  return rows;
}

// The view's rows in their order, each with the line it holds.
std::vector<ViewRow> viewRows(const SharedState& s) {
  std::vector<ViewRow> rows;
  for (WorkspaceViewRow& shown : rowsInView()) {
    ViewRow& row = rows.emplace_back();
    const auto rowid = static_cast<size_t>(shown.rowid);
    if (rowid >= 1 && rowid <= s.gWorRows.size()) {
      row.line = s.gWorRows[rowid - 1].line;
      row.held = s.gWorRows[rowid - 1].held;
    }
    row.text = std::move(shown.text);
  }
  return rows;
}

// The file a save writes, or why it is not written.
struct SavedText {
  std::string bytes;
  std::string refusal;
};

// Each row written to the line it was loaded from: as the file holds it, with its own line
// end, while the row holds what it was loaded with, else the row's text with that line end;
// a row the user added with the file's line end. Lines whose rows were deleted are left out;
// the lines MapInfo did not take stay after the line before them, and the bytes past the view
// after all. A line its row did not hold whole cannot take an edit of the row.
SavedText savedText(const SharedState& s, const std::vector<ViewRow>& rows) {
  const std::vector<SharedState::WorkspaceLine>& lines = s.gWorLines;
  const platform::TextCharset charset(s.gWorCharset);
  // A row's text in the file's charset; a text the charset cannot hold is refused, naming the
  // characters.
  const auto encoded = [&](const ViewRow& row, size_t number, SavedText& text) {
    const std::string lacking = charset.missing(row.text);
    if (!lacking.empty() && text.refusal.empty())
      text.refusal = "line " + platform::mbPlain(static_cast<int64_t>(number)) + " holds " +
                     lacking + ", which the workspace's charset " + charset.name() +
                     " cannot hold.";
    return charset.encode(row.text);
  };
  std::vector<bool> kept(lines.size(), false), written(lines.size(), false);
  for (const ViewRow& row : rows)
    if (row.line < lines.size()) kept[row.line] = true;

  struct Out {
    std::string bytes, end;
  };
  std::vector<Out> out;
  // The lines without a row from `from` on, up to the next line a row keeps.
  const auto writeRowless = [&](size_t from) {
    for (size_t i = from; i < lines.size() && !kept[i]; ++i) {
      if (lines[i].hasRow || written[i]) continue;
      written[i] = true;
      out.push_back({lines[i].bytes, lines[i].end});
    }
  };
  SavedText text;
  writeRowless(0);
  for (const ViewRow& row : rows) {
    if (row.line >= lines.size()) {
      out.push_back({encoded(row, out.size() + 1, text), s.gWorLineEnd});
      continue;
    }
    const SharedState::WorkspaceLine& line = lines[row.line];
    if (row.text == row.held) {
      out.push_back({line.bytes, line.end});
    } else {
      if (!line.notWhole.empty() && text.refusal.empty()) {
        const std::string number = platform::mbPlain(static_cast<int64_t>(row.line + 1));
        text.refusal = "line " + number + " " + line.notWhole +
                       "; it was edited, and the save would lose the rest of it. Open the "
                       "workspace again to drop the edit and change line " + number +
                       " in a text editor, or delete its row to remove the line.";
      }
      out.push_back({encoded(row, out.size() + 1, text), line.end});
    }
    writeRowless(row.line + 1);
  }
  // Rowless lines after a deleted line that no kept line follows.
  for (size_t i = 0; i < lines.size(); ++i)
    if (!lines[i].hasRow && !written[i]) out.push_back({lines[i].bytes, lines[i].end});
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

// The mode of the workspace file the view was read from: a copy of it (Save As) is no more
// open than that file.
mode_t gWorReadMode = 0600;

// Refuses a save whose folder another process holds locked, naming the folder locked.
void checkHeld(const os::FolderLock& lock) {
  if (!lock.held())
    throw platform::Error(os::kErrPermissionDenied, "Its folder is locked by another process: " +
                                                        lock.folder().string() + ".");
}

// The file replaced by the bytes in one step: a new file beside it (through a link, beside
// the file it names), with its mode from the first byte, takes its place once whole. The
// number of its other names (hard links), which keep the old text.
uint64_t writeWorkspace(os::FileReplacement& out, const std::string& bytes) {
  out.write(bytes);
  out.commit();
  return out.otherNames();
}

void tellOtherNames(const std::string& path, uint64_t otherNames) {
  if (otherNames == 0) return;
  tellUser("Workspace " + path + " was saved as a new file: its " +
           platform::mbPlain(static_cast<int64_t>(otherNames)) +
           (otherNames == 1 ? " other name keeps" : " other names keep") + " the old text.");
}

// The save refused because the file changed on disk: the view keeps the user's edits, and
// they may go to another file, which the view then shows. False when nothing was written.
bool saveWorkspaceAs(const std::string& path, const std::string& bytes) {
  SharedState& s = state;
  if (os::dialogs().MsgBox("Workspace " + path +
                               " was not saved: The workspace changed on disk since it was "
                               "read. The view keeps your edits.\r\nSave them as another file?",
                           os::kMbYesNo) != os::kIdYes)
    return false;
  const std::filesystem::path was(path);
  const std::string offered =
      (was.parent_path() / (was.stem().string() + " (edited)" + was.extension().string()))
          .string();
  const std::optional<std::string> chosen =
      os::dialogs().InputBox("Save the workspace as:", "Save Workspace As", offered);
  if (!chosen || chosen->empty()) return false;
  const std::string target = *chosen;
  std::error_code ec;
  if (std::filesystem::exists(os::resolvePath(target), ec) &&
      os::dialogs().MsgBox(target + " already exists. Replace it?", os::kMbYesNo) != os::kIdYes)
    return false;
  uint64_t otherNames = 0;
  const bool saved = trapped(
      [&] {
        const os::FolderLock lock(target, true);
        checkHeld(lock);
        // Written only into the folder locked, and no more open than the file it copies.
        os::FileReplacement out(lock);
        out.noMoreOpenThan(gWorReadMode);
        otherNames = writeWorkspace(out, bytes);
      },
      [&](const std::string& error) {
        tellUser("Workspace " + target + " was not saved: " + error);
      });
  if (!saved) return false;
  // The view now shows the file it was saved as.
  s.gWorPath = target;
  s.gWorRead = bytes;
  tellOtherNames(target, otherNames);
  return true;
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
    // The file is read whole before anything of the view it replaces goes. It is opened once:
    // its mode (which a copy of it keeps no more open) and its text come from that one file,
    // whatever another process puts at its name meanwhile.
    const int opened =
        ::open(os::resolvePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    const struct Closed {
      int fd;
      ~Closed() {
        if (fd >= 0) ::close(fd);
      }
    } closed{opened};
    struct stat read {};
    const bool regular = opened >= 0 && ::fstat(opened, &read) == 0 && S_ISREG(read.st_mode);
    const mode_t readMode = regular ? read.st_mode & 07777 : 0600;
    WorkspaceText text = readWorkspace(regular ? os::pathThroughFile(opened, path) : path);
    os::reachStep("read");
    // From here the view no longer holds the workspace at gWorPath: until the new one is
    // whole and committed a save is refused.
    s.gWorNotWhole = "the view was being loaded from " + path + " when that load failed";
    makeEmptyView(text.charset);
    const platform::TextCharset charset(text.charset);

    platform::mapinfo::Application& mi = mapInfo();
    for (SharedState::WorkspaceLine& line : text.lines) {
      // The row shows what its width holds of a longer line, and no NUL: MapBasic text holds
      // none.
      const std::string shown = shownBytes(line.bytes, charset);
      if (line.bytes.size() > kRowBytes)
        line.notWhole = "is longer than " + platform::mbPlain(int64_t{kRowBytes}) +
                        " characters, and its row holds the first " +
                        platform::mbPlain(int64_t{kRowBytes}) + " alone";
      else if (!keepsItsBytes(line.bytes, charset))
        line.notWhole = "holds bytes its row cannot keep";
      // A row goes in only with its own line: after a refused assignment tstr still holds
      // the line before. A line MapInfo does not take stays in the file as it is.
      const auto insertRow = [&](const std::string& rowText) {
        line.row = asStored(rowText);
        return goOn([&] { mi.Do("tstr = " + platform::mbQuote(rowText)); }) &&
               goOn([&] { mi.Do("insert into ~vqWorTemp (WorLine) Values (tstr)"); });
      };
      // Bytes the charset leaves unassigned, which no table file of that charset keeps (the
      // system charset's stand for C1 controls in MapInfo, but its files cannot hold them): the
      // row shows "?" for them, and the line is kept as read (an edit of it is refused).
      if (const std::string unassigned = unassignedShown(shown, charset); unassigned.empty()) {
        line.hasRow = insertRow(charset.decode(shown));
      } else {
        line.hasRow = insertRow(unassigned);
        if (line.notWhole.empty())
          line.notWhole = "holds bytes its charset leaves unassigned, which its row shows as ?";
      }
    }
    mi.Do("Commit table ~vqWorTemp");
    // The rows went in with row ids from 1, one for each line that has one.
    std::vector<SharedState::WorkspaceRow> rows;
    for (size_t i = 0; i < text.lines.size(); ++i)
      if (text.lines[i].hasRow) rows.push_back({i, text.lines[i].row});
    loaded = true;
    s.gWorPath = path;
    gWorReadMode = readMode;
    s.gWorNotWhole.clear();
    s.gWorRead.clear();
    for (const SharedState::WorkspaceLine& line : text.lines) s.gWorRead += line.bytes + line.end;
    s.gWorRead += text.rest;
    s.gWorLines = std::move(text.lines);
    s.gWorRows = std::move(rows);
    s.gWorRest = std::move(text.rest);
    s.gWorLineEnd = text.lineEnd;
    s.gWorCharset = text.charset;
    if (os::isReadOnly(path)) mi.Do("set table ~vqWorTemp readonly");
  });
  // The grid's row loading turns the progress bars on after a load; anything else turns them
  // on here.
  if (!ran || !loaded) goOn([] { mapInfo().Do("set progressbars on"); });
  return loaded;
}

bool SaveWorkspaceView() {
  SharedState& s = state;
  if (!viewOpen()) return false;
  const std::string path = s.gWorPath;
  if (!s.gWorNotWhole.empty()) {
    tellUser("Workspace " + path + " was not saved: " + s.gWorNotWhole + ".");
    return false;
  }
  std::string refusal, bytes;
  bool changedOnDisk = false;
  uint64_t otherNames = 0;
  const bool ran = trapped(
      [&] {
        const SavedText text = savedText(s, viewRows(s));
        if (!text.refusal.empty()) {
          refusal = "Workspace " + path + " was not saved: " + text.refusal;
          return;
        }
        bytes = text.bytes;
        // Another writer of the folder waits while the file is compared and replaced.
        const os::FolderLock lock(path, true);
        checkHeld(lock);
        // The file reached once through the locked folder: compared, then replaced, there.
        os::FileReplacement out(lock);
        // A file that no longer holds what the view read (edited, replaced or removed by
        // another writer) is not written over: the save would undo that write.
        if (out.current() != s.gWorRead) {
          changedOnDisk = true;
          return;
        }
        if (out.readOnly()) throw platform::Error(os::kErrPermissionDenied, "Permission denied");
        otherNames = writeWorkspace(out, bytes);
      },
      [&](const std::string& error) {
        tellUser("Workspace " + path + " was not saved: " + error);
      });
  if (!ran) {
    goOn([] { mapInfo().Do("set progressbars on"); });
    return false;
  }
  if (!refusal.empty()) {
    tellUser(refusal);
    return false;
  }
  if (changedOnDisk) return saveWorkspaceAs(path, bytes);
  s.gWorRead = bytes;
  tellOtherNames(path, otherNames);
  return true;
}

bool workspaceViewEdited() {
  SharedState& s = state;
  if (s.gWorPath.empty() || !s.gWorNotWhole.empty()) return false;
  // A view MapInfo will not read now is not asked about (the question could not say what it
  // would save); the failure is logged.
  bool edited = false;
  goOn("Error from workspaceViewEdited ", [&] {
    if (!viewOpen()) {
      edited = false;
      return;
    }
    const SavedText text = savedText(s, viewRows(s));
    edited = !text.refusal.empty() || text.bytes != s.gWorRead;
  });
  return edited;
}

bool isWorkspaceView(std::string_view table) {
  return platform::iequals(table, kView);
}

std::vector<WorkspaceViewRow> workspaceViewRows() {
  return rowsInView();
}

void workspaceViewPacked(const std::vector<WorkspaceViewRow>& before, int32_t insertedBefore) {
  SharedState& s = state;
  std::vector<WorkspaceViewRow> after;
  const bool read = goOn([&] { after = rowsInView(); });
  // Where each row now stood in `before`, in order (kNoLine for the inserted row).
  std::vector<size_t> order;
  if (read && insertedBefore > 0 && after.size() == before.size() + 1) {
    for (size_t k = 0; k < before.size(); ++k)
      if (before[k].rowid < insertedBefore) order.push_back(k);
    order.push_back(kNoLine);
    for (size_t k = 0; k < before.size(); ++k)
      if (before[k].rowid >= insertedBefore) order.push_back(k);
  } else if (read && insertedBefore == 0 && after.size() == before.size()) {
    for (size_t k = 0; k < before.size(); ++k) order.push_back(k);
  } else {
    s.gWorNotWhole = "its rows were renumbered in a way that no longer tells which line each "
                     "row came from";
    return;
  }
  int32_t top = 0;
  for (const WorkspaceViewRow& row : after) top = std::max(top, row.rowid);
  std::vector<SharedState::WorkspaceRow> rows(static_cast<size_t>(top));
  for (size_t k = 0; k < order.size(); ++k) {
    if (order[k] == kNoLine) continue;
    const WorkspaceViewRow& was = before[order[k]];
    const auto old = static_cast<size_t>(was.rowid);
    const auto now = static_cast<size_t>(after[k].rowid);
    if (now < 1 || now > rows.size() || old < 1 || old > s.gWorRows.size()) continue;
    SharedState::WorkspaceRow row = s.gWorRows[old - 1];
    // A row nobody edited holds what the pack gave back; an edited one stays edited.
    if (was.text == row.held) row.held = after[k].text;
    rows[now - 1] = std::move(row);
  }
  s.gWorRows = std::move(rows);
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
