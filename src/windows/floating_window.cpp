// The floating layer window ztLayerControl: its design (controls, picture holders, the popup
// menu), its load, which attaches to the host, builds the grid and shows the window modally,
// its timer, which re-lays it out when its height changes, and its unload.
#include "windows/floating_window.h"

#include <string>
#include <utility>
#include <vector>

#include "catalogs/services.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/prefs_file.h"
#include "core/query_functions.h"
#include "core/state.h"
#include "earlier/services.h"
#include "grid/services.h"
#include "host/services.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/automation/factory.h"
#include "platform/controls/check_box.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/imagelist.h"
#include "platform/controls/label.h"
#include "platform/controls/option_button.h"
#include "platform/controls/timer.h"
#include "platform/mapx.h"
#include "platform/mbtext.h"
#include "platform/os/dialogs.h"
#include "platform/os/files.h"
#include "platform/os/window_manager.h"
#include "resources/pictures.h"
#include "windows/docked_window.h"
#include "windows/grid_input.h"
#include "windows/layer_handlers.h"
#include "windows/tree_input.h"
#include "windows/pending_windows.h"
#include "windows/services.h"

namespace tessaly {
namespace {

using platform::controls::BorderStyle;
using platform::controls::CheckBox;
using platform::controls::Control;
using platform::controls::ControlDesign;
using platform::controls::EventArgs;
using platform::controls::FlexGrid;
using platform::controls::Form;
using platform::controls::FormDesign;
using platform::controls::Kind;
using platform::controls::MenuDesign;
using platform::controls::Timer;

constexpr int16_t kMapXColumns = 39;
constexpr int16_t kMapInfoColumns = 38;

// `earlier`: the earlier build's window, without the tree and the timer.
std::vector<ControlDesign> controlDesigns(bool earlier) {
  std::vector<ControlDesign> c;
  c.push_back(ControlDesign{Kind::FlexGrid, "LyrGrid", -1, "", 360, 240, 8000, 1800}.with(
      "Cols", static_cast<int32_t>(kMapXColumns)));
  if (!earlier) {
    c.push_back({Kind::TreeView, "TV1", -1, "", 120, 240, 2295, 1800});
    c.push_back({Kind::ImageList, "ImageList1", -1, "", 0, 0, 480, 480});
  }
  c.push_back({Kind::CommonDialog, "CommonDialog1", -1, "", 480, 0, 480, 480});
  if (!earlier)
    c.push_back(ControlDesign{Kind::Timer, "Timer2", -1, "", 960, 0, 480, 480}
                    .with("Interval", int32_t{1000})
                    .disabled());

  // The map tool buttons, one above the other (their frame is shown by the map tools).
  c.push_back(ControlDesign{Kind::Frame, "MapButtonFrame", -1, "", 20, 2440, 375, 1440}.hidden());
  const char* tools[] = {"SelectTool", "ZoomOut", "ZoomIn", "Pan"};
  for (int i = 0; i < 4; ++i) {
    c.push_back(ControlDesign{Kind::CommandButton, tools[i], -1, "MapButtonFrame", 20,
                              30 + i * 345, 330, 330}
                    .with("Picture", std::string(tools[i]))
                    .hidden());
  }

  // The map settings, one above the other in a narrow frame.
  c.push_back({Kind::Frame, "MapPropsFrame", -1, "", 3610, 2440, 1200, 2415});
  struct Setting {
    Kind kind;
    const char* name;
    const char* caption;
    const char* tip;
  };
  const Setting settings[] = {
      {Kind::OptionButton, "Map_custom", "Custom", ""},
      {Kind::CheckBox, "map_bounds", "Bounds", "Show layer bounds and zoom to entire mapper"},
      {Kind::OptionButton, "Map_SameScale", "Scale", "Zoom by original map scale"},
      {Kind::OptionButton, "map_samezoom", "Zoom", "Zoom by original map zoom width"},
      {Kind::Label, "MapbyCaption", "Zoom by", ""},
      {Kind::Label, "ZoomWidthCaption", "Zoom Width", ""},
      {Kind::Label, "ZoomWidth", "Zoom Width", "Zoom width of displayed map"},
      {Kind::Label, "ScaleCaption", "Scale", ""},
      {Kind::Label, "ZoomScale", "Scale", "Scale of displayed map"},
      {Kind::Label, "ScaleUnits", "Scale", ""},
  };
  int32_t top = 180;
  for (const Setting& s : settings) {
    ControlDesign d =
        ControlDesign{s.kind, s.name, -1, "MapPropsFrame", 60, top, 1080, 200}.withCaption(
            s.caption);
    c.push_back(*s.tip ? d.withToolTip(s.tip) : d);
    top += 220;
  }

  // MapInfo's hidden style-sample map, and the map area: the view map of a MapX host or the
  // box MapInfo puts the working copy in, one over the other.
  c.push_back(ControlDesign{Kind::PictureBox, "MapInfoframe2", -1, "", 0, 0, 1500, 1500}.hidden());
  c.push_back(ControlDesign{Kind::Frame, "Mapframe", -1, "", 360, 2440, 3230, 2415}.withToolTip(
      "Layer settings view"));
  c.push_back({Kind::MapControl, "MapDisplay", -1, "Mapframe", 40, 120, 3135, 2280});
  c.push_back({Kind::PictureBox, "MapInfoFrame", -1, "Mapframe", 40, 120, 3135, 2280});

  // The buttons: the immediate box, the dock switch and information, refresh, Cancel and OK.
  c.push_back({Kind::Frame, "Buttonframe", -1, "", 7160, 2440, 1200, 2415});
  c.push_back(ControlDesign{Kind::CheckBox, "MapImmediate", -1, "Buttonframe", 60, 180, 1080, 240}
                  .withCaption("Immediate")
                  .withToolTip("Make map changes immediately"));
  c.push_back(ControlDesign{Kind::CheckBox, "Docked", -1, "Buttonframe", 60, 540, 495, 435}
                  .with("Picture", std::string("Docked(0)"))
                  .with("DownPicture", std::string("Docked(1)"))
                  .with("Style", int32_t{1}));
  c.push_back(ControlDesign{Kind::CommandButton, "Info", -1, "Buttonframe", 600, 540, 495, 435}
                  .with("Picture", std::string("Info"))
                  .withToolTip("Tessaly Information"));
  c.push_back(
      ControlDesign{Kind::CommandButton, "RedrawNOW", -1, "Buttonframe", 60, 1080, 495, 435}
          .with("Picture", std::string("RedrawNOW"))
          .withToolTip("Refresh Orvane grid"));
  c.push_back(ControlDesign{Kind::CheckBox, "RedrawMAP", -1, "Buttonframe", 60, 1620, 1080, 240}
                  .withCaption("Redraw")
                  .withToolTip("Turn map drawing on/off")
                  .hidden()
                  .disabled());
  c.push_back(
      ControlDesign{Kind::CommandButton, "Cancel", -1, "Buttonframe", 60, 1920, 495, 435}.with(
          "Picture", std::string("Cancel")));
  c.push_back(ControlDesign{Kind::CommandButton, "OK", -1, "Buttonframe", 600, 1920, 495, 435}
                  .with("Picture", std::string("OK"))
                  .withToolTip("Accept Orvane changes"));
  c.push_back({Kind::Label, "msg", -1, "", 5660, 2440, 1500, 240});

  for (auto& holder : pictureHolderDesigns()) c.push_back(std::move(holder));
  return c;
}

std::vector<MenuDesign> menuDesigns() {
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
                        M("VQ_on_Top", "Keep Orvane on Top"),
                        M("show_MI_statusbar", "Show MapInfo status bar"),
                        M("Save_user_position", "Save user position"),
                        M("Self_test", "Self-Test", false, true, false),
                    }));
  return menus;
}

