// MapInfo's automation object over a session: Do, Eval, RunMenuCommand, SetCallback, the
// running MapBasic applications with their globals, and the last error. Calls come from the
// program (origin "program"); each is recorded and may be refused by the test controls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/mapinfo.h"

namespace standins::mapinfo {

class Session;

class MapInfoApplication final : public platform::mapinfo::Application {
 public:
  explicit MapInfoApplication(Session& session) : session_(&session) {}

  std::string className() const override { return "MapInfoApplication"; }

  void Do(std::string_view statements) override;
  std::string Eval(std::string_view expression) override;
  void RunMenuCommand(int32_t command) override;
  void SetCallback(std::shared_ptr<platform::mapinfo::Callback> callback) override;
  std::shared_ptr<platform::mapinfo::MBApplicationList> MBApplications() override;
  int32_t LastErrorCode() override;
  std::string LastErrorMessage() override;

  // The session behind it; MapInfo gone (session ended or gone) raises the remote-server error.
  Session& session();
  // The session ended: every call fails from now on.
  void detach() noexcept { session_ = nullptr; }

 private:
  Session* session_;
  int32_t lastErrorCode_ = 0;
  std::string lastErrorMessage_;
};

}  // namespace standins::mapinfo
