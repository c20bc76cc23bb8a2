// The checks of outside text: numbers, dates, style clauses and label expressions.
#include "model/mb_syntax.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>
#include <vector>

#include "platform/text.h"

namespace tessaly {
namespace {

// A plain ASCII range test, so bytes of other scripts never count as digits.
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
// Only space and tab count here; tokenize adds carriage return and line feed itself when it skips
// white space between tokens.
bool isBlank(char c) {
  return c == ' ' || c == '\t';
}
// A tilde may start a name, so table names beginning with "~" read as one Name. The unsigned char
// casts keep std::isalpha defined for bytes above 0x7F, which the range test accepts separately.
bool isNameStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '~' ||
         static_cast<unsigned char>(c) >= 0x80;  // letters of other scripts, as UTF-8 bytes
}
bool isNameChar(char c) {
  return isNameStart(c) || isDigit(c);
}

// The length of the unsigned number at the start of s (digits with an optional fraction, or a
// fraction alone, then an optional exponent), 0 when none starts there.
size_t numberLength(std::string_view s) {
  // For example, "12.5e-3x" gives 7 and ".5" gives 2.
  size_t i = 0;
  size_t digits = 0;
  while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  }
  // digits counts both sides of the point, so ".5" counts 1 and passes, while a lone "." counts 0
  // and is no number.
  if (digits == 0) return 0;
  // The exponent is taken only when a digit follows the e and its optional sign. For "1e" or
  // "2e+", i stays before the e and the length is 1, which leaves the rest to the caller.
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && isDigit(s[j])) {
      while (j < s.size() && isDigit(s[j])) ++j;
      i = j;
    }
  }
  return i;
}

// ---------------------------------------------------------------------------------------
// Tokens of MapBasic text, as far as the checks need them.

enum class Tok { Number, String, Name, Op, LParen, RParen, Comma, End, Bad };

// Number and String tokens keep their source text: a String keeps its quotes and any doubled
// quotes inside.
struct Token {
  Tok kind = Tok::End;
  std::string text;
};

// The result always ends with an End token, or is exactly one Bad token when the text cannot be
// split. Callers test the front for Bad.
std::vector<Token> tokenize(std::string_view s) {
  std::vector<Token> out;
  size_t i = 0;
  while (true) {
    while (i < s.size() && (isBlank(s[i]) || s[i] == '\r' || s[i] == '\n')) ++i;
    if (i >= s.size()) break;
    const char c = s[i];
    // Numbers are tried before names, so "1e5" is one Number, while "e5" is a Name because a
    // letter cannot start a number.
    if (const size_t n = numberLength(s.substr(i)); n > 0) {
      out.push_back({Tok::Number, std::string(s.substr(i, n))});
      i += n;
    } else if (c == '"') {
      size_t j = i + 1;
      bool closed = false;
      while (j < s.size()) {
        // A string literal may not run over a line end, and an unclosed one makes the whole text
        // Bad.
        if (s[j] == '\r' || s[j] == '\n') break;
        if (s[j] == '"') {
          // Two quotes in a row stand for one quote and stay inside the literal, as in "a""b".
          if (j + 1 < s.size() && s[j + 1] == '"') {
            j += 2;
            continue;
          }
          closed = true;
          ++j;
          break;
        }
        ++j;
      }
      if (!closed) return {{Tok::Bad, {}}};
      out.push_back({Tok::String, std::string(s.substr(i, j - i))});
      i = j;
    } else if (isNameStart(c)) {
      size_t j = i + 1;
      while (j < s.size() && isNameChar(s[j])) ++j;
      // One trailing "$" belongs to the name, so a function name such as Str$ is one token.
      if (j < s.size() && s[j] == '$') ++j;
      // A dotted name: table.column, without blanks around the dot.
      while (j + 1 < s.size() && s[j] == '.' && isNameStart(s[j + 1])) {
        j += 2;
        while (j < s.size() && isNameChar(s[j])) ++j;
      }
      out.push_back({Tok::Name, std::string(s.substr(i, j - i))});
      i = j;
    } else if (c == '(') {
      out.push_back({Tok::LParen, "("}), ++i;
    } else if (c == ')') {
      out.push_back({Tok::RParen, ")"}), ++i;
    } else if (c == ',') {
      out.push_back({Tok::Comma, ","}), ++i;
    } else if (c == '<' || c == '>') {
      size_t n = 1;
      // "<=", ">=" and "<>" are single tokens. Any other pair, such as "=<", splits into two Op
      // tokens, which the expression check then rejects as two operators in a row.
      if (i + 1 < s.size() && (s[i + 1] == '=' || (c == '<' && s[i + 1] == '>'))) n = 2;
      out.push_back({Tok::Op, std::string(s.substr(i, n))});
      i += n;
    } else if (std::string_view("+-*/\\^&=").find(c) != std::string_view::npos) {
      out.push_back({Tok::Op, std::string(1, c)}), ++i;
    } else {
      return {{Tok::Bad, {}}};  // a comment, a stray quote or any other character
    }
  }
  out.push_back({Tok::End, {}});
  return out;
}

