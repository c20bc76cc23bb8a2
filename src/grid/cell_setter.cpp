// setpropandcell: the one way a layer's or a layout frame's property reaches its grid cell and,
// while gApplyEdits is on, the map. The column keyword's row of the rule table (cell_rules.h)
// says when the cell applies and what is written; this file finds it and shows the value.
#include <string>
#include <string_view>

#include "core/checked_index.h"
#include "core/failure.h"
#include "core/shared_functions.h"
#include "core/state.h"
#include "grid/cell_rules.h"
#include "grid/cells.h"
#include "grid/column_tables.h"
#include "grid/services.h"
#include "platform/app.h"
#include "platform/controls/flexgrid.h"
#include "platform/text.h"

namespace tessaly {
namespace {

using platform::Variant;

constexpr int16_t kToggleFlag = 1;

// The text a value shows: numbers in their shortest round-trip form, strings as they are.
std::string valueText(const Variant& v) {
  switch (v.kind()) {
    case Variant::Kind::Integer:
    case Variant::Kind::Long:
    case Variant::Kind::Single:
    case Variant::Kind::Double:
    case Variant::Kind::String:
      return v.toString();
    default:
      return {};
  }
}

// A keyword with a rule of its own in this build.
const CellRule* ruleOf(std::string_view key) {
  const CellRule* rule = findCellRule(key);
  if (!rule || rule->then == Then::kNoRule) return nullptr;
  if (rule->earlier == Earlier::kUnknown && platform::App::isEarlierBuild()) return nullptr;
  return rule;
}

void setCell(CellCall& c) {
  c.col = getcolnum(c.colname);
  c.grid.setCol(c.col);
  // A member of a collapsed column group is not drawn, but a value for the map still reaches
  // it: the width decides what is shown, never what is set or copied.
  const bool folded = c.grid.colWidth(c.col) == 0;
  if (folded && !c.apply) return;
  c.row = c.grid.row();
  c.text = valueText(c.value);

  bool stop = false;
  if (const CellRule* rule = ruleOf(c.colname))
    stop = runCellRule(*rule, c);
  else
    writelog("unknown cell " + std::string(c.colname));
  if (stop || !c.show) return;
  if (c.value.kind() == Variant::Kind::Boolean) {
    imageon(c.value.toBool());
    return;
  }
  if ((checkedAt(state.gColFlags, c.col) & kToggleFlag) != 0) return;
  if (!c.value.isNumeric() && !c.value.isString()) return;
  c.grid.setTextMatrix(c.row, c.col, c.text);
  if (folded) return;
  const int32_t length = captionLength(c.text);
  int32_t& stored = checkedAt(state.gColWidths, c.col);
  if (length * kTwipsPerCaptionChar > stored) {
    stored = (length + 2) * kTwipsPerCaptionChar;
    c.grid.setColWidth(c.col, stored);
  }
}

}  // namespace

bool setpropandcell(std::string_view colname, const Variant& value, bool showcell) {
  const FailuresSince failures;
  // Log and leave; the log line's prefix is built only on a failure.
  trapped(
      [&] {
        CellCall c{lyrGrid(), colname, value, showcell, state.gApplyEdits, 0, 0, {}};
        state.gRowSettingsOwnChange = true;
        setCell(c);
      },
      [&](const std::string& error) {
        writelog("Error from setpropandcell " + std::string(colname) + " " + error);
      });
  return !failures.any();
}

}  // namespace tessaly
