// The flexible grid model: structure and geometry, selection, cell content, sorting, and the
// grid's handling of presses, sweeps, keys and drags.
#include "platform/controls/flexgrid.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include "platform/automation/error.h"
#include "platform/controls/colors.h"
#include "platform/text.h"

namespace platform::controls {
namespace {

// Key codes the grid moves by.
constexpr int16_t kKeyPageUp = 33, kKeyPageDown = 34;

// Reads a design property as a long, or returns the fallback when the design lacks it.
int32_t designValue(const ControlDesign& d, const char* prop, int32_t fallback) {
  auto it = d.props.find(prop);
  return it == d.props.end() ? fallback : it->second.toLong();
}

// Clamps only from above: positions are sums of non-negative sizes, so only overflow past the
// int32 range needs capping.
int32_t clampToInt32(int64_t v) {
  return static_cast<int32_t>(std::min<int64_t>(v, std::numeric_limits<int32_t>::max()));
}

// A sort key that reads as a number when the whole text (blanks aside) is one.
struct SortKey {
  // True when the whole trimmed text parsed as one number.
  bool numeric = false;
  double number = 0;
  // The untrimmed text in lower case, which is compared when the two keys are not both numeric.
  std::string text;  // lower case
};

// " -12.5e3 " is numeric, while "12abc", ".", "+" and "1e" stay text because they lack mantissa
// digits, exponent digits, or an end after the number.
SortKey makeKey(std::string_view text) {
  SortKey key;
  key.text = lower(text);
  const std::string_view s = trim(text);
  const auto digit = [&](size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
  size_t i = 0, digits = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  while (digit(i)) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (digit(i)) ++i, ++digits;
  }
  // At least one mantissa digit is needed, before or after the point.
  if (digits == 0) return key;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    // An exponent marker must be followed by at least one digit.
    if (!digit(i)) return key;
    while (digit(i)) ++i;
  }
  // Anything left after the number makes the whole key text.
  if (i != s.size()) return key;
  key.numeric = true;
  key.number = leadingNumber(s);
  return key;
}

// Mixed keys can form a cycle: "9" < "10" as numbers, "10" < "1x" as text, and "1x" < "9" as text.
int compareKeys(const SortKey& a, const SortKey& b) {
  if (a.numeric && b.numeric) return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
  const int c = a.text.compare(b.text);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// A bottom-up merge sort, stable and safe with any comparison: mixed numeric and text keys
// do not form the strict weak order that std::stable_sort requires.
template <typename Less>
void mergeSort(std::vector<int32_t>& v, Less less) {
  // Each pass merges neighbouring runs of the given width into buf, then swaps. Every slot of buf
  // is written, so the swapped-out buffer can be reused; with n = 5 the passes use widths 1, 2 and
  // 4.
  const size_t n = v.size();
  std::vector<int32_t> buf(n);
  for (size_t width = 1; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      // The right element is taken only when it is strictly less, so equal elements keep their
      // original order.
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) buf[k++] = less(v[j], v[i]) ? v[j++] : v[i++];
      while (i < mid) buf[k++] = v[i++];
      while (j < hi) buf[k++] = v[j++];
    }
    v.swap(buf);
  }
}

}  // namespace

FlexGrid::FlexGrid(Form& form, const ControlDesign& design)
    : Control(form, Kind::FlexGrid, design.name, design.index),
      foreColor_(kSysWindowText),
      backColor_(kSysWindow) {
  applyDesign(design);
  // Missing Rows and Cols give a 2 by 2 grid; Rows is at least kFixedRows and Cols at least 1.
  rows_ = std::max(kFixedRows, designValue(design, "Rows", 2));
  cols_ = std::max(1, designValue(design, "Cols", 2));
  cells_.assign(rows_, std::vector<Cell>(cols_));
  rowHeight_.assign(rows_, kDefaultRowHeight);
  colWidth_.assign(cols_, kDefaultColWidth);
  // The current cell starts at column 0 of the first row after the fixed ones, or at row 0 when
  // the grid has only fixed rows.
  row_ = rowSel_ = rows_ > kFixedRows ? kFixedRows : 0;
  col_ = colSel_ = 0;
  fillStyle_ = static_cast<int16_t>(designValue(design, "FillStyle", kFillSingle));
}

// --- Structure ---

