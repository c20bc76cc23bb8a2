// Reading the MapInfo driver's OGR style strings into MapX style values.
#include "standins/mapx/style_strings.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/text.h"

namespace standins::mapx {

namespace px = platform::mapx;

namespace {

// One parsed tool of a style string: its name and its key/value pairs in the order written; a key
// may appear twice, and find returns the first match.
struct Tool {
  std::string name;                                         // upper case
  std::vector<std::pair<std::string, std::string>> params;  // values without quotes

  // Keys match without regard to case; nullptr for an absent key lets callers tell a missing key
  // from an empty value.
  const std::string* find(std::string_view key) const {
    for (const auto& [k, v] : params)
      if (platform::iequals(k, key)) return &v;
    return nullptr;
  }
};

// TOOL(key:value,key:"quoted, value");TOOL(...)
std::vector<Tool> parseTools(std::string_view s) {
  // For "PEN(w:2px,c:#FF0000);BRUSH(fc:#00FF00)" the result is PEN with w and c, then BRUSH with
  // fc.
  std::vector<Tool> tools;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ';' || s[i] == ' ')) ++i;
    const size_t start = i;
    while (i < s.size() && s[i] != '(' && s[i] != ';') ++i;
    // Text that reaches a ';' or the end without a '(' is not a tool and is skipped; the next pass
    // steps over the ';'.
    if (i >= s.size() || s[i] != '(') continue;
    Tool tool;
    tool.name = platform::upper(platform::trim(s.substr(start, i - start)));
    ++i;
    while (i < s.size() && s[i] != ')') {
      while (i < s.size() && (s[i] == ',' || s[i] == ' ')) ++i;
      const size_t keyStart = i;
      while (i < s.size() && s[i] != ':' && s[i] != ',' && s[i] != ')') ++i;
      std::string key(s.substr(keyStart, i - keyStart));
      std::string value;
      if (i < s.size() && s[i] == ':') {
        ++i;
        if (i < s.size() && s[i] == '"') {
          ++i;
          while (i < s.size() && s[i] != '"') {
            // Inside quotes a backslash keeps the next character as it is, and commas in quotes do
            // not end the value.
            if (s[i] == '\\' && i + 1 < s.size()) ++i;
            value += s[i++];
          }
          if (i < s.size()) ++i;
        }
        while (i < s.size() && s[i] != ',' && s[i] != ')') value += s[i++];
      }
      if (!key.empty()) tool.params.emplace_back(std::move(key), std::move(value));
    }
    // Steps over the ')' closing the tool; a string cut off before it still yields the tool with
    // the pairs read so far.
    if (i < s.size()) ++i;
    tools.push_back(std::move(tool));
  }
  return tools;
}

// A number with its unit: "12pt", "2px", "0.5g".
bool sizeOf(const Tool& t, std::string_view key, double& value, std::string& unit) {
  const std::string* v = t.find(key);
  if (!v) return false;
  // from_chars reads the leading number and the rest is the unit: "12pt" gives 12 and "pt", "2"
  // gives 2 and an empty unit; no leading number gives false.
  auto r = std::from_chars(v->data(), v->data() + v->size(), value);
  if (r.ec != std::errc()) return false;
  unit = std::string(r.ptr, v->data() + v->size());
  return true;
}

bool flag(const Tool& t, std::string_view key) {
  const std::string* v = t.find(key);
  // Only the exact text "1" counts as set; "true" or "01" read as unset.
  return v && *v == "1";
}

std::optional<Color> color(const Tool& t, std::string_view key) {
  const std::string* v = t.find(key);
  return v ? colorFromHex(*v) : std::nullopt;
}

