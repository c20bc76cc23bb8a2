// The program folder fixture's set-up, tear-down and readers.
#include "support/program_folder.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "core/state.h"
#include "platform/app.h"
#include "platform/automation/factory.h"
#include "platform/controls/headless_loop.h"
#include "platform/controls/input.h"
#include "platform/os/dialogs.h"
#include "platform/os/window_manager.h"

namespace tessaly::testing {

// mkdtemp replaces the XXXXXX in the pattern's own buffer, so `pattern` then holds the folder
// made. If it returns null, ASSERT_NE fails the test and returns from SetUp before anything is
// copied.
void ProgramFolderTest::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tessaly-test-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  folder_ = pattern;
  // Every program folder has the help pages in its "docs" folder, as the build installs them.
  std::filesystem::copy(TESSALY_HELP_DIR, folder_ / "docs", std::filesystem::copy_options::recursive);
  // And the user-eval snippets and programs in its "mbSnippets" folder.
  std::filesystem::copy(TESSALY_SNIPPET_DIR, folder_ / "mbSnippets",
                        std::filesystem::copy_options::recursive);
  // And the product brief beside the program.
  std::filesystem::copy_file(TESSALY_BRIEF_PDF, folder_ / "tessalypb.pdf");
  // The previous path is kept so TearDown can give it back after the folder is gone.
  savedPath_ = platform::App::path();
  platform::App::setPath(folder_);
  platform::App::setBuild(platform::Build::Tessaly);
  // The loop, input and dialog resets come after the path and build are set, and resetState comes
  // last.
  platform::headlessLoop().reset();
  platform::controls::input::reset();
  platform::os::scriptedDialogs().reset();
  resetState();
}

void ProgramFolderTest::TearDown() {
  // Order matters: shared state first, then the session, then the object tables. The global fakes
  // follow, then the build and path are restored. The folder is removed last, with an error_code
  // so a failed removal does not throw from TearDown.
  resetState();
  session_.reset();
  platform::resetObjectTables();
  platform::os::scriptedDialogs().reset();
  platform::controls::input::reset();
  platform::headlessLoop().reset();
  platform::os::windowManager().reset();
  platform::App::setBuild(platform::Build::Tessaly);
  platform::App::setPath(savedPath_);
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

std::string ProgramFolderTest::readBytes(const std::filesystem::path& path) const {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void ProgramFolderTest::writeBytes(const std::filesystem::path& path,
                                   std::string_view bytes) const {
  // Creates the file or truncates an existing one, so `bytes` become its whole content.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> ProgramFolderTest::logLines() const {
  std::vector<std::string> lines;
  const std::string text = readBytes(logPath());
  size_t from = 0;
  // Splits only on CR LF, so "a\r\nb" gives {"a", "b<no CR LF>"}. Text that ends in CR LF adds no
  // empty last line.
  for (size_t end; (end = text.find("\r\n", from)) != std::string::npos; from = end + 2)
    lines.push_back(text.substr(from, end - from));
  if (from < text.size()) lines.push_back(text.substr(from) + "<no CR LF>");
  return lines;
}

std::vector<std::string> ProgramFolderTest::messages() const {
  std::vector<std::string> prompts;
  // Keeps only message-box requests, in the order they were made.
  for (const platform::os::DialogRecord& r : platform::os::scriptedDialogs().requests())
    if (r.kind == platform::os::DialogKind::MessageBox) prompts.push_back(r.prompt);
  return prompts;
}

standins::mapinfo::Session& ProgramFolderTest::openSession(
    standins::mapinfo::SessionConfig config) {
  // The fixture's folder overrides any programFolder in `config`. The new session is built before
  // the assignment, so an earlier one is destroyed only after it.
  config.programFolder = folder_;
  session_ = std::make_unique<standins::mapinfo::Session>(std::move(config));
  return *session_;
}

standins::mapinfo::Session& ProgramFolderTest::session() const {
  // Calling this before openSession throws logic_error instead of dereferencing null.
  if (!session_) throw std::logic_error("no simulated MapInfo was started");
  return *session_;
}

}  // namespace tessaly::testing
