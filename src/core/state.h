// The program's shared module state: every variable that outlives one procedure call, under
// the name the program's procedures use, with its starting value. Procedures, windows and
// property classes keep no state of their own; they read and write `state`.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/automation/object.h"
#include "platform/automation/variant.h"
#include "platform/mapinfo.h"
#include "platform/mapx.h"
#include "platform/os/files.h"

namespace platform::controls {
class FlexGrid;
class Form;
class Node;
}  // namespace platform::controls

namespace tessaly {

// Slots of the per-column tables (columns 0 to 39); a table grid with more fields grows them.
inline constexpr size_t kColumnSlots = 40;
// Entries of the per-layer group tables (layers 0 to 1000).
inline constexpr size_t kGroupSlots = 1001;

// Arrays keep the host's indices: an array "from 1" leaves element 0 unused. Flags stored as
// numbers (the preferences file, MapInfo globals) are -1 for True and 0 for False.
struct SharedState {
  // --- Host objects ---
  std::shared_ptr<platform::mapinfo::Application> gMapInfo;
  std::shared_ptr<platform::mapinfo::MBApplication> gMBApp;  // the companion application
  std::shared_ptr<platform::mapinfo::MBGlobalList> gMBGlobals;
  int16_t gMBAppIndex = 0;
  std::shared_ptr<platform::mapinfo::Callback> gCallback;
  // Beside MapInfo the program's property objects; for a MapX host the host's objects of the
  // current row (gMapper the host's map).
  std::shared_ptr<platform::mapx::MapProps> gMapper;
  std::shared_ptr<platform::mapx::LayerProps> gProps;
  std::shared_ptr<platform::mapx::LayerProps> gLayer;
  std::shared_ptr<platform::mapx::StyleProps> gStyle;
  std::shared_ptr<platform::mapx::LabelProps> gLabelProps;
  std::shared_ptr<platform::mapx::LabelProps> gLabelPropsSrc;
  std::shared_ptr<platform::mapx::StyleProps> gLabelStyle;
  std::shared_ptr<platform::mapx::LabelProps> gLabelObj;  // labels of the row being read
  std::shared_ptr<platform::Object> gFSO;
  // The layer window in use; the window itself belongs to the code that loads it.
  platform::controls::Form* gLayerForm = nullptr;

  // --- Mode and lifecycle flags ---
  bool gMapInfoMode = false;
  bool gDockSwitch = false;
  bool gClosing = false;
  bool gGridReady = false;
  bool gOkResult = false;
  bool gApplyEdits = false;
  bool gInGridClick = false;  // a click procedure is walking its rows
  bool gSkipTableLoad = false;
  bool gSymPending = false;
  // The user agreed that catalog clicks change the selected symbols (asked until the first OK).
  bool gSymConfirmed = false;
  // The user was asked for the custom-symbol folder in this opening of the symbol catalog and
  // gave none that holds the bitmap: nothing more is asked until the catalog opens again.
  bool gSymDirDeclined = false;
  bool gRelayout = false;
  bool gNoRelayout = false;
  bool gShowTooltips = false;
  // The layer window's size in twips as its load found it.
  int32_t gFormWidth = 0;
  int32_t gFormHeight = 0;
  // MapInfo's main-window state the docked window was last placed for: 0 before the first
  // placement, then 9 (normal) or 3 (maximised).
  int32_t gLastMIState = 0;

  // --- Preferences (records 1 to 11 of the preferences file) ---
  bool gImmediate = false;
  // Immediate mode the user chose for the next start (the MapImmediate box); the session keeps
  // the mode it started with. Unset: the next start keeps gImmediate.
  std::optional<bool> gImmediateNext;
  bool gDocked = false;
  bool gSaveUserPos = false;
  bool gShowStatusBar = false;
  int32_t gDockedHeight = 0;  // twips; the file keeps 16 bits
  int16_t gPrefRec6 = 0;
  int16_t gPrefRec7 = 0;
  bool gOnTop = false;
  int16_t gMapSlotCount = 0;
  std::string gPaperUnits;
  std::string gCustSymDir;
  int16_t gMapSlot = 0;  // slot of the current map, 0 when none
  std::string gMapKey;
  // The names of the layers the user removed from the map in the grid since its slot was
  // looked up (getmapprefs): their stored records are not kept when the slot is written again.
  std::vector<std::string> gLayersRemoved;
  // File 99, the log: open from the reading of the preferences until the shut-down.
  platform::os::AppendFile gLogFile;

