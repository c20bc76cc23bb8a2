// MIProps: beside MapInfo, the object in gProps (and gLayer) that presents the current layer,
// its table, a layout frame or a table row under the member names of a MapX Layer. It keeps
// no data: every call reads the shared state afresh (Gets address `currentlayer`, Lets
// gCurLayer) and answers by one MapBasic Eval, or sends one statement (a few send several).
//
// The members MapX's Layer also has implement platform::mapx::LayerProps; the rest are
// MapInfo's own. Every member is also reached late bound by its name (get / let), where a Let
// takes any Variant: a flag that is neither True nor False sends its statement without the
// final word. Members whose name ends in "Orig" read the user's own window gOrigWin.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "model/props_common.h"
#include "platform/mapx.h"

namespace tessaly {

class MIProps final : public platform::mapx::LayerProps {
 public:
  using Flag = props::Flag;

  std::string className() const override { return "MIProps"; }

  // By name, without regard to case. TessalyX answers only its own member set.
  platform::Variant get(std::string_view member,
                        std::span<const platform::Variant> args = {}) override;
  void let(std::string_view member, const platform::Variant& value,
           std::span<const platform::Variant> args = {}) override;

  // --- The table behind the current layer or grid, and its columns ---
  // Bounds of the current table (layer grid) or of the current row's object (table grid).
  float MinX() const;
  float MinY() const;
  float MaxX() const;
  float MaxY() const;
  // Kilometres in one degree of longitude at 33 degrees south.
  float Degtokm() const;
  int32_t Frontwindow() const;
  bool Edited(std::string_view tablenm = {}) const;
  int16_t FieldCount(int32_t table_id = 0) const;
  // A column's name; FieldName only for a normal layer (empty otherwise).
  std::string FieldName(int16_t fldnum, int32_t table_id = 0) const;
  std::string colname(int16_t fldnum, int32_t table_id = 0) const;
  // "Char( 20)", "Decimal( 10, 2)", "Float", "Integer", "Smallint", "Date", "Logical",
  // "Graphic", or empty.
  std::string ColType(int16_t fldnum, int32_t table_id = 0) const;
  int16_t ColWidth(int16_t fldnum, int32_t table_id = 0) const;
  int16_t ColDecPlaces(int16_t fldnum, int32_t table_id = 0) const;
  std::string coordsys(int16_t layertype = 0) const;
  bool Fastedit() const;
  void letFastedit(Flag value);
  bool Undo() const;
  void letUndo(Flag value);
  bool Readonly(int32_t table_id = 0) const;
  // Only True does anything: MapInfo cannot make a table writable again.
  void letReadonly(Flag value, int32_t table_id = 0);
  int32_t count(int32_t table_id = 0, std::string_view table_nm = {}) const;
  bool seamless(int32_t table_id = 0, std::string_view table_nm = {}) const;
  // The current table: the layer's (layer grid), the browsed one (table grids), or empty.
  std::string Name() const;
  std::string tablename(int16_t table_id = 0) const;
  // The number of the open table of that name, inside a table-like grid only.
  int32_t tableid(std::string_view table_nm) const;
  std::string tablepath(int16_t table_id = 0) const;

