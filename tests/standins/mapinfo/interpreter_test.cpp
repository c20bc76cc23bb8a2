// Do and Eval over the session's variables: the variable statements on the program's own
// texts, aliases, Print, several statements in one Do, unknown statements and functions, and
// what later parts of the session plug in (statements, functions, subqueries, hooks).
#include "standins/mapinfo/interpreter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eval_cases.h"
#include "standins/mapinfo/errors.h"
#include "standins/mapinfo/parser.h"

namespace standins::mapinfo {
namespace {

using testing_support::evalError;

// Fixture with one Interpreter per test; gtest builds a new fixture for each test, so every test
// starts with no variables and no hooks or registrations of its own.
class Session : public testing::Test {
 protected:
  // The error of a Do, or "" when it ran.
  std::string doError(std::string_view text) {
    try {
      // doStatements reports a parse or run failure by throwing platform::Error; only that type
      // becomes text here, and any other exception escapes and fails the test.
      in_.doStatements(text);
    } catch (const platform::Error& e) {
      return e.text();
    }
    return "";
  }
  // The tests pass names in another case than declared (VQ_S_KEYNAME, a against A), so they rely
  // on contains matching names without case.
  bool defined(std::string_view name) const { return in_.variables().contains(name); }

  Interpreter in_;
};

TEST_F(Session, DimDeclaresVariablesWithInitialValues) {
  in_.doStatements("Dim tobj as object, tstr as string, tsym as symbol");
  in_.doStatements(
      "Dim gsvqLAYERNAME as String, givqLAYERNUM as Integer, givqMAPID as Integer, "
      "gsvqRESULT as string, glvqREPORTERRORS as Logical");
  // Three Dim statements in one text, with no separator between them and the keyword spelled in
  // three cases.
  in_.doStatements(
      "Dim ibrush As Brush DIM gShadePen As Pen dim d As Date, f as Float, s as smallint");
  EXPECT_EQ(in_.eval("tobj"), "");
  EXPECT_EQ(in_.eval("tstr"), "");
  // Symbol, Brush and Pen start with default styles, while object, string and date start as empty
  // text and numbers as 0 or F.
  EXPECT_EQ(in_.eval("tsym"), "Symbol (35,0,12)");
  EXPECT_EQ(in_.eval("givqMAPID"), "0");
  EXPECT_EQ(in_.eval("glvqREPORTERRORS"), "F");
  EXPECT_EQ(in_.eval("ibrush"), "Brush (2,16777215,16777215)");
  EXPECT_EQ(in_.eval("gShadePen"), "Pen (1,2,0)");
  EXPECT_EQ(in_.eval("d"), "");
  // The variable declared as s is found under S, with the SmallInt type kept.
  EXPECT_EQ(in_.variables().find("S")->type, Type::SmallInt);
}

TEST_F(Session, AssignmentsConvertToTheDeclaredType) {
  in_.doStatements(
      "Dim gsvqLAYERNAME as String, givqLAYERNUM as Integer, givqMAPID as Integer, "
      "glvqREPORTERRORS as Logical, tstr as string, tsym as symbol, f as float");
  in_.doStatements("glvqREPORTERRORS = 1");
  in_.doStatements("gsvqLAYERNAME = \"States\"");
  in_.doStatements("givqLAYERNUM =  2");
  in_.doStatements("givqMAPID =  4101");
  // A doubled quote inside a string literal stands for one quote, giving abc "q" def.
  in_.doStatements("tstr = \"abc \"\"q\"\" def\"");
  in_.doStatements("tsym = Symbol (35,0,12)");
  // A string assigned to a Float is converted: "1E+07" reads back as 10000000, without an
  // exponent.
  in_.doStatements("f = \"1E+07\"");
  EXPECT_EQ(in_.eval("glvqREPORTERRORS"), "T");
  EXPECT_EQ(in_.eval("gsvqlayername"), "States");
  EXPECT_EQ(in_.eval("givqLAYERNUM + givqMAPID"), "4103");
  EXPECT_EQ(in_.eval("tstr"), "abc \"q\" def");
  EXPECT_EQ(in_.eval("tsym"), "Symbol (35,0,12)");
  EXPECT_EQ(in_.eval("f"), "10000000");
  // Two assignments in one text: 2.5 into a String gives "2.5", into an Integer it rounds to 3.
  in_.doStatements("tstr = 2.5 givqMAPID = 2.5");
  EXPECT_EQ(in_.eval("tstr"), "2.5");
  EXPECT_EQ(in_.eval("givqMAPID"), "3");
}

TEST_F(Session, ShadingStylesAssignThroughMakeCallsAndOtherVariables) {
  in_.doStatements("Dim gShade1 As Brush");
  in_.doStatements("Dim gShadePen As Pen");
  in_.doStatements("Dim rbrush As Brush");
  in_.doStatements("Dim ibrush As Brush");
  in_.doStatements("gShade1 = MakeBrush(2, 14745520, 255)");
  in_.doStatements("gShadePen = MakePen(1, 2, 11599871)");
  in_.doStatements("ibrush = MakeBrush(2, 16777215, -1)");
  in_.doStatements("rbrush = gShade1");
  EXPECT_EQ(in_.eval("rbrush"), "Brush (2,14745520,255)");
  EXPECT_EQ(in_.eval("gShadePen"), "Pen (1,2,11599871)");
  EXPECT_EQ(in_.eval("Str$(ibrush)  = str$(MakeBrush(2, 16777215, -1))"), "T");
  // A Pen, or a string that looks like a brush, is not converted to a Brush; the line after the
  // failures shows rbrush kept its earlier value.
  EXPECT_EQ(doError("rbrush = gShadePen"), "Type mismatch");
  EXPECT_EQ(doError("rbrush = \"Brush (2,0,0)\""), "Type mismatch");
  EXPECT_EQ(in_.eval("rbrush"), "Brush (2,14745520,255)");
}

TEST_F(Session, UnDimChainRemovesEachVariable) {
  in_.doStatements(
      "Dim vq_i_traversal As Integer, vq_s_keyname as string, vq_s_keyvalue As String");
  // Chained UnDims with no separators each remove one variable, leaving the map empty.
  in_.doStatements("UnDim vq_i_traversal UnDim  vq_s_keyname UnDim vq_s_keyvalue");
  EXPECT_EQ(in_.variables().size(), 0u);
  EXPECT_EQ(evalError(in_, "vq_s_keyname"), "Variable or Field vq_s_keyname not defined.");
  // Declared again after UnDim.
  in_.doStatements("Dim vq_s_keyname as string");
  EXPECT_TRUE(defined("VQ_S_KEYNAME"));
}

TEST_F(Session, VariableStatementErrorsChangeNothing) {
  in_.doStatements("Dim tobj as object");
  EXPECT_EQ(doError("Dim tobj as object"), "Variable tobj already defined.");
  // A Dim list is checked as a whole: when a later name clashes, with an older variable or with an
  // earlier name in the same list, the earlier names are not declared either.
  EXPECT_EQ(doError("Dim a as integer, TOBJ as string"), "Variable TOBJ already defined.");
  EXPECT_FALSE(defined("a"));
  EXPECT_EQ(doError("Dim a as integer, A as string"), "Variable A already defined.");
  EXPECT_FALSE(defined("a"));
  EXPECT_EQ(doError("UnDim nosuch"), "Variable or Field nosuch not defined.");
  // UnDim of a list fails whole when any name is unknown, so tobj survives.
  EXPECT_EQ(doError("UnDim tobj, nosuch"), "Variable or Field nosuch not defined.");
  EXPECT_TRUE(defined("tobj"));
  EXPECT_EQ(doError("nosuch = 1"), "Variable or Field nosuch not defined.");
  in_.doStatements("Dim s as SmallInt, i as integer");
  // 40000 is beyond the SmallInt range, so the assignment fails and s keeps 0.
  EXPECT_EQ(doError("s = 40000"), "Numeric overflow.");
  EXPECT_EQ(doError("i = \"abc\""), "Type mismatch");
  EXPECT_EQ(doError("tobj = 1"), "Type mismatch");
  EXPECT_EQ(in_.eval("s"), "0");
}

struct DoErrorCase {
  const char* text;
  const char* message;
  // Lets gtest print the statement text of a failing parameter instead of raw bytes.
  friend std::ostream& operator<<(std::ostream& os, const DoErrorCase& c) { return os << c.text; }
};

class MalformedStatements : public Session, public testing::WithParamInterface<DoErrorCase> {};

TEST_P(MalformedStatements, FailWithMapInfosText) {
  EXPECT_EQ(doError(GetParam().text), GetParam().message);
  // No malformed text leaves a variable behind, even those whose valid declaration precedes the
  // error, as in "Dim a as integer b".
  EXPECT_EQ(in_.variables().size(), 0u);
}

// Empty and comment-only texts fail alike; unsupported statements are named by their first
// keyword.
INSTANTIATE_TEST_SUITE_P(
    Texts, MalformedStatements,
    testing::Values(
        DoErrorCase{"", "Found [end of statement] while searching for [statement]."},
        DoErrorCase{"   ' a comment", "Found [end of statement] while searching for [statement]."},
        DoErrorCase{"Dim", "Found [end of statement] while searching for [variable name]."},
        DoErrorCase{"Dim a integer", "Found [integer] while searching for [As]."},
        DoErrorCase{"Dim a as Decimal", "Found [Decimal] while searching for [variable type]."},
        DoErrorCase{"Dim a as integer,",
                    "Found [end of statement] while searching for [variable name]."},
        DoErrorCase{"Dim a.b as integer", "Found [a.b] while searching for [variable name]."},
        DoErrorCase{"Dim a as integer b", "Found [b] while searching for [end of statement]."},
        DoErrorCase{"Print", "Found [end of statement] while searching for [expression]."},
        DoErrorCase{"5 = x", "Found [5] while searching for [statement]."},
        DoErrorCase{"If x Then", "Statement If is not supported by the simulated MapInfo."},
        DoErrorCase{"Create Menu \"x\" As \"y\"",
                    "Statement Create is not supported by the simulated MapInfo."}));

TEST_F(Session, DoStopsAtTheFirstFailureWithEarlierStatementsDone) {
  // A failure while running.
  EXPECT_EQ(doError("Dim a as integer a = 1 a = \"x\" a = 3"), "Type mismatch");
  EXPECT_EQ(in_.eval("a"), "1");
  // A failure to parse: the statements before it run.
  EXPECT_EQ(doError("Dim b as integer b = 5 UnDim"),
            "Found [end of statement] while searching for [variable name].");
  EXPECT_EQ(in_.eval("b"), "5");
  // An unknown function fails its statement only.
  EXPECT_EQ(doError("Dim c as integer c = Foo(1)"),
            "Function Foo is not supported by the simulated MapInfo.");
  EXPECT_TRUE(defined("c"));
  // Junk after a statement: that statement does not run.
  EXPECT_EQ(doError("UnDim a UnDim b foo"), "Found [foo] while searching for [end of statement].");
  EXPECT_FALSE(defined("a"));
  EXPECT_TRUE(defined("b"));
  // The same texts again, from the parse cache, behave the same.
  EXPECT_EQ(doError("Dim a as integer a = 1 a = \"x\" a = 3"), "Type mismatch");
  EXPECT_EQ(in_.eval("a"), "1");
  // The same text twice, each run reading the value the last one wrote: 1 to 2 to 3.
  in_.doStatements("a = a + 1");
  in_.doStatements("a = a + 1");
  EXPECT_EQ(in_.eval("a"), "3");
}

TEST_F(Session, AFullParseCacheStillAnswersEveryTextRight) {
  // More distinct texts than the cache holds, then the first ones again, each a statement
  // and an expression: an entry given up for another must never answer for it.
  const auto limit = static_cast<int>(Interpreter::kCacheLimit);
  in_.doStatements("Dim n as integer");
  for (int round = 0; round < 2; ++round) {
    // Each round runs limit + 50 distinct statements and expressions; for k = 5, n becomes 15 and
    // n + 5 must give 20, which is 4 * k.
    for (int k = 0; k < limit + 50; ++k) {
      in_.doStatements("n = " + std::to_string(k) + " * 3");
      ASSERT_EQ(in_.eval("n + " + std::to_string(k)), std::to_string(4 * k)) << k;
    }
  }
}

TEST_F(Session, AliasesStandForTheirTextOrTheColumnTheyName) {
  std::vector<std::string> reads;
  // Records each column read as table|column; rowid and prid answer 17, any other column a text
  // naming its table and column.
  in_.hooks().readColumn = [&](EvalContext&, std::string_view table,
                               std::string_view column) -> Value {
    reads.push_back(std::string(table) + "|" + std::string(column));
    if (column == "rowid" || column == "prid") return Value(int32_t{17});
    return Value(std::string(table) + "." + std::string(column) + " value");
  };
  in_.doStatements("Dim vqPolys as Alias");
  in_.doStatements("Dim aobj as Alias");
  in_.doStatements("Dim arid as Alias");
  in_.doStatements("Dim atrid as Alias");
  in_.doStatements("Dim lrid As Integer");
  // A bare name that names no variable stands for its own text, table open or not.
  in_.doStatements("vqPolys = Shaded_Boundaries");
  in_.doStatements("aobj = vqpolys + \".obj\"");
  in_.doStatements("arid = vqpolys  + \".rowid\"");
  // tpolys is no variable either, so atrid holds the text tpolys.prid.
  in_.doStatements("atrid = tpolys  + \".prid\"");
  EXPECT_EQ(in_.eval("vqPolys"), "Shaded_Boundaries");
  // Assigning aliases reads no column; columns are read only when an alias is evaluated.
  EXPECT_TRUE(reads.empty());
  EXPECT_EQ(in_.eval("atrid"), "17");
  // Reading arid goes through the hook for Shaded_Boundaries.rowid, whose 17 lands in the Integer.
  in_.doStatements("lrid = arid");
  EXPECT_EQ(in_.eval("lrid"), "17");
  EXPECT_EQ(in_.eval("aobj"), "Shaded_Boundaries.obj value");
  // The reads come in evaluation order: atrid, then arid through lrid, then aobj.
  EXPECT_EQ(reads, (std::vector<std::string>{"tpolys|prid", "Shaded_Boundaries|rowid",
                                             "Shaded_Boundaries|obj"}));
  // Dotted names read through the same hook.
  EXPECT_EQ(in_.eval("~vqtemp.obj"), "~vqtemp.obj value");
  // Only in an alias assignment does an unknown bare name stand for its text.
  in_.doStatements("Dim tstr as String");
  EXPECT_EQ(doError("tstr = Shaded_Boundaries"),
            "Variable or Field Shaded_Boundaries not defined.");
  // An Alias takes only text; a number is a type mismatch.
  EXPECT_EQ(doError("vqPolys = 5"), "Type mismatch");
}

TEST_F(Session, AliasNamingAColumnFailsWhileNoTableIsOpen) {
  // With no readColumn hook set, evaluating an alias that names a column fails with the table not
  // open.
  in_.doStatements("Dim aobj as Alias aobj = States + \".obj\"");
  EXPECT_EQ(evalError(in_, "aobj"), "Table States is not open.");
}

TEST_F(Session, PrintPassesTheAnswerTextToTheSession) {
  // A fixed clock makes time(24) give 14:05:09 in every run.
  in_.hooks().clock = [] { return LocalTime{2024, 3, 7, 14, 5, 9}; };
  in_.doStatements("Print time(24) + \" Processing poly  1 /  12\"");
  in_.doStatements("Print time(24) & \" No regions in boundary table\"");
  in_.doStatements("Print MakePen(1,2,0)");
  // While no print hook is set, printed lines collect in printedLines.
  EXPECT_EQ(in_.printedLines(),
            (std::vector<std::string>{"14:05:09 Processing poly  1 /  12",
                                      "14:05:09 No regions in boundary table", "Pen (1,2,0)"}));
  std::vector<std::string> window;
  // Once set, the print hook receives each printed line instead.
  in_.hooks().print = [&](std::string line) { window.push_back(std::move(line)); };
  in_.doStatements("Print 1 + 1");
  EXPECT_EQ(window, std::vector<std::string>{"2"});
}

// What later parts of the session register.
class Extension : public Session {
 protected:
  // Set Widget <e>: records the value when run.
  class WidgetStatement final : public Statement {
   public:
    // out_ refers to the fixture's widgets_, which must outlive every statement built by
    // registerWidget.
    WidgetStatement(ExprPtr e, std::vector<std::string>& out) : e_(std::move(e)), out_(out) {}
    void run(Interpreter& in) const override {
      EvalContext ctx{in};
      // The expression is evaluated when the statement runs, not when parsed, so Set Widget x sees
      // the x assigned earlier in the same text.
      out_.push_back(e_->eval(ctx).text());
    }

