// FlexGrid: the model of the flexible grid. It owns the cells (text, picture and format), the
// row heights and column widths, the current cell and selected block, the scroll position, and
// turns presses, sweeps and keys into the toolkit's selection changes and events. Row 0 is the
// fixed header; column 0 is frozen at the left but selects like a data column.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/controls/control.h"
#include "platform/controls/form.h"
#include "platform/controls/picture.h"

namespace platform::controls {

// Picture's kinds (PictureType).
inline constexpr int16_t kPictureTypeColor = 0, kPictureTypeMonochrome = 1;

class FlexGrid : public Control {
 public:
  static constexpr int32_t kDefaultColWidth = 960;   // twips
  static constexpr int32_t kDefaultRowHeight = 240;  // twips (16 px)
  static constexpr int32_t kFixedRows = 1;
  static constexpr int32_t kFixedCols = 0;

  // FillStyle.
  static constexpr int16_t kFillSingle = 0, kFillRepeat = 1;
  // Sort.
  static constexpr int16_t kSortNone = 0, kSortGenericAscending = 1, kSortGenericDescending = 2;
  // CellPictureAlignment: 0-2 left top/centre/bottom, 3-5 centre, 6-8 right, 9 stretch, 10 tile.
  static constexpr int16_t kPictureCenterCenter = 4, kPictureTile = 10;

  // Everything one cell holds. Colours of 0 mean the grid's standard colours.
  struct Cell {
    std::string text;
    Picture picture;
    int16_t pictureAlignment = kPictureCenterCenter;
    int32_t backColor = 0;
    int32_t foreColor = 0;
    bool fontBold = false;
    std::string fontName = "Arial";
    float fontSize = 8.0f;  // points
  };

  // Design values read from the props: "Rows" (default 2), "Cols" (2), "FillStyle" (0).
  FlexGrid(Form& form, const ControlDesign& design);

  bool isWindowed() const override { return true; }

  // --- Structure ---
  int32_t rows() const { return rows_; }
  void setRows(int32_t rows);
  int32_t cols() const { return cols_; }
  void setCols(int32_t cols);
  int32_t fixedRows() const { return kFixedRows; }
  int32_t fixedCols() const { return kFixedCols; }
  // 0 hides; -1 restores the default. Index -1 sets every column (row).
  int32_t colWidth(int32_t col) const;
  void setColWidth(int32_t col, int32_t width);
  int32_t rowHeight(int32_t row) const;
  void setRowHeight(int32_t row, int32_t height);
  // Edges in twips from the client top-left, allowing for scrolling. A column scrolled out to
  // the left sits at ColWidth(0) with no width; a row above TopRow at RowHeight(0).
  int32_t colPos(int32_t col) const;
  int32_t rowPos(int32_t row) const;
  // The current cell's size (0 when hidden).
  int32_t cellWidth() const { return colWidth_[col_]; }
  int32_t cellHeight() const { return rowHeight_[row_]; }
  // The first scrollable row shown, 1 .. Rows - 1. Setting it scrolls and raises Scroll.
  int32_t topRow() const { return topRow_; }
  void setTopRow(int32_t row);
  // The first scrollable column shown, 1 .. Cols - 1 (the view's horizontal scroll).
  int32_t leftCol() const { return leftCol_; }
  void setLeftCol(int32_t col);
  // True when any part of the row lies in the client area (Width x Height).
  bool rowIsVisible(int32_t row) const;
  // The cell under the pointer at the last mouse or drag event; -1 where no row or column.
  int32_t mouseRow() const { return mouseRow_; }
  int32_t mouseCol() const { return mouseCol_; }
  // Hit tests in client twips by the ColPos/RowPos geometry; -1 where nothing is hit.
  int32_t rowAt(int32_t y) const;
  int32_t colAt(int32_t x) const;

  // --- Current cell and selection ---
  // Setting Row (Col) also sets RowSel (ColSel); each raises SelChange when anything changed.
  int32_t row() const { return row_; }
  void setRow(int32_t row);
  int32_t col() const { return col_; }
  void setCol(int32_t col);
  int32_t rowSel() const { return rowSel_; }
  void setRowSel(int32_t row);
  int32_t colSel() const { return colSel_; }
  void setColSel(int32_t col);
  // With kFillRepeat the cell setters below apply to the block Row..RowSel x Col..ColSel.
  int16_t fillStyle() const { return fillStyle_; }
  void setFillStyle(int16_t style);

