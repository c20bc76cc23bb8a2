// Styles between the MapInfo driver's OGR style strings ("PEN(w:1px,c:#000000,id:...)") and
// MapBasic's clauses ("Pen (1,2,0)"). The driver names MapInfo's own pattern, symbol and font
// numbers in its id parameters ("mapinfo-pen-2", "font-sym-65", "mapinfo-custom-sym-0-x.bmp"),
// so a style read from a table file converts without loss; what a clause cannot hold stays in
// the style string the object was read with.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"
#include "standins/mapinfo/table_storage.h"
#include "standins/mapinfo/value.h"

namespace standins::mapinfo::storage {

namespace {

// ---------------------------------------------------------------------------------------------
// OGR style strings: TOOL(key:value,key:"quoted, value");TOOL(...)

struct Param {
  // Parameter name as written, without changing its case; Tool::find compares it without regard to
  // case.
  std::string key;
  // For a parameter written without ':' this stays empty, so the key is kept and its value reads
  // as "".
  std::string raw;  // as written, quotes included
};

// One tool of a style string; parseTools gives one for each ';'-separated part, with its name
// upper-cased so clauseOfTool can compare it exactly.
struct Tool {
  std::string name;  // upper case: PEN, BRUSH, SYMBOL, LABEL ...
  std::vector<Param> params;
  std::string text;  // the whole tool as written

  // Answers the first parameter whose key matches, ignoring case, or null; a key written twice is
  // seen only once.
  const Param* find(std::string_view key) const {
    for (const Param& p : params)
      if (platform::iequals(p.key, key)) return &p;
    return nullptr;
  }
};

// The value of a parameter without its quotes and escapes.
std::string unquoted(std::string_view raw) {
  // Anything not starting with a quote is returned whole. Otherwise the first and last characters
  // are dropped and each backslash keeps the character after it: raw "a\"b" (quotes included)
  // gives a"b.
  if (raw.size() < 2 || raw.front() != '"') return std::string(raw);
  std::string s;
  for (size_t i = 1; i + 1 < raw.size(); ++i) {
    if (raw[i] == '\\' && i + 2 < raw.size()) ++i;
    s += raw[i];
  }
  return s;
}

// Splits "PEN(w:1px,id:\"mapinfo-pen-2,ogr-pen-0\");BRUSH(fc:#ffffff)" into two tools; the quoted
// id stays one parameter because commas inside quotes do not split. Unbalanced input ends at the
// string's end instead of failing.
std::vector<Tool> parseTools(std::string_view s) {
  std::vector<Tool> tools;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ';' || s[i] == ' ')) ++i;
    const size_t start = i;
    while (i < s.size() && s[i] != '(' && s[i] != ';') ++i;
    // A name with no '(' (a bare word before ';' or at the end) becomes a tool without parameters,
    // so it can still be carried along unchanged in Tool::text.
    if (i >= s.size() || s[i] != '(') {
      if (i > start)
        tools.push_back(Tool{platform::upper(s.substr(start, i - start)),
                             {},
                             std::string(s.substr(start, i - start))});
      continue;
    }
    Tool tool;
    tool.name = platform::upper(platform::trim(s.substr(start, i - start)));
    ++i;  // (
    while (i < s.size() && s[i] != ')') {
      while (i < s.size() && (s[i] == ',' || s[i] == ' ')) ++i;
      const size_t keyStart = i;
      while (i < s.size() && s[i] != ':' && s[i] != ',' && s[i] != ')') ++i;
      Param p;
      p.key = std::string(s.substr(keyStart, i - keyStart));
      if (i < s.size() && s[i] == ':') {
        ++i;
        const size_t valueStart = i;
        // A quoted value is skipped past its closing quote with backslash escapes, so a ',' or ')'
        // inside it does not end the parameter.
        if (i < s.size() && s[i] == '"') {
          ++i;
          while (i < s.size() && s[i] != '"') {
            if (s[i] == '\\') ++i;
            ++i;
          }
          if (i < s.size()) ++i;
        }
        while (i < s.size() && s[i] != ',' && s[i] != ')') ++i;
        p.raw = std::string(s.substr(valueStart, i - valueStart));
      }
      // Empty keys, as from ",," or "(,)", are dropped.
      if (!p.key.empty()) tool.params.push_back(std::move(p));
    }
    if (i < s.size()) ++i;  // )
    // The text runs from the name through ')', so an original tool can be written back exactly as
    // it was read.
    tool.text = std::string(s.substr(start, i - start));
    tools.push_back(std::move(tool));
  }
  return tools;
}

