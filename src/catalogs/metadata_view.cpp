// The metadata view: the keys and values of a picked table copied into the table
// "~vq<name>Meta" and shown in the grid as kMetadataGrid, and the save that writes the view
// back as the table's metadata. The view's columns are Char(256), hold 254 characters (a table
// file's Char field) and give their values back without trailing blanks, so a table whose keys the view cannot hold whole is shown but never
// saved: the save would change or lose those keys. The save checks every row first, writes
// only the keys the user changed, added or deleted, and puts the table's keys back when
// MapInfo refuses one while they are written; a failed save is told and logged, a save of
// which nothing was written as such, the view keeping the edits. After another process changed
// the table the save can read it again and write the edits onto its keys as they are then, or
// keep them in a copy: a new file the user names, beside the table or elsewhere, never one of
// the table's own files.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalogs/picked_tables.h"
#include "catalogs/services.h"
#include "catalogs/tree_nodes.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/log.h"
#include "core/query_functions.h"
#include "core/state.h"
#include "core/working_names.h"
#include "host/services.h"
#include "model/mapper.h"
#include "model/mi_props.h"
#include "model/property_classes.h"
#include "platform/automation/error.h"
#include "platform/automation/variant.h"
#include "platform/charsets.h"
#include "platform/controls/treeview.h"
#include "platform/mbtext.h"
#include "platform/os/dialogs.h"
#include "platform/os/files.h"
#include "platform/text.h"

