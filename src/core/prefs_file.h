// The preferences file "Orvane.prf" in the program's folder: the window options in records 1
// to 11, and for each map window the user has worked on, its layer groups and user info in a
// slot of 100 records keyed by the map's title. The file's record access and layout, and the
// procedures that read and write the options records.
//
// The file holds fixed-length records of 256 bytes (TessalyX: 100), numbered from 1 and at
// most 32767: an integer record is a 16-bit little-endian value in its first two bytes, a text
// record Windows-1252 text padded with blanks. Bytes never written read as NUL, which counts as
// padding, so a missing record reads as 0 or as empty text.
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// The docked window is never lower than this, in twips.
inline constexpr int32_t kMinDockedHeight = 140;

// Opens the log and reads records 1 to 11 into the shared state. What a damaged file may hold
// is read as the window can take it: the docked height within kMinDockedHeight and the
// screen's height, a map-slot count outside 0 to the last slot as 0 (the maps' slots are then
// written again from the first).
void getotherprefs();
// Writes the shared state into records 1 to 11.
void writeprefs();

// The preferences file's bytes as they are now (none when there is no file), and the file put
// back to them: a write that must be taken back (an OK whose copy to the host failed) leaves
// the file as it found it. The put-back raises as PrefsFile does.
std::optional<std::string> prefsFileBytes();
void restorePrefsFile(const std::optional<std::string>& bytes);

// The preferences key of a MapInfo window title: the title without the window number that
// MapInfo appends as ":" and one or two digits ("Map1:12" gives "Map1").
std::string trimmapname(const std::string& title);

// --- Map slots ---
// A map slot s holds records s×100 + 1 to s×100 + 99: the key, the layer count, and from
// s×100 + 10 three records per layer (name, group, user info) for at most 30 layers.
inline constexpr int32_t kSlotKey = 1;
inline constexpr int32_t kSlotCount = 2;
inline constexpr int32_t kMaxStoredLayers = 30;
// Record numbers are 16-bit values: slot 327 is the last that starts in the file.
inline constexpr int32_t kLastPrefsRecord = 32767;
inline constexpr int16_t kMaxMapSlots = 327;
// The record at `offset` in slot `slot`; a slot below 1 raises 63 (Bad record number).
int32_t slotRecord(int32_t slot, int32_t offset);
// The first of the three records of `layer` (from 1) in slot `slot`.
int32_t layerRecord(int32_t slot, int32_t layer);
// Raises 6 (Overflow) for a record above 32767, 63 for one below 1.
void checkRecord(int32_t record);

// The form under which a map's key or a layer's name is stored in a text record and looked up
// again, never another text's: the text itself when the record gives it back as it is (the
// file's code page has its characters, it fits, and it ends in no blank), so that the files
// written so far are read as before; any other text as "\x01" and its UTF-8 bytes, those
// outside printable ASCII (and "%", "#") written as "%" and two hex digits, and when that is
// too long for a record its start, "#" and sixteen hex digits of a hash of the whole text.
std::string storedKey(std::string_view text);

// Why a text would not come back from a text record as it was stored ("" when it would): the
// characters the file's code page lacks, a length past the record's, or blanks at an end the
// reader removes (`bothEnds`: at either end, else at the end). `what` names the text for the
// user ("The group name"). Values the user gives are refused with this before they are kept.
std::string unstorableText(std::string_view what, std::string_view text, bool bothEnds);

// A text record without its padding at the end; at both ends.
std::string trimRight(std::string text);
std::string trimBoth(std::string text);

// The preferences file opened for random access. A missing file is created empty; a file that
// cannot be written is opened for reading only, and a write then raises 70 (Permission denied).
// Closed when it goes out of scope. Failures raise platform::Error: 76 (Path not found) when
// the program's folder is missing, 75 (Path/File access error) otherwise.
class PrefsFile {
 public:
  PrefsFile();

  int16_t getInteger(int32_t record);
  bool getFlag(int32_t record) { return getInteger(record) != 0; }
  // The record's text with its padding.
  std::string getText(int32_t record);

  // Writes the first two bytes only; the rest of the record is not part of an integer.
  void putInteger(int32_t record, int16_t value);
  // -1 for True, 0 for False.
  void putFlag(int32_t record, bool value) { putInteger(record, value ? -1 : 0); }
  // The whole record: the text cut or padded with blanks to the record length.
  void putText(int32_t record, std::string_view text);

  void close();

 private:
  std::streamoff offset(int32_t record) const;
  std::string read(int32_t record, size_t count);
  void write(int32_t record, std::string_view bytes);

  int32_t length_;
  std::fstream file_;
  bool writable_ = false;
};

}  // namespace tessaly