// Reads the six hex digits after '#' as MapBasic's integer RGB: "#ff0000" gives 16711680. Any
// digits past the sixth, such as an alpha pair, are ignored; a missing, short or non-'#' value
// gives nothing.
std::optional<int32_t> colorOf(const Tool& t, std::string_view key) {
  const Param* p = t.find(key);
  if (!p) return std::nullopt;
  const std::string v = unquoted(p->raw);
  if (v.size() < 7 || v[0] != '#') return std::nullopt;
  int32_t c = 0;
  auto r = std::from_chars(v.data() + 1, v.data() + 7, c, 16);
  if (r.ec != std::errc()) return std::nullopt;
  return c;
}

// A size with its unit ("12pt", "2px", "0.69g"); unit "" when none was written.
bool sizeOf(const Tool& t, std::string_view key, double& value, std::string& unit) {
  const Param* p = t.find(key);
  if (!p) return false;
  const std::string v = unquoted(p->raw);
  auto r = std::from_chars(v.data(), v.data() + v.size(), value);
  if (r.ec != std::errc()) return false;
  unit = std::string(r.ptr, v.data() + v.size());
  return true;
}

// Only the exact value "1" counts as set.
bool flagOf(const Tool& t, std::string_view key) {
  const Param* p = t.find(key);
  return p && unquoted(p->raw) == "1";
}

// The number after prefix in one of the comma-separated names of the id parameter.
std::optional<int32_t> idNumber(const Tool& t, std::string_view prefix) {
  const Param* p = t.find("id");
  if (!p) return std::nullopt;
  const std::string ids = unquoted(p->raw);
  size_t pos = 0;
  while (pos <= ids.size()) {
    size_t end = ids.find(',', pos);
    if (end == std::string::npos) end = ids.size();
    std::string_view id(ids.data() + pos, end - pos);
    if (platform::istartsWith(id, prefix)) {
      int32_t n = 0;
      auto r = std::from_chars(id.data() + prefix.size(), id.data() + id.size(), n);
      if (r.ec == std::errc()) return n;
    }
    pos = end + 1;
  }
  return std::nullopt;
}

// "mapinfo-custom-sym-<style>-<file>": the style and the file.
bool customSymbol(const Tool& t, int32_t& style, std::string& file) {
  const Param* p = t.find("id");
  if (!p) return false;
  const std::string ids = unquoted(p->raw);
  constexpr std::string_view kPrefix = "mapinfo-custom-sym-";
  const size_t at = platform::ifind(ids, kPrefix);
  if (at == std::string::npos) return false;
  size_t i = at + kPrefix.size();
  const size_t dash = ids.find('-', i);
  if (dash == std::string::npos) return false;
  auto r = std::from_chars(ids.data() + i, ids.data() + dash, style);
  if (r.ec != std::errc()) return false;
  size_t end = ids.find(',', dash + 1);
  if (end == std::string::npos) end = ids.size();
  file = ids.substr(dash + 1, end - dash - 1);
  return true;
}

