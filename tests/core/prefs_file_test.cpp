// The options records of the preferences file: the bytes writeprefs leaves in both builds,
// reading a file with known bytes back, and files that are missing, short, damaged, or the
// other build's.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "core/log.h"
#include "core/prefs_file.h"
#include "core/state.h"
#include "platform/app.h"
#include "platform/os/window_manager.h"
#include "support/program_folder.h"
#include "support/record_bytes.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Fixture whose tests drive the shared state and the file at prefsPath(); setOptions gives each
// options record a value unlike its default, so a field written to the wrong place shows in the
// bytes.
class PrefsFileTest : public ProgramFolderTest {
 protected:
  // Options whose bytes differ from every default.
  void setOptions() {
    state.gImmediate = true;
    state.gDocked = false;
    state.gSaveUserPos = true;
    state.gShowStatusBar = false;
    // 2745 is 0x0AB9, which the layout test reads back as the bytes B9 0A.
    state.gDockedHeight = 2745;
    state.gPrefRec6 = -2;
    // High and low bytes differ, so a swapped record 7 would read 12 34 instead of 34 12.
    state.gPrefRec7 = 0x1234;
    state.gOnTop = true;
    state.gMapSlotCount = 3;
    state.gPaperUnits = "mm";
    state.gCustSymDir = "C:\\Program Files\\MapInfo\\CUSTSYMB";
  }
};

// In the Tessaly build record n starts at (n-1)*256, and booleans are stored as -1 for true and 0
// for false, as records 1 to 4 and 8 show.
TEST_F(PrefsFileTest, WriteprefsLaysOutTessalyRecordsOf256Bytes) {
  setOptions();
  writeprefs();

  const std::string expected = RecordBytes(256)
                                   .integer(1, -1)
                                   .integer(2, 0)
                                   .integer(3, -1)
                                   .integer(4, 0)
                                   .integer(5, 2745)
                                   .integer(6, -2)
                                   .integer(7, 0x1234)
                                   .integer(8, -1)
                                   .integer(9, 3)
                                   .text(10, "mm")
                                   .text(11, "C:\\Program Files\\MapInfo\\CUSTSYMB")
                                   .bytes();
  const std::string bytes = readBytes(prefsPath());
  EXPECT_EQ(bytes, expected);
  // Eleven 256-byte records make 2816 bytes; the file ends with the last text record written at
  // full length.
  ASSERT_EQ(bytes.size(), 11u * 256);
  // A few bytes spelled out: record 5 little-endian, record 7 likewise, record 10 padded.
  EXPECT_EQ(bytes.substr(4 * 256, 2), std::string("\xB9\x0A", 2));
  EXPECT_EQ(bytes.substr(6 * 256, 2), std::string("\x34\x12", 2));
  // Record 10 starts at 9*256 = 2304; "mm" is padded with blanks through the record's last byte.
  EXPECT_EQ(bytes.substr(9 * 256, 4), "mm  ");
  EXPECT_EQ(bytes[9 * 256 + 255], ' ');
  // An integer record is its first two bytes; what follows was never written.
  EXPECT_EQ(bytes.substr(2, 254), std::string(254, '\0'));
}

// TessalyX records are 100 bytes and text records 10 and 11 are not written, so the file ends two
// bytes into record 9: 8*100 + 2 = 802 bytes.
TEST_F(PrefsFileTest, WriteprefsLaysOutTessalyXRecordsOf100BytesWithoutTextRecords) {
  platform::App::setBuild(platform::Build::TessalyX);
  setOptions();
  writeprefs();

  const std::string expected = RecordBytes(100)
                                   .integer(1, -1)
                                   .integer(2, 0)
                                   .integer(3, -1)
                                   .integer(4, 0)
                                   .integer(5, 2745)
                                   .integer(6, -2)
                                   .integer(7, 0x1234)
                                   .integer(8, -1)
                                   .integer(9, 3)
                                   .bytes();
  EXPECT_EQ(readBytes(prefsPath()), expected);
  EXPECT_EQ(readBytes(prefsPath()).size(), 8u * 100 + 2);
}

