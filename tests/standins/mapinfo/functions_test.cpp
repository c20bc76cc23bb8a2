// The functions that need no table, window or object: text, numbers, time and styles.
#include <gtest/gtest.h>

#include "eval_cases.h"
#include "standins/mapinfo/interpreter.h"

namespace standins::mapinfo {
namespace {

using testing_support::EvalCase;
using testing_support::evalError;

// Each parameter pairs an expression's text with the exact string the interpreter must return;
// gtest builds a new fixture for every parameter, so each case evaluates on a fresh Interpreter
// and no case sees state left by another.
class Functions : public testing::TestWithParam<EvalCase> {
 protected:
  // A bare Interpreter with its default hooks; none of these expressions needs a session, table,
  // window or object.
  Interpreter in_;
};

TEST_P(Functions, AnswerAsMapInfo) {
  // The comparison is on text, so the result's formatting counts as much as its value: a true
  // comparison must read "T", and 12.5 must read "12.5".
  EXPECT_EQ(in_.eval(GetParam().text), GetParam().answer);
}

// Len, Left$, Right$ and Mid$ count characters, not bytes, so Len("Café") is 4 and Right$("Café",
// 2) is "fé". Val reads a leading number and stops at the first other character, giving 0 when
// there is none. With "###.######", Format$ drops a leading zero (".5") and trailing zeros, and
// 0.9999999 rounds to "1". InStr is one-based and case sensitive, and an empty search string is
// found at the start position. Chr$(0) gives "", and "Ω" answers 63, the code of "?".
INSTANTIATE_TEST_SUITE_P(
    Text, Functions,
    testing::Values(
        EvalCase{"Str$(12.5)", "12.5"}, EvalCase{"Str$( 4101)", "4101"},
        EvalCase{"Str$(1 = 1)", "T"},
        EvalCase{"Str$(MakeBrush(2, 16777215, -1))", "Brush (2,16777215)"},
        EvalCase{"Val(\"12.5abc\")", "12.5"}, EvalCase{"Val (\"abc\")", "0"},
        EvalCase{"Val(\" -3\")", "-3"}, EvalCase{"Val(\"1E+07\")", "10000000"},
        EvalCase{"Val(\".5\")", "0.5"},
        EvalCase{"format$(151.2345678,\"###.######\")", "151.234568"},
        EvalCase{"format$(0.5,\"###.######\")", ".5"},
        EvalCase{"format$(-33.8,\"###.######\")", "-33.8"},
        EvalCase{"format$(12,\"###.######\")", "12"},
        EvalCase{"format$(0.9999999,\"###.######\")", "1"},
        EvalCase{"Format$(1234567.891, \"#,###.00\")", "1,234,567.89"},
        EvalCase{"Format$(2.5, \"#\")", "3"}, EvalCase{"Format$(1.005, \"0.00\")", "1.01"},
        EvalCase{"Format$(7, \"000\")", "007"}, EvalCase{"Format$(-0.0001, \"0.00\")", "0.00"},
        EvalCase{"Format$(\"12.25\", \"0.0\")", "12.3"}, EvalCase{"Chr$(65)", "A"},
        EvalCase{"chr$(233)", "é"}, EvalCase{"Chr$(128)", "€"}, EvalCase{"Chr$(0)", ""},
        EvalCase{"Asc(\"Abc\")", "65"}, EvalCase{"Asc(\"é\")", "233"},
        EvalCase{"Asc(\"€\")", "128"}, EvalCase{"Asc(\"\")", "0"}, EvalCase{"Asc(\"Ω\")", "63"},
        EvalCase{"Len(\"Café\")", "4"}, EvalCase{"Len(12.5)", "4"}, EvalCase{"Len(\"\")", "0"},
        EvalCase{"Left$(\"States\", 3)", "Sta"}, EvalCase{"Left$(\"States\", 10)", "States"},
        EvalCase{"Left$(\"Café\", 4)", "Café"}, EvalCase{"Right$(\"States\", 2)", "es"},
        EvalCase{"Right$(\"Café\", 2)", "fé"}, EvalCase{"Right$(\"ab\", 5)", "ab"},
        EvalCase{"Mid$(\"States\", 2, 3)", "tat"}, EvalCase{"Mid$(\"States\", 10, 2)", ""},
        EvalCase{"Mid$(\"Café au\", 4, 2)", "é "}, EvalCase{"UCase$(\"café\")", "CAFÉ"},
        EvalCase{"LCase$(\"CAFÉ Œ\")", "café œ"}, EvalCase{"LTrim$(\"  a b \")", "a b "},
        EvalCase{"RTrim$(\"  a b  \")", "  a b"}, EvalCase{"RTrim$(\"   \")", ""},
        EvalCase{"InStr(1, \"States\", \"at\")", "3"},
        EvalCase{"InStr(4, \"States\", \"at\")", "0"},
        EvalCase{"InStr(1, \"States\", \"AT\")", "0"},
        EvalCase{"InStr(1, \"Café au lait\", \"au\")", "6"},
        EvalCase{"InStr(3, \"abc\", \"\")", "3"},
        EvalCase{"Proper$(\"new SOUTH wales\")", "New South Wales"},
        EvalCase{"Proper$(\"o'neil-smith 3rd\")", "O'Neil-Smith 3rd"}));

// Int rounds down (-2.5 gives -3) while Fix drops the fraction (-2.5 gives -2). Round goes to the
// nearest multiple of its second argument, with halves away from zero: Round(7, 2.5) is 7.5 and
// Round(-2.5, 1) is -3. Maximum turns the text "7" into a number before comparing.
INSTANTIATE_TEST_SUITE_P(
    Numbers, Functions,
    testing::Values(EvalCase{"Int(2.7)", "2"}, EvalCase{"Int(-2.5)", "-3"},
                    EvalCase{"Fix(-2.5)", "-2"}, EvalCase{"Int(7)", "7"},
                    EvalCase{"Round(1234, 100)", "1200"}, EvalCase{"Round(3.14159, 0.01)", "3.14"},
                    EvalCase{"Round(2.5, 1)", "3"}, EvalCase{"Round(-2.5, 1)", "-3"},
                    EvalCase{"Round(7, 2.5)", "7.5"}, EvalCase{"Abs(-3)", "3"},
                    EvalCase{"Abs(-2.5)", "2.5"}, EvalCase{"Sgn(-0.1)", "-1"},
                    EvalCase{"Sgn(0)", "0"}, EvalCase{"Sgn(4)", "1"}, EvalCase{"Sqr(16)", "4"},
                    EvalCase{"Sqr(2)", "1.4142135623730951"}, EvalCase{"Minimum(3, 2.5)", "2.5"},
                    EvalCase{"Maximum(3, 2.5)", "3"}, EvalCase{"Maximum(\"7\", 2)", "7"}));

// Style values print in one normal form whether made by a Make function or written as a literal:
// spaces and leading zeros go, and a brush's third number of -1 is left out of the text. StyleAttr
// numbers a style's attributes from 1; some attributes a style does not set read as -1 or "".
INSTANTIATE_TEST_SUITE_P(
    Styles, Functions,
    testing::Values(
        EvalCase{"MakePen(1, 2, 11599871)", "Pen (1,2,11599871)"},
        EvalCase{"MakeBrush(2, 14745520, 255)", "Brush (2,14745520,255)"},
        EvalCase{"MakeBrush(2, 16777215, -1)", "Brush (2,16777215)"},
        EvalCase{"MakeSymbol(32, 0, 12)", "Symbol (32,0,12)"},
        EvalCase{"MakeCustomSymbol ( \"Pin1-32.bmp\",0,12,0)", "Symbol (\"Pin1-32.bmp\",0,12,0)"},
        EvalCase{"MakeFontSymbol ( 65,0,12,\"MapInfo Symbols\",0,0)",
                 "Symbol (65,0,12,\"MapInfo Symbols\",0,0)"},
        EvalCase{"MakeFontSymbol(65,255,18,\"MapInfo Symbols\",1,22.5)",
                 "Symbol (65,255,18,\"MapInfo Symbols\",1,22.5)"},
        EvalCase{"MakeFont(\"Arial\", 1, 10, 255, -1)", "Font (\"Arial\",1,10,255)"},
        EvalCase{"Font (\"Arial\",256,9,0,16777215)", "Font (\"Arial\",256,9,0,16777215)"},
        EvalCase{"Font(\"TimesNewRoman\",0,9,0)", "Font (\"TimesNewRoman\",0,9,0)"},
        EvalCase{"Brush (2,16777215)", "Brush (2,16777215)"},
        EvalCase{"brush (01, 0, 0)", "Brush (1,0,0)"},
        EvalCase{"pen (1, 2, 255 )", "Pen (1,2,255)"},
        EvalCase{"Symbol (35,0,12)", "Symbol (35,0,12)"},
        EvalCase{"Symbol (\"Pin1-32.bmp\",0,12,0)", "Symbol (\"Pin1-32.bmp\",0,12,0)"},
        EvalCase{"StyleAttr(MakePen(1,2,255), 2)", "2"},
        EvalCase{"Styleattr(MakePen(1,2,255), 4)", "255"},
        EvalCase{"StyleAttr(MakeBrush(2,16777215,-1), 3)", "-1"},
        EvalCase{"StyleAttr(Font (\"Arial\",0,9,0), 1)", "Arial"},
        EvalCase{"StyleAttr(Font (\"Arial\",0,9,0), 5)", "-1"},
        EvalCase{"StyleAttr(MakeFontSymbol(65,0,12,\"MapInfo Symbols\",0,45), 4)", "45"},
        EvalCase{"StyleAttr(MakeFontSymbol(65,0,12,\"MapInfo Symbols\",0,45), 5)",
                 "MapInfo Symbols"},
        EvalCase{"StyleAttr(MakeFontSymbol(65,0,12,\"MapInfo Symbols\",0,45), 7)", "2"},
        EvalCase{"StyleAttr(Symbol (\"Pin1-32.bmp\",0,12,1), 8)", "Pin1-32.bmp"},
        EvalCase{"StyleAttr(Symbol (\"Pin1-32.bmp\",0,12,1), 9)", "1"},
        EvalCase{"StyleAttr(Symbol (35,0,12), 7)", "1"},
        EvalCase{"StyleAttr(Symbol (35,0,12), 5)", ""}));

// The same expression-and-answer pairs, but here the answer is the message of the error the
// expression must raise.
class FunctionErrors : public testing::TestWithParam<EvalCase> {
 protected:
  Interpreter in_;
};

TEST_P(FunctionErrors, FailWithTheFunctionsName) {
  // Each message names the function and the one-based position of the argument that failed.
  EXPECT_EQ(evalError(in_, GetParam().text), GetParam().answer);
}

// An argument of the wrong kind gives a bare "Type mismatch" with no function name, while a value
// outside the allowed range names the argument. Symbol with four arguments mismatches, but with
// five it fails on the fifth. MakePen with only two arguments is reported as its third being out
// of range. A function the interpreter does not support says so.
INSTANTIATE_TEST_SUITE_P(
    Arguments, FunctionErrors,
    testing::Values(EvalCase{"chr$(256)", "Chr$: argument 1 out of range."},
                    EvalCase{"Chr$(-1)", "Chr$: argument 1 out of range."},
                    EvalCase{"Left$(\"a\", -1)", "Left$: argument 2 out of range."},
                    EvalCase{"Left$(\"abc\", 3E+10)", "Left$: argument 2 out of range."},
                    EvalCase{"Mid$(\"a\", 0, 1)", "Mid$: argument 2 out of range."},
                    EvalCase{"Mid$(\"a\", 1, -1)", "Mid$: argument 3 out of range."},
                    EvalCase{"InStr(0, \"a\", \"a\")", "InStr: argument 1 out of range."},
                    EvalCase{"Sqr(-1)", "Sqr: argument 1 out of range."},
                    EvalCase{"Round(5, 0)", "Round: argument 2 out of range."},
                    EvalCase{"Format$(1, \"#x\")", "Format$: argument 2 out of range."},
                    EvalCase{"Format$(1, \"#.#.#\")", "Format$: argument 2 out of range."},
                    EvalCase{"Time(13)", "Time: argument 1 out of range."},
                    EvalCase{"StyleAttr(MakePen(1,2,0), 3)", "StyleAttr: argument 2 out of range."},
                    EvalCase{"StyleAttr(1, 1)", "Type mismatch"},
                    EvalCase{"Len(MakePen(1,2,0))", "Type mismatch"},
                    EvalCase{"Abs(1 = 1)", "Type mismatch"},
                    EvalCase{"Symbol (1,2,3,4)", "Type mismatch"},
                    EvalCase{"Symbol (1,2,3,4,5)", "Symbol: argument 5 out of range."},
                    EvalCase{"MakePen(1,2)", "MakePen: argument 3 out of range."},
                    EvalCase{"CurDate(1)", "CurDate: argument 1 out of range."},
                    EvalCase{"NumWindows()",
                             "Function NumWindows is not supported by the simulated MapInfo."}));

// The clock hook is replaced so that the time and date results do not depend on when the test
// runs.
class SessionClock : public testing::Test {
 protected:
  void at(int hour, int minute, int second) {
    // The hour, minute and second are captured by value, so each call replaces the clock the
    // previous call set; the date stays fixed.
    in_.hooks().clock = [=] { return LocalTime{2024, 3, 7, hour, minute, second}; };
  }
  Interpreter in_;
};

TEST_F(SessionClock, TimeAndDateComeFromTheSessionClock) {
  at(14, 5, 9);
  // Time(24) gives a 24-hour hh:mm:ss, while Time(12) gives a 12-hour time with AM or PM and a
  // leading zero on the hour.
  EXPECT_EQ(in_.eval("Time(24)"), "14:05:09");
  EXPECT_EQ(in_.eval("time(12)"), "02:05:09 PM");
  // CurDate gives the date as year, month and day digits with no separators, and it compares equal
  // to that same text.
  EXPECT_EQ(in_.eval("CurDate()"), "20240307");
  EXPECT_EQ(in_.eval("Str$(CurDate()) = \"20240307\""), "T");
  // In the 12-hour form, midnight reads as 12 AM and half past noon as 12:30 PM, not as hour 0.
  at(0, 0, 0);
  EXPECT_EQ(in_.eval("Time(12)"), "12:00:00 AM");
  at(12, 30, 0);
  EXPECT_EQ(in_.eval("Time(12)"), "12:30:00 PM");
}

}  // namespace
}  // namespace standins::mapinfo
