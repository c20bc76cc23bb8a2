// The checks of outside text before it reaches a MapBasic statement: what reads as a number or
// a date for a typed cell, and what passes as a style clause or a label expression.
#include "model/mb_syntax.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaly {
namespace {

// One parameter row: the text handed to a checker and whether the checker must accept it.
struct TextCase {
  std::string text;
  bool accepted;
};

// gtest calls PrintTo to name a parameter in failure output, so each row appears as its quoted
// text rather than as raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) {
  *os << "\"" << c.text << "\"";
}

class NumberReading : public ::testing::TestWithParam<TextCase> {};

// readNumber returns an optional; a row is accepted when it holds a value, and spaces around a
// number are allowed.
TEST_P(NumberReading, ReadsOnlyAWholeCLocaleNumber) {
  EXPECT_EQ(readNumber(GetParam().text).has_value(), GetParam().accepted);
}

// Refused rows include a comma decimal, trailing letters, inf and nan, hex, a doubled sign, a lone
// point, and two numbers split by a space.
INSTANTIATE_TEST_SUITE_P(Texts, NumberReading,
                         ::testing::Values(TextCase{"12", true}, TextCase{" -12.5 ", true},
                                           TextCase{"+3", true}, TextCase{".5", true},
                                           TextCase{"1e3", true}, TextCase{"2.5E-2", true},
                                           TextCase{"", false}, TextCase{" ", false},
                                           TextCase{"1,5", false}, TextCase{"12abc", false},
                                           TextCase{"inf", false}, TextCase{"nan", false},
                                           TextCase{"0x1A", false}, TextCase{"--1", false},
                                           TextCase{".", false}, TextCase{"1 2", false}));

TEST(NumberReadingValue, KeepsSignAndFraction) {
  // The value keeps its sign and fraction and applies an exponent: "1e3" reads as 1000.
  EXPECT_DOUBLE_EQ(*readNumber(" -12.5"), -12.5);
  EXPECT_DOUBLE_EQ(*readNumber("1e3"), 1000);
}

class DateReading : public ::testing::TestWithParam<TextCase> {};

// The accepted forms are yyyymmdd, yyyy-mm-dd, yyyy/m/d and mm/dd/yyyy, and only real days pass.
TEST_P(DateReading, ReadsTheFourFormsOfRealDays) {
  EXPECT_EQ(readsAsDate(GetParam().text), GetParam().accepted);
}

// 2/29/2000 passes while 2/29/1900 and 20230229 fail, so leap years follow the century rule; month
// 13 and mixed separators fail.
INSTANTIATE_TEST_SUITE_P(Texts, DateReading,
                         ::testing::Values(TextCase{"19990105", true}, TextCase{"1999-01-05", true},
                                           TextCase{"1999/1/5", true}, TextCase{"01/05/1999", true},
                                           TextCase{"2/29/2000", true},
                                           TextCase{"2/29/1900", false},
                                           TextCase{"20230229", false}, TextCase{"19991305", false},
                                           TextCase{"1999-01/05", false},
                                           TextCase{"5 Jan 1999", false}, TextCase{"1999", false},
                                           TextCase{"", false}, TextCase{"yesterday", false},
                                           TextCase{"13/01/1999", false}));

class StyleClauseCheck : public ::testing::TestWithParam<TextCase> {};

// Accepted text is one or more Brush, Pen, Line, Symbol or Font clauses; a negative number
// argument passes, as "Brush (2,-1,0)" shows.
TEST_P(StyleClauseCheck, AcceptsStyleClausesAndNothingMore) {
  EXPECT_EQ(isStyleClause(GetParam().text), GetParam().accepted);
}

// Refused rows include anything after a clause, Pen with two arguments, an unclosed parenthesis or
// quote, an unknown clause name and a non-numeric argument.
INSTANTIATE_TEST_SUITE_P(
    Clauses, StyleClauseCheck,
    ::testing::Values(
        TextCase{"Brush (2,16711680,16777215)", true}, TextCase{"Brush (2,16777215)", true},
        TextCase{"Pen (1,2,0)", true}, TextCase{"Line (1, 2, 0)", true},
        TextCase{"Symbol (35,0,12)", true}, TextCase{"Symbol (\"Pin1-32.bmp\",0,12,0)", true},
        TextCase{"Symbol (65,0,12,\"MapInfo Symbols\",0,0)", true},
        TextCase{"Font (\"Times New Roman\",0,9,0)", true},
        TextCase{"Font(\"TimesNewRoman\",0,9,0,16777215)", true},
        TextCase{"Brush (2,255,0) Pen (1,2,0)", true}, TextCase{"Brush (2,-1,0)", true},
        TextCase{"", false}, TextCase{"Brush (2,255,0) Selectable Off", false},
        TextCase{"Pen (1,2)", false}, TextCase{"Brush (2,255,0", false},
        TextCase{"Brush (2,255,0) ' comment", false}, TextCase{"Colour (1,2,3)", false},
        TextCase{"Font (\"Arial,0,9,0)", false}, TextCase{"Pen (a,2,0)", false}));

class ExpressionCheck : public ::testing::TestWithParam<TextCase> {};

// One complete expression is accepted; a doubled quote inside a string literal counts as one
// quote, so "\"say \"\"hi\"\"\"" passes.
TEST_P(ExpressionCheck, AcceptsOneExpressionAndNothingAfterIt) {
  EXPECT_EQ(isExpression(GetParam().text), GetParam().accepted);
}

// Refused rows include a following clause or statement, a comment, an unbalanced parenthesis or
// quote, a dangling operator and a bare keyword.
INSTANTIATE_TEST_SUITE_P(
    Expressions, ExpressionCheck,
    ::testing::Values(TextCase{"Name", true}, TextCase{"Proper$(Name)+\" \"+Str$(Pop)", true},
                      TextCase{"States.Name", true}, TextCase{"Population / 1000", true},
                      TextCase{"Not Coastal And Area > 10", true}, TextCase{"-Area", true},
                      TextCase{"Left$(Name, 3) & \" (\" & Abbrev & \")\"", true},
                      TextCase{"CurDate()", true}, TextCase{"\"say \"\"hi\"\"\"", true},
                      TextCase{"", false}, TextCase{"   ", false},
                      TextCase{"Name Label Visibility Off", false},
                      TextCase{"Name set map window 4101 Layer 1 Display Off", false},
                      TextCase{"Name ' comment", false}, TextCase{"(Name", false},
                      TextCase{"Left$(Name,", false}, TextCase{"Name +", false},
                      TextCase{"\"open", false}, TextCase{"And", false}));

}  // namespace
}  // namespace tessaly
