// Checks of text that comes from outside before it goes into a MapBasic statement: a style
// clause or a label expression must be one and nothing more, and a typed cell value must read
// as a number or a date. One C-locale reading for every column of a kind, whatever the
// system's settings.
#pragma once

#include <optional>
#include <string_view>

namespace tessaly {

// The number a text holds as a whole: blanks around it, an optional sign, digits with an
// optional fraction (or a fraction alone), an optional exponent; "." is the only decimal
// point and there are no group separators. No value for anything else ("12abc", "1,5", "inf").
std::optional<double> readNumber(std::string_view text);

// True for a calendar date written as YYYYMMDD, YYYY-MM-DD, YYYY/MM/DD or MM/DD/YYYY (month
// and day may have one digit in the last three), blanks around it allowed.
bool readsAsDate(std::string_view text);

// True for one or more MapBasic style clauses and nothing else: Pen or Line (3 values),
// Brush (2 or 3), Symbol (3, 4 or 6), Font (4 or 5), each value a number or a string literal.
bool isStyleClause(std::string_view text);

// True for exactly one MapBasic expression: literals, names (also "table.column" and
// functions ending in "$"), calls, parentheses, the arithmetic, joining, comparison and
// logical operators. Anything after the expression (another clause, a comment) makes it
// false, as does an empty text.
bool isExpression(std::string_view text);

}  // namespace tessaly
