// The unit tables.
#include "standins/mapinfo/units.h"

#include <string>

#include "platform/automation/error.h"
#include "platform/text.h"
#include "standins/mapinfo/errors.h"

namespace standins::mapinfo::units {
namespace {

// The US survey foot is exactly 1200/3937 m; its square is computed from it rather than written as
// a rounded literal.
constexpr double kSurveyFoot = 1200.0 / 3937.0;
constexpr double kSquareSurveyFoot = kSurveyFoot * kSurveyFoot;

// Factors are metres per unit. A lookup of "MI" finds `{"mi", 1609.344}`, so the caller answers
// MapInfo's spelling.
constexpr Unit kDistance[] = {
    {"mi", 1609.344}, {"km", 1000},    {"in", 0.0254}, {"ft", 0.3048}, {"yd", 0.9144},
    {"mm", 0.001},    {"cm", 0.01},    {"m", 1},       {"nmi", 1852},  {"survey ft", kSurveyFoot},
    {"li", 0.201168}, {"ch", 20.1168}, {"rd", 5.0292}};

// "sq rd" and "perch" share a factor, yet each name answers its own spelling. The acre is 160
// square rods: 160 × 25.29285264 = 4046.8564224.
constexpr Unit kArea[] = {{"sq mi", 2589988.110336},
                          {"sq km", 1e6},
                          {"sq in", 0.00064516},
                          {"sq ft", 0.09290304},
                          {"sq yd", 0.83612736},
                          {"sq mm", 1e-6},
                          {"sq cm", 1e-4},
                          {"sq m", 1},
                          {"sq survey ft", kSquareSurveyFoot},
                          {"sq nmi", 1852.0 * 1852.0},
                          {"sq li", 0.040468564224},
                          {"sq ch", 404.68564224},
                          {"sq rd", 25.29285264},
                          {"perch", 25.29285264},
                          {"rood", 1011.7141056},
                          {"acre", 4046.8564224},
                          {"hectare", 10000}};

// Factors are inches per unit: a pica is 12 points, so 1/6 in.
constexpr Unit kPaper[] = {
    {"in", 1}, {"cm", 1 / 2.54}, {"mm", 1 / 25.4}, {"pt", 1.0 / 72}, {"pica", 1.0 / 6}};

// This is a linear scan comparing names with `platform::iequals`; the first match wins, and no
// match gives `nullptr`.
template <size_t N>
const Unit* find(const Unit (&table)[N], std::string_view name) noexcept {
  for (const Unit& u : table)
    if (platform::iequals(u.name, name)) return &u;
  return nullptr;
}

// `kind` carries its article, so a name "furlong" gives "Unit furlong is not a distance unit."
// under `errors::kArgument`.
[[noreturn]] void refuse(std::string_view name, std::string_view kind) {
  throw platform::Error(errors::kArgument,
                        "Unit " + std::string(name) + " is not " + std::string(kind) + " unit.");
}

}  // namespace

const Unit* distance(std::string_view name) noexcept {
  return find(kDistance, name);
}
const Unit* area(std::string_view name) noexcept {
  return find(kArea, name);
}
const Unit* paper(std::string_view name) noexcept {
  return find(kPaper, name);
}

// Each of these always throws through `refuse` and never returns.
void unknownDistance(std::string_view name) {
  refuse(name, "a distance");
}
void unknownArea(std::string_view name) {
  refuse(name, "an area");
}
void unknownPaper(std::string_view name) {
  refuse(name, "a paper");
}

}  // namespace standins::mapinfo::units
