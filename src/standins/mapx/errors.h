// The MapX stand-in's errors (the model's numbers and texts) and the conversion of late-bound
// arguments: Long and Double arguments given as text convert strictly, so text that is not a
// number fails with "invalid argument" instead of reading as 0.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/automation/object.h"
#include "platform/automation/variant.h"

namespace standins::mapx {

using Args = std::span<const platform::Variant>;

// The text of one of the model's error numbers (1001..1010), or the standard text.
std::string errorText(int32_t number);
// Throws platform::Error{number, errorText(number)}.
[[noreturn]] void fail(int32_t number);

// The argument at index, or Empty when the caller left it out.
const platform::Variant& argAt(Args args, size_t index);
// The argument at index; a missing one raises "invalid argument".
const platform::Variant& required(Args args, size_t index);

int32_t toLong(const platform::Variant& v);
double toDouble(const platform::Variant& v);
bool toBool(const platform::Variant& v);
std::string toText(const platform::Variant& v);
// The object of an argument; Empty and Nothing give nullptr, anything else not an object
// raises "invalid argument".
platform::ObjectRef toObjectArg(const platform::Variant& v);

// The Variant holding an object (nullptr gives Nothing).
template <class T>
platform::Variant objectValue(std::shared_ptr<T> object) {
  return platform::Variant(platform::ObjectRef(std::move(object)));
}

// A value as the transcript and the pick dialogs write it: strings quoted, booleans True or
// False, numbers in their shortest form, objects by class name.
std::string valueText(const platform::Variant& v);

}  // namespace standins::mapx
