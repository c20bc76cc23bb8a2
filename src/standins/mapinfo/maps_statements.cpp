// The map statements and functions: Set Map with its map, layer and label clauses, Add Map,
// Remove Map, Create Map For, Shade, MapperInfo and LayerInfo.
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/automation/error.h"
#include "platform/text.h"
#include "standins/mapinfo/coordsys.h"
#include "standins/mapinfo/errors.h"
#include "standins/mapinfo/maps.h"
#include "standins/mapinfo/table_storage.h"
#include "standins/mapinfo/tables.h"
#include "standins/mapinfo/windows.h"
#include "standins/mapinfo/windows_internal.h"

namespace standins::mapinfo {

namespace {

namespace os = platform::os;
using namespace windows_detail;

// ---------------------------------------------------------------------------------------------
// Window and layer references.

// Set Map [Window <w>]: the map window named, else the front window (which must be a map).
MapWindow& targetMap(Session& s, const SharedExpr& window, Interpreter& in) {
  // Without a Window clause the front window is taken through frontMap, with no window number to
  // resolve or check.
  if (!window) return s.windows().frontMap();
  const int64_t n = windowNumber(*window, in);
  // A number outside the int32 range cannot name a window, so it is handled like one that resolves
  // to nothing (id 0) and reported with its full value. For example, Window 5000000000 leads to
  // noWindow("5000000000").
  const int32_t id =
      n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max()
          ? s.resolveWindow(static_cast<int32_t>(n))
          : 0;
  if (id == 0) errors::noWindow(std::to_string(n));
  // A resolved id that names a window of another kind gives no map, and the error quotes the
  // number as the statement gave it, not the resolved id.
  MapWindow* map = s.windows().findMap(id);
  if (!map) errors::notMapWindow(std::to_string(n));
  return *map;
}

// A layer as statements name it: a number (0 the cosmetic layer), or a table's name (bare or
// quoted) for the topmost layer showing it; a bare name that is a variable stands for its value.
struct LayerRef {
  // Set only when the reference was an integer literal; it is range-checked against the layer list
  // only when resolved.
  std::optional<int32_t> number;
  // The contents of a quoted string, or the text of a bare name.
  std::string name;
  // True only for an unquoted name, so resolution first looks for a variable of that name before
  // treating it as a table's name.
  bool bare = false;
  // Any other form, such as a function call or arithmetic, is kept as an expression and evaluated
  // when the statement runs.
  SharedExpr expr;
};

// Token kinds are tried in order. A name followed by "(" is a call, so it falls through to the
// expression branch instead of being taken as a bare layer name.
LayerRef parseLayerRef(Parser& p) {
  LayerRef ref;
  const Token& t = p.peek();
  if (t.kind == TokenKind::Integer) {
    ref.number = static_cast<int32_t>(t.number);
    p.advance();
  } else if (t.kind == TokenKind::String) {
    ref.name = stringValue(p.source(), t);
    p.advance();
  } else if (t.kind == TokenKind::Name && !p.peekSym(Sym::LParen, 1)) {
    ref.name = std::string(p.tokenText(t));
    ref.bare = true;
    p.advance();
  } else if (t.kind == TokenKind::End) {
    // At the end of input there is nothing to parse, so parsing fails saying a layer was expected.
    p.fail("layer");
  } else {
    ref.expr = expression(p);
  }
  return ref;
}

// A layer's name as LayerInfo 1 answers it.
std::string layerName(const Layer& l) {
  // A layer with no table has an empty name.
  if (!l.table) return {};
  if (l.type != Layer::Type::Thematic) return l.table->name();
  // A thematic layer's name joins table, kind and expression text. For example, table States
  // shaded with Ranges by Pop is named "States Ranges by Pop".
  return l.table->name() +
         (l.thematic->kind == Thematic::Kind::Ranges ? " Ranges by " : " Values by ") +
         l.thematic->expression;
}

// The topmost layer of that name, without regard to case: a table's name picks the topmost
// layer showing it, a thematic layer is named as LayerInfo 1 names it.
int32_t layerByName(const std::vector<Layer>& layers, int32_t mapId, std::string_view name) {
  // Scanning from index 0 finds the topmost match, since Shade places a thematic layer at a lower
  // index than its base. Thematic layers are skipped in this pass, so a table's name picks its own
  // layer even when a thematic layer over that table sits higher.
  for (size_t k = 0; k < layers.size(); ++k) {
    const Layer& l = layers[k];
    if (l.type != Layer::Type::Thematic && l.table && platform::iequals(l.table->name(), name))
      return static_cast<int32_t>(k);
  }
  // The second pass matches thematic layers by their composite LayerInfo name, compared without
  // regard to case, expression text included.
  for (size_t k = 0; k < layers.size(); ++k)
    if (layers[k].type == Layer::Type::Thematic && platform::iequals(layerName(layers[k]), name))
      return static_cast<int32_t>(k);
  // When neither pass matches, the error gives the name looked for and the map's id.
  errors::invalidLayer(name, std::to_string(mapId));
}

// Layer 0 is accepted here; callers that must not touch it check for 0 themselves. With four
// entries in layers, only 0 to 3 pass.
int32_t layerNumber(const std::vector<Layer>& layers, int32_t mapId, int64_t n) {
  if (n < 0 || n >= static_cast<int64_t>(layers.size()))
    errors::invalidLayer(std::to_string(n), std::to_string(mapId));
  return static_cast<int32_t>(n);
}

// The layer number a reference names among layers 0..n of map mapId.
int32_t resolveLayer(const std::vector<Layer>& layers, int32_t mapId, const LayerRef& ref,
                     Interpreter& in) {
  // A literal number goes straight to the range check and never consults variables.
  if (ref.number) return layerNumber(layers, mapId, *ref.number);
  Value v;
  if (ref.expr) {
    v = evaluate(*ref.expr, in);
  } else if (const Variable* var = ref.bare ? in.variables().find(ref.name) : nullptr) {
    v = var->value;
  } else {
    return layerByName(layers, mapId, ref.name);
  }
  // Numeric values are made whole with roundToWhole before the range check; string values are
  // looked up as layer names.
  if (v.isNumber()) return layerNumber(layers, mapId, roundToWhole(v.number()));
  if (v.isString()) return layerByName(layers, mapId, v.string());
  // A value that is neither a number nor a string cannot name a layer.
  errors::typeMismatch();
}

// Resolves against the map's committed layers, not against copies staged by Set Map.
int32_t resolveLayer(const MapWindow& map, const LayerRef& ref, Interpreter& in) {
  return resolveLayer(map.layers, map.id, ref, in);
}

// Every bare name of a label or shade expression must be a column of the table, obj, rowid,
// ColN or a variable.
void checkNames(const Expr& e, const Table& table, Interpreter& in) {
  // Walks the expression tree recursively. Literals and any kind not listed fall to the default
  // and pass without a check.
  switch (e.kind()) {
    case ExprKind::Name: {
      const std::string& name = static_cast<const NameExpr&>(e).name();
      // A name passes if it is a column of the table, obj or rowid in any case, or a defined
      // variable.
      if (table.columnIndex(name) >= 0 || platform::iequals(name, "obj") ||
          platform::iequals(name, "rowid") || in.variables().contains(name))
        return;
      errors::unknownName(name);
    }
    case ExprKind::Unary:
      return checkNames(static_cast<const UnaryExpr&>(e).operand(), table, in);
    case ExprKind::Binary:
      checkNames(static_cast<const BinaryExpr&>(e).lhs(), table, in);
      return checkNames(static_cast<const BinaryExpr&>(e).rhs(), table, in);
    case ExprKind::Geographic:
      checkNames(static_cast<const GeoExpr&>(e).lhs(), table, in);
      return checkNames(static_cast<const GeoExpr&>(e).rhs(), table, in);
    case ExprKind::Call:
      // Every call argument is checked; the function's own name is not treated as a bare name.
      for (const ExprPtr& a : static_cast<const CallExpr&>(e).args()) checkNames(*a, table, in);
      return;
    case ExprKind::InSubquery:
      // Only the left operand of In is walked; the subquery side is not checked against this
      // table.
      return checkNames(static_cast<const InSubqueryExpr&>(e).lhs(), table, in);
    case ExprKind::IntersectsAny:
      return checkNames(static_cast<const IntersectsAnyExpr&>(e).lhs(), table, in);
    default:
      return;
  }
}

// An expression and its text as written, trimmed.
std::pair<SharedExpr, std::string> expressionWithText(Parser& p) {
  // The source offset of the expression's first token, taken before it is consumed.
  const uint32_t start = p.peek().pos;
  SharedExpr e = expression(p);
  // At the end of input the text runs to the end of the source; otherwise it stops at the next
  // token. Following clause words are therefore excluded: in "With Name Auto On", the text is
  // "Name".
  const uint32_t end =
      p.peek().kind == TokenKind::End ? static_cast<uint32_t>(p.source().size()) : p.peek().pos;
  return {std::move(e),
          std::string(platform::trim(p.source().substr(start, end > start ? end - start : 0)))};
}

// ---------------------------------------------------------------------------------------------
// Set Map: its layer and label clauses.

struct LayerOp {
  // One kind per clause a Layer group can carry, both layer clauses and Label sub-clauses, so one
  // ops list holds them in written order.
  enum class Kind : uint8_t {
    Display,
    GlobalLine,
    GlobalPen,
    GlobalBrush,
    GlobalSymbol,
    GlobalFont,
    Selectable,
    Editable,
    Nodes,
    Arrows,
    Centroids,
    Zoom,
    LabelLine,
    LabelPosition,
    LabelFont,
    LabelPen,
    LabelWith,
    LabelParallel,
    LabelAuto,
    LabelOverlap,
    LabelDuplicates,
    LabelOffset,
    LabelMax,
    LabelPartialSegments,
    LabelVisibility,
    LabelVisibilityZoom
  };
  Kind kind = Kind::Display;
  int32_t value = 0;  // Display mode, line kind, position code, visibility; On/Off as 1/0
  // a and b are the operands: a style clause, an Offset or Max value, or Zoom's minimum and
  // maximum. units is the optional Units expression.
  SharedExpr a, b, units;
  std::string text;  // With: the expression as written
};

// One Layer clause of Set Map: the layer it names and its clauses in the order written.
struct LayerGroup {
  LayerRef ref;
  std::vector<LayerOp> ops;
};

// Requires "(" after the word, so label words such as "Line None" or a bare "Font" are not
// mistaken for style clauses.
bool isStyleWord(const Parser& p) {
  return (p.peekWord("Line") || p.peekWord("Pen") || p.peekWord("Brush") || p.peekWord("Symbol") ||
          p.peekWord("Font")) &&
         p.peekSym(Sym::LParen, 1);
}

// Label <label clause> ...: every label clause until a word that is none.
void parseLabelClauses(Parser& p, std::vector<LayerOp>& ops) {
  using K = LayerOp::Kind;
  // The size on entry lets the check at the end detect a Label with no clause after it.
  const size_t before = ops.size();
  for (;;) {
    LayerOp op;
    // Line None, Simple and Arrow are stored as 0, 1 and 2.
    if (p.acceptWord("Line")) {
      op.kind = K::LabelLine;
      if (p.acceptWord("None"))
        op.value = 0;
      else if (p.acceptWord("Simple"))
        op.value = 1;
      else if (p.acceptWord("Arrow"))
        op.value = 2;
      else
        p.fail("None, Simple or Arrow");
    } else if (p.acceptWord("Position")) {
      op.kind = K::LabelPosition;
      int vertical = 0, horizontal = 0;  // -1 above / left, 1 below / right
      bool any = false;
      // Words may be repeated and combined; the last vertical and last horizontal word win, and
      // Center changes nothing. For example, "Below Right" gives kCodes[2][2] = 8, "Center" alone
      // gives [1][1] = 0, and "Above" gives [0][1] = 2.
      for (;;) {
        if (p.acceptWord("Center")) {
        } else if (p.acceptWord("Above")) {
          vertical = -1;
        } else if (p.acceptWord("Below")) {
          vertical = 1;
        } else if (p.acceptWord("Left")) {
          horizontal = -1;
        } else if (p.acceptWord("Right")) {
          horizontal = 1;
        } else {
          break;
        }
        any = true;
      }
      // At least one position word is required.
      if (!any) p.fail("Center, Above, Below, Left or Right");
      static constexpr int32_t kCodes[3][3] = {{1, 2, 3}, {4, 0, 5}, {6, 7, 8}};
      op.value = kCodes[vertical + 1][horizontal + 1];
    } else if (p.peekWord("Font")) {
      op.kind = K::LabelFont;
      op.a = SharedExpr(p.parseStyleClause());
    } else if (p.peekWord("Pen")) {
      op.kind = K::LabelPen;
      op.a = SharedExpr(p.parseStyleClause());
    } else if (p.acceptWord("With")) {
      op.kind = K::LabelWith;
      // With keeps both the parsed expression, used for the name check, and its written text,
      // which is what the layer stores.
      std::tie(op.a, op.text) = expressionWithText(p);
    } else if (p.acceptWord("Parallel")) {
      op.kind = K::LabelParallel;
      op.value = parseOnOff(p);
    } else if (p.acceptWord("Auto")) {
      op.kind = K::LabelAuto;
      op.value = parseOnOff(p);
    } else if (p.acceptWord("Overlap")) {
      op.kind = K::LabelOverlap;
      op.value = parseOnOff(p);
    } else if (p.acceptWord("Duplicates")) {
      op.kind = K::LabelDuplicates;
      op.value = parseOnOff(p);
    } else if (p.acceptWord("PartialSegments")) {
      op.kind = K::LabelPartialSegments;
      op.value = parseOnOff(p);
    } else if (p.acceptWord("Offset")) {
      op.kind = K::LabelOffset;
      op.a = expression(p);
    } else if (p.acceptWord("Max")) {
      op.kind = K::LabelMax;
      op.a = expression(p);
    } else if (p.acceptWord("Visibility")) {
      // Visibility On and Off each store a fixed code; the Zoom form carries a range and a kind of
      // its own.
      if (p.acceptWord("On")) {
        op.kind = K::LabelVisibility;
        op.value = 3;
      } else if (p.acceptWord("Off")) {
        op.kind = K::LabelVisibility;
        op.value = 1;
      } else if (p.acceptWord("Zoom")) {
        op.kind = K::LabelVisibilityZoom;
        std::tie(op.a, op.b) = parsePoint(p);
        if (p.acceptWord("Units")) op.units = expression(p);
      } else {
        p.fail("On, Off or Zoom");
      }
    } else {
      // An unknown word ends the label clauses and returns to parseLayerClauses, which may go on
      // with more layer clauses.
      break;
    }
    ops.push_back(std::move(op));
  }
  // A Label word with no valid clause after it is a parse failure.
  if (ops.size() == before) p.fail("label clause");
}

// The clauses of one Layer group, until a word that is none.
void parseLayerClauses(Parser& p, std::vector<LayerOp>& ops) {
  using K = LayerOp::Kind;
  for (;;) {
    LayerOp op;
    // Display words map onto the kDisplay constants that Layer.display holds.
    if (p.acceptWord("Display")) {
      op.kind = K::Display;
      if (p.acceptWord("Off"))
        op.value = kDisplayOff;
      else if (p.acceptWord("Graphic"))
        op.value = kDisplayGraphic;
      else if (p.acceptWord("Global"))
        op.value = kDisplayGlobal;
      else if (p.acceptWord("Value"))
        op.value = kDisplayValue;
      else
        p.fail("Off, Graphic, Global or Value");
    } else if (p.acceptWord("Global")) {
      // Global must be followed by at least one style clause.
      if (!isStyleWord(p)) p.fail("Line, Pen, Brush, Symbol or Font");
      // Consecutive style clauses each become their own op, so "Global Line (...) Brush (...)"
      // yields GlobalLine then GlobalBrush.
      while (isStyleWord(p)) {
        LayerOp style;
        style.kind = p.peekWord("Line")     ? K::GlobalLine
                     : p.peekWord("Pen")    ? K::GlobalPen
                     : p.peekWord("Brush")  ? K::GlobalBrush
                     : p.peekWord("Symbol") ? K::GlobalSymbol
                                            : K::GlobalFont;
        style.a = SharedExpr(p.parseStyleClause());
        ops.push_back(std::move(style));
      }
      // Skips the push at the bottom, since the styles were already pushed and op is still empty.
      continue;
    } else if (p.acceptWord("Selectable")) {
      op.kind = K::Selectable;
      op.value = parseOnOff(p);
    } else if (p.acceptWord("Editable")) {
      op.kind = K::Editable;
      op.value = parseOnOff(p);
    } else if (p.acceptWord("Nodes")) {
      op.kind = K::Nodes;
      op.value = parseOnOff(p);
    } else if (p.acceptWord("Arrows")) {
      op.kind = K::Arrows;
      op.value = parseOnOff(p);
    } else if (p.acceptWord("Centroids")) {
      op.kind = K::Centroids;
      op.value = parseOnOff(p);
    } else if (p.peekWord("Zoom") && p.peekSym(Sym::LParen, 1)) {
      // Zoom (min, max) [Units <u>] {On|Off}: the program relies on a refusal without its
      // On or Off.
      p.advance();
      op.kind = K::Zoom;
      std::tie(op.a, op.b) = parsePoint(p);
      if (p.acceptWord("Units")) op.units = expression(p);
      op.value = parseOnOff(p);
    } else if (p.acceptWord("Label")) {
      // Label clauses are appended to the same ops, so layer and label clauses may interleave
      // within one group.
      parseLabelClauses(p, ops);
      continue;
    } else {
      break;
    }
    ops.push_back(std::move(op));
  }
}

// Evaluates the clause, refuses a value of the wrong type, then extracts it. T is expected to be
// one of the four style types matched below.
template <class T>
T styleValue(const Expr& e, Interpreter& in, Type type) {
  const Value v = evaluate(e, in);
  if (!v.is(type)) errors::typeMismatch();
  if constexpr (std::is_same_v<T, Pen>) return v.pen();
  if constexpr (std::is_same_v<T, Brush>) return v.brush();
  if constexpr (std::is_same_v<T, Symbol>) return v.symbol();
  if constexpr (std::is_same_v<T, Font>) return v.font();
}

// The range is inclusive at both ends, and the message names the clause and the value. For
// example, Offset 250 gives "Label Offset 250 is out of range."
int32_t checkedInteger(const Expr& e, Interpreter& in, int64_t low, int64_t high,
                       std::string_view what) {
  const int64_t n = whole(e, in);
  if (n < low || n > high)
    throw platform::Error(errors::kArgument, "Label " + std::string(what) + " " +
                                                 std::to_string(n) + " is out of range.");
  return static_cast<int32_t>(n);
}

// Applies a layer group's clauses to a copy of the layer. editableOn: Editable On was set.
void applyLayerOps(Session& s, Interpreter& in, const std::vector<LayerOp>& ops, Layer& l,
                   int32_t layerNo, bool& editableOn) {
  using K = LayerOp::Kind;
  // Ops apply in written order, so later clauses override earlier ones. l is a staged copy, so an
  // error part way leaves the map untouched.
  for (const LayerOp& op : ops) {
    switch (op.kind) {
      case K::Display:
        // Display Value is allowed only on thematic layers; every other mode is stored as given.
        if (op.value == kDisplayValue && l.type != Layer::Type::Thematic)
          throw platform::Error(errors::kLayer,
                                "Layer " + std::to_string(layerNo) + " is not a thematic layer.");
        l.display = op.value;
        break;
      case K::GlobalLine:
        // Global Line sets the line pen and Global Pen the region pen; they are separate fields.
        l.linePen = styleValue<Pen>(*op.a, in, Type::Pen);
        break;
      case K::GlobalPen:
        l.regionPen = styleValue<Pen>(*op.a, in, Type::Pen);
        break;
      case K::GlobalBrush:
        l.brush = styleValue<Brush>(*op.a, in, Type::Brush);
        break;
      case K::GlobalSymbol:
        l.symbol = styleValue<Symbol>(*op.a, in, Type::Symbol);
        break;
      case K::GlobalFont:
        l.font = styleValue<Font>(*op.a, in, Type::Font);
        break;
      case K::Selectable:
        l.selectable = op.value;
        // Selectable and Editable constrain each other in order. "Editable On Selectable Off" ends
        // with both false, while the reverse order ends with both true.
        if (!l.selectable) l.editable = false;
        break;
      case K::Editable:
        l.editable = op.value;
        if (l.editable) {
          l.selectable = true;
          // Editable On is reported to the caller, which clears Editable on every other layer at
          // commit.
          editableOn = true;
        }
        break;
      case K::Nodes:
        l.nodes = op.value;
        break;
      case K::Arrows:
        l.arrows = op.value;
        break;
      case K::Centroids:
        l.centroids = op.value;
        break;
      case K::Zoom: {
        // Both zoom limits are scaled by the same factor from the Units clause, so they are stored
        // in metres.
        const double f = metresPerDistanceUnit(in, s, op.units);
        l.zoomMin = number(*op.a, in) * f;
        l.zoomMax = number(*op.b, in) * f;
        l.zoomLayering = op.value;
        break;
      }
      case K::LabelLine:
        l.label.line = op.value;
        break;
      case K::LabelPosition:
        l.label.position = op.value;
        break;
      case K::LabelFont:
        l.label.font = styleValue<Font>(*op.a, in, Type::Font);
        break;
      case K::LabelPen:
        l.label.pen = styleValue<Pen>(*op.a, in, Type::Pen);
        break;
      case K::LabelWith:
        // Names are checked only for Normal and Cosmetic layers; for other types the text is
        // stored without a check.
        if (l.type == Layer::Type::Normal || l.type == Layer::Type::Cosmetic)
          checkNames(*op.a, *l.table, in);
        // The label keeps the written text, not the parsed expression.
        l.label.expression = op.text;
        break;
      case K::LabelParallel:
        l.label.parallel = op.value;
        break;
      case K::LabelAuto:
        l.label.autoLabel = op.value;
        break;
      case K::LabelOverlap:
        l.label.overlap = op.value;
        break;
      case K::LabelDuplicates:
        l.label.duplicates = op.value;
        break;
      case K::LabelPartialSegments:
        l.label.partialSegments = op.value;
        break;
      case K::LabelOffset:
        l.label.offset = checkedInteger(*op.a, in, 0, 200, "Offset");
        break;
      case K::LabelMax:
        // Max accepts any value from 0 up to the int32 maximum.
        l.label.max = checkedInteger(*op.a, in, 0, std::numeric_limits<int32_t>::max(), "Max");
        break;
      case K::LabelVisibility:
        l.label.visibility = op.value;
        break;
      case K::LabelVisibilityZoom: {
        const double f = metresPerDistanceUnit(in, s, op.units);
        l.label.zoomMin = number(*op.a, in) * f;
        l.label.zoomMax = number(*op.b, in) * f;
        // The Zoom form of Visibility sets the range and visibility code 2 together.
        l.label.visibility = 2;
        break;
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Set Map [Window <w>] <map clause> ...

struct MapOp {
  enum class Kind : uint8_t {
    Center,
    Zoom,
    ZoomEntire,
    Redraw,
    DistanceUnits,
    AreaUnits,
    XYUnits,
    CoordSys,
    Preserve,
    Display,
    Order,
    Layer
  };
  // One Set Map clause. Only the fields its kind uses are filled.
  Kind kind = Kind::Center;
  int32_t value = 0;
  SharedExpr a, b, units;
  std::optional<LayerRef> layer;  // Zoom Entire Layer
  // Order: the layers named, in the order they should end up.
  std::vector<LayerRef> order;
  // The parsed clause is shared, so copying ops into the statement's closure does not copy it.
  std::shared_ptr<const CoordSysClause> coordSys;
  // The Layer group is shared for the same reason.
  std::shared_ptr<const LayerGroup> group;
};

// Parses every clause into ops first, then returns a statement that evaluates them when run.
StatementPtr parseSetMap(Parser& p, Session* s) {
  using K = MapOp::Kind;
  SharedExpr window;
  // The Window expression is kept unevaluated and resolved only when the statement runs.
  if (p.acceptWord("Window")) window = expression(p);
  std::vector<MapOp> ops;
  for (;;) {
    MapOp op;
    if (p.acceptWord("Center")) {
      op.kind = K::Center;
      std::tie(op.a, op.b) = parsePoint(p);
    } else if (p.acceptWord("Zoom")) {
      if (p.acceptWord("Entire")) {
        op.kind = K::ZoomEntire;
        // An optional Layer restricts Zoom Entire to one layer.
        if (p.acceptWord("Layer")) op.layer = parseLayerRef(p);
      } else {
        // A plain Zoom takes a width expression and an optional Units expression.
        op.kind = K::Zoom;
        op.a = expression(p);
        if (p.acceptWord("Units")) op.units = expression(p);
      }
    } else if (p.acceptWord("Redraw")) {
      op.kind = K::Redraw;
      op.value = parseOnOff(p);
    } else if (p.acceptWord("Distance")) {
      p.expectWord("Units");
      op.kind = K::DistanceUnits;
      op.a = expression(p);
    } else if (p.acceptWord("Area")) {
      p.expectWord("Units");
      op.kind = K::AreaUnits;
      op.a = expression(p);
    } else if (p.acceptWord("XY")) {
      p.expectWord("Units");
      op.kind = K::XYUnits;
      op.a = expression(p);
    } else if (p.acceptWord("CoordSys")) {
      op.kind = K::CoordSys;
      op.coordSys = std::make_shared<const CoordSysClause>(parseCoordSys(p));
    } else if (p.acceptWord("Preserve")) {
      op.kind = K::Preserve;
      // Preserve Zoom and Scale are stored as 0 and 1.
      if (p.acceptWord("Zoom"))
        op.value = 0;
      else if (p.acceptWord("Scale"))
        op.value = 1;
      else
        p.fail("Zoom or Scale");
    } else if (p.acceptWord("Display")) {
      op.kind = K::Display;
      // Display Scale, Zoom and Position are stored as 0, 1 and 2.
      if (p.acceptWord("Scale"))
        op.value = 0;
      else if (p.acceptWord("Zoom"))
        op.value = 1;
      else if (p.acceptWord("Position"))
        op.value = 2;
      else
        p.fail("Zoom, Scale or Position");
    } else if (p.acceptWord("Order")) {
      op.kind = K::Order;
      // Order takes a comma-separated list of layer references.
      do {
        op.order.push_back(parseLayerRef(p));
      } while (p.acceptSym(Sym::Comma));
    } else if (p.acceptWord("Layer")) {
      op.kind = K::Layer;
      auto group = std::make_shared<LayerGroup>();
      group->ref = parseLayerRef(p);
      parseLayerClauses(p, group->ops);
      // A Layer clause must carry at least one layer or label clause.
      if (group->ops.empty()) p.fail("layer clause");
      op.group = std::move(group);
    } else {
      break;
    }
    ops.push_back(std::move(op));
  }
  // Set Map needs at least one clause after the optional Window.
  if (ops.empty()) p.fail("Set Map clause");

  return statement([s, window, ops = std::move(ops)](Interpreter& in) {
    MapWindow& map = targetMap(*s, window, in);
    // Everything is worked out on copies, the view's taken only when a clause sets it; the
    // map changes only when all of it succeeded.
    std::optional<MapView> newView;
    // The view is copied from the map the first time a clause touches it. Later clauses edit that
    // same copy, and it is written back only at commit.
    auto viewCopy = [&]() -> MapView& {
      if (!newView) newView = map.view;
      return *newView;
    };
    // The layer list after an Order clause, once one has run.
    std::optional<std::vector<Layer>> reordered;
    // Layer copies keyed by their index in the current list, edited by Layer clauses.
    std::vector<std::pair<int32_t, Layer>> staged;
    // The index of the layer last given Editable On; -1 means none was.
    int32_t editable = -1;
    // The current layer list: the map's own until an Order clause, then the reordered copy.
    const std::vector<Layer>* layers = &map.layers;
    // Returns the staged copy for index k if there is one, so two Layer clauses on one layer build
    // on each other. Otherwise it copies from the current list.
    auto layerAt = [&](int32_t k) -> Layer& {
      for (auto& [n, l] : staged)
        if (n == k) return l;
      staged.emplace_back(k, (*layers)[static_cast<size_t>(k)]);
      return staged.back().second;
    };

    for (const MapOp& op : ops) {
      switch (op.kind) {
        case K::Center: {
          MapView& view = viewCopy();
          // The point is given in the session's coordinate system and converted into the copy's
          // system, so a CoordSys clause earlier in the same statement governs the conversion.
          double x = number(*op.a, in), y = number(*op.b, in);
          sessionToMap(s->coordSys().clause, view.coordSys, x, y);
          view.centerX = x;
          view.centerY = y;
          break;
        }
        case K::Zoom: {
          const double given = number(*op.a, in);
          const double zoom = given * metresPerDistanceUnit(in, *s, op.units);
          // !(zoom > 0) refuses zero, negatives and NaN. The message shows the value as given,
          // before unit conversion: Zoom -5 gives "Zoom -5 is out of range."
          if (!(zoom > 0)) {
            std::string shown;
            appendNumber(shown, given);
            throw platform::Error(errors::kArgument, "Zoom " + shown + " is out of range.");
          }
          viewCopy().zoom = zoom;
          break;
        }
        case K::ZoomEntire: {
          const os::Rect r = s->windows().rect(map);
          // The aspect ratio comes from the window's rectangle, for example 800 by 400 gives 2.0;
          // an empty rectangle falls back to 1.
          const double aspect =
              r.height() > 0 && r.width() > 0 ? static_cast<double>(r.width()) / r.height() : 1.0;
          // Staged edits are merged in, so Zoom Entire sees layer changes made earlier in the same
          // statement.
          std::vector<Layer> current = *layers;
          for (auto& [n, l] : staged) current[static_cast<size_t>(n)] = l;
          std::optional<int32_t> only;
          if (op.layer) only = resolveLayer(current, map.id, *op.layer, in);
          entireView(current, only, aspect, viewCopy());
          break;
        }
        case K::Redraw:
          viewCopy().redraw = op.value;
          break;
        case K::DistanceUnits: {
          const std::string name = text(*op.a, in);
          // units::distance returns no unit for an unknown name, which is reported.
          const units::Unit* u = units::distance(name);
          if (!u) units::unknownDistance(name);
          viewCopy().distanceUnits = std::string(u->name);
          break;
        }
        case K::AreaUnits: {
          const std::string name = text(*op.a, in);
          const units::Unit* u = units::area(name);
          if (!u) units::unknownArea(name);
          viewCopy().areaUnits = std::string(u->name);
          break;
        }
        case K::XYUnits: {
          const std::string name = text(*op.a, in);
          const units::Unit* u = units::distance(name);
          // "degree" is accepted for XY units in any case, although it is not a distance unit, and
          // it is stored in lower case.
          if (platform::iequals(name, "degree"))
            viewCopy().xyUnits = "degree";
          else if (u)
            viewCopy().xyUnits = std::string(u->name);
          else
            units::unknownDistance(name);
          break;
        }
        case K::CoordSys: {
          const SessionCoordSys cs = evaluateCoordSys(*op.coordSys, in);
          const std::string clause = plainCoordSys(cs.clause);
          MapView& view = viewCopy();
          // The centre is converted from the old system to the new one, so the same place stays
          // centred. Bounds are replaced only when the clause supplied them.
          convertPoint(view.coordSys, clause, view.centerX, view.centerY);
          view.coordSys = clause;
          if (cs.bounds) view.bounds = *cs.bounds;
          break;
        }
        case K::Preserve:
          viewCopy().preserve = op.value;
          break;
        case K::Display:
          viewCopy().statusDisplay = op.value;
          break;
        case K::Order: {
          // A scratch window carries the merged layers for resolving and reordering.
          MapWindow probe;
          probe.id = map.id;
          probe.layers = *layers;
          for (auto& [n, l] : staged) probe.layers[static_cast<size_t>(n)] = l;
          // Staged edits are now part of the probe's list. They are dropped because their indices
          // would no longer match after the reorder.
          staged.clear();
          std::vector<int32_t> order;
          for (const LayerRef& ref : op.order) {
            const int32_t k = resolveLayer(probe, ref, in);
            // Layer 0 cannot be placed by Order.
            if (k == 0) errors::invalidLayer("0", std::to_string(map.id));
            order.push_back(k);
          }
          reorderLayers(probe, order);
          reordered = std::move(probe.layers);
          layers = &*reordered;
          break;
        }
        case K::Layer: {
          // Resolved against the current list, so after an Order the numbers refer to the new
          // positions.
          const int32_t k = resolveLayer(*layers, map.id, op.group->ref, in);
          bool on = false;
          applyLayerOps(*s, in, op.group->ops, layerAt(k), k, on);
          // If several Layer clauses set Editable On, the last one wins.
          if (on) editable = k;
          break;
        }
      }
    }

    // Commit.
    if (newView) map.view = std::move(*newView);
    // The reordered list goes in before the staged copies, whose indices refer to that list.
    if (reordered) map.layers = std::move(*reordered);
    for (auto& [k, l] : staged) map.layers[static_cast<size_t>(k)] = std::move(l);
    // Editable On on one layer clears Editable on every other layer; the loop runs from 0 through
    // layerCount inclusive.
    if (editable >= 0)
      for (int32_t k = 0; k <= map.layerCount(); ++k)
        if (k != editable) map.layers[static_cast<size_t>(k)].editable = false;
    // The window is marked changed only once every clause has succeeded.
    s->noteWindowChanged(map.id);
  });
}

// ---------------------------------------------------------------------------------------------
// Add Map [Window <w>] [Auto] Layer <t>, ... / Remove Map [Window <w>] Layer <l>, ...

StatementPtr parseAddMap(Parser& p, Session* s) {
  SharedExpr window;
  if (p.acceptWord("Window")) window = expression(p);
  // Auto lets autoPosition choose where each layer goes instead of the top.
  const bool automatic = p.acceptWord("Auto");
  p.expectWord("Layer");
  std::vector<TableRef> refs;
  do {
    refs.push_back(parseTableRef(p));
  } while (p.acceptSym(Sym::Comma));
  return statement([s, window, automatic, refs = std::move(refs)](Interpreter& in) {
    MapWindow& map = targetMap(*s, window, in);
    std::vector<Table*> tables;
    for (const TableRef& ref : refs) {
      // Every table is resolved and checked before any insert, so an unmappable table adds nothing
      // at all.
      Table& t = s->tables().resolve(in, ref);
      if (!t.mappable()) errors::notMappable(t.name());
      tables.push_back(&t);
    }
    // In list order, each at the top: inserted from the last, the first named ends on top.
    if (automatic) {
      // Each automatic position is computed against the map as left by the inserts before it.
      for (Table* t : tables) s->windows().insertLayer(map, *t, autoPosition(map, *t));
    } else {
      // With tables A, B, C: C goes in at 1, then B at 1, then A at 1, leaving A, B, C at
      // positions 1, 2, 3.
      for (auto it = tables.rbegin(); it != tables.rend(); ++it)
        s->windows().insertLayer(map, **it, 1);
    }
  });
}

StatementPtr parseRemoveMap(Parser& p, Session* s) {
  // Remove Map takes an optional Window, then Layer and a comma-separated list of layer
  // references.
  SharedExpr window;
  if (p.acceptWord("Window")) window = expression(p);
  p.expectWord("Layer");
  std::vector<LayerRef> refs;
  do {
    refs.push_back(parseLayerRef(p));
  } while (p.acceptSym(Sym::Comma));
  return statement([s, window, refs = std::move(refs)](Interpreter& in) {
    MapWindow& map = targetMap(*s, window, in);
    std::vector<int32_t> numbers;
    for (const LayerRef& ref : refs) {
      // All references are resolved before anything is removed, since a removal would renumber the
      // layers after it.
      const int32_t k = resolveLayer(map, ref, in);
      // Layer 0 cannot be removed.
      if (k == 0) errors::invalidLayer("0", std::to_string(map.id));
      numbers.push_back(k);
    }
    s->windows().removeLayers(map, std::move(numbers));
  });
}

// ---------------------------------------------------------------------------------------------
// Create Map For <t> [CoordSys <cs>] [Bounds (<n>,<n>) (<n>,<n>)]

StatementPtr parseCreateMapFor(Parser& p, Session* s) {
  // The table is parsed here and resolved only when the statement runs.
  TableRef ref = parseTableRef(p);
  std::shared_ptr<const CoordSysClause> cs;
  std::optional<std::pair<std::pair<SharedExpr, SharedExpr>, std::pair<SharedExpr, SharedExpr>>>
      bounds;
  for (;;) {
    // CoordSys and Bounds may come in either order, each at most once; a repeat ends the clause
    // loop.
    if (!cs && p.acceptWord("CoordSys")) {
      cs = std::make_shared<const CoordSysClause>(parseCoordSys(p));
    } else if (!bounds && p.acceptWord("Bounds")) {
      auto lo = parsePoint(p);
      auto hi = parsePoint(p);
      bounds.emplace(std::move(lo), std::move(hi));
    } else {
      break;
    }
  }
  return statement([s, ref = std::move(ref), cs, bounds](Interpreter& in) {
    Table& t = s->tables().resolve(in, ref);
    auto* base = dynamic_cast<BaseTable*>(&t);
    // Only base tables qualify: the cast must succeed and the kind must be Base.
    if (!base || t.kind() != Table::Kind::Base) errors::cannotWrite(t.name());
    t.checkEditable();
    SessionCoordSys system;
    // An explicit CoordSys wins. Otherwise the session's system is used unless the session is of
    // Layout kind, in which case system stays default.
    if (cs)
      system = evaluateCoordSys(*cs, in);
    else if (s->coordSys().kind != SessionCoordSys::Kind::Layout)
      system = s->coordSys();
    // Bounds are held as minimum x, minimum y, maximum x, maximum y.
    std::array<double, 4> b{0, 0, 0, 0};
    const std::string clause = plainCoordSys(system.clause);
    if (bounds) {
      const double x1 = number(*bounds->first.first, in), y1 = number(*bounds->first.second, in);
      const double x2 = number(*bounds->second.first, in), y2 = number(*bounds->second.second, in);
      // Corners may be given either way round. (10, 5) and (2, 8) give {2, 5, 10, 8}.
      b = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    } else if (system.bounds) {
      b = *system.bounds;
    } else if (t.coordBounds() != std::array<double, 4>{0, 0, 0, 0}) {
      b = t.coordBounds();
    } else if (coordFrame(clause).lonLat) {
      b = {-180, -90, 180, 90};
    } else {
      b = {-1e7, -1e7, 1e7, 1e7};
    }
    // The table keeps its path and charset; only the coordinate clause and bounds change.
    base->setFile(t.path(), clause, b, base->charset());
    // A change of the table's structure, written to its files at once as Create Index is; on
    // a table with unsaved edits it waits with them for Commit.
    if (base->edited() || base->path().empty())
      base->markEdited();
    else
      writeInPlace(*base);
    // The table is touched in both branches, whether the change waits for Commit or is written at
    // once.
    base->touch();
  });
}

// ---------------------------------------------------------------------------------------------
// Shade [Window <w>] <l> With <e> {Ranges ...|Values ...}

struct ShadeBin {
  // One bin: low alone for Values, low and high for Ranges, plus its style clauses.
  SharedExpr low, high;
  std::vector<SharedExpr> styles;
};

// Zero or more style clauses in a row. Each stays unevaluated until the statement runs.
std::vector<SharedExpr> parseStyles(Parser& p) {
  std::vector<SharedExpr> styles;
  while (isStyleWord(p)) styles.push_back(SharedExpr(p.parseStyleClause()));
  return styles;
}

StatementPtr parseShade(Parser& p, Session* s) {
  SharedExpr window;
  if (p.acceptWord("Window")) window = expression(p);
  // The layer is parsed now and resolved when the statement runs.
  LayerRef ref = parseLayerRef(p);
  p.expectWord("With");
  // Named variables, not a structured binding: the statement's closure captures them.
  SharedExpr expr;
  std::string exprText;
  // The text is stored as the thematic expression and becomes part of the layer's LayerInfo name.
  std::tie(expr, exprText) = expressionWithText(p);
  Thematic::Kind kind;
  if (p.acceptWord("Ranges"))
    kind = Thematic::Kind::Ranges;
  else if (p.acceptWord("Values"))
    kind = Thematic::Kind::Values;
  else
    p.fail("Ranges or Values");
  for (;;) {
    // How the styles vary between bins: kept as the bins give them.
    if (p.acceptWord("Apply") || p.acceptWord("Use")) {
      if (!p.acceptWord("Color") && !p.acceptWord("Size") && !p.acceptWord("All"))
        p.fail("Color, Size or All");
    } else {
      break;
    }
  }
  parseStyles(p);  // the default style of objects in no bin
  std::vector<ShadeBin> bins;
  // The bin list is optional; a statement boundary right after the styles leaves no bins.
  if (!p.atStatementBoundary()) {
    do {
      ShadeBin bin;
      bin.low = expression(p);
      // A Ranges bin is written low:high; a Values bin gives only low.
      if (kind == Thematic::Kind::Ranges) {
        p.expectSym(Sym::Colon);
        bin.high = expression(p);
      }
      bin.styles = parseStyles(p);
      bins.push_back(std::move(bin));
    } while (p.acceptSym(Sym::Comma));
  }
  return statement([s, window, ref, expr, exprText, kind, bins](Interpreter& in) {
    MapWindow& map = targetMap(*s, window, in);
    // The reference is resolved against the map's current layers.
    const int32_t k = resolveLayer(map, ref, in);
    const Layer& base = map.layers[static_cast<size_t>(k)];
    // Only a Normal layer other than 0 can be shaded; a thematic, image or cosmetic layer cannot.
    if (k == 0 || base.type != Layer::Type::Normal)
      throw platform::Error(errors::kLayer, "Layer " + std::to_string(k) + " cannot be shaded.");
    // The expression's bare names must belong to the base layer's table.
    checkNames(*expr, *base.table, in);
    auto thematic = std::make_shared<Thematic>();
    thematic->kind = kind;
    thematic->expression = exprText;
    thematic->expr = expr;
    for (const ShadeBin& b : bins) {
      Thematic::Bin bin;
      // Bin bounds are evaluated once here and stored as values, not re-evaluated later.
      bin.low = evaluate(*b.low, in);
      if (b.high) bin.high = evaluate(*b.high, in);
      // Each style is sorted by its type into pen, brush or symbol; a later style of the same type
      // overrides an earlier one, and a font is ignored.
      for (const SharedExpr& st : b.styles) {
        const Value v = evaluate(*st, in);
        if (v.is(Type::Pen)) bin.pen = v.pen();
        if (v.is(Type::Brush)) bin.brush = v.brush();
        if (v.is(Type::Symbol)) bin.symbol = v.symbol();
      }
      thematic->bins.push_back(std::move(bin));
    }
    Layer layer;
    layer.type = Layer::Type::Thematic;
    layer.table = base.table;
    // The new layer shows by Value, which is the Display mode applyLayerOps allows only on
    // thematic layers.
    layer.display = kDisplayValue;
    layer.thematic = std::move(thematic);
    // Directly above its base layer.
    map.layers.insert(map.layers.begin() + k, std::move(layer));
    s->noteWindowChanged(map.id);
  });
}

// ---------------------------------------------------------------------------------------------
// MapperInfo and LayerInfo.

MapWindow& mapArgument(Session& s, int32_t n) {
  // Same checks as targetMap, for a window number that is already an int32.
  const int32_t id = s.resolveWindow(n);
  if (id == 0) errors::noWindow(std::to_string(n));
  MapWindow* map = s.windows().findMap(id);
  if (!map) errors::notMapWindow(std::to_string(n));
  return *map;
}

// Converts metres into the session's distance units. An unknown unit name leaves the value in
// metres.
double sessionDistance(const Session& s, double metres) {
  const units::Unit* u = units::distance(s.distanceUnits());
  return metres / (u ? u->factor : 1.0);
}

// Gives " Bounds (x1, y1) (x2, y2)" with a leading space, ready to append to a CoordSys clause.
std::string boundsText(const std::array<double, 4>& b) {
  std::string out = " Bounds (";
  appendNumber(out, b[0]);
  out += ", ";
  appendNumber(out, b[1]);
  out += ") (";
  appendNumber(out, b[2]);
  out += ", ";
  appendNumber(out, b[3]);
  return out + ")";
}

// The second argument selects which fact about the map window is returned.
Value mapperInfo(Session& s, const Args& a) {
  const MapWindow& map = mapArgument(s, a.integer(0));
  const MapView& v = map.view;
  const int32_t code = a.integer(1);
  switch (code) {
    case 1:
      // The zoom, the map's width in metres, in session distance units.
      return Value(sessionDistance(s, v.zoom));
    case 2: {
      const units::Unit* paper = units::paper(s.paperUnits());
      // The window's width in paper units. The result is zoom per paper width: a 10 km zoom over 5
      // paper units gives 2 in km; a zero width gives 0.
      const double width =
          pixelsToPaper(s.windows().rect(map).width(), paper ? paper->factor : 1.0, s.config().dpi);
      return Value(width > 0 ? sessionDistance(s, v.zoom) / width : 0.0);
    }
    case 3:
    case 4: {
      double x = v.centerX, y = v.centerY;
      // The view's centre, converted from the view's system into the session's.
      mapToSession(s.coordSys().clause, v.coordSys, x, y);
      return Value(code == 3 ? x : y);
    }
    case 5:
    case 6:
    case 7:
    case 8: {
      const os::Rect r = s.windows().rect(map);
      // Visible bounds come from the window's pixel size. Each corner is converted on its own, and
      // code minus 5 picks the value: code 7 gives x2.
      const std::array<double, 4> b = viewBounds(v, r.width(), r.height());
      double x1 = b[0], y1 = b[1], x2 = b[2], y2 = b[3];
      mapToSession(s.coordSys().clause, v.coordSys, x1, y1);
      mapToSession(s.coordSys().clause, v.coordSys, x2, y2);
      const double values[] = {x1, y1, x2, y2};
      return Value(values[code - 5]);
    }
    case 9:
      return Value(map.layerCount());
    case 10:
      // The first editable layer from 0 through layerCount, or -1 if none is editable.
      for (int32_t k = 0; k <= map.layerCount(); ++k)
        if (map.layers[static_cast<size_t>(k)].editable) return Value(k);
      return Value(-1);
    case 11:
      // Without explicit XY units, the units of the view's coordinate frame are returned.
      return Value(v.xyUnits.empty() ? coordFrame(v.coordSys).units : v.xyUnits);
    case 12:
      return Value(v.distanceUnits);
    case 13:
      return Value(v.areaUnits);
    case 14:
      return Value(map.scrollBars);
    case 15:
      return Value(v.statusDisplay);
    case 16: {
      int32_t n = 0;
      // Counts thematic layers across the whole list.
      for (const Layer& l : map.layers) n += l.type == Layer::Type::Thematic ? 1 : 0;
      return Value(n);
    }
    case 17:
      return Value("CoordSys " + v.coordSys);
    case 18:
      // A name only for an earth coordinate system; otherwise empty.
      return Value(coordFrame(v.coordSys).earth ? storage::coordSysName(v.coordSys)
                                                : std::string());
    case 19:
      return Value(0);
    case 20:
      // 0 for an earth coordinate system, 1 for any other.
      return Value(coordFrame(v.coordSys).earth ? 0 : 1);
    case 21:
      return Value(0);
    case 22:
      return Value("CoordSys " + v.coordSys + boundsText(v.bounds));
    default:
      // Codes outside 1 to 22 are reported against the second argument.
      a.outOfRange(1);
  }
}

Value layerInfo(Session& s, const Args& a) {
  const MapWindow& map = mapArgument(s, a.integer(0));
  // The layer by its number, or by its name (a text, whatever it holds).
  const int32_t k = a[1].isString() ? layerByName(map.layers, a.integer(0), a[1].string())
                                    : layerNumber(map.layers, a.integer(0), a.integer(1));
  const Layer& l = map.layers[static_cast<size_t>(k)];
  const LabelSettings& label = l.label;
  switch (a.integer(2)) {
    case 1:
      return Value(layerName(l));
    case 2:
      return Value(l.editable);
    case 3:
      return Value(l.selectable);
    case 4:
      return Value(l.zoomLayering);
    case 5:
      return Value(sessionDistance(s, l.zoomMin));
    case 6:
      return Value(sessionDistance(s, l.zoomMax));
    case 7:
      return Value(l.type == Layer::Type::Cosmetic);
    case 8:
      // A path only for Normal and Image layers; other types give an empty string.
      return Value(l.type == Layer::Type::Normal || l.type == Layer::Type::Image ? l.table->path()
                                                                                 : std::string());
    case 9:
      return Value(l.display);
    case 10:
      return Value(l.linePen);
    case 11:
      return Value(l.regionPen);
    case 12:
      return Value(l.brush);
    case 13:
      return Value(l.symbol);
    case 14:
      return Value(l.font);
    case 15:
      // Image, grid and thematic layers have no label expression to report.
      if (l.type == Layer::Type::Image || l.type == Layer::Type::Grid ||
          l.type == Layer::Type::Thematic)
        errors::noLabelExpression();
      return Value(labelExpression(l));
    case 16:
      return Value(label.line);
    case 17:
      return Value(label.currentFont);
    case 18:
      return Value(label.font);
    case 19:
      return Value(label.parallel);
    case 20:
      return Value(label.position);
    case 21:
      return Value(l.arrows);
    case 22:
      return Value(l.nodes);
    case 23:
      return Value(l.centroids);
    case 24:
      // The numeric value of the layer type.
      return Value(static_cast<int32_t>(l.type));
    case 25:
      return Value(label.visibility);
    case 26:
      return Value(sessionDistance(s, label.zoomMin));
    case 27:
      return Value(sessionDistance(s, label.zoomMax));
    case 28:
      return Value(label.autoLabel);
    case 29:
      return Value(label.overlap);
    case 30:
      return Value(label.duplicates);
    case 31:
      return Value(label.offset);
    case 32:
      return Value(label.max);
    case 33:
      return Value(label.partialSegments);
    default:
      // Codes outside 1 to 33 are reported against the third argument.
      a.outOfRange(2);
  }
}

}  // namespace

// An expression set with Label With wins; otherwise the table's first column; a layer with no
// table or no columns gives an empty string.
std::string labelExpression(const Layer& l) {
  if (l.label.expression) return *l.label.expression;
  // A layer not given one labels with its table's first column.
  if (!l.table || l.table->columns().empty()) return {};
  return l.table->columns().front().name;
}

void registerMapStatements(Session& session) {
  // Every registration captures this pointer, so the session has to outlive any use of the
  // registry's entries.
  Session* s = &session;
  Registry& r = session.interpreter().registry();
  r.addStatement("Set Map", [s](Parser& p) { return parseSetMap(p, s); });
  r.addStatement("Add Map", [s](Parser& p) { return parseAddMap(p, s); });
  r.addStatement("Remove Map", [s](Parser& p) { return parseRemoveMap(p, s); });
  r.addStatement("Create Map For", [s](Parser& p) { return parseCreateMapFor(p, s); });
  r.addStatement("Shade", [s](Parser& p) { return parseShade(p, s); });
  // MapperInfo takes exactly two arguments and LayerInfo exactly three.
  r.addFunction("MapperInfo", 2, 2, [s](EvalContext&, const Args& a) { return mapperInfo(*s, a); });
  r.addFunction("LayerInfo", 3, 3, [s](EvalContext&, const Args& a) { return layerInfo(*s, a); });
}

}  // namespace standins::mapinfo
