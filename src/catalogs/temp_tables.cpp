// Scratch tables: closing a table so that its name is free again, deleting the files of the
// scratch tables the program itself wrote into MapInfo's temporary folder, and turning a query
// into an editable table of the same name held in a new temporary file. Also the list of a
// MapInfo table's file extensions.
//
// A table's files are deleted only when the program recorded them as its own when it wrote
// them (gScratchFiles): a user's table stays on disk whatever its folder is called.
#include <algorithm>
#include <string>

#include "catalogs/services.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/query_functions.h"
#include "core/state.h"
#include "platform/mbtext.h"
#include "platform/os/files.h"
#include "platform/text.h"

namespace tessaly {
namespace {

// A table file's path without its ".tab", as the record keeps it.
std::string withoutTab(std::string path) {
  if (path.size() >= 4 && platform::lower(std::string_view(path).substr(path.size() - 4)) == ".tab")
    path.resize(path.size() - 4);
  return path;
}

// Where the record holds the file (compared without regard to case), or end.
std::vector<std::string>::iterator recorded(const std::string& file) {
  const std::string wanted = platform::lower(withoutTab(file));
  return std::find_if(state.gScratchFiles.begin(), state.gScratchFiles.end(),
                      [&](const std::string& f) { return platform::lower(f) == wanted; });
}

void deleteScratchFiles(const std::string& base) {
  if (state.gFileExts.empty()) setfileexts();
  // From the data file to the table file: a table file left alone still names its table.
  for (auto ext = state.gFileExts.rbegin(); ext != state.gFileExts.rend(); ++ext) {
    const std::string file = base + "." + *ext;
    goOn([&] {
      if (platform::os::FileExists(file)) platform::os::deleteFile(file);
    });
  }
}

bool copyToScratch(const std::string& table, bool deleteRows, std::string_view procedure) {
  return leaveOnError(
      "Error Reported (" + std::string(procedure) + ") - " + table + " ",
      [&] {
        const std::string tmp = mapInfo().Eval("TempFileName$(\"\")");
        mapInfo().Do("Commit Table " + platform::mbQuote(table) + " as " + platform::mbQuote(tmp));
        rememberscratch(tmp);
        if (deleteRows) mapInfo().Do("Delete from " + table);
        closedeltemp(table);
        mapInfo().Do("Open Table " + platform::mbQuote(tmp) + " as " + table);
        mapInfo().Do("Set Table " + table + " Fastedit on Undo Off");
      });
}

}  // namespace

void rememberscratch(const std::string& file) {
  if (file.empty() || recorded(file) != state.gScratchFiles.end()) return;
  state.gScratchFiles.push_back(withoutTab(file));
}

void closedeltemp(const std::string& table) {
  if (!owntableopen(table)) return;
  const bool done = leaveOnError([&] {
    const std::string file =
        mapInfo().Eval("TableInfo(" + table + "," + platform::mbSigned(kTableInfoFile) + ")");
    mapInfo().Do("Close Table " + table);
    const auto mine = recorded(file);
    if (mine == state.gScratchFiles.end()) return;
    const std::string base = *mine;
    state.gScratchFiles.erase(mine);
    deleteScratchFiles(base);
  });
  if (done) return;
  // Whatever failed, the name is free afterwards when MapInfo lets it go.
  goOn([&] {
    std::string again = table, none;
    if (findtable(again, none)) mapInfo().Do("Close Table " + table);
  });
}

bool saveopentemp(const std::string& table) {
  return copyToScratch(table, false, "saveopentemp");
}

bool saveopentempdel(const std::string& table) {
  return copyToScratch(table, true, "saveopentempdel");
}

void setfileexts() {
  state.gFileExts = {"tab", "map", "id", "ind", "dat"};
}

}  // namespace tessaly
