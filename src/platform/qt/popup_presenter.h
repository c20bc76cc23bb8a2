// Popup menus of the forms as QMenus: built from the MenuItem tree (captions, separators,
// check marks, greyed disabled items, hidden items left out, submenus), shown at the cursor in
// Qt's own nested loop, answering the chosen item or nullptr when dismissed.
#pragma once

#include <QMenu>

#include "platform/controls/menu.h"

namespace platform::qt {

class QtPopupPresenter : public controls::PopupPresenter {
 public:
  controls::MenuItem* show(controls::MenuItem& menu) override;
  // The popup open now, or nullptr (tests choose from it).
  QMenu* openMenu() const { return open_; }

 private:
  QMenu* open_ = nullptr;
};

}  // namespace platform::qt
