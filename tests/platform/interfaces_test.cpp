// The host interfaces in use: one procedure serving a MapX layer and a property class through
// the shared members, the MapX getters answering the same live parts as the shared ones, the
// MapInfo application found by its ProgID and calling back, and the ProgIDs themselves.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/automation/error.h"
#include "platform/automation/factory.h"
#include "platform/mapinfo.h"
#include "platform/mapx.h"
#include "platform/text.h"

namespace platform {
namespace {

using namespace mapx;

// A stored member: the getter answers what the setter took.
// clang-format off
#define FAKE_VALUE(T, get, set)                    \
  T get() const override { return get##_; }        \
  void set(T value) override { get##_ = value; }   \
  T get##_{}
#define FAKE_TEXT(get, set)                                                   \
  std::string get() const override { return get##_; }                         \
  void set(std::string_view value) override { get##_ = std::string(value); }  \
  std::string get##_
// clang-format on

class FakeFont : public Font {
 public:
  std::string className() const override { return "Font"; }
  FAKE_TEXT(name, setName);
  FAKE_VALUE(double, size, setSize);
  FAKE_VALUE(bool, bold, setBold);
  FAKE_VALUE(bool, italic, setItalic);
  FAKE_VALUE(bool, underline, setUnderline);
  FAKE_VALUE(bool, strikethrough, setStrikethrough);
  FAKE_VALUE(int32_t, weight, setWeight);
  FAKE_VALUE(int32_t, charset, setCharset);
};

// The value members of a style, for a MapX Style and a property class's style alike.
template <class Base>
class StyleValues : public Base {
 public:
  std::string className() const override { return "Style"; }
  FAKE_VALUE(int32_t, lineStyle, setLineStyle);
  FAKE_VALUE(Color, lineColor, setLineColor);
  FAKE_VALUE(int32_t, lineWidth, setLineWidth);
  FAKE_VALUE(int32_t, lineWidthUnit, setLineWidthUnit);
  FAKE_VALUE(bool, lineInterleaved, setLineInterleaved);
  FAKE_VALUE(int32_t, regionPattern, setRegionPattern);
  FAKE_VALUE(Color, regionColor, setRegionColor);
  FAKE_VALUE(Color, regionBackColor, setRegionBackColor);
  FAKE_VALUE(bool, regionTransparent, setRegionTransparent);
  FAKE_VALUE(int32_t, regionBorderStyle, setRegionBorderStyle);
  FAKE_VALUE(Color, regionBorderColor, setRegionBorderColor);
  FAKE_VALUE(int32_t, regionBorderWidth, setRegionBorderWidth);
  FAKE_VALUE(int32_t, regionBorderWidthUnit, setRegionBorderWidthUnit);
  FAKE_VALUE(int32_t, symbolType, setSymbolType);
  FAKE_VALUE(int32_t, symbolCharacter, setSymbolCharacter);
  FAKE_VALUE(Color, symbolFontColor, setSymbolFontColor);
  FAKE_VALUE(Color, symbolFontBackColor, setSymbolFontBackColor);
  FAKE_VALUE(bool, symbolFontHalo, setSymbolFontHalo);
  FAKE_VALUE(bool, symbolFontOpaque, setSymbolFontOpaque);
  FAKE_VALUE(bool, symbolFontShadow, setSymbolFontShadow);
  FAKE_VALUE(int32_t, symbolFontRotation, setSymbolFontRotation);
  FAKE_TEXT(symbolBitmapName, setSymbolBitmapName);
  FAKE_VALUE(Color, symbolBitmapColor, setSymbolBitmapColor);
  FAKE_VALUE(bool, symbolBitmapOverrideColor, setSymbolBitmapOverrideColor);
  FAKE_VALUE(int32_t, symbolBitmapSize, setSymbolBitmapSize);
  FAKE_VALUE(bool, symbolBitmapTransparent, setSymbolBitmapTransparent);
  FAKE_VALUE(Color, symbolVectorColor, setSymbolVectorColor);
  FAKE_VALUE(int32_t, symbolVectorSize, setSymbolVectorSize);
  FAKE_VALUE(Color, textFontColor, setTextFontColor);
  FAKE_VALUE(Color, textFontBackColor, setTextFontBackColor);
  FAKE_VALUE(bool, textFontHalo, setTextFontHalo);
  FAKE_VALUE(bool, textFontOpaque, setTextFontOpaque);
  FAKE_VALUE(bool, textFontShadow, setTextFontShadow);
  FAKE_VALUE(bool, textFontAllCaps, setTextFontAllCaps);
  FAKE_VALUE(bool, textFontDblSpace, setTextFontDblSpace);
  FAKE_VALUE(int32_t, textFontRotation, setTextFontRotation);
  std::shared_ptr<Font> symbolFont() const override { return symbolFont_; }
  std::shared_ptr<Font> textFont() const override { return textFont_; }

 private:
  std::shared_ptr<Font> symbolFont_ = std::make_shared<FakeFont>();
  std::shared_ptr<Font> textFont_ = std::make_shared<FakeFont>();
};

// Copies the few values these fakes' setStyle take.
void copySomeStyleValues(const StyleProps& from, StyleProps& to) {
  to.setLineColor(from.lineColor());
  to.setRegionPattern(from.regionPattern());
  to.textFont()->setBold(from.textFont()->bold());
}

class FakeMapXStyle : public StyleValues<Style> {
 public:
  void pickRegion() override {}
  void pickLine() override {}
  void pickSymbol() override {}
  void pickText() override {}
  void exportRegionSample(std::string_view, int32_t, int32_t, int32_t) override {}
  void exportLineSample(std::string_view, int32_t, int32_t, int32_t) override {}
  void exportSymbolSample(std::string_view, int32_t, int32_t, int32_t) override {}
  void exportTextSample(std::string_view, int32_t, int32_t, int32_t, std::string_view,
                        Color) override {}
  Picture lastSample() const override { return nullptr; }
  Picture exportSample(SampleKind, int32_t width, int32_t height, std::string_view text,
                       Color backColor) override {
    return makePicture(width, height,
                       std::vector<uint32_t>(static_cast<size_t>(width * height),
                                             static_cast<uint32_t>(backColor)),
                       std::string(text));
  }
};

class FakePropsStyle : public StyleValues<StyleProps> {};

template <class Base>
class LabelValues : public Base {
 public:
  std::string className() const override { return "LabelProperties"; }
  FAKE_VALUE(bool, visible, setVisible);
  FAKE_VALUE(bool, duplicate, setDuplicate);
  FAKE_VALUE(bool, overlap, setOverlap);
  FAKE_VALUE(int32_t, labelMax, setLabelMax);
  FAKE_VALUE(bool, labelZoom, setLabelZoom);
  FAKE_VALUE(double, labelZoomMin, setLabelZoomMin);
  FAKE_VALUE(double, labelZoomMax, setLabelZoomMax);
  FAKE_VALUE(int32_t, lineType, setLineType);
  FAKE_VALUE(int32_t, offset, setOffset);
  FAKE_VALUE(bool, parallel, setParallel);
  FAKE_VALUE(bool, partialSegments, setPartialSegments);
  FAKE_VALUE(int32_t, position, setPosition);
  void setStyle(const StyleProps& style) override { copySomeStyleValues(style, *this->style()); }
};

class FakeLabelProperties : public LabelValues<LabelProperties> {
 public:
  FAKE_VALUE(std::shared_ptr<Dataset>, dataset, setDataset);
  FAKE_VALUE(std::shared_ptr<Field>, dataField, setDataField);

 protected:
  std::shared_ptr<Style> labelStyle() const override { return style_; }

 private:
  std::shared_ptr<Style> style_ = std::make_shared<FakeMapXStyle>();
};

class FakePropsLabel : public LabelValues<LabelProps> {
 protected:
  std::shared_ptr<StyleProps> styleProps() const override { return style_; }

 private:
  std::shared_ptr<StyleProps> style_ = std::make_shared<FakePropsStyle>();
};

template <class Base>
class LayerValues : public Base {
 public:
  std::string className() const override { return "Layer"; }
  std::string name() const override { return "States"; }
  int32_t type() const override { return kLayerTypeNormal; }
  std::string fileSpec() const override { return "/data/States.tab"; }
  FAKE_VALUE(bool, visible, setVisible);
  FAKE_VALUE(bool, selectable, setSelectable);
  FAKE_VALUE(bool, editable, setEditable);
  FAKE_VALUE(bool, showNodes, setShowNodes);
  FAKE_VALUE(bool, showLineDirection, setShowLineDirection);
  FAKE_VALUE(bool, showCentroids, setShowCentroids);
  FAKE_VALUE(bool, autoLabel, setAutoLabel);
  FAKE_VALUE(bool, zoomLayer, setZoomLayer);
  FAKE_VALUE(double, zoomMin, setZoomMin);
  FAKE_VALUE(double, zoomMax, setZoomMax);
  FAKE_VALUE(bool, overrideStyle, setOverrideStyle);
  void setStyle(const StyleProps& style) override { copySomeStyleValues(style, *this->style()); }
};

class FakeMapXLayer : public LayerValues<Layer> {
 public:
  std::shared_ptr<LayerDatasets> datasets() const override { return nullptr; }
  std::shared_ptr<Features> allFeatures() const override { return nullptr; }
  std::shared_ptr<CoordSys> coordSys() const override { return nullptr; }
  int32_t predominantFeatureType() const override { return kFeatureTypeRegion; }
  std::shared_ptr<Rectangle> bounds() const override { return nullptr; }

 protected:
  std::shared_ptr<Style> layerStyle() const override { return style_; }
  std::shared_ptr<LabelProperties> layerLabelProperties() const override { return labels_; }

 private:
  std::shared_ptr<Style> style_ = std::make_shared<FakeMapXStyle>();
  std::shared_ptr<LabelProperties> labels_ = std::make_shared<FakeLabelProperties>();
};

// A layer as the program's MapInfo property class holds it.
class FakePropsLayer : public LayerValues<LayerProps> {
 protected:
  std::shared_ptr<StyleProps> styleProps() const override { return style_; }
  std::shared_ptr<LabelProps> labelProps() const override { return labels_; }

 private:
  std::shared_ptr<StyleProps> style_ = std::make_shared<FakePropsStyle>();
  std::shared_ptr<LabelProps> labels_ = std::make_shared<FakePropsLabel>();
};

// What the grid does with either host: takes one layer's display members into another.
void copyLayerMembers(const LayerProps& from, LayerProps& to) {
  to.setVisible(from.visible());
  to.setZoomLayer(from.zoomLayer());
  to.setZoomMin(from.zoomMin());
  to.setZoomMax(from.zoomMax());
  to.setStyle(*from.style());
  to.labelProperties()->setPosition(from.labelProperties()->position());
  to.labelProperties()->style()->textFont()->setBold(
      from.labelProperties()->style()->textFont()->bold());
}

TEST(SharedLayerMembers, OneProcedureCopiesBetweenPropertyClassAndMapXLayer) {
  FakePropsLayer props;
  FakeMapXLayer layer;
  layer.setVisible(true);
  props.setZoomLayer(true);
  props.setZoomMin(5);
  props.setZoomMax(20);
  props.style()->setLineColor(0x0000FF);
  props.labelProperties()->setPosition(kLabelBelowRight);
  props.labelProperties()->style()->textFont()->setBold(true);

  copyLayerMembers(props, layer);
  EXPECT_FALSE(layer.visible());
  EXPECT_TRUE(layer.zoomLayer());
  EXPECT_EQ(layer.zoomMin(), 5);
  EXPECT_EQ(layer.zoomMax(), 20);
  EXPECT_EQ(layer.style()->lineColor(), 0x0000FF);
  EXPECT_EQ(layer.labelProperties()->position(), kLabelBelowRight);
  EXPECT_TRUE(layer.labelProperties()->style()->textFont()->bold());

  // The style went over as values: the layer keeps its own style object.
  EXPECT_NE(static_cast<const StyleProps*>(layer.style().get()), props.style().get());
  props.style()->setLineColor(kBlack);
  EXPECT_EQ(layer.style()->lineColor(), 0x0000FF);

  layer.setZoomMax(40);
  copyLayerMembers(layer, props);
  EXPECT_EQ(props.zoomMax(), 40);
}

TEST(SharedLayerMembers, MapXGettersAnswerTheSameLivePartsAsTheSharedOnes) {
  FakeMapXLayer layer;
  const LayerProps& shared = layer;
  std::shared_ptr<Style> style = layer.style();
  std::shared_ptr<LabelProperties> labels = layer.labelProperties();
  EXPECT_EQ(shared.style().get(), static_cast<StyleProps*>(style.get()));
  EXPECT_EQ(shared.labelProperties().get(), static_cast<LabelProps*>(labels.get()));
  EXPECT_EQ(shared.labelProperties()->style().get(),
            static_cast<StyleProps*>(labels->style().get()));

  shared.style()->setRegionPattern(kBrushCross);
  shared.labelProperties()->style()->textFont()->setName("Verdana");
  EXPECT_EQ(style->regionPattern(), kBrushCross);
  EXPECT_EQ(labels->style()->textFont()->name(), "Verdana");

  // The MapX type carries the MapX-only members, with the default sample text and back colour.
  Picture sample = style->exportSample(SampleKind::Text, 3, 2);
  ASSERT_NE(sample, nullptr);
  EXPECT_EQ(sample->source, "Ab");
  EXPECT_EQ(sample->argb.at(0), static_cast<uint32_t>(kWhite));
}

// --- MapInfo -------------------------------------------------------------------------

class FakeGlobal : public mapinfo::MBGlobal {
 public:
  explicit FakeGlobal(std::string name) : name_(std::move(name)) {}
  std::string className() const override { return "MBGlobal"; }
  std::string Name() override { return name_; }
  Variant Value() override { return value_; }
  void SetValue(const Variant& value) override { value_ = value; }

 private:
  std::string name_;
  Variant value_;
};

class FakeGlobals : public mapinfo::MBGlobalList {
 public:
  std::string className() const override { return "MBGlobals"; }
  int32_t Count() override { return static_cast<int32_t>(globals_.size()); }
  std::shared_ptr<mapinfo::MBGlobal> Item(std::string_view name) override {
    auto it = globals_.find(name);
    if (it == globals_.end()) throw Error(1, "Variable " + std::string(name) + " not defined.");
    return it->second;
  }

 private:
  std::map<std::string, std::shared_ptr<FakeGlobal>, ILess> globals_{
      {"VQadvice", std::make_shared<FakeGlobal>("VQadvice")}};
};

class FakeCompanion : public mapinfo::MBApplication {
 public:
  std::string className() const override { return "MBApplication"; }
  std::string Name() override { return "Orvane.mbx"; }
  void Do(std::string_view) override {}
  std::shared_ptr<mapinfo::MBGlobalList> MBGlobals() override { return globals_; }

 private:
  std::shared_ptr<FakeGlobals> globals_ = std::make_shared<FakeGlobals>();
};

class FakeApplications : public mapinfo::MBApplicationList {
 public:
  std::string className() const override { return "MBApplications"; }
  int32_t Count() override { return 1; }
  std::shared_ptr<mapinfo::MBApplication> Item(int32_t index) override {
    if (index != 1) throw Error(1, "Index out of range.");
    return companion_;
  }
  std::shared_ptr<mapinfo::MBApplication> Item(std::string_view name) override {
    if (!iequals(name, companion_->Name())) throw Error(1, "No application " + std::string(name));
    return companion_;
  }

 private:
  std::shared_ptr<FakeCompanion> companion_ = std::make_shared<FakeCompanion>();
};

class FakeMapInfo : public mapinfo::Application {
 public:
  std::string className() const override { return "Application"; }
  void Do(std::string_view) override {}
  std::string Eval(std::string_view) override { return "T"; }
  void RunMenuCommand(int32_t) override {}
  void SetCallback(std::shared_ptr<mapinfo::Callback> callback) override {
    callback_ = std::move(callback);
  }
  std::shared_ptr<mapinfo::MBApplicationList> MBApplications() override { return applications_; }
  int32_t LastErrorCode() override { return 0; }
  std::string LastErrorMessage() override { return ""; }

  // What the event loop would deliver after a change to a window.
  void deliverWindowChange(int32_t windowId) {
    if (callback_) callback_->WindowContentsChanged(windowId);
  }

 private:
  std::shared_ptr<FakeApplications> applications_ = std::make_shared<FakeApplications>();
  std::shared_ptr<mapinfo::Callback> callback_;
};

class RecordingCallback : public mapinfo::Callback {
 public:
  std::string className() const override { return "MICallback"; }
  void RunCommand(std::string message) override { commands.push_back(std::move(message)); }
  void WindowContentsChanged(int32_t windowId) override { windows.push_back(windowId); }

  std::vector<std::string> commands;
  std::vector<int32_t> windows;
};

class MapInfoInterfaces : public testing::Test {
 protected:
  void TearDown() override { resetObjectTables(); }
};

TEST_F(MapInfoInterfaces, RunningApplicationIsBoundByProgIdAndReachesTheCompanion) {
  auto mapInfo = std::make_shared<FakeMapInfo>();
  registerActiveObject(mapinfo::kRuntimeProgId, mapInfo);
  auto app = std::dynamic_pointer_cast<mapinfo::Application>(getObject("mapinfo.runtime"));
  ASSERT_EQ(app, mapInfo);

  auto callback = std::make_shared<RecordingCallback>();
  app->SetCallback(callback);
  mapInfo->deliverWindowChange(4101);
  app->SetCallback(nullptr);
  mapInfo->deliverWindowChange(4102);
  EXPECT_EQ(callback->windows, std::vector<int32_t>{4101});

  auto companion = app->MBApplications()->Item("ORVANE.MBX");
  companion->MBGlobals()->Item("vqadvice")->SetValue("resize");
  EXPECT_EQ(app->MBApplications()->Item(1)->MBGlobals()->Item("VQadvice")->Value(),
            Variant("resize"));
  EXPECT_THROW(companion->MBGlobals()->Item("VQnothing"), Error);
}

TEST(HostProgIds, AreTheNamesTheHostsRegister) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {mapinfo::kApplicationProgId, "MapInfo.Application"},
      {mapinfo::kRuntimeProgId, "MapInfo.Runtime"},
      {kMapProgId, "MapX.Map.4"},
      {kLayerInfoProgId, "MapX.LayerInfo.4"},
      {kFeatureProgId, "MapX.Feature.4"},
      {kRectangleProgId, "MapX.Rectangle.4"},
      {kStyleProgId, "MapX.Style.4"},
  };
  for (const auto& [constant, name] : cases) EXPECT_EQ(constant, name);
}

}  // namespace
}  // namespace platform
