// Paths of the files in the program's folder.
#include "core/program_files.h"

#include "platform/app.h"

namespace tessaly {

std::filesystem::path programFile(std::string_view name) {
  return platform::App::path() / name;
}

}  // namespace tessaly
