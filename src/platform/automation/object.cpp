// Default late-bound members: none is supported.
#include "platform/automation/object.h"

#include "platform/automation/error.h"

namespace platform {

// Each of the three late-bound entries raises kMemberNotSupported for any name and arguments; a
// subclass overrides the ones it answers.
Variant Object::get(std::string_view, std::span<const Variant>) {
  raise(err::kMemberNotSupported);
}

void Object::let(std::string_view, const Variant&, std::span<const Variant>) {
  raise(err::kMemberNotSupported);
}

Variant Object::call(std::string_view, std::span<const Variant>) {
  raise(err::kMemberNotSupported);
}

}  // namespace platform