// The height the last re-layout left the window with; 0 makes the next tick lay it out.
int32_t lastFormHeight = 0;

void resizelayerform() {
  layerForm().call("Resize_LayerForm");
}

std::shared_ptr<platform::mapx::Map> hostMap() {
  auto map = std::dynamic_pointer_cast<platform::mapx::Map>(state.gMapper);
  if (!map) platform::raise(platform::err::kObjectNotSet);
  return map;
}

// Steps 1 to 10 of the load, shared by both builds.
void prepareWindow(Form& form, bool earlier) {
  SharedState& s = state;
  if (!s.gMapInfoMode) {
    s.gImmediate = false;
    auto& immediate = form.control<CheckBox>("MapImmediate");
    immediate.setValue(CheckBox::kUnchecked);
    immediate.setEnabled(false);
    // A MapX host has nothing to dock to.
    form.control<CheckBox>("Docked").setEnabled(false);
  }
  s.gGridReady = false;
  clearViewChanges();
  form.setCaption(earlier ? "Tessaly " + std::string(kEarlierVersion) : "Tessaly 2.33");
  if (auto* item = form.findItem("Self_test")) item->setVisible(false);
  form.zOrder(0);
  s.gFormWidth = form.width();
  s.gFormHeight = form.height();
  platform::os::windowManager().SetForegroundWindow(form.hWnd());
  if (!s.gMapInfoMode) viewMap()->setAutoRedraw(false);
  s.gFSO = platform::createObject(platform::os::kFileSystemObjectProgId);
  if (auto* item = form.findItem("show_tooltips")) item->setChecked(false);
  form.call("show_tooltips_Click");
  s.gColCount = s.gMapInfoMode ? kMapInfoColumns : kMapXColumns;
  form.control<FlexGrid>("LyrGrid").setCols(s.gColCount);
}

