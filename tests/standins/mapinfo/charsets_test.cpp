// Text a table's charset cannot store: refused by the statement that would store it, naming
// the characters, so that the session and the file always hold the same text.
#include <gtest/gtest.h>

#include <string>

#include "tables_fixture.h"

namespace standins::mapinfo {
namespace {

using testing_support::GdalTable;
using testing_support::readWithGdal;
using testing_support::TablesSession;

// One parameter case: a table charset, a value to store, and the characters the refusal must name.
struct CharsetCase {
  const char* charset;
  const char* value;
  const char* lacking;  // the characters named by the refusal; "" when the table holds it
};

class CharsetValues : public TablesSession, public testing::WithParamInterface<CharsetCase> {};

// A refused value must fail both Insert and Update. The session value, the value after commit and
// reopen, and the value GDAL reads from the file must then agree.
TEST_P(CharsetValues, SessionAndFileHoldTheSameTextOrTheStatementRefusesIt) {
  const CharsetCase& c = GetParam();
  run(std::string("Create Table Words (w Char(40), n Integer) File \"words\" Charset \"") +
      c.charset + "\"");
  run("Insert Into Words (w, n) Values (\"kept\", 1)");
  const std::string value = std::string("\"") + c.value + "\"";
  // The refusal names each missing character once, in order of appearance. For WindowsGreek, "Łódź
  // Ωmega" names "Łóź", and "üüüüü" names a single "ü".
  const std::string refusal = std::string("Column w cannot hold ") + c.lacking + ": charset " +
                              c.charset + " has no such characters.";
  if (*c.lacking) {
    EXPECT_EQ(doError("Insert Into Words (w, n) Values (" + value + ", 2)"), refusal);
    EXPECT_EQ(doError("Update Words Set w = " + value), refusal);
    EXPECT_EQ(eval("TableInfo(Words, 8)"), "1");
  } else {
    run("Insert Into Words (w, n) Values (" + value + ", 2)");
  }
  run("Fetch Last From Words");
  const std::string session = eval("Words.w");
  // When the value was refused, the last row is still the "kept" one.
  EXPECT_EQ(session, *c.lacking ? "kept" : c.value);
  // Commit, close and reopen so that the session reads the text back from the file.
  run("Commit Table Words Close Table Words Open Table \"words\" Fetch Last From Words");
  EXPECT_EQ(eval("Words.w"), session);
  // GDAL reads the file independently. values[0] is column w.
  const GdalTable g = readWithGdal(path("words.tab"));
  ASSERT_FALSE(g.features.empty());
  EXPECT_EQ(g.features.back().values[0], session);
}

INSTANTIATE_TEST_SUITE_P(
    Charsets, CharsetValues,
    testing::Values(CharsetCase{"WindowsLatin1", "Жabc€", "Ж"},
                    CharsetCase{"WindowsLatin1", "日本語", "日本語"},
                    CharsetCase{"WindowsLatin1", "Ñandú €5", ""},
                    CharsetCase{"WindowsCyrillic", "üüüüü", "ü"},
                    CharsetCase{"WindowsCyrillic", "Жёлтый", ""},
                    CharsetCase{"ISO8859_1", "€€€€€", "€"},
                    CharsetCase{"ISO8859_1", "Ærøskøbing", ""},
                    CharsetCase{"WindowsLatin2", "Łódź Ωmega", "Ω"},
                    CharsetCase{"WindowsGreek", "Łódź Ωmega", "Łóź"},
                    CharsetCase{"WindowsGreek", "ªÒÿ Ωmega", "ªÒÿ"},
                    CharsetCase{"WindowsBalticRim", "¡ą¥", "¡¥"},
                    CharsetCase{"WindowsBalticRim", "Ąžuolų", ""},
                    CharsetCase{"UTF-8", "Łódź Ωmega 日本語", ""},
                    CharsetCase{"Neutral", "Жabc€", ""}),
    [](const testing::TestParamInfo<CharsetCase>& info) {
      // gtest parameter names allow only letters, digits and underscores, so "UTF-8" is renamed to
      // "Utf8". The index is added because a charset appears in more than one case.
      return std::string(info.param.charset).substr(0, 3) == "UTF"
                 ? "Utf8_" + std::to_string(info.index)
                 : std::string(info.param.charset) + "_" + std::to_string(info.index);
    });

// A copy in another charset refuses a text that charset lacks before it writes anything,
// naming the table, the column and the value.
class CharsetCopies : public TablesSession {};

// The copy checks every value before writing, so the refused copy creates no file. The message
// gives the path, table, column and value. Kraków is accepted and only Łódź is named, and the
// WindowsLatin2 copy keeps Łódź.
TEST_F(CharsetCopies, CopyInACharsetLackingATextIsRefused) {
  run("Create Table Names (w Char(20)) File \"names\" Charset \"UTF-8\"");
  run("Insert Into Names (w) Values (\"Kraków\") Insert Into Names (w) Values (\"Łódź\")");
  EXPECT_EQ(doError("Commit Table Names As \"latin1\" Charset \"WindowsLatin1\""),
            "Unable to write file " + path("latin1.tab") +
                ": table Names column w cannot hold Łódź.");
  EXPECT_FALSE(std::filesystem::exists(path("latin1.tab")));
  run("Commit Table Names As \"latin2\" Charset \"WindowsLatin2\"");
  run("Open Table \"latin2\" Fetch Last From latin2");
  EXPECT_EQ(eval("latin2.w"), "Łódź");
}

}  // namespace
}  // namespace standins::mapinfo
