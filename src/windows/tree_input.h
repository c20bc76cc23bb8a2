// The tree's and the splitter's input handlers of the layer windows.
#pragma once

namespace platform::controls {
class Form;
}

namespace tessaly {

// The docked window's TV1_* and DragBar_* handlers: clicks, double-clicks and Enter handed to
// the tree procedures, the mouse flags of a release, and the splitter's drag and drop.
void registerDockedTreeHandlers(platform::controls::Form& form);
// The floating window's TV1_Click and TV1_DblClick: its tree has no flags, Enter or splitter.
void registerFloatingTreeHandlers(platform::controls::Form& form);

}  // namespace tessaly
