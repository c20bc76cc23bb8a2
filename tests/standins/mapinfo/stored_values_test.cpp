// Every value a table takes is stored as it stands or refused before anything is written:
// LargeInt columns in tables of any make-up through every save, whole numbers beyond a
// double's 53 bits exact through literals, comparison and arithmetic, the characters of each
// one-byte charset checked against its whole code page, and declarations the files cannot hold.
#include <gtest/gtest.h>
#include <iconv.h>

#include <fstream>
#include <string>
#include <vector>

#include "../../fuzz/stored_tables.h"
#include "sql_fixture.h"
#include "platform/text.h"
#include "standins/mapinfo/charset.h"

namespace standins::mapinfo {
namespace {

namespace stored_tables = tessaly::stored_tables;
namespace fs = std::filesystem;
using testing_support::fileText;
using testing_support::QuerySession;

constexpr const char* kTwo53 = "9007199254740992";
constexpr const char* kTwo53Plus1 = "9007199254740993";

class StoredValues : public QuerySession {
 protected:
  // The values of column col of every live row of a table, in row order, joined by "|".
  std::string columnText(const std::string& table, const std::string& col) {
    run("Select * From " + table + " Into Listed NoSelect");
    std::string text;
    const int rows = std::stoi(eval("TableInfo(Listed, 8)"));
    for (int r = 1; r <= rows; ++r) {
      run("Fetch Rec " + std::to_string(r) + " From Listed");
      if (r > 1) text += '|';
      text += eval("Listed." + col);
    }
    return text;
  }
};

// A LargeInt column with no SmallInt, Logical or wide Decimal beside it, through each way a
// table is written: the .TAB declares it LargeInt and every value comes back exactly.
struct Save {
  const char* name;
  const char* statements;  // on table Big (file "big"), saved once, one row deleted
  const char* reopen;      // the file read back
};

class LargeIntSaves : public StoredValues, public testing::WithParamInterface<Save> {};

TEST_P(LargeIntSaves, ColumnKeepsItsTypeAndExactValues) {
  run("Create Table Big (id Integer, li LargeInt) File \"big\"");
  run("Insert Into Big Values (1, 9007199254740993)");
  run("Insert Into Big Values (2, 5)");
  run("Insert Into Big Values (3, -9223372036854775807)");
  run("Insert Into Big Values (4, 9223372036854775807)");
  run("Commit Table Big");
  run("Delete From Big Where id = 2");
  run(GetParam().statements);
  run("Close All Open Table \"" + std::string(GetParam().reopen) + "\" As Back");
  EXPECT_EQ(eval("ColumnInfo(Back, \"li\", 3)"), "9");
  EXPECT_EQ(columnText("Back", "li"),
            "9007199254740993|-9223372036854775807|9223372036854775807");
  const std::string tab = fileText(fs::path(path(std::string(GetParam().reopen) + ".tab")));
  EXPECT_NE(tab.find("li LargeInt"), std::string::npos) << tab;
}

INSTANTIATE_TEST_SUITE_P(
    Saves, LargeIntSaves,
    testing::Values(
        Save{"Commit", "Update Big Set li = li Where id = 1 Commit Table Big", "big"},
        Save{"Pack", "Commit Table Big Pack Table Big Data", "big"},
        Save{"CommitAs", "Commit Table Big As \"copy\"", "copy"},
        Save{"QueryCommitAs", "Select * From Big Into Q Commit Table Q As \"copy\"", "copy"},
        Save{"AlterAdd", "Alter Table Big (Add extra Char(4)) Commit Table Big", "big"},
        Save{"AlterModify", "Alter Table Big (Modify id Float) Commit Table Big", "big"}),
    [](const testing::TestParamInfo<Save>& info) { return std::string(info.param.name); });

// A real table given a LargeInt column by Alter Table, filled and saved.
TEST_F(StoredValues, LargeIntAddedToATableOfTextsIsSaved) {
  run("Create Table Words (w Char(10)) File \"words\"");
  run("Insert Into Words Values (\"a\") Insert Into Words Values (\"b\") Commit Table Words");
  run("Alter Table Words (Add li LargeInt)");
  run("Update Words Set li = 1234567890123456789 Where RowID = 2");
  run("Commit Table Words Close Table Words Open Table \"words\"");
  EXPECT_EQ(eval("ColumnInfo(Words, \"li\", 3)"), "9");
  EXPECT_EQ(columnText("Words", "li"), "0|1234567890123456789");
  EXPECT_NE(fileText(fs::path(path("words.tab"))).find("li LargeInt"), std::string::npos);
}

// Whole numbers beyond 2^53 compare and count exactly: each condition finds exactly the rows
// it names.
TEST_F(StoredValues, ConditionsOnLargeIntsBeyondADoublesBitsAreExact) {
  run("Create Table E1 (li LargeInt) File \"e1\"");
  for (const char* v : {"9007199254740991", kTwo53, kTwo53Plus1, "9007199254740994"})
    run(std::string("Insert Into E1 Values (") + v + ")");
  struct Case {
    const char* condition;
    const char* rows;
  };
  for (const Case& c : {Case{"li = 9007199254740993", kTwo53Plus1},
                        Case{"li = 2^53", kTwo53},
                        Case{"li = 2^53+1", kTwo53Plus1},
                        Case{"li = 2^53 + 1.0", kTwo53},
                        Case{"li > 2^53", "9007199254740993|9007199254740994"},
                        Case{"li >= 9007199254740993", "9007199254740993|9007199254740994"},
                        Case{"li < 9007199254740992.0", "9007199254740991"},
                        Case{"li - 1 = 9007199254740992", kTwo53Plus1},
                        Case{"li = \"9007199254740993\"", kTwo53Plus1},
                        Case{"li * 2 = 18014398509481986", kTwo53Plus1},
                        Case{"li \\ 3 = 3002399751580331", "9007199254740993|9007199254740994"},
                        Case{"li Mod 10 = 3", kTwo53Plus1}}) {
    SCOPED_TRACE(c.condition);
    run(std::string("Select * From E1 Where ") + c.condition + " Into Hit");
    EXPECT_EQ(columnText("Hit", "li"), c.rows);
  }
  run("Select * From E1 Order By li Desc Into Sorted");
  EXPECT_EQ(columnText("Sorted", "li"),
            "9007199254740994|9007199254740993|9007199254740992|9007199254740991");
  run("Delete From E1 Where li = 9007199254740993");
  EXPECT_EQ(columnText("E1", "li"), "9007199254740991|9007199254740992|9007199254740994");
}

// Integer literals and whole arithmetic: exact in 64 bits, refused past them.
TEST_F(StoredValues, WholeNumbersAreExactOrRefusedAsOverflow) {
  struct Case {
    const char* expression;
    const char* answer;  // or the error
  };
  for (const Case& c : {Case{"1234567890123456789", "1234567890123456789"},
                        Case{"-1234567890123456789", "-1234567890123456789"},
                        Case{"9223372036854775807", "9223372036854775807"},
                        Case{"2^62 + 2^62 - 1 + 2^62", "Numeric overflow."},
                        Case{"9223372036854775807 + 1", "Numeric overflow."},
                        Case{"-9223372036854775807 - 2", "Numeric overflow."},
                        Case{"9223372036854775807 * 2", "Numeric overflow."},
                        Case{"9223372036854775808", "Numeric overflow."},
                        Case{"2147483647 * 2147483647", "4611686014132420609"},
                        Case{"2^53 + 1", kTwo53Plus1},
                        Case{"2^63", "9.223372036854776E+18"},
                        Case{"2^0.5 > 1.41", "T"},
                        Case{"9007199254740993 = 9007199254740992", "F"},
                        Case{"9007199254740993 > 9007199254740992.0", "T"},
                        Case{"Abs(-9007199254740993)", kTwo53Plus1},
                        Case{"Int(9007199254740993)", kTwo53Plus1},
                        Case{"Str$(9007199254740993)", kTwo53Plus1},
                        Case{"Maximum(9007199254740993, 9007199254740992)", kTwo53Plus1},
                        Case{"9007199254740993 / 1 > 0", "T"},
                        Case{"1.5", "1.5"},
                        Case{"2147483647 + 1", "2147483648"},
                        Case{"-9223372036854775808", "-9223372036854775808"},
                        Case{"-9223372036854775808 + 1", "-9223372036854775807"},
                        Case{"--9223372036854775808", "Numeric overflow."},
                        Case{"-9223372036854775808 - 1", "Numeric overflow."},
                        Case{"2^-9223372036854775808 = 0", "T"},
                        Case{"1e308", "1E+308"},
                        Case{"1e309", "Numeric overflow."},
                        Case{"-1e309", "Numeric overflow."},
                        Case{"1.5e400 * 0", "Numeric overflow."},
                        Case{"Format$(9007199254740993, \"#\")", kTwo53Plus1},
                        Case{"Format$(-9007199254740993, \"#,###\")", "-9,007,199,254,740,993"},
                        Case{"Format$(9223372036854775807, \"#.00\")", "9223372036854775807.00"},
                        Case{"Format$(-9223372036854775808, \"0\")", "-9223372036854775808"},
                        Case{"Format$(0, \"000\")", "000"},
                        Case{"Format$(2147483647, \"#,###\")", "2,147,483,647"}}) {
    SCOPED_TRACE(c.expression);
    const std::string got = evalError(c.expression);
    EXPECT_EQ(got, std::string(c.answer).find("overflow") != std::string::npos
                       ? std::string(c.answer)
                       : "answered " + std::string(c.answer));
  }
  run("Create Table S (li LargeInt) File \"s\"");
  run("Insert Into S Values (9007199254740993) Insert Into S Values (9007199254740993)");
  run("Insert Into S Values (9223372036854775807)");
  run("Select Sum(li) From S Where li < 9223372036854775807 Into Total Fetch First From Total");
  EXPECT_EQ(eval("Total.Col1"), "18014398509481986");
  EXPECT_EQ(doError("Select Sum(li) From S Into Over"), "Numeric overflow.");
  EXPECT_EQ(doError("Update S Set li = li + 1"), "Numeric overflow.");
  EXPECT_EQ(columnText("S", "li"), "9007199254740993|9007199254740993|9223372036854775807");
  // What a literal cannot be is refused, never stored as 0; the least LargeInt is stored.
  run("Create Table F (x Float, li LargeInt) File \"f\"");
  for (const char* values : {"1e309, 1", "-1e309, 1", "1, 9223372036854775808"})
    EXPECT_EQ(doError(std::string("Insert Into F Values (") + values + ")"), "Numeric overflow.");
  EXPECT_EQ(eval("TableInfo(F, 8)"), "0");
  run("Insert Into F Values (1e308, -9223372036854775808)");
  run("Update F Set x = Format$(li, \"#\")");
  run("Commit Table F Close Table F Open Table \"f\"");
  EXPECT_EQ(columnText("F", "x"), "-9.223372036854776E+18");
  EXPECT_EQ(columnText("F", "li"), "-9223372036854775808");
  run("Update F Set li = Format$(9223372036854775807, \"#\")");
  EXPECT_EQ(columnText("F", "li"), "9223372036854775807");
}

// The characters each one-byte charset takes are exactly those of its code page: a character
// is held when the code page has a byte for it that reads back as it, and for no other.
TEST(CharsetRepertoires, EachHoldsExactlyTheCharactersOfItsCodePage) {
  for (const char* name : {"WindowsLatin1", "WindowsLatin2", "WindowsCyrillic", "WindowsGreek",
                           "WindowsTurkish", "WindowsHebrew", "WindowsArabic", "WindowsBalticRim",
                           "WindowsVietnamese", "ISO8859_1"}) {
    SCOPED_TRACE(name);
    std::string encoding;
    ASSERT_TRUE(charset::encodingOf(name, encoding));
    const charset::Repertoire* r = charset::Repertoire::of(name);
    ASSERT_NE(r, nullptr);
    iconv_t to = iconv_open(encoding.c_str(), "UTF-32LE");
    iconv_t from = iconv_open("UTF-32LE", encoding.c_str());
    ASSERT_NE(to, reinterpret_cast<iconv_t>(-1));
    for (char32_t c = 0x80; c < 0x3000; ++c) {
      // The code page's byte for c, and what that byte reads as.
      unsigned char in[4] = {static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 8),
                             static_cast<unsigned char>(c >> 16), 0};
      char out[8];
      char* inp = reinterpret_cast<char*>(in);
      char* outp = out;
      size_t inLeft = 4, outLeft = sizeof out;
      iconv(to, nullptr, nullptr, nullptr, nullptr);
      bool held = iconv(to, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1) &&
                  sizeof out - outLeft == 1;
      if (held) {
        char byte = out[0];
        unsigned char back[16];
        char* bp = &byte;
        char* op = reinterpret_cast<char*>(back);
        size_t bl = 1, ol = sizeof back;
        iconv(from, nullptr, nullptr, nullptr, nullptr);
        iconv(from, &bp, &bl, &op, &ol);
        iconv(from, nullptr, nullptr, &op, &ol);
        held = sizeof back - ol == 4 &&
               (char32_t{back[0]} | char32_t{back[1]} << 8 | char32_t{back[2]} << 16) == c;
      }
      // A C1 control stands for a byte the page leaves unassigned below 0xA0.
      if (c < 0xA0 && !held) continue;
      ASSERT_EQ(r->holds(c), held) << "U+" << std::hex << static_cast<uint32_t>(c);
    }
    iconv_close(to);
    iconv_close(from);
  }
}

// Declarations a table's files could never hold are refused by the statement, with the reason,
// and leave no table and no file behind.
TEST_F(StoredValues, DeclarationsTheFilesCannotHoldAreRefused) {
  struct Case {
    const char* declaration;
    std::string error;
  };
  const Case cases[] = {
      {"(d Decimal(5,4))", "Found [4] while searching for [decimal places from 0 to 3]."},
      {"(d Decimal(3,2))", "Found [2] while searching for [decimal places from 0 to 1]."},
      {"(d Decimal(2,1))", "Found [1] while searching for [decimal places from 0 to 0]."},
      {"(c Char(20)) Charset \"CodePage437\"",
       "Unable to write file " + path("x.tab") + ". Charset CodePage437 is not known."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declaration);
    EXPECT_EQ(doError(std::string("Create Table X ") + c.declaration + " File \"x\""), c.error);
    EXPECT_EQ(evalError("TableInfo(X, 1)"), "Table X is not open.");
    EXPECT_FALSE(fs::exists(path("x.tab")));
  }
  run("Create Table X (d Decimal(7,4), w Decimal(1,0)) File \"x\"");
  run("Insert Into X Values (-9.1234, 7) Insert Into X Values (0.5, -0)");
  run("Commit Table X Close Table X Open Table \"x\"");
  EXPECT_EQ(columnText("X", "d"), "-9.1234|0.5000");
  EXPECT_EQ(columnText("X", "w"), "7|0");
  EXPECT_EQ(doError("Commit Table X As \"y\" Charset \"CodePage437\""),
            "Unable to write file " + path("y.tab") + ". Charset CodePage437 is not known.");
  EXPECT_FALSE(fs::exists(path("y.tab")));
}

// A Decimal value with more digits than a number holds exactly is refused naming the column
// and the value; one within them is stored as typed.
TEST_F(StoredValues, DecimalValuesBeyondExactDigitsAreRefused) {
  run("Create Table D (d Decimal(32,2)) File \"d\"");
  run("Insert Into D Values (\"1234567890123.45\")");
  EXPECT_EQ(doError("Insert Into D Values (\"123456789012345678901234567.89\")"),
            "Column d cannot hold 123456789012345678901234567.89 exactly: a Decimal keeps at "
            "most 15 digits.");
  EXPECT_EQ(doError("Update D Set d = 1e20"),
            "Column d cannot hold 1E+20 exactly: a Decimal keeps at most 15 digits.");
  run("Commit Table D Close Table D Open Table \"d\"");
  EXPECT_EQ(columnText("D", "d"), "1234567890123.45");
}

// Metadata the table's charset cannot write is refused naming the characters; the file and
// the session keep what they held.
TEST_F(StoredValues, MetadataTheCharsetLacksIsRefused) {
  run("Create Table M (c Char(4)) File \"m\"");
  run("Metadata Table M SetKey \"\\Kept\" To \"Zürich\"");
  const std::string before = fileText(fs::path(path("m.tab")));
  EXPECT_EQ(doError("Metadata Table M SetKey \"\\Ключ\" To \"v\""),
            "Metadata key \\Ключ cannot hold Ключ: charset WindowsLatin1 has no such characters.");
  EXPECT_EQ(doError("Metadata Table M SetKey \"\\Kept\" To \"Ωmega ÿ\""),
            "Metadata key \\Kept cannot hold Ω: charset WindowsLatin1 has no such characters.");
  EXPECT_EQ(fileText(fs::path(path("m.tab"))), before);
  EXPECT_EQ(eval("GetMetadata$(M, \"\\Kept\")"), "Zürich");
  EXPECT_EQ(eval("GetMetadata$(M, \"\\Ключ\")"), "");
  run("Create Table G (c Char(4)) File \"g\" Charset \"WindowsGreek\"");
  EXPECT_EQ(doError("Metadata Table G SetKey \"\\k\" To \"ÿ\""),
            "Metadata key \\k cannot hold ÿ: charset WindowsGreek has no such characters.");
}

// A Char column declared wider than a file's field (254 bytes) holds in the session no more
// than the field: a text that would be longer after the cut to the declared width is refused
// by the statement that would store it, naming the column, its bytes and the limit, and
// changes nothing. The session and the files hold the same texts afterwards. Bytes count in
// the table's charset: a UTF-8 table's é takes two.
TEST_F(StoredValues, TextsLongerThanAFieldHoldsAreRefusedAtEntry) {
  const std::string x254(254, 'x'), x255(255, 'x'), x300(300, 'x');
  std::string e127;
  for (int k = 0; k < 127; ++k) e127 += "\xC3\xA9";
  run("Create Table L (id Integer, c Char(256)) File \"l\"");
  run("Create Table U (id Integer, c Char(256)) File \"u\" Charset \"UTF-8\"");
  struct Case {
    std::string statement;
    std::string error;  // "" when it stores
  };
  const auto tooLong = [](const char* column, int bytes) {
    return "Column " + std::string(column) + " cannot hold a text of " + std::to_string(bytes) +
           " bytes: its field holds at most 254 bytes.";
  };
  const Case cases[] = {
      {"Insert Into L Values (1, \"" + x254 + "\")", ""},
      {"Insert Into L Values (2, \"" + x255 + "\")", tooLong("c", 255)},
      {"Insert Into L Values (3, \"" + x300 + "\")", tooLong("c", 300)},
      {"Insert Into L Values (4, \"" + x254 + "  \")", ""},
      {"Insert Into L (c, id) Values (\"" + x254 + "\" + \"y\", 5)", tooLong("c", 255)},
      {"Update L Set c = c + \"y\"", tooLong("c", 255)},
      {"Update L Set c = \"" + x255 + "\" Where id = 4", tooLong("c", 255)},
      {"Insert Into L (id, c) Select id, c + \"z\" From L", tooLong("c", 255)},
      {"Select * From L Into Q NoSelect Update Q Set c = \"" + x255 + "\"", tooLong("c", 255)},
      {"Insert Into U Values (1, \"" + e127 + "\")", ""},
      {"Insert Into U Values (2, \"" + e127 + "a\")", tooLong("c", 255)},
      {"Insert Into U Values (3, \"" + e127 + "\xC3\xA9\")", tooLong("c", 256)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement.substr(0, 40));
    const std::string before = columnText("L", "c") + "/" + columnText("U", "c");
    EXPECT_EQ(doError(c.statement), c.error);
    if (!c.error.empty()) {
      EXPECT_EQ(columnText("L", "c") + "/" + columnText("U", "c"), before);
    }
  }
  EXPECT_EQ(columnText("L", "id"), "1|4");
  EXPECT_EQ(columnText("L", "c"), x254 + "|" + x254);
  EXPECT_EQ(columnText("U", "c"), e127);
  // What the session holds is what the files give back.
  run("Commit Table L Commit Table U Close All");
  run("Open Table \"l\" Open Table \"u\"");
  EXPECT_EQ(columnText("L", "c"), x254 + "|" + x254);
  EXPECT_EQ(columnText("U", "c"), e127);
}

// A copy is refused when a text would not fit its file's field: a worked-out column of a
// query wider than a field, a text whose characters take more bytes in the copy's charset.
// The refusal names the file, the table, the column and the bytes; no file is left.
TEST_F(StoredValues, CopiesWhoseTextsTheFieldsCannotHoldAreRefused) {
  run("Create Table L (id Integer, c Char(256), s Char(4)) File \"l\"");
  run("Insert Into L Values (1, \"" + std::string(250, 'x') + "\", \"\xC3\xA9t\xC3\xA9\")");
  run("Select c + \"12345\" From L Into Wide NoSelect");
  const std::string wideColumn = eval("ColumnInfo(Wide, \"COL1\", 1)");
  struct Case {
    std::string statement, file, error;
  };
  const Case cases[] = {
      {"Commit Table Wide As \"wide\"", "wide.tab",
       "Unable to write file " + path("wide.tab") + ": table Wide column " + wideColumn +
           " cannot hold a text of 255 bytes: its field holds at most 254 bytes."},
      {"Commit Table L As \"utf\" Charset \"UTF-8\"", "utf.tab",
       "Unable to write file " + path("utf.tab") +
           ": table L column s cannot hold a text of 5 bytes: its field holds at most 4 bytes."},
      {"Commit Table L As \"latin\" Charset \"WindowsLatin1\"", "latin.tab", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    EXPECT_EQ(doError(c.statement), c.error);
    EXPECT_EQ(fs::exists(path(c.file)), c.error.empty());
  }
}

// A narrowing Alter Table ... Modify converts every value that fits its new type and is
// refused, naming the column and the first value that does not, before anything changes; a
// widening one keeps every value.
TEST_F(StoredValues, NarrowingModifyIsRefusedNamingTheFirstValueThatDoesNotFit) {
  run("Create Table A (i Integer, f Float, d Decimal(12,2), c Char(20), n Char(10)) File \"a\"");
  run("Insert Into A Values (7, 2.5, 12.34, \"ab\", \"12\")");
  run("Insert Into A Values (100000, 3e10, 1234.56, \"abcdefghij\", \"abc\")");
  run("Commit Table A");
  struct Case {
    const char* modify;
    const char* error;  // "" when it converts
  };
  const Case cases[] = {
      {"i SmallInt", "Column i cannot become SmallInt: it holds 100000, which does not fit."},
      {"f Integer", "Column f cannot become Integer: it holds 30000000000, which does not fit."},
      {"n Integer", "Column n cannot become Integer: it holds abc, which does not fit."},
      {"d Decimal(5,1)", "Column d cannot become Decimal(5,1): it holds 1234.56, which does not fit."},
      {"c Char(5)", "Column c cannot become Char(5): it holds abcdefghij, which does not fit."},
      {"i Char(5)", "Column i cannot become Char(5): it holds 100000, which does not fit."},
      {"c Logical", "Column c cannot become Logical: it holds ab, which does not fit."},
      {"c Char(10), i SmallInt", "Column i cannot become SmallInt: it holds 100000, which does not fit."},
  };
  const std::string before = fileText(fs::path(path("a.dat")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modify);
    EXPECT_EQ(doError(std::string("Alter Table A (Modify ") + c.modify + ")"), c.error);
    EXPECT_EQ(columnText("A", "i") + "/" + columnText("A", "c"), "7|100000/ab|abcdefghij");
    EXPECT_EQ(eval("ColumnInfo(A, \"c\", 4)"), "20");
  }
  run("Commit Table A");
  EXPECT_EQ(fileText(fs::path(path("a.dat"))), before);
  // Conversions that keep every value.
  run("Alter Table A (Modify i LargeInt, c Char(10), d Decimal(8,1), f Decimal(14,1))");
  run("Commit Table A Close Table A Open Table \"a\"");
  EXPECT_EQ(columnText("A", "i"), "7|100000");
  EXPECT_EQ(columnText("A", "c"), "ab|abcdefghij");
  EXPECT_EQ(columnText("A", "d"), "12.3|1234.6");
  EXPECT_EQ(columnText("A", "f"), "2.5|30000000000.0");
}

// An index the table file cannot keep is refused rather than reported: a LargeInt column's.
TEST_F(StoredValues, IndexOnALargeIntIsRefused) {
  run("Create Table X (i Integer, li LargeInt) File \"x\"");
  EXPECT_EQ(doError("Create Index On X (li)"),
            "Column li cannot be indexed: a table file keeps no index of a LargeInt column.");
  EXPECT_EQ(eval("ColumnInfo(X, \"li\", 6)"), "F");
  run("Create Index On X (i)");
  EXPECT_EQ(doError("Alter Table X (Modify i LargeInt)"),
            "Column i cannot be indexed: a table file keeps no index of a LargeInt column.");
  EXPECT_EQ(eval("ColumnInfo(X, \"i\", 3)"), "4");
  run("Close Table X Open Table \"x\"");
  EXPECT_EQ(eval("ColumnInfo(X, \"i\", 6)"), "T");
}

// A column name a table file keeps as it is written is taken in any script its charset holds;
// one the file would write otherwise (bytes the driver replaces, characters the charset lacks,
// more than 31 bytes) is refused by the statement, which changes nothing.
TEST_F(StoredValues, ColumnNamesAreKeptOrRefusedAtTheStatement) {
  struct Case {
    std::string statement;
    std::string error;  // "" when the names are kept
  };
  const std::string long32(32, 'n');
  const Case cases[] = {
      {"Create Table K1 (Größe Integer, Zoë Char(4)) File \"k1\"", ""},
      {"Create Table K2 (Имя Char(8), Население Integer) File \"k2\" Charset \"WindowsCyrillic\"", ""},
      {"Create Table K3 (Имя Char(8)) File \"k3\" Charset \"UTF-8\"",
       "Invalid column name Имя: a table of charset UTF-8 cannot keep И, м, я in a column name."},
      {"Create Table K4 (Größe Char(8)) File \"k4\" Charset \"Neutral\"",
       "Invalid column name Größe: a table of charset Neutral cannot keep ö, ß in a column name."},
      {"Create Table K5 (Имя Char(8)) File \"k5\"",
       "Invalid column name Имя: a table of charset WindowsLatin1 cannot keep И, м, я in a column name."},
      {"Create Table K6 (Ёлка Char(8)) File \"k6\" Charset \"WindowsCyrillic\"",
       "Invalid column name Ёлка: a table of charset WindowsCyrillic cannot keep Ё in a column name."},
      {"Create Table K7 (" + long32 + " Char(8)) File \"k7\"",
       "Invalid column name " + long32 + ": a column name takes at most 31 bytes."},
      {"Alter Table K1 (Add µm Integer)",
       "Invalid column name µm: a table of charset WindowsLatin1 cannot keep µ in a column name."},
      {"Alter Table K1 (Rename Zoë Имя)",
       "Invalid column name Имя: a table of charset WindowsLatin1 cannot keep И, м, я in a column name."},
      {"Alter Table K2 (Add Ёмкость Integer)",
       "Invalid column name Ёмкость: a table of charset WindowsCyrillic cannot keep Ё in a column name."},
      {"Alter Table K1 (Add Über Integer)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    EXPECT_EQ(doError(c.statement), c.error);
  }
  for (const char* k : {"k3", "k4", "k5", "k6", "k7"}) EXPECT_FALSE(fs::exists(path(std::string(k) + ".tab"))) << k;
  EXPECT_EQ(eval("TableInfo(K1, 4)"), "3");
  run("Insert Into K1 Values (1, \"a\", 2) Insert Into K2 Values (\"Жук\", 3)");
  run("Commit Table K1 Commit Table K2 Close All Open Table \"k1\" Open Table \"k2\"");
  run("Fetch First From K2");
  EXPECT_EQ(eval("ColumnInfo(K1, \"col1\", 1) + \",\" + ColumnInfo(K1, \"col2\", 1) + \",\" + "
                 "ColumnInfo(K1, \"col3\", 1)"),
            "Größe,Zoë,Über");
  EXPECT_EQ(eval("ColumnInfo(K2, \"col1\", 1) + \",\" + ColumnInfo(K2, \"col2\", 1)"),
            "Имя,Население");
  EXPECT_EQ(eval("K2.Имя + Str$(K2.Население)"), "Жук3");
  // A copy into a charset that cannot keep a name is refused naming it; no file is left.
  EXPECT_EQ(doError("Commit Table K2 As \"k2u\" Charset \"UTF-8\""),
            "Invalid column name Имя: a table of charset UTF-8 cannot keep И, м, я in a column name.");
  EXPECT_FALSE(fs::exists(path("k2u.tab")));
}

// A copy of a query's rows that names no charset is written in the charset of the table the
// query reads, so that every text it holds is kept.
TEST_F(StoredValues, AQuerysCopyKeepsItsTablesCharset) {
  run("Create Table U (c Char(20)) File \"u\" Charset \"UTF-8\"");
  run("Insert Into U Values (\"Жук Ω\") Insert Into U Values (\"Zoë 𝄞\") Commit Table U");
  run("Select * From U Where RowID >= 1 Into Lifted NoSelect");
  run("Commit Table Lifted As \"lifted\"");
  run("Open Table \"lifted\" As Back");
  EXPECT_EQ(fileText(fs::path(path("lifted.tab"))).find("WindowsLatin1"), std::string::npos);
  EXPECT_EQ(columnText("Back", "c"), "Жук Ω|Zoë 𝄞");
}

// The .TAB of table file `stem` rewritten to name no charset (no "!charset" line, no Charset
// clause), as files of other programs come.
void dropCharset(const std::string& tabPath) {
  std::string text = fileText(fs::path(tabPath));
  const size_t line = text.find("!charset ");
  ASSERT_NE(line, std::string::npos);
  text.erase(line, text.find('\n', line) + 1 - line);
  const size_t clause = text.find(" Charset \"");
  ASSERT_NE(clause, std::string::npos);
  text.erase(clause, text.find('\n', clause) - clause);
  std::ofstream(tabPath, std::ios::binary | std::ios::trunc) << text;
}

// A table whose .TAB names no charset is read as the file holds it: its texts' bytes as they
// are when they are UTF-8, else in the system charset (Windows-1252), as the user sees them.
// Every save writes the texts it did not change back byte for byte, a new text in the bytes
// the table's texts are in, and the .TAB keeps naming no charset.
TEST_F(StoredValues, TablesNamingNoCharsetKeepTheirBytes) {
  struct Case {
    const char* name;
    const char* charset;  // the table is made in, before its .TAB is made to name none
    std::string text;     // as the session gives it
    std::string bytes;    // as the .DAT holds it
    const char* save;     // the statements of the save, on table T
  };
  const Case cases[] = {
      {"Windows-1252 bytes, an edit of another column", "WindowsLatin1", "Zoë café",
       "Zo\xEB caf\xE9", "Update T Set n = 2 Commit Table T"},
      {"Windows-1252 bytes, a widening Alter", "WindowsLatin1", "Zoë café", "Zo\xEB caf\xE9",
       "Alter Table T (Modify t Char(60)) Commit Table T"},
      {"Windows-1252 bytes, a pack", "WindowsLatin1", "Zoë café", "Zo\xEB caf\xE9",
       "Delete From T Where n = 0 Commit Table T Pack Table T Data"},
      {"UTF-8 bytes, narrowed to their length", "UTF-8", "Жук Ω 𝄞", "Жук Ω 𝄞",
       "Alter Table T (Modify t Char(15)) Commit Table T"},
      {"UTF-8 bytes, an edit of another column", "UTF-8", "Жук Ω 𝄞", "Жук Ω 𝄞",
       "Update T Set n = 2 Commit Table T"},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stem = "none" + std::to_string(++k);
    run("Create Table T (t Char(50), n Integer) File \"" + stem + "\" Charset \"" + c.charset + "\"");
    run("Insert Into T Values (\"" + c.text + "\", 1) Insert Into T Values (\"x\", 0)");
    run("Commit Table T Close Table T");
    dropCharset(path(stem + ".tab"));
    ASSERT_NE(fileText(fs::path(path(stem + ".dat"))).find(c.bytes), std::string::npos);
    run("Open Table \"" + stem + "\" As T");
    run(c.save);
    run("Fetch First From T");
    const std::string dat = fileText(fs::path(path(stem + ".dat")));
    EXPECT_NE(dat.find(c.bytes), std::string::npos) << dat;
    const std::string tab = fileText(fs::path(path(stem + ".tab")));
    EXPECT_EQ(platform::ifind(tab, "charset"), std::string::npos) << tab;
    run("Close Table T Open Table \"" + stem + "\" As T Fetch First From T");
    EXPECT_EQ(eval("T.t"), c.text);
    run("Close Table T");
  }
  // A new text goes in the bytes the table's texts are in; one their charset lacks is refused.
  run("Open Table \"none1\" As T");
  EXPECT_EQ(doError("Update T Set t = \"Ωmega\" Where t = \"x\""),
            "Column t cannot hold Ω: charset WindowsLatin1 has no such characters.");
  run("Update T Set t = \"Ñandú\" Where t = \"x\" Commit Table T");
  EXPECT_NE(fileText(fs::path(path("none1.dat"))).find("\xD1" "and\xFA"), std::string::npos);
  EXPECT_NE(fileText(fs::path(path("none1.dat"))).find("Zo\xEB caf\xE9"), std::string::npos);
  run("Close Table T");
  // Metadata alone in Windows-1252 bytes is read so too.
  run("Create Table M (t Char(5)) File \"nonemeta\" Insert Into M Values (\"abc\") Commit Table M");
  run("Metadata Table M SetKey \"\\k\" To \"Größe\" Close Table M");
  dropCharset(path("nonemeta.tab"));
  run("Open Table \"nonemeta\" As M");
  EXPECT_EQ(eval("GetMetadata$(M, \"\\k\")"), "Größe");
  run("Update M Set t = \"xyz\" Commit Table M Close Table M");
  const std::string tab = fileText(fs::path(path("nonemeta.tab")));
  EXPECT_NE(tab.find("\"\\k\" = \"Gr\xF6\xDF" "e\""), std::string::npos) << tab;
  EXPECT_EQ(platform::ifind(tab, "charset"), std::string::npos) << tab;
}

// Every charset the stand-in takes is written in its own bytes, texts and metadata alike, the
// .TAB naming it as declared, and read back as given: a Char(10) holds ten characters of a
// one-byte charset.
TEST_F(StoredValues, EachCharsetIsWrittenInItsOwnBytesAndNamedAsDeclared) {
  struct Case {
    const char* charset;
    std::string text;   // as the session gives it
    std::string bytes;  // as the .DAT holds it
  };
  const Case cases[] = {
      {"WindowsVietnamese", "Hà Nam", "H\xE0 Nam"},
      {"WindowsVietnamese", "ăâêôơư", "\xE3\xE2\xEA\xF4\xF5\xFD"},
      {"WindowsVietnamese", "€€€€€€€€€€", std::string(10, '\x80')},
      {"WindowsLatin1", "Zoë €", "Zo\xEB \x80"},
      {"WindowsGreek", "Ωmega", "\xD9mega"},
      {"WindowsCyrillic", "Жук", "\xC6\xF3\xEA"},
      {"ISO8859_1", "Zoë", "Zo\xEB"},
      {"UTF-8", "Жук Ω", "Жук Ω"},
      {"Neutral", "Zoë", "Zoë"},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.charset) + " " + c.text);
    const std::string stem = "cs" + std::to_string(++k);
    run("Create Table C (t Char(10)) File \"" + stem + "\" Charset \"" + c.charset + "\"");
    run("Insert Into C Values (\"" + c.text + "\") Commit Table C");
    run("Metadata Table C SetKey \"\\k\" To \"" + c.text + "\"");
    const std::string dat = fileText(fs::path(path(stem + ".dat")));
    EXPECT_NE(dat.find(c.bytes), std::string::npos) << dat;
    const std::string tab = fileText(fs::path(path(stem + ".tab")));
    EXPECT_NE(tab.find("\"\\k\" = \"" + c.bytes + "\""), std::string::npos) << tab;
    EXPECT_NE(tab.find("!charset " + std::string(c.charset) + "\n"), std::string::npos) << tab;
    EXPECT_NE(tab.find("Charset \"" + std::string(c.charset) + "\""), std::string::npos) << tab;
    run("Commit Table C As \"" + stem + "copy\"");
    run("Close Table C Open Table \"" + stem + "\" As C Fetch First From C");
    EXPECT_EQ(eval("C.t"), c.text);
    EXPECT_EQ(eval("GetMetadata$(C, \"\\k\")"), c.text);
    run("Close Table C Open Table \"" + stem + "copy\" As C Fetch First From C");
    EXPECT_EQ(eval("C.t"), c.text);
    EXPECT_NE(fileText(fs::path(path(stem + "copy.tab"))).find("!charset " + std::string(c.charset) + "\n"),
              std::string::npos);
    run("Close Table C");
  }
}

// A copy of a table into interchange files (.mif and .mid) in each charset keeps its texts in
// that charset's own bytes, the .mif naming the charset as declared (none for a table naming
// none), and reads back as the session held it.
TEST_F(StoredValues, InterchangeCopiesKeepTheirBytesAndCharset) {
  struct Case {
    const char* charset;  // "": the table's .TAB is made to name none
    std::string text;     // as the session gives it
    std::string bytes;    // as the .mid holds it
  };
  const Case cases[] = {
      {"WindowsVietnamese", "Hà Nam", "H\xE0 Nam"},
      {"WindowsVietnamese", "ăâêôơư€€€€", "\xE3\xE2\xEA\xF4\xF5\xFD\x80\x80\x80\x80"},
      {"UTF-8", "Жук Ω", "Жук Ω"},
      {"Neutral", "Zoë", "Zoë"},
      {"", "Zoë café", "Zo\xEB caf\xE9"},
      {"WindowsLatin1", "Zoë \xC2\x81", "Zo\xEB \x81"},
      {"WindowsCyrillic", "Жук", "\xC6\xF3\xEA"},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.charset) + " " + c.text);
    const std::string stem = "mi" + std::to_string(++k);
    const std::string made = *c.charset ? c.charset : "WindowsLatin1";
    run("Create Table C (t Char(10), n Integer) File \"" + stem + "\" Charset \"" + made + "\"");
    if (*c.charset) {
      run("Insert Into C Values (\"" + c.text + "\", 7) Commit Table C");
    } else {
      run("Insert Into C Values (\"Zoë café\", 7) Commit Table C Close Table C");
      dropCharset(path(stem + ".tab"));
      run("Open Table \"" + stem + "\" As C");
    }
    // The copy takes its source's charset.
    run("Commit Table C As \"" + stem + "copy.mif\"");
    const std::string mif = fileText(fs::path(path(stem + "copy.mif")));
    if (*c.charset)
      EXPECT_NE(mif.find("Charset \"" + std::string(c.charset) + "\"\n"), std::string::npos) << mif;
    else
      EXPECT_EQ(platform::ifind(mif, "charset"), std::string::npos) << mif;
    const std::string mid = fileText(fs::path(path(stem + "copy.mid")));
    EXPECT_NE(mid.find(c.bytes), std::string::npos) << mid;
    run("Open Table \"" + stem + "copy.mif\" As M Fetch First From M");
    EXPECT_EQ(eval("M.t"), c.text);
    EXPECT_EQ(eval("M.n"), "7");
    // And back into a native table of the same charset.
    run("Commit Table M As \"" + stem + "back\"");
    run("Close Table M Open Table \"" + stem + "back\" As B Fetch First From B");
    EXPECT_EQ(eval("B.t"), c.text);
    const std::string tab = fileText(fs::path(path(stem + "back.tab")));
    if (*c.charset)
      EXPECT_NE(tab.find("!charset " + std::string(c.charset) + "\n"), std::string::npos) << tab;
    else
      EXPECT_EQ(platform::ifind(tab, "charset"), std::string::npos) << tab;
    run("Close Table B Close Table C");
  }
}

// Random tables of every type and charset, committed and read back: the session and the files
// hold the same values, and every refused row left the table as it was.
TEST_F(StoredValues, RandomTablesComeBackAsTheSessionHeldThem) {
  stored_tables::Choices choices(20261214);
  for (int round = 0; round < 80; ++round)
    ASSERT_EQ(stored_tables::roundTrip(choices, in_, dir_, round), "") << "round " << round;
}

}  // namespace
}  // namespace standins::mapinfo
