// The process launcher accessor and the headless launcher.
#include "platform/os/process.h"

namespace platform::os {
namespace {
ProcessLauncher* gLauncher = nullptr;
}

int32_t ScriptedLauncher::RunProcess(std::string_view cmdline, bool hide) {
  launches_.push_back({std::string(cmdline), hide});
  return result_;
}

ScriptedLauncher& scriptedLauncher() {
  static ScriptedLauncher launcher;
  return launcher;
}

ProcessLauncher& processLauncher() {
  return gLauncher ? *gLauncher : scriptedLauncher();
}
void setProcessLauncher(ProcessLauncher* launcher) {
  gLauncher = launcher;
}

}  // namespace platform::os
