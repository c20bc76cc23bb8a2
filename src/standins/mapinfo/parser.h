// The MapBasic parser: expressions by MapBasic's operator precedence, and the statement
// framework that splits a Do text into statements, each dispatched by its leading keyword(s)
// to the parser registered for it. Statement parsers use the token helpers below.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/error.h"
#include "standins/mapinfo/ast.h"
#include "standins/mapinfo/lexer.h"
#include "standins/mapinfo/registry.h"

namespace standins::mapinfo {

// How deep an expression may nest. Each part of it counts the parentheses, calls, signs, Not
// and subqueries around it and the levels of operators and calls within it, at most
// kMaxNesting in all. A deeper expression is a syntax error, so that no text can exhaust the
// stack of the parser, the evaluator or the nodes' destruction.
inline constexpr int kMaxNesting = 256;

class Parser {
 public:
  // tokens must end with an End token (tokenize does that) and outlive the parser.
  Parser(std::string_view text, std::span<const Token> tokens, const Registry& registry);

  const Registry& registry() const noexcept { return registry_; }
  std::string_view source() const noexcept { return text_; }

  // Tokens. peek past the end answers the End token.
  const Token& peek(size_t ahead = 0) const noexcept;
  std::string_view tokenText(const Token& t) const noexcept { return text_.substr(t.pos, t.len); }
  bool atEnd() const noexcept { return peek().kind == TokenKind::End; }
  void advance() noexcept;
  size_t mark() const noexcept { return i_; }
  void reset(size_t mark) noexcept { i_ = mark; }

  // Keywords (matched without regard to case) and symbols.
  bool peekWord(std::string_view word, size_t ahead = 0) const noexcept;
  bool acceptWord(std::string_view word) noexcept;
  void expectWord(std::string_view word);
  bool peekSym(Sym s, size_t ahead = 0) const noexcept;
  bool acceptSym(Sym s) noexcept;
  void expectSym(Sym s);
  // A plain name (not dotted) as written; `what` names it in the error ("variable name").
  std::string expectName(std::string_view what);

  // One expression, ending at the first token that continues none (a clause word, the next
  // statement). A name directly followed by "(" is a call of a registered function: a
  // statement whose grammar puts "(" after a name (Insert Into t (c)) reads that name itself.
  ExprPtr parseExpression();
  // A style clause: Pen|Line|Brush|Symbol|Font (...), as a call of the style's constructor.
  ExprPtr parseStyleClause();

  // Builds the tree for every text of this text's shape (see shapeOf): each literal node read
  // from a token gets its slot, the literal's place among the text's literals. Call before
  // parsing. The parse of a shape reads no literal value, so it takes the same road for every
  // text of the shape; a parser that does read one goes through literalValue.
  void shareLiterals();
  // The value of a literal node, for a grammar that depends on it (a count that must match).
  // The parse then holds for this text only: valueDependent() turns true.
  const Value& literalValue(const LiteralExpr& e) noexcept;
  bool valueDependent() const noexcept { return valueDependent_; }

  // Parses one statement at the current token by the registered keyword table; a name
  // followed by "=" is an assignment.
  StatementPtr parseStatement();
  // True at the end of the text or where a next statement begins: a registered first
  // keyword, or a name followed by "=".
  bool atStatementBoundary() const noexcept;

  // "Found [<current token>] while searching for [<expected>]."
  [[noreturn]] void fail(std::string_view expected) const;

 private:
  ExprPtr parseOr();
  ExprPtr parseAnd();
  ExprPtr parseNot();
  ExprPtr parseComparison();
  ExprPtr parseGeographic();
  ExprPtr parseAdditive();
  ExprPtr parseIntDivision();
  ExprPtr parseMultiplicative();
  ExprPtr parseUnary();
  ExprPtr parsePower();
  ExprPtr parseExponent();
  ExprPtr parsePrimary();
  ExprPtr parseCall(std::string_view lookupName);
  SubqueryPtr parseSubquery();
  // A sign before its operand: a negative literal for "-" before a number.
  ExprPtr signedOperand(UnaryOp op, ExprPtr operand, uint32_t pos);
  // After a minus, the least LargeInt written as digits; nullptr for any other operand.
  ExprPtr leastLargeInt(uint32_t pos);

  // One level of nesting for its lifetime; entering a level past kMaxNesting fails.
  class Nesting {
   public:
    explicit Nesting(Parser& p);
    ~Nesting() { --p_.nesting_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

   private:
    Parser& p_;
  };
  // A node just built, failing (at the token after it) when its depth under the levels that
  // enclose it passes kMaxNesting.
  template <class Node, class... Args>
  ExprPtr node(Args&&... args);
  [[noreturn]] void failTooDeep() const;

  std::string_view text_;
  std::span<const Token> tokens_;
  const Registry& registry_;
  size_t i_ = 0;
  int nesting_ = 0;
  std::vector<uint32_t> slots_;  // by token: the literal's slot (shareLiterals), else empty
  bool valueDependent_ = false;
};

// A Do text as statements. Parsing stops at the first error, which is kept to be raised
// after the statements before it have run.
struct ParsedStatements {
  std::vector<StatementPtr> statements;
  std::optional<platform::Error> error;
};
ParsedStatements parseStatements(std::string_view text, const Registry& registry);

// An Eval text: one expression and nothing after it. Raises its syntax error.
ExprPtr parseExpressionText(std::string_view text, const Registry& registry);

// The value of an Integer, Float or String token.
Value literalOf(std::string_view text, const Token& t);
bool isLiteralToken(const Token& t) noexcept;

// The shape of an Eval text: its tokens with each number and string literal taken out, and
// the literals' values in text order. Texts of one shape differ in their literals' values and
// in blanks and comments only, so their parses differ in their literal nodes only.
struct ExpressionShape {
  // The tokens as written, each followed by a blank; a literal as \x01 and its class:
  // i Integer, m the Integer &H80000000 (a minus does not fold into it), f Float, s String.
  // No other token holds a blank or \x01, so the key names one token sequence.
  std::string key;
  std::vector<Value> literals;
};
// Fills shape from the tokens of text. False when nothing would be shared: no literal, or a
// token that starts none (the parse fails on it).
bool shapeOf(std::string_view text, std::span<const Token> tokens, ExpressionShape& shape);

// An Eval text parsed with its literals in slots (Parser::shareLiterals); tokens end with an
// End token. Raises its syntax error as parseExpressionText does.
struct SharedExpression {
  ExprPtr expr;
  bool valueDependent = false;  // the parse read a literal's value: the tree is the text's own
};
SharedExpression parseSharedExpression(std::string_view text, std::span<const Token> tokens,
                                       const Registry& registry);

// How a symbol is written ("<>"), for messages.
std::string_view symText(Sym s) noexcept;

// The parser of assignments ("<v> = <e>"), which have no keyword.
StatementPtr parseAssignment(Parser& p);

}  // namespace standins::mapinfo
