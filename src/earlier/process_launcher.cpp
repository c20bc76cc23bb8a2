// The command-line splitter and RunProcess over the launcher in use.
#include "earlier/process_launcher.h"

#include "platform/os/process.h"

namespace tessaly {
namespace {

// Only space and tab separate arguments; a newline or other white space stays inside an argument.
bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

std::vector<std::string> splitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  size_t k = 0;
  while (k < line.size() && isBlank(line[k])) ++k;
  // An empty or all-blank line gives no arguments, which RunProcess answers with 0.
  if (k == line.size()) return args;

  // The program's name: up to the closing quote when it opens with one, else to a blank.
  std::string program;
  if (line[k] == '"') {
    const size_t close = line.find('"', k + 1);
    const size_t end = close == std::string_view::npos ? line.size() : close;
    program.assign(line.substr(k + 1, end - k - 1));
    k = close == std::string_view::npos ? line.size() : close + 1;
  } else {
    while (k < line.size() && !isBlank(line[k])) program += line[k++];
  }
  args.push_back(std::move(program));

  while (true) {
    while (k < line.size() && isBlank(line[k])) ++k;
    if (k == line.size()) break;
    std::string arg;
    bool quoted = false;
    while (k < line.size() && (quoted || !isBlank(line[k]))) {
      // Counts the run of backslashes. Before a quote, three give one backslash and a plain quote,
      // and two give one backslash and leave the quote to open or close quoting; elsewhere all are
      // kept.
      if (line[k] == '\\') {
        size_t slashes = 0;
        while (k < line.size() && line[k] == '\\') ++slashes, ++k;
        if (k < line.size() && line[k] == '"') {
          arg.append(slashes / 2, '\\');
          if (slashes % 2 == 1) {
            arg += '"';
            ++k;
          }
        } else {
          arg.append(slashes, '\\');
        }
        continue;
      }
      if (line[k] == '"') {
        // Inside quotes a doubled quote gives one quote, and quoting stays on.
        if (quoted && k + 1 < line.size() && line[k + 1] == '"') {
          arg += '"';
          k += 2;
          continue;
        }
        // A quote turns quoting on or off and is not kept, so a"b c"d gives the one argument ab
        // cd.
        quoted = !quoted;
        ++k;
        continue;
      }
      arg += line[k++];
    }
    args.push_back(std::move(arg));
  }
  return args;
}

int32_t RunProcess(std::string& cmdline, int16_t& hide) {
  const std::vector<std::string> argv = splitCommandLine(cmdline);
  // A name left empty, as from a line opening with two quotes, starts nothing.
  if (argv.empty() || argv.front().empty()) return 0;
  return platform::os::processLauncher().start(argv, hide != 0);
}

int32_t OpenDocument(const std::filesystem::path& document) {
  return platform::os::processLauncher().open(document);
}

}  // namespace tessaly
