// Menu items and popup menus. A form's menus are hidden top-level items that open only as
// popups; any submenu can be popped up on its own. PopupMenu blocks in a nested loop: the
// user's choice closes the menu, then the chosen item's Click runs, then PopupMenu returns.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::controls {

class Form;

class MenuItem {
 public:
  MenuItem(Form& form, MenuItem* parent, std::string name, std::string caption);

  Form& form() const { return form_; }
  MenuItem* parent() const { return parent_; }
  const std::string& name() const { return name_; }
  const std::string& caption() const { return caption_; }
  void setCaption(std::string caption);
  bool isSeparator() const { return caption_ == "-"; }
  bool checked() const { return checked_; }
  void setChecked(bool checked);
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool visible() const { return visible_; }
  void setVisible(bool visible);

  const std::vector<std::unique_ptr<MenuItem>>& children() const { return children_; }
  MenuItem& addChild(std::string name, std::string caption);
  bool hasVisibleItem() const;
  // This item or a descendant, by name without regard to case.
  MenuItem* find(std::string_view name);

  // Raises "<name>_Click" on the form.
  void click();

 private:
  Form& form_;
  MenuItem* parent_;
  std::string name_;
  std::string caption_;
  bool checked_ = false;
  bool enabled_ = true;
  bool visible_ = true;
  std::vector<std::unique_ptr<MenuItem>> children_;
};

// Shows a popup menu and answers the chosen item, or nullptr when it was dismissed.
class PopupPresenter {
 public:
  virtual ~PopupPresenter() = default;
  virtual MenuItem* show(MenuItem& menu) = 0;
};

// Headless popups: show() waits in a nested loop until a script action chooses an item or
// dismisses the menu.
class HeadlessPopups : public PopupPresenter {
 public:
  MenuItem* show(MenuItem& menu) override;
  // The open popup, or nullptr.
  MenuItem* open() const { return open_; }
  // Chooses a visible, enabled item of the open popup (a descendant, by name); false when
  // no popup is open or the item cannot be chosen.
  bool choose(std::string_view itemName);
  void dismiss();
  // Captions of the open popup's visible items ("-" for separators), for tests.
  std::vector<std::string> visibleCaptions() const;

 private:
  MenuItem* open_ = nullptr;
  MenuItem* chosen_ = nullptr;
  bool closed_ = false;
};

PopupPresenter& popupPresenter();
HeadlessPopups& headlessPopups();
void setPopupPresenter(PopupPresenter* presenter);  // nullptr restores the headless one

}  // namespace platform::controls
