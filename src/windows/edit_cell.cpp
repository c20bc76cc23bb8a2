// EditCell: the small top-most window placed over a grid cell to edit its text (`ecell`) or to
// pick its value from a list (`EditList`). Its load decides whether the column takes an editor
// at all, which control it shows, what the list holds and where the window sits. The value
// passes through gEditValue; gEditCancelled tells the caller whether the user committed it.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "catalogs/services.h"
#include "core/codes.h"
#include "core/failure.h"
#include "core/prefs_file.h"
#include "core/shared_functions.h"
#include "core/state.h"
#include "grid/services.h"
#include "model/mapper.h"
#include "model/mi_props.h"
#include "model/property_classes.h"
#include "platform/app.h"
#include "platform/automation/error.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/form.h"
#include "platform/controls/text_box.h"
#include "platform/mapx.h"
#include "platform/mbtext.h"
#include "platform/os/dialogs.h"
#include "platform/os/window_manager.h"
#include "platform/text.h"
#include "windows/cell_paste.h"
#include "windows/pending_windows.h"
#include "windows/services.h"

namespace tessaly {
namespace {

using platform::controls::ComboBox;
using platform::controls::ControlDesign;
using platform::controls::EventArgs;
using platform::controls::FlexGrid;
using platform::controls::Form;
using platform::controls::FormDesign;
using platform::controls::Kind;
using platform::controls::TextBox;

using platform::controls::kKeyEnter;
using platform::controls::kKeyEsc;
using platform::controls::kKeyTab;
// Column flag of the columns edited through the list.
constexpr int16_t kListColumn = 32;
// Twips taken as the width of one character when the list is sized.
constexpr int32_t kCharTwips = 85;
constexpr int32_t kMinHeight = 200;
constexpr int32_t kMaxListWidth = 8000;
constexpr int32_t kUserInfoChars = 40;
// Information codes of the user-info list: entry 0 picks a MapBasic file, then table codes
// 1-31, layer codes 1-33 and map codes from 1.
constexpr int32_t kLastTableCode = 31, kLastLayerEntry = 64;

FormDesign editCellDesign() {
  FormDesign d;
  d.name = "EditCell";
  d.border = platform::controls::BorderStyle::None;
  d.captionBar = false;
  d.width = 1500;
  d.height = 300;
  d.controls.push_back({Kind::TextBox, "ecell", -1, "", 0, 0, 1500, 300});
  d.controls.push_back(ControlDesign{Kind::ComboBox, "EditList", -1, "", 0, 0, 1500, 300});
  return d;
}

bool isColumn(std::string_view name) {
  return state.gEditCol == getcolnum(name);
}

// The program's metadata tables, "~vq" followed by anything and "meta".
bool isMetadataTable(std::string_view name) {
  return platform::istartsWith(name, "~vq") && name.size() >= 7 &&
         platform::iequals(name.substr(name.size() - 4), "meta");
}

// Hides the window with the value committed.
void commit(Form& form, std::string value) {
  state.gEditValue = std::move(value);
  state.gEditCancelled = false;
  form.hide();
}

// Hides the window leaving gEditValue as the caller set it.
void cancel(Form& form) {
  state.gEditCancelled = true;
  form.hide();
}

// Places the window over the edited cell. The docked window, which has no caption bar, takes
// a share of the row for its frame; a window with a caption bar (the floating windows) has its
// client area below the bar and its border, where the cell lies: without them the editor would
// sit over the row above.
void placeOverCell(Form& form, const FlexGrid& grid) {
  const Form& layer = layerForm();
  const int32_t row = isTableGrid(state.gGridKind) ? state.gEditRow : layertorow(state.gEditLayer);
  const double share = state.gMapInfoMode ? 2.0 / 7.0 : 6.0 / 7.0;
  const int32_t frame = layer.captionTwips() > 0
                            ? layer.borderTwips() + layer.captionTwips()
                            : static_cast<int32_t>(std::lround(grid.rowHeight(row) * share));
  const int32_t left = layer.left() + grid.left() + grid.colPos(state.gEditCol) + 100;
  const int32_t top = layer.top() + grid.top() + grid.rowPos(row) + frame;
  form.move(left, top, form.width(), form.height());
}

// Fills the list for the edited column; False when the column offers nothing to pick.
// `chars` is the list's width in characters, which the user-info list raises.
bool fillList(ComboBox& list, size_t& chars) {
  const auto add = [&list](std::string entry) { list.addItem(std::move(entry)); };
  if (isColumn("label field")) {
    state.gCurLayer = state.gEditLayer;
    if (state.gMapInfoMode) {
      const int16_t fields = boundMIProps().FieldCount();
      if (fields <= 0) return false;
      const std::string_view start = std::string_view(state.gEditValue)
          .substr(std::min(state.gEditValue.size(), state.gEditValue.find_first_not_of(' ')));
      bool found = false;
      for (int16_t i = 1; i <= fields; ++i) {
        std::string name = boundMIProps().FieldName(i);
        found = found || platform::iequals(name, start);
        add(std::move(name));
      }
      if (!found) add(state.gEditValue);
      return true;
    }
    auto layer = std::dynamic_pointer_cast<platform::mapx::Layer>(state.gProps);
    auto labels = std::dynamic_pointer_cast<platform::mapx::LabelProperties>(state.gLabelProps);
    if (!layer || !labels) platform::raise(platform::err::kObjectNotSet);
    if (layer->datasets()->count() < 1) return false;
    auto dataset = labels->dataset();
    if (!dataset) platform::raise(platform::err::kObjectNotSet);
    auto fields = dataset->fields();
    if (fields->count() < 1) return false;
    for (int32_t i = 1; i <= fields->count(); ++i) add(fields->item(i)->name());
    return true;
  }
  if (!state.gMapInfoMode) return false;
  const bool earlier = platform::App::isEarlierBuild();
  if (isColumn("layer")) {
    list.clear();
    const int16_t tables =
        static_cast<int16_t>(platform::leadingNumber(mapInfo().Eval("numtables()")));
    if (tables <= 0) return false;
    for (int16_t i = 1; i <= tables; ++i) {
      if (!boundMapper().TableMappable(i)) continue;
      std::string name = boundMapper().tablename(i);
      if ((!earlier && isMetadataTable(name)) || !IsUserTable(name)) continue;
      add(std::move(name));
    }
    return true;
  }
  if (isColumn("user info")) {
    list.clear();
    filluserinfolist();
    chars = std::max(chars, size_t{kUserInfoChars});
    return true;
  }
  if (state.gGridKind == kWorkspaceGrid && state.gEditCol == 2) return true;
  if (!earlier && isColumn("window")) {
    list.clear();
    return true;
  }
  return false;
}

// Whether Up or Down stepped the closed list since it opened.
bool listStepped = false;

// The user-info entry of list entry i: a MapBasic file, or one of MapInfo's table, layer and
// map information functions (the number in signed form).
std::string userInfoEntry(int32_t i) {
  if (i == 0) return AddMapBasicFile();
  if (i <= kLastTableCode) return "TableInfo(%LAYERNAME%," + platform::mbSigned(int64_t{i}) + ")";
  if (i <= kLastLayerEntry)
    return "LayerInfo(%MAPID%,%LAYERNUM%," + platform::mbSigned(int64_t{i - kLastTableCode}) + ")";
  return "MapperInfo(%MAPID%," + platform::mbSigned(int64_t{i - kLastLayerEntry}) + ")";
}

// The list entry that stands for a user-info entry: the information function it forms (the
// MapBasic file entry is never matched: its pick opens a file dialog). -1 for none.
int32_t userInfoIndex(const ComboBox& list, std::string_view value) {
  const int32_t offset = platform::App::isEarlierBuild() ? 1 : 0;
  for (int32_t k = 0; k < list.listCount(); ++k)
    if (k + offset >= 1 && userInfoEntry(k + offset) == value) return k;
  return -1;
}

// The entry the list opens on: the one that stands for the cell's value, compared without
// leading and trailing blanks and case; none when the value is no entry (a typed start, a text
// the list does not hold).
void showCurrentValue(ComboBox& list) {
  const std::string value(platform::trim(state.gEditValue));
  if (value.empty()) return;
  int32_t shown = -1;
  if (isColumn("user info")) {
    shown = userInfoIndex(list, value);
  } else {
    for (int32_t k = 0; k < list.listCount() && shown < 0; ++k)
      if (platform::iequals(platform::trim(list.list(k)), value)) shown = k;
  }
  if (shown >= 0) list.showEntry(shown);
}

// Prepares the window for the edited cell. False when it was not prepared: the column takes
// no editor, automatic mode decided without it, or an error (logged). The window is then to
// be unloaded. The earlier build's editor has no tooltips, leaves the group column to normal
// layers and keeps the edited column's width.
bool PrepareEditor(Form& form) {
  bool ready = false;
  const bool earlier = platform::App::isEarlierBuild();
  leaveOnError("Error from load editcell ", [&] {
    platform::os::windowManager().SetWindowPos(form.hWnd(), platform::os::HWND_TOPMOST, 0, 0, 0, 0,
                                               platform::os::SWP_NOSIZE | platform::os::SWP_NOMOVE);
    auto& text = form.control<TextBox>("ecell");
    auto& list = form.control<ComboBox>("EditList");
    if (!earlier) text.setToolTipText("'Enter'  or 'Esc' or to end text entry");

    FlexGrid& grid = lyrGrid();
    if (state.gEditCol < 0 || state.gEditCol >= grid.cols()) return;
    if (!(isColumn("zoom max") || isColumn("zoom min") || (!earlier && isColumn("group")) ||
          isColumn("user info") || isColumn("layer") || state.gLayerKind == 0))
      return;
    text.setVisible(false);
    list.setVisible(false);
    placeOverCell(form, grid);

    const int16_t flags = state.gColFlags.at(static_cast<size_t>(state.gEditCol));
    const int32_t height = Max(grid.cellHeight(), kMinHeight);
    // A paste is the user's confirmed entry: the editor takes it without opening.
    if (pastedCellText()) {
      state.gEditValue = *pastedCellText();
      state.gEditCancelled = false;
      return;
    }
    if ((flags & kListColumn) == 0) {
      if (state.gAutoOrient) {
        state.gEditValue = "23";
        state.gEditCancelled = false;
        return;
      }
      const int32_t width = grid.cellWidth();
      form.move(form.left(), form.top(), width, height);
      text.move(0, 0, width, height);
      text.setText(state.gEditValue);
      text.setSelStart(1);
      text.setVisible(true);
      text.setFocus();
      ready = true;
      return;
    }

    if (!earlier) list.setToolTipText("Pick from list or ENTER to clear current entry");
    if (!state.gCatalogPick) state.gCurLayer = state.gEditLayer;
    if (state.gAutoOrient) return;
    const int32_t width = Min(grid.cellWidth(), kMaxListWidth);
    form.move(form.left(), form.top(), width, height);
    list.move(0, 0, width, list.height());
    size_t chars = static_cast<size_t>(std::lround(static_cast<double>(width) / kCharTwips));
    if (!state.gCatalogPick) list.clear();
    if (!fillList(list, chars)) return;
    showCurrentValue(list);
    listStepped = false;
    // At least as wide as the longest entry.
    for (int32_t i = 0; i < list.listCount(); ++i) chars = std::max(chars, list.list(i).size());
    list.setVisible(true);
    list.setFocus();
    const int32_t fitted = static_cast<int32_t>(chars) * kCharTwips;
    if (!earlier) grid.setColWidth(grid.col(), fitted);
    list.setWidth(fitted);
    form.setWidth(fitted);
    grid.setRedraw(true);
    ready = true;
  });
  return ready;
}

void editorFormLoad(Form& form) {
  // Until the user commits, the edit counts as cancelled.
  state.gEditCancelled = true;
  const std::string before = state.gEditValue;
  bool ready = false;
  leaveOnError("Error from editcell ", [&] { ready = PrepareEditor(form); });
  if (ready) return;
  // A commit made without the window (automatic mode) keeps its value; anything else leaves
  // the caller's value as it was.
  if (state.gEditCancelled) state.gEditValue = before;
  form.unload();
}

void listClick(Form& form);

// The message refusing text typed into the layer grid's edited column, "" when it is taken.
std::string refusalOf(std::string_view typed) {
  if (state.gGridKind != kLayerGrid || state.gEditCol < 0 ||
      static_cast<size_t>(state.gEditCol) >= state.gColNames.size())
    return {};
  return refusedTypedValue(state.gColNames[static_cast<size_t>(state.gEditCol)], typed);
}

// The typed text committed, unless the column cannot take it: then the message says why and
// which values it takes, and the editor stays open on the text for its correction.
void commitTyped(Form& form) {
  auto& text = form.control<TextBox>("ecell");
  if (const std::string refusal = refusalOf(text.text()); !refusal.empty()) {
    platform::os::dialogs().MsgBox(refusal);
    text.setSelStart(0);
    text.setSelLength(static_cast<int32_t>(text.text().size()));
    text.setFocus();
    return;
  }
  commit(form, text.text());
}

// Tab and Enter commit: the text box its text; the list, once Up or Down stepped it, the entry
// it shows as a pick by the mouse takes it (the user-info list forms its entry); without a step
// an empty value, which clears the cell.
void keyDown(Form& form, EventArgs& e, bool fromList) {
  leaveOnError("Error from editcell ", [&] {
    const int16_t key = e[0].toInteger();
    if (fromList && (key == platform::controls::kKeyDown || key == platform::controls::kKeyUp)) {
      listStepped = true;
    } else if (key == kKeyTab || key == kKeyEnter) {
      if (!fromList) return commitTyped(form);
      if (listStepped && form.control<ComboBox>("EditList").listIndex() >= 0)
        return listClick(form);
      commit(form, std::string());
    } else if (key == kKeyEsc) {
      cancel(form);
    }
  });
}

void listClick(Form& form) {
  leaveOnError("Error from editlist_click ", [&] {
    auto& list = form.control<ComboBox>("EditList");
    if (!isColumn("user info")) return commit(form, list.text());
    const int32_t row = layertorow(state.gCurLayer);
    if (!cellEnabled(row, state.gEditCol)) return cancel(form);
    // The earlier build's list has no MapBasic-file entry: it starts at table code 1.
    const int32_t pick = list.listIndex() + (platform::App::isEarlierBuild() ? 1 : 0);
    std::string entry = userInfoEntry(pick);
    // A file whose path the preferences file cannot keep would lose the entry at the next
    // start: it is refused before the cell takes it.
    if (const std::string refusal = unstorableText("The user info", entry, true);
        !refusal.empty()) {
      platform::os::dialogs().MsgBox(refusal, platform::os::kMbOk);
      return cancel(form);
    }
    FlexGrid& grid = lyrGrid();
    grid.setTextMatrix(row, state.gEditCol, entry);
    grid.setTextMatrix(row, state.gEditCol + 1, runfunction(state.gCurLayer));
    commit(form, std::move(entry));
  });
}

// A click outside the editor ends it as an item view's editor ends, and the click then acts:
// the typed text is committed, or, when the column cannot take it, the message says why and the
// edit is cancelled; a list commits the entry Up or Down stepped to, and without a step leaves
// the cell as it was.
void clickElsewhere(Form& form) {
  leaveOnError("Error from editcell ", [&] {
    auto& text = form.control<TextBox>("ecell");
    auto& list = form.control<ComboBox>("EditList");
    if (text.visible()) {
      const std::string refusal = refusalOf(text.text());
      if (refusal.empty()) return commit(form, text.text());
      platform::os::dialogs().MsgBox(refusal + " The cell keeps its value.");
      return cancel(form);
    }
    if (list.visible() && listStepped && list.listIndex() >= 0) return listClick(form);
    cancel(form);
  });
}

void registerEditCellHandlers(Form& form) {
  form.on("Form_Load", [&form] { editorFormLoad(form); });
  form.on("Form_ClickElsewhere", [&form] { clickElsewhere(form); });
  form.on("ecell_KeyDown", [&form](EventArgs& e) { keyDown(form, e, false); });
  form.on("EditList_KeyDown", [&form](EventArgs& e) { keyDown(form, e, true); });
  form.on("EditList_Click", [&form] { listClick(form); });
}

Form* editCell = nullptr;

}  // namespace

Form& EditCell() {
  return defaultInstance(editCell, editCellDesign, registerEditCellHandlers);
}

}  // namespace tessaly
