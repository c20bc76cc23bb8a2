// Eval texts that differ only in their literals share one parsed tree: each text still gets
// its own answer, its own syntax error, and a parse that read a literal's value is its own.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "eval_cases.h"
#include "standins/mapinfo/interpreter.h"
#include "standins/mapinfo/library.h"
#include "standins/mapinfo/parser.h"

namespace standins::mapinfo {
namespace {

using testing_support::EvalCase;
using testing_support::evalError;

// The answer of text in an interpreter of its own, where no other text shares its parse.
std::string freshAnswer(std::string_view text) {
  Interpreter alone;
  return evalError(alone, text);
}

// Texts of one shape each, in the order sent: the first parses the shape, the others take its
// tree with their own literals.
struct ShapeGroup {
  const char* what;
  std::vector<EvalCase> texts;
  friend std::ostream& operator<<(std::ostream& os, const ShapeGroup& g) { return os << g.what; }
};

class SharedShapes : public testing::TestWithParam<ShapeGroup> {};

TEST_P(SharedShapes, EachTextGetsItsOwnAnswer) {
  Interpreter in;
  // Twice: the second round answers from the exact texts, each holding its own literals.
  for (int round = 0; round < 2; ++round) {
    for (const EvalCase& c : GetParam().texts) {
      EXPECT_EQ(evalError(in, c.text), std::string("answered ") + c.answer) << c.text;
      EXPECT_EQ(evalError(in, c.text), freshAnswer(c.text)) << c.text;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Literals, SharedShapes,
    testing::Values(
        ShapeGroup{"numbers", {{"1 + 2 * 3", "7"}, {"10 + 20 * 30", "610"}, {"0 + 0 * 9", "0"}}},
        ShapeGroup{"floats", {{"1.5 * 2", "3"}, {"2.25 * 2", "4.5"}, {"1E3 * 2", "2000"}}},
        ShapeGroup{"strings",
                   {{"\"ab\" + \"cd\"", "abcd"}, {"\"x\" + \"\"", "x"}, {"\"\" + \"yz\"", "yz"}}},
        ShapeGroup{"negative numbers",
                   {{"-3 * 2", "-6"}, {"-40 * 2", "-80"}, {"- -5 * 2", "10"}, {"-0 * 2", "0"}}},
        ShapeGroup{"negative floats", {{"-1.5 + 0", "-1.5"}, {"-2.75 + 0", "-2.75"}}},
        ShapeGroup{
            "negative hex",
            {{"-&HFFFFFFFF + 0", "1"}, {"-&H10 + 0", "-16"}, {"-&H7FFFFFFF + 0", "-2147483647"}}},
        ShapeGroup{"literal in a function argument",
                   {{"Left$(\"abcdef\", 2)", "ab"},
                    {"Left$(\"xyz\", 1)", "x"},
                    {"Left$(\"hello\", 9)", "hello"}}},
        ShapeGroup{"doubled quotes",
                   {{"\"a\"\"b\" + \"c\"", "a\"bc"},
                    {"\"x\" + \"y\"\"\"", "xy\""},
                    {"\"\"\"\" + \"\"", "\""}}},
        ShapeGroup{"blanks and comments", {{"1+2", "3"}, {"  4 +  5 ' a comment", "9"}}},
        ShapeGroup{"exponent with its own sign", {{"2 ^ -1", "0.5"}, {"4 ^ -2", "0.0625"}}}));

TEST(SharedShapeErrors, EachTextGetsTheErrorOfItsOwnParse) {
  // Texts of one shape fail alike, but the message shows each text's own token.
  static const EvalCase kCases[] = {
      {"Left$(\"abc\" 2)", "Found [2] while searching for [)]."},
      {"Left$(\"defgh\" 17)", "Found [17] while searching for [)]."},
      {"Left$(\"abc\" 2)", "Found [2] while searching for [)]."},
      {"1 2", "Found [2] while searching for [end of statement]."},
      {"1 \"two\"", "Found [\"two\"] while searching for [end of statement]."},
      {"3 4", "Found [4] while searching for [end of statement]."},
  };
  Interpreter in;
  // A success of a neighbouring shape first, so that a wrongly shared tree would answer.
  EXPECT_EQ(in.eval("Left$(\"abc\", 2)"), "ab");
  for (const EvalCase& c : kCases) {
    EXPECT_EQ(evalError(in, c.text), c.answer) << c.text;
    EXPECT_EQ(evalError(in, c.text), freshAnswer(c.text)) << c.text;
  }
}

TEST(SharedShapeErrors, MinimumIntegerKeepsItsOwnShape) {
  // &H80000000 has no negative Integer: a minus before it is an operation, not a literal.
  Interpreter in;
  const std::string folded = evalError(in, "-&H7FFFFFFF");
  const std::string negated = evalError(in, "-&H80000000");
  EXPECT_EQ(folded, "answered -2147483647");
  EXPECT_EQ(negated, freshAnswer("-&H80000000"));
  EXPECT_EQ(evalError(in, "-&H7FFFFFFF"), folded);
}

// A subquery whose one value is the literal its parser read.
class ParseTimeValue final : public Subquery {
 public:
  explicit ParseTimeValue(Value v) : v_(std::move(v)) {}
  std::vector<Value> values(EvalContext&) const override { return {v_}; }

 private:
  Value v_;
};

TEST(SharedShapeValues, AParseThatReadALiteralIsNotShared) {
  Interpreter in;
  in.registry().setSubqueryParser([](Parser& p) -> SubqueryPtr {
    p.expectWord("Select");
    const ExprPtr e = p.parseExpression();
    if (e->kind() != ExprKind::Literal) p.fail("literal");
    return std::make_unique<ParseTimeValue>(p.literalValue(static_cast<const LiteralExpr&>(*e)));
  });
  // Were the tree shared, the second text would compare 4 with the 3 read for the first.
  EXPECT_EQ(in.eval("3 In (Select 3)"), "T");
  EXPECT_EQ(in.eval("4 In (Select 4)"), "T");
  EXPECT_EQ(in.eval("4 In (Select 5)"), "F");
  EXPECT_EQ(in.eval("3 In (Select 3)"), "T");
}

TEST(SharedShapeValues, ParsesTellWhetherTheyReadALiteral) {
  Registry registry;
  registerCoreLibrary(registry);
  registry.setSubqueryParser([](Parser& p) -> SubqueryPtr {
    while (!p.atEnd() && !p.peekSym(Sym::RParen)) p.advance();
    return std::make_unique<ParseTimeValue>(Value(int32_t{1}));
  });
  struct Case {
    const char* text;
    bool valueDependent;
  };
  static const Case kCases[] = {
      {"1 + 2", false},
      {"-1 + Str$(-2.5)", false},
      {"x In (Select 1 From t)", true},
  };
  for (const Case& c : kCases) {
    std::vector<Token> tokens;
    tokenize(c.text, tokens);
    EXPECT_EQ(parseSharedExpression(c.text, tokens, registry).valueDependent, c.valueDependent)
        << c.text;
  }
}

TEST(SharedShapeValues, AnEvalInsideAnotherKeepsEachTextsLiterals) {
  // The outer text's literal is read after the inner Eval of another shape has run.
  Interpreter in;
  in.hooks().readColumn = [&in](EvalContext&, std::string_view, std::string_view column) {
    return in.evalValue(std::string(column) == "a" ? "100 + 1" : "200 + 2");
  };
  EXPECT_EQ(in.eval("t.a + 5"), "106");
  EXPECT_EQ(in.eval("t.b + 6"), "208");
  EXPECT_EQ(in.eval("t.a + 7"), "108");
}

TEST(SharedShapeKeys, TextsOfOneShapeHaveOneKey) {
  struct Case {
    const char* a;
    const char* b;
    bool sameShape;
  };
  static const Case kCases[] = {
      {"LayerInfo(1, 2, 1)", "LayerInfo(12,  7, 1)", true},
      {"1 + 2", "1 + 2.5", false},            // an Integer and a Float
      {"\"1\" + 2", "1 + 2", false},          // a String and an Integer
      {"-&H80000000", "-&H7FFFFFFF", false},  // the Integer without a negative
      {"a.b + 1", "a .b + 1", false},         // a dotted name against a name and junk
      {"Str$(1)", "str$(1)", false},          // function names as written
      {"x + 1 ' one", "x + 2 ' two", true},   // comments are not parsed
  };
  for (const Case& c : kCases) {
    ExpressionShape a, b;
    std::vector<Token> ta, tb;
    tokenize(c.a, ta);
    tokenize(c.b, tb);
    const bool sa = shapeOf(c.a, ta, a);
    const bool sb = shapeOf(c.b, tb, b);
    EXPECT_EQ(sa && sb && a.key == b.key, c.sameShape) << c.a << " | " << c.b;
  }
}

TEST(SharedShapeKeys, TextsWithoutLiteralsOrWithJunkKeepTheirOwnParse) {
  for (const char* text : {"x + y", "", "1 + #", "\"open"}) {
    ExpressionShape shape;
    std::vector<Token> tokens;
    tokenize(text, tokens);
    EXPECT_FALSE(shapeOf(text, tokens, shape)) << text;
  }
}

}  // namespace
}  // namespace standins::mapinfo
