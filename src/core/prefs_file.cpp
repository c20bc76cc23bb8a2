// Reading and writing the preferences file record by record, and its options records.
#include "core/prefs_file.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <vector>

#include "core/failure.h"
#include "core/program_files.h"
#include "core/state.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/charsets.h"
#include "platform/mbtext.h"
#include "platform/os/files.h"
#include "platform/os/screen.h"
#include "platform/text.h"

namespace tessaly {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kRecordLength = 256;
constexpr int32_t kEarlierRecordLength = 100;
// Record numbers are 16-bit values.
constexpr int32_t kLastRecord = kLastPrefsRecord;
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

constexpr int32_t kSlotRecords = 100;
// 32767 / 100 truncates to 327, so slot 327's key record, 32701, lies in the file while slot 328
// would start at 32800, past the last record; the assert ties the header's slot limit to the
// record limit.
static_assert(kMaxMapSlots == kLastRecord / kSlotRecords);
// Layer 1 starts at offset 10 and each layer takes three records: layerRecord(2, 3) is 2×100 + 10
// + 3×2 = 216, and layer 30 takes offsets 97 to 99, the last of its slot.
constexpr int32_t kSlotFirstLayer = 10;
constexpr int32_t kRecordsPerLayer = 3;
// Begins the stored form of a text the record cannot give back as it is.
constexpr std::string_view kKeyMarker = "\x01";

// Chosen per build on each call; PrefsFile keeps the value in length_, and offset() multiplies by
// it: record 3 starts at byte 512, or at byte 200 in the earlier build.
int32_t recordLength() {
  return platform::App::isEarlierBuild() ? kEarlierRecordLength : kRecordLength;
}

// NUL counts as padding because read() fills bytes past the end of the file with NUL, so an
// unwritten text record trims to empty.
bool isPadding(char c) {
  return c == ' ' || c == '\0';
}

[[noreturn]] void raiseAccessError() {
  throw platform::Error(platform::os::kErrPathFileAccess, "Path/File access error");
}

// Tells a missing program folder (76) from any other failure (75); the error_code overload keeps
// is_directory itself from throwing.
[[noreturn]] void raiseFileError(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_directory(path.parent_path(), ec))
    throw platform::Error(platform::os::kErrPathNotFound, "Path not found");
  raiseAccessError();
}

// Saturates instead of wrapping: 40000 is stored as 32767, not as a negative number.
int16_t fileInteger(int32_t value) {
  return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

// Never below kMinDockedHeight, even on a screen lower than that: a stored 100 gives 140.
int32_t heightOnScreen(int32_t height) {
  return std::max(kMinDockedHeight, std::min(height, platform::os::Screen::Height()));
}

int16_t slotCountInFile(int16_t count) {
  return count < 0 || count > kMaxMapSlots ? int16_t{0} : count;
}

// The byte offset of each character of a UTF-8 text.
std::vector<size_t> characterStarts(std::string_view text) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  return starts;
}

}  // namespace

// There is no upper check here; a slot past 327 is refused by checkRecord once the record's offset
// is taken.
int32_t slotRecord(int32_t slot, int32_t offset) {
  if (slot < 1) platform::raise(kErrBadRecordNumber);
  return slot * kSlotRecords + offset;
}

int32_t layerRecord(int32_t slot, int32_t layer) {
  return slotRecord(slot, kSlotFirstLayer + kRecordsPerLayer * (layer - 1));
}

// Record numbers above 32767 do not exist in the file: asking for one is an overflow.
void checkRecord(int32_t record) {
  // Overflow is tested first, so 40000 raises 6 rather than 63.
  if (record > kLastRecord) platform::raise(platform::err::kOverflow);
  if (record < 1) platform::raise(kErrBadRecordNumber);
}

std::string trimRight(std::string text) {
  while (!text.empty() && isPadding(text.back())) text.pop_back();
  return text;
}

// The padding at the end goes first, then everything before the first character that is not
// padding.
std::string trimBoth(std::string text) {
  text = trimRight(std::move(text));
  const auto first = std::find_if_not(text.begin(), text.end(), isPadding);
  return std::string(first, text.end());
}

