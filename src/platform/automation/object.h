// Object: the base of every automation object (the server's classes, the MapX objects, the
// stand-in MapInfo). Program code calls objects through their typed C++ interfaces; the
// late-bound members below serve the places where a caller holds only a name.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/automation/variant.h"

namespace platform {

class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;

  // The class name, as TypeName would give it.
  virtual std::string className() const = 0;

  // Late-bound access, names without regard to case. Unknown members raise 438.
  virtual Variant get(std::string_view member, std::span<const Variant> args = {});
  virtual void let(std::string_view member, const Variant& value,
                   std::span<const Variant> args = {});
  virtual Variant call(std::string_view method, std::span<const Variant> args = {});
};

}  // namespace platform
