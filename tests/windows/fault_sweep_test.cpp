// The fault sweep: a whole flow beside the simulated MapInfo (the companion starts the layer
// window, the user acts, the window ends) is run once cleanly to count the program's calls to
// MapInfo, then once more for each call k with call k failing, and once with call k answered
// busy. Each run uses a fresh MapInfo; after it, and after a second clean start in the same
// MapInfo, MapInfo must be as the clean run leaves it and the start must answer as it did. The
// user's data (each table with its columns, rows, pending edits and files, the files beside
// the tables, the selection, each map's view and layers' settings, each layout's frames) must
// be, as a whole, as the start found it or as the clean run leaves it: a failed call may undo a
// step of the user's, never leave one half done.
//
// A flow is one row of kFlows. The normal suite runs every kSampleStep-th k; the environment
// variable TESSALY_SWEEP=full (./run sweep) runs every k, TESSALY_SWEEP=calls also prints the
// numbered calls of each flow's clean run. Beside the sweep, the calls whose failure used to
// harm MapInfo fail one by one by their text, whatever the sampling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "catalogs/services.h"
#include "catalogs/shading.h"
#include "core/log.h"
#include "core/prefs_file.h"
#include "core/state.h"
#include "grid/services.h"
#include "host/services.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/controls/command_button.h"
#include "platform/controls/event_loop.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/headless_loop.h"
#include "platform/controls/input.h"
#include "platform/controls/menu.h"
#include "platform/controls/treeview.h"
#include "platform/os/clipboard.h"
#include "platform/os/dialogs.h"
#include "platform/os/files.h"
#include "platform/os/window_manager.h"
#include "platform/text.h"
#include "server/registration.h"
#include "standins/mapinfo/layouts.h"
#include "standins/mapinfo/tables.h"
#include "standins/mapinfo/windows.h"
#include "windows/services.h"
#include "windows_test.h"

