// libFuzzer target: session scripts (`tessaly --script`) run against a session: the input,
// when it parses, is run by the script runner on the sample workspace as `tessaly mapinfo
// --script` runs it, with its prints thrown away. Each input gets a session of its own on a
// copy of the sample data, copied anew after an input that changed it, and MapInfo's current
// folder there; the program's folder keeps its help pages between inputs and loses the rest.
// Scripts that could reach files outside the copy (a MapBasic line that names another folder,
// an answer that is an absolute path or climbs out) or that wait longer than a few minutes
// of the virtual clock are passed over.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls/event_loop.h"
#include "platform/controls/headless_loop.h"
#include "platform/os/files.h"
#include "sandbox.h"
#include "session/host_session.h"
#include "session/script.h"
#include "session/script_runner.h"

namespace {

namespace fs = std::filesystem;
using tessaly::apps::Command;
using tessaly::apps::Script;

// The virtual time a script may wait in all: the layer window's timers tick every 100 ms.
constexpr int64_t kLongestWaitMs = 5 * 60 * 1000;

tessaly::fuzz::CopiedFiles& sampleData() {
  static auto* files = new tessaly::fuzz::CopiedFiles("data", [] {
    std::vector<fs::path> sources;
    for (const fs::path& file : fs::directory_iterator(TESSALY_SAMPLE_DIR))
      sources.push_back(file);
    return sources;
  }());
  return *files;
}

const fs::path& programFolder() {
  static const fs::path folder = tessaly::fuzz::processFolder() / "program";
  return folder;
}

// The program's folder as a first start finds it, but for the help pages, snippets and brief
// a session puts there when missing.
void clearProgramFolder() {
  std::error_code ec;
  fs::create_directories(programFolder(), ec);
  for (const fs::path& entry : fs::directory_iterator(programFolder(), ec)) {
    const std::string name = entry.filename().string();
    if (name == "docs" || name == "mbSnippets" || name == "tessalypb.pdf") continue;
    fs::remove_all(entry, ec);
  }
}

bool climbsOut(const std::string& answer) {
  const fs::path path(answer);
  if (path.is_absolute() || answer.starts_with('\\')) return true;
  for (const fs::path& part : fs::path(std::string(answer)).lexically_normal())
    if (part == "..") return true;
  return answer.find("..") != std::string::npos;
}

bool runsInItsFolder(const Script& script) {
  int64_t waited = 0;
  for (const Command& c : script.commands) {
    if (c.verb == "wait") {
      waited += std::max<int64_t>(0, std::stoll(c.args.at(0)));
      if (waited > kLongestWaitMs) return false;
    } else if (c.verb == "mapinfo do") {
      if (!tessaly::fuzz::staysInItsFolder(c.args.at(0))) return false;
    } else if (c.verb == "answer") {
      if (climbsOut(c.args.at(0))) return false;
    } else if (c.verb == "elsewhere") {
      // Another MapInfo is another process, out of reach of the folder's checks.
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Script script;
  try {
    script = tessaly::apps::parseScript(
        std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.tvs");
  } catch (const tessaly::apps::ScriptError&) {
    return 0;
  } catch (const std::out_of_range&) {
    return 0;  // a wait longer than any clock
  }
  if (!runsInItsFolder(script)) return 0;

  clearProgramFolder();
  platform::os::setTempFolder(programFolder());
  tessaly::apps::SessionOptions options;
  options.programFolder = programFolder();
  options.tempRoot = programFolder();
  options.files.push_back(sampleData().folder() / "sample.wor");
  {
    tessaly::apps::HostSession session(std::move(options));
    session.mapInfo().setCurrentFolder(sampleData().folder());
    session.bringFirstMapForward();
    std::ostringstream prints;
    tessaly::apps::ScriptRunner runner(session, std::move(script), prints);
    runner.run();
  }
  platform::headlessLoop().reset();
  sampleData().restore();
  return 0;
}
