// MapBasic queries about MapInfo's windows and tables.
#include "core/query_functions.h"

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "core/codes.h"
#include "core/failure.h"
#include "core/state.h"
#include "platform/automation/error.h"
#include "platform/automation/variant.h"
#include "platform/mapx.h"
#include "platform/mbtext.h"
#include "platform/os/files.h"
#include "platform/text.h"

namespace tessaly {
namespace {

using platform::mbSigned;

// The integer value of a MapInfo answer; out of range raises 6.
int32_t integerValue(const std::string& answer) {
  return platform::Variant(platform::leadingNumber(answer)).toLong();
}

std::string tableInfo(int64_t table, int64_t attribute) {
  return mapInfo().Eval("Tableinfo(" + mbSigned(table) + "," + mbSigned(attribute) + ")");
}

platform::Object& mapper() {
  if (!state.gMapper) platform::raise(platform::err::kObjectNotSet);
  return *state.gMapper;
}

// Mapper's window type of a window (MapInfo's code; 1 a map window).
int16_t wintype(int32_t windowID) {
  const platform::Variant args[] = {platform::Variant(windowID)};
  return mapper().get("wintype", args).toInteger();
}

}  // namespace

namespace {

// Whether the window exists; no value when MapInfo did not answer.
std::optional<bool> lookForWindow(int32_t windowID) {
  bool found = false;
  const bool answered = leaveOnError([&] {
    const int32_t n = integerValue(mapInfo().Eval("NumWindows()"));
    for (int32_t i = 1; i <= n && !found; ++i) {
      // The host counts windows in 16 bits.
      if (i > INT16_MAX) platform::raise(platform::err::kOverflow);
      const std::string id =
          mapInfo().Eval("windowinfo(" + mbSigned(int64_t{i}) + "," + mbSigned(kWinInfoId) + ")");
      found = platform::leadingNumber(id) == windowID;
    }
  });
  if (!answered && !found) return std::nullopt;
  return found;
}

}  // namespace

bool windowexists(int32_t windowID) {
  if (windowID == 0) return false;
  // A failing Eval ends the search: the window counts as missing, and nothing is logged.
  return lookForWindow(windowID).value_or(false);
}

bool ownwindowexists(int32_t windowID) {
  if (windowID == 0) return false;
  if (const std::optional<bool> first = lookForWindow(windowID)) return *first;
  return lookForWindow(windowID).value_or(true);
}

bool tableOpen(std::string name) {
  std::string noPath;
  return findtable(name, noPath);
}

namespace {

// findtable's search; no value when MapInfo did not answer before a match.
std::optional<bool> lookForTable(std::string& name, const std::string& path) {
  bool found = false;
  const bool answered = leaveOnError([&] {
    // From the last open table down: the tables looked for are mostly opened last.
    const int32_t n = integerValue(mapInfo().Eval("NumTables()"));
    for (int32_t i = n; i >= 1 && !found; --i) {
      found = platform::iequals(tableInfo(i, kTableInfoName), name);
      if (!found && !path.empty() && platform::iequals(tableInfo(i, kTableInfoFile), path)) {
        name = tableInfo(i, kTableInfoName);
        found = true;
      }
    }
  });
  if (!answered && !found) return std::nullopt;
  return found;
}

}  // namespace

bool findtable(std::string& name, std::string& path) {
  if (name.empty()) return false;
  // Silent: after a failure the table counts as not open.
  return lookForTable(name, path).value_or(false);
}

bool owntableopen(const std::string& name) {
  if (name.empty()) return false;
  std::string wanted = name;
  if (const std::optional<bool> first = lookForTable(wanted, {})) return *first;
  return lookForTable(wanted, {}).value_or(true);
}

int32_t openTableNumber(const std::string& name, const std::string& file) {
  if (name.empty()) return 0;
  const std::string wantedFile = file.empty() ? std::string() : platform::os::fileIdentity(file);
  int32_t number = 0;
  // Silent: after a failure the table counts as not open.
  leaveOnError([&] {
    const int32_t n = integerValue(mapInfo().Eval("NumTables()"));
    for (int32_t i = n; i >= 1 && number == 0; --i) {
      if (!platform::iequals(tableInfo(i, kTableInfoName), name)) continue;
      // One table holds a name at a time: another file under it is not the table wanted.
      if (!file.empty() && platform::os::fileIdentity(tableInfo(i, kTableInfoFile)) != wantedFile)
        return;
      number = i;
    }
  });
  return number;
}

std::string tableGoneText(const std::string& name, const std::string& file) {
  if (!file.empty() && openTableNumber(name, {}) != 0)
    return "Table " + name + " open in MapInfo is now another table's file";
  return "Table " + name + " is no longer open in MapInfo";
}

std::string tableOfFile(const std::string& path) {
  const std::string wanted = platform::os::fileIdentity(path);
  if (wanted.empty()) return {};
  std::string name;
  // Silent: after a failure the file counts as not open.
  leaveOnError([&] {
    // From the last open table down, as findtable looks.
    const int32_t n = integerValue(mapInfo().Eval("NumTables()"));
    for (int32_t i = n; i >= 1 && name.empty(); --i) {
      const std::string file = tableInfo(i, kTableInfoFile);
      if (!file.empty() && platform::os::fileIdentity(file) == wanted)
        name = tableInfo(i, kTableInfoName);
    }
  });
  return name;
}

std::vector<std::string> openTableFiles(int32_t n) {
  std::vector<std::string> files;
  // Silent: the tables not looked at count as not open.
  leaveOnError([&] {
    for (int32_t i = 1; i <= n; ++i) {
      const std::string file = tableInfo(i, kTableInfoFile);
      files.push_back(file.empty() ? std::string() : platform::os::fileIdentity(file));
    }
  });
  return files;
}

bool istableopen(std::string& name, int16_t& n) {
  if (name.empty()) return false;
  bool found = false;
  // Silent: after a failure the table counts as not open.
  leaveOnError([&] {
    for (int16_t i = 1; i <= n && i > 0 && !found; ++i)
      found = platform::iequals(tableInfo(i, kTableInfoName), name);
  });
  return found;
}

namespace {

// The map windows that hold `table` as a layer: `found` runs for each with its position, and
// the walk ends when it answers false.
void walkMapsOfTable(const std::string& table, const std::function<bool(int32_t)>& found) {
  const int32_t n = integerValue(mapInfo().Eval("Numwindows()"));
  for (int32_t i = 1; i <= n; ++i) {
    const int32_t w = integerValue(
        mapInfo().Eval("WindowInfo(" + mbSigned(int64_t{i}) + "," + mbSigned(kWinInfoId) + ")"));
    if (wintype(w) != kWinTypeMap) continue;
    const int32_t m = integerValue(mapInfo().Eval("Mapperinfo(" + mbSigned(int64_t{w}) + "," +
                                                  mbSigned(kMapperInfoLayers) + ")"));
    for (int32_t j = 0; j <= m; ++j) {
      const std::string layerTable =
          mapInfo().Eval("LayerInfo(" + mbSigned(int64_t{w}) + "," + mbSigned(int64_t{j}) + "," +
                         mbSigned(kLayerInfoName) + ")");
      if (layerTable != table) continue;
      if (!found(i)) return;
      break;
    }
  }
}

}  // namespace

bool istablemapped(const std::string& table) {
  bool found = false;
  // Silent: after a failure the table counts as not mapped.
  leaveOnError([&] {
    walkMapsOfTable(table, [&](int32_t) {
      found = true;
      return false;
    });
  });
  return found;
}

std::vector<std::string> mapsOfTable(const std::string& table) {
  std::vector<std::string> maps;
  // Silent: the maps not looked at are left out.
  leaveOnError([&] {
    walkMapsOfTable(table, [&](int32_t i) {
      maps.push_back(mapInfo().Eval("WindowInfo(" + mbSigned(int64_t{i}) + "," +
                                    mbSigned(kWinInfoName) + ")"));
      return true;
    });
  });
  return maps;
}

std::string mapsNamed(const std::vector<std::string>& maps) {
  if (maps.empty()) return {};
  std::string text = maps.size() == 1 ? "the map " : "the maps ";
  for (size_t i = 0; i < maps.size(); ++i) {
    if (i > 0) text += i + 1 == maps.size() ? " and " : ", ";
    text += "\"" + maps[i] + "\"";
  }
  return text;
}

bool hasmetadata(const std::string& table, int16_t tableid) {
  if (table.empty() || tableid == 0) return false;
  bool result = false;
  // Silent; the result stands as far as it was set.
  leaveOnError([&] {
    if (!platform::iequals(tableInfo(tableid, kTableInfoName), table)) return;
    if (!state.gProps) platform::raise(platform::err::kObjectNotSet);
    const platform::Variant args[] = {platform::Variant(table)};
    if (state.gProps->get("ttype", args).toInteger() != kTableTypeBase) return;
    // "\" between double quotes names the root of the table's metadata tree.
    mapInfo().Do("Metadata Table " + table + " SetTraverse \"" + "\\" +
                 "\" Hierarchical Into ID vq_i_traversal");
    mapInfo().Do(
        "Metadata Traverse vq_i_traversal Next Into Key vq_s_keyname Into Value "
        "vq_s_keyvalue");
    result = !mapInfo().Eval("vq_s_keyname").empty();
    mapInfo().Do("MetaData Traverse vq_i_traversal Destroy");
  });
  return result;
}

std::string getwindowtitle() {
  if (state.gMapInfoMode) {
    const SharedState& s = state;
    if (s.gOrigWin == 0 || s.gOrigWin == s.gMapWin) return mapper().get("titletext").toString();
    // A working copy stands in for the user's window: the map is the user's window, whose
    // title stays as the user gave it or MapInfo made it, while the copy's is made of the
    // copy's layers as they are when it opens.
    std::string title;
    leaveOnError("Error from getwindowtitle ", [&] {
      title = mapInfo().Eval("WindowInfo(" + mbSigned(int64_t{s.gOrigWin}) + "," +
                             mbSigned(kWinInfoName) + ")");
    });
    return title;
  }
  auto map = std::dynamic_pointer_cast<platform::mapx::Map>(state.gMapper);
  if (!map)
    platform::raise(state.gMapper ? platform::err::kMemberNotSupported
                                  : platform::err::kObjectNotSet);
  return map->title()->caption();
}

bool isMapper(int32_t windowID) {
  if (!state.gMapInfoMode) return false;
  return wintype(windowID) == kWinTypeMap;
}

}  // namespace tessaly
