// The layer grid's cells: the central cell setter, the style sample window MapInfo draws the
// samples in, and the style cells with their picks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/variant.h"

namespace platform::controls {
class FlexGrid;
}
namespace platform::mapx {
class LabelProps;
class Style;
class StyleProps;
}  // namespace platform::mapx

namespace tessaly {

// Back colours of an applicable and of a greyed cell.
inline constexpr int32_t kCellWhite = 0xFFFFFF;
inline constexpr int32_t kCellGrey = static_cast<int32_t>(0x80000004u);

// Shows `value` in the named column of the grid's current row and, while gApplyEdits is on,
// writes it to the layer, its labels or the layout frame. Cells that do not apply are greyed.
// A folded column (width 0) shows nothing but is written all the same. False when a step
// failed (each failure logged).
bool setpropandcell(std::string_view colname, const platform::Variant& value, bool showcell);

// Beside MapInfo, after a command on the layer of the grid's current row: the cells that follow
// the layer's display mode (visibility and what it greys, the style override: one setting in
// MapInfo, so that a style override shows a hidden layer and a visibility switch drops the
// override) shown again from what MapInfo now holds, written nowhere. The row, the column and
// the shared layer state are left as they were.
void showRowAsHeld();

// The "style" glyph of the grid's current row alone: the feature type's style-on or style-off
// picture. Nothing for a type without a style cell.
void showStyleGlyph(int16_t ftype, bool on);

// The rows a style pick beside MapInfo is asked for, kept with what the grid and each row show
// now, so that the companion's answer reaches them only while the grid still shows them.
void keepPickRows(std::vector<int32_t> rows);

// The layer object's feature type: its PredominantFeatureType for a normal layer, else 4. A
// failure is logged ("Error from GetFeatureType " and the error text) and answers 0.
int16_t GetFeatureType();

// Every member of the style `s` written to the style `d` answers (asked anew for each member).
void copyStyleValues(const platform::mapx::StyleProps& s,
                     const std::function<platform::mapx::StyleProps&()>& d);

// The text font and its effects of a label style `t` written to the labels `dst`.
void copyTextStyle(const platform::mapx::StyleProps& t,
                   const std::shared_ptr<platform::mapx::LabelProps>& dst);

// --- The style sample window beside MapInfo ---
// Makes sure ~vqstyle exists and the sample window is open; False after an error.
bool AddStyletoMap();
// Draws one sample of feature type `ftype` with the style clause into the sample window and
// saves it as a bitmap at gSamplePath; `size` is a text sample's font size in points.
void exportfeaturesample(int16_t ftype, std::string clause, int16_t size);
void closestylewindow();

// --- Style cells ---
// The "style" cell of the current row for the feature type (its on or off glyph), copied to
// the other selected rows; when `on`, the "override" sample, or with `pick` a style pick.
void setoridestylecell(int16_t ftype, bool on, bool pick);
// Beside MapInfo: the sample of `clause` into the current column of the rows concerned; the
// override column applies it as the override style, other columns when `apply`.
void updateMicell(int16_t ftype, std::string clause, bool apply);
// For a MapX host: the sample of a MapX style into the cell of the current layer's row and
// column `col`, drawn in memory so that the user's clipboard is left alone.
void updateMXcell(int16_t ftype, int16_t col, const std::shared_ptr<platform::mapx::Style>& style);
// The layout grid's "object style" cell of the current row: the object type's glyph, or with
// `pick` MapInfo's style dialog on the frame object.
void setobjectstylecell(bool pick);
// The object cell of a table grid row; with `pick`, MapInfo's style dialog on the row's object
// after the map windows showing the table come forward.
void SetTableOStyle(bool pick);
// A leading "Pen" becomes "Line" (the keyword the display statement takes).
void pentoline(std::string& clause);
// The point size of a font clause (7 when there is none).
int16_t parsefont(std::string_view clause);
// The size of a symbol clause (12 when there is none).
int16_t parsesymbol(std::string_view clause);

// Disables the layer window's menu items that act on the selected layers (group, ungroup,
// view entire, remove, add); the next selection change enables them again.
void disableLayerMenuItems();
// The same items enabled again: a click on the grid offers them (the clicked row stands in for
// a selection).
void enableLayerMenuItems();
// Empties the rows below the header for a new load: every cell enabled in gCellEnabled (one
// row of flags a grid row), every text gone, the cells from column 1 white.
void clearGridRows(platform::controls::FlexGrid& grid);

}  // namespace tessaly
