// The table-like grids (a browsed table, the symbol catalog ~vqSymCat, the workspace view and
// the metadata view): LoadTableGrid sets up the rows and loads the first block, LoadTableRows
// loads a block of records. Grid row r shows record r: a deleted record shows "Deleted" in its
// own row, so that later blocks, sorting and the selection find each record where it belongs.
#include <algorithm>
#include <string>
#include <vector>

#include "catalogs/services.h"
#include "core/checked_index.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/shared_functions.h"
#include "core/state.h"
#include "grid/cells.h"
#include "grid/column_tables.h"
#include "grid/services.h"
#include "platform/automation/variant.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/picture.h"
#include "platform/controls/progress_bar.h"
#include "platform/mapinfo.h"
#include "platform/mbtext.h"
#include "platform/os/dialogs.h"
#include "platform/os/files.h"
#include "platform/text.h"

namespace tessaly {
namespace {

using platform::Variant;
using platform::controls::FlexGrid;

constexpr int32_t kTableGridFore = 0xFF0000;
constexpr int16_t kTablePictureTop = 3;
constexpr int32_t kTableFirstBlock = 200;
constexpr int16_t kTableFieldFlag = 8;
constexpr int16_t kTableObjectFlag = 1;
constexpr int32_t kSymbolRowHeight = 400;
constexpr int32_t kFirstSymbolColumn = 3;
constexpr float kSymbolFontSize = 18;
constexpr float kHiddenNameFontSize = 4;
constexpr int32_t kProgressEvery = 100;
constexpr std::string_view kTableSymbolCatalog = "~vqSymCat";

std::string tableSig(int64_t n) {
  return platform::mbSigned(n);
}

platform::controls::Control* tableProgressBar() {
  return layerForm().find("ProgressBar1");
}

void tableEventsAndBars(std::string_view onOff) {
  mapInfo().Do("set event processing " + std::string(onOff));
  mapInfo().Do("set progressbars " + std::string(onOff));
}

// The MapBasic expressions of one record: each column's value, the end-of-table test and the
// row id.
struct RecordReads {
  std::vector<std::string> columns;  // [c - 1]; "" for a column that is neither
  std::string eot, rowid, next;
};

RecordReads recordReads(const std::string& table) {
  RecordReads reads;
  const SharedState& s = state;
  for (int16_t c = 1; c <= s.gColCount; ++c) {
    const int16_t flags = checkedAt(s.gColFlags, c);
    if (flags == kTableFieldFlag)
      reads.columns.push_back(table + ".Col" + platform::mbPlain(int64_t{c}));
    else if (flags == kTableObjectFlag)
      reads.columns.push_back(table + ".obj");
    else
      reads.columns.emplace_back();
  }
  reads.eot = "Eot(" + table + ")";
  reads.rowid = table + ".rowid";
  reads.next = "fetch next from " + table;
  return reads;
}

void widenColumn(int16_t col, size_t textLength) {
  int32_t& stored = checkedAt(state.gColWidths, col);
  stored = Max(stored, static_cast<int32_t>(textLength + 2) * kTwipsPerCaptionChar);
}

// A symbol catalog cell of column 3 and up: the symbol as a character of the row's font, or a
// custom symbol's bitmap with its name hidden behind blanks. True when the cell is done.
bool symbolCell(FlexGrid& grid, int32_t r, int16_t c, const std::string& font,
                std::string& v) {
  grid.setRow(r);
  grid.setCol(c);
  if (platform::lower(font) == "custom symbols" && v != "0") {
    const std::string path = GetCustSymDir(v) + "\\" + v;
    if (platform::os::FileExists(path)) {
      grid.setCellFontSize(kHiddenNameFontSize);
      grid.setCellBackColor(kCellGrey);
      grid.setCellForeColor(kCellGrey);
      grid.setTextMatrix(r, c, std::string(21, ' ') + v);
      grid.setCellPicture(platform::loadPicture(platform::os::nativePath(path)));
      grid.setCellPictureAlignment(kTablePictureTop);
      return true;
    }
  } else {
    grid.setCellFontName(font);
    grid.setCellFontSize(kSymbolFontSize);
  }
  if (v == "0") v.clear();
  return false;
}

// One record into grid row r, from the record MapInfo has fetched; on a user's table the
// record's object is noted by its kind and place under its row id.
void recordRow(FlexGrid& grid, int32_t r, const RecordReads& reads, const std::string& id,
               bool symbols) {
  SharedState& s = state;
  platform::mapinfo::Application& mi = mapInfo();
  if (symbols) grid.setRowHeight(r, kSymbolRowHeight);
  grid.setTextMatrix(r, 0, id);
  widenColumn(0, tableSig(r).size());
  std::string font;
  for (int16_t c = 1; c <= s.gColCount; ++c) {
    const std::string& expression = reads.columns[static_cast<size_t>(c - 1)];
    std::string v = expression.empty() ? std::string() : mi.Eval(expression);
    if (symbols && !v.empty()) {
      if (c == 1) font = v;
      if (c >= kFirstSymbolColumn && symbolCell(grid, r, c, font, v)) continue;
    }
    if (checkedAt(s.gColFlags, c) == kTableObjectFlag && !symbols && IsUserTable(s.gBrowseTable)) {
      const auto record = static_cast<int32_t>(platform::leadingNumber(id));
      s.gRowObjects[record] = v;
      // A place MapInfo does not tell leaves the record known by its kind.
      if (!v.empty())
        goOn([&] {
          s.gRowObjects[record] = v + "\t" + mi.Eval(tableObjectLook(s.gBrowseTable + ".obj", v));
        });
    }
    if (v.empty() && checkedAt(s.gColFlags, c) == kTableObjectFlag) v = "null";
    grid.setTextMatrix(r, c, v);
    widenColumn(c, v.size());
  }
}

// The Select into ~vqtemp closes the old ~vqtemp and opens the new one last: the tables opened
// after the old one move up a number, perhaps the browsed table among them. Its number, and
// the grid's window number that holds it, follow.
void keepTableNumber(const std::string& table) {
  SharedState& s = state;
  const auto number = static_cast<int32_t>(platform::leadingNumber(
      mapInfo().Eval("TableInfo(" + table + "," + tableSig(kTableInfoNumber) + ")")));
  if (number <= 0 || number == s.gTableId) return;
  if (s.gMapWin == s.gTableId) s.gMapWin = number;
  s.gTableId = number;
}

void loadRows(int32_t& first, int32_t last) {
  SharedState& s = state;
  FlexGrid& grid = lyrGrid();
  platform::mapx::LayerProps& props = currentProps();
  const std::string& table = s.gBrowseTable;
  const Variant browsed[] = {Variant(int32_t{0}), Variant(table)};
  if (props.get("seamless", browsed).toBool()) return;
  const bool symbols = table == kTableSymbolCatalog;
  platform::mapinfo::Application& mi = mapInfo();

  mi.Do("Select col1 from " + table + "  into ~vqtemp noselect");
  keepTableNumber(table);
  const Variant temp[] = {Variant(int32_t{0}), Variant("~vqtemp")};
  if (props.get("count", temp).toLong() != s.gLayerCount) {
    while (first <= last && first <= s.gLayerCount) {
      const Variant row[] = {Variant(first), Variant(false)};
      if (!props.get("IsRowDeleted", row).toBool()) break;
      grid.setTextMatrix(first, 0, "Deleted");
      ++first;
    }
  }
  if (first > last) return;
  if (s.gLayerCount > 0) mi.Do("fetch rec " + tableSig(first) + " from " + table);

  const int32_t n = std::min(last, s.gLayerCount);
  const RecordReads reads = recordReads(table);
  platform::controls::Control* bar = tableProgressBar();
  auto* progress = dynamic_cast<platform::controls::ProgressBar*>(bar);
  if (bar) {
    bar->setVisible(true);
    bar->setToolTipText("Loading " + tableSig(int64_t{n} - first) + " records");
  }
  int32_t r = first;
  while (r <= n) {
    s.gCurLayer = r;
    if (mi.Eval(reads.eot) == "T") {
      // The records ran out: the rows left show no record.
      for (; r <= n; ++r) grid.setTextMatrix(r, 0, "Deleted");
      break;
    }
    const std::string id = mi.Eval(reads.rowid);
    // Fetch Next passed over deleted records: their rows say so.
    const auto record = static_cast<int32_t>(platform::leadingNumber(id));
    for (; r < record && r <= n; ++r) grid.setTextMatrix(r, 0, "Deleted");
    if (r > n) break;
    recordRow(grid, r, reads, id, symbols);
    mi.Do(reads.next);
    if (r % kProgressEvery == 0 && n > first && progress)
      progress->setValue(static_cast<float>((int64_t{r} - first) * 100 / (int64_t{n} - first)));
    ++r;
  }
}

}  // namespace

std::string tableObjectLook(const std::string& object, std::string_view kind) {
  std::string expression;
  // A point's place is its centre; the other kinds have bounds as well.
  if (!platform::iequals(kind, "point"))
    for (const int64_t code : {kObjGeoMinX, kObjGeoMinY, kObjGeoMaxX, kObjGeoMaxY})
      expression += "Str$(ObjectGeography(" + object + "," + tableSig(code) + ")) + \" \" + ";
  return expression + "Str$(CentroidX(" + object + ")) + \" \" + Str$(CentroidY(" + object + "))";
}

std::string tableColumnsLook(const std::string& table) {
  platform::mapinfo::Application& mi = mapInfo();
  const std::string count =
      mi.Eval("TableInfo(" + table + "," + tableSig(kTableInfoColumns) + ")");
  const auto columns = static_cast<int64_t>(platform::leadingNumber(count));
  std::string expression;
  for (int64_t c = 1; c <= columns; ++c) {
    const std::string column = "ColumnInfo(" + table + ",\"Col" + platform::mbPlain(c) + "\",";
    if (!expression.empty()) expression += " + Chr$(9) + ";
    expression += column + tableSig(kColumnInfoName) + ") + \" \" + Str$(" + column +
                  tableSig(kColumnInfoType) + ")) + \" \" + Str$(" + column +
                  tableSig(kColumnInfoWidth) + ")) + \" \" + Str$(" + column +
                  tableSig(kColumnInfoDecimals) + "))";
  }
  return count + (expression.empty() ? std::string() : "\t" + mi.Eval(expression));
}

void LoadTableRows(int32_t first, int32_t last) {
  platform::controls::Forms::setScreenMousePointer(platform::controls::kPointerHourglass);
  trapped([&] { loadRows(first, last); }, [](const std::string& error) {
    platform::os::dialogs().MsgBox(" " + error, platform::os::kMbOk);
  });
  // However the load ended: the bar hidden, the pointer back.
  goOn([] {
    if (platform::controls::Control* bar = tableProgressBar()) bar->setVisible(false);
  });
  goOn([] { platform::controls::Forms::setScreenMousePointer(platform::controls::kPointerDefault); });
}

void LoadTableGrid(bool) {
  SharedState& s = state;
  bool cursorHidden = false;
  const auto load = [&] {
    if (s.gMapInfoMode) {
      ShowMouseCursor(0);
      cursorHidden = true;
    }
    s.gSorted = false;
    // What the rows and columns are read from, for MapInfo's later changes to be seen.
    s.gRowObjects.clear();
    s.gTableLook.clear();
    if (s.gGridKind == kTableGrid && IsUserTable(s.gBrowseTable))
      goOn([&] { s.gTableLook = tableColumnsLook(s.gBrowseTable); });
    mapInfo().Do("Set Coordsys Earth");
    FlexGrid& grid = lyrGrid();
    grid.setRedraw(false);
    const int32_t records = std::max(s.gLayerCount, 0);
    // Rows of an earlier load (or of a sort) go: the rows not loaded yet stay empty.
    grid.setRows(1);
    grid.setRows(records + 1);
    platform::controls::Forms::setScreenMousePointer(platform::controls::kPointerHourglass);

    const Variant table[] = {Variant(s.gTableId)};
    const bool editable = !currentProps().get("Readonly", table).toBool();
    const int32_t cols = grid.cols();
    s.gCellEnabled.assign(1, std::vector<bool>(static_cast<size_t>(cols), editable));
    if (s.gGridKind == kWorkspaceGrid && cols > 1) s.gCellEnabled[0][1] = false;
    const int32_t back = editable ? kCellWhite : kCellGrey;
    const auto paintBody = [&] {
      grid.setRow(1);
      grid.setCol(1);
      grid.setRowSel(grid.rows() - 1);
      grid.setColSel(cols - 1);
      const int16_t fill = grid.fillStyle();
      grid.setFillStyle(FlexGrid::kFillRepeat);
      grid.setCellBackColor(back);
      grid.setFillStyle(fill);
    };
    if (records >= 1 && cols > 1) paintBody();

    s.gCurLayer = 1;
    s.gErrMark = ".0045 ";
    tableEventsAndBars("off");
    s.gApplyEdits = false;
    s.gClickedLayer = 0;
    s.gRowsLoaded = s.gBrowseTable == kTableSymbolCatalog ? records : std::min(records, kTableFirstBlock);
    grid.setRow(0);
    LoadTableRows(1, s.gRowsLoaded);
    for (int16_t c = 0; c <= s.gColCount && c < cols; ++c)
      grid.setColWidth(c, checkedAt(s.gColWidths, c));

    if (records >= 1) {
      grid.setTopRow(1);
      if (cols > 1) paintBody();
    }
    grid.setForeColor(kTableGridFore);
    grid.setEnabled(true);
    grid.setCellPictureAlignment(kTablePictureTop);
    grid.setRow(0);
    grid.setCol(0);
    grid.setRedraw(true);
    grid.refresh();
    tableEventsAndBars("on");
    platform::controls::Forms::setScreenMousePointer(platform::controls::kPointerDefault);
    if (cursorHidden) ShowMouseCursor(1);
    cursorHidden = false;
  };
  if (trapped(load, [&](const std::string& error) {
        writelog("From LoadTableGrid " + s.gErrMark + error);
      }))
    return;
  goOn([] { platform::controls::Forms::setScreenMousePointer(platform::controls::kPointerDefault); });
  if (s.gMapInfoMode) goOn([] { tableEventsAndBars("on"); });
  if (cursorHidden) ShowMouseCursor(1);
  goOn([] { lyrGrid().setRedraw(true); });
}

}  // namespace tessaly
