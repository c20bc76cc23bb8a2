// Picture and colour conversion for the Qt display, and the pixmap cache.
#include "platform/qt/pictures.h"

#include <cmath>
#include <map>
#include <memory>

#include "platform/controls/colors.h"

namespace platform::qt {
namespace {

struct Cached {
  std::weak_ptr<const PictureData> data;
  QPixmap pixmap;
};

// Keyed by the picture's address; the weak pointer tells a live picture from a later one
// that reuses the address.
std::map<const PictureData*, Cached>& cache() {
  static std::map<const PictureData*, Cached> entries;
  return entries;
}

}  // namespace

QImage toImage(const Picture& picture) {
  if (!picture || picture->width <= 0 || picture->height <= 0 ||
      picture->argb.size() < static_cast<size_t>(picture->width) * picture->height)
    return {};
  // The model's pixels are 0xAARRGGBB words, as QImage::Format_ARGB32 holds them.
  QImage view(reinterpret_cast<const uchar*>(picture->argb.data()), picture->width, picture->height,
              picture->width * 4, QImage::Format_ARGB32);
  return view.copy();
}

QPixmap toPixmap(const Picture& picture) {
  if (!picture) return {};
  auto& entries = cache();
  auto it = entries.find(picture.get());
  if (it != entries.end() && it->second.data.lock() == picture) return it->second.pixmap;
  if (entries.size() > 512)
    std::erase_if(entries, [](const auto& e) { return e.second.data.expired(); });
  QPixmap pixmap = QPixmap::fromImage(toImage(picture));
  entries[picture.get()] = Cached{picture, pixmap};
  return pixmap;
}

Picture fromImage(const QImage& image, std::string source) {
  if (image.isNull()) return nullptr;
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  std::vector<uint32_t> pixels(static_cast<size_t>(argb.width()) * argb.height());
  for (int y = 0; y < argb.height(); ++y) {
    const auto* line = reinterpret_cast<const uint32_t*>(argb.constScanLine(y));
    std::copy(line, line + argb.width(), pixels.begin() + static_cast<ptrdiff_t>(y) * argb.width());
  }
  return makePicture(argb.width(), argb.height(), std::move(pixels), std::move(source));
}

QColor modelColor(int32_t color) {
  return QColor::fromRgb(controls::resolveColor(color));
}

QFont modelFont(const std::string& name, double points, bool bold) {
  QFont font(QString::fromStdString(name));
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * kPixelsPerPoint))));
  font.setBold(bold);
  return font;
}

}  // namespace platform::qt
