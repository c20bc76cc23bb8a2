// The style cells of the layer grid: the feature type's style glyph, the override sample (drawn
// by MapInfo into a bitmap, or by MapX in memory), the style pick through the companion's
// "Dialog" message and its answer, and the small parsers of MapBasic style clauses. TessalyX
// draws a sample into the rows of the grid's selection range and asks for a pick at once.
#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/checked_index.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/shared_functions.h"
#include "core/state.h"
#include "grid/cells.h"
#include "grid/column_tables.h"
#include "grid/services.h"
#include "host/services.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/controls/flexgrid.h"
#include "platform/mapx.h"
#include "platform/mbtext.h"
#include "platform/os/dialogs.h"
#include "platform/os/files.h"
#include "platform/os/window_manager.h"
#include "platform/text.h"

namespace tessaly {
namespace {

using platform::Variant;
using platform::controls::FlexGrid;

struct StylePictures {
  const char* off;
  const char* on;
};

// The glyphs of the feature types that have a style cell; nullptr for the others.
const StylePictures* picturesOf(int16_t ftype) {
  static constexpr StylePictures kRegionPics{"RgnStyleOffPic", "RgnStylePic"};
  static constexpr StylePictures kLinePics{"LineStyleOffPic", "LinestylePic"};
  static constexpr StylePictures kSymbolPics{"SymStyleOffPic", "SymStylePic"};
  static constexpr StylePictures kTextPics{"TxtStyleOffPic", "TxtStylePic"};
  switch (ftype) {
    case kFeatureRegion:
      return &kRegionPics;
    case kFeatureLine:
      return &kLinePics;
    case kFeatureSymbol:
      return &kSymbolPics;
    case kFeatureText:
      return &kTextPics;
    default:
      return nullptr;
  }
}

constexpr std::string_view kPickTargetGone =
    "The style was not applied: the grid no longer shows the layers it was picked for";

// What the grid shows: its kind, its window and its table; empty while it is greyed.
std::string shownGrid() {
  const SharedState& s = state;
  if (!lyrGrid().enabled()) return {};
  return platform::mbPlain(int64_t{s.gGridKind}) + " " + platform::mbPlain(int64_t{s.gMapWin}) +
         " " + s.gFrameTable + " " + s.gFrameFile;
}

// True while the grid shows what it showed when the pick was asked for, each picked row the
// layer (frame, record) it showed then.
bool pickStillShown() {
  const SharedState& s = state;
  const std::string grid = shownGrid();
  if (grid.empty() || grid != s.gPickGrid || s.gPickShown.size() != s.gPickRows.size())
    return false;
  const FlexGrid& g = lyrGrid();
  for (size_t k = 0; k < s.gPickRows.size(); ++k) {
    const int32_t row = s.gPickRows[k];
    if (row < 1 || row >= g.rows() || g.textMatrix(row, 0) != s.gPickShown[k]) return false;
  }
  return true;
}

// The rows a sample is drawn into: in TessalyX the grid's selection range, first to last row;
// otherwise the selected rows.
std::vector<int32_t> sampleRows() {
  if (!platform::App::isEarlierBuild()) return listedRows();
  const FlexGrid& grid = lyrGrid();
  const int32_t first = std::min(grid.row(), grid.rowSel());
  const int32_t last = std::max(grid.row(), grid.rowSel());
  std::vector<int32_t> rows;
  for (int32_t row = first; row <= last; ++row) rows.push_back(row);
  return rows;
}

// VB's Val: the number at the start of the text (blanks skipped), 0 when there is none.
int16_t leadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int32_t n = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && n < 32768)
    n = n * 10 + (text[i++] - '0');
  if (n > 32767) platform::raise(platform::err::kOverflow);
  return static_cast<int16_t>(negative ? -n : n);
}