void FlexGrid::setRows(int32_t rows) {
  // Growing appends empty cells at the default height, and shrinking drops the last rows.
  if (rows < kFixedRows) platform::raise(err::kInvalidPropertyValue);
  if (rows == rows_) return;
  cells_.resize(rows, std::vector<Cell>(cols_));
  rowHeight_.resize(rows, kDefaultRowHeight);
  rows_ = rows;
  notify("Rows");
  // The current cell and RowSel are pulled onto the last remaining row (SelChange fires only if
  // they moved), and TopRow is clamped again into the new range.
  select(std::min(row_, rows - 1), col_, std::min(rowSel_, rows - 1), colSel_);
  setTopRow(topRow_);
}

void FlexGrid::setCols(int32_t cols) {
  // Same as setRows for columns: at least one column, and the selection and LeftCol are clamped
  // afterwards.
  if (cols < 1) platform::raise(err::kInvalidPropertyValue);
  if (cols == cols_) return;
  for (auto& cells : cells_) cells.resize(cols);
  colWidth_.resize(cols, kDefaultColWidth);
  cols_ = cols;
  notify("Cols");
  select(row_, std::min(col_, cols - 1), rowSel_, std::min(colSel_, cols - 1));
  setLeftCol(leftCol_);
}

void FlexGrid::checkRow(int32_t row) const {
  if (row < 0 || row >= rows_) platform::raise(err::kInvalidRowValue);
}

void FlexGrid::checkCol(int32_t col) const {
  if (col < 0 || col >= cols_) platform::raise(err::kInvalidColValue);
}

int32_t FlexGrid::colWidth(int32_t col) const {
  checkCol(col);
  return colWidth_[col];
}

void FlexGrid::setColWidth(int32_t col, int32_t width) {
  // -1 restores the default size and 0 hides the column; a col of -1 applies the width to every
  // column. setRowHeight below works the same way for rows.
  if (width < -1) platform::raise(err::kInvalidPropertyValue);
  const int32_t w = width == -1 ? kDefaultColWidth : width;
  if (col == -1) {
    std::fill(colWidth_.begin(), colWidth_.end(), w);
  } else {
    checkCol(col);
    colWidth_[col] = w;
  }
  notify("ColWidth");
}

int32_t FlexGrid::rowHeight(int32_t row) const {
  checkRow(row);
  return rowHeight_[row];
}

void FlexGrid::setRowHeight(int32_t row, int32_t height) {
  if (height < -1) platform::raise(err::kInvalidPropertyValue);
  const int32_t h = height == -1 ? kDefaultRowHeight : height;
  if (row == -1) {
    std::fill(rowHeight_.begin(), rowHeight_.end(), h);
  } else {
    checkRow(row);
    rowHeight_[row] = h;
  }
  notify("RowHeight");
}

// Column 0 stays fixed at 0, and scrolling skips the columns before LeftCol. Widths [500, 1000,
// 1000, 1000] with LeftCol 2 give colPos(3) = 500 + 1000 = 1500.
int32_t FlexGrid::colPos(int32_t col) const {
  checkCol(col);
  if (col == 0) return 0;
  int64_t pos = colWidth_[0];
  for (int32_t c = leftCol_; c < col; ++c) pos += colWidth_[c];
  return clampToInt32(pos);
}

int32_t FlexGrid::rowPos(int32_t row) const {
  checkRow(row);
  if (row == 0) return 0;
  int64_t pos = rowHeight_[0];
  for (int32_t r = topRow_; r < row; ++r) pos += rowHeight_[r];
  return clampToInt32(pos);
}

// The inverse of colPos. With the same widths and LeftCol 2, x = 1200 passes edge 500 and lands
// before edge 1500, giving column 2; x past the last edge gives -1.
int32_t FlexGrid::colAt(int32_t x) const {
  if (x < 0) return -1;
  int64_t edge = colWidth_[0];
  if (x < edge) return 0;
  // A hidden column adds nothing to the edge, so it is never hit.
  for (int32_t c = leftCol_; c < cols_; ++c) {
    edge += colWidth_[c];
    if (x < edge) return c;
  }
  return -1;
}

// Row 0 is the header, and the rows that follow start at TopRow, mirroring colAt.
int32_t FlexGrid::rowAt(int32_t y) const {
  if (y < 0) return -1;
  int64_t edge = rowHeight_[0];
  if (y < edge) return 0;
  for (int32_t r = topRow_; r < rows_; ++r) {
    edge += rowHeight_[r];
    if (y < edge) return r;
  }
  return -1;
}

