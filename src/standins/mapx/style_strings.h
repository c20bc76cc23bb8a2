// Feature styles from the MapInfo driver's OGR style strings: PEN, BRUSH, SYMBOL and LABEL
// tools with MapInfo's pattern, symbol and font numbers in their id parameters
// ("mapinfo-pen-2", "mapinfo-sym-35", "font-sym-65", "mapinfo-custom-sym-0-pin.bmp").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "standins/mapx/style.h"

namespace standins::mapx {

struct FeatureLook {
  StyleValues style;
  bool isText = false;  // a LABEL tool: a MapInfo text object
  std::string text;     // its text
};

// A pen sets both the line members and the region border; a brush the region members; a
// symbol the symbol members; a label the text members. What the string lacks keeps the
// defaults.
FeatureLook lookFromOgrStyle(std::string_view ogrStyle);

// "#RRGGBB" as a BGR colour; nullopt when it is not one.
std::optional<Color> colorFromHex(std::string_view text);

}  // namespace standins::mapx
