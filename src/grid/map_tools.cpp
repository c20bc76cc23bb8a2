// Map tools worked from the grid beside MapInfo: the bounds overlay of the working copy
// (mapboundsclick, showbounds), view entire on the selected layers or table rows
// (viewentireclick) and the selected layer's objects made MapInfo's selection (selectlayer).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/checked_index.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/shared_functions.h"
#include "core/state.h"
#include "grid/groups.h"
#include "grid/services.h"
#include "host/services.h"
#include "model/mapper.h"
#include "model/mi_props.h"
#include "model/property_classes.h"
#include "platform/app.h"
#include "platform/automation/variant.h"
#include "platform/controls/check_box.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/mapx.h"
#include "platform/mbtext.h"
#include "platform/os/dialogs.h"
#include "platform/text.h"
#include "windows/services.h"

namespace tessaly {
namespace {

using platform::controls::FlexGrid;

constexpr std::string_view kNotForMapX = "Not available for MapX in this version";
constexpr std::string_view kProbeMessage = "MapInfo currently busy or dialog active. Please wait.";
constexpr int64_t kUnselectAllCommand = 304;
// The extent starts inverted, so that the first object's bounds replace it.
constexpr float kNoExtent = 1e8f;
constexpr double kExtentMargin = 1.5;
constexpr double kLeastZoomKm = 0.5;

// A Single as decimal text, with a Single's digits.
std::string singleText(float x) {
  return platform::Variant(x).toString();
}

// The overlay table as each statement names it; the earlier build's names lack the "~".
std::string boundsTable(bool inInsert) {
  if (!platform::App::isEarlierBuild()) return "~vqbounds";
  return inInsert ? "vqBounds" : "vqbounds";
}

// The table name the layer property object gives for layer i, read with no clicked layer in
// force so that it addresses gCurLayer.
std::string layerTable(int32_t layer) {
  SharedState& s = state;
  const int32_t clicked = s.gClickedLayer;
  s.gClickedLayer = 0;
  s.gCurLayer = layer;
  const std::string name = boundMIProps().Name();
  s.gClickedLayer = clicked;
  return name;
}

float tableBound(const std::string& table, int64_t code) {
  const std::string answer = mapInfo().Eval("TableInfo(" + platform::mbQuote(table) + " ," +
                                            platform::mbSigned(code) + ")");
  return platform::Variant(answer).toSingle();
}

// Puts back the ready flag and the redraws a map tool took, however it ends; the map's redraw
// only once the tool has gone past the idle probe.
class ToolEnd {
 public:
  explicit ToolEnd(std::string_view prefix) : prefix_(prefix) {}
  ToolEnd(const ToolEnd&) = delete;
  ToolEnd& operator=(const ToolEnd&) = delete;
  ~ToolEnd() {
    quietly([] { lyrGrid().setRedraw(true); });
    if (tookMap_) quietly([] { setredraw("on"); });
    state.gGridReady = true;
  }
  void tookMap() { tookMap_ = true; }