void FlexGrid::setTopRow(int32_t row) {
  // TopRow stays between kFixedRows and the last row, and Scroll is raised only when it changes.
  const int32_t top = std::clamp(row, kFixedRows, std::max(kFixedRows, rows_ - 1));
  if (top == topRow_) return;
  topRow_ = top;
  notify("TopRow");
  raiseEvent("Scroll");
}

void FlexGrid::setLeftCol(int32_t col) {
  // LeftCol stays between 1 and the last column, so column 0 never scrolls out.
  const int32_t left = std::clamp(col, 1, std::max(1, cols_ - 1));
  if (left == leftCol_) return;
  leftCol_ = left;
  notify("LeftCol");
  raiseEvent("Scroll");
}

bool FlexGrid::rowIsVisible(int32_t row) const {
  checkRow(row);
  if (row == 0) return true;
  // Rows above TopRow or with zero height are hidden; a row counts as visible once its top edge
  // lies inside the control, even if it is cut off.
  if (row < topRow_ || rowHeight_[row] == 0) return false;
  return rowPos(row) < height();
}

// --- Current cell and selection ---

void FlexGrid::select(int32_t row, int32_t col, int32_t rowSel, int32_t colSel) {
  // All selection setters end here, and SelChange fires only when one of the four values changed.
  if (row == row_ && col == col_ && rowSel == rowSel_ && colSel == colSel_) return;
  row_ = row, col_ = col, rowSel_ = rowSel, colSel_ = colSel;
  notify("Selection");
  raiseEvent("SelChange");
}

void FlexGrid::setRow(int32_t row) {
  checkRow(row);
  // Setting Row also collapses RowSel onto it; setRowSel and setColSel below move only the
  // selection's far end.
  select(row, col_, row, colSel_);
}

void FlexGrid::setCol(int32_t col) {
  checkCol(col);
  select(row_, col, rowSel_, col);
}

void FlexGrid::setRowSel(int32_t row) {
  checkRow(row);
  select(row_, col_, row, colSel_);
}

void FlexGrid::setColSel(int32_t col) {
  checkCol(col);
  select(row_, col_, rowSel_, col);
}

void FlexGrid::setFillStyle(int16_t style) {
  // Only the two fill styles are accepted; others raise 380.
  if (style != kFillSingle && style != kFillRepeat) platform::raise(err::kInvalidPropertyValue);
  fillStyle_ = style;
}

// --- Cell content ---

template <typename Apply>
void FlexGrid::forEachTarget(Apply apply) {
  // Repeat fills the rectangle between the current cell and RowSel/ColSel in either direction. Row
  // 5, RowSel 2, Col 1 and ColSel 3 cover rows 2 to 5 and columns 1 to 3, 12 cells. Single touches
  // only the current cell, and each call notifies once.
  if (fillStyle_ == kFillRepeat) {
    const auto [r0, r1] = std::minmax(row_, rowSel_);
    const auto [c0, c1] = std::minmax(col_, colSel_);
    for (int32_t r = r0; r <= r1; ++r)
      for (int32_t c = c0; c <= c1; ++c) apply(cells_[r][c]);
  } else {
    apply(cells_[row_][col_]);
  }
  notify("Cell");
}

const FlexGrid::Cell& FlexGrid::cell(int32_t row, int32_t col) const {
  checkRow(row);
  checkCol(col);
  return cells_[row][col];
}

const std::string& FlexGrid::textMatrix(int32_t row, int32_t col) const {
  return cell(row, col).text;
}

void FlexGrid::setTextMatrix(int32_t row, int32_t col, std::string text) {
  checkRow(row);
  checkCol(col);
  // TextMatrix addresses any cell, regardless of the selection and FillStyle.
  cells_[row][col].text = std::move(text);
  notify("Cell");
}

void FlexGrid::setText(const std::string& text) {
  forEachTarget([&](Cell& c) { c.text = text; });
}

void FlexGrid::setCellPicture(const Picture& picture) {
  forEachTarget([&](Cell& c) { c.picture = picture; });
}

