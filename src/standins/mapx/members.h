// The late-bound member table of a MapX object: each name (matched without regard to case)
// with its getter, setter or method. Objects answer get/let/call through one table built once
// per class, and every entry calls the object's typed member, so both ways in meet in one
// place.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/automation/error.h"
#include "platform/automation/variant.h"
#include "platform/text.h"
#include "standins/mapx/errors.h"

namespace standins::mapx {

template <class T>
class Members {
 public:
  using Getter = platform::Variant (*)(T&, Args);
  using Setter = void (*)(T&, const platform::Variant&, Args);
  using Method = platform::Variant (*)(T&, Args);

  Members& property(std::string_view name, Getter get, Setter let = nullptr) {
    Entry& e = entries_[std::string(name)];
    e.get = get;
    e.let = let;
    return *this;
  }
  Members& method(std::string_view name, Method call) {
    entries_[std::string(name)].call = call;
    return *this;
  }
  // The member an empty name means: a collection's Item.
  Members& defaultMember(std::string_view name) {
    default_ = name;
    return *this;
  }

  // A method read as a property runs; a property called as a method is read.
  platform::Variant get(T& self, std::string_view name, Args args) const {
    const Entry& e = find(name);
    if (e.get) return e.get(self, args);
    if (e.call) return e.call(self, args);
    platform::raise(platform::err::kMemberNotSupported);
  }
  void let(T& self, std::string_view name, const platform::Variant& value, Args args) const {
    const Entry& e = find(name);
    if (!e.let) platform::raise(platform::err::kMemberNotSupported);
    e.let(self, value, args);
  }
  platform::Variant call(T& self, std::string_view name, Args args) const {
    const Entry& e = find(name);
    if (e.call) return e.call(self, args);
    if (e.get) return e.get(self, args);
    platform::raise(platform::err::kMemberNotSupported);
  }
  bool has(std::string_view name) const { return entries_.contains(name); }

 private:
  struct Entry {
    Getter get = nullptr;
    Setter let = nullptr;
    Method call = nullptr;
  };
  const Entry& find(std::string_view name) const {
    auto it = entries_.find(name.empty() ? std::string_view(default_) : name);
    if (it == entries_.end()) platform::raise(platform::err::kMemberNotSupported);
    return it->second;
  }

  std::map<std::string, Entry, platform::ILess> entries_;
  std::string default_;
};

}  // namespace standins::mapx