TEST_F(PrefsFileTest, GetotherprefsReadsKnownBytes) {
  // Texts padded with blanks on both sides and with NUL, in Windows-1252 ("é" is 0xE9).
  std::string bytes = RecordBytes(256)
                          .integer(1, 0)
                          .integer(2, -1)
                          .integer(3, 0)
                          .integer(4, -1)
                          .integer(5, 2300)
                          .integer(6, 7)
                          .integer(7, -32768)
                          .integer(8, 0)
                          .integer(9, 12)
                          .text(10, "  pt")
                          .text(11, "D:\\Symbole\\caf\xE9")
                          .bytes();
  // NULs placed inside record 11 past the end of its text check that the reader drops NUL padding
  // as well as blanks.
  bytes.replace(10 * 256 + 20, 5, std::string(5, '\0'));
  writeBytes(prefsPath(), bytes);
  // Set beforehand so that record 1's stored 0 has to turn a true value false.
  state.gImmediate = true;

  getotherprefs();

  EXPECT_FALSE(state.gImmediate);
  EXPECT_TRUE(state.gDocked);
  EXPECT_FALSE(state.gSaveUserPos);
  EXPECT_TRUE(state.gShowStatusBar);
  EXPECT_EQ(state.gDockedHeight, 2300);
  EXPECT_EQ(state.gPrefRec6, 7);
  EXPECT_EQ(state.gPrefRec7, -32768);
  EXPECT_FALSE(state.gOnTop);
  EXPECT_EQ(state.gMapSlotCount, 12);
  EXPECT_EQ(state.gPaperUnits, "pt");
  EXPECT_EQ(state.gCustSymDir, "D:\\Symbole\\caf\u00e9");
  EXPECT_THAT(logLines(), IsEmpty());
}

// Records 1 and 8 hold 1 and 0x0100, not -1; both read as true, so any nonzero value counts, even
// one whose low byte is zero.
TEST_F(PrefsFileTest, AnyNonzeroIntegerReadsAsTrue) {
  writeBytes(prefsPath(), RecordBytes(256).integer(1, 1).integer(8, 0x0100).bytes());
  getotherprefs();
  EXPECT_TRUE(state.gImmediate);
  EXPECT_TRUE(state.gOnTop);
}

TEST_F(PrefsFileTest, OptionsSurviveAWriteAndReadBack) {
  setOptions();
  state.gPaperUnits = "pica";
  // é and € both exist in Windows-1252 (0xE9 and 0x80), so this path comes back byte for byte, as
  // the last check shows.
  state.gCustSymDir = "C:\\Données\\€uro";
  writeprefs();
  // Clears the options so the read that follows must take every value from the file.
  resetState();

  getotherprefs();

  EXPECT_TRUE(state.gImmediate);
  EXPECT_FALSE(state.gDocked);
  EXPECT_TRUE(state.gSaveUserPos);
  EXPECT_EQ(state.gDockedHeight, 2745);
  EXPECT_EQ(state.gPrefRec6, -2);
  EXPECT_EQ(state.gPrefRec7, 0x1234);
  EXPECT_TRUE(state.gOnTop);
  EXPECT_EQ(state.gMapSlotCount, 3);
  EXPECT_EQ(state.gPaperUnits, "pica");
  EXPECT_EQ(state.gCustSymDir, "C:\\Données\\€uro");
  // The path's 15 stored bytes, followed by the first pad blank.
  EXPECT_EQ(readBytes(prefsPath()).substr(10 * 256, 16),
            "C:\\Donn\xE9"
            "es\\\x80uro ");
}

TEST_F(PrefsFileTest, EveryCharacterOfTheCodePageSurvivesAReadAndAWrite) {
  std::string ansi;
  // All 223 bytes from 0x21 to 0xFF; starting above 0x20 keeps blanks out, since the reader trims
  // them.
  for (int code = 0x21; code <= 0xFF; ++code) ansi += static_cast<char>(code);
  writeBytes(prefsPath(), RecordBytes(256).text(11, ansi).bytes());
  getotherprefs();
  writeprefs();
  // record 11 read and written back must match; text(1, ...) builds the same 256 bytes at offset 0
  // to compare with the file's tail from 10*256.
  EXPECT_EQ(readBytes(prefsPath()).substr(10 * 256), RecordBytes(256).text(1, ansi).bytes());
}

