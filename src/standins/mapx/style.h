// MapX's Style and Font: the style values (with MapX's defaults), the live Font parts of a
// style, the member-by-member copy between any two styles, and the Style object with its pick
// dialogs and sample exports. A style is a part of a layer, a label, a feature, or free.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/mapx.h"
#include "standins/mapx/members.h"
#include "standins/mapx/transcript.h"

namespace standins::mapx {

using platform::mapx::Color;

// Plain values of one font, with the defaults of a new text font: Arial 10 pt, no bold, italic,
// underline or strikethrough, normal weight, ANSI character set.
struct FontValues {
  std::string name = "Arial";
  double size = 10;  // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
  // Weight is a member of its own beside bold; nothing in this struct ties one to the other.
  int32_t weight = platform::mapx::kFontWeightNormal;
  int32_t charset = platform::mapx::kCharsetAnsi;
  // The defaulted comparison checks every member, the name included, so two fonts are equal only
  // when all eight members match; StyleValues' own comparison reaches the fonts through it.
  bool operator==(const FontValues&) const = default;
};

// A new style's symbol font: "MapInfo Symbols" 12 pt in the symbol character set. A function
// rather than a braced member initialiser, which GCC 12 at -O3 wrongly reports as read before
// it is set (-Wmaybe-uninitialized) where a StyleValues is made.
inline FontValues defaultSymbolFont() {
  // Starts from the FontValues defaults, so only name, size and character set differ from a text
  // font, while bold, italic, underline, strikethrough and weight keep their plain defaults.
  FontValues font;
  font.name = "MapInfo Symbols";
  font.size = 12;
  font.charset = platform::mapx::kCharsetSymbol;
  return font;
}

// Every member of a style, with the defaults of a new style: solid black 1-pixel lines, solid
// white regions with a solid black border, vector symbol 35 in black at 12 pt (symbol font
// "MapInfo Symbols" 12 pt), black Arial 10 pt text.
struct StyleValues {
  // Line members: pen pattern, colour, and a width read together with lineWidthUnit, which starts
  // at pixels.
  int32_t lineStyle = platform::mapx::kPenSolid;
  Color lineColor = platform::mapx::kBlack;
  int32_t lineWidth = 1;
  int32_t lineWidthUnit = platform::mapx::kWidthUnitPixels;
  bool lineInterleaved = false;

  // Region members: fill pattern and its two colours, both white at first, then a border with its
  // own pattern, colour, width and width unit.
  int32_t regionPattern = platform::mapx::kBrushSolid;
  Color regionColor = platform::mapx::kWhite;
  Color regionBackColor = platform::mapx::kWhite;
  bool regionTransparent = false;
  int32_t regionBorderStyle = platform::mapx::kPenSolid;
  Color regionBorderColor = platform::mapx::kBlack;
  int32_t regionBorderWidth = 1;
  int32_t regionBorderWidthUnit = platform::mapx::kWidthUnitPixels;

  // The members for font, bitmap and vector symbols sit side by side and are all held whatever
  // symbolType says, so changing the type keeps the other kinds' values.
  int32_t symbolType = platform::mapx::kSymbolTypeVector;
  int32_t symbolCharacter = 35;
  // Only a value held here; a StyleObject's live symbol font is its FontObject, and this member is
  // part of what values() reports for it.
  FontValues symbolFont = defaultSymbolFont();
  Color symbolFontColor = platform::mapx::kBlack;
  Color symbolFontBackColor = platform::mapx::kWhite;
  bool symbolFontHalo = false;
  bool symbolFontOpaque = false;
  bool symbolFontShadow = false;
  int32_t symbolFontRotation = 0;
  // Empty until a bitmap is named.
  std::string symbolBitmapName;
  Color symbolBitmapColor = platform::mapx::kBlack;
  bool symbolBitmapOverrideColor = false;
  int32_t symbolBitmapSize = 12;
  bool symbolBitmapTransparent = false;
  Color symbolVectorColor = platform::mapx::kBlack;
  int32_t symbolVectorSize = 12;

  // Takes the plain FontValues defaults, Arial 10 pt in the ANSI set.
  FontValues textFont;
  Color textFontColor = platform::mapx::kBlack;
  Color textFontBackColor = platform::mapx::kWhite;
  bool textFontHalo = false;
  bool textFontOpaque = false;
  bool textFontShadow = false;
  bool textFontAllCaps = false;
  bool textFontDblSpace = false;
  int32_t textFontRotation = 0;

  // Compares every member, both fonts included, so any single changed value makes two styles
  // unequal.
  bool operator==(const StyleValues&) const = default;
};

// The values of any style (the stand-in's or another implementation of StyleProps).
StyleValues valuesOf(const platform::mapx::StyleProps& style);

class StyleObject;

// A style's TextFont or SymbolFont, live: a set changes the style it belongs to.
class FontObject final : public platform::mapx::Font, public Site {
 public:
  // The owner and member name make up the Place behind sitePath and siteMap; the values are taken
  // by value and moved in.
  FontObject(const Site* owner, std::string member, FontValues values)
      : place_(owner, std::move(member)), v_(std::move(values)) {}

