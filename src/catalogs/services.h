// The catalog subsystem's procedures that the host link, the windows and the grid call: the
// tree of windows, tables and applications and its clicks, the catalogs, the operations on
// picked tables, table rows, workspaces, MapBasic applications and custom symbols.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::controls {
class Node;
}

namespace tessaly {

// --- The tree TV1 of the docked window ---
// Rebuilds the tree from MapInfo's windows, the running applications, the open tables and the
// catalog roots (the user's tables only; the catalogs' entries kept as they were shown).
void buildtree();
// Greys the grid when the map, layout or table it shows is no longer open in MapInfo.
void greyGridWhenGone();
// True when a node of TV1 has exactly this key; its index goes to gNodeIndex (0: none).
bool IsNode(std::string& key);
// A click on the tree's selected node: its window to the front, its table picked, its menu on
// the right button; the grid greyed for another window or table and enabled for its own.
void tv1click();
// A double-click (or Enter) on the selected node: the shown map saved, then the node's
// window, table or workspace loaded into the grid, or its catalog filled.
void tv1_dblclick();
// The picks: a plain click picks the node alone, Ctrl turns its pick over, Shift picks from
// the anchor to it; the right button opens the Tables menu.
void tv1_nodeclick(platform::controls::Node& node);
// "copypaste", "window", "catalog", "workspace", "workspaceTree", "Appactive", "Appcat".
void showpopup(std::string_view context);
// The splitter dropped at X (twips from the window's left edge): the tree reaches there.
void dragbardrop(float x, float y);
// False for "" and for the program's own tables ("~vq...").
bool IsUserTable(std::string_view table);
// The tree's image key of a MapBasic window type ("Mapper", "Layout" ...); "" for the rest.
std::string wintypename(int16_t wintype);

// --- Catalogs ---
// Fills the "Catalog" root; `expand` opens it afterwards.
void buildtablecatalog(bool expand);
void buildworkspacecatalog();
void buildappcatalog();
// Builds by folder scan: the user picks a folder in "Locate starting directory"; the
// workspace and application catalogs gain a row for each ".wor" (".mbx") file below it and are
// sorted by name; the table build closes every table (MapInfo asking about edited ones), opens
// every table below the folder and asks the companion to write vqTableClass.
void BuildTableCat();
void workspacebuild();
void AppCatbuild();
// The recursive scan of `folder` (no closing separator) for the kind "wor", "mbx" or "tab":
// a workspace or application file found is added to its catalog or updated there, a table
// opened. Links to folders are not entered.
void build(std::string kind, std::string folder);
// The catalog pick: the paths of the table catalog's entries named `name` (other than `path`)
// whose files exist, offered in the cell editor's list over WorLine of the grid's current row;
// the path the user chose, or "" when there is none or the user closed the list.
std::string findcatalogtable(const std::string& path, const std::string& name);
// The symbol catalog in the grid: vqSymClass made with the default classes on first use (then
// the information window opens), ~vqSymCat built from it afresh and shown read-only. True
// when the grid was set up for the catalog; after a failure before that, False and the grid
// as it was.
bool Opensymcat();
// Inserts one class row into vqSymClass; list entries not given are empty.
void AddSymRow(const std::string& font, const std::string& group, int16_t rng1, int16_t rng2,
               const std::vector<std::string>& entries);
// Fills ~vqSymCat from every class row of vqSymClass.
void ExpandSymbols();
// True when every list entry of the class row vqSymClass is positioned on is empty or "0".
bool symlistempty();

// --- Picked tables ---
void TablesMapSelected();
void TablesOpenSelected();
void TablesCloseSelected();
void TableSaveSelected();
void TablesMetaSelected();
// The open metadata views whose rows differ from those they showed when built or last saved.
std::vector<std::string> editedMetadataViews();
// OK's question about each metadata or workspace view with unsaved edits: Yes saves it, No
// leaves its edits, Cancel keeps the layer window open. False when the window is to stay: a
// Cancel, or a save that did not go through.
bool viewEditsSettled();
void TablesShadeSelected();
void TablesPackDefinition();
void packtableclick();

// --- Shading ---
// Shades the open region table `table` so that neighbouring regions get different brushes, in
// a shaded copy shown in a new map window; the source table stays as it was.
void fourcolour(const std::string& table);

// --- Table rows and temporary tables ---
void AppendRowClick();
void insertrowclick();
// Deletes the selected frames of a layout grid or rows of a table grid.
void deleterowclick();
// Frees a table name: closes the table and, when its files are a scratch table the program
// wrote (rememberscratch), deletes them. A name no table has is passed over.
void closedeltemp(const std::string& table);
// Records a table file the program made as a scratch file of its own (the answer of
// TempFileName$, or TableInfo 19 read right after its own Create Table ... File
// TempFileName$("")), so that closedeltemp may delete it.
void rememberscratch(const std::string& file);
// Makes the open table `table` (mostly a query) an editable table of the same name held in a
// new temporary file. False after a failure, which is logged.
bool saveopentemp(const std::string& table);
// The same, and the rows of `table` are deleted through it before it closes: through a query
// this lifts the rows out of its base table while the copy keeps them.
bool saveopentempdel(const std::string& table);
// Fills the list of table file extensions ("tab", "map", "id", "ind", "dat").
void setfileexts();
// The text with every double quote doubled, as inside a MapBasic string literal.
std::string doublequotes(std::string_view text);

// --- Custom symbols ---
// The folder in which the custom-symbol bitmap `bitmap` is looked up: the stored one when the
// bitmap is there, else the one the user picks ("" after a cancel). Asked at most once an
// opening of the symbol catalog.
std::string GetCustSymDir(const std::string& bitmap);
// The folder of a bitmap the user picks in "Locate CUSTSYMB directory"; "" after a cancel.
std::string BrowseCustSymDir();
// Applies the clicked symbol catalog cell (gClickedLayer, gEditCol) to the selected points.
void UpdateSelectedSyms();
// The MapBasic expression of a point's new symbol: its clause with the catalog row's font and
// the clicked code or bitmap name ("" keeps the clause's own); the fallback
// MakeSymbol(32, 0, 12) for an empty or unreadable clause.
std::string setsymbol(const std::string& clause, const std::string& font, const std::string& code);
// The fields of a symbol clause for the preview; a bitmap clause gives font "custom symbols",
// a MapInfo 3.0 one leaves font, style and rotation as they were.
void ParseSymbol1(const std::string& clause, std::string& shape, std::string& colour,
                  std::string& size, std::string& font, std::string& style, std::string& rotation);
// The text without its double quotes (at most 256 characters kept after each).
std::string stripquotes(std::string_view text);

// --- Workspaces ---
// Reads the picked catalog entry's workspace into ~vqWorTemp; False when it cannot be read.
bool LoadWorkspaceView(platform::controls::Node* node);
// Writes the view back to its file, unless the file changed on disk since the view read it
// (then the user may save the view as another file). False when the file was not written.
bool SaveWorkspaceView();
// Whether the workspace view holds edits its file does not: a save would change the file.
bool workspaceViewEdited();
// Each row of the workspace view keeps the line it was loaded from by its row id. A pack
// renumbers the rows, and may give their texts back shorter: the view's rows (ids and texts)
// are read before it, and the pack (with an empty row inserted before the row insertedBefore,
// 0 for none) is noted after it.
struct WorkspaceViewRow {
  int32_t rowid = 0;
  std::string text;
};
std::vector<WorkspaceViewRow> workspaceViewRows();
void workspaceViewPacked(const std::vector<WorkspaceViewRow>& before, int32_t insertedBefore);
bool isWorkspaceView(std::string_view table);
void RunWorkspace();
void StepWorkspace();
void ValidateOpenTables();
// One statement of the workspace view. With `path` empty: for an "open table" statement, its
// file's path (relative to the workspace's folder, ".tab" added, lower-cased) into `path`, its
// table name into `tablename`, and `msg` set when the table is open already or its file is
// missing; False only for a missing file. With `path` given: that path written into the
// statement in place of its quoted one.
bool checkopenline(std::string& line, std::string& path, std::string& tablename,
                   std::string& msg);

// --- MapBasic applications ---
void RunApplication();
void SendAppMessage();
// "glAppInterrupt", "glAppPause" or "glAppEnd".
void ControlApplication(const std::string& action);

// --- Custom symbols (the preview) ---
// Shows the symbol of the single selected point in the preview SymPic.
void ShowSym();

}  // namespace tessaly
