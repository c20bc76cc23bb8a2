// The pictures the program draws itself (header pictures, cell pictures, overlays, toolbar
// buttons, the tree's icons), answered by the name of the control that holds them, and the picture
// holders of the layer windows that a form design adds and fills from them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/controls/form.h"
#include "platform/controls/picture.h"

namespace platform::controls {
class ImageList;
}

namespace tessaly {

// The picture of a control, by its name without regard to case ("VisiblePic", "Image1",
// "CollapseColsPic"). For the arrays whose elements differ (ToggleStatusPic 0-3, LabelOrient
// 0-8, LabOrient 0-8, Docked 0 floating and 1 docked) the element's index picks the picture,
// given as `index` or in the name ("LabOrient(3)"); every other picture answers for any index.
// No picture for a name the program has no picture of, or an element beyond its array.
platform::Picture resourcePicture(std::string_view name, int32_t index = -1);

// The picture holders both layer windows carry: hidden Image controls (arrays element by
// element) whose design value "Picture" names their picture, with their design tooltips.
std::vector<platform::controls::ControlDesign> pictureHolderDesigns();

// Puts the named pictures into the controls of a loaded form whose design value "Picture"
// (and "DownPicture" of a graphical check box) names one: Image, PictureBox, CommandButton,
// CheckBox and OptionButton. An array element without an index in its name takes its own
// element's picture. A name the program has no picture of raises 53. A window calls it at the
// start of its Form_Load.
void loadResourcePictures(platform::controls::Form& form);

// The tree's node icon for a key the tree names ("Mapper", "Table_notavail", "1workspace"),
// 16 x 16 pixels; keys are compared with regard to case. A key without an icon raises 53.
platform::Picture treeIcon(std::string_view key);
// Adds every tree icon to an image list under its key.
void fillTreeIcons(platform::controls::ImageList& list);

}  // namespace tessaly
