// libFuzzer target: the simulated MapInfo running any MapBasic on a small session: the sample
// tables States, Roads and Cities open from a folder of their own, in a map window (4101) and
// States in a browser. Each line of the input, with the lines after it that begin with a blank
// or a tab (as a workspace continues a statement), is one Do, or, after a leading "=", one
// Eval; a statement MapInfo refuses leaves the session as the refusal leaves it and the next
// one runs.
// Every input gets a session of its own on the same files, copied anew after an input that
// changed them. A line whose file names could reach outside that folder is passed over.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/error.h"
#include "platform/controls/event_loop.h"
#include "platform/controls/headless_loop.h"
#include "platform/os/dialogs.h"
#include "sandbox.h"
#include "standins/mapinfo/session.h"

namespace {

namespace fs = std::filesystem;
using namespace standins::mapinfo;

tessaly::fuzz::CopiedFiles& tables() {
  static auto* files = new tessaly::fuzz::CopiedFiles("tables", [] {
    std::vector<fs::path> sources;
    for (const fs::path& file : fs::directory_iterator(TESSALY_SAMPLE_DIR)) {
      const std::string stem = file.stem().string();
      if (stem == "States" || stem == "Roads" || stem == "Cities") sources.push_back(file);
    }
    return sources;
  }());
  return *files;
}

std::unique_ptr<Session> startSession() {
  SessionConfig config;
  config.startFolder = tables().folder();
  config.tempRoot = tessaly::fuzz::processFolder();
  config.programFolder = tessaly::fuzz::processFolder();
  config.registered = false;
  config.strictDialogs = false;
  auto session = std::make_unique<Session>(std::move(config));
  session->doStatements(
      "Open Table \"States\" Open Table \"Roads\" Open Table \"Cities\" "
      "Map From Cities, Roads, States Browse * From States");
  return session;
}

void runLine(Session& session, std::string_view line) {
  if (line.empty() || !tessaly::fuzz::staysInItsFolder(line)) return;
  try {
    if (line.front() == '=')
      session.eval(line.substr(1));
    else
      session.doStatements(line);
  } catch (const platform::Error&) {
    // MapInfo's refusal is its answer.
  } catch (const platform::ModalWaitFailure&) {
    // A box or dialog that waits with no answer: MapInfo's Cancel.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& dialogs = platform::os::scriptedDialogs();
  dialogs.reset();
  for (auto kind : {platform::os::DialogKind::MessageBox, platform::os::DialogKind::InputBox,
                    platform::os::DialogKind::OpenFile, platform::os::DialogKind::Pick})
    dialogs.setDefaultAnswer(kind, "cancel");
  {
    std::unique_ptr<Session> session = startSession();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (size_t at = 0; at < text.size();) {
      size_t end = at;
      do {
        end = std::min(text.find('\n', end), text.size());
        if (end < text.size()) ++end;
      } while (end < text.size() && (text[end] == ' ' || text[end] == '\t'));
      runLine(*session, text.substr(at, end - at));
      at = end;
    }
    // What the lines posted runs before the session ends.
    try {
      platform::headlessLoop().runActions();
    } catch (const platform::Error&) {
    } catch (const platform::ModalWaitFailure&) {
    }
  }
  platform::headlessLoop().reset();
  tables().restore();
  return 0;
}
