// Menu items, popups and the headless popup presenter.
#include "platform/controls/menu.h"

#include "platform/controls/event_loop.h"
#include "platform/controls/form.h"
#include "platform/text.h"

namespace platform::controls {

MenuItem::MenuItem(Form& form, MenuItem* parent, std::string name, std::string caption)
    : form_(form), parent_(parent), name_(std::move(name)), caption_(std::move(caption)) {}

// Unlike the control setters, these notify even when the value is unchanged, and they report to
// the form with no control, under the name "Menu".
void MenuItem::setCaption(std::string caption) {
  caption_ = std::move(caption);
  form_.notifyChanged(nullptr, "Menu");
}

void MenuItem::setChecked(bool checked) {
  checked_ = checked;
  form_.notifyChanged(nullptr, "Menu");
}

void MenuItem::setEnabled(bool enabled) {
  enabled_ = enabled;
  form_.notifyChanged(nullptr, "Menu");
}

void MenuItem::setVisible(bool visible) {
  visible_ = visible;
  form_.notifyChanged(nullptr, "Menu");
}

// Children are owned through unique_ptr, so the returned reference stays valid when the vector
// grows.
MenuItem& MenuItem::addChild(std::string name, std::string caption) {
  children_.push_back(std::make_unique<MenuItem>(form_, this, std::move(name), std::move(caption)));
  return *children_.back();
}

// Separators do not count: a menu whose only visible children are "-" items has no visible item.
bool MenuItem::hasVisibleItem() const {
  for (const auto& c : children_)
    if (c->visible() && !c->isSeparator()) return true;
  return false;
}

// Depth first, this item before its children in order; the first match wins, so of two items with
// one name the earlier is found.
MenuItem* MenuItem::find(std::string_view name) {
  if (iequals(name_, name)) return this;
  for (auto& c : children_)
    if (MenuItem* m = c->find(name)) return m;
  return nullptr;
}

// An item named "mnuOpen", for example, raises "mnuOpen_Click" with empty arguments.
void MenuItem::click() {
  EventArgs args;
  form_.raise(name_ + "_Click", args);
}

namespace {
PopupPresenter* gPresenter = nullptr;

// The walk stops at the popped-up menu itself, so that menu's own Visible and Enabled are not
// checked; a form's hidden top-level menu can still offer its items.
bool reachable(MenuItem* item, const MenuItem* menu) {
  // Visible and enabled all the way up to the popped-up menu.
  for (MenuItem* m = item; m && m != menu; m = m->parent())
    if (!m->visible() || !m->enabled()) return false;
  return true;
}
}  // namespace

HeadlessPopups& headlessPopups() {
  static HeadlessPopups popups;
  return popups;
}

PopupPresenter& popupPresenter() { return gPresenter ? *gPresenter : headlessPopups(); }
void setPopupPresenter(PopupPresenter* presenter) { gPresenter = presenter; }

// The catch clears open_ before rethrowing, so after a throw from the loop choose() and dismiss()
// find no open popup; chosen_ stays nullptr when the menu was dismissed.
MenuItem* HeadlessPopups::show(MenuItem& menu) {
  open_ = &menu;
  chosen_ = nullptr;
  closed_ = false;
  try {
    eventLoop().runModal([this] { return closed_; }, "the popup menu " + menu.name());
  } catch (...) {
    open_ = nullptr;
    throw;
  }
  open_ = nullptr;
  return chosen_;
}

// Searches each child's subtree but not the open menu itself, and refuses separators, submenus
// (items with children) and items hidden or disabled on the way up.
bool HeadlessPopups::choose(std::string_view itemName) {
  if (!open_) return false;
  MenuItem* item = nullptr;
  for (auto& c : open_->children())
    if ((item = c->find(itemName))) break;
  if (!item || item->isSeparator() || !item->children().empty() || !reachable(item, open_))
    return false;
  chosen_ = item;
  closed_ = true;
  return true;
}

void HeadlessPopups::dismiss() {
  if (!open_) return;
  chosen_ = nullptr;
  closed_ = true;
}

// Separators are included, as "-", since only visibility is checked.
std::vector<std::string> HeadlessPopups::visibleCaptions() const {
  std::vector<std::string> out;
  if (!open_) return out;
  for (const auto& c : open_->children())
    if (c->visible()) out.push_back(c->caption());
  return out;
}

}  // namespace platform::controls
