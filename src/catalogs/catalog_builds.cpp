// The catalog builds by folder scan: the workspace and application catalogs (vqWorClass,
// vqAppClass) gain a row for each ".wor" or ".mbx" file below a folder the user picks and are
// sorted by name; the table catalog build opens every table below the folder and asks the
// companion to write vqTableClass from the open tables. The scan `build` walks the folder tree
// depth first; it never enters a link to a folder, so a link back up the tree ends nothing, and
// logs each folder it does not scan.
//
// However a build ends, MapInfo's progress bars come back on and the pointer is the default.
#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "catalogs/services.h"
#include "catalogs/tree_nodes.h"
#include "core/failure.h"
#include "core/program_files.h"
#include "core/query_functions.h"
#include "core/state.h"
#include "host/services.h"
#include "platform/automation/error.h"
#include "platform/automation/variant.h"
#include "platform/controls/common_dialog.h"
#include "platform/controls/form.h"
#include "platform/mbtext.h"
#include "platform/os/dialogs.h"
#include "platform/os/files.h"
#include "platform/os/window_manager.h"
#include "platform/text.h"

namespace tessaly {
namespace {

using platform::mbQuote;
using platform::controls::Forms;

using platform::controls::kPointerDefault;
using platform::controls::kPointerHourglass;
// Catalog columns: the name's width, and the path's width as the file on disk keeps it.
constexpr size_t kNameWidth = 40;
constexpr size_t kPathWidthOnDisk = 254;

// What tells the builds apart. The statements keep the letter case MapInfo was always sent
// them in.
struct BuildKind {
  const char* kind;  // the scan kind and the extension without its point
  const char* filter;
  const char* procedure;  // named in the log line of a failure
  const char* table;
  const char* create;  // the columns of Create Table
  const char* indexes[2];
  const char* rowCount;  // the row count's TableInfo, up to the comma
  const char* sortSelect;
  // The scan's statements for one file.
  const char* select;
  const char* andName;
  const char* insert;
  const char* updateName;
  const char* updatePath;
  // The known row's fields, read to tell whether the disk spells it otherwise now.
  const char* storedName;
  const char* storedPath;
};

constexpr BuildKind kWorkspaceBuild{
    "wor",
    "MapInfo workspaces (*.wor)",
    "workspacebuild",
    "vqWorClass",
    "(WorName Char(40), WorPath Char(256)) ",
    {"create index on vqWorClass (Worpath)", "create index on vqWorClass (Worname)"},
    "tableinfo(vqworclass,",
    "select * from vqWorClass order by WorName into ~temp1",
    "select * from vqWorClass where worpath = ",
    " and worname = ",
    "Insert into vqWorClass (WorName , Worpath) ",
    "Update ~temp1 set WorName = ",
    "WorPath = ",
    "~temp1.WorName",
    "~temp1.WorPath"};

constexpr BuildKind kApplicationBuild{
    "mbx",
    "MapInfo applications (*.mbx)",
    "AppCatbuild",
    "vqAppClass",
    "(AppName Char(40), AppPath Char(256)) ",
    {"create index on vqAppClass (Apppath)", "create index on vqAppClass (Appname)"},
    "tableinfo(vqappclass,",
    "select * from vqAppClass order by AppName into ~temp1",
    "select * from vqappClass where apppath = ",
    " and appname = ",
    "Insert into vqappClass (appName , apppath) ",
    "Update ~temp1 set appName = ",
    "appPath = ",
    "~temp1.AppName",
    "~temp1.AppPath"};

constexpr const char* kTableFilter = "MapInfo tables (*.tab)";

int32_t longOf(const std::string& text) {
  return platform::Variant(platform::leadingNumber(text)).toLong();
}

int32_t rowsOf(const std::string& table) {
  return longOf(mapInfo().Eval("tableinfo(" + table + "," + platform::mbSigned(int64_t{8}) + ")"));
}

// The catalog's own row count, in the letter case its TableInfo was always sent.
int32_t catalogRows(const BuildKind& b) {
  return longOf(mapInfo().Eval(b.rowCount + platform::mbSigned(int64_t{8}) + ")"));
}

// Puts back what a build changed, however it ends: MapInfo's progress bars (once the build
// turned them off) and the default pointer.
class BuildEnd {
 public:
  BuildEnd() = default;
  BuildEnd(const BuildEnd&) = delete;
  BuildEnd& operator=(const BuildEnd&) = delete;
  ~BuildEnd() {
    Forms::setScreenMousePointer(kPointerDefault);
    if (progressOff_) goOn([] { mapInfo().Do("Set ProgressBars On"); });
  }
  void progressBarsOff() {
    progressOff_ = true;
    mapInfo().Do("Set ProgressBars Off");
  }
  void progressBarsOn() {
    progressOff_ = false;
    mapInfo().Do("Set ProgressBars On");
  }