void FlexGrid::setCellPictureAlignment(int16_t alignment) {
  if (alignment < 0 || alignment > kPictureTile) platform::raise(err::kInvalidPropertyValue);
  forEachTarget([&](Cell& c) { c.pictureAlignment = alignment; });
}

void FlexGrid::setCellBackColor(int32_t color) {
  forEachTarget([&](Cell& c) { c.backColor = color; });
}

void FlexGrid::setCellForeColor(int32_t color) {
  forEachTarget([&](Cell& c) { c.foreColor = color; });
}

void FlexGrid::setCellFontBold(bool bold) {
  forEachTarget([&](Cell& c) { c.fontBold = bold; });
}

void FlexGrid::setCellFontName(const std::string& name) {
  forEachTarget([&](Cell& c) { c.fontName = name; });
}

void FlexGrid::setCellFontSize(float points) {
  forEachTarget([&](Cell& c) { c.fontSize = points; });
}

void FlexGrid::setForeColor(int32_t color) {
  if (color == foreColor_) return;
  foreColor_ = color;
  notify("ForeColor");
}

void FlexGrid::setBackColor(int32_t color) {
  if (color == backColor_) return;
  backColor_ = color;
  notify("BackColor");
}

void FlexGrid::clear() {
  // Every cell is reset, fixed ones included; sizes, counts and the selection stay.
  for (auto& cells : cells_) std::fill(cells.begin(), cells.end(), Cell{});
  notify("Clear");
}

void FlexGrid::setSort(int16_t sort) {
  // Sort takes effect when it is set, on the selected rows; none does nothing, and other values
  // raise 380.
  if (sort == kSortNone) return;
  if (sort != kSortGenericAscending && sort != kSortGenericDescending)
    platform::raise(err::kInvalidPropertyValue);
  const bool descending = sort == kSortGenericDescending;
  const auto [r0, r1] = std::minmax(row_, rowSel_);
  const auto [c0, c1] = std::minmax(col_, colSel_);
  // Only rows r0..r1 are reordered. Columns c0..c1 are the keys, compared left to right, while the
  // cells outside them move along with their row.
  const int32_t count = r1 - r0 + 1, width = c1 - c0 + 1;

  // Row-major: the key of row r0 + i, column c0 + k sits at i * width + k.
  std::vector<SortKey> keys;  // [row - r0][col - c0]
  keys.reserve(static_cast<size_t>(count) * width);
  for (int32_t r = r0; r <= r1; ++r)
    for (int32_t c = c0; c <= c1; ++c) keys.push_back(makeKey(cells_[r][c].text));

  std::vector<int32_t> order(count);
  std::iota(order.begin(), order.end(), 0);
  mergeSort(order, [&](int32_t a, int32_t b) {
    for (int32_t k = 0; k < width; ++k) {
      const int cmp = compareKeys(keys[size_t(a) * width + k], keys[size_t(b) * width + k]);
      // Descending reverses each comparison, but rows whose keys all match keep their order
      // because the sort is stable.
      if (cmp != 0) return descending ? cmp > 0 : cmp < 0;
    }
    return false;
  });

  // Whole rows move: every cell of the row and its height.
  std::vector<std::vector<Cell>> cells(count);
  std::vector<int32_t> heights(count);
  // Rows are moved out into temporaries before being written back; writing in place would
  // overwrite rows the permutation has not yet read.
  for (int32_t i = 0; i < count; ++i) {
    cells[i] = std::move(cells_[r0 + order[i]]);
    heights[i] = rowHeight_[r0 + order[i]];
  }
  for (int32_t i = 0; i < count; ++i) {
    cells_[r0 + i] = std::move(cells[i]);
    rowHeight_[r0 + i] = heights[i];
  }
  notify("Sort");
}

void FlexGrid::setRedraw(bool redraw) {
  // The Redraw change is reported through changed itself, so it goes out even while notifications
  // are held back.
  if (redraw == redraw_) return;
  redraw_ = redraw;
  changed("Redraw");
}

void FlexGrid::refresh() {
  notify("Refresh");
}

void FlexGrid::notify(std::string_view property) {
  // While Redraw is off, property notifications are suppressed.
  if (redraw_) changed(property);
}

// --- Input ---

void FlexGrid::trackMouse(int32_t x, int32_t y) {
  // Either value becomes -1 when the point lies outside the rows or columns.
  mouseRow_ = rowAt(y);
  mouseCol_ = colAt(x);
}

