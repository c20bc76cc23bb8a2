// Save Window: pictures of the requested size in BMP or PNG, drawn from the layers with their
// own or their global styles, layouts with their frames; refusals; and the style dialog of the
// selected objects (menu command 207).
#include <gtest/gtest.h>
#include <QtGui/QImage>

#include <cstdint>
#include <filesystem>
#include <string>

#include "maps_fixture.h"
#include "platform/os/dialogs.h"
#include "standins/mapinfo/tables.h"
#include "standins/mapinfo/tables_object.h"

namespace standins::mapinfo {
namespace {

using testing_support::MapsTest;

using SaveWindowTest = MapsTest;

// Pixels of exactly that colour (red*65536 + green*256 + blue).
int countColour(const QImage& image, int32_t rgb) {
  // Scans every pixel and masks off the alpha byte, so only the 24 colour bits are compared with
  // rgb.
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == static_cast<QRgb>(rgb)) ++n;
  return n;
}

TEST_F(SaveWindowTest, WritesAPictureOfTheRequestedSize) {
  Session& s = startWithMap();
  // At 96 pixels an inch, 8 mm is 30.24 pixels and 4 mm is 15.12, which gives the 30 by 15 checked
  // below.
  s.doStatements("Save Window  4101 As \"" + path("ab12.bmp") +
                 "\" Type \"BMP\"Width  8 Units \"mm\" Height 4 Units \"mm\"");
  QImage small(QString::fromStdString(path("ab12.bmp")));
  ASSERT_FALSE(small.isNull());
  EXPECT_EQ(small.width(), 30);
  EXPECT_EQ(small.height(), 15);
  // The text sample of a 9-point font.
  s.doStatements("Save Window  4101 As \"" + path("ab13.bmp") +
                 "\" Type \"BMP\"Width 4.691828 Units \"mm\" Height 2.834646 Units \"mm\"");
  // 4.691828 mm is 17.73 pixels and 2.834646 mm is 10.71, so sizes are rounded to the nearest
  // pixel rather than truncated, which gives 18 by 11.
  EXPECT_EQ(QImage(QString::fromStdString(path("ab13.bmp"))).size(), QSize(18, 11));
  // Without a size: the window's; a relative name: in MapInfo's current folder.
  s.doStatements("Set Window 4101 Width 3 Height 2");
  // With no Width or Height, the 3 by 2 inch window gives 288 by 192 pixels. The relative name is
  // then read back through path(), so that folder stands as MapInfo's current one here.
  s.doStatements("Save Window 4101 As \"whole.png\" Type \"PNG\"");
  EXPECT_EQ(QImage(QString::fromStdString(path("whole.png"))).size(), QSize(288, 192));
}

TEST_F(SaveWindowTest, BmpHoldsThePngsPixelsInPaddedTwentyFourBitRows) {
  Session& s = startWithMap();
  const std::string size = " Width 31 Units \"mm\" Height 17 Units \"mm\"";
  // 31 by 17 mm comes to 117.17 by 64.25 pixels, so both files are 117 by 64.
  s.doStatements("Save Window 4101 As \"" + path("w.bmp") + "\" Type \"BMP\"" + size);
  s.doStatements("Save Window 4101 As \"" + path("w.png") + "\" Type \"PNG\"" + size);
  const QImage bmp(QString::fromStdString(path("w.bmp")));
  const QImage png(QString::fromStdString(path("w.png")));
  ASSERT_FALSE(bmp.isNull());
  ASSERT_EQ(bmp.size(), png.size());
  // Converting both images to RGB32 compares their pixels whatever formats the two files load in.
  EXPECT_EQ(bmp.convertToFormat(QImage::Format_RGB32), png.convertToFormat(QImage::Format_RGB32));
  // Three bytes a pixel, each row padded to four bytes, after the 54 bytes of headers.
  const auto rowBytes = static_cast<uintmax_t>((bmp.width() * 3 + 3) / 4 * 4);
  // This holds only while the width times three is not a multiple of four, so the padding is
  // actually exercised.
  EXPECT_NE(rowBytes, static_cast<uintmax_t>(bmp.width()) * 3);  // the fixture pads
  EXPECT_EQ(std::filesystem::file_size(path("w.bmp")), 54 + rowBytes * bmp.height());
}

TEST_F(SaveWindowTest, DrawsTheLayersWithTheirOwnOrTheirGlobalStyles) {
  Session& s = startWithMap();
  const std::string save = "Save Window 4101 As \"" + path("m.png") + "\" Type \"PNG\"";
  auto picture = [&] {
    s.doStatements(save);
    return QImage(QString::fromStdString(path("m.png")));
  };
  // States' own brushes: Arandel's is 16768458.
  EXPECT_GT(countColour(picture(), 16768458), 1000);
  // Display Global draws every object of layer 3 with this one brush, so the states' own colour
  // must vanish from the picture.
  s.doStatements("Set Map Window 4101 Layer 3 Display Global Global Brush (2,1193046,16777215)");
  QImage global = picture();
  EXPECT_EQ(countColour(global, 16768458), 0);
  EXPECT_GT(countColour(global, 1193046), 10000);
  s.doStatements("Set Map Window 4101 Layer 3 Display Off");
  EXPECT_EQ(countColour(picture(), 1193046), 0);
  // Zoom layering: outside its range the layer is not drawn.
  s.doStatements("Set Map Window 4101 Layer 3 Display Global Zoom (1, 2) Units \"km\" On");
  EXPECT_EQ(countColour(picture(), 1193046), 0);
}

TEST_F(SaveWindowTest, LayoutsDrawTheirFramesWithTheFramedMap) {
  Session& s = startWithMap();
  s.doStatements("Set Map Window 4101 Layer 3 Display Global Global Brush (2,1193046,16777215)");
  s.doStatements("Layout Width 4 Height 3");
  s.doStatements("Set CoordSys Layout Units \"in\"");
  s.doStatements(
      "Create Frame (0.5,0.5) (3.5,2.5) Pen (1,2,0) Brush (2,16777215,16777215) "
      "From Window 4101 FillFrame On");
  // The frame is stored as the one row of the layout's table Layout1.
  EXPECT_EQ(s.tables().find("Layout1")->rowCount(), 1);
  s.doStatements("Save Window 4102 As \"" + path("l.png") + "\" Type \"PNG\"");
  const QImage layout(QString::fromStdString(path("l.png")));
  // A 4 by 3 inch layout at 96 pixels an inch is 384 by 288.
  ASSERT_EQ(layout.size(), QSize(384, 288));
  EXPECT_GT(countColour(layout, 1193046), 1000);
  // Nothing outside the frame.
  EXPECT_EQ(layout.pixel(10, 10) & 0xFFFFFF, 0xFFFFFFu);
  // Frames go only into layouts, and a map window is refused by id.
  EXPECT_EQ(doError("Create Frame Into Window 4101 (0,0) (1,1)"),
            "Window 4101 is not a Layout window.");
}

TEST_F(SaveWindowTest, RefusesOtherTypesUnwritablePathsAndUnknownWindows) {
  Session& s = startWithMap();
  // Only BMP and PNG are written. Any other type, a folder that does not exist and an unknown id
  // each fail with their own message.
  EXPECT_EQ(doError("Save Window 4101 As \"" + path("m.jpg") + "\" Type \"JPEG\""),
            "Save Window: type JPEG is not supported.");
  EXPECT_EQ(doError("Save Window 4101 As \"/no/such/folder/m.png\" Type \"PNG\""),
            "Unable to write file /no/such/folder/m.png.");
  EXPECT_EQ(doError("Save Window 4199 As \"m.png\" Type \"PNG\""), "Window 4199 does not exist.");
  // The Type clause is required, so a statement that ends without it is a parse error.
  EXPECT_EQ(doError("Save Window 4101 As \"m.png\""),
            "Found [end of statement] while searching for [Type].");
  (void)s;
}

using StyleCommandTest = MapsTest;

TEST_F(StyleCommandTest, TheStyleDialogChangesEverySelectedObjectOfTheFirstOnesKind) {
  Session& s = startWithMap();
  Table& states = *s.tables().find("States");
  auto styleOf = [&](int32_t row) {
    return dynamic_cast<const GeometryObject&>(*states.object(row)).style();
  };
  // With no selection source set, the command is refused before any dialog opens.
  EXPECT_EQ(errorOf([&] { s.runMenuCommand(207); }), "Menu command 207 needs a selected object.");

  // Rows 2 and 3 are selected. Row 1 is left out and shows that unselected objects keep their
  // style.
  s.setSelectionSource([&] { return SelectedRows{&states, {2, 3}}; });
  const std::string first = styleOf(1);
  // The scripted answer lists Brush before Pen, but the stored style reads Pen first, so the order
  // is normalised.
  platform::os::scriptedDialogs().answer("Brush (2,255,16777215) Pen (2,2,65280)");
  s.doStatements("Run Menu Command 207 ");
  EXPECT_EQ(styleOf(2), "Pen (2,2,65280) Brush (2,255,16777215)");
  EXPECT_EQ(styleOf(3), "Pen (2,2,65280) Brush (2,255,16777215)");
  EXPECT_EQ(styleOf(1), first);
  const auto dialogs = s.transcript().filter(Channel::Dialog);
  ASSERT_EQ(dialogs.size(), 1u);
  // Exactly one dialog is shown. It is titled by the kind of the first selected object, here a
  // region.
  EXPECT_EQ(dialogs[0]->text, "object style: Region Style");

  // A cancelled dialog changes nothing, so row 2 keeps the style set above.
  platform::os::scriptedDialogs().answer("cancel");
  s.runMenuCommand(207);
  EXPECT_EQ(styleOf(2), "Pen (2,2,65280) Brush (2,255,16777215)");
}

}  // namespace
}  // namespace standins::mapinfo
