// Picture: a shared, immutable bitmap (pixel size and 32-bit ARGB pixels) as the controls
// hold it in CellPicture, Picture and the image list. LoadPicture reads BMP files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct PictureData {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> argb;  // row-major, top row first; alpha 0 is transparent
  std::string source;          // the file or resource it came from, for tests and logs
};

// A picture handle: empty (no picture) or shared bitmap data.
using Picture = std::shared_ptr<const PictureData>;

Picture makePicture(int32_t width, int32_t height, std::vector<uint32_t> argb,
                    std::string source = {});
// LoadPicture: "" gives no picture; a missing or unreadable file raises 53.
Picture loadPicture(const std::filesystem::path& path);
// `If FileExists(path) Then LoadPicture(path)` in one look at the file system when the file is
// there: no picture when no file (a folder is none) has the name; an unreadable file raises
// 53. The path is the program's ("\" or "/"), matched without regard to case.
Picture loadPictureIfPresent(std::string_view path);
// Writes a 32-bit BMP with its alpha channel (tests and the stand-ins' picture exports). No
// picture raises 5; a file that cannot be written raises 75.
void savePictureBmp(const Picture& picture, const std::filesystem::path& path);

}  // namespace platform
