// Reading and writing the preferences file record by record, and pushing the options into the
// layer window.
#include "host/prefs.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "grid/services.h"
#include "core/log.h"
#include "core/program_files.h"
#include "core/shared_functions.h"
#include "core/state.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/controls/check_box.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/menu.h"
#include "platform/os/files.h"
#include "platform/text.h"
#include "windows/services.h"

namespace tessaly {
namespace {

namespace fs = std::filesystem;
using platform::controls::CheckBox;
using platform::controls::FlexGrid;
using platform::controls::Form;

constexpr int32_t kRecordLength = 256;
constexpr int32_t kEarlierRecordLength = 100;
// Record numbers are 16-bit values.
constexpr int32_t kLastRecord = 32767;
constexpr int32_t kErrBadRecordNumber = 63;

// The fixed records.
constexpr int32_t kRecImmediate = 1;
constexpr int32_t kRecDocked = 2;
constexpr int32_t kRecSaveUserPos = 3;
constexpr int32_t kRecShowStatusBar = 4;
constexpr int32_t kRecDockedHeight = 5;
constexpr int32_t kRecPref6 = 6;
constexpr int32_t kRecPref7 = 7;
constexpr int32_t kRecOnTop = 8;
constexpr int32_t kRecMapSlotCount = 9;
constexpr int32_t kRecPaperUnits = 10;  // Tessaly only
constexpr int32_t kRecCustSymDir = 11;  // Tessaly only

// A map slot s holds records s×100 + 1 to s×100 + 99: the key, the layer count, and from
// s×100 + 10 three records per layer (name, group, user info).
constexpr int32_t kSlotRecords = 100;
constexpr int32_t kSlotKey = 1;
constexpr int32_t kSlotCount = 2;
constexpr int32_t kSlotFirstLayer = 10;
constexpr int32_t kRecordsPerLayer = 3;
constexpr int32_t kMaxStoredLayers = 30;

constexpr int16_t kLayerGrid = 1;
constexpr int32_t kNameCol = 0;
constexpr int32_t kGroupCol = 2;
// Where getmapprefs "clicks" to fold a restored group: this far inside the name column.
constexpr float kClickInset = 10;

int32_t slotRecord(int32_t slot, int32_t offset) {
  if (slot < 1) platform::raise(kErrBadRecordNumber);
  return slot * kSlotRecords + offset;
}

int32_t layerRecord(int32_t slot, int32_t layer) {
  return slotRecord(slot, kSlotFirstLayer + kRecordsPerLayer * (layer - 1));
}

// Record numbers above 32767 do not exist in the file: asking for one is an overflow.
void checkRecord(int32_t record) {
  if (record > kLastRecord) platform::raise(platform::err::kOverflow);
  if (record < 1) platform::raise(kErrBadRecordNumber);
}

bool isPadding(char c) {
  return c == ' ' || c == '\0';
}

std::string trimRight(std::string text) {
  while (!text.empty() && isPadding(text.back())) text.pop_back();
  return text;
}

std::string trimBoth(std::string text) {
  text = trimRight(std::move(text));
  const auto first = std::find_if_not(text.begin(), text.end(), isPadding);
  return std::string(first, text.end());
}

[[noreturn]] void raiseAccessError() {
  throw platform::Error(platform::os::kErrPathFileAccess, "Path/File access error");
}

[[noreturn]] void raiseFileError(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_directory(path.parent_path(), ec))
    throw platform::Error(platform::os::kErrPathNotFound, "Path not found");
  raiseAccessError();
}

// File 1: the preferences file opened for random access. A missing file is created empty; a
// file that cannot be written is opened for reading only. Closed when it goes out of scope.
class PrefsFile {
 public:
  PrefsFile() : length_(platform::App::isEarlierBuild() ? kEarlierRecordLength : kRecordLength) {
    const fs::path path = programFile(kPrefsFileName);
    std::error_code ec;
    if (!fs::exists(path, ec)) {
      std::ofstream create(path, std::ios::binary);
      if (!create) raiseFileError(path);
    }
    file_.open(path, std::ios::in | std::ios::out | std::ios::binary);
    writable_ = file_.is_open();
    if (!writable_) file_.open(path, std::ios::in | std::ios::binary);
    if (!file_.is_open()) raiseFileError(path);
  }

