// The application object's state.
#include "platform/app.h"

namespace platform {
namespace {
// Tessaly until setBuild changes it.
Build gBuild = Build::Tessaly;
std::filesystem::path& folder() {
  // Captured once, from the working directory at the first call to folder, not at program start;
  // setPath overwrites it.
  static std::filesystem::path p = std::filesystem::current_path();
  return p;
}
}  // namespace

Build App::build() noexcept { return gBuild; }
void App::setBuild(Build build) noexcept { gBuild = build; }
// Any build other than Tessaly is titled "TessalyX".
std::string App::title() { return gBuild == Build::Tessaly ? "Tessaly" : "TessalyX"; }
std::string App::progIdPrefix() { return title() + "."; }
// Under the default build, progId("Mapper") gives "Tessaly.Mapper".
std::string App::progId(std::string_view className) { return progIdPrefix() + std::string(className); }
const std::filesystem::path& App::path() { return folder(); }
void App::setPath(std::filesystem::path p) { folder() = std::move(p); }

}  // namespace platform
