// The program's own pictures: each exists at its size, array elements differ where they
// should, the tree's icons answer by key, and a form's picture holders are filled from them by
// their design values.
#include "resources/pictures.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

#include "platform/automation/error.h"
#include "platform/controls/check_box.h"
#include "platform/controls/command_button.h"
#include "platform/controls/headless_loop.h"
#include "platform/controls/image.h"
#include "platform/controls/imagelist.h"
#include "platform/controls/input.h"
#include "platform/controls/option_button.h"
#include "platform/os/window_manager.h"

namespace tessaly {
namespace {

using namespace platform::controls;

// One row of the expected pictures: a resource name, its size in pixels and, when above zero, how
// many distinct elements the array holds; zero marks a lone picture, which the tests ask for with
// index -1.
struct Size {
  const char* name;
  int32_t width;
  int32_t height;
  int32_t elements = 0;  // an array of pictures that differ
};

// The expected size of every picture. Array rows carry a fourth value: LabelOrient and LabOrient
// have 9 elements, ToggleStatusPic 4 and Docked 2.
const Size kSizes[] = {
    // The layer grid's header pictures.
    {"DragLayerPic", 19, 19},
    {"VisiblePic", 23, 15},
    {"ShowNodesPic", 17, 14},
    {"ShowLinesPic", 15, 14},
    {"ShowCentroidsPic", 15, 14},
    {"SelectablePic", 19, 18},
    {"EditablePic", 19, 17},
    {"FasteditPic", 32, 32},
    {"UndoPic", 19, 17},
    {"RdOnlyPic", 19, 17},
    {"AutolabelPic", 20, 18},
    {"StylePic", 16, 15},
    {"StyleOridePic", 16, 15},
    {"zoomlayerPic", 18, 17},
    {"ZoomLayerMinPic", 37, 18},
    {"ZoomLayerMaxPic", 37, 18},
    {"LabelPropPic", 20, 18},
    {"Labeloverlappic", 16, 15},
    {"LabelDuplicatepic", 16, 15},
    {"Labelpartialpic", 16, 15},
    {"LabelCountPic", 16, 15},
    {"Labelorientpic", 16, 15},
    {"LabelRotatePic", 15, 16},
    {"Labeloffsetpic", 16, 15},
    {"Labellinepic", 16, 15},
    {"LabelLineStylePic", 16, 15},
    {"LabelZoomPic", 20, 18},
    {"LabelZoomMinPic", 37, 18},
    {"LabelZoomMaxPic", 37, 18},
    {"InfoPic", 16, 16},
    {"FileSpecPic", 21, 19},
    {"CoordsysPic", 18, 17},
    {"UserInfoPic", 26, 19},
    {"UserEvalPic", 28, 19},
    // Layout and table headers.
    {"X1BndsPic", 19, 17},
    {"X2BndsPic", 19, 17},
    {"Y1BndsPic", 19, 17},
    {"Y2BndsPic", 19, 17},
    {"CXBndsPic", 19, 17},
    {"CYBndsPic", 19, 17},
    {"FillFramePic", 19, 17},
    {"Style1Pic", 16, 15},
    // Cell pictures.
    {"Image1", 16, 14},
    {"Image2", 16, 14},
    {"Image1gray", 16, 14},
    {"Image2Gray", 16, 14},
    {"Linestylelinepic", 16, 14},
    {"Linestylearrowpic", 16, 14},
    {"LabelVisOnPic", 16, 14},
    {"LabelVisZmPic", 16, 14},
    {"LabelOrient", 16, 16, 9},
    {"LabOrient", 33, 33, 9},
    {"RgnStyleOffPic", 16, 14},
    {"RgnStylePic", 16, 14},
    {"LineStyleOffPic", 16, 14},
    {"LinestylePic", 16, 14},
    {"SymStyleOffPic", 16, 14},
    {"SymStylePic", 16, 14},
    {"TxtStyleOffPic", 16, 14},
    {"TxtStylePic", 16, 14},
    {"FrmStylePic", 16, 14},
    {"DynStylePic", 16, 14},
    {"EditedPic", 10, 10},
    {"QueryTabPic", 10, 10},
    {"QueryTab_EditedPic", 10, 10},
    {"Tick", 16, 16},
    {"Cross", 16, 16},
    {"ExeStep", 16, 16},
    {"Skip", 16, 16},
    // Overlays and buttons.
    {"ToggleStatusPic", 11, 16, 4},
    {"CollapseColsPic", 19, 19},
    {"ExpandColsPic", 19, 19},
    {"SelectTool", 24, 24},
    {"ZoomOut", 24, 24},
    {"ZoomIn", 24, 24},
    {"Pan", 24, 24},
    {"RedrawNOW", 24, 24},
    {"Docked", 24, 24, 2},
    {"Cancel", 24, 24},
    {"OK", 24, 24},
    {"Info", 24, 24},
};

// Returns true at the first pixel whose top byte, the alpha of an ARGB value, is nonzero. A wholly
// transparent picture or an empty pixel vector gives false.
bool anyInk(const platform::PictureData& picture) {
  for (const uint32_t pixel : picture.argb)
    if (pixel >> 24) return true;
  return false;
}

// Each lone row is checked once with index -1, and each array row once per element. For example,
// LabelOrient is asked for with indexes 0 to 8.
TEST(PicturesTest, EveryPictureExistsAtItsSize) {
  for (const Size& size : kSizes) {
    // A lone picture (elements 0) still counts as one check.
    const int32_t count = size.elements > 0 ? size.elements : 1;
    for (int32_t i = 0; i < count; ++i) {
      SCOPED_TRACE(std::string(size.name) + "(" + std::to_string(i) + ")");
      // Only array rows pass a real index. VisiblePic is asked for as ("VisiblePic", -1), and
      // LabOrient's fourth element as ("LabOrient", 3).
      const platform::Picture picture = resourcePicture(size.name, size.elements > 0 ? i : -1);
      ASSERT_TRUE(picture);
      EXPECT_EQ(picture->width, size.width);
      EXPECT_EQ(picture->height, size.height);
      // One ARGB value per pixel, so VisiblePic at 23 by 15 must hold exactly 345 values.
      EXPECT_EQ(picture->argb.size(), static_cast<size_t>(size.width * size.height));
      // Only the "off" cell picture is wholly transparent.
      EXPECT_EQ(anyInk(*picture), std::string(size.name) != "Image2");
    }
  }
}

// Lookup ignores case, so both spellings give the same Picture. An unknown name and the empty name
// both give an empty Picture.
TEST(PicturesTest, NamesAnswerWithoutRegardToCaseAndOnlyForPicturesTheProgramHas) {
  EXPECT_EQ(resourcePicture("visiblepic"), resourcePicture("VisiblePic"));
  EXPECT_FALSE(resourcePicture("NoSuchPic"));
  EXPECT_FALSE(resourcePicture(""));
}

// Besides the explicit index, an element can be named inside the name as "Name(i)". A bare array
// name, an index past the end, or a negative index in the name all give an empty Picture.
TEST(PicturesTest, ArraysWhoseElementsDifferNeedAnElementOfTheArray) {
  std::set<std::vector<uint32_t>> orientations;
  // The set drops identical pixel vectors, so a size of 9 shows that no two orientations are drawn
  // alike.
  for (int32_t i = 0; i < 9; ++i) orientations.insert(resourcePicture("LabelOrient", i)->argb);
  EXPECT_EQ(orientations.size(), 9u);
  std::set<std::vector<uint32_t>> steps;
  for (int32_t i = 0; i < 4; ++i) steps.insert(resourcePicture("ToggleStatusPic", i)->argb);
  EXPECT_EQ(steps.size(), 4u);
  EXPECT_NE(resourcePicture("Docked", 0)->argb, resourcePicture("Docked", 1)->argb);

  // The "LabOrient(3)" form must resolve to the same element as the name with index 3.
  EXPECT_EQ(resourcePicture("LabOrient(3)"), resourcePicture("LabOrient", 3));
  EXPECT_FALSE(resourcePicture("LabelOrient"));
  EXPECT_FALSE(resourcePicture("LabelOrient", 9));
  EXPECT_FALSE(resourcePicture("ToggleStatusPic(-1)"));
}

// CollapseColsPic is a lone picture, so asking for index 6 gives the same Picture as asking with
// no index. The paired pictures must still differ pixel for pixel.
TEST(PicturesTest, TheGroupGlyphsShareOnePictureAndDifferByState) {
  EXPECT_EQ(resourcePicture("CollapseColsPic", 6), resourcePicture("CollapseColsPic"));
  EXPECT_NE(resourcePicture("CollapseColsPic")->argb, resourcePicture("ExpandColsPic")->argb);
  EXPECT_NE(resourcePicture("Image1")->argb, resourcePicture("Image1gray")->argb);
  EXPECT_NE(resourcePicture("RgnStylePic")->argb, resourcePicture("RgnStyleOffPic")->argb);
}

// Before each test the fixture clears the headless loop and input. After each test it unloads the
// form, then clears input, the loop and the window manager, so no test sees another's controls or
// events.
class PictureHoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headlessLoop().reset();
    input::reset();
  }
  void TearDown() override {
    // Unloading only applies when a test loaded a form.
    if (form_) form_->unload();
    form_.reset();
    input::reset();
    platform::headlessLoop().reset();
    platform::os::windowManager().reset();
  }
  // The fixture owns the form. The returned reference stays valid until TearDown or the next load
  // replaces form_.
  Form& load(FormDesign design) {
    form_ = std::make_unique<Form>(std::move(design));
    form_->load();
    return *form_;
  }

