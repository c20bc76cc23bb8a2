// Column keywords of the layer grid and the layout grid and their indexes (getcolnum), and the
// shared access to the per-column tables and the layer window's grid.
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/checked_index.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/state.h"
#include "grid/column_tables.h"
#include "grid/services.h"
#include "platform/app.h"
#include "platform/controls/control.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/image.h"
#include "platform/controls/picture_box.h"
#include "platform/text.h"

namespace tessaly {
namespace {

struct ColumnKeyword {
  std::string_view name;
  int16_t index;  // the layer grid's index for a MapX host
};

// The layer grid's keywords, then the layout grid's; the first match wins.
constexpr ColumnKeyword kKeywords[] = {
    {"layer", 0},
    {"order", 1},
    {"group", 2},
    {"visible", 3},
    {"show nodes", 4},
    {"show directions", 5},
    {"show centroids", 6},
    {"selectable", 7},
    {"editable", 8},
    {"fastedit", 9},
    {"undo", 10},
    {"readonly", 11},
    {"autolabel", 12},
    {"type", 13},
    {"style", 14},
    {"override", 15},
    {"zoom layer", 16},
    {"zoom min", 17},
    {"zoom max", 18},
    {"label properties", 19},
    {"label visible", 19},
    {"label dataset", 20},
    {"label field", 21},
    {"label overlap", 22},
    {"label duplicate", 23},
    {"label partial", 24},
    {"label count", 25},
    {"label orient", 26},
    {"label rotate", 27},
    {"label offset", 28},
    {"label line", 29},
    {"label line style", 30},
    {"label zoom", 31},
    {"label zoom min", 32},
    {"label zoom max", 33},
    {"info", 34},
    {"table path", 35},
    {"coordsys", 36},
    {"user info", 37},
    {"user eval", 38},
    {"frame number", 0},
    {"frame type", 1},
    {"window", 2},
    {"x1", 3},
    {"x2", 4},
    {"y1", 5},
    {"y2", 6},
    {"center x", 7},
    {"center y", 8},
    {"fill frame", 9},
    {"object style", 10},
};

static_assert(
    [] {
      for (const ColumnKeyword& k : kKeywords)
        for (char c : k.name)
          if (c >= 'A' && c <= 'Z') return false;
      return true;
    }(),
    "the keywords are lower case: a matched keyword is the column name lower-cased");

// The layout keywords start here; TessalyX knows only the layer grid's.
constexpr size_t kFirstLayoutKeyword = 40;
static_assert(kKeywords[kFirstLayoutKeyword].name == "frame number");

constexpr int16_t kLabelDataset = 20;
// Beside MapInfo there is no "label dataset" column and the columns after it move left.
constexpr int16_t kFirstShiftedColumn = 21;

// The keyword equal to `colname` without regard to case among the first `known`, or nullptr.
const ColumnKeyword* keywordNamed(std::string_view colname, size_t known) {
  using Names = std::unordered_map<std::string_view, size_t, platform::IHash, platform::IEqual>;
  // The first of equal names, as a search from the start would find.
  static const Names byName = [] {
    Names names;
    for (size_t i = 0; i < std::size(kKeywords); ++i) names.emplace(kKeywords[i].name, i);
    return names;
  }();
  const auto it = byName.find(colname);
  return it == byName.end() || it->second >= known ? nullptr : &kKeywords[it->second];
}

struct Lookup {
  int16_t index = 0;    // getcolnum's answer
  bool column = false;  // the answer addresses a column of the current grid
};

Lookup lookup(std::string_view colname) {
  Lookup result;
  leaveOnError("error from getcolnum ", [&] {
    const bool earlier = platform::App::build() == platform::Build::TessalyX;
    const size_t known = earlier ? kFirstLayoutKeyword : std::size(kKeywords);
    const ColumnKeyword* match = keywordNamed(colname, known);
    if (!match) {
      writelog("Unknown column name " + platform::lower(colname));
      return;
    }
    const std::string_view name = match->name;
    int16_t index = match->index;
    if (index == kLabelDataset && state.gMapInfoMode) {
      result.index = -1;
      return;
    }
    if (state.gMapInfoMode && index >= kFirstShiftedColumn) --index;
    // A table-like grid's names are its table's columns: a keyword never takes their place.
    if (index > 0 && !isTableGrid(state.gGridKind)) {
      std::string& recorded = checkedAt(state.gColNames, index);
      if (recorded != name) recorded = name;
    }
    if (index > state.gColCount) {
      // TessalyX answers the index all the same, after a log line.
      if (earlier) {
        writelog("Max columns exceeded");
        result.index = index;
      }
      return;
    }
    result = {index, true};
  });
  return result;
}

}  // namespace

int16_t getcolnum(std::string_view colname) {
  return lookup(colname).index;
}

int16_t findcolumn(std::string_view colname) {
  const Lookup found = lookup(colname);
  return found.column ? found.index : int16_t{-1};
}

void growColumnTables(size_t slots) {
  SharedState& s = state;
  auto grow = [slots](auto& table) {
    if (table.size() < slots) table.resize(slots);
  };
  grow(s.gColFlags);
  grow(s.gColNames);
  grow(s.gColWidths);
  grow(s.gColTips);
  grow(s.gColGroup);
  grow(s.gColGroupNo);
}

platform::controls::Control& layerControl(std::string_view name, int32_t index) {
  return layerForm().control<platform::controls::Control>(name, index);
}

const platform::Picture& holderPicture(const platform::controls::Control& holder) {
  if (const auto* image = dynamic_cast<const platform::controls::Image*>(&holder))
    return image->picture();
  if (const auto* box = dynamic_cast<const platform::controls::PictureBox*>(&holder))
    return box->picture();
  platform::raise(platform::err::kMemberNotSupported);
}

}  // namespace tessaly
