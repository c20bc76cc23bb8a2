// MapInfo's unit names: distance units (in metres), area units (in square metres) and paper
// units (in inches), matched without regard to case and answered in MapInfo's spelling.
#pragma once

#include <string_view>

namespace standins::mapinfo::units {

struct Unit {
  std::string_view name;  // as MapInfo answers it: "mi", "sq km", "pica"
  double factor;          // metres, square metres or inches per unit
};

// The unit of that name, or nullptr.
const Unit* distance(std::string_view name) noexcept;
const Unit* area(std::string_view name) noexcept;
const Unit* paper(std::string_view name) noexcept;

// "Unit <name> is not a distance unit." and the like, as MapInfo refuses a unit name.
[[noreturn]] void unknownDistance(std::string_view name);
[[noreturn]] void unknownArea(std::string_view name);
[[noreturn]] void unknownPaper(std::string_view name);

}  // namespace standins::mapinfo::units