  // --- MapInfo windows and geometry ---
  int32_t gMIFrameHwnd = 0;
  int32_t gMapWin = 0;
  int32_t gOrigWin = 0;
  int32_t gSpareWin = 0;
  int32_t gStyleWin = 0;
  int32_t gTreeWin = 0;
  float gOrigLeft = 0, gOrigTop = 0, gOrigHeight = 0, gOrigWidth = 0;
  float gOrigCenterX = 0, gOrigCenterY = 0;
  float gOrigMapWidth = 0, gWorkMapWidth = 0;
  float gOrigZoomWidth = 0;
  float gOrigScaleZoom = 0;

  // --- Grid model ---
  int16_t gGridKind = 0;
  int32_t gLayerCount = 0;
  int16_t gColCount = 0;
  int16_t gFirstLayer = 0;
  int32_t gCurLayer = 0;
  int32_t gClickedLayer = 0;
  int16_t gToggleLayer = 0;  // the layer that opened a multi-row toggle cycle, 0 when none
  int16_t gToggleState = 0;  // the cycle step the next toggle applies, 0 to 3
  // By layer: each row's value when the cycle was at step 0; the clicked layer's value then.
  std::vector<bool> gToggleOrig = std::vector<bool>(kGroupSlots);
  bool gToggleAnchor = false;
  // The layers whose value at step 0 MapInfo did not give, and whether the clicked layer's was
  // one: the later steps, which give rows the clicked row's value or their own starting value,
  // leave out what is not known.
  std::set<int32_t> gToggleUnread;
  bool gToggleAnchorUnread = false;
  bool gAnchorOverride = false;  // the anchor layer's override state, read at a multi-row click
  int32_t gEditLayer = 0;
  int32_t gEditRow = 0;
  int16_t gEditCol = 0;
  std::string gEditValue;
  // The cell editor's verdict on its last opening: True when the user left it with Esc or it
  // could not open, so the click that opened it writes nothing.
  bool gEditCancelled = false;
  std::string gLastEditValue;
  int16_t gLayerKind = 0;
  int16_t gFeatureType = 0;
  bool gSorted = false;
  int32_t gRowsLoaded = 0;
  int32_t gSelCount = 0;
  std::vector<int32_t> gSelRows;                 // from 1
  std::vector<std::vector<int32_t>> gSelColors;  // [column from 0][selected entry from 1]
  // The anchor row of Shift and Ctrl selection.
  int32_t gSelAnchor = 0;
  std::vector<int16_t> gColFlags = std::vector<int16_t>(kColumnSlots);
  std::vector<std::string> gColNames = std::vector<std::string>(kColumnSlots);
  std::vector<int32_t> gColWidths = std::vector<int32_t>(kColumnSlots);  // twips
  std::vector<std::string> gColTips = std::vector<std::string>(kColumnSlots);
  std::vector<int16_t> gColGroup = std::vector<int16_t>(kColumnSlots);
  std::vector<int16_t> gColGroupNo = std::vector<int16_t>(kColumnSlots);
  std::vector<std::vector<bool>> gCellEnabled;  // [row][column], both from 0
  std::vector<std::string> gGroupNames = std::vector<std::string>(kGroupSlots);
  // By layer: the layer's group shows its rows (True also for a layer in no group).
  std::vector<bool> gGroupExpanded = std::vector<bool>(kGroupSlots);
  platform::Variant gOverrideStyle;
  std::vector<bool> gOverrideFlags;  // by layer, from 0
  // What the layer grid's rows stood for when it was loaded beside MapInfo: by layer number
  // (0 the cosmetic layer) the layer's name and its table's file ("" for the cosmetic layer),
  // read from map window gRowsWin; on the layout grid each frame's type by its row id. The row
  // commands check them against MapInfo before acting; "\t" marks a row not read.
  int32_t gRowsWin = 0;
  std::vector<std::string> gRowNames;
  std::vector<std::string> gRowFiles;
  // By layer (0 the cosmetic layer): MapInfo's answers for the settings a layer row shows, as
  // the rows were last read from them; empty when they are not known.
  std::vector<std::string> gRowSettings;
  // The program itself changed a layer setting since gRowSettings was noted: the next look
  // takes MapInfo's answers as what the rows show (a cell the program set shows its value).
  bool gRowSettingsOwnChange = false;
  // The layers (name, file; from layer 1) of the user's map gOrigWin when a working copy of it
  // was made, so that OK can tell the layers the user added to it in MapInfo meanwhile;
  // gOrigLayersKnown False when MapInfo did not tell them.
  bool gOrigLayersKnown = false;
  std::vector<std::string> gOrigLayerNames;
  std::vector<std::string> gOrigLayerFiles;
  // By the same layers: each setting the working copy was made with, by LayerInfo code, so that
  // OK can tell the settings the user changed in MapInfo meanwhile from those changed in the
  // layer window.
  std::vector<std::map<int64_t, std::string>> gOrigLayerSettings;
  std::string gBorderPen;
  std::string gZoomLayerOnOff;
  int16_t gLabelOrient = 0;
  bool gAutoOrient = false;
  int32_t gDragLayer = 0;
  float gClickX = 0, gClickY = 0;  // twips
  int32_t gLastLeftCol = 0;
  // The grid's mouse-move tooltips: the handler is running; the loop indexes of the column
  // (and, in the symbol catalog, the row) last given a tooltip, skipped on the next pass.
  bool gInMouseMove = false;
  int32_t gLastTipCol = 0;
  int32_t gLastTipRow = 0;
  // A style pick beside MapInfo waits for the companion's answer: the feature type asked for,
  // the grid rows it was asked for, what the grid showed then (its kind, window and table) and
  // what the first column of each of those rows showed (recorded when "Dialog" is sent).
  int16_t gPickFeatureType = 0;
  std::vector<int32_t> gPickRows;
  std::string gPickGrid;
  std::vector<std::string> gPickShown;
  bool gGroupClick = false;  // the click applies to the clicked layer's whole group
  std::string gSamplePath;   // the last style sample bitmap

