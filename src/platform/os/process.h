// Process launching for "Show Product Brief": RunProcess(cmdline, hide) gives a non-zero
// token on success and 0 on failure, without waiting. Headless, the launcher records each
// command line and answers a scripted result; the Qt display installs one that opens
// documents with the desktop's opener and starts programs without a shell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::os {

class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;
  virtual int32_t RunProcess(std::string_view cmdline, bool hide) = 0;
};

class ScriptedLauncher : public ProcessLauncher {
 public:
  struct Launch {
    std::string cmdline;
    bool hide = false;
  };

  int32_t RunProcess(std::string_view cmdline, bool hide) override;
  // What every later launch answers (1 until set; 0 makes launches fail).
  void setResult(int32_t token) { result_ = token; }
  const std::vector<Launch>& launches() const { return launches_; }
  void reset() { *this = ScriptedLauncher(); }

 private:
  int32_t result_ = 1;
  std::vector<Launch> launches_;
};

// The launcher in use: the headless one unless the Qt display installed its own.
ProcessLauncher& processLauncher();
void setProcessLauncher(ProcessLauncher* launcher);  // nullptr restores the headless one
ScriptedLauncher& scriptedLauncher();

}  // namespace platform::os
