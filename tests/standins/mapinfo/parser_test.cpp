// Expression parsing: MapBasic's operator precedence, calls, dotted names, the geographic and
// subquery operators, and the syntax errors of malformed texts.
#include "standins/mapinfo/parser.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "standins/mapinfo/errors.h"
#include "standins/mapinfo/evaluator.h"
#include "standins/mapinfo/library.h"

namespace standins::mapinfo {
namespace {

// A subquery that keeps its text; the query engine builds real ones.
class TextSubquery final : public Subquery {
 public:
  // values returns nothing. Only the kept text is used, by render.
  explicit TextSubquery(std::string text) : text_(std::move(text)) {}
  std::vector<Value> values(EvalContext&) const override { return {}; }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// Reads "select ..." up to the closing parenthesis at its own depth.
SubqueryPtr parseTextSubquery(Parser& p) {
  std::string text;
  int depth = 0;
  // Stops at the end of the tokens or at a ")" at depth 0, leaving that ")" for the parser to
  // close the subquery. For "select a from (t))", the inner "(" raises the depth to 1, its ")"
  // lowers it back to 0, and the next ")" stops the loop.
  while (!p.atEnd() && !(depth == 0 && p.peekSym(Sym::RParen))) {
    if (p.peekSym(Sym::LParen)) ++depth;
    if (p.peekSym(Sym::RParen)) --depth;
    // Tokens are joined by single blanks, so the original spacing is lost. This is why "intersects
    // any (select obj from interset)" renders with one blank between words.
    if (!text.empty()) text += ' ';
    text += p.tokenText(p.peek());
    p.advance();
  }
  return std::make_unique<TextSubquery>(text);
}

// Mod, Like, And and Or come back capitalised, whatever case the text used.
std::string_view binaryText(BinaryOp op) {
  switch (op) {
    case BinaryOp::Power:
      return "^";
    case BinaryOp::Multiply:
      return "*";
    case BinaryOp::Divide:
      return "/";
    case BinaryOp::IntDivide:
      return "\\";
    case BinaryOp::Mod:
      return "Mod";
    case BinaryOp::Add:
      return "+";
    case BinaryOp::Subtract:
      return "-";
    case BinaryOp::Concat:
      return "&";
    case BinaryOp::Eq:
      return "=";
    case BinaryOp::Ne:
      return "<>";
    case BinaryOp::Lt:
      return "<";
    case BinaryOp::Gt:
      return ">";
    case BinaryOp::Le:
      return "<=";
    case BinaryOp::Ge:
      return ">=";
    case BinaryOp::Like:
      return "Like";
    case BinaryOp::And:
      return "And";
    case BinaryOp::Or:
      return "Or";
  }
  return "?";
}

// The tree fully parenthesised.
std::string render(const Expr& e) {
  // Every unary, binary and geographic node is wrapped in parentheses, so the grouping the parser
  // chose is visible in the rendered string.
  switch (e.kind()) {
    case ExprKind::Literal: {
      const Value& v = static_cast<const LiteralExpr&>(e).value();
      // A sign written before a number is folded into the literal by the parser: "- 33" renders as
      // -33, not as a Unary node.
      return v.isString() ? "\"" + v.string() + "\"" : v.text();
    }
    case ExprKind::Name:
      return static_cast<const NameExpr&>(e).name();
    case ExprKind::Dotted: {
      const auto& d = static_cast<const DottedExpr&>(e);
      return d.table() + "." + d.column();
    }
    case ExprKind::Unary: {
      const auto& u = static_cast<const UnaryExpr&>(e);
      const char* op = u.op() == UnaryOp::Not ? "Not " : (u.op() == UnaryOp::Negate ? "-" : "+");
      return std::string("(") + op + render(u.operand()) + ")";
    }
    case ExprKind::Binary: {
      const auto& b = static_cast<const BinaryExpr&>(e);
      return "(" + render(b.lhs()) + " " + std::string(binaryText(b.op())) + " " + render(b.rhs()) +
             ")";
    }
    case ExprKind::Call: {
      const auto& c = static_cast<const CallExpr&>(e);
      // Renders the registry's spelling of the function, so format$ renders as Format$ and time as
      // Time.
      std::string s = c.function().name + "(";
      for (size_t k = 0; k < c.args().size(); ++k) s += (k ? ", " : "") + render(*c.args()[k]);
      return s + ")";
    }
    case ExprKind::Star:
      return "*";
    case ExprKind::Geographic: {
      const auto& g = static_cast<const GeoExpr&>(e);
      return "(" + render(g.lhs()) + " " + std::string(geoOpName(g.op())) + " " + render(g.rhs()) +
             ")";
    }
    case ExprKind::InSubquery: {
      const auto& i = static_cast<const InSubqueryExpr&>(e);
      return "(" + render(i.lhs()) + (i.negated() ? " Not In <" : " In <") +
             static_cast<const TextSubquery&>(i.subquery()).text() + ">)";
    }
    case ExprKind::IntersectsAny: {
      const auto& i = static_cast<const IntersectsAnyExpr&>(e);
      return "(" + render(i.lhs()) + " Intersects Any <" +
             static_cast<const TextSubquery&>(i.subquery()).text() + ">)";
    }
  }
  return "?";
}

class ExpressionParsing : public testing::Test {
 protected:
  ExpressionParsing() {
    registerCoreLibrary(registry_);
    // Without a subquery parser, In and Intersects Any cannot parse;
    // InWithoutAQueryEngineIsUnsupported relies on that.
    registry_.setSubqueryParser(parseTextSubquery);
  }
  std::string parsed(std::string_view text) {
    return render(*parseExpressionText(text, registry_));
  }
  // Returns the error's text. "Found …" messages must also carry the syntax error number. A text
  // that parses returns "no error", so the expectation shows the mismatch.
  std::string error(std::string_view text) {
    try {
      parseExpressionText(text, registry_);
    } catch (const platform::Error& e) {
      if (e.text().starts_with("Found")) {
        EXPECT_EQ(e.number(), errors::kSyntax) << text;
      }
      return e.text();
    }
    return "no error";
  }
  Registry registry_;
};

struct ParseCase {
  const char* text;
  const char* tree;
  // Lets gtest print the expression text when a case fails.
  friend std::ostream& operator<<(std::ostream& os, const ParseCase& c) { return os << c.text; }
};

class Precedence : public ExpressionParsing, public testing::WithParamInterface<ParseCase> {};

TEST_P(Precedence, GroupsByMapBasicOperatorOrder) {
  EXPECT_EQ(parsed(GetParam().text), GetParam().tree);
}

INSTANTIATE_TEST_SUITE_P(
    Operators, Precedence,
    testing::Values(
        ParseCase{"1 + 2 * 3", "(1 + (2 * 3))"}, ParseCase{"(1 + 2) * 3", "((1 + 2) * 3)"},
        ParseCase{"-2 ^ 2", "(-(2 ^ 2))"}, ParseCase{"2 ^ -1", "(2 ^ -1)"},
        ParseCase{"2 ^ 3 ^ 2", "((2 ^ 3) ^ 2)"}, ParseCase{"- 33", "-33"},
        ParseCase{"-x * 2", "((-x) * 2)"}, ParseCase{"a \\ b * c", "(a \\ (b * c))"},
        ParseCase{"a mod b + c", "((a Mod b) + c)"}, ParseCase{"a - b \\ c", "(a - (b \\ c))"},
        ParseCase{"a + b & c - d", "(((a + b) & c) - d)"}, ParseCase{"a = b + 1", "(a = (b + 1))"},
        ParseCase{"a <> b", "(a <> b)"},
        ParseCase{"Not a = b And c Or d", "(((Not (a = b)) And c) Or d)"},
        ParseCase{"a Or b And c", "(a Or (b And c))"}, ParseCase{"not not a", "(Not (Not a))"},
        ParseCase{"rowid = 3 or rowid = 5 or rowid = 9",
                  "(((rowid = 3) Or (rowid = 5)) Or (rowid = 9))"},
        ParseCase{"Name Like \"A%\" and x >= 2", "((Name Like \"A%\") And (x >= 2))"},
        // Geographic operators bind tighter than comparisons and looser than + -.
        ParseCase{"a + b Intersects c = d", "(((a + b) Intersects c) = d)"},
        ParseCase{"obj Contains Entire robj", "(obj Contains Entire robj)"},
        ParseCase{"obj Entirely Within robj or obj within tobj",
                  "((obj Entirely Within robj) Or (obj Within tobj))"},
        ParseCase{"obj intersects any (select obj from interset)",
                  "(obj Intersects Any <select obj from interset>)"},
        ParseCase{"not tablepath in (select tablepath from vqTableClass)",
                  "(Not (tablepath In <select tablepath from vqTableClass>))"},
        ParseCase{"tablepath not in (select tablepath from vqTableClass)",
                  "(tablepath Not In <select tablepath from vqTableClass>)"},
        // Calls, with or without blanks before "(", and dotted names.
        ParseCase{"Val (Str$(x)) > 1", "(Val(Str$(x)) > 1)"},
        ParseCase{"Proper$(Name)+\" \"+Str$(Pop)", "((Proper$(Name) + \" \") + Str$(Pop))"},
        ParseCase{"MakeSymbol ( 35,0,12)", "MakeSymbol(35, 0, 12)"},
        ParseCase{"format$(~vqtemp.obj,\"###.######\")", "Format$(~vqtemp.obj, \"###.######\")"},
        ParseCase{"Symbol (35,0,12)", "Symbol(35, 0, 12)"}, ParseCase{"CurDate()", "CurDate()"},
        ParseCase{"time(24) + \"Computing boundary shades for  12\"",
                  "(Time(24) + \"Computing boundary shades for  12\")"},
        ParseCase{"vqpolys  + \".rowid\"", "(vqpolys + \".rowid\")"}));

struct ErrorCase {
  const char* text;
  const char* message;
  friend std::ostream& operator<<(std::ostream& os, const ErrorCase& c) { return os << c.text; }
};

class SyntaxErrors : public ExpressionParsing, public testing::WithParamInterface<ErrorCase> {};

TEST_P(SyntaxErrors, NameTheTokenFoundAndWhatWasExpected) {
  EXPECT_EQ(error(GetParam().text), GetParam().message);
}

// Each message names the token found and what was sought. An unclosed string is shown from its
// quote. An unknown function is named as written, and objectinfo is absent from the core library
// alone. A call with the wrong number of arguments names the first argument position that is
// missing or extra.
INSTANTIATE_TEST_SUITE_P(
    Texts, SyntaxErrors,
    testing::Values(ErrorCase{"", "Found [end of statement] while searching for [expression]."},
                    ErrorCase{"1 +", "Found [end of statement] while searching for [expression]."},
                    ErrorCase{"(1 + 2", "Found [end of statement] while searching for [)]."},
                    ErrorCase{"1 2", "Found [2] while searching for [end of statement]."},
                    ErrorCase{"Left$(\"a\" 1)", "Found [1] while searching for [)]."},
                    ErrorCase{"\"abc", "Found [\"abc] while searching for [\"]."},
                    ErrorCase{"1 + \"abc", "Found [\"abc] while searching for [\"]."},
                    ErrorCase{"x # y", "Found [#] while searching for [end of statement]."},
                    ErrorCase{"States . Col3", "Found [.] while searching for [end of statement]."},
                    ErrorCase{"a In (1)", "Found [1] while searching for [Select]."},
                    ErrorCase{"Len(*)", "Found [*] while searching for [expression]."},
                    ErrorCase{"Foo(1)", "Function Foo is not supported by the simulated MapInfo."},
                    ErrorCase{"1 + objectinfo(x, 1)",
                              "Function objectinfo is not supported by the simulated MapInfo."},
                    ErrorCase{"Left$(\"a\")", "Left$: argument 2 out of range."},
                    ErrorCase{"len(\"a\", 2)", "Len: argument 2 out of range."},
                    ErrorCase{"Symbol (1,2)", "Symbol: argument 3 out of range."}));

// An expression of `levels` levels of one kind of nesting.
struct NestingCase {
  // Builds an expression nested `levels` deep in one way.
  const char* kind;
  std::string (*text)(int levels);
  friend std::ostream& operator<<(std::ostream& os, const NestingCase& c) { return os << c.kind; }
};

std::string repeated(std::string_view part, int times) {
  std::string s;
  for (int k = 0; k < times; ++k) s += part;
  return s;
}

class NestingLimit : public ExpressionParsing, public testing::WithParamInterface<NestingCase> {};

TEST_P(NestingLimit, ParsesToTheLimitAndRefusesDeeperWithASyntaxError) {
  const NestingCase& c = GetParam();
  // The exact limit must still parse.
  EXPECT_NO_THROW(parseExpressionText(c.text(kMaxNesting), registry_));
  // Far past the limit the refusal is the same: no level is parsed before it.
  for (int levels : {kMaxNesting + 1, 5000, 100000}) {
    try {
      parseExpressionText(c.text(levels), registry_);
      // Reached only when the deeper text parsed without throwing.
      ADD_FAILURE() << levels << " levels parsed";
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.number(), errors::kSyntax) << levels;
      // The expected text names 256 levels, so it agrees only while kMaxNesting is 256.
      EXPECT_EQ(e.text(), "Expression nested deeper than 256 levels.") << levels;
    }
  }
}

// Level counts: "signed exponent" uses n - 1 minus signs after "2 ^", and the exponent itself is
// one more level. "operator chain" counts each "+ x" as a level. The last kind splits n between
// n/2 parentheses and n - n/2 operators, so 257 gives 128 and 129.
INSTANTIATE_TEST_SUITE_P(
    Kinds, NestingLimit,
    testing::Values(
        NestingCase{"parentheses", [](int n) { return repeated("(", n) + "x" + repeated(")", n); }},
        NestingCase{"calls", [](int n) { return repeated("Abs(", n) + "x" + repeated(")", n); }},
        NestingCase{"signs", [](int n) { return repeated("- ", n) + "x"; }},
        NestingCase{"Not", [](int n) { return repeated("Not ", n) + "x"; }},
        NestingCase{"signed exponent", [](int n) { return "2 ^ " + repeated("-", n - 1) + "x"; }},
        NestingCase{"operator chain", [](int n) { return "x" + repeated(" + x", n); }},
        NestingCase{"parentheses around a chain", [](int n) {
                      return repeated("(", n / 2) + "x" + repeated(" + x", n - n / 2) +
                             repeated(")", n / 2);
                    }}));

TEST_F(ExpressionParsing, InWithoutAQueryEngineIsUnsupported) {
  // A registry with the core library but no subquery parser.
  Registry bare;
  registerCoreLibrary(bare);
  try {
    parseExpressionText("a in (select a from t)", bare);
    FAIL() << "parsed";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), errors::kUnsupported);
    // The refusal is reported as unsupported, not as a syntax error, and names the subquery's
    // first word.
    EXPECT_EQ(e.text(), "Statement select is not supported by the simulated MapInfo.");
  }
}