  // --- The view-map change log of a MapX host ---
  // Every change of the view map's layer list in order, so that OK can make the same changes
  // to the host's map: the operation ("move", "add", "remove"), the layer number at the time
  // of the change (for a move the position before it), a move's new position and an added
  // layer's table file. Entries from 1; the log has no fixed size, so no change is ever
  // dropped from the replay.
  int32_t gViewChangeCount = 0;
  std::vector<std::string> gViewChangeOp = std::vector<std::string>(1);
  std::vector<int16_t> gViewChangeLayer = std::vector<int16_t>(1);
  std::vector<int16_t> gViewChangeTo = std::vector<int16_t>(1);
  std::vector<std::string> gViewChangeFile = std::vector<std::string>(1);

  // --- Tables and tree ---
  std::string gBrowseTable;
  std::string gFrameTable;
  // The file of the table a table grid shows, as MapInfo named it when the grid loaded it ("" when
  // not known): the grid's table is the open table of this name and file, never another file
  // opened later under its name.
  std::string gFrameFile;
  // A table grid read from a user's table: what each loaded row's object was, by the row id
  // the row shows (its kind and place as MapInfo told them), and the table as the grid was read
  // (its columns, row count and unsaved-edit state), so that a change MapInfo makes is seen.
  std::map<int32_t, std::string> gRowObjects;
  std::string gTableLook;
  // The file of gBrowseTable as the click or load that chose it found it ("" when not known).
  std::string gBrowseFile;
  bool gBrowseMappable = false;
  int32_t gTableId = 0;
  bool gRowFetched = false;
  std::string gFrameType;
  std::string gSelTable;
  int32_t gNodeIndex = 0;
  int16_t gNumTables = 0;                         // the open tables the last tree build listed
  platform::controls::Node* gTreeNode = nullptr;  // owned by the tree
  bool gTreeRightButton = false, gTreeShift = false, gTreeCtrl = false;
  int32_t gGridOffWin = 0;  // the gTreeWin a tree click greyed the grid for; 0 while enabled
  int32_t gPickRowid = 0;   // the frame number of the last frame node clicked
  // The grid's own table pick, kept aside while a table node's click holds gTableId,
  // gBrowseTable and gBrowseMappable for the Tables menu; given back when the grid is enabled.
  bool gGridPickKept = false;
  int32_t gGridTableId = 0;
  std::string gGridBrowseTable;
  bool gGridBrowseMappable = false;
  bool gCatalogPick = false;
  // The workspace file the workspace view ~vqWorTemp shows; set only by its load.
  std::string gWorPath;
  // Why the view does not show the workspace at gWorPath (a load that failed once it had
  // replaced the view), so that a save would write another file's lines over it; "" when it
  // does.
  std::string gWorNotWhole;
  // The workspace file as the view's load read it: a save writes every line the user left
  // alone as the file holds it, and the view's row only for a line edited, added or deleted.
  struct WorkspaceLine {
    std::string bytes;  // the line as the file holds it, without its line end
    std::string end;    // its line end: "\r\n", "\n", or "" for a last line without one
    bool hasRow = true;  // False: MapInfo did not take it, so it is no row of the view
    std::string row;     // the row's value as the load put it in
    // Why the row does not hold the line whole (too long, bytes it cannot keep); "" when it
    // does. An edit of such a row is not saved: it would lose the rest.
    std::string notWhole;
  };
  std::vector<WorkspaceLine> gWorLines;
  // Each row of the view by row id (from 1): the line of gWorLines it was loaded from (a row id
  // past the end, or SIZE_MAX, is a row the user added), and the text MapInfo holds for it
  // while nobody edits it (a pack may copy it back shorter than the load put it in).
  struct WorkspaceRow {
    size_t line = SIZE_MAX;
    std::string held;
  };
  std::vector<WorkspaceRow> gWorRows;
  std::string gWorRest;  // the file's bytes after the lines the view holds, as they stand
  // The line end of lines the user adds ("\r\n" or "\n", that of the file's first line).
  std::string gWorLineEnd = "\r\n";
  // The workspace file's bytes as the view's load read them or its last save wrote them: a
  // save over a file that no longer holds them would undo another's write, and is refused.
  std::string gWorRead;
  // The charset the workspace's lines are read and written in: the one its "!Charset" line
  // names, else MapInfo's system charset.
  std::string gWorCharset = "WindowsLatin1";
  // Why a metadata view (by its name, lower-cased) does not hold its table's keys whole (a key
  // or value cut or stripped of its trailing blanks by the view, a key the view would not
  // take), naming the key: its save would lose them and is refused. Absent when it does.
  std::map<std::string, std::string> gMetaNotWhole;
  // The file of the table each metadata view was built from, keyed as gMetaNotWhole: the save
  // writes to that table only while it is open under its name.
  std::map<std::string, std::string> gMetaSource;
  // The rows each metadata view (by its name, lower-cased) showed when it was built or last
  // saved, key and value, as the view gives them back: a save writes what the user changed
  // since, onto the table's keys as they are then, and OK asks about a view that differs.
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> gMetaShown;
  // The five file extensions of a MapInfo table ("tab", "map", "id", "ind", "dat"); empty
  // until setfileexts runs.
  std::vector<std::string> gFileExts;
  // The table files (lower-cased, without extension) of the scratch tables the program made in
  // MapInfo's temporary folder: closedeltemp deletes the files of these alone.
  std::vector<std::string> gScratchFiles;
  // The files the running catalog scan found but could not catalogue (their names do not fit).
  int32_t gScanNotCatalogued = 0;
  // The running catalog scan added or changed a row.
  bool gScanChanged = false;