// Step 11 beside MapInfo once attached: the edited window at the user's scale, its zoom width
// and scale in the captions, "Scale" chosen, the cursor shown and the tree built.
void showAttachedMap(Form& form) {
  SharedState& s = state;
  const std::string win = platform::mbSigned(int64_t{s.gMapWin});
  mapInfo().Do("Set Map Window " + win + " zoom " + platform::mbSigned(double{s.gOrigScaleZoom}));
  form.control<platform::controls::Label>("ZoomWidth")
      .setCaption(platform::mbSigned(double{s.gOrigScaleZoom}) +
                  mapInfo().Eval("mapperinfo(" + win + "," +
                                 platform::mbSigned(kMapperInfoDistUnits) + ")"));
  form.control<platform::controls::Label>("ZoomScale")
      .setCaption("1: " + mapInfo().Eval("mapperinfo(" + win + "," +
                                         platform::mbSigned(kMapperInfoScale) + ")"));
  form.control<platform::controls::OptionButton>("Map_SameScale").setValue(true);
  ShowMouseCursor(1);
  buildtree();
}

// Step 12 for a MapX host: the host's layers, and the view map in the map area.
void showViewMap(Form& form) {
  SharedState& s = state;
  s.gGridKind = kLayerGrid;
  s.gLayerCount = hostMap()->layers()->count();
  form.control<Control>("MapDisplay").setVisible(true);
  form.control<Control>("MapInfoFrame").setVisible(false);
}

// A MapX host's view as it opened, which Scale and Zoom take the view map back to: its zoom
// serves as both the zoom width and the scale's zoom, as the view shows the host's map at the
// host's own size.
void rememberOpeningView() {
  SharedState& s = state;
  const auto map = viewMap();
  s.gOrigZoomWidth = static_cast<float>(map->zoom());
  s.gOrigScaleZoom = s.gOrigZoomWidth;
  s.gOrigCenterX = static_cast<float>(map->centerX());
  s.gOrigCenterY = static_cast<float>(map->centerY());
}

// Step 13: the set-up of a map grid, with the layers loaded to be written (a MapX host's
// layers are copied into the view map on the way).
void buildMapGrid() {
  updatecontrolsfromprefs();
  lyrGrid().setVisible(false);
  setMapcolatts();
  setgridmenus();
  labelgrid();
  LoadMapGrid(true);
  getmapprefs(trimmapname(getwindowtitle()));
  LoadMapGrid2();
}

// The zoom the map frame's labels show, so that the timer captions each change of the view
// map's zoom once; 0 before the first captions.
double captionedZoom = 0;

// A MapX host's captions: the view map's zoom width and unit from the first draw on, again
// whenever the user's tools changed the zoom.
void captionViewMap() {
  if (state.gMapInfoMode) return;
  const double zoom = viewMap()->zoom();
  if (zoom == captionedZoom) return;
  captionedZoom = zoom;
  setmapcaptions(static_cast<float>(zoom));
}

void formLoad(Form& form) {
  SharedState& s = state;
  prepareWindow(form, false);
  if (s.gMapInfoMode) {
    if (!mapinfo_init()) {
      form.hide();
      platform::os::dialogs().MsgBox("Exit", platform::os::kMbOk);
      return;
    }
    showAttachedMap(form);
    s.gGridKind = kLayerGrid;
  } else {
    // The tree lists MapInfo's windows and tables: a MapX host has none.
    form.control<Control>("TV1").setVisible(false);
    showViewMap(form);
  }
  buildMapGrid();
  if (!s.gMapInfoMode) rememberOpeningView();
  captionedZoom = 0;
  captionViewMap();
  s.gGridReady = true;
  resizelayerform();
  form.control<Timer>("Timer2").setEnabled(true);
  lastFormHeight = 0;
  form.show(true);
}

// The earlier build's load: it attaches to MapInfo itself (InitialiseNewMap binds MapInfo and
// registers the callback), builds the grid, lays itself out, lets the edited map draw again
// and applies the status-bar preference; it has no tree and no timer. A refused attach has
// been told to the user: the window is not shown.
void formLoadEarlier(Form& form) {
  SharedState& s = state;
  prepareWindow(form, true);
  if (s.gMapInfoMode) {
    InitialiseNewMap();
    if (s.gMapWin == 0) {
      form.hide();
      return;
    }
    s.gGridKind = kLayerGrid;
  } else {
    showViewMap(form);
  }
  buildMapGrid();
  if (!s.gMapInfoMode) rememberOpeningView();
  captionedZoom = 0;
  captionViewMap();
  s.gGridReady = true;
  layFloatingWindow(form);
  if (s.gMapInfoMode) {
    mapInfo().Do("Set Map Window " + platform::mbSigned(int64_t{s.gMapWin}) + " redraw on");
    if (auto* item = form.findItem("show_MI_statusbar")) item->setChecked(!s.gShowStatusBar);
    form.call("show_MI_statusbar_click");
  }
  form.show(true);
}

