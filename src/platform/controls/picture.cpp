// Pictures: construction and BMP files. The reader takes uncompressed BMPs of 1, 4, 8, 24 and
// 32 bits per pixel, bottom-up or top-down, with the core (12-byte) or any later info header;
// the writer makes 32-bit BMPs that keep the alpha channel.
#include "platform/controls/picture.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>

#include "platform/automation/error.h"
#include "platform/os/files.h"

namespace platform {
namespace {

// BMP compression codes.
constexpr uint32_t kBiRgb = 0, kBiBitfields = 3, kBiAlphaBitfields = 6;
constexpr int32_t kPathFileAccessError = 75;

[[noreturn]] void unreadable() {
  raise(err::kFileNotFound);
}

class Bytes {
 public:
  explicit Bytes(const std::vector<uint8_t>& data) : d_(data) {}
  size_t size() const { return d_.size(); }
  uint8_t u8(size_t at) const {
    if (at >= d_.size()) unreadable();
    return d_[at];
  }
  uint16_t u16(size_t at) const { return static_cast<uint16_t>(u8(at) | u8(at + 1) << 8); }
  uint32_t u32(size_t at) const { return u16(at) | static_cast<uint32_t>(u16(at + 2)) << 16; }
  int32_t s32(size_t at) const { return static_cast<int32_t>(u32(at)); }

 private:
  const std::vector<uint8_t>& d_;
};

uint32_t opaque(uint8_t r, uint8_t g, uint8_t b) {
  return 0xFF000000u | uint32_t{r} << 16 | uint32_t{g} << 8 | b;
}

// One channel of a bit-field pixel, scaled to 0..255; `none` when the mask is empty.
uint32_t channel(uint32_t pixel, uint32_t mask, uint32_t none) {
  if (!mask) return none;
  int shift = 0;
  while (!(mask >> shift & 1)) ++shift;
  const uint32_t max = mask >> shift;
  const uint32_t value = (pixel & mask) >> shift;
  return static_cast<uint32_t>((uint64_t{value} * 255 + max / 2) / max);
}

enum class FileRead { Read, NotAFile, Unreadable };

// The whole content of a file in as few system calls as a small file allows: open, one read
// that comes back short, close. NotAFile when nothing or a folder has the name.
FileRead readWhole(const std::filesystem::path& path, std::vector<uint8_t>& data) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return errno == ENOENT || errno == ENOTDIR ? FileRead::NotAFile : FileRead::Unreadable;
  FileRead result = FileRead::Read;
  data.clear();
  uint8_t chunk[16 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result = errno == EISDIR ? FileRead::NotAFile : FileRead::Unreadable;
      break;
    }
    data.insert(data.end(), chunk, chunk + n);
    // A regular file's read comes back short only at its end.
    if (static_cast<size_t>(n) < sizeof chunk) break;
  }
  ::close(fd);
  return result;
}

Picture decodeBmp(const std::vector<uint8_t>& data, const std::filesystem::path& path);

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

Picture makePicture(int32_t width, int32_t height, std::vector<uint32_t> argb, std::string source) {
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
  std::vector<uint8_t> data;
  if (readWhole(path, data) != FileRead::Read) unreadable();
  return decodeBmp(data, path);
}

Picture loadPictureIfPresent(std::string_view path) {
  if (path.empty()) return nullptr;
  const std::filesystem::path native = os::nativePath(path);
  std::vector<uint8_t> data;
  switch (readWhole(native, data)) {
    case FileRead::Read:
      return decodeBmp(data, native);
    case FileRead::Unreadable:
      unreadable();
    case FileRead::NotAFile:
      break;
  }
  // Not there as written: the name may differ in case only.
  if (!os::FileExists(path)) return nullptr;
  return loadPicture(os::resolvePath(path));
}

namespace {

Picture decodeBmp(const std::vector<uint8_t>& data, const std::filesystem::path& path) {
  const Bytes b(data);
  if (b.u8(0) != 'B' || b.u8(1) != 'M') unreadable();
  const uint32_t dataOffset = b.u32(10);
  const uint32_t headerSize = b.u32(14);

  int64_t width = 0, height = 0;
  uint32_t bpp = 0, compression = kBiRgb, colorsUsed = 0;
  size_t paletteEntry = 4;
  uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  size_t paletteAt = 14 + size_t{headerSize};
  if (headerSize == 12) {
    width = b.u16(18);
    height = b.u16(20);
    bpp = b.u16(24);
    paletteEntry = 3;
  } else if (headerSize >= 40) {
    width = b.s32(18);
    height = b.s32(22);
    bpp = b.u16(28);
    compression = b.u32(30);
    colorsUsed = b.u32(46);
    if (compression == kBiBitfields || compression == kBiAlphaBitfields) {
      // The masks follow a 40-byte header; later headers hold them in the same place.
      const bool withAlpha = compression == kBiAlphaBitfields || headerSize >= 56;
      for (size_t i = 0; i < (withAlpha ? 4u : 3u); ++i) masks[i] = b.u32(54 + 4 * i);
      if (headerSize == 40) paletteAt += withAlpha ? 16 : 12;
    }
  } else {
    unreadable();
  }

  const bool bitfields = compression == kBiBitfields || compression == kBiAlphaBitfields;
  if (width <= 0 || height == 0) unreadable();
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) unreadable();
  if (compression != kBiRgb && !(bpp == 32 && bitfields)) unreadable();
  const bool topDown = height < 0;
  if (topDown) height = -height;