// A height outside int16 goes to the file as the nearest bound, 40000 as 32767 (FF 7F) and -40000
// as -32768 (00 80), while the state keeps 40000; reading -32768 back gives kMinDockedHeight.
TEST_F(PrefsFileTest, DockedHeightIsClampedTo16BitsInTheFileOnly) {
  state.gDockedHeight = 40000;
  writeprefs();
  EXPECT_EQ(readBytes(prefsPath()).substr(4 * 256, 2), std::string("\xFF\x7F", 2));
  EXPECT_EQ(state.gDockedHeight, 40000);

  state.gDockedHeight = -40000;
  writeprefs();
  EXPECT_EQ(readBytes(prefsPath()).substr(4 * 256, 2), std::string("\x00\x80", 2));
  getotherprefs();
  EXPECT_EQ(state.gDockedHeight, kMinDockedHeight);
}

// 300 x's are cut to record 11's 256 bytes with nothing after them, so the file stays 2816 bytes;
// each CJK character becomes one "?" and the rest of record 10 is blank.
TEST_F(PrefsFileTest, TextIsCutToTheRecordAndUnmappableCharactersBecomeQuestionMarks) {
  state.gCustSymDir = std::string(300, 'x');
  state.gPaperUnits = "\u4E2D\u6587";
  writeprefs();
  const std::string bytes = readBytes(prefsPath());
  EXPECT_EQ(bytes.size(), 11u * 256);
  EXPECT_EQ(bytes.substr(10 * 256), std::string(256, 'x'));
  EXPECT_EQ(bytes.substr(9 * 256, 3), "?? ");
}

// The file holds records 101 and 102, from byte 100*256 on; rewriting the options records before
// them must leave those bytes as they were.
TEST_F(PrefsFileTest, WriteprefsKeepsTheMapSlots) {
  const std::string slot = RecordBytes(256).text(101, "Map1").integer(102, 2).bytes();
  writeBytes(prefsPath(), slot);
  setOptions();
  writeprefs();
  const std::string bytes = readBytes(prefsPath());
  EXPECT_EQ(bytes.substr(100 * 256), slot.substr(100 * 256));
}

// Defaults for whatever the file does not hold: first start, an empty file, a file cut short
// inside a record.
TEST_F(PrefsFileTest, FirstStartReadsDefaultsAndCreatesTheLog) {
  // With no preferences file each option takes its default and a new, empty log is opened.
  getotherprefs();
  EXPECT_FALSE(state.gImmediate);
  EXPECT_FALSE(state.gDocked);
  EXPECT_EQ(state.gDockedHeight, kMinDockedHeight);
  EXPECT_EQ(state.gPaperUnits, "");
  EXPECT_EQ(state.gMapSlotCount, 0);
  EXPECT_TRUE(std::filesystem::exists(logPath()));
  EXPECT_TRUE(isLogOpen());
  EXPECT_THAT(logLines(), IsEmpty());
}

// gOnTop is set first so that the default false read from an empty file shows.
TEST_F(PrefsFileTest, EmptyFileReadsDefaults) {
  writeBytes(prefsPath(), "");
  state.gOnTop = true;
  getotherprefs();
  EXPECT_FALSE(state.gOnTop);
  EXPECT_EQ(state.gCustSymDir, "");
  EXPECT_THAT(logLines(), IsEmpty());
}

// The file is cut one byte into record 6 (5*256+1 bytes): record 6 gets only its low byte 0x03,
// and records 7 to 11 take defaults.
TEST_F(PrefsFileTest, FileCutInsideARecordReadsTheBytesItHas) {
  std::string bytes = RecordBytes(256).integer(1, -1).integer(6, 0x0203).text(10, "in").bytes();
  bytes.resize(5 * 256 + 1);  // the low byte of record 6 only
  writeBytes(prefsPath(), bytes);
  getotherprefs();
  EXPECT_TRUE(state.gImmediate);
  EXPECT_EQ(state.gPrefRec6, 3);
  EXPECT_EQ(state.gPaperUnits, "");
  EXPECT_THAT(logLines(), IsEmpty());

  // Writing completes the file without disturbing what it held.
  writeprefs();
  // writeprefs fills the file out to the full 2816 bytes.
  EXPECT_EQ(readBytes(prefsPath()).size(), 11u * 256);
}