 private:
  std::unique_ptr<Form> form_;
};

TEST_F(PictureHoldersTest, TheLayerWindowsHoldersAreHiddenImagesSizedToTheirPictures) {
  FormDesign d;
  d.name = "Holders";
  d.controls = pictureHolderDesigns();
  Form& form = load(d);

  // Pictures are filled after load, from each control's name and index, not from anything the
  // design carries.
  loadResourcePictures(form);

  std::set<std::string> names;
  for (const auto& control : form.controls()) {
    SCOPED_TRACE(control->name() + "(" + std::to_string(control->index()) + ")");
    ASSERT_EQ(control->kind(), Kind::Image);
    EXPECT_FALSE(control->visible());
    // The cast rests on the Kind check just above.
    const auto& image = static_cast<const Image&>(*control);
    ASSERT_TRUE(image.picture());
    EXPECT_EQ(image.picture(), resourcePicture(control->name(), control->index()));
    // The holder's size is 15 units per pixel. VisiblePic at 23 by 15 pixels gives 345 by 225.
    EXPECT_EQ(image.width(), image.picture()->width * 15);
    EXPECT_EQ(image.height(), image.picture()->height * 15);
    names.insert(control->name());
  }
  // 34 layer-grid headers, 8 layout and table headers, 26 cell pictures, 3 overlay arrays.
  EXPECT_EQ(names.size(), 34u + 8u + 26u + 3u);
  // Holder arrays must exist up to these indexes. CollapseColsPic has a holder at 6 even though
  // the picture itself is a single one.
  EXPECT_TRUE(form.find("CollapseColsPic", 6));
  EXPECT_TRUE(form.find("ToggleStatusPic", 3));
  EXPECT_TRUE(form.find("LabelOrient", 8));
  // Tooltips come from pictureHolderDesigns, not from the pictures.
  EXPECT_EQ(form.find("CollapseColsPic", 0)->toolTipText(),
            "Double click the column header to collapse columns");
  EXPECT_EQ(form.find("QueryTab_EditedPic")->toolTipText(), "Layer has unsaved changes");
}

