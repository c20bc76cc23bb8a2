// The docked layer window beside MapInfo: its design (controls, picture holders, popup menus),
// its load, which does the program's start-up beside MapInfo and then shows the window
// modally, its timer, which re-lays it out when its height changes, and its unload.
#include "windows/docked_window.h"

#include <string>
#include <utility>
#include <vector>

#include "catalogs/services.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/prefs_file.h"
#include "core/query_functions.h"
#include "core/state.h"
#include "grid/services.h"
#include "host/services.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/automation/factory.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/imagelist.h"
#include "platform/controls/timer.h"
#include "platform/os/window_manager.h"
#include "resources/pictures.h"
#include "windows/docked_layout.h"
#include "windows/grid_input.h"
#include "windows/layer_handlers.h"
#include "windows/pending_windows.h"
#include "windows/services.h"
#include "windows/tree_input.h"

namespace tessaly {
namespace {

using platform::controls::BorderStyle;
using platform::controls::ControlDesign;
using platform::controls::EventArgs;
using platform::controls::FlexGrid;
using platform::controls::Form;
using platform::controls::FormDesign;
using platform::controls::Kind;
using platform::controls::MenuDesign;
using platform::controls::Timer;

// The layer grid's columns beside MapInfo: the 39 of the grid less the label-dataset column,
// which only a MapX host has.
constexpr int16_t kDockedColumns = 38;

// `earlier`: the earlier build's window, without the tree, splitter, progress bar, record
// count and symbol preview, and with its dock switch and immediate box in the user's reach.
std::vector<ControlDesign> controlDesigns(bool earlier) {
  std::vector<ControlDesign> c;
  // Form-level controls. The layout moves and sizes them; these are their design places.
  c.push_back(ControlDesign{Kind::FlexGrid, "LyrGrid", -1, "", 2415, 60, 8400, 1140}.with(
      "Cols", static_cast<int32_t>(kDockedColumns)));
  if (!earlier) {
    c.push_back({Kind::TreeView, "TV1", -1, "", 0, 60, 2295, 1140});
    c.push_back({Kind::ImageList, "ImageList1", -1, "", 0, 0, 480, 480});
  }
  c.push_back({Kind::CommonDialog, "CommonDialog1", -1, "", 480, 0, 480, 480});
  if (!earlier) c.push_back({Kind::ProgressBar, "ProgressBar1", -1, "", 2415, 60, 8400, 255});
  c.push_back(ControlDesign{Kind::Timer, "Timer1", -1, "", 960, 0, 480, 480}
                  .with("Interval", int32_t{1000})
                  .disabled());
  if (!earlier) c.push_back({Kind::Frame, "DragBar", -1, "", 2295, 60, 60, 1140});
  c.push_back(ControlDesign{Kind::Line, "TopLine"}.with("X2", int32_t{12120}));
  // The notice of a refused second call (empty until one comes), under the buttons.
  c.push_back({Kind::Label, "msg", -1, "", 2415, 360, 1155, 240});
  if (!earlier) {
    c.push_back(
        ControlDesign{Kind::Label, "Info1", -1, "", 2415, 360, 2000, 495}.with("MultiLine", true));
    c.push_back({Kind::PictureBox, "SymPic", -1, "", 0, 60, 2295, 1140});
    c.push_back(ControlDesign{Kind::Label, "SymPicL", -1, "SymPic", 60, 60, 2175, 720}
                    .with("FontName", std::string("Symbol"))
                    .with("FontSize", 24.0));
    c.push_back(ControlDesign{Kind::Label, "SymPicL1", -1, "SymPic", 60, 840, 2175, 240}
                    .with("FontName", std::string("Arial"))
                    .with("FontSize", 8.0));
  }

  // The map tool buttons (never shown beside MapInfo).
  c.push_back(ControlDesign{Kind::Frame, "MapButtonFrame", -1, "", 0, 0, 1440, 375}.hidden());
  const char* tools[] = {"SelectTool", "ZoomOut", "ZoomIn", "Pan"};
  for (int i = 0; i < 4; ++i) {
    c.push_back(ControlDesign{Kind::CommandButton, tools[i], -1, "MapButtonFrame", 30 + i * 345, 30,
                              330, 330}
                    .with("Picture", std::string(tools[i]))
                    .hidden());
  }

  // The map-settings frame.
  c.push_back(ControlDesign{Kind::Frame, "MapPropsFrame", -1, "", 0, 0, 2295, 1140});
  c.push_back(ControlDesign{Kind::OptionButton, "Map_custom", -1, "MapPropsFrame", 60, 60, 975, 240}
                  .withCaption("Custom"));
  c.push_back(ControlDesign{Kind::CheckBox, "map_bounds", -1, "MapPropsFrame", 1080, 60, 975, 240}
                  .withCaption("Bounds")
                  .withToolTip("Show layer bounds and zoom to entire mapper"));
  c.push_back(
      ControlDesign{Kind::OptionButton, "Map_SameScale", -1, "MapPropsFrame", 60, 300, 975, 240}
          .withCaption("Scale")
          .withToolTip("Zoom by original map scale"));
  c.push_back(
      ControlDesign{Kind::OptionButton, "map_samezoom", -1, "MapPropsFrame", 1080, 300, 975, 240}
          .withCaption("Zoom")
          .withToolTip("Zoom by original map zoom width"));
  c.push_back(
      ControlDesign{Kind::Label, "ScaleUnits", -1, "MapPropsFrame", 60, 840, 2175, 240}.withCaption(
          "Scale"));
  c.push_back(ControlDesign{Kind::Label, "MapbyCaption", -1, "MapPropsFrame", 60, 540, 735, 240}
                  .withCaption("Zoom by"));
  c.push_back(ControlDesign{Kind::Label, "ScaleCaption", -1, "MapPropsFrame", 60, 600, 735, 240}
                  .withCaption("Scale"));
  c.push_back(ControlDesign{Kind::Label, "ZoomWidthCaption", -1, "MapPropsFrame", 60, 360, 735, 240}
                  .withCaption("Zoom Width"));
  c.push_back(ControlDesign{Kind::Label, "ZoomWidth", -1, "MapPropsFrame", 840, 360, 1395, 240}
                  .withCaption("Zoom Width")
                  .withToolTip("Zoom width of displayed map"));
  c.push_back(ControlDesign{Kind::Label, "ZoomScale", -1, "MapPropsFrame", 840, 600, 1395, 240}
                  .withCaption("Scale")
                  .withToolTip("Scale of displayed map"));

  // MapInfo's windows inside ours: the hidden style-sample map and the layer-settings view.
  // The sample map's box is never shown: MapInfo draws the samples into files, off screen.
  c.push_back(ControlDesign{Kind::PictureBox, "MapInfoframe2", -1, "", 0, 0, 1500, 1500}.hidden());
  c.push_back(ControlDesign{Kind::Frame, "Mapframe", -1, "", 0, 0, 2295, 1140}.withToolTip(
      "Layer settings view"));
  c.push_back({Kind::PictureBox, "MapInfoFrame", -1, "Mapframe", 60, 180, 2175, 900});

  // The button frame at the right end: Cancel and OK, then refresh and information; the
  // hidden dock switch and check boxes lie under them. The earlier build shows the immediate
  // box above Cancel and OK and the dock switch between refresh and information.
  c.push_back({Kind::Frame, "Buttonframe", -1, "", 10845, 60, 1155, 1140});
  c.push_back(ControlDesign{Kind::CommandButton, "RedrawNOW", -1, "Buttonframe", 60, 660,
                            earlier ? 330 : 495, 435}
                  .with("Picture", std::string("RedrawNOW"))
                  .withToolTip("Refresh Orvane grid"));
  ControlDesign docked =
      ControlDesign{Kind::CheckBox,      "Docked", -1, "Buttonframe", earlier ? 412 : 330, 660,
                    earlier ? 330 : 495, 435}
          .with("Picture", std::string("Docked(0)"))
          .with("DownPicture", std::string("Docked(1)"))
          .with("Style", int32_t{1});
  c.push_back(earlier ? docked : docked.hidden());
  c.push_back(
      ControlDesign{Kind::CommandButton, "Cancel", -1, "Buttonframe", 60, 180, 495, 435}.with(
          "Picture", std::string("Cancel")));
  c.push_back(ControlDesign{Kind::CommandButton, "OK", -1, "Buttonframe", 600, 180, 495, 435}
                  .with("Picture", std::string("OK"))
                  .withToolTip("Close Orvane"));
  ControlDesign immediate =
      ControlDesign{Kind::CheckBox, "MapImmediate",     -1, "Buttonframe", 60, earlier ? 0 : 60,
                    1035,           earlier ? 180 : 240}
          .withCaption("Immediate")
          .withToolTip("Make map changes immediately");
  c.push_back(earlier ? immediate : immediate.hidden().disabled());
  c.push_back(ControlDesign{Kind::CheckBox, "RedrawMAP", -1, "Buttonframe", 60, 840, 1035, 240}
                  .withCaption("Redraw")
                  .withToolTip("Turn map drawing on/off")
                  .hidden()
                  .disabled());
  c.push_back(ControlDesign{Kind::CommandButton, "Info", -1, "Buttonframe", earlier ? 765 : 600,
                            660, earlier ? 330 : 495, 435}
                  .with("Picture", std::string("Info"))
                  .withToolTip("Tessaly Information"));

  for (auto& holder : pictureHolderDesigns()) c.push_back(std::move(holder));
  return c;
}

// The earlier build's one popup menu: the floating window's items, with this window's
// keep-on-top and self-test items.
std::vector<MenuDesign> earlierMenuDesigns() {
  using M = MenuDesign;
  auto named = [](const char* name) { return M(name, "-"); };
  std::vector<MenuDesign> menus;
  menus.push_back(M("layers_popup", "Layers", false, true, false,
                    {
                        M("Expand_Row", "Expand row height to fit", true),
                        M("show_tooltips", "Show tool tips", true),
                        named("Sep11"),
                        M("View_Entire", "View Entire Selected", false, false),
                        named("Sep0"),
                        M("Add_Layer", "Insert Layer", false, false),
                        M("Remove_layer", "Remove layer", false, false),
                        named("Sep1"),
                        M("Group_selected", "Group selected layers", false, false),
                        M("Ungroup_layers", "Ungroup layers", false, false),
                        M("remove_group_prefs", "Remove saved map group details"),
                        named("Sep2"),
                        M("VQ_on_top", "Keep Orvane on top", true),
                        M("show_MI_statusbar", "Show MapInfo status bar"),
                        M("Save_user_position", "Save user position"),
                        M("self_test", "Self test", false, true, false),
                    }));
  return menus;
}

std::vector<MenuDesign> menuDesigns() {
  using M = MenuDesign;
  auto named = [](const char* name) { return M(name, "-"); };
  std::vector<MenuDesign> menus;
  menus.push_back(
      M("mnu_layers_popup", "Layers", false, true, false,
        {
            M("Layout_units", "Layout and paper units", false, true, true,
              {M("Unit_cm", "Centimetres", true), M("Unit_in", "Inches"),
               M("Unit_mm", "Millimetres"), M("Unit_pica", "Picas"), M("Unit_pt", "Points")}),
            named("Sep002"),
            M("Expand_Row", "Expand row height to fit", true),
            M("show_tooltips", "Show tool tips", true),
            named("Sep11"),
            M("Find_Selection_inMI", "Find Selection in MapInfo"),
            M("Find_Selection_inVQ", "Find Selection in Orvane"),
            M("View_Entire", "View Entire Selected Layer", false, false),
            M("Select_Layer", "Select Layer"),
            M("Unselect_Layer", "Unselect Layer"),
            M("Sort_on_Column_Asc", "Sort Ascending on Columns"),
            M("Sort_on_Column_Desc", "Sort Descending on Columns"),
            M("Sort_restore", "Sort Restore"),
            M("mni_Cell_copy", "Copy", false, true, false),
            M("mni_Cell_paste", "Paste", false, true, false),
            named("Sep0"),
            M("Insert_row", "Insert Row", false, true, false),
            M("Add_Layer", "Insert Layer", false, false),
            M("Remove_layer", "Remove Layer", false, false),
            M("switch_layer", "Switch Layers"),
            M("Optimal_order", "Optimal Layer Order"),
            named("Sep1"),
            M("Group_selected", "Group selected layers", false, false),
            M("Ungroup_layers", "Ungroup layers", false, false),
            M("Group_Expand", "Expand/Collapse Group"),
            M("remove_group_prefs", "Remove saved map group details"),
            named("sep2"),
            M("VQ_on_top", "Keep Orvane on top", true),
            M("show_MI_statusbar", "Show MapInfo status bar"),
            M("Save_user_position", "Save user position"),
            M("mni_fit_windows", "Fit Windows"),
            M("self_test", "Self test", false, true, false),
            named("sep4"),
            M("validate_open_table", "Validate open table references"),
            M("Step_execute", "Step execute workspace"),
            M("save_workspace", "Save Workspace"),
        }));
  menus.push_back(
      M("tables_popup", "Tables", false, true, false,
        {
            M("tables_map_selected", "Map selected tables"),
            M("tables_meta_selected", "Show metadata on selected table"),
            M("Tables_Open_Selected", "Open selected tables"),
            M("Table_Append_Selected", "Append table row"),
            M("Tables_close_selected", "Close selected tables"),
            M("Tables_Pack_Selected", "Pack Table"),
            M("Tables_pack_Definition", "Pack Table Definition"),
            M("Table_Save_Selected", "Save Table"),
            M("Septables", "-", false, true, false),
            M("Tables_shade_Selected", "4 Colour Shade Selected Table", false, false, false),
        }));
  menus.push_back(M("Table_catalog_popup", "Table Catalog", false, true, false,
                    {
                        M("tabcat_show_path", "Show by table path", true),
                        M("Build_table_cat", "Build table catalog from network"),
                    }));
  menus.push_back(
      M("Window_popup", "Window", false, true, false,
        {
            M("Window_Close", "Close"),
            M("Window_minimise", "Minimise"),
            M("Window_maximise", "Maximise"),
            M("Window_Restore", "Restore"),
            named("SepWin"),
            M("Window_Optimal_order", "Optimal Layer Order"),
            // The catalogs' and applications' menus, hidden here: the tree opens each on its own.
            M("workspace_catalog_popup", "Workspace Catalog", false, true, false,
              {M("worcat_show_path", "Show by workspace path", true),
               M("workspace_build", "Build catalog from network"),
               M("workspace_open", "Run selected workspace"),
               M("workspace_opensel", "Open selected workspace")}),
            M("application_catalog_popup", "Application Catalog", false, true, false,
              {M("appcat_show_path", "Show by application path"),
               M("appcat_build", "Build catalog from network"),
               M("application_open", "Run selected application")}),
            M("application_popup", "Application", false, true, false,
              {M("App_Interrupt", "Interrupt Application"), M("App_Pause", "Pause Application"),
               M("App_SendMsg", "Send message to Application"), M("App_Exit", "End Application")}),
        }));
  return menus;
}

// Fills the image list with the tree's icons.
void loadTreeIcons(Form& form) {
  fillTreeIcons(form.control<platform::controls::ImageList>("ImageList1"));
}

// The height the last re-layout left the window with; 0 makes the next tick lay it out.
int32_t lastFormHeight = 0;

void resizelayerform() {
  layerForm().call("Resize_LayerForm");
}


// The load steps both builds share, in their order: keep-on-top when docked, immediate mode
// with the fast first tick, the self-test item hidden, the remembered height, the grid's
// columns with tooltips off, the map's grid, and the window made ready.
void keepOnTopWhenDocked(Form& form) {
  if (!state.gDocked) return;
  state.gOnTop = true;
  if (auto* item = form.findItem("VQ_on_top")) {
    item->setChecked(true);
    item->setEnabled(true);
  }
}
void immediateWithFastTick(Form& form) {
  state.gImmediate = true;
  form.control<Timer>("Timer1").setInterval(100);
}
void hideSelfTest(Form& form) {
  if (auto* item = form.findItem("self_test")) item->setVisible(false);
  form.zOrder(0);
}
void rememberedSize(Form& form) {
  if (state.gSaveUserPos) form.setHeight(state.gDockedHeight);
  state.gFormWidth = form.width();
  state.gFormHeight = form.height();
}
void gridColumns(Form& form) {
  showTooltipsClick(form);
  state.gColCount = kDockedColumns;
  form.control<FlexGrid>("LyrGrid").setCols(state.gColCount);
}
void loadAttachedMap() {
  state.gGridKind = kLayerGrid;
  setMapcolatts();
  setgridmenus();
  labelgrid();
  LoadMapGrid(true);
  getmapprefs(trimmapname(getwindowtitle()));
  LoadMapGrid2();
}
void readyForTheUser(Form& form, bool gridLoaded) {
  state.gGridReady = true;
  if (gridLoaded) resizelayerform();
  form.control<Timer>("Timer1").setEnabled(true);
  lastFormHeight = 0;
}

void formLoad(Form& form) {
  if (state.gClosing) return;
  state.gGridReady = false;
  // Each step runs on its own: a failing one is logged with its marker and the next runs.
  auto step = [](const std::string& marker, auto&& work) {
    goOn("From load docked " + marker + "/", work);
  };
  bool gridFlag = false;
  step("1", [&] { keepOnTopWhenDocked(form); });
  step("2", [&] { immediateWithFastTick(form); });
  step("3", [] {});
  step("4", [&] { hideSelfTest(form); });
  step("5", [&] { rememberedSize(form); });
  step("5a", [] {});
  step("5a1- " + std::to_string(form.hWnd()),
       [&] { platform::os::windowManager().SetForegroundWindow(form.hWnd()); });
  step("5b", [] {});
  step("6", [] { state.gFSO = platform::createObject("Scripting.FileSystemObject"); });
  step("7", [&] {
    for (const char* name : {"show_tooltips", "tabcat_show_path", "worcat_show_path"}) {
      if (auto* item = form.findItem(name)) item->setChecked(false);
    }
  });
  step("8", [&] { gridColumns(form); });
  step("9", [] {});
  step("10", [&] { gridFlag = mapinfo_init(); });
  step("11", [] { buildtree(); });
  step("12", [] {});
  step("14", [] { updatecontrolsfromprefs(); });
  step("15", [&] {
    if (gridFlag) loadAttachedMap();
  });
  step("16", [&] { readyForTheUser(form, gridFlag); });
  step("17", [] {});
  step("18", [&] { form.show(true); });
}

// The earlier build's load: the same start-up without step markers, with its own attach
// (InitialiseNewMap binds MapInfo and registers the callback) and no tree. Each statement runs
// on its own: a failing one is logged as "From load docked " and its error text, and the next
// runs.
void formLoadEarlier(Form& form) {
  if (state.gClosing) return;
  state.gGridReady = false;
  auto step = [](auto&& work) { goOn("From load docked ", work); };
  bool attached = false;
  step([&] { keepOnTopWhenDocked(form); });
  step([&] { immediateWithFastTick(form); });
  step([&] { hideSelfTest(form); });
  step([&] { rememberedSize(form); });
  step([&] { platform::os::windowManager().SetForegroundWindow(form.hWnd()); });
  step([] { state.gFSO = platform::createObject("Scripting.FileSystemObject"); });
  step([&] {
    if (auto* item = form.findItem("show_tooltips")) item->setChecked(false);
  });
  step([&] { gridColumns(form); });
  step([&] {
    InitialiseNewMap();
    attached = state.gMapWin != 0;
  });
  step([] { updatecontrolsfromprefs(); });
  step([&] {
    if (attached) loadAttachedMap();
  });
  step([&] { readyForTheUser(form, attached); });
  step([&] { form.show(true); });
}

void timerTick(Form& form) {
  const int32_t height = form.height();
  if (height != lastFormHeight && state.gGridReady && !state.gNoRelayout) {
    form.control<Timer>("Timer1").setInterval(1000);
    state.gRelayout = true;
    resizelayerform();
    lastFormHeight = form.height();
  } else if (state.gGridReady && !state.gNoRelayout && mapInfoFrameMovedSincePlaced()) {
    // The companion's "resize" reached a grid at work (a cell editor open) and was passed
    // over: the window follows MapInfo's frame now, as that advice would have it.
    state.gRelayout = false;
    if (platform::App::isEarlierBuild()) {
      resizelayerform();
    } else {
      PositionDocked(false, false);
    }
  }
  if (state.gSymPending) {
    state.gSymPending = false;
    ShowSym();
  }
}



// One default instance for each build, as each build has its own design.
Form* docked[2] = {nullptr, nullptr};

}  // namespace

void showTooltipsClick(Form& form) {
  leaveOnError("Error from show_tooltips_click ", [&] {
    auto* item = form.findItem("show_tooltips");
    if (!item) return;
    if (item->checked()) {
      state.gShowTooltips = false;
      item->setChecked(false);
      form.control<FlexGrid>("LyrGrid").setToolTipText("");
    } else {
      state.gShowTooltips = true;
      item->setChecked(true);
    }
  });
}

// The dock switch: the Docked box turns the docked preference over; with the grid ready the
// window accepts, hides and is loaded anew by the entry call's loop. The box's own value
// change raises this again (docked_change), which then finds nothing left to turn.
void dockedClick() {
  docked_change();
  switchDocking();
}

// The menu item's check mark is the option's state; the click turns both over. While set, the
// layout keeps and restores the window's height.
void saveUserPositionClick(Form& form) {
  leaveOnError("Error from save_user_position_click ", [&] {
    platform::controls::MenuItem* item = form.findItem("Save_user_position");
    if (!item) platform::raise(platform::err::kObjectNotSet);
    const bool on = !item->checked();
    state.gSaveUserPos = on;
    item->setChecked(on);
  });
}

void vq_on_top() {
  leaveOnError("Error from vq_on_top ", [] {
    SharedState& s = state;
    Form& form = layerForm();
    platform::controls::MenuItem* item = form.findItem("VQ_on_top");
    if (!item) platform::raise(platform::err::kObjectNotSet);
    auto& windows = platform::os::windowManager();
    constexpr uint32_t kKeepPlace = platform::os::SWP_NOSIZE | platform::os::SWP_NOMOVE;
    int32_t onTop = 0;
    if (item->checked()) {
      // Just above MapInfo's frame; with keep-on-top off, then at the top of the plain windows.
      windows.SetWindowPos(form.hWnd(), s.gMIFrameHwnd, 0, 0, 0, 0, kKeepPlace);
      if (!s.gOnTop)
        windows.SetWindowPos(form.hWnd(), platform::os::HWND_TOP, 0, 0, 0, 0, kKeepPlace);
      item->setChecked(false);
      s.gOnTop = false;
    } else {
      windows.SetWindowPos(form.hWnd(), platform::os::HWND_TOPMOST, 0, 0, 0, 0, kKeepPlace);
      item->setChecked(true);
      s.gOnTop = true;
      onTop = 1;
    }
    // The companion is told, when there is one: a MapX host has none, nor has an attach that
    // did not find it.
    if (s.gMBGlobals && !platform::App::isEarlierBuild())
      companionGlobal("gVQ_on_top")->SetValue(platform::Variant(onTop));
  });
}

FormDesign dockedWindowDesign() {
  FormDesign d;
  d.name = "ztLayerDocked";
  d.border = BorderStyle::Sizable;
  d.captionBar = false;
  d.left = 0;
  d.top = 0;
  d.width = 12120;
  d.height = 1800;
  const bool earlier = platform::App::isEarlierBuild();
  d.controls = controlDesigns(earlier);
  d.menus = earlier ? earlierMenuDesigns() : menuDesigns();
  return d;
}

void registerDockedHandlers(Form& form) {
  registerGridInputHandlers(form);
  registerMenuHandlers(form, LayerWindowKind::Docked);
  registerMapToolHandlers(form, LayerWindowKind::Docked);
  const bool earlier = platform::App::isEarlierBuild();
  if (!earlier) registerDockedTreeHandlers(form);
  form.on("Form_Load", [&form, earlier] {
    // A load during a shut-down does nothing at all.
    if (state.gClosing) return;
    leaveOnError("From load docked ", [&] {
      loadResourcePictures(form);
      if (!earlier) loadTreeIcons(form);
    });
    if (earlier) {
      formLoadEarlier(form);
    } else {
      formLoad(form);
    }
  });
  form.on("Form_Unload",
          [](EventArgs&) { leaveOnError("From unload docked ", [] { unloadform(); }); });
  form.on("Form_Resize", [] {});
  form.on("Resize_LayerForm", [&form] { Resize_LayerForm(form); });
  form.on("Timer1_Timer",
          [&form] { leaveOnError("From timer docked ", [&] { timerTick(form); }); });
  form.on("show_tooltips_Click", [&form] { showTooltipsClick(form); });
  form.on("OK_Click", [] { leaveOnError("From OK docked ", [] { okclick(); }); });
  form.on("vq_on_top_click", [] { vq_on_top(); });
  form.on("save_user_position_click", [&form] { saveUserPositionClick(form); });
  form.on("Docked_Click", [] { leaveOnError("From Docked docked ", [] { dockedClick(); }); });
  form.on("Cancel_Click", [] { leaveOnError("From Cancel docked ", [] { cancelclick(); }); });
  // The refresh button attaches the window in front of MapInfo, or reloads the grid in use.
  form.on("RedrawNOW_Click", [] { leaveOnError("From refresh docked ", [] { RefreshMap(); }); });
}

Form& dockedDefaultInstance() {
  return defaultInstance(docked[platform::App::isEarlierBuild() ? 1 : 0], dockedWindowDesign,
                         registerDockedHandlers);
}

}  // namespace tessaly
