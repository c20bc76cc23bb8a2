// The catalog subsystem's procedures that the host link, the windows and the grid call: the
// tree of windows, tables and applications and its clicks, the catalogs, the operations on
// picked tables, table rows, workspaces, MapBasic applications and custom symbols.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::controls {
class Node;
}

namespace tessaly {

// --- The tree TV1 of the docked window ---
// Rebuilds the tree from MapInfo's windows, the running applications, the open tables and the
// catalog roots.
void buildtree();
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
void BuildTableCat();
void workspacebuild();
void AppCatbuild();
void findcatalogtable();
void Opensymcat();

// --- Picked tables ---
void TablesMapSelected();
void TablesOpenSelected();
void TablesCloseSelected();
void TableSaveSelected();
void TablesMetaSelected();
void TablesShadeSelected();
void TablesPackDefinition();
void packtableclick();

// --- Table rows and temporary tables ---
void AppendRowClick();
void insertrowclick();
// Deletes the selected frames of a layout grid or rows of a table grid.
void deleterowclick();
// Frees a table name: closes the table and deletes its files when they are temporary.
void closedeltemp(const std::string& table);
// Lifts the rows of the query table `table` out of its base table into a writable table.
void saveopentempdel(const std::string& table);
// Fills the list of table file extensions ("tab", "map", "id", "ind", "dat").
void setfileexts();
// The text with every double quote doubled, as inside a MapBasic string literal.
std::string doublequotes(std::string_view text);

// --- Custom symbols ---
// The folder in which the custom-symbol bitmap `bitmap` is looked up.
std::string GetCustSymDir(const std::string& bitmap);
// Applies the clicked symbol catalog cell to the selected points.
void UpdateSelectedSyms();

// --- Workspaces ---
// Reads the picked catalog entry's workspace into ~vqWorTemp; False when it cannot be read.
bool LoadWorkspaceView(platform::controls::Node* node);
void SaveWorkspaceView();
void RunWorkspace();
void StepWorkspace();
void ValidateOpenTables();

// --- MapBasic applications ---
void RunApplication();
void SendAppMessage();
// "glAppInterrupt", "glAppPause" or "glAppEnd".
void ControlApplication(const std::string& action);

// --- Custom symbols ---
// Shows the symbol of the single selected object in SymPic.
void ShowSym();

}  // namespace tessaly