  // A text font and a symbol font both report "Font"; which one an object is shows only in the
  // member it was given at construction.
  std::string className() const override { return "Font"; }
  // Late-bound access by member name, the path the pick dialogs take for font members such as Name
  // and Size.
  platform::Variant get(std::string_view member, Args args) override;
  void let(std::string_view member, const platform::Variant& value, Args args) override;
  platform::Variant call(std::string_view method, Args args) override;

  // Getters read v_ directly; each setter is defined out of line.
  std::string name() const override { return v_.name; }
  void setName(std::string_view name) override;
  double size() const override { return v_.size; }
  void setSize(double points) override;
  bool bold() const override { return v_.bold; }
  void setBold(bool bold) override;
  bool italic() const override { return v_.italic; }
  void setItalic(bool italic) override;
  bool underline() const override { return v_.underline; }
  void setUnderline(bool underline) override;
  bool strikethrough() const override { return v_.strikethrough; }
  void setStrikethrough(bool strikethrough) override;
  int32_t weight() const override { return v_.weight; }
  void setWeight(int32_t weight) override;
  int32_t charset() const override { return v_.charset; }
  void setCharset(int32_t charset) override;

  // A reference into v_: it reflects later sets and is valid only as long as this FontObject
  // lives.
  const FontValues& values() const { return v_; }
  // Takes values without recording (a style copy or a dialog's answer records itself).
  void assign(const FontValues& values) { v_ = values; }

  std::string sitePath() const override { return place_.path("Font"); }
  MapObject* siteMap() const override { return place_.map(); }
  void detach() { place_.detach(); }

 private:
  // One name table shared by every FontObject, reached through a function.
  static const Members<FontObject>& members();

  // Where this font sits, its owner and member name, used by sitePath and siteMap and handed on by
  // detach.
  Place place_;
  FontValues v_;
};

// A live style: the scalar values are held in v_ and the two fonts as separate FontObjects shared
// with callers; values() reports both parts as one StyleValues.
class StyleObject final : public platform::mapx::Style, public Site {
 public:
  // A free style ("MapX.Style.4"), or the part `member` of owner.
  explicit StyleObject(const Site* owner = nullptr, std::string member = "Style",
                       const StyleValues& values = {});
  ~StyleObject() override;

  std::string className() const override { return "Style"; }
  // Late-bound access by member name, the path the pick dialogs take for style members such as
  // RegionColor.
  platform::Variant get(std::string_view member, Args args) override;
  void let(std::string_view member, const platform::Variant& value, Args args) override;
  platform::Variant call(std::string_view method, Args args) override;

  // Every value, the fonts' included: what drawing and copying read.
  StyleValues values() const;
  // Takes every value at once (a style copy), recorded by the caller.
  void assign(const StyleValues& values);

  // Passes "Style" to the Place, as FontObject passes "Font".
  std::string sitePath() const override { return place_.path("Style"); }
  MapObject* siteMap() const override { return place_.map(); }
  void detach() { place_.detach(); }

  // --- StyleProps ---
  int32_t lineStyle() const override { return v_.lineStyle; }
  // Each setter is defined out of line; the getters read v_ directly.
  void setLineStyle(int32_t pattern) override;
  Color lineColor() const override { return v_.lineColor; }
  void setLineColor(Color color) override;
  int32_t lineWidth() const override { return v_.lineWidth; }
  void setLineWidth(int32_t width) override;
  int32_t lineWidthUnit() const override { return v_.lineWidthUnit; }
  void setLineWidthUnit(int32_t unit) override;
  bool lineInterleaved() const override { return v_.lineInterleaved; }
  void setLineInterleaved(bool interleaved) override;

  int32_t regionPattern() const override { return v_.regionPattern; }
  void setRegionPattern(int32_t pattern) override;
  Color regionColor() const override { return v_.regionColor; }
  void setRegionColor(Color color) override;
  Color regionBackColor() const override { return v_.regionBackColor; }
  void setRegionBackColor(Color color) override;
  bool regionTransparent() const override { return v_.regionTransparent; }
  void setRegionTransparent(bool transparent) override;
  int32_t regionBorderStyle() const override { return v_.regionBorderStyle; }
  void setRegionBorderStyle(int32_t pattern) override;
  Color regionBorderColor() const override { return v_.regionBorderColor; }
  void setRegionBorderColor(Color color) override;
  int32_t regionBorderWidth() const override { return v_.regionBorderWidth; }
  void setRegionBorderWidth(int32_t width) override;
  int32_t regionBorderWidthUnit() const override { return v_.regionBorderWidthUnit; }
  void setRegionBorderWidthUnit(int32_t unit) override;

