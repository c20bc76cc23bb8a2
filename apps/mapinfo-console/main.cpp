// mapinfo-console: a developer's way to try MapBasic on the simulated MapInfo by hand. Reads
// one call a line from standard input and prints one line a call:
//   do <statements>   -> "ok" or "error <code> <text>"
//   eval <expression> -> the answer, or "error <code> <text>"
//   menu <n>          -> "ok" or "error <code> <text>"
// The session is the default one (the companion loaded); what it posts runs after each call.
// --open <file> opens a table (.tab, .mif) or runs a workspace (.wor) first; a failure prints
// "error <code> <text>" and ends the console.
#include <cstddef>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/error.h"
#include "platform/automation/variant.h"
#include "platform/controls/event_loop.h"
#include "platform/text.h"
#include "standins/companion/companion.h"
#include "standins/mapinfo/application.h"
#include "standins/mapinfo/session.h"

namespace {

// The transcript entries kept: nothing reads them back.
constexpr size_t kTranscriptKept = 1000;

// The command word and the rest of the line after one blank.
std::pair<std::string_view, std::string_view> split(std::string_view line) {
  const size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return {line, {}};
  return {line.substr(0, blank), line.substr(blank + 1)};
}

std::string run(standins::mapinfo::MapInfoApplication& app, std::string_view line) {
  const auto [word, rest] = split(line);
  try {
    if (platform::iequals(word, "do")) {
      app.Do(rest);
      return "ok";
    }
    if (platform::iequals(word, "eval")) return app.Eval(rest);
    if (platform::iequals(word, "menu")) {
      const std::string_view n = platform::trim(rest);
      if (n.empty() || n.find_first_not_of("-0123456789") != std::string_view::npos)
        return "error menu needs a command number";
      app.RunMenuCommand(static_cast<int32_t>(platform::leadingNumber(n)));
      return "ok";
    }
  } catch (const platform::Error& e) {
    return "error " + std::to_string(e.number()) + " " + e.text();
  }
  return "error unknown command \"" + std::string(word) + "\" (do, eval or menu)";
}

// The statement that opens a file: Run Application for a workspace, Open Table otherwise.
std::string openStatement(const std::string& file) {
  std::string quoted = "\"";
  for (char c : std::filesystem::absolute(file).string()) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  quoted += '"';
  const std::string extension = std::filesystem::path(file).extension().string();
  return (platform::iequals(extension, ".wor") ? "Run Application " : "Open Table ") + quoted;
}

}  // namespace

void usage(std::ostream& out) {
  out << "usage: mapinfo-console [--open <table or workspace>] ...\n"
      << "Reads one call a line from standard input and prints one line a call:\n"
      << "  do <statements>     runs MapBasic statements: \"ok\" or \"error <code> <text>\"\n"
      << "                      do Select * From States Where Area(obj, \"sq mi\") > 100000 "
         "Into Big\n"
      << "  eval <expression>   MapInfo's answer to an expression, or the error\n"
      << "                      eval TableInfo(Big, 8)\n"
      << "  menu <number>       runs a menu command: \"ok\" or the error\n"
      << "                      menu 304   (Unselect All)\n"
      << "--open opens a table (.tab, .mif) or runs a workspace (.wor) first (the examples\n"
      << "above need the sample workspace's States):\n"
      << "  printf 'eval NumWindows()\\n' | mapinfo-console --open build/data/sample.wor\n";
}

int main(int argc, char** argv) {
  std::vector<std::string> open;
  for (int k = 1; k < argc; ++k) {
    const std::string_view arg = argv[k];
    if (arg == "--help" || arg == "-h") {
      usage(std::cout);
      return 0;
    }
    if (arg == "--open" && k + 1 < argc) {
      open.emplace_back(argv[++k]);
    } else {
      if (arg != "--open") std::cerr << "mapinfo-console: unknown option " << arg << "\n";
      usage(std::cerr);
      return 2;
    }
  }
  standins::mapinfo::Session session(standins::companion::defaultConfig());
  session.transcript().keepLast(kTranscriptKept);
  std::shared_ptr<standins::mapinfo::MapInfoApplication> app = session.application();
  for (const std::string& file : open) {
    const std::string answer = run(*app, "do " + openStatement(file));
    platform::eventLoop().doEvents();
    if (answer != "ok") {
      std::cout << answer << std::endl;
      return 1;
    }
  }
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (platform::trim(line).empty()) continue;
    std::cout << run(*app, line) << std::endl;
    platform::eventLoop().doEvents();
  }
  return 0;
}
