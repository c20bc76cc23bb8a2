// MapInfo's object passed through to another, for the benchmarks that time some of its calls:
// a subclass overrides the calls it times and does their work through inner().
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/mapinfo.h"

class ForwardingMapInfo : public platform::mapinfo::Application {
 public:
  explicit ForwardingMapInfo(std::shared_ptr<platform::mapinfo::Application> inner)
      : inner_(std::move(inner)) {}
  std::string className() const override { return inner_->className(); }
  void Do(std::string_view statements) override { inner_->Do(statements); }
  std::string Eval(std::string_view expression) override { return inner_->Eval(expression); }
  void RunMenuCommand(int32_t command) override { inner_->RunMenuCommand(command); }
  void SetCallback(std::shared_ptr<platform::mapinfo::Callback> callback) override {
    inner_->SetCallback(std::move(callback));
  }
  std::shared_ptr<platform::mapinfo::MBApplicationList> MBApplications() override {
    return inner_->MBApplications();
  }
  int32_t LastErrorCode() override { return inner_->LastErrorCode(); }
  std::string LastErrorMessage() override { return inner_->LastErrorMessage(); }

 protected:
  platform::mapinfo::Application& inner() { return *inner_; }

 private:
  std::shared_ptr<platform::mapinfo::Application> inner_;
};
