// The document-window statements and functions: Map From, Browse, Layout, Set Window <w>,
// Create Frame, WindowInfo, and the window menu commands (clone window 811, the map tools, the
// style of the selected objects 207, find the selection 306).
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/automation/error.h"
#include "platform/text.h"
#include "standins/mapinfo/errors.h"
#include "standins/mapinfo/maps.h"
#include "standins/mapinfo/tables.h"
#include "standins/mapinfo/windows.h"
#include "standins/mapinfo/windows_internal.h"

namespace standins::mapinfo {

namespace {

namespace os = platform::os;
using namespace windows_detail;

// Wraps appendNumber so a number can be concatenated straight into a statement's text;
// cloneStatement uses it for the map's center and zoom.
std::string numberText(double x) {
  std::string out;
  appendNumber(out, x);
  return out;
}

// Quotes a string by doubling each embedded double quote, so a"b comes out as "a""b", which reads
// back as the same string.
std::string quotedText(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

// ---------------------------------------------------------------------------------------------
// Map From <t>, ... | Browse {*|<c>, ...} From <t> | Layout, with their window clauses.

StatementPtr parseMapFrom(Parser& p, Session* s) {
  // One or more table references separated by commas; they are only resolved when the statement
  // runs, so a table opened between parsing and running is found.
  std::vector<TableRef> refs;
  do {
    refs.push_back(parseTableRef(p));
  } while (p.acceptSym(Sym::Comma));
  auto clauses = std::make_shared<WindowClauses>();
  // Each call to parse consumes one window clause and returns false when the next word is none of
  // them, so the empty loop body reads every clause.
  while (clauses->parse(p)) {
  }
  // At run time every reference is resolved first, in the order written, then the placement is
  // evaluated; an unknown table therefore fails before any window opens.
  return statement([s, refs = std::move(refs), clauses](Interpreter& in) {
    std::vector<Table*> tables;
    for (const TableRef& ref : refs) tables.push_back(&s->tables().resolve(in, ref));
    const Placement placement = clauses->evaluate(in, *s);
    s->windows().openMap(tables, placement);
  });
}

// "*" leaves the column list empty, which stands for all columns; cloneStatement writes an empty
// list back as "*".
StatementPtr parseBrowse(Parser& p, Session* s) {
  std::vector<std::string> columns;
  if (!p.acceptSym(Sym::Star)) {
    do {
      columns.push_back(p.expectName("column name"));
    } while (p.acceptSym(Sym::Comma));
  }
  p.expectWord("From");
  TableRef ref = parseTableRef(p);
  auto clauses = std::make_shared<WindowClauses>();
  while (clauses->parse(p)) {
  }
  return statement([s, columns, ref = std::move(ref), clauses](Interpreter& in) {
    Table& t = s->tables().resolve(in, ref);
    // Every named column is checked against the resolved table before the browser opens, so a
    // misspelt column raises an unknown-name error and no window appears.
    for (const std::string& c : columns)
      if (t.columnIndex(c) < 0) errors::unknownName(c);
    s->windows().openBrowser(t, columns, clauses->evaluate(in, *s));
  });
}

// Layout takes no arguments of its own, only the window clauses that Map From and Browse share.
StatementPtr parseLayout(Parser& p, Session* s) {
  auto clauses = std::make_shared<WindowClauses>();
  while (clauses->parse(p)) {
  }
  return statement(
      [s, clauses](Interpreter& in) { s->windows().openLayout(clauses->evaluate(in, *s)); });
}

// ---------------------------------------------------------------------------------------------
// Set Window <w> <clause> ...

struct SetWindowClause {
  enum class Kind {
    Front,
    Min,
    Max,
    Restore,
    Position,
    Width,
    Height,
    Title,
    SysMenuClose,
    ScrollBars,
    Autoscroll
  };
  // For Position a and b are the x and y; for Width, Height and Title only a is used; units is the
  // optional Units expression, null when absent; on holds the On/Off of the last three kinds.
  Kind kind;
  SharedExpr a, b, units;
  bool on = false;
};

StatementPtr parseSetWindow(Parser& p, Session* s) {
  using K = SetWindowClause::Kind;
  SharedExpr window = expression(p);
  std::vector<SetWindowClause> clauses;
  bool printer = false;
  for (;;) {
    // Each pass starts from a blank clause whose kind the matched word overwrites; a clause is
    // stored only once its arguments parsed.
    SetWindowClause c{K::Front, nullptr, nullptr, nullptr, false};
    if (p.acceptWord("Front")) {
      c.kind = K::Front;
    } else if (p.acceptWord("Min")) {
      c.kind = K::Min;
    } else if (p.acceptWord("Max")) {
      c.kind = K::Max;
    } else if (p.acceptWord("Restore")) {
      c.kind = K::Restore;
    } else if (p.acceptWord("Position")) {
      c.kind = K::Position;
      std::tie(c.a, c.b) = parsePoint(p);
      if (p.acceptWord("Units")) c.units = expression(p);
    } else if (p.acceptWord("Width")) {
      c.kind = K::Width;
      c.a = expression(p);
      if (p.acceptWord("Units")) c.units = expression(p);
    } else if (p.acceptWord("Height")) {
      c.kind = K::Height;
      c.a = expression(p);
      if (p.acceptWord("Units")) c.units = expression(p);
    } else if (p.acceptWord("Title")) {
      c.kind = K::Title;
      c.a = expression(p);
    } else if (p.acceptWord("SysMenuClose")) {
      c.kind = K::SysMenuClose;
      c.on = parseOnOff(p);
    } else if (p.acceptWord("ScrollBars")) {
      c.kind = K::ScrollBars;
      c.on = parseOnOff(p);
    } else if (p.acceptWord("Autoscroll")) {
      c.kind = K::Autoscroll;
      c.on = parseOnOff(p);
    } else if (p.acceptWord("Printer")) {
      // Printer settings: accepted and ignored to the end of the statement.
      while (!p.atStatementBoundary()) p.advance();
      // Recorded so a statement holding only Printer settings passes the empty check below
      // although it adds no clause.
      printer = true;
      continue;
    } else {
      // The first word that is no clause ends the list; the statement boundary is left for the
      // parser.
      break;
    }
    clauses.push_back(std::move(c));
  }
  if (clauses.empty() && !printer)
    p.fail("Front, Min, Max, Restore, Position, Width, Height or Title");
  return statement([s, window, clauses = std::move(clauses)](Interpreter& in) {
    // A number outside the int32_t range becomes id 0 and so reports the same no-window error as
    // an unknown number.
    const int64_t n = windowNumber(*window, in);
    const int32_t id =
        n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max()
            ? s->resolveWindow(static_cast<int32_t>(n))
            : 0;
    if (id == 0) errors::noWindow(std::to_string(n));
    const int32_t dpi = s->config().dpi;
    Windows& windows = s->windows();

    // A document window is tried first, then a utility window; an id that is neither, such as the
    // main window, falls through to the error below.
    if (DocumentWindow* w = windows.find(id)) {
      // Everything is evaluated before anything changes.
      os::Rect normal = windows.normalRect(*w);
      // Clauses apply in written order on these copies, so later ones win: "Min Max" ends
      // maximised, and "Width 3 Position (1,1)" keeps the new width because Position reuses
      // normal.width().
      os::WindowState state = windows.state(*w);
      bool front = false;
      std::optional<std::string> title;
      std::optional<bool> sysMenuClose, scrollBars, autoscroll;
      for (const SetWindowClause& c : clauses) {
        switch (c.kind) {
          case K::Front:
            front = true;
            break;
          case K::Min:
            state = os::WindowState::Minimised;
            break;
          case K::Max:
            state = os::WindowState::Maximised;
            break;
          case K::Restore:
            state = os::WindowState::Normal;
            break;
          case K::Position: {
            const double f = inchesPerUnit(in, *s, c.units);
            const int32_t x = paperToPixels(number(*c.a, in), f, dpi);
            const int32_t y = paperToPixels(number(*c.b, in), f, dpi);
            // Position moves the top-left corner and keeps the current width and height in pixels.
            normal = {x, y, x + normal.width(), y + normal.height()};
            break;
          }
          case K::Width:
            // A negative width clamps to zero, so right never lies left of left; Height below does
            // the same for bottom.
            normal.right =
                normal.left +
                std::max(0, paperToPixels(number(*c.a, in), inchesPerUnit(in, *s, c.units), dpi));
            break;
          case K::Height:
            normal.bottom =
                normal.top +
                std::max(0, paperToPixels(number(*c.a, in), inchesPerUnit(in, *s, c.units), dpi));
            break;
          case K::Title:
            title = text(*c.a, in);
            break;
          case K::SysMenuClose:
            sysMenuClose = c.on;
            break;
          case K::ScrollBars:
            scrollBars = c.on;
            break;
          case K::Autoscroll:
            autoscroll = c.on;
            break;
        }
      }
      // Geometry and state go to the window in one call with the final values; bringing to front
      // comes last so it follows any change of state.
      windows.setGeometry(*w, normal, state);
      if (title) windows.setTitle(*w, *title);
      if (sysMenuClose) w->sysMenuClose = *sysMenuClose;
      if (scrollBars) w->scrollBars = *scrollBars;
      if (autoscroll) w->autoscroll = *autoscroll;
      if (front) windows.bringToFront(id);
      return;
    }
    if (UtilityWindow* u = s->utility(id)) {
      // Changes build on a copy stored in one step, so a failing expression leaves the utility
      // window untouched; only Front, Position, Width and Height have an effect here, Front by
      // opening it, and widths are not clamped.
      UtilityWindow next = *u;
      for (const SetWindowClause& c : clauses) {
        switch (c.kind) {
          case K::Front:
            next.open = true;
            break;
          case K::Position: {
            const double f = inchesPerUnit(in, *s, c.units);
            next.x = paperToPixels(number(*c.a, in), f, dpi);
            next.y = paperToPixels(number(*c.b, in), f, dpi);
            break;
          }
          case K::Width:
            next.width = paperToPixels(number(*c.a, in), inchesPerUnit(in, *s, c.units), dpi);
            break;
          case K::Height:
            next.height = paperToPixels(number(*c.a, in), inchesPerUnit(in, *s, c.units), dpi);
            break;
          default:
            break;
        }
      }
      *u = std::move(next);
      return;
    }
    throw platform::Error(errors::kWindow,
                          "Window " + std::to_string(n) + " cannot be changed by Set Window.");
  });
}

// ---------------------------------------------------------------------------------------------
// Create Frame [Into {Window <w>|Variable <v>}] (x1,y1) (x2,y2) [Pen <st>] [Brush <st>]
// [Title <s>] [From Window <w>] [FillFrame <b>]

struct FrameClauses {
  // intoWindow and intoVariable are alternatives; an empty intoVariable means the frame goes into
  // a Layout window.
  SharedExpr intoWindow;
  std::string intoVariable;
  std::pair<SharedExpr, SharedExpr> corner1, corner2;
  SharedExpr pen, brush, title, from;
  std::optional<bool> fill;
};

StatementPtr parseCreateFrame(Parser& p, Session* s) {
  auto c = std::make_shared<FrameClauses>();
  if (p.acceptWord("Into")) {
    if (p.acceptWord("Window"))
      c->intoWindow = expression(p);
    else if (p.acceptWord("Variable"))
      c->intoVariable = p.expectName("variable name");
    else
      p.fail("Window or Variable");
  }
  // Both corners are required, right after the optional Into clause.
  c->corner1 = parsePoint(p);
  c->corner2 = parsePoint(p);
  for (;;) {
    // Pen and Line both set the pen; peekWord leaves the keyword for parseStyleClause to read.
    if (p.peekWord("Pen") || p.peekWord("Line")) {
      c->pen = SharedExpr(p.parseStyleClause());
    } else if (p.peekWord("Brush")) {
      c->brush = SharedExpr(p.parseStyleClause());
    } else if (p.acceptWord("Title")) {
      c->title = expression(p);
    } else if (p.acceptWord("From")) {
      p.expectWord("Window");
      c->from = expression(p);
    } else if (p.acceptWord("FillFrame")) {
      c->fill = parseOnOff(p);
    } else {
      break;
    }
  }
  return statement([s, c](Interpreter& in) {
    Windows& windows = s->windows();
    LayoutWindow* layout = nullptr;
    // Without Into Variable the target is the Into Window number or, failing that, the front
    // window, and it must be a Layout window.
    if (c->intoVariable.empty()) {
      const int64_t n = c->intoWindow ? windowNumber(*c->intoWindow, in) : windows.frontId();
      DocumentWindow& w = windows.resolve(n);
      if (w.type != kLayoutWindow)
        throw platform::Error(errors::kWindow,
                              "Window " + std::to_string(n) + " is not a Layout window.");
      layout = static_cast<LayoutWindow*>(&w);
    }
    // Layout coordinates of the session, kept in inches.
    double x1 = number(*c->corner1.first, in), y1 = number(*c->corner1.second, in);
    double x2 = number(*c->corner2.first, in), y2 = number(*c->corner2.second, in);
    // When the session's coordinate system is not a Layout one the corners are taken as inches
    // already, so the conversion leaves them as they are.
    const std::string units = s->coordSys().kind == SessionCoordSys::Kind::Layout
                                  ? s->coordSys().clause
                                  : std::string("Layout Units \"in\"");
    convertPoint(units, "Layout Units \"in\"", x1, y1);
    convertPoint(units, "Layout Units \"in\"", x2, y2);
    // The frame starts from the session's current pen and brush; Pen and Brush clauses replace
    // them after a type check.
    StyleSet style;
    style.pen = s->styles().pen;
    style.brush = s->styles().brush;
    if (c->pen) {
      const Value v = evaluate(*c->pen, in);
      if (!v.is(Type::Pen)) errors::typeMismatch();
      style.pen = v.pen();
    }
    if (c->brush) {
      const Value v = evaluate(*c->brush, in);
      if (!v.is(Type::Brush)) errors::typeMismatch();
      style.brush = v.brush();
    }
    std::shared_ptr<const FramedWindow> framed;
    // From Window gives the frame the framed content of that window; without it the pointer stays
    // null.
    if (c->from) framed = windows.resolve(windowNumber(*c->from, in)).framed;
    std::optional<std::string> title;
    if (c->title) title = text(*c->title, in);
    // FillFrame is off unless the clause says On.
    auto frame = std::make_shared<const FrameObject>(frameBox(x1, y1, x2, y2), styleSetText(style),
                                                     std::move(framed), c->fill.value_or(false),
                                                     std::move(title));
    // With Into Variable the frame only becomes the variable's value; no window is touched.
    if (!layout) {
      in.variables().assign(c->intoVariable, Value(ObjectPtr(frame)));
      return;
    }
    // The frame is appended as a new row of the layout's table, then the window is marked changed
    // so it redraws.
    layout->table->insertRow({}, frame);
    s->noteWindowChanged(layout->id);
  });
}

// ---------------------------------------------------------------------------------------------
// WindowInfo(w, code).

// The statement that would make the same window again.
std::string cloneStatement(const Session& s, const DocumentWindow& w) {
  // A browser becomes Browse with its columns joined by ", ", or "*" when it shows all of them.
  if (w.type == kBrowserWindow) {
    const auto& b = static_cast<const BrowserWindow&>(w);
    std::string columns;
    for (const std::string& c : b.columns) columns += (columns.empty() ? "" : ", ") + c;
    return "Browse " + (columns.empty() ? std::string("*") : columns) + " From " + b.table->name();
  }
  if (w.type == kLayoutWindow) return "Layout";
  const auto& m = static_cast<const MapWindow&>(w);
  std::string tables;
  // Layers are indexed from 1 here; thematic layers are left out of the From list.
  for (int32_t k = 1; k <= m.layerCount(); ++k) {
    const Layer& l = m.layers[static_cast<size_t>(k)];
    if (l.type == Layer::Type::Thematic) continue;
    if (!tables.empty()) tables += ",";
    tables += l.table->name();
  }
  // The center is converted from the view's coordinate system to the session's, and zoom is
  // divided by the session distance unit's factor: a stored zoom of 5000 with factor 1000 is
  // written as Zoom 5; an unknown unit divides by 1.
  double cx = m.view.centerX, cy = m.view.centerY;
  mapToSession(s.coordSys().clause, m.view.coordSys, cx, cy);
  const units::Unit* u = units::distance(s.distanceUnits());
  const double zoom = m.view.zoom / (u ? u->factor : 1.0);
  std::string out = "Map From " + tables + " Set Map Center (" + numberText(cx) + "," +
                    numberText(cy) + ") Zoom " + numberText(zoom) + " Units " +
                    quotedText(s.distanceUnits());
  // Each layer, thematic ones included, gets a Display and Selectable clause numbered by its
  // index; any display value other than Off, Global or Value is written as Graphic.
  for (int32_t k = 1; k <= m.layerCount(); ++k) {
    const Layer& l = m.layers[static_cast<size_t>(k)];
    out += " Layer " + std::to_string(k) + " Display " +
           (l.display == kDisplayOff      ? "Off"
            : l.display == kDisplayGlobal ? "Global"
            : l.display == kDisplayValue  ? "Value"
                                          : "Graphic") +
           " Selectable " + (l.selectable ? "On" : "Off");
  }
  return out;
}

Value documentInfo(Session& s, const DocumentWindow& w, int64_t code) {
  Windows& windows = s.windows();
  const units::Unit* paper = units::paper(s.paperUnits());
  // Sizes and positions go from pixels to the session's paper units using the unit's factor (1
  // when the unit is unknown) and the configured dpi.
  const double f = paper ? paper->factor : 1.0;
  const int32_t dpi = s.config().dpi;
  const os::Rect r = windows.rect(w);
  switch (code) {
    case 1:
      return Value(w.title());
    case 3:
      return Value(w.type);
    case 4:
      return Value(pixelsToPaper(r.width(), f, dpi));
    case 5:
      return Value(pixelsToPaper(r.height(), f, dpi));
    case 6:
      return Value(pixelsToPaper(r.left, f, dpi));
    case 7:
      return Value(pixelsToPaper(r.top, f, dpi));
    case 8:
      // Code 8 is true only for the front window.
      return Value(windows.frontId() == w.id);
    case 9:
      return Value(static_cast<int32_t>(windows.state(w)));
    case 10:
      // Code 10 gives the table of a browser or layout, and an empty string for a map.
      if (w.type == kBrowserWindow)
        return Value(static_cast<const BrowserWindow&>(w).table->name());
      if (w.type == kLayoutWindow) return Value(static_cast<const LayoutWindow&>(w).table->name());
      return Value("");
    case 11:
      return Value(true);
    case 12:
      return Value::whole(w.handle);
    case 13:
      return Value(w.id);
    case 15:
      return Value(cloneStatement(s, w));
    case 16:
      return Value(w.sysMenuClose);
    case 17:
      return Value(w.autoscroll);
    // Codes without a case here, such as 2 or 14, fail as an out-of-range second argument.
    default:
      errors::argumentOutOfRange("WindowInfo", 2);
  }
}

Value otherWindowInfo(Session& s, int32_t id, int64_t code) {
  const units::Unit* paper = units::paper(s.paperUnits());
  const double f = paper ? paper->factor : 1.0;
  const int32_t dpi = s.config().dpi;
  std::string title;
  int32_t type = 0;
  bool open = true;
  os::Rect r;
  os::HWND handle = 0;
  int32_t state = 0;
  // A utility window's type is its own id, and negative positions or sizes clamp to zero before
  // the rect is built.
  if (const UtilityWindow* u = s.utility(id)) {
    title = u->title;
    type = id;
    open = u->open;
    r = {std::max(0, u->x), std::max(0, u->y), std::max(0, u->x) + std::max(0, u->width),
         std::max(0, u->y) + std::max(0, u->height)};
  } else if (id == kMainWindow) {
    title = "MapInfo";
    type = kMainWindow;
    handle = s.frameHandle();
    // The main window's rect and state come from the window manager's record of the frame handle;
    // without a record they stay zero.
    if (const os::WindowRecord* frame = os::windowManager().find(handle)) {
      r = frame->rect;
      state = static_cast<int32_t>(frame->state);
    }
  } else {
    // A button pad is titled by its title, or by its name when that is empty; with no matching pad
    // the title stays empty and the type 0.
    for (const ButtonPad& pad : s.buttonPads())
      if (pad.id == id) {
        title = pad.title.empty() ? pad.name : pad.title;
        type = kButtonPadType;
      }
  }
  // A closed utility window answers only code 11, which reports it closed; every other code raises
  // the no-window error.
  if (!open && code != 11) errors::noWindow(std::to_string(id));
  switch (code) {
    case 1:
      return Value(title);
    case 3:
      return Value(type);
    case 4:
      return Value(pixelsToPaper(r.width(), f, dpi));
    case 5:
      return Value(pixelsToPaper(r.height(), f, dpi));
    case 6:
      return Value(pixelsToPaper(r.left, f, dpi));
    case 7:
      return Value(pixelsToPaper(r.top, f, dpi));
    case 8:
      return Value(false);
    case 9:
      return Value(state);
    case 10:
      return Value("");
    case 11:
      return Value(open);
    case 12:
      return Value::whole(handle);
    case 13:
      return Value(id);
    case 15:
      return Value("");
    case 16:
      return Value(true);
    case 17:
      return Value(false);
    default:
      errors::argumentOutOfRange("WindowInfo", 2);
  }
}

Value windowInfo(Session& s, const Args& a) {
  // The number is mapped to a window id; 0 means no such window.
  const int32_t n = a.integer(0);
  const int32_t id = s.resolveWindow(n);
  if (id == 0) errors::noWindow(std::to_string(n));
  const int64_t code = a.integer(1);
  if (const DocumentWindow* w = s.windows().find(id)) return documentInfo(s, *w, code);
  return otherWindowInfo(s, id, code);
}

// ---------------------------------------------------------------------------------------------
// Menu command 207: the style of the selected objects.

struct StyleDialogKind {
  // A style dialog's title and which of the four style parts it edits.
  std::string_view title;
  bool pen, brush, symbol, font;
};

// The dialog an object's kind takes; nullptr for kinds without one.
const StyleDialogKind* styleDialogOf(ObjectKind kind) {
  // The descriptors are static, so the returned pointers are stable and selectedObjectsStyle can
  // compare them to tell which objects share a dialog.
  static constexpr StyleDialogKind kRegion{"Region Style", true, true, false, false};
  static constexpr StyleDialogKind kLine{"Line Style", true, false, false, false};
  static constexpr StyleDialogKind kSymbol{"Symbol Style", false, false, true, false};
  static constexpr StyleDialogKind kText{"Text Style", false, false, false, true};
  static constexpr StyleDialogKind kFrame{"Frame Style", true, true, false, false};
  switch (kind) {
    case ObjectKind::Region:
    case ObjectKind::Rectangle:
    case ObjectKind::RoundedRectangle:
    case ObjectKind::Ellipse:
      return &kRegion;
    case ObjectKind::Line:
    case ObjectKind::Polyline:
    case ObjectKind::Arc:
      return &kLine;
    case ObjectKind::Point:
    case ObjectKind::Multipoint:
      return &kSymbol;
    case ObjectKind::Text:
      return &kText;
    case ObjectKind::Frame:
      return &kFrame;
    default:
      return nullptr;
  }
}

// Keeps only the parts the dialog edits and leaves the rest empty; for a line, for instance, only
// the pen survives.
StyleSet onlyFor(const StyleDialogKind& k, const StyleSet& all) {
  StyleSet out;
  if (k.pen) out.pen = all.pen;
  if (k.brush) out.brush = all.brush;
  if (k.symbol) out.symbol = all.symbol;
  if (k.font) out.font = all.font;
  return out;
}

void selectedObjectsStyle(Session& s) {
  // The first live row holding a geometry object chooses the dialog; rows without a live geometry
  // are skipped.
  const SelectedRows selection = s.selectedRows();
  Table* table = selection.table;
  std::shared_ptr<const GeometryObject> first;
  if (table)
    for (int32_t row : selection.rows)
      if (table->isLive(row))
        if ((first = std::dynamic_pointer_cast<const GeometryObject>(table->object(row)))) break;
  if (!first) throw platform::Error(errors::kArgument, "Menu command 207 needs a selected object.");
  const StyleDialogKind* kind = styleDialogOf(first->kind());
  if (!kind)
    throw platform::Error(errors::kArgument, "The selected object has no style to change.");
  Interpreter& in = s.interpreter();
  // The dialog opens on the first object's style, cut down to the parts this dialog edits.
  const std::string preset = styleSetText(onlyFor(*kind, readStyles(in, first->style())));
  // Returns an empty string when the text yields at least one relevant part, otherwise the
  // message; a text that does not parse as a style is treated the same as one with no relevant
  // part.
  const auto misfit = [&in, kind](const std::string& text) {
    try {
      const StyleSet picked = onlyFor(*kind, readStyles(in, text));
      if (picked.pen || picked.brush || picked.symbol || picked.font) return std::string();
    } catch (const platform::Error&) {
      // No style clause.
    }
    return "\"" + text + "\" is no " + std::string(kind->title) + ".";
  };
  const std::optional<std::string> answer =
      s.showDialog(Origin::mapInfo(), "object style", kind->title, preset, {}, misfit);
  // No answer means the dialog was cancelled, and nothing changes.
  if (!answer) return;
  // The answer is checked once more so an unfit text raises an error instead of being applied.
  if (const std::string why = misfit(*answer); !why.empty())
    throw platform::Error(errors::kArgument, why);
  const StyleSet picked = onlyFor(*kind, readStyles(in, *answer));
  // Editability is checked before any row changes, so a read-only table is left whole.
  table->checkEditable(true);
  for (int32_t row : selection.rows) {
    if (!table->isLive(row)) continue;
    auto g = std::dynamic_pointer_cast<const GeometryObject>(table->object(row));
    // Only objects that take the same dialog change: with a region first, a selected line keeps
    // its style.
    if (!g || styleDialogOf(g->kind()) != kind) continue;
    // Picked parts replace the object's own; the parts the dialog does not edit keep their old
    // values.
    StyleSet styles = readStyles(in, g->style());
    if (picked.pen) styles.pen = picked.pen;
    if (picked.brush) styles.brush = picked.brush;
    if (picked.symbol) styles.symbol = picked.symbol;
    if (picked.font) styles.font = picked.font;
    std::string style = styleSetText(styles);
    ObjectPtr changed;
    // A frame is rebuilt through withStyle; any other object is copied with a cloned geometry and
    // its driver style.
    if (auto frame = std::dynamic_pointer_cast<const FrameObject>(g))
      changed = frame->withStyle(std::move(style));
    else
      changed = std::make_shared<const GeometryObject>(g->kind(),
                                                       OGRGeometryUniquePtr(g->geometry().clone()),
                                                       std::move(style), g->driverStyle());
    table->setObject(row, std::move(changed));
  }
  // The windows are told once, after every row is written.
  s.windows().tableChanged(*table);
}

// ---------------------------------------------------------------------------------------------
// Menu command 306: find the selection.

void findSelection(Session& s) {
  const SelectedRows selection = s.selectedRows();
  if (!selection.table || selection.rows.empty())
    throw platform::Error(errors::kArgument, "Menu command 306 needs a selection.");
  const Table& table = *selection.table;
  Windows& windows = s.windows();
  MapWindow* shown = nullptr;
  // Windows are searched in z-order, and the first map with a layer on the selection's table, or
  // on a layer table whose map table it is, is used.
  for (int32_t id : windows.zOrder()) {
    MapWindow* map = windows.findMap(id);
    if (!map) continue;
    for (size_t k = 1; k < map->layers.size() && !shown; ++k)
      if (map->layers[k].table == &table || &map->layers[k].table->mapTable() == &table)
        shown = map;
    if (shown) break;
  }
  if (!shown) {
    // No map shows it: a browser of the selection's query table.
    Table& query =
        s.tables().resolveName(s.interpreter(), s.interpreter().eval("SelectionInfo(2)"));
    windows.openBrowser(query, {}, {});
    return;
  }
  // The map comes to the front even when no selected row has geometry to zoom to.
  windows.bringToFront(shown->id);
  // The selected objects' extent, as Zoom Entire fits a layer.
  OGREnvelope extent;
  // Dead rows and rows without a geometry object are skipped; if none is left the view is not
  // changed.
  bool any = false;
  for (int32_t row : selection.rows) {
    if (!table.isLive(row)) continue;
    auto g = std::dynamic_pointer_cast<const GeometryObject>(table.object(row));
    if (!g) continue;
    OGREnvelope e;
    g->geometry().getEnvelope(&e);
    extent.Merge(e);
    any = true;
  }
  if (!any) return;
  double x1 = extent.MinX, y1 = extent.MinY, x2 = extent.MaxX, y2 = extent.MaxY;
  // Both corners go from the table's coordinate system into the map view's.
  convertPoint(table.mapTable().coordSys(), shown->view.coordSys, x1, y1);
  convertPoint(table.mapTable().coordSys(), shown->view.coordSys, x2, y2);
  const os::Rect r = windows.rect(*shown);
  // Width over height of the window, or 1 when it has no area.
  const double aspect = r.width() > 0 && r.height() > 0 ? double(r.width()) / r.height() : 1.0;
  MapView& view = shown->view;
  view.centerX = (x1 + x2) / 2;
  view.centerY = (y1 + y2) / 2;
  // The larger of the x span and the y span scaled by the aspect, plus 5%: spans 10 by 4 in a
  // window twice as wide as tall give max(10, 8) × 1.05 = 10.5.
  const double width = std::max(std::abs(x2 - x1), std::abs(y2 - y1) * aspect) * 1.05;
  // A single point gives zero width and keeps the old zoom; otherwise the width becomes a zoom
  // distance in metres per unit at the new center's latitude.
  if (width > 0) view.zoom = width * metresPerUnit(coordFrame(view.coordSys), view.centerY);
  s.noteWindowChanged(shown->id);
}

}  // namespace

void registerDocumentStatements(Session& session) {
  // Each handler captures a raw pointer to the session, so the session has to outlive the
  // interpreter's registry.
  Session* s = &session;
  Registry& r = session.interpreter().registry();
  r.addStatement("Map From", [s](Parser& p) { return parseMapFrom(p, s); });
  r.addStatement("Browse", [s](Parser& p) { return parseBrowse(p, s); });
  r.addStatement("Layout", [s](Parser& p) { return parseLayout(p, s); });
  r.addStatement("Set Window", [s](Parser& p) { return parseSetWindow(p, s); });
  r.addStatement("Create Frame", [s](Parser& p) { return parseCreateFrame(p, s); });
  r.addFunction("WindowInfo", 2, 2, [s](EvalContext&, const Args& a) { return windowInfo(*s, a); });

  // 811 clones the front map; each tool command sets the front map's tool to its own command
  // number.
  session.addMenuCommand(811, [s] { s->windows().cloneFrontMap(); });
  for (int32_t tool : {kSelectTool, kPanTool, kZoomInTool, kZoomOutTool})
    session.addMenuCommand(tool, [s, tool] { s->windows().frontMap().view.tool = tool; });
  session.addMenuCommand(207, [s] { selectedObjectsStyle(*s); });
  session.addMenuCommand(306, [s] { findSelection(*s); });
}

void registerWindowStatements(Session& session) {
  registerDocumentStatements(session);
  registerMapStatements(session);
  registerSaveWindow(session);
}

}  // namespace standins::mapinfo