std::string rtrim(std::string_view text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

// InStr from 1-based `start`: the 1-based position of `what`, 0 when missing.
size_t inStr(size_t start, const std::string& s, char what) {
  if (start < 1) start = 1;
  const size_t at = s.find(what, start - 1);
  return at == std::string::npos ? 0 : at + 1;
}

// Mid$ with a length that must not be negative (5 otherwise).
std::string mid(const std::string& s, size_t start, long long length) {
  if (length < 0 || start < 1) platform::raise(platform::err::kInvalidProcedureCall);
  if (start > s.size()) return {};
  return s.substr(start - 1, static_cast<size_t>(length));
}

std::shared_ptr<platform::mapx::Style> mapxStyle(const Variant& v) {
  auto style = std::dynamic_pointer_cast<platform::mapx::Style>(v.toObject());
  if (!style) platform::raise(platform::err::kObjectNotSet);
  return style;
}

void applySample(int16_t ftype, std::string clause, bool apply, const std::vector<int32_t>& rows) {
  leaveOnError("Error from updateMicell ", [&] {
    if (clause.empty()) return;
    SharedState& s = state;
    FlexGrid& grid = lyrGrid();
    const int32_t savedLayer = s.gCurLayer;
    const int16_t col = static_cast<int16_t>(grid.col());
    const bool overrideColumn = col == getcolnum("Override");
    pentoline(clause);
    s.gOverrideStyle = Variant(clause);
    const int16_t size = ftype == kFeatureText     ? parsefont(clause)
                         : ftype == kFeatureSymbol ? parsesymbol(clause)
                                                   : 0;
    exportfeaturesample(ftype, clause, size);
    // One sample for every row: the file is read once.
    const platform::Picture sample = platform::loadPictureIfPresent(s.gSamplePath);
    for (const int32_t row : rows) {
      s.gCurLayer = rowtolayer(row);
      if (s.gGroupClick) {
        if (checkedAt(s.gGroupNames, s.gCurLayer) != checkedAt(s.gGroupNames, s.gClickedLayer))
          continue;
      }
      grid.setRow(layertorow(s.gCurLayer));
      grid.setCol(col);
      if (ftype == kFeatureText || ftype == kFeatureSymbol)
        Resize_RowCol(s.gCurLayer, col, 20 * size, 40 * size);
      if (sample) grid.setCellPicture(sample);
      if (overrideColumn) {
        if (!s.gProps) platform::raise(platform::err::kObjectNotSet);
        s.gProps->setOverrideStyle(true);
        // The override shows a hidden layer again: its row follows.
        if (apply) {
          showRowAsHeld();
          grid.setCol(col);
        }
      } else if (apply) {
        s.gClickedLayer = rowtolayer(rows.front());
        if (!s.gLabelProps || !s.gLabelPropsSrc) platform::raise(platform::err::kObjectNotSet);
        s.gLabelProps->setVisible(s.gLabelPropsSrc->visible());
        if (ftype == kFeatureText) s.gLabelProps->let("Style", Variant(clause));
      }
    }
    if (s.gSamplePath.size() >= 3 && s.gSamplePath.substr(s.gSamplePath.size() - 3) == "bmp")
      platform::os::deleteFile(s.gSamplePath);
    s.gCurLayer = savedLayer;
  });
}

}  // namespace

// A MapX style's sample into the cell of the current layer's row and column `col`, drawn in
// memory so that the user's clipboard is left alone.
void updateMXcell(int16_t ftype, int16_t col, const std::shared_ptr<platform::mapx::Style>& style) {
  leaveOnError("Error from updateMXcell ", [&] {
    FlexGrid& grid = lyrGrid();
    grid.setRow(layertorow(state.gCurLayer));
    grid.setCol(col);
    if (ftype == kFeatureSymbol) {
      const auto size = static_cast<int32_t>(20 * style->symbolFont()->size());
      Resize_RowCol(state.gCurLayer, col, size, size);
    } else if (ftype == kFeatureText) {
      const double points = style->textFont()->size();
      Resize_RowCol(state.gCurLayer, col, static_cast<int32_t>(20 * points),
                    static_cast<int32_t>(40 * points));
    }
    const int32_t width = grid.colWidth(col) / platform::os::kTwipsPerPixel;
    const int32_t height = grid.rowHeight(grid.row()) / platform::os::kTwipsPerPixel;
    using platform::mapx::SampleKind;
    const SampleKind kind = ftype == kFeatureRegion   ? SampleKind::Region
                            : ftype == kFeatureLine   ? SampleKind::Line
                            : ftype == kFeatureSymbol ? SampleKind::Symbol
                                                      : SampleKind::Text;
    grid.setCellPicture(style->exportSample(kind, width, height, "Ab", platform::mapx::kWhite));
  });
}