  // --- Cell content --- (getters read the current cell)
  const std::string& textMatrix(int32_t row, int32_t col) const;
  void setTextMatrix(int32_t row, int32_t col, std::string text);
  const std::string& text() const { return current().text; }
  void setText(const std::string& text);
  const Picture& cellPicture() const { return current().picture; }
  void setCellPicture(const Picture& picture);
  int16_t pictureType() const { return pictureType_; }
  void setPictureType(int16_t type) { pictureType_ = type; }
  int16_t cellPictureAlignment() const { return current().pictureAlignment; }
  void setCellPictureAlignment(int16_t alignment);
  int32_t cellBackColor() const { return current().backColor; }
  void setCellBackColor(int32_t color);
  int32_t cellForeColor() const { return current().foreColor; }
  void setCellForeColor(int32_t color);
  bool cellFontBold() const { return current().fontBold; }
  void setCellFontBold(bool bold);
  const std::string& cellFontName() const { return current().fontName; }
  void setCellFontName(const std::string& name);
  float cellFontSize() const { return current().fontSize; }
  void setCellFontSize(float points);
  // Grid-wide default text colour and back colour of data cells.
  int32_t foreColor() const { return foreColor_; }
  void setForeColor(int32_t color);
  int32_t backColor() const { return backColor_; }
  void setBackColor(int32_t color);
  // Empties text, picture and format of every cell; sizes stay.
  void clear();
  // Sorts the rows Row..RowSel by the key columns Col..ColSel (kSort* codes).
  void setSort(int16_t sort);
  // While False the view does not repaint; setting True repaints.
  bool redraw() const { return redraw_; }
  void setRedraw(bool redraw);
  void refresh();

  // Any cell, for the view.
  const Cell& cell(int32_t row, int32_t col) const;

  // --- Input ---
  void onMouseDown(int16_t button, int16_t shift, int32_t x, int32_t y) override;
  void onMouseMove(int16_t button, int16_t shift, int32_t x, int32_t y) override;
  void onMouseUp(int16_t button, int16_t shift, int32_t x, int32_t y,
                 bool endsDoubleClick) override;
  void onDblClick(int16_t shift, int32_t x, int32_t y) override;
  bool sameClickTarget(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const override;
  void onKeyDown(int16_t keyCode, int16_t shift) override;
  void onDragOver(Control& source, int32_t x, int32_t y, int16_t state) override;
  void onDragDrop(Control& source, int32_t x, int32_t y) override;
  // The middle of the current cell.
  std::optional<std::pair<int32_t, int32_t>> contextPoint() const override;

 private:
  const Cell& current() const { return cells_[row_][col_]; }
  void checkRow(int32_t row) const;
  void checkCol(int32_t col) const;
  // Applies a change to the current cell, or to the block under kFillRepeat.
  template <typename Apply>
  void forEachTarget(Apply apply);
  // Sets the current cell and far corner at once; one SelChange when anything changed.
  void select(int32_t row, int32_t col, int32_t rowSel, int32_t colSel);
  void trackMouse(int32_t x, int32_t y);
  // Scrolls so that the cell lies in the client area, as keyboard moves do.
  void scrollIntoView(int32_t row, int32_t col);
  // The next shown row (column) `steps` away in direction dir, stopping at the last one.
  int32_t stepRow(int32_t from, int32_t dir, int32_t steps) const;
  int32_t stepCol(int32_t from, int32_t dir) const;
  // Rows that fit wholly below the header from TopRow on (at least 1).
  int32_t pageRows() const;
  void notify(std::string_view property);

  int32_t rows_ = 0, cols_ = 0;
  std::vector<std::vector<Cell>> cells_;  // [row][col]
  std::vector<int32_t> rowHeight_, colWidth_;
  int32_t row_ = 0, col_ = 0, rowSel_ = 0, colSel_ = 0;
  int32_t topRow_ = 1, leftCol_ = 1;
  int32_t mouseRow_ = -1, mouseCol_ = -1;
  int16_t fillStyle_ = kFillSingle;
  int16_t pictureType_ = 0;
  int32_t foreColor_;
  int32_t backColor_;
  bool redraw_ = true;
  bool sweeping_ = false;  // a left press on a data cell is held
};

}  // namespace platform::controls
