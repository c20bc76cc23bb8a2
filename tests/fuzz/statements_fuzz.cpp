// libFuzzer target: the simulated MapInfo running any MapBasic on a small session: the sample
// tables States, Roads and Cities open from a folder of their own, in a map window (4101) and
// States in a browser. Each line of the input, with the lines after it that begin with a blank
// or a tab (as a workspace continues a statement), is one Do, or, after a leading "=", one
// Eval; a statement MapInfo refuses leaves the session as the refusal leaves it and the next
// one runs.
// Every input gets a session as it was started, on the same files: the session is kept for the
// next input while MapInfo's parse refused every line (nothing ran: a statement refused before
// it ran changes nothing), and started anew after an input that ran anything, the files copied
// anew when that changed them. A line whose file names could reach outside that folder is
// passed over.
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
#include "standins/mapinfo/parser.h"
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

// Whether MapInfo's parse lets any of the line run: a Do text runs the statements before its
// first error, an Eval text its expression when the whole text parses.
bool runsAnything(Session& session, std::string_view line) {
  const Registry& registry = session.interpreter().registry();
  if (line.front() != '=') return !parseStatements(line, registry).statements.empty();
  try {
    parseExpressionText(line.substr(1), registry);
    return true;
  } catch (const platform::Error&) {
    return false;
  }
}

// Runs the line; false when MapInfo refused it before anything ran.
bool runLine(Session& session, std::string_view line) {
  if (line.empty() || !tessaly::fuzz::staysInItsFolder(line)) return false;
  const bool runs = runsAnything(session, line);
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
  return runs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& dialogs = platform::os::scriptedDialogs();
  dialogs.reset();
  for (auto kind : {platform::os::DialogKind::MessageBox, platform::os::DialogKind::InputBox,
                    platform::os::DialogKind::OpenFile, platform::os::DialogKind::Pick})
    dialogs.setDefaultAnswer(kind, "cancel");
  // The session as started, or as the last input left it when nothing of that input ran.
  static auto* kept = new std::unique_ptr<Session>();
  if (!*kept) *kept = startSession();
  Session& session = **kept;
  bool ran = false;
  {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (size_t at = 0; at < text.size();) {
      size_t end = at;
      do {
        end = std::min(text.find('\n', end), text.size());
        if (end < text.size()) ++end;
      } while (end < text.size() && (text[end] == ' ' || text[end] == '\t'));
      ran = runLine(session, text.substr(at, end - at)) || ran;
      at = end;
    }
    // What the lines posted runs before the session ends.
    try {
      platform::headlessLoop().runActions();
    } catch (const platform::Error&) {
    } catch (const platform::ModalWaitFailure&) {
    }
  }
  session.transcript().clear();
  if (!ran) return 0;
  kept->reset();
  platform::headlessLoop().reset();
  tables().restore();
  return 0;
}