// Integers take only the first two bytes of their record, so each build's options records
// fall into bytes the other build never reads.
TEST_F(PrefsFileTest, BothBuildsKeepTheirOptionsInOneFile) {
  // The builds take turns writing one file, and each must read back its own values after the other
  // wrote.
  platform::App::setBuild(platform::Build::TessalyX);
  state.gDocked = true;
  state.gDockedHeight = 1111;
  state.gOnTop = true;
  state.gMapSlotCount = 2;
  writeprefs();

  platform::App::setBuild(platform::Build::Tessaly);
  resetState();
  getotherprefs();
  EXPECT_FALSE(state.gDocked);
  // TessalyX wrote only 802 bytes, so Tessaly's record 5 at offset 1024 and record 9 at 2048 lie
  // past the end of the file.
  EXPECT_EQ(state.gDockedHeight, kMinDockedHeight);  // record 5 never written
  EXPECT_EQ(state.gMapSlotCount, 0);
  state.gDocked = false;
  state.gDockedHeight = 2222;
  state.gPaperUnits = "cm";
  writeprefs();

  platform::App::setBuild(platform::Build::TessalyX);
  resetState();
  getotherprefs();
  EXPECT_TRUE(state.gDocked);
  // TessalyX integers sit at multiples of 100 and Tessaly's at multiples of 256; apart from record
  // 1 at offset 0, their two-byte fields never overlap, so Tessaly's write left these intact.
  EXPECT_EQ(state.gDockedHeight, 1111);
  EXPECT_TRUE(state.gOnTop);
  EXPECT_EQ(state.gMapSlotCount, 2);

  platform::App::setBuild(platform::Build::Tessaly);
  resetState();
  getotherprefs();
  EXPECT_EQ(state.gDockedHeight, 2222);
  EXPECT_EQ(state.gPaperUnits, "cm");
  EXPECT_THAT(logLines(), IsEmpty());
}

// What a damaged file holds is read as the window can take it, and written back so.
struct DamagedCase {
  // One damaged record: its number (5 or 9), the int16 stored there, and the value getotherprefs
  // must give it.
  const char* name;
  int32_t record;
  int16_t stored;
  int32_t read;
};

// Lets gtest show a case by its name instead of raw bytes.
void PrintTo(const DamagedCase& c, std::ostream* os) {
  *os << c.name;
}

class DamagedPrefsTest : public PrefsFileTest, public ::testing::WithParamInterface<DamagedCase> {
 protected:
  // The value of the case's record in the shared state.
  static int32_t value(int32_t record) {
    // The cases use only records 5 and 9, so any record other than 5 stands for the slot count.
    return record == 5 ? state.gDockedHeight : state.gMapSlotCount;
  }
};

TEST_P(DamagedPrefsTest, ReadsAsTheWindowCanTakeIt) {
  const DamagedCase& c = GetParam();
  // Heights above 11520 must read as 11520, so this screen size sets the upper bound the cases
  // test.
  platform::os::windowManager().setScreenSize(1024, 768);  // 11520 twips high
  writeBytes(prefsPath(), RecordBytes(256).integer(c.record, c.stored).bytes());

  getotherprefs();
  EXPECT_EQ(value(c.record), c.read);
  EXPECT_THAT(logLines(), IsEmpty());

  writeprefs();
  // Record n starts at (n-1)*256, e.g. byte 2048 for record 9.
  const auto at = static_cast<size_t>(c.record - 1) * 256;
  // The expected bytes hold the value read, not the one stored, so the corrected value is what
  // goes back: 11521 is rewritten as 11520.
  const std::string written =
      RecordBytes(256).integer(c.record, static_cast<int16_t>(c.read)).bytes().substr(at, 2);
  EXPECT_EQ(readBytes(prefsPath()).substr(at, 2), written);
}

