// The copy of a layer's look to another layer: copystyle carries a MapX style member by member,
// copylabelprops shows a layer's label settings in the label cells of its row and, while
// gApplyEdits is on, writes them to another layer's labels; CopyDatasets carries the label
// dataset and field of a MapX layer.
#include <functional>
#include <memory>
#include <string>

#include "core/codes.h"
#include "core/failure.h"
#include "core/shared_functions.h"
#include "core/state.h"
#include "grid/cells.h"
#include "grid/column_tables.h"
#include "grid/services.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/map_control.h"
#include "platform/mapx.h"
#include "platform/mbtext.h"

namespace tessaly {
namespace {

using platform::Variant;
using platform::controls::FlexGrid;
using platform::mapx::Font;
using platform::mapx::LabelProps;
using platform::mapx::LayerProps;
using platform::mapx::StyleProps;

// Bitmap members are copied only when the source's symbol type equals this value; any other type
// leaves the destination's bitmap members as they were.
constexpr int32_t kBitmapSymbol = 1;

using platform::must;

// The eight members of a font, in the order the copy writes them.
void copyFont(const Font& from, Font& to) {
  // Written in the same order on every font copy, for symbol and text fonts alike.
  to.setBold(from.bold());
  to.setCharset(from.charset());
  to.setItalic(from.italic());
  to.setName(from.name());
  to.setSize(from.size());
  to.setStrikethrough(from.strikethrough());
  to.setUnderline(from.underline());
  to.setWeight(from.weight());
}


// The "Label Orient" cell of the layer's row: greyed and locked for the cosmetic and raster
// layers, otherwise the picture of the label position (not drawn into a folded column, except
// in TessalyX).
void showOrientCell(FlexGrid& grid, const LabelProps& src, int32_t layer) {
  // Read only: the cell's state comes from the global layer number and layer kind, not from
  // `layer`, which only picks the row.
  const SharedState& s = state;
  const int16_t col = getcolnum("Label Orient");
  grid.setCol(col);
  // In MapInfo mode layer 0 is the cosmetic layer; it and raster layers get a grey cell that is
  // also locked against edits.
  if ((s.gMapInfoMode && s.gCurLayer == 0) || s.gLayerKind == kLayerKindRaster) {
    grid.setCellBackColor(kCellGrey);
    setCellEnabled(layertorow(layer), col, false);
    return;
  }
  // A folded Label Orient column has width 0, so the picture for the label position is drawn only
  // while the column is unfolded; TessalyX always draws it.
  if (grid.colWidth(col) > 0 || platform::App::build() == platform::Build::TessalyX)
    imageonpics(true, layerControl("LabelOrient", src.position()), layerControl("Image2"));
}

}  // namespace

// Copies the text font and eight text-font members from `t` to the destination's label style. The
// style is fetched from `dst` again for each member.
void copyTextStyle(const StyleProps& t, const std::shared_ptr<LabelProps>& dst) {
  copyFont(must(t.textFont()), must(must(must(dst).style()).textFont()));
  must(dst->style()).setTextFontAllCaps(t.textFontAllCaps());
  must(dst->style()).setTextFontBackColor(t.textFontBackColor());
  must(dst->style()).setTextFontColor(t.textFontColor());
  must(dst->style()).setTextFontDblSpace(t.textFontDblSpace());
  must(dst->style()).setTextFontHalo(t.textFontHalo());
  must(dst->style()).setTextFontOpaque(t.textFontOpaque());
  must(dst->style()).setTextFontRotation(t.textFontRotation());
  must(dst->style()).setTextFontShadow(t.textFontShadow());
}

// `d` is called again for each member, so every setter goes to whatever style the destination
// hands out at that moment. The groups are copied in order: line, region, symbol, symbol font,
// then text font.
void copyStyleValues(const StyleProps& s, const std::function<StyleProps&()>& d) {
  d().setLineStyle(s.lineStyle());
  d().setLineColor(s.lineColor());
  d().setLineInterleaved(s.lineInterleaved());
  d().setLineWidth(s.lineWidth());
  d().setLineWidthUnit(s.lineWidthUnit());
  d().setRegionBackColor(s.regionBackColor());
  d().setRegionBorderColor(s.regionBorderColor());
  d().setRegionBorderStyle(s.regionBorderStyle());
  d().setRegionBorderWidth(s.regionBorderWidth());
  d().setRegionBorderWidthUnit(s.regionBorderWidthUnit());
  d().setRegionColor(s.regionColor());
  d().setRegionPattern(s.regionPattern());
  d().setRegionTransparent(s.regionTransparent());
  // The symbol type is set before the bitmap members that depend on it.
  d().setSymbolType(s.symbolType());
  if (s.symbolType() == kBitmapSymbol) {
    d().setSymbolBitmapColor(s.symbolBitmapColor());
    d().setSymbolBitmapName(s.symbolBitmapName());
    d().setSymbolBitmapOverrideColor(s.symbolBitmapOverrideColor());
    d().setSymbolBitmapSize(s.symbolBitmapSize());
    d().setSymbolBitmapTransparent(s.symbolBitmapTransparent());
  }
  d().setSymbolCharacter(s.symbolCharacter());
  copyFont(must(s.symbolFont()), must(d().symbolFont()));
  d().setSymbolFontBackColor(s.symbolFontBackColor());
  d().setSymbolFontColor(s.symbolFontColor());
  d().setSymbolFontHalo(s.symbolFontHalo());
  d().setSymbolFontOpaque(s.symbolFontOpaque());
  d().setSymbolFontRotation(s.symbolFontRotation());
  d().setSymbolFontShadow(s.symbolFontShadow());
  d().setSymbolVectorColor(s.symbolVectorColor());
  d().setSymbolVectorSize(s.symbolVectorSize());
  copyFont(must(s.textFont()), must(d().textFont()));
  d().setTextFontAllCaps(s.textFontAllCaps());
  d().setTextFontBackColor(s.textFontBackColor());
  d().setTextFontColor(s.textFontColor());
  d().setTextFontDblSpace(s.textFontDblSpace());
  d().setTextFontHalo(s.textFontHalo());
  d().setTextFontOpaque(s.textFontOpaque());
  d().setTextFontRotation(s.textFontRotation());
  d().setTextFontShadow(s.textFontShadow());
}

// Answers what leaveOnError answers: whether the whole member-by-member copy ran without an error.
bool copystyle(std::shared_ptr<LayerProps>& src, std::shared_ptr<LayerProps>& dst) {
  return leaveOnError("Error from copystyle ", [&] {
    const std::shared_ptr<StyleProps> sp = must(src).style();
    // The destination's style is fetched anew for each member.
    copyStyleValues(must(sp), [&]() -> StyleProps& { return must(must(dst).style()); });
  });
}

void copylabelprops(std::shared_ptr<LayerProps>& srcLayer, std::shared_ptr<LabelProps>& srcLabels,
                    std::shared_ptr<LayerProps>& dstLayer, std::shared_ptr<LabelProps>& dstLabels,
                    int32_t layer, bool show) {
  SharedState& s = state;
  const auto copy = [&] {
    FlexGrid& grid = lyrGrid();
    // In MapX mode the global layer and label handles point at the destination. The cell setters
    // below and the visibility check further down then act on the destination's labels.
    if (!s.gMapInfoMode) {
      s.gProps = dstLayer;
      s.gLabelProps = dstLabels;
    }
    LabelProps& src = must(srcLabels);
    // Only MapInfo writes the label field here; a MapX field goes through CopyDatasets below.
    if (s.gMapInfoMode) setpropandcell("Label field", src.get("Datafield"), true);
    // Each gErrMark assignment records the step the copy has reached, so a failure's log line
    // names where it stopped.
    s.gErrMark = std::string("copy label dup ") + (s.gApplyEdits ? "True" : "False");
    setpropandcell("Label duplicate", Variant(src.duplicate()), true);
    setpropandcell("Label zoom", Variant(src.labelZoom()), true);
    setpropandcell("Label count", Variant(src.labelMax()), true);
    setpropandcell("Label zoom max", Variant(src.labelZoomMax()), true);
    setpropandcell("Label zoom min", Variant(src.labelZoomMin()), true);
    setpropandcell("Label line", Variant(static_cast<int16_t>(src.lineType())), true);
    // The line style cell is always written as false, whatever the source holds.
    setpropandcell("Label line style", Variant(false), true);
    s.gErrMark = "label orient? .1";
    const bool visible = src.visible();
    // Example: visible labels with a zoom range, while edits apply in MapInfo. The visibility is
    // written with the apply flag off, so the cell shows it but the zoom range stays intact. The
    // flag is then set back to true, which is the value it had on entry to this branch.
    if (s.gMapInfoMode && s.gApplyEdits && visible && src.labelZoom()) {
      // MapInfo keeps one label visibility: "On" would drop the zoom range the zoom cells have
      // just written, so the copy of zoom-ranged labels only shows their visibility.
      s.gApplyEdits = false;
      setpropandcell("Label visible", Variant(visible), true);
      s.gApplyEdits = true;
    } else {
      setpropandcell("Label visible", Variant(visible), true);
    }
    setpropandcell("Label overlap", Variant(src.overlap()), true);
    setpropandcell("Label rotate", Variant(src.parallel()), true);
    setpropandcell("Label partial", Variant(src.partialSegments()), true);
    setpropandcell("Label offset", Variant(src.offset()), true);
    s.gErrMark = "label orient?";
    if (show) showOrientCell(grid, src, layer);
    s.gErrMark = "label orient?1";
    // The label position has no cell of its own here, so MapX writes it straight to the
    // destination's labels.
    if (!s.gMapInfoMode) must(dstLabels).setPosition(src.position());
    s.gErrMark = "label orient?2";
    if (s.gMapInfoMode) {
      // For a normal MapInfo layer the label style is kept in gOverrideStyle; the Label Properties
      // cell below draws its sample from it.
      if (s.gLayerKind == kLayerKindNormal) s.gOverrideStyle = src.get("Style");
    } else {
      auto map = viewMap();
      // `show` is passed as CopyDatasets' `apply`, so the dataset and field cells are written only
      // when the row is shown.
      CopyDatasets(srcLayer, srcLabels, map, dstLayer, dstLabels, show);
      const std::shared_ptr<StyleProps> t = src.style();
      s.gErrMark = "in copyl 4";
      copyTextStyle(must(t), dstLabels);
    }
    // Only normal layers get a Label Properties cell. It shows a text-style sample while the
    // labels are visible, otherwise the "text style off" picture.
    if (show && s.gLayerKind == kLayerKindNormal) {
      s.gErrMark = "in copyl 5";
      const int16_t col = getcolnum("Label Properties");
      grid.setCol(col);
      if (must(s.gLabelProps).visible()) {
        if (s.gMapInfoMode) {
          updateMicell(kFeatureText, s.gOverrideStyle.toString(), false);
        } else {
          s.gErrMark = "in copyl 6";
          auto style = std::dynamic_pointer_cast<platform::mapx::Style>(src.style());
          if (!style) platform::raise(platform::err::kObjectNotSet);
          updateMXcell(kFeatureText, col, style);
        }
      } else {
        grid.setCellPicture(holderPicture(layerControl("TxtStyleOffPic")));
      }
    }
  };
  // The log line names the step the copy stopped at.
  trapped(copy, [&](const std::string& error) {
    // Any error from the copy ends here as a single log line carrying the last step mark.
    writelog("Error from copylabelprops " + s.gErrMark + " " + error);
  });
}

// Answers false when the copy raised (ran is false) or when a cell setter reported failure (copied
// is false). Example: a source with no datasets, or whose first dataset has no fields, returns
// early with both still true, so the answer is true and nothing is written.
bool CopyDatasets(std::shared_ptr<LayerProps>& srcLayer, std::shared_ptr<LabelProps>& srcLabels,
                  std::shared_ptr<platform::mapx::Map>& map, std::shared_ptr<LayerProps>& dstLayer,
                  std::shared_ptr<LabelProps>& dstLabels, bool apply) {
  SharedState& s = state;
  bool copied = true;
  const bool ran = leaveOnError("Error from CopyDatasets ", [&] {
    auto source = std::dynamic_pointer_cast<platform::mapx::Layer>(srcLayer);
    if (!source) platform::raise(platform::err::kObjectNotSet);
    const auto sets = must(source->datasets()).count();
    s.gErrMark = "in copyl 2 " + platform::mbSigned(int64_t{sets});
    if (sets < 1) return;
    // Datasets are numbered from 1; only the first one is carried over.
    std::shared_ptr<platform::mapx::Dataset> first = source->datasets()->item(1);
    const int32_t fields = must(must(first).fields()).count();
    s.gErrMark = "in copyl 2.0 " + platform::mbSigned(int64_t{fields}) + " " +
                 (s.gApplyEdits ? "True" : "False");
    if (fields < 1) return;
    s.gErrMark = "in copyl 2.01 " + platform::mbSigned(int64_t{first->type()});
    auto target = std::dynamic_pointer_cast<platform::mapx::Layer>(dstLayer);
    auto targetLabels = std::dynamic_pointer_cast<platform::mapx::LabelProperties>(dstLabels);
    std::shared_ptr<platform::mapx::Dataset> dataset = first;
    // When edits apply, a new dataset of the same type is added to the map for the target layer
    // and made its label dataset. Otherwise the cell shows the source's own dataset.
    if (s.gApplyEdits) {
      if (!target || !targetLabels) platform::raise(platform::err::kObjectNotSet);
      dataset = must(must(map).datasets()).add(first->type(), target);
      must(target->labelProperties()).setDataset(dataset);
    }
    s.gErrMark = "in copyl 2.1 ";
    copied = setpropandcell("Label Dataset", Variant(dataset->name()), apply);
    std::string fieldName;
    // A layer without a label field keeps its cell empty.
    std::string name;
    // A source whose labels have no data field makes this block fail. The copy then stops with the
    // dataset cell written and the field cell left empty.
    const bool hasField = leaveOnError([&] {
      auto sourceLabels = std::dynamic_pointer_cast<platform::mapx::LabelProperties>(srcLabels);
      if (!sourceLabels) platform::raise(platform::err::kObjectNotSet);
      name = must(sourceLabels->dataField()).name();
    });
    if (!hasField) return;
    s.gErrMark = "in copyl 2.2 " + name;
    // The field set on the destination fails the copy when it fails.
    if (s.gApplyEdits) {
      // This raise, or a failing field lookup, fails the outer block, so CopyDatasets answers
      // false.
      if (!targetLabels) platform::raise(platform::err::kObjectNotSet);
      targetLabels->setDataField(must(dataset->fields()).item(std::string_view(name)));
    }
    // The field name is read back from the destination's labels. When the destination is not MapX
    // label properties, this block stops, the field cell is not written, and the answer is
    // unchanged.
    leaveOnError([&] {
      s.gErrMark = "in copyl 2.3";
      if (!targetLabels) platform::raise(platform::err::kObjectNotSet);
      fieldName = must(targetLabels->dataField()).name();
      if (!setpropandcell("Label field", Variant(fieldName), apply)) copied = false;
    });
    s.gErrMark = "in copyl 2.4 " + fieldName;
  });
  // Both conditions must hold: no error in the outer block and no failed cell write.
  return ran && copied;
}

}  // namespace tessaly
