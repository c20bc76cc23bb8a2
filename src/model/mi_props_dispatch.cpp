// MIProps' members by name, as the grid code calls them late bound: the Gets with their
// optional parameters and the Lets with the value as any Variant. TessalyX knows only its
// own, smaller member set. TableValue passes two arguments back by reference and is called
// through the typed member instead.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/mi_props.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/text.h"

namespace tessaly {
namespace {

using platform::Variant;
using Args = std::span<const Variant>;
using namespace props;

// The 16-bit argument is read as a long first, so a missing argument gives the fallback, and
// Variant's toInteger then narrows it.
int16_t integerArg(Args args, size_t i, int16_t fallback = 0) {
  return Variant(longArg(args, i, fallback)).toInteger();
}

// One by-name Get. It points to a captureless lambda, which converts to a plain function pointer
// and so lets the table be constexpr.
struct Getter {
  std::string_view name;
  bool inEarlier;  // TessalyX has it too
  // Each lambda gets the call's arguments as they came, reads only the positions it uses, and
  // relies on the arg helpers' defaults for missing ones.
  Variant (*get)(MIProps&, Args);
};

// The Let counterpart of Getter: its lambda converts the Variant value to the member's own type
// (flag, number, single, long or text) before the call.
struct Letter {
  std::string_view name;
  // True when TessalyX has the member too, as in Getter.
  bool inEarlier;
  void (*let)(MIProps&, const Variant&, Args);
};

// Interface order of the members.
constexpr Getter kGetters[] = {
    {"MinX", true, [](MIProps& p, Args) -> Variant { return p.MinX(); }},
    {"MinY", true, [](MIProps& p, Args) -> Variant { return p.MinY(); }},
    {"Degtokm", true, [](MIProps& p, Args) -> Variant { return p.Degtokm(); }},
    {"MaxX", true, [](MIProps& p, Args) -> Variant { return p.MaxX(); }},
    {"MaxY", true, [](MIProps& p, Args) -> Variant { return p.MaxY(); }},
    {"Frontwindow", true, [](MIProps& p, Args) -> Variant { return p.Frontwindow(); }},
    {"Edited", true, [](MIProps& p, Args a) -> Variant { return p.Edited(textArg(a, 0)); }},
    {"FieldCount", true, [](MIProps& p, Args a) -> Variant { return p.FieldCount(longArg(a, 0)); }},
    {"FieldName", true,
     [](MIProps& p, Args a) -> Variant { return p.FieldName(integerArg(a, 0), longArg(a, 1)); }},
    {"colname", false,
     [](MIProps& p, Args a) -> Variant { return p.colname(integerArg(a, 0), longArg(a, 1)); }},
    {"ColType", false,
     [](MIProps& p, Args a) -> Variant { return p.ColType(integerArg(a, 0), longArg(a, 1)); }},
    {"ColWidth", false,
     [](MIProps& p, Args a) -> Variant { return p.ColWidth(integerArg(a, 0), longArg(a, 1)); }},
    {"ColDecPlaces", false,
     [](MIProps& p, Args a) -> Variant { return p.ColDecPlaces(integerArg(a, 0), longArg(a, 1)); }},
    {"coordsys", true, [](MIProps& p, Args a) -> Variant { return p.coordsys(integerArg(a, 0)); }},
    {"Fastedit", true, [](MIProps& p, Args) -> Variant { return p.Fastedit(); }},
    {"Undo", true, [](MIProps& p, Args) -> Variant { return p.Undo(); }},
    {"Readonly", true, [](MIProps& p, Args a) -> Variant { return p.Readonly(longArg(a, 0)); }},
    {"count", true,
     [](MIProps& p, Args a) -> Variant { return p.count(longArg(a, 0), textArg(a, 1)); }},
    {"seamless", false,
     [](MIProps& p, Args a) -> Variant { return p.seamless(longArg(a, 0), textArg(a, 1)); }},
    {"Name", true, [](MIProps& p, Args) -> Variant { return p.Name(); }},
    {"tablename", true,
     [](MIProps& p, Args a) -> Variant { return p.tablename(integerArg(a, 0)); }},
    {"tableid", false, [](MIProps& p, Args a) -> Variant { return p.tableid(textArg(a, 0)); }},
    {"tablepath", false,
     [](MIProps& p, Args a) -> Variant { return p.tablepath(integerArg(a, 0)); }},
    {"Visible", true, [](MIProps& p, Args) -> Variant { return p.visible(); }},
    {"Selectable", true, [](MIProps& p, Args) -> Variant { return p.selectable(); }},
    {"Shownodes", true, [](MIProps& p, Args) -> Variant { return p.showNodes(); }},
    {"Showlinedirection", true, [](MIProps& p, Args) -> Variant { return p.showLineDirection(); }},
    {"ShowCentroids", true, [](MIProps& p, Args) -> Variant { return p.showCentroids(); }},
    {"Autolabel", true, [](MIProps& p, Args) -> Variant { return p.autoLabel(); }},
    {"editable", true, [](MIProps& p, Args) -> Variant { return p.editable(); }},
    {"ZoomLayer", true, [](MIProps& p, Args) -> Variant { return p.zoomLayer(); }},
    {"ZoomMin", true, [](MIProps& p, Args) -> Variant { return p.zoomMin(); }},
    {"ZoomMax", true, [](MIProps& p, Args) -> Variant { return p.zoomMax(); }},
    {"FileSpec", true, [](MIProps& p, Args) -> Variant { return p.fileSpec(); }},
    {"overridestyle", true, [](MIProps& p, Args) -> Variant { return p.overrideStyle(); }},
    {"overridestyleOrig", true, [](MIProps& p, Args) -> Variant { return p.overridestyleOrig(); }},
    {"QueryTab", true, [](MIProps& p, Args) -> Variant { return p.QueryTab(); }},
    {"ttype", true, [](MIProps& p, Args a) -> Variant { return p.ttype(textArg(a, 0)); }},
    {"ltype", true, [](MIProps& p, Args) -> Variant { return p.ltype(); }},
    {"PredominantFeatureType", true,
     [](MIProps& p, Args) -> Variant { return p.PredominantFeatureType(); }},
    {"Style", true, [](MIProps& p, Args) -> Variant { return p.Style(); }},
    {"StyleOrig", true, [](MIProps& p, Args) -> Variant { return p.StyleOrig(); }},
    {"frametype", false, [](MIProps& p, Args a) -> Variant { return p.frametype(textArg(a, 0)); }},
    {"FrameTitle", false, [](MIProps& p, Args) -> Variant { return p.FrameTitle(); }},
    {"BoundsX1", false, [](MIProps& p, Args) -> Variant { return p.BoundsX1(); }},
    {"BoundsX2", false, [](MIProps& p, Args) -> Variant { return p.BoundsX2(); }},
    {"BoundsY1", false, [](MIProps& p, Args) -> Variant { return p.BoundsY1(); }},
    {"BoundsY2", false, [](MIProps& p, Args) -> Variant { return p.BoundsY2(); }},
    {"CenterX", false, [](MIProps& p, Args) -> Variant { return p.CenterX(); }},
    {"CenterY", false, [](MIProps& p, Args) -> Variant { return p.CenterY(); }},
    {"FillFrame", false, [](MIProps& p, Args) -> Variant { return p.FillFrame(); }},
    {"SymStyle", false, [](MIProps& p, Args) -> Variant { return p.SymStyle(); }},
    {"SelectionTable", false, [](MIProps& p, Args) -> Variant { return p.SelectionTable(); }},
    {"SelectionRows", false, [](MIProps& p, Args) -> Variant { return p.SelectionRows(); }},
    {"SelectionRowid", false,
     [](MIProps& p, Args a) -> Variant { return p.SelectionRowid(longArg(a, 0)); }},
    {"SelectionRestore", false,
     [](MIProps& p, Args) -> Variant {
       // SelectionRestore returns nothing, so this Get gives an empty Variant.
       p.SelectionRestore();
       return {};
     }},
    {"AppendTableRow", false, [](MIProps& p, Args) -> Variant { return p.AppendTableRow(); }},
    {"InsertTableRow", false,
     [](MIProps& p, Args a) -> Variant { return p.InsertTableRow(longArg(a, 0)); }},
    {"DeleteTableRow", false,
     [](MIProps& p, Args a) -> Variant { return p.DeleteTableRow(longArg(a, 0)); }},
    {"IsRowDeleted", false,
     [](MIProps& p, Args a) -> Variant { return p.IsRowDeleted(longArg(a, 0), boolArg(a, 1)); }},
};

// Only these members can be let by name; a name found only in kGetters falls through to
// LayerProps::let. Only Readonly reads the arguments, as its table id. Flags pass through
// flagValue, which keeps the third state that MIProps' Flag members take.
constexpr Letter kLetters[] = {
    {"Fastedit", true, [](MIProps& p, const Variant& v, Args) { p.letFastedit(flagValue(v)); }},
    {"Undo", true, [](MIProps& p, const Variant& v, Args) { p.letUndo(flagValue(v)); }},
    {"Readonly", true,
     [](MIProps& p, const Variant& v, Args a) { p.letReadonly(flagValue(v), longArg(a, 0)); }},
    {"Visible", true, [](MIProps& p, const Variant& v, Args) { p.letVisible(flagValue(v)); }},
    {"Selectable", true, [](MIProps& p, const Variant& v, Args) { p.letSelectable(flagValue(v)); }},
    {"Shownodes", true, [](MIProps& p, const Variant& v, Args) { p.letShownodes(flagValue(v)); }},
    {"Showlinedirection", true,
     [](MIProps& p, const Variant& v, Args) { p.letShowlinedirection(flagValue(v)); }},
    {"ShowCentroids", true,
     [](MIProps& p, const Variant& v, Args) { p.letShowCentroids(flagValue(v)); }},
    {"Autolabel", true, [](MIProps& p, const Variant& v, Args) { p.letAutolabel(flagValue(v)); }},
    {"editable", true, [](MIProps& p, const Variant& v, Args) { p.leteditable(flagValue(v)); }},
    {"ZoomLayer", true, [](MIProps& p, const Variant& v, Args) { p.letZoomLayer(flagValue(v)); }},
    {"ZoomMin", true, [](MIProps& p, const Variant& v, Args) { p.setZoomMin(numberValue(v)); }},
    {"ZoomMax", true, [](MIProps& p, const Variant& v, Args) { p.setZoomMax(numberValue(v)); }},
    {"overridestyle", true,
     [](MIProps& p, const Variant& v, Args) { p.letOverridestyle(flagValue(v)); }},
    {"BoundsX1", false, [](MIProps& p, const Variant& v, Args) { p.letBoundsX1(singleValue(v)); }},
    {"BoundsX2", false, [](MIProps& p, const Variant& v, Args) { p.letBoundsX2(singleValue(v)); }},
    {"BoundsY1", false, [](MIProps& p, const Variant& v, Args) { p.letBoundsY1(singleValue(v)); }},
    {"BoundsY2", false, [](MIProps& p, const Variant& v, Args) { p.letBoundsY2(singleValue(v)); }},
    {"CenterX", false, [](MIProps& p, const Variant& v, Args) { p.letCenterX(singleValue(v)); }},
    {"CenterY", false, [](MIProps& p, const Variant& v, Args) { p.letCenterY(singleValue(v)); }},
    {"FillFrame", false, [](MIProps& p, const Variant& v, Args) { p.letFillFrame(flagValue(v)); }},
    {"SelectFrame", false,
     [](MIProps& p, const Variant& v, Args) { p.letSelectFrame(longValue(v)); }},
    {"SymStyle", false, [](MIProps& p, const Variant& v, Args) { p.letSymStyle(v.toString()); }},
};

// The entries of a table by name without regard to case, each name's entries in table order.
template <typename Entry, size_t N>
class ByName {
 public:
  // Keys are views of the table's names, and the lists hold pointers into the table. Both stay
  // valid because the tables are namespace-scope constants. A name listed twice would keep both
  // entries in table order.
  explicit ByName(const Entry (&table)[N]) {
    for (const Entry& e : table) entries_[e.name].push_back(&e);
  }

