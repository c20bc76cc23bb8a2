// Shared pieces of the MapX stand-in tests: a fixture that gives each test a fresh world
// (event loop, object tables with the stand-in installed, scripted dialogs, clipboard,
// transcript), the sample tables the build wrote, and small helpers for late-bound calls and
// for expecting an error number.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/error.h"
#include "platform/automation/factory.h"
#include "platform/controls/headless_loop.h"
#include "platform/os/clipboard.h"
#include "platform/os/dialogs.h"
#include "standins/mapx/install.h"
#include "standins/mapx/map.h"
#include "standins/mapx/transcript.h"

namespace standins::mapx::testing_support {

namespace fs = std::filesystem;

inline fs::path sampleTable(std::string_view name) {
  return fs::path(TESSALY_SAMPLE_DIR) / name;
}

// The error number a call raised, or 0 when it ran.
inline int32_t errorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const platform::Error& e) {
    return e.number();
  }
  return 0;
}

// Late-bound helpers.
inline platform::Variant get(const platform::ObjectRef& o, std::string_view member,
                             std::vector<platform::Variant> args = {}) {
  return o->get(member, args);
}
inline platform::ObjectRef object(const platform::ObjectRef& o, std::string_view member,
                                  std::vector<platform::Variant> args = {}) {
  return o->get(member, args).toObject();
}
inline platform::Variant call(const platform::ObjectRef& o, std::string_view method,
                              std::vector<platform::Variant> args = {}) {
  return o->call(method, args);
}

// Whether a picture has a pixel that is not `background` (an ARGB word).
inline bool hasInk(const platform::Picture& p, uint32_t background = 0xFFFFFFFFu) {
  if (!p) return false;
  for (uint32_t px : p->argb)
    if (px != background) return true;
  return false;
}

class MapxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headlessLoop().reset();
    platform::resetObjectTables();
    platform::os::scriptedDialogs().reset();
    platform::os::memoryClipboard().Clear();
    transcript().clear();
    install();
  }
  void TearDown() override {
    uninstall();
    platform::resetObjectTables();
    platform::headlessLoop().reset();
    platform::os::scriptedDialogs().reset();
  }

  // A windowless map holding the sample tables named, the first on top.
  std::shared_ptr<MapObject> sampleMap(std::vector<std::string> tables, std::string name = "Map") {
    auto map = std::make_shared<MapObject>(std::move(name));
    for (const std::string& t : tables)
      map->layers()->add(sampleTable(t + ".tab").string(), map->layers()->count() + 1);
    return map;
  }
};

}  // namespace standins::mapx::testing_support
