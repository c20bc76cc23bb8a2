// MapBasic variables.
#include "standins/mapinfo/variables.h"

#include "standins/mapinfo/errors.h"

namespace standins::mapinfo {

// The look-up ignores case through NoCaseHash and NoCaseEqual. The pointer refers into the map's
// node and stays valid until that name is removed or the map is cleared.
Variable* Variables::find(std::string_view name) noexcept {
  auto it = vars_.find(name);
  return it == vars_.end() ? nullptr : &it->second;
}

const Variable* Variables::find(std::string_view name) const noexcept {
  auto it = vars_.find(name);
  return it == vars_.end() ? nullptr : &it->second;
}

// try_emplace leaves an existing entry untouched, so a duplicate raises before anything changes.
// The key and Variable::name keep the name as first given.
Variable& Variables::define(std::string_view name, Type type) {
  auto [it, added] = vars_.try_emplace(std::string(name));
  if (!added) errors::variableDefined(name);
  it->second = Variable{std::string(name), type, initialValue(type)};
  return it->second;
}

void Variables::remove(std::string_view name) {
  auto it = vars_.find(name);
  if (it == vars_.end()) errors::unknownName(name);
  vars_.erase(it);
}

// An Alias stores the String unchanged instead of converting it, and refuses any other type. Every
// other type goes through convert, whose errors leave the old value in place.
void Variables::assign(Variable& var, const Value& value) {
  if (var.type == Type::Alias) {
    if (!value.isString()) errors::typeMismatch();
    var.value = value;
    return;
  }
  var.value = convert(value, var.type);
}

void Variables::assign(std::string_view name, const Value& value) {
  Variable* var = find(name);
  if (!var) errors::unknownName(name);
  assign(*var, value);
}

}  // namespace standins::mapinfo
