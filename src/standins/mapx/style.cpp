// Style and Font: typed members (each set recorded), the late-bound member tables, and the
// member-by-member reading of any StyleProps.
#include "standins/mapx/style.h"

#include "platform/mapx.h"
#include "standins/mapx/map.h"

namespace standins::mapx {

using platform::Variant;

// ---------------------------------------------------------------------------------------------
// Font

namespace {

// A null font gives back fallback unchanged, so a StyleProps without a font object keeps the
// default font of StyleValues.
FontValues fontValuesOf(const std::shared_ptr<platform::mapx::Font>& font, FontValues fallback) {
  if (!font) return fallback;
  return {font->name(),      font->size(),          font->bold(),   font->italic(),
          font->underline(), font->strikethrough(), font->weight(), font->charset()};
}

// Bold and Weight stay consistent: a set of one adjusts the other.
constexpr int32_t kBoldFrom = 600;

}  // namespace

// Each font setter stores the value, then records the set under its late-bound member name with
// the value it was given.
void FontObject::setName(std::string_view name) {
  v_.name = name;
  recordSet(*this, "Name", Variant(name));
}

// Size is in points; the painter turns it into pixels at 96 dpi.
void FontObject::setSize(double points) {
  v_.size = points;
  recordSet(*this, "Size", Variant(points));
}

// Setting Bold also sets Weight to the bold or normal weight, so the two never disagree; only Bold
// is recorded, not Weight.
void FontObject::setBold(bool bold) {
  v_.bold = bold;
  v_.weight = bold ? platform::mapx::kFontWeightBold : platform::mapx::kFontWeightNormal;
  recordSet(*this, "Bold", Variant(bold));
}

void FontObject::setItalic(bool italic) {
  v_.italic = italic;
  recordSet(*this, "Italic", Variant(italic));
}

void FontObject::setUnderline(bool underline) {
  v_.underline = underline;
  recordSet(*this, "Underline", Variant(underline));
}

void FontObject::setStrikethrough(bool strikethrough) {
  v_.strikethrough = strikethrough;
  recordSet(*this, "Strikethrough", Variant(strikethrough));
}

// This is the reverse rule: weights from kBoldFrom (600) up count as bold, so 550 clears Bold and
// 700 sets it. Only Weight is recorded.
void FontObject::setWeight(int32_t weight) {
  v_.weight = weight;
  v_.bold = weight >= kBoldFrom;
  recordSet(*this, "Weight", Variant(weight));
}

// Charset is stored and recorded; the painter's textQFont does not read it.
void FontObject::setCharset(int32_t charset) {
  v_.charset = charset;
  recordSet(*this, "Charset", Variant(charset));
}

// The table is a function-local static, built once on the first call. The lambdas capture nothing,
// so they convert to the plain function pointers that Members stores.
const Members<FontObject>& FontObject::members() {
  static const Members<FontObject> table = [] {
    Members<FontObject> m;
    // Each setter entry converts the Variant and calls the typed setter, so late-bound and typed
    // sets share the recording done in those setters.
    m.property(
         "Name", [](FontObject& f, Args) { return Variant(f.name()); },
         [](FontObject& f, const Variant& v, Args) { f.setName(toText(v)); })
        .property(
            "Size", [](FontObject& f, Args) { return Variant(f.size()); },
            [](FontObject& f, const Variant& v, Args) { f.setSize(toDouble(v)); })
        .property(
            "Bold", [](FontObject& f, Args) { return Variant(f.bold()); },
            [](FontObject& f, const Variant& v, Args) { f.setBold(toBool(v)); })
        .property(
            "Italic", [](FontObject& f, Args) { return Variant(f.italic()); },
            [](FontObject& f, const Variant& v, Args) { f.setItalic(toBool(v)); })
        .property(
            "Underline", [](FontObject& f, Args) { return Variant(f.underline()); },
            [](FontObject& f, const Variant& v, Args) { f.setUnderline(toBool(v)); })
        .property(
            "Strikethrough", [](FontObject& f, Args) { return Variant(f.strikethrough()); },
            [](FontObject& f, const Variant& v, Args) { f.setStrikethrough(toBool(v)); })
        .property(
            "Weight", [](FontObject& f, Args) { return Variant(f.weight()); },
            [](FontObject& f, const Variant& v, Args) { f.setWeight(toLong(v)); })
        .property(
            "Charset", [](FontObject& f, Args) { return Variant(f.charset()); },
            [](FontObject& f, const Variant& v, Args) { f.setCharset(toLong(v)); });
    return m;
  }();
  return table;
}

// get, let and call all go through the one table, where an unknown name raises
// kMemberNotSupported; an empty name raises too, since no default member is set.
Variant FontObject::get(std::string_view member, Args args) {
  return members().get(*this, member, args);
}
void FontObject::let(std::string_view member, const Variant& value, Args args) {
  members().let(*this, member, value, args);
}
Variant FontObject::call(std::string_view method, Args args) {
  return members().call(*this, method, args);
}

// ---------------------------------------------------------------------------------------------
// Style

StyleValues valuesOf(const platform::mapx::StyleProps& s) {
  // A StyleObject is copied whole through values(), which takes the fonts from its font objects;
  // any other StyleProps is read one member at a time.
  if (const auto* own = dynamic_cast<const StyleObject*>(&s)) return own->values();
  StyleValues v;
  // Each field is read through the StyleProps getter of the same name. The order does not matter,
  // because each getter fills only its own field.
  v.lineStyle = s.lineStyle();
  v.lineColor = s.lineColor();
  v.lineWidth = s.lineWidth();
  v.lineWidthUnit = s.lineWidthUnit();
  v.lineInterleaved = s.lineInterleaved();
  v.regionPattern = s.regionPattern();
  v.regionColor = s.regionColor();
  v.regionBackColor = s.regionBackColor();
  v.regionTransparent = s.regionTransparent();
  v.regionBorderStyle = s.regionBorderStyle();
  v.regionBorderColor = s.regionBorderColor();
  v.regionBorderWidth = s.regionBorderWidth();
  v.regionBorderWidthUnit = s.regionBorderWidthUnit();
  v.symbolType = s.symbolType();
  v.symbolCharacter = s.symbolCharacter();
  v.symbolFont = fontValuesOf(s.symbolFont(), v.symbolFont);
  v.symbolFontColor = s.symbolFontColor();
  v.symbolFontBackColor = s.symbolFontBackColor();
  v.symbolFontHalo = s.symbolFontHalo();
  v.symbolFontOpaque = s.symbolFontOpaque();
  v.symbolFontShadow = s.symbolFontShadow();
  v.symbolFontRotation = s.symbolFontRotation();
  v.symbolBitmapName = s.symbolBitmapName();
  v.symbolBitmapColor = s.symbolBitmapColor();
  v.symbolBitmapOverrideColor = s.symbolBitmapOverrideColor();
  v.symbolBitmapSize = s.symbolBitmapSize();
  v.symbolBitmapTransparent = s.symbolBitmapTransparent();
  v.symbolVectorColor = s.symbolVectorColor();
  v.symbolVectorSize = s.symbolVectorSize();
  v.textFont = fontValuesOf(s.textFont(), v.textFont);
  v.textFontColor = s.textFontColor();
  v.textFontBackColor = s.textFontBackColor();
  v.textFontHalo = s.textFontHalo();
  v.textFontOpaque = s.textFontOpaque();
  v.textFontShadow = s.textFontShadow();
  v.textFontAllCaps = s.textFontAllCaps();
  v.textFontDblSpace = s.textFontDblSpace();
  v.textFontRotation = s.textFontRotation();
  return v;
}

// Each font object is made with this style and its member name, from the matching font in values.
StyleObject::StyleObject(const Site* owner, std::string member, const StyleValues& values)
    : place_(owner, std::move(member)),
      v_(values),
      textFont_(std::make_shared<FontObject>(this, "TextFont", values.textFont)),
      symbolFont_(std::make_shared<FontObject>(this, "SymbolFont", values.symbolFont)) {}

// The fonts are shared pointers and can outlive the style, so each is detached before the style
// goes.
StyleObject::~StyleObject() {
  textFont_->detach();
  symbolFont_->detach();
}

// Font sets go to the font objects and not to v_, so the font members of v_ can be stale; the live
// fonts replace them in the copy.
StyleValues StyleObject::values() const {
  StyleValues v = v_;
  v.textFont = textFont_->values();
  v.symbolFont = symbolFont_->values();
  return v;
}

// The existing font objects are refilled rather than replaced, so font pointers already handed out
// remain this style's fonts and see the new values.
void StyleObject::assign(const StyleValues& values) {
  v_ = values;
  textFont_->assign(values.textFont);
  symbolFont_->assign(values.symbolFont);
}

// The map's forced-failure check runs first, and only when siteMap() finds a map. If it throws,
// the field keeps its old value and nothing is recorded.
template <class V>
void StyleObject::put(V& field, V value, std::string_view member) {
  if (MapObject* map = siteMap()) map->checkForcedFailure(member, sitePath());
  field = std::move(value);
  // The value is recorded from the field, because value has already been moved from.
  recordSet(*this, member, Variant(field));
}

// Every setter of the style goes through put with its late-bound member name, so each set is
// checked and recorded the same way.
void StyleObject::setLineStyle(int32_t v) {
  put(v_.lineStyle, v, "LineStyle");
}
void StyleObject::setLineColor(Color v) {
  put(v_.lineColor, v, "LineColor");
}
void StyleObject::setLineWidth(int32_t v) {
  // No range is checked here; the painter reads kWidthUnitTenthsOfPoint as tenths of a point and
  // any other unit as pixels.
  put(v_.lineWidth, v, "LineWidth");
}
void StyleObject::setLineWidthUnit(int32_t v) {
  put(v_.lineWidthUnit, v, "LineWidthUnit");
}
void StyleObject::setLineInterleaved(bool v) {
  put(v_.lineInterleaved, v, "LineInterleaved");
}
// Pattern numbers are stored as given; the painter wraps numbers past its tables and treats
// kBrushNone as no fill.
void StyleObject::setRegionPattern(int32_t v) {
  put(v_.regionPattern, v, "RegionPattern");
}
void StyleObject::setRegionColor(Color v) {
  put(v_.regionColor, v, "RegionColor");
}
void StyleObject::setRegionBackColor(Color v) {
  put(v_.regionBackColor, v, "RegionBackColor");
}
void StyleObject::setRegionTransparent(bool v) {
  put(v_.regionTransparent, v, "RegionTransparent");
}
void StyleObject::setRegionBorderStyle(int32_t v) {
  put(v_.regionBorderStyle, v, "RegionBorderStyle");
}
void StyleObject::setRegionBorderColor(Color v) {
  put(v_.regionBorderColor, v, "RegionBorderColor");
}
void StyleObject::setRegionBorderWidth(int32_t v) {
  put(v_.regionBorderWidth, v, "RegionBorderWidth");
}
void StyleObject::setRegionBorderWidthUnit(int32_t v) {
  put(v_.regionBorderWidthUnit, v, "RegionBorderWidthUnit");
}
// In the painter, the symbol type chooses font, bitmap or, for any other number, vector drawing.
void StyleObject::setSymbolType(int32_t v) {
  put(v_.symbolType, v, "SymbolType");
}
// SymbolCharacter serves both font symbols, where codes 1..255 are drawn, and vector symbols,
// where codes 32..67 are.
void StyleObject::setSymbolCharacter(int32_t v) {
  put(v_.symbolCharacter, v, "SymbolCharacter");
}
void StyleObject::setSymbolFontColor(Color v) {
  put(v_.symbolFontColor, v, "SymbolFontColor");
}
void StyleObject::setSymbolFontBackColor(Color v) {
  put(v_.symbolFontBackColor, v, "SymbolFontBackColor");
}
void StyleObject::setSymbolFontHalo(bool v) {
  put(v_.symbolFontHalo, v, "SymbolFontHalo");
}
void StyleObject::setSymbolFontOpaque(bool v) {
  put(v_.symbolFontOpaque, v, "SymbolFontOpaque");
}
void StyleObject::setSymbolFontShadow(bool v) {
  put(v_.symbolFontShadow, v, "SymbolFontShadow");
}
void StyleObject::setSymbolFontRotation(int32_t v) {
  put(v_.symbolFontRotation, v, "SymbolFontRotation");
}
void StyleObject::setSymbolBitmapName(std::string_view v) {
  put(v_.symbolBitmapName, std::string(v), "SymbolBitmapName");
}
void StyleObject::setSymbolBitmapColor(Color v) {
  put(v_.symbolBitmapColor, v, "SymbolBitmapColor");
}
void StyleObject::setSymbolBitmapOverrideColor(bool v) {
  put(v_.symbolBitmapOverrideColor, v, "SymbolBitmapOverrideColor");
}
// Bitmap size is in points and sets the drawn height; the painter draws at least 1 px.
void StyleObject::setSymbolBitmapSize(int32_t v) {
  put(v_.symbolBitmapSize, v, "SymbolBitmapSize");
}
void StyleObject::setSymbolBitmapTransparent(bool v) {
  put(v_.symbolBitmapTransparent, v, "SymbolBitmapTransparent");
}
void StyleObject::setSymbolVectorColor(Color v) {
  put(v_.symbolVectorColor, v, "SymbolVectorColor");
}
// Vector size is in points too, so 12 gives a 16 px symbol.
void StyleObject::setSymbolVectorSize(int32_t v) {
  put(v_.symbolVectorSize, v, "SymbolVectorSize");
}
void StyleObject::setTextFontColor(Color v) {
  put(v_.textFontColor, v, "TextFontColor");
}
void StyleObject::setTextFontBackColor(Color v) {
  put(v_.textFontBackColor, v, "TextFontBackColor");
}
void StyleObject::setTextFontHalo(bool v) {
  put(v_.textFontHalo, v, "TextFontHalo");
}
void StyleObject::setTextFontOpaque(bool v) {
  put(v_.textFontOpaque, v, "TextFontOpaque");
}
void StyleObject::setTextFontShadow(bool v) {
  put(v_.textFontShadow, v, "TextFontShadow");
}
// AllCaps changes only how the text is drawn; the stored text is kept as given.
void StyleObject::setTextFontAllCaps(bool v) {
  put(v_.textFontAllCaps, v, "TextFontAllCaps");
}
void StyleObject::setTextFontDblSpace(bool v) {
  put(v_.textFontDblSpace, v, "TextFontDblSpace");
}
void StyleObject::setTextFontRotation(int32_t v) {
  put(v_.textFontRotation, v, "TextFontRotation");
}

// Late-bound entries of the plain members: name, type, getter and setter.
#define STYLE_LONG(Name, get, set)                                 \
  property(                                                        \
      Name, [](StyleObject& s, Args) { return Variant(s.get()); }, \
      [](StyleObject& s, const Variant& v, Args) { s.set(toLong(v)); })
// Colours go through STYLE_LONG as well and are read and set as longs; STYLE_BOOL differs only in
// converting with toBool.
#define STYLE_BOOL(Name, get, set)                                 \
  property(                                                        \
      Name, [](StyleObject& s, Args) { return Variant(s.get()); }, \
      [](StyleObject& s, const Variant& v, Args) { s.set(toBool(v)); })

// It is built once on the first call, like the font table, and member names match without regard
// to case.
const Members<StyleObject>& StyleObject::members() {
  static const Members<StyleObject> table = [] {
    Members<StyleObject> m;
    // Colours are exposed as longs in the BGR layout that the painter's qColor reads.
    m.STYLE_LONG("LineStyle", lineStyle, setLineStyle)
        .STYLE_LONG("LineColor", lineColor, setLineColor)
        .STYLE_LONG("LineWidth", lineWidth, setLineWidth)
        .STYLE_LONG("LineWidthUnit", lineWidthUnit, setLineWidthUnit)
        .STYLE_BOOL("LineInterleaved", lineInterleaved, setLineInterleaved)
        .STYLE_LONG("RegionPattern", regionPattern, setRegionPattern)
        .STYLE_LONG("RegionColor", regionColor, setRegionColor)
        .STYLE_LONG("RegionBackColor", regionBackColor, setRegionBackColor)
        .STYLE_BOOL("RegionTransparent", regionTransparent, setRegionTransparent)
        .STYLE_LONG("RegionBorderStyle", regionBorderStyle, setRegionBorderStyle)
        .STYLE_LONG("RegionBorderColor", regionBorderColor, setRegionBorderColor)
        .STYLE_LONG("RegionBorderWidth", regionBorderWidth, setRegionBorderWidth)
        .STYLE_LONG("RegionBorderWidthUnit", regionBorderWidthUnit, setRegionBorderWidthUnit)
        .STYLE_LONG("SymbolType", symbolType, setSymbolType)
        .STYLE_LONG("SymbolCharacter", symbolCharacter, setSymbolCharacter)
        .STYLE_LONG("SymbolFontColor", symbolFontColor, setSymbolFontColor)
        .STYLE_LONG("SymbolFontBackColor", symbolFontBackColor, setSymbolFontBackColor)
        .STYLE_BOOL("SymbolFontHalo", symbolFontHalo, setSymbolFontHalo)
        .STYLE_BOOL("SymbolFontOpaque", symbolFontOpaque, setSymbolFontOpaque)
        .STYLE_BOOL("SymbolFontShadow", symbolFontShadow, setSymbolFontShadow)
        .STYLE_LONG("SymbolFontRotation", symbolFontRotation, setSymbolFontRotation)
        .STYLE_LONG("SymbolBitmapColor", symbolBitmapColor, setSymbolBitmapColor)
        .STYLE_BOOL("SymbolBitmapOverrideColor", symbolBitmapOverrideColor,
                    setSymbolBitmapOverrideColor)
        .STYLE_LONG("SymbolBitmapSize", symbolBitmapSize, setSymbolBitmapSize)
        .STYLE_BOOL("SymbolBitmapTransparent", symbolBitmapTransparent, setSymbolBitmapTransparent)
        .STYLE_LONG("SymbolVectorColor", symbolVectorColor, setSymbolVectorColor)
        .STYLE_LONG("SymbolVectorSize", symbolVectorSize, setSymbolVectorSize)
        .STYLE_LONG("TextFontColor", textFontColor, setTextFontColor)
        .STYLE_LONG("TextFontBackColor", textFontBackColor, setTextFontBackColor)
        .STYLE_BOOL("TextFontHalo", textFontHalo, setTextFontHalo)
        .STYLE_BOOL("TextFontOpaque", textFontOpaque, setTextFontOpaque)
        .STYLE_BOOL("TextFontShadow", textFontShadow, setTextFontShadow)
        .STYLE_BOOL("TextFontAllCaps", textFontAllCaps, setTextFontAllCaps)
        .STYLE_BOOL("TextFontDblSpace", textFontDblSpace, setTextFontDblSpace)
        .STYLE_LONG("TextFontRotation", textFontRotation, setTextFontRotation);
    // SymbolBitmapName is the only text member, so it is written out rather than made through a
    // macro.
    m.property(
        "SymbolBitmapName", [](StyleObject& s, Args) { return Variant(s.symbolBitmapName()); },
        [](StyleObject& s, const Variant& v, Args) { s.setSymbolBitmapName(toText(v)); });
    // TextFont and SymbolFont have no setter, so letting them raises; reading one gives the shared
    // font object, whose own members can then be set.
    m.property("TextFont", [](StyleObject& s, Args) { return objectValue(s.textFont()); });
    m.property("SymbolFont", [](StyleObject& s, Args) { return objectValue(s.symbolFont()); });
    // The pick methods answer an empty Variant. Since Members::get runs a method that is read as a
    // property, reading PickRegion also runs it.
    m.method("PickRegion",
             [](StyleObject& s, Args) {
               s.pickRegion();
               return Variant();
             })
        .method("PickLine",
                [](StyleObject& s, Args) {
                  s.pickLine();
                  return Variant();
                })
        .method("PickSymbol",
                [](StyleObject& s, Args) {
                  s.pickSymbol();
                  return Variant();
                })
        .method("PickText", [](StyleObject& s, Args) {
          s.pickText();
          return Variant();
        });
    // The four leading arguments are required: a text, then three longs, passed in order.
    m.method("ExportRegionSample",
             [](StyleObject& s, Args a) {
               s.exportRegionSample(toText(required(a, 0)), toLong(required(a, 1)),
                                    toLong(required(a, 2)), toLong(required(a, 3)));
               return Variant();
             })
        .method("ExportLineSample",
                [](StyleObject& s, Args a) {
                  s.exportLineSample(toText(required(a, 0)), toLong(required(a, 1)),
                                     toLong(required(a, 2)), toLong(required(a, 3)));
                  return Variant();
                })
        .method("ExportSymbolSample",
                [](StyleObject& s, Args a) {
                  s.exportSymbolSample(toText(required(a, 0)), toLong(required(a, 1)),
                                       toLong(required(a, 2)), toLong(required(a, 3)));
                  return Variant();
                })
        .method("ExportTextSample", [](StyleObject& s, Args a) {
          // Arguments 5 and 6 are optional: an empty text gives Ab and an empty back colour gives
          // white, the same defaults that drawSample has.
          const Variant& text = argAt(a, 4);
          const Variant& back = argAt(a, 5);
          s.exportTextSample(toText(required(a, 0)), toLong(required(a, 1)), toLong(required(a, 2)),
                             toLong(required(a, 3)), text.isEmpty() ? "Ab" : toText(text),
                             back.isEmpty() ? platform::mapx::kWhite : toLong(back));
          return Variant();
        });
    return m;
  }();
  return table;
}

#undef STYLE_LONG
#undef STYLE_BOOL

// Like the font, the style defines no default member, so an empty name raises kMemberNotSupported.
Variant StyleObject::get(std::string_view member, Args args) {
  return members().get(*this, member, args);
}
void StyleObject::let(std::string_view member, const Variant& value, Args args) {
  members().let(*this, member, value, args);
}
Variant StyleObject::call(std::string_view method, Args args) {
  return members().call(*this, method, args);
}

}  // namespace standins::mapx
