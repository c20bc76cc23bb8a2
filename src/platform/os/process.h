// Starting outside programs and opening documents, without waiting and never through a shell.
// A launcher takes an argument vector (the program first) or a document for the desktop's
// opener, and answers a non-zero token for what it started or 0. The interactive programs
// install SpawnLauncher; headless, ScriptedLauncher records what it was asked and answers a
// scripted token.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform::os {

class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;
  // Starts argv[0] (looked up on PATH when it holds no "/") with the rest as its arguments.
  // A hidden start gives the program no display: its standard streams go to /dev/null and
  // its environment lacks DISPLAY and WAYLAND_DISPLAY. Answers 0 for an empty vector or a
  // program that did not start.
  virtual int32_t start(const std::vector<std::string>& argv, bool hide) = 0;
  // Opens a document in the desktop's viewer: the opener started with the document as its
  // one argument. Answers 0 when the opener did not start.
  virtual int32_t open(const std::filesystem::path& document) = 0;
};

// The real launcher: posix_spawn, a thread per child that reaps it when it ends, so that no
// child is left a zombie and the caller never waits. It keeps no descriptor of the child's, and
// the child gets none of the program's but its standard streams.
class SpawnLauncher : public ProcessLauncher {
 public:
  // `opener`: the desktop's document opener (a program taking the document as its argument).
  explicit SpawnLauncher(std::string opener = "xdg-open") : opener_(std::move(opener)) {}
  int32_t start(const std::vector<std::string>& argv, bool hide) override;
  int32_t open(const std::filesystem::path& document) override;

 private:
  std::string opener_;
};

class ScriptedLauncher : public ProcessLauncher {
 public:
  // One request: a program's argument vector with its hide flag, or a document to open.
  struct Launch {
    std::vector<std::string> argv;
    bool hide = false;
    std::filesystem::path document;  // empty for a program
  };

  int32_t start(const std::vector<std::string>& argv, bool hide) override;
  int32_t open(const std::filesystem::path& document) override;
  // What every later request answers (1 until set; 0 makes requests fail).
  void setResult(int32_t token) { result_ = token; }
  const std::vector<Launch>& launches() const { return launches_; }
  // The requests made since the last call of take (all of them at the first).
  std::vector<Launch> take();
  void reset() { *this = ScriptedLauncher(); }

 private:
  int32_t result_ = 1;
  std::vector<Launch> launches_;
  size_t taken_ = 0;
};

// The launcher in use: the headless one unless a program installed its own.
ProcessLauncher& processLauncher();
void setProcessLauncher(ProcessLauncher* launcher);  // nullptr restores the headless one
ScriptedLauncher& scriptedLauncher();

}  // namespace platform::os
