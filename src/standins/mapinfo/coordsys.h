// The CoordSys clause of MapBasic statements (Set CoordSys, Set Map CoordSys, Create Map For):
// parsed once with its expressions, and evaluated into the clause text MapInfo answers when the
// statement runs.
#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "standins/mapinfo/ast.h"
#include "standins/mapinfo/session.h"

namespace standins::mapinfo {

class Parser;

struct CoordSysClause {
  using SharedExpr = std::shared_ptr<const Expr>;
  SessionCoordSys::Kind kind = SessionCoordSys::Kind::Earth;
  std::vector<SharedExpr> projection;
  SharedExpr units;
  std::optional<std::pair<std::pair<SharedExpr, SharedExpr>, std::pair<SharedExpr, SharedExpr>>>
      bounds;
};

// Earth [Projection <e>, ...] [Bounds (...) (...)] | NonEarth Units <u> Bounds (...) (...) |
// Layout Units <u>, after the word CoordSys.
CoordSysClause parseCoordSys(Parser& p);
// The clause as MapInfo answers it ("CoordSys Earth Projection 1, 104"); unknown units fail.
SessionCoordSys evaluateCoordSys(const CoordSysClause& clause, Interpreter& in);

}  // namespace standins::mapinfo
