// Header cells and column groups: a picture or a caption in a column's header cell with the
// column's width, the member headers of an expanded group, the folder glyphs over each group's
// head column, and the reset of the widths before a grid is labelled.
#include <string>
#include <string_view>
#include <vector>

#include "core/checked_index.h"
#include "core/failure.h"
#include "core/shared_functions.h"
#include "core/state.h"
#include "grid/column_tables.h"
#include "grid/services.h"
#include "platform/controls/control.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/menu.h"
#include "platform/mbtext.h"

namespace tessaly {
namespace {

using platform::controls::Control;
using platform::controls::FlexGrid;

using platform::controls::kPictureTypeColor;
constexpr int32_t kResetWidth = 5;  // twips: a column not yet labelled

struct MemberHeader {
  std::string_view column;   // the name passed to labelcolheader
  std::string_view picture;  // the picture holder of the layer window
};

struct GroupHeaders {
  std::string_view head;  // the head column's lower-case name
  std::vector<MemberHeader> members;
};

const std::vector<GroupHeaders> kGroupHeaders = {
    {"visible",
     {{"show nodes", "ShowNodesPic"},
      {"show directions", "ShowLinesPic"},
      {"show centroids", "ShowCentroidsPic"}}},
    {"editable", {{"Fastedit", "FasteditPic"}, {"Undo", "UndoPic"}, {"Readonly", "RdOnlyPic"}}},
    {"style", {{"Override", "StyleOridePic"}}},
    {"zoom layer", {{"Zoom min", "ZoomLayerMinPic"}, {"Zoom max", "ZoomLayerMaxPic"}}},
    {"label properties",
     {{"Label overlap", "Labeloverlappic"},
      {"Label duplicate", "LabelDuplicatepic"},
      {"Label partial", "Labelpartialpic"},
      {"Label count", "LabelCountPic"},
      {"Label orient", "Labelorientpic"},
      {"Label rotate", "LabelRotatePic"},
      {"Label offset", "Labeloffsetpic"},
      {"Label line", "Labellinepic"},
      {"Label line style", "LabelLineStylePic"},
      {"Label zoom", "LabelZoomPic"},
      {"Label zoom min", "LabelZoomMinPic"},
      {"Label zoom max", "LabelZoomMaxPic"}}},
    {"info", {{"Table Path", "FileSpecPic"}, {"Coordsys", "CoordsysPic"}}},
    {"user info", {{"user eval", "UserEvalPic"}}},
};

// The caption of a header cell, without a width of its own.
void captionHeader(std::string_view colname, const std::string& caption) {
  const int16_t col = findcolumn(colname);
  if (col >= 0) lyrGrid().setTextMatrix(0, col, caption);
}

// Both glyphs of group n (1 to 7) at the head column's place: over the column, just above the
// grid. With setTop False only their Left moves.
void placeGlyphs(int16_t n, int32_t head, bool setTop) {
  FlexGrid& grid = lyrGrid();
  const int32_t left = grid.left() + grid.colPos(head);
  for (std::string_view name : {"CollapseColsPic", "ExpandColsPic"}) {
    Control& glyph = layerControl(name, n - 1);
    glyph.setLeft(left);
    if (setTop) glyph.setTop(grid.top() - glyph.height());
  }
}

}  // namespace

void showGroupGlyph(int32_t head, bool expanded) {
  const int16_t n = checkedAt(state.gColGroupNo, head);
  if (n <= 0) return;
  layerControl("CollapseColsPic", n - 1).setVisible(expanded);
  layerControl("ExpandColsPic", n - 1).setVisible(!expanded);
  placeGlyphs(n, head, true);
}

void labelcolheader(std::string_view colname, const Control& picture, bool keepWidth) {
  SharedState& s = state;
  leaveOnError("Error from labelcolheader ", [&] {
    FlexGrid& grid = lyrGrid();
    const int16_t col = findcolumn(colname);
    if (col < 0) return;
    grid.setRow(0);
    grid.setCol(col);
    grid.setCellPicture(holderPicture(picture));
    grid.setPictureType(kPictureTypeColor);
    grid.setCellPictureAlignment(FlexGrid::kPictureCenterCenter);
    int32_t& stored = checkedAt(s.gColWidths, col);
    stored = Max(stored, picture.width() + kHeaderPictureMargin);
    if (!keepWidth) grid.setColWidth(col, stored);
    if (col > 0 && checkedAt(s.gColGroup, col) == col) grid.setCellBackColor(kGroupHeadColour);
  });
}

void setcolheader(std::string_view colname, std::string_view caption) {
  FlexGrid& grid = lyrGrid();
  const int16_t col = findcolumn(colname);
  if (col < 0) return;
  grid.setCol(col);
  grid.setTextMatrix(0, col, std::string(caption));
  const int32_t width = captionLength(caption) * kTwipsPerCaptionChar;
  checkedAt(state.gColWidths, col) = width;
  grid.setColWidth(col, width);
}

void setgroupcolheaders(int16_t head, bool keepUserEvalWidth) {
  const std::string& name = checkedAt(state.gColNames, head);
  const GroupHeaders* group = nullptr;
  for (const GroupHeaders& known : kGroupHeaders)
    if (name == known.head || (name == "label visible" && known.head == "label properties"))
      group = &known;
  if (!group) {
    writelog("unknown colgroup " + platform::mbSigned(int64_t{head}));
    return;
  }
  if (group->head == "label properties") {
    if (!state.gMapInfoMode) captionHeader("label dataset", "Dataset");
    captionHeader("label field", "Field");
  }
  for (const MemberHeader& member : group->members) {
    const bool keep = member.column == "user eval" && keepUserEvalWidth;
    labelcolheader(member.column, layerControl(member.picture), keep);
  }
}

void setcolglyph(int32_t col, bool expanded) {
  SharedState& s = state;
  leaveOnError("Error from setcolglyph ", [&] {
    FlexGrid& grid = lyrGrid();
    showGroupGlyph(col, expanded);
    for (int32_t i = 1; i <= s.gColCount - 1; ++i)
      if (const int16_t n = checkedAt(s.gColGroupNo, i); n > 0) placeGlyphs(n, i, false);
    s.gLastLeftCol = grid.colPos(grid.cols() - 1);
  });
}

void resetcolwidths() {
  FlexGrid& grid = lyrGrid();
  for (int32_t col = 1; col <= grid.cols() - 1; ++col) {
    grid.setColWidth(col, kResetWidth);
    checkedAt(state.gColWidths, col) = 0;
  }
}

}  // namespace tessaly
