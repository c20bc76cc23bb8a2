// Copies of the sample tables, opened and mapped in the simulated MapInfo.
#include "support/sample_map.h"

#include <string>

namespace tessaly::testing {

// For each table, every file in the sample folder with that stem is copied over any earlier copy.
// The table is then opened from the copy, so States, Roads and Cities open in that order before
// the optional map.
void openSampleTables(standins::mapinfo::Session& session, const std::filesystem::path& folder,
                      bool map) {
  namespace fs = std::filesystem;
  const fs::path data = folder / "data";
  fs::create_directories(data);
  for (const char* table : {"States", "Roads", "Cities"}) {
    for (const auto& entry : fs::directory_iterator(TESSALY_SAMPLE_DIR))
      if (entry.path().stem() == table)
        fs::copy(entry.path(), data / entry.path().filename(),
                 fs::copy_options::overwrite_existing);
    session.doStatements("Open Table \"" + (data / table).string() + ".tab\"");
  }
  if (map) session.doStatements("Map From States, Roads, Cities");
}

}  // namespace tessaly::testing
