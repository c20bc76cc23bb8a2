// Writing the log: one quoted line per entry, CR LF, Windows-1252 (characters the code page
// lacks written as their code points).
#include "core/log.h"

#include <cstdio>
#include <filesystem>

#include "core/program_files.h"
#include "core/state.h"
#include "platform/automation/error.h"
#include "platform/os/files.h"
#include "platform/text.h"

namespace tessaly {
namespace {

// The log opened for appending, close-on-exec: a program started meanwhile never holds it.
platform::os::AppendFile openForAppend() {
  const std::filesystem::path path = programFile(kLogFileName);
  platform::os::AppendFile out;
  if (!out.open(path)) {
    std::error_code ec;
    if (!std::filesystem::is_directory(path.parent_path(), ec))
      throw platform::Error(platform::os::kErrPathNotFound, "Path not found");
    throw platform::Error(platform::os::kErrPathFileAccess, "Path/File access error");
  }
  return out;
}

// The line in Windows-1252, as the log has always been written; a character that code page
// lacks is kept as its code point, "<U+03A9>", so that nothing the user typed is lost.
std::string logLine(std::string_view msg) {
  std::string line = "\"";
  line.reserve(msg.size() + 4);
  size_t i = 0;
  char32_t cp = 0;
  while (i < msg.size()) {
    const size_t start = i;
    if (!platform::nextCharacter(msg, i, cp) || cp < 0x80) {
      line += platform::utf8ToAnsi(msg.substr(start, i - start));
      continue;
    }
    const std::string ansi = platform::utf8ToAnsi(msg.substr(start, i - start));
    if (ansi != "?") {
      line += ansi;
      continue;
    }
    char code[16];
    std::snprintf(code, sizeof code, "<U+%04X>", static_cast<unsigned>(cp));
    line += code;
  }
  line += "\"\r\n";
  return line;
}

}  // namespace

void openLog() {
  closeLog();
  state.gLogFile = openForAppend();
}

void closeLog() noexcept {
  state.gLogFile.close();
}

bool isLogOpen() noexcept {
  return state.gLogFile.is_open();
}

void countTrappedFailure() noexcept {
  ++state.gTrappedFailures;
}

uint64_t trappedFailures() noexcept {
  return state.gTrappedFailures;
}

void writelog(std::string_view msg) noexcept {
  try {
    const std::string line = logLine(msg);
    if (state.gLogFile.is_open()) {
      state.gLogFile.write(line);
      return;
    }
    openForAppend().write(line);
  } catch (...) {
    // A line that cannot be written is dropped: the caller is already handling a failure.
  }
}


std::string trapText(const std::exception& e) {
  if (const auto* error = dynamic_cast<const platform::Error*>(&e)) return error->text();
  return e.what();
}

}  // namespace tessaly
