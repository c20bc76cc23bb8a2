// Property objects for the tests of the query functions, the attach and the callback, in
// place of Mapper and MIProps: they answer the late-bound Gets a test scripts
// ("titletext(4101)" -> "States Map"), or run a test's function for them, and fail every other
// member.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/automation/error.h"
#include "platform/automation/variant.h"
#include "platform/mapx.h"
#include "platform/text.h"

namespace tessaly::testing {

// Scripted late-bound Gets: the key is the member name, lower-cased, with its arguments'
// texts in brackets when there are any ("wintype(4101)", "selectionrows").
class ScriptedGets {
 public:
  // Maps each key to a function rather than a value, so a test can run its own code on every Get
  // of that key (count calls, change the answer between calls) as well as return a fixed answer.
  std::map<std::string, std::function<platform::Variant()>> answers;

  // Stores a lambda holding its own copy of `value` and replaces any earlier answer for the key;
  // the key must already be in the form get builds: lower-cased, with argument texts joined by ","
  // and no spaces.
  void set(std::string key, platform::Variant value) {
    answers[std::move(key)] = [value] { return value; };
  }
  // Builds the lookup key from the member lower-cased plus, when there are arguments, their texts
  // in brackets, e.g. "TitleText" with {4101} gives "titletext(4101)". A key with no answer throws
  // kMemberNotSupported naming that key, so an unscripted Get fails like an unsupported member.
  platform::Variant get(std::string_view member, std::span<const platform::Variant> args) const {
    std::string key = platform::lower(member);
    if (!args.empty()) {
      key += "(";
      // Only arguments after the first get a leading comma, so {1, 2} gives "(1,2)".
      for (size_t i = 0; i < args.size(); ++i) key += (i ? "," : "") + args[i].toString();
      key += ")";
    }
    auto it = answers.find(key);
    if (it == answers.end())
      throw platform::Error(platform::err::kMemberNotSupported, "no scripted answer: " + key);
    // The stored function runs on each Get, so it may also throw to stand for a failing member.
    return it->second();
  }
};

// Being [[noreturn]], it can end the value-returning overrides below with no return statement.
[[noreturn]] inline void notScripted() {
  platform::raise(platform::err::kMemberNotSupported);
}

// The only working members are className, the late-bound get and zoom; every other typed property
// raises kMemberNotSupported.
class FakeMapper final : public platform::mapx::MapProps {
 public:
  ScriptedGets gets;
  // What zoom() returns; stays 0 until the test sets it.
  double zoomWidth = 0;

  std::string className() const override { return "Mapper"; }
  // With the default empty args, a bare Get looks up the lower-cased member name alone.
  platform::Variant get(std::string_view member,
                        std::span<const platform::Variant> args = {}) override {
    return gets.get(member, args);
  }
  double zoom() const override { return zoomWidth; }
  void setZoom(double) override { notScripted(); }
  double centerX() const override { notScripted(); }
  void setCenterX(double) override { notScripted(); }
  double centerY() const override { notScripted(); }
  void setCenterY(double) override { notScripted(); }
  int32_t mapUnit() const override { notScripted(); }
  void setMapUnit(int32_t) override { notScripted(); }
};

// Reports "MIProps" and routes late-bound Gets through `gets`; every typed property, setStyle and
// both protected accessors raise kMemberNotSupported.
class FakeProps final : public platform::mapx::LayerProps {
 public:
  ScriptedGets gets;

  std::string className() const override { return "MIProps"; }
  platform::Variant get(std::string_view member,
                        std::span<const platform::Variant> args = {}) override {
    return gets.get(member, args);
  }
  std::string name() const override { notScripted(); }
  int32_t type() const override { notScripted(); }
  std::string fileSpec() const override { notScripted(); }
  bool visible() const override { notScripted(); }
  void setVisible(bool) override { notScripted(); }
  bool selectable() const override { notScripted(); }
  void setSelectable(bool) override { notScripted(); }
  bool editable() const override { notScripted(); }
  void setEditable(bool) override { notScripted(); }
  bool showNodes() const override { notScripted(); }
  void setShowNodes(bool) override { notScripted(); }
  bool showLineDirection() const override { notScripted(); }
  void setShowLineDirection(bool) override { notScripted(); }
  bool showCentroids() const override { notScripted(); }
  void setShowCentroids(bool) override { notScripted(); }
  bool autoLabel() const override { notScripted(); }
  void setAutoLabel(bool) override { notScripted(); }
  bool zoomLayer() const override { notScripted(); }
  void setZoomLayer(bool) override { notScripted(); }
  double zoomMin() const override { notScripted(); }
  void setZoomMin(double) override { notScripted(); }
  double zoomMax() const override { notScripted(); }
  void setZoomMax(double) override { notScripted(); }
  bool overrideStyle() const override { notScripted(); }
  void setOverrideStyle(bool) override { notScripted(); }
  void setStyle(const platform::mapx::StyleProps&) override { notScripted(); }

 protected:
  // Both accessors raise too, so any code path that reaches the style or label objects fails the
  // same way.
  std::shared_ptr<platform::mapx::StyleProps> styleProps() const override { notScripted(); }
  std::shared_ptr<platform::mapx::LabelProps> labelProps() const override { notScripted(); }
};

}  // namespace tessaly::testing
