// Layout objects in the session's paper units: a layout's table keeps its objects in its own
// units (inches), while MapBasic reads and writes them in the units of "Set CoordSys Layout
// Units"; an object crossing between the two is scaledForSession.
#include <string>
#include <string_view>

#include "platform/text.h"
#include "standins/mapinfo/objects.h"
#include "standins/mapinfo/tables.h"
#include "standins/mapinfo/units.h"

namespace standins::mapinfo {
namespace {

// The paper unit of a layout coordsys clause ('Layout Units "in"'); null for any other.
const units::Unit* layoutPaperUnit(std::string_view clause) {
  if (platform::istartsWith(clause, "CoordSys ")) clause.remove_prefix(9);
  if (!platform::istartsWith(clause, "Layout")) return nullptr;
  const size_t open = clause.find('"');
  const size_t close = open == std::string_view::npos ? open : clause.find('"', open + 1);
  if (close == std::string_view::npos) return nullptr;
  return units::paper(clause.substr(open + 1, close - open - 1));
}

// Session units per table unit; 1 when no scaling applies.
double sessionUnitsPerTableUnit(const Table& t, const std::function<std::string()>& sessionUnits) {
  if (!sessionUnits || !t.mappable()) return 1;
  const units::Unit* table = layoutPaperUnit(t.coordSys());
  if (!table) return 1;
  const units::Unit* session = units::paper(sessionUnits());
  if (!session || session == table) return 1;
  return table->factor / session->factor;
}

ObjectPtr scaledForSession(ObjectPtr object, double factor) {
  if (factor == 1) return object;
  const auto* g = dynamic_cast<const GeometryObject*>(object.get());
  return g ? scaledObject(*g, factor) : object;
}

}  // namespace

ObjectPtr Tables::toSession(const Table& t, ObjectPtr object) const {
  return object ? scaledForSession(std::move(object), sessionUnitsPerTableUnit(t, layoutUnits_)) : object;
}

ObjectPtr Tables::fromSession(const Table& t, ObjectPtr object) const {
  return object ? scaledForSession(std::move(object), 1 / sessionUnitsPerTableUnit(t, layoutUnits_)) : object;
}

}  // namespace standins::mapinfo