// Slot counts outside 0 to 327 become 0 rather than the nearest bound, while heights below 140
// become kMinDockedHeight and those above the screen's 11520 become 11520; the "At" cases pin each
// bound.
INSTANTIATE_TEST_SUITE_P(
    Records, DamagedPrefsTest,
    ::testing::Values(DamagedCase{"SlotCountBelowZero", 9, -4, 0},
                      DamagedCase{"SlotCountAboveTheLastSlot", 9, 328, 0},
                      DamagedCase{"SlotCountFarAboveTheLastSlot", 9, 32767, 0},
                      DamagedCase{"SlotCountAtTheLastSlot", 9, 327, 327},
                      DamagedCase{"HeightBelowZero", 5, -300, kMinDockedHeight},
                      DamagedCase{"HeightBelowTheLeast", 5, 139, kMinDockedHeight},
                      DamagedCase{"HeightAtTheLeast", 5, 140, 140},
                      DamagedCase{"HeightOfTheScreen", 5, 11520, 11520},
                      DamagedCase{"HeightAboveTheScreen", 5, 11521, 11520},
                      DamagedCase{"HeightFarAboveTheScreen", 5, 32767, 11520}),
    [](const auto& info) { return std::string(info.param.name); });

// Because getotherprefs opened the log first, writeprefs' error line still lands there while the
// program's path points at a missing folder; neither that folder nor a file in it is made.
TEST_F(PrefsFileTest, AFolderThatIsGoneIsLoggedAndCreatesNothing) {
  getotherprefs();  // the log is open in the program's folder
  platform::App::setPath(folder() / "gone");
  writeprefs();
  platform::App::setPath(folder());
  EXPECT_FALSE(std::filesystem::exists(folder() / "gone"));
  EXPECT_THAT(logLines(), ElementsAre("\"Error from writeprefs Path not found\""));
}

}  // namespace
}  // namespace tessaly::testing

namespace tessaly::testing {
namespace {

// What a text record cannot give back as it was stored: characters outside Windows-1252, a
// length past the record's (256 bytes, TessalyX 100), blanks at an end the reader drops.
TEST(UnstorableText, NamesTheCharactersTheLengthOrTheBlanks) {
  // bothEnds makes a leading blank count against the text too; with it false only a trailing blank
  // is refused. refusal is a piece the message must contain.
  struct Case {
    const char* name;
    platform::Build build;
    std::string text;
    bool bothEnds;
    const char* refusal;  // "" when the record gives the text back
  } cases[] = {
      {"ASCII", platform::Build::Tessaly, "Transport", false, ""},
      {"Windows-1252", platform::Build::Tessaly, "Ærø € Œuvre", true, ""},
      {"empty", platform::Build::Tessaly, "", true, ""},
      {"leading blanks in a name", platform::Build::Tessaly, "  Water", false, ""},
      {"256 characters", platform::Build::Tessaly, std::string(255, 'a') + "é", false, ""},
      {"Cyrillic", platform::Build::Tessaly, "Карта", false, "it holds Карт, which"},
      {"257 characters", platform::Build::Tessaly, std::string(256, 'a') + "é", false,
       "it is 257 characters long, and the file holds 256."},
      {"101 characters in TessalyX", platform::Build::TessalyX, std::string(101, 'a'), false,
       "it is 101 characters long, and the file holds 100."},
      {"a trailing blank", platform::Build::Tessaly, "Roads ", false, "it ends in a blank"},
      {"a leading blank in user info", platform::Build::Tessaly, " roads.mb", true,
       "it begins with a blank"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::App::setBuild(c.build);
    const std::string refusal = unstorableText("The group name", c.text, c.bothEnds);
    // An empty refusal field marks text the record can keep; then the message must be empty and
    // nothing more is checked.
    if (*c.refusal == '\0') {
      EXPECT_EQ(refusal, "");
      continue;
    }
    // Every refusal starts with the caller's label, the text in quotes and the file name, then
    // gives its reason.
    EXPECT_TRUE(refusal.starts_with("The group name \"" + c.text + "\" cannot be kept in Orvane.prf: "))
        << refusal;
    EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
  }
  // Leaves the build as Tessaly, which the loop may have switched to TessalyX.
  platform::App::setBuild(platform::Build::Tessaly);
}

}  // namespace
}  // namespace tessaly::testing
