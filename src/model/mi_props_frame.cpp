// MIProps' frame, object and selection members. A layout frame or a table row is one row of
// gFrameTable: each member first brings it into the one-row query ~vqtemp (unless the caller
// fetched it already, gRowFetched), reads its object there, or changes the object through the
// MapBasic variables tobj and tsym and writes it back with an Update of ~vqTemp.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/checked_index.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/state.h"
#include "model/mb_syntax.h"
#include "model/mi_props.h"
#include "platform/automation/error.h"
#include "platform/controls/colors.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/text.h"

namespace tessaly {
namespace {

using namespace props;

// Into-clauses of the row fetch. "noselect" keeps the query from becoming the selection.
constexpr std::string_view kIntoNoSelect = "  into ~vqtemp noselect";
constexpr std::string_view kIntoSelect = "  into ~vqtemp";

// Brings row gCurLayer of gFrameTable into ~vqtemp, unless it is there already.
void fetchRow(std::string_view into) {
  if (state.gRowFetched) return;
  send("Select * from " + state.gFrameTable + " where rowid = " + S(int64_t{state.gCurLayer}) +
       std::string(into));
  send("Fetch first from ~vqTemp");
}

// Changes the fetched row's object by one statement on tobj and writes it back.
void changeObject(std::string_view into, const std::string& change) {
  fetchRow(into);
  send("tobj = ~vqtemp.obj");
  send(change);
  send("Update ~vqTemp set obj = tobj where rowid = 1");
}

float boundOf(std::string_view into, int64_t code, std::string_view failurePrefix) {
  float bound = 0;
  leaveOnError(failurePrefix, [&] {
    fetchRow(into);
    bound = singleOf(eval("format$(ObjectGeography(~vqtemp.obj, " + S(code) + "),\"###.######\")"));
  });
  return bound;
}

void letBound(std::string_view into, int64_t code, float value, std::string_view failurePrefix) {
  leaveOnError(failurePrefix, [&] {
    changeObject(into, "Alter object tobj Geography " + S(code) + ", " + S(value));
  });
}

std::vector<bool>& cellEnabledRow(int32_t row) {
  return checkedAt(state.gCellEnabled, row);
}

// A grid's row-id text: a positive whole number, written without blanks; empty otherwise
// ("Deleted", a blank cell).
std::string rowIdText(std::string_view cell) {
  const std::string_view text = platform::trim(cell);
  if (text.empty() || text.size() > 9) return {};
  for (char c : text)
    if (c < '0' || c > '9') return {};
  const int64_t id = std::stoll(std::string(text));
  return id > 0 ? platform::mbPlain(id) : std::string();
}

}  // namespace

std::string MIProps::frametype(std::string_view sNoselect) const {
  std::string type;
  leaveOnError("Error from get FrameType ", [&] {
    const int32_t gridRow = isTableGrid(state.gGridKind) ? 0 : lyrGrid().row();
    fetchRow(" into ~vqtemp " + std::string(sNoselect));
    if (rowsOfTemp() > 0 && state.gBrowseMappable) {
      type = eval("~vqtemp.obj");
      return;
    }
    if (isTableGrid(state.gGridKind)) return;
    std::vector<bool>& enabled = cellEnabledRow(gridRow);
    if (!enabled.empty() && enabled[0]) {
      // The frame is gone from the layout: its row shows as deleted and takes no edits.
      type = "DELETED";
      platform::controls::FlexGrid& grid = lyrGrid();
      grid.setCol(0);
      grid.setColSel(grid.cols() - 1);
      grid.setCellBackColor(platform::controls::kSysMenu);
      std::fill(enabled.begin(), enabled.end(), false);
    }
  });
  return type;
}

std::string MIProps::FrameTitle() const {
  std::string title;
  leaveOnError("Error from get FrameTitle ", [&] {
    if (platform::lower(state.gFrameType) != "frame") return;
    fetchRow(kIntoSelect);
    title = eval("ObjectInfo(~vqtemp.obj, " + S(kObjInfoFrameTitle) + ")");
  });
  return title;
}

std::string MIProps::ObjectKind() const {
  std::string kind;
  leaveOnError("Error from get ObjectKind ", [&] {
    fetchRow(kIntoNoSelect);
    kind = eval("~vqtemp.obj");
  });
  return kind;
}

float MIProps::BoundsX1() const {
  return boundOf(kIntoNoSelect, kObjGeoMinX, "Error from get BoundsX1 ");
}
void MIProps::letBoundsX1(float value) {
  letBound(kIntoSelect, kObjGeoMinX, value, "Error from let BoundsX1 ");
}
float MIProps::BoundsX2() const {
  return boundOf(kIntoNoSelect, kObjGeoMaxX, "Error from get BoundsX2 ");
}
void MIProps::letBoundsX2(float value) {
  letBound(kIntoNoSelect, kObjGeoMaxX, value, "Error from let BoundsX2 ");
}
float MIProps::BoundsY1() const {
  return boundOf(kIntoNoSelect, kObjGeoMinY, "Error from get BoundsY1 ");
}
void MIProps::letBoundsY1(float value) {
  letBound(kIntoSelect, kObjGeoMinY, value, "Error from let BoundsY1 ");
}
float MIProps::BoundsY2() const {
  return boundOf(kIntoSelect, kObjGeoMaxY, "Error from get BoundsY2 ");
}
void MIProps::letBoundsY2(float value) {
  letBound(kIntoNoSelect, kObjGeoMaxY, value, "Error from let BoundsY2 ");
}

float MIProps::CenterX() const {
  float x = 0;
  leaveOnError("Error from get CenterX ", [&] {
    fetchRow(kIntoSelect);
    x = singleOf(eval("CentroidX(~vqtemp.obj)"));
  });
  return x;
}

float MIProps::CenterY() const {
  float y = 0;
  leaveOnError("Error from get CenterY ", [&] {
    fetchRow(kIntoNoSelect);
    y = singleOf(eval("CentroidY(~vqtemp.obj)"));
  });
  return y;
}

namespace {

// The centroid coordinate `member` as MapInfo holds it, read through the shared object; no value
// when MapInfo did not tell it (its getter logged why).
std::optional<float> keptCoordinate(std::string_view member) {
  const FailuresSince failures;
  const float kept = propsGet(member).toSingle();
  if (failures.any()) return std::nullopt;
  return kept;
}

}  // namespace

// Moving the centroid keeps the other coordinate; an object whose other coordinate MapInfo did
// not tell stays where it is.
void MIProps::letCenterX(float value) {
  leaveOnError("Error from let CenterX ", [&] {
    const std::optional<float> keptY = keptCoordinate("CenterY");
    if (!keptY) return;
    changeObject(kIntoSelect, "Alter Object tobj Geography " + S(kObjGeoCentroid) +
                                  " , CreatePoint(" + S(value) + "," + S(*keptY) + ")");
  });
}

void MIProps::letCenterY(float value) {
  leaveOnError("Error from let CenterY ", [&] {
    const std::optional<float> keptX = keptCoordinate("CenterX");
    if (!keptX) return;
    changeObject(kIntoSelect, "Alter Object tobj Geography " + S(kObjGeoCentroid) +
                                  ", CreatePoint(" + S(*keptX) + "," + S(value) + ")");
  });
}

bool MIProps::FillFrame() const {
  bool fill = false;
  leaveOnError("Error from get FillFrame ", [&] {
    if (state.gFrameType != "Frame") return;
    fetchRow(kIntoNoSelect);
    fill = isTrue(eval("ObjectInfo(~vqtemp.obj, " + S(kObjInfoFillFrame) + ")"));
  });
  return fill;
}

void MIProps::letFillFrame(Flag value) {
  leaveOnError("FillFrame:", [&] {
    std::string word;
    if (value) word = platform::mbQuote(*value ? "T" : "F");
    changeObject(kIntoSelect, "Alter Object tobj Info " + S(kObjInfoFillFrame) + ", " + word);
  });
}

void MIProps::letSelectFrame(int32_t value) {
  GridReadyHeld held;
  std::string list;
  const auto error = failureOf([&] {
    if (state.gSelCount > 1) {
      platform::controls::FlexGrid& grid = lyrGrid();
      for (int32_t i = 1; i <= state.gSelCount; ++i) {
        const std::string id = rowIdText(grid.textMatrix(checkedAt(state.gSelRows, i), 0));
        if (id.empty()) continue;
        list += list.empty() ? id : " or rowid = " + id;
      }
    } else {
      list = S(int64_t{value});
    }
    // Without noselect: the rows become MapInfo's selection.
    if (!list.empty() && value > 0)
      send("Select * from " + state.gFrameTable + " where rowid = " + list + " into ~vqtemp");
  });
  if (error) {
    writelog("Error from Let SelectFrame " + *error);
    writelog(" for " + state.gFrameTable + " / " + list);
  }
}

std::string MIProps::SymStyle() const {
  std::string clause;
  leaveOnError("Error from get SymStyle ", [&] {
    fetchRow(kIntoNoSelect);
    clause = eval("Objectinfo(~vqtemp.obj, " + S(kObjInfoStyle) + ")");
  });
  return clause;
}

void MIProps::letSymStyle(std::string_view clause) {
  leaveOnError("Error from let SymStyle ", [&] {
    if (!isStyleClause(clause)) refuse("Not a style clause: " + std::string(clause));
    fetchRow(kIntoNoSelect);
    send("tobj = ~vqtemp.obj");
    send("tsym = " + std::string(clause));
    send("Alter Object tobj Info " + S(kObjInfoStyle) + " , tsym");
    send("Update ~vqTemp set obj = tobj where rowid = 1");
  });
}

std::string MIProps::SelectionTable() const {
  std::string table;
  leaveOnError("Error from get selectiontable ",
               [&] { table = eval("Selectioninfo(" + S(kSelInfoTable) + ")"); });
  return table;
}

int32_t MIProps::SelectionRows() const {
  int32_t n = 0;
  std::string progress;
  std::string query;
  const auto error = failureOf([&] {
    n = longOf(eval("Selectioninfo(" + S(kSelInfoRows) + ")"));
    query = eval("Selectioninfo(" + S(kSelInfoQuery) + ")");
    state.gSelTable = eval("Selectioninfo(" + S(kSelInfoTable) + ")");
    if (n > 0) send("Select * from selection into ~vqtemp noselect");
    // MapInfo's own query table of the selection goes, except a layout's; a query the user
    // named, "QueryPlans", is the user's, and a table "LayoutNotes" is no layout.
    if (platform::isNumberedName(query, "query") &&
        !platform::isNumberedName(state.gFrameTable, "layout")) {
      progress = "in close";
      send("Close table " + query);
    }
  });
  if (error) {
    writelog("Error from get SelectionRows " + *error + "/" + progress + "/" + query);
    return 0;
  }
  return n;
}

int32_t MIProps::SelectionRowid(int32_t entryno) const {
  int32_t rowid = 0;
  leaveOnError("Error from get SelectionRowid ", [&] {
    send("Select * from ~vqtemp where rowid = " + S(int64_t{entryno}) + " into ~vqsel");
    rowid = longOf(eval("Commandinfo(" + S(kCmdInfoRowId) + ")"));
  });
  return rowid;
}

void MIProps::SelectionRestore() const {
  leaveOnError("Error from get SelectionRestore ",
               [&] { send("Select * from ~vqtemp into ~vqsel"); });
}

}  // namespace tessaly
