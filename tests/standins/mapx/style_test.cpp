// Styles: defaults, live parts and copy on assign, the pick dialogs answered by script, and
// the sample exports.
#include <fstream>

#include "mapx_fixture.h"
#include "platform/mapx.h"
#include "standins/mapx/layer.h"
#include "standins/mapx/painter.h"
#include "standins/mapx/style.h"

namespace standins::mapx {
namespace {

using namespace testing_support;
namespace px = platform::mapx;
using platform::Variant;

// Fixture that builds a map named "View" with one "States" layer. It keeps that layer as its
// concrete LayerObject so tests can read the values the layer stores, beside what the public
// getters return.
class StyleTest : public MapxTest {
 protected:
  void SetUp() override {
    MapxTest::SetUp();
    map_ = sampleMap({"States"}, "View");
    // Layers are indexed from 1 here. The dynamic cast gives null, not an exception, if the first
    // item is some other class.
    layer_ = std::dynamic_pointer_cast<LayerObject>(map_->layers()->item(1));
  }
  std::shared_ptr<MapObject> map_;
  std::shared_ptr<LayerObject> layer_;
};

TEST_F(StyleTest, NewStyleHasTheDefaults) {
  // Created through the registered program id rather than by constructing StyleObject, so the
  // late-bound creation path is checked too.
  const auto style = std::dynamic_pointer_cast<px::Style>(platform::createObject(px::kStyleProgId));
  // ASSERT ends the test before any of the dereferences below if creation or the cast gave null.
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->lineStyle(), px::kPenSolid);
  EXPECT_EQ(style->regionPattern(), px::kBrushSolid);
  EXPECT_EQ(style->regionColor(), px::kWhite);
  EXPECT_EQ(style->regionBorderColor(), px::kBlack);
  EXPECT_EQ(style->symbolType(), px::kSymbolTypeVector);
  EXPECT_EQ(style->symbolCharacter(), 35);
  EXPECT_EQ(style->symbolFont()->name(), "MapInfo Symbols");
  EXPECT_EQ(style->symbolFont()->size(), 12);
  EXPECT_EQ(style->textFont()->name(), "Arial");
  EXPECT_EQ(style->textFont()->size(), 10);
  EXPECT_EQ(style->textFont()->weight(), px::kFontWeightNormal);
  EXPECT_EQ(style->textFontBackColor(), px::kWhite);
}

// Each write goes through a fresh chain of getters instead of one held object. This proves every
// getter hands back the part the layer stores, not a detached copy.
TEST_F(StyleTest, GettersAnswerLivePartsOfTheLayer) {
  // copystyle fetches dst.Style again for every member; each write lands in the layer.
  layer_->style()->setLineColor(0x123456);
  layer_->style()->textFont()->setBold(true);
  layer_->labelProperties()->style()->textFont()->setItalic(true);
  layer_->labelProperties()->style()->setTextFontColor(0x0000FF);
  // Fetches the layer again as a plain ObjectRef, so the string-named, late-bound path is also
  // shown to reach the same label style.
  const platform::ObjectRef lateLayer = map_->layers()->item(1);
  object(object(object(lateLayer, "LabelProperties"), "Style"), "TextFont")
      ->let("Underline", Variant(true));

  // ownStyle()->values() reads the stored values directly, bypassing the getters under test.
  EXPECT_EQ(layer_->ownStyle()->values().lineColor, 0x123456);
  EXPECT_TRUE(layer_->ownStyle()->values().textFont.bold);
  const StyleValues label = layer_->ownLabels()->ownStyle()->values();
  EXPECT_TRUE(label.textFont.italic);
  EXPECT_TRUE(label.textFont.underline);
  EXPECT_EQ(label.textFontColor, 0x0000FF);
  // Repeated calls must return the same object (pointer identity), so references kept by a caller
  // stay live.
  EXPECT_EQ(layer_->style(), layer_->style());
  EXPECT_EQ(layer_->labelProperties(), layer_->labelProperties());
  EXPECT_EQ(layer_->style()->textFont(), layer_->style()->textFont());
}

// The program reaches a layer through the members it shares with its MapInfo property classes:
// there the layer answers the same live style and labels as through its own getters, and
// writes through them land in the layer.
TEST_F(StyleTest, SharedMembersAnswerTheLayersOwnLiveParts) {
  // Binds the layer as its shared property-interface base, so the calls below go only through that
  // interface's members.
  const px::LayerProps& shared = *layer_;
  // The getters return different static types, so both sides are cast to the shared base pointer;
  // equality then means both routes reach one object.
  EXPECT_EQ(shared.style().get(), static_cast<px::StyleProps*>(layer_->style().get()));
  EXPECT_EQ(shared.labelProperties().get(),
            static_cast<px::LabelProps*>(layer_->labelProperties().get()));
  EXPECT_EQ(shared.labelProperties()->style().get(),
            static_cast<px::StyleProps*>(layer_->labelProperties()->style().get()));

  // Writes go through the shared interface only; the checks below read the layer's own storage.
  shared.style()->setRegionPattern(px::kBrushCross);
  shared.labelProperties()->style()->textFont()->setName("Verdana");
  shared.labelProperties()->setPosition(px::kLabelBelowRight);
  EXPECT_EQ(layer_->ownStyle()->values().regionPattern, px::kBrushCross);
  EXPECT_EQ(layer_->ownLabels()->ownStyle()->values().textFont.name, "Verdana");
  EXPECT_EQ(layer_->ownLabels()->position(), px::kLabelBelowRight);
}

TEST_F(StyleTest, AssigningAStyleCopiesItsValues) {
  // A free-standing style attached to no layer.
  auto free = std::make_shared<StyleObject>();
  free->setRegionPattern(8);
  free->textFont()->setName("Courier New");
  // The checks below show that setStyle copies the values into the layer's existing style object
  // rather than adopting the source.
  layer_->setStyle(*free);
  // Kept so a later check can prove that assignment did not replace the layer's style object.
  const auto before = layer_->style();
  EXPECT_EQ(layer_->style()->regionPattern(), 8);
  EXPECT_EQ(layer_->style()->textFont()->name(), "Courier New");
  // Still the layer's own object, and no link to the source.
  free->setRegionPattern(3);
  free->textFont()->setName("Arial");
  // Still the same pointer after the source changed, so the assignment copied into place and left
  // no link.
  EXPECT_EQ(layer_->style(), before);
  EXPECT_EQ(layer_->style()->regionPattern(), 8);
  EXPECT_EQ(layer_->style()->textFont()->name(), "Courier New");

  // The same late bound, for the label style; assigning a style to itself is harmless.
  const platform::ObjectRef labels = layer_->labelProperties();
  // Late-bound let with a wrapped object reference. The source now holds pattern 3 from the
  // changes above, so the label style must read 3.
  labels->let("Style", Variant(platform::ObjectRef(free)));
  EXPECT_EQ(layer_->labelProperties()->style()->regionPattern(), 3);
  // Assigns the label style's own value back to it; copying from itself must leave the values as
  // they were.
  labels->let("Style", labels->get("Style"));
  EXPECT_EQ(layer_->labelProperties()->style()->regionPattern(), 3);
  // An argument that is not an object is rejected with the invalid-argument error instead of being
  // converted.
  EXPECT_EQ(errorOf([&] { labels->let("Style", Variant(5)); }), px::kErrorInvalidArgument);
}

// Setters neither clamp nor validate: a character code of 200 and a negative width are stored as
// given. Bold is tied to weight in both directions.
TEST_F(StyleTest, MembersAreStoredExactlyAsGivenAndBoldFollowsWeight) {
  const auto style = layer_->style();
  style->setSymbolType(px::kSymbolTypeFont);
  style->setSymbolCharacter(200);
  style->setLineWidth(-4);
  EXPECT_EQ(style->symbolType(), px::kSymbolTypeFont);
  EXPECT_EQ(style->symbolCharacter(), 200);
  EXPECT_EQ(style->lineWidth(), -4);
  // Switching the symbol type does not reset the vector size, which keeps its starting 12.
  EXPECT_EQ(style->symbolVectorSize(), 12);  // untouched by the type change
  const auto font = style->textFont();
  // Setting bold writes the bold weight; setting the normal weight then makes bold read false.
  font->setBold(true);
  EXPECT_EQ(font->weight(), px::kFontWeightBold);
  font->setWeight(px::kFontWeightNormal);
  EXPECT_FALSE(font->bold());
  // A weight other than the two named constants is kept as given, and bold still reads true for
  // it. So bold is not only true at exactly the bold constant.
  font->setWeight(650);
  EXPECT_EQ(font->weight(), 650);
  EXPECT_TRUE(font->bold());
}

TEST_F(StyleTest, StyleSetsAreRecordedWithTheLayerPath) {
  // Inserting "Top" at position 1 pushes States to index 2, which the recorded paths must show.
  map_->layers()->createLayer("Top", {}, 1);
  // Drops the records from building the map and inserting the layer, so only the three writes
  // below are compared.
  transcript().clear();
  layer_->style()->setLineColor(255);
  layer_->labelProperties()->style()->textFont()->setBold(true);
  // A whole-style assignment is logged as one "Style = Style" line, not member by member.
  layer_->setStyle(StyleObject());
  EXPECT_EQ(transcript().texts(),
            (std::vector<std::string>{
                "View.Layers(2 \"States\").Style.LineColor = 255",
                "View.Layers(2 \"States\").LabelProperties.Style.TextFont.Bold = True",
                "View.Layers(2 \"States\").Style = Style"}));
}

// ---------------------------------------------------------------------------------------------
// Pick dialogs

struct PickCase {
  // Script name of the pick method, called late bound.
  const char* method;
  // Title the dialog request must carry.
  const char* title;
  // Scripted reply: "ok" followed by member=value pairs separated by semicolons.
  const char* answer;
  // Checks that the answered members landed in the stored values after the call.
  std::function<bool(const StyleValues&)> changed;
};

// Runs once per kPicks entry on top of the layer fixture.
class PickTest : public StyleTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(PickTest, OkWritesTheAnsweredMembersIntoTheLayerStyle) {
  const PickCase& c = GetParam();
  const StyleValues before = layer_->ownStyle()->values();
  // The answer is queued before the call, since the pick call waits on the dialog and takes the
  // next queued answer.
  platform::os::scriptedDialogs().answer(c.answer);
  call(layer_->style(), c.method);
  const auto& requests = platform::os::scriptedDialogs().requests();
  // Exactly one dialog request per pick call.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].kind, platform::os::DialogKind::Pick);
  EXPECT_EQ(requests[0].prompt, c.title);
  // The dialog must be offered options, which carry the current values.
  EXPECT_FALSE(requests[0].options.empty());
  const StyleValues after = layer_->ownStyle()->values();
  // Guards against a check lambda that would also pass on the untouched values.
  EXPECT_NE(after, before);
  EXPECT_TRUE(c.changed(after));
}

// One case per dialog page; each answer names only members of its own page.
const PickCase kPicks[] = {
    {"PickRegion", "Region Style", "ok RegionPattern=8; RegionColor=&H0000FF",
     [](const StyleValues& s) { return s.regionPattern == 8 && s.regionColor == 0x0000FF; }},
    {"PickLine", "Line Style", "ok LineStyle=5; LineWidth=3; LineInterleaved=True",
     [](const StyleValues& s) {
       return s.lineStyle == 5 && s.lineWidth == 3 && s.lineInterleaved;
     }},
    {"PickSymbol", "Symbol Style",
     "ok SymbolType=0; SymbolCharacter=65; SymbolFont.Name=\"MapInfo Cartographic\"",
     [](const StyleValues& s) {
       return s.symbolType == 0 && s.symbolCharacter == 65 &&
              s.symbolFont.name == "MapInfo Cartographic";
     }},
    {"PickText", "Text Style", "ok TextFont.Size=14; TextFont.Bold=True; TextFontHalo=True",
     [](const StyleValues& s) {
       // The answer sets only Bold, yet weight must read 700, so the dialog applies the same
       // bold-to-weight link as the setter.
       return s.textFont.size == 14 && s.textFont.bold && s.textFont.weight == 700 &&
              s.textFontHalo;
     }},
};

// Instance names come from the "Pages" prefix and the case index.
INSTANTIATE_TEST_SUITE_P(Pages, PickTest, ::testing::ValuesIn(kPicks));

TEST_F(StyleTest, PickOffersTheCurrentValuesAndRecordsOnlyChangedMembers) {
  layer_->style()->setRegionColor(0x00FF00);
  transcript().clear();
  // The pattern in the answer equals the current value (the options show it as 2), and the colour
  // differs. So the transcript gets the call line plus a single colour line and no pattern line.
  platform::os::scriptedDialogs().answer("ok RegionPattern=2; RegionColor=&H0000FF");
  layer_->style()->pickRegion();
  const auto& options = platform::os::scriptedDialogs().requests().at(0).options;
  // Colours in the options use the same &H hex form as the answers.
  EXPECT_NE(std::find(options.begin(), options.end(), "RegionColor=&H00FF00"), options.end());
  EXPECT_NE(std::find(options.begin(), options.end(), "RegionPattern=2"), options.end());
  // The colour answered as &H0000FF is logged in decimal as 255.
  EXPECT_EQ(transcript().texts(),
            (std::vector<std::string>{"View.Layers(1 \"States\").Style.PickRegion()",
                                      "View.Layers(1 \"States\").Style.RegionColor = 255"}));
}

TEST_F(StyleTest, CancelOrAnEmptyOkChangesNothingAndThrowsNothing) {
  const StyleValues before = layer_->ownStyle()->values();
  // Two answers are queued in order: the first call takes "cancel", the second takes "ok" with no
  // members.
  platform::os::scriptedDialogs().answer("cancel");
  platform::os::scriptedDialogs().answer("ok");
  EXPECT_NO_THROW(layer_->style()->pickText());
  EXPECT_NO_THROW(layer_->style()->pickLine());
  EXPECT_EQ(layer_->ownStyle()->values(), before);
  // Each request keeps the answer it received, showing that the first call got the cancel.
  EXPECT_EQ(platform::os::scriptedDialogs().requests().at(0).answer, "cancel");
}

TEST_F(StyleTest, AnswerNamingAMemberOffThePageFailsLoudlyAndChangesNothing) {
  const StyleValues before = layer_->ownStyle()->values();
  // Each answer is invalid in one way: a member from another page (LineWidth on the region page),
  // a non-numeric value, or a non-boolean value.
  for (const char* answer : {"ok RegionPattern=8; LineWidth=4", "ok RegionPattern=eight",
                             "ok RegionTransparent=maybe"}) {
    SCOPED_TRACE(answer);
    platform::os::scriptedDialogs().answer(answer);
    // The check after the loop shows that valid parts, such as RegionPattern=8, were not applied
    // before the bad part was found.
    EXPECT_THROW(layer_->style()->pickRegion(), platform::ModalWaitFailure);
  }
  EXPECT_EQ(layer_->ownStyle()->values(), before);
}

TEST_F(StyleTest, PickWithoutAnAnswerFailsLoudly) {
  // With no scripted answer queued, the modal wait cannot finish, so it throws instead of
  // blocking.
  EXPECT_THROW(layer_->style()->pickSymbol(), platform::ModalWaitFailure);
}

// The pick call pumps the headless loop while waiting, so an event posted beforehand runs before
// the call returns.
TEST_F(StyleTest, PickRunsPostedEventsWhileTheDialogIsOpen) {
  bool ran = false;
  platform::headlessLoop().post("tick", [&] { ran = true; });
  platform::os::scriptedDialogs().answer("cancel");
  layer_->style()->pickLine();
  EXPECT_TRUE(ran);
}

// ---------------------------------------------------------------------------------------------
// Sample exports

struct SampleCase {
  // Which sample to draw.
  px::SampleKind kind;
  // Requested pixel size; zero and negative values are allowed and tested.
  int32_t width, height;
};

class SampleTest : public StyleTest, public ::testing::WithParamInterface<SampleCase> {};

TEST_P(SampleTest, SampleHasTheRequestedSizeAndIsNotBlank) {
  const SampleCase& c = GetParam();
  const platform::Picture p = layer_->style()->exportSample(c.kind, c.width, c.height);
  ASSERT_NE(p, nullptr);
  // Sizes below 1 are raised to 1, so the 0 x -5 case yields a 1 x 1 picture.
  EXPECT_EQ(p->width, std::max(1, c.width));
  EXPECT_EQ(p->height, std::max(1, c.height));
  // Ink is only required above 4 px each way; the tiny and clamped cases are exempt.
  if (c.width > 4 && c.height > 4) {
    EXPECT_TRUE(hasInk(p));
  }
  // Each export also keeps its picture as lastSample, the same object that was returned.
  EXPECT_EQ(layer_->style()->lastSample(), p);
}

// The last two cases cover clamping and the smallest output.
const SampleCase kSamples[] = {
    {px::SampleKind::Region, 40, 20}, {px::SampleKind::Line, 40, 20},
    {px::SampleKind::Symbol, 24, 24}, {px::SampleKind::Text, 60, 30},
    {px::SampleKind::Region, 0, -5},  {px::SampleKind::Text, 1, 1},
};

INSTANTIATE_TEST_SUITE_P(Kinds, SampleTest, ::testing::ValuesIn(kSamples));

TEST_F(StyleTest, SymbolSamplesOfEveryKindDraw) {
  const fs::path folder = fs::temp_directory_path() / "mapx_custsymb";
  fs::create_directories(folder);
  // A 4 x 4 custom symbol: black with a white corner.
  std::vector<uint32_t> pixels(16, 0xFF000000u);
  pixels[0] = 0xFFFFFFFFu;
  platform::savePictureBmp(platform::makePicture(4, 4, pixels), folder / "dot.bmp");
  // Points custom symbol lookups at the temp folder so "dot.bmp" resolves there. It is reset to
  // empty at the end so later tests are unaffected.
  setCustomSymbolFolder(folder);
  const auto style = layer_->style();
  style->setSymbolType(px::kSymbolTypeBitmap);
  style->setSymbolBitmapName("dot.bmp");
  EXPECT_TRUE(hasInk(style->exportSample(px::SampleKind::Symbol, 30, 30)));
  style->setSymbolType(px::kSymbolTypeFont);
  style->setSymbolCharacter('A');
  style->symbolFont()->setName("Arial");
  EXPECT_TRUE(hasInk(style->exportSample(px::SampleKind::Symbol, 30, 30)));
  // Vector symbol codes 32 to 67 must each draw something; the code is streamed into the failure
  // message to name the one that came out blank.
  for (int32_t code = 32; code <= 67; ++code) {
    style->setSymbolType(px::kSymbolTypeVector);
    style->setSymbolCharacter(code);
    EXPECT_TRUE(hasInk(style->exportSample(px::SampleKind::Symbol, 30, 30))) << code;
  }
  setCustomSymbolFolder({});
  // Only EXPECT checks come before this, so a failed check does not skip the cleanup.
  fs::remove_all(folder);
}

TEST_F(StyleTest, TextSampleFillsWithTheBackColour) {
  // The extra arguments give the sample text and a back colour in the BGR form the styles use.
  const platform::Picture p =
      layer_->style()->exportSample(px::SampleKind::Text, 50, 20, "Ab", 0x0000FF);
  // The corner pixel shows the fill: BGR 0x0000FF comes back as ARGB 0xFFFF0000, with the colour
  // bytes reversed and full alpha added.
  EXPECT_EQ(p->argb.front(), 0xFFFF0000u);  // red, as ARGB
  EXPECT_TRUE(hasInk(p, 0xFFFF0000u));
}

TEST_F(StyleTest, HollowRegionSampleShowsOnlyItsBorder) {
  const auto style = layer_->style();
  // With neither fill nor border, the sample must stay blank; restoring a solid border brings ink
  // back.
  style->setRegionPattern(px::kBrushNone);
  style->setRegionBorderStyle(px::kPenNone);
  EXPECT_FALSE(hasInk(style->exportSample(px::SampleKind::Region, 20, 20)));
  style->setRegionBorderStyle(px::kPenSolid);
  EXPECT_TRUE(hasInk(style->exportSample(px::SampleKind::Region, 20, 20)));
}

TEST_F(StyleTest, ExportsGoWhereTheDestinationSays) {
  const auto style = layer_->style();
  platform::os::memoryClipboard().SetText("user's text");
  // An export without a destination must not touch the clipboard: the user's text stays and no
  // picture is placed.
  style->exportSample(px::SampleKind::Line, 30, 10);
  EXPECT_EQ(platform::os::clipboard().GetData(), nullptr);
  EXPECT_EQ(platform::os::clipboard().GetText(), "user's text");

  // The "clipboard" destination puts the picture on the clipboard at the requested width.
  style->exportRegionSample("clipboard", px::kExportFormatBitmap, 30, 10);
  ASSERT_NE(platform::os::clipboard().GetData(), nullptr);
  EXPECT_EQ(platform::os::clipboard().GetData()->width, 30);

  const fs::path file = fs::temp_directory_path() / "mapx_sample.bmp";
  // A file path writes a bitmap that reads back at the requested size.
  style->exportTextSample(file.string(), px::kExportFormatBitmap, 40, 16, "Ab", px::kWhite);
  const platform::Picture read = platform::loadPicture(file);
  EXPECT_EQ(read->width, 40);
  EXPECT_EQ(read->height, 16);
  fs::remove(file);

  // "MEMORY" keeps the result only as lastSample.
  style->exportSymbolSample("MEMORY", px::kExportFormatBitmap, 12, 13);
  EXPECT_EQ(style->lastSample()->height, 13);
}

TEST_F(StyleTest, BadFormatOrDestinationRaises1010) {
  const platform::ObjectRef style = layer_->style();
  // The three calls fail for different reasons: format code 2 is not accepted, the destination is
  // empty, and the folder does not exist. Each gives the same invalid-export error.
  const std::vector<std::vector<Variant>> calls = {
      {Variant("MEMORY"), Variant(2), Variant(10), Variant(10)},
      {Variant(""), Variant(1), Variant(10), Variant(10)},
      {Variant("/no/such/folder/x.bmp"), Variant(1), Variant(10), Variant(10)},
  };
  for (const auto& args : calls) {
    // Names the destination of the failing call in the trace.
    SCOPED_TRACE(args[0].toString());
    EXPECT_EQ(errorOf([&] { call(style, "ExportLineSample", args); }), px::kErrorInvalidExport);
  }
}

}  // namespace
}  // namespace standins::mapx
