// Combo box in drop-down list style: a list of entries, the picked one (ListIndex, -1 when
// none) and its Text. Click is raised when the user picks an entry and when code changes
// ListIndex; KeyDown for keys while the list is closed; LostFocus when the focus moves on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/controls/control.h"
#include "platform/controls/form.h"

namespace platform::controls {

class ComboBox : public Control {
 public:
  ComboBox(Form& form, const ControlDesign& design)
      : Control(form, Kind::ComboBox, design.name, design.index) {
    applyDesign(design);
  }

  bool isWindowed() const override { return true; }

  // Empties the list; nothing is picked afterwards.
  void clear();
  void addItem(std::string text);
  int32_t listCount() const { return static_cast<int32_t>(items_.size()); }
  // An entry; "" outside the list.
  std::string list(int32_t index) const;

  int32_t listIndex() const { return listIndex_; }
  // -1..ListCount-1 (380 outside); raises Click when the pick changes.
  void setListIndex(int32_t index);
  // The picked entry, "" when none is.
  std::string text() const { return list(listIndex_); }

  // The user picks an entry in the dropped list (mouse or Enter): raises Click.
  void userPick(int32_t index);

 private:
  std::vector<std::string> items_;
  int32_t listIndex_ = -1;
};

}  // namespace platform::controls
