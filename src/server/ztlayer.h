// ztLayer: the entry class clients create by ProgID. Beside MapInfo the companion calls
// RunMapInfoLayer; a MapX host calls RunLayer with its map. Both show a layer window and
// return when it has been closed; ExitLayer closes the floating window from outside. The
// class keeps no data: it works on the shared state, and every method traps its own errors.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/automation/object.h"

namespace tessaly {

class ztLayer final : public platform::Object {
 public:
  std::string className() const override { return "ztLayer"; }

  // The MapX host's entry: "ok" when the user accepted, "cancel" otherwise, "" when the call
  // failed before the floating window was loaded (among others when MapX 4 is missing).
  std::string RunLayer(platform::ObjectRef Map1);
  // Unloads the floating window: "OK", or "" when the unload failed.
  std::string ExitLayer();
  // MapInfo's entry: shows the docked window, again each time the dock switch asks for it;
  // "ok" however the window was closed, "" when the call failed before that.
  std::string RunMapInfoLayer();

  // The three methods by name, as clients call them.
  platform::Variant call(std::string_view method,
                         std::span<const platform::Variant> args = {}) override;
};

// Lets go of the shared objects a pass leaves behind (MapInfo itself and the file-system object
// stay until shut-down).
void releasePassObjects();

}  // namespace tessaly
