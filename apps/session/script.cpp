// Parsing session scripts: words, verbs and their arguments.
#include "session/script.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "platform/text.h"

namespace tessaly::apps {
namespace {

// Only Number is checked when parsing, by isNumber; Text takes any word.
enum class Arg { Text, Number };

// A command's arguments: the required ones in order, then up to `optional` more that are never
// checked.
struct Form {
  std::string_view verb;
  std::vector<Arg> required;
  size_t optional = 0;  // optional text arguments after the required ones
};

// Every command; a verb with a sub-verb is written with its blank.
const Form kForms[] = {
    {"start", {}},
    {"click", {Arg::Text, Arg::Text}, 1},
    {"double-click", {Arg::Text, Arg::Text}, 1},
    {"click header", {Arg::Text}},
    {"double-click header", {Arg::Text}},
    {"drag layer", {Arg::Text, Arg::Text, Arg::Text}},
    {"right-click", {Arg::Text, Arg::Text}, 1},
    {"tree click", {Arg::Text}, 1},
    {"tree double-click", {Arg::Text}},
    {"tree right-click", {Arg::Text}, 1},
    {"drag", {Arg::Text, Arg::Text, Arg::Number, Arg::Number}},
    {"press", {Arg::Text}},
    {"pick", {Arg::Text}},
    {"dismiss", {}},
    {"activate", {}},
    {"type", {Arg::Text}},
    {"key", {Arg::Text}},
    {"answer", {Arg::Text}, 1},
    {"wait", {Arg::Number}},
    {"screenshot", {}, 1},
    {"mapinfo resize", {Arg::Number, Arg::Number, Arg::Number, Arg::Number}},
    {"mapinfo minimise", {}},
    {"mapinfo maximise", {}},
    {"mapinfo restore", {}},
    {"mapinfo activate", {Arg::Number}},
    {"mapinfo select", {Arg::Text, Arg::Number}, 99},
    {"mapinfo do", {Arg::Text}},
    {"mapinfo quit", {}},
    {"elsewhere", {Arg::Text, Arg::Text}},
    {"scroll", {Arg::Number}},
    {"host refuse", {Arg::Text, Arg::Text}},
    {"host accept", {}},
    {"print grid", {}},
    {"print windows", {}},
    {"print tree", {}, 1},
    {"print selection", {}},
    {"print row", {Arg::Text}},
    {"print cell", {Arg::Text, Arg::Text}},
    {"print transcript", {}, 1},
    {"print layer", {Arg::Text}, 1},
    {"map click", {Arg::Number, Arg::Number}},
    {"map drag", {Arg::Number, Arg::Number, Arg::Number, Arg::Number}},
    {"print map", {}},
    {"print control", {Arg::Text}},
    {"print text", {Arg::Text}},
    {"print menu", {Arg::Text}},
    {"print window", {Arg::Text}},
    {"print view", {Arg::Text}, 1},
    {"print answer", {}},
    {"print messages", {}},
    {"print log", {}},
    {"print eval", {Arg::Text}},
    {"print launches", {}},
    {"expect", {Arg::Text}},
    {"expect end", {Arg::Text}},
};

// The whole word must read as a 64-bit integer: "-3" passes; "+5", "3x", "" and a value past the
// int64_t range fail.
bool isNumber(std::string_view word) {
  int64_t value = 0;
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, value);
  return ec == std::errc() && ptr == end;
}

// Worked cases: "click" (2 required, 1 optional) gives "\"click\" takes 2 or 3 arguments", "wait"
// gives "takes 1 argument", "screenshot" gives "takes 0 or 1 argument".
std::string describe(const Form& form) {
  std::string text = "\"" + std::string(form.verb) + "\" takes ";
  const size_t least = form.required.size();
  if (least == 0 && form.optional == 0) return text + "no arguments";
  text += std::to_string(least);
  if (form.optional) text += " or " + std::to_string(least + form.optional);
  return text + (least + form.optional == 1 ? " argument" : " arguments");
}

}  // namespace

