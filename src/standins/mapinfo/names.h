// Hashing and comparison of MapBasic names without regard to case (keywords, functions,
// variables), for the lookup tables of the interpreter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/text.h"

namespace standins::mapinfo {

struct NoCaseHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept {
    uint64_t h = 14695981039346656037ull;
    for (char c : s) {
      h ^= static_cast<unsigned char>(platform::asciiLower(c));
      h *= 1099511628211ull;
    }
    return static_cast<size_t>(h);
  }
};

struct NoCaseEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept {
    return platform::iequals(a, b);
  }
};

// Exact text as a key, looked up by string_view without a copy (parse caches).
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

}  // namespace standins::mapinfo