  int32_t symbolType() const override { return v_.symbolType; }
  void setSymbolType(int32_t type) override;
  int32_t symbolCharacter() const override { return v_.symbolCharacter; }
  void setSymbolCharacter(int32_t character) override;
  // The live FontObject, not v_.symbolFont, so sets made through the returned pointer change this
  // style.
  std::shared_ptr<platform::mapx::Font> symbolFont() const override { return symbolFont_; }
  Color symbolFontColor() const override { return v_.symbolFontColor; }
  void setSymbolFontColor(Color color) override;
  Color symbolFontBackColor() const override { return v_.symbolFontBackColor; }
  void setSymbolFontBackColor(Color color) override;
  bool symbolFontHalo() const override { return v_.symbolFontHalo; }
  void setSymbolFontHalo(bool halo) override;
  bool symbolFontOpaque() const override { return v_.symbolFontOpaque; }
  void setSymbolFontOpaque(bool opaque) override;
  bool symbolFontShadow() const override { return v_.symbolFontShadow; }
  void setSymbolFontShadow(bool shadow) override;
  int32_t symbolFontRotation() const override { return v_.symbolFontRotation; }
  void setSymbolFontRotation(int32_t degrees) override;
  std::string symbolBitmapName() const override { return v_.symbolBitmapName; }
  void setSymbolBitmapName(std::string_view name) override;
  Color symbolBitmapColor() const override { return v_.symbolBitmapColor; }
  void setSymbolBitmapColor(Color color) override;
  bool symbolBitmapOverrideColor() const override { return v_.symbolBitmapOverrideColor; }
  void setSymbolBitmapOverrideColor(bool overrideColor) override;
  int32_t symbolBitmapSize() const override { return v_.symbolBitmapSize; }
  void setSymbolBitmapSize(int32_t points) override;
  bool symbolBitmapTransparent() const override { return v_.symbolBitmapTransparent; }
  void setSymbolBitmapTransparent(bool transparent) override;
  Color symbolVectorColor() const override { return v_.symbolVectorColor; }
  void setSymbolVectorColor(Color color) override;
  int32_t symbolVectorSize() const override { return v_.symbolVectorSize; }
  void setSymbolVectorSize(int32_t points) override;

  // Likewise the shared text FontObject, which a caller may keep and set.
  std::shared_ptr<platform::mapx::Font> textFont() const override { return textFont_; }
  Color textFontColor() const override { return v_.textFontColor; }
  void setTextFontColor(Color color) override;
  Color textFontBackColor() const override { return v_.textFontBackColor; }
  void setTextFontBackColor(Color color) override;
  bool textFontHalo() const override { return v_.textFontHalo; }
  void setTextFontHalo(bool halo) override;
  bool textFontOpaque() const override { return v_.textFontOpaque; }
  void setTextFontOpaque(bool opaque) override;
  bool textFontShadow() const override { return v_.textFontShadow; }
  void setTextFontShadow(bool shadow) override;
  bool textFontAllCaps() const override { return v_.textFontAllCaps; }
  void setTextFontAllCaps(bool allCaps) override;
  bool textFontDblSpace() const override { return v_.textFontDblSpace; }
  void setTextFontDblSpace(bool dblSpace) override;
  int32_t textFontRotation() const override { return v_.textFontRotation; }
  void setTextFontRotation(int32_t degrees) override;

  // --- Style ---
  void pickRegion() override;
  // Each pick records its call, then opens the dialog page of its kind through pick.
  void pickLine() override;
  void pickSymbol() override;
  void pickText() override;
  void exportRegionSample(std::string_view destination, int32_t format, int32_t width,
                          int32_t height) override;
  void exportLineSample(std::string_view destination, int32_t format, int32_t width,
                        int32_t height) override;
  void exportSymbolSample(std::string_view destination, int32_t format, int32_t width,
                          int32_t height) override;
  void exportTextSample(std::string_view destination, int32_t format, int32_t width, int32_t height,
                        std::string_view text, Color backColor) override;
  // Returns lastSample_ by value.
  platform::Picture lastSample() const override { return lastSample_; }
  platform::Picture exportSample(platform::mapx::SampleKind kind, int32_t width, int32_t height,
                                 std::string_view text, Color backColor) override;

 private:
  // The name table behind get, let and call, shared by every StyleObject.
  static const Members<StyleObject>& members();
  // Sets one member: records it when the value is taken.
  template <class V>
  void put(V& field, V value, std::string_view member);
  // Runs one pick dialog for the page of the given kind; the page's members are read and written
  // by name through get and let.
  void pick(platform::mapx::SampleKind page);
  void exportTo(platform::mapx::SampleKind kind, std::string_view destination, int32_t format,
                int32_t width, int32_t height, std::string_view text, Color backColor);

  // Where this style sits, its owner and member name, behind sitePath and siteMap.
  Place place_;
  StyleValues v_;  // the fonts live in textFont_ and symbolFont_
  // Shared so that textFont() and symbolFont() hand out these same objects; a caller's pointer
  // keeps a font alive after the style is gone.
  std::shared_ptr<FontObject> textFont_;
  std::shared_ptr<FontObject> symbolFont_;
  // The picture lastSample() returns.
  platform::Picture lastSample_;
};

}  // namespace standins::mapx
