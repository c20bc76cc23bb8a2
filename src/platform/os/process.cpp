// The launchers: the real one over posix_spawn and the headless one that records requests.
#include "platform/os/process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string_view>
#include <thread>

extern char** environ;

namespace platform::os {
namespace {

ProcessLauncher* gLauncher = nullptr;

// The environment of a hidden start: ours without the display variables.
std::vector<char*> hiddenEnvironment() {
  std::vector<char*> env;
  for (char** e = environ; e && *e; ++e) {
    const std::string_view entry = *e;
    if (entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY=")) continue;
    env.push_back(*e);
  }
  env.push_back(nullptr);
  return env;
}

// Frees the file actions and attributes however the start ends.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

int32_t SpawnLauncher::start(const std::vector<std::string>& argv, bool hide) {
  if (argv.empty() || argv.front().empty()) return 0;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  SpawnSetup setup;
  // The child starts with the default signal dispositions and mask, whatever ours are.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setsigdefault(&setup.attributes, &all);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // The child gets the standard streams alone: the program's files (its log, the tables it
  // holds open) stay the program's, whichever of them were opened without close-on-exec.
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
  std::vector<char*> hiddenEnv;
  char** env = environ;
  if (hide) {
    for (int fd : {0, 1, 2})
      posix_spawn_file_actions_addopen(&setup.actions, fd, "/dev/null",
                                       fd == 0 ? O_RDONLY : O_WRONLY, 0);
    hiddenEnv = hiddenEnvironment();
    env = hiddenEnv.data();
  }
  pid_t pid = 0;
  if (posix_spawnp(&pid, args.front(), &setup.actions, &setup.attributes, args.data(), env) != 0)
    return 0;
  // The child is reaped as soon as it ends; nobody waits for it here.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return static_cast<int32_t>(pid);
}

int32_t SpawnLauncher::open(const std::filesystem::path& document) {
  return start({opener_, document.string()}, false);
}

int32_t ScriptedLauncher::start(const std::vector<std::string>& argv, bool hide) {
  launches_.push_back({argv, hide, {}});
  return result_;
}

int32_t ScriptedLauncher::open(const std::filesystem::path& document) {
  launches_.push_back({{}, false, document});
  return result_;
}

std::vector<ScriptedLauncher::Launch> ScriptedLauncher::take() {
  std::vector<Launch> since(launches_.begin() + static_cast<std::ptrdiff_t>(taken_),
                            launches_.end());
  taken_ = launches_.size();
  return since;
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
