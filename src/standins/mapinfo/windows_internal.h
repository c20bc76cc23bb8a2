// Shared pieces of the window, map and layout statements: statement nodes over parsed
// expressions, the evaluation helpers, On/Off and point clauses, paper-unit sizes and the
// geometry clauses of new windows, and window references.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "platform/automation/variant.h"
#include "platform/os/window_manager.h"
#include "platform/text.h"
#include "standins/mapinfo/errors.h"
#include "standins/mapinfo/evaluator.h"
#include "standins/mapinfo/interpreter.h"
#include "standins/mapinfo/parser.h"
#include "standins/mapinfo/session.h"
#include "standins/mapinfo/units.h"
#include "standins/mapinfo/windows.h"

namespace standins::mapinfo::windows_detail {

using SharedExpr = std::shared_ptr<const Expr>;

inline SharedExpr expression(Parser& p) {
  return SharedExpr(p.parseExpression());
}

inline Value evaluate(const Expr& e, Interpreter& in) {
  EvalContext ctx{in};
  return e.eval(ctx);
}

// A number: numbers, and texts by their leading number; others: Type mismatch.
inline double number(const Expr& e, Interpreter& in) {
  const Value v = evaluate(e, in);
  if (v.isNumber()) return v.number();
  if (v.isString()) return platform::leadingNumber(v.string());
  errors::typeMismatch();
}

inline int64_t whole(const Expr& e, Interpreter& in) {
  return roundToWhole(number(e, in));
}

inline std::string text(const Expr& e, Interpreter& in) {
  return convert(evaluate(e, in), Type::String).string();
}

inline bool parseOnOff(Parser& p) {
  if (p.acceptWord("On")) return true;
  if (p.acceptWord("Off")) return false;
  p.fail("On or Off");
}

// "(<x>, <y>)"
inline std::pair<SharedExpr, SharedExpr> parsePoint(Parser& p) {
  p.expectSym(Sym::LParen);
  SharedExpr x = expression(p);
  p.expectSym(Sym::Comma);
  SharedExpr y = expression(p);
  p.expectSym(Sym::RParen);
  return {std::move(x), std::move(y)};
}

// Inches per paper unit: the named unit, or the session's paper units.
inline double inchesPerUnit(Interpreter& in, const Session& s, const SharedExpr& unitExpr) {
  const std::string name = unitExpr ? text(*unitExpr, in) : s.paperUnits();
  const units::Unit* u = units::paper(name);
  if (!u) units::unknownPaper(name);
  return u->factor;
}

// Metres per distance unit: the named unit, or the session's distance units.
inline double metresPerDistanceUnit(Interpreter& in, const Session& s, const SharedExpr& unitExpr) {
  const std::string name = unitExpr ? text(*unitExpr, in) : s.distanceUnits();
  const units::Unit* u = units::distance(name);
  if (!u) units::unknownDistance(name);
  return u->factor;
}

// Position (<x>, <y>) [Units <u>] | Width <n> [Units <u>] | Height <n> [Units <u>] | Min | Max,
// the clauses of Map From, Browse and Layout.
struct WindowClauses {
  SharedExpr x, y, positionUnits;
  SharedExpr width, widthUnits;
  SharedExpr height, heightUnits;
  std::optional<platform::os::WindowState> state;

  // Reads one clause at the parser's position; false when there is none.
  bool parse(Parser& p) {
    if (p.acceptWord("Position")) {
      std::tie(x, y) = parsePoint(p);
      if (p.acceptWord("Units")) positionUnits = expression(p);
    } else if (p.acceptWord("Width")) {
      width = expression(p);
      if (p.acceptWord("Units")) widthUnits = expression(p);
    } else if (p.acceptWord("Height")) {
      height = expression(p);
      if (p.acceptWord("Units")) heightUnits = expression(p);
    } else if (p.acceptWord("Min")) {
      state = platform::os::WindowState::Minimised;
    } else if (p.acceptWord("Max")) {
      state = platform::os::WindowState::Maximised;
    } else {
      return false;
    }
    return true;
  }

  Placement evaluate(Interpreter& in, const Session& s) const {
    Placement out;
    const int32_t dpi = s.config().dpi;
    if (x) {
      const double f = inchesPerUnit(in, s, positionUnits);
      out.x = paperToPixels(number(*x, in), f, dpi);
      out.y = paperToPixels(number(*y, in), f, dpi);
    }
    if (width) out.width = paperToPixels(number(*width, in), inchesPerUnit(in, s, widthUnits), dpi);
    if (height)
      out.height = paperToPixels(number(*height, in), inchesPerUnit(in, s, heightUnits), dpi);
    if (state) out.state = *state;
    return out;
  }
};

// A window reference as a 32-bit number; its text for messages.
inline int64_t windowNumber(const Expr& e, Interpreter& in) {
  return whole(e, in);
}

}  // namespace standins::mapinfo::windows_detail
