// MIPropsStyle and MIPropsLabelStyle: beside MapInfo, the objects in gStyle and gLabelStyle
// where a MapX host holds a Style. MapInfo's layer style has one member, LineStyle (the pattern
// of the current layer's override line); the label style object has none. Every other member
// of a MapX Style raises 438, typed or late bound.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/mapx.h"

namespace tessaly {

// A Style whose members MapInfo's classes do not have.
class AbsentStyle : public platform::mapx::StyleProps {
 public:
  int32_t lineStyle() const override;
  void setLineStyle(int32_t) override;
  platform::mapx::Color lineColor() const override;
  void setLineColor(platform::mapx::Color) override;
  int32_t lineWidth() const override;
  void setLineWidth(int32_t) override;
  int32_t lineWidthUnit() const override;
  void setLineWidthUnit(int32_t) override;
  bool lineInterleaved() const override;
  void setLineInterleaved(bool) override;
  int32_t regionPattern() const override;
  void setRegionPattern(int32_t) override;
  platform::mapx::Color regionColor() const override;
  void setRegionColor(platform::mapx::Color) override;
  platform::mapx::Color regionBackColor() const override;
  void setRegionBackColor(platform::mapx::Color) override;
  bool regionTransparent() const override;
  void setRegionTransparent(bool) override;
  int32_t regionBorderStyle() const override;
  void setRegionBorderStyle(int32_t) override;
  platform::mapx::Color regionBorderColor() const override;
  void setRegionBorderColor(platform::mapx::Color) override;
  int32_t regionBorderWidth() const override;
  void setRegionBorderWidth(int32_t) override;
  int32_t regionBorderWidthUnit() const override;
  void setRegionBorderWidthUnit(int32_t) override;
  int32_t symbolType() const override;
  void setSymbolType(int32_t) override;
  int32_t symbolCharacter() const override;
  void setSymbolCharacter(int32_t) override;
  std::shared_ptr<platform::mapx::Font> symbolFont() const override;
  platform::mapx::Color symbolFontColor() const override;
  void setSymbolFontColor(platform::mapx::Color) override;
  platform::mapx::Color symbolFontBackColor() const override;
  void setSymbolFontBackColor(platform::mapx::Color) override;
  bool symbolFontHalo() const override;
  void setSymbolFontHalo(bool) override;
  bool symbolFontOpaque() const override;
  void setSymbolFontOpaque(bool) override;
  bool symbolFontShadow() const override;
  void setSymbolFontShadow(bool) override;
  int32_t symbolFontRotation() const override;
  void setSymbolFontRotation(int32_t) override;
  std::string symbolBitmapName() const override;
  void setSymbolBitmapName(std::string_view) override;
  platform::mapx::Color symbolBitmapColor() const override;
  void setSymbolBitmapColor(platform::mapx::Color) override;
  bool symbolBitmapOverrideColor() const override;
  void setSymbolBitmapOverrideColor(bool) override;
  int32_t symbolBitmapSize() const override;
  void setSymbolBitmapSize(int32_t) override;
  bool symbolBitmapTransparent() const override;
  void setSymbolBitmapTransparent(bool) override;
  platform::mapx::Color symbolVectorColor() const override;
  void setSymbolVectorColor(platform::mapx::Color) override;
  int32_t symbolVectorSize() const override;
  void setSymbolVectorSize(int32_t) override;
  std::shared_ptr<platform::mapx::Font> textFont() const override;
  platform::mapx::Color textFontColor() const override;
  void setTextFontColor(platform::mapx::Color) override;
  platform::mapx::Color textFontBackColor() const override;
  void setTextFontBackColor(platform::mapx::Color) override;
  bool textFontHalo() const override;
  void setTextFontHalo(bool) override;
  bool textFontOpaque() const override;
  void setTextFontOpaque(bool) override;
  bool textFontShadow() const override;
  void setTextFontShadow(bool) override;
  bool textFontAllCaps() const override;
  void setTextFontAllCaps(bool) override;
  bool textFontDblSpace() const override;
  void setTextFontDblSpace(bool) override;
  int32_t textFontRotation() const override;
  void setTextFontRotation(int32_t) override;
};

class MIPropsStyle final : public AbsentStyle {
 public:
  std::string className() const override { return "MIPropsStyle"; }
  platform::Variant get(std::string_view member,
                        std::span<const platform::Variant> args = {}) override;

  // The pattern of the override line of layer gCurLayer (itself, not `currentlayer`).
  // Failures reach the caller.
  int32_t lineStyle() const override;
};

// A placeholder: beside MapInfo the label style is the label font clause of
// MIPropsLabelProps.Style.
class MIPropsLabelStyle final : public AbsentStyle {
 public:
  std::string className() const override { return "MIPropsLabelStyle"; }
};

}  // namespace tessaly