// A Picture property names a resource and may select an element as "Docked(0)". Option buttons
// sharing the bare name "LabOrient" each get the element matching their own index. A control with
// no Picture property keeps none.
TEST_F(PictureHoldersTest, ButtonsAndBoxesTakeTheirNamedPictures) {
  FormDesign d;
  d.name = "Buttons";
  d.controls.push_back(ControlDesign{Kind::CommandButton, "OK"}.with("Picture", "OK"));
  // With Style 1 the check box shows Picture while unchecked and DownPicture once checked. The two
  // assertions at 245 and 247 trace that switch.
  d.controls.push_back(ControlDesign{Kind::CheckBox, "Docked"}
                           .with("Style", platform::Variant(int16_t{1}))
                           .with("Picture", "Docked(0)")
                           .with("DownPicture", "Docked(1)"));
  // Nine option buttons form one array, alike except for their index 0 to 8.
  for (int32_t i = 0; i < 9; ++i)
    d.controls.push_back(ControlDesign{Kind::OptionButton, "LabOrient", i}
                             .with("Style", platform::Variant(int16_t{1}))
                             .with("Picture", "LabOrient"));
  d.controls.push_back({Kind::CommandButton, "Exit"});
  Form& form = load(d);

  loadResourcePictures(form);

  EXPECT_EQ(form.control<CommandButton>("OK").picture(), resourcePicture("OK"));
  auto& docked = form.control<CheckBox>("Docked");
  EXPECT_EQ(docked.shownPicture(), resourcePicture("Docked", 0));
  docked.setValue(CheckBox::kChecked);
  EXPECT_EQ(docked.shownPicture(), resourcePicture("Docked", 1));
  for (int32_t i = 0; i < 9; ++i)
    EXPECT_EQ(form.control<OptionButton>("LabOrient", i).picture(),
              resourcePicture("LabOrient", i));
  EXPECT_FALSE(form.control<CommandButton>("Exit").picture());
}

