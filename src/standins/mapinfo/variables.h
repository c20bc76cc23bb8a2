// The session's MapBasic variables: one scope shared by every Do and Eval, names without
// regard to case, each with its declared type (Dim) and current value.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "standins/mapinfo/names.h"
#include "standins/mapinfo/value.h"

namespace standins::mapinfo {

struct Variable {
  std::string name;  // as first declared
  Type type = Type::Logical;
  Value value;  // an Alias holds its text as a String
};

class Variables {
 public:
  Variable* find(std::string_view name) noexcept;
  const Variable* find(std::string_view name) const noexcept;
  bool contains(std::string_view name) const noexcept { return find(name) != nullptr; }

  // A new variable holding its type's initial value. An existing name: "Variable <v> already
  // defined.".
  Variable& define(std::string_view name, Type type);
  // "Variable or Field <v> not defined." when there is none.
  void remove(std::string_view name);
  // Stores value converted to the variable's type (value.h: convert).
  static void assign(Variable& var, const Value& value);
  // The variable of that name, converted and stored; unknown: "Variable or Field <v> not
  // defined.". For statements that write into variables (Metadata ... Into).
  void assign(std::string_view name, const Value& value);

  size_t size() const noexcept { return vars_.size(); }
  void clear() noexcept { vars_.clear(); }

 private:
  std::unordered_map<std::string, Variable, NoCaseHash, NoCaseEqual> vars_;
};

}  // namespace standins::mapinfo