  // --- Diagnostics and scratch ---
  std::string gErrMark;
  int32_t gLoopIndex = 0;
  // Failures caught by the traps so far (see countTrappedFailure in core/log.h).
  uint64_t gTrappedFailures = 0;
};

inline SharedState state;

// Puts every variable back to its starting value: objects released, the log closed (tests).
void resetState();

// The layer window in use; 91 when there is none.
platform::controls::Form& layerForm();
// LyrGrid of the layer window in use (91 without a window, 438 without the grid).
platform::controls::FlexGrid& lyrGrid();
// MapInfo's application object; 91 when the program is not attached.
platform::mapinfo::Application& mapInfo();
// The companion application and its global `name`; 91 when the program holds no companion.
platform::mapinfo::MBApplication& companion();
std::shared_ptr<platform::mapinfo::MBGlobal> companionGlobal(std::string_view name);
// The layer window's view map, shown for a MapX host; 91 when it holds none.
std::shared_ptr<platform::mapx::Map> viewMap();
// The property objects in use: the layer or table object (gProps), the layer being loaded or
// written (gLayer) and the label properties (gLabelProps); 91 when the variable is empty.
platform::mapx::LayerProps& currentProps();
platform::mapx::LayerProps& currentLayerObject();
platform::mapx::LabelProps& currentLabels();

}  // namespace tessaly
