// The program's MapBasic working variables (tobj, tstr, tsym, the metadata traversal's) and
// working tables made and removed whatever an earlier session left behind: a session that ended
// early can leave them, and MapInfo keeps them until it closes.
#pragma once

#include <initializer_list>
#include <string_view>

namespace tessaly {

// Runs the Dim `statement` of the variables `names`. When MapInfo refuses it because one is
// already defined, each name is undimmed on its own (one not defined passed over) and the Dim
// runs again. Any other failure, or a second refusal, reaches the caller.
void dimWorking(std::string_view statement, std::initializer_list<std::string_view> names);

// Runs the UnDim `statement` of the variables `names`. When it fails, each name is undimmed on
// its own, one not defined passed over; the first other failure then reaches the caller.
void undimWorking(std::string_view statement, std::initializer_list<std::string_view> names);

// Undims one variable; a variable that is not defined is passed over, any other failure reaches
// the caller.
void undimIfDefined(std::string_view name);

// Closes one table; a table that is not open is passed over, any other failure reaches the
// caller.
void closeIfOpen(std::string_view table);

}  // namespace tessaly
