// A folder of its own for a benchmark run, made under the system's temporary folder and removed
// with everything in it at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

class BenchFolder {
 public:
  // The folder's name starts "tessaly-<name>-".
  explicit BenchFolder(std::string_view name) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("tessaly-" + std::string(name) + "-XXXXXX"))
            .string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~BenchFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};
