// The MapBasic lexer on the program's own spellings: loose blanks, tokens that delimit
// themselves, numbers, strings, dotted names and comments.
#include "standins/mapinfo/lexer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace standins::mapinfo {
namespace {

// Tokens written compactly: N:name D:dotted I:integer F:float S:string-value Y:symbol B:bad.
std::string describe(std::string_view text) {
  std::vector<Token> tokens;
  tokenize(text, tokens);
  std::string out;
  for (const Token& t : tokens) {
    if (t.kind == TokenKind::End) break;
    if (!out.empty()) out += ' ';
    const std::string_view raw = text.substr(t.pos, t.len);
    switch (t.kind) {
      case TokenKind::Name:
        out += "N:" + std::string(raw);
        break;
      case TokenKind::DottedName:
        out += "D:" + std::string(raw.substr(0, t.dot)) + "|" + std::string(raw.substr(t.dot + 1));
        break;
      case TokenKind::Integer:
        out += "I:" + std::to_string(static_cast<long long>(t.number));
        break;
      case TokenKind::Float: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.17g", t.number);
        out += "F:" + std::string(buf);
        break;
      }
      case TokenKind::String:
        out += "S:" + stringValue(text, t);
        break;
      case TokenKind::Symbol:
        out += "Y:" + std::string(raw);
        break;
      case TokenKind::Bad:
        out += "B:" + std::string(raw);
        break;
      case TokenKind::End:
        break;
    }
  }
  return out;
}

struct LexCase {
  const char* text;
  const char* tokens;
  friend std::ostream& operator<<(std::ostream& os, const LexCase& c) { return os << c.text; }
};

class Lexer : public testing::TestWithParam<LexCase> {};

TEST_P(Lexer, SplitsTheProgramsSpellings) {
  EXPECT_EQ(describe(GetParam().text), GetParam().tokens);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Lexer,
    testing::Values(
        // A number then a word, a string then a word, a number then a string.
        LexCase{"set Window  4105Width  8 Units \"mm\"",
                "N:set N:Window I:4105 N:Width I:8 N:Units S:mm"},
        LexCase{"Type \"BMP\"Width 4.691828 Units",
                "N:Type S:BMP N:Width F:4.6918280000000001 N:Units"},
        LexCase{"into window  4105\"Ab\" (1.5,1.5)",
                "N:into N:window I:4105 S:Ab Y:( F:1.5 Y:, F:1.5 Y:)"},
        // "E" belongs to a number only before a digit or a sign and a digit.
        LexCase{"7Width 7E 7E+ 7Else", "I:7 N:Width I:7 N:E I:7 N:E Y:+ I:7 N:Else"},
        LexCase{"1E+07  1.5e-3 2e3", "F:10000000 F:0.0015 F:2000"},
        LexCase{" .5 -.5 - 33 -33", "F:0.5 Y:- F:0.5 Y:- I:33 Y:- I:33"},
        LexCase{"brush (01, 0, 0)", "N:brush Y:( I:1 Y:, I:0 Y:, I:0 Y:)"},
        LexCase{"&HFF0000 &hff &HFFFFFFFF", "I:16711680 I:255 I:-1"},
        LexCase{"a & b &Hx", "N:a Y:& N:b Y:& N:Hx"},
        LexCase{"2147483647 2147483648", "I:2147483647 F:2147483648"},
        // Strings: "" is one quote, no escapes.
        LexCase{"tstr = \"abc \"\"q\"\" def\"", "N:tstr Y:= S:abc \"q\" def"},
        LexCase{"\"\\\" \"\" \"a'b\"", "S:\\ S: S:a'b"},
        // Names with "~" and "$", dotted names without blanks.
        LexCase{"Str$(x) TempFileName$(\"\")", "N:Str$ Y:( N:x Y:) N:TempFileName$ Y:( S: Y:)"},
        LexCase{"~vqtemp.obj tpolys.prid vqSymClass.SLst3 States.rowid",
                "D:~vqtemp|obj D:tpolys|prid D:vqSymClass|SLst3 D:States|rowid"},
        LexCase{"Delete from ~vqTemp ", "N:Delete N:from N:~vqTemp"},
        LexCase{"States . Col3", "N:States B:. N:Col3"},
        LexCase{"Zoom(  0, 1000)", "N:Zoom Y:( I:0 Y:, I:1000 Y:)"},
        LexCase{"center (  151.2,-33.8)",
                "N:center Y:( F:151.19999999999999 Y:, Y:- F:33.799999999999997 Y:)"},
        LexCase{"a<>b<=c>=d<e>f=g", "N:a Y:<> N:b Y:<= N:c Y:>= N:d Y:< N:e Y:> N:f Y:= N:g"},
        LexCase{"7 \\ 2 ^ 3 * 4 / 5", "I:7 Y:\\ I:2 Y:^ I:3 Y:* I:4 Y:/ I:5"},
        LexCase{"Café_1 = 2", "N:Café_1 Y:= I:2"},
        // Comments end the text; CR and LF are blanks.
        LexCase{"Dim a as integer ' a \"note", "N:Dim N:a N:as N:integer"},
        LexCase{"UnDim a\r\nUnDim\tb", "N:UnDim N:a N:UnDim N:b"},
        LexCase{"Print \"ab", "N:Print B:\"ab"},
        LexCase{"Print \"ab\ncd\"", "N:Print B:\"ab N:cd B:\""}, LexCase{"x # y", "N:x B:# N:y"}));

TEST(Lexer, UnterminatedStringIsMarked) {
  std::vector<Token> tokens;
  tokenize("Print \"abc", tokens);
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[1].kind, TokenKind::Bad);
  EXPECT_TRUE(tokens[1].unterminated);
  EXPECT_EQ(tokens[2].kind, TokenKind::End);
}

}  // namespace
}  // namespace standins::mapinfo
