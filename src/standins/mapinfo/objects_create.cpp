// The object statements: Create Point, Line, Pline, Region, Rect, RoundRect, Ellipse and Text
// (into a variable, a window's objects, or the front window's), and Alter Object ... Geography
// and ... Info, which change an object variable.
#include <array>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/text.h"
#include "standins/mapinfo/errors.h"
#include "standins/mapinfo/interpreter.h"
#include "standins/mapinfo/layouts.h"
#include "standins/mapinfo/objects.h"
#include "standins/mapinfo/parser.h"
#include "standins/mapinfo/session.h"
#include "standins/mapinfo/tables.h"
#include "standins/mapinfo/tables_internal.h"

namespace standins::mapinfo {

namespace {

using tables_detail::wholeNumber;

// Evaluates the expression each time the statement runs and converts the result to Float;
// coordinates, the rounded corner radius, text spacing and text angle all go through it.
double numberOf(Interpreter& interp, const Expr& e) {
  EvalContext ctx{interp};
  return convert(e.eval(ctx), Type::Float).number();
}

// The two coordinate expressions stay unevaluated until the statement runs, so each run reads the
// current values of any variables in them; eval evaluates x before y.
struct PointExpr {
  ExprPtr x, y;
  std::pair<double, double> eval(Interpreter& interp) const {
    return {numberOf(interp, *x), numberOf(interp, *y)};
  }
};

// "(<x>, <y>)"
PointExpr parsePoint(Parser& p) {
  p.expectSym(Sym::LParen);
  PointExpr pt;
  pt.x = p.parseExpression();
  p.expectSym(Sym::Comma);
  pt.y = p.parseExpression();
  p.expectSym(Sym::RParen);
  return pt;
}

// Into {Window <w> | Variable <v>}, or nothing: the front window.
struct Into {
  ExprPtr window;
  std::string variable;
};

// Without an Into clause both members stay empty, which store reads as the front window; after
// Into, only Window or Variable may follow, and anything else fails naming Window as the expected
// word.
Into parseInto(Parser& p) {
  Into into;
  if (!p.acceptWord("Into")) return into;
  if (p.acceptWord("Window"))
    into.window = p.parseExpression();
  else if (p.acceptWord("Variable"))
    into.variable = p.expectName("variable name");
  else
    p.fail("Window");
  return into;
}

// A variable target wins: the object is assigned to it and no table is touched.
void store(Interpreter& interp, ObjectServices& services, const Into& into, ObjectPtr object) {
  if (!into.variable.empty()) {
    interp.variables().assign(into.variable, Value(std::move(object)));
    return;
  }
  // Window 0 stands for the front window; wholeNumber turns the evaluated Window expression into
  // the window's number.
  int32_t window = 0;
  if (into.window) {
    EvalContext ctx{interp};
    window = static_cast<int32_t>(wholeNumber(into.window->eval(ctx)));
  }
  Table& t = services.windowTable(window);
  // The row gets one empty value per column, in column order, so it matches the table's layout;
  // the object goes in beside it.
  std::vector<Value> row;
  row.reserve(t.columns().size());
  for (const Column& c : t.columns()) row.push_back(c.empty());
  t.insertRow(std::move(row), std::move(object));
}

// The style clauses after an object's geometry, each evaluated when the statement runs.
struct Styles {
  // Kept unevaluated so that style expressions are worked out at each run.
  std::vector<ExprPtr> clauses;

