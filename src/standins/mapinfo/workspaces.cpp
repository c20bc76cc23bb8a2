// Workspaces, stand-in programs and Run Command.
#include "standins/mapinfo/workspaces.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/automation/error.h"
#include "platform/charsets.h"
#include "platform/os/files.h"
#include "platform/text.h"
#include "standins/mapinfo/errors.h"
#include "standins/mapinfo/lexer.h"
#include "standins/mapinfo/session.h"
#include "standins/mapinfo/windows_internal.h"

namespace standins::mapinfo {

namespace {

namespace fs = std::filesystem;

// The statements a workspace may hold, by their leading words.
constexpr std::string_view kWorkspaceStatements[] = {"Open Table",
                                                     "Map From",
                                                     "Browse",
                                                     "Layout",
                                                     "Create Frame",
                                                     "Create Text",
                                                     "Create Rect",
                                                     "Create RoundRect",
                                                     "Create Ellipse",
                                                     "Create Arc",
                                                     "Create Line",
                                                     "Create Pline",
                                                     "Create Point",
                                                     "Create Region",
                                                     "Set Map",
                                                     "Set Window",
                                                     "Set CoordSys",
                                                     "Set Distance Units",
                                                     "Set Area Units",
                                                     "Set Paper Units",
                                                     "Shade",
                                                     "Dim",
                                                     "Set Next Document"};

// The first words of a statement (its tokens) joined by one blank, at most count.
std::string leadingWords(std::string_view text, const std::vector<Token>& tokens, size_t count) {
  // Stops at the first token that is not a name, so "Set Map Center (0,0)" gives "Set Map Center"
  // for any count of three or more.
  std::string out;
  for (size_t k = 0; k < tokens.size() && k < count && tokens[k].kind == TokenKind::Name; ++k) {
    if (!out.empty()) out += ' ';
    out += text.substr(tokens[k].pos, tokens[k].len);
  }
  return out;
}

// Tokenizes the text itself; runWorkspace uses it to name a rejected statement.
std::string leadingWords(std::string_view text, size_t count) {
  std::vector<Token> tokens;
  tokenize(text, tokens);
  return leadingWords(text, tokens, count);
}

bool inWorkspaceLanguage(std::string_view text) {
  // The statement's first one, two and three words, read once for every allowed statement.
  constexpr size_t kMostWords = 3;
  std::vector<Token> tokens;
  tokenize(text, tokens);
  std::string leading[kMostWords + 1];
  for (size_t words = 1; words <= kMostWords; ++words)
    leading[words] = leadingWords(text, tokens, words);
  // An allowed entry's word count comes from its blanks, capped at three, and is compared
  // case-insensitively with that many leading words: "Set Distance Units" against "set distance
  // units "km"" matches, while "Set" alone matches nothing.
  for (std::string_view allowed : kWorkspaceStatements) {
    const size_t words = static_cast<size_t>(std::count(allowed.begin(), allowed.end(), ' ')) + 1;
    if (platform::iequals(leading[std::min(words, kMostWords)], allowed)) return true;
  }
  return false;
}

// The line without a "'" comment outside strings.
std::string_view withoutComment(std::string_view line) {
  // The quote flag flips at each double quote, so a doubled "" inside a string leaves it quoted
  // and an apostrophe there is kept.
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == '\'' && !quoted) return line.substr(0, i);
  }
  return line;
}

// A file name as Run Application takes it: "\" or "/" between folders, relative to MapInfo's
// current folder, components looked up without regard to case when the exact path is missing.
fs::path resolveApplication(const Session& s, std::string text) {
  // Backslashes become slashes, a relative path is taken under the current folder, and "." or ".."
  // parts are folded before the lookup.
  std::replace(text.begin(), text.end(), '\\', '/');
  fs::path p(text);
  if (p.is_relative()) p = s.currentFolder() / p;
  p = p.lexically_normal();
  std::error_code ec;
  if (fs::exists(p, ec)) return p;
  // Otherwise the path is rebuilt part by part; a missing part is replaced by the first entry of
  // its parent folder that sameName accepts, and with no match the given spelling stays, so the
  // result may not exist and callers check it.
  fs::path found = p.root_path();
  for (const fs::path& part : p.relative_path()) {
    fs::path next = found / part;
    if (!fs::exists(next, ec))
      for (fs::directory_iterator it(found, ec), end; !ec && it != end; it.increment(ec))
        if (platform::os::sameName(it->path().filename().string(), part.string())) {
          next = it->path();
          break;
        }
    found = std::move(next);
  }
  return found;
}

// A workspace's lines in the session's text (UTF-8), read in the charset its "!Charset" line
// declares, or without one in the system charset, as the program's workspace view reads them.
void toSessionText(std::vector<std::string>& lines) {
  const platform::TextCharset charset(platform::workspaceCharset(lines));
  for (std::string& line : lines) line = charset.decode(line);
}

