// LoadMapGrid: fills the layer grid of the edited map, one row a layer, with every property in
// its column and the cells that do not apply greyed and locked. gErrMark follows the load so
// that a failure's log line tells how far it got. TessalyX leaves MapInfo's Info window and
// coordinate system alone and logs under its own procedure name.
#include <memory>
#include <string>
#include <vector>

#include "core/checked_index.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/shared_functions.h"
#include "core/state.h"
#include "grid/cells.h"
#include "grid/column_tables.h"
#include "grid/services.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/map_control.h"
#include "platform/controls/menu.h"
#include "platform/mapx.h"
#include "platform/mbtext.h"
#include "platform/os/files.h"

namespace tessaly {
namespace {

using platform::Variant;
using platform::controls::FlexGrid;
using platform::controls::Form;

using platform::controls::kPointerDefault;
using platform::controls::kPointerHourglass;
constexpr int32_t kGridForeColour = 0xFF0000;
constexpr int16_t kPictureCenterTop = 3;
constexpr int32_t kMinGroupWidth = 595;

std::shared_ptr<platform::mapx::Map> mapOf(const std::shared_ptr<platform::Object>& object) {
  auto map = std::dynamic_pointer_cast<platform::mapx::Map>(object);
  if (!map) platform::raise(platform::err::kObjectNotSet);
  return map;
}

void greyCell(FlexGrid& grid, int32_t row, int32_t col) {
  grid.setCol(col);
  grid.setCellBackColor(kCellGrey);
  setCellEnabled(row, col, false);
}

}  // namespace

void clearGridRows(FlexGrid& grid) {
  const auto rows = static_cast<size_t>(grid.rows());
  const auto cols = static_cast<size_t>(grid.cols());
  state.gCellEnabled.assign(rows, std::vector<bool>(cols, true));
  for (int32_t r = 1; r < grid.rows(); ++r) {
    grid.setRow(r);
    for (int32_t c = 0; c < grid.cols(); ++c) {
      grid.setTextMatrix(r, c, "");
      if (c >= 1) {
        grid.setCol(c);
        grid.setCellBackColor(kCellWhite);
      }
    }
  }
}

namespace {

void loadSettings(FlexGrid& grid, int32_t i, const std::string& name);

// One layer's row; `longest` keeps the longest name so far.
void loadLayer(FlexGrid& grid, int32_t i, bool apply, int32_t& longest) {
  SharedState& s = state;
  s.gErrMark = ".005 ";
  getlayerobjects(i, apply);
  const int32_t row = layertorow(i);
  grid.setRow(row);
  grid.setCol(0);
  const std::string name = s.gProps->name();
  grid.setText(name);
  setEditedcell();
  s.gErrMark = ".0057 ";
  grid.setDragMode(0);
  longest = Max(longest, captionLength(grid.textMatrix(row, 0)));
  grid.setTextMatrix(row, 1, platform::mbSigned(int64_t{i}));
  s.gErrMark = ".006 ";
  if (i == 0) greyCell(grid, row, getcolnum("group"));
  loadSettings(grid, i, name);
}

// The setting cells of layer i's row, its objects fetched; `name` the layer's name, recorded
// with its file when given.
void loadSettings(FlexGrid& grid, int32_t i, const std::string& name) {
  SharedState& s = state;
  const int32_t row = layertorow(i);
  grid.setRow(row);
  setdisplaycells();
  seteditcells();
  const bool mapxRaster = !s.gMapInfoMode && s.gLayerKind == kLayerKindRaster;
  if (!mapxRaster) setpropandcell("Autolabel", Variant(currentLayerObject().autoLabel()), true);
  setpropandcell("Zoom layer", Variant(currentLayerObject().zoomLayer()), true);
  setpropandcell("Zoom min", Variant(currentLayerObject().zoomMin()), true);
  setpropandcell("Zoom max", Variant(currentLayerObject().zoomMax()), true);
  s.gErrMark = "3";
  setpropandcell("Info", Variant(""), true);
  const std::string file = currentLayerObject().fileSpec();
  setpropandcell("Table Path", Variant(file), true);
  if (s.gMapInfoMode && !name.empty()) recordLayerRow(i, name, file);
  if (s.gMapInfoMode) {
    const Variant kind(s.gLayerKind);
    setpropandcell("Coordsys",
                   currentLayerObject().get("coordsys", std::span<const Variant>(&kind, 1)), true);
  } else {
    auto mapxLayer = std::dynamic_pointer_cast<platform::mapx::Layer>(s.gLayer);
    if (!mapxLayer) platform::raise(platform::err::kMemberNotSupported);
    const auto coordSys = mapxLayer->coordSys();
    setpropandcell("Coordsys",
                   Variant("Type: " + platform::mbSigned(int64_t{coordSys->type()}) +
                           ", Units: " + unitname(Variant(coordSys->units()))),
                   true);
  }
  s.gErrMark = "4";
  setstylecells();
  if (s.gMapInfoMode || s.gLayerKind < kLayerKindRaster)
    copylabelprops(s.gLayer, s.gLabelObj, s.gProps, s.gLabelProps, i, true);
  s.gErrMark = "6.01";
  if (s.gLayerKind == kLayerKindThematic || s.gLayerKind == kLayerKindGrid) {
    grid.setRow(row);
    for (int32_t c = getcolnum("Info"); c > 0 && c < grid.cols(); ++c) greyCell(grid, row, c);
  }
}

// The LayerInfo codes of the settings a layer row shows, every layer type answering them: the
// label expression (15), which only a layer of a table has, is left out.
constexpr int64_t kShownLayerInfo[] = {2,  3,  4,  5,  6,  9,  10, 11, 12, 13, 14, 16, 17, 18,
                                       19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33};
// Layers asked about in one expression, so that a long map never makes one too long.
constexpr int32_t kLayersPerSettingsLook = 8;

// MapInfo's answers for the settings of the layers 0 to `count` of map window `win`, one text
// for each few layers (kLayersPerSettingsLook). MapInfo's failures reach the caller.
std::vector<std::string> settingsLooks(int32_t win, int32_t count) {
  std::vector<std::string> looks;
  for (int32_t first = 0; first <= count; first += kLayersPerSettingsLook) {
    std::string expression;
    for (int32_t layer = first; layer <= count && layer < first + kLayersPerSettingsLook; ++layer)
      for (const int64_t code : kShownLayerInfo)
        expression += (expression.empty() ? "" : " + Chr$(9) + ") + std::string("Str$(LayerInfo(") +
                      sig(win) + "," + sig(layer) + "," + sig(code) + "))";
    looks.push_back(mapInfo().Eval(expression));
  }
  return looks;
}

// The columns a layer row's settings fill: every column but the name, the order, the group and
// the user's own columns.
bool settingColumn(int32_t col) {
  return col > 1 && col != getcolnum("group") && col != findcolumn("user info") &&
         col != findcolumn("user eval");
}

// Layer `layer`'s setting cells read again from MapInfo in place: enabled and white first, as a
// load leaves them, then filled and greyed as the layer's settings say.
void rereadSettings(FlexGrid& grid, int32_t layer) {
  const int32_t row = layertorow(layer);
  if (row < 1 || row >= grid.rows()) return;
  getlayerobjects(layer, false);
  grid.setRow(row);
  for (int32_t c = 0; c < grid.cols(); ++c) {
    if (!settingColumn(c)) continue;
    setCellEnabled(row, c, true);
    grid.setCol(c);
    grid.setCellBackColor(kCellWhite);
  }
  // A hidden layer keeps its override with the program, which shows it again with the layer.
  const bool override = layer >= 1 && static_cast<size_t>(layer) < state.gOverrideFlags.size() &&
                        state.gOverrideFlags[static_cast<size_t>(layer)];
  loadSettings(grid, layer, std::string());
  if (override && !currentProps().visible()) checkedAt(state.gOverrideFlags, layer) = true;
}

void setColumnWidths(FlexGrid& grid, int32_t longest) {
  SharedState& s = state;
  grid.setColWidth(0, (longest + 2) * kTwipsPerCaptionChar);
  // The order column holds the layer numbers whole, 100 and over included.
  constexpr int32_t kTwipsPerOrderDigit = 100;
  const int16_t order = getcolnum("Order");
  const auto digits = static_cast<int32_t>(std::to_string(Max(s.gLayerCount, 1)).size());
  if (order > 0)
    grid.setColWidth(order, Max(grid.colWidth(order), (digits + 1) * kTwipsPerOrderDigit));
  const int16_t group = getcolnum("Group");
  grid.setColWidth(group, Max(kMinGroupWidth, checkedAt(s.gColWidths, group)));
  const int16_t field = findcolumn("Label field");
  if (field <= 0) return;
  const int16_t head = checkedAt(s.gColGroup, field);
  const int16_t groupNo = head > 0 ? checkedAt(s.gColGroupNo, head) : 0;
  if (groupNo > 2 && layerControl("CollapseColsPic", groupNo - 1).visible())
    grid.setColWidth(field, Max(kMinGroupWidth, checkedAt(s.gColWidths, field)));
}

}  // namespace

void LoadMapGrid(bool apply) {
  SharedState& s = state;
  bool infoHidden = false;
  bool cursorHidden = false;
  const bool earlier = platform::App::isEarlierBuild();
  const std::string from = earlier ? "From load_grid " : "From LoadMapGrid ";
  s.gGridReady = false;
  s.gSorted = false;
  // Until a row is read, it stands for nothing MapInfo could still hold.
  forgetLayerRows(s.gLayerCount);
  s.gRowSettings.clear();
  s.gRowSettingsOwnChange = false;
  // Rows still painted as selected would keep their colours over the new rows.
  if (s.gSelCount > 0) UpdateGridSelection(-1);
  // Several cells of a row ask whether the layer's table file is read-only.
  const platform::os::ReadOnlyLooksHeld readOnlyLooks;
  const auto load = [&] {
    if (s.gMapInfoMode) {
      ShowMouseCursor(0);
      cursorHidden = true;
    }
    if (s.gMapInfoMode && !earlier) {
      const std::string open = mapInfo().Eval("WindowInfo(" + platform::mbSigned(int64_t{1008}) +
                                              "," + platform::mbSigned(int64_t{11}) + ")");
      if (open == "T") {
        mapInfo().Do("set window Info hide");
        infoHidden = true;
      }
      mapInfo().Do("Set coordsys earth");
    }
    int32_t longest = 0;
    s.gInGridClick = false;
    s.gErrMark = ".001";
    FlexGrid& grid = lyrGrid();
    grid.setRedraw(false);
    disableLayerMenuItems();

    s.gErrMark = platform::mbSigned(int64_t{s.gLayerCount}) + ".002 ";
    grid.setRows(s.gMapInfoMode ? s.gLayerCount + 2 : s.gLayerCount + 1);
    s.gErrMark = ".003 ";
    platform::controls::Forms::setScreenMousePointer(kPointerHourglass);
    s.gOverrideFlags.assign(static_cast<size_t>(Max(s.gLayerCount, 0)) + 1, false);
    s.gErrMark = ".004 ";
    clearGridRows(grid);
    s.gCurLayer = 1;
    s.gErrMark = ".0045 ";

    if (s.gMapInfoMode) {
      mapInfo().Do("set event processing off");
      mapInfo().Do("set progressbars off");
    } else if (apply) {
      auto view = viewMap();
      view->setGeoset(mapOf(s.gMapper)->geoset());
      view->layers()->removeAll();
    }
    s.gApplyEdits = apply && !s.gMapInfoMode;
    s.gClickedLayer = 0;
    s.gFirstLayer = s.gMapInfoMode ? 0 : 1;

    const int32_t count = s.gLayerCount;
    for (int32_t i = s.gFirstLayer; i <= count; ++i) {
      s.gCurLayer = i;
      loadLayer(grid, i, apply, longest);
    }
    // What the rows were read from, for MapInfo's later changes of a layer to be seen.
    if (s.gMapInfoMode) goOn([&] { s.gRowSettings = settingsLooks(s.gMapWin, count); });

    setColumnWidths(grid, longest);
    grid.setRow(0);
    grid.setCol(0);
    grid.setForeColor(kGridForeColour);
    grid.setCellFontBold(true);
    grid.setEnabled(true);
    grid.setCellPictureAlignment(kPictureCenterTop);
    grid.setRedraw(true);
    grid.refresh();

    if (s.gMapInfoMode) {
      mapInfo().Do("set event processing on");
      mapInfo().Do("set progressbars on");
    } else {
      auto view = viewMap();
      view->setAutoRedraw(true);
      view->refresh();
    }
    platform::controls::Forms::setScreenMousePointer(kPointerDefault);
    closestylewindow();
    s.gGridReady = true;
    if (cursorHidden) ShowMouseCursor(1);
    if (infoHidden) mapInfo().Do("set window Info show");
  };
  // A failure is logged with the mark of the step it stopped at.
  if (trapped(load, [&](const std::string& error) { writelog(from + s.gErrMark + error); })) return;
  // The grid is left usable: the rows loaded so far stay, the rest is put back on.
  leaveOnError(from, [&] {
    platform::controls::Forms::setScreenMousePointer(kPointerDefault);
    if (s.gMapInfoMode) {
      mapInfo().Do("set event processing on");
      mapInfo().Do("set progressbars on");
    }
    if (cursorHidden) ShowMouseCursor(1);
    lyrGrid().setRedraw(true);
    if (infoHidden) mapInfo().Do("set window Info show");
  });
  s.gGridReady = true;
}

void followLayerSettings() {
  SharedState& s = state;
  if (!s.gMapInfoMode || s.gGridKind != kLayerGrid || s.gSorted || s.gRowSettings.empty()) return;
  const std::vector<std::string> now = settingsLooks(s.gMapWin, s.gLayerCount);
  if (now.size() != s.gRowSettings.size()) return;
  // What the program set itself is what its cells show: no row is read again for it (a read
  // draws the style samples, and on a display the sample window would take the press that
  // activated the window). A change MapInfo made in between shows at the next reload.
  if (s.gRowSettingsOwnChange) {
    s.gRowSettingsOwnChange = false;
    s.gRowSettings = now;
    return;
  }
  std::vector<int32_t> layers;
  for (size_t k = 0; k < now.size(); ++k) {
    if (now[k] == s.gRowSettings[k]) continue;
    const auto first = static_cast<int32_t>(k) * kLayersPerSettingsLook;
    for (int32_t layer = first; layer <= s.gLayerCount && layer < first + kLayersPerSettingsLook;
         ++layer)
      layers.push_back(layer);
  }
  if (layers.empty()) return;
  FlexGrid& grid = lyrGrid();
  // The listed rows stay listed, with their place in a toggle cycle: the reads borrow the list.
  const std::vector<int32_t> listed = s.gSelRows;
  const int32_t count = s.gSelCount;
  const int32_t row = grid.row(), col = grid.col(), top = grid.topRow();
  const int32_t clicked = s.gClickedLayer, current = s.gCurLayer, edited = s.gEditLayer;
  const bool apply = s.gApplyEdits;
  grid.setRedraw(false);
  s.gApplyEdits = false;
  s.gClickedLayer = 0;
  const bool read = goOn("Error from followLayerSettings ", [&] {
    for (const int32_t layer : layers) {
      s.gCurLayer = layer;
      rereadSettings(grid, layer);
    }
  });
  // The style cells drew their samples in the sample window, which goes as after a load.
  closestylewindow();
  s.gApplyEdits = apply;
  s.gClickedLayer = clicked;
  s.gCurLayer = current;
  s.gEditLayer = edited;
  // Rows read in part are read again at the next look.
  s.gRowSettings = read ? now : std::vector<std::string>{};
  s.gSelRows = listed;
  s.gSelCount = count;
  repaintListedRows();
  grid.setRow(row);
  grid.setCol(col);
  if (top >= 1 && top < grid.rows()) grid.setTopRow(top);
  grid.setRedraw(true);
}

namespace {

void setLayerMenuItems(bool enabled) {
  static constexpr std::string_view kItems[] = {"Group_selected", "Ungroup_layers", "View_Entire",
                                                "Remove_layer", "Add_Layer"};
  Form& form = layerForm();
  for (std::string_view name : kItems)
    if (auto* item = form.findItem(name)) item->setEnabled(enabled);
}

}  // namespace

void disableLayerMenuItems() {
  setLayerMenuItems(false);
}

void enableLayerMenuItems() {
  setLayerMenuItems(true);
}

}  // namespace tessaly
