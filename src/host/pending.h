// Procedures of other parts of the program that are called already but not built yet answer
// through notYetAvailable: one log line naming the procedure, so a run shows what it missed.
#pragma once

#include <string_view>

namespace tessaly {

// Writes "<procedure>: not yet available" to the log.
void notYetAvailable(std::string_view procedure) noexcept;

}  // namespace tessaly