std::string storedKey(std::string_view text) {
  const size_t length = static_cast<size_t>(recordLength());
  std::string bytes = platform::utf8ToAnsi(text);
  // A text that starts with the marker is always escaped, so a plain key can never equal another
  // text's escaped form.
  const bool asItIs = bytes.size() <= length && platform::ansiToUtf8(bytes) == text &&
                      trimRight(bytes) == bytes && !text.starts_with(kKeyMarker);
  if (asItIs) return std::string(text);
  // Every byte of the UTF-8 text outside printable ASCII, and the escape and hash signs, as
  // "%" and two hex digits: the form holds only ASCII and never ends in a blank.
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string key(kKeyMarker);
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // Example: "Map " ends in a blank, so it is stored as "\x01Map%20"; a space falls outside the
    // test and is escaped.
    if (u > ' ' && u < 0x7F && c != '%' && c != '#') {
      key += c;
    } else {
      key += '%';
      key += kHex[u >> 4];
      key += kHex[u & 0xF];
    }
  }
  if (key.size() <= length) return key;
  // Too long for a record: its start, then "#" and a hash of the whole text.
  uint64_t hash = 0xCBF29CE484222325ULL;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3ULL;
  }
  std::string tail = "#";
  for (int shift = 60; shift >= 0; shift -= 4) tail += kHex[(hash >> shift) & 0xF];
  // The tail is "#" and 16 hex digits, 17 characters in all, so the start is cut to 239 characters
  // (83 in the earlier build); the marker always stays.
  key.resize(length - tail.size());
  // A "%" and its two digits are never cut apart.
  if (const size_t escape = key.find('%', key.size() - std::min<size_t>(key.size(), 2));
      escape != std::string::npos)
    key.resize(escape);
  return key + tail;
}

std::string unstorableText(std::string_view what, std::string_view text, bool bothEnds) {
  const std::string start = std::string(what) + " \"" + std::string(text) + "\" cannot be kept in " +
                            std::string(kPrefsFileName) + ": ";
  // The reasons are tested in order and the first found is given; without a code page for the
  // system charset, the test for missing characters is skipped.
  const platform::CodePage* page = platform::CodePage::of(platform::kSystemCharset);
  const std::string lacking = page ? page->missing(text) : std::string();
  if (!lacking.empty())
    return start + "it holds " + lacking + ", which the file's code page (Windows-1252) has no " +
           "character for.";
  // The length is counted in code-page bytes, the unit in which putText cuts.
  const size_t length = platform::utf8ToAnsi(text).size();
  if (length > static_cast<size_t>(recordLength()))
    return start + "it is " + platform::mbPlain(static_cast<int64_t>(length)) +
           " characters long, and the file holds " +
           platform::mbPlain(static_cast<int64_t>(recordLength())) + ".";
  if (!text.empty() && isPadding(text.back()))
    return start + "it ends in a blank, which the file does not keep.";
  if (bothEnds && !text.empty() && isPadding(text.front()))
    return start + "it begins with a blank, which the file does not keep.";
  return {};
}

PrefsFile::PrefsFile() : length_(recordLength()) {
  const fs::path path = programFile(kPrefsFileName);
  std::error_code ec;
  // A missing file is first created empty, because opening an fstream with in|out does not create
  // one.
  if (!fs::exists(path, ec)) {
    std::ofstream create(path, std::ios::binary);
    if (!create) raiseFileError(path);
  }
  file_.open(path, std::ios::in | std::ios::out | std::ios::binary);
  writable_ = file_.is_open();
  // A file that cannot be written is still read; writable_ makes each later write raise 70.
  if (!writable_) file_.open(path, std::ios::in | std::ios::binary);
  if (!file_.is_open()) raiseFileError(path);
}

int16_t PrefsFile::getInteger(int32_t record) {
  const std::string bytes = read(record, 2);
  const auto low = static_cast<uint8_t>(bytes[0]);
  const auto high = static_cast<uint8_t>(bytes[1]);
  // Little-endian: the bytes FF FF give -1 (a True flag), 8C 00 give 140.
  return static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
}

std::string PrefsFile::getText(int32_t record) {
  return platform::ansiToUtf8(read(record, static_cast<size_t>(length_)));
}

void PrefsFile::putInteger(int32_t record, int16_t value) {
  const auto bits = static_cast<uint16_t>(value);
  const char bytes[2] = {static_cast<char>(bits & 0xFF), static_cast<char>(bits >> 8)};
  write(record, std::string_view(bytes, 2));
}

void PrefsFile::putText(int32_t record, std::string_view text) {
  std::string bytes = platform::utf8ToAnsi(text);
  // A longer text is cut to the record length; a shorter one is padded with blanks, so no bytes of
  // an earlier value remain.
  bytes.resize(static_cast<size_t>(length_), ' ');
  write(record, bytes);
}

void PrefsFile::close() {
  file_.close();
  // close() sets failbit when flushing the buffered writes fails, so a lost write raises here.
  if (file_.fail()) raiseAccessError();
}