   private:
    ExprPtr e_;
    std::vector<std::string>& out_;
  };

  void registerWidget() {
    // A two-word keyword; the parser callback reads the rest of the statement as one expression.
    in_.registry().addStatement("Set Widget", [this](Parser& p) -> StatementPtr {
      return std::make_unique<WidgetStatement>(p.parseExpression(), widgets_);
    });
  }

  std::vector<std::string> widgets_;
};

TEST_F(Extension, RegisteredStatementsDispatchByTheirKeywordsWithoutCase) {
  EXPECT_EQ(doError("Set Widget 1"), "Statement Set is not supported by the simulated MapInfo.");
  registerWidget();
  // Keywords match without case and with extra spaces; a string value is recorded without its
  // quotes, giving 2, a and 3.
  in_.doStatements("set widget 1+1 SET  WIDGET  \"a\" Dim x as integer x = 3 Set Widget x");
  EXPECT_EQ(widgets_, (std::vector<std::string>{"2", "a", "3"}));
  // A first keyword that starts a registered statement, followed by an unknown word, is reported
  // with both words; Set alone names only Set.
  EXPECT_EQ(doError("Set Gadget 1"),
            "Statement Set Gadget is not supported by the simulated MapInfo.");
  EXPECT_EQ(doError("Set"), "Statement Set is not supported by the simulated MapInfo.");
}

TEST_F(Extension, AnUnsupportedStatementAfterAKnownKeywordFailsAfterTheOnesBefore) {
  // The Create Table parser would fail, but Create Menu does not match it, so the error names
  // Create Menu as unsupported.
  in_.registry().addStatement("Create Table",
                              [](Parser& p) -> StatementPtr { p.fail("table name"); });
  EXPECT_EQ(doError("Dim a as integer Create Menu \"x\" as \"y\""),
            "Statement Create Menu is not supported by the simulated MapInfo.");
  EXPECT_TRUE(defined("a"));
}

TEST_F(Extension, RegistrationDropsCachedParses) {
  EXPECT_EQ(evalError(in_, "Twice(2)"),
            "Function Twice is not supported by the simulated MapInfo.");
  in_.registry().addFunction("Twice", 1, 1,
                             [](EvalContext&, const Args& a) { return Value(a.number(0) * 2); });
  // Registration drops cached parses, so Twice(2) now gives 4 and the replaced Len gives -1 for a
  // text already parsed with the built-in Len.
  EXPECT_EQ(in_.eval("Twice(2)"), "4");
  EXPECT_EQ(in_.eval("Len(\"abc\")"), "3");
  in_.registry().addFunction("Len", 1, 1, [](EvalContext&, const Args&) { return Value(-1); });
  EXPECT_EQ(in_.eval("Len(\"abc\")"), "-1");
}

TEST_F(Extension, RawFunctionsSeeTheirArgumentsUnevaluated) {
  // One argument exactly; acceptsStar lets * stand as that argument, and raw receives the call
  // with its arguments unevaluated.
  FunctionDef count;
  count.name = "Count";
  count.minArgs = count.maxArgs = 1;
  count.acceptsStar = true;
  count.raw = [](EvalContext&, const CallExpr& call) -> Value {
    const Expr& arg = *call.args()[0];
    // * arrives as a Star, a bare table name as a Name, and anything else, such as 7, as another
    // kind.
    if (arg.kind() == ExprKind::Star) return Value("all rows");
    if (arg.kind() == ExprKind::Name)
      return Value("table " + static_cast<const NameExpr&>(arg).name());
    return Value("other");
  };
  in_.registry().addFunction(std::move(count));
  EXPECT_EQ(in_.eval("Count(*)"), "all rows");
  EXPECT_EQ(in_.eval("count(~vqtemp)"), "table ~vqtemp");
  EXPECT_EQ(in_.eval("Count( 7)"), "other");
}

class FixedSubquery final : public Subquery {
 public:
  // Every use of this subquery yields the values a and B.
  std::vector<Value> values(EvalContext&) const override { return {Value("a"), Value("B")}; }
};

TEST_F(Extension, InAndIntersectsAnyUseTheRegisteredSubqueryAndGeographicHooks) {
  // Skips the subquery's tokens up to its closing parenthesis, which the caller consumes.
  in_.registry().setSubqueryParser([](Parser& p) -> SubqueryPtr {
    while (!p.atEnd() && !p.peekSym(Sym::RParen)) p.advance();
    return std::make_unique<FixedSubquery>();
  });
  // "b" is taken to match "B", so In compares texts without case.
  EXPECT_EQ(in_.eval("\"b\" In (select x from t)"), "T");
  EXPECT_EQ(in_.eval("\"c\" not in (select x from t)"), "T");
  // Not applies to the whole In test, so the answer is F.
  EXPECT_EQ(in_.eval("Not \"b\" in (select x from t)"), "F");
  std::vector<std::string> calls;
  // Records each call and answers true only when the right operand's text is B.
  in_.hooks().geoOperator = [&](GeoOp op, const Value& a, const Value& b) {
    calls.push_back(std::string(geoOpName(op)) + " " + a.text() + " " + b.text());
    return b.text() == "B";
  };
  EXPECT_EQ(in_.eval("\"o\" Within \"a\""), "F");
  // Intersects any tests each subquery value in order, a then B, and answers T since B meets.
  EXPECT_EQ(in_.eval("\"o\" intersects any (select obj from interset)"), "T");
  EXPECT_EQ(calls, (std::vector<std::string>{"Within o a", "Intersects o a", "Intersects o B"}));
}

TEST_F(Extension, RowScopeNamesComeBeforeVariables) {
  class Row final : public NameScope {
   public:
    // Answers colour, in any case, with 5 and leaves every other name to the variables.
    bool lookup(std::string_view name, Value& out) const override {
      if (platform::iequals(name, "colour")) {
        out = Value(int32_t{5});
        return true;
      }
      return false;
    }
  };
  in_.doStatements("Dim colour as integer, lrid as integer lrid = 12");
  const ExprPtr e = parseExpressionText("Colour = 5 and lrid = 12", in_.registry());
  Row row;
  // With the row scope, Colour is the row's 5 rather than the variable's 0, while lrid still comes
  // from the variables, so both tests hold.
  EvalContext ctx{in_, &row};
  EXPECT_EQ(e->eval(ctx).text(), "T");
  EvalContext plain{in_};
  // Without the scope, colour is the variable's 0 and the condition is F.
  EXPECT_EQ(e->eval(plain).text(), "F");
}

}  // namespace
}  // namespace standins::mapinfo
