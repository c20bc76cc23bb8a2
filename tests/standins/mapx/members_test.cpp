// Late binding: every member of the model resolves by name, without regard to case and in the
// program's own spellings; reading works, writable members take back what they answered, and
// methods run. Names an object lacks raise 438.
#include "mapx_fixture.h"
#include "platform/mapx.h"
#include "standins/mapx/layer.h"

namespace standins::mapx {
namespace {

using namespace testing_support;
namespace px = platform::mapx;
using platform::Variant;

// How a case uses its member: read only, read and then write back, or call as a method.
enum class Access { Get, GetSet, Method };

// One row of the member table. args go to the member as index arguments or as method arguments.
struct MemberCase {
  const char* object;  // which object of the fixture
  const char* name;    // as the program or a host spells it
  Access access;
  std::vector<Variant> args = {};
};

// Lets gtest print a failing case as object.member.
std::ostream& operator<<(std::ostream& os, const MemberCase& c) {
  return os << c.object << "." << c.name;
}

class MembersTest : public MapxTest, public ::testing::WithParamInterface<MemberCase> {
 protected:
  // Binds a dataset and its first field to the layer's labels, so the label Dataset and Datafield
  // members have values to read and write back.
  void SetUp() override {
    MapxTest::SetUp();
    map_ = sampleMap({"States"});
    const auto layer = map_->layers()->item(1);
    dataset_ = map_->datasets()->add(px::kDatasetTypeLayer, layer, {});
    layer->labelProperties()->setDataset(dataset_);
    layer->labelProperties()->setDataField(dataset_->fields()->item(1));
  }

  // Maps a fixture name to its object. Each call fetches the layer again, and Rectangle and
  // LayerInfo are created new on every call.
  platform::ObjectRef target(std::string_view which) {
    const auto layer = std::dynamic_pointer_cast<LayerObject>(map_->layers()->item(1));
    if (which == "Map") return map_;
    if (which == "Title") return map_->title();
    if (which == "Layers") return map_->layers();
    if (which == "Layer") return layer;
    if (which == "LayerDatasets") return layer->datasets();
    if (which == "Style") return layer->ownStyle();
    if (which == "TextFont") return layer->ownStyle()->textFont();
    if (which == "LabelProperties") return layer->ownLabels();
    if (which == "Datasets") return map_->datasets();
    if (which == "Dataset") return dataset_;
    if (which == "Fields") return dataset_->fields();
    if (which == "Field") return dataset_->fields()->item(1);
    if (which == "Features") return layer->allFeatures();
    if (which == "Feature") return layer->allFeatures()->item(1);
    if (which == "CoordSys") return layer->coordSys();
    if (which == "Rectangle") return platform::createObject(px::kRectangleProgId);
    if (which == "LayerInfo") return platform::createObject(px::kLayerInfoProgId);
    // An unknown name fails the case here, and the null return stops it at the ASSERT in the test.
    ADD_FAILURE() << "no object " << which;
    return nullptr;
  }

