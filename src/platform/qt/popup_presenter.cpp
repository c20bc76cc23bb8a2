// The Qt popup presenter.
#include "platform/qt/popup_presenter.h"

#include <QCursor>
#include <map>

#include "platform/controls/input.h"
#include "platform/qt/event_loop.h"
#include "platform/qt/input_bridge.h"

namespace platform::qt {
namespace {

using controls::MenuItem;

// Adds the visible children of item to menu, recursing into submenus, and records each leaf
// action's MenuItem in chosen so the caller can map the triggered action back to its item;
// separators and submenus get no entry, so choosing them cannot be answered.
void fill(QMenu& menu, const MenuItem& item, std::map<QAction*, MenuItem*>& chosen) {
  for (const auto& child : item.children()) {
    if (!child->visible()) continue;
    if (child->isSeparator()) {
      menu.addSeparator();
    } else if (!child->children().empty()) {
      QMenu* sub = menu.addMenu(QString::fromStdString(child->caption()));
      sub->setEnabled(child->enabled());
      fill(*sub, *child, chosen);
    } else {
      QAction* action = menu.addAction(QString::fromStdString(child->caption()));
      // Only a checked item is made checkable, so an unchecked item shows no check box at all.
      action->setCheckable(child->checked());
      action->setChecked(child->checked());
      action->setEnabled(child->enabled());
      chosen[action] = child.get();
    }
  }
}

}  // namespace

MenuItem* QtPopupPresenter::show(MenuItem& menu) {
  QMenu popup;
  std::map<QAction*, MenuItem*> items;
  fill(popup, menu, items);
  countInteraction();
  // The previous open popup is kept and put back afterwards, so openMenu() names the right popup
  // when popups nest.
  QMenu* outer = open_;
  open_ = &popup;
  QAction* action = nullptr;
  {
    QtEventLoop::Nested nested([&popup] { popup.close(); });
    action = popup.exec(QCursor::pos());
  }
  open_ = outer;
  // The popup took the release of a press that opened it.
  controls::input::dropCapture();
  QtEventLoop::rethrowPending();
  // A dismissed popup gives a null action, which is not in items and so answers nullptr.
  auto it = items.find(action);
  return it == items.end() ? nullptr : it->second;
}

}  // namespace platform::qt
