// The grid menu by grid kind (setgridmenus): which items of the docked window's grid menu show
// for a map's layers, a layout's frames, a table's rows, a workspace's lines or a table's
// metadata, and the captions of the items that serve several kinds.
#include <array>
#include <string_view>

#include "core/codes.h"
#include "core/state.h"
#include "grid/services.h"
#include "platform/automation/variant.h"
#include "platform/controls/form.h"
#include "platform/controls/menu.h"
#include "platform/mapx.h"
#include "windows/services.h"

namespace tessaly {
namespace {

using platform::controls::Form;
using platform::controls::MenuItem;

// What an item does for one grid kind.
enum class Show {
  Keep,       // left as it was
  Hidden,
  Shown,
  Unsorted,   // shown (with the caption) while the grid is not sorted, else hidden
  Writable,   // shown while the browsed table can be written, else hidden
};

// The columns of the table: the layers, the layout, a table or its metadata, a workspace, 1101,
// any other kind.
constexpr size_t kKinds = 6;
size_t kindColumn(int16_t kind) {
  switch (kind) {
    case kLayerGrid:
      return 0;
    case kLayoutGrid:
      return 1;
    case kTableGrid:
    case kMetadataGrid:
      return 2;
    case kWorkspaceGrid:
      return 3;
    case 1101:
      return 4;
    default:
      return 5;
  }
}

struct ItemRule {
  std::string_view item;
  std::array<Show, kKinds> show;
  // The caption given where the item shows; empty: the caption stays.
  std::array<std::string_view, kKinds> caption{};
};

using enum Show;
const ItemRule kRules[] = {
    {"Step_execute", {Hidden, Hidden, Hidden, Shown, Hidden, Hidden}},
    {"validate_open_table", {Hidden, Hidden, Hidden, Shown, Hidden, Hidden}},
    {"save_workspace", {Hidden, Hidden, Hidden, Writable, Hidden, Hidden}},
    {"Insert_row", {Hidden, Hidden, Shown, Shown, Hidden, Hidden}},
    {"Find_Selection_inMI", {Shown, Shown, Shown, Hidden, Hidden, Keep}},
    {"Find_Selection_inVQ", {Shown, Shown, Shown, Hidden, Hidden, Keep}},
    {"View_Entire", {Shown, Hidden, Shown, Hidden, Hidden, Keep}},
    // Selecting by layer acts on a map's layers (and the workspace view's "Unselect All");
    // a table's rows are not offered it.
    {"Select_Layer", {Shown, Hidden, Hidden, Hidden, Hidden, Keep}},
    {"Unselect_Layer", {Shown, Hidden, Hidden, Shown, Hidden, Keep}, {"", "", "", "Unselect All"}},
    {"Sort_on_Column_Asc", {Hidden, Shown, Shown, Hidden, Hidden, Keep}},
    {"Sort_on_Column_Desc", {Hidden, Shown, Shown, Hidden, Hidden, Keep}},
    {"Sort_restore", {Hidden, Shown, Shown, Hidden, Hidden, Keep}},
    {"Add_Layer",
     {Shown, Hidden, Unsorted, Unsorted, Unsorted, Keep},
     {"Insert Layer", "", "Append table row", "Append workspace row", "Append table row"}},
    {"Remove_layer",
     {Shown, Shown, Unsorted, Unsorted, Unsorted, Keep},
     {"Remove Layer", "Delete selected frame/object", "Delete selected row",
      "Delete selected row", "Delete selected row"}},
    {"switch_layer", {Shown, Hidden, Hidden, Hidden, Hidden, Keep}},
    {"Group_selected", {Shown, Hidden, Hidden, Hidden, Hidden, Keep}},
    {"Ungroup_layers", {Shown, Hidden, Hidden, Hidden, Hidden, Keep}},
    {"Group_Expand", {Shown, Hidden, Hidden, Hidden, Hidden, Keep}},
};

// The browsed table can be written: MIProps.Readonly of gTableId is False.
bool browsedTableWritable() {
  const platform::Variant table[] = {platform::Variant(state.gTableId)};
  return !currentProps().get("Readonly", table).toBool();
}

}  // namespace

void setgridmenus() {
  const Form& form = layerForm();
  // A window that lacks an item passes over it.
  auto item = [&form](std::string_view name) { return form.findItem(name); };
  for (std::string_view name : {"Step_execute", "validate_open_table", "save_workspace", "Insert_row"})
    if (MenuItem* m = item(name)) m->setVisible(false);
  if (MenuItem* m = item("Unselect_Layer")) m->setCaption("Unselect Layer");

  const size_t column = kindColumn(state.gGridKind);
  for (const ItemRule& rule : kRules) {
    MenuItem* m = item(rule.item);
    if (!m) continue;
    bool shown = false;
    switch (rule.show[column]) {
      case Keep:
        continue;
      case Hidden:
        shown = false;
        break;
      case Shown:
        shown = true;
        break;
      case Unsorted:
        shown = !state.gSorted;
        break;
      case Writable:
        shown = browsedTableWritable();
        break;
    }
    m->setVisible(shown);
    if (shown && !rule.caption[column].empty()) m->setCaption(std::string(rule.caption[column]));
  }
  lyrgridselchange();
}

}  // namespace tessaly
