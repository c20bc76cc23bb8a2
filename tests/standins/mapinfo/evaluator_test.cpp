// Operators: arithmetic and its result types, string joins, comparisons without regard to
// case, Like, logical operators, and the errors of values that do not combine.
#include "standins/mapinfo/evaluator.h"

#include <gtest/gtest.h>

#include "eval_cases.h"
#include "standins/mapinfo/errors.h"
#include "standins/mapinfo/interpreter.h"

namespace standins::mapinfo {
namespace {

using testing_support::EvalCase;
using testing_support::evalError;

class Operators : public testing::TestWithParam<EvalCase> {
 protected:
  Interpreter in_;
};

// The answer text is compared exactly, so the result type shows in its form: "6 / 2" answers "3",
// not "3.0".
TEST_P(Operators, AnswerAsMapInfo) {
  EXPECT_EQ(in_.eval(GetParam().text), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(
    Arithmetic, Operators,
    testing::Values(EvalCase{"1 + 2 * 3", "7"}, EvalCase{"(1 + 2) * 3", "9"},
                    EvalCase{"7 / 2", "3.5"}, EvalCase{"6 / 2", "3"}, EvalCase{"7 \\ 2", "3"},
                    EvalCase{"-7 \\ 2", "-3"}, EvalCase{"7.9 \\ 2", "3"}, EvalCase{"7 mod 3", "1"},
                    EvalCase{"-7 Mod 3", "-1"}, EvalCase{"7.5 mod 2", "1.5"},
                    EvalCase{"2 ^ 10", "1024"}, EvalCase{"-2 ^ 2", "-4"}, EvalCase{"2 ^ -1", "0.5"},
                    EvalCase{"10 - 4 \\ 2 * 2", "9"}, EvalCase{"1.5 + 1.5", "3"},
                    EvalCase{"0.1 + 0.2", "0.30000000000000004"},
                    EvalCase{"2147483647 + 1", "2147483648"}, EvalCase{"- - 5", "5"},
                    EvalCase{"1E+07 * 1E+09", "1E+16"}, EvalCase{"&HFF0000 + 0", "16711680"},
                    EvalCase{"\"3\" * 2", "6"}, EvalCase{"\"3\" + 4", "7"}));

// The & operator joins values of any type as their text: 1 & 2 gives "12", a logical gives T, a
// pen its Pen (...) form. Doubled quotes in a literal give one quote.
INSTANTIATE_TEST_SUITE_P(Text, Operators,
                         testing::Values(EvalCase{"\"ab\" + \"cd\"", "abcd"},
                                         EvalCase{"\"a\" & 1.5 & MakePen(1,2,0)",
                                                  "a1.5Pen (1,2,0)"},
                                         EvalCase{"1 & 2", "12"}, EvalCase{"\"x\" & (1 = 1)", "xT"},
                                         EvalCase{"\"abc \"\"q\"\" def\"", "abc \"q\" def"}));

// Strings compare as text without regard to case, accented letters included, so "2" < "10" is F. A
// string against a number compares as a number, so 12 >= "12abc" is T. Pens compare by their
// values.
INSTANTIATE_TEST_SUITE_P(
    Comparisons, Operators,
    testing::Values(EvalCase{"1 = 1", "T"}, EvalCase{"1 <> 1.0", "F"}, EvalCase{"2 < 10", "T"},
                    EvalCase{"\"abc\" = \"ABC\"", "T"}, EvalCase{"\"abc\" <> \"ABC\"", "F"},
                    EvalCase{"\"B\" > \"a\"", "T"}, EvalCase{"\"abc\" < \"ABD\"", "T"},
                    EvalCase{"\"ab\" < \"abc\"", "T"}, EvalCase{"\"2\" < \"10\"", "F"},
                    EvalCase{"\"Été\" = \"éTÉ\"", "T"}, EvalCase{"\"12\" = 12", "T"},
                    EvalCase{"12 >= \"12abc\"", "T"}, EvalCase{"(1 = 1) = (2 = 2)", "T"},
                    EvalCase{"(1 = 1) = 5", "T"}, EvalCase{"(1 = 1) = \"F\"", "F"},
                    EvalCase{"MakePen(1,2,0) = Pen (1,2,0)", "T"},
                    EvalCase{"MakePen(1,2,0) <> MakePen(1,2,255)", "T"},
                    EvalCase{"Str$(MakeBrush(2, 16777215, -1))  = str$(Brush (2,16777215))", "T"},
                    EvalCase{"CurDate() > \"19990105\"", "T"}));

// % matches any run of characters, none included; _ matches exactly one, and an accented letter
// counts as one. Case is ignored, and a number is matched by its text.
INSTANTIATE_TEST_SUITE_P(
    Like, Operators,
    testing::Values(EvalCase{"\"States\" Like \"st%\"", "T"},
                    EvalCase{"\"States\" like \"%ATE_\"", "T"},
                    EvalCase{"\"States\" Like \"S_ates\"", "T"},
                    EvalCase{"\"States\" Like \"S_tates\"", "F"},
                    EvalCase{"\"abcbc\" Like \"a%bc\"", "T"}, EvalCase{"\"abc\" Like \"%b\"", "F"},
                    EvalCase{"\"\" Like \"%\"", "T"}, EvalCase{"\"\" Like \"_\"", "F"},
                    EvalCase{"\"é\" Like \"_\"", "T"}, EvalCase{"\"CAFÉ\" Like \"caf_\"", "T"},
                    EvalCase{"\"ab\" Like \"ab\"", "T"}, EvalCase{"\"abc\" Like \"ab\"", "F"},
                    EvalCase{"125 Like \"1%5\"", "T"}));

// Not binds looser than =, and And binds tighter than Or: "1 = 2 or 2 = 2 and 3 = 4" reads as 1 =
// 2 or (2 = 2 and 3 = 4), which is F.
INSTANTIATE_TEST_SUITE_P(
    Logic, Operators,
    testing::Values(EvalCase{"Not 0", "T"}, EvalCase{"1 And 0", "F"}, EvalCase{"0 Or 2", "T"},
                    EvalCase{"not 1 = 2 and 3 = 3", "T"}, EvalCase{"1 = 2 or 2 = 2 and 3 = 4", "F"},
                    // Short-circuit: the undefined name on the right is never read.
                    EvalCase{"1 = 2 and nosuchvar", "F"}, EvalCase{"1 = 1 or nosuchvar", "T"}));

class OperatorErrors : public testing::TestWithParam<EvalCase> {
 protected:
  // Two Object variables, declared before each case, so that the object operands below are defined
  // names rather than unknown ones.
  OperatorErrors() { in_.doStatements("Dim tobj As Object, robj As Object"); }
  Interpreter in_;
};

TEST_P(OperatorErrors, FailWithMapInfosText) {
  // evalError gives "answered <text>" when Eval succeeds, so a case that does not fail shows its
  // answer in the mismatch.
  EXPECT_EQ(evalError(in_, GetParam().text), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(
    Values, OperatorErrors,
    testing::Values(
        EvalCase{"1 / 0", "Division by zero."}, EvalCase{"1 \\ 0", "Division by zero."},
        EvalCase{"1.5 mod 0", "Division by zero."}, EvalCase{"10 ^ 400", "Numeric overflow."},
        EvalCase{"\"a\" * MakePen(1,2,0)", "Type mismatch"},
        EvalCase{"MakePen(1,2,0) < MakePen(1,2,0)", "Type mismatch"},
        EvalCase{"MakePen(1,2,0) = MakeBrush(2,0,0)", "Type mismatch"},
        EvalCase{"MakePen(1,2,0) = \"Pen (1,2,0)\"", "Type mismatch"},
        EvalCase{"tobj = robj", "Type mismatch"}, EvalCase{"Not \"x\"", "Type mismatch"},
        EvalCase{"\"x\" and 1", "Type mismatch"}, EvalCase{"(1 = 1) + 1", "Type mismatch"},
        EvalCase{"tobj Like \"%\"", "Type mismatch"}, EvalCase{"CurDate() = 3", "Type mismatch"},
        EvalCase{"nosuchvar + 1", "Variable or Field nosuchvar not defined."},
        EvalCase{"States.Col3", "Table States is not open."},
        EvalCase{"tobj Contains robj",
                 "Function Contains is not supported by the simulated MapInfo."},
        EvalCase{"tobj Entirely Within robj",
                 "Function Entirely Within is not supported by the simulated MapInfo."}));

TEST(OperatorErrorCodes, AreOnePerKind) {
  Interpreter in;
  // Only a platform::Error is caught; 0 stands for a text that answered, which no error kind below
  // expects.
  const auto code = [&](std::string_view text) {
    try {
      in.eval(text);
    } catch (const platform::Error& e) {
      return e.number();
    }
    return 0;
  };
  EXPECT_EQ(code("1 +"), errors::kSyntax);
  EXPECT_EQ(code("nosuchvar"), errors::kUnknownName);
  EXPECT_EQ(code("States.Col3"), errors::kTableNotOpen);
  // A bad argument and a type mismatch share one number, kArgument, though their texts differ.
  EXPECT_EQ(code("Chr$(300)"), errors::kArgument);
  EXPECT_EQ(code("\"a\" * MakePen(1,2,0)"), errors::kArgument);
  EXPECT_EQ(code("Foo(1)"), errors::kUnsupported);
  EXPECT_EQ(code("1 / 0"), errors::kArithmetic);
}

}  // namespace
}  // namespace standins::mapinfo