namespace tessaly::testing {
namespace {

using namespace platform::controls;
using standins::mapinfo::Channel;
using standins::mapinfo::OriginKind;
using standins::mapinfo::Outcome;

constexpr int64_t kSampleStep = 17;
// What a failing call answers: an error MapInfo raises for a statement it cannot run.
constexpr int32_t kFaultCode = 1001;
constexpr const char* kFaultText = "Injected failure.";

void clickButton(Form& window, const char* name) {
  auto& button = window.control<CommandButton>(name);
  input::click(button, button.width() / 2, button.height() / 2);
}

// The "visible" cell of States, when the grid shows it.
void clickStatesVisible(Form& window) {
  auto& grid = window.control<FlexGrid>("LyrGrid");
  const int32_t col = getcolnum("visible");
  if (col < 0 || col >= grid.cols()) return;
  for (int32_t row = 0; row < grid.rows(); ++row) {
    if (grid.textMatrix(row, 0) != "States") continue;
    input::click(grid, grid.colPos(col) + grid.colWidth(col) / 2,
                 grid.rowPos(row) + grid.rowHeight(row) / 2);
    return;
  }
}

// Presses on the order cell of the layer `from` and releases in the upper part of the row of
// `to`: the layer goes before that one. Nothing when the grid lacks either row.
void dragLayerBefore(Form& window, const std::string& from, const std::string& to) {
  auto& grid = window.control<FlexGrid>("LyrGrid");
  int32_t fromRow = 0, toRow = 0;
  for (int32_t row = 1; row < grid.rows(); ++row) {
    if (grid.textMatrix(row, 0) == from) fromRow = row;
    if (grid.textMatrix(row, 0) == to) toRow = row;
  }
  if (fromRow == 0 || toRow == 0 || grid.cols() < 2) return;
  const int32_t x = grid.colPos(1) + grid.colWidth(1) / 2;
  input::press(grid, kLeftButton, 0, x, grid.rowPos(fromRow) + grid.rowHeight(fromRow) / 2);
  const int32_t y = grid.rowPos(toRow) + grid.rowHeight(toRow) / 4;
  input::moveTo(grid, kLeftButton, 0, x, y);
  input::release(grid, kLeftButton, 0, x, y);
}

void choose(Form& window, const char* item) {
  window.findItem(item)->click();
}

// A double-click on the node of the table `name` in the tree's Tables branch.
void doubleClickTable(Form& window, const char* name) {
  auto& tree = window.control<TreeView>("TV1");
  for (Node* node : tree.nodes().item(platform::Variant(std::string("Tables"))).childNodes()) {
    if (node->text() != name) continue;
    tree.setSelectedItem(node);
    EventArgs none;
    window.raise("TV1_DblClick", none);
    return;
  }
}

// Paste of a number into Cities' zoom max, with the zoom columns unfolded from their header
// first as a user does.
void pasteZoomMax(Form& window) {
  auto& grid = window.control<FlexGrid>("LyrGrid");
  grid.setRow(0);
  grid.setCol(findcolumn("zoom layer"));
  state.gClickY = static_cast<float>(grid.rowHeight(0)) - 10;
  state.gClickX = static_cast<float>(grid.colWidth(0)) + 10;
  dblclick(false);
  for (int32_t row = 1; row < grid.rows(); ++row) {
    if (grid.textMatrix(row, 0) != "Cities") continue;
    platform::os::clipboard().SetText("2500");
    grid.setRow(row);
    grid.setCol(findcolumn("zoom max"));
    choose(window, "mni_Cell_paste");
    return;
  }
}

// A double-click on a tree node: a window by its key ("K4102"), a table by its text under
// "Tables". The node opens first, as the double-click's first click leaves it.
void sweepOpenNode(const std::string& key, const std::string& table = {}) {
  auto& tv = ztLayerDocked().control<TreeView>("TV1");
  Node* node = nullptr;
  if (table.empty()) {
    node = &tv.nodes().item(platform::Variant(key));
  } else {
    for (Node* child : tv.nodes().item(platform::Variant(std::string("Tables"))).childNodes())
      if (child->text() == table) node = child;
  }
  if (!node) return;
  node->setExpanded(true);
  tv.setSelectedItem(node);
  tv1_dblclick();
}

// A cell of the grid by column keyword and the text of the row's first cell.
void sweepClickCell(const char* column, const std::string& first) {
  auto& grid = ztLayerDocked().control<FlexGrid>("LyrGrid");
  const int32_t col = getcolnum(column);
  if (col < 0 || col >= grid.cols()) return;
  for (int32_t row = 1; row < grid.rows(); ++row) {
    if (platform::trim(grid.textMatrix(row, 0)) != first) continue;
    input::click(grid, grid.colPos(col) + grid.colWidth(col) / 2,
                 grid.rowPos(row) + grid.rowHeight(row) / 2);
    return;
  }
}

// States and Cities picked by their names, then View Entire; then States' user info set to a
// snippet from the program's folder and Cities' to an expression, and the user info group
// unfolded from its header, which evaluates every layer's entry.
void viewEntireAndUserEval(Form& window) {
  auto& grid = window.control<FlexGrid>("LyrGrid");
  std::vector<int32_t> rows;
  int32_t states = 0, cities = 0;
  for (int32_t row = 1; row < grid.rows(); ++row) {
    if (grid.textMatrix(row, 0) == "States") states = row;
    if (grid.textMatrix(row, 0) == "Cities") cities = row;
  }
  if (states == 0 || cities == 0) return;
  selectgridrows({states, cities});
  choose(window, "View_Entire");
  const int16_t col = findcolumn("user info");
  if (col < 0) return;
  grid.setTextMatrix(states, col, (platform::App::path() / "mbSnippets" / "rowcount.mb").string());
  grid.setTextMatrix(cities, col, "TableInfo(%LAYERNAME%, 8)");
  grid.setRow(0);
  grid.setCol(col);
  state.gClickY = static_cast<float>(grid.rowHeight(0)) - 10;
  state.gClickX = static_cast<float>(grid.colPos(col)) + 10;
  dblclick(false);
}

// Cities and Roads picked in the tree and mapped in catalog order; the user closes the new map,
// so that every start finds the same windows.
void mapPickedTables(Form& window, standins::mapinfo::Session& session) {
  const std::string before = session.eval("NumWindows()");
  auto& tree = window.control<TreeView>("TV1");
  Node* last = nullptr;
  for (Node* node : tree.nodes().item(platform::Variant(std::string("Tables"))).childNodes()) {
    if (node->text() != "Cities" && node->text() != "Roads") continue;
    node->setBackColor(0xFF0000);
    last = node;
  }
  if (!last) return;
  tree.setSelectedItem(last);
  choose(window, "tables_map_selected");
  if (session.eval("NumWindows()") != before)
    session.doStatements("Close Window " + session.eval("FrontWindow()"));
}

// States picked in the tree, its metadata view shown in the grid and saved back.
void metadataViewAndSave(Form& window) {
  auto& tree = window.control<TreeView>("TV1");
  for (Node* node : tree.nodes().item(platform::Variant(std::string("Tables"))).childNodes()) {
    if (node->text() != "States") continue;
    tree.setSelectedItem(node);
    choose(window, "tables_meta_selected");
    choose(window, "Table_Save_Selected");
    return;
  }
}

// A flow's user: the steps queued before the start, run while the window is shown; `earlier`
// starts TessalyX instead of Tessaly. A long flow's sweep is cut into `parts` tests, each taking
// every parts-th of the sampled calls, so that the suite's shards stay even.
struct Flow {
  const char* name;
  std::function<void(standins::mapinfo::Session&)> queue;
  bool earlier = false;
  int parts = 1;
};

void act(std::string what, std::function<void()> step) {
  platform::headlessLoop().enqueueAction(std::move(what), std::move(step));
}

const Flow kFlows[] = {
    {"main road",
     [](standins::mapinfo::Session&) {
       act("click States' visible cell", [] { clickStatesVisible(ztLayerDocked()); });
       act("click OK", [] { clickButton(ztLayerDocked(), "OK"); });
     }},
    {"OK",
     [](standins::mapinfo::Session&) {
       act("click OK", [] { clickButton(ztLayerDocked(), "OK"); });
     }},
    // Docked, the Cancel button is disabled: its procedure runs as the button of a window that
    // is not docked runs it.
    {"Cancel", [](standins::mapinfo::Session&) { act("Cancel", [] { cancelclick(); }); }},
    {"exit vq",
     [](standins::mapinfo::Session& session) {
       act("the companion asks the window to close",
           [&session] { standins::companion::find(session)->raiseAdvice("exit vq"); });
       // Without the callback the advice cannot reach the window: the user closes it.
       act("click OK", [] { clickButton(ztLayerDocked(), "OK"); });
     }},
    {"tree double-click",
     [](standins::mapinfo::Session&) {
       act("double-click the States table", [] { doubleClickTable(ztLayerDocked(), "States"); });
       act("click OK", [] { clickButton(ztLayerDocked(), "OK"); });
     }},
    {"Fit Windows",
     [](standins::mapinfo::Session& session) {
       act("the user's map reaches below the room; choose Fit Windows", [&session] {
         const std::string map = session.eval("WindowID(frontwindow())");
         session.doStatements("Set Window " + map + " Position (1,30) Height 8 Width 4");
         choose(ztLayerDocked(), "mni_fit_windows");
       });
       act("click OK", [] { clickButton(ztLayerDocked(), "OK"); });
     }},
    {"Paste",
     [](standins::mapinfo::Session&) {
       act("paste into Cities' zoom max", [] { pasteZoomMax(ztLayerDocked()); });
       act("click OK", [] { clickButton(ztLayerDocked(), "OK"); });
     }},
    // The user picks a file of the sample catalog tree; every box is answered OK.
    {"workspace catalog build",
     [](standins::mapinfo::Session&) {
       act("build the workspace catalog", [] {
         auto& dialogs = platform::os::scriptedDialogs();
         dialogs.reset();
         dialogs.setDefaultAnswer(platform::os::DialogKind::OpenFile,
                                  std::string(TESSALY_SAMPLE_DIR) + "/catalog/Regional.wor");
         dialogs.setDefaultAnswer(platform::os::DialogKind::MessageBox, "ok");
         workspacebuild();
         dialogs.reset();
       });
       act("click OK", [] { clickButton(ztLayerDocked(), "OK"); });
     }},
    {"resize of MapInfo's frame",
     [](standins::mapinfo::Session& session) {
       act("MapInfo's frame is resized", [&session] {
         platform::os::windowManager().setRect(session.frameHandle(), {100, 50, 900, 650});
       });
       platform::headlessLoop().enqueueWait(2500);
       act("click OK", [] { clickButton(ztLayerDocked(), "OK"); });
     }},
    {"view entire and user eval",
     [](standins::mapinfo::Session&) {
       act("pick States and Cities, View Entire, unfold user info",
           [] { viewEntireAndUserEval(ztLayerDocked()); });
       act("click OK", [] { clickButton(ztLayerDocked(), "OK"); });
     }},
    {"layer order",
     [](standins::mapinfo::Session&) {
       act("drag Cities before States",
           [] { dragLayerBefore(ztLayerDocked(), "Cities", "States"); });
       act("click OK", [] { clickButton(ztLayerDocked(), "OK"); });
     }},
    // A layout of the sample map and the Cities table in the grid: a frame's fill toggled, the
    // table's rows sorted and put back.
    {"layout and table grids",
     [](standins::mapinfo::Session& session) {
       // One layout for every start of the flow.
       if (!session.windows().find(4102)) {
         session.doStatements("Layout");
         session.doStatements("Set CoordSys Layout Units \"in\"");
         session.doStatements("Create Frame (0.5,0.5) (4.5,3.5) From Window 4101 FillFrame On");
         session.doStatements("Set CoordSys Earth");
       }
       session.doStatements("Set Window 4101 Front");
       act("double-click the layout in the tree", [] { sweepOpenNode("K4102"); });
       act("click frame 1's fill cell", [] { sweepClickCell("fill frame", "1"); });
       act("double-click Cities in the tree", [] { sweepOpenNode({}, "Cities"); });
       act("sort the rows and put them back", [] {
         SortGrid(1);
         SortGrid(0);
       });
       act("click OK", [] { clickButton(ztLayerDocked(), "OK"); });
     },
     false, 4},
    {"map picked tables",
     [](standins::mapinfo::Session& session) {
       if (!session.tables().find("vqTableClass") &&
           !std::filesystem::exists(platform::App::path() / "vqTableClass.tab")) {
         session.doStatements(
             "Create Table vqTableClass (Tablename Char(31), Tablepath Char(254), ObjectType "
             "Char(10), OrideStyle Char(61), ObjStyle Char(61), Geomcontig Char(1), GeomAvgSize "
             "Float) File \"" +
             (platform::App::path() / "vqTableClass").string() + "\"");
         for (const char* table : {"Cities", "Roads"})
           session.doStatements(std::string("Insert into vqTableClass (Tablename, Tablepath, "
                                            "ObjectType) Values (\"") +
                                table + "\", \"" +
                                session.eval(std::string("TableInfo(") + table + ", 19)") +
                                "\", \"" + (table[0] == 'C' ? "2 Point" : "3 Line") + "\")");
         session.doStatements("Commit table vqTableClass");
         session.doStatements("Close table vqTableClass");
       }
       act("map Cities and Roads from the tree, then close the map",
           [&session] { mapPickedTables(ztLayerDocked(), session); });
       act("click OK", [] { clickButton(ztLayerDocked(), "OK"); });
     }},
    {"metadata view and save",
     [](standins::mapinfo::Session& session) {
       session.doStatements("Metadata Table States SetKey \"\\Author\" to \"J. Smith\"");
       act("show States' metadata and save it", [] { metadataViewAndSave(ztLayerDocked()); });
       act("click OK", [] { clickButton(ztLayerDocked(), "OK"); });
     }},
    // The user shades States; then the shaded copy is closed, so that a run that failed (and
    // took its copy away) and one that did not leave MapInfo alike.
    {"shading",
     [](standins::mapinfo::Session& session) {
       act("shade States", [&session] {
         auto& dialogs = platform::os::scriptedDialogs();
         dialogs.reset();
         dialogs.setDefaultAnswer(platform::os::DialogKind::MessageBox, "ok");
         // The copy an earlier start left is replaced when the user says Yes.
         const std::string file = session.eval("TableInfo(States, 19)");
         if (platform::os::FileExists(file.substr(0, file.size() - 4) + "_shaded.tab"))
           dialogs.answer("yes", "already holds a table");
         fourcolour("States");
         dialogs.reset();
       });
       act("close the shaded copy", [&session] {
         try {
           session.doStatements("Close Table Shaded_Boundaries");
         } catch (const platform::Error&) {
           // A run that failed left no copy to close.
         }
       });
       act("click OK", [] { clickButton(ztLayerDocked(), "OK"); });
     },
     false, 4},
    // A workspace of the program's folder opened from its catalog entry, its table lines
    // checked and the view saved; every box is answered OK.
    {"workspace view",
     [](standins::mapinfo::Session&) {
       act("open a workspace, validate it and save it", [] {
         const std::string file = (platform::App::path() / "sweep.wor").string();
         std::ofstream(file, std::ios::binary | std::ios::trunc)
             << "!Workspace\r\nOpen Table \"data/States\" As States\r\nMap From States\r\n";
         auto& tree = ztLayerDocked().control<TreeView>("TV1");
         Node& node = tree.nodes().add(platform::Variant(std::string("Workspace")), kTvwChild, "W1",
                                       "sweep", "1workspace");
         node.setTag(file);
         state.gTreeNode = &node;
         auto& dialogs = platform::os::scriptedDialogs();
         dialogs.reset();
         dialogs.setDefaultAnswer(platform::os::DialogKind::MessageBox, "ok");
         choose(ztLayerDocked(), "workspace_opensel");
         choose(ztLayerDocked(), "validate_open_table");
         choose(ztLayerDocked(), "save_workspace");
         dialogs.reset();
       });
       act("click OK", [] { clickButton(ztLayerDocked(), "OK"); });
     },
     false, 2},
    // The symbol catalog opened from the tree on a class table of three classes (the default
    // 45 would make the flow four times as long; its folder of bitmaps is picked on the first
    // start), three cities picked in MapInfo and the "MapInfo Symbols" cell of code 65 clicked,
    // the question answered OK.
    {"symbol catalog",
     [](standins::mapinfo::Session& session) {
       const std::filesystem::path classes = platform::App::path() / "vqSymClass.tab";
       if (!std::filesystem::exists(classes)) {
         std::string lists;
         for (int i = 1; i <= 16; ++i) lists += ", SLst" + std::to_string(i) + " Char(20)";
         session.doStatements(
             "Create Table \"vqSymClass\" (Symfont Char(31), Symgroup Char(31), "
             "SymRng1 Smallint, SymRng2 Smallint" +
             lists + ") File \"" + classes.string() + "\"");
         for (const char* row : {"\"Custom Symbols\", \"Office1\", 0, 0, \"Penc1-32.bmp\", "
                                 "\"Pin1-32.bmp\"",
                                 "\"MapInfo Symbols\", \"Symbols3\", 65, 68, \"\", \"\"",
                                 "\"MapInfo Miscellaneous\", \"SitesHaz\", 0, 0, \"76\", \"105\""})
           session.doStatements(
               "Insert Into vqSymClass (Symfont, Symgroup, SymRng1, SymRng2, "
               "SLst1, SLst2) Values (" +
               std::string(row) + ")");
         session.doStatements("Commit Table vqSymClass");
         session.doStatements("Close Table vqSymClass");
       }
       act("open the symbol catalog", [] {
         auto& dialogs = platform::os::scriptedDialogs();
         dialogs.reset();
         dialogs.setDefaultAnswer(platform::os::DialogKind::OpenFile,
                                  std::string(TESSALY_SAMPLE_DIR) + "/CUSTSYMB/ambu1-32.bmp");
         dialogs.setDefaultAnswer(platform::os::DialogKind::MessageBox, "ok");
         sweepOpenNode("Symcat");
       });
       act("close the information window when it opened", [] {
         if (!VQInfo().loaded() || !VQInfo().visible()) return;
         auto& exit = VQInfo().control<platform::controls::Control>("Exit");
         input::click(exit, exit.width() / 2, exit.height() / 2);
       });
       act("pick three cities and click the symbol of code 65", [&session] {
         session.doStatements("Select * From Cities Where RowID <= 3");
         auto& grid = ztLayerDocked().control<FlexGrid>("LyrGrid");
         for (int32_t row = 1; row < grid.rows(); ++row)
           if (grid.cols() > 3 && grid.textMatrix(row, 2) == "Symbols3")
             input::click(grid, grid.colPos(3) + grid.colWidth(3) / 2,
                          grid.rowPos(row) + grid.rowHeight(row) / 2);
         platform::os::scriptedDialogs().reset();
       });
       act("click OK", [] { clickButton(ztLayerDocked(), "OK"); });
     },
     false, 2},
    // TessalyX's floating window: Info, two pages, Show Product Brief, Exit, then OK.
    {"earlier information window",
     [](standins::mapinfo::Session&) {
       act("press Info", [] { clickButton(ztLayerControl(), "Info"); });
       act("read two pages, show the product brief, exit", [] {
         clickButton(VQInfo(), "Limits");
         clickButton(VQInfo(), "MapXInfo");
         clickButton(VQInfo(), "ProdBrief");
         clickButton(VQInfo(), "Exit");
       });
       act("click OK", [] { clickButton(ztLayerControl(), "OK"); });
     },
     true},
};

// The flow of kFlows by its name; null for none.
const Flow* flowNamed(std::string_view name) {
  const auto* flow = std::find_if(std::begin(kFlows), std::end(kFlows),
                                  [name](const Flow& f) { return f.name == name; });
  return flow == std::end(kFlows) ? nullptr : flow;
}

// The user's own data as MapInfo holds it, one entry a thing a flow may change: each open
// table (not the program's: its working tables and the tables of its own folder) with its
// settings, columns, rows, pending edits, metadata and files on disk; every file in the folders
// of those tables; MapInfo's selection; each map's view (centre and zoom), layer order and each
// layer's settings, a thematic's ranges and styles among them; each layout's frames. Read from
// the stand-in's state, not through calls.
using UserData = std::map<std::string, std::string>;

// 64-bit FNV-1a: the text of a table's rows and files shortened to a number.
void digest(uint64_t& h, std::string_view bytes) {
  for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
}

void appendObject(std::string& out, const standins::mapinfo::ObjectPtr& object) {
  const auto* shape = dynamic_cast<const standins::mapinfo::GeometryObject*>(object.get());
  if (!shape) {
    out += object ? "object" : "none";
    return;
  }
  // Kind, style clauses and geometry: not the driver's style text, which an object read from
  // a file has and the same object written back by a statement has not.
  out += std::to_string(static_cast<int>(shape->kind())) + " " + shape->style();
  std::string wkb(shape->geometry().WkbSize(), '\0');
  if (shape->geometry().exportToWkb(wkbNDR, reinterpret_cast<unsigned char*>(wkb.data())) !=
      OGRERR_NONE)
    wkb.clear();
  uint64_t h = 14695981039346656037ull;
  digest(h, wkb);
  out += " " + std::to_string(h);
  if (const auto* frame = dynamic_cast<const standins::mapinfo::FrameObject*>(shape))
    out += std::string(" fill ") + (frame->fill() ? "on" : "off") + " title " +
           frame->ownTitle().value_or("-");
}

// A base table's rows (deleted ones marked) and metadata: their count and a digest.
std::string rowsOf(const standins::mapinfo::BaseTable& table) {
  std::string text;
  for (const auto& row : table.rows()) {
    text += row.deleted ? "D" : "R";
    for (const auto& value : row.values) {
      value.appendText(text);
      text += '\x1f';
    }
    appendObject(text, row.object);
    text += '\n';
  }
  for (const auto& [key, value] : table.metadata()) text += key + "=" + value + "\n";
  uint64_t h = 14695981039346656037ull;
  digest(h, text);
  return std::to_string(table.rows().size()) + " rows, metadata " +
         std::to_string(table.metadata().size()) + ", digest " + std::to_string(h);
}

// The table's files (.tab, .map, .id, .ind, .dat beside it) as they are on disk.
std::string filesOf(const std::filesystem::path& tab) {
  std::string text;
  for (const char* ext : {".tab", ".map", ".id", ".ind", ".dat"}) {
    std::filesystem::path file = tab;
    file.replace_extension(ext);
    std::ifstream in(file, std::ios::binary);
    if (!in) continue;
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    uint64_t h = 14695981039346656037ull;
    digest(h, bytes);
    text += std::string(" ") + (ext + 1) + " " + std::to_string(h);
  }
  return text;
}

std::string settingsOf(const standins::mapinfo::Layer& l) {
  using standins::mapinfo::styleText;
  const auto& b = l.label;
  std::string text = "type " + std::to_string(static_cast<int>(l.type)) + ", display " +
                     std::to_string(l.display) + ", selectable " + std::to_string(l.selectable) +
                     ", editable " + std::to_string(l.editable) + ", nodes " +
                     std::to_string(l.nodes) + ", arrows " + std::to_string(l.arrows) +
                     ", centroids " + std::to_string(l.centroids) + ", zoom " +
                     std::to_string(l.zoomLayering) + " " + std::to_string(l.zoomMin) + "-" +
                     std::to_string(l.zoomMax) + ", global " + styleText(l.linePen) + " " +
                     styleText(l.regionPen) + " " + styleText(l.brush) + " " +
                     styleText(l.symbol) + " " + styleText(l.font) + ", label with " +
                     b.expression.value_or("-") + " line " + std::to_string(b.line) + " " +
                     styleText(b.font) + " " + styleText(b.pen) + " current font " +
                     std::to_string(b.currentFont) + " parallel " + std::to_string(b.parallel) +
                     " position " + std::to_string(b.position) + " visibility " +
                     std::to_string(b.visibility) + " " + std::to_string(b.zoomMin) + "-" +
                     std::to_string(b.zoomMax) + " auto " + std::to_string(b.autoLabel) +
                     " overlap " + std::to_string(b.overlap) + " duplicates " +
                     std::to_string(b.duplicates) + " offset " + std::to_string(b.offset) +
                     " max " + std::to_string(b.max) + " partial " +
                     std::to_string(b.partialSegments);
  if (l.thematic) {
    text += ", thematic " + std::to_string(static_cast<int>(l.thematic->kind)) + " " +
            l.thematic->expression;
    // Each range or value with its styles.
    for (const auto& bin : l.thematic->bins) {
      text += " [";
      bin.low.appendText(text);
      text += " ";
      bin.high.appendText(text);
      if (bin.pen) text += " " + styleText(*bin.pen);
      if (bin.brush) text += " " + styleText(*bin.brush);
      if (bin.symbol) text += " " + styleText(*bin.symbol);
      text += "]";
    }
  }
  return text;
}

// A number with a double's digits.
std::string exact(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", x);
  return text;
}

// What a map window looks at: its centre and zoom.
std::string viewOf(const standins::mapinfo::MapView& v) {
  return "centre " + exact(v.centerX) + " " + exact(v.centerY) + ", zoom " + exact(v.zoom) +
         " m";
}

// A table's columns as the table defines them.
std::string columnsOf(const standins::mapinfo::Table& table) {
  std::string text;
  for (const auto& c : table.columns())
    text += " " + c.name + " " + std::string(standins::mapinfo::columnTypeName(c.type)) + "(" +
            std::to_string(c.width) + "," + std::to_string(c.decimals) + ")" +
            (c.indexed ? " indexed" : "");
  return text;
}

// Every file in `folder`, by name: a digest of its bytes.
std::string folderFiles(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    uint64_t h = 14695981039346656037ull;
    digest(h, bytes);
    files[entry.path().filename().string()] = std::to_string(h);
  }
  std::string text = std::to_string(files.size()) + " files";
  for (const auto& [name, h] : files) text += ", " + name + " " + h;
  return text;
}

UserData userDataOf(standins::mapinfo::Session& s) {
  using namespace standins::mapinfo;
  UserData data;
  std::set<std::filesystem::path> folders;
  for (Table* table : s.tables().listed()) {
    const std::string name = platform::lower(table->name());
    if (name.starts_with("~vq")) continue;
    // MapInfo's own queries of the selection (Query1 ...) come and go with the selection.
    if (table->kind() == Table::Kind::Query && name.starts_with("query") && name.size() > 5 &&
        std::all_of(name.begin() + 5, name.end(), [](char c) { return std::isdigit(c) != 0; }))
      continue;
    if (!table->path().empty() &&
        (std::filesystem::path(table->path()).parent_path() / "").lexically_normal() ==
            (platform::App::path() / "").lexically_normal())
      continue;
    // Pending edits show as rows that differ from the files; the edited flag alone is left
    // out: a change put back leaves the rows as the files hold them, flagged or not.
    const auto& f = table->flags();
    // Each start has a folder of its own: a file in it is named from there.
    const std::filesystem::path file(table->path());
    std::string where = file.lexically_relative(platform::App::path()).string();
    if (where.empty() || where.starts_with("..")) where = file.string();
    std::string text = "kind " + std::to_string(static_cast<int>(table->kind())) + ", " +
                       where + (f.readOnly ? ", read-only" : "") +
                       (f.fastEdit ? ", fast edit" : "") + (f.undo ? "" : ", undo off");
    if (const auto* base = dynamic_cast<const BaseTable*>(table)) {
      text += ", " + rowsOf(*base);
      if (!table->path().empty()) text += ", files" + filesOf(table->path());
    }
    text += ", columns" + columnsOf(*table);
    data["table " + name] = std::move(text);
    if (!table->path().empty()) folders.insert(file.parent_path().lexically_normal());
  }
  // Every file beside the user's tables: a file the program wrote there, or left half written,
  // shows as a change even when no table is open on it.
  for (const std::filesystem::path& folder : folders) {
    std::string where = folder.lexically_relative(platform::App::path()).string();
    if (where.empty() || where.starts_with("..")) where = folder.string();
    data["folder " + where] = folderFiles(folder);
  }
  // MapInfo's selection, of a user's table: its base table and rows.
  const auto programs = [](const Table& table) {
    return platform::lower(table.name()).starts_with("~vq") ||
           (!table.path().empty() &&
            (std::filesystem::path(table.path()).parent_path() / "").lexically_normal() ==
                (platform::App::path() / "").lexically_normal());
  };
  if (const SelectedRows selected = s.selectedRows(); selected.table && !programs(*selected.table)) {
    std::string rows;
    for (const int32_t row : selected.rows) rows += " " + std::to_string(row);
    data["selection"] = selected.table->name() + ":" + rows;
  }
  int maps = 0, layouts = 0;
  for (DocumentWindow* window : s.windows().all()) {
    if (const auto* map = dynamic_cast<const MapWindow*>(window)) {
      const std::string key = "map " + std::to_string(++maps);
      std::string order;
      std::map<std::string, int> seen;
      for (size_t i = 0; i < map->layers.size(); ++i) {
        const Layer& layer = map->layers[i];
        std::string name = i == 0 ? "(cosmetic)" : layer.table ? layer.table->name() : "-";
        if (i > 0) order += name + " ";
        if (++seen[name] > 1) name += " #" + std::to_string(seen[name]);
        data[key + " layer " + name] = settingsOf(layer);
      }
      data[key + " order"] = order;
      data[key + " view"] = viewOf(map->view);
    } else if (const auto* layout = dynamic_cast<const LayoutWindow*>(window)) {
      if (layout->table)
        data["layout " + std::to_string(++layouts)] = rowsOf(*layout->table);
    }
  }
  return data;
}

// The user's data judged as a whole: each entry of `now` that is neither as in `done` nor as in
// `undone` (an entry missing from one counts as "absent"), a thing a flow left half changed or
// changed where it must not; and, when every entry is one or the other, a mix of both: some
// things as the flow leaves them beside others as found is a step left half done.
std::string userHarm(const UserData& now, const UserData& done, const UserData& undone) {
  const auto at = [](const UserData& d, const std::string& key) {
    const auto it = d.find(key);
    return it == d.end() ? std::string("absent") : it->second;
  };
  std::set<std::string> keys;
  for (const UserData* d : {&now, &done, &undone})
    for (const auto& entry : *d) keys.insert(entry.first);
  std::string harm, asDone, asFound;
  for (const std::string& key : keys) {
    const std::string value = at(now, key);
    const bool isDone = value == at(done, key), isFound = value == at(undone, key);
    // MapInfo's selection is judged on its own: the program's reads of a frame or a row select
    // it as they fetch it (a layout grid's load, a toggle abandoned after its read), so that a
    // step that changed nothing of the user's things may still leave the selection as the clean
    // run leaves it.
    const bool apart = key == "selection";
    if (isDone && !isFound && !apart) asDone += " [" + key + "]";
    if (isFound && !isDone && !apart) asFound += " [" + key + "]";
    if (isDone || isFound) continue;
    harm += " " + key + ": " + value + " (not " + at(done, key);
    if (at(undone, key) != at(done, key)) harm += " nor " + at(undone, key);
    harm += ")";
  }
  if (harm.empty() && !asDone.empty() && !asFound.empty())
    harm = " as the flow leaves it:" + asDone + " beside as found:" + asFound;
  return harm;
}

// What MapInfo holds that the program may change and must give back.
struct MapInfoLook {
  bool events = false;
  bool progressBars = false;
  bool statusBar = false;
  uint32_t applicationWindow = 0;
  bool pad = false;
  bool callback = false;
  std::string windows;
  std::vector<std::string> workingTables;
  size_t variables = 0;
  // Compared entry by entry (userHarm), not by ==: a flow changes the user's data.
  UserData user;
  bool operator==(const MapInfoLook& o) const {
    return std::tie(events, progressBars, statusBar, applicationWindow, pad, callback, windows,
                    workingTables, variables) ==
           std::tie(o.events, o.progressBars, o.statusBar, o.applicationWindow, o.pad, o.callback,
                    o.windows, o.workingTables, o.variables);
  }
};

std::string describe(const MapInfoLook& look) {
  std::string text = std::string("events ") + (look.events ? "on" : "off") + ", progress bars " +
                     (look.progressBars ? "on" : "off") + ", status bar " +
                     (look.statusBar ? "shown" : "hidden") + ", application window " +
                     std::to_string(look.applicationWindow) + (look.pad ? ", pad" : "") +
                     (look.callback ? ", callback" : "") + ", windows " + look.windows +
                     ", variables " + std::to_string(look.variables);
  for (const std::string& table : look.workingTables) text += ", table " + table;
  return text;
}

// One start of the flow: the companion's answer, the program's failed calls, and what happened
// that no start may do.
struct Start {
  std::string answer;
  std::vector<std::string> calls;  // the program's calls: channel and text
  std::vector<std::string> failedCalls;
  std::string fault;  // an exception reaching the caller, a window left waiting
  UserData before;    // the user's data as the start found it
};

// What the reference run of a flow records: two clean starts in one MapInfo.
struct Reference {
  int64_t calls = 0;
  MapInfoLook found;
  MapInfoLook after;
  Start first;
  Start second;
  MapInfoLook afterSecond;
};

// A call failing once by its text: from the start of the flow, or (fromOk) from the user's OK on.
struct NamedFault {
  const char* call;
  Channel channel;
  const char* text;
  bool fromOk;
};

// MapInfo's document windows, front to back: each one's type and title. Not their ids, nor the
// number MapInfo puts after the title of a second window of one map (":3"), which a run that
// failed and undid a step numbers otherwise; nor their places, which a failed step of the
// user's (Fit Windows) or of the paper units the places are read in leaves otherwise.
std::string windowsOf(standins::mapinfo::Session& s) {
  const int64_t count = platform::leadingNumber(s.eval("NumWindows()"));
  std::string text = std::to_string(count);
  for (int64_t i = 1; i <= count; ++i) {
    const std::string id = s.eval("WindowInfo(" + std::to_string(i) + ", 13)");
    text += " [" + s.eval("WindowInfo(" + id + ", 3)") + " " +
            trimmapname(s.eval("WindowInfo(" + id + ", 1)")) + "]";
  }
  return text;
}

class FlowTest : public DockedWindowTest {
 protected:
  MapInfoLook look() {
    auto& s = session();
    MapInfoLook l;
    l.events = s.eventProcessing();
    l.progressBars = s.progressBars();
    l.statusBar = s.statusBarShown();
    l.applicationWindow = static_cast<uint32_t>(s.applicationWindow());
    l.pad = s.findPad("Callback") != nullptr;
    l.callback = s.callback() != nullptr;
    l.windows = windowsOf(s);
    const int64_t tables = platform::leadingNumber(s.eval("NumTables()"));
    for (int64_t i = 1; i <= tables; ++i) {
      const std::string name = s.eval("TableInfo(" + std::to_string(i) + ", 1)");
      if (platform::lower(name).starts_with("~vq")) l.workingTables.push_back(name);
    }
    l.variables = s.interpreter().variables().size();
    l.user = userDataOf(s);
    return l;
  }