namespace tessaly {
namespace {

using platform::mbQuote;
using platform::mbSigned;
using platform::controls::Node;
using Keys = std::vector<std::pair<std::string, std::string>>;

constexpr std::string_view kReadOnlyKey = "\\IsReadOnly";
// A corrected key keeps at most this many characters after its leading "/".
constexpr size_t kCorrectedKeyWidth = 255;
// What a row of the view holds in Key and KeyValue: declared Char(256), they are kept in a
// table file's Char fields of 254 bytes, one a character in a one-byte charset (the bytes of
// the texts as MapInfo gives them in any other), and MapInfo refuses a longer text.
constexpr size_t kViewWidth = 254;

// The view's length of a text: its characters, or its bytes (`bytes`: the view's charset is
// no one-byte charset).
size_t viewLength(std::string_view text, bool bytes) {
  if (bytes) return text.size();
  size_t n = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// The charset the view of a table is made in: the table's own, so that every key the table
// holds can be shown and saved back; Neutral (the bytes as they are) for a table naming none.
std::string viewCharset(const std::string& table) {
  const std::string charset =
      boundMIProps().ttype(table) == kTableTypeBase ? tableCharset(table) : std::string();
  return charset.empty() ? std::string("Neutral") : charset;
}

// Whether the view's lengths count bytes: its charset is no one-byte charset.
bool countsBytes(const std::string& charset) {
  return !platform::CodePage::of(charset);
}

// Why the view cannot hold a key and its value as the table holds them ("" when it can).
std::string notHeld(const std::string& key, const std::string& value, bool bytes) {
  const std::string most = std::to_string(kViewWidth) + (bytes ? " bytes" : " characters");
  if (viewLength(key, bytes) > kViewWidth) return "the key " + key + " is longer than " + most;
  if (key.ends_with(' ')) return "the key '" + key + "' ends in blanks";
  if (viewLength(value, bytes) > kViewWidth)
    return "the value of " + key + " is longer than " + most;
  if (value.ends_with(' ')) return "the value of " + key + " ends in blanks";
  return {};
}

std::string viewKey(const std::string& view) {
  return platform::lower(view);
}

// The traversal variables of the view build and the save: made at the start, removed however
// the procedure ends, a traversal left open destroyed first.
class TraversalVariables {
 public:
  TraversalVariables() {
    dimWorking("Dim vq_i_traversal As Integer, vq_s_keyname as string, vq_s_keyvalue As String",
               {"vq_i_traversal", "vq_s_keyname", "vq_s_keyvalue"});
  }
  TraversalVariables(const TraversalVariables&) = delete;
  TraversalVariables& operator=(const TraversalVariables&) = delete;
  ~TraversalVariables() {
    if (open_) goOn([] { mapInfo().Do("MetaData Traverse vq_i_traversal Destroy"); });
    goOn([] {
      undimWorking("UnDim vq_i_traversal UnDim  vq_s_keyname UnDim vq_s_keyvalue",
                   {"vq_i_traversal", "vq_s_keyname", "vq_s_keyvalue"});
    });
  }
  // The first key of the table's whole tree in vq_s_keyname and vq_s_keyvalue ("" for none).
  void start(const std::string& table) {
    mapInfo().Do("Metadata Table " + table + " SetTraverse " + mbQuote("\\") +
                 " Hierarchical Into ID vq_i_traversal");
    open_ = true;
  }
  void destroy() {
    mapInfo().Do("MetaData Traverse vq_i_traversal Destroy");
    open_ = false;
  }
  // Every key of the table, in MapInfo's order.
  Keys readAll(const std::string& table) {
    Keys keys;
    start(table);
    for (;;) {
      mapInfo().Do(
          "Metadata Traverse vq_i_traversal Next Into Key vq_s_keyname Into Value vq_s_keyvalue");
      std::string key = mapInfo().Eval("vq_s_keyname");
      if (key.empty()) break;
      keys.emplace_back(std::move(key), mapInfo().Eval("vq_s_keyvalue"));
    }
    destroy();
    return keys;
  }

 private:
  bool open_ = false;
};

// Builds the view of one picked node's table and shows it in the grid.
void buildView(Node& node, TraversalVariables& traversal) {
  SharedState& s = state;
  PickedTable table = pickedTable(node, PickedRoots::kTablesOrCatalog);
  // An open table by its name and file: another file opened under its name is not it.
  if (node.parent() && node.parent()->key() == "Tables") {
    table.name = openTableOfPick(node);
    if (table.name.empty()) return;
  }
  openCatalogued(table);
  const std::string& name = table.name;
  if (name.empty()) return;
  const std::string view = "~vq" + name + "Meta";
  if (!isTableName(view)) {
    okMessage("The name of table " + name + " is too long for a metadata view");
    return;
  }
  closedeltemp(view);
  state.gMetaShown.erase(viewKey(view));
  const std::string charset = viewCharset(name);
  const bool bytes = countsBytes(charset);
  mapInfo().Do("Create Table " + mbQuote(view) + " (Key Char(256), KeyValue Char(256))  File " +
               "TempFileName$(\"\") Charset " + mbQuote(charset));
  rememberscratch(mapInfo().Eval("TableInfo(" + view + "," + mbSigned(kTableInfoFile) + ")"));
  mapInfo().Do("set table " + view +
               " fastedit on undo off usermap off userbrowse off userdisplaymap off "
               "userremovemap off userclose off");
  if (boundMIProps().ttype(name) != kTableTypeBase) return;

  traversal.start(name);
  mapInfo().Do(
      "Metadata Traverse vq_i_traversal Next Into Key vq_s_keyname Into Value vq_s_keyvalue");
  if (mapInfo().Eval("vq_s_keyname").empty()) {
    okMessage("No metadata for " + name +
              "\r\nRight click in the metadata grid and 'Append table row' to add meta data\r\nRight "
              "Click on table name in tree view and 'Save table' to save meta data");
  }
  // The first key the view does not hold as the table does: the save is refused for it.
  std::string notWhole;
  state.gMetaNotWhole.erase(viewKey(view));
  Keys& shownRows = state.gMetaShown[viewKey(view)];
  shownRows.clear();
  for (std::string key = mapInfo().Eval("vq_s_keyname"); !key.empty();
       key = mapInfo().Eval("vq_s_keyname")) {
    const std::string value = mapInfo().Eval("vq_s_keyvalue");
    if (notWhole.empty()) notWhole = notHeld(key, value, bytes);
    const bool shown = goOn([&] {
      mapInfo().Do("Insert into " + view + " (Key, KeyValue) Values (" + mbQuote(key) + ", " +
                   mbQuote(value) + ")");
    });
    if (!shown && notWhole.empty()) notWhole = "the key " + key + " could not be shown";
    if (shown) shownRows.emplace_back(key, value);
    mapInfo().Do(
        "Metadata Traverse vq_i_traversal Next Into Key vq_s_keyname  Into Value vq_s_keyvalue");
  }
  if (!notWhole.empty()) state.gMetaNotWhole[viewKey(view)] = notWhole;
  state.gMetaSource[viewKey(view)] =
      mapInfo().Eval("TableInfo(" + name + "," + mbSigned(kTableInfoFile) + ")");

  // The view of a read-only table is read-only too.
  const int32_t tableId = evalLong("TableInfo(" + name + "," + mbSigned(kTableInfoNumber) + ")");
  if (boundMIProps().Readonly(tableId)) mapInfo().Do("set table " + view + " readonly");
  // The map the grid showed keeps its groups and user info, as when the tree loads a table.
  if (s.gMapWin != 0 && s.gGridKind == kLayerGrid) saveclosemap();
  s.gBrowseTable = view;
  s.gTableId = evalLong("TableInfo(" + view + "," + mbSigned(kTableInfoNumber) + ")");
  s.gMapWin = s.gTableId;
  s.gBrowseMappable = boundMapper().TableMappable(static_cast<int16_t>(s.gTableId));
  s.gGridKind = kMetadataGrid;
  s.gFrameTable = s.gBrowseTable;
  // The view is the program's own table, known by its name.
  s.gFrameFile.clear();
  s.gBrowseFile.clear();
  s.gGridOffWin = 0;
  s.gGridPickKept = false;
  enablegrid();
  InitialiseNewTable();
  setuptablegrid();
  traversal.destroy();
}

// One row of the view as it is written: its key after the corrections, or a refusal.
struct ViewRow {
  std::string key, value;
};

// The key a row is written under: a leading "\" given, a leading "/" taken for it (with the
// user told of the correction when `tell`). Empty when no key can be made of it.
std::string correctedKey(std::string key, bool tell = true) {
  if (key.starts_with("\\")) return key;
  std::string corrected = key.starts_with("/") ? key.substr(1, kCorrectedKeyWidth) : key;
  const std::string written = "\\" + corrected;
  if (written == "\\" || written.ends_with("\\")) return {};
  if (tell) okMessage("Invalid Meta key '" + corrected + "' corrected to '\\" + corrected + "'");
  return written;
}

bool keyRefused(const std::string& key) {
  return key.empty() || key == "\\" || key.ends_with("\\");
}

// Each key written in turn; `done`, when given, counts the statements MapInfo carried out.
void writeKeys(const std::string& table, const Keys& keys, size_t* done = nullptr) {
  for (const auto& [key, value] : keys) {
    mapInfo().Do("Metadata Table " + table + " SetKey " + mbQuote(key) + " to " + mbQuote(value));
    if (done) ++*done;
  }
}

// The value of a key (compared exactly: a key whose letter case changed is another key).
template <typename KeyList>
auto valueOf(KeyList& keys, const std::string& key) -> decltype(&keys.front().second) {
  for (auto& [k, v] : keys)
    if (k == key) return &v;
  return nullptr;
}

// The rows as the save writes them: "\IsReadOnly" left out, each key as corrected, quietly.
Keys written(const Keys& rows) {
  Keys keys;
  for (const auto& [key, value] : rows) {
    if (key == kReadOnlyKey) continue;
    std::string k = correctedKey(key, false);
    if (!keyRefused(k)) keys.emplace_back(std::move(k), value);
  }
  return keys;
}

// Each key once, with the value of its last row.
Keys lastOf(const Keys& rows) {
  Keys last;
  for (const auto& [key, value] : rows) {
    if (std::string* v = valueOf(last, key))
      *v = value;
    else
      last.emplace_back(key, value);
  }
  return last;
}

// The entry of the same key to MapInfo, whatever its letter case.
const std::pair<std::string, std::string>* sameKey(const Keys& keys, const std::string& key) {
  for (const auto& kv : keys)
    if (platform::iequals(kv.first, key)) return &kv;
  return nullptr;
}

void saveFailed(const std::string& table, const std::string& error, bool putBack) {
  writelog("Error Reported (SaveMetadata) - " + table + ": " + error);
  okMessage("The metadata of " + table + " could not be saved: " + error +
            (putBack ? "\r\nIts keys were put back as they were."
                     : "\r\nIts keys could not be put back."));
}

// MapInfo's reason for a write it refuses because another process changed the table's files
// since MapInfo read them: every later write of that table is refused alike until MapInfo
// reads the table again.
constexpr std::string_view kChangedOnDisk = "changed on disk";

// What a save did not write onto a table another process changed: the view's keys as the save
// writes them, the view's charset, and the table's .TAB as the view read it.
struct Unsaved {
  Keys keys;
  std::string charset;
  std::string source;
};

// The keys as a .TAB holds them: its charset line and its metadata block ("" for a quote
// inside, a line break joined in as + Chr$(13) + so that every entry keeps to one line).
std::string keysText(const Unsaved& unsaved) {
  const platform::TextCharset charset(unsaved.charset);
  const auto quoted = [&](const std::string& text) {
    return platform::mbQuote(charset.encode(text));
  };
  std::string text = "!charset " + unsaved.charset + "\r\nbegin_metadata\r\n";
  for (const auto& [key, value] : unsaved.keys) text += quoted(key) + " = " + quoted(value) + "\r\n";
  return text + "end_metadata\r\n";
}

// Whether the file `file` (its status, null when there is none) named `name` in the folder
// `folder` is a file of the table whose .TAB is `source`: named like the table in its folder,
// or the same file as one of the table's files.
bool tableFile(const struct stat& folder, const std::string& name, const struct stat* file,
               const std::filesystem::path& source) {
  namespace fs = std::filesystem;
  struct stat tableFolder {};
  if (::stat(source.parent_path().c_str(), &tableFolder) != 0) return false;
  const std::string stem = source.stem().string();
  if (folder.st_dev == tableFolder.st_dev && folder.st_ino == tableFolder.st_ino &&
      platform::iequals(fs::path(name).stem().string(), stem))
    return true;
  if (!file) return false;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(source.parent_path(), ec)) {
    struct stat own {};
    if (platform::iequals(entry.path().stem().string(), stem) &&
        ::stat(entry.path().c_str(), &own) == 0 && own.st_dev == file->st_dev &&
        own.st_ino == file->st_ino)
      return true;
  }
  return false;
}

// The edits not saved onto the table offered to a copy the user names: a new file (or one the
// user lets it replace), never a file of the table, written as any file of the user's is (a
// new file put in its place once whole, in the folder locked), no more open than the table's
// .TAB. The user is told where they went; the view keeps them either way.
void keepInCopy(const std::string& table, const Unsaved& unsaved) {
  namespace os = platform::os;
  namespace fs = std::filesystem;
  if (os::dialogs().MsgBox("Keep your edits of the metadata of " + table + " in a copy?",
                           os::kMbYesNo) != os::kIdYes)
    return;
  const fs::path source(unsaved.source);
  const std::string offered =
      (source.parent_path() / (source.stem().string() + " metadata (edited).txt")).string();
  const std::optional<std::string> chosen =
      os::dialogs().InputBox("Save the metadata of " + table + " as:", "Save Metadata As", offered);
  if (!chosen || chosen->empty()) return;
  // A name without a folder is a file beside the table.
  const std::string target = fs::path(*chosen).is_absolute()
                                 ? *chosen
                                 : (source.parent_path() / *chosen).string();
  const auto notKept = [&](const std::string& why) {
    okMessage("The metadata of " + table + " was not kept in " + target + ": " + why +
              "\r\nThe view keeps your edits.");
  };
  const std::string ownFile = "it is a file of table " + table + ".";
  const fs::path resolved = os::resolvePath(target);
  struct stat folder {}, file {};
  const bool exists = ::stat(resolved.c_str(), &file) == 0;
  if (::stat(resolved.parent_path().c_str(), &folder) == 0 &&
      tableFile(folder, resolved.filename().string(), exists ? &file : nullptr, source)) {
    notKept(ownFile);
    return;
  }
  if (exists &&
      os::dialogs().MsgBox(target + " already exists. Replace it?", os::kMbYesNo) != os::kIdYes)
    return;
  struct stat tab {};
  const mode_t mode = ::stat(source.c_str(), &tab) == 0 ? tab.st_mode & 07777 : 0600;
  std::string kept;
  trapped(
      [&] {
        const os::FolderLock lock(target, true);
        if (!lock.held())
          throw platform::Error(os::kErrPermissionDenied, "Its folder is locked by another "
                                                          "process: " +
                                                              lock.folder().string() + ".");
        // Looked at again through the folder locked, where the file is written (a folder that
        // cannot be opened is refused by the writer below).
        struct stat lockedFolder {}, lockedFile {};
        const bool there = ::fstatat(lock.namedFd(), lock.name().c_str(), &lockedFile, 0) == 0;
        if (lock.namedFd() >= 0 && ::fstat(lock.namedFd(), &lockedFolder) == 0 &&
            tableFile(lockedFolder, lock.name(), there ? &lockedFile : nullptr, source))
          throw platform::Error(os::kErrPermissionDenied, ownFile);
        os::FileReplacement out(lock);
        out.noMoreOpenThan(mode);
        out.write(keysText(unsaved));
        out.commit();
        kept = out.target().string();
      },
      [&](const std::string& error) { notKept(error); });
  if (!kept.empty())
    okMessage("The edits of the metadata of " + table + " were kept in " + kept +
              "; the view keeps them too.");
}

// The save's first write refused: nothing was written and the view keeps the user's edits.
// After another process changed the table, its keys can be written only once MapInfo has read
// the table again, which closes and opens it: offered when that loses nothing (no map layer of
// it, no unsaved edit of it), else the user is told how; when the user declines, or the table
// is not read again, the edits may be kept in a copy. The file to read again when the user
// takes the offer, else "".
std::string nothingWritten(const std::string& view, const std::string& table,
                           const std::string& error, const Unsaved& unsaved) {
  writelog("Error Reported (SaveMetadata) - " + table + ": " + error);
  const std::string told = "The metadata of " + table + " was not saved: " + error +
                           "\r\nNothing was written; the view keeps your edits.";
  const auto source = state.gMetaSource.find(viewKey(view));
  if (error.find(kChangedOnDisk) == std::string::npos || source == state.gMetaSource.end()) {
    okMessage(told);
    return {};
  }
  bool edited = true;
  goOn([&] {
    edited = mapInfo().Eval("TableInfo(" + table + "," + mbSigned(kTableInfoEdited) + ")") != "F";
  });
  if (edited || istablemapped(table)) {
    okMessage(told + "\r\nIts keys can be saved once MapInfo has read " + table +
              " again: save or drop its edits, close it (its map layers close with it) and open "
              "it again, then save the view.");
    keepInCopy(table, unsaved);
    return {};
  }
  if (platform::os::dialogs().MsgBox(
          told + "\r\nRead " + table + " again (MapInfo closes it and opens it) and save your "
                 "edits onto its keys as they are now?",
          platform::os::kMbYesNo) != platform::os::kIdYes) {
    keepInCopy(table, unsaved);
    return {};
  }
  return source->second;
}

// The table closed and opened again from its file under its name, so that MapInfo holds its
// files as they are now; the tree follows. False, told, when MapInfo refused.
bool readAgain(const std::string& table, const std::string& file) {
  const bool read = trapped(
      [&] {
        mapInfo().Do("Close Table " + mbQuote(table));
        mapInfo().Do("Open Table " + mbQuote(file) + " As " + table);
      },
      [&](const std::string& error) {
        writelog("Error Reported (SaveMetadata) - " + table + ": " + error);
        okMessage(table + " could not be read again: " + error +
                  "\r\nThe view keeps your edits.");
      });
  goOn([] { buildtree(); });
  return read;
}

}  // namespace

void TablesMetaSelected() {
  // The traversal variables are removed after the progress bars are back on.
  std::optional<TraversalVariables> traversal;
  ProgressBarsBack bars;
  leaveOnError([&] {
    bars.off();
    traversal.emplace();
    forEachPicked(pickParent(), [&](Node& node) { buildView(node, *traversal); });
  });
}

namespace {

// One save of the view; `reread` gets the table's file when the user asks for the table to be
// read again and the save tried once more, and `unsaved` then what the save would write.
bool saveViewOnce(const std::string& view, std::string& reread, Unsaved& unsaved) {
  bool saved = false;
  ProgressBarsBack bars;
  leaveOnError([&] {
    bars.off();
    const std::string table = view.size() > 7 ? view.substr(3, view.size() - 7) : std::string();
    if (table.empty() || !tableOpen(view)) return;
    // The table the view was built from, by its file: another file opened under its name since
    // gets nothing of the view.
    if (const auto it = state.gMetaSource.find(viewKey(view));
        it != state.gMetaSource.end() && openTableNumber(table, it->second) == 0) {
      okMessage(tableGoneText(table, it->second) + ": its metadata was not saved");
      return;
    }
    if (boundMIProps().ttype(table) != kTableTypeBase) return;

    // A view that does not hold the table's keys whole is never saved.
    if (const auto it = state.gMetaNotWhole.find(viewKey(view)); it != state.gMetaNotWhole.end()) {
      okMessage("The metadata of " + table + " was not saved: " + it->second +
                ", which the view cannot hold. Nothing was saved.");
      return;
    }
    // Every row is checked before anything is written.
    Keys shownNow, rows;
    mapInfo().Do("Fetch first from " + view);
    while (mapInfo().Eval("Eot(" + view + ")") != "T") {
      const std::string given = mapInfo().Eval(view + ".key");
      const std::string value = mapInfo().Eval(view + ".keyvalue");
      shownNow.emplace_back(given, value);
      if (given != kReadOnlyKey) {
        const std::string key = correctedKey(given);
        if (keyRefused(key)) {
          okMessage("Row " + mapInfo().Eval(view + ".rowid") + " of the metadata of " + table +
                    ": '" + given + "' is no metadata key. Nothing was saved.");
          return;
        }
        rows.emplace_back(key, value);
      }
      mapInfo().Do("Fetch next from " + view);
    }

    TraversalVariables traversal;
    Keys stored = traversal.readAll(table);
    std::erase_if(stored, [](const auto& kv) { return kv.first == kReadOnlyKey; });
    // Keys given to the table since the view was built, which the view could not hold either.
    for (const auto& [key, value] : stored)
      if (const std::string why = notHeld(key, value, countsBytes(viewCharset(table)));
          !why.empty()) {
        okMessage("The metadata of " + table + " was not saved: " + why +
                  ", which the view cannot hold. Nothing was saved.");
        return;
      }

    // Only what the user changed since the view read the keys (or last saved them), onto the
    // keys as the table holds them now: a key the view left alone keeps whatever the table
    // holds, set meanwhile or not. Keys added or given another value are written first and the
    // keys the user deleted dropped after, so that a save stopped between them leaves a
    // renamed key under both names, never under none. A key whose letter case alone changed
    // is the same key to MapInfo: it is dropped before it is written under its new case.
    const auto shownIt = state.gMetaShown.find(viewKey(view));
    const Keys base = lastOf(written(shownIt == state.gMetaShown.end() ? Keys() : shownIt->second));
    const Keys now = lastOf(rows);
    Keys recased, changed, dropped;
    // Keys the user changed that the table no longer holds as the view read them.
    std::vector<std::string> meanwhile;
    const auto tell = [&](const std::string& key) {
      const auto* at = sameKey(stored, key);
      meanwhile.push_back(key + (at ? " (now '" + at->second + "')" : std::string(" (now removed)")));
    };
    for (const auto& kv : now) {
      if (const std::string* was = valueOf(base, kv.first); was && *was == kv.second) continue;
      changed.push_back(kv);
      const auto* read = sameKey(base, kv.first);
      const auto* at = sameKey(stored, kv.first);
      const bool asRead = read && at ? *read == *at : !read && !at;
      const bool already = at && *at == kv;
      if (!asRead && !already) tell(kv.first);
      if (at && at->first != kv.first) recased.push_back(*at);
    }
    for (const auto& kv : base) {
      if (sameKey(now, kv.first)) continue;
      const auto* at = sameKey(stored, kv.first);
      if (!at) continue;
      if (*at != kv) tell(kv.first);
      dropped.push_back(*at);
    }
    if (!meanwhile.empty()) {
      std::string list;
      for (const std::string& key : meanwhile) list += (list.empty() ? "" : ", ") + key;
      if (platform::os::dialogs().MsgBox(
              "Since the metadata view of " + table + " was read, " +
                  (meanwhile.size() == 1 ? "this key of the table was" : "these keys of the table were") +
                  " changed: " + list + ".\r\nSave the view's values over " +
                  (meanwhile.size() == 1 ? "it?" : "them?"),
              platform::os::kMbYesNo) != platform::os::kIdYes)
        return;
    }
    // The statements MapInfo carried out: none, and there is nothing to put back.
    size_t done = 0;
    const auto dropKeys = [&](const Keys& keys) {
      for (const auto& kv : keys) {
        mapInfo().Do("Metadata Table " + table + " DropKey " + mbQuote(kv.first));
        ++done;
      }
    };
    saved = trapped(
        [&] {
          dropKeys(recased);
          writeKeys(table, changed, &done);
          dropKeys(dropped);
        },
        [&](const std::string& error) {
          if (done == 0) {
            const auto source = state.gMetaSource.find(viewKey(view));
            unsaved = {now, viewCharset(table),
                       source == state.gMetaSource.end() ? std::string() : source->second};
            reread = nothingWritten(view, table, error, unsaved);
            return;
          }
          const bool putBack = goOn([&] {
            mapInfo().Do("Metadata table " + table + " DropKey " + mbQuote("\\") + " Hierarchical");
            writeKeys(table, stored);
          });
          saveFailed(table, error, putBack);
        });
    if (saved) state.gMetaShown[viewKey(view)] = std::move(shownNow);
  });
  return saved;
}

}  // namespace

bool saveMetadataView(const std::string& view) {
  const std::string table = view.size() > 7 ? view.substr(3, view.size() - 7) : std::string();
  for (;;) {
    std::string reread;
    Unsaved unsaved;
    const bool saved = saveViewOnce(view, reread, unsaved);
    if (reread.empty()) return saved;
    if (!readAgain(table, reread)) {
      keepInCopy(table, unsaved);
      return false;
    }
  }
}

void SaveMetadata() {
  // The view the grid shows: a table clicked in the tree meanwhile is browsed beside it.
  saveMetadataView(state.gFrameTable);
}

std::vector<std::string> editedMetadataViews() {
  std::vector<std::string> edited, gone;
  for (const auto& entry : state.gMetaShown) {
    // Plain references, not a structured binding: clang 14, which builds the fuzz targets,
    // lets no lambda capture a binding.
    const std::string& key = entry.first;
    const auto& shown = entry.second;
    // The view by its own name, as MapInfo lists it.
    std::string view;
    bool differs = false;
    const bool read = goOn([&] {
      const int32_t n = evalLong("NumTables()");
      for (int32_t i = 1; i <= n && view.empty(); ++i) {
        const std::string name = mapInfo().Eval("TableInfo(" + mbSigned(int64_t{i}) + "," +
                                                mbSigned(kTableInfoName) + ")");
        if (viewKey(name) == key) view = name;
      }
      if (view.empty()) return;
      Keys rows;
      mapInfo().Do("Fetch first from " + view);
      while (mapInfo().Eval("Eot(" + view + ")") != "T") {
        std::string k = mapInfo().Eval(view + ".key");
        rows.emplace_back(std::move(k), mapInfo().Eval(view + ".keyvalue"));
        mapInfo().Do("Fetch next from " + view);
      }
      differs = rows != shown;
    });
    // A view MapInfo will not read now is not asked about (the question could not say what
    // it would save); the log keeps its name.
    if (!read) writelog("The metadata view " + key + " could not be read at OK");
    if (!view.empty() && differs) edited.push_back(view);
    if (view.empty() && read) gone.push_back(key);
  }
  // Views closed since (with the layer window that made them) are forgotten.
  for (const std::string& key : gone) state.gMetaShown.erase(key);
  return edited;
}

// OK's question about the views whose edits only the program holds: a metadata view's rows
// not yet written to its table's keys and the workspace view's lines not yet written to its
// file. The view tables go with the layer window, so their edits would go without a word. The
// question is MapInfo's for an edited table it closes: Yes saves, No drops, Cancel keeps.
bool viewEditsSettled() {
  const auto settled = [](const std::string& what, const auto& save) {
    const int32_t answer = platform::os::dialogs().MsgBox(
        "Do you want to save the changes to " + what + "?", platform::os::kMbYesNoCancel);
    if (answer == platform::os::kIdNo) return true;
    if (answer != platform::os::kIdYes) return false;
    return save();
  };
  for (const std::string& view : editedMetadataViews()) {
    const std::string table = view.substr(3, view.size() - 7);
    if (!settled("the metadata of " + table, [&] { return saveMetadataView(view); })) return false;
  }
  if (workspaceViewEdited() &&
      !settled("workspace " + state.gWorPath, [] { return SaveWorkspaceView(); }))
    return false;
  return true;
}

}  // namespace tessaly
