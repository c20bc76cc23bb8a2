// BMP files: reading every uncompressed depth bottom-up and top-down from hand-made bytes,
// writing 32-bit files that keep alpha, and the errors of LoadPicture and SavePicture.
#include "platform/controls/picture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/automation/error.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Runs f and returns the number of the Error it throws, or 0 when it returns normally; any other
// exception passes through to the test.
int32_t pictureErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

// Appends the low `bytes` bytes of v, least significant first: put(out, 0x0102, 2) adds 0x02 then
// 0x01, and a negative height cast to uint32_t keeps its two's-complement low bytes, so -2 in two
// bytes is 0xFE 0xFF.
void put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A BMP file around hand-written pixel rows, given in file order and unpadded. The palette
// is 0xRRGGBB; a 40-byte header records its length as the colours used, and the core
// (12-byte) header gets a full palette of 3-byte entries. Bit-field masks follow a 40-byte
// header.
struct Bmp {
  int32_t width = 0;
  int32_t height = 0;  // negative: top-down
  // Bits per pixel; with the core header, 8 or fewer also fixes the palette length at 2 to the
  // power bpp.
  uint16_t bpp = 0;
  std::vector<uint32_t> palette = {};
  // Each row is padded by bytes() to a multiple of four; for a bottom-up file the first row given
  // is the bottom row of the picture.
  std::vector<std::vector<uint8_t>> rows = {};
  // Written only into the 40-byte header; the cases here use 1 for run-length and 3, with masks,
  // for bit fields.
  uint32_t compression = 0;
  std::vector<uint32_t> masks = {};
  // Either 40 or 12; the masks and palette entries written after the header are not counted in it.
  uint32_t headerSize = 40;

  // Builds the info header and palette first, so that their length is known when the 14-byte file
  // header records the file size and the pixel offset; the padded rows come last.
  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> info;
    put(info, headerSize, 4);
    // The core header has 16-bit width and height and no compression, colour-count or mask fields.
    if (headerSize == 12) {
      put(info, static_cast<uint32_t>(width), 2);
      put(info, static_cast<uint32_t>(height), 2);
      put(info, 1, 2);
      put(info, bpp, 2);
    } else {
      put(info, static_cast<uint32_t>(width), 4);
      put(info, static_cast<uint32_t>(height), 4);
      put(info, 1, 2);
      put(info, bpp, 2);
      put(info, compression, 4);
      put(info, 0, 4);     // image size
      put(info, 3780, 4);  // pixels per metre
      put(info, 3780, 4);
      put(info, static_cast<uint32_t>(palette.size()), 4);  // colours used
      put(info, 0, 4);
      for (uint32_t m : masks) put(info, m, 4);
    }
    // A core header at 8 bpp gets 256 three-byte entries (768 bytes), the unlisted ones written as
    // 0; any other header gets exactly the given palette in four-byte entries.
    const size_t entries = headerSize == 12 && bpp <= 8 ? size_t{1} << bpp : palette.size();
    for (size_t i = 0; i < entries; ++i)
      put(info, i < palette.size() ? palette[i] : 0, headerSize == 12 ? 3 : 4);

    std::vector<uint8_t> out = {'B', 'M'};
    std::vector<uint8_t> pixels;
    for (const auto& row : rows) {
      pixels.insert(pixels.end(), row.begin(), row.end());
      // Pads after each row: a 24-bpp row of width 2 is 6 bytes and becomes 8, and an 8-bpp row of
      // width 2 grows from 2 to 4.
      pixels.resize((pixels.size() + 3) / 4 * 4, 0);
    }
    // Total size, four reserved zero bytes, then the pixel offset 14 + info.size(), which holds
    // because the rows follow the palette with no gap.
    put(out, static_cast<uint32_t>(14 + info.size() + pixels.size()), 4);
    put(out, 0, 4);
    put(out, static_cast<uint32_t>(14 + info.size()), 4);
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
  }
};

