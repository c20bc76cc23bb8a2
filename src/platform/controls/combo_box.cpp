// Combo box: the list, the pick and Click.
#include "platform/controls/combo_box.h"

#include "platform/automation/error.h"

namespace platform::controls {

void ComboBox::clear() {
  items_.clear();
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
  if (index == listIndex_) return;
  listIndex_ = index;
  changed("ListIndex");
  raiseEvent("Click");
}

void ComboBox::userPick(int32_t index) {
  if (index < 0 || index >= listCount()) platform::raise(err::kInvalidPropertyValue);
  if (!takesInput()) return;
  if (index != listIndex_) {
    listIndex_ = index;
    changed("ListIndex");
  }
  raiseEvent("Click");
}

}  // namespace platform::controls
