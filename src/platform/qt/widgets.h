// The widgets of the simple control kinds, each a ControlHost kept in step with its model:
// label, frame (a container; a narrow tall frame is the splitter and shows a left-right
// resize cursor), line, picture box (a container), image, command button, check box and
// option button (plain, or graphical with pictures), text box, combo box (drop-down list),
// progress bar, rich-text box (the page's RTF drawn with its formatting) and the map control
// (its map as the map's binding draws it). Every widget only displays: input goes to the
// models through the input bridge (the map control's mouse goes to its map's tools), and the
// model's change comes back as the display's change.
#pragma once

#include <QRect>
#include <QWidget>
#include <functional>

#include "platform/controls/control.h"
#include "platform/os/window_manager.h"

class QPainter;

namespace platform::qt {

class ControlHost;
class QtFormView;

// The widget of a control, made in `parent` with the bridge installed; nullptr for the kinds
// that show nothing (timer, image list, common dialog).
ControlHost* createHost(QtFormView& view, controls::Control& control, QWidget* parent);

// Windows of another program made inside a picture box's window (a MapInfo document window
// given the box as its parent) are drawn by whoever knows them: the painter draws window
// `child` into `target` (pixels of the box) and answers whether it knew it. A picture box
// with such windows draws them over its picture, and draws again as they change.
using ChildWindowPainter =
    std::function<bool(os::HWND child, QPainter& painter, const QRect& target)>;
void setChildWindowPainter(ChildWindowPainter painter);

}  // namespace platform::qt
