// Pictures: construction and BMP files.
#include "platform/controls/picture.h"

#include <fstream>

#include "platform/automation/error.h"

namespace platform {

Picture makePicture(int32_t width, int32_t height, std::vector<uint32_t> argb,
                    std::string source) {
  auto p = std::make_shared<PictureData>();
  p->width = width;
  p->height = height;
  p->argb = std::move(argb);
  p->argb.resize(static_cast<size_t>(width) * height);
  p->source = std::move(source);
  return p;
}

Picture loadPicture(const std::filesystem::path& path) {
  if (path.empty()) return nullptr;
  raise(err::kFileNotFound);  // the BMP reader is still to be built
}

void savePictureBmp(const Picture&, const std::filesystem::path&) {}

}  // namespace platform
