// Stepping through the workspace view statement by statement, the user deciding for each
// whether MapInfo runs it, and the check of its "open table" statements against the disk.
// Both read the view through MapInfo's row cursor on ~vqWorTemp and mark a statement's first
// row in the grid's Flg column: ExeStep the statement offered next, Skip declined, Cross
// stepping cancelled there or a table file missing, Tick a table file found. A statement is a
// row and the rows after it that begin with a blank or a tab.
//
// An "open table" statement whose file is gone may take a path of the table catalog instead
// (the catalog pick, findcatalogtable): the new path is written into the row that holds the
// quoted path, in the grid and in the view.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogs/services.h"
#include "core/checked_index.h"
#include "core/failure.h"
#include "core/query_functions.h"
#include "core/shared_functions.h"
#include "core/state.h"
#include "model/mi_props.h"
#include "model/property_classes.h"
#include "platform/automation/variant.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/menu.h"
#include "platform/controls/treeview.h"
#include "platform/mbtext.h"
#include "platform/os/dialogs.h"
#include "platform/os/files.h"
#include "platform/os/window_manager.h"
#include "platform/text.h"
#include "windows/services.h"

namespace tessaly {
namespace {

namespace os = platform::os;
using platform::controls::FlexGrid;
using platform::controls::Form;

constexpr std::string_view kOpenTable = "open table";
constexpr std::string_view kStepTitle = "Step thru Workspace";
constexpr int16_t kFlagColumn = 1;  // Flg: the marks
constexpr int16_t kLineColumn = 2;  // WorLine
constexpr int16_t kListColumnFlags = 32;
constexpr int16_t kFieldColumnFlags = 8;
constexpr int16_t kPictureCenterTop = 3;
// The length checkopenline keeps of a rewritten line from its second quote on.
constexpr size_t kRestOfLine = 256;

std::string plain(int64_t n) {
  return platform::mbPlain(n);
}

bool isContinuation(const std::string& row) {
  return !row.empty() && (row.front() == ' ' || row.front() == '\t');
}

bool isOpenTable(const std::string& line) {
  return platform::lower(line.substr(0, kOpenTable.size())) == kOpenTable;
}

// The first string literal of a line, read whole: a doubled quote in it does not end it.
platform::MbLiteral quotesOf(const std::string& line) {
  return platform::mbLiteral(line);
}

std::string parentFolder(const std::string& path) {
  const size_t at = path.find_last_of("\\/");
  return at == std::string::npos ? std::string() : path.substr(0, at);
}

// A path that stands on its own: a drive ("C:\..."), a share ("\\server\..."), or the root of
// the current drive ("\data\..." or "/data/...").
bool isAbsolute(std::string_view path) {
  if (!path.empty() && (path.front() == '\\' || path.front() == '/')) return true;
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// The quoted path of an "open table" statement as a file: relative to the workspace's folder,
// with ".tab" when it has no such ending.
std::string resolvedPath(std::string quoted) {
  if (!isAbsolute(quoted)) quoted = parentFolder(state.gWorPath) + "\\" + quoted;
  if (!platform::lower(quoted).ends_with(".tab")) quoted += ".tab";
  return quoted;
}

// The table a path names: its file name ("\" and "/" both end a folder) without its ".tab"
// ending; a ".tab" inside the name ("States.tabs.tab") is part of it.
std::string tableNameOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  constexpr std::string_view kEnding = ".tab";
  if (name.size() >= kEnding.size() &&
      platform::iequals(std::string_view(name).substr(name.size() - kEnding.size()), kEnding))
    name.resize(name.size() - kEnding.size());
  return name;
}

// A statement of the view: its rows' numbers and texts, and the rows joined by a blank.
struct Statement {
  int32_t firstRow = 0;
  std::vector<std::string> rows;
  std::string text;
};

// The view's statements in order, read row by row through MapInfo's cursor. Each row is
// fetched by its number, so that the grid's loading of rows meanwhile moves nothing.
class ViewWalk {
 public:
  ViewWalk() {
    mapInfo().Do("Fetch first from ~vqWortemp");
    atEnd_ = mapInfo().Eval("Eot(~vqWorTemp)") == "T";
    if (!atEnd_) next_ = mapInfo().Eval("~vqwortemp.worline");
  }
  bool next(Statement& statement) {
    if (atEnd_) return false;
    statement = Statement{nextRow_, {next_}, next_};
    for (int32_t row = nextRow_ + 1;; ++row) {
      mapInfo().Do("Fetch rec " + platform::mbSigned(int64_t{row}) + " from ~vqWortemp");
      if (mapInfo().Eval("Eot(~vqWorTemp)") == "T") {
        atEnd_ = true;
        break;
      }
      std::string text = mapInfo().Eval("~vqwortemp.worline");
      if (!isContinuation(text)) {
        next_ = std::move(text);
        nextRow_ = row;
        break;
      }
      statement.text += " " + text;
      statement.rows.push_back(std::move(text));
    }
    return true;
  }
  // The first row of the statement after the one last taken; 0 at the end.
  int32_t nextRow() const { return atEnd_ ? 0 : nextRow_; }

