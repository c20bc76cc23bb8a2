// The layer grid's procedures that the host link, the windows and the catalogs call: rows and
// layers, column lookup, the click procedures, toggles, groups, the selected-rows list, the
// column set-ups, the working tables and the style pick's answer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::controls {
class Control;
class FlexGrid;
}  // namespace platform::controls
namespace platform::mapx {
class LabelProps;
class Layer;
class LayerProps;
class Map;
}  // namespace platform::mapx

namespace tessaly {

// Beside MapInfo, on the layer grid, row 1 shows the cosmetic layer 0: row = layer + 1. On
// every other grid, and for a MapX host, row = layer. Row 0 is the header.
int32_t layertorow(int32_t layer);
int32_t rowtolayer(int32_t row);

// The index of a column keyword ("visible", "label zoom", "x1" ...) in the current grid, the
// keyword matched without regard to case: 0 for a name that is no column (logged) or an index
// beyond gColCount, -1 for "label dataset" beside MapInfo. Records the lower-cased keyword in
// gColNames at its index.
int16_t getcolnum(std::string_view colname);
// The same lookup for a caller about to write: -1 wherever getcolnum's answer addresses no
// column of the current grid (an unknown name, "label dataset" beside MapInfo, an index
// beyond gColCount), so that such an answer is never taken for the name column.
int16_t findcolumn(std::string_view colname);

// The layer grid's double-click on its current cell: a column group's header folds or unfolds
// the group's columns, an unfold reading their cells from the map again (True always folds);
// the name cell of a grouped layer collapses or expands the layer group's rows.
void dblclick(bool forceCollapse);

// --- The grid's rows against MapInfo ---
// A layer of a MapInfo map: its name (the table's, "Cosmetic<k>" for layer 0) and its table's
// file ("" for the cosmetic layer and a thematic one).
struct MapLayer {
  std::string name;
  std::string file;
  bool operator==(const MapLayer&) const = default;
};
// The layers 0 to n of map window `win` as MapInfo holds them now, in a few questions. MapInfo's
// failures reach the caller.
std::vector<MapLayer> mapLayersNow(int32_t win);
// Beside MapInfo a layer row stands for the layer whose name and table file it showed at its
// position of the map window gRowsWin (gRowNames, gRowFiles); a layout row for the frame of its
// row id, of the type it showed (gRowNames). The loaders forget the rows of a map of `count`
// layers (a layout of `count` rows) and record each row as they read it.
void forgetLayerRows(int32_t count);
void recordLayerRow(int32_t layer, const std::string& name, const std::string& file);
// Asked by every command on layer or layout rows at the moment it acts, before it sends
// anything: True when the rows still name what MapInfo holds (on the layer grid every layer of
// the map, by its name and table file at its position; on the layout grid the listed frames,
// by row id, in an open layout). Otherwise the user is told in one line what changed, the grid
// is loaded again from MapInfo as it is (a map or layout no longer open greys it), and the
// answer is False. A question MapInfo fails or refuses as busy: the user is told, the grid
// stays, False. True at once for a MapX host and for the table-like grids.
bool rowsStillHold();
// A layer a command was opened on and acts on later (a picker, a list the user picks from): its
// number and what its row stood for then.
struct KeptLayer {
  int32_t layer = 0;
  MapLayer id;
};
KeptLayer keepLayer(int32_t layer);
// As rowsStillHold, and the kept layer still at its number in the grid (a reload while the
// command waited may have given the number to another layer; the user is then told where it
// went and nothing is done). True at once for a MapX host and for the cosmetic layer.
bool keptLayerHolds(const KeptLayer& kept);
// The grid follows MapInfo without a word: a layer or layout grid whose map or layout changed
// in MapInfo is loaded again, keeping the scroll position, the picked rows still there and each
// layer's group and user info. Nothing while the grid is at work or greyed, or for a MapX host.
void gridFollowsMapInfo();
// The layer grid loaded again from its map, which now has `count` layers: beside MapInfo each
// layer still in the map keeps its group, user info, user eval and pick on its row as MapInfo
// holds the map now; when MapInfo does not tell its layers, each position keeps its own.
void reloadLayerGrid(int32_t count);

// --- Click procedures of the three grid kinds, on the grid's current cell ---
void Layergridclick();
void Framegridclick();
void Tablegridclick();
// A drop on the layer grid at X, Y (twips): moves the dragged layer gDragLayer there.
void lyrgridDragdrop(platform::controls::Control& source, float x, float y);

// --- Toggles and the multi-row toggle cycle ---
// Applies the clicked toggle or choice column to the current layer.
void dotoggles();
// Applies the cycle step to the named column, given the row's present value.
void togglecell(std::string_view colname, bool current);
// Switches the current row's style override; False ends the click (a pick was started for
// several rows, or the switch failed).
bool togglestyle();
// Resets the cycle and shows the first toggle indicator beside the grid.
void placetogglepic();
// Resets the cycle and hides the toggle indicators.
void showtogglepic();

// Fills the layer grid of the edited map: one row a layer (beside MapInfo the cosmetic layer
// in row 1), every property in its column, the cells that do not apply greyed. `apply` copies a
// MapX host's layers into the view map; beside MapInfo nothing is ever written.
void LoadMapGrid(bool apply);
// Fills the layout grid from the frames of the layout gFrameTable, in the layout's paper units
// (gPaperUnits): one row a frame or object; leaves the grid ready. The argument is not used.
void LoadLayoutGrid(bool flag);
// Reads the row of frame gCurLayer again (after its style changed).
void LoadFrameRow();
// Fills the table grid of gBrowseTable (number gTableId): every column enabled unless the table
// is read-only, and its first 200 records (the symbol catalog whole) through LoadTableRows.
// Leaves gGridReady alone. The argument is not used.
void LoadTableGrid(bool flag);

// --- Cells ---
// The message that refuses a value typed into a column whose member cannot take it, naming the
// value and the range the column takes; empty when the value is taken. The zoom columns take a
// number from 0, the minimum not above the row's maximum and the maximum not below its
// minimum; every other column takes what its member takes.
std::string refusedTypedValue(std::string_view keyword, std::string_view typed);

// gCellEnabled, (row, column) from 0; a cell outside the table raises 9.
bool cellEnabled(int32_t row, int32_t col);
void setCellEnabled(int32_t row, int32_t col, bool enabled);
// Blanks and greys the current cell when it does not apply; True when it did so.
bool disablecell(bool cond, bool enable, std::string_view colname);
// The test of disablecell without touching the cell.
bool iscelldisabled(bool enable, std::string_view colname);
// Beside MapInfo True for a raster or grid layer, else the Readonly of its table; False for a
// MapX host. A failure is logged ("Error from IsLayerReadonly " and the error text) and answers
// False.
bool IsLayerReadonly();
// Makes `layer` the current layer and its property objects current; answers its feature type
// (MapX codes), kept in gFeatureType.
int16_t getlayerobjects(int32_t layer, bool apply);
// Cells of the row being loaded.
void setdisplaycells();
void seteditcells();
void setEditedcell();
void setstylecells();
// The layer's "Type" text; shows the override-style cell on the way.
std::string setlayertypecell(int16_t kind, int16_t featureType, bool on);
// Labels on or off with a text-style pick when they go on.
void setlabelprops(std::shared_ptr<platform::mapx::LabelProps>& labelObj, int32_t& layer,
                   bool& toggle);
// For a MapX host: copies the whole style of one layer to another, member by member; False
// when it stopped at a failure (logged).
bool copystyle(std::shared_ptr<platform::mapx::LayerProps>& src,
               std::shared_ptr<platform::mapx::LayerProps>& dst);
// Shows the source labels' settings in the label cells of the grid's current row (the layer's
// row) and, while gApplyEdits is on, writes them to the destination labels.
void copylabelprops(std::shared_ptr<platform::mapx::LayerProps>& srcLayer,
                    std::shared_ptr<platform::mapx::LabelProps>& srcLabels,
                    std::shared_ptr<platform::mapx::LayerProps>& dstLayer,
                    std::shared_ptr<platform::mapx::LabelProps>& dstLabels, int32_t layer,
                    bool show);
// For a MapX host: carries the label dataset and field from one layer to another; False when
// it stopped at a failure (logged). A source without a label field is no failure.
bool CopyDatasets(std::shared_ptr<platform::mapx::LayerProps>& srcLayer,
                  std::shared_ptr<platform::mapx::LabelProps>& srcLabels,
                  std::shared_ptr<platform::mapx::Map>& map,
                  std::shared_ptr<platform::mapx::LayerProps>& dstLayer,
                  std::shared_ptr<platform::mapx::LabelProps>& dstLabels, bool unused);

// --- Columns and headers ---
// The column attribute tables (gColCount, gColFlags, gColGroup, gColGroupNo, gColTips, and
// gColNames through getcolnum) of the layer grid, the layout grid and the browsed table.
void setMapcolatts();
void setLayoutcolatts();
void setTablecolatts();
// Header rows of the three grid kinds: captions, header pictures, widths; labelgrid also
// shows the group glyphs and marks every layer's group expanded.
void labelgrid();
void labelLayoutgrid();
void labelTablegrid();
// The caption in the named column's header cell; the column as wide as the caption.
void setcolheader(std::string_view colname, std::string_view caption);
// The picture holder's picture in the named column's header cell; the stored width raised to
// the picture's width + 50 twips and, unless keepWidth, the column set to it.
void labelcolheader(std::string_view colname, const platform::controls::Control& picture,
                    bool keepWidth);
// Puts back the header pictures and captions of the members of the group headed by `head`.
void setgroupcolheaders(int16_t head, bool keepUserEvalWidth);
// Shows the glyph of a group head's state (the open folder while expanded) and places every
// group's glyphs over its head column; (0, False) only places them.
void setcolglyph(int32_t col, bool expanded);
// Every column but column 0 5 twips wide, its stored width 0.
void resetcolwidths();
// Fits a layer's row and a column to a sample picture of height x width twips.
void Resize_RowCol(int32_t layer, int32_t col, int32_t height, int32_t width);
// Shows and captions the grid menu items for the current grid kind.
void setgridmenus();
// 1 ascending, 2 descending, 0 restore.
void SortGrid(int16_t order);

// --- Selection ---
// Keeps the selected-rows list from the grid's Row and RowSel: 0 new, 1 extend, 2 and 3
// toggle, -1 or 65535 clear.
void UpdateGridSelection(int32_t mode);
bool isselrow(int32_t row);
// The selected-rows list anew: exactly these rows, painted as selected.
void selectgridrows(const std::vector<int32_t>& rows);
// The row alone becomes the selection, with the members of the collapsed layer group it shows,
// as a press on its name selects it, but without telling MapInfo; the menus follow.
void selectgridrow(int32_t row);
// The rows a change of the selected layers reaches: the selected rows in list order, or, with
// none selected, the one row the click or the load left first in the list.
std::vector<int32_t> listedRows();
// The selected rows in list order; none when none is selected.
std::vector<int32_t> selectedRows();
// The layers (on the layout grid the frames) a row command acts on: the selected rows' in list
// order, or the current row's when none is selected.
std::vector<int32_t> pickedLayers();
// True: selects the selected layer's objects in MapInfo; False: clears MapInfo's selection.
void selectlayer(bool select);
// False: MapInfo finds its selection; True: the grid shows the selected rows.
void FindSelection(bool& inOrvane);
// The grid rows that show the records (row ids of the grid's table, layout frames by number),
// in the order of `ids`: in row-id order row r shows record r; a sorted grid is searched by
// the row id its first column shows. A record no row shows is left out.
std::vector<int32_t> rowsOfRecords(const platform::controls::FlexGrid& grid,
                                   const std::vector<int32_t>& ids);
void viewentireclick();

// --- Groups ---
// Gives every selected row one group name: the first name found among them, else "Group " and
// the last row's number.
void groupselected();
// Clears the first group name found from Row to RowSel in the rows of that range holding it.
void ungrouplayers();
// The group toggle on the grid's current cell (the name cell of a grouped layer).
void group_ungroup();
// Moves the group names and collapsed states with their layers after the top layer came
// ("Add": the new top layer in no group) or went.
void shiftgroupnames(std::string_view direction);

// --- Layer order and the view-map change log ---
// Moves the layer at position `from` to position `to` (1 the top layer): beside MapInfo by
// "Set Map Window <id> Order <list>", for a MapX host in the view map, appending a "move" to
// the change log. False, with nothing sent, when the grid shows no map's layers, a position
// is below 1 or the two are equal; False after an error (logged as "Error from MoveLayers: ").
bool MoveLayers(int32_t from, int32_t to);
// Appends one entry to the view-map change log (gViewChangeCount and its arrays): `op` is
// "move", "add" or "remove"; `layer` the layer number at the time of the change (a move's
// position before it, an add's insert position, the removed layer's number as the map counted
// it at that removal); `to` a move's new position; `file` an added layer's table file. The
// log has no fixed size. Every procedure that changes the view map's layer list calls this
// right after the change, so that OK replays the changes in order on the host's map.
void appendViewChange(std::string_view op, int32_t layer, int32_t to, std::string_view file);
// Empties the change log (each load of the floating window).
void clearViewChanges();

// --- A MapX host's map and the view map ---
// Adds to `map` (the view map) at `position` a copy of the host's layer `source`: a grid
// layer from its file, a temporary layer with its features (or an empty layer of its name),
// any other from its table file. A failure is logged ("Error from createlayer: ") and the view
// map lacks that layer.
void createlayer(const std::shared_ptr<platform::mapx::Map>& map, int32_t position,
                 const std::shared_ptr<platform::mapx::Layer>& source);
// OK for a MapX host: replays the change log on the host's map (gMapper), each change made
// leaving the log, then copies every member of every layer (settings, nodes, directions,
// centroids, style, labels; a folded column's like a shown one) from the view map. True when
// the copy is complete (and always beside MapInfo, where it does nothing). When the log does
// not lead from the host's layer count to the view's, the layer-mismatch message is shown and
// the host's map is not touched. A member the host refuses is logged with its layer and the
// copy goes on; a failure that stops the copy is logged ("From copytomap2 " with the step's
// mark). Either way the user is told once which layers and settings were not copied, the
// host's map redraws as far as it was changed, and the answer is False.
bool copytomap2();

// --- Layer list changes ---
void addlayerclick();
void removelayerclick();
void switchlayers();
void mapboundsclick();
// Adds the bounds overlay on top of the working copy; True when the map shows it.
bool showbounds();

// --- Table rows, user info and user eval ---
// Loads records first to last (at most gLayerCount) of gBrowseTable into grid rows of the same
// numbers: a deleted record shows "Deleted" in column 0 of its row. A failure is shown in a
// message box and ends the load; the rows loaded so far stay.
void LoadTableRows(int32_t first, int32_t last);
// Asked by every command on table grid rows at the moment it acts, before it writes anything,
// as rowsStillHold is on the layer grid: True while the grid's table is still the table of its
// name and file and each of `rows` still shows a live record holding what the row shows (a row
// showing no record holds). Otherwise nothing is written, the grid is read again as MapInfo
// holds it (greyed when its table is gone), the user is told in one line what changed, and the
// answer is False. No rows: the table alone is asked about.
bool tableRowsStillHold(const std::vector<int32_t>& rows);
// The window activated again: a table grid whose table MapInfo closed, replaced or changed
// the row count of meanwhile is greyed or read again.
void followTableOnActivate();
void filluserinfolist();
// A MapBasic script or program picked by the user, or "" on Cancel.
std::string AddMapBasicFile();
std::string runfunction(int32_t layer);

// One call of the system's ShowCursor: 1 shows the mouse cursor, 0 hides it. Callers pair
// each hide with a show.
void ShowMouseCursor(int32_t show);

// --- Working tables and style samples ---
// Creates the working tables ~vqstyle and ~vqbounds and the MapBasic variables tobj, tstr and
// tsym; with recreate, ~vqstyle and the variables are made anew even when they exist.
// TessalyX makes its tables vqStyle and vqBounds and tobj at every call, whatever recreate says.
void initstylewin(bool recreate);
void dropstyletable();
// Closes the program's temporary tables.
void closetemptables();
// The companion's answer to a style pick ("currstyle") applied to the cell that asked.
void updateMicellfromPick();
// Draws one sample of feature type `ftype` with the style clause into the sample window and
// saves it as a bitmap at gSamplePath; `size` is a text sample's font size in points.
void exportfeaturesample(int16_t ftype, std::string clause, int16_t size);

}  // namespace tessaly
