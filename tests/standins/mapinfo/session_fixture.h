// Shared pieces of the session tests: a fixture that gives each test a fresh world (event
// loop, window manager, object tables, scripted dialogs) around one session, a callback that
// records what MapInfo delivers, and a stand-in for the window code's document windows.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/error.h"
#include "platform/automation/factory.h"
#include "platform/controls/headless_loop.h"
#include "platform/mapinfo.h"
#include "platform/os/dialogs.h"
#include "platform/os/window_manager.h"
#include "standins/mapinfo/application.h"
#include "standins/mapinfo/parser.h"
#include "standins/mapinfo/session.h"

namespace standins::mapinfo::testing_support {

inline void resetWorld() {
  platform::headlessLoop().reset();
  platform::os::windowManager().reset();
  platform::resetObjectTables();
  platform::os::scriptedDialogs().reset();
}

// What the program's MICallback would hear, in order; onEvent runs inside each delivery.
class RecordingCallback : public platform::mapinfo::Callback {
 public:
  std::string className() const override { return "MICallback"; }
  void RunCommand(std::string message) override { hear("RunCommand " + message); }
  void WindowContentsChanged(int32_t windowId) override {
    hear("WindowContentsChanged " + std::to_string(windowId));
  }
  platform::Variant call(std::string_view method,
                         std::span<const platform::Variant> args) override {
    hear(std::string(method) + " " + (args.empty() ? "" : args[0].toString()));
    return {};
  }

  std::vector<std::string> events;
  std::function<void(const std::string&)> onEvent;

 private:
  void hear(std::string event) {
    events.push_back(event);
    if (onEvent) onEvent(event);
  }
};

// Document windows as the window code would keep them: ids in creation order, the last
// fronted at the front.
class FakeDocuments : public DocumentWindows {
 public:
  int32_t count() const override { return static_cast<int32_t>(ids.size()); }
  int32_t idAt(int32_t position) const override { return ids.at(position - 1); }
  int32_t frontId() const override { return ids.empty() ? 0 : front; }
  bool isOpen(int32_t id) const override {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }
  void close(int32_t id) override { std::erase(ids, id); }

  std::vector<int32_t> ids;
  int32_t front = 0;
};

// A statement for tests: "Touch <id>" notes that window's contents changed, as window code does.
inline void addTouchStatement(Session& s) {
  s.interpreter().registry().addStatement("Touch", [&s](Parser& p) -> StatementPtr {
    struct Touch final : Statement {
      Session* session;
      std::shared_ptr<const Expr> id;
      void run(Interpreter& in) const override {
        EvalContext ctx{in};
        session->noteWindowChanged(static_cast<int32_t>(id->eval(ctx).number()));
      }
    };
    auto t = std::make_unique<Touch>();
    t->session = &s;
    t->id = p.parseExpression();
    return t;
  });
}

class SessionTest : public testing::Test {
 protected:
  SessionTest() { resetWorld(); }
  ~SessionTest() override {
    session_.reset();
    resetWorld();
  }

  // The session of the test, opened with the default configuration unless open() made one.
  Session& session() {
    if (!session_) open();
    return *session_;
  }
  Session& open(SessionConfig config = {}) {
    session_.reset();
    session_ = std::make_unique<Session>(std::move(config));
    return *session_;
  }
  MapInfoApplication& app() { return *session().application(); }

  // The error text of a call, or "" when it ran.
  template <typename Fn>
  static std::string errorOf(Fn&& fn) {
    try {
      fn();
    } catch (const platform::Error& e) {
      return e.text();
    }
    return "";
  }
  std::string doError(std::string_view text) {
    return errorOf([&] { session().doStatements(text); });
  }
  std::string evalText(std::string_view text) {
    try {
      return session().eval(text);
    } catch (const platform::Error& e) {
      return "error: " + e.text();
    }
  }

  static void dispatch() { platform::headlessLoop().doEvents(); }

  std::unique_ptr<Session> session_;
};

// A session whose current and temporary folder is a fresh folder of the test's own (with
// MapInfo's log in it when asked), removed with the test.
class FolderSessionTest : public SessionTest {
 protected:
  explicit FolderSessionTest(const std::string& tag, bool withLog = false)
      : dir_(std::filesystem::temp_directory_path() /
             ("tessaly-" + tag + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    SessionConfig config;
    config.startFolder = dir_;
    config.tempRoot = dir_;
    if (withLog) config.logFile = dir_ / "MapInfo.log";
    open(config);
  }
  ~FolderSessionTest() override {
    session_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  void run(const std::string& statements) { session().doStatements(statements); }
  // The prids of the rows a Select picks, in its order (the Select without its Into clause).
  std::string prids(const std::string& select) {
    run(select + " into Found noselect");
    std::string out;
    run("Fetch First From Found");
    while (session().eval("Eot(Found)") == "F") {
      out += (out.empty() ? "" : " ") + session().eval("Found.prid");
      run("Fetch Next From Found");
    }
    return out;
  }

  const std::filesystem::path dir_;
};

}  // namespace standins::mapinfo::testing_support
