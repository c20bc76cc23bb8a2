// The cell setter's rules, one row a column keyword: the grid the column belongs to, how the
// cell is found not to apply and greyed, the Get and Let the column uses, the cells it shows
// again, what follows the write, and whether TessalyX knows the column.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/automation/variant.h"

namespace platform::controls {
class FlexGrid;
}

namespace tessaly {

// The setter's call being served.
struct CellCall {
  platform::controls::FlexGrid& grid;
  std::string_view colname;  // as the caller wrote it
  const platform::Variant& value;
  bool show;   // the caller's showcell
  bool apply;  // gApplyEdits as the rule starts
  int32_t row;
  int16_t col;
  std::string text;  // what the display step shows
};

struct CellRule;

// A condition on the layer or frame of the current row.
using CellTest = bool (*)(const CellCall&);
// A member read: the value shown grey, read back, or shown again.
using CellGet = platform::Variant (*)();
// A member written while the apply flag is on, with the value given.
using CellLet = void (*)(CellCall&, const platform::Variant&);
// A step of the rule's own after the write; true ends the procedure before the display step.
using CellStep = bool (*)(const CellRule&, CellCall&);

// How the rule's first test greys a cell that does not apply.
enum class Grey : uint8_t {
  // The cell always applies.
  kNone,
  // disablecell(test, True, column): the test, the cosmetic layer (but in the "selectable" and
  // "editable" columns) or a layer kind from raster on blanks, greys and locks the cell, and
  // the rule stops.
  kDisable,
  // The same with the cosmetic-layer rule holding for every column.
  kDisableAll,
  // As kDisable, the answer not used: the rule goes on.
  kDisableGoOn,
  // When the test holds, the Get's value as a grey tick or blank, the cell locked; the rule
  // stops.
  kValue,
};

// A second test, after the first, and what the rule does when it holds.
enum class Lock : uint8_t {
  kNone,
  // Blanked, greyed and locked; the rule stops.
  kDisabled,
  // Grey back colour, a grey tick, the cell locked, the refreshed cells shown again under the
  // apply flag as it is; the rule stops.
  kGreyTick,
  // The Let with False while applying, then disablecell(showcell, True, column); the rule
  // stops.
  kOffGreyed,
  // The same with the cosmetic-layer rule holding for every column.
  kOffGreyedAll,
  // Blanked, greyed and locked; nothing is written and the display step follows.
  kDisabledShown,
};

enum class Then : uint8_t {
  kShow,    // the display step follows
  kStop,    // the rule ends the procedure
  kNoRule,  // a column without a rule: "unknown cell" is logged and the display step follows
};

// What TessalyX does with the keyword.
enum class Earlier : uint8_t {
  kSame,     // the same rule
  kUnknown,  // no rule: "unknown cell", as for a keyword of no column
};

// A cell shown again by a rule, from a Get.
struct ShownCell {
  std::string_view colname;
  CellGet get;
};

struct CellRule {
  std::string_view keyword;  // lower case
  int16_t grid;
  Earlier earlier = Earlier::kSame;
  bool enableFirst = false;  // the cell enabled in gCellEnabled before the tests
  Grey grey = Grey::kNone;
  CellTest when = nullptr;   // the first test
  CellGet get = nullptr;     // the member the rule reads
  CellTest blank = nullptr;  // with Grey::kValue: when it holds a grey blank replaces the value
  Lock lock = Lock::kNone;
  CellTest locked = nullptr;  // the second test
  bool white = false;         // the back colour made white before the write
  CellLet let = nullptr;
  // The member the cell is shown again from, unwritten, when the Let fails; every row with a
  // Let has one.
  CellGet back = nullptr;
  std::span<const ShownCell> refresh{};
  CellStep after = nullptr;
  Then then = Then::kShow;
};

// Every rule, the layer grid's then the layout grid's; each column keyword of the two grids
// once, the columns without a rule among them.
std::span<const CellRule> cellRules();

// The row of a keyword, without regard to case; nullptr when no column has it.
const CellRule* findCellRule(std::string_view keyword);

// Runs a row on the call: enable, first test, second test, white, the Let while applying,
// the step after; true when the setter stops before its display step. A Let that fails, by
// raising or by a failure its member traps, leaves the cell showing the member read back and
// ends the rule. Errors reach the caller.
bool runCellRule(const CellRule& rule, CellCall& call);

}  // namespace tessaly
