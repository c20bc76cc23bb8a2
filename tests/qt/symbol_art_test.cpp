// The symbol artwork of our own: the nine symbol fonts' pictograms (one a code, in the
// symbol's colour, a plain fallback outside 32-255), the custom-symbol bitmaps the build writes
// into the sample data's CUSTSYMB folder, and a grid cell and a label in a symbol font drawn
// with the pictogram rather than a letter of some other font.
#include <QImage>
#include <QPainter>
#include <filesystem>
#include <set>

#include "display_fixture.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/label.h"
#include "platform/qt/screenshot.h"
#include "platform/symbol_art/custom_symbols.h"
#include "platform/symbol_art/symbol_fonts.h"
#include "platform/text.h"

namespace platform::qt::testing_support {
namespace {

using namespace platform::controls;
namespace art = platform::symbol_art;

const char* const kSymbolFonts[] = {
    "MapInfo Arrows",      "MapInfo Cartographic", "MapInfo Miscellaneous",
    "MapInfo Oil&Gas",     "MapInfo Real Estate",  "MapInfo Shields",
    "MapInfo Symbols",     "MapInfo Transportation", "MapInfo Weather"};
const QColor kSymbolColour(0xC0, 0x10, 0x80);

QImage glyph(const char* font, int code, QColor colour = kSymbolColour) {
  QImage image(24, 24, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  art::drawSymbolGlyph(painter, QRectF(0, 0, 24, 24), font, code, colour);
  return image;
}

int pixelsOf(const QImage& image, const QRect& area, QColor colour) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.pixelColor(x, y) == colour) ++n;
  return n;
}

TEST(SymbolFontsTest, EveryCodeOfEachFontHasItsOwnPictogramInTheSymbolsColour) {
  for (const char* font : kSymbolFonts) {
    SCOPED_TRACE(font);
    EXPECT_TRUE(art::isSymbolFont(platform::lower(font)));
    std::set<QByteArray> seen;
    for (int code = art::kFirstGlyphCode; code <= art::kLastGlyphCode; ++code) {
      const QImage image = glyph(font, code);
      EXPECT_GT(pixelsOf(image, image.rect(), kSymbolColour), 0) << code;
      const QByteArray bytes(reinterpret_cast<const char*>(image.constBits()),
                             static_cast<qsizetype>(image.sizeInBytes()));
      EXPECT_TRUE(seen.insert(bytes).second) << "code " << code << " repeats a pictogram";
    }
    // Outside 32-255 one plain fallback, unlike every pictogram.
    const QImage fallback = glyph(font, 1);
    for (int code : {31, 256, 1000}) EXPECT_EQ(glyph(font, code), fallback) << code;
    const QByteArray bytes(reinterpret_cast<const char*>(fallback.constBits()),
                           static_cast<qsizetype>(fallback.sizeInBytes()));
    EXPECT_EQ(seen.count(bytes), 0u);
  }
  EXPECT_FALSE(art::isSymbolFont("Arial"));
  EXPECT_FALSE(art::isSymbolFont("MapInfo"));
}

// Chr$'s characters: Windows-1252, the five codes it leaves free as their C1 characters.
TEST(SymbolFontsTest, CharactersMapToTheirWindows1252Codes) {
  for (int code : {32, 65, 127, 128, 129, 141, 143, 144, 157, 159, 160, 255}) {
    const QString character = QString::fromStdString(platform::ansiToUtf8(static_cast<unsigned char>(code)));
    ASSERT_EQ(character.toUcs4().size(), 1) << code;
    EXPECT_EQ(art::ansiCode(character.toUcs4()[0]), code);
  }
  EXPECT_EQ(art::ansiCode(U'\u65E5'), -1);
}

TEST(CustomSymbolsTest, TheBuildWritesEachBitmapTheDefaultClassesName) {
  const std::filesystem::path folder = std::filesystem::path(TESSALY_SAMPLE_DIR) / "CUSTSYMB";
  ASSERT_EQ(art::customSymbolNames().size(), 53u);
  std::set<QByteArray> seen;
  for (const std::string& name : art::customSymbolNames()) {
    SCOPED_TRACE(name);
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString((folder / name).string()), "BMP"));
    EXPECT_EQ(image.size(), QSize(art::kCustomSymbolSize, art::kCustomSymbolSize));
    image = image.convertToFormat(QImage::Format_RGB32);
    EXPECT_LT(pixelsOf(image, image.rect(), Qt::white), 32 * 32 - 60) << "too little drawn";
    const QByteArray bytes(reinterpret_cast<const char*>(image.constBits()),
                           static_cast<qsizetype>(image.sizeInBytes()));
    EXPECT_TRUE(seen.insert(bytes).second) << "repeats another bitmap";
  }
  EXPECT_TRUE(art::drawCustomSymbol("PIN1-32.BMP") == art::drawCustomSymbol("Pin1-32.bmp"));
  EXPECT_TRUE(art::drawCustomSymbol("nothing.bmp").isNull());
}

// "MapInfo Symbols" 65 is a filled disc: a letter of another font at that size covers a
// fraction of the area.
class SymbolDisplayTest : public DisplayTest {
 protected:
  static constexpr int kDiscAtLeast = 250;  // of a disc of radius 10.8 px, about 366 px
};

TEST_F(SymbolDisplayTest, AFontCellAndAPreviewLabelDrawTheFontsPictogram) {
  FormDesign d;
  d.name = "Symbols";
  d.left = 0, d.top = 0, d.width = 6000, d.height = 4000;
  d.controls.push_back(
      ControlDesign{Kind::FlexGrid, "LyrGrid", -1, "", 0, 0, 4000, 1200}.with("Rows", 2).with("Cols", 2));
  d.controls.push_back(ControlDesign{Kind::Label, "SymPicL", -1, "", 0, 1500, 2175, 720}
                           .with("FontName", std::string("MapInfo Symbols"))
                           .with("FontSize", 24.0));
  Form& form = makeForm(d);
  form.load();
  FlexGrid& grid = form.control<FlexGrid>("LyrGrid");
  grid.setColWidth(1, 1200);
  grid.setRowHeight(1, 400);
  grid.setRow(1);
  grid.setCol(1);
  grid.setCellFontName("MapInfo Symbols");
  grid.setCellFontSize(18);
  grid.setCellForeColor(0x0000FF);  // red, &HBBGGRR
  grid.setTextMatrix(1, 1, "A");
  Label& label = form.control<Label>("SymPicL");
  label.setCaption("A");
  form.show();
  const QImage shot = grabForm(form);
  const QRect cell(QPoint(grid.colPos(1) / 15, grid.rowPos(1) / 15), QSize(80, 26));
  EXPECT_GE(pixelsOf(shot, cell.translated(widgetOf(grid)->mapTo(widgetOf(grid)->window(), QPoint())),
                     QColor(255, 0, 0)),
            kDiscAtLeast);
  const QRect labelArea(widgetOf(label)->mapTo(widgetOf(label)->window(), QPoint()),
                        widgetOf(label)->size());
  // At 24 points (32 px) the disc is larger still.
  EXPECT_GE(pixelsOf(shot, labelArea, widgetOf(label)->palette().color(QPalette::WindowText)),
            2 * kDiscAtLeast);
}

}  // namespace
}  // namespace platform::qt::testing_support