bool isWord(const Token& t, std::string_view word) {
  return t.kind == Tok::Name && platform::iequals(t.text, word);
}

// ---------------------------------------------------------------------------------------
// Expressions: expr := operand (binop operand)*; operand := {Not | - | +}* primary;
// primary := number | string | name [ "(" [expr {"," expr}] ")" ] | "(" expr ")".

class ExpressionCheck {
 public:
  // The tokens must come from tokenize: never empty, and either ending in End or a single Bad.
  explicit ExpressionCheck(std::vector<Token> tokens) : t_(std::move(tokens)) {}

  bool whole() {
    if (t_.empty() || t_.front().kind == Tok::Bad) return false;
    // The whole text must be one expression; stopping before End, as after "a" in "a b", gives
    // false.
    return expression() && peek().kind == Tok::End;
  }

 private:
  // Caps the nesting of expressions in parentheses and call arguments, so deeply nested input
  // fails instead of recursing without bound; 201 nested "(" already fail.
  static constexpr int kMaxDepth = 200;

  const Token& peek() const { return t_[pos_]; }
  // next never moves past End, so peek always reads inside t_.
  void next() {
    if (t_[pos_].kind != Tok::End) ++pos_;
  }
  static bool isBinaryWord(const Token& t) {
    return isWord(t, "And") || isWord(t, "Or") || isWord(t, "Mod") || isWord(t, "Like");
  }

  bool expression() {
    // Each nested expression counts one level until it returns.
    if (++depth_ > kMaxDepth) return false;
    if (!operand()) return false;
    // Every Op token counts as binary here, including "-" and "+". So "a - -b" reads as a minus
    // followed by a unary minus in operand.
    while (peek().kind == Tok::Op || isBinaryWord(peek())) {
      next();
      if (!operand()) return false;
    }
    --depth_;
    return true;
  }

  bool operand() {
    // Accepts any run of Not, - and + prefixes, as in "Not -x".
    while (isWord(peek(), "Not") ||
           (peek().kind == Tok::Op && (peek().text == "-" || peek().text == "+")))
      next();
    return primary();
  }

  bool primary() {
    const Token& t = peek();
    switch (t.kind) {
      case Tok::Number:
      case Tok::String:
        next();
        return true;
      case Tok::LParen:
        next();
        if (!expression() || peek().kind != Tok::RParen) return false;
        next();
        return true;
      case Tok::Name:
        // A keyword operator cannot stand as an operand, so "a And" or "Or b" fails here.
        if (isBinaryWord(t) || isWord(t, "Not")) return false;
        next();
        // A name followed by "(" is a call. "f (x)" with a blank is a call too, since blanks make
        // no token.
        if (peek().kind == Tok::LParen) return arguments();
        return true;
      default:
        return false;
    }
  }

  bool arguments() {
    next();  // "("
    // An empty argument list is allowed, as in "f()".
    if (peek().kind == Tok::RParen) {
      next();
      return true;
    }
    while (true) {
      if (!expression()) return false;
      if (peek().kind == Tok::Comma) {
        next();
        continue;
      }
      // After an argument only "," or ")" may follow. A trailing comma, as in "f(a,)", fails when
      // expression meets the ")".
      if (peek().kind != Tok::RParen) return false;
      next();
      return true;
    }
  }

  std::vector<Token> t_;
  size_t pos_ = 0;
  int depth_ = 0;
};

// How many values each style keyword takes.
bool styleValueCount(const Token& keyword, size_t n) {
  // n counts the comma-separated values inside one pair of parentheses; "Brush (2, 0)" has 2.
  if (isWord(keyword, "Pen") || isWord(keyword, "Line")) return n == 3;
  if (isWord(keyword, "Brush")) return n == 2 || n == 3;
  if (isWord(keyword, "Symbol")) return n == 3 || n == 4 || n == 6;
  if (isWord(keyword, "Font")) return n == 4 || n == 5;
  return false;
}

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Gregorian leap rule: 1900 is divisible by 100 but not by 400, so its February has 28 days,
  // while 2000 has 29.
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  // month must be 1 to 12 to index kDays; validDate tests the month before it calls this.
  return kDays[month - 1];
}