  // Runs one start of the flow; `queue`: the flow's steps are queued here (else the caller
  // queued them).
  Start start(const Flow& flow, bool queue = true) {
    const size_t from = session().transcript().size();
    if (queue) {
      platform::headlessLoop().reset();
      flow.queue(session());
    }
    Start result;
    result.before = userDataOf(session());
    try {
      companion().startProgram();
      result.answer = companion().lastStartAnswer();
    } catch (const platform::ModalWaitFailure& e) {
      result.fault = std::string("left waiting: ") + e.what();
    } catch (const std::exception& e) {
      result.fault = std::string("exception: ") + e.what();
    }
    if (ztLayerDocked().loaded() && ztLayerDocked().visible())
      result.fault += " the layer window left shown";
    const auto& entries = session().transcript().entries();
    for (size_t i = from; i < entries.size(); ++i) {
      const auto& e = entries[i];
      if (e.origin.kind != OriginKind::Program) continue;
      const std::string call = std::string(channelName(e.channel)) + " " + e.text;
      result.calls.push_back(call);
      if (e.outcome == Outcome::Failed) result.failedCalls.push_back(call + ": " + e.errorText);
    }
    platform::headlessLoop().reset();
    return result;
  }

  // Preferences the next start can read.
  std::string prefsFault() {
    try {
      getotherprefs();
      closeLog();
      return {};
    } catch (const std::exception& e) {
      closeLog();
      return e.what();
    }
  }

