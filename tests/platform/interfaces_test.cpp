// The MapInfo interfaces in use: the running application found by its ProgID, calling back
// and reaching the companion's globals by name.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/automation/error.h"
#include "platform/automation/factory.h"
#include "platform/mapinfo.h"
#include "platform/text.h"

namespace platform {
namespace {

// Holds one named global. Name returns the name given at construction, and Value returns whatever
// SetValue stored last, or an empty Variant before any set.
class FakeGlobal : public mapinfo::MBGlobal {
 public:
  explicit FakeGlobal(std::string name) : name_(std::move(name)) {}
  std::string className() const override { return "MBGlobal"; }
  std::string Name() override { return name_; }
  Variant Value() override { return value_; }
  void SetValue(const Variant& value) override { value_ = value; }

 private:
  std::string name_;
  Variant value_;
};

// globals_ is ordered with ILess, which the test relies on to find "VQadvice" under "vqadvice".
// The list holds only that global, and an unknown name throws Error 1 instead of returning null.
class FakeGlobals : public mapinfo::MBGlobalList {
 public:
  std::string className() const override { return "MBGlobals"; }
  int32_t Count() override { return static_cast<int32_t>(globals_.size()); }
  std::shared_ptr<mapinfo::MBGlobal> Item(std::string_view name) override {
    auto it = globals_.find(name);
    if (it == globals_.end()) throw Error(1, "Variable " + std::string(name) + " not defined.");
    return it->second;
  }

 private:
  std::map<std::string, std::shared_ptr<FakeGlobal>, ILess> globals_{
      {"VQadvice", std::make_shared<FakeGlobal>("VQadvice")}};
};

// Each MBGlobals call hands out the same globals list, so a value set through one call is seen
// through any later one.
class FakeCompanion : public mapinfo::MBApplication {
 public:
  std::string className() const override { return "MBApplication"; }
  std::string Name() override { return "Orvane.mbx"; }
  void Do(std::string_view) override {}
  std::shared_ptr<mapinfo::MBGlobalList> MBGlobals() override { return globals_; }

 private:
  std::shared_ptr<FakeGlobals> globals_ = std::make_shared<FakeGlobals>();
};

// Holds the one companion. Item by number accepts only 1, and Item by name compares with iequals,
// so "ORVANE.MBX" finds "Orvane.mbx".
class FakeApplications : public mapinfo::MBApplicationList {
 public:
  std::string className() const override { return "MBApplications"; }
  int32_t Count() override { return 1; }
  std::shared_ptr<mapinfo::MBApplication> Item(int32_t index) override {
    if (index != 1) throw Error(1, "Index out of range.");
    return companion_;
  }
  std::shared_ptr<mapinfo::MBApplication> Item(std::string_view name) override {
    if (!iequals(name, companion_->Name())) throw Error(1, "No application " + std::string(name));
    return companion_;
  }

 private:
  std::shared_ptr<FakeCompanion> companion_ = std::make_shared<FakeCompanion>();
};

// Eval always answers "T" and the error accessors report nothing. The only state is the
// applications list and the callback set last.
class FakeMapInfo : public mapinfo::Application {
 public:
  std::string className() const override { return "Application"; }
  void Do(std::string_view) override {}
  std::string Eval(std::string_view) override { return "T"; }
  void RunMenuCommand(int32_t) override {}
  void SetCallback(std::shared_ptr<mapinfo::Callback> callback) override {
    callback_ = std::move(callback);
  }
  std::shared_ptr<mapinfo::MBApplicationList> MBApplications() override { return applications_; }
  int32_t LastErrorCode() override { return 0; }
  std::string LastErrorMessage() override { return ""; }

  // What the event loop would deliver after a change to a window.
  void deliverWindowChange(int32_t windowId) {
    // After SetCallback(nullptr), a change is dropped.
    if (callback_) callback_->WindowContentsChanged(windowId);
  }

 private:
  std::shared_ptr<FakeApplications> applications_ = std::make_shared<FakeApplications>();
  std::shared_ptr<mapinfo::Callback> callback_;
};

class RecordingCallback : public mapinfo::Callback {
 public:
  std::string className() const override { return "MICallback"; }
  void RunCommand(std::string message) override { commands.push_back(std::move(message)); }
  void WindowContentsChanged(int32_t windowId) override { windows.push_back(windowId); }

  std::vector<std::string> commands;
  std::vector<int32_t> windows;
};

class MapInfoInterfaces : public testing::Test {
 protected:
  // The test registers an object under a ProgID. resetObjectTables clears that so later tests
  // start with no running objects.
  void TearDown() override { resetObjectTables(); }
};

TEST_F(MapInfoInterfaces, RunningApplicationIsBoundByProgIdAndReachesTheCompanion) {
  auto mapInfo = std::make_shared<FakeMapInfo>();
  registerActiveObject(mapinfo::kRuntimeProgId, mapInfo);
  // The lookup uses a lower-case spelling and must still return the very object registered.
  auto app = std::dynamic_pointer_cast<mapinfo::Application>(getObject("mapinfo.runtime"));
  ASSERT_EQ(app, mapInfo);

  auto callback = std::make_shared<RecordingCallback>();
  app->SetCallback(callback);
  mapInfo->deliverWindowChange(4101);
  app->SetCallback(nullptr);
  mapInfo->deliverWindowChange(4102);
  // Only 4101 reaches the callback, because 4102 is delivered after the callback was cleared.
  EXPECT_EQ(callback->windows, std::vector<int32_t>{4101});

  // The value set through the companion found by name is read back through the one found by index
  // 1. Both are one object with one globals list.
  auto companion = app->MBApplications()->Item("ORVANE.MBX");
  companion->MBGlobals()->Item("vqadvice")->SetValue("resize");
  EXPECT_EQ(app->MBApplications()->Item(1)->MBGlobals()->Item("VQadvice")->Value(),
            Variant("resize"));
  EXPECT_THROW(companion->MBGlobals()->Item("VQnothing"), Error);
}

}  // namespace
}  // namespace platform
