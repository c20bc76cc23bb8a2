// The automation object and its MBApplications collection: each member is one recorded call
// of origin "program" through the session.
#include "standins/mapinfo/application.h"

#include "platform/automation/error.h"
#include "standins/mapinfo/errors.h"
#include "standins/mapinfo/session.h"

namespace standins::mapinfo {
namespace {

using platform::mapinfo::MBApplication;
using platform::mapinfo::MBApplicationList;
using platform::mapinfo::MBGlobal;
using platform::mapinfo::MBGlobalList;

// Runs one recorded call of the program; its platform::Error is recorded and raised again.
template <typename Fn>
auto recorded(Session& session, Channel channel, std::string_view text, Fn&& fn) {
  // The Call is opened before fn runs, so everything fn does is recorded under this one entry,
  // which is marked done after fn returns or failed before the error is rethrown.
  Session::Call call(session, channel, Origin::program(), text);
  try {
    // if constexpr lets a single template serve members that return nothing as well as members
    // that return a value.
    if constexpr (std::is_void_v<decltype(fn(call))>) {
      fn(call);
      call.done();
    } else {
      auto result = fn(call);
      call.done();
      return result;
    }
  } catch (const platform::Error& e) {
    call.failed(e);
    throw;
  }
}

// Raised when the program behind a held MBApplication or MBGlobal object has been unloaded since
// that object was handed out.
[[noreturn]] void notRunning(std::string_view name) {
  throw platform::Error(errors::kArgument,
                        "MapBasic application " + std::string(name) + " is not running.");
}

// A value the program writes into a global, as MapBasic holds it.
Value fromVariant(const platform::Variant& v) {
  using Kind = platform::Variant::Kind;
  switch (v.kind()) {
    case Kind::Empty:
      // An empty Variant is stored as an empty string.
      return Value(std::string());
    case Kind::Boolean:
      return Value(v.toBool());
    case Kind::Integer:
      return Value(v.toInteger());
    case Kind::Long:
      return Value(v.toLong());
    case Kind::Single:
    // Single and Double are both widened to a double.
    case Kind::Double:
      return Value(v.toDouble());
    case Kind::String:
      return Value(v.toString());
    case Kind::Object:
      break;
  }
  // Object values, and any kind the switch does not return for, end in a type mismatch.
  errors::typeMismatch();
}

class Global final : public MBGlobal {
 public:
  // The program is held weakly, so an MBGlobal outlives an unload, and each access looks the
  // program up again.
  Global(std::shared_ptr<MapInfoApplication> app, std::weak_ptr<ResidentProgram> program,
         std::string appName, std::string name)
      : app_(std::move(app)),
        program_(std::move(program)),
        appName_(std::move(appName)),
        name_(std::move(name)) {}

  std::string className() const override { return "MBGlobal"; }

  std::string Name() override { return variable().name; }

  platform::Variant Value() override {
    return recorded(app_->session(), Channel::GlobalRead, name_, [&](Session::Call& call) {
      // An injected answer for this read takes the place of the variable's real value.
      std::string answer = call.injectedAnswer() ? *call.injectedAnswer() : variable().value.text();
      call.done(answer);
      return platform::Variant(std::move(answer));
    });
  }

  void SetValue(const platform::Variant& value) override {
    recorded(app_->session(), Channel::GlobalWrite, name_, [&](Session::Call& call) {
      Variable& var = variable();
      Variables::assign(var, fromVariant(value));
      // The entry records the variable's value as it stands after the assignment, not the Variant
      // that was sent.
      call.done(var.value.text());
    });
  }

 private:
  Variable& variable() {
    std::shared_ptr<ResidentProgram> program = program_.lock();
    if (!program) notRunning(appName_);
    // The variable is looked up by name on each access, so a global that has gone away raises
    // unknownName.
    Variable* var = program->globals().find(name_);
    if (!var) errors::unknownName(name_);
    return *var;
  }

  std::shared_ptr<MapInfoApplication> app_;
  std::weak_ptr<ResidentProgram> program_;
  std::string appName_;
  std::string name_;
};

class GlobalList final : public MBGlobalList {
 public:
  GlobalList(std::shared_ptr<MapInfoApplication> app, std::weak_ptr<ResidentProgram> program,
             std::string appName)
      : app_(std::move(app)), program_(std::move(program)), appName_(std::move(appName)) {}

  std::string className() const override { return "MBGlobals"; }

  int32_t Count() override {
    return recorded(
        app_->session(), Channel::MBApplications, appName_ + ".MBGlobals.Count",
        [&](Session::Call&) { return static_cast<int32_t>(program()->globals().size()); });
  }

  std::shared_ptr<MBGlobal> Item(std::string_view name) override {
    return recorded(app_->session(), Channel::MBApplications,
                    appName_ + ".MBGlobals.Item(" + std::string(name) + ")",
                    [&](Session::Call&) -> std::shared_ptr<MBGlobal> {
                      // Only a name that exists gets an MBGlobal; no lookup is deferred to its
                      // first read.
                      if (!program()->globals().contains(name)) errors::unknownName(name);
                      return std::make_shared<Global>(app_, program_, appName_, std::string(name));
                    });
  }

 private:
  std::shared_ptr<ResidentProgram> program() {
    std::shared_ptr<ResidentProgram> p = program_.lock();
    if (!p) notRunning(appName_);
    return p;
  }

  std::shared_ptr<MapInfoApplication> app_;
  std::weak_ptr<ResidentProgram> program_;
  std::string appName_;
};

class Application final : public MBApplication {
 public:
  Application(std::shared_ptr<MapInfoApplication> app, std::weak_ptr<ResidentProgram> program,
              std::string name)
      : app_(std::move(app)), program_(std::move(program)), name_(std::move(name)) {}