std::streamoff PrefsFile::offset(int32_t record) const {
  checkRecord(record);
  return static_cast<std::streamoff>(record - 1) * length_;
}

// Bytes past the end of the file read as NUL.
std::string PrefsFile::read(int32_t record, size_t count) {
  // The buffer starts as NUL, so the bytes a short read leaves untouched read as NUL; eof and fail
  // are cleared, and only bad raises.
  std::string bytes(count, '\0');
  file_.clear();
  file_.seekg(offset(record));
  file_.read(bytes.data(), static_cast<std::streamsize>(count));
  if (file_.bad()) raiseAccessError();
  file_.clear();
  return bytes;
}

void PrefsFile::write(int32_t record, std::string_view bytes) {
  // The record is checked before writable_, so a bad record number raises 6 or 63 even on a
  // read-only file.
  const std::streamoff at = offset(record);
  if (!writable_) throw platform::Error(platform::os::kErrPermissionDenied, "Permission denied");
  file_.clear();
  file_.seekp(at);
  file_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file_) raiseAccessError();
}

void getotherprefs() {
  SharedState& s = state;
  // gErrMark names the step in the logged message: "#1" for opening the log, "#99" for reading the
  // records.
  s.gErrMark = "#1";
  // A log left open by a call whose shut-down did not run is closed and opened again.
  leaveOnError("Error from getotherprefs " + s.gErrMark + " ", [] { openLog(); });
  s.gErrMark = "#99";
  leaveOnError("Error from getotherprefs " + s.gErrMark + " ", [&] {
    PrefsFile file;
    s.gImmediate = file.getFlag(kRecImmediate);
    // writeprefs stores gImmediateNext when it is set, so a value pending from before this read is
    // dropped.
    s.gImmediateNext.reset();
    s.gDocked = file.getFlag(kRecDocked);
    s.gSaveUserPos = file.getFlag(kRecSaveUserPos);
    s.gShowStatusBar = file.getFlag(kRecShowStatusBar);
    s.gDockedHeight = heightOnScreen(file.getInteger(kRecDockedHeight));
    s.gPrefRec6 = file.getInteger(kRecPref6);
    s.gPrefRec7 = file.getInteger(kRecPref7);
    s.gOnTop = file.getFlag(kRecOnTop);
    s.gMapSlotCount = slotCountInFile(file.getInteger(kRecMapSlotCount));
    // The earlier build reads no records 10 and 11; gPaperUnits and gCustSymDir keep what they
    // held.
    if (!platform::App::isEarlierBuild()) {
      s.gPaperUnits = trimBoth(file.getText(kRecPaperUnits));
      s.gCustSymDir = trimBoth(file.getText(kRecCustSymDir));
    }
  });
}

void writeprefs() {
  const SharedState& s = state;
  leaveOnError("Error from writeprefs ", [&] {
    PrefsFile file;
    file.putFlag(kRecImmediate, s.gImmediateNext.value_or(s.gImmediate));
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
    // Closed inside the guard, so a failed flush is raised and handled here rather than lost in
    // the destructor.
    file.close();
  });
}

std::string trimmapname(const std::string& title) {
  std::string key = title;
  leaveOnError("Error from trimmapname ", [&] {
    // Titles shorter than three characters make charAt raise 5 below, and the title is returned as
    // it came.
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
    // The second test comes after the first, so one digit wins: "Map1:12" (7 characters) gives
    // head(4) = "Map1" from the first test, and "Map1:2" (6 characters) gives head(4) from the
    // second.
    if (charAt(n - 2) == ":") key = head(n - 3);
    if (charAt(n - 1) == ":") key = head(n - 2);
  });
  return key;
}

std::optional<std::string> prefsFileBytes() {
  const fs::path path = programFile(kPrefsFileName);
  std::ifstream in(path, std::ios::binary);
  // No value when the file cannot be opened, as when it is missing; restorePrefsFile then removes
  // the file.
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void restorePrefsFile(const std::optional<std::string>& bytes) {
  const fs::path path = programFile(kPrefsFileName);
  if (!bytes) {
    std::error_code ec;
    // Removing a file that is already missing sets no error, so putting back "no file" succeeds
    // when there is none.
    fs::remove(path, ec);
    if (ec) raiseFileError(path);
    return;
  }
  // Truncated first, so a file that grew since it was copied is left exactly at the saved bytes.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) raiseFileError(path);
  out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
  if (!out) raiseFileError(path);
}

}  // namespace tessaly