// The ids of the id parameter, comma-separated.
std::vector<std::string> ids(const Tool& t) {
  std::vector<std::string> out;
  const std::string* v = t.find("id");
  if (!v) return out;
  size_t pos = 0;
  // Splitting "a,b" gives a and b; an empty value gives one empty id, and a trailing comma adds an
  // empty last id.
  while (pos <= v->size()) {
    size_t end = v->find(',', pos);
    if (end == std::string::npos) end = v->size();
    out.push_back(v->substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
}

std::optional<int32_t> idNumber(const Tool& t, std::string_view prefix) {
  for (const std::string& id : ids(t)) {
    if (!platform::istartsWith(id, prefix)) continue;
    int32_t n = 0;
    auto r = std::from_chars(id.data() + prefix.size(), id.data() + id.size(), n);
    // The whole rest after the prefix must be the number: "mapinfo-pen-2" gives 2, while
    // "mapinfo-pen-2x" is skipped and later ids are tried.
    if (r.ec == std::errc() && r.ptr == id.data() + id.size()) return n;
  }
  return std::nullopt;
}

int32_t points(const Tool& t, int32_t fallback) {
  double v = 0;
  std::string unit;
  // Only a plain number or points are used: "12pt" gives 12, "9.5" rounds to 10, and "3px" keeps
  // the fallback.
  if (!sizeOf(t, "s", v, unit) || !(unit.empty() || platform::iequals(unit, "pt"))) return fallback;
  return static_cast<int32_t>(std::lround(v));
}

void readPen(const Tool& t, StyleValues& s) {
  int32_t pattern = px::kPenSolid;
  // A MapInfo pattern number wins over the generic ids; ogr-pen-1 alone gives the no-pen pattern,
  // and anything else leaves solid.
  if (auto n = idNumber(t, "mapinfo-pen-"))
    pattern = *n;
  else if (auto k = idNumber(t, "ogr-pen-"); k && *k == 1)
    pattern = px::kPenNone;
  int32_t width = 1, unit = px::kWidthUnitPixels;
  double w = 1;
  std::string wUnit;
  // Points are kept in tenths, so "0.5pt" becomes 5 tenths of a point; any other unit, such as
  // "2px", is taken as whole pixels, and no w leaves 1 pixel.
  if (sizeOf(t, "w", w, wUnit)) {
    if (platform::iequals(wUnit, "pt")) {
      width = static_cast<int32_t>(std::lround(w * 10));
      unit = px::kWidthUnitTenthsOfPoint;
    } else {
      width = static_cast<int32_t>(std::lround(w));
    }
  }
  const Color c = color(t, "c").value_or(px::kBlack);
  // The one pen sets the line members and the region border members alike.
  s.lineStyle = s.regionBorderStyle = pattern;
  s.lineColor = s.regionBorderColor = c;
  s.lineWidth = s.regionBorderWidth = width;
  s.lineWidthUnit = s.regionBorderWidthUnit = unit;
}

void readBrush(const Tool& t, StyleValues& s) {
  // With no pattern id the region pattern keeps its current value.
  if (auto n = idNumber(t, "mapinfo-brush-"))
    s.regionPattern = *n;
  else if (auto k = idNumber(t, "ogr-brush-"); k && *k == 1)
    s.regionPattern = px::kBrushNone;
  s.regionColor = color(t, "fc").value_or(px::kBlack);
  // A brush without a background colour is MapInfo's transparent brush.
  if (auto back = color(t, "bc"))
    s.regionBackColor = *back;
  else
    s.regionTransparent = true;
}

void readSymbol(const Tool& t, StyleValues& s) {
  const std::optional<Color> c = color(t, "c");
  constexpr std::string_view kCustom = "mapinfo-custom-sym-";
  for (const std::string& id : ids(t)) {
    if (!platform::istartsWith(id, kCustom)) continue;
    // mapinfo-custom-sym-<style>-<file>; style bit 1 shows the background, bit 2 applies
    // the colour.
    const size_t dash = id.find('-', kCustom.size());
    // An id without a second dash is not read as a custom symbol; the loop stops and the font and
    // vector cases are tried.
    if (dash == std::string::npos) break;
    int32_t bits = 0;
    // A style that does not parse leaves bits 0: background hidden, colour not applied. Example:
    // "mapinfo-custom-sym-3-pin.bmp" gives bits 3 and the name pin.bmp, with background shown and
    // colour applied.
    std::from_chars(id.data() + kCustom.size(), id.data() + dash, bits);
    s.symbolType = px::kSymbolTypeBitmap;
    s.symbolBitmapName = id.substr(dash + 1);
    s.symbolBitmapSize = points(t, s.symbolBitmapSize);
    s.symbolBitmapColor = c.value_or(px::kBlack);
    s.symbolBitmapTransparent = !(bits & 1);
    s.symbolBitmapOverrideColor = (bits & 2) != 0;
    return;
  }
  if (auto code = idNumber(t, "font-sym-")) {
    s.symbolType = px::kSymbolTypeFont;
    s.symbolCharacter = *code;
    if (const std::string* f = t.find("f")) s.symbolFont.name = *f;
    s.symbolFont.size = points(t, static_cast<int32_t>(s.symbolFont.size));
    s.symbolFontColor = c.value_or(px::kBlack);
    double angle = 0;
    std::string unit;
    if (sizeOf(t, "a", angle, unit))
      s.symbolFontRotation = static_cast<int32_t>(std::lround(angle));
    if (auto halo = color(t, "o")) {
      s.symbolFontHalo = true;
      s.symbolFontBackColor = *halo;
    }
    return;
  }
  s.symbolType = px::kSymbolTypeVector;
  // Without a mapinfo-sym number the character falls back to 35.
  s.symbolCharacter = idNumber(t, "mapinfo-sym-").value_or(35);
  s.symbolVectorColor = c.value_or(px::kBlack);
  s.symbolVectorSize = points(t, s.symbolVectorSize);
}

void readLabel(const Tool& t, FeatureLook& look) {
  StyleValues& s = look.style;
  look.isText = true;
  if (const std::string* text = t.find("t")) look.text = *text;
  if (const std::string* f = t.find("f")) s.textFont.name = *f;
  s.textFont.size = points(t, static_cast<int32_t>(s.textFont.size));
  s.textFont.bold = flag(t, "bo");
  s.textFont.weight = s.textFont.bold ? px::kFontWeightBold : px::kFontWeightNormal;
  s.textFont.italic = flag(t, "it");
  s.textFont.underline = flag(t, "un");
  s.textFont.strikethrough = flag(t, "st");
  s.textFontColor = color(t, "c").value_or(px::kBlack);
  if (auto back = color(t, "b")) {
    s.textFontOpaque = true;
    s.textFontBackColor = *back;
  }
  // The halo is read after the background, so when both b and o are given the back colour is the
  // halo's, while the opaque flag stays set.
  if (auto halo = color(t, "o")) {
    s.textFontHalo = true;
    s.textFontBackColor = *halo;
  }
  double angle = 0;
  std::string unit;
  if (sizeOf(t, "a", angle, unit)) s.textFontRotation = static_cast<int32_t>(std::lround(angle));
}

}  // namespace

std::optional<Color> colorFromHex(std::string_view v) {
  // Example: "#FF0000" reads rgb 0xFF0000, and swapping the outer bytes gives 0x0000FF; characters
  // after the seventh are ignored.
  if (v.size() < 7 || v[0] != '#') return std::nullopt;
  uint32_t rgb = 0;
  auto r = std::from_chars(v.data() + 1, v.data() + 7, rgb, 16);
  if (r.ec != std::errc() || r.ptr != v.data() + 7) return std::nullopt;
  return static_cast<Color>((rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF));
}

FeatureLook lookFromOgrStyle(std::string_view ogrStyle) {
  FeatureLook look;
  for (const Tool& t : parseTools(ogrStyle)) {
    // Tools are applied in string order, so a later tool of the same name overwrites what an
    // earlier one set; other tool names are ignored.
    if (t.name == "PEN")
      readPen(t, look.style);
    else if (t.name == "BRUSH")
      readBrush(t, look.style);
    else if (t.name == "SYMBOL")
      readSymbol(t, look.style);
    else if (t.name == "LABEL")
      readLabel(t, look);
  }
  return look;
}

}  // namespace standins::mapx
