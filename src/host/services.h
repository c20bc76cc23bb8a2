// The host link's procedures that the server, the windows, the grid and the catalogs call: the
// attach to MapInfo and the companion protocol, the window attach and the working copy, OK,
// Cancel and the shut-down, the docked placement, and the stored options applied to the layer
// window.
//
// The companion protocol: the program writes the companion's globals "hwnd", "gcmdprocess",
// "gVQ_on_top" and "gvqMinimised" and reads "VQadvice", "VQactive" and "currstyle"; it sends the
// companion "selhandler off"/"selhandler on", "drop table ~vqstyle", "Dialog <n> <clause>",
// "active", "BuildCat", "Setdir <folder>" and "remap"; the companion asks for work by setting
// "VQadvice" and running button 2001 or 2002 of the hidden button pad "Callback", which calls
// MICallback.RunCommand.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessaly {

// --- Attach and the companion ---
// The companion's file name, as the program looks it up (without regard to case).
inline constexpr std::string_view kCompanionName = "orvane.mbx";

// Attaches to the running MapInfo; never starts one. True only when MapInfo's front window is
// a map window and it has been attached. Without MapInfo: the message "Please start MapInfo
// (Professional or runtime) first" and False. A later failure is logged as "Other init error "
// and ends the attach where it failed, with MapInfo's event processing and progress bars
// turned back on; a missing companion is also told to the user once.
bool mapinfo_init();

// The earlier build's attach, which its InitialiseNewMap runs around the window attach.
// earlierBindMapInfo binds MapInfo, its frame handle and the property objects and answers
// whether MapInfo's front window is a map; it refuses, with a message, no MapInfo ("Please
// start MapInfo (Professional or runtime) first"), no window in front ("Please bring the
// desired Map window to the front ") and a front window that is no map ("Must have a Mapper
// as front window."). earlierRegisterCallback finds the companion, writes its "hwnd" and,
// with MapInfo's event processing and progress bars off, makes the working tables, registers
// the callback and creates the pad "Callback" with button 2001 only. Failures reach the caller.
bool earlierBindMapInfo();
void earlierRegisterCallback();

// Position (from 1) of the running MapBasic application of that name, compared without
// regard to case; 0 when none. Failures reach the caller.
int16_t findmbapp(const std::string& name);
// Adds the running MapBasic applications under the tree node "Appactive" (keys "A1", "A2" ...).
// Failures reach the caller.
void listmbapps();

// Beside MapInfo only: "off" holds the companion's own command handling (its global
// "gcmdprocess" 1), "on" releases it (0). The word is compared case-sensitively; any other is
// logged as "Unknown handler instruction ". Failures are logged.
void MapInfoHandlers(std::string_view onoff);
// The idle probe: True when the companion answers "active". Otherwise msg, when not empty, is
// shown in a message box. When the companion cannot be reached at all the probe answers False
// without a message.
bool MIactive(std::string_view msg);

// --- Window attach and the working copy ---
// Attaches MapInfo's front map window (gOrigWin, gMapWin, the working copy when one is used).
void InitialiseNewMap();
// Attaches MapInfo's front layout window; gLayerCount becomes its frame count.
void InitialiseNewLayout();
// Shows the record count of the browsed table gBrowseTable (number gTableId).
void InitialiseNewTable();
// The grid set-ups: column tables, grid menus, header row and rows.
void setupmapgrid();
void setuplayoutgrid();
void setuptablegrid();
// After a map grid is built: stored widths, and every column group folded.
void LoadMapGrid2();
// Keeps the map's groups, user info and options and ends the attach (sets the OK result).
void saveclosemap();
void savecloseLayout();
// Drops the working copy and the second window, if any; the OK result becomes False.
void DiscardCloseMap();
// Follows MapInfo's front window and rebuilds the tree.
void RefreshMap();
// The grid enabled again; the greyed grid's reason leaves its tooltip.
void enablegrid();
// Why a greyed grid takes no clicks, which its tooltip tells: another window or table is picked
// in the tree, or what the grid shows is no longer open in MapInfo.
enum class GreyedFor { OtherNodePicked, ShownGone };
void disablegrid(GreyedFor why = GreyedFor::ShownGone);

// --- OK, Cancel and the shut-down ---
// OK: asks about the views' unsaved edits, stores the map's groups and user info or the
// options, then hides the layer window. False when the window stays open.
bool okclick();
// Cancel: drops the working copy and hides the layer window; every step runs even when an
// earlier one fails.
void cancelclick();
// The shut-down: drops the working tables, destroys the button pad, turns MapInfo's event
// processing and progress bars on, unregisters the callback, releases every object and
// closes the log.
void unloadform();

// --- Docked placement ---
// Places the docked window under MapInfo's main window; useLastState places it as it was last
// laid out (after MapInfo's window comes back from minimised).
void PositionDocked(bool reapplyOnTop, bool useLastState);

// --- Stored options applied to the layer window (the file itself: core/prefs_file.h) ---
// Restores the stored layer groups and user info of the map `mapkey` into the layer grid.
void getmapprefs(const std::string& mapkey);
// Stores the layer grid's layer names, groups and user info in the map's slot.
void writemapprefs(const std::string& mapkey);
// Shows the options in the controls of the layer window in use while it loads.
void updatecontrolsfromprefs();
// Turns gDocked over and shows it in the Docked box and its tooltip.
void docked_change();

}  // namespace tessaly