  std::shared_ptr<MapObject> map_;
  std::shared_ptr<px::Dataset> dataset_;
};

TEST_P(MembersTest, MemberResolvesByName) {
  const MemberCase& c = GetParam();
  const platform::ObjectRef o = target(c.object);
  ASSERT_NE(o, nullptr);
  switch (c.access) {
    case Access::Get:
      EXPECT_NO_THROW(o->get(c.name, c.args));
      break;
    case Access::GetSet: {
      // Writes back exactly what was read, so a writable member must accept its own answer.
      const Variant before = o->get(c.name, c.args);
      EXPECT_NO_THROW(o->let(c.name, before, c.args));
      const Variant after = o->get(c.name, c.args);
      // Only values that are not objects are compared after the write.
      if (!before.isObject()) {
        EXPECT_EQ(after, before);
      }
      break;
    }
    case Access::Method:
      EXPECT_NO_THROW(o->call(c.name, c.args));
      break;
  }
}

// Names mix case and use the program's own spellings, such as "zoom", "mapunit" and "Shownodes",
// to show that matching ignores case. An empty name reaches the default member with the argument
// an Item call would take.
const MemberCase kMembers[] = {
    // Map
    {"Map", "Layers", Access::Get},
    {"Map", "Datasets", Access::Get},
    {"Map", "AutoRedraw", Access::GetSet},
    {"Map", "Refresh", Access::Method},
    {"Map", "zoom", Access::GetSet},
    {"Map", "CenterX", Access::GetSet},
    {"Map", "CenterY", Access::GetSet},
    {"Map", "mapunit", Access::GetSet},
    {"Map", "CurrentTool", Access::GetSet},
    {"Map", "Geoset", Access::GetSet},
    {"Map", "Title", Access::Get},
    {"Map", "Bounds", Access::Get},
    {"Title", "Caption", Access::GetSet},
    {"Title", "Visible", Access::GetSet},
    // Layers
    {"Layers", "count", Access::Get},
    {"Layers", "Item", Access::Get, {Variant(1)}},
    {"Layers", "", Access::Get, {Variant("states")}},
    {"Layers", "Move", Access::Method, {Variant(1), Variant(1)}},
    {"Layers", "CreateLayer", Access::Method, {Variant("Scratch")}},
    // Layer
    {"Layer", "Name", Access::Get},
    {"Layer", "Type", Access::Get},
    {"Layer", "FileSpec", Access::Get},
    {"Layer", "Visible", Access::GetSet},
    {"Layer", "Selectable", Access::GetSet},
    {"Layer", "editable", Access::GetSet},
    {"Layer", "Shownodes", Access::GetSet},
    {"Layer", "Showlinedirection", Access::GetSet},
    {"Layer", "ShowCentroids", Access::GetSet},
    {"Layer", "Autolabel", Access::GetSet},
    {"Layer", "ZoomLayer", Access::GetSet},
    {"Layer", "ZoomMin", Access::GetSet},
    {"Layer", "ZoomMax", Access::GetSet},
    {"Layer", "overridestyle", Access::GetSet},
    {"Layer", "Style", Access::GetSet},
    {"Layer", "LabelProperties", Access::Get},
    {"Layer", "Datasets", Access::Get},
    {"Layer", "AllFeatures", Access::Get},
    {"Layer", "CoordSys", Access::Get},
    {"Layer", "PredominantFeatureType", Access::Get},
    {"Layer", "Bounds", Access::Get},
    {"LayerDatasets", "count", Access::Get},
    {"LayerDatasets", "Item", Access::Get, {Variant(1)}},
    // Style and Font
    {"Style", "LineStyle", Access::GetSet},
    {"Style", "LineColor", Access::GetSet},
    {"Style", "LineWidth", Access::GetSet},
    {"Style", "LineWidthUnit", Access::GetSet},
    {"Style", "LineInterleaved", Access::GetSet},
    {"Style", "RegionPattern", Access::GetSet},
    {"Style", "RegionColor", Access::GetSet},
    {"Style", "RegionBackColor", Access::GetSet},
    {"Style", "RegionTransparent", Access::GetSet},
    {"Style", "RegionBorderStyle", Access::GetSet},
    {"Style", "RegionBorderColor", Access::GetSet},
    {"Style", "RegionBorderWidth", Access::GetSet},
    {"Style", "RegionBorderWidthUnit", Access::GetSet},
    {"Style", "SymbolType", Access::GetSet},
    {"Style", "SymbolCharacter", Access::GetSet},
    {"Style", "SymbolFont", Access::Get},
    {"Style", "SymbolFontColor", Access::GetSet},
    {"Style", "SymbolFontBackColor", Access::GetSet},
    {"Style", "SymbolFontHalo", Access::GetSet},
    {"Style", "SymbolFontOpaque", Access::GetSet},
    {"Style", "SymbolFontShadow", Access::GetSet},
    {"Style", "SymbolFontRotation", Access::GetSet},
    {"Style", "SymbolBitmapName", Access::GetSet},
    {"Style", "SymbolBitmapColor", Access::GetSet},
    {"Style", "SymbolBitmapOverrideColor", Access::GetSet},
    {"Style", "SymbolBitmapSize", Access::GetSet},
    {"Style", "SymbolBitmapTransparent", Access::GetSet},
    {"Style", "SymbolVectorColor", Access::GetSet},
    {"Style", "SymbolVectorSize", Access::GetSet},
    {"Style", "TextFont", Access::Get},
    {"Style", "TextFontColor", Access::GetSet},
    {"Style", "TextFontBackColor", Access::GetSet},
    {"Style", "TextFontHalo", Access::GetSet},
    {"Style", "TextFontOpaque", Access::GetSet},
    {"Style", "TextFontShadow", Access::GetSet},
    {"Style", "TextFontAllCaps", Access::GetSet},
    {"Style", "TextFontDblSpace", Access::GetSet},
    {"Style", "TextFontRotation", Access::GetSet},
    {"Style",
     "ExportRegionSample",
     Access::Method,
     {Variant("MEMORY"), Variant(1), Variant(8), Variant(8)}},
    {"Style",
     "ExportLineSample",
     Access::Method,
     {Variant("MEMORY"), Variant(1), Variant(8), Variant(8)}},
    {"Style",
     "ExportSymbolSample",
     Access::Method,
     {Variant("MEMORY"), Variant(1), Variant(8), Variant(8)}},
    {"Style",
     "ExportTextSample",
     Access::Method,
     {Variant("MEMORY"), Variant(1), Variant(8), Variant(8), Variant("Ab"), Variant(0xFFFFFF)}},
    {"TextFont", "Name", Access::GetSet},
    {"TextFont", "Size", Access::GetSet},
    {"TextFont", "Bold", Access::GetSet},
    {"TextFont", "Italic", Access::GetSet},
    {"TextFont", "Underline", Access::GetSet},
    {"TextFont", "Strikethrough", Access::GetSet},
    {"TextFont", "Weight", Access::GetSet},
    {"TextFont", "Charset", Access::GetSet},
    // LabelProperties
    {"LabelProperties", "Visible", Access::GetSet},
    {"LabelProperties", "Style", Access::GetSet},
    {"LabelProperties", "Dataset", Access::GetSet},
    {"LabelProperties", "Datafield", Access::GetSet},
    {"LabelProperties", "Duplicate", Access::GetSet},
    {"LabelProperties", "Overlap", Access::GetSet},
    {"LabelProperties", "LabelMax", Access::GetSet},
    {"LabelProperties", "LabelZoom", Access::GetSet},
    {"LabelProperties", "LabelZoomMin", Access::GetSet},
    {"LabelProperties", "LabelZoomMax", Access::GetSet},
    {"LabelProperties", "Linetype", Access::GetSet},
    {"LabelProperties", "Offset", Access::GetSet},
    {"LabelProperties", "Parallel", Access::GetSet},
    {"LabelProperties", "PartialSegments", Access::GetSet},
    {"LabelProperties", "Position", Access::GetSet},
    // Datasets, Dataset, Fields, Field
    {"Datasets", "count", Access::Get},
    {"Datasets", "Item", Access::Get, {Variant("States")}},
    {"Datasets", "", Access::Get, {Variant(1)}},
    {"Dataset", "Name", Access::Get},
    {"Dataset", "Type", Access::Get},
    {"Dataset", "Layer", Access::Get},
    {"Dataset", "Fields", Access::Get},
    {"Dataset", "RowCount", Access::Get},
    {"Fields", "Count", Access::Get},
    {"Fields", "", Access::Get, {Variant("abbrev")}},
    {"Field", "Name", Access::Get},
    {"Field", "Type", Access::Get},
    {"Field", "Width", Access::Get},
    // Features, Feature, CoordSys, Rectangle, LayerInfo
    {"Features", "count", Access::Get},
    {"Features", "Item", Access::Get, {Variant(2)}},
    {"Feature", "Type", Access::Get},
    {"Feature", "Style", Access::Get},
    {"Feature", "FeatureID", Access::Get},
    {"Feature", "Bounds", Access::Get},
    {"Feature", "CenterX", Access::Get},
    {"Feature", "CenterY", Access::Get},
    {"CoordSys", "Type", Access::Get},
    {"CoordSys", "units", Access::Get},
    {"Rectangle", "XMin", Access::GetSet},
    {"Rectangle", "YMin", Access::GetSet},
    {"Rectangle", "XMax", Access::GetSet},
    {"Rectangle", "YMax", Access::GetSet},
    {"Rectangle", "Width", Access::Get},
    {"Rectangle", "Height", Access::Get},
    {"Rectangle", "Set", Access::Method, {Variant(1.0), Variant(2.0), Variant(0.0), Variant(0.0)}},
    {"LayerInfo", "Type", Access::GetSet},
    {"LayerInfo", "AddParameter", Access::Method, {Variant("Name"), Variant("x")}},
};

// Runs MemberResolvesByName once for each row. Each row gets a fresh fixture from SetUp, so
// methods such as CreateLayer and Move change nothing another row sees.
INSTANTIATE_TEST_SUITE_P(Model, MembersTest, ::testing::ValuesIn(kMembers));

// Uses the plain fixture rather than MembersTest, so only the States map built here exists.
TEST_F(MapxTest, UnknownAndReadOnlyMembersRaise438) {
  const platform::ObjectRef map = sampleMap({"States"});
  const platform::ObjectRef layer = object(object(map, "Layers"), "Item", {Variant(1)});
  // An unknown name, a write to the read-only Name, a method the layer lacks and a write to Count
  // all raise the same number.
  EXPECT_EQ(errorOf([&] { layer->get("Colour"); }), platform::err::kMemberNotSupported);
  EXPECT_EQ(errorOf([&] { layer->let("Name", Variant("Other")); }),
            platform::err::kMemberNotSupported);
  EXPECT_EQ(errorOf([&] { layer->call("Redraw"); }), platform::err::kMemberNotSupported);
  EXPECT_EQ(errorOf([&] { object(map, "layers")->let("Count", Variant(3)); }),
            platform::err::kMemberNotSupported);
  // A windowless map has no window members.
  EXPECT_EQ(errorOf([&] { map->get("hWnd"); }), platform::err::kMemberNotSupported);
}

TEST_F(MapxTest, NumbersGivenAsTextConvertStrictly) {
  const auto map = sampleMap({"States"});
  const platform::ObjectRef late = map;
  const platform::ObjectRef style = map->layers()->item(1)->style();
  // Text converts when the whole of it is a number: "3" gives 3, and the hexadecimal "&HFF" gives
  // 255.
  style->let("LineWidth", Variant("3"));
  style->let("LineColor", Variant("&HFF"));
  EXPECT_EQ(style->get("LineWidth"), Variant(3));
  EXPECT_EQ(style->get("LineColor"), Variant(255));
  // Spaces around the number are accepted.
  late->let("Zoom", Variant(" 250.5 "));
  EXPECT_EQ(map->zoom(), 250.5);
  // Text with a unit, a word, or no number at all raises, through a style member and through a map
  // member alike.
  for (const char* text : {"3 px", "wide", ""}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(errorOf([&] { style->let("LineWidth", Variant(text)); }), px::kErrorInvalidArgument);
    EXPECT_EQ(errorOf([&] { late->let("Zoom", Variant(text)); }), px::kErrorInvalidArgument);
  }
  // The refused writes left the earlier value of 3 in place.
  EXPECT_EQ(style->get("LineWidth"), Variant(3));
}

}  // namespace
}  // namespace standins::mapx
