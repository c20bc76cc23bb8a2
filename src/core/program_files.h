// The files the program keeps in its own folder (the preferences file and the log), and the
// one way their paths are formed.
#pragma once

#include <filesystem>
#include <string_view>

namespace tessaly {

inline constexpr std::string_view kPrefsFileName = "Orvane.prf";
inline constexpr std::string_view kLogFileName = "Orvane.log";

// The file of that name in the program's folder.
std::filesystem::path programFile(std::string_view name);

}  // namespace tessaly
