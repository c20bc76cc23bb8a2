// The style pick dialogs (PickRegion, PickLine, PickSymbol, PickText): one request to the
// dialog service per pick, offering the page's members with their current values. The answer
// is "cancel", or "ok" followed by assignments ("ok RegionPattern=8; RegionColor=&H0000FF");
// only the members of the page may be assigned, and only changed ones are written.
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/controls/event_loop.h"
#include "platform/os/dialogs.h"
#include "platform/text.h"
#include "standins/mapx/style.h"

namespace standins::mapx {

using platform::Variant;
namespace px = platform::mapx;

namespace {

// The dialog service's name for these dialogs.
constexpr std::string_view kPickKind = "mapx style";

// How a page member's value is shown and parsed: Color is shown as "&H" with six hex digits, Long
// and Color both parse as whole numbers, Double as a real.
enum class Kind { Long, Color, Bool, Text, Double };

// One line of the dialog; a dotted name is routed to one of the fonts by target.
struct PageMember {
  std::string_view name;  // a Style member, or TextFont.x / SymbolFont.x
  Kind kind;
};

// The title names the dialog for the service and in every refusal message.
struct Page {
  std::string_view title;
  std::vector<PageMember> members;
};

// The four pages are built once, on the first call, as function-local statics; Assignment keeps
// pointers into them, which stay valid for the rest of the program.
const Page& page(px::SampleKind kind) {
  static const Page kRegion{"Region Style",
                            {{"RegionPattern", Kind::Long},
                             {"RegionColor", Kind::Color},
                             {"RegionBackColor", Kind::Color},
                             {"RegionTransparent", Kind::Bool},
                             {"RegionBorderStyle", Kind::Long},
                             {"RegionBorderColor", Kind::Color},
                             {"RegionBorderWidth", Kind::Long},
                             {"RegionBorderWidthUnit", Kind::Long}}};
  static const Page kLine{"Line Style",
                          {{"LineStyle", Kind::Long},
                           {"LineColor", Kind::Color},
                           {"LineWidth", Kind::Long},
                           {"LineWidthUnit", Kind::Long},
                           {"LineInterleaved", Kind::Bool}}};
  // Only these names may be assigned on the Symbol page; SymbolVectorSize, for one, is not listed,
  // so an answer assigning it does not fit.
  static const Page kSymbol{"Symbol Style",
                            {{"SymbolType", Kind::Long},
                             {"SymbolCharacter", Kind::Long},
                             {"SymbolFont.Name", Kind::Text},
                             {"SymbolFont.Size", Kind::Double},
                             {"SymbolFontColor", Kind::Color},
                             {"SymbolFontBackColor", Kind::Color},
                             {"SymbolFontHalo", Kind::Bool},
                             {"SymbolFontShadow", Kind::Bool},
                             {"SymbolFontOpaque", Kind::Bool},
                             {"SymbolFontRotation", Kind::Long},
                             {"SymbolBitmapName", Kind::Text},
                             {"SymbolBitmapSize", Kind::Long},
                             {"SymbolBitmapColor", Kind::Color},
                             {"SymbolBitmapOverrideColor", Kind::Bool},
                             {"SymbolBitmapTransparent", Kind::Bool},
                             {"SymbolVectorColor", Kind::Color}}};
  static const Page kText{"Text Style",
                          {{"TextFont.Name", Kind::Text},
                           {"TextFont.Size", Kind::Double},
                           {"TextFont.Bold", Kind::Bool},
                           {"TextFont.Italic", Kind::Bool},
                           {"TextFont.Underline", Kind::Bool},
                           {"TextFont.Strikethrough", Kind::Bool},
                           {"TextFontColor", Kind::Color},
                           {"TextFontBackColor", Kind::Color},
                           {"TextFontHalo", Kind::Bool},
                           {"TextFontOpaque", Kind::Bool},
                           {"TextFontShadow", Kind::Bool},
                           {"TextFontAllCaps", Kind::Bool},
                           {"TextFontDblSpace", Kind::Bool},
                           {"TextFontRotation", Kind::Long}}};
  switch (kind) {
    case px::SampleKind::Region:
      return kRegion;
    case px::SampleKind::Line:
      return kLine;
    case px::SampleKind::Symbol:
      return kSymbol;
    case px::SampleKind::Text:
      return kText;
  }
  // Reached only for a value outside the four enumerators.
  return kRegion;
}

// The object and member name a page member reaches: the style, or one of its fonts.
platform::Object& target(StyleObject& style, std::string_view name, std::string_view& member) {
  // Splits at the first dot: "TextFont.Size" gives member "Size" on the text font, while
  // "RegionColor" has no dot and stays on the style itself.
  const size_t dot = name.find('.');
  member = dot == std::string_view::npos ? name : name.substr(dot + 1);
  if (dot == std::string_view::npos) return style;
  // Any prefix other than TextFont, compared without case, goes to the symbol font.
  return *(platform::iequals(name.substr(0, dot), "TextFont") ? style.textFont()
                                                              : style.symbolFont());
}

std::string shown(const Variant& v, Kind kind) {
  if (kind == Kind::Color) {
    char buf[16];
    // Colours are masked to their low 24 bits and printed as six upper-case hex digits, so 255
    // shows as "&H0000FF"; sixteen bytes hold "&H", the digits and the terminator.
    std::snprintf(buf, sizeof buf, "&H%06X", static_cast<unsigned>(v.toLong()) & 0xFFFFFFu);
    return buf;
  }
  return valueText(v);
}

// Raised when an answer does not fit its page; the message quotes the answer and names the dialog.
[[noreturn]] void refuse(std::string_view answer, std::string_view title, std::string why) {
  throw platform::ModalWaitFailure("the scripted answer \"" + std::string(answer) +
                                   "\" does not fit the " + std::string(title) + " dialog: " + why);
}

// Gives nothing for text that cannot be read as the kind; a platform::Error from the conversion is
// caught and also gives nothing.
std::optional<Variant> parsed(std::string_view text, Kind kind) {
  try {
    switch (kind) {
      case Kind::Long:
      case Kind::Color:
        return Variant(toLong(Variant(text)));
      case Kind::Double:
        return Variant(toDouble(Variant(text)));
      case Kind::Bool:
        // Accepts True and False in any case, and -1, 1 and 0; any other text, such as "yes",
        // gives nothing.
        if (platform::iequals(text, "True") || text == "-1" || text == "1") return Variant(true);
        if (platform::iequals(text, "False") || text == "0") return Variant(false);
        return std::nullopt;
      case Kind::Text:
        // One pair of surrounding double quotes is removed, so "\"Arial\"" gives Arial; a lone
        // quote is kept as it is.
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
          text = text.substr(1, text.size() - 2);
        return Variant(text);
    }
  } catch (const platform::Error&) {
  }
  return std::nullopt;
}

struct Assignment {
  // Points into a static page, so it outlives the answer.
  const PageMember* member;
  Variant value;
};

// The assignments of an OK answer, all checked before any is written; with `why`, an answer
// that does not fit gives no assignments and the reason there, else it is refused.
std::vector<Assignment> assignments(std::string_view answer, const Page& p,
                                    std::string* why = nullptr) {
  // Without `why`, an answer that does not fit throws through refuse; with it, the reason is
  // stored and the empty list means nothing is to be written.
  const auto misfit = [&](std::string reason) {
    if (!why) refuse(answer, p.title, std::move(reason));
    *why = std::move(reason);
    return std::vector<Assignment>();
  };
  std::string_view rest = platform::trim(answer);
  // The "ok" prefix is dropped, in any case, only when a space or the end follows it, so "okay"
  // stays and then fails as no assignment.
  if (platform::istartsWith(rest, "ok") && (rest.size() == 2 || rest[2] == ' '))
    rest = platform::trim(rest.substr(2));
  std::vector<Assignment> out;
  while (!rest.empty()) {
    const size_t semi = rest.find(';');
    const std::string_view part = platform::trim(rest.substr(0, semi));
    rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
    // Empty parts are skipped, so "ok", "ok ;" and a trailing semicolon give no assignments and no
    // reason.
    if (part.empty()) continue;
    const size_t eq = part.find('=');
    if (eq == std::string_view::npos)
      return misfit("\"" + std::string(part) + "\" is no assignment");
    const std::string_view name = platform::trim(part.substr(0, eq));
    const PageMember* member = nullptr;
    // Names match without regard to case.
    for (const PageMember& m : p.members)
      if (platform::iequals(m.name, name)) member = &m;
    if (!member) return misfit("it has no member " + std::string(name));
    const std::optional<Variant> value = parsed(platform::trim(part.substr(eq + 1)), member->kind);
    if (!value) return misfit("bad value for " + std::string(member->name));
    // The same member may appear twice; both are kept in order and pick writes them in turn, so
    // the last value stays.
    out.push_back({member, *value});
  }
  return out;
}

}  // namespace

void StyleObject::pick(px::SampleKind kind) {
  const Page& p = page(kind);
  std::vector<std::string> start;
  for (const PageMember& m : p.members) {
    std::string_view member;
    start.push_back(std::string(m.name) + "=" +
                    shown(target(*this, m.name, member).get(member), m.kind));
  }
  const std::optional<std::string> answer =
      platform::os::dialogs().pickChecked(kPickKind, p.title, start, [&p](const std::string& text) {
        std::string why;
        assignments(text, p, &why);
        return why.empty()
                   ? why
                   : "The " + std::string(p.title) + " dialog cannot take this: " + why + ".";
      });
  // No answer leaves every value as it was.
  if (!answer) return;
  // Called without `why`, so an answer that fits yields its assignments here and one that does not
  // would throw.
  for (const Assignment& a : assignments(*answer, p)) {
    std::string_view member;
    platform::Object& object = target(*this, a.member->name, member);
    // Only changed members are let, so a value given back unchanged gets no set; a dotted member
    // is let on its FontObject, which changes this style.
    if (!(object.get(member) == a.value)) object.let(member, a.value);
  }
}

void StyleObject::pickRegion() {
  // Recorded as a read before the dialog opens; any values the answer changes are set through let
  // afterwards.
  recordCall(*this, "PickRegion", {}, Effect::Reads);
  pick(px::SampleKind::Region);
}

void StyleObject::pickLine() {
  recordCall(*this, "PickLine", {}, Effect::Reads);
  pick(px::SampleKind::Line);
}

void StyleObject::pickSymbol() {
  recordCall(*this, "PickSymbol", {}, Effect::Reads);
  pick(px::SampleKind::Symbol);
}

void StyleObject::pickText() {
  recordCall(*this, "PickText", {}, Effect::Reads);
  pick(px::SampleKind::Text);
}

}  // namespace standins::mapx