class PictureFiles : public testing::Test {
 protected:
  // One directory per process and test name, so concurrent runs and other tests do not share
  // files; TearDown removes it with its contents.
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) /
           ("picture_test_" + std::to_string(getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The stream is a temporary destroyed at the end of the statement, so the file is closed and
  // flushed before the path is returned; an existing file of that name is overwritten.
  fs::path write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  fs::path dir_;
};

TEST_F(PictureFiles, ReadsEveryUncompressedDepth) {
  constexpr uint32_t kDark = 0x102030, kLight = 0xA0B0C0;
  constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;
  struct Case {
    const char* name;
    Bmp bmp;
    std::vector<uint32_t> argb;  // top row first
  };
  // Rows are in file order, so a bottom-up file lists its bottom row first: in the 1-bpp case 0xA0
  // gives bits 1,0,1 (light, dark, light) for the bottom row and 0x40 gives 0,1,0 for the top,
  // while argb lists the top row first. Pixel bytes at 24 and 32 bpp run blue, green, red, so
  // 0x01,0x02,0x03 reads as 0xFF030201.
  const Case cases[] = {
      {"1 bpp bottom-up",
       {3, 2, 1, {kDark, kLight}, {{0xA0}, {0x40}}},
       {0xFF102030, 0xFFA0B0C0, 0xFF102030, 0xFFA0B0C0, 0xFF102030, 0xFFA0B0C0}},
      {"4 bpp top-down",
       {3, -2, 4, {0, kRed, kGreen, kBlue}, {{0x12, 0x30}, {0x03, 0x20}}},
       {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000, 0xFF0000FF, 0xFF00FF00}},
      {"8 bpp bottom-up, two colours used",
       {2, 2, 8, {kDark, kLight}, {{1, 0}, {0, 1}}},
       {0xFF102030, 0xFFA0B0C0, 0xFFA0B0C0, 0xFF102030}},
      {"8 bpp core header",
       {2, 1, 8, {0, kRed, kGreen}, {{2, 1}}, 0, {}, 12},
       {0xFF00FF00, 0xFFFF0000}},
      {"24 bpp bottom-up with row padding",
       {2, 2, 24, {}, {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06}, {0x30, 0x20, 0x10, 0, 0, 0xFF}}},
       {0xFF102030, 0xFFFF0000, 0xFF030201, 0xFF060504}},
      {"24 bpp top-down", {1, -2, 24, {}, {{0xFF, 0, 0}, {0, 0, 0xFF}}}, {0xFF0000FF, 0xFFFF0000}},
      {"32 bpp with alpha in the fourth byte",
       {2, 1, 32, {}, {{0x10, 0x20, 0x30, 0x80, 0x01, 0x02, 0x03, 0x00}}},
       {0x80302010, 0x00030201}},
      {"32 bpp with every fourth byte 0 is opaque",
       {2, -1, 32, {}, {{0x10, 0x20, 0x30, 0x00, 0x01, 0x02, 0x03, 0x00}}},
       {0xFF302010, 0xFF030201}},
      {"32 bpp bit fields in RGBX order",
       {1, 1, 32, {}, {{0x10, 0x20, 0x30, 0x00}}, 3, {0x000000FF, 0x0000FF00, 0x00FF0000}},
       {0xFF102030}},
  };
  // Every case rewrites the same case.bmp, so each load sees only that case's bytes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = write("case.bmp", c.bmp.bytes());
    const Picture p = loadPicture(path);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->width, c.bmp.width);
    // A top-down file's negative height is reported as its magnitude.
    EXPECT_EQ(p->height, std::abs(c.bmp.height));
    EXPECT_EQ(p->argb, c.argb);
    EXPECT_EQ(p->source, path.string());
  }
}

TEST_F(PictureFiles, SavedPictureReadsBackWithAlpha) {
  const Picture original =
      makePicture(3, 2, {0x00000000, 0x80FF0000, 0xFF00FF00, 0x7F123456, 0x01ABCDEF, 0xFFFFFFFF});
  const fs::path path = dir_ / "saved.bmp";
  savePictureBmp(original, path);
  // A 14-byte file header, a 108-byte info header and 4 bytes for each of the six pixels; 32-bit
  // rows never need padding.
  EXPECT_EQ(fs::file_size(path), 14u + 108u + 3u * 2u * 4u);
  const Picture back = loadPicture(path);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->width, 3);
  EXPECT_EQ(back->height, 2);
  EXPECT_EQ(back->argb, original->argb);

  // A fully transparent picture stays transparent.
  const Picture clear = makePicture(2, 2, {0, 0, 0, 0});
  savePictureBmp(clear, path);
  EXPECT_EQ(loadPicture(path)->argb, clear->argb);
}

TEST_F(PictureFiles, NoPathGivesNoPicture) {
  // An empty path gives no picture and raises nothing.
  EXPECT_EQ(loadPicture(""), nullptr);
}