  // --- Layer display (LayerProps) ---
  std::string name() const override { return Name(); }
  std::string fileSpec() const override;
  bool visible() const override;
  void setVisible(bool visible) override { letVisible(visible); }
  void letVisible(Flag value);
  bool selectable() const override;
  void setSelectable(bool selectable) override { letSelectable(selectable); }
  void letSelectable(Flag value);
  bool editable() const override;
  void setEditable(bool editable) override { leteditable(editable); }
  void leteditable(Flag value);
  bool showNodes() const override;
  void setShowNodes(bool show) override { letShownodes(show); }
  void letShownodes(Flag value);
  bool showLineDirection() const override;
  void setShowLineDirection(bool show) override { letShowlinedirection(show); }
  void letShowlinedirection(Flag value);
  bool showCentroids() const override;
  void setShowCentroids(bool show) override { letShowCentroids(show); }
  void letShowCentroids(Flag value);
  bool autoLabel() const override;
  void setAutoLabel(bool autoLabel) override { letAutolabel(autoLabel); }
  void letAutolabel(Flag value);
  bool zoomLayer() const override;
  void setZoomLayer(bool zoomLayer) override { letZoomLayer(zoomLayer); }
  void letZoomLayer(Flag value);
  double zoomMin() const override;
  void setZoomMin(double width) override;
  double zoomMax() const override;
  void setZoomMax(double width) override;
  // The layer shows one override style (display mode 2).
  bool overrideStyle() const override;
  void setOverrideStyle(bool on) override { letOverridestyle(on); }
  // True applies gOverrideStyle (a style clause), False shows the layer's own styles.
  void letOverridestyle(Flag value);
  // overridestyle of the user's own window; a value-display layer there also switches the
  // edited window's layer back to its own styles.
  bool overridestyleOrig();

  // --- Layer and table kinds, styles ---
  bool QueryTab() const;
  int16_t ttype(std::string_view tname = {}) const;
  // 0 normal, 1 cosmetic, 2 raster or grid, 3 thematic.
  int16_t ltype() const;
  // MapX feature type codes, from the first row of the layer's table.
  int16_t PredominantFeatureType() const;
  std::string Style() const;
  std::string StyleOrig() const;

  // --- A layout frame or a table row, brought into ~vqtemp ---
  std::string frametype(std::string_view sNoselect = {}) const;
  std::string FrameTitle() const;
  // The kind of the row's object as MapInfo names it ("Point", "Region" ...); "" for a row
  // without an object, and after a failed read (logged).
  std::string ObjectKind() const;
  float BoundsX1() const;
  void letBoundsX1(float value);
  float BoundsX2() const;
  void letBoundsX2(float value);
  float BoundsY1() const;
  void letBoundsY1(float value);
  float BoundsY2() const;
  void letBoundsY2(float value);
  float CenterX() const;
  void letCenterX(float value);
  float CenterY() const;
  void letCenterY(float value);
  bool FillFrame() const;
  void letFillFrame(Flag value);
  // Selects in MapInfo the rows picked in the grid (or the row id given).
  void letSelectFrame(int32_t value);
  std::string SymStyle() const;
  void letSymStyle(std::string_view clause);

  // --- MapInfo's selection ---
  std::string SelectionTable() const;
  int32_t SelectionRows() const;
  int32_t SelectionRowid(int32_t entryno) const;
  void SelectionRestore() const;

  // --- Row editing of the browsed table ---
  // Checks `value` against column editcol's type and stores it in row editrow; on return
  // invalidcellvalue is False only when it was stored as typed. A logical value comes back
  // upper-cased, a character value too long for its column shortened.
  void letTableValue(int32_t editrow, int32_t editcol, bool& invalidcellvalue, std::string& value);
  bool AppendTableRow();
  // Inserts an empty row before row editrow by saving and packing the table; asks the user
  // first unless `asked` says the caller has (InsertConfirmed). False on No and on failure.
  bool InsertTableRow(int32_t editrow, bool asked = false);
  // The question before an insert that saves and packs `table`: its unsaved edits will be
  // saved and its deleted rows removed for good (and a mapped table dropped from its maps).
  // True on Yes, and at once for the program's own working tables ("~vq...").
  static bool InsertConfirmed(const std::string& table);
  bool DeleteTableRow(int32_t editrow);
  bool IsRowDeleted(int32_t editrow, bool tpacked);

  // Members of a MapX Layer that MapInfo's layer has not: 438.
  int32_t type() const override;
  void setStyle(const platform::mapx::StyleProps& style) override;

 protected:
  std::shared_ptr<platform::mapx::StyleProps> styleProps() const override;
  std::shared_ptr<platform::mapx::LabelProps> labelProps() const override;

 private:
  std::string styleOf(int32_t window) const;
};

}  // namespace tessaly
