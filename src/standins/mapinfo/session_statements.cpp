// The session's statements (event processing, progress bars, status bar, application window,
// next document, coordsys, units, styles, Note, utility windows, button pads, menu commands)
// and functions (window counts and ids, SystemInfo, SessionInfo, current styles).
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/automation/error.h"
#include "platform/text.h"
#include "standins/mapinfo/coordsys.h"
#include "standins/mapinfo/errors.h"
#include "standins/mapinfo/parser.h"
#include "standins/mapinfo/session.h"
#include "standins/mapinfo/units.h"

namespace standins::mapinfo {
namespace {

namespace os = platform::os;
using SharedExpr = std::shared_ptr<const Expr>;

// Takes ownership of the parsed expression behind a shared pointer to const, so the statement
// closures below can be copied while sharing one unevaluated tree.
SharedExpr expression(Parser& p) {
  return SharedExpr(p.parseExpression());
}

// Each evaluation gets a fresh EvalContext bound to the interpreter, so nothing carries over from
// one call to the next.
Value evaluate(const Expr& e, Interpreter& in) {
  EvalContext ctx{in};
  return e.eval(ctx);
}

// Converts whatever the expression yields to Float first, so any value that convert accepts as a
// number is allowed where a number is expected.
double number(const Expr& e, Interpreter& in) {
  return convert(evaluate(e, in), Type::Float).number();
}

// The result is 64-bit, so each caller checks its own narrower range, as Close Window, Create
// ButtonPad and Run Menu Command do.
int64_t whole(const Expr& e, Interpreter& in) {
  return roundToWhole(number(e, in));
}

std::string text(const Expr& e, Interpreter& in) {
  return convert(evaluate(e, in), Type::String).string();
}

// Any word other than On or Off goes to p.fail with the expected words as the message.
bool parseOnOff(Parser& p) {
  if (p.acceptWord("On")) return true;
  if (p.acceptWord("Off")) return false;
  p.fail("On or Off");
}

// "(<x>, <y>)"
std::pair<SharedExpr, SharedExpr> parsePoint(Parser& p) {
  // Only the parenthesised pair is consumed; both expressions stay unevaluated and are computed
  // again each time the statement runs.
  p.expectSym(Sym::LParen);
  SharedExpr x = expression(p);
  p.expectSym(Sym::Comma);
  SharedExpr y = expression(p);
  p.expectSym(Sym::RParen);
  return {std::move(x), std::move(y)};
}

// Wraps the text in double quotes and doubles each quote inside, e.g. a"b becomes "a""b".
std::string quotedText(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

// Doubles go through appendNumber, while the 64-bit overload below uses std::to_string, so window
// numbers and ids print as plain integers.
std::string numberText(double x) {
  std::string out;
  appendNumber(out, x);
  return out;
}

std::string numberText(int64_t x) {
  return std::to_string(x);
}

// ---------------------------------------------------------------------------------------------
// Session settings.

enum class StyleKind { Pen, Brush, Symbol, Font };

// Set Style {Pen|Brush|Symbol|Font} <st> ...: a clause (Pen (1,2,0)) or an expression.
StatementPtr parseSetStyle(Parser& p, Session* s) {
  // Kinds may follow one another in any order; the loop stops at the first word that is none of
  // Pen, Line, Brush, Symbol or Font. Line is read as Pen, and a repeated kind is kept twice, so
  // the later one wins at run time.
  std::vector<std::pair<StyleKind, SharedExpr>> styles;
  for (;;) {
    StyleKind kind;
    if (p.peekWord("Pen") || p.peekWord("Line"))
      kind = StyleKind::Pen;
    else if (p.peekWord("Brush"))
      kind = StyleKind::Brush;
    else if (p.peekWord("Symbol"))
      kind = StyleKind::Symbol;
    else if (p.peekWord("Font"))
      kind = StyleKind::Font;
    else
      break;
    // Offset 1 looks past the kind word: a parenthesis there means a literal clause, which
    // parseStyleClause reads with the kind word still unconsumed. Otherwise the kind word is
    // skipped and an expression follows.
    if (p.peekSym(Sym::LParen, 1)) {
      styles.emplace_back(kind, SharedExpr(p.parseStyleClause()));
    } else {
      p.advance();
      styles.emplace_back(kind, expression(p));
    }
  }
  if (styles.empty()) p.fail("Pen, Brush, Symbol or Font");
  // All clauses work on a copy that replaces the session styles only after every clause has been
  // evaluated and type-checked. An error raised part way therefore leaves the styles as they were.
  return statement([s, styles](Interpreter& in) {
    SessionStyles next = s->styles();
    for (const auto& [kind, e] : styles) {
      const Value v = evaluate(*e, in);
      switch (kind) {
        case StyleKind::Pen:
          if (!v.is(Type::Pen)) errors::typeMismatch();
          next.pen = v.pen();
          break;
        case StyleKind::Brush:
          if (!v.is(Type::Brush)) errors::typeMismatch();
          next.brush = v.brush();
          break;
        case StyleKind::Symbol:
          if (!v.is(Type::Symbol)) errors::typeMismatch();
          next.symbol = v.symbol();
          break;
        case StyleKind::Font:
          if (!v.is(Type::Font)) errors::typeMismatch();
          next.font = v.font();
          break;
      }
    }
    s->styles() = std::move(next);
  });
}

// ---------------------------------------------------------------------------------------------
// Utility windows.

constexpr std::pair<std::string_view, int32_t> kUtilityNames[] = {
    {"Info", kInfoWindow},
    {"Message", kMessageWindow},
    {"Legend", kLegendWindow},
    {"Ruler", kRulerWindow},
    {"Statistics", kStatisticsWindow}};

// The utility window named at the current token, advancing past it; 0 when none.
int32_t acceptUtilityName(Parser& p) {
  // Words are tried in table order and only the matching one is consumed; callers treat 0 as "not
  // a utility window name".
  for (const auto& [name, code] : kUtilityNames)
    if (p.acceptWord(name)) return code;
  return 0;
}

// A size or coordinate in paper units (the session's or "Units <u>"), in pixels.
struct PaperValue {
  // Evaluated when the statement runs, not when it is parsed.
  SharedExpr value;
  // When empty, the session's paper units at run time are used (see paperInches).
  SharedExpr units;  // may be empty
};

// The optional Units clause must come directly after the value.
PaperValue parsePaperValue(Parser& p) {
  PaperValue v{expression(p), nullptr};
  if (p.acceptWord("Units")) v.units = expression(p);
  return v;
}

// Looks the name up in the paper units table and returns that unit's factor; an unknown name goes
// to units::unknownPaper.
double paperInches(Interpreter& in, const Session& s, const SharedExpr& unitsExpr) {
  const std::string name = unitsExpr ? text(*unitsExpr, in) : s.paperUnits();
  const units::Unit* u = units::paper(name);
  if (!u) units::unknownPaper(name);
  return u->factor;
}

// Multiplies value, factor and dpi, then rounds. For example, 3 units with a factor of 0.5 at 96
// dpi give 3 × 0.5 × 96 = 144 pixels.
int32_t toPixels(double value, double inchesPerUnit, int32_t dpi) {
  return static_cast<int32_t>(roundToWhole(value * inchesPerUnit * dpi));
}

// Set Window {Info|Message|Legend|Ruler|Statistics} {Show|Hide|Front|Position|Width|Height} ...
StatementPtr parseSetUtilityWindow(Parser& p, Session* s, int32_t code) {
  enum class Act { Show, Hide, Front, Position, Width, Height };
  struct Clause {
    Act act;
    PaperValue a, b;  // Position: x, y (b.value); Width, Height: a
  };
  std::vector<Clause> clauses;
  // Clauses may repeat in any order and are applied in order, so "Show Hide" leaves the window
  // hidden and a later Width overrides an earlier one.
  for (;;) {
    if (p.acceptWord("Show")) {
      clauses.push_back({Act::Show, {}, {}});
    } else if (p.acceptWord("Hide")) {
      clauses.push_back({Act::Hide, {}, {}});
    } else if (p.acceptWord("Front")) {
      clauses.push_back({Act::Front, {}, {}});
    } else if (p.acceptWord("Position")) {
      auto [x, y] = parsePoint(p);
      // A Units clause after the point applies to both coordinates, but it is stored only in
      // a.units, which is why the execution code reads c.a.units for both.
      Clause c{Act::Position, {std::move(x), nullptr}, {std::move(y), nullptr}};
      if (p.acceptWord("Units")) c.a.units = expression(p);
      clauses.push_back(std::move(c));
    } else if (p.acceptWord("Width")) {
      clauses.push_back({Act::Width, parsePaperValue(p), {}});
    } else if (p.acceptWord("Height")) {
      clauses.push_back({Act::Height, parsePaperValue(p), {}});
    } else {
      break;
    }
  }
  // At least one clause is required.
  if (clauses.empty()) p.fail("Show, Hide, Front, Position, Width or Height");
  return statement([s, code, clauses](Interpreter& in) {
    // Everything is evaluated before anything changes.
    UtilityWindow next = *s->utility(code);
    // The dpi is read once per execution, so every clause in one statement converts with the same
    // value.
    const int32_t dpi = s->config().dpi;
    for (const Clause& c : clauses) {
      switch (c.act) {
        // Front only marks the window open; no ordering of windows is kept here.
        case Act::Show:
        case Act::Front:
          next.open = true;
          break;
        case Act::Hide:
          next.open = false;
          break;
        case Act::Position: {
          // One factor is used for both x and y.
          const double f = paperInches(in, *s, c.a.units);
          next.x = toPixels(number(*c.a.value, in), f, dpi);
          next.y = toPixels(number(*c.b.value, in), f, dpi);
          break;
        }
        case Act::Width:
          // Width and Height each resolve their own Units clause, so the two can use different
          // units in one statement.
          next.width = toPixels(number(*c.a.value, in), paperInches(in, *s, c.a.units), dpi);
          break;
        case Act::Height:
          next.height = toPixels(number(*c.a.value, in), paperInches(in, *s, c.a.units), dpi);
          break;
      }
    }
    *s->utility(code) = std::move(next);
  });
}

StatementPtr parseOpenWindow(Parser& p, Session* s) {
  // Only the five utility names are accepted; unlike Close Window there is no window-number form.
  const int32_t code = acceptUtilityName(p);
  if (!code) p.fail("Info, Message, Legend, Ruler or Statistics");
  return statement([s, code](Interpreter&) { s->setUtilityOpen(code, true); });
}

// Close Window {<w>|Info|Message|Legend|Ruler|Statistics}
StatementPtr parseCloseWindow(Parser& p, Session* s) {
  // The utility names are tried before any expression, so these words are never parsed as an
  // expression here.
  if (const int32_t code = acceptUtilityName(p))
    return statement([s, code](Interpreter&) { s->setUtilityOpen(code, false); });
  SharedExpr w = expression(p);
  return statement([s, w](Interpreter& in) {
    // A number outside the int32 range skips resolveWindow and counts as id 0. For example,
    // 5000000000 is reported through errors::noWindow("5000000000").
    const int64_t n = whole(*w, in);
    const int32_t id =
        n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max()
            ? s->resolveWindow(static_cast<int32_t>(n))
            : 0;
    if (id == 0) errors::noWindow(numberText(n));
    // A resolved id is checked against the utility windows first, then the open document windows;
    // any other id raises a kWindow error saying it cannot be closed.
    if (s->utility(id)) return s->setUtilityOpen(id, false);
    if (s->documentWindows().isOpen(id)) return s->documentWindows().close(id);
    throw platform::Error(errors::kWindow, "Window " + numberText(n) + " cannot be closed.");
  });
}

// ---------------------------------------------------------------------------------------------
// Button pads.

struct ButtonClause {
  PadButton::Kind kind = PadButton::Kind::Push;
  // Each expression stays null when its clause is absent.
  SharedExpr id, ole, icon, helpMsg;
  std::string procedure;  // Calling <procedure>
};

// A Separator takes no clauses. Other kinds read ID, Calling, Icon and HelpMsg in any order until
// an unknown word, and a repeated clause overwrites the earlier one.
ButtonClause parseButton(Parser& p, PadButton::Kind kind) {
  ButtonClause b;
  b.kind = kind;
  if (kind == PadButton::Kind::Separator) return b;
  for (;;) {
    if (p.acceptWord("ID")) {
      b.id = expression(p);
    } else if (p.acceptWord("Calling")) {
      // "Calling OLE <expr>" stores an expression; a bare name after Calling is kept as the
      // procedure.
      if (p.acceptWord("OLE"))
        b.ole = expression(p);
      else
        b.procedure = p.expectName("procedure or OLE");
    } else if (p.acceptWord("Icon")) {
      b.icon = expression(p);
    } else if (p.acceptWord("HelpMsg")) {
      b.helpMsg = expression(p);
    } else {
      return b;
    }
  }
}

// Returns nullopt without consuming anything, so the caller can try other words.
std::optional<PadButton::Kind> acceptButtonKind(Parser& p) {
  if (p.acceptWord("PushButton")) return PadButton::Kind::Push;
  if (p.acceptWord("ToggleButton")) return PadButton::Kind::Toggle;
  if (p.acceptWord("ToolButton")) return PadButton::Kind::Tool;
  if (p.acceptWord("Separator")) return PadButton::Kind::Separator;
  return std::nullopt;
}

// Create ButtonPad <s> As <button> ... [Title <s>] [Width <n>] [Position (<n>,<n>)]
// [{Show|Hide}], the clauses in any order.
StatementPtr parseCreateButtonPad(Parser& p, Session* s) {
  SharedExpr name = expression(p);
  p.expectWord("As");
  std::vector<ButtonClause> buttons;
  SharedExpr title, width;
  std::optional<std::pair<SharedExpr, SharedExpr>> position;
  std::optional<bool> shown;
  // Buttons and pad clauses may interleave. Until the first button has been read, any other word
  // fails, so Title, Width, Position, Show and Hide are only recognised after a button.
  for (;;) {
    if (std::optional<PadButton::Kind> kind = acceptButtonKind(p)) {
      buttons.push_back(parseButton(p, *kind));
    } else if (buttons.empty()) {
      p.fail("PushButton, ToggleButton, ToolButton or Separator");
    } else if (p.acceptWord("Title")) {
      title = expression(p);
    } else if (p.acceptWord("Width")) {
      width = expression(p);
    } else if (p.acceptWord("Position")) {
      position = parsePoint(p);
    } else if (p.acceptWord("Show")) {
      shown = true;
    } else if (p.acceptWord("Hide")) {
      shown = false;
    } else {
      break;
    }
  }
  // Captures by value: the shared expressions, the button list and the Session pointer.
  return statement([=](Interpreter& in) {
    ButtonPad pad;
    pad.name = text(*name, in);
    // The name check happens at run time, so a pad created by an earlier statement is detected.
    if (s->findPad(pad.name))
      throw platform::Error(errors::kWindow, "ButtonPad " + pad.name + " already exists.");
    for (const ButtonClause& c : buttons) {
      // A button with a procedure name parses successfully but is rejected when the statement
      // runs.
      if (!c.procedure.empty()) errors::unsupportedStatement("Calling " + c.procedure);
      PadButton b;
      b.kind = c.kind;
      if (c.id) {
        const int64_t id = whole(*c.id, in);
        // IDs must lie between 1 and the int32 maximum; for example, ID 0 raises a kArgument error
        // "Button ID 0 out of range."
        if (id < 1 || id > std::numeric_limits<int32_t>::max())
          throw platform::Error(errors::kArgument,
                                "Button ID " + numberText(id) + " out of range.");
        b.id = static_cast<int32_t>(id);
      }
      if (c.ole) b.oleMethod = text(*c.ole, in);
      if (c.icon) b.icon = static_cast<int32_t>(whole(*c.icon, in));
      if (c.helpMsg) b.helpMsg = text(*c.helpMsg, in);
      pad.buttons.push_back(std::move(b));
    }
    if (title) pad.title = text(*title, in);
    if (width) pad.width = number(*width, in);
    if (position) pad.position.emplace(number(*position->first, in), number(*position->second, in));
    // With neither Show nor Hide, the pad is shown.
    pad.shown = shown.value_or(true);
    s->addPad(std::move(pad));
  });
}

// Alter ButtonPad <s> {Destroy|Show|Hide}
StatementPtr parseAlterButtonPad(Parser& p, Session* s) {
  enum class Act { Destroy, Show, Hide };
  SharedExpr name = expression(p);
  Act act;
  if (p.acceptWord("Destroy"))
    act = Act::Destroy;
  else if (p.acceptWord("Show"))
    act = Act::Show;
  else if (p.acceptWord("Hide"))
    act = Act::Hide;
  else
    p.fail("Destroy, Show or Hide");
  return statement([s, name, act](Interpreter& in) {
    const std::string padName = text(*name, in);
    // Destroy is passed straight to destroyPad without the existence check that Show and Hide get
    // below.
    if (act == Act::Destroy) return s->destroyPad(padName);
    ButtonPad* pad = s->findPad(padName);
    if (!pad) throw platform::Error(errors::kWindow, "ButtonPad " + padName + " does not exist.");
    // Show sets shown to true; Hide sets it to false.
    pad->shown = act == Act::Show;
  });
}

// ---------------------------------------------------------------------------------------------
// Functions.

// SystemInfo codes.
constexpr int32_t kSysPlatform = 1;
constexpr int32_t kSysMapBasicVersion = 2;
constexpr int32_t kSysMapInfoVersion = 3;
constexpr int32_t kSysRuntime = 4;
constexpr int32_t kSysCharSet = 5;
constexpr int32_t kSysAppWindow = 7;
constexpr int32_t kSysFrameWindow = 9;
constexpr int32_t kSysDocumentArea = 15;
constexpr int32_t kSysProductLevel = 16;
// The value returned for the platform code.
constexpr int32_t kPlatformWindows = 5;
constexpr int32_t kVersion = 750;
constexpr int32_t kProductLevel = 200;

// The app and frame window codes both return the frame handle. Codes not listed, such as 6 or 8,
// go to outOfRange for argument 0.
Value systemInfo(const Session& s, const Args& a) {
  switch (a.integer(0)) {
    case kSysPlatform:
      return Value(kPlatformWindows);
    case kSysMapBasicVersion:
    case kSysMapInfoVersion:
      return Value(kVersion);
    case kSysRuntime:
      // The result is a logical value, true only for the Runtime edition.
      return Value(s.config().edition == SessionConfig::Edition::Runtime);
    case kSysCharSet:
      return Value("WindowsLatin1");
    case kSysAppWindow:
    case kSysFrameWindow:
      return Value::whole(s.frameHandle());
    case kSysDocumentArea:
      return Value::whole(s.documentAreaHandle());
    case kSysProductLevel:
      return Value(kProductLevel);
    default:
      a.outOfRange(0);
  }
}

// Codes 1 to 4 return the coordsys clause text built by evaluateCoordSys, then the distance, area
// and paper units; any other code goes to outOfRange for argument 0.
Value sessionInfo(const Session& s, const Args& a) {
  switch (a.integer(0)) {
    case 1:
      return Value(s.coordSys().clause);
    case 2:
      return Value(s.distanceUnits());
    case 3:
      return Value(s.areaUnits());
    case 4:
      return Value(s.paperUnits());
    default:
      a.outOfRange(0);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CoordSys clauses.

// Earth [Projection <e>, ...] [Bounds (...) (...)] | NonEarth Units <u> Bounds (...) (...) |
// Layout Units <u>
CoordSysClause parseCoordSys(Parser& p) {
  // Earth takes an optional projection list and optional bounds. NonEarth requires both Units and
  // Bounds. Layout takes only Units, so its bounds stay empty.
  CoordSysClause cs;
  // Reads two points, lower then upper, and stores them as one pair.
  auto parseBounds = [&] {
    auto lo = parsePoint(p);
    auto hi = parsePoint(p);
    cs.bounds.emplace(std::move(lo), std::move(hi));
  };
  if (p.acceptWord("Earth")) {
    cs.kind = SessionCoordSys::Kind::Earth;
    if (p.acceptWord("Projection")) {
      // The do-while makes Projection require at least one expression; commas add more.
      do {
        cs.projection.push_back(expression(p));
      } while (p.acceptSym(Sym::Comma));
    }
    if (p.acceptWord("Bounds")) parseBounds();
  } else if (p.acceptWord("NonEarth")) {
    cs.kind = SessionCoordSys::Kind::NonEarth;
    p.expectWord("Units");
    cs.units = expression(p);
    p.expectWord("Bounds");
    parseBounds();
  } else if (p.acceptWord("Layout")) {
    cs.kind = SessionCoordSys::Kind::Layout;
    p.expectWord("Units");
    cs.units = expression(p);
  } else {
    p.fail("Earth, NonEarth or Layout");
  }
  return cs;
}

// Builds both the structured coordsys and its canonical clause text, which SessionInfo(1) later
// returns.
SessionCoordSys evaluateCoordSys(const CoordSysClause& c, Interpreter& in) {
  SessionCoordSys cs;
  cs.kind = c.kind;
  std::string clause = "CoordSys ";
  switch (c.kind) {
    case SessionCoordSys::Kind::Earth:
      clause += "Earth Projection ";
      if (c.projection.empty()) {
        // Earth alone: longitude/latitude on WGS 84.
        clause += "1, 104";
      } else {
        for (size_t k = 0; k < c.projection.size(); ++k) {
          if (k) clause += ", ";
          const Value v = evaluate(*c.projection[k], in);
          // String entries are re-quoted with doubled inner quotes; any other value is converted
          // to Float.
          if (v.isString()) {
            clause += quotedText(v.string());
            continue;
          }
          const double x = convert(v, Type::Float).number();
          // The projection's type and datum are whole numbers, as MapInfo reads them.
          if (k < 2 && !(x == std::trunc(x) && std::fabs(x) <= 2147483647.0))
            errors::argumentOutOfRange("CoordSys", static_cast<int>(k) + 1);
          clause += numberText(x);
        }
      }
      break;
    case SessionCoordSys::Kind::NonEarth: {
      // cs.units and the clause use the units table's own name, not the text as the program wrote
      // it.
      const std::string name = text(*c.units, in);
      const units::Unit* u = units::distance(name);
      if (!u) units::unknownDistance(name);
      cs.units = u->name;
      clause += "NonEarth Units " + quotedText(cs.units);
      break;
    }
    case SessionCoordSys::Kind::Layout: {
      const std::string name = text(*c.units, in);
      // Layout units come from the paper table rather than the distance table.
      const units::Unit* u = units::paper(name);
      if (!u) units::unknownPaper(name);
      cs.units = u->name;
      clause += "Layout Units " + quotedText(cs.units);
      break;
    }
  }
  if (c.bounds) {
    const auto& [lo, hi] = *c.bounds;
    // The order is low x, low y, high x, high y: Bounds (0, 0) (100, 50) gives {0, 0, 100, 50}.
    const std::array<double, 4> b{number(*lo.first, in), number(*lo.second, in),
                                  number(*hi.first, in), number(*hi.second, in)};
    clause += " Bounds (" + numberText(b[0]) + ", " + numberText(b[1]) + ") (" + numberText(b[2]) +
              ", " + numberText(b[3]) + ")";
    cs.bounds = b;
  }
  cs.clause = std::move(clause);
  return cs;
}

// Every closure holds a raw pointer to this Session, so the registered parsers and the statements
// they build are valid only while this Session exists. Parsing runs when the registry matches the
// statement words; the returned statement runs later through the interpreter.
void Session::registerStatements() {
  Registry& r = interp_.registry();
  Session* s = this;

  r.addStatement("Set Event Processing", [s](Parser& p) {
    // On or Off is settled at parse time; the statement only applies it.
    const bool on = parseOnOff(p);
    return statement([s, on](Interpreter&) { s->setEventProcessing(on); });
  });
  r.addStatement("Set ProgressBars", [s](Parser& p) {
    const bool on = parseOnOff(p);
    return statement([s, on](Interpreter&) { s->setProgressBars(on); });
  });
  // StatusBar {Show|Hide} [Message <s>]
  r.addStatement("StatusBar", [s](Parser& p) {
    // Show, Hide and Message may come in any order; a later Show or Hide overrides an earlier one,
    // and at least one clause is required.
    std::optional<bool> shown;
    SharedExpr message;
    for (;;) {
      if (p.acceptWord("Show"))
        shown = true;
      else if (p.acceptWord("Hide"))
        shown = false;
      else if (p.acceptWord("Message"))
        message = expression(p);
      else
        break;
    }
    if (!shown && !message) p.fail("Show, Hide or Message");
    return statement([s, shown, message](Interpreter& in) {
      std::optional<std::string> shownText;
      if (message) shownText = text(*message, in);
      // Without Show or Hide the current shown state is kept; without Message, nullopt is passed.
      s->setStatusBar(shown.value_or(s->statusBarShown()), std::move(shownText));
    });
  });
  r.addStatement("Set Application Window", [s](Parser& p) {
    SharedExpr handle = expression(p);
    return statement([s, handle](Interpreter& in) {
      const int64_t h = whole(*handle, in);
      // Handles must lie between 0 and the os::HWND maximum; for example, -1 is reported through
      // errors::noWindow("-1").
      if (h < 0 || h > std::numeric_limits<os::HWND>::max()) errors::noWindow(numberText(h));
      s->setApplicationWindow(static_cast<os::HWND>(h));
    });
  });
  // Set Next Document [Parent <i>] [Style <i>]
  r.addStatement("Set Next Document", [s](Parser& p) {
    SharedExpr parent, style;
    for (;;) {
      if (p.acceptWord("Parent"))
        parent = expression(p);
      else if (p.acceptWord("Style"))
        style = expression(p);
      else
        break;
    }
    if (!parent && !style) p.fail("Parent or Style");
    return statement([s, parent, style](Interpreter& in) {
      // A fresh NextDocument is built each time, so a field not named in this statement takes its
      // default rather than a value from an earlier Set Next Document.
      NextDocument next;
      if (parent) {
        const int64_t h = whole(*parent, in);
        if (h < 0 || h > std::numeric_limits<os::HWND>::max()) errors::noWindow(numberText(h));
        next.parent = static_cast<os::HWND>(h);
      }
      if (style) next.style = static_cast<int32_t>(whole(*style, in));
      s->setNextDocument(next);
    });
  });
  r.addStatement("Set CoordSys", [s](Parser& p) {
    // The parsed clause is shared by copies of the statement and evaluated again on each run.
    auto clause = std::make_shared<const CoordSysClause>(parseCoordSys(p));
    return statement(
        [s, clause](Interpreter& in) { s->setCoordSys(evaluateCoordSys(*clause, in)); });
  });
  r.addStatement("Set Distance Units", [s](Parser& p) {
    SharedExpr unit = expression(p);
    // The evaluated text is passed to the session setter as it stands; the same holds for area and
    // paper units below.
    return statement([s, unit](Interpreter& in) { s->setDistanceUnits(text(*unit, in)); });
  });
  r.addStatement("Set Area Units", [s](Parser& p) {
    SharedExpr unit = expression(p);
    return statement([s, unit](Interpreter& in) { s->setAreaUnits(text(*unit, in)); });
  });
  r.addStatement("Set Paper Units", [s](Parser& p) {
    SharedExpr unit = expression(p);
    return statement([s, unit](Interpreter& in) { s->setPaperUnits(text(*unit, in)); });
  });
  r.addStatement("Set Style", [s](Parser& p) { return parseSetStyle(p, s); });
  r.addStatement("Note", [s](Parser& p) {
    SharedExpr message = expression(p);
    return statement([s, message](Interpreter& in) { s->note(text(*message, in)); });
  });

  // One statement is registered per utility name, such as "Set Window Info". The code is copied
  // into c because C++17 lambdas cannot capture structured bindings.
  for (const auto& [name, code] : kUtilityNames) {
    const int32_t c = code;
    r.addStatement("Set Window " + std::string(name),
                   [s, c](Parser& p) { return parseSetUtilityWindow(p, s, c); });
  }
  r.addStatement("Open Window", [s](Parser& p) { return parseOpenWindow(p, s); });
  r.addStatement("Close Window", [s](Parser& p) { return parseCloseWindow(p, s); });
  r.addStatement("Create ButtonPad", [s](Parser& p) { return parseCreateButtonPad(p, s); });
  r.addStatement("Alter ButtonPad", [s](Parser& p) { return parseAlterButtonPad(p, s); });
  // Run Menu Command {<i>|ID <i>}
  r.addStatement("Run Menu Command", [s](Parser& p) {
    // The ID word is optional, so both forms read the same number.
    p.acceptWord("ID");
    SharedExpr code = expression(p);
    return statement([s, code](Interpreter& in) {
      const int64_t n = whole(*code, in);
      // Numbers outside the int32 range raise a kUnsupported error before menuCommand is reached.
      if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
        throw platform::Error(errors::kUnsupported,
                              "Menu command " + numberText(n) + " is not supported.");
      s->menuCommand(static_cast<int32_t>(n));
    });
  });

  // The two numbers are the minimum and maximum argument counts.
  r.addFunction("NumWindows", 0, 0,
                [s](EvalContext&, const Args&) { return Value(s->numWindows()); });
  r.addFunction("NumAllWindows", 0, 0,
                [s](EvalContext&, const Args&) { return Value(s->numAllWindows()); });
  r.addFunction("FrontWindow", 0, 0,
                [s](EvalContext&, const Args&) { return Value(s->documentWindows().frontId()); });
  // The single integer argument is passed straight to windowId.
  r.addFunction("WindowID", 1, 1,
                [s](EvalContext&, const Args& a) { return Value(s->windowId(a.integer(0))); });
  r.addFunction("SystemInfo", 1, 1, [s](EvalContext&, const Args& a) { return systemInfo(*s, a); });
  r.addFunction("SessionInfo", 1, 1,
                [s](EvalContext&, const Args& a) { return sessionInfo(*s, a); });
  // The current styles are read when the function is called, so they reflect the latest Set Style.
  r.addFunction("CurrentPen", 0, 0,
                [s](EvalContext&, const Args&) { return Value(s->styles().pen); });
  r.addFunction("CurrentBrush", 0, 0,
                [s](EvalContext&, const Args&) { return Value(s->styles().brush); });
  r.addFunction("CurrentSymbol", 0, 0,
                [s](EvalContext&, const Args&) { return Value(s->styles().symbol); });
  r.addFunction("CurrentFont", 0, 0,
                [s](EvalContext&, const Args&) { return Value(s->styles().font); });
}

}  // namespace standins::mapinfo
