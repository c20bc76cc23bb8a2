// The application object: which of the two builds is running (set once by the executable),
// the title every untitled message box carries, the ProgID prefix of the server's classes,
// and the program's folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

enum class Build { Tessaly, TessalyX };

class App {
 public:
  static Build build() noexcept;
  static void setBuild(Build build) noexcept;
  static bool isEarlierBuild() noexcept { return build() == Build::TessalyX; }

  // "Tessaly" or "TessalyX".
  static std::string title();
  // "Tessaly." or "TessalyX.": a server class's ProgID is the prefix and the class name.
  static std::string progIdPrefix();
  static std::string progId(std::string_view className);

  // The program's folder: the executable's folder; tests set their own.
  static const std::filesystem::path& path();
  static void setPath(std::filesystem::path folder);
};

}  // namespace platform