 private:
  bool atEnd_ = false;
  int32_t nextRow_ = 1;
  std::string next_;
};

// The marks of the Flg column, drawn from the docked window's picture holders.
void mark(int32_t row, std::string_view picture) {
  FlexGrid& grid = lyrGrid();
  if (row < 1 || row >= grid.rows()) return;
  grid.setRow(row);
  grid.setCol(kFlagColumn);
  const auto& holder = layerForm().control<platform::controls::Control>(picture);
  imageonpics(true, holder, holder);
}

void unmark(int32_t row) {
  FlexGrid& grid = lyrGrid();
  if (row < 1 || row >= grid.rows()) return;
  grid.setRow(row);
  grid.setCol(kFlagColumn);
  grid.setCellPicture(platform::Picture());
  grid.setCellPictureAlignment(kPictureCenterTop);
}

void showRow(int32_t row) {
  FlexGrid& grid = lyrGrid();
  if (row >= 1 && row < grid.rows() && !grid.rowIsVisible(row)) grid.setTopRow(row);
}

bool viewOpen() {
  std::string name = "~vqWorTemp", noPath;
  return findtable(name, noPath);
}

// MapInfo resolves the workspace's relative paths from the workspace's own folder.
void companionToWorkspaceFolder() {
  companion().Do("Setdir " + parentFolder(state.gWorPath));
}

// The rows of the view selected in MapInfo (from the grid's row selection), in row order;
// empty when MapInfo's selection is of another table.
std::vector<int32_t> selectedViewRows() {
  MIProps& props = boundMIProps();
  const int32_t n = props.SelectionRows();
  std::vector<int32_t> rows;
  if (n <= 0 || !platform::iequals(state.gSelTable, "~vqWorTemp")) return rows;
  for (int32_t i = 1; i <= n; ++i) rows.push_back(props.SelectionRowid(i));
  std::sort(rows.begin(), rows.end());
  return rows;
}

bool holdsSelectedRow(const Statement& statement, const std::vector<int32_t>& selected) {
  const int32_t last = statement.firstRow + static_cast<int32_t>(statement.rows.size()) - 1;
  for (const int32_t row : selected)
    if (row >= statement.firstRow && row <= last) return true;
  return false;
}

int32_t ask(const std::string& text) {
  return os::dialogs().MsgBox(text, os::kMbYesNoCancel, kStepTitle);
}

// The catalog pick of a statement whose table file is missing: the row holding the quoted
// path is rewritten with the path the user chose, in the grid and in the view, and the
// statement with it. False when the catalog offers none.
bool rewriteFromCatalog(Statement& statement, const std::string& path, const std::string& name) {
  lyrGrid().setRow(statement.firstRow);
  std::string chosen = findcatalogtable(path, name);
  if (chosen.empty()) return false;
  size_t holder = 0;
  while (holder < statement.rows.size() && !quotesOf(statement.rows[holder]).found()) ++holder;
  if (holder == statement.rows.size()) holder = 0;
  std::string& row = statement.rows[holder];
  std::string tablename, msg;
  if (holder == 0) {
    checkopenline(row, chosen, tablename, msg);
  } else {
    // A continuation row is no "open table" line of its own: its quoted path is put in the
    // same way.
    const platform::MbLiteral q = quotesOf(row);
    row = row.substr(0, q.open + 1) + platform::mbDoubled(chosen) +
          row.substr(q.close).substr(0, kRestOfLine);
  }
  const int32_t gridRow = statement.firstRow + static_cast<int32_t>(holder);
  lyrGrid().setTextMatrix(gridRow, kLineColumn, row);
  bool refused = true;
  std::string value = row;
  boundMIProps().letTableValue(gridRow, kLineColumn, refused, value);
  statement.text = statement.rows.front();
  for (size_t i = 1; i < statement.rows.size(); ++i) statement.text += " " + statement.rows[i];
  return true;
}

// One statement offered to the user; answers the last answer given.
int32_t offer(Statement& statement) {
  std::string line = statement.text, path, tablename;
  std::string msg = "Run this line?";
  const bool found = checkopenline(line, path, tablename, msg);
  int32_t answer = ask(msg);
  if (!found && answer == os::kIdYes) {
    if (rewriteFromCatalog(statement, path, tablename)) {
      answer = ask("Run this line?");
    } else {
      answer = ask("No similar table. MapInfo open?");
      if (answer == os::kIdYes && platform::ifind(statement.text, "interactive") == std::string::npos)
        statement.text += " interactive";
    }
  }
  return answer;
}

// Lines that are no statement: header ("!") lines, comments ("'"), continuation-like text and
// blank rows. They are offered but never sent.
bool isStatement(const std::string& text) {
  if (text.empty() || text.front() == '!' || text.front() == '\'' || text.front() == ' ')
    return false;
  return text.find_first_not_of(" \t") != std::string::npos;
}

// Sends the statement when the user said Yes.
void run(const Statement& statement) {
  if (isStatement(statement.text)) mapInfo().Do(statement.text);
}

}  // namespace

bool checkopenline(std::string& line, std::string& path, std::string& tablename,
                   std::string& msg) {
  tablename.clear();
  if (!isOpenTable(line)) return true;
  const platform::MbLiteral q = quotesOf(line);
  if (!q.found()) return true;
  if (!path.empty()) {
    line = line.substr(0, q.open + 1) + platform::mbDoubled(path) +
           line.substr(q.close).substr(0, kRestOfLine);
    return true;
  }
  path = platform::lower(resolvedPath(q.text));
  tablename = tableNameOf(path);
  std::string name = tablename, noPath;
  if (findtable(name, noPath)) {
    msg = "'" + tablename + "' is already open. Run this line (or skip)?";
    return true;
  }
  if (os::FileExists(path)) return true;
  msg = "No path to " + tablename + ". Do you want to check the table catalog?";
  return false;
}

void StepWorkspace() {
  if (!viewOpen()) return;
  FlexGrid& grid = lyrGrid();
  std::vector<int32_t> selected;
  goOn([] { companionToWorkspaceFolder(); });
  goOn([&] { selected = selectedViewRows(); });
  goOn([&] { grid.setCol(kFlagColumn); });
  int32_t shown = 0;  // the row that shows the ExeStep mark
  if (selected.empty()) {
    goOn([&] { mark(1, "ExeStep"); });
    shown = 1;
  }
  std::optional<ViewWalk> walk;
  if (!goOn([&] { walk.emplace(); })) return;
  bool stop = false;
  Statement statement;
  while (!stop) {
    bool more = false;
    const bool read = trapped([&] { more = walk->next(statement); }, [](const std::string&) {});
    if (!read || !more) break;
    if (!selected.empty() && !holdsSelectedRow(statement, selected)) continue;
    trapped(
        [&] {
          if (!selected.empty()) {
            if (shown != 0) unmark(shown);
            mark(statement.firstRow, "ExeStep");
            shown = statement.firstRow;
          }
          const int32_t answer = offer(statement);
          if (answer == os::kIdYes) {
            unmark(statement.firstRow);
            shown = 0;
            run(statement);
          } else if (answer == os::kIdNo) {
            mark(statement.firstRow, "Skip");
            shown = 0;
          } else {
            mark(statement.firstRow, "Cross");
            shown = 0;
            stop = true;
            return;
          }
          const int32_t next = walk->nextRow();
          if (selected.empty() && next >= 1 && next < grid.rows()) {
            mark(next, "ExeStep");
            shown = next;
            showRow(next);
          }
        },
        [&](const std::string&) {
          std::string message;
          goOn([&] { message = mapInfo().LastErrorMessage(); });
          // A statement MapInfo refused keeps no mark.
          if (shown == statement.firstRow) {
            goOn([&] { unmark(shown); });
            shown = 0;
          }
          const int32_t answer = os::dialogs().MsgBox(
              "Workspace error: at line " + plain(statement.firstRow) + "\r\n" + "Message: " +
                  message + "\r\n" + "\r\n" + "Line: " + statement.text + "\r\n",
              os::kMbYesNo, "Error running workspace - Continue at Next Line?");
          if (answer != os::kIdYes) {
            stop = true;
            return;
          }
          // The statement after the refused one is offered next.
          const int32_t next = walk->nextRow();
          if (selected.empty() && next >= 1 && next < grid.rows()) {
            goOn([&] { mark(next, "ExeStep"); });
            shown = next;
          }
        });
  }
  if (shown != 0) goOn([&] { unmark(shown); });
}

std::string findcatalogtable(const std::string& path, const std::string& name) {
  SharedState& s = state;
  std::string chosen;
  FlexGrid& grid = lyrGrid();
  // However the pick ends, WorLine is a field column again.
  struct ColumnBack {
    ~ColumnBack() {
      if (state.gColFlags.size() > static_cast<size_t>(kLineColumn))
        state.gColFlags[kLineColumn] = kFieldColumnFlags;
      state.gCatalogPick = false;
    }
  } columnBack;
  goOn([&] {
    s.gCurLayer = 0;
    s.gCatalogPick = true;
    s.gEditCol = kLineColumn;
    s.gLayerKind = 0;
    grid.setCol(kLineColumn);
    s.gEditLayer = s.gEditRow = grid.row();
    checkedAt(s.gColFlags, kLineColumn) = kListColumnFlags;
  });

  platform::controls::TreeView* tree = nullptr;
  platform::controls::Node* catalog = nullptr;
  goOn([&] {
    tree = &layerForm().control<platform::controls::TreeView>("TV1");
    catalog = &tree->nodes().item(platform::Variant(std::string("Catalog")));
    if (catalog->children() == 0) buildtablecatalog(false);
  });
  if (!catalog || catalog->children() == 0) {
    os::dialogs().MsgBox("Please build table catalog first", os::kMbOk);
    return {};
  }

  std::vector<std::string> paths;
  goOn([&] {
    platform::controls::Forms::setScreenMousePointer(platform::controls::kPointerHourglass);
    tree->setEnabled(false);
    const platform::controls::MenuItem* byPath = layerForm().findItem("tabcat_show_path");
    const bool showsPath = byPath && byPath->checked();
    // Every entry: the catalog may hold tables of one name in several folders.
    for (const platform::controls::Node* entry : catalog->childNodes()) {
      const std::string tag = entry->tag().substr(0, entry->tag().find(';'));
      const std::string& entryName = showsPath ? tag : entry->text();
      const std::string& entryPath = showsPath ? entry->text() : tag;
      if (!platform::iequals(entryName, name) || platform::iequals(entryPath, path))
        continue;
      if (os::FileExists(entryPath)) paths.push_back(entryPath);
    }
  });
  goOn([&] { tree->setEnabled(true); });
  goOn([] {
    platform::controls::Forms::setScreenMousePointer(platform::controls::kPointerDefault);
  });

  Form& editor = EditCell();
  if (paths.empty()) {
    goOn([&] { editor.unload(); });
    return {};
  }
  goOn([&] {
    auto& windows = os::windowManager();
    Form& owner = layerForm();
    constexpr uint32_t kKeepPlace = os::SWP_NOMOVE | os::SWP_NOSIZE;
    windows.SetWindowPos(owner.hWnd(), os::HWND_NOTOPMOST, 0, 0, 0, 0, kKeepPlace);
    s.gEditValue.clear();
    s.gEditCancelled = true;
    editor.load();
    if (editor.loaded()) {
      auto& list = editor.control<platform::controls::ComboBox>("EditList");
      list.clear();
      for (const std::string& p : paths) list.addItem(p);
      editor.show(true, &owner);
    }
    goOn([&] { editor.unload(); });
    s.gCatalogPick = false;
    if (s.gOnTop)
      windows.SetWindowPos(owner.hWnd(), os::HWND_TOPMOST, 0, 0, 0, 0, kKeepPlace);
    if (!s.gEditCancelled) chosen = s.gEditValue;
    // The pick is no typed key of the next cell edit.
    s.gEditValue.clear();
  });
  return chosen;
}

void ValidateOpenTables() {
  if (!viewOpen()) return;
  std::optional<ViewWalk> walk;
  const bool ready = goOn([&] {
    companionToWorkspaceFolder();
    walk.emplace();
    lyrGrid().setCol(kFlagColumn);
  });
  if (!ready) {
    goOn([] { mapInfo().Do("set progressbars on"); });
    return;
  }
  Statement statement;
  for (;;) {
    bool more = false;
    if (!trapped([&] { more = walk->next(statement); }, [](const std::string&) {}) || !more)
      break;
    trapped(
        [&] {
          if (!isOpenTable(statement.text)) return;
          const platform::MbLiteral q = quotesOf(statement.text);
          if (!q.found()) return;
          const std::string path = resolvedPath(q.text);
          mark(statement.firstRow, os::FileExists(path) ? "Tick" : "Cross");
          showRow(walk->nextRow());
        },
        [&](const std::string&) {
          std::string message;
          goOn([&] { message = mapInfo().LastErrorMessage(); });
          // The user's own switch in MapInfo; without it nothing is shown.
          bool reportErrors = false;
          goOn([&] { reportErrors = mapInfo().Eval("glvqREPORTERRORS") == "T"; });
          if (!reportErrors) return;
          os::dialogs().MsgBox("Error from " + statement.text + "\r\n" + "at line " +
                                   plain(statement.firstRow) + "\r\n" + "message " + message,
                               os::kMbOk);
        });
  }
}

}  // namespace tessaly