void pentoline(std::string& clause) {
  if (clause.starts_with("Pen")) clause = "Line" + clause.substr(3, 100);
}

int16_t parsefont(std::string_view clause) {
  const std::string s = rtrim(clause);
  if (s.empty() || s.find('(') == std::string::npos) return 7;
  size_t p1 = 0, p2 = 0, p3 = 0, p4 = 0, p5 = 0, pe = 0;
  int16_t size = 0;
  // A failure logs the clause and the positions found so far, and answers 0.
  trapped(
      [&] {
        p1 = inStr(1, s, '(') + 1;
        p2 = inStr(p1, s, ',') + 1;
        p3 = inStr(p2, s, ',') + 1;
        p4 = inStr(p3, s, ',') + 1;
        p5 = inStr(p4, s, ',') + 1;
        if (p5 == 1) p5 = p4;
        pe = inStr(p5, s, ')');
        const std::string name = mid(s, p1, static_cast<long long>(p2) - p1 - 1);
        (void)name;
        size = leadingNumber(mid(s, p3, static_cast<long long>(p4) - p3 - 1));
      },
      [&](const std::string& error) {
        writelog("Error parsefont " + error + " " + std::string(clause) + "\r\n" +
                 std::to_string(p1) + "\r\n" + std::to_string(p2) + "\r\n" + std::to_string(p3) +
                 "\r\n" + std::to_string(p4) + "\r\n" + std::to_string(p5) + "\r\n" +
                 std::to_string(pe) + "\r\n0\r\n");
      });
  return size;
}

int16_t parsesymbol(std::string_view clause) {
  const std::string s = rtrim(clause);
  if (s.empty()) return 12;
  int16_t size = 12;
  leaveOnError("Error from parsesymbol ", [&] {
    const size_t p1 = inStr(1, s, '(') + 1;
    const size_t p2 = inStr(p1, s, ',') + 1;
    const size_t p3 = inStr(p2, s, ',') + 1;
    size_t p4 = inStr(p3, s, ',') + 1;
    long long length = static_cast<long long>(p4) - p3 - 1;
    if (p4 == 1) {
      p4 = inStr(p3, s, ')');
      length = static_cast<long long>(p4) - p3;
    }
    if (p2 == 1 || p3 == 1) platform::raise(platform::err::kInvalidProcedureCall);
    size = leadingNumber(mid(s, p3, length));
  });
  return size;
}

void updateMicell(int16_t ftype, std::string clause, bool apply) {
  std::vector<int32_t> rows;
  if (!leaveOnError("Error from updateMicell ", [&] { rows = sampleRows(); })) return;
  applySample(ftype, std::move(clause), apply, rows);
}

void showStyleGlyph(int16_t ftype, bool on) {
  const StylePictures* pictures = picturesOf(ftype);
  if (!pictures) return;
  FlexGrid& grid = lyrGrid();
  grid.setCol(getcolnum("Style"));
  grid.setCellPicture(holderPicture(layerControl(on ? pictures->on : pictures->off)));
}

