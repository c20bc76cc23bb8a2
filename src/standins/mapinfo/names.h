// Hashing and comparison of MapBasic names without regard to case (keywords, functions,
// variables), for the lookup tables of the interpreter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/text.h"

namespace standins::mapinfo {

// The letters A-Z as a-z, inline: the lookups below run on every name an expression reads.
constexpr char lowerLetter(char c) noexcept {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

struct NoCaseHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept {
    uint64_t h = 14695981039346656037ull;
    for (char c : s) {
      h ^= static_cast<unsigned char>(lowerLetter(c));
      h *= 1099511628211ull;
    }
    return static_cast<size_t>(h);
  }
};

struct NoCaseEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (lowerLetter(a[i]) != lowerLetter(b[i])) return false;
    return true;
  }
};

// Exact text as a key, looked up by string_view without a copy (parse caches).
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

}  // namespace standins::mapinfo