  int16_t getInteger(int32_t record) {
    const std::string bytes = read(record, 2);
    const auto low = static_cast<uint8_t>(bytes[0]);
    const auto high = static_cast<uint8_t>(bytes[1]);
    return static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
  }
  bool getFlag(int32_t record) { return getInteger(record) != 0; }
  // The record's text with its padding.
  std::string getText(int32_t record) {
    return platform::ansiToUtf8(read(record, static_cast<size_t>(length_)));
  }

  // Writes the first two bytes only; the rest of the record is not part of an integer.
  void putInteger(int32_t record, int16_t value) {
    const auto bits = static_cast<uint16_t>(value);
    const char bytes[2] = {static_cast<char>(bits & 0xFF), static_cast<char>(bits >> 8)};
    write(record, std::string_view(bytes, 2));
  }
  void putFlag(int32_t record, bool value) { putInteger(record, value ? -1 : 0); }
  // The whole record: the text cut or padded with blanks to the record length.
  void putText(int32_t record, std::string_view text) {
    std::string bytes = platform::utf8ToAnsi(text);
    bytes.resize(static_cast<size_t>(length_), ' ');
    write(record, bytes);
  }

  void close() {
    file_.close();
    if (file_.fail()) raiseAccessError();
  }

 private:
  std::streamoff offset(int32_t record) const {
    checkRecord(record);
    return static_cast<std::streamoff>(record - 1) * length_;
  }

  // Bytes past the end of the file read as NUL.
  std::string read(int32_t record, size_t count) {
    std::string bytes(count, '\0');
    file_.clear();
    file_.seekg(offset(record));
    file_.read(bytes.data(), static_cast<std::streamsize>(count));
    if (file_.bad()) raiseAccessError();
    file_.clear();
    return bytes;
  }

  void write(int32_t record, std::string_view bytes) {
    const std::streamoff at = offset(record);
    if (!writable_) throw platform::Error(platform::os::kErrPermissionDenied, "Permission denied");
    file_.clear();
    file_.seekp(at);
    file_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file_) raiseAccessError();
  }

  int32_t length_;
  std::fstream file_;
  bool writable_ = false;
};

int16_t fileInteger(int32_t value) {
  return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

FlexGrid& layerGrid() {
  return layerForm().control<FlexGrid>("LyrGrid");
}

platform::controls::MenuItem& menuItem(const Form& form, std::string_view name) {
  platform::controls::MenuItem* item = form.findItem(name);
  if (!item)
    throw platform::Error(platform::err::kMemberNotSupported, "no menu item " + std::string(name));
  return *item;
}

std::string& groupName(int32_t layer) {
  if (layer < 0 || static_cast<size_t>(layer) >= state.gGroupNames.size())
    platform::raise(platform::err::kSubscriptOutOfRange);
  return state.gGroupNames[static_cast<size_t>(layer)];
}

bool groupExpanded(int32_t layer) {
  if (layer < 0 || static_cast<size_t>(layer) >= state.gGroupExpanded.size())
    platform::raise(platform::err::kSubscriptOutOfRange);
  return state.gGroupExpanded[static_cast<size_t>(layer)];
}

// Writes the slot of the map: its key and layer count, and the layers' records when the grid
// shows exactly the stored layers.
void writeMapSlot(const std::string& mapkey) {
  SharedState& s = state;
  FlexGrid& grid = layerGrid();
  const int32_t n = Min(s.gLayerCount, kMaxStoredLayers);
  // The header row, beside MapInfo the cosmetic layer's row, and the n layers.
  const bool withLayers = grid.rows() == n + (s.gMapInfoMode ? 2 : 1);
  const bool newSlot = s.gMapSlot == 0;
  const int32_t slot = newSlot ? s.gMapSlotCount + 1 : s.gMapSlot;
  // A slot that does not fit below record 32767 is refused before anything is written.
  checkRecord(withLayers && n > 0 ? layerRecord(slot, n) + 2 : slotRecord(slot, kSlotCount));

  PrefsFile file;
  if (newSlot) s.gMapSlotCount = static_cast<int16_t>(slot);
  file.putText(slotRecord(slot, kSlotKey), mapkey);
  file.putInteger(slotRecord(slot, kSlotCount), static_cast<int16_t>(n));
  if (withLayers) {
    const int16_t userInfoCol = getcolnum("user info");
    for (s.gCurLayer = 1; s.gCurLayer <= n; ++s.gCurLayer) {
      const int32_t row = layertorow(s.gCurLayer);
      const int32_t record = layerRecord(slot, s.gCurLayer);
      file.putText(record, grid.textMatrix(row, kNameCol));
      file.putText(record + 1, groupName(s.gCurLayer));
      file.putText(record + 2, userInfoCol > 0 ? grid.textMatrix(row, userInfoCol) : "");
    }
  }
  file.close();
}

// The byte offset of each character of a UTF-8 text.
std::vector<size_t> characterStarts(std::string_view text) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  return starts;
}

}  // namespace