TEST_F(PictureFiles, MissingOrUnreadableFileRaises53) {
  try {
    loadPicture(dir_ / "missing.bmp");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), err::kFileNotFound);
    EXPECT_EQ(e.text(), "File not found");
  }
  // A directory raises the same number as a missing file.
  EXPECT_EQ(pictureErrorOf([&] { loadPicture(dir_); }), err::kFileNotFound);

  const Bmp good{2, 2, 8, {0x102030, 0xA0B0C0}, {{1, 0}, {0, 1}}};
  std::vector<uint8_t> truncated = good.bytes();
  // The last row is 2 bytes padded to 4, so the byte dropped is padding; the loader must reject
  // even that.
  truncated.pop_back();
  std::vector<uint8_t> notBmp = good.bytes();
  notBmp[0] = 'P';
  Bmp rle = good;
  rle.compression = 1;
  Bmp badIndex = good;
  // Index 2 is past a palette that records two colours used.
  badIndex.rows[0][0] = 2;  // two colours used
  Bmp depth16 = good;
  // 16 bpp with no palette, a depth these tests expect the loader to refuse.
  depth16.bpp = 16;
  depth16.palette.clear();
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"truncated pixels", truncated},        {"not a BMP", notBmp},
      {"run-length compressed", rle.bytes()}, {"index past the palette", badIndex.bytes()},
      {"16 bits per pixel", depth16.bytes()}, {"header only", {'B', 'M', 0, 0}},
  };
  // Every malformed file raises the same number as a missing one, with no separate format error.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pictureErrorOf([&] { loadPicture(write("bad.bmp", c.bytes)); }), err::kFileNotFound);
  }
}

TEST_F(PictureFiles, PictureLargerThanOneReadComesWhole) {
  std::vector<uint32_t> argb(120 * 90);
  for (size_t i = 0; i < argb.size(); ++i)
    argb[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
  const fs::path path = dir_ / "large.bmp";
  savePictureBmp(makePicture(120, 90, argb), path);
  // 120 × 90 × 4 = 43200 pixel bytes plus the headers put the file above 32 KiB.
  ASSERT_GT(fs::file_size(path), 32u * 1024u);
  const Picture back = loadPicture(path);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->argb, argb);
}

// `If FileExists(p) Then LoadPicture(p)`: a missing name or a folder gives no picture, a file
// whose name differs in case is found as the file system of the program finds it, and a file
// that is there but no picture still raises.
TEST_F(PictureFiles, PictureIfPresent) {
  const Bmp good{2, 2, 8, {0x102030, 0xA0B0C0}, {{1, 0}, {0, 1}}};
  const fs::path there = write("Sample.bmp", good.bytes());
  std::vector<uint8_t> garbled = good.bytes();
  garbled[0] = 'P';
  write("garbled.bmp", garbled);
  // A directory carrying a picture's name must count as absent rather than raise.
  fs::create_directory(dir_ / "folder.bmp");
  const std::string d = dir_.string();
  const struct {
    const char* name;
    std::string path;
    bool picture;
  } cases[] = {
      {"no path", "", false},
      {"missing file", d + "/missing.bmp", false},
      {"missing folder", d + "/none/missing.bmp", false},
      {"a folder of that name", d + "/folder.bmp", false},
      {"the file as named", there.string(), true},
      {"the file with backslashes", d + "\\Sample.bmp", true},
      {"the name in another case", d + "/SAMPLE.BMP", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Backslashes are taken as separators and a name in another case finds Sample.bmp; each found
    // picture must match the direct load.
    const Picture p = loadPictureIfPresent(c.path);
    EXPECT_EQ(p != nullptr, c.picture);
    if (p) {
      EXPECT_EQ(p->argb, loadPicture(there)->argb);
    }
  }
  // Only absence is forgiven: a file that is there but is not a BMP still raises.
  EXPECT_EQ(pictureErrorOf([&] { loadPictureIfPresent(d + "/garbled.bmp"); }), err::kFileNotFound);
}

TEST_F(PictureFiles, SavingNoPictureOrToAMissingFolderRaises) {
  // No picture raises kInvalidProcedureCall; a destination whose folder does not exist raises 75
  // instead.
  EXPECT_EQ(pictureErrorOf([&] { savePictureBmp(nullptr, dir_ / "none.bmp"); }),
            err::kInvalidProcedureCall);
  EXPECT_EQ(
      pictureErrorOf([&] { savePictureBmp(makePicture(1, 1, {0}), dir_ / "no" / "such.bmp"); }),
      75);
}

}  // namespace
}  // namespace platform