std::vector<std::string> readLines(const fs::path& path) {
  // Binary mode keeps the bytes for the charset decoding; a trailing \r is dropped so CRLF and LF
  // files give the same lines.
  std::ifstream in(path, std::ios::binary);
  if (!in) errors::cannotOpen(path.string());
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

// MapInfo's current folder for the time of a run.
class FolderForRun {
 public:
  // Sets the folder on construction and restores the saved one in the destructor, also when a
  // statement throws; copying is deleted so the restore happens once.
  FolderForRun(Session& s, const fs::path& folder) : session_(s), saved_(s.currentFolder()) {
    session_.setCurrentFolder(folder);
  }
  ~FolderForRun() { session_.setCurrentFolder(saved_); }
  FolderForRun(const FolderForRun&) = delete;
  FolderForRun& operator=(const FolderForRun&) = delete;

 private:
  Session& session_;
  fs::path saved_;
};

// A text stand-in program that stays resident: its messages are only recorded.
class ResidentText final : public ResidentProgram {
 public:
  void message(std::string_view) override {}
};

constexpr std::string_view kStandInHeader = "!stand-in mbx";

void runTextProgram(Session& s, const fs::path& path, const std::vector<std::string>& lines) {
  const Origin origin = Origin::standInProgram(path.string());
  bool resident = false;
  for (size_t k = 1; k < lines.size(); ++k) {
    const std::string_view line = platform::trim(lines[k]);
    if (line.empty()) continue;
    if (line.front() == '!') {
      resident = resident || platform::iequals(line, "!resident");
      continue;
    }
    s.doStatements(line, origin);
  }
  const std::string name = path.filename().string();
  // A resident program is loaded under its file name only if no program of that name is loaded
  // yet.
  if (resident && !s.programIndex(name)) s.loadProgram(name, std::make_shared<ResidentText>());
}

void runApplication(Session& s, const std::string& given) {
  const fs::path path = resolveApplication(s, given);
  const std::string name = path.filename().string();
  // A .wor file, in any case, runs as a workspace.
  if (platform::iequals(path.extension().string(), ".wor")) return runWorkspace(s, path.string());
  if (const ProgramFactory* program = s.standInProgram(name)) {
    if (std::shared_ptr<ResidentProgram> resident = (*program)(s))
      if (!s.programIndex(name)) s.loadProgram(name, std::move(resident));
    return;
  }
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) errors::cannotOpen(given);
  const std::vector<std::string> lines = readLines(path);
  if (lines.empty() || !platform::iequals(platform::trim(lines.front()), kStandInHeader))
    throw platform::Error(errors::kFile, "Unable to run application " + given + ".");
  runTextProgram(s, path, lines);
}

}  // namespace

void runWorkspace(Session& s, const std::string& file) {
  const fs::path path = resolveApplication(s, file);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) errors::cannotOpen(file);
  std::vector<std::string> lines = readLines(path);
  toSessionText(lines);

  // Statements with the line they start on.
  std::vector<std::pair<std::string, size_t>> statements;
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::string_view raw = lines[k];
    // "!" lines are skipped; comments are stripped before the blank test, so a line holding only a
    // comment is dropped.
    if (!raw.empty() && raw.front() == '!') continue;
    const std::string_view line = withoutComment(raw);
    if (platform::trim(line).empty()) continue;
    // A line starting with a blank or tab continues the previous statement, joined by one blank;
    // it starts a new one when there is none yet.
    if ((line.front() == ' ' || line.front() == '\t') && !statements.empty()) {
      statements.back().first += ' ';
      statements.back().first += platform::trim(line);
    } else {
      // The 1-based line number is kept for the error text.
      statements.emplace_back(std::string(platform::trim(line)), k + 1);
    }
  }

  const Origin origin = Origin::workspace(path.string());
  // Relative names in the workspace resolve against its own folder while it runs; the old folder
  // comes back when the function leaves.
  FolderForRun folder(s, path.parent_path());
  for (const auto& [text, line] : statements) {
    try {
      // Each statement is checked against the workspace list before running; statements before a
      // failure stay done, and the error keeps its number with the file name and line appended.
      if (!inWorkspaceLanguage(text)) errors::unsupportedStatement(leadingWords(text, 2));
      s.doStatements(text, origin);
    } catch (const platform::Error& e) {
      throw platform::Error(e.number(), e.text() + " (" + path.filename().string() + ", line " +
                                            std::to_string(line) + ")");
    }
  }
}

void registerApplicationStatements(Session& session) {
  Session* s = &session;
  Registry& r = session.interpreter().registry();
  r.addStatement("Run Application", [s](Parser& p) {
    windows_detail::SharedExpr file = windows_detail::expression(p);
    return statement([s, file](Interpreter& in) {
      const Value v = windows_detail::evaluate(*file, in);
      // The file expression has to be a string.
      if (!v.isString()) errors::typeMismatch();
      runApplication(*s, v.string());
    });
  });
  r.addStatement("Run Command", [](Parser& p) {
    windows_detail::SharedExpr command = windows_detail::expression(p);
    // The text runs as statements without the workspace check.
    return statement(
        [command](Interpreter& in) { in.doStatements(windows_detail::text(*command, in)); });
  });
}

}  // namespace standins::mapinfo