void getotherprefs() {
  SharedState& s = state;
  s.gErrMark = "#1";
  // A log left open by a call whose shut-down did not run is closed and opened again.
  logAndLeave("Error from getotherprefs " + s.gErrMark + " ", [] { openLog(); });
  s.gErrMark = "#99";
  logAndLeave("Error from getotherprefs " + s.gErrMark + " ", [&] {
    PrefsFile file;
    s.gImmediate = file.getFlag(kRecImmediate);
    s.gDocked = file.getFlag(kRecDocked);
    s.gSaveUserPos = file.getFlag(kRecSaveUserPos);
    s.gShowStatusBar = file.getFlag(kRecShowStatusBar);
    s.gDockedHeight = file.getInteger(kRecDockedHeight);
    s.gPrefRec6 = file.getInteger(kRecPref6);
    s.gPrefRec7 = file.getInteger(kRecPref7);
    s.gOnTop = file.getFlag(kRecOnTop);
    s.gMapSlotCount = file.getInteger(kRecMapSlotCount);
    if (!platform::App::isEarlierBuild()) {
      s.gPaperUnits = trimBoth(file.getText(kRecPaperUnits));
      s.gCustSymDir = trimBoth(file.getText(kRecCustSymDir));
    }
  });
}

void writeprefs() {
  const SharedState& s = state;
  logAndLeave("Error from writeprefs ", [&] {
    PrefsFile file;
    file.putFlag(kRecImmediate, s.gImmediate);
    file.putFlag(kRecDocked, s.gDocked);
    file.putFlag(kRecSaveUserPos, s.gSaveUserPos);
    file.putFlag(kRecShowStatusBar, s.gShowStatusBar);
    file.putInteger(kRecDockedHeight, fileInteger(s.gDockedHeight));
    file.putInteger(kRecPref6, s.gPrefRec6);
    file.putInteger(kRecPref7, s.gPrefRec7);
    file.putFlag(kRecOnTop, s.gOnTop);
    file.putInteger(kRecMapSlotCount, s.gMapSlotCount);
    if (!platform::App::isEarlierBuild()) {
      file.putText(kRecPaperUnits, s.gPaperUnits);
      file.putText(kRecCustSymDir, s.gCustSymDir);
    }
    file.close();
  });
}

void getmapprefs(const std::string& mapkey) {
  SharedState& s = state;
  logAndLeave("Error from getmapprefs ", [&] {
    s.gMapKey = mapkey;
    if (mapkey.empty()) return;
    PrefsFile file;
    s.gMapSlot = 0;
    int32_t n = 0;
    bool found = false;
    for (int32_t slot = 1; slot <= s.gMapSlotCount && !found; ++slot) {
      if (trimRight(file.getText(slotRecord(slot, kSlotKey))) != mapkey) continue;
      s.gMapSlot = static_cast<int16_t>(slot);
      n = file.getInteger(slotRecord(slot, kSlotCount));
      found = s.gGridKind == kLayerGrid && n == s.gLayerCount;
    }
    if (!found) return;

    FlexGrid& grid = layerGrid();
    const int16_t userInfoCol = getcolnum("user info");
    for (s.gCurLayer = 1; s.gCurLayer <= n; ++s.gCurLayer) {
      const int32_t row = layertorow(s.gCurLayer);
      const int32_t record = layerRecord(s.gMapSlot, s.gCurLayer);
      // A stored layer whose name is not its row's any more restores nothing into that row.
      if (trimRight(file.getText(record)) != grid.textMatrix(row, kNameCol)) continue;
      const std::string group = trimRight(file.getText(record + 1));
      if (!group.empty()) {
        groupName(s.gCurLayer) = group;
        grid.setTextMatrix(row, kGroupCol, group);
      }
      if (userInfoCol > 0) grid.setTextMatrix(row, userInfoCol, trimBoth(file.getText(record + 2)));
    }

    s.gClickY = static_cast<float>(grid.rowHeight(0)) + kClickInset;
    s.gClickX = static_cast<float>(grid.colWidth(kNameCol)) + kClickInset;
    // Each restored group starts collapsed under its first row.
    std::string previous;
    for (int32_t layer = 1; layer <= n; ++layer) {
      const std::string group = groupName(layer);
      if (group.empty() || group == previous || !groupExpanded(layer)) continue;
      grid.setCol(kNameCol);
      grid.setRow(layertorow(layer));
      dblclick(false);
      previous = group;
    }
  });
}

