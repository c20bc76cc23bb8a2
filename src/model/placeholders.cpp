// Stand-ins for the five property classes until they are built: objects of the right
// interfaces, so the attach can create and keep them under their ProgIDs, whose every member
// raises 438 ("Object doesn't support this property or method"). The real classes replace
// these creators in this folder; nothing else changes.
#include "model/property_classes.h"

#include <memory>
#include <string>
#include <string_view>

#include "platform/automation/error.h"
#include "platform/mapx.h"

namespace tessaly {
namespace {

using platform::mapx::Color;
using platform::mapx::Font;
using platform::mapx::LabelProps;
using platform::mapx::LayerProps;
using platform::mapx::MapProps;
using platform::mapx::StyleProps;

// Raises error 438 with its standard text. Being [[noreturn]], it lets a member with a return type
// end on this call without a return statement.
[[noreturn]] void absent() {
  platform::raise(platform::err::kMemberNotSupported);
}

// Implements MapProps. Only className answers ("Mapper"), so the object can still report its class
// name. Every property getter and setter raises 438 before reading or storing anything, so it
// keeps no state.
class PendingMapper final : public MapProps {
 public:
  std::string className() const override { return "Mapper"; }
  double zoom() const override { absent(); }
  void setZoom(double) override { absent(); }
  double centerX() const override { absent(); }
  void setCenterX(double) override { absent(); }
  double centerY() const override { absent(); }
  void setCenterY(double) override { absent(); }
  int32_t mapUnit() const override { absent(); }
  void setMapUnit(int32_t) override { absent(); }
};

// Implements LayerProps with className "MIProps". Every public property, and both protected
// accessors below, raise 438.
class PendingMIProps final : public LayerProps {
 public:
  std::string className() const override { return "MIProps"; }
  std::string name() const override { absent(); }
  int32_t type() const override { absent(); }
  std::string fileSpec() const override { absent(); }
  bool visible() const override { absent(); }
  void setVisible(bool) override { absent(); }
  bool selectable() const override { absent(); }
  void setSelectable(bool) override { absent(); }
  bool editable() const override { absent(); }
  void setEditable(bool) override { absent(); }
  bool showNodes() const override { absent(); }
  void setShowNodes(bool) override { absent(); }
  bool showLineDirection() const override { absent(); }
  void setShowLineDirection(bool) override { absent(); }
  bool showCentroids() const override { absent(); }
  void setShowCentroids(bool) override { absent(); }
  bool autoLabel() const override { absent(); }
  void setAutoLabel(bool) override { absent(); }
  bool zoomLayer() const override { absent(); }
  void setZoomLayer(bool) override { absent(); }
  double zoomMin() const override { absent(); }
  void setZoomMin(double) override { absent(); }
  double zoomMax() const override { absent(); }
  void setZoomMax(double) override { absent(); }
  bool overrideStyle() const override { absent(); }
  void setOverrideStyle(bool) override { absent(); }
  void setStyle(const StyleProps&) override { absent(); }

 protected:
  // These protected accessors raise 438 as well. Code in the class hierarchy that reaches the
  // style or label object through them fails with the same error as a direct call.
  std::shared_ptr<StyleProps> styleProps() const override { absent(); }
  std::shared_ptr<LabelProps> labelProps() const override { absent(); }
};

// Implements LabelProps with className "MIPropsLabelProps". Every getter and setter raises 438,
// including setStyle and the protected styleProps accessor.
class PendingLabelProps final : public LabelProps {
 public:
  std::string className() const override { return "MIPropsLabelProps"; }
  bool visible() const override { absent(); }
  void setVisible(bool) override { absent(); }
  void setStyle(const StyleProps&) override { absent(); }
  bool duplicate() const override { absent(); }
  void setDuplicate(bool) override { absent(); }
  bool overlap() const override { absent(); }
  void setOverlap(bool) override { absent(); }
  int32_t labelMax() const override { absent(); }
  void setLabelMax(int32_t) override { absent(); }
  bool labelZoom() const override { absent(); }
  void setLabelZoom(bool) override { absent(); }
  double labelZoomMin() const override { absent(); }
  void setLabelZoomMin(double) override { absent(); }
  double labelZoomMax() const override { absent(); }
  void setLabelZoomMax(double) override { absent(); }
  int32_t lineType() const override { absent(); }
  void setLineType(int32_t) override { absent(); }
  int32_t offset() const override { absent(); }
  void setOffset(int32_t) override { absent(); }
  bool parallel() const override { absent(); }
  void setParallel(bool) override { absent(); }
  bool partialSegments() const override { absent(); }
  void setPartialSegments(bool) override { absent(); }
  int32_t position() const override { absent(); }
  void setPosition(int32_t) override { absent(); }