  // The first entry named `member` without regard to case that the running build has.
  const Entry* find(std::string_view member) const {
    // IHash and IEqual serve as the map's hash and equality, so whether a differently cased member
    // finds its list rests on them agreeing.
    const auto named = entries_.find(member);
    if (named == entries_.end()) return nullptr;
    // isEarlierBuild is checked on each call, not when the map is built, so the map holds every
    // entry and the build only filters at lookup.
    const bool earlier = platform::App::isEarlierBuild();
    for (const Entry* e : named->second)
      if (e->inEarlier || !earlier) return e;
    return nullptr;
  }

 private:
  std::unordered_map<std::string_view, std::vector<const Entry*>, platform::IHash, platform::IEqual>
      entries_;
};

// There is one map per table: the function-local static is built on the first call for kGetters
// and separately for kLetters, because each pair of Entry and N is its own instantiation.
template <typename Entry, size_t N>
const Entry* find(const Entry (&table)[N], std::string_view member) {
  // A function-local static is initialised once, even when several threads make the first call at
  // the same time.
  static const ByName<Entry, N> byName(table);
  return byName.find(member);
}

}  // namespace

Variant MIProps::get(std::string_view member, Args args) {
  // Table entries are tried first. A name missing from kGetters, or hidden in an earlier build,
  // goes to LayerProps::get with the same arguments.
  if (const Getter* g = find(kGetters, member)) return g->get(*this, args);
  return LayerProps::get(member, args);
}

void MIProps::let(std::string_view member, const Variant& value, Args args) {
  // Returning the void call ends the method, so LayerProps::let sees only names that kLetters does
  // not answer in the running build.
  if (const Letter* l = find(kLetters, member)) return l->let(*this, value, args);
  LayerProps::let(member, value, args);
}

}  // namespace tessaly
