// Combo box in drop-down list style: a list of entries, the picked one (ListIndex, -1 when
// none) and its Text. Click is raised when the user picks an entry and when code changes
// ListIndex; KeyDown for keys while the list is closed; LostFocus when the focus moves on.
// The keys: on the closed list Up and Down step the entry shown (Text follows; no Click, so that
// a handler of Enter reads it), Alt+Down, Alt+Up and F4 drop the list; in the dropped list Up
// and Down step, Enter picks (Click) and Esc closes it as it was.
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

  // Shows an entry in the closed list without picking it (no Click): the entry a list opens
  // on, and the step of Up and Down. -1..ListCount-1 (380 outside).
  void showEntry(int32_t index);

  // The user picks an entry in the dropped list (mouse or Enter): raises Click and closes it.
  void userPick(int32_t index);

  // Whether the list is dropped; a display sets it as its list opens and closes.
  bool dropped() const { return dropped_; }
  void setDropped(bool dropped);

  void onKeyDown(int16_t keyCode, int16_t shift) override;
  void onKeyPress(int32_t& keyAscii) override;

 private:
  void step(int32_t by);

  std::vector<std::string> items_;
  int32_t listIndex_ = -1;
  bool dropped_ = false;
  int32_t beforeDrop_ = -1;  // the entry shown when the list dropped, for Esc
};

}  // namespace platform::controls