// Load itself succeeds. The error comes only from loadResourcePictures, as platform::Error with
// kFileNotFound.
TEST_F(PictureHoldersTest, ADesignNamingNoPictureOfTheProgramFailsTheLoad) {
  FormDesign d;
  d.name = "Wrong";
  d.controls.push_back(ControlDesign{Kind::Image, "Logo"}.with("Picture", "NoSuchPic"));
  Form& form = load(d);
  try {
    loadResourcePictures(form);
    // Reaching this line means nothing was thrown.
    FAIL() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.number(), platform::err::kFileNotFound);
  }
}

// There are 20 keys, and lookup is case-sensitive, so "mapper" and "Table_notAvail" in the later
// test are unknown.
const char* const kTreeKeys[] = {
    "Mapper",   "Browser",   "Layout",     "Graph",          "Legend",
    "PrismMap", "Layer",     "Frame",      "Appactive",      "Tables",
    "Table",    "TableOpen", "TableMeta",  "Table_notavail", "TableMeta_notavail",
    "Catalog",  "Workspace", "1workspace", "Appcat",         "Symcat"};

// A second call for the same key must return the same Picture, so each icon is drawn once and
// kept. The set of pixel vectors must reach all 20, so no two keys share a drawing.
TEST(TreeIconsTest, EveryKeyHasItsOwnDrawnIconAtSixteenPixels) {
  std::set<std::vector<uint32_t>> drawings;
  for (const char* key : kTreeKeys) {
    SCOPED_TRACE(key);
    const platform::Picture icon = treeIcon(key);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 16);
    EXPECT_EQ(icon->height, 16);
    ASSERT_EQ(icon->argb.size(), 256u);
    EXPECT_TRUE(anyInk(*icon));
    EXPECT_EQ(treeIcon(key), icon);  // drawn once
    drawings.insert(icon->argb);
  }
  EXPECT_EQ(drawings.size(), std::size(kTreeKeys));
  EXPECT_NE(treeIcon("Table_notavail")->argb, treeIcon("Table")->argb);
  EXPECT_NE(treeIcon("TableMeta_notavail")->argb, treeIcon("TableMeta")->argb);
}

TEST(TreeIconsTest, AKeyWithoutAnIconRaisesFileNotFound) {
  // These keys cover an unknown key, the empty key and two case variants of real keys. Unlike
  // resourcePicture, which returns an empty Picture, treeIcon throws.
  for (const char* key : {"NoSuchIcon", "", "mapper", "Table_notAvail"}) {
    SCOPED_TRACE(key);
    try {
      treeIcon(key);
      FAIL() << "no error";
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.number(), platform::err::kFileNotFound);
    }
  }
}

// fillTreeIcons must add exactly one image per key, each retrievable by its key as a string
// Variant and identical to treeIcon's result.
TEST_F(PictureHoldersTest, TheImageListTakesEveryTreeIconUnderItsKey) {
  FormDesign d;
  d.name = "Tree";
  d.controls.push_back({Kind::ImageList, "ImageList1"});
  Form& form = load(d);
  auto& list = form.control<ImageList>("ImageList1");

  fillTreeIcons(list);

  EXPECT_EQ(list.listImages().count(), static_cast<int32_t>(std::size(kTreeKeys)));
  for (const char* key : kTreeKeys) {
    SCOPED_TRACE(key);
    EXPECT_EQ(list.listImages().item(platform::Variant(std::string(key))).picture, treeIcon(key));
  }
}

}  // namespace
}  // namespace tessaly
