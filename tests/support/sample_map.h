// The sample tables in a test's own folder: copies of States, Roads and Cities as the build
// wrote them, opened in the simulated MapInfo and, when asked, mapped in that order.
#pragma once

#include <filesystem>

#include "standins/mapinfo/session.h"

namespace tessaly::testing {

// Copies the three tables into `folder`/data, over earlier copies, and opens them there; with
// `map`, "Map From States, Roads, Cities" makes the session's first map window.
void openSampleTables(standins::mapinfo::Session& session, const std::filesystem::path& folder,
                      bool map = true);

}  // namespace tessaly::testing
