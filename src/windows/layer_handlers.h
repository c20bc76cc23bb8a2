// The handlers both layer windows register for their popup menus, buttons and map frames. The
// docked window registers the MapInfo-only forms of the map tools; the floating window adds
// the view map's branch for a MapX host.
#pragma once

namespace platform::controls {
class Form;
}

namespace tessaly {

// Which window registers: the two share most handlers, and the map tools differ.
enum class LayerWindowKind { Docked, Floating };

// Every popup-menu item's click, wired to the procedure it runs.
void registerMenuHandlers(platform::controls::Form& form, LayerWindowKind kind);
// The tool buttons, the zoom options, the redraw switch and the map picture's click.
void registerMapToolHandlers(platform::controls::Form& form, LayerWindowKind kind);

// The floating window's keep-on-top: SetWindowPos with the flags 67 (no size, no move, show),
// just above MapInfo's frame when the item is checked, else top-most; the companion is not
// told. Failures are logged.
void floatingKeepOnTop();
// The floating window's dock switch: the earlier build only turns the preference over; for a
// MapX host nothing happens; beside MapInfo as the docked window's.
void floatingDockedClick();
// The dock switch once the preference is turned over: with the grid ready the window accepts
// (OK) and is loaded anew; when OK keeps it open, the preference is turned back.
void switchDocking();

// Beside MapInfo (docked window): MapInfo's document windows fitted above the layer grid, in
// the paper units gPaperUnits names. Failures are logged and end the run.
void fit_windows();
// The tree's Window menu on gTreeWin: nothing when MapInfo no longer has the window; the
// optimal layer order only for a map.
void Window_Close_Click();
void Window_minimise_Click();
void Window_maximise_Click();
void Window_Restore_Click();
void Window_Optimal_order_Click();
// The docked grid menu's Copy and Paste of the current cell, when it is the one selected cell
// and a data cell. A paste applies the clipboard's first line as a confirmed edit of that cell.
void mni_Cell_copy_Click();
void mni_Cell_paste_Click();
// The hidden self test: a click into every cell of the grid in use and keystrokes into the
// editable data cells, with the editors in automatic mode (gAutoOrient) meanwhile.
void selftestclick();
// Opens the information window VQInfo modally over the layer window in use, which leaves the
// top-most band meanwhile and takes it back afterwards when keep-on-top is set.
void Info_Click();

}  // namespace tessaly
