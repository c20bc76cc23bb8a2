// MICallback: the object the program registers with MapInfo. MapInfo calls RunCommand when a
// button of the hidden pad "Callback" runs (the companion's advice, read from its global
// "VQadvice") and WindowContentsChanged after a window's contents changed. The class keeps
// no data; it works on the shared state, and no error of it reaches MapInfo.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/mapinfo.h"

namespace tessaly {

class MICallback final : public platform::mapinfo::Callback {
 public:
  std::string className() const override { return "MICallback"; }

  // Acts on the companion's advice while the grid is ready: "resize", "restore", "getdir ...",
  // "style", "close <id>", "focus <id>", "sel <id>", "exit vq" (or any message of button
  // 2002), "exit mapinfo"; any other advice is told to the user as unknown.
  void RunCommand(std::string msg) override;
  // Follows a change of window winId while the grid is ready: a window the tree does not know
  // rebuilds the tree; the user's map window updates the floating window's scale captions.
  void WindowContentsChanged(int32_t winId) override;

  // The two members by name, as a button pad's `Calling OLE "RunCommand"` calls them.
  platform::Variant call(std::string_view method,
                         std::span<const platform::Variant> args = {}) override;
};

}  // namespace tessaly
