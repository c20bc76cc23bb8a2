// Writing the log: one quoted line per entry, CR LF, Windows-1252.
#include "core/log.h"

#include <filesystem>
#include <fstream>

#include "core/program_files.h"
#include "core/state.h"
#include "platform/automation/error.h"
#include "platform/os/files.h"
#include "platform/text.h"

namespace tessaly {
namespace {

std::ofstream openForAppend() {
  const std::filesystem::path path = programFile(kLogFileName);
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) {
    std::error_code ec;
    if (!std::filesystem::is_directory(path.parent_path(), ec))
      throw platform::Error(platform::os::kErrPathNotFound, "Path not found");
    throw platform::Error(platform::os::kErrPathFileAccess, "Path/File access error");
  }
  return out;
}

std::string logLine(std::string_view msg) {
  return "\"" + platform::utf8ToAnsi(msg) + "\"\r\n";
}

}  // namespace

void openLog() {
  closeLog();
  state.gLogFile = openForAppend();
}

void closeLog() noexcept {
  if (state.gLogFile.is_open()) state.gLogFile.close();
  state.gLogFile.clear();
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
      state.gLogFile.write(line.data(), static_cast<std::streamsize>(line.size()));
      state.gLogFile.flush();
      state.gLogFile.clear();
      return;
    }
    std::ofstream out = openForAppend();
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
  } catch (...) {
    // A line that cannot be written is dropped: the caller is already handling a failure.
  }
}


std::string trapText(const std::exception& e) {
  if (const auto* error = dynamic_cast<const platform::Error*>(&e)) return error->text();
  return e.what();
}

}  // namespace tessaly
