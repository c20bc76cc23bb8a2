// The map frames of the layer windows: the four tool buttons, the zoom options Custom, Scale
// and Zoom, the redraw switch, the scale captions (setmapcaptions) and the layout and paper
// units of the docked grid menu (Unitclick). Beside MapInfo they act on MapInfo's map window
// gMapWin; for a MapX host the floating window's handlers act on its view map.
#include <charconv>
#include <string>
#include <string_view>

#include "core/codes.h"
#include "core/failure.h"
#include "core/shared_functions.h"
#include "core/query_functions.h"
#include "core/state.h"
#include "grid/services.h"
#include "platform/automation/error.h"
#include "platform/controls/check_box.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/label.h"
#include "platform/controls/menu.h"
#include "platform/controls/option_button.h"
#include "platform/mbtext.h"
#include "windows/layer_handlers.h"
#include "windows/services.h"

namespace tessaly {
namespace {

using platform::mbSigned;
using platform::controls::CheckBox;
using platform::controls::Control;
using platform::controls::Form;
using platform::controls::Label;
using platform::controls::OptionButton;

// MapInfo's menu commands of its map tools, and the view map's tools.
struct MapTool {
  const char* button;
  int32_t menuCommand;
  int32_t mapxTool;
  const char* logPrefix;
};
constexpr MapTool kTools[] = {
    {"SelectTool", 1701, platform::mapx::kToolSelect, "Error from selecttool_click "},
    {"Pan", 1702, platform::mapx::kToolPan, "Error from pan_click "},
    {"ZoomIn", 1705, platform::mapx::kToolZoomIn, "Error from zoomin_click "},
    {"ZoomOut", 1706, platform::mapx::kToolZoomOut, "Error from zoomout_click "},
};
// The order in which Custom shows the tools and Scale and Zoom hide them.
constexpr const char* kToolOrder[] = {"ZoomIn", "ZoomOut", "Pan", "SelectTool"};

constexpr std::string_view kScaleTip = "Scale is shown in form paperunits:mapunits";

struct PaperUnit {
  const char* unit;
  const char* item;
};
// In the order Unitclick clears the items.
constexpr PaperUnit kPaperUnits[] = {
    {"in", "Unit_in"}, {"mm", "Unit_mm"}, {"cm", "Unit_cm"}, {"pt", "Unit_pt"}, {"pica", "Unit_pica"}};
constexpr PaperUnit kDefaultUnit = {"cm", "Unit_cm"};

// A Single in the signed number form with a Single's own digits: the zoom 463.948 reads so,
// not as the double it widens to.
std::string signedSingle(float x) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed).ptr;
  std::string digits(text, end);
  if (digits == "-0") digits = "0";
  return digits.starts_with('-') ? digits : " " + digits;
}

// Sends the tool to MapInfo, or for a MapX host in the floating window to the view map. A tool
// MapInfo refuses is logged; the window stays as it was.
void toolClick(const MapTool& tool, LayerWindowKind kind) {
  leaveOnError(tool.logPrefix, [&] {
    if (kind == LayerWindowKind::Floating && !state.gMapInfoMode)
      viewMap()->setCurrentTool(tool.mapxTool);
    else
      mapInfo().RunMenuCommand(tool.menuCommand);
  });
}

void showTools(Form& form, bool shown) {
  for (const char* name : kToolOrder) form.control<Control>(name).setVisible(shown);
}

void customClick(Form& form) {
  form.control<Control>("MapButtonFrame").setVisible(true);
  showTools(form, true);
}

// Scale and Zoom: the user's map as it was attached, at its scale or at its zoom width. The
// tools go; their frame keeps its visibility.
void sameViewClick(Form& form, bool scale, LayerWindowKind kind) {
  const bool floating = kind == LayerWindowKind::Floating;
  const char* prefix = floating ? (scale ? "From map_samescale " : "From map_samezoom ")
                                : (scale ? "Error from Map_samescale_click "
                                         : "Error from Map_samezoom_click ");
  leaveOnError(prefix, [&] {
    SharedState& s = state;
    const float zoom = scale ? s.gOrigScaleZoom : s.gOrigZoomWidth;
    if (form.control<OptionButton>(scale ? "Map_SameScale" : "map_samezoom").value()) {
      if (!floating || s.gMapInfoMode) {
        mapInfo().Do("Set Map Window " + mbSigned(int64_t{s.gMapWin}) + " center (" +
                     mbSigned(double{s.gOrigCenterX}) + "," + mbSigned(double{s.gOrigCenterY}) +
                     ")" + " zoom " + mbSigned(double{zoom}));
      } else if (zoom != 0) {
        auto map = viewMap();
        map->setZoom(zoom);
        map->setCenterX(s.gOrigCenterX);
        map->setCenterY(s.gOrigCenterY);
      }
    }
    setmapcaptions(zoom);
    showTools(form, false);
  });
}