  std::string className() const override { return "MBApplication"; }

  std::string Name() override {
    return recorded(app_->session(), Channel::MBApplications, name_ + ".Name", [&](Session::Call&) {
      // program() is called here only for its not-running error; the name is the one captured when
      // the item was made.
      program();
      return name_;
    });
  }

  void Do(std::string_view message) override {
    // The message text itself is the entry's text; any error the companion raises is recorded on
    // this entry and reaches the caller.
    recorded(app_->session(), Channel::AppDo, message,
             [&](Session::Call&) { program()->message(message); });
  }

  std::shared_ptr<MBGlobalList> MBGlobals() override {
    return recorded(app_->session(), Channel::MBApplications, name_ + ".MBGlobals",
                    [&](Session::Call&) -> std::shared_ptr<MBGlobalList> {
                      program();
                      return std::make_shared<GlobalList>(app_, program_, name_);
                    });
  }

 private:
  std::shared_ptr<ResidentProgram> program() {
    std::shared_ptr<ResidentProgram> p = program_.lock();
    if (!p) notRunning(name_);
    return p;
  }

  std::shared_ptr<MapInfoApplication> app_;
  std::weak_ptr<ResidentProgram> program_;
  std::string name_;
};

class ApplicationList final : public MBApplicationList {
 public:
  explicit ApplicationList(std::shared_ptr<MapInfoApplication> app) : app_(std::move(app)) {}

  std::string className() const override { return "MBApplications"; }

  int32_t Count() override {
    Session& s = app_->session();
    return recorded(s, Channel::MBApplications, "Count",
                    [&](Session::Call&) { return static_cast<int32_t>(s.programCount()); });
  }

  std::shared_ptr<MBApplication> Item(int32_t index) override {
    Session& s = app_->session();
    return recorded(s, Channel::MBApplications, "Item(" + std::to_string(index) + ")",
                    [&](Session::Call&) {
                      // The index is 1-based: with two programs, Item(1) maps to program(0), and
                      // Item(0) or Item(3) is out of range.
                      if (index < 1 || static_cast<size_t>(index) > s.programCount())
                        errors::argumentOutOfRange("MBApplications", 1);
                      return item(s, static_cast<size_t>(index) - 1);
                    });
  }

  std::shared_ptr<MBApplication> Item(std::string_view name) override {
    Session& s = app_->session();
    return recorded(s, Channel::MBApplications, "Item(" + std::string(name) + ")",
                    [&](Session::Call&) {
                      const std::optional<size_t> k = s.programIndex(name);
                      if (!k) errors::argumentOutOfRange("MBApplications", 1);
                      return item(s, *k);
                    });
  }

 private:
  std::shared_ptr<MBApplication> item(Session& s, size_t k) {
    // The program's name is copied when the item is made, while the program is held weakly.
    return std::make_shared<Application>(app_, s.program(k), s.programName(k));
  }

  std::shared_ptr<MapInfoApplication> app_;
};

}  // namespace

Session& MapInfoApplication::session() {
  // A null session_ means the server is gone.
  if (!session_) errors::serverGone();
  return *session_;
}

void MapInfoApplication::Do(std::string_view statements) {
  // The last error is cleared at the start of each call and set only on failure, so a success
  // leaves code 0 and an empty message.
  lastErrorCode_ = 0;
  lastErrorMessage_.clear();
  try {
    session().doStatements(statements, Origin::program());
  } catch (const platform::Error& e) {
    lastErrorCode_ = e.number();
    lastErrorMessage_ = e.text();
    throw;
  }
}

std::string MapInfoApplication::Eval(std::string_view expression) {
  lastErrorCode_ = 0;
  lastErrorMessage_.clear();
  try {
    return session().eval(expression, Origin::program());
  } catch (const platform::Error& e) {
    lastErrorCode_ = e.number();
    lastErrorMessage_ = e.text();
    throw;
  }
}

void MapInfoApplication::RunMenuCommand(int32_t command) {
  lastErrorCode_ = 0;
  lastErrorMessage_.clear();
  try {
    session().runMenuCommand(command, Origin::program());
  } catch (const platform::Error& e) {
    lastErrorCode_ = e.number();
    lastErrorMessage_ = e.text();
    throw;
  }
}

void MapInfoApplication::SetCallback(std::shared_ptr<platform::mapinfo::Callback> callback) {
  Session& s = session();
  // A null callback is recorded as "Nothing".
  recorded(s, Channel::SetCallback, callback ? callback->className() : "Nothing",
           [&](Session::Call&) { s.setCallback(std::move(callback)); });
}

std::shared_ptr<MBApplicationList> MapInfoApplication::MBApplications() {
  Session& s = session();
  return recorded(s, Channel::MBApplications, "MBApplications", [&](Session::Call&) {
    // The list keeps the application alive through a shared_ptr made from shared_from_this.
    return std::make_shared<ApplicationList>(
        std::static_pointer_cast<MapInfoApplication>(shared_from_this()));
  });
}

int32_t MapInfoApplication::LastErrorCode() {
  // Unlike session(), this also treats a session that still exists but is gone as a gone server.
  if (!session_ || session_->gone()) errors::serverGone();
  return lastErrorCode_;
}

std::string MapInfoApplication::LastErrorMessage() {
  if (!session_ || session_->gone()) errors::serverGone();
  return lastErrorMessage_;
}

}  // namespace standins::mapinfo