void timerTick(Form& form) {
  if (state.gGridReady) leaveOnError("Error from setmapcaptions ", [] { captionViewMap(); });
  const int32_t height = form.height();
  if (height == lastFormHeight || !state.gGridReady) return;
  form.control<Timer>("Timer2").setInterval(1000);
  state.gRelayout = true;
  resizelayerform();
  lastFormHeight = form.height();
}

// The earlier build's Cancel closes the working copy itself: the copy is the edited window
// when changes wait for OK, the spare window in immediate mode; the user's window is never
// closed.
void cancelEarlier() {
  SharedState& s = state;
  s.gGridReady = false;
  s.gOkResult = false;
  if (s.gMapInfoMode) {
    int32_t& copy = s.gImmediate ? s.gSpareWin : s.gMapWin;
    if (copy != 0 && copy != s.gOrigWin && windowexists(copy))
      mapInfo().Do("Close window " + platform::mbSigned(int64_t{copy}));
    copy = 0;
    mapInfo().Do("Set Application Window 0");
  }
  s.gGridReady = true;
}

// One default instance for each build, as each build has its own design.
Form* floating[2] = {nullptr, nullptr};

}  // namespace

FormDesign floatingWindowDesign() {
  FormDesign d;
  d.name = "ztLayerControl";
  d.border = BorderStyle::FixedDialog;
  d.left = 1200;
  d.top = 1200;
  d.width = 9000;
  d.height = 6000;
  d.controls = controlDesigns(platform::App::isEarlierBuild());
  d.menus = menuDesigns();
  return d;
}

void registerFloatingHandlers(Form& form) {
  registerGridInputHandlers(form);
  registerMenuHandlers(form, LayerWindowKind::Floating);
  registerMapToolHandlers(form, LayerWindowKind::Floating);
  const bool earlier = platform::App::isEarlierBuild();
  if (!earlier) registerFloatingTreeHandlers(form);
  form.on("Form_Load", [&form, earlier] {
    if (state.gClosing) return;
    // A failure ends the load: the window is not shown and RunLayer answers "cancel".
    trapped(
        [&] {
          loadResourcePictures(form);
          if (!earlier) fillTreeIcons(form.control<platform::controls::ImageList>("ImageList1"));
          if (earlier) {
            formLoadEarlier(form);
          } else {
            formLoad(form);
          }
        },
        [](const std::string& error) {
          if (state.gMapInfoMode) goOn([] { ShowMouseCursor(1); });
          writelog("From load ztlayer " + error);
        });
  });
  form.on("Form_Unload", [](EventArgs&) { unloadform(); });
  // The window's AutoRedraw, a Boolean nothing else reads, set by a mouse-up on the window
  // itself and, in TessalyX, by every drawing of it while it is visible.
  form.on("Form_MouseUp", [&form] { form.setAutoRedraw(true); });
  if (earlier) form.on("Form_Paint", [&form] { floatingFormPaint(form); });
  form.on("Resize_LayerForm", [&form] { layFloatingWindow(form); });
  form.on("MapRedraw", [](EventArgs& a) { MapRedraw(a.args.empty() ? "" : a[0].toString()); });
  if (!earlier) {
    form.on("Timer2_Timer", [&form] { timerTick(form); });
  }
  form.on("show_tooltips_Click", [&form] { showTooltipsClick(form); });
  form.on("save_user_position_click", [&form] { saveUserPositionClick(form); });
  form.on("RedrawNOW_Click", [] { leaveOnError("From refresh ztlayer ", [] { RefreshMap(); }); });
  if (earlier) {
    form.on("OK_Click", [&form] {
      leaveOnError("Error from okclick ", [&] {
        saveclosemap();
        // A MapX host's copy that did not go through whole keeps the window open.
        if (!state.gMapInfoMode && !state.gOkResult) return;
        form.hide();
      });
    });
    form.on("Cancel_Click", [&form] {
      leaveOnError("Error from cencelclick ", [&] {
        cancelEarlier();
        form.hide();
      });
    });
  } else {
    form.on("OK_Click", [] { okclick(); });
    form.on("Cancel_Click", [] { cancelclick(); });
  }
}

Form& floatingDefaultInstance() {
  return defaultInstance(floating[platform::App::isEarlierBuild() ? 1 : 0], floatingWindowDesign,
                         registerFloatingHandlers);
}

}  // namespace tessaly