  void TearDown() override {
    for (Form* form : {&ztLayerControl(), &VQInfo()})
      if (form->loaded()) form->unload();
    DockedWindowTest::TearDown();
  }

  // A fresh MapInfo on the sample map and a fresh program, as the fixture gives each test; the
  // companion starts TessalyX while earlier_ is set.
  void freshSession() {
    TearDown();
    SetUp();
    if (earlier_) {
      platform::App::setBuild(platform::Build::TessalyX);
      registerServerClasses();
      platform::os::registerFileSystemObject();
      startMapInfo(true, {standins::companion::Options::Target::TessalyX});
    } else {
      startMapInfo();
    }
  }

  // Each fault in a fresh MapInfo, failing once: MapInfo must be left as the flow's clean run
  // leaves it, the call must have been made, and the next start must be unharmed. A fault
  // fromOk fails from the step `clickOk` on, which then ends the flow.
  void failEachOnce(const Flow& flow, std::span<const NamedFault> faults,
                    const std::function<void()>& clickOk = {}) {
    const Reference ref = reference(flow);
    for (const NamedFault& fault : faults) {
      SCOPED_TRACE(fault.call);
      freshSession();
      auto& injections = session().injections();
      const auto inject = [&] {
        injections.fail(fault.channel, standins::mapinfo::Injections::Match::Exact, fault.text,
                        kFaultCode, kFaultText);
      };
      if (fault.fromOk) {
        act("the call fails from now on", inject);
        act("click OK", clickOk);
      } else {
        inject();
        flow.queue(session());
      }
      EXPECT_EQ(firstStartHarm(ref, start(flow, false)), "");
      ASSERT_EQ(injections.rules().size(), 1u);
      EXPECT_EQ(injections.rules()[0].times, 0) << "the call was never made";
      EXPECT_EQ(secondStartHarm(ref, start(flow)), "");
    }
  }