void setoridestylecell(int16_t ftype, bool on, bool pick) {
  leaveOnError("Error from setoridestylecell ", [&] {
    SharedState& s = state;
    if (!s.gProps) platform::raise(platform::err::kObjectNotSet);
    if (s.gMapInfoMode)
      s.gOverrideStyle = Variant(s.gProps->get("Style").toString());
    else
      s.gOverrideStyle = Variant(platform::ObjectRef(s.gProps->style()));
    FlexGrid& grid = lyrGrid();
    const StylePictures* pictures = picturesOf(ftype);
    if (ftype == 3 || ftype == 4 || ftype == 6) return;
    if (pictures) {
      grid.setCol(getcolnum("Style"));
      grid.setCellPicture(holderPicture(layerControl(pictures->off)));
      if (on) {
        grid.setCellPicture(holderPicture(layerControl(pictures->on)));
        if (!s.gMapInfoMode && pick) {
          const auto style = mapxStyle(s.gOverrideStyle);
          switch (ftype) {
            case kFeatureRegion:
              style->pickRegion();
              break;
            case kFeatureLine:
              style->pickLine();
              break;
            case kFeatureSymbol:
              style->pickSymbol();
              break;
            default:
              style->pickText();
              break;
          }
        }
      }
    }
    const bool earlier = platform::App::isEarlierBuild();
    if (s.gSelCount > 1 && !earlier) {
      const int32_t startRow = grid.row();
      const platform::Picture glyph = grid.cellPicture();
      for (int32_t i = 1; i <= s.gSelCount; ++i) {
        grid.setRow(s.gSelRows.at(static_cast<size_t>(i)));
        grid.setCellPicture(glyph);
      }
      grid.setRow(startRow);
    }
    if (!on) return;
    const int16_t overrideCol = getcolnum("Override");
    if (!s.gMapInfoMode) {
      updateMXcell(ftype, overrideCol, mapxStyle(s.gOverrideStyle));
      return;
    }
    if (!pick) {
      grid.setCol(overrideCol);
      updateMicell(ftype, s.gOverrideStyle.toString(), false);
      return;
    }
    mapInfo().Do("Set Application Window " +
                 platform::mbSigned(int64_t{layerControl("MapInfoFrame").hWnd()}));
    if (earlier) {
      // The callback makes the grid ready again when the answer arrives.
      s.gGridReady = false;
    } else {
      s.gGridReady = true;
      if (!MIactive("MapInfo currently busy or dialog active. Style change abandoned.")) return;
    }
    // The answer applies to the rows selected now, whatever the selection is by then, as long as
    // the grid still shows them.
    keepPickRows(sampleRows());
    s.gPickFeatureType = ftype;
    if (!s.gMBApp) platform::raise(platform::err::kObjectNotSet);
    s.gMBApp->Do("Dialog " + platform::mbPlain(int64_t{ftype}) + " " + s.gOverrideStyle.toString());
  });
}

void keepPickRows(std::vector<int32_t> rows) {
  SharedState& s = state;
  const FlexGrid& grid = lyrGrid();
  s.gPickShown.clear();
  for (int32_t row : rows)
    s.gPickShown.push_back(row >= 0 && row < grid.rows() ? grid.textMatrix(row, 0) : std::string());
  s.gPickGrid = shownGrid();
  s.gPickRows = std::move(rows);
}

void setobjectstylecell(bool pick) {
  leaveOnError("Error from setoridestylecell ", [&] {
    FlexGrid& grid = lyrGrid();
    grid.setCol(getcolnum("Object Style"));
    if (pick) {
      mapInfo().Do("Set Application Window " +
                   platform::mbSigned(int64_t{layerControl("MapInfoFrame").hWnd()}));
      // MapInfo lets the user edit the frame object the frame members selected.
      mapInfo().Do("Run Menu Command 207 ");
      mapInfo().Do("Set Application Window 0");
      for (int i = 0; i < 5; ++i) mapInfo().Do("set event processing on");
      mapInfo().Do("set progressbars on");
      // The row read again draws the object's picture.
      LoadFrameRow();
      return;
    }
    grid.setCellPictureAlignment(FlexGrid::kPictureCenterCenter);
    const std::string type = platform::lower(state.gFrameType);
    const char* glyph = nullptr;
    if (type == "frame")
      glyph = "FrmStylePic";
    else if (type == "region" || type == "rectangle" || type == "rounded rectangle")
      glyph = "RgnStylePic";
    else if (type == "line" || type == "polyline" || type == "arc")
      glyph = "LinestylePic";
    else if (type == "point")
      glyph = "SymStylePic";
    else if (type == "text")
      glyph = "TxtStylePic";
    if (glyph) grid.setCellPicture(holderPicture(layerControl(glyph)));
  });
}