 private:
  template <typename Body>
  void quietly(Body body) noexcept {
    try {
      goOn(prefix_, body);
    } catch (...) {
      // A test script that ran out while the tool was ending: the failure already travels.
    }
  }
  std::string prefix_;
  bool tookMap_ = false;
};

// The rows view entire works on: the selected rows, or the current row when none is listed.
std::vector<int32_t> viewRows(const FlexGrid& grid) {
  std::vector<int32_t> rows = selectedRows();
  if (rows.empty() && grid.row() >= 1) rows.push_back(grid.row());
  return rows;
}

struct Extent {
  float minX = kNoExtent;
  float minY = kNoExtent;
  float maxX = -kNoExtent;
  float maxY = -kNoExtent;
  bool found = false;
};

// Widens the extent by the bounds of the current layer's table (layer grid) or of the current
// row's object (table grid), the row fetched once for the reads. A point's extent is its own X
// and Y; a row without an object adds nothing.
void widen(Extent& e, MIProps& props, bool rowObject) {
  SharedState& s = state;
  s.gRowFetched = false;
  bool point = false;
  if (rowObject) {
    const std::string kind = props.ObjectKind();
    s.gRowFetched = true;
    if (kind.empty()) {
      s.gRowFetched = false;
      return;
    }
    point = platform::iequals(kind, "point");
  }
  const float minX = props.MinX();
  s.gRowFetched = true;
  const float minY = props.MinY();
  const float maxX = point ? minX : props.MaxX();
  const float maxY = point ? minY : props.MaxY();
  s.gRowFetched = false;
  e.minX = static_cast<float>(dMin(e.minX, minX));
  e.minY = static_cast<float>(dMin(e.minY, minY));
  e.maxX = static_cast<float>(dMax(e.maxX, maxX));
  e.maxY = static_cast<float>(dMax(e.maxY, maxY));
  e.found = true;
}

// The extent of the rows' layers or objects (the selection's table set beforehand).
Extent gatherExtent(const FlexGrid& grid, MIProps& props) {
  SharedState& s = state;
  Extent e;
  const bool layers = s.gGridKind == kLayerGrid;
  const int32_t clicked = s.gClickedLayer;
  s.gClickedLayer = 0;
  for (const int32_t row : viewRows(grid)) {
    int32_t count = 1;
    if (layers) {
      s.gCurLayer = rowtolayer(row);
      count = props.count();
    } else {
      s.gCurLayer = static_cast<int32_t>(platform::leadingNumber(grid.textMatrix(row, 0)));
      if (s.gCurLayer < 1) count = 0;
    }
    if (count > 0) widen(e, props, !layers);
  }
  s.gClickedLayer = clicked;
  return e;
}

// The map windows that show gSelTable. MapInfo's failures reach the caller.
std::vector<int32_t> mapsShowingTable() {
  const SharedState& s = state;
  const auto number = [](const std::string& expr) {
    return static_cast<int32_t>(platform::leadingNumber(mapInfo().Eval(expr)));
  };
  std::vector<int32_t> maps;
  const int32_t windows = number("Numwindows()");
  for (int32_t w = 1; w <= windows; ++w) {
    const int32_t id = number("WindowInfo(" + platform::mbSigned(int64_t{w}) + "," +
                              platform::mbSigned(kWinInfoId) + ")");
    if (boundMapper().wintype(id) != kWinTypeMap) continue;
    const int32_t layers = number("Mapperinfo(" + platform::mbSigned(int64_t{id}) + "," +
                                  platform::mbSigned(kMapperInfoLayers) + ")");
    for (int32_t l = 0; l <= layers; ++l) {
      const std::string table = mapInfo().Eval("LayerInfo(" + platform::mbSigned(int64_t{id}) +
                                               "," + platform::mbSigned(int64_t{l}) + "," +
                                               platform::mbSigned(kLayerInfoName) + ")");
      if (table != s.gSelTable) continue;
      maps.push_back(id);
      break;
    }
  }
  return maps;
}

// A read view entire computes from that MapInfo (or MapX) did not answer (failed, or answered
// busy): the user is told, and no map moves.
void tellUnanswered(bool objects, const char* host = "MapInfo") {
  platform::os::dialogs().MsgBox(std::string(host) + " did not answer about the extent of the "
                                 "selected " + (objects ? "objects" : "layers") +
                                 "; no map was moved");
}

// For a MapX host: the view map centred on the joint extent of the rows' layers, its width the
// extent's larger side with the same margin (at least the least zoom of the MapInfo form, in
// kilometres, when the map's unit is one), and the captions showing the new zoom. The zoom is
// taken in the map's distance unit from the view's own width in display coordinates.
void viewEntireMapX(ToolEnd& end) {
  SharedState& s = state;
  if (s.gGridKind != kLayerGrid || s.gLayerCount == 0) return;
  end.tookMap();
  const FlexGrid& grid = lyrGrid();
  const std::shared_ptr<platform::mapx::Map> map = viewMap();
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool found = false;
  for (const int32_t row : viewRows(grid)) {
    const int32_t layer = rowtolayer(row);
    if (layer < 1) continue;
    std::shared_ptr<platform::mapx::Rectangle> b;
    // A layer whose bounds MapX does not give would leave the view to the others' extent:
    // no map moves. A layer without objects adds nothing.
    if (!goOn([&] { b = platform::must(map->layers()).item(layer)->bounds(); }))
      return tellUnanswered(false, "MapX");
    if (!b || b->xMin() > b->xMax() || b->yMin() > b->yMax() ||
        (b->width() == 0 && b->height() == 0 && b->xMin() == 0 && b->yMin() == 0))
      continue;
    minX = found ? std::min(minX, b->xMin()) : b->xMin();
    minY = found ? std::min(minY, b->yMin()) : b->yMin();
    maxX = found ? std::max(maxX, b->xMax()) : b->xMax();
    maxY = found ? std::max(maxY, b->yMax()) : b->yMax();
    found = true;
  }
  s.gErrMark = "2";
  if (!found) {
    platform::os::dialogs().MsgBox("No objects in layers");
    return;
  }
  const double extent = std::max(maxX - minX, maxY - minY) * kExtentMargin;
  const std::shared_ptr<platform::mapx::Rectangle> shown = platform::must(map).bounds();
  if (extent > 0 && shown && shown->width() > 0) {
    double zoom = extent * map->zoom() / shown->width();
    if (map->mapUnit() == platform::mapx::kUnitKilometer) zoom = std::max(zoom, kLeastZoomKm);
    map->setZoom(zoom);
  }
  map->setCenterX((maxX + minX) / 2);
  map->setCenterY((maxY + minY) / 2);
  s.gErrMark = "3";
  setmapcaptions(static_cast<float>(map->zoom()));
}

void viewEntire(ToolEnd& end) {
  SharedState& s = state;
  if (!s.gMapInfoMode) return viewEntireMapX(end);
  if (!MIactive(kProbeMessage) || s.gLayerCount == 0) return;
  const bool tableGrid = s.gGridKind == kTableGrid && s.gBrowseMappable;
  if (s.gGridKind != kLayerGrid && !tableGrid) return;
  // The picked rows of a table grid still stand for their records, or nothing is zoomed to.
  if (tableGrid && !tableRowsStillHold(selectedRows())) return;
  if (s.gGridKind == kLayerGrid && !rowsStillHold()) return;
  end.tookMap();
  FlexGrid& grid = lyrGrid();
  MIProps& props = boundMIProps();
  // The members answer 0 for a read MapInfo did not answer: the view is computed only from
  // reads that were all answered.
  const FailuresSince selectionReads;
  s.gSelTable = s.gFrameTable;
  if (props.QueryTab()) props.SelectionRows();
  // The selection's table counts on a table grid only, where it names the maps to move.
  const FailuresSince extentReads;
  const auto unanswered = [&] { return extentReads.any() || (tableGrid && selectionReads.any()); };
  const Extent e = gatherExtent(grid, props);
  s.gErrMark = "2";
  if (unanswered()) return tellUnanswered(tableGrid);
  if (!e.found) {
    platform::os::dialogs().MsgBox("No objects in layers");
    return;
  }
  const float cx = (e.maxX + e.minX) / 2;
  const float cy = (e.maxY + e.minY) / 2;
  const double extent = std::max((static_cast<double>(e.maxX) - e.minX) * kExtentMargin,
                                 (static_cast<double>(e.maxY) - e.minY) * kExtentMargin);
  // A single point has no size to zoom to: it is centred at the least zoom.
  const double zoom = std::max(extent * props.Degtokm(), kLeastZoomKm);
  std::vector<int32_t> maps{s.gMapWin};
  if (tableGrid) goOn("Error from viewentireclick ", [&] { maps = mapsShowingTable(); });
  if (unanswered()) return tellUnanswered(tableGrid);
  const std::string tail = " center (" + singleText(cx) + "," + singleText(cy) + ")" +
                           " zoom " + platform::mbFloat(zoom) + " units " +
                           platform::mbQuote("km");
  for (const int32_t map : maps)
    mapInfo().Do("Set map window " + platform::mbSigned(int64_t{map}) + tail);
  if (maps.empty())
    platform::os::dialogs().MsgBox("No maps containing this table - map the table first.");
  s.gErrMark = "3";
  s.gErrMark = "4";
  s.gErrMark = "5";
  // The reads fetched rows; the grid's picked rows become MapInfo's selection again.
  if (tableGrid && s.gSelCount > 0) props.letSelectFrame(s.gCurLayer);
}

// The earlier build: the grid's range Row to RowSel of the layer grid; one layer is zoomed
// whole, several are centred on their extent with the zoom taken from its width.
void viewEntireEarlier(ToolEnd& end) {
  SharedState& s = state;
  if (!s.gMapInfoMode) return viewEntireMapX(end);
  if (s.gGridKind != kLayerGrid || s.gLayerCount == 0) return;
  if (!MIactive(kProbeMessage) || !rowsStillHold()) return;
  end.tookMap();
  FlexGrid& grid = lyrGrid();
  const int32_t first = std::min(grid.row(), grid.rowSel());
  const int32_t last = std::max(grid.row(), grid.rowSel());
  const std::string window = platform::mbSigned(int64_t{s.gMapWin});
  if (first == last) {
    const int32_t layer = rowtolayer(first);
    if (layer < 1) return;
    mapInfo().Do("Set map window " + window + " zoom entire layer " +
                 platform::mbSigned(int64_t{layer}));
    return;
  }
  MIProps& props = boundMIProps();
  const FailuresSince failures;
  Extent e;
  const int32_t clicked = s.gClickedLayer;
  s.gClickedLayer = 0;
  for (int32_t row = first; row <= last; ++row) {
    s.gCurLayer = rowtolayer(row);
    if (s.gCurLayer >= 1 && props.count() > 0) widen(e, props, false);
  }
  s.gClickedLayer = clicked;
  if (failures.any()) return tellUnanswered(false);
  if (!e.found) {
    platform::os::dialogs().MsgBox("No objects in layers");
    return;
  }
  const float cx = (e.maxX + e.minX) / 2;
  const float cy = (e.maxY + e.minY) / 2;
  const double zoom = std::max((static_cast<double>(e.maxX) - e.minX) * kExtentMargin *
                                   props.Degtokm(),
                               kLeastZoomKm);
  if (failures.any()) return tellUnanswered(false);
  mapInfo().Do("Set map window " + window + " center (" + singleText(cx) + "," + singleText(cy) +
               ")" + " zoom " + platform::mbFloat(zoom) + " units " + platform::mbQuote("km"));
}

}  // namespace

bool showbounds() {
  SharedState& s = state;
  if (!s.gMapInfoMode) {
    platform::os::dialogs().MsgBox(kNotForMapX);
    return false;
  }
  bool shown = false;
  leaveOnError("Error from showbounds ", [&] {
    // Each showing outlines the layers as they are now: earlier outlines go first.
    mapInfo().Do("Delete from " + boundsTable(false));
    const std::string window = platform::mbSigned(int64_t{s.gMapWin});
    for (int32_t i = 1; i <= s.gLayerCount; ++i) {
      const std::string table = layerTable(i);
      const std::string minX = singleText(tableBound(table, kTableInfoMinX));
      const std::string minY = singleText(tableBound(table, kTableInfoMinY));
      const std::string maxX = singleText(tableBound(table, kTableInfoMaxX));
      const std::string maxY = singleText(tableBound(table, kTableInfoMaxY));
      mapInfo().Do("Create Region into variable tobj 1 4 (" + minX + "," + minY + ") (" + maxX +
                   "," + minY + ") (" + maxX + "," + maxY + ") (" + minX + "," + maxY + ") " +
                   " pen (1, 2, " + platform::mbPlain(int64_t{255}) + " )   brush (01, 0, 0) ");
      mapInfo().Do("insert into " + boundsTable(true) + " (obj,name) Values (tobj," +
                   platform::mbQuote(table) + ")");
    }
    mapInfo().Do("add Map Window " + window + " layer " + platform::mbQuote(boundsTable(false)));
    ++s.gLayerCount;
    shown = true;
    shiftgroupnames("Add");
    mapInfo().Do("Set Map Window " + window + " Zoom Entire");
  });
  return shown;
}

void mapboundsclick() {
  SharedState& s = state;
  // The box set back to the map's state raises its Click again: that one changes nothing.
  static bool settingBox = false;
  if (settingBox || s.gImmediate) return;
  if (!s.gMapInfoMode) {
    platform::os::dialogs().MsgBox(kNotForMapX);
    return;
  }
  s.gErrMark = "1";
  ToolEnd end("Error from mapboundsclick ");
  end.tookMap();
  auto& box = layerForm().control<platform::controls::CheckBox>("map_bounds");
  const bool wanted = box.value() == 1;
  bool shown = !wanted;
  trapped(
      [&] {
        // The overlay comes and goes on top: each layer's values go with it to its new row.
        LayerValues values;
        setredraw("off");
        FlexGrid& grid = lyrGrid();
        grid.setRedraw(false);
        if (wanted) {
          shown = showbounds();
          if (shown) values.inserted(1);
        } else {
          s.gErrMark = "2";
          mapInfo().Do("remove map window " + platform::mbSigned(int64_t{s.gMapWin}) + " layer " +
                       boundsTable(false));
          shown = false;
          --s.gLayerCount;
          shiftgroupnames("Sub");
          values.removed({1});
        }
        s.gErrMark = "3";
        LoadMapGrid(false);
        showlayergroups();
        values.placeCells();
      },
      [&](const std::string& error) {
        writelog("Error from mapboundsclick " + s.gErrMark + " " + error);
      });
  if (shown != wanted) {
    settingBox = true;
    goOn("Error from mapboundsclick ", [&] { box.setValue(shown ? 1 : 0); });
    settingBox = false;
  }
}

void viewentireclick() {
  SharedState& s = state;
  s.gErrMark = "1";
  s.gGridReady = false;
  ToolEnd end("Error from viewentireclick ");
  trapped([&] { platform::App::isEarlierBuild() ? viewEntireEarlier(end) : viewEntire(end); },
          [&](const std::string& error) {
            writelog("Error from viewentireclick " + s.gErrMark + " " + error);
          });
}

void selectlayer(bool select) {
  SharedState& s = state;
  if (!s.gMapInfoMode) return;
  if (s.gGridKind != kLayerGrid && s.gGridKind != kWorkspaceGrid) return;
  if (!select) {
    mapInfo().Do("Run Menu Command " + platform::mbSigned(kUnselectAllCommand));
    return;
  }
  if (s.gSelCount != 1) return;
  if (s.gGridKind == kLayerGrid && !rowsStillHold()) return;
  const std::string table = layerTable(rowtolayer(checkedAt(s.gSelRows, 1)));
  if (table.empty()) return;
  mapInfo().Do("Select * from " + table);
}

}  // namespace tessaly