 private:
  bool progressOff_ = false;
};

// The folder in which the user picked a file in "Locate starting directory". A cancel raises
// the dialog's error.
std::string pickStartFolder(const char* kind, const char* filter) {
  auto& dialog = layerForm().control<platform::controls::CommonDialog>("CommonDialog1");
  dialog.setCancelError(true);
  dialog.setFlags(platform::controls::kOfnHideReadOnly | platform::controls::kOfnNoValidate |
                  platform::controls::kOfnCreatePrompt);
  dialog.setDialogTitle("Locate starting directory");
  dialog.setDefaultExt(kind);
  dialog.setFilter(filter);
  dialog.setFileName(std::string("*.") + kind);
  dialog.showOpen();
  const std::string& file = dialog.fileName();
  const size_t slash = file.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

// Why a file cannot be catalogued as found ("" when it can): its name or path would come back
// changed from the catalog, would never match again, and each build would add it anew.
std::string unfit(const std::string& name, const std::string& base, const std::string& full) {
  if (name.find('\\') != std::string::npos) return "its name holds a \\";
  if (platform::ansiToUtf8(platform::utf8ToAnsi(full)) != full)
    return "its path holds characters outside Windows-1252";
  if (platform::utf8ToAnsi(base).size() > kNameWidth) return "its name is over 40 characters";
  if (platform::utf8ToAnsi(full).size() > kPathWidthOnDisk)
    return "its path is wider than the catalog's column";
  return {};
}

// A text as a Char column gives it back: without its trailing blanks.
std::string asStored(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void catalogueFile(const BuildKind& b, const std::string& name, const std::string& full) {
  const std::string base = name.substr(0, name.size() - 4);
  if (const std::string why = unfit(name, base, full); !why.empty()) {
    writelog(std::string("Error Reported (build") + b.kind + ") - " + full +
             " not catalogued: " + why);
    ++state.gScanNotCatalogued;
    return;
  }
  closedeltemp("~temp1");
  // Found again, the file is compared with its row as MapInfo stores it: a name ending in a
  // blank is stored without it.
  const std::string storedBase = asStored(base);
  const std::string storedFull = asStored(full);
  mapInfo().Do(b.select + mbQuote(storedFull) + b.andName + mbQuote(storedBase) +
               " into ~temp1 noselect");
  const int32_t known = rowsOf("~temp1");
  if (known == 0) {
    mapInfo().Do(std::string(b.insert) + " Values (" + mbQuote(base) + "," + mbQuote(full) + ") ");
    state.gScanChanged = true;
    return;
  }
  // A row that spells the file as the disk does is left as it is.
  if (known == 1) {
    mapInfo().Do("Fetch first from ~temp1");
    if (mapInfo().Eval(b.storedName) == storedBase && mapInfo().Eval(b.storedPath) == storedFull)
      return;
  }
  mapInfo().Do(b.updateName + mbQuote(base) + ", " + b.updatePath + mbQuote(full));
  state.gScanChanged = true;
}

void openFoundTable(const std::string& name, const std::string& full) {
  const std::string base = name.substr(0, name.size() - 4);
  const std::string lowered = platform::lower(base);
  if (base.starts_with("~map") || base.starts_with("~vq") || lowered == "~vqbounds" ||
      lowered == "~vqstyle" || lowered == "vqtableclass")
    return;
  // A table MapInfo refuses is passed over.
  goOn([&] { mapInfo().Do("open table " + mbQuote(full)); });
}

const BuildKind* kindOf(std::string_view kind) {
  if (kind == kWorkspaceBuild.kind) return &kWorkspaceBuild;
  if (kind == kApplicationBuild.kind) return &kApplicationBuild;
  return nullptr;
}

// The catalog sorted by name: a sorted copy in ~temp1 replaces the rows, and the pack leaves
// no deleted rows. The rows are deleted only once the copy holds every one of them; a failure
// after the delete takes the catalog back to what its files hold.
void sortCatalog(const BuildKind& b) {
  const std::string table = b.table;
  mapInfo().Do("Commit table " + table);
  closedeltemp("~temp1");
  mapInfo().Do(b.sortSelect);
  const int32_t live = rowsOf("~temp1");
  if (!saveopentemp("~temp1") || rowsOf("~temp1") != live)
    throw platform::Error(
        platform::err::kInvalidProcedureCall,
        "the sorted copy of " + table + " is incomplete; the catalog is kept unsorted");
  bool committed = false;
  struct Rollback {
    const std::string& table;
    bool& committed;
    bool armed = false;
    ~Rollback() {
      if (armed && !committed) goOn([&] { mapInfo().Do("Rollback Table " + table); });
    }
  } rollback{table, committed};
  rollback.armed = true;
  mapInfo().Do("Delete from " + table);
  mapInfo().Do("insert into " + table + " select * from ~temp1");
  mapInfo().Do("Commit table " + table);
  committed = true;
  mapInfo().Do("Pack Table " + table + " Data");
  closedeltemp("~temp1");
}

void fileCatalogBuild(const BuildKind& b) {
  BuildEnd end;
  const std::string table = b.table;
  const bool done = leaveOnError(std::string("Error Reported (") + b.procedure + ") - ", [&] {
    const std::string folder = pickStartFolder(b.kind, b.filter);
    end.progressBarsOff();
    if (tableOpen(table)) mapInfo().Do("close table " + table);
    if (!platform::os::FileExists(programFile(table + ".tab").string())) {
      mapInfo().Do("Create Table " + mbQuote(table) + b.create + " File " +
                   mbQuote(programFile(table).string()));
      mapInfo().Do(b.indexes[0]);
      mapInfo().Do(b.indexes[1]);
    } else {
      mapInfo().Do("Open table " + mbQuote(programFile(table).string()) + " as " + table + " ");
    }
    const int32_t before = catalogRows(b);
    Forms::setScreenMousePointer(kPointerHourglass);
    state.gScanNotCatalogued = 0;
    state.gScanChanged = false;
    build(b.kind, folder);
    // A scan that changed no row leaves the catalog as the last build left it: in name order,
    // without deleted rows, and not written again.
    if (state.gScanChanged)
      sortCatalog(b);
    else
      closedeltemp("~temp1");
    Forms::setScreenMousePointer(kPointerDefault);
    const bool workspaces = &b == &kWorkspaceBuild;
    if (workspaces) end.progressBarsOn();
    const int32_t added = catalogRows(b) - before;
    std::string message = "Added " + platform::mbSigned(int64_t{added}) + " entries";
    if (state.gScanNotCatalogued > 0)
      message += "\r\n" + platform::mbPlain(int64_t{state.gScanNotCatalogued}) +
                 " files not catalogued: their names do not fit the catalog (see the log)";
    platform::os::dialogs().MsgBox(message, platform::os::kMbOk);
    if (!workspaces) end.progressBarsOn();
  });
  // A build stopped on the way leaves no scratch table behind.
  if (!done) goOn([] { closedeltemp("~temp1"); });
}

std::string tableName(int32_t number) {
  return mapInfo().Eval("TableInfo(" + platform::mbSigned(int64_t{number}) + "," +
                        platform::mbSigned(int64_t{1}) + ")");
}

void closeProgramTables() {
  for (int32_t i = longOf(mapInfo().Eval("NumTables()")); i >= 1; --i)
    if (const std::string name = tableName(i); !IsUserTable(name))
      mapInfo().Do("Close Table " + name);
}

// True when a table of the user's is still open.
bool userTableOpen() {
  const int32_t n = longOf(mapInfo().Eval("NumTables()"));
  for (int32_t i = 1; i <= n; ++i)
    if (IsUserTable(tableName(i))) return true;
  return false;
}

}  // namespace

void build(std::string kind, std::string folder) {
  const BuildKind* b = kindOf(kind);
  const std::string extension = "." + kind;
  const std::string skipped = "Error Reported (build" + kind + ") - ";
  // The folders still to scan, the next on top: a folder's listing is held only while its
  // entries are handled, so a deep tree costs its pending folders, not a listing a level.
  // Each folder's files are handled in the listing's order, then its sub-folders in theirs.
  std::vector<std::string> pending{std::move(folder)};
  while (!pending.empty()) {
    const std::string current = std::move(pending.back());
    pending.pop_back();
    std::vector<std::string> below;
    const auto scan = [&] {
      const std::vector<platform::os::FindEntry> entries =
          platform::os::findFileKinds(current + "/*.*");
      // A listing gives "." and ".." at least: none means the folder could not be read.
      if (entries.empty()) {
        writelog(skipped + current + " not scanned: the folder cannot be listed");
        return;
      }
      for (const platform::os::FindEntry& entry : entries) {
        // A name is its text: bytes that are no UTF-8 are the system's code page.
        const std::string name =
            platform::os::nameText(entry.name.substr(0, entry.name.find('\0')));
        const bool dots = name == "." || name == "..";
        if (!dots && (entry.attributes & platform::os::kAttrDirectory)) {
          // A link to a folder is never entered: it may lead back up the tree.
          if (entry.attributes & platform::os::kAttrReparsePoint)
            writelog(skipped + current + "/" + name + " not scanned: a link to a folder");
          else
            below.push_back(current + "/" + name);
          continue;
        }
        if (dots || !platform::lower(name).ends_with(extension)) continue;
        const std::string full = current + "/" + name;
        if (b)
          catalogueFile(*b, name, full);
        else if (kind == "tab")
          openFoundTable(name, full);
      }
    };
    if (!b) {
      goOn(scan);
    } else {
      trapped(scan, [&](const std::string&) {
        std::string error;
        goOn([&] { error = mapInfo().LastErrorMessage(); });
        goOn([&] {
          platform::os::dialogs().MsgBox("Error Reported (build" + kind + ") - " + error,
                                         platform::os::kMbOk);
        });
      });
    }
    pending.insert(pending.end(), std::make_move_iterator(below.rbegin()),
                   std::make_move_iterator(below.rend()));
  }
}

void workspacebuild() {
  fileCatalogBuild(kWorkspaceBuild);
}

void AppCatbuild() {
  fileCatalogBuild(kApplicationBuild);
}

void BuildTableCat() {
  bool go = false;
  goOn("Error Reported (BuildTableCat) - ", [&] {
    go = platform::os::dialogs().MsgBox("All open tables will be closed - continue?",
                                        platform::os::kMbYesNo,
                                        "Confirm table catalog build") == platform::os::kIdYes;
  });
  if (!go) return;
  BuildEnd end;
  leaveOnError("Error Reported (BuildTableCat) - ", [&] {
    // The program's own working tables go first, without a question about their edits; then
    // MapInfo asks about each edited table of the user's, and a cancel keeps it and the tables
    // after it open.
    closeProgramTables();
    mapInfo().Do("Close All Interactive");
    // The grid greys: what it showed is gone or lost its tables. The tree drops the closed
    // windows and tables.
    if (state.gMapWin != 0) goOn([] { disablegrid(); });
    goOn([] { greyGridWhenGone(); });
    goOn([] { rebuildTreeAsShown(); });
    if (userTableOpen()) {
      platform::os::dialogs().MsgBox(
          "Table catalog build abandoned: tables with unsaved edits are still open",
          platform::os::kMbOk);
      return;
    }
    const std::string folder = pickStartFolder("tab", kTableFilter);
    end.progressBarsOff();
    Forms::setScreenMousePointer(kPointerHourglass);
    build("tab", folder);
    if (MIactive("MapInfo currently busy or dialog active. Catalog build abandoned.")) {
      companion().Do("BuildCat");
      platform::os::windowManager().SetFocus(static_cast<platform::os::HWND>(state.gMIFrameHwnd));
      platform::os::dialogs().MsgBox(
          "Now doing build in MapInfo for open tables - see MI message box for progress",
          platform::os::kMbOk);
    }
    end.progressBarsOn();
    // The tables the build opened.
    goOn([] { rebuildTreeAsShown(); });
  });
}

}  // namespace tessaly