void SetTableOStyle(bool pick) {
  leaveOnError("Error from SetTableOStyle ", [&] {
    SharedState& s = state;
    lyrGrid().setCol(s.gColCount);
    if (!pick) return;
    const auto number = [](const std::string& expression) {
      return Variant(mapInfo().Eval(expression)).toLong();
    };
    using platform::mbSigned;
    int32_t front = number("Frontwindow()");
    if (front > 0)
      front = number("WIndowInfo(" + mbSigned(int64_t{front}) + "," + mbSigned(kWinInfoType) + ")");
    if (front != kWinTypeMap) {
      // Every map window showing the table comes forward; the last one found ends in front.
      const int32_t windows = number("Numwindows()");
      for (int32_t i = 1; i <= windows; ++i) {
        const int32_t id =
            number("WindowInfo(" + mbSigned(int64_t{i}) + "," + mbSigned(kWinInfoId) + ")");
        if (!s.gMapper) platform::raise(platform::err::kObjectNotSet);
        const Variant winId(id);
        if (s.gMapper->get("wintype", std::span<const Variant>(&winId, 1)).toInteger() !=
            kWinTypeMap)
          continue;
        const int32_t layers =
            number("Mapperinfo(" + mbSigned(int64_t{id}) + "," + mbSigned(kMapperInfoLayers) + ")");
        for (int32_t j = 0; j <= layers; ++j) {
          if (mapInfo().Eval("LayerInfo(" + mbSigned(int64_t{id}) + "," + mbSigned(int64_t{j}) +
                             "," + mbSigned(kLayerInfoName) + ")") == s.gFrameTable) {
            mapInfo().Do("Set window " + mbSigned(int64_t{id}) + " front");
            break;
          }
        }
      }
    }
    mapInfo().Do("Select * from " + s.gBrowseTable +
                 " where rowid = " + mbSigned(int64_t{s.gEditLayer}) + "  into ~vqtemp");
    mapInfo().Do("Set Application Window " +
                 mbSigned(int64_t{layerControl("MapInfoFrame").hWnd()}));
    mapInfo().Do("Run Menu Command 207 ");
    mapInfo().Do("Set Application Window 0");
  });
}

void updateMicellfromPick() {
  SharedState& s = state;
  leaveOnError("Error from updateMicellfromPick ", [&] {
    if (!s.gMBGlobals) platform::raise(platform::err::kObjectNotSet);
    const auto global = s.gMBGlobals->Item("currstyle");
    if (!global) platform::raise(platform::err::kObjectNotSet);
    const std::string clause = global->Value().toString();
    std::vector<int32_t> rows = s.gPickRows;
    if (rows.empty()) {
      rows = sampleRows();
    } else if (!pickStillShown()) {
      // The grid reloaded, greyed or turned to another map while the dialog was open.
      platform::os::dialogs().MsgBox(std::string(kPickTargetGone));
      return;
    }
    // MapInfo may have changed the map or layout while its dialog was open.
    if (!rowsStillHold()) return;
    applySample(s.gPickFeatureType, clause, true, rows);
  });
  s.gPickRows.clear();
  s.gPickGrid.clear();
  s.gPickShown.clear();
  // The pick left grid and map redraw off; they come back whatever the answer was.
  leaveOnError("Error from updateMicellfromPick ", [] {
    lyrGrid().setRedraw(true);
    closestylewindow();
    setredraw("on");
  });
  s.gGridReady = true;
}

}  // namespace tessaly
