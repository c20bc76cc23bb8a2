// Checked access to the program's arrays, which keep the host's indices: an index outside the
// array raises 9 (Subscript out of range), as the host does, instead of reading past it.
#pragma once

#include <cstdint>

#include "platform/automation/error.h"

namespace tessaly {

// The element `index` of `table` (a std::vector or the like). `first` is the array's first
// index: 1 for an array "from 1", whose element 0 is unused. An index below `first` or past the
// end raises 9.
template <typename Table>
decltype(auto) checkedAt(Table& table, int64_t index, int64_t first = 0) {
  if (index < first || index >= static_cast<int64_t>(table.size()))
    platform::raise(platform::err::kSubscriptOutOfRange);
  return table[static_cast<size_t>(index)];
}

}  // namespace tessaly