void FlexGrid::onMouseDown(int16_t button, int16_t shift, int32_t x, int32_t y) {
  // A press gives the grid the focus before its MouseDown, so that the keys typed next come to
  // the grid, also once a window the press opened over it has closed.
  if (!hasFocus()) setFocus();
  trackMouse(x, y);
  sweeping_ = false;
  if (button == kLeftButton) {
    const int32_t r = mouseRow_, c = mouseCol_;
    // A press on a non-fixed cell either extends the selection from the current cell (with Shift)
    // or moves the current cell there, and starts a sweep.
    if (r >= kFixedRows && c >= 0) {
      if (shift & kShiftMask)
        select(row_, col_, r, c);
      else
        select(r, c, r, c);
      sweeping_ = true;
    } else if (r == 0 && c >= 1 && rows_ > kFixedRows) {
      // A header press selects the whole column. The corner cell (0, 0) selects nothing.
      select(kFixedRows, c, rows_ - 1, c);
    }
  }
  // MouseDown is raised after the selection changes, so a handler sees the new Row and Col.
  Control::onMouseDown(button, shift, x, y);
}

void FlexGrid::onMouseMove(int16_t button, int16_t shift, int32_t x, int32_t y) {
  trackMouse(x, y);
  // While sweeping with the left button held, the far end follows the pointer; positions over
  // fixed rows or off the columns leave the selection as it is.
  if (sweeping_ && (button & kLeftButton) && mouseRow_ >= kFixedRows && mouseCol_ >= 0)
    select(row_, col_, mouseRow_, mouseCol_);
  Control::onMouseMove(button, shift, x, y);
}

void FlexGrid::onMouseUp(int16_t button, int16_t shift, int32_t x, int32_t y,
                         bool endsDoubleClick) {
  trackMouse(x, y);
  // Only a left release ends the sweep.
  if (button == kLeftButton) sweeping_ = false;
  Control::onMouseUp(button, shift, x, y, endsDoubleClick);
}

std::optional<std::pair<int32_t, int32_t>> FlexGrid::contextPoint() const {
  // The centre of the current cell at the current scroll: colPos 1500 and width 1000 give x =
  // 2000.
  return std::make_pair(colPos(col_) + colWidth_[col_] / 2, rowPos(row_) + rowHeight_[row_] / 2);
}

void FlexGrid::onDblClick(int16_t shift, int32_t x, int32_t y) {
  trackMouse(x, y);
  // A double click ends any sweep that began with its first press.
  sweeping_ = false;
  Control::onDblClick(shift, x, y);
}

bool FlexGrid::sameClickTarget(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
  // Two presses count as the same target only when they fall in the same row and the same column.
  return rowAt(y1) == rowAt(y2) && colAt(x1) == colAt(x2);
}

// Skips hidden rows and stops at the fixed rows and at the last row, keeping the last row reached.
// From row 2, going down one step with row 3 hidden gives row 4; too many steps end on the last
// visible row.
int32_t FlexGrid::stepRow(int32_t from, int32_t dir, int32_t steps) const {
  int32_t row = from;
  for (int32_t r = from + dir; steps > 0 && r >= kFixedRows && r < rows_; r += dir) {
    if (rowHeight_[r] > 0) row = r, --steps;
  }
  return row;
}

// Unlike stepRow, this can reach column 0; with no visible column in that direction the column
// stays as it was.
int32_t FlexGrid::stepCol(int32_t from, int32_t dir) const {
  for (int32_t c = from + dir; c >= 0 && c < cols_; c += dir)
    if (colWidth_[c] > 0) return c;
  return from;
}

// Counts the visible rows from TopRow that fit whole below the header. Height 2000, header 300 and
// rows of 400 give 4, because a fifth row would end at 2300; the result is at least 1.
int32_t FlexGrid::pageRows() const {
  int64_t bottom = rowHeight_[0];
  int32_t count = 0;
  for (int32_t r = topRow_; r < rows_; ++r) {
    if (rowHeight_[r] == 0) continue;
    bottom += rowHeight_[r];
    if (bottom > height()) break;
    ++count;
  }
  return std::max(count, 1);
}

