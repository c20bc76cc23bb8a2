// Seamless tables: a base table whose metadata holds "\IsSeamless" = "TRUE" lists sheets, one a
// row, the sheet's table file in its first column and the sheet's name in its second.
// GetSeamlessSheet asks which sheet through MapInfo's sheet chooser and opens that sheet.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "standins/mapinfo/tables.h"

namespace standins::mapinfo {

class Interpreter;

// TableInfo(t, 24).
bool isSeamless(const Table& table);

// MapInfo's sheet chooser: prompt names the seamless table, preset is its first sheet; the
// chosen sheet's name, or none on Cancel.
using SheetChooser =
    std::function<std::optional<std::string>(std::string_view prompt, std::string_view preset)>;

// GetSeamlessSheet(t): the chosen sheet opened (a path relative to the seamless table's folder)
// and its table's name answered; "" on Cancel. tables must outlive interp's use of it.
void registerSeamlessFunctions(Interpreter& interp, Tables& tables, SheetChooser choose);

}  // namespace standins::mapinfo
