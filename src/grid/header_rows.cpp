// The header rows of the layer grid, the layout grid and the table grid, drawn after the
// column attribute tables and before the rows are loaded; and the fit of a row and a column to
// a style sample.
#include <string>
#include <string_view>
#include <vector>

#include "core/checked_index.h"
#include "core/failure.h"
#include "core/shared_functions.h"
#include "core/state.h"
#include "grid/column_tables.h"
#include "grid/services.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/automation/variant.h"
#include "platform/controls/control.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/menu.h"

namespace tessaly {
namespace {

using platform::controls::FlexGrid;

constexpr int16_t kMapXColumns = 39;
constexpr int16_t kMapInfoColumns = 38;
constexpr int16_t kLayoutColumns = 11;
constexpr int32_t kTableRowHeight = 250;  // twips
constexpr int32_t kRowIdWidth = 595;      // twips, stored for column 0 of a table grid
constexpr int32_t kMinSampleWidth = 350;  // twips
using platform::controls::kPictureTypeColor;
constexpr int16_t kFlagTableField = 8;
constexpr int16_t kFlagObjectColumn = 1;

// A header cell: a caption, or the picture of a picture holder of the layer window.
struct Header {
  std::string_view column;
  std::string_view caption;  // "" for a picture header
  std::string_view picture;
  bool mapxOnly = false;
};

// The layer grid's header row in column order.
constexpr Header kLayerHeaders[] = {
    {"Layer", "Layer", ""},
    {"Order", "", "DragLayerPic"},
    {"Group", "Group", ""},
    {"Visible", "", "VisiblePic"},
    {"show nodes", "", "ShowNodesPic"},
    {"show directions", "", "ShowLinesPic"},
    {"show centroids", "", "ShowCentroidsPic"},
    {"Selectable", "", "SelectablePic"},
    {"Editable", "", "EditablePic"},
    {"Fastedit", "", "FasteditPic"},
    {"Undo", "", "UndoPic"},
    {"Readonly", "", "RdOnlyPic"},
    {"Autolabel", "", "AutolabelPic"},
    {"Type", "Type", ""},
    {"Style", "", "StylePic"},
    {"Override", "", "StyleOridePic"},
    {"Zoom layer", "", "zoomlayerPic"},
    {"Zoom Min", "", "ZoomLayerMinPic"},
    {"Zoom Max", "", "ZoomLayerMaxPic"},
    {"Label Properties", "", "LabelPropPic"},
    {"label dataset", "Dataset", "", true},
    {"label field", "Field", ""},
    {"Label overlap", "", "Labeloverlappic"},
    {"Label duplicate", "", "LabelDuplicatepic"},
    {"Label partial", "", "Labelpartialpic"},
    {"Label count", "", "LabelCountPic"},
    {"Label orient", "", "Labelorientpic"},
    {"Label rotate", "", "LabelRotatePic"},
    {"Label offset", "", "Labeloffsetpic"},
    {"Label line", "", "Labellinepic"},
    {"Label line style", "", "LabelLineStylePic"},
    {"Label zoom", "", "LabelZoomPic"},
    {"Label zoom min", "", "LabelZoomMinPic"},
    {"Label zoom max", "", "LabelZoomMaxPic"},
    {"Info", "", "InfoPic"},
    {"Table Path", "", "FileSpecPic"},
    {"Coordsys", "", "CoordsysPic"},
    {"user info", "", "UserInfoPic"},
    {"user eval", "", "UserEvalPic"},
};

// The layout grid's captions (each as wide as its caption) and pictures.
constexpr Header kLayoutHeaders[] = {
    {"Frame Number", "Number", ""},    {"Frame Type", "Type", ""},
    {"Window", "Window", ""},          {"X1", "", "X1BndsPic"},
    {"X2", "", "X2BndsPic"},           {"Y1", "", "Y1BndsPic"},
    {"Y2", "", "Y2BndsPic"},           {"Center X", "", "CXBndsPic"},
    {"Center Y", "", "CYBndsPic"},     {"Fill Frame", "", "FillFramePic"},
    {"Object Style", "", "Style1Pic"},
};

// The part of a grid set-up that every kind starts with: the grid's size, widths reset, the
// selection colours sized to the columns, the cells emptied.
void resetSize(FlexGrid& grid) {
  resetcolwidths();
  state.gSelColors.assign(static_cast<size_t>(grid.cols()), std::vector<int32_t>(2));
  grid.clear();
  grid.setRow(0);
  grid.setCol(1);
}

}  // namespace

void labelgrid() {
  SharedState& s = state;
  FlexGrid* drawn = nullptr;
  const bool done = leaveOnError("Error from labelgrid ", [&] {
    FlexGrid& grid = lyrGrid();
    // TessalyX leaves the column count, the grid's contents and its redraw to the caller.
    const bool earlier = platform::App::build() == platform::Build::TessalyX;
    if (!earlier) {
      drawn = &grid;
      grid.setRedraw(false);
      s.gColCount = s.gMapInfoMode ? kMapInfoColumns : kMapXColumns;
      grid.setRows(1);
      grid.setCols(s.gColCount);
      resetSize(grid);
    } else {
      resetcolwidths();
      s.gSelColors.assign(static_cast<size_t>(grid.cols()), std::vector<int32_t>(2));
      grid.setRow(0);
      grid.setCol(1);
    }
    // The header row, beside MapInfo the cosmetic layer's row, then the layers.
    grid.setRows(s.gLayerCount + (s.gMapInfoMode ? 2 : 1));
    grid.setRowHeight(0, kHeaderRowHeight);
    grid.setRow(0);

    for (const Header& header : kLayerHeaders) {
      if (header.mapxOnly && s.gMapInfoMode) continue;
      if (earlier && header.column == "Readonly") {
        const int16_t col = findcolumn(header.column);
        if (col >= 0) grid.setTextMatrix(0, col, "RdOnly");
      } else if (header.picture.empty()) {
        const int16_t col = findcolumn(header.column);
        if (col >= 0) grid.setTextMatrix(0, col, std::string(header.caption));
      } else {
        labelcolheader(header.column, layerControl(header.picture), false);
      }
    }

    // Every group starts with its open folder over its head column.
    for (int32_t col = 1; col <= s.gColCount - 1; ++col)
      if (checkedAt(s.gColGroupNo, col) > 0) showGroupGlyph(col, true);

    const bool carryOverrides = s.gMapInfoMode && !s.gImmediate;
    for (int32_t layer = 0; layer <= s.gLayerCount; ++layer) {
      checkedAt(s.gGroupExpanded, layer) = true;
      // The working copy takes over the override styles of the user's own layers.
      if (!carryOverrides || layer < 1) continue;
      s.gCurLayer = layer;
      if (currentProps().get("overridestyleOrig").toBool()) {
        s.gOverrideStyle = currentProps().get("StyleOrig");
        currentProps().setOverrideStyle(true);
      }
    }
    if (!earlier) grid.setRedraw(true);
  });
  // A header left half drawn still repaints.
  if (!done && drawn) leaveOnError("Error from labelgrid ", [&] { drawn->setRedraw(true); });
}

void labelLayoutgrid() {
  SharedState& s = state;
  leaveOnError("Error from labelLayoutgrid ", [&] {
    FlexGrid& grid = lyrGrid();
    grid.setRedraw(false);
    s.gColCount = kLayoutColumns;
    grid.setRows(s.gLayerCount + 1);  // one row per frame
    grid.setCols(kLayoutColumns);
    resetSize(grid);
    grid.setRowHeight(0, kHeaderRowHeight);
    grid.setRow(0);
    for (const Header& header : kLayoutHeaders) {
      if (header.picture.empty())
        setcolheader(header.column, header.caption);
      else
        labelcolheader(header.column, layerControl(header.picture), false);
    }
    grid.setRedraw(true);
  });
}

void labelTablegrid() {
  SharedState& s = state;
  leaveOnError("Error from labelTablegrid ", [&] {
    FlexGrid& grid = lyrGrid();
    grid.setRedraw(false);
    grid.setCols(s.gColCount + 1);
    resetSize(grid);
    grid.setRows(s.gLayerCount + 1);  // one row per record
    grid.setRowHeight(-1, kTableRowHeight);
    grid.setRowHeight(0, kHeaderRowHeight);
    grid.setRow(0);
    grid.setTextMatrix(0, 0, "Rowid");
    checkedAt(s.gColWidths, 0) = kRowIdWidth;
    for (int16_t c = 1; c <= s.gColCount; ++c) {
      grid.setCol(c);
      const int16_t flag = checkedAt(s.gColFlags, c);
      if (flag == kFlagTableField) {
        const platform::Variant column[] = {platform::Variant(c), platform::Variant(s.gTableId)};
        const std::string caption = currentProps().get("colname", column).toString();
        grid.setTextMatrix(0, c, caption);
        const int32_t width = (captionLength(caption) + 2) * kTwipsPerCaptionChar;
        checkedAt(s.gColWidths, c) = width;
        grid.setColWidth(c, width);
      } else if (flag == kFlagObjectColumn) {
        // The row loader sizes the object column itself.
        const platform::controls::Control& style = layerControl("Style1Pic");
        grid.setCellPicture(holderPicture(style));
        grid.setPictureType(kPictureTypeColor);
        grid.setCellPictureAlignment(FlexGrid::kPictureCenterCenter);
        checkedAt(s.gColWidths, c) = style.width() + kHeaderPictureMargin;
      }
    }
    grid.setRedraw(true);
  });
}

void Resize_RowCol(int32_t layer, int32_t col, int32_t height, int32_t width) {
  leaveOnError("Error from Resize_RowCol ", [&] {
    FlexGrid& grid = lyrGrid();
    const int32_t row = layertorow(layer);
    platform::controls::MenuItem* expandRow = layerForm().findItem("Expand_Row");
    if (!expandRow) platform::raise(platform::err::kMemberNotSupported);
    int32_t& stored = checkedAt(state.gColWidths, col);
    if (expandRow->checked()) {
      grid.setRowHeight(row, Max(grid.rowHeight(row), height));
      grid.setColWidth(col, Max(stored, width));
      stored = grid.colWidth(col);
    } else {
      grid.setRowHeight(row, -1);  // the grid's default height
      grid.setColWidth(col, Max(stored, kMinSampleWidth));
    }
  });
}

}  // namespace tessaly