  // Each clause is dispatched on the type of its value, not on the word that introduced it; a
  // later clause of the same type overwrites an earlier one (Pen (1,2,0) Pen (2,2,0) keeps the
  // second), and any other type raises a type mismatch.
  ObjectStyles eval(Interpreter& interp) const {
    ObjectStyles out;
    EvalContext ctx{interp};
    for (const ExprPtr& c : clauses) {
      const Value v = c->eval(ctx);
      switch (v.type()) {
        case Type::Pen:
          out.pen = v.pen();
          break;
        case Type::Brush:
          out.brush = v.brush();
          break;
        case Type::Symbol:
          out.symbol = v.symbol();
          break;
        case Type::Font:
          out.font = v.font();
          break;
        default:
          errors::typeMismatch();
      }
    }
    return out;
  }
};

// The word alone is not enough: it must be followed by "(", so Line only counts here as a pen
// clause and a name such as Pen not followed by a parenthesis is left for other parsers.
bool atStyleClause(const Parser& p) {
  for (std::string_view w : {"Pen", "Line", "Brush", "Symbol", "Font"})
    if (p.peekWord(w) && p.peekSym(Sym::LParen, 1)) return true;
  return false;
}

// Clauses in any order: the style clauses and the statement's own (other returns true when it
// read one).
template <class Other>
Styles parseClauses(Parser& p, Other other) {
  // Style clauses are tried first; when neither a style clause nor the statement's own clause is
  // read, the loop ends and leaves the remaining tokens unread, so a clause that other refuses to
  // read twice ends the list at its second use.
  Styles s;
  for (;;) {
    if (atStyleClause(p))
      s.clauses.push_back(p.parseStyleClause());
    else if (!other(p))
      break;
  }
  return s;
}

Styles parseStyleClauses(Parser& p) {
  // For statements with no clauses of their own: only style clauses are read.
  return parseClauses(p, [](Parser&) { return false; });
}

// Points as long as "(" follows.
std::vector<PointExpr> parsePoints(Parser& p) {
  // Reads no points at all when "(" does not follow, so an empty list is possible and is left to
  // the count checks.
  std::vector<PointExpr> pts;
  while (p.peekSym(Sym::LParen)) pts.push_back(parsePoint(p));
  return pts;
}

// A point count written as a number must match the points that follow it.
void checkCount(Parser& p, const Expr& count, size_t points) {
  // Only a literal number can be checked while parsing; any other count expression waits for
  // checkCountAtRun.
  if (count.kind() != ExprKind::Literal) return;
  const Value& v = p.literalValue(static_cast<const LiteralExpr&>(count));
  if (!v.isNumber()) return;
  // A count above the points read fails as though another "(" was expected, e.g. "Create Pline 3
  // (0,0) (1,1)" reads two points, 3 > 2; a count below fails as though the statement should have
  // ended there.
  if (v.number() > static_cast<double>(points)) p.fail("(");
  if (v.number() < static_cast<double>(points)) p.fail(errors::kEndOfStatement);
}

// Covers counts written as expressions, which can only be checked once evaluated; a mismatch
// raises argument 1 out of range for Create, and a literal count that passed checkCount passes
// here too.
void checkCountAtRun(Interpreter& interp, const Expr& count, size_t points) {
  EvalContext ctx{interp};
  if (wholeNumber(count.eval(ctx)) != static_cast<int64_t>(points))
    errors::argumentOutOfRange("Create", 1);
}

// Returns x1, y1, x2, y2 in that order, with a evaluated before b; makeLine and makeBoxObject take
// the corners in this order.
std::array<double, 4> corners(Interpreter& interp, const PointExpr& a, const PointExpr& b) {
  const auto [x1, y1] = a.eval(interp);
  const auto [x2, y2] = b.eval(interp);
  return {x1, y1, x2, y2};
}

// ---------------------------------------------------------------------------------------------

// Create Point [Into ...] (<x>, <y>) [Symbol <st>]
StatementPtr parseCreatePoint(Parser& p, ObjectServices& services) {
  // Into has to come before the point; the statement keeps services by reference, so the
  // ObjectServices handed to registerObjectStatements must outlive every statement built here.
  Into into = parseInto(p);
  PointExpr at = parsePoint(p);
  Styles styles = parseStyleClauses(p);
  return statement([&services, into = std::move(into), at = std::move(at),
                    styles = std::move(styles)](Interpreter& interp) {
    const auto [x, y] = at.eval(interp);
    const ObjectStyles s = styles.eval(interp);
    // The default symbol is read from services when the statement runs, not when it is parsed.
    store(interp, services, into, makePoint(x, y, s.symbol.value_or(services.styles().symbol)));
  });
}

// Create Line [Into ...] (<x1>, <y1>) (<x2>, <y2>) [Pen <st>]
StatementPtr parseCreateLine(Parser& p, ObjectServices& services) {
  Into into = parseInto(p);
  PointExpr a = parsePoint(p);
  PointExpr b = parsePoint(p);
  Styles styles = parseStyleClauses(p);
  return statement([&services, into = std::move(into), a = std::move(a), b = std::move(b),
                    styles = std::move(styles)](Interpreter& interp) {
    const auto c = corners(interp, a, b);
    const ObjectStyles s = styles.eval(interp);
    store(interp, services, into,
          makeLine(c[0], c[1], c[2], c[3], s.pen.value_or(services.styles().pen)));
  });
}

// Create Pline [Into ...] <n> (<x>, <y>) ... [Pen <st>] [Smooth]
StatementPtr parseCreatePline(Parser& p, ObjectServices& services) {
  Into into = parseInto(p);
  // The point count comes first and is checked against the points that follow it once while
  // parsing (if literal) and again at each run.
  ExprPtr count = p.parseExpression();
  std::vector<PointExpr> points = parsePoints(p);
  checkCount(p, *count, points.size());
  bool smooth = false;
  Styles styles = parseClauses(p, [&](Parser& q) {
    // Smooth is accepted once; a second Smooth is refused and so ends the clause list.
    if (smooth || !q.acceptWord("Smooth")) return false;
    smooth = true;
    return true;
  });
  return statement([&services, into = std::move(into), count = std::move(count),
                    points = std::move(points), styles = std::move(styles),
                    smooth](Interpreter& interp) {
    // The count is checked before any point is evaluated.
    checkCountAtRun(interp, *count, points.size());
    auto line = std::make_unique<OGRLineString>();
    for (const PointExpr& pt : points) {
      const auto [x, y] = pt.eval(interp);
      line->addPoint(x, y);
    }
    const ObjectStyles s = styles.eval(interp);
    ObjectExtras e;
    e.smooth = smooth;
    // The style text holds only the pen; Smooth travels in the extras.
    store(interp, services, into,
          std::make_shared<ShapeObject>(ObjectKind::Polyline, OGRGeometryUniquePtr(line.release()),
                                        styleText(s.pen.value_or(services.styles().pen)),
                                        std::move(e)));
  });
}

// Create Region [Into ...] <polygons> {<points> (<x>, <y>) ...} ... [Pen <st>] [Brush <st>]
//   [Center (<x>, <y>)]
StatementPtr parseCreateRegion(Parser& p, ObjectServices& services) {
  // One ring as written: its point count expression and its points.
  struct Polygon {
    ExprPtr count;
    std::vector<PointExpr> points;
  };
  Into into = parseInto(p);
  ExprPtr polygonCount = p.parseExpression();
  std::vector<Polygon> polygons;
  // Polygons are read until the end of input, a style clause, "Center (" or a statement boundary;
  // each starts with its own point count expression.
  while (!p.atEnd() && !atStyleClause(p) && !(p.peekWord("Center") && p.peekSym(Sym::LParen, 1)) &&
         !p.atStatementBoundary()) {
    Polygon poly;
    poly.count = p.parseExpression();
    poly.points = parsePoints(p);
    checkCount(p, *poly.count, poly.points.size());
    polygons.push_back(std::move(poly));
  }
  // The region's polygon count must match the polygons read, like a point count.
  checkCount(p, *polygonCount, polygons.size());
  std::optional<PointExpr> center;
  Styles styles = parseClauses(p, [&](Parser& q) {
    // Center may appear once, anywhere among the style clauses.
    if (center || !q.acceptWord("Center")) return false;
    center = parsePoint(q);
    return true;
  });
  return statement([&services, into = std::move(into), polygonCount = std::move(polygonCount),
                    polygons = std::move(polygons), center = std::move(center),
                    styles = std::move(styles)](Interpreter& interp) {
    checkCountAtRun(interp, *polygonCount, polygons.size());
    // Each polygon is an outer ring unless it lies inside an earlier one (a hole), as MapInfo
    // reads the polygons of a region.
    std::vector<std::unique_ptr<OGRPolygon>> parts;
    // A polygon is placed by testing it against every earlier part; when several hold it, the last
    // of them in parts order gets the ring, since the loop does not stop at the first.
    for (const Polygon& poly : polygons) {
      checkCountAtRun(interp, *poly.count, poly.points.size());
      auto ring = std::make_unique<OGRLinearRing>();
      for (const PointExpr& pt : poly.points) {
        const auto [x, y] = pt.eval(interp);
        ring->addPoint(x, y);
      }
      // Closing the ring appends the first point when the last differs, so a polygon may be
      // written without repeating its first point.
      ring->closeRings();
      OGRPolygon candidate;
      // addRing copies the ring, so the candidate is only a test shape and the original ring can
      // still be handed over below.
      candidate.addRing(ring.get());
      OGRPolygon* holder = nullptr;
      for (auto& part : parts)
        if (part->getExteriorRing() && candidate.Within(part.get())) holder = part.get();
      if (holder) {
        // addRingDirectly takes ownership, hence the release.
        holder->addRingDirectly(ring.release());
      } else {
        auto part = std::make_unique<OGRPolygon>();
        part->addRingDirectly(ring.release());
        parts.push_back(std::move(part));
      }
    }
    OGRGeometryUniquePtr g;
    // A single part becomes a plain polygon; any other count, zero included, becomes a
    // multipolygon, which is empty when no polygons were written.
    if (parts.size() == 1) {
      g.reset(parts.front().release());
    } else {
      auto multi = std::make_unique<OGRMultiPolygon>();
      for (auto& part : parts) multi->addGeometryDirectly(part.release());
      g.reset(multi.release());
    }
    const ObjectStyles s = styles.eval(interp);
    ObjectExtras e;
    // The Center point, when given, is kept as the region's centroid in its extras; otherwise none
    // is set here.
    if (center) e.centroid = center->eval(interp);
    const SessionStyles& current = services.styles();
    // The style text is the pen's clause, a space, then the brush's, each falling back to the
    // session's current style at run time.
    store(interp, services, into,
          std::make_shared<ShapeObject>(ObjectKind::Region, std::move(g),
                                        styleText(s.pen.value_or(current.pen)) + " " +
                                            styleText(s.brush.value_or(current.brush)),
                                        std::move(e)));
  });
}

// Create {Rect|RoundRect|Ellipse} [Into ...] (<x1>, <y1>) (<x2>, <y2>) [<radius>] [Pen <st>]
//   [Brush <st>]
StatementPtr parseCreateBox(Parser& p, ObjectServices& services, ObjectKind kind) {
  Into into = parseInto(p);
  PointExpr a = parsePoint(p);
  PointExpr b = parsePoint(p);
  ExprPtr radius;
  // Only RoundRect takes a radius, and only when the next tokens are neither a style clause nor
  // the end of the statement; without it, e.radius stays unset.
  if (kind == ObjectKind::RoundedRectangle && !atStyleClause(p) && !p.atStatementBoundary())
    radius = p.parseExpression();
  Styles styles = parseStyleClauses(p);
  return statement([&services, kind, into = std::move(into), a = std::move(a), b = std::move(b),
                    radius = std::move(radius), styles = std::move(styles)](Interpreter& interp) {
    const ObjectStyles s = styles.eval(interp);
    ObjectExtras e;
    if (radius) e.radius = numberOf(interp, *radius);
    const SessionStyles& current = services.styles();
    store(interp, services, into,
          makeBoxObject(kind, corners(interp, a, b), s.pen.value_or(current.pen),
                        s.brush.value_or(current.brush), std::move(e)));
  });
}

// Create Text [Into ...] <s> (<x1>, <y1>) (<x2>, <y2>) [Font <st>]
//   [Label Line {Simple|Arrow} (<x>, <y>) Pen <st>] [Spacing <n>] [Justify {Left|Center|Right}]
//   [Angle <n>]
StatementPtr parseCreateText(Parser& p, ObjectServices& services) {
  Into into = parseInto(p);
  ExprPtr text = p.parseExpression();
  PointExpr a = parsePoint(p);
  PointExpr b = parsePoint(p);
  // labelLine: 0 none, 1 Simple, 2 Arrow; justify: 0 Left, 1 Center, 2 Right, and it defaults to
  // Left at run time.
  int32_t labelLine = 0;
  std::optional<PointExpr> lineEnd;
  ExprPtr spacing, angle;
  std::optional<int32_t> justify;
  Styles styles = parseClauses(p, [&](Parser& q) {
    // Each of these clauses is accepted once; its second use is refused and ends the clause list.
    if (!lineEnd && q.acceptWord("Label")) {
      q.expectWord("Line");
      if (q.acceptWord("Simple"))
        labelLine = 1;
      else if (q.acceptWord("Arrow"))
        labelLine = 2;
      else
        q.fail("Simple");
      lineEnd = parsePoint(q);
      return true;
    }
    if (!spacing && q.acceptWord("Spacing")) {
      spacing = q.parseExpression();
      return true;
    }
    if (!angle && q.acceptWord("Angle")) {
      angle = q.parseExpression();
      return true;
    }
    if (!justify && q.acceptWord("Justify")) {
      if (q.acceptWord("Left"))
        justify = 0;
      else if (q.acceptWord("Center"))
        justify = 1;
      else if (q.acceptWord("Right"))
        justify = 2;
      else
        q.fail("Left");
      return true;
    }
    return false;
  });
  return statement([&services, into = std::move(into), text = std::move(text), a = std::move(a),
                    b = std::move(b), labelLine, lineEnd = std::move(lineEnd),
                    spacing = std::move(spacing), angle = std::move(angle), justify,
                    styles = std::move(styles)](Interpreter& interp) {
    EvalContext ctx{interp};
    const Value t = text->eval(ctx);
    // The text must already be a string; it is not converted.
    if (!t.isString()) errors::typeMismatch();
    const ObjectStyles s = styles.eval(interp);
    ObjectExtras e;
    e.labelLine = labelLine;
    if (lineEnd) std::tie(e.lineX, e.lineY) = lineEnd->eval(interp);
    if (spacing) e.spacing = numberOf(interp, *spacing);
    if (angle) e.angle = numberOf(interp, *angle);
    e.justify = justify.value_or(0);
    // makeText takes only the font; a Pen clause is applied afterwards.
    ObjectPtr object =
        makeText(t.string(), corners(interp, a, b), s.font.value_or(services.styles().font), e);
    // A Pen clause counts only when there is a label line: the made object's style is parsed, its
    // pen replaced, and a restyled copy takes its place.
    if (labelLine != 0 && s.pen) {
      const auto& g = static_cast<const GeometryObject&>(*object);
      ObjectStyles own = parseStyles(g.style());
      own.pen = s.pen;
      object = withStyle(g, styleClauses(own));
    }
    store(interp, services, into, std::move(object));
  });
}

// ---------------------------------------------------------------------------------------------
// Alter Object <v> {Geography|Info} <code>, <e>

[[noreturn]] void badCode() {
  // Argument 1 is the code that Alter Object was given.
  errors::argumentOutOfRange("Alter Object", 1);
}

ObjectPtr alterGeography(const GeometryObject& o, int64_t code, const Value& v) {
  // The copy keeps every extra of the object, and only the one that the code names changes.
  ObjectExtras e = extrasOf(o);
  // The value is converted only inside a branch that accepts the code, so a bad code is reported
  // before any conversion of the value.
  const auto number = [&] { return convert(v, Type::Float).number(); };
  switch (o.kind()) {
    case ObjectKind::Point: {
      const OGRPoint* pt = o.geometry().toPoint();
      double x = pt->getX(), y = pt->getY();
      if (code == 1)
        x = number();
      else if (code == 2)
        y = number();
      else
        badCode();
      return std::make_shared<ShapeObject>(o.kind(), OGRGeometryUniquePtr(new OGRPoint(x, y)),
                                           o.style(), std::move(e), o.driverStyle());
    }
    case ObjectKind::Line: {
      if (code < 1 || code > 4) badCode();
      const OGRLineString* l = o.geometry().toLineString();
      // Takes the first and last points, then replaces one coordinate; e.g. code 3 sets c[2], the
      // end's x, and a new two-point line is built.
      std::array<double, 4> c{l->getX(0), l->getY(0), l->getX(l->getNumPoints() - 1),
                              l->getY(l->getNumPoints() - 1)};
      c[static_cast<size_t>(code - 1)] = number();
      auto line = std::make_unique<OGRLineString>();
      line->addPoint(c[0], c[1]);
      line->addPoint(c[2], c[3]);
      return std::make_shared<ShapeObject>(o.kind(), OGRGeometryUniquePtr(line.release()),
                                           o.style(), std::move(e), o.driverStyle());
    }
    case ObjectKind::Region: {
      if (code != 5) badCode();
      const GeometryObject& point = objectOf(v, "Alter Object");
      if (point.kind() != ObjectKind::Point) errors::typeMismatch();
      // The value must be a Point object; its centroid becomes the region's centroid, and the
      // geometry is kept.
      e.centroid = centroidOf(point);
      return withExtras(o, std::move(e));
    }
    case ObjectKind::Rectangle:
    case ObjectKind::RoundedRectangle:
    case ObjectKind::Ellipse:
    case ObjectKind::Arc:
    case ObjectKind::Text:
    case ObjectKind::Frame:
      if (code >= 1 && code <= 4) {
        // Starts from the current box so that only the coordinate named by the code changes.
        e.corners = e.box();
        e.corners[static_cast<size_t>(code - 1)] = number();
      } else if (code == 5 && o.kind() == ObjectKind::RoundedRectangle) {
        e.radius = number();
      } else if ((code == 5 || code == 6) && o.kind() == ObjectKind::Arc) {
        (code == 5 ? e.beginAngle : e.endAngle) = number();
      } else if ((code == 5 || code == 6) && o.kind() == ObjectKind::Text) {
        (code == 5 ? e.lineX : e.lineY) = number();
      } else if (code == 7 && o.kind() == ObjectKind::Text) {
        e.angle = number();
      } else {
        badCode();
      }
      return withExtras(o, std::move(e));
    default:
      badCode();
  }
}

// The kinds whose style takes a Pen, and so whose code 2 in Alter Object Info sets a pen.
bool hasPen(ObjectKind k) {
  switch (k) {
    case ObjectKind::Line:
    case ObjectKind::Polyline:
    case ObjectKind::Arc:
    case ObjectKind::Region:
    case ObjectKind::Rectangle:
    case ObjectKind::RoundedRectangle:
    case ObjectKind::Ellipse:
    case ObjectKind::Frame:
      return true;
    default:
      return false;
  }
}

// The kinds whose code 3 in Alter Object Info sets a brush.
bool hasBrush(ObjectKind k) {
  switch (k) {
    case ObjectKind::Region:
    case ObjectKind::Rectangle:
    case ObjectKind::RoundedRectangle:
    case ObjectKind::Ellipse:
    case ObjectKind::Frame:
      return true;
    default:
      return false;
  }
}

// Codes: 2 sets the pen, a Point's or Multipoint's symbol, or a Text's font; 3 sets the brush or a
// Text's string; 4, 6 and 7 set a frame's window, title and fill. Style values must already be of
// the exact type.
ObjectPtr alterInfo(const GeometryObject& o, int64_t code, const Value& v,
                    const ObjectServices& services) {
  const ObjectKind k = o.kind();
  ObjectStyles s = parseStyles(o.style());
  switch (code) {
    case 2:
      if (hasPen(k)) {
        if (!v.is(Type::Pen)) errors::typeMismatch();
        s.pen = v.pen();
      } else if (k == ObjectKind::Point || k == ObjectKind::Multipoint) {
        if (!v.is(Type::Symbol)) errors::typeMismatch();
        s.symbol = v.symbol();
      } else if (k == ObjectKind::Text) {
        if (!v.is(Type::Font)) errors::typeMismatch();
        s.font = v.font();
      } else {
        badCode();
      }
      return withStyle(o, styleClauses(s));
    case 3:
      if (hasBrush(k)) {
        if (!v.is(Type::Brush)) errors::typeMismatch();
        s.brush = v.brush();
        return withStyle(o, styleClauses(s));
      }
      if (k == ObjectKind::Text) {
        ObjectExtras e = extrasOf(o);
        e.text = convert(v, Type::String).string();
        return withExtras(o, std::move(e));
      }
      // badCode never returns, so case 3 does not fall into case 4.
      badCode();
    case 4:
    case 6:
    case 7: {
      // Only a FrameObject takes codes 4, 6 and 7; any other kind reports a bad code.
      const auto* frame = dynamic_cast<const FrameObject*>(&o);
      if (!frame) badCode();
      if (code == 4) return frame->withWindow(services.framedWindow(wholeNumber(v)));
      if (code == 6) return frame->withTitle(convert(v, Type::String).string());
      return frame->withFill(convert(v, Type::Logical).logical());
    }
    default:
      badCode();
  }
}

// Syntax: the variable name, Geography or Info, the code, a comma, then the value.
StatementPtr parseAlterObject(Parser& p, const ObjectServices& services) {
  std::string name = p.expectName("variable name");
  bool geography;
  if (p.acceptWord("Geography"))
    geography = true;
  else if (p.acceptWord("Info"))
    geography = false;
  else
    p.fail("Geography");
  ExprPtr code = p.parseExpression();
  p.expectSym(Sym::Comma);
  ExprPtr value = p.parseExpression();
  return statement([name = std::move(name), geography, code = std::move(code),
                    value = std::move(value), services = &services](Interpreter& interp) {
    // The variable is looked up by name at each run, and it must have been declared as an Object.
    Variable* var = interp.variables().find(name);
    if (!var) errors::unknownName(name);
    if (var->type != Type::Object) errors::typeMismatch();
    EvalContext ctx{interp};
    const int64_t c = wholeNumber(code->eval(ctx));
    // The code and value are evaluated before the variable's object is read.
    const Value v = value->eval(ctx);
    const GeometryObject& o = objectOf(var->value, "Alter Object");
    ObjectPtr changed = geography ? alterGeography(o, c, v) : alterInfo(o, c, v, *services);
    // The changed copy replaces the variable's value; the object it held is not modified.
    Variables::assign(*var, Value(std::move(changed)));
  });
}

}  // namespace

// Each statement's parser keeps a pointer to services, so services must outlive the interpreter's
// registry.
void registerObjectStatements(Interpreter& interp, ObjectServices& services) {
  Registry& r = interp.registry();
  ObjectServices* s = &services;
  r.addStatement("Create Point", [s](Parser& p) { return parseCreatePoint(p, *s); });
  r.addStatement("Create Line", [s](Parser& p) { return parseCreateLine(p, *s); });
  r.addStatement("Create Pline", [s](Parser& p) { return parseCreatePline(p, *s); });
  r.addStatement("Create Region", [s](Parser& p) { return parseCreateRegion(p, *s); });
  r.addStatement("Create Rect",
                 [s](Parser& p) { return parseCreateBox(p, *s, ObjectKind::Rectangle); });
  r.addStatement("Create RoundRect",
                 [s](Parser& p) { return parseCreateBox(p, *s, ObjectKind::RoundedRectangle); });
  r.addStatement("Create Ellipse",
                 [s](Parser& p) { return parseCreateBox(p, *s, ObjectKind::Ellipse); });
  r.addStatement("Create Text", [s](Parser& p) { return parseCreateText(p, *s); });
  r.addStatement("Alter Object", [s](Parser& p) { return parseAlterObject(p, *s); });
}

}  // namespace standins::mapinfo
