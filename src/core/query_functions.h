// Questions about MapInfo's windows and tables answered through MapBasic expressions sent to
// gMapInfo: does a window exist, is a table open and under which name, is it a layer of a
// map, does it carry metadata; and the current map's title and kind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly {

// True when a MapInfo window with this id exists; False for 0 without asking MapInfo. A
// failing Eval ends the search with False, silently.
bool windowexists(int32_t windowID);
// windowexists for a window the program itself opened and must close: a failed look is taken
// once more, and a window that could not be looked at either time counts as open, so that a
// failing question never makes the program forget a window it left in MapInfo.
bool ownwindowexists(int32_t windowID);

// True when an open table's name equals `name`, or (with a path given) its file path equals
// `path`, both without regard to case; on a match by path `name` receives the table's name as
// MapInfo spells it. False at once for an empty name. Failures end the search silently.
bool findtable(std::string& name, std::string& path);

// findtable by name for a table the program itself opened and must close: a failed look is
// taken once more, and a table that could not be looked for either time counts as open, so that
// a failing question never leaves the program's table holding its name.
bool owntableopen(const std::string& name);

// The name of an open table whose file is the file `path` names, paths compared as the file
// system tells files apart (platform::os::fileIdentity); "" when none is, and for an empty
// path. Failures end the search silently.
std::string tableOfFile(const std::string& path);

// The files of the open tables 1 to n, as platform::os::fileIdentity gives them ("" for a
// table without a file), to test many paths against; failures end the list silently.
std::vector<std::string> openTableFiles(int32_t n);

// findtable by name alone: true when a table of this name is open.
bool tableOpen(std::string name);

// The number MapInfo gives now to the open table `name` (without regard to case) whose file is
// the file `file` names (platform::os::fileIdentity; any file when `file` is empty); 0 when no
// such table is open. A table's number moves whenever a table before it closes; its name and
// file say which table it is. Failures answer 0 silently.
int32_t openTableNumber(const std::string& name, const std::string& file);
// The line that tells the user the table `name` of the file `file` is no longer open in
// MapInfo: "Table NAME is no longer open in MapInfo", or, while a table of that name is open
// from another file, "Table NAME open in MapInfo is now another table's file".
std::string tableGoneText(const std::string& name, const std::string& file);

// True when one of open tables 1 to n is named `name`, without regard to case; False for an
// empty name. Failures end the search silently.
bool istableopen(std::string& name, int16_t& n);

// True when some map window has `table` as one of its layers (the cosmetic layer included);
// the names compare with case. Failures end the search silently.
bool istablemapped(const std::string& table);
// The names of the map windows that have `table` as a layer, in MapInfo's window order (the
// names compare with case, as istablemapped's); failures end the list silently.
std::vector<std::string> mapsOfTable(const std::string& table);
// The maps of a question, each name in double quotes: "the map \"A\"", "the maps \"A\" and
// \"B\"", "the maps \"A\", \"B\" and \"C\""; "" for none.
std::string mapsNamed(const std::vector<std::string>& maps);

// True when table number `tableid` is `table`, a base table, with at least one metadata key.
// The MapBasic variables vq_i_traversal, vq_s_keyname and vq_s_keyvalue must exist. Failures
// answer False silently (a traversal already started stays open).
bool hasmetadata(const std::string& table, int16_t tableid);

// The current map's title: beside MapInfo the title of the user's window, also while a working
// copy takes the edits ("" with the failure logged when MapInfo does not tell it); the map's
// title caption for a MapX host, whose failures reach the caller.
std::string getwindowtitle();

// True when the window is a map window; always False for a MapX host. Failures reach the
// caller.
bool isMapper(int32_t windowID);

}  // namespace tessaly