bool validDate(int year, int month, int day) {
  // The && order checks that month is in range before daysInMonth indexes its table.
  return year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

// Reads 1 to maxDigits digits at s[i]; false when there are none.
bool readDigits(std::string_view s, size_t& i, size_t minDigits, size_t maxDigits, int& out) {
  size_t n = 0;
  out = 0;
  while (i < s.size() && isDigit(s[i]) && n < maxDigits) out = out * 10 + (s[i++] - '0'), ++n;
  return n >= minDigits;
}

}  // namespace

std::optional<double> readNumber(std::string_view text) {
  // from_chars does not accept a leading '+', so the sign is removed here and applied at the end.
  std::string_view s = platform::trim(text);
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  const size_t n = numberLength(s);
  // The numberLength test rejects forms that from_chars would also read, such as "inf" and "nan",
  // and anything left after the number.
  if (n == 0 || n != s.size()) return std::nullopt;
  double value = 0;
  const auto result = std::from_chars(s.data(), s.data() + s.size(), value);
  // An out-of-range value such as "1e999" makes from_chars report an error, so the text gives no
  // value.
  if (result.ec != std::errc() || result.ptr != s.data() + s.size()) return std::nullopt;
  return negative ? -value : value;
}

bool readsAsDate(std::string_view text) {
  const std::string_view s = platform::trim(text);
  int year = 0, month = 0, day = 0;
  size_t i = 0;
  // Eight digits alone are read as YYYYMMDD; a month of 13 then fails validDate.
  if (s.size() == 8 && std::all_of(s.begin(), s.end(), isDigit)) {
    readDigits(s, i, 4, 4, year);
    readDigits(s, i, 2, 2, month);
    readDigits(s, i, 2, 2, day);
    return validDate(year, month, day);
  }
  if (s.size() >= 4 && isDigit(s[0]) && isDigit(s[1]) && isDigit(s[2]) && isDigit(s[3]) &&
      s.size() > 4 && (s[4] == '-' || s[4] == '/')) {
    // The second separator must match the first, so mixing "-" and "/" fails.
    const char sep = s[4];
    i = 0;
    readDigits(s, i, 4, 4, year);
    // Steps over the separator already checked at s[4].
    ++i;
    if (!readDigits(s, i, 1, 2, month) || i >= s.size() || s[i] != sep) return false;
    ++i;
    if (!readDigits(s, i, 1, 2, day) || i != s.size()) return false;
    return validDate(year, month, day);
  }
  // Any other text must be MM/DD/YYYY, with a four-digit year that ends the text.
  i = 0;
  if (!readDigits(s, i, 1, 2, month) || i >= s.size() || s[i] != '/') return false;
  ++i;
  if (!readDigits(s, i, 1, 2, day) || i >= s.size() || s[i] != '/') return false;
  ++i;
  if (!readDigits(s, i, 4, 4, year) || i != s.size()) return false;
  return validDate(year, month, day);
}

bool isStyleClause(std::string_view text) {
  const std::vector<Token> t = tokenize(text);
  // tokenize gives End first for empty or blank text, which is no clause.
  if (t.front().kind == Tok::Bad || t.front().kind == Tok::End) return false;
  size_t i = 0;
  // The token at i, the end token past the last.
  auto at = [&t](size_t k) -> const Token& { return t[k < t.size() ? k : t.size() - 1]; };
  while (at(i).kind != Tok::End) {
    const Token& keyword = at(i++);
    // Each clause is a keyword and then "(", as in "Pen (1, 2, 0)". The keyword itself is checked
    // only after its values are counted.
    if (at(i++).kind != Tok::LParen) return false;
    size_t values = 0;
    while (true) {
      // One sign is allowed before each value.
      if (at(i).kind == Tok::Op && (at(i).text == "-" || at(i).text == "+")) ++i;
      if (at(i).kind != Tok::Number && at(i).kind != Tok::String) return false;
      ++values, ++i;
      if (at(i).kind == Tok::Comma) {
        ++i;
        continue;
      }
      if (at(i).kind != Tok::RParen) return false;
      ++i;
      break;
    }
    // An unknown keyword also fails here, since styleValueCount is false for every other word.
    if (!styleValueCount(keyword, values)) return false;
  }
  return true;
}

bool isExpression(std::string_view text) {
  // Empty text fails because tokenize yields End alone and primary finds no operand.
  return ExpressionCheck(tokenize(text)).whole();
}

}  // namespace tessaly
