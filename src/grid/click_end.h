// What the click procedures of the layout and table grids, and the find-selection command, put
// back however they end: no edit value, no edits applied, no clicked row, and, once they took
// the grid, the grid ready again with its redraw on and the row walk over, the style sample
// window closed.
#pragma once

#include "core/failure.h"
#include "core/state.h"
#include "grid/cells.h"
#include "platform/controls/flexgrid.h"

namespace tessaly {

class GridClickEnd {
 public:
  GridClickEnd() = default;
  GridClickEnd(const GridClickEnd&) = delete;
  GridClickEnd& operator=(const GridClickEnd&) = delete;
  ~GridClickEnd() { finish(); }

  // From here on the procedure holds the grid: ready flag off, redraw off, rows walked.
  void tookGrid() { tookGrid_ = true; }

 private:
  void finish() noexcept {
    SharedState& s = state;
    s.gEditValue.clear();
    s.gApplyEdits = false;
    s.gClickedLayer = 0;
    if (!tookGrid_) return;
    s.gInGridClick = false;
    s.gGridReady = true;
    quietly([] { lyrGrid().setRedraw(true); });
    quietly([] { closestylewindow(); });
  }

  template <typename Body>
  static void quietly(Body body) noexcept {
    try {
      goOn(body);
    } catch (...) {
      // A test script that ran out while the procedure was ending: the failure already travels.
    }
  }

  bool tookGrid_ = false;
};

}  // namespace tessaly
