// The log: its line form, appending, the lines it cannot write dropped, and the log's opening by
// getotherprefs at each entry call.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/log.h"
#include "core/prefs_file.h"
#include "core/state.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "support/program_folder.h"
#include "support/record_bytes.h"

namespace tessaly::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class LogTest : public ProgramFolderTest {};

TEST_F(LogTest, EachLineIsTheTextBetweenDoubleQuotesEndingInCrLf) {
  openLog();
  writelog("Error from imageon Object doesn't support this property or method");
  writelog("Unknown column name label colour");
  writelog("Error Reported (ShowSym) - \"sym\" missing");
  writelog("");
  EXPECT_EQ(readBytes(logPath()),
            "\"Error from imageon Object doesn't support this property or method\"\r\n"
            "\"Unknown column name label colour\"\r\n"
            "\"Error Reported (ShowSym) - \"sym\" missing\"\r\n"
            "\"\"\r\n");
}

TEST_F(LogTest, TextIsWrittenInWindows1252) {
  openLog();
  writelog("Caf\u00e9 \u20ac5 \u4E2D");
  // Bytes that are no UTF-8 character: a cut sequence, an overlong form, a lone byte.
  writelog("a\xC3(b \xC0\xAF \xFF");
  EXPECT_EQ(readBytes(logPath()),
            "\"Caf\xE9 \x80"
            "5 <U+4E2D>\"\r\n\"a?(b ?? ?\"\r\n");
}

// A character the code page lacks is kept as its code point, never as a bare "?" that reads
// the same as a typed question mark.
TEST_F(LogTest, CharactersTheCodePageLacksKeepTheirCodePoints) {
  struct Case {
    const char* text;
    const char* written;
  };
  const Case cases[] = {
      {"Refused value \u03A9", "Refused value <U+03A9>"},
      {"?\u03A9?", "?<U+03A9>?"},
      {"\xF0\x9F\x98\x80 emoji", "<U+1F600> emoji"},
      {"\u00e9\u20ac", "\xE9\x80"},
  };
  openLog();
  std::string expected;
  for (const Case& c : cases) {
    writelog(c.text);
    expected += std::string("\"") + c.written + "\"\r\n";
  }
  EXPECT_EQ(readBytes(logPath()), expected);
}

TEST_F(LogTest, TheLogIsAppendedToAndNeverTruncated) {
  writeBytes(logPath(), "\"from last week\"\r\n");
  getotherprefs();
  writelog("today");
  EXPECT_THAT(logLines(), ElementsAre("\"from last week\"", "\"today\""));
}

TEST_F(LogTest, WritelogWithTheLogClosedAppendsTheLineAndLeavesItClosed) {
  writelog("before getotherprefs");
  EXPECT_FALSE(isLogOpen());
  openLog();
  closeLog();
  writelog("after the shut-down");
  EXPECT_FALSE(isLogOpen());
  EXPECT_THAT(logLines(), ElementsAre("\"before getotherprefs\"", "\"after the shut-down\""));
}

// A line that cannot be written (the program's folder gone, a folder where the log should be)
// is dropped, not kept for later, and nothing is made in its place; the next line that can be
// written is.
TEST_F(LogTest, WritelogDropsALineThatCannotBeWritten) {
  platform::App::setPath(folder() / "gone");
  writelog("lost");
  EXPECT_FALSE(std::filesystem::exists(folder() / "gone"));
  platform::App::setPath(folder());
  std::filesystem::create_directory(logPath());
  writelog("lost too");
  EXPECT_FALSE(isLogOpen());
  EXPECT_TRUE(std::filesystem::is_empty(logPath()));
  std::filesystem::remove(logPath());
  writelog("kept");
  EXPECT_THAT(logLines(), ElementsAre("\"kept\""));
}

TEST_F(LogTest, GetotherprefsRereadsThePreferencesWhileAnEarlierLogIsStillOpen) {
  getotherprefs();
  ASSERT_FALSE(state.gDocked);
  // The shut-down of that call did not run; the next entry call reads the file anew.
  writeBytes(prefsPath(), RecordBytes(256).integer(2, -1).bytes());
  getotherprefs();
  EXPECT_TRUE(state.gDocked);
  EXPECT_TRUE(isLogOpen());
  writelog("still logging");
  EXPECT_THAT(logLines(), ElementsAre("\"still logging\""));
}

TEST_F(LogTest, GetotherprefsReadsThePreferencesWhenTheLogCannotBeOpened) {
  std::filesystem::create_directory(logPath());
  writeBytes(prefsPath(), RecordBytes(256).integer(8, -1).text(10, "in").bytes());
  getotherprefs();
  EXPECT_FALSE(isLogOpen());
  EXPECT_TRUE(state.gOnTop);
  EXPECT_EQ(state.gPaperUnits, "in");
  EXPECT_EQ(state.gErrMark, "#99");
}

TEST_F(LogTest, GetotherprefsFailuresCarryTheProgressMarker) {
  getotherprefs();
  std::filesystem::remove(prefsPath());
  std::filesystem::create_directory(prefsPath());  // the preferences file cannot be opened
  state.gDockedHeight = 555;
  getotherprefs();
  EXPECT_EQ(state.gDockedHeight, 555);
  EXPECT_THAT(logLines(), ElementsAre("\"Error from getotherprefs #99 Path/File access error\""));
}

}  // namespace
}  // namespace tessaly::testing