  // Call k of the flow failing once, then answered busy once, each in a fresh MapInfo: MapInfo
  // must be left as the clean run leaves it and the next start unharmed.
  void failAndBusyAt(const Flow& flow, const Reference& ref, int64_t k) {
    for (const bool busy : {false, true}) {
      SCOPED_TRACE(std::string(busy ? "busy call " : "failing call ") + std::to_string(k));
      freshSession();
      if (busy)
        session().rejectProgramCall(k);
      else
        session().failProgramCall(k, kFaultCode, kFaultText);
      EXPECT_EQ(firstStartHarm(ref, start(flow)), "");
      EXPECT_EQ(secondStartHarm(ref, start(flow)), "");
    }
  }

  bool earlier_ = false;

  // Two clean starts of the flow in a fresh MapInfo; the clean path itself must give MapInfo
  // back as found.
  Reference reference(const Flow& flow) {
    Reference ref;
    earlier_ = flow.earlier;
    freshSession();
    ref.found = look();
    ref.first = start(flow);
    ref.calls = session().programCalls();
    ref.after = look();
    ref.second = start(flow);
    ref.afterSecond = look();
    EXPECT_EQ(ref.first.calls.size(), static_cast<size_t>(ref.calls));
    EXPECT_EQ(ref.first.fault, "");
    EXPECT_EQ(ref.first.answer, "ok");
    EXPECT_EQ(ref.second.answer, "ok");
    EXPECT_TRUE(ref.after.events && ref.after.progressBars && !ref.after.pad &&
                !ref.after.callback && ref.after.workingTables.empty())
        << describe(ref.after);
    EXPECT_EQ(ref.after.variables, ref.found.variables);
    EXPECT_EQ(ref.afterSecond, ref.after) << describe(ref.afterSecond);
    return ref;
  }