// Starts from the nearer of TopRow and the target, then drops rows off the top until the target
// fits. Header 300, rows of 400, height 1300, TopRow 1 and target 5: the bottom starts at 2300 and
// falls to 1900, 1500 and 1100, so TopRow becomes 4.
void FlexGrid::scrollIntoView(int32_t row, int32_t col) {
  if (row >= kFixedRows && rowHeight_[row] > 0) {
    int32_t top = std::min(topRow_, row);
    int64_t bottom = rowHeight_[0];
    for (int32_t r = top; r <= row; ++r) bottom += rowHeight_[r];
    while (bottom > height() && top < row) bottom -= rowHeight_[top++];
    setTopRow(top);
  }
  // The same for columns; column 0 and hidden columns never scroll.
  if (col >= 1 && colWidth_[col] > 0) {
    int32_t left = std::min(leftCol_, col);
    int64_t right = colWidth_[0];
    for (int32_t c = left; c <= col; ++c) right += colWidth_[c];
    while (right > width() && left < col) right -= colWidth_[left++];
    setLeftCol(left);
  }
}

void FlexGrid::onKeyDown(int16_t keyCode, int16_t shift) {
  // KeyDown is raised here rather than through Control::onKeyDown, so that KeyCode can be read
  // back.
  EventArgs args{{Variant(keyCode), Variant(shift)}};
  raiseEvent("KeyDown", args);
  // A handler that zeroes KeyCode keeps the grid from acting on the key.
  keyCode = args[0].toInteger();
  // With Shift the selection's far end moves and the current cell stays; otherwise the current
  // cell moves and the selection collapses onto it.
  const bool extend = shift & kShiftMask;
  int32_t r = extend ? rowSel_ : row_, c = extend ? colSel_ : col_;
  switch (keyCode) {
    case kKeyUp:
      r = stepRow(r, -1, 1);
      break;
    case kKeyDown:
      r = stepRow(r, 1, 1);
      break;
    case kKeyPageUp:
      r = stepRow(r, -1, pageRows());
      break;
    case kKeyPageDown:
      r = stepRow(r, 1, pageRows());
      break;
    case kKeyLeft:
      c = stepCol(c, -1);
      break;
    case kKeyRight:
      c = stepCol(c, 1);
      break;
    default:
      // Other keys raise KeyDown only.
      return;
  }
  const int32_t row = extend ? row_ : r, col = extend ? col_ : c;
  // A key that changes nothing (at an edge) does not scroll either.
  if (row == row_ && col == col_ && r == rowSel_ && c == colSel_) return;
  select(row, col, r, c);
  // The view follows the end that moved.
  scrollIntoView(r, c);
}

void FlexGrid::onDragOver(Control& source, int32_t x, int32_t y, int16_t state) {
  // A drag at the top or bottom edge of the rows shown (above the horizontal scroll bar, when
  // the columns need one) scrolls them a row a move, so that a row can be dragged to one out
  // of sight.
  constexpr int32_t kEdgeTwips = 120;
  constexpr int32_t kScrollBarTwips = 240;
  int64_t columns = 0;
  for (int32_t c = 0; c < cols_; ++c) columns += colWidth_[c];
  // When the columns are wider than the control, the bottom strip is left to the horizontal scroll
  // bar.
  const int32_t shown = height() - (columns > width() ? kScrollBarTwips : 0);
  // The top zone covers the header plus the edge band, and acts only while rows above TopRow can
  // still scroll in.
  if (y >= 0 && y < rowHeight_[0] + kEdgeTwips && topRow_ > kFixedRows) {
    setTopRow(topRow_ - 1);
  } else if (y > shown - kEdgeTwips && y <= shown) {
    // In the bottom band the rows scroll only if they reach past the shown height. With height
    // 3000 and no scroll bar, y from 2881 to 3000 scrolls down.
    int64_t bottom = rowHeight_[0];
    for (int32_t r = topRow_; r < rows_; ++r) bottom += rowHeight_[r];
    if (bottom > shown) setTopRow(topRow_ + 1);
  }
  // The pointer cell is looked up after any scroll, so it reflects the new TopRow.
  trackMouse(x, y);
  Control::onDragOver(source, x, y, state);
}

void FlexGrid::onDragDrop(Control& source, int32_t x, int32_t y) {
  // The cell under the drop point is recorded before DragDrop is raised.
  trackMouse(x, y);
  Control::onDragDrop(source, x, y);
}

}  // namespace platform::controls
