// The docked grid menu's Copy and Paste of one cell's text, and the self test of both layer
// windows, which plays a click and keystrokes into every editable cell of the grid in use.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/codes.h"
#include "core/failure.h"
#include "core/state.h"
#include "grid/services.h"
#include "host/services.h"
#include "platform/controls/event_loop.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/os/clipboard.h"
#include "platform/os/keys.h"
#include "windows/cell_paste.h"
#include "windows/grid_input.h"
#include "windows/layer_handlers.h"

namespace tessaly {
namespace {

using platform::controls::FlexGrid;


// Column flag words: a toggle, and the bit of a column that takes no click.
constexpr int16_t kToggleFlag = 1;
constexpr int16_t kNoClickBit = 16;

// Columns whose cells hold a picture or a switch, never a text the editor takes.
constexpr std::string_view kPictureColumns[] = {"readonly", "label properties", "style",
                                                "label orient"};

// The self test's pauses, on the event loop so that posted keystrokes reach the editor.
constexpr int64_t kPauseAfterClickMs = 10;
constexpr int64_t kPauseAfterKeysMs = 200;
constexpr int16_t kGroupColumn = 2;

FlexGrid& grid() {
  return layerForm().control<FlexGrid>("LyrGrid");
}

// Exactly one cell selected, in neither the header row nor the name column.
bool oneDataCell(const FlexGrid& g) {
  return g.row() == g.rowSel() && g.col() == g.colSel() && g.row() >= 1 && g.col() >= 1;
}

bool isPictureColumn(int32_t col) {
  return std::any_of(std::begin(kPictureColumns), std::end(kPictureColumns),
                     [col](std::string_view name) { return findcolumn(name) == col; });
}

// A cell whose column takes a typed value through the cell editor.
bool takesText(int32_t col) {
  const int16_t flags = state.gColFlags.at(static_cast<size_t>(col));
  return flags != 0 && flags != kToggleFlag && (flags & kNoClickBit) == 0 && !isPictureColumn(col);
}

// The clipboard's first line, as a one-line text box takes it.
std::string firstLine(std::string text) {
  text = text.substr(0, text.find_first_of("\r\n"));
  return text;
}

// Puts the program's row selection, the click position and the pasted text back however the
// paste ends: the paste edits the current row alone.
class PasteScope {
 public:
  explicit PasteScope(std::string text)
      : selCount_(state.gSelCount), selRows_(state.gSelRows), x_(state.gClickX), y_(state.gClickY) {
    pastedCellText() = std::move(text);
    state.gSelCount = 0;
  }
  PasteScope(const PasteScope&) = delete;
  PasteScope& operator=(const PasteScope&) = delete;
  ~PasteScope() {
    pastedCellText().reset();
    state.gSelCount = selCount_;
    state.gSelRows = selRows_;
    state.gClickX = x_;
    state.gClickY = y_;
  }

 private:
  int32_t selCount_;
  std::vector<int32_t> selRows_;
  float x_, y_;
};

// A press just inside the current cell's top-left corner, for the click procedures.
void pressInCurrentCell(const FlexGrid& g) {
  state.gClickX = static_cast<float>(g.colPos(g.col()) + 1);
  state.gClickY = static_cast<float>(g.rowPos(g.row()) + 1);
}

void pause(int64_t ms) {
  platform::eventLoop().waitMs(ms);
}

}  // namespace

std::optional<std::string>& pastedCellText() {
  static std::optional<std::string> text;
  return text;
}

void mni_Cell_copy_Click() {
  const FlexGrid& g = grid();
  if (!oneDataCell(g)) return;
  auto& clipboard = platform::os::clipboard();
  clipboard.Clear();
  clipboard.SetText(g.textMatrix(g.row(), g.col()));
}

// A paste is a confirmed edit of the current cell with the clipboard's text: the cell's own
// click procedure applies it to its row as the editor's value, so the map and the grid agree.
// Cells the editor does not take, and an empty clipboard, are left as they are.
void mni_Cell_paste_Click() {
  leaveOnError("Error from mni_Cell_paste_Click ", [] {
    FlexGrid& g = grid();
    if (!oneDataCell(g) || !takesText(g.col())) return;
    std::string text = firstLine(platform::os::clipboard().GetText());
    if (text.empty()) return;
    if (state.gMapInfoMode && !MIactive(kBusyMessage)) return;
    PasteScope scope(std::move(text));
    pressInCurrentCell(g);
    clickByKind();
  });
}

// Clicks every cell of the grid in use with the editors in automatic mode, and types into the
// data cells of editable columns; the picture and switch columns and the group column are
// passed over. gAutoOrient is clear again however the test ends.
void selftestclick() {
  SharedState& s = state;
  s.gAutoOrient = true;
  struct AutoOrientOff {
    ~AutoOrientOff() { state.gAutoOrient = false; }
  } off;
  leaveOnError("Error from selftestclick ", [&] {
    FlexGrid& g = grid();
    for (int32_t r = 0; r < g.rows(); ++r) {
      for (int32_t c = 0; c < g.cols(); ++c) {
        g.setCol(c);
        g.setRow(r);
        pressInCurrentCell(g);
        if (isPictureColumn(c) || g.col() == kGroupColumn) continue;
        Layergridclick();
        pause(kPauseAfterClickMs);
        if (r != 0 && c != 0 && s.gColFlags.at(static_cast<size_t>(c)) != 0) {
          platform::os::SendKeys("abcd{Enter}");
          pause(kPauseAfterKeysMs);
        }
      }
    }
  });
}

}  // namespace tessaly
