// The map's point symbols in the symbol fonts and from the custom-symbol folder: a font symbol
// of "MapInfo Symbols" draws its pictogram (code 65 a filled disc) rather than a letter, and a
// bitmap symbol draws the folder's bitmap rather than an empty box.
#include <gtest/gtest.h>
#include <QtGui/QImage>

#include <filesystem>
#include <string>

#include "maps_fixture.h"

namespace standins::mapinfo {
namespace {

using testing_support::MapsTest;

using SymbolDrawTest = MapsTest;

int pixelsOfColour(const QImage& image, QRgb rgb) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == rgb) ++n;
  return n;
}

TEST_F(SymbolDrawTest, FontSymbolsDrawTheirPictogramAndBitmapsComeFromTheFolder) {
  SessionConfig config;
  config.customSymbolFolder = std::filesystem::path(TESSALY_SAMPLE_DIR) / "CUSTSYMB";
  Session& s = startWithMap(config);
  s.doStatements("Set Map Window 4101 Layer 2 Display Off");
  s.doStatements("Set Map Window 4101 Layer 3 Display Off");
  const auto picture = [&](const std::string& symbol) {
    s.doStatements("Set Map Window 4101 Layer 1 Display Global Global " + symbol);
    s.doStatements("Save Window 4101 As \"" + path("s.png") + "\" Type \"PNG\"");
    return QImage(QString::fromStdString(path("s.png")));
  };
  // Five cities, each a disc of about 24 px across at 18 points.
  const int glyph = pixelsOfColour(picture("Symbol (65,16711935,18,\"MapInfo Symbols\",0,0)"), 0xFF00FF);
  const int letter = pixelsOfColour(picture("Symbol (65,16711935,18,\"Arial\",0,0)"), 0xFF00FF);
  EXPECT_GT(glyph, 5 * 250);
  EXPECT_GT(glyph, 2 * letter);
  // Pin1's head is red (D0 18 18); a missing bitmap is a box in the symbol's colour.
  EXPECT_GT(pixelsOfColour(picture("Symbol (\"Pin1-32.bmp\",0,18,0)"), 0xD01818), 5 * 50);
  EXPECT_EQ(pixelsOfColour(picture("Symbol (\"none-32.bmp\",0,18,0)"), 0xD01818), 0);
}

}  // namespace
}  // namespace standins::mapinfo
