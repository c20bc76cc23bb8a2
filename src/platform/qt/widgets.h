// The widgets of the simple control kinds, each a ControlHost kept in step with its model:
// label, frame (a container; a narrow tall frame is the splitter and shows a left-right
// resize cursor), line, picture box (a container), image, command button, check box and
// option button (plain, or graphical with pictures), text box, combo box (drop-down list),
// progress bar, rich-text box (the page's RTF drawn with its formatting) and a placeholder
// for the map control. Every widget only displays: input goes to the models through the
// input bridge, and the model's change comes back as the display's change.
#pragma once

#include <QWidget>

#include "platform/controls/control.h"

namespace platform::qt {

class ControlHost;
class QtFormView;

// The widget of a control, made in `parent` with the bridge installed; nullptr for the kinds
// that show nothing (timer, image list, common dialog).
ControlHost* createHost(QtFormView& view, controls::Control& control, QWidget* parent);

}  // namespace platform::qt
