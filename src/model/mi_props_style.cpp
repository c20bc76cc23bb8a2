// The style objects beside MapInfo: MIPropsStyle.LineStyle, and the absent members of both.
#include "model/mi_props_style.h"

#include "core/codes.h"
#include "core/state.h"
#include "model/props_common.h"
#include "platform/automation/error.h"
#include "platform/text.h"

namespace tessaly {

using props::absent;

// Every getter and setter of AbsentStyle does nothing but call absent(), so each MapX Style member
// that MapInfo's classes lack ends in that one call. None of the getters has a return statement
// after it, so control must not come back from absent().
int32_t AbsentStyle::lineStyle() const {
  absent();
}
void AbsentStyle::setLineStyle(int32_t) {
  absent();
}
platform::mapx::Color AbsentStyle::lineColor() const {
  absent();
}
void AbsentStyle::setLineColor(platform::mapx::Color) {
  absent();
}
int32_t AbsentStyle::lineWidth() const {
  absent();
}
void AbsentStyle::setLineWidth(int32_t) {
  absent();
}
int32_t AbsentStyle::lineWidthUnit() const {
  absent();
}
void AbsentStyle::setLineWidthUnit(int32_t) {
  absent();
}
bool AbsentStyle::lineInterleaved() const {
  absent();
}
void AbsentStyle::setLineInterleaved(bool) {
  absent();
}
int32_t AbsentStyle::regionPattern() const {
  absent();
}
void AbsentStyle::setRegionPattern(int32_t) {
  absent();
}
platform::mapx::Color AbsentStyle::regionColor() const {
  absent();
}
void AbsentStyle::setRegionColor(platform::mapx::Color) {
  absent();
}
platform::mapx::Color AbsentStyle::regionBackColor() const {
  absent();
}
void AbsentStyle::setRegionBackColor(platform::mapx::Color) {
  absent();
}
bool AbsentStyle::regionTransparent() const {
  absent();
}
void AbsentStyle::setRegionTransparent(bool) {
  absent();
}
int32_t AbsentStyle::regionBorderStyle() const {
  absent();
}
void AbsentStyle::setRegionBorderStyle(int32_t) {
  absent();
}
platform::mapx::Color AbsentStyle::regionBorderColor() const {
  absent();
}
void AbsentStyle::setRegionBorderColor(platform::mapx::Color) {
  absent();
}
int32_t AbsentStyle::regionBorderWidth() const {
  absent();
}
void AbsentStyle::setRegionBorderWidth(int32_t) {
  absent();
}
int32_t AbsentStyle::regionBorderWidthUnit() const {
  absent();
}
void AbsentStyle::setRegionBorderWidthUnit(int32_t) {
  absent();
}
int32_t AbsentStyle::symbolType() const {
  absent();
}
void AbsentStyle::setSymbolType(int32_t) {
  absent();
}
int32_t AbsentStyle::symbolCharacter() const {
  absent();
}
void AbsentStyle::setSymbolCharacter(int32_t) {
  absent();
}
// The font getters have no setter here, as in the base class's list of overrides. They end in
// absent() like the rest.
std::shared_ptr<platform::mapx::Font> AbsentStyle::symbolFont() const {
  absent();
}
platform::mapx::Color AbsentStyle::symbolFontColor() const {
  absent();
}
void AbsentStyle::setSymbolFontColor(platform::mapx::Color) {
  absent();
}
platform::mapx::Color AbsentStyle::symbolFontBackColor() const {
  absent();
}
void AbsentStyle::setSymbolFontBackColor(platform::mapx::Color) {
  absent();
}
bool AbsentStyle::symbolFontHalo() const {
  absent();
}
void AbsentStyle::setSymbolFontHalo(bool) {
  absent();
}
bool AbsentStyle::symbolFontOpaque() const {
  absent();
}
void AbsentStyle::setSymbolFontOpaque(bool) {
  absent();
}
bool AbsentStyle::symbolFontShadow() const {
  absent();
}
void AbsentStyle::setSymbolFontShadow(bool) {
  absent();
}
int32_t AbsentStyle::symbolFontRotation() const {
  absent();
}
void AbsentStyle::setSymbolFontRotation(int32_t) {
  absent();
}
std::string AbsentStyle::symbolBitmapName() const {
  absent();
}
void AbsentStyle::setSymbolBitmapName(std::string_view) {
  absent();
}
platform::mapx::Color AbsentStyle::symbolBitmapColor() const {
  absent();
}
void AbsentStyle::setSymbolBitmapColor(platform::mapx::Color) {
  absent();
}
bool AbsentStyle::symbolBitmapOverrideColor() const {
  absent();
}
void AbsentStyle::setSymbolBitmapOverrideColor(bool) {
  absent();
}
int32_t AbsentStyle::symbolBitmapSize() const {
  absent();
}
void AbsentStyle::setSymbolBitmapSize(int32_t) {
  absent();
}
bool AbsentStyle::symbolBitmapTransparent() const {
  absent();
}
void AbsentStyle::setSymbolBitmapTransparent(bool) {
  absent();
}
platform::mapx::Color AbsentStyle::symbolVectorColor() const {
  absent();
}
void AbsentStyle::setSymbolVectorColor(platform::mapx::Color) {
  absent();
}
int32_t AbsentStyle::symbolVectorSize() const {
  absent();
}
void AbsentStyle::setSymbolVectorSize(int32_t) {
  absent();
}
std::shared_ptr<platform::mapx::Font> AbsentStyle::textFont() const {
  absent();
}
platform::mapx::Color AbsentStyle::textFontColor() const {
  absent();
}
void AbsentStyle::setTextFontColor(platform::mapx::Color) {
  absent();
}
platform::mapx::Color AbsentStyle::textFontBackColor() const {
  absent();
}
void AbsentStyle::setTextFontBackColor(platform::mapx::Color) {
  absent();
}
bool AbsentStyle::textFontHalo() const {
  absent();
}
void AbsentStyle::setTextFontHalo(bool) {
  absent();
}
bool AbsentStyle::textFontOpaque() const {
  absent();
}
void AbsentStyle::setTextFontOpaque(bool) {
  absent();
}
bool AbsentStyle::textFontShadow() const {
  absent();
}
void AbsentStyle::setTextFontShadow(bool) {
  absent();
}
bool AbsentStyle::textFontAllCaps() const {
  absent();
}
void AbsentStyle::setTextFontAllCaps(bool) {
  absent();
}
bool AbsentStyle::textFontDblSpace() const {
  absent();
}
void AbsentStyle::setTextFontDblSpace(bool) {
  absent();
}
int32_t AbsentStyle::textFontRotation() const {
  absent();
}
void AbsentStyle::setTextFontRotation(int32_t) {
  absent();
}

// Asks MapInfo directly, with no leaveOnError around it, so a failure of either eval reaches
// whoever asked for LineStyle. It uses gCurLayer of the shared state, not the layer that
// currentlayer() gives.
int32_t MIPropsStyle::lineStyle() const {
  using props::S;
  // The override-line text from layerInfo for window gMapWin goes inside the Styleattr expression
  // below, and MapInfo picks the pen pattern out of it.
  const std::string line = props::layerInfo(state.gMapWin, state.gCurLayer, kLayerInfoOverrideLine);
  return props::integerOf(props::eval("Styleattr(" + line + "," + S(kStyleAttrPenPattern) + ")"));
}

// Late-bound access by member name: only LineStyle, matched regardless of case, is answered here.
// Every other name is passed on unchanged, with its arguments, to AbsentStyle's get.
platform::Variant MIPropsStyle::get(std::string_view member,
                                    std::span<const platform::Variant> args) {
  // The pattern is narrowed to a 16-bit value before it is wrapped in the Variant.
  if (platform::iequals(member, "LineStyle")) return static_cast<int16_t>(lineStyle());
  return AbsentStyle::get(member, args);
}

}  // namespace tessaly