// Whole numbers below 1e15 are written as integers (2.0 gives "2"); others use %.10g (0.69 gives
// "0.69").
void appendNumberText(std::string& out, double x) {
  if (x == std::trunc(x) && std::fabs(x) < 1e15) {
    appendInt(out, static_cast<int64_t>(x));
    return;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", x);
  out += buf;
}

// MapInfo pen widths above 10 are points: 10 + tenths of a point.
int32_t penWidth(const Tool& t) {
  double w = 1;
  std::string unit;
  if (!sizeOf(t, "w", w, unit)) return 1;
  // 1.5pt gives 10 + 15 = 25, which penTool turns back into 1.5pt.
  if (platform::iequals(unit, "pt")) return 10 + static_cast<int32_t>(std::lround(w * 10));
  // Any other unit, or none, counts as pixels, rounded and held at 0 or above; a missing width
  // gives 1.
  return std::max<int32_t>(0, static_cast<int32_t>(std::lround(w)));
}

std::string penClause(const Tool& t) {
  // Pattern 2 unless the id names a MapInfo pen; among OGR's own ids only ogr-pen-1 is mapped, so
  // "PEN(w:2px,c:#ff0000,id:\"ogr-pen-0\")" gives "Pen (2,2,16711680)".
  int32_t pattern = 2;
  if (auto n = idNumber(t, "mapinfo-pen-"))
    pattern = *n;
  else if (auto k = idNumber(t, "ogr-pen-"); k && *k == 1)
    pattern = 1;
  std::string s = "Pen (";
  appendInt(s, penWidth(t));
  s += ',';
  appendInt(s, pattern);
  s += ',';
  appendInt(s, colorOf(t, "c").value_or(0));
  s += ')';
  return s;
}

std::string brushClause(const Tool& t) {
  int32_t pattern = 2;
  if (auto n = idNumber(t, "mapinfo-brush-"))
    pattern = *n;
  else if (auto k = idNumber(t, "ogr-brush-"); k && *k == 1)
    pattern = 1;
  std::string s = "Brush (";
  appendInt(s, pattern);
  s += ',';
  appendInt(s, colorOf(t, "fc").value_or(0));
  // The background is written only when the tool has one, so a two-argument Brush clause converts
  // back to the same two arguments.
  if (auto back = colorOf(t, "bc")) {
    s += ',';
    appendInt(s, *back);
  }
  s += ')';
  return s;
}

int32_t pointSize(const Tool& t, int32_t fallback) {
  double v = 0;
  std::string unit;
  // Only point sizes or unitless ones are taken; sizes in pixels or ground units give the
  // fallback.
  if (!sizeOf(t, "s", v, unit) || !(unit.empty() || platform::iequals(unit, "pt"))) return fallback;
  return static_cast<int32_t>(std::lround(v));
}

std::string symbolClause(const Tool& t) {
  const int32_t color = colorOf(t, "c").value_or(0);
  const int32_t size = pointSize(t, 12);
  std::string s = "Symbol (";
  int32_t customStyle = 0;
  std::string file;
  // The custom form (file, colour, size, style) is tried first, then the font form; otherwise the
  // three-argument form with default symbol 35.
  if (customSymbol(t, customStyle, file)) {
    appendQuoted(s, file);
    s += ',';
    appendInt(s, color);
    s += ',';
    appendInt(s, size);
    s += ',';
    appendInt(s, customStyle);
  } else if (auto code = idNumber(t, "font-sym-")) {
    const Param* font = t.find("f");
    double angle = 0;
    std::string unit;
    sizeOf(t, "a", angle, unit);
    appendInt(s, *code);
    s += ',';
    appendInt(s, color);
    s += ',';
    appendInt(s, size);
    s += ',';
    appendQuoted(s, font ? unquoted(font->raw) : std::string("MapInfo Symbols"));
    // The font symbol's style argument is always written as 0, with the angle (0 when absent)
    // after it.
    s += ",0,";
    appendNumberText(s, angle);
  } else {
    appendInt(s, idNumber(t, "mapinfo-sym-").value_or(35));
    s += ',';
    appendInt(s, color);
    s += ',';
    appendInt(s, size);
  }
  s += ')';
  return s;
}

// A label's font. Text objects take their size from their box, so a label sized in ground
// units gives size 0, as MapInfo writes the Font clause of a text object.
std::string fontClause(const Tool& t) {
  const Param* font = t.find("f");
  int32_t style = 0;
  // Bits 1, 2, 4 and 8 are bold, italic, underline and strikeout. A halo colour in "o" also sets
  // 256 and replaces any background in "b": bo:1,it:1,o:#ffffff gives style 259 and colour
  // 16777215.
  if (flagOf(t, "bo")) style |= 1;
  if (flagOf(t, "it")) style |= 2;
  if (flagOf(t, "un")) style |= 4;
  if (flagOf(t, "st")) style |= 8;
  std::optional<int32_t> back = colorOf(t, "b");
  if (auto halo = colorOf(t, "o")) {
    style |= 256;
    back = halo;
  }
  std::string s = "Font (";
  appendQuoted(s, font ? unquoted(font->raw) : std::string("Arial"));
  s += ',';
  appendInt(s, style);
  s += ',';
  // A size in ground units or pixels gives 0 here.
  appendInt(s, pointSize(t, 0));
  s += ',';
  appendInt(s, colorOf(t, "c").value_or(0));
  if (back) {
    s += ',';
    appendInt(s, *back);
  }
  s += ')';
  return s;
}

// Tools other than these four give "", which clausesFromDriverStyle skips.
std::string clauseOfTool(const Tool& t) {
  if (t.name == "PEN") return penClause(t);
  if (t.name == "BRUSH") return brushClause(t);
  if (t.name == "SYMBOL") return symbolClause(t);
  if (t.name == "LABEL") return fontClause(t);
  return {};
}

// ---------------------------------------------------------------------------------------------
// MapBasic clauses: Pen (1,2,0) Brush (2,16777215) Symbol ("x.bmp",0,12,0) Font ("Arial",0,9,0)

struct Clause {
  // Kept as written; toolOfClause matches it without regard to case.
  std::string word;               // Pen, Line, Brush, Symbol, Font
  std::vector<std::string> args;  // numbers as written, strings without quotes
  // Runs parallel to args: whether each argument was a quoted string.
  std::vector<bool> quoted;
  std::string text;  // as written

  // A quoted, missing or unparsable argument gives the fallback; decimals are rounded, so "2.6"
  // gives 3.
  int32_t integer(size_t k, int32_t fallback = 0) const {
    if (k >= args.size() || quoted[k]) return fallback;
    double x = 0;
    auto r = std::from_chars(args[k].data(), args[k].data() + args[k].size(), x);
    return r.ec == std::errc() ? static_cast<int32_t>(std::lround(x)) : fallback;
  }
  // Unlike integer, this does not check quoting; a missing or unparsable argument gives 0.
  double number(size_t k) const {
    double x = 0;
    if (k < args.size()) std::from_chars(args[k].data(), args[k].data() + args[k].size(), x);
    return x;
  }
};

// Symbol ("x.bmp",0,12,0) gives word Symbol with args x.bmp, 0, 12, 0, only the first quoted. A
// word not followed by '(' stops the parse, and everything from it on is ignored.
std::vector<Clause> parseClauses(std::string_view s) {
  std::vector<Clause> out;
  size_t i = 0;
  const auto blanks = [&] {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
  };
  for (;;) {
    blanks();
    if (i >= s.size()) break;
    const size_t start = i;
    while (i < s.size() && s[i] != '(' && s[i] != ' ') ++i;
    Clause c;
    c.word = std::string(s.substr(start, i - start));
    blanks();
    if (i >= s.size() || s[i] != '(') break;
    ++i;
    for (;;) {
      blanks();
      if (i >= s.size() || s[i] == ')') break;
      std::string arg;
      bool quoted = false;
      if (s[i] == '"') {
        quoted = true;
        ++i;
        while (i < s.size()) {
          if (s[i] == '"') {
            // A doubled quote inside a string stands for one quote.
            if (i + 1 < s.size() && s[i + 1] == '"') {
              arg += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          arg += s[i++];
        }
      } else {
        while (i < s.size() && s[i] != ',' && s[i] != ')' && s[i] != ' ') arg += s[i++];
      }
      c.args.push_back(std::move(arg));
      c.quoted.push_back(quoted);
      blanks();
      if (i < s.size() && s[i] == ',') ++i;
    }
    if (i < s.size()) ++i;  // )
    c.text = std::string(s.substr(start, i - start));
    out.push_back(std::move(c));
  }
  return out;
}

void appendColor(std::string& out, std::string_view key, int32_t color) {
  char buf[16];
  // Only the low 24 bits are written, so 16711680 gives "#ff0000" and a negative value gives its
  // low bits.
  std::snprintf(buf, sizeof buf, "#%06x", static_cast<unsigned>(color) & 0xFFFFFFu);
  out += key;
  out += ':';
  out += buf;
}

std::string penTool(const Clause& c) {
  const int32_t width = c.integer(0, 1), pattern = c.integer(1, 2), color = c.integer(2);
  std::string s = "PEN(w:";
  // Widths above 10 are points: 25 gives "1.5pt", the inverse of penWidth.
  if (width > 10) {
    appendNumberText(s, (width - 10) / 10.0);
    s += "pt";
  } else {
    appendInt(s, width);
    s += "px";
  }
  s += ',';
  appendColor(s, "c", color);
  s += ",id:\"mapinfo-pen-";
  appendInt(s, pattern);
  // Both id forms that penClause reads are written, so patterns 1 and 2 survive the round trip
  // through either.
  if (pattern == 1) s += ",ogr-pen-1";
  if (pattern == 2) s += ",ogr-pen-0";
  s += "\")";
  return s;
}

std::string brushTool(const Clause& c) {
  const int32_t pattern = c.integer(0, 2), fore = c.integer(1);
  std::string s = "BRUSH(";
  appendColor(s, "fc", fore);
  // A third argument of -1, or one that is quoted or unparsable, adds no background, matching what
  // brushClause writes back.
  if (c.args.size() > 2 && c.integer(2, -1) != -1) {
    s += ',';
    appendColor(s, "bc", c.integer(2));
  }
  s += ",id:\"mapinfo-brush-";
  appendInt(s, pattern);
  if (pattern == 1) s += ",ogr-brush-1";
  if (pattern == 2) s += ",ogr-brush-0";
  s += "\")";
  return s;
}

std::string escapedStyleText(std::string_view text) {
  std::string s = "\"";
  for (char ch : text) {
    if (ch == '"' || ch == '\\') s += '\\';
    s += ch;
  }
  s += '"';
  return s;
}

std::string symbolTool(const Clause& c) {
  std::string s = "SYMBOL(a:";
  // The form is chosen by argument count and quoting: four with a quoted file is custom, six is a
  // font symbol, anything else is the three-argument form.
  if (c.args.size() == 4 && c.quoted[0]) {  // custom: file, colour, size, style
    s += "0,";
    appendColor(s, "c", c.integer(1));
    s += ",s:";
    appendInt(s, c.integer(2, 12));
    s += "pt,id:";
    // The style and file go into the id, where customSymbol reads them back.
    s += escapedStyleText("mapinfo-custom-sym-" + std::to_string(c.integer(3)) + "-" + c.args[0] +
                          ",ogr-sym-9");
  } else if (c.args.size() == 6) {  // font: code, colour, size, font, style, rotation
    // Only the angle in argument 5 is kept; the font style in argument 4 is not carried into the
    // tool.
    appendNumberText(s, c.number(5));
    s += ',';
    appendColor(s, "c", c.integer(1));
    s += ",s:";
    appendInt(s, c.integer(2, 12));
    s += "pt,id:\"font-sym-";
    appendInt(s, c.integer(0));
    s += ",ogr-sym-9\",f:";
    s += escapedStyleText(c.args[3]);
  } else {
    s += "0,";
    appendColor(s, "c", c.integer(1));
    s += ",s:";
    appendInt(s, c.integer(2, 12));
    s += "pt,id:\"mapinfo-sym-";
    appendInt(s, c.integer(0, 35));
    s += "\"";
  }
  s += ')';
  return s;
}

std::string labelTool(const Clause& c) {
  const int32_t style = c.integer(1), size = c.integer(2);
  std::string s = "LABEL(f:";
  s += escapedStyleText(c.args.empty() ? std::string("Arial") : c.args[0]);
  // Size 0, as for a text object, writes no size, so fontClause's pointSize falls back to 0 again.
  if (size > 0) {
    s += ",s:";
    appendInt(s, size);
    s += "pt";
  }
  s += ',';
  appendColor(s, "c", c.integer(3));
  if (c.args.size() > 4 && c.integer(4, -1) != -1) {
    s += ',';
    // With the halo bit 256 the fifth argument is the outline colour "o"; otherwise it is the
    // background "b". These are the keys fontClause reads.
    appendColor(s, (style & 256) ? "o" : "b", c.integer(4));
  }
  if (style & 1) s += ",bo:1";
  if (style & 2) s += ",it:1";
  if (style & 4) s += ",un:1";
  if (style & 8) s += ",st:1";
  s += ')';
  return s;
}

// The OGR tool of one clause; "" for a word that is no style.
std::string toolOfClause(const Clause& c, std::string& toolName) {
  // Line clauses give a PEN tool too; toolName is what workedOutDriverStyle pairs with the
  // original's tools.
  if (platform::iequals(c.word, "Pen") || platform::iequals(c.word, "Line")) {
    toolName = "PEN";
    return penTool(c);
  }
  if (platform::iequals(c.word, "Brush")) {
    toolName = "BRUSH";
    return brushTool(c);
  }
  if (platform::iequals(c.word, "Symbol")) {
    toolName = "SYMBOL";
    return symbolTool(c);
  }
  if (platform::iequals(c.word, "Font")) {
    toolName = "LABEL";
    return labelTool(c);
  }
  return {};
}

// A produced tool with the parameters of the original tool it does not set itself.
std::string mergedTool(const std::string& produced, const Tool& original) {
  // The produced parameters come first and win; only keys the produced tool lacks are added from
  // the original, such as a label's text "t" or angle "a".
  std::vector<Tool> parsed = parseTools(produced);
  if (parsed.empty()) return produced;
  const Tool& p = parsed.front();
  // Assumes produced ends with ')', as every tool built by toolOfClause does.
  std::string s = produced.substr(0, produced.size() - 1);  // without ")"
  for (const Param& o : original.params) {
    if (p.find(o.key)) continue;
    // The colour words of a label change meaning together with the style bits.
    if (p.name == "LABEL" && (o.key == "b" || o.key == "o" || o.key == "bo" || o.key == "it" ||
                              o.key == "un" || o.key == "st" || o.key == "f" || o.key == "c"))
      continue;
    s += ',';
    s += o.key;
    s += ':';
    s += o.raw;
  }
  s += ')';
  return s;
}

}  // namespace

// Clauses are joined by single spaces, in the tools' order.
std::string clausesFromDriverStyle(std::string_view driverStyle) {
  std::string out;
  for (const Tool& t : parseTools(driverStyle)) {
    std::string clause = clauseOfTool(t);
    if (clause.empty()) continue;
    if (!out.empty()) out += ' ';
    out += clause;
  }
  return out;
}

namespace {

std::string workedOutDriverStyle(std::string_view clauses, std::string_view original) {
  // Exact text comparison: clauses that say the same thing with other spacing take the slower path
  // below.
  if (!original.empty() && clausesFromDriverStyle(original) == clauses)
    return std::string(original);
  const std::vector<Tool> old = parseTools(original);
  // Each old tool pairs with at most one clause: the first unused tool of the same name, in order.
  std::vector<bool> used(old.size(), false);
  std::string out;
  const auto append = [&](const std::string& tool) {
    if (tool.empty()) return;
    if (!out.empty()) out += ';';
    out += tool;
  };
  for (const Clause& c : parseClauses(clauses)) {
    std::string name;
    std::string produced = toolOfClause(c, name);
    if (produced.empty()) continue;
    for (size_t k = 0; k < old.size(); ++k) {
      if (used[k] || old[k].name != name) continue;
      used[k] = true;
      // If the old tool already gives the same clause, its text is kept verbatim, with every
      // parameter it had.
      if (clauseOfTool(old[k]) == clauseOfTool(parseTools(produced).front()))
        produced = old[k].text;
      else
        produced = mergedTool(produced, old[k]);
      break;
    }
    append(produced);
  }
  // Old tools no clause paired with are appended unchanged at the end, whatever their name.
  for (size_t k = 0; k < old.size(); ++k)
    if (!used[k]) append(old[k].text);
  return out;
}

}  // namespace

// A table's objects share a few styles, and each is asked again at every write of the table and
// every restyled object: the last answers of the thread are kept.
std::string driverStyleFromClauses(std::string_view clauses, std::string_view original) {
  struct Answer {
    std::string clauses, original, style;
  };
  // At most 32 answers per thread. Lookup is linear and exact on both strings; once full, next
  // overwrites them in the order they were added, so the oldest answer goes first.
  constexpr size_t kKept = 32;
  // Being thread_local, the kept answers need no lock.
  thread_local std::vector<Answer> answers;
  thread_local size_t next = 0;
  for (const Answer& a : answers)
    if (a.clauses == clauses && a.original == original) return a.style;
  std::string style = workedOutDriverStyle(clauses, original);
  Answer answer{std::string(clauses), std::string(original), style};
  if (answers.size() < kKept) {
    answers.push_back(std::move(answer));
  } else {
    answers[next] = std::move(answer);
    next = (next + 1) % kKept;
  }
  return style;
}

}  // namespace standins::mapinfo::storage
