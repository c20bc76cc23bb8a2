// What the fuzz targets that start the program share: one simulated MapInfo session on the
// sample workspace, kept between inputs as a real MapInfo is kept between starts of the
// program, with the program's folder in a temporary folder of its own; and one start of the
// program per input, with the input's user actions queued, then the layer window closed: by
// OK, which stores the options and the map's slot, or from the companion's menu. Message
// boxes answer OK, other dialogs Cancel.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/controls/event_loop.h"
#include "platform/controls/form.h"
#include "platform/controls/headless_loop.h"
#include "platform/controls/input.h"
#include "platform/os/dialogs.h"
#include "core/state.h"
#include "platform/os/files.h"
#include "sandbox.h"
#include "session/host_session.h"
#include "standins/mapinfo/windows.h"

namespace tessaly::fuzz {

namespace fs = std::filesystem;

// The program's folder (preferences and log) and MapInfo's temporary files, removed at exit.
inline const fs::path& programFolder() { return processFolder(); }

// The session, made at the first input. It is never destroyed at exit: the window manager and
// the other services it uses are static objects of their own, gone before it would be.
inline std::unique_ptr<apps::HostSession>& hostSession() {
  static auto* session = new std::unique_ptr<apps::HostSession>();
  if (!*session) {
    apps::SessionOptions options;
    options.programFolder = programFolder();
    options.tempRoot = programFolder();
    options.files.push_back(apps::sampleWorkspace());
    platform::os::setTempFolder(programFolder());
    *session = std::make_unique<apps::HostSession>(std::move(options));
  }
  return *session;
}

// The sample workspace's first map window, put in front before each start: the workspace
// opens with its layout in front.
inline constexpr int32_t kSampleMap = 4101;

enum class Close { FromCompanion, ByOk };

// The user presses the OK button of the window in front, when it has one.
inline void pressOk() {
  using platform::controls::Forms;
  if (Forms::modalStack().empty()) return;
  platform::controls::Control* ok = Forms::modalStack().back()->find("OK", -1);
  if (!ok || !ok->takesInput()) return;
  constexpr int16_t kLeftButton = 1;
  platform::controls::input::press(*ok, kLeftButton, 0, ok->width() / 2, ok->height() / 2);
  if (platform::controls::input::captured() == ok)
    platform::controls::input::release(*ok, kLeftButton, 0, ok->width() / 2, ok->height() / 2);
}

// Starts the program once: `actions` queues the input's user actions on the headless loop;
// the layer window is closed after them. A window left waiting with nothing more to do ends
// the session, and the next input starts a fresh one.
inline void runProgram(const std::function<void(apps::HostSession&)>& actions,
                       Close close = Close::FromCompanion) {
  using platform::os::DialogKind;
  auto& dialogs = platform::os::scriptedDialogs();
  dialogs.reset();
  dialogs.setDefaultAnswer(DialogKind::MessageBox, "ok");
  for (DialogKind kind : {DialogKind::InputBox, DialogKind::OpenFile, DialogKind::Pick})
    dialogs.setDefaultAnswer(kind, "cancel");

  apps::HostSession& session = *hostSession();
  auto& loop = platform::headlessLoop();
  if (session.mapInfo().windows().findMap(kSampleMap))
    session.mapInfo().windows().userActivate(kSampleMap);
  actions(session);
  if (close == Close::ByOk) loop.enqueueAction("OK", pressOk);
  // From the companion's menu after OK too, should OK have left the window open.
  loop.enqueueAction("close the layer window",
                     [&session] { session.companion().closeLayerWindow(); });
  try {
    session.startProgram();
    // What the start left: the close, when an action closed the window already.
    loop.runActions();
    session.mapInfo().transcript().clear();
  } catch (const platform::ModalWaitFailure&) {
    hostSession().reset();
    loop.reset();
  }
  loop.clearRecord();
}

// The program started once and kept open between inputs, as a person keeps the layer window
// open between one action and the next: `runInOpenProgram` runs the input's work as one user
// action inside the open window, then what the work posted, and returns. The program lives on a
// thread of its own, waiting inside the window's modal loop for the next input while the
// fuzzer's thread runs; only one of them runs at a time. A work that closed the window, or a
// window that waited with nothing to do, ends that start: the next input starts the program
// again (on a fresh session after a wait that failed). Saves a whole start of the program per
// input.
class OpenProgram {
 public:
  static OpenProgram& instance() {
    // Never destroyed: its thread waits on it to the end of the process.
    static auto* program = new OpenProgram();
    return *program;
  }

  void run(std::function<void()> work) {
    std::unique_lock lock(mutex_);
    work_ = std::move(work);
    done_ = false;
    changed_.notify_all();
    changed_.wait(lock, [this] { return done_; });
  }

 private:
  OpenProgram() : thread_([this] { serve(); }) { thread_.detach(); }

  std::function<void()> nextWork() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return static_cast<bool>(work_); });
    return std::exchange(work_, nullptr);
  }
  void finished() {
    std::lock_guard lock(mutex_);
    done_ = true;
    changed_.notify_all();
  }
  static bool windowOpen() {
    return state.gLayerForm && state.gLayerForm->loaded() && state.gLayerForm->visible();
  }

  // The program's thread: a start per closed window, each serving inputs until it closes.
  void serve() {
    using platform::os::DialogKind;
    auto& dialogs = platform::os::scriptedDialogs();
    auto& loop = platform::headlessLoop();
    std::function<void()> work = nextWork();
    for (;;) {
      loop.enqueueAction("the inputs", [&] {
        for (;;) {
          dialogs.reset();
          dialogs.setDefaultAnswer(DialogKind::MessageBox, "ok");
          for (DialogKind kind : {DialogKind::InputBox, DialogKind::OpenFile, DialogKind::Pick})
            dialogs.setDefaultAnswer(kind, "cancel");
          work();
          platform::eventLoop().doEvents();
          hostSession()->mapInfo().transcript().clear();
          loop.clearRecord();
          // A closed window ends the start; the input is answered once it has ended.
          if (!windowOpen()) return;
          finished();
          work = nextWork();
        }
      });
      apps::HostSession& session = *hostSession();
      if (session.mapInfo().windows().findMap(kSampleMap))
        session.mapInfo().windows().userActivate(kSampleMap);
      try {
        session.startProgram();
        loop.runActions();
      } catch (const platform::ModalWaitFailure&) {
        hostSession().reset();
        loop.reset();
      }
      loop.clearRecord();
      // The input that closed the window, that a wait failed in, or that the start never ran
      // (it ended before its window took actions).
      finished();
      work = nextWork();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> work_;
  bool done_ = true;
  std::thread thread_;
};

inline void runInOpenProgram(std::function<void()> work) {
  OpenProgram::instance().run(std::move(work));
}

}  // namespace tessaly::fuzz
