// The column attribute tables of each grid kind: the layer grid's 39 columns (38 beside
// MapInfo), the layout grid's 11 and a browsed table's fields, with their flag words, column
// groups and tooltips.
#include <span>
#include <string>
#include <string_view>

#include "core/checked_index.h"
#include "core/failure.h"
#include "core/shared_functions.h"
#include "core/state.h"
#include "grid/column_tables.h"
#include "grid/services.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/automation/variant.h"
#include "platform/mapx.h"

namespace tessaly {
namespace {

constexpr int16_t kMapXColumns = 39;
constexpr int16_t kMapInfoColumns = 38;  // no "label dataset"
constexpr int16_t kLayoutColumnCount = 11;

// Flag words (the tests the grid procedures make are listed with the tables).
constexpr int16_t kFlagToggle = 1;
constexpr int16_t kFlagTableField = 8;
constexpr int16_t kFlagObjectColumn = 1;

// Appended to the tooltip of every group head but user info.
constexpr std::string_view kHint = " [Double click header to expand/collapse group]";

// A tooltip built from a fixed part, the map's unit name in brackets after it when withUnit,
// and the hint when withHint.
struct LayerColumn {
  std::string_view name;
  int16_t flag;
  std::string_view head;  // the head column of the column's group; "" in no group
  int16_t groupNo;        // on heads only
  std::string_view tip;
  bool withUnit = false;
  bool withHint = false;
};

// The layer grid's columns in order. A column's group head is looked up by its name, so the
// table holds for both hosts.
constexpr LayerColumn kLayerColumns[] = {
    {"layer", 32, "", 0, "Layer name"},
    {"order", 16, "", 0, "Layer order - drag cell to move layer(s)"},
    {"group", 1032, "", 0,
     "Layer group - right click sets new group; Double click LAYER to collapse/expand a group"},
    {"visible", 1, "visible", 1, "Layer visibile? ", false, true},
    {"show nodes", 1, "visible", 0, "Show region and line nodes"},
    {"show directions", 1, "visible", 0, "Show line directions"},
    {"show centroids", 1, "visible", 0, "Show region centroids"},
    {"selectable", 1, "", 0, "Layer selectable?"},
    {"editable", 1, "editable", 2, "Editable ", false, true},
    {"fastedit", 1, "editable", 0, "Fastedit"},
    {"undo", 1, "editable", 0, "Undo - Warning: table edits become permanent "},
    {"readonly", 1, "editable", 0, "Readonly - Warning: change is permanent for this session"},
    {"autolabel", 1, "", 0, "Autolabels?"},
    {"type", 1040, "style", 0, "Layer feature type"},
    {"style", 2, "style", 3, "Layer override style ", false, true},
    {"override", 17, "style", 0, "Layer override sample"},
    {"zoom layer", 1, "zoom layer", 4, "Zoom layer?", false, true},
    {"zoom min", 4, "zoom layer", 0, "Minimum zoom ", true},
    {"zoom max", 4, "zoom layer", 0, "Maximum zoom ", true},
    {"label properties", 129, "label properties", 5, "Label Style", false, true},
    {"label dataset", 1072, "label properties", 0, "Label data set"},
    {"label field", 1056, "label properties", 0, "Label expression"},
    {"label overlap", 1, "label properties", 0, "Allow overlapping labels?"},
    {"label duplicate", 1, "label properties", 0, "Allow duplicate labels?"},
    {"label partial", 1, "label properties", 0, "Label partial segments?"},
    {"label count", 4, "label properties", 0, "Label count - maximum"},
    {"label orient", 1, "label properties", 0, "Label position relative to object"},
    {"label rotate", 1, "label properties", 0, "Rotate label with line"},
    {"label offset", 4, "label properties", 0, "Label offset from object (points)"},
    {"label line", 1, "label properties", 0, "Label line?"},
    {"label line style", 1, "label properties", 0, "Label line style"},
    {"label zoom", 1, "label properties", 0, "Label visibility "},
    {"label zoom min", 4, "label properties", 0, "Label minimum zoom ", true},
    {"label zoom max", 4, "label properties", 0, "Label maximum zoom ", true},
    {"info", 20, "info", 6, "Feature count ", false, true},
    {"table path", 24, "info", 0, "Table path"},
    {"coordsys", 24, "info", 0, "Table Coordsys"},
    {"user info", 32, "user info", 7,
     "Pick from attribute list(Enter to clear; Dbl Clk to update result column)"},
    {"user eval", 24, "user info", 0, "Evaluated user attribute"},
};

constexpr std::string_view kEarlierUserInfoTip = "Pick from layer or table attribute";

struct LayoutColumn {
  std::string_view name;
  int16_t flag;
  std::string_view tip;
};

// Columns 1 to 10 of the layout grid; column 0 ("frame number") keeps what the previous grid
// left in it.
constexpr LayoutColumn kLayoutColumns[] = {
    {"frame type", 16, "Object type"},
    {"window", 16, "Window name"},
    {"x1", 4, "Bounds - X1"},
    {"x2", 4, "Bounds - X2"},
    {"y1", 4, "Bounds - Y1"},
    {"y2", 4, "Bounds - Y2"},
    {"center x", 4, "Center - X"},
    {"center y", 4, "Center - Y"},
    {"fill frame", kFlagToggle, "Fill frame with contents"},
    {"object style", kFlagToggle, "Frame/object - Info and style"},
};

// The name of the map's distance unit: MapInfo's own abbreviation beside MapInfo, the name of
// the map's unit code for a MapX host.
std::string mapUnitName() {
  if (!state.gMapper) platform::raise(platform::err::kObjectNotSet);
  if (state.gMapInfoMode) return unitname(state.gMapper->get("mapunit"));
  return unitname(platform::Variant(state.gMapper->mapUnit()));
}

void clearGroupsAndTips(int16_t last) {
  SharedState& s = state;
  for (int32_t i = 1; i <= last; ++i) {
    checkedAt(s.gColGroup, i) = 0;
    checkedAt(s.gColGroupNo, i) = 0;
    checkedAt(s.gColTips, i).clear();
  }
}

platform::Object& props() {
  if (!state.gProps) platform::raise(platform::err::kObjectNotSet);
  return *state.gProps;
}

}  // namespace

void setMapcolatts() {
  SharedState& s = state;
  leaveOnError("Error from setMapcolatts ", [&] {
    // TessalyX leaves the column count to its callers and fills every column's slot whatever
    // that count, a slot beyond the tables being an error.
    const bool earlier = platform::App::build() == platform::Build::TessalyX;
    const auto column = [earlier](std::string_view name) {
      return earlier ? getcolnum(name) : findcolumn(name);
    };
    if (!earlier) s.gColCount = s.gMapInfoMode ? kMapInfoColumns : kMapXColumns;
    clearGroupsAndTips(s.gColCount);
    for (const LayerColumn& entry : kLayerColumns) {
      const int16_t col = column(entry.name);
      if (col < 0) continue;  // "label dataset" beside MapInfo
      checkedAt(s.gColFlags, col) = entry.flag;
      if (!entry.head.empty()) checkedAt(s.gColGroup, col) = column(entry.head);
      if (entry.groupNo > 0) checkedAt(s.gColGroupNo, col) = entry.groupNo;
      std::string tip(earlier && entry.name == "user info" ? kEarlierUserInfoTip : entry.tip);
      if (entry.withUnit) tip += "(" + mapUnitName() + ")";
      if (entry.withHint) tip += kHint;
      checkedAt(s.gColTips, col) = std::move(tip);
    }
  });
}

void setLayoutcolatts() {
  SharedState& s = state;
  leaveOnError("Error from setLayoutcolatts ", [&] {
    s.gColCount = kLayoutColumnCount;
    clearGroupsAndTips(s.gColCount);
    for (const LayoutColumn& column : kLayoutColumns) {
      const int16_t col = findcolumn(column.name);
      if (col < 0) continue;
      checkedAt(s.gColFlags, col) = column.flag;
      checkedAt(s.gColTips, col) = std::string(column.tip);
    }
  });
}

void setTablecolatts() {
  SharedState& s = state;
  // The table grid's failures carry the layout set-up's name, as the host's log readers know
  // them.
  leaveOnError("Error from setLayoutcolatts ", [&] {
    const platform::Variant table[] = {platform::Variant(s.gTableId)};
    const int16_t fields = props().get("FieldCount", table).toInteger();
    // Column 0 holds the row id; one more slot for the object column of a mappable table.
    growColumnTables(static_cast<size_t>(fields < 0 ? 0 : fields) + 2);
    s.gColCount = fields;
    checkedAt(s.gColTips, 0) = s.gBrowseTable;
    for (int16_t i = 1; i <= s.gColCount; ++i) {
      const platform::Variant column[] = {platform::Variant(i), platform::Variant(s.gTableId)};
      checkedAt(s.gColGroup, i) = 0;
      checkedAt(s.gColGroupNo, i) = 0;
      checkedAt(s.gColTips, i) = props().get("ColType", column).toString();
      checkedAt(s.gColFlags, i) = kFlagTableField;
      checkedAt(s.gColNames, i) = props().get("colname", column).toString();
    }
    if (!s.gMapper) platform::raise(platform::err::kObjectNotSet);
    const platform::Variant tableid[] = {platform::Variant(static_cast<int16_t>(s.gTableId))};
    if (s.gMapper->get("TableMappable", tableid).toBool()) {
      ++s.gColCount;
      checkedAt(s.gColGroup, s.gColCount) = 0;
      checkedAt(s.gColGroupNo, s.gColCount) = 0;
      checkedAt(s.gColTips, s.gColCount) = "Object type";
      checkedAt(s.gColFlags, s.gColCount) = kFlagObjectColumn;
    }
  });
}

}  // namespace tessaly