void redrawClick(Form& form, LayerWindowKind kind) {
  const bool on = form.control<CheckBox>("RedrawMAP").value() != CheckBox::kUnchecked;
  if (kind == LayerWindowKind::Floating && !state.gMapInfoMode) {
    viewMap()->setAutoRedraw(on);
    return;
  }
  mapInfo().Do("Set Map Window " + mbSigned(int64_t{state.gMapWin}) +
               (on ? " redraw on" : " redraw off"));
}

// A click on the map picture or its frame shows the captions of the map's present zoom.
void mapPictureClick() {
  leaveOnError("Error from setmapcaptions ", [] {
    if (!state.gMapper) platform::raise(platform::err::kObjectNotSet);
    // For a MapX host the frame shows the view map, whose zoom the user's tools change.
    setmapcaptions(static_cast<float>(state.gMapInfoMode ? state.gMapper->zoom()
                                                         : viewMap()->zoom()));
  });
}

}  // namespace

void setmapcaptions(float zoom) {
  leaveOnError("Error from setmapcaptions ", [&] {
    SharedState& s = state;
    Form& form = layerForm();
    if (!s.gMapper) platform::raise(platform::err::kObjectNotSet);
    // Beside MapInfo the Mapper answers MapInfo's own unit name; a MapX map its unit code.
    const platform::Variant unit = s.gMapInfoMode ? s.gMapper->get("mapunit")
                                                  : platform::Variant(s.gMapper->mapUnit());
    const std::string unitName = unitname(unit);
    auto& scaleUnits = form.control<Label>("ScaleUnits");
    scaleUnits.setCaption("paperunit:" + unitName);
    scaleUnits.setToolTipText(std::string(kScaleTip));
    form.control<Label>("ZoomWidth").setCaption(signedSingle(zoom) + " " + unitName);
    auto& zoomScale = form.control<Label>("ZoomScale");
    if (s.gMapInfoMode)
      zoomScale.setCaption("1: " + mapInfo().Eval("mapperinfo(" + mbSigned(int64_t{s.gMapWin}) +
                                                   "," + mbSigned(kMapperInfoScale) + ")"));
    else
      zoomScale.setCaption("");
    zoomScale.setToolTipText(std::string(kScaleTip));
  });
}

void Unitclick(const std::string& unit) {
  leaveOnError("Error from Unitclick ", [&] {
    SharedState& s = state;
    const Form& form = layerForm();
    // A window without the unit items (the floating window) passes over them.
    auto check = [&form](const char* name, bool checked) {
      if (auto* item = form.findItem(name)) item->setChecked(checked);
    };
    for (const PaperUnit& u : kPaperUnits) check(u.item, false);
    s.gPaperUnits = unit;
    const PaperUnit* chosen = &kDefaultUnit;
    for (const PaperUnit& u : kPaperUnits)
      if (unit == u.unit) chosen = &u;
    s.gPaperUnits = chosen->unit;
    check(chosen->item, true);
    // A MapX host has no MapInfo to take the units: the item and the preference are all.
    if (!s.gMapInfoMode) return;
    mapInfo().Do("Set coordsys layout units " + platform::mbQuote(s.gPaperUnits));
    mapInfo().Do("set paper units " + platform::mbQuote(s.gPaperUnits));
    // A layout grid on show presents its frames in the units it now takes; the loader turns
    // the redraw on again. A start sets the units before its window shows: the grid kind then
    // is the one the last start left, and its layout is not the window just attached.
    if (s.gGridKind == kLayoutGrid && form.visible() && windowexists(s.gMapWin)) {
      lyrGrid().setRedraw(false);
      LoadLayoutGrid(false);
    }
  });
}

void registerMapToolHandlers(Form& form, LayerWindowKind kind) {
  for (const MapTool& tool : kTools)
    form.on(std::string(tool.button) + "_Click", [&tool, kind] { toolClick(tool, kind); });
  form.on("Map_custom_Click", [&form] { customClick(form); });
  form.on("Map_SameScale_Click", [&form, kind] { sameViewClick(form, true, kind); });
  form.on("map_samezoom_Click", [&form, kind] { sameViewClick(form, false, kind); });
  form.on("RedrawMAP_Click", [&form, kind] { redrawClick(form, kind); });
  form.on("MapInfoFrame_Click", [] { mapPictureClick(); });
  form.on("Mapframe_Click", [] { mapPictureClick(); });
  for (const PaperUnit& u : kPaperUnits)
    form.on(std::string(u.item) + "_Click", [&u] { Unitclick(u.unit); });
}

}  // namespace tessaly