  // What a start with a failing call did that it must not; empty when nothing.
  std::string firstStartHarm(const Reference& ref, const Start& first) {
    std::string harm;
    if (!first.fault.empty()) harm += " " + first.fault;
    if (first.answer != "ok") harm += " the start answered \"" + first.answer + "\"";
    const MapInfoLook after = look();
    if (!(after == ref.after)) harm += " MapInfo left: " + describe(after);
    if (const std::string user = userHarm(after.user, ref.after.user, first.before); !user.empty())
      harm += " the user's data left:" + user;
    if (const std::string prefs = prefsFault(); !prefs.empty())
      harm += " preferences unreadable: " + prefs;
    return harm;
  }

  // The failed calls two later starts must share. TessalyX creates its working tables vqStyle
  // and vqBounds at every start without looking for them and leaves them open at its end, as
  // its build has it: a later start in the same MapInfo fails to create them again, or does
  // not, as far as the start before got; those failures are left out of the comparison.
  std::vector<std::string> comparable(std::vector<std::string> calls) const {
    if (earlier_)
      std::erase_if(calls, [](const std::string& call) {
        return call.ends_with("A table named vqStyle is already open.") ||
               call.ends_with("A table named vqBounds is already open.");
      });
    return calls;
  }

  // How the clean start after it differs from the clean run's second start.
  std::string secondStartHarm(const Reference& ref, const Start& second) {
    std::string harm;
    if (!second.fault.empty()) harm += " " + second.fault;
    if (second.answer != ref.second.answer) harm += " the start answered \"" + second.answer + "\"";
    if (comparable(second.failedCalls) != comparable(ref.second.failedCalls)) {
      harm += " its failed calls:";
      for (const std::string& call : second.failedCalls) harm += " [" + call + "]";
    }
    const MapInfoLook after = look();
    if (!(after == ref.afterSecond)) harm += " MapInfo left: " + describe(after);
    if (const std::string user = userHarm(after.user, ref.afterSecond.user, ref.after.user);
        !user.empty())
      harm += " the user's data left:" + user;
    return harm;
  }
};

std::string sweepMode() {
  const char* mode = std::getenv("TESSALY_SWEEP");
  return mode ? mode : "";
}

// One test of the sweep: part `part` (from 0) of the flow's `parts`.
struct SweepPart {
  const Flow* flow;
  int part;
};

void PrintTo(const SweepPart& p, std::ostream* os) {
  *os << p.flow->name << " part " << p.part + 1 << " of " << p.flow->parts;
}

std::vector<SweepPart> sweepParts() {
  std::vector<SweepPart> parts;
  for (const Flow& flow : kFlows)
    for (int part = 0; part < flow.parts; ++part) parts.push_back({&flow, part});
  return parts;
}

class FaultSweepTest : public FlowTest, public ::testing::WithParamInterface<SweepPart> {};

TEST_P(FaultSweepTest, EveryCallFailingOrBusyLeavesMapInfoAsFound) {
  const int64_t step = sweepMode() == "full" ? 1 : kSampleStep;
  const Flow& flow = *GetParam().flow;
  const int64_t part = GetParam().part;
  const auto began = std::chrono::steady_clock::now();
  const Reference ref = reference(flow);
  if (sweepMode() == "calls" && part == 0) {
    for (size_t i = 0; i < ref.first.calls.size(); ++i)
      std::printf("%zu %s\n", i + 1, ref.first.calls[i].c_str());
  }

  std::vector<std::string> harms;
  int64_t runs = 0, changed = 0, laterHarmed = 0;
  for (int64_t k = 1 + part * step; k <= ref.calls; k += step * flow.parts) {
    for (const bool busy : {false, true}) {
      const std::string what = std::string(busy ? "busy" : "failing") + " call " +
                               std::to_string(k) + " (" + ref.first.calls[k - 1] + "): ";
      freshSession();
      if (busy)
        session().rejectProgramCall(k);
      else
        session().failProgramCall(k, kFaultCode, kFaultText);
      ++runs;
      if (const std::string harm = firstStartHarm(ref, start(flow)); !harm.empty()) {
        ++changed;
        harms.push_back(what + harm);
      }
      if (const std::string harm = secondStartHarm(ref, start(flow)); !harm.empty()) {
        ++laterHarmed;
        harms.push_back(what + "the next start:" + harm);
      }
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::printf(
      "[ sweep    ] %s (part %lld of %d): %lld calls, %lld runs (every %lld. call, failing and "
      "busy), %lld left MapInfo changed, %lld later starts harmed, %.1f s\n",
      flow.name, static_cast<long long>(part + 1), flow.parts, static_cast<long long>(ref.calls),
      static_cast<long long>(runs), static_cast<long long>(step * flow.parts),
      static_cast<long long>(changed), static_cast<long long>(laterHarmed), seconds);
  std::string shown;
  for (size_t i = 0; i < harms.size() && i < 20; ++i) shown += "\n  " + harms[i];
  EXPECT_TRUE(harms.empty()) << harms.size() << " harmed runs:" << shown;
}

// The calls whose single failure used to leave MapInfo changed or break the next start, each
// failing once by its text: during the attach, or from the user's OK on (the shut-down's).
const NamedFault kNamedFaults[] = {
    {"the companion look-up: the list", Channel::MBApplications, "MBApplications", false},
    {"the companion look-up: Count", Channel::MBApplications, "Count", false},
    {"the companion look-up: Item(1)", Channel::MBApplications, "Item(1)", false},
    {"the companion look-up: its Name", Channel::MBApplications, "Orvane.mbx.Name", false},
    {"the traversal variables' UnDim", Channel::Do,
     "UnDim vq_i_traversal UnDim  vq_s_keyname UnDim vq_s_keyvalue", false},
    {"drop table ~vqstyle", Channel::AppDo, "drop table ~vqstyle", true},
    {"UnDim tobj", Channel::Do, "UnDim tobj", true},
    {"UnDim tstr", Channel::Do, "UnDim tstr", true},
    {"UnDim tsym", Channel::Do, "UnDim tsym", true},
    {"NumTables()", Channel::Eval, "NumTables()", true},
    {"Tableinfo( 4,1)", Channel::Eval, "Tableinfo( 4,1)", true},
    {"Close Table ~vqbounds", Channel::Do, "Close Table ~vqbounds", true},
    {"statusbar Show", Channel::Do, "statusbar Show", true},
    {"the pad's Destroy", Channel::Do, "Alter Buttonpad \"Callback\" Destroy", true},
    {"SetCallback Nothing", Channel::SetCallback, "Nothing", true},
};

TEST_F(FlowTest, EachCallThatUsedToHarmMapInfoFailingOnceLeavesItAsFound) {
  const Flow okFlow = kFlows[1];
  ASSERT_EQ(std::string(okFlow.name), "OK");
  failEachOnce(okFlow, kNamedFaults, [] { clickButton(ztLayerDocked(), "OK"); });
}

// The five UnDims after a user-eval snippet, each failing once and each answered busy once:
// the variable goes all the same, and the next start's snippet runs as the clean run's did.
TEST_F(FlowTest, EachUndimAfterASnippetFailingOrBusyLeavesMapInfoAsFound) {
  const Flow* flow = flowNamed("view entire and user eval");
  ASSERT_NE(flow, nullptr);
  const Reference ref = reference(*flow);
  for (const char* variable :
       {"gsvqLAYERNAME", "givqLAYERNUM", "givqMAPID", "gsvqRESULT", "glvqREPORTERRORS"}) {
    const std::string undim = std::string(" UnDim ") + variable;
    int64_t k = 0;
    for (size_t i = 0; i < ref.first.calls.size() && k == 0; ++i)
      if (ref.first.calls[i].ends_with(undim)) k = static_cast<int64_t>(i) + 1;
    ASSERT_GT(k, 0) << "the flow never undims " << variable;
    SCOPED_TRACE(variable);
    failAndBusyAt(*flow, ref, k);
  }
}

// TessalyX's working copy: the calls whose single failure used to leave the copy or the user's
// window open in MapInfo, each failing once by its text (the first use of each text is the
// one meant: the clone's id at the attach, the rest at the OK).
const NamedFault kWorkingCopyFaults[] = {
    {"the clone's id", Channel::Eval, "WindowID(0)", false},
    {"the window count at the OK", Channel::Eval, "NumWindows()", false},
    {"a window's id at the OK", Channel::Eval, "windowinfo( 1, 13)", false},
    {"the working copy's close", Channel::Do, "Close window  4102", false},
    {"the close of the window the clone replaced", Channel::Do, "Close window  4101", false},
};

TEST_F(FlowTest, EachWorkingCopyCallFailingOnceLeavesNoWindowOpen) {
  const Flow& flow = kFlows[std::size(kFlows) - 1];
  ASSERT_TRUE(flow.earlier);
  failEachOnce(flow, kWorkingCopyFaults);
}

// The read of a frame's fill before its toggle (the frame selected, fetched, its fill asked),
// each call failing once and answered busy once: the frame keeps the fill it had, never the
// opposite of a value MapInfo did not give.
TEST_F(FlowTest, TheFillReadBeforeAFrameToggleFailingOrBusyLeavesTheFrameAsItWas) {
  const Flow* flow = flowNamed("layout and table grids");
  ASSERT_NE(flow, nullptr);
  const Reference ref = reference(*flow);
  const std::vector<std::string>& calls = ref.first.calls;
  const auto write = std::find(calls.begin(), calls.end(), "Do Alter Object tobj Info  7, \"F\"");
  ASSERT_NE(write, calls.end());
  const auto read = std::find(std::make_reverse_iterator(write), calls.rend(),
                              "Eval ObjectInfo(~vqtemp.obj,  7)");
  ASSERT_NE(read, calls.rend());
  const auto asked = static_cast<int64_t>(std::distance(calls.begin(), read.base()));  // from 1
  ASSERT_EQ(calls[static_cast<size_t>(asked - 3)].rfind("Do Select * from Layout1 where rowid", 0),
            0u);
  for (int64_t k = asked - 2; k <= asked; ++k) failAndBusyAt(*flow, ref, k);
}

// The layout's attach (the front window asked, then its place and size), each read failing once
// and answered busy once: the grid loads no frame MapInfo did not count for this layout, so no
// row of another grid's count is selected and fetched from the layout's table.
TEST_F(FlowTest, TheLayoutsAttachFailingOrBusyLoadsNoFrameItWasNotTold) {
  const Flow* flow = flowNamed("layout and table grids");
  ASSERT_NE(flow, nullptr);
  const Reference ref = reference(*flow);
  const std::vector<std::string>& calls = ref.first.calls;
  const auto front = std::find(calls.begin(), calls.end(), "Do set window  4102 front");
  ASSERT_NE(front, calls.end());
  const auto asked = std::find(front, calls.end(), "Eval WindowID(frontwindow())");
  ASSERT_NE(asked, calls.end());
  const auto first = static_cast<int64_t>(std::distance(calls.begin(), asked)) + 1;  // from 1
  for (int64_t k = first; k <= first + 4; ++k) {
    if (k > first) {
      ASSERT_EQ(calls[static_cast<size_t>(k - 1)].rfind("Eval WIndowInfo( 4102,", 0), 0u);
    }
    failAndBusyAt(*flow, ref, k);
  }
}

// Each start sets the stored paper units in MapInfo; a layout grid the previous start showed is
// not loaded again over the map the new start attaches.
TEST_F(FlowTest, AStartAfterALayoutGridReloadsNoFrames) {
  freshSession();
  session().doStatements("Layout");
  session().doStatements("Create Frame (0.5,0.5) (4.5,3.5) From Window 4101 FillFrame On");
  session().doStatements("Set Window 4101 Front");
  const Flow layoutThenOk{"layout, then OK", [](standins::mapinfo::Session&) {
                            act("double-click the layout in the tree",
                                [] { sweepOpenNode("K4102"); });
                            act("click OK", [] { clickButton(ztLayerDocked(), "OK"); });
                          }};
  const Start first = start(layoutThenOk);
  ASSERT_EQ(first.fault, "");
  ASSERT_EQ(state.gGridKind, kLayoutGrid);
  session().doStatements("Set Window 4101 Front");
  const Flow ok{"OK", [](standins::mapinfo::Session&) {
                  act("click OK", [] { clickButton(ztLayerDocked(), "OK"); });
                }};
  const Start second = start(ok);
  EXPECT_EQ(second.fault, "");
  EXPECT_EQ(second.failedCalls, std::vector<std::string>{});
  // The tree counts the layout's frames; no frame row is read.
  for (const std::string& call : second.calls)
    EXPECT_EQ(call.find("from Layout1 where rowid"), std::string::npos) << call;
}

// TessalyX's OK clones the working copy into the user's window's place and asks for the clone's
// id: that question failing or answered busy must still leave the user one window, the clone
// with the changes, or the user's own window when the clone cannot be named.
TEST_F(FlowTest, TheClonesIdAtTheEarlierOkFailingOrBusyLeavesOneWindow) {
  const Flow& flow = kFlows[std::size(kFlows) - 1];
  ASSERT_TRUE(flow.earlier);
  const Reference ref = reference(flow);
  std::vector<int64_t> asked;
  for (size_t i = 0; i < ref.first.calls.size(); ++i)
    if (ref.first.calls[i] == "Eval WindowID(0)") asked.push_back(static_cast<int64_t>(i) + 1);
  ASSERT_EQ(asked.size(), 2u) << "the attach's question and the OK's";
  failAndBusyAt(flow, ref, asked[1]);

  // Asked twice in vain: the clone is closed, and the user's window stays in its place.
  freshSession();
  act("the clone's id cannot be had from now on", [this] {
    session().injections().fail(Channel::Eval, standins::mapinfo::Injections::Match::Exact,
                                "WindowID(0)", kFaultCode, kFaultText, 2);
  });
  act("click OK", [] { clickButton(ztLayerControl(), "OK"); });
  EXPECT_EQ(firstStartHarm(ref, start(flow, false)), "");
  EXPECT_EQ(session().injections().rules().at(0).times, 0);
  EXPECT_EQ(secondStartHarm(ref, start(flow)), "");
}

INSTANTIATE_TEST_SUITE_P(Flows, FaultSweepTest, ::testing::ValuesIn(sweepParts()),
                         [](const auto& info) {
                           std::string name;
                           for (const char c : std::string(info.param.flow->name))
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           if (info.param.flow->parts > 1)
                             name += "_part" + std::to_string(info.param.part + 1);
                           return name;
                         });

}  // namespace
}  // namespace tessaly::testing