std::string Script::where(const Command& command) const {
  return file + ":" + std::to_string(command.line);
}

// An unquoted word runs to the next blank or tab, quotes inside it kept as they are; a closing
// quote ends its word at once, so "ab"cd gives two words, and "" gives an empty one.
std::vector<std::string> splitWords(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    std::string word;
    if (line[i] != '"') {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
      words.push_back(std::move(word));
      continue;
    }
    ++i;
    bool closed = false;
    while (i < line.size()) {
      const char c = line[i++];
      if (c == '"') {
        closed = true;
        break;
      }
      if (c == '\\' && i < line.size()) {
        const char e = line[i++];
        // Any escaped character other than t stands for itself: \n gives n.
        word += e == 't' ? '\t' : e;
        continue;
      }
      word += c;
    }
    // A backslash as the line's last character is kept as text and the quote stays open.
    if (!closed) throw ScriptError("a quoted word is not closed");
    words.push_back(std::move(word));
  }
  return words;
}

// The `<=` reads a last line that has no newline; after a final newline it reads one empty line,
// which is skipped.
Script parseScript(std::string_view text, std::string file) {
  Script script{std::move(file), {}};
  int number = 0;
  size_t from = 0;
  while (from <= text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(from, end - from);
    from = end + 1;
    // Blank and # lines are counted too, so the numbers match the file's lines.
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view trimmed = platform::trim(line);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    // The place prefix every error from this line carries, such as "run.txt:7: ".
    const std::string at = script.file + ":" + std::to_string(number) + ": ";

    std::vector<std::string> words;
    try {
      words = splitWords(trimmed);
    } catch (const ScriptError& e) {
      throw ScriptError(at + e.what());
    }
    Command command{number, words.front(), {}};
    size_t first = 1;
    // The second word joins the verb only after these five words; a lone "print" stays "print" and
    // fails as unknown.
    if ((command.verb == "mapinfo" || command.verb == "print" || command.verb == "tree" ||
         command.verb == "map" || command.verb == "host") &&
        words.size() > 1) {
      command.verb += " " + words[1];
      first = 2;
    }
    // A layer's row dragged by its order cell: "drag Cities to States".
    if (command.verb == "drag" && words.size() == 4 && words[2] == "to") command.verb = "drag layer";
    // A line's end expected: "expect end TEXT".
    if (command.verb == "expect" && words.size() >= 3 && words[1] == "end") {
      // Only with a third word: "expect end" alone stays "expect" with the argument "end".
      command.verb = "expect end";
      first = 2;
    }
    // A header cell is clicked by its column alone: "click header visible".
    if ((command.verb == "click" || command.verb == "double-click") && words.size() == 3 &&
        words[1] == "header") {
      // Only a three-word line: "click header visible Shift" keeps "click" with three arguments.
      command.verb += " header";
      first = 2;
    }
    // The verb must match a table entry exactly, case included.
    const Form* form = std::find_if(std::begin(kForms), std::end(kForms),
                                    [&](const Form& f) { return f.verb == command.verb; });
    if (form == std::end(kForms))
      throw ScriptError(at + "unknown command \"" + command.verb + "\"");
    command.args.assign(words.begin() + static_cast<ptrdiff_t>(first), words.end());
    const size_t count = command.args.size();
    // For "mapinfo select" (2 required, 99 optional) anything from 2 to 101 arguments passes.
    if (count < form->required.size() || count > form->required.size() + form->optional)
      throw ScriptError(at + describe(*form) + ", not " + std::to_string(count));
    // Only the required positions are checked for numbers; optional arguments stay text.
    for (size_t k = 0; k < form->required.size(); ++k)
      if (form->required[k] == Arg::Number && !isNumber(command.args[k]))
        throw ScriptError(at + "\"" + command.verb + "\" needs a whole number, not \"" +
                          command.args[k] + "\"");
    script.commands.push_back(std::move(command));
  }
  return script;
}

}  // namespace tessaly::apps