 protected:
  std::shared_ptr<StyleProps> styleProps() const override { absent(); }
};

// Implements StyleProps for both style classes. className returns the name given at construction;
// every line, region, symbol and text member raises 438.
class PendingStyle final : public StyleProps {
 public:
  // The name is taken by value and moved in, so the same class can serve two class names, as
  // newMIPropsStyle and newMIPropsLabelStyle show.
  explicit PendingStyle(std::string name) : name_(std::move(name)) {}
  std::string className() const override { return name_; }
  int32_t lineStyle() const override { absent(); }
  void setLineStyle(int32_t) override { absent(); }
  Color lineColor() const override { absent(); }
  void setLineColor(Color) override { absent(); }
  int32_t lineWidth() const override { absent(); }
  void setLineWidth(int32_t) override { absent(); }
  int32_t lineWidthUnit() const override { absent(); }
  void setLineWidthUnit(int32_t) override { absent(); }
  bool lineInterleaved() const override { absent(); }
  void setLineInterleaved(bool) override { absent(); }
  int32_t regionPattern() const override { absent(); }
  void setRegionPattern(int32_t) override { absent(); }
  Color regionColor() const override { absent(); }
  void setRegionColor(Color) override { absent(); }
  Color regionBackColor() const override { absent(); }
  void setRegionBackColor(Color) override { absent(); }
  bool regionTransparent() const override { absent(); }
  void setRegionTransparent(bool) override { absent(); }
  int32_t regionBorderStyle() const override { absent(); }
  void setRegionBorderStyle(int32_t) override { absent(); }
  Color regionBorderColor() const override { absent(); }
  void setRegionBorderColor(Color) override { absent(); }
  int32_t regionBorderWidth() const override { absent(); }
  void setRegionBorderWidth(int32_t) override { absent(); }
  int32_t regionBorderWidthUnit() const override { absent(); }
  void setRegionBorderWidthUnit(int32_t) override { absent(); }
  int32_t symbolType() const override { absent(); }
  void setSymbolType(int32_t) override { absent(); }
  int32_t symbolCharacter() const override { absent(); }
  void setSymbolCharacter(int32_t) override { absent(); }
  // The font accessors raise as well, so no Font object is ever handed out.
  std::shared_ptr<Font> symbolFont() const override { absent(); }
  Color symbolFontColor() const override { absent(); }
  void setSymbolFontColor(Color) override { absent(); }
  Color symbolFontBackColor() const override { absent(); }
  void setSymbolFontBackColor(Color) override { absent(); }
  bool symbolFontHalo() const override { absent(); }
  void setSymbolFontHalo(bool) override { absent(); }
  bool symbolFontOpaque() const override { absent(); }
  void setSymbolFontOpaque(bool) override { absent(); }
  bool symbolFontShadow() const override { absent(); }
  void setSymbolFontShadow(bool) override { absent(); }
  int32_t symbolFontRotation() const override { absent(); }
  void setSymbolFontRotation(int32_t) override { absent(); }
  std::string symbolBitmapName() const override { absent(); }
  void setSymbolBitmapName(std::string_view) override { absent(); }
  Color symbolBitmapColor() const override { absent(); }
  void setSymbolBitmapColor(Color) override { absent(); }
  bool symbolBitmapOverrideColor() const override { absent(); }
  void setSymbolBitmapOverrideColor(bool) override { absent(); }
  int32_t symbolBitmapSize() const override { absent(); }
  void setSymbolBitmapSize(int32_t) override { absent(); }
  bool symbolBitmapTransparent() const override { absent(); }
  void setSymbolBitmapTransparent(bool) override { absent(); }
  Color symbolVectorColor() const override { absent(); }
  void setSymbolVectorColor(Color) override { absent(); }
  int32_t symbolVectorSize() const override { absent(); }
  void setSymbolVectorSize(int32_t) override { absent(); }
  std::shared_ptr<Font> textFont() const override { absent(); }
  Color textFontColor() const override { absent(); }
  void setTextFontColor(Color) override { absent(); }
  Color textFontBackColor() const override { absent(); }
  void setTextFontBackColor(Color) override { absent(); }
  bool textFontHalo() const override { absent(); }
  void setTextFontHalo(bool) override { absent(); }
  bool textFontOpaque() const override { absent(); }
  void setTextFontOpaque(bool) override { absent(); }
  bool textFontShadow() const override { absent(); }
  void setTextFontShadow(bool) override { absent(); }
  bool textFontAllCaps() const override { absent(); }
  void setTextFontAllCaps(bool) override { absent(); }
  bool textFontDblSpace() const override { absent(); }
  void setTextFontDblSpace(bool) override { absent(); }
  int32_t textFontRotation() const override { absent(); }
  void setTextFontRotation(int32_t) override { absent(); }

 private:
  // The class name that className reports; set once in the constructor and never changed.
  std::string name_;
};

}  // namespace

// Each creator builds a fresh object with make_shared. Two calls never share an instance.
platform::ObjectRef newMapper() {
  return std::make_shared<PendingMapper>();
}
platform::ObjectRef newMIProps() {
  return std::make_shared<PendingMIProps>();
}
// Builds a PendingStyle whose className is "MIPropsStyle"; the label style below uses the same
// class under a different name.
platform::ObjectRef newMIPropsStyle() {
  return std::make_shared<PendingStyle>("MIPropsStyle");
}
// Builds a label object that has no link to any style object.
platform::ObjectRef newMIPropsLabelProps() {
  return std::make_shared<PendingLabelProps>();
}
// Same class as newMIPropsStyle; only the className text "MIPropsLabelStyle" tells the two apart.
platform::ObjectRef newMIPropsLabelStyle() {
  return std::make_shared<PendingStyle>("MIPropsLabelStyle");
}

}  // namespace tessaly
