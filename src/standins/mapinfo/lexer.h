// The MapBasic lexer: splits a Do or Eval text into tokens by MapInfo's lexical rules (any
// case; blanks optional where tokens delimit themselves; "" inside strings; "'" comments;
// CR and LF are blanks).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace standins::mapinfo {

enum class TokenKind : uint8_t {
  End,         // end of the text (or the start of a comment)
  Name,        // Str$, ~vqtemp, Layer
  DottedName,  // ~vqtemp.obj: table, ".", column, no blanks
  Integer,     // 12, &HFF0000
  Float,       // 1.5, .5, 1E+07, and integers too long for 32 bits (see Token::whole)
  String,      // "abc ""q"" def"
  Symbol,      // ( ) , = <> < > <= >= + - * / \ ^ & :
  Bad          // a character that starts no token, or an unterminated string
};

enum class Sym : uint8_t {
  None,
  LParen,
  RParen,
  Comma,
  Eq,
  Ne,
  Lt,
  Gt,
  Le,
  Ge,
  Plus,
  Minus,
  Star,
  Slash,
  Backslash,
  Caret,
  Amp,
  Colon  // the range separator of Shade ... Ranges
};

struct Token {
  TokenKind kind = TokenKind::End;
  Sym sym = Sym::None;
  bool quotePairs = false;    // String: holds "" that stands for one quote
  bool unterminated = false;  // Bad: a string without its closing quote
  uint32_t pos = 0;           // offset in the text
  uint32_t len = 0;           // length as written
  uint32_t dot = 0;           // DottedName: offset of "." from pos
  double number = 0;          // Integer (exact) and Float
  // Float written as digits alone, too long for 32 bits: a LargeInt, its value exact in
  // `large` when it fits 64 bits; Least: 9223372036854775808, a LargeInt only after a minus
  // (the least one); else an overflow. A Float past a double's range is an overflow too.
  enum class Whole : uint8_t { No, Large, Least, Overflow };
  Whole whole = Whole::No;
  int64_t large = 0;
};

// Appends the tokens of text to out, ending with one End token. Never throws: a Bad token is
// reported by the parser where it meets it, so the statements before it still run.
void tokenize(std::string_view text, std::vector<Token>& out);

// True when the whole text is one name as a statement writes it bare (a letter, "_" or "~",
// then letters, digits and "_"): the names a table may take.
bool isTableName(std::string_view text) noexcept;

// The text of a String token without its quotes, "" read as one quote.
std::string stringValue(std::string_view text, const Token& t);

// How a token is shown in "Found [...]": as written, or "end of statement".
std::string_view shownToken(std::string_view text, const Token& t);

}  // namespace standins::mapinfo