void writemapprefs(const std::string& mapkey) {
  SharedState& s = state;
  if (s.gGridKind != kLayerGrid) return;
  logAndLeave("Error from writemapprefs ", [&] {
    // An empty key is the title of a window that is gone: its slot must not be overwritten.
    if (!mapkey.empty()) writeMapSlot(mapkey);
    std::fill(s.gGroupNames.begin() + 1,
              s.gGroupNames.begin() + std::min<size_t>(s.gGroupNames.size(), kGroupSlots), "");
  });
}

void updatecontrolsfromprefs() {
  SharedState& s = state;
  logAndLeave("Error from updatecontrolsfromprefs ", [&] {
    Form& form = layerForm();
    if (s.gImmediate) {
      if (s.gMapInfoMode) form.control<CheckBox>("MapImmediate").setValue(CheckBox::kChecked);
      form.control<platform::controls::Control>("map_bounds").setEnabled(false);
      form.control<platform::controls::Control>("Cancel").setEnabled(false);
    }
    // docked_change turns the flag back and shows it.
    s.gDocked = !s.gDocked;
    docked_change();
    // Each procedure turns its item and flag over from the opposite state, and so applies it.
    if (s.gDocked) {
      menuItem(form, "Save_user_position").setChecked(!s.gSaveUserPos);
      form.call("save_user_position_click");
    }
    if (platform::App::isEarlierBuild()) return;
    menuItem(form, "VQ_on_top").setChecked(!s.gOnTop);
    vq_on_top();
    Unitclick(s.gPaperUnits);
  });
}

void docked_change() {
  SharedState& s = state;
  logAndLeave("Error from docked_change ", [&] {
    auto& box = layerForm().control<CheckBox>("Docked");
    // The box changes first: its Click handler calls this procedure again, and that nested
    // call, finding the box already at the new value, ends in the same state.
    if (s.gDocked) {
      box.setValue(CheckBox::kUnchecked);
      s.gDocked = false;
      box.setToolTipText("Orvane is floating");
    } else {
      box.setValue(CheckBox::kChecked);
      s.gDocked = true;
      box.setToolTipText("Orvane is docked");
    }
  });
}

std::string trimmapname(const std::string& title) {
  std::string key = title;
  logAndLeave("Error from trimmapname ", [&] {
    if (title.empty()) return;
    const std::vector<size_t> starts = characterStarts(title);
    const auto n = static_cast<int64_t>(starts.size());
    // The character at a position counted from 1; a position before the first raises 5.
    const auto charAt = [&](int64_t position) {
      if (position < 1) platform::raise(platform::err::kInvalidProcedureCall);
      const size_t from = starts[static_cast<size_t>(position - 1)];
      const size_t to = position < n ? starts[static_cast<size_t>(position)] : title.size();
      return std::string_view(title).substr(from, to - from);
    };
    // The first `count` characters.
    const auto head = [&](int64_t count) {
      return title.substr(0, starts[static_cast<size_t>(count)]);
    };
    if (charAt(n - 2) == ":") key = head(n - 3);
    if (charAt(n - 1) == ":") key = head(n - 2);
  });
  return key;
}

}  // namespace tessaly
