// Combo box: the list, the pick and Click.
#include "platform/controls/combo_box.h"

#include <algorithm>

#include "platform/automation/error.h"

namespace platform::controls {

namespace {
constexpr int16_t kKeyF4 = 115;
}  // namespace

void ComboBox::clear() {
  items_.clear();
  // Emptying resets the pick to -1 without raising Click.
  listIndex_ = -1;
  changed("List");
}

void ComboBox::addItem(std::string text) {
  items_.push_back(std::move(text));
  changed("List");
}

std::string ComboBox::list(int32_t index) const {
  return index >= 0 && index < listCount() ? items_[static_cast<size_t>(index)] : std::string();
}

void ComboBox::setListIndex(int32_t index) {
  if (index < -1 || index >= listCount()) platform::raise(err::kInvalidPropertyValue);
  // Click comes only when the pick changes; the bounds allow -1, which clears the pick.
  if (index == listIndex_) return;
  listIndex_ = index;
  changed("ListIndex");
  raiseEvent("Click");
}

void ComboBox::userPick(int32_t index) {
  // The index is checked before takesInput, so a bad index raises even when input is not taken.
  if (index < 0 || index >= listCount()) platform::raise(err::kInvalidPropertyValue);
  if (!takesInput()) return;
  setDropped(false);
  if (index != listIndex_) {
    listIndex_ = index;
    changed("ListIndex");
  }
  // Click is raised even when the user picks the entry already picked, unlike setListIndex.
  raiseEvent("Click");
}

void ComboBox::setDropped(bool dropped) {
  if (dropped == dropped_) return;
  dropped_ = dropped;
  // Remembers the entry shown as the list opens, which Esc restores.
  if (dropped) beforeDrop_ = listIndex_;
  changed("Dropped");
}

void ComboBox::showEntry(int32_t index) {
  if (index < -1 || index >= listCount()) platform::raise(err::kInvalidPropertyValue);
  if (index == listIndex_) return;
  listIndex_ = index;
  changed("ListIndex");
}

void ComboBox::step(int32_t by) {
  // An empty list is left alone: with ListCount 0 the clamp's upper bound -1 would lie below its
  // lower bound 0.
  if (listCount() == 0) return;
  // Clamping keeps Up on the first entry and lands both Up and Down from -1 on entry 0.
  showEntry(std::clamp(listIndex_ + by, 0, listCount() - 1));
}

void ComboBox::onKeyDown(int16_t keyCode, int16_t shift) {
  const bool alt = (shift & kAltMask) != 0;
  if (dropped_) {
    // The dropped list takes its keys itself.
    if (keyCode == kKeyDown || keyCode == kKeyUp) {
      if (alt) {
        setDropped(false);
      } else {
        step(keyCode == kKeyDown ? 1 : -1);
      }
    } else if (keyCode == kKeyEnter && listIndex_ >= 0) {
      userPick(listIndex_);
    } else if (keyCode == kKeyEsc || keyCode == kKeyF4 || keyCode == kKeyEnter) {
      // Esc restores the entry from before the drop without Click; Enter with nothing picked and
      // F4 only close the list.
      if (keyCode == kKeyEsc && listIndex_ != beforeDrop_) {
        listIndex_ = beforeDrop_;
        changed("ListIndex");
      }
      setDropped(false);
    }
    return;
  }
  // On the closed list the base key handling runs before the combo's own keys.
  Control::onKeyDown(keyCode, shift);
  if (keyCode == kKeyF4 || (alt && (keyCode == kKeyDown || keyCode == kKeyUp)))
    setDropped(true);
  else if (keyCode == kKeyDown || keyCode == kKeyUp)
    step(keyCode == kKeyDown ? 1 : -1);
}

void ComboBox::onKeyPress(int32_t& keyAscii) {
  // While the list is dropped, key presses are not passed to the base handling.
  if (!dropped_) Control::onKeyPress(keyAscii);
}

}  // namespace platform::controls
