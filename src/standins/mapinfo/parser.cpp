// MapBasic expressions and the statement framework.
#include "standins/mapinfo/parser.h"

#include <limits>

#include "platform/text.h"
#include "standins/mapinfo/errors.h"

namespace standins::mapinfo {

// Gives the spelling of each symbol, which expectSym passes to fail as the expected text when a
// symbol is missing. Sym::None, and any value outside the listed enumerators, yields an empty
// string.
std::string_view symText(Sym s) noexcept {
  switch (s) {
    case Sym::None:
      return "";
    case Sym::LParen:
      return "(";
    case Sym::RParen:
      return ")";
    case Sym::Comma:
      return ",";
    case Sym::Eq:
      return "=";
    case Sym::Ne:
      return "<>";
    case Sym::Lt:
      return "<";
    case Sym::Gt:
      return ">";
    case Sym::Le:
      return "<=";
    case Sym::Ge:
      return ">=";
    case Sym::Plus:
      return "+";
    case Sym::Minus:
      return "-";
    case Sym::Star:
      return "*";
    case Sym::Slash:
      return "/";
    case Sym::Backslash:
      return "\\";
    case Sym::Caret:
      return "^";
    case Sym::Amp:
      return "&";
    case Sym::Colon:
      return ":";
  }
  return "";
}

// The parser keeps views of the text and tokens and a reference to the registry. It owns none of
// them, so all three must outlive it and every tree it builds while parsing.
Parser::Parser(std::string_view text, std::span<const Token> tokens, const Registry& registry)
    : text_(text), tokens_(tokens), registry_(registry) {}

// A lookahead past the end returns the last token, so peeking never reads out of range. The span
// must not be empty, because back() is read.
const Token& Parser::peek(size_t ahead) const noexcept {
  const size_t k = i_ + ahead;
  return k < tokens_.size() ? tokens_[k] : tokens_.back();
}

// The cursor never moves past the last token, so advancing at the end does nothing and peek()
// keeps returning that final token.
void Parser::advance() noexcept {
  if (i_ + 1 < tokens_.size()) ++i_;
}

// Only a Name token can match, and the match ignores case: "or" matches "Or", but a string literal
// or dotted name spelled "Or" does not.
bool Parser::peekWord(std::string_view word, size_t ahead) const noexcept {
  const Token& t = peek(ahead);
  return t.kind == TokenKind::Name && platform::iequals(tokenText(t), word);
}

bool Parser::acceptWord(std::string_view word) noexcept {
  if (!peekWord(word)) return false;
  advance();
  return true;
}

// fail does not return; parsePrimary and parseStyleClause depend on this, since they end in fail
// with no return value.
void Parser::expectWord(std::string_view word) {
  if (!acceptWord(word)) fail(word);
}

bool Parser::peekSym(Sym s, size_t ahead) const noexcept {
  const Token& t = peek(ahead);
  return t.kind == TokenKind::Symbol && t.sym == s;
}

bool Parser::acceptSym(Sym s) noexcept {
  if (!peekSym(s)) return false;
  advance();
  return true;
}

void Parser::expectSym(Sym s) {
  if (!acceptSym(s)) fail(symText(s));
}

// The text is copied into the returned string before advancing, so the caller does not depend on
// the token afterwards.
std::string Parser::expectName(std::string_view what) {
  const Token& t = peek();
  if (t.kind != TokenKind::Name) fail(what);
  std::string name(tokenText(t));
  advance();
  return name;
}

// The guard refuses a new level once nesting_ has reached kMaxNesting. The counter is raised only
// after that check passes, so nesting_ never exceeds the limit.
Parser::Nesting::Nesting(Parser& p) : p_(p) {
  if (p_.nesting_ >= kMaxNesting) p_.failTooDeep();
  ++p_.nesting_;
}

// Left-associative chains such as a+b+c+d deepen the tree without going through a Nesting guard,
// so each built node is checked here. For example, with nesting_ at 3 and a new node of depth 4,
// the sum 7 is what is compared with kMaxNesting.
template <class Node, class... Args>
ExprPtr Parser::node(Args&&... args) {
  ExprPtr e = std::make_unique<Node>(std::forward<Args>(args)...);
  if (nesting_ + e->depth() > kMaxNesting) failTooDeep();
  return e;
}

void Parser::failTooDeep() const {
  errors::nestedTooDeep(kMaxNesting);
}

// The error names the token under the cursor as the one found, so callers that want the error to
// point past a word advance before calling fail.
void Parser::fail(std::string_view expected) const {
  const Token& t = peek();
  // An unterminated string is reported as a missing closing quote wherever it stands.
  errors::syntax(shownToken(text_, t), t.unterminated ? std::string_view("\"") : expected);
}

// ---------------------------------------------------------------------------------------------
// Expressions, lowest precedence first: Or; And; Not; comparisons and Like; geographic
// operators and In; + - &; \ Mod; * /; unary - +; ^; primaries.

ExprPtr Parser::parseExpression() {
  return parseOr();
}

// The loop builds a left-leaning tree: "a Or b Or c" becomes (a Or b) Or c. The position stored is
// that of the Or keyword, read before advancing.
ExprPtr Parser::parseOr() {
  ExprPtr lhs = parseAnd();
  while (peekWord("Or")) {
    const uint32_t pos = peek().pos;
    advance();
    lhs = node<BinaryExpr>(BinaryOp::Or, std::move(lhs), parseAnd(), pos);
  }
  return lhs;
}

ExprPtr Parser::parseAnd() {
  ExprPtr lhs = parseNot();
  while (peekWord("And")) {
    const uint32_t pos = peek().pos;
    advance();
    lhs = node<BinaryExpr>(BinaryOp::And, std::move(lhs), parseNot(), pos);
  }
  return lhs;
}

// Not is right-recursive and guarded, so a long run of "Not Not Not ..." is stopped by kMaxNesting
// instead of growing the stack. Because Not sits below comparisons, "Not a = b" negates the whole
// comparison.
ExprPtr Parser::parseNot() {
  if (peekWord("Not")) {
    const uint32_t pos = peek().pos;
    advance();
    ExprPtr operand;
    {
      Nesting level(*this);
      operand = parseNot();
    }
    return node<UnaryExpr>(UnaryOp::Not, std::move(operand), pos);
  }
  return parseComparison();
}

// Comparisons chain to the left: "a < b < c" is (a < b) < c. t refers into the token span, which
// advance does not change, so t.pos after advance still gives the operator's position.
ExprPtr Parser::parseComparison() {
  ExprPtr lhs = parseGeographic();
  for (;;) {
    const Token& t = peek();
    BinaryOp op;
    if (t.kind == TokenKind::Symbol) {
      switch (t.sym) {
        case Sym::Eq:
          op = BinaryOp::Eq;
          break;
        case Sym::Ne:
          op = BinaryOp::Ne;
          break;
        case Sym::Lt:
          op = BinaryOp::Lt;
          break;
        case Sym::Gt:
          op = BinaryOp::Gt;
          break;
        case Sym::Le:
          op = BinaryOp::Le;
          break;
        case Sym::Ge:
          op = BinaryOp::Ge;
          break;
        default:
          return lhs;
      }
    } else if (peekWord("Like")) {
      op = BinaryOp::Like;
    } else {
      return lhs;
    }
    advance();
    lhs = node<BinaryExpr>(op, std::move(lhs), parseGeographic(), t.pos);
  }
}

// pos is taken before any operator word, so each geographic node points at its first keyword.
// Two-word operators need both words present; "Entirely" alone, or "Not" not followed by "In (",
// leaves the operand finished. "x Not In (Select ...)" is therefore handled here, while parseNot
// only sees a Not at the start of an operand.
ExprPtr Parser::parseGeographic() {
  ExprPtr lhs = parseAdditive();
  for (;;) {
    const uint32_t pos = peek().pos;
    GeoOp op;
    if (peekWord("Contains")) {
      advance();
      op = acceptWord("Entire") ? GeoOp::ContainsEntire : GeoOp::Contains;
    } else if (peekWord("Within")) {
      advance();
      op = GeoOp::Within;
    } else if (peekWord("Entirely") && peekWord("Within", 1)) {
      advance();
      advance();
      op = GeoOp::EntirelyWithin;
    } else if (peekWord("Intersects")) {
      advance();
      // "Any" counts as part of the operator only when an opening parenthesis follows it.
      // Otherwise Any is parsed as the right operand of a plain Intersects.
      if (peekWord("Any") && peekSym(Sym::LParen, 1)) {
        advance();
        lhs = node<IntersectsAnyExpr>(std::move(lhs), parseSubquery(), pos);
        continue;
      }
      op = GeoOp::Intersects;
    } else if (peekWord("In") && peekSym(Sym::LParen, 1)) {
      advance();
      lhs = node<InSubqueryExpr>(std::move(lhs), parseSubquery(), false, pos);
      continue;
    } else if (peekWord("Not") && peekWord("In", 1) && peekSym(Sym::LParen, 2)) {
      advance();
      advance();
      lhs = node<InSubqueryExpr>(std::move(lhs), parseSubquery(), true, pos);
      continue;
    } else {
      return lhs;
    }
    lhs = node<GeoExpr>(op, std::move(lhs), parseAdditive(), pos);
  }
}

// The opening parenthesis must be followed by Select. When the registry has no subquery parser,
// the Select token is reported as an unsupported statement. The nesting level covers the whole
// subquery and its closing parenthesis.
SubqueryPtr Parser::parseSubquery() {
  // The select parser and the query engine read their literals as they need: a tree with a
  // subquery serves its own text only.
  valueDependent_ = true;
  expectSym(Sym::LParen);
  if (!peekWord("Select")) fail("Select");
  if (!registry_.subqueryParser()) errors::unsupportedStatement(tokenText(peek()));
  Nesting level(*this);
  SubqueryPtr sub = registry_.subqueryParser()(*this);
  expectSym(Sym::RParen);
  return sub;
}

// & shares a level with + and -, so "a & b + c" parses as (a & b) + c.
ExprPtr Parser::parseAdditive() {
  ExprPtr lhs = parseIntDivision();
  for (;;) {
    BinaryOp op;
    if (peekSym(Sym::Plus))
      op = BinaryOp::Add;
    else if (peekSym(Sym::Minus))
      op = BinaryOp::Subtract;
    else if (peekSym(Sym::Amp))
      op = BinaryOp::Concat;
    else
      return lhs;
    const uint32_t pos = peek().pos;
    advance();
    lhs = node<BinaryExpr>(op, std::move(lhs), parseIntDivision(), pos);
  }
}

ExprPtr Parser::parseIntDivision() {
  ExprPtr lhs = parseMultiplicative();
  for (;;) {
    BinaryOp op;
    if (peekSym(Sym::Backslash))
      op = BinaryOp::IntDivide;
    else if (peekWord("Mod"))
      op = BinaryOp::Mod;
    else
      return lhs;
    const uint32_t pos = peek().pos;
    advance();
    lhs = node<BinaryExpr>(op, std::move(lhs), parseMultiplicative(), pos);
  }
}

ExprPtr Parser::parseMultiplicative() {
  ExprPtr lhs = parseUnary();
  for (;;) {
    BinaryOp op;
    if (peekSym(Sym::Star))
      op = BinaryOp::Multiply;
    else if (peekSym(Sym::Slash))
      op = BinaryOp::Divide;
    else
      return lhs;
    const uint32_t pos = peek().pos;
    advance();
    lhs = node<BinaryExpr>(op, std::move(lhs), parseUnary(), pos);
  }
}

// "-" before a number literal becomes a negative literal, so "-33" costs no evaluation. The
// fold depends on the literal's class only (an Integer other than &H80000000, whose negative
// is no Integer, a LargeInt or a Float), which the shape key holds: every text of a shape folds alike.
ExprPtr Parser::signedOperand(UnaryOp op, ExprPtr operand, uint32_t pos) {
  // Only negation of a literal is folded; a unary plus always keeps its UnaryExpr. The folded
  // literal keeps its slot and flips the negated flag. So "--5" folds twice: first to -5 marked
  // negated, then back to 5 unmarked.
  if (op == UnaryOp::Negate && operand->kind() == ExprKind::Literal) {
    const auto& literal = static_cast<const LiteralExpr&>(*operand);
    const Value& v = literal.value();
    if ((v.is(Type::Integer) && v.number() > -2147483648.0) || v.is(Type::Float) ||
        (v.is(Type::LargeInt) && v.largeInt() != std::numeric_limits<int64_t>::min()))
      return std::make_unique<LiteralExpr>(LiteralExpr::negate(v), pos, literal.slot(),
                                           !literal.negated());
  }
  // Reached for unary plus, for non-literal operands, and for the two literals whose negation is
  // out of range. Only this path goes through node()'s depth check.
  return node<UnaryExpr>(op, std::move(operand), pos);
}

// After a minus: 9223372036854775808, the one whole literal that is a LargeInt only when
// negated, as the least LargeInt; nullptr for any other operand.
ExprPtr Parser::leastLargeInt(uint32_t pos) {
  const Token& t = peek();
  // Without this step, "-9223372036854775808" would parse its magnitude alone, and literalOf would
  // raise an overflow for it.
  if (t.kind != TokenKind::Float || t.whole != Token::Whole::Least) return nullptr;
  advance();
  return std::make_unique<LiteralExpr>(Value(std::numeric_limits<int64_t>::min()), pos);
}

// The sign is checked before consuming it, because acceptSym moves the cursor. The sign binds
// looser than ^: "-2^2" becomes Negate(Power(2, 2)), which is not folded because its operand is
// not a literal.
ExprPtr Parser::parseUnary() {
  const uint32_t pos = peek().pos;
  const UnaryOp op = peekSym(Sym::Minus) ? UnaryOp::Negate : UnaryOp::Plus;
  if (!acceptSym(Sym::Minus) && !acceptSym(Sym::Plus)) return parsePower();
  if (op == UnaryOp::Negate)
    if (ExprPtr least = leastLargeInt(pos)) return least;
  ExprPtr operand;
  {
    Nesting level(*this);
    operand = parseUnary();
  }
  return signedOperand(op, std::move(operand), pos);
}

// ^ chains to the left: "2^3^2" is (2^3)^2.
ExprPtr Parser::parsePower() {
  ExprPtr lhs = parsePrimary();
  while (peekSym(Sym::Caret)) {
    const uint32_t pos = peek().pos;
    advance();
    lhs = node<BinaryExpr>(BinaryOp::Power, std::move(lhs), parseExponent(), pos);
  }
  return lhs;
}

// The right operand of "^" may carry its own sign: 2^-1.
ExprPtr Parser::parseExponent() {
  const uint32_t pos = peek().pos;
  const UnaryOp op = peekSym(Sym::Minus) ? UnaryOp::Negate : UnaryOp::Plus;
  if (!acceptSym(Sym::Minus) && !acceptSym(Sym::Plus)) return parsePrimary();
  if (op == UnaryOp::Negate)
    if (ExprPtr least = leastLargeInt(pos)) return least;
  ExprPtr operand;
  {
    Nesting level(*this);
    operand = parseExponent();
  }
  return signedOperand(op, std::move(operand), pos);
}

ExprPtr Parser::parsePrimary() {
  const Token& t = peek();
  switch (t.kind) {
    case TokenKind::Integer:
    case TokenKind::Float:
    case TokenKind::String: {
      // Slots exist only after shareLiterals has run. They are indexed by the literal's token
      // position, which is why the slot is read before advancing.
      const uint32_t slot = slots_.empty() ? LiteralExpr::kNoSlot : slots_[i_];
      advance();
      return std::make_unique<LiteralExpr>(literalOf(text_, t), t.pos, slot);
    }
    case TokenKind::Name:
      // A name directly followed by "(" is always taken as a function call, so an unregistered
      // function is reported instead of being read as a plain name.
      if (peekSym(Sym::LParen, 1)) return parseCall(tokenText(t));
      advance();
      return std::make_unique<NameExpr>(std::string(tokenText(t)), t.pos);
    case TokenKind::DottedName: {
      advance();
      const std::string_view s = tokenText(t);
      // t.dot is the offset of the dot within the token text; the parts before and after it become
      // the two names.
      return std::make_unique<DottedExpr>(std::string(s.substr(0, t.dot)),
                                          std::string(s.substr(t.dot + 1)), t.pos);
    }
    case TokenKind::Symbol:
      if (t.sym == Sym::LParen) {
        advance();
        Nesting level(*this);
        ExprPtr inner = parseExpression();
        expectSym(Sym::RParen);
        // Parentheses leave no node of their own: "(a)" returns the tree for a, and only the guard
        // marks the extra level.
        return inner;
      }
      break;
    default:
      break;
  }
  fail("expression");
}

// lookupName chooses the definition while the written spelling is kept for messages and the node,
// so the style clause can look up "Line" as Pen. An unknown function is reported by its written
// spelling.
ExprPtr Parser::parseCall(std::string_view lookupName) {
  const Token& nameTok = peek();
  const std::string_view written = tokenText(nameTok);
  const FunctionDef* fn = registry_.function(lookupName);
  if (!fn) errors::unsupportedFunction(written);
  advance();
  expectSym(Sym::LParen);
  std::vector<ExprPtr> args;
  if (!acceptSym(Sym::RParen)) {
    Nesting level(*this);
    // A star counts as an argument only when the function accepts one and the star stands alone:
    // "Count(*)" matches, but "Count(* 2)" is parsed as an expression and fails there.
    if (fn->acceptsStar && peekSym(Sym::Star) && peekSym(Sym::RParen, 1)) {
      args.push_back(std::make_unique<StarExpr>(peek().pos));
      advance();
    } else {
      for (;;) {
        args.push_back(parseExpression());
        if (!acceptSym(Sym::Comma)) break;
      }
    }
    expectSym(Sym::RParen);
  }
  // The argument count is checked after the call is fully parsed. With minArgs 2 and one argument,
  // argument 2 is reported; with maxArgs 3 and four arguments, argument 4 is reported.
  if (args.size() < fn->minArgs)
    errors::argumentOutOfRange(fn->name, static_cast<int>(args.size()) + 1);
  if (args.size() > fn->maxArgs) errors::argumentOutOfRange(fn->name, fn->maxArgs + 1);
  return node<CallExpr>(*fn, std::string(written), std::move(args), nameTok.pos);
}

ExprPtr Parser::parseStyleClause() {
  static constexpr std::string_view kStyles[] = {"Pen", "Brush", "Symbol", "Font"};
  // The "Line" keyword is parsed as a Pen call but keeps "Line" as its written name. A style word
  // without "(" is skipped first, so the error points at the token after it.
  if (peekWord("Line")) {
    if (!peekSym(Sym::LParen, 1)) {
      advance();
      fail("(");
    }
    return parseCall("Pen");
  }
  for (std::string_view style : kStyles) {
    if (peekWord(style)) {
      if (!peekSym(Sym::LParen, 1)) {
        advance();
        fail("(");
      }
      return parseCall(style);
    }
  }
  fail("style clause");
}

// Literal tokens are numbered from 0 in token order, the same order in which shapeOf collects
// literals. For "a > 5 And b = 'x'", 5 gets slot 0 and 'x' gets slot 1; every other token keeps
// kNoSlot.
void Parser::shareLiterals() {
  slots_.assign(tokens_.size(), LiteralExpr::kNoSlot);
  uint32_t next = 0;
  for (size_t k = 0; k < tokens_.size(); ++k)
    if (isLiteralToken(tokens_[k])) slots_[k] = next++;
}

// Reading a literal's value marks the tree as tied to this text's literals, as parseSubquery does.
const Value& Parser::literalValue(const LiteralExpr& e) noexcept {
  valueDependent_ = true;
  return e.value();
}

// ---------------------------------------------------------------------------------------------
// Statements.

StatementPtr Parser::parseStatement() {
  const Token& first = peek();
  if (first.kind != TokenKind::Name) fail("statement");
  // A name followed by "=" is an assignment and is never looked up among the statement keywords.
  if (peekSym(Sym::Eq, 1)) return parseAssignment(*this);

  // The longest run of keywords that names a registered statement.
  const size_t start = i_;
  // The walk follows the keyword tree as far as the words match and remembers the last node that
  // has a parser. The cursor is then rewound to just after that node's keywords, so the longest
  // registered prefix wins even if the walk went further.
  const KeywordNode* node = &registry_.statements();
  const StatementParser* found = nullptr;
  size_t foundEnd = start;
  while (peek().kind == TokenKind::Name) {
    const KeywordNode* next = node->child(tokenText(peek()));
    if (!next) break;
    node = next;
    advance();
    if (node->parser()) {
      found = node->parser();
      foundEnd = i_;
    }
  }
  if (found) {
    i_ = foundEnd;
    return (*found)(*this);
  }
  // Name the statement by the keywords read and the word after them.
  std::string keyword;
  // If the walk stopped on a name that did not match, that word is included in the message.
  // Otherwise it ends at the last word read. Since the first token is a Name, last is never before
  // start.
  const size_t last = peek().kind == TokenKind::Name ? i_ : i_ - 1;
  for (size_t k = start; k <= last; ++k) {
    if (!keyword.empty()) keyword += ' ';
    keyword += tokenText(tokens_[k]);
  }
  errors::unsupportedStatement(keyword);
}

// Only the first keyword is checked here, so a word that could start a registered statement counts
// as a boundary even if the full statement would not match.
bool Parser::atStatementBoundary() const noexcept {
  const Token& t = peek();
  if (t.kind == TokenKind::End) return true;
  if (t.kind != TokenKind::Name) return false;
  return peekSym(Sym::Eq, 1) || registry_.statements().child(tokenText(t)) != nullptr;
}

// Empty input is reported as a missing statement. On an error, the statements parsed so far stay
// in out.statements and the failing statement is dropped.
ParsedStatements parseStatements(std::string_view text, const Registry& registry) {
  std::vector<Token> tokens;
  tokens.reserve(32);
  tokenize(text, tokens);
  Parser p(text, tokens, registry);
  ParsedStatements out;
  try {
    if (p.atEnd()) p.fail("statement");
    while (!p.atEnd()) {
      StatementPtr s = p.parseStatement();
      // What follows a statement must begin the next one; otherwise the statement itself is
      // malformed and does not run.
      if (!p.atStatementBoundary()) p.fail(errors::kEndOfStatement);
      out.statements.push_back(std::move(s));
    }
  } catch (const platform::Error& e) {
    out.error = e;
  }
  return out;
}

namespace {

// The marker, followed by a class letter, stands in the shape key for every literal, so texts that
// differ only in their literals share a key.
constexpr char kLiteralMark = '\x01';

ExprPtr parseWhole(Parser& p) {
  ExprPtr e = p.parseExpression();
  // The whole token list must be consumed; anything left over is reported as expected end of
  // statement.
  if (!p.atEnd()) p.fail(errors::kEndOfStatement);
  return e;
}

}  // namespace

// Slots are not assigned here, so every literal in the tree has kNoSlot.
ExprPtr parseExpressionText(std::string_view text, const Registry& registry) {
  std::vector<Token> tokens;
  tokens.reserve(16);
  tokenize(text, tokens);
  Parser p(text, tokens, registry);
  return parseWhole(p);
}

SharedExpression parseSharedExpression(std::string_view text, std::span<const Token> tokens,
                                       const Registry& registry) {
  // The caller supplies the tokens, and they must match the text that the shape was built from,
  // since slots are numbered over these tokens.
  Parser p(text, tokens, registry);
  p.shareLiterals();
  SharedExpression out;
  out.expr = parseWhole(p);
  out.valueDependent = p.valueDependent();
  return out;
}

bool isLiteralToken(const Token& t) noexcept {
  return t.kind == TokenKind::Integer || t.kind == TokenKind::Float || t.kind == TokenKind::String;
}

Value literalOf(std::string_view text, const Token& t) {
  // Integer tokens are stored as 32-bit values from the token's number. A Large whole number
  // becomes a LargeInt; Overflow and Least raise overflow.
  if (t.kind == TokenKind::Integer) return Value(static_cast<int32_t>(t.number));
  if (t.kind == TokenKind::Float) {
    if (t.whole == Token::Whole::Large) return Value(t.large);
    // 9223372036854775808 without a minus before it, or a number past a double's range.
    if (t.whole == Token::Whole::Overflow || t.whole == Token::Whole::Least) errors::overflow();
    return Value(t.number);
  }
  return Value(stringValue(text, t));
}

bool shapeOf(std::string_view text, std::span<const Token> tokens, ExpressionShape& shape) {
  shape.key.clear();
  shape.literals.clear();
  for (const Token& t : tokens) {
    switch (t.kind) {
      case TokenKind::End:
        break;
      case TokenKind::Bad:
        return false;
      case TokenKind::Integer:
        shape.key += kLiteralMark;
        // The minimum Integer gets its own letter because its negation is not folded, so it parses
        // differently from other Integers.
        shape.key += t.number == -2147483648.0 ? 'm' : 'i';
        break;
      case TokenKind::Float:
        // A whole number past 64 bits is refused by the parse itself.
        // So is the least LargeInt's magnitude, which only its minus makes a number.
        if (t.whole == Token::Whole::Overflow || t.whole == Token::Whole::Least) return false;
        shape.key += kLiteralMark;
        shape.key += t.whole == Token::Whole::Large ? 'l' : 'f';
        break;
      case TokenKind::String:
        shape.key += kLiteralMark;
        shape.key += 's';
        break;
      default:
        // Other tokens keep their source text as written, so "x > 1" and "X > 1" give different
        // keys.
        shape.key += text.substr(t.pos, t.len);
        break;
    }
    // Every token, including End, is followed by a space, which keeps adjacent token texts from
    // running together into one key.
    shape.key += ' ';
    if (isLiteralToken(t)) shape.literals.push_back(literalOf(text, t));
  }
  // A text without literals gives false, so there is nothing to share.
  return !shape.literals.empty();
}

}  // namespace standins::mapinfo
