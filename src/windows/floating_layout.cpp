// The floating layer window's layout and its map redraw switch. Lengths are twips; the screen's
// width comes in whole twips and the arithmetic is 32-bit, so a wide screen's width never
// wraps.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/failure.h"
#include "core/state.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/mapinfo.h"
#include "platform/mapx.h"
#include "platform/mbtext.h"
#include "platform/os/screen.h"
#include "windows/floating_window.h"

namespace tessaly {
namespace {

using platform::controls::Control;
using platform::controls::FlexGrid;
using platform::controls::Form;
using platform::os::Screen;

// The grid's left edge when no tree stands left of it.
constexpr int32_t kGridLeft = 360;

Control& formPart(Form& form, const char* name) {
  Control* c = form.find(name);
  if (!c) platform::raise(platform::err::kMemberNotSupported);
  return *c;
}

bool treeVisible(Form& form) {
  Control* tree = form.find("TV1");
  return tree && tree->visible();
}

void layOut(Form& form, bool earlier) {
  SharedState& s = state;
  auto& grid = form.control<FlexGrid>("LyrGrid");
  // The earlier build has no tree and keeps the grid where its design puts it.
  int32_t x = earlier ? grid.left() : kGridLeft;
  if (!earlier && treeVisible(form)) {
    Control& tree = formPart(form, "TV1");
    x = tree.left() + tree.width();
  }
  grid.setLeft(x);
  s.gRelayout = form.width() != s.gFormWidth || form.height() != s.gFormHeight;

  const int32_t lastRow = grid.rows() - 1;
  const int32_t lastCol = grid.cols() - 1;
  const int32_t gridHeight =
      lastRow >= 0 ? grid.rowPos(lastRow) + grid.rowHeight(lastRow) + 200 : 200;
  grid.setHeight(gridHeight);
  const int32_t columnsWidth = lastCol >= 0 ? grid.colPos(lastCol) + grid.colWidth(lastCol) : 0;
  const int32_t gridWidth = std::min(columnsWidth + 150, Screen::Width() - 2 * x);
  grid.setWidth(gridWidth);

  Control& mapFrame = formPart(form, "Mapframe");
  Control& props = formPart(form, "MapPropsFrame");
  Control& tools = formPart(form, "MapButtonFrame");
  Control& buttons = formPart(form, "Buttonframe");
  Control& msg = formPart(form, "msg");
  mapFrame.setTop(gridHeight + 400);
  mapFrame.setLeft(x);
  props.setTop(mapFrame.top());
  props.setLeft(mapFrame.left() + mapFrame.width() + 20);
  tools.setTop(mapFrame.top());
  tools.setLeft(20);
  buttons.setTop(mapFrame.top());
  buttons.setLeft(x + gridWidth - buttons.width());
  msg.setLeft(buttons.left() - msg.width());
  msg.setTop(mapFrame.top());

  if (form.left() < 0) form.setLeft(10);
  form.setHeight(mapFrame.top() + mapFrame.height() + 600);
  form.setWidth(2 * x +
                std::max(props.width() + mapFrame.width() + buttons.width() + 20, gridWidth));
  buttons.setLeft(std::max(x + mapFrame.width() + props.width() + 10,
                           form.width() - 2 * x - buttons.width()));
  if (treeVisible(form)) {
    Control& tree = formPart(form, "TV1");
    tree.setHeight(grid.height());
    tree.setTop(grid.top());
  }
  if (form.left() + form.width() > Screen::Width())
    form.setLeft(std::max(Screen::Width() - form.width() - 500, 10));
  s.gFormWidth = form.width();
  s.gFormHeight = form.height();
}

}  // namespace

void layFloatingWindow(Form& form) {
  const bool earlier = platform::App::isEarlierBuild();
  // Beside MapInfo, Tessaly lays out only while a MapInfo window is edited.
  if (state.gMapInfoMode && state.gMapWin == 0 && !earlier) return;
  if (earlier) {
    // The earlier build's layout ends silently on an error.
    leaveOnError([&] { layOut(form, true); });
    return;
  }
  layOut(form, false);
}

void MapRedraw(std::string_view onoff) {
  if (state.gMapInfoMode) {
    mapInfo().Do("Set Map Window " + platform::mbSigned(int64_t{state.gMapWin}) + " redraw " +
                 std::string(onoff));
    return;
  }
  if (onoff == "on") viewMap()->setAutoRedraw(true);
  if (onoff == "off") viewMap()->setAutoRedraw(false);
}

}  // namespace tessaly
