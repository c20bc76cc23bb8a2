// The session script: a text file of user actions, prints and expectations, one command a
// line (docs/scripting.md). Parsing checks every line's command and arguments before anything
// runs, so a mistyped line fails the script at once.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::apps {

// A script that does not parse: what() is "<file>:<line>: <why>".
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Command {
  int line = 0;  // from 1
  // The verb, with a sub-verb where it has one: "click", "print grid", "mapinfo resize".
  std::string verb;
  std::vector<std::string> args;
};

struct Script {
  std::string file;  // as named on the command line, for messages
  std::vector<Command> commands;

  // "<file>:<line>"
  std::string where(const Command& command) const;
};

// Splits a line into words: blanks separate them; a double-quoted word keeps its blanks and
// takes the escapes \" \\ \t. Raises ScriptError (without a place) for an unclosed quote.
std::vector<std::string> splitWords(std::string_view line);

// Parses a whole script; the first bad line raises ScriptError.
Script parseScript(std::string_view text, std::string file);

}  // namespace tessaly::apps