  std::vector<uint32_t> palette;
  if (bpp <= 8) {
    const uint32_t entries = colorsUsed ? colorsUsed : 1u << bpp;
    if (entries > 256) unreadable();
    for (uint32_t i = 0; i < entries; ++i) {
      const size_t at = paletteAt + i * paletteEntry;
      palette.push_back(opaque(b.u8(at + 2), b.u8(at + 1), b.u8(at)));
    }
  }

  const uint64_t stride = (static_cast<uint64_t>(width) * bpp + 31) / 32 * 4;
  if (dataOffset > data.size() ||
      static_cast<uint64_t>(height) > (data.size() - dataOffset) / stride)
    unreadable();

  const auto w = static_cast<size_t>(width), h = static_cast<size_t>(height);
  std::vector<uint32_t> argb(w * h);
  bool anyAlpha = false;  // a plain 32-bit file with every fourth byte 0 is opaque
  // Every row lies whole inside the data (checked above): its bytes are read directly.
  for (size_t row = 0; row < h; ++row) {
    const uint8_t* line = data.data() + dataOffset + row * stride;
    uint32_t* out = &argb[(topDown ? row : h - 1 - row) * w];
    if (bpp == 24) {
      for (const uint8_t* at = line; at != line + 3 * w; at += 3)
        *out++ = opaque(at[2], at[1], at[0]);
      continue;
    }
    for (size_t x = 0; x < w; ++x) {
      if (bpp <= 8) {
        const size_t bit = x * bpp;
        const uint32_t index =
            static_cast<uint32_t>(line[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        if (index >= palette.size()) unreadable();
        out[x] = palette[index];
        continue;
      }
      const uint8_t* at = line + 4 * x;
      const uint32_t pixel =
          at[0] | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
      if (bitfields) {
        out[x] = channel(pixel, masks[3], 255) << 24 | channel(pixel, masks[0], 0) << 16 |
                 channel(pixel, masks[1], 0) << 8 | channel(pixel, masks[2], 0);
      } else {
        out[x] = pixel;
        anyAlpha = anyAlpha || (pixel >> 24) != 0;
      }
    }
  }
  if (bpp == 32 && !bitfields && !anyAlpha)
    for (uint32_t& p : argb) p |= 0xFF000000u;
  return makePicture(static_cast<int32_t>(width), static_cast<int32_t>(height), std::move(argb),
                     path.string());
}

}  // namespace

void savePictureBmp(const Picture& picture, const std::filesystem::path& path) {
  if (!picture || picture->width <= 0 || picture->height <= 0 ||
      picture->argb.size() < static_cast<size_t>(picture->width) * picture->height)
    raise(err::kInvalidProcedureCall);
  const auto w = static_cast<uint32_t>(picture->width);
  const auto h = static_cast<uint32_t>(picture->height);
  constexpr uint32_t kHeaderSize = 108;  // the V4 header carries the alpha mask
  constexpr uint32_t kDataOffset = 14 + kHeaderSize;
  const uint32_t imageSize = w * h * 4;

  std::vector<uint8_t> out;
  out.reserve(kDataOffset + imageSize);
  out.push_back('B');
  out.push_back('M');
  put32(out, kDataOffset + imageSize);
  put32(out, 0);
  put32(out, kDataOffset);
  put32(out, kHeaderSize);
  put32(out, w);
  put32(out, h);  // bottom-up
  put16(out, 1);  // planes
  put16(out, 32);
  put32(out, kBiBitfields);
  put32(out, imageSize);
  put32(out, 3780);  // 96 dpi in pixels per metre, both ways
  put32(out, 3780);
  put32(out, 0);  // colours used
  put32(out, 0);  // colours important
  put32(out, 0x00FF0000);
  put32(out, 0x0000FF00);
  put32(out, 0x000000FF);
  put32(out, 0xFF000000);
  put32(out, 0x73524742);      // colour space "sRGB"
  out.resize(kDataOffset, 0);  // end points and gamma, unused with sRGB
  for (uint32_t row = h; row-- > 0;)
    for (uint32_t x = 0; x < w; ++x) put32(out, picture->argb[size_t{row} * w + x]);

  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  file.close();
  if (!file) throw Error(kPathFileAccessError, "Path/File access error");
}

}  // namespace platform