TEST_F(ExpressionParsing, StyleClausesParseAsTheirConstructors) {
  for (auto [text, tree] :
       {std::pair{"Line (1,2,0)", "Pen(1, 2, 0)"}, std::pair{"pen (1, 2, 255 )", "Pen(1, 2, 255)"},
        std::pair{"brush (01, 0, 0)", "Brush(1, 0, 0)"},
        std::pair{"Font(\"TimesNewRoman\",0,9,0)", "Font(\"TimesNewRoman\", 0, 9, 0)"}}) {
    std::vector<Token> tokens;
    tokenize(text, tokens);
    Parser p(text, tokens, registry_);
    // A Line clause builds a Pen, and the written 01 becomes 1.
    EXPECT_EQ(render(*p.parseStyleClause()), tree) << text;
    // The clause must consume every token, so no part of it is left over.
    EXPECT_TRUE(p.atEnd()) << text;
  }
  std::vector<Token> tokens;
  tokenize("Global Brush", tokens);
  Parser p("Global Brush", tokens, registry_);
  try {
    p.parseStyleClause();
    FAIL() << "parsed";
  } catch (const platform::Error& e) {
    // A style clause must start with a style word, so Global is refused.
    EXPECT_EQ(e.text(), "Found [Global] while searching for [style clause].");
  }
}

}  // namespace
}  // namespace standins::mapinfo
